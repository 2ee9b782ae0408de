// The listing of the debug model that -v prints after all inputs are read,
// and the text of a type.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "merrow/merrow.h"

// The table is indexed by SdbClass value, so its order must follow the enum. Entry 15,
// sc_asmodule, is deliberately empty, and a value past the end also gives "", so callers never get
// null.
const char *sclass_name(uint32_t sclass) {
  static const char *const names[] = {"null", "extern", "global", "static", "auto", "param", "typedef", "module",
                                      "line", "block", "func", "reg", "struct", "enum", "filename", ""};
  return sclass < sizeof names / sizeof names[0] ? names[sclass] : "";
}

// Builds the text by walking ty_mods from the last entry to the first: a base with letter i and
// size 2 stored first and a pointer stored after it come out as "*i2".
std::string type_text(MerrowContext &cx, const DebugType &t) {
  std::string out;
  const ProcessorDescription *pd = cx.proc.current_processor;
  char buf[64];
  // The test decrements an unsigned index, so the body sees size-1 down to 0 and an empty list is
  // skipped without wrapping.
  for (size_t i = t.ty_mods.size(); i-- > 0;) {
    const TypeMod &m = t.ty_mods[i];
    switch (m.tm_class) {
      case TC_FUNC: out += "("; break;
      case TC_PTR: out += "*"; break;
      case TC_ENUM:
      case TC_STRUCT: {
        const SdbSymbol *r = m.tm_tag;
        const char *tag = r ? (m.tm_class == TC_ENUM ? r->en_tag : r->st_tag) : nullptr;
        // An untagged type falls back to its symbol name; with no symbol at all only the keyword
        // is printed.
        if (!tag && r) tag = r->sdb_name;
        out += m.tm_class == TC_ENUM ? "enum " : "struct ";
        out += tag ? tag : "";
        break;
      }
      case TC_ARRAY:
        std::snprintf(buf, sizeof buf, "[%" PRIu64 "]", m.tm_dim);
        out += buf;
        break;
      case TC_QUAL:
        // Names come out in ascending bit order, at most one per bit, from the first table entry
        // whose mask holds it. A bit with no entry, or a run with no current processor, adds
        // nothing.
        for (int bit = 0; bit < 64; ++bit) {
          const uint64_t b = uint64_t{1} << bit;
          if (!(m.tm_quals & b) || !pd) continue;
          for (uint32_t k = 0; k < pd->pd_nqualifiers; ++k)
            if (pd->pd_qualifiers[k].mask & b) {
              out += pd->pd_qualifiers[k].name;
              out += " ";
              break;
            }
        }
        break;
      case TC_BASE: {
        static const char letters[] = "viufb";
        // Void carries no size and ends the text at once; modifiers at lower indexes are not
        // printed.
        if (m.tm_base == BT_VOID) return out + "v";
        out += m.tm_base < 5 ? letters[m.tm_base] : '?';
        out += std::to_string(m.tm_size);
        break;
      }
      default: return out + "Unknown type";
    }
  }
  return out;
}

namespace {

void indent(FILE *out, int depth) { std::fprintf(out, "%*s", depth * 4, ""); }

// Declared ahead because the walk is recursive: dumpSymbol calls dumpScopeBody, which calls
// dumpMembers, which calls dumpSymbol one level deeper.
void dumpMembers(MerrowContext &cx, FILE *out, const SdbSymbol *scope, int depth);

void dumpScopeBody(MerrowContext &cx, FILE *out, const SdbSymbol *s, int depth) {
  indent(out, depth);
  std::fputs("{\n", out);
  dumpMembers(cx, out, s, depth + 1);
  indent(out, depth);
  std::fputs("}\n", out);
}

void dumpSymbol(MerrowContext &cx, FILE *out, const SdbSymbol *s, int depth) {
  indent(out, depth);
  if (s->sdb_sclass != sc_asmodule) std::fprintf(out, "%s: ", sclass_name(s->sdb_sclass));
  const char *name = s->sdb_name ? s->sdb_name : "";
  switch (s->sdb_sclass) {
    case sc_extern: case sc_static: case sc_auto: case sc_param: case sc_typedef: case sc_reg: case sc_null:
      std::fprintf(out, "%s `%s", name, type_text(cx, s->va_type).c_str());
      for (const SdbLocation &l : s->va_locations) {
        std::fputs(location_text(l).c_str(), out);
        // The line span is added only when several locations need telling apart. An open one shows
        // end 0, as in "[a.c:10-0]".
        if (s->va_locations.size() > 1)
          std::fprintf(out, "[%s:%d-%d]", l.lo_file ? l.lo_file : "", static_cast<int>(l.lo_line),
                       static_cast<int>(l.lo_endline));
      }
      if (s->sdb_sclass == sc_static && s->va_alias) std::fprintf(out, " %s", s->va_alias);
      std::fprintf(out, " %d\n", static_cast<int>(s->sdb_line));
      break;
    case sc_module: case sc_asmodule:
      std::fprintf(out, "\"%s\" %d-%d\n", name, static_cast<int>(s->bl_start), static_cast<int>(s->bl_end));
      dumpScopeBody(cx, out, s, depth);
      break;
    case sc_func: case sc_block:
      // A function's name is taken from the symbol in bl_func, not from this node's own sdb_name.
      if (s->sdb_sclass == sc_func) std::fprintf(out, "%s() ", s->bl_func && s->bl_func->sdb_name ? s->bl_func->sdb_name : "");
      std::fprintf(out, "%d-%d", static_cast<int>(s->bl_start), static_cast<int>(s->bl_end));
      if (s->sdb_flags & SDB_FAKED) std::fputs(" (faked)", out);
      std::fputs(" ranges:", out);
      if (s->bl_ranges.empty()) std::fputs(" None", out);
      for (const SdbRange &r : s->bl_ranges) std::fprintf(out, " 0x%X-0x%X", r.lo, r.hi);
      std::fputc('\n', out);
      dumpScopeBody(cx, out, s, depth);
      break;
    // Unions are listed here too, under the same "struct" heading, since st_union is not
    // consulted.
    case sc_struct:
      std::fputs(name, out);
      if (s->st_tag) std::fprintf(out, "(%s)", s->st_tag);
      std::fputs(" = {", out);
      for (const SdbMember &m : s->st_members)
        std::fprintf(out, " %s `%s", m.sm_name ? m.sm_name : ".", type_text(cx, m.sm_type).c_str());
      std::fputs(" }\n", out);
      break;
    case sc_enum:
      std::fputs(name, out);
      if (s->en_tag) std::fprintf(out, "(%s)", s->en_tag);
      std::fputs(" = {", out);
      for (const SdbEnumValue &v : s->en_values) std::fprintf(out, " %s=%" PRId64, v.name ? v.name : "", v.value);
      std::fputs(" }\n", out);
      break;
    case sc_filename: std::fprintf(out, "\"%s\"\n", name); break;
    // sc_global and sc_line also land here, as do values outside the enum.
    default: std::fprintf(out, "sclass?? = %d\n", static_cast<int>(s->sdb_sclass)); break;
  }
}

void dumpMembers(MerrowContext &cx, FILE *out, const SdbSymbol *scope, int depth) {
  for (const SdbSymbol *m : scope->bl_members) dumpSymbol(cx, out, m, depth);
}

}  // namespace

void sdb_dump(MerrowContext &cx, FILE *out) {
  std::fputs("\nGlobal block:\n\n", out);
  // Starts at the members, so the global scope gets no heading or braces of its own.
  if (cx.debug.sdb_global) dumpMembers(cx, out, cx.debug.sdb_global, 0);
  std::fputc('\n', out);
}

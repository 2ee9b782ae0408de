// The model dump: the storage spaces with their psects, the struct and
// union layouts, every declared symbol with its type, size and space, each
// function with its statements, and the call graph with the depth of every
// function reached from the roots.  Written into the trace of --kvdebug=
// so that tests and developers can read what the reader built.
#include <cstdio>
#include <string>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/kvdebug.h"

namespace {

// Formats in uppercase with no prefix or padding, so 0 gives "0" and 255 gives "FF". A 64-bit
// value needs at most 16 digits, which leaves room in the buffer for the terminator.
std::string hex(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  return buf;
}

const char *storageName(uint8_t s) {
  switch (s) {
    case STOR_PARAM: return "param";
    case STOR_AUTO: return "auto";
    case STOR_EXTERN: return "extern";
    case STOR_STATIC: return "static";
    default: return "none";
  }
}

// Passed through the walker's untyped context pointer; it borrows the vector that model_dump owns.
struct WalkLines {
  std::vector<std::string> *lines;
};

// Adds one line per visit, indented two spaces per depth level, so depth 3 puts six extra spaces
// before the name and ends in "level=3". The cast relies on the caller passing a WalkLines as ctx.
void callVisit(CodeGen &, SymbolRecord *s, uint32_t depth, void *ctx) {
  auto *w = static_cast<WalkLines *>(ctx);
  std::string line = "call " + std::string(depth * 2, ' ') + s->s_basename + " level=" + std::to_string(depth);
  // A function without a call record or without callees gets no arrow, just its name and level.
  if (s->s_calls && !s->s_calls->c_callees.empty()) {
    line += " ->";
    for (const CallRecord *c : s->s_calls->c_callees) line += std::string(" ") + c->c_sym->s_basename;
  }
  w->lines->push_back(line);
}

}  // namespace

std::vector<std::string> model_dump(CodeGen &cg) {
  std::vector<std::string> lines;
  for (const VarSpace *s : cg.spaceList) {
    std::string line = std::string("space ") + s->v_name + " base=" + hex(s->v_base) + " size=" + hex(s->v_size) +
                       " width=" + std::to_string(s->v_width) + " bank=" + std::to_string(s->v_bank) +
                       " cost=" + std::to_string(s->v_order) + " flags=" + hex(s->v_flags) +
                       " qual=" + hex(s->v_qualbits);
    // Null psect pointers are skipped without a placeholder, so a name's position on the line does
    // not tell which of the five roles it fills.
    for (const PsectDesc *p : {s->v_cstack, s->v_bss, s->v_data, s->v_idata, s->v_nv})
      if (p) line += std::string(" ") + p->pd_name;
    lines.push_back(line);
  }
  target_dump(cg, lines);
  for (const SymbolRecord *s : cg.allSymbols) {
    const TypeRecord *t = typeUnqual(s->s_type);
    // Unions pass this test too, since they share T_STRUCT and differ only by TF_UNION. The null
    // check on t must come before its t_item is read.
    if (s->s_class != SC_SDECL || !t || t->t_item != T_STRUCT) continue;
    std::string line = std::string((t->t_flags & TF_UNION) ? "union " : "struct ") + s->s_basename +
                       (s->s_realname && s->s_realname != s->s_basename ? std::string(" ") + s->s_realname : "") +
                       " size=" + std::to_string(t->t_size);
    if (s->s_real) line += std::string(" real=") + s->s_real->s_basename;
    for (const SymbolRecord *m : t->t_members) {
      line += std::string(" ") + (m->s_realname ? m->s_realname : m->s_basename) + "@" + std::to_string(m->s_offset);
      // For a bit-field the bit offset and width follow the member's offset: offset 2, bit 3,
      // width 5 reads "@2:3+5" before the type.
      if (m->s_isbitfld) line += ":" + std::to_string(m->s_bitoff) + "+" + std::to_string(m->s_bitwidth);
      line += "`" + typeString(m->s_type);
    }
    lines.push_back(line);
  }
  for (const SymbolRecord *s : cg.allSymbols) {
    if (s->s_class != SC_VAR && s->s_class != SC_TYPE) continue;
    // Basic types and discarded symbols are left out of the listing.
    if ((s->s_flags & SF_BASICTYPE) || s->s_discarded) continue;
    std::string line = std::string("symbol ") + s->s_basename + " " + storageName(s->s_storage) +
                       " level=" + std::to_string(s->s_level) + " type=" + typeString(s->s_type) +
                       " size=" + std::to_string(typeSizeof(s->s_type)) +
                       " space=" + (s->s_space ? s->s_space->v_name : "-");
    if (s->s_owner) line += std::string(" owner=") + s->s_owner->s_basename;
    if (s->s_flags & SF_EXTERN) line += " declared";
    if (s->s_flags & SF_ABSADDR) line += " @" + hex(s->s_address);
    if (s->s_flags & SF_LIBRARY) line += " library";
    if (s->s_class == SC_TYPE) line += " typedef";
    // Only symbols above level 1 can get this mark; an uninstalled symbol at level 1 or below is
    // listed without it.
    if (!s->s_installed && s->s_level > 1) line += " out-of-scope";
    lines.push_back(line);
  }
  for (const SymbolRecord *f : cg.funcList) {
    const FuncRecord *r = f->s_func;
    // A function without a FuncRecord still gets its line, with zero statements and generations.
    // The two frame sizes appear together as soon as either is nonzero. The count test comes
    // before the indexing because operator[] would insert an entry for a missing function, and the
    // dump would then alter the model it reports.
    lines.push_back(std::string("function ") + f->s_basename + " params=" + std::to_string(f->s_paramlist.size()) +
                    " autos=" + std::to_string(f->s_autos.size()) + " statements=" +
                    std::to_string(r ? r->f_lists.size() : 0) + " refs=" + std::to_string(f->s_refcount) +
                    " generated=" + std::to_string(r ? r->f_generations : 0) +
                    (f->s_autosize || f->s_parsize
                         ? " autosize=" + std::to_string(f->s_autosize) + " parsize=" + std::to_string(f->s_parsize)
                         : std::string()) +
                    (cg.data.syms.count(f) && cg.data.syms[f].area
                         ? std::string(" area=") + cg.data.syms[f].area->s_basename
                         : std::string()));
    if (r)
      for (const TreeNode *t : r->f_trees) lines.push_back("  tree " + tree_text(t));
  }
  WalkLines w{&lines};
  callgraph_walkLevels(cg, callVisit, &w);
  pointDump(cg, lines);
  // Gives only each string's number and byte count, so raw contents never reach the line-based
  // trace.
  for (const StringConst &s : cg.strings)
    lines.push_back("string " + std::to_string(s.number) + " bytes=" + std::to_string(s.bytes.size()));
  return lines;
}

void model_trace(CodeGen &cg) {
  // Leaves before model_dump runs, so without tracing no dump text is built.
  if (!kvdebug_tracing()) return;
  // Each line goes through "%s" because names and tree text may hold percent signs, which would be
  // taken as conversions in a format string.
  for (const std::string &line : model_dump(cg)) kvdebug_printLine("%s", line.c_str());
}

// The symbolic-debug (SDB) file of -D: the header, line records, variable
// records with their type strings, storage letters and locations, struct
// records before the first variable that needs them in a scope, and each
// function's block with its parameters and autos.  Nothing is written in
// the first run or when the file could not be created (error 461).
#include <cstdarg>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

void sdbPrintf(CodeGen &cg, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The mode and file test sits here, so callers can write records without checking first. The
// format attribute on the declaration lets the compiler check the arguments.
void sdbPrintf(CodeGen &cg, const char *format, ...) {
  if (cg.whole.sdbMode != 1 || !cg.whole.sdb) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(cg.whole.sdb, format, ap);
  va_end(ap);
}

// The absolute path is used only if a file exists there; otherwise the name is written as given.
const char *absoluteName(const char *file) {
  const char *abs = cache_absolutePath(file);
  struct stat st {};
  return abs && stat(abs, &st) == 0 ? abs : file;
}

// Writes the type from the outside in: an array of 10 two-byte pointers to the struct with serial
// 7 gives `[10]*.2S7 and a closing space. A struct is named by its serial and not expanded, so a
// type that refers to itself still ends.
std::string levelString(CodeGen &cg, const TypeRecord *t, const SymbolRecord *sym) {
  std::string out = "`";
  for (uint32_t guard = 0; t && guard < 256; ++guard) {
    switch (t->t_item) {
      case T_PTR: out += "*." + std::to_string(typeSizeof(t)); t = t->t_next; continue;
      case T_FTN:
        if (sym && func_isStacked(sym) && !(typeQuals(sym->s_type) & Q_REENTRANT)) out += "R";
        out += "(";
        t = t->t_next;
        continue;
      case T_ARRAY: out += "[" + std::to_string(t->t_dim) + "]"; t = t->t_next; continue;
      case T_QUAL: {
        // The qualifier's own text is what the full type string has in front of the string for the
        // rest.
        const std::string whole = typeString(t), rest = typeString(t->t_next);
        if (whole.size() >= rest.size()) out += whole.substr(0, whole.size() - rest.size());
        t = t->t_next;
        continue;
      }
      case T_STRUCT: out += "S" + std::to_string(t->t_tag ? t->t_tag->s_serial : 0); break;
      default: out += t->t_name ? t->t_name : typeString(t); break;
    }
    break;
  }
  (void)cg;
  return out + " ";
}

// Strips pointers, arrays, functions and qualifiers to reach a struct, and writes nothing for
// other types. The member recursion comes before the struct's own text, so nested structs are
// described first.
void structRecords(CodeGen &cg, const TypeRecord *type, SymbolRecord *sym) {
  const TypeRecord *t = type;
  while (t && (t->t_item == T_PTR || t->t_item == T_FTN || t->t_item == T_ARRAY || t->t_item == T_QUAL)) t = t->t_next;
  if (!t) return;
  WholeState &w = cg.whole;
  if (t->t_item != T_STRUCT || !t->t_tag) return;
  const SymbolRecord *tag = t->t_tag;
  // A record written at file scope serves everywhere. One written inside a function serves that
  // function at the same or a deeper level, so another function gets its own copy.
  auto it = w.sdbStructs.find(tag->s_serial);
  const SymbolRecord *func = w.curFunc;
  if (it != w.sdbStructs.end() &&
      (!it->second.first || (it->second.first == func && it->second.second <= sym->s_level)))
    return;
  // Marked before the members are walked; otherwise a struct holding a pointer to itself would
  // recurse without end.
  w.sdbStructs[tag->s_serial] = {func, sym->s_level};
  if ((!func || func == sym) && tag->s_filename && tag->s_line) sdbLine(cg, tag->s_filename, tag->s_line);
  for (const SymbolRecord *m : t->t_members) structRecords(cg, m->s_type, sym);
  sdbPrintf(cg, "[%s S%u %s %u ", (t->t_flags & TF_UNION) ? "u" : "s", tag->s_serial,
            tag->s_realname ? tag->s_realname : tag->s_basename, t->t_size);
  for (const SymbolRecord *m : t->t_members) {
    sdbPrintf(cg, "%s1 %s %u %u ", levelString(cg, m->s_type, nullptr).c_str(),
              m->s_realname ? m->s_realname : m->s_basename, typeSizeof(m->s_type), m->s_offset);
    if (m->s_isbitfld) sdbPrintf(cg, ":%d:%d \n", static_cast<int>(m->s_bitwidth), static_cast<int>(m->s_bitoff));
  }
  sdbPrintf(cg, "]\n");
}

// An unreferenced object is still described if it is absolute, volatile or already described,
// unless it lies in a space flagged VF_SFR.
bool needsGlobal(const SymbolRecord *s) {
  if (s->s_refcount) return true;
  if ((s->s_flags & (SF_ABSADDR | SF_DESCRIBED)) || (typeQuals(s->s_type) & Q_VOLATILE))
    return !s->s_space || !(s->s_space->v_flags & VF_SFR);
  return false;
}

}  // namespace

// When opening fails, sdbMode is not set, so the later writers stay silent after the one message.
void sdbOpen(CodeGen &cg, const char *path) {
  WholeState &w = cg.whole;
  if (!path || !*path || w.sdbMode == 1 || cg.opt.firstRun) return;
  w.sdb = std::fopen(path, "w");
  if (!w.sdb) {
    msg(461, "symbol (SDB)", path);
    return;
  }
  w.sdbMode = 1;
}

void sdbHeader(CodeGen &cg) {
  static constexpr const char *kBits[] = {"GLOBOPT",  "AUTOSTATIC", "IEEE_DBL", "IEEE_FLT", "FORCEBANK",
                                          "VYK12",    "VYK14",      "VYK14E",   "VYKREGULAR", "VYKMID",
                                          "SPEEDOPT", "SPACEOPT",   "VYK12E",   "VYK12IE",  "VYK12COM"};
  sdbPrintf(cg, "[p ");
  // Bits 3 to 17 match the 15 names in order, so bit 13 takes entry 10, SPEEDOPT. A change to
  // either needs the same change to the other.
  for (uint32_t b = 3; b <= 17; ++b)
    if (cg.opt.mode & (1u << b)) sdbPrintf(cg, "%s ", kBits[b - 3]);
  // The frame pointer is FSR1 (FSR on the devices with one FSR).
  const int frameptr = cg.chip && chip_isEMidrange(cg.chip) ? 6 : 4;
  sdbPrintf(cg, "]\n[d version %u.%u ]\n[d chip %s ]\n[d frameptr %d ]\n", 1u, 1u, cg.chip ? cg.chip->c_name : "",
            frameptr);
}

void sdbLine(CodeGen &cg, const char *file, uint32_t line) {
  WholeState &w = cg.whole;
  if (w.sdbMode != 1 || !file || !line) return;
  const char *f = cache_string(file);
  const uint16_t l = static_cast<uint16_t>(line);
  // The file names are compared as pointers, which relies on cache_string giving equal names one
  // address. A repeated position writes nothing, and the file name is written only when it
  // changes.
  if (f == w.sdbLastFile && l == w.sdbLastLine) return;
  if (f == w.sdbLastFile) sdbPrintf(cg, "\"%d\n", static_cast<int>(l));
  else sdbPrintf(cg, "\"%d %s\n", static_cast<int>(l), absoluteName(f));
  w.sdbLastFile = f;
  w.sdbLastLine = l;
}

std::string sdbTypeString(CodeGen &cg, const SymbolRecord *sym) { return levelString(cg, sym->s_type, sym); }

// The struct records and the line record go out before the variable's own text, because each is a
// complete record and cannot stand inside another.
void sdbVar(CodeGen &cg, SymbolRecord *sym, bool withLine) {
  if (cg.whole.sdbMode != 1) return;
  if (sym->s_storage < STOR_EXTERN && sym->s_storage != STOR_TYPEDEF && !(sym->s_track & (0x1 | TR_MEMORY))) return;
  if ((sym->s_flags & SF_FAKE) || !needsGlobal(sym)) return;
  // The location of a static is its real name, so one without it takes its base name here.
  if (sym->s_storage == STOR_STATIC && !sym->s_realname) sym->s_realname = sym->s_basename;
  structRecords(cg, sym->s_type, sym);
  // needsGlobal accepts this flag, so a later call can describe the symbol even when its reference
  // count is zero.
  sym->s_flags |= SF_DESCRIBED;
  if (withLine) sdbLine(cg, sym->s_filename, sym->s_line);
  static constexpr const char *kLetters = "tpares";
  const char letter = sym->s_storage <= 5 ? kLetters[sym->s_storage] : 't';
  std::string loc;
  switch (sym->s_storage) {
    case STOR_PARAM:
    case STOR_AUTO:
      // A value held in a register is found there.
      loc = sym_inReg(sym) ? mach_regName(cg, sym->s_reg) : std::to_string(static_cast<int32_t>(sym->s_offset));
      break;
    case STOR_EXTERN:
      loc = (sym->s_flags & SF_ABSADDR) ? "@" + std::to_string(sym->s_address)
            : sym_inReg(sym)            ? std::string(mach_regName(cg, sym->s_reg))
                                        : "0";
      break;
    case STOR_STATIC: {
      const char *r = sym->s_realname;
      // One leading underscore is dropped, so _buf is written as buf.
      loc = r ? (r[0] == '_' ? r + 1 : r) : "0";
      break;
    }
    default: break;
  }
  const char *name = typeIsFunction(sym->s_type) ? symCallName(sym) : sym->s_basename;
  const uint32_t size = typeIsFunction(sym->s_type) ? 0 : typeSizeof(sym->s_type);
  sdbPrintf(cg, "[v %s %s %s 1 %c %u %s%s]\n", name, symSrcName(sym), levelString(cg, sym->s_type, sym).c_str(),
            letter, size, loc.c_str(), loc.empty() ? "" : " ");
}

void sdbEnumRecord(CodeGen &cg, const SymbolRecord *tag) {
  if (cg.whole.sdbMode != 1 || !tag || tag->s_class != SC_EDECL || !tag->s_type) return;
  const TypeRecord *t = tag->s_type;
  sdbPrintf(cg, "[e %s %s", tag->s_basename, symSrcName(tag));
  // An enum without a class or size of its own is described as signed and 2 bytes wide.
  const uint8_t arith = t->t_arith ? t->t_arith : static_cast<uint8_t>(ARITH_SIGNED);
  if (TypeRecord *b = typeBasic(cg, t->t_size ? t->t_size : 2, arith))
    sdbPrintf(cg, " `%s", typeString(b).c_str());
  sdbPrintf(cg, "\n");
  for (const SymbolRecord *m : t->t_members)
    sdbPrintf(cg, "%s %lld\n", m->s_basename, static_cast<long long>(static_cast<int64_t>(m->s_address)));
  sdbPrintf(cg, "]\n");
}

// curFunc stays set for the whole block, since structRecords uses it as the scope of what it
// writes. It is cleared at the end so that later records count as file scope.
void sdbFunction(CodeGen &cg, SymbolRecord *f) {
  WholeState &w = cg.whole;
  if (w.sdbMode != 1 || !f->s_func) return;
  w.curFunc = f;
  const uint32_t keep = f->s_refcount;
  // needsGlobal would reject a function that nothing refers to, so the count is raised for this
  // one record and then put back.
  if (!f->s_refcount) f->s_refcount = 1;
  sdbLine(cg, f->s_filename, f->s_line);
  // The line record was written just above, so none is asked for here. The function's own record
  // must come before the brace that opens its block.
  sdbVar(cg, f, false);
  f->s_refcount = keep;
  sdbPrintf(cg, "{\n");
  // A parameter that arrives in a register is described there on entry.
  for (SymbolRecord *p : f->s_paramlist) sdbSymLoc(cg, p, 0);
  for (SymbolRecord *a : f->s_autos) sdbVar(cg, a, true);
  // The function's own statics that are referenced.
  for (SymbolRecord *s : report_globals(cg))
    if (s->s_owner == f && s->s_storage == STOR_STATIC && s->s_refcount) sdbVar(cg, s, true);
  // Where its code moved variables between registers and memory.
  sdbLocReplay(cg, f);
  if (f->s_func->f_endline) sdbLine(cg, f->s_filename, f->s_func->f_endline);
  sdbPrintf(cg, "} %u\n", f->s_autosize);
  w.curFunc = nullptr;
}

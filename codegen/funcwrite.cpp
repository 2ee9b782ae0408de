// The function writer: after every function was generated and measured,
// each is written once per interrupt level it runs at, callers first: its
// header comment block (also copied into the function information file of
// --funcdat=), its psect, the size symbol, its label, the code of its
// blocks and its signature.  The header block tells the reader of the
// listing where the function is defined, its parameters, autos and result
// with their sizes and places, the registers it uses, the bank and register
// facts at entry and exit, what it calls, who calls it and its stack model.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/facts.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "codegen/whole.h"
#include "codegen/template.h"
#include "codegen/textfmt.h"
#include "common/alert.h"
#include "common/html.h"
#include "common/stringcache.h"

namespace {

constexpr uint32_t kFirstTemp = 100;

// The printable form of a type for the header block ("unsigned char ",
// "PTR int ", "FTN(int ,)void ").
void typeText(const TypeRecord *t, std::string &out, uint32_t depth) {
  if (depth > 64 || out.size() > 1000) return;
  if (!t) {
    out += "(NOTYPE)";
    return;
  }
  switch (t->t_item) {
    case T_PTR:
      out += "PTR ";
      typeText(t->t_next, out, depth + 1);
      return;
    case T_FTN:
      out += "FTN(";
      for (const TypeRecord *p : t->t_params) {
        typeText(p, out, depth + 1);
        out += ",";
      }
      if (t->t_flags & TF_VARIADIC) out += "...";
      out += ")";
      typeText(t->t_next, out, depth + 1);
      return;
    case T_ARRAY:
      typeText(t->t_next, out, depth + 1);
      out += "[" + std::to_string(t->t_dim) + "]";
      return;
    case T_QUAL:
      if (t->t_quals == Q_CONST) out += "const ";
      else if (t->t_quals == Q_VOLATILE) out += "volatile ";
      else if (t->t_quals != Q_MINTZL) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Q_0%llo ", static_cast<unsigned long long>(t->t_quals & ~uint64_t{0x40001E}));
        out += buf;
      }
      typeText(t->t_next, out, depth + 1);
      return;
    case T_STRUCT:
      out += "struct ";
      out += t->t_tag && t->t_tag->s_lexname ? t->t_tag->s_lexname : (t->t_name ? t->t_name : "");
      return;
    case T_ENUM:
      out += "enum ";
      out += t->t_tag && t->t_tag->s_lexname ? t->t_tag->s_lexname : (t->t_name ? t->t_name : "");
      return;
    default: break;
  }
  const char *letters = t->t_name ? t->t_name : "";
  auto word = [](char c) -> const char * {
    switch (c) {
      case 'c': return "char ";
      case 'i': return "int ";
      case 'l': return "long ";
      case 'o': return "long long ";
      case 's': return "short ";
      default: return nullptr;
    }
  };
  switch (t->t_arith) {
    case ARITH_NONE: out += "void "; break;
    case ARITH_SIGNED: {
      const char *w = word(letters[0]);
      out += w ? w : letters;
      break;
    }
    case ARITH_UNSIGNED: {
      out += "unsigned ";
      const char *w = letters[0] ? word(letters[1]) : nullptr;
      out += w ? w : letters;
      break;
    }
    case ARITH_FLOAT:
      if (letters[0] == 'f') out += "float ";
      break;
    case ARITH_BIT: out += letters[0] == 'b' ? "bit " : "_Bool "; break;
    default: out += letters; break;
  }
}

std::string typeString24(const TypeRecord *t) {
  std::string s;
  typeText(t, s, 0);
  return s;
}

bool stacked(const SymbolRecord *f) { return f->s_track & TR_STACKED; }

// The location column of a parameter or auto: its offset and space, the
// stack, or no storage.
void writeLocation(CodeGen &cg, const SymbolRecord *func, const SymbolRecord *v) {
  if (v->s_space && !stacked(func))
    func_printf(cg, " %3d[%-6.6s] ", static_cast<int>(v->s_offset), v->s_space->v_name ? v->s_space->v_name : "");
  else if (stacked(func))
    func_printf(cg, " [STACK] ");
  else
    func_printf(cg, "(no storage) ");
}

void writeVariables(CodeGen &cg, const SymbolRecord *func, const std::vector<SymbolRecord *> &vars, bool autos) {
  bool any = false;
  for (const SymbolRecord *v : vars) {
    if (autos && (v->s_flags & SF_FAKE)) continue;
    any = true;
    const char *name = v->s_lexname && *v->s_lexname ? v->s_lexname + 1 : "";
    func_printf(cg, ";;  %-12.12s ", name);
    func_printf(cg, "%4u ", typeSizeof(v->s_type));
    writeLocation(cg, func, v);
    func_printf(cg, "%.24s", typeString24(v->s_type).c_str());
    func_printf(cg, "\n");
  }
  if (!any) func_printf(cg, ";;\t\tNone\n");
}

const TypeRecord *returnType(const SymbolRecord *func) {
  const TypeRecord *t = typeUnqual(func->s_type);
  return t && t->t_item == T_FTN ? t->t_next : nullptr;
}

// Bytes of a function's return value: 0 for void.
uint32_t returnSize(const SymbolRecord *func) {
  const TypeRecord *rt = typeUnqual(const_cast<TypeRecord *>(returnType(func)));
  if (!rt || (rt->t_item == T_BASIC && rt->t_arith == ARITH_NONE)) return 0;
  return typeSizeof(rt);
}

// The order of a function's autos in its header block: deeper
// declarations, later scopes, larger, more used and later made first.
bool auto_order(const SymbolRecord *a, const SymbolRecord *b) {
  if (a->s_level != b->s_level) return a->s_level > b->s_level;
  if (a->s_block != b->s_block) return a->s_block > b->s_block;
  const uint32_t sa = typeSizeof(a->s_type), sb = typeSizeof(b->s_type);
  if (sa != sb) return sa > sb;
  if (a->s_refcount != b->s_refcount) return a->s_refcount > b->s_refcount;
  return a->s_serial > b->s_serial;
}

void writeHeader(CodeGen &cg, SymbolRecord *func, const FuncBlocks &fb) {
  func_printf(cg, "\n;; *************** function %s *****************\n", func->s_basename);
  func_printf(cg, ";; Defined at:\n;;\t\tline %u in file \"%s\"\n", func->s_line,
              func->s_filename ? func->s_filename : "");
  func_printf(cg, ";; Parameters:    Size  Location     Type\n");
  writeVariables(cg, func, func->s_paramlist, false);
  func_printf(cg, ";; Auto vars:     Size  Location     Type\n");
  std::vector<SymbolRecord *> autos = func->s_autos;
  std::sort(autos.begin(), autos.end(), auto_order);
  writeVariables(cg, func, autos, true);

  func_printf(cg, ";; Return value:  Size  Location     Type\n");
  const TypeRecord *rt = returnType(func);
  const uint32_t retSize = returnSize(func);
  const std::string rtext = typeString24(rt);
  if (retSize == 0) {
    func_printf(cg, ";;\t\tNone               void\n");
  } else if (const uint32_t reg = mach_retvInW(cg, func)) {
    func_printf(cg, ";;                  %u    %-9.7s %.24s\n", retSize, mach_regName(cg, reg), rtext.c_str());
  } else if (stacked(func)) {
    func_printf(cg, ";;                  %u  [STACK] %.24s\n", retSize, rtext.c_str());
  } else {
    func_printf(cg, ";;                  %u  %3d[%-6.6s] %.24s\n", retSize, static_cast<int>(func->s_offset),
                func->s_space && func->s_space->v_name ? func->s_space->v_name : "None", rtext.c_str());
  }

  func_printf(cg, ";; Registers used:\n");
  bool anyReg = false;
  for (uint32_t r = 1; r < kFirstTemp; ++r) {
    if (!fb.usedRegs.has(r)) continue;
    func_printf(cg, anyReg ? ", %s" : ";;\t\t%s", mach_regName(cg, r));
    anyReg = true;
  }
  func_printf(cg, anyReg ? "\n" : ";;\t\tNone\n");

  if (cg.tmpl.facts.factsUsed) {
    // The values go to the assembly output only.
    const FuncFacts &ff = facts_of(cg, func);
    const KnownFacts &in = fb.entryFacts;
    const uint64_t keep = ff.unchanged;
    const uint64_t outMask = (in.mask & keep) | ff.exitMask;
    const uint64_t outValues = (in.values & keep) | (ff.exitValues & ~keep);
    func_printf(cg, ";; Tracked objects:\n");
    func_printf(cg, ";;\t\tOn entry : ");
    asm_printf(cg, "%llX/%llX", static_cast<unsigned long long>(in.mask), static_cast<unsigned long long>(in.values));
    func_printf(cg, "\n;;\t\tOn exit  : ");
    asm_printf(cg, "%llX/%llX", static_cast<unsigned long long>(outMask), static_cast<unsigned long long>(outValues));
    func_printf(cg, "\n;;\t\tUnchanged: ");
    asm_printf(cg, "%llX/%llX", static_cast<unsigned long long>(ff.unchanged & cg.tmpl.facts.used), 0ull);
    func_printf(cg, "\n");
  }

  func_printf(cg, ";; This function calls:\n");
  bool anyCallee = false;
  if (func->s_calls) {
    for (const CallRecord *c : func->s_calls->c_callees) {
      const SymbolRecord *s = c->c_sym;
      if (!(c->c_flags & CF_FUNCTION) || (s->s_flags & 0x10080) == 0x10080 || (s->s_track & 0x820)) continue;
      func_printf(cg, ";;\t\t%s\n", s->s_basename);
      anyCallee = true;
    }
  }
  if (!anyCallee) func_printf(cg, ";;\t\tNothing\n");

  func_printf(cg, ";; This function is called by:\n");
  bool anyCaller = false;
  for (const CallRecord *c : cg.callRecords) {
    if (!func->s_calls || c == func->s_calls) continue;
    if (std::find(c->c_callees.begin(), c->c_callees.end(), func->s_calls) == c->c_callees.end()) continue;
    func_printf(cg, ";;\t\t%s\n", c->c_sym->s_basename);
    anyCaller = true;
  }
  if (!anyCaller && std::strcmp(func->s_basename, "_main") == 0) func_printf(cg, ";;\t\tStartup code after reset\n");

  if (stacked(func) || (func->s_track & TR_REENTRANT))
    func_printf(cg, ";; This function uses a reentrant model%s\n",
                (func->s_track & TR_REENTRANT) ? " (it is recursive)" : "");
  else
    func_printf(cg, ";; This function uses a non-reentrant model\n");
  func_printf(cg, ";;\n");
}

void writeVisit(CodeGen &cg, SymbolRecord *sym, uint32_t depth, void *) {
  // The walk's level (main-line, then each interrupt level) is the level
  // the function is written at.
  cg.emit.levelMask = cg.whole.curLevel;
  func_write(cg, sym, depth);
}

}  // namespace

void func_printf(CodeGen &cg, const char *format, ...) {
  if (cg.suppressOutput) return;
  va_list ap;
  va_start(ap, format);
  const FormattedText text(format, ap);
  va_end(ap);
  // At most 4,095 characters of a piece, as it always was.
  const size_t n = std::min<size_t>(text.size(), 4095);
  asm_write(cg, text.data(), n);
  if (cg.emit.funcInfo) std::fwrite(text.data(), 1, n, cg.emit.funcInfo.get());
}

void funcinfo_open(CodeGen &cg) {
  if (cg.opt.funcdat.empty() || cg.opt.firstRun) return;
  cg.emit.funcInfo.reset(std::fopen(cg.opt.funcdat.c_str(), "w"));
}

void funcinfo_close(CodeGen &cg) { cg.emit.funcInfo.reset(); }

uint16_t signat_value(CodeGen &cg, const SymbolRecord *sym) {
  const TypeRecord *ft = typeUnqual(sym->s_type);
  if (!ft || ft->t_item != T_FTN) return 0;
  const uint64_t flags = ft->t_flags | sym->s_flags;
  const uint64_t quals = typeQuals(sym->s_type);
  uint32_t v = std::min<uint32_t>(returnSize(sym), 7);
  switch (typeArith(sym->s_type)) {
    case ARITH_SIGNED: break;
    case ARITH_UNSIGNED: v |= 1u << 3; break;
    case ARITH_FLOAT: v |= 2u << 3; break;
    default: v |= 3u << 3; break;
  }
  if ((flags & TF_COUNTED) && ft->t_nparams > 0) v |= 1u << 5;
  if (cg.opt.mode & M_AUTOSTATIC) {
    v |= 1u << 6;
    if (flags & TF_VARIADIC) v |= 1u << 9;
  }
  if (quals & 0x8) v |= 1u << 7;
  if (quals >= 0x8000) v |= 1u << 10;
  v |= (ft->t_nparams & 0xFu) << 12;
  return static_cast<uint16_t>(v);
}

void func_write(CodeGen &cg, SymbolRecord *sym, uint32_t) {
  EmitState &e = cg.emit;
  const uint32_t L = e.levelMask;
  uint32_t &written = e.writtenLevels[sym];
  if (stacked(sym) && written) return;
  if (!stacked(sym))
    for (uint32_t i = 1; i < 32 && (L >> i); ++i)
      if (((L >> i) & sym->s_levels) && !(sym->s_flags & 0x100000)) asm_printf(cg, "\tglobal\tintlevel%u\n", i);
  if ((written & L) || (sym->s_track & (0x800 | 0x40000)) || !sym->s_calls || !(sym->s_calls->c_flags & CF_FUNCTION))
    return;
  written |= L;
  if ((sym->s_flags & SF_FAKE) && (sym->s_flags & SF_ABSADDR)) return;
  emit_abs_symbol(cg, sym);
  if (sym->s_callname && sym->s_basename && std::strcmp(sym->s_callname, sym->s_basename) != 0)
    asm_printf(cg, "\tglobal\t%s\n", sym->s_callname);
  e.curFunc = cg.sel.func = cg.tmpl.func = sym;
  cg.tmpl.levelMask = L;
  FuncRecord *fp = sym->s_func;
  if (!fp) return;
  sym->s_track &= ~TR_UNREACHED;
  FuncBlocks &fb = func_blocks(cg, fp);

  init_reg_sets(cg);
  e.forceFileLine = false;
  e.lineEveryStmt = false;
  cg.rd.srcFile = sym->s_filename;
  cg.rd.srcLine = sym->s_line;
  msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);

  if (!cg.suppressOutput) writeHeader(cg, sym, fb);

  psect_selectFunction(cg, sym);
  e.forceFileLine = true;
  emitFileLine(cg, sym->s_line, sym->s_filename, true);
  if (!cg.suppressOutput) {
    asm_printf(cg, "\tglobal\t__size_of%s\n", sym->s_basename);
    asm_printf(cg, "\t__size_of%s\tequ\t__end_of%s-%s\n", sym->s_basename, sym->s_basename, sym->s_basename);
  }

  // The function's label.
  TreeNode *label = new_node(cg, OP_LABEL);
  TreeNode *id = new_node(cg, OP_ID);
  id->t_sym = sym;
  id->t_type = sym->s_type;
  label->t_left = id;
  label->t_type = cg.tyVoid;
  label->t_file = id->t_file = sym->s_filename;
  label->t_line = id->t_line = sym->s_line;
  gen_tree(cg, label);
  free_tree(cg, label);

  // The code is written from the entry facts it was generated with.
  std::tie(cg.tmpl.facts.known, cg.tmpl.facts.values) = facts_startOf(cg, sym);
  if (!fb.f_blocks.empty()) fb.f_blocks.front()->entry = {cg.tmpl.facts.known, cg.tmpl.facts.values};
  emit_blocks(cg, fp, 0);

  auto end = e.endLine.find(sym);
  const uint32_t endLine = end != e.endLine.end() ? end->second : fp->f_endline;
  cg.rd.srcLine = endLine;
  emitFileLine(cg, endLine, sym->s_filename, false);
  asm_printf(cg, "\tsignat\t%s,%u\n", sym->s_basename, static_cast<unsigned>(signat_value(cg, sym)));
}

namespace {

// One variable's location cell: its register, or its offset and space.
void htmlLocation(CodeGen &cg, const SymbolRecord *func, const SymbolRecord *v, bool inRegister) {
  if (inRegister && v->s_reg)
    HTML_tableCell("%s", mach_regName(cg, v->s_reg));
  else if (v->s_space && !stacked(func))
    HTML_tableCell("%d[%s] ", static_cast<int>(v->s_offset), v->s_space->v_name ? v->s_space->v_name : "");
  else
    HTML_tableCell("%s", stacked(func) ? "[STACK] " : "(no storage) ");
}

void htmlVariables(CodeGen &cg, const SymbolRecord *func, const std::vector<SymbolRecord *> &vars, bool autos) {
  std::vector<const SymbolRecord *> listed;
  for (const SymbolRecord *v : vars)
    if (!autos || !(v->s_flags & SF_FAKE)) listed.push_back(v);
  if (listed.empty()) {
    HTML_printf("<br>\nNone");
    return;
  }
  HTML_startTable(4);
  for (const char *h : {"<b>Name</b>", "<b>Size</b>", "<b>Reg/space</b>", "<b>Type</b>"}) HTML_tableCell("%s", h);
  for (const SymbolRecord *v : listed) {
    HTML_tableCell("<code>%s</code>", v->s_lexname && *v->s_lexname ? v->s_lexname + 1 : "");
    HTML_tableCell(autos ? "%lu " : "%lu", static_cast<unsigned long>(typeSizeof(v->s_type)));
    // A parameter that arrives in a register names it; an auto without a
    // home in memory lives in its register.
    htmlLocation(cg, func, v, autos ? !(v->s_track & TR_MEMORY) : (v->s_track & TR_INREG) != 0);
    HTML_tableCell("%s", typeString24(v->s_type).c_str());
  }
  HTML_endTable();
}

}  // namespace

void func_htmlSummary(CodeGen &cg, SymbolRecord *sym) {
  FuncRecord *fp = sym->s_func;
  auto written = cg.emit.writtenLevels.find(sym);
  if (!fp || written == cg.emit.writtenLevels.end() || !written->second) return;
  HTML_tableCell("<code>%s</code>", sym->s_basename ? sym->s_basename : "");
  HTML_tableCell("%s", "");
  HTML_heading(4, "Parameters");
  htmlVariables(cg, sym, sym->s_paramlist, false);
  HTML_heading(4, "Auto variables");
  std::vector<SymbolRecord *> autos = sym->s_autos;
  std::sort(autos.begin(), autos.end(), auto_order);
  htmlVariables(cg, sym, autos, true);
  HTML_heading(4, "Return value");
  HTML_printf("type: %s\n", typeString24(returnType(sym)).c_str());
  HTML_printf("size: %ld\n", static_cast<long>(returnSize(sym)));
  HTML_heading(4, "Registers used");
  const FuncBlocks &fb = func_blocks(cg, fp);
  bool anyReg = false;
  for (uint32_t r = 1; r < kFirstTemp; ++r) {
    if (!fb.usedRegs.has(r)) continue;
    HTML_printf(anyReg ? ", %s" : "%s", mach_regName(cg, r));
    anyReg = true;
  }
  if (!anyReg) HTML_printf("None\n");
}

void write_functions(CodeGen &cg) {
  // A target without patterns lays functions out without writing them.
  if (!cg.patterns || cg.patterns->recordCount <= 1) return;
  cg.suppressOutput = false;
  cg.emit.levelMask = 1;
  // Every level's functions: main's call graph, then each interrupt
  // function's (walking main's graph alone left interrupt functions and
  // what only they call unwritten).
  whole_walkLevels(cg, writeVisit, nullptr, false);
  cg.emit.levelMask = 1;
}

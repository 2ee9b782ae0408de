// The 12/14-bit target's call escapes.
//
// Around a call the patterns need decisions only the target can take: the
// operand of a byte in the called function's parameter area (its bank, its
// name and its bank bits), the return slot of a call through the jump table,
// the interrupt-level prefixes of functions duplicated per level and of
// their function-pointer tables, the registers interrupt code must save
// because of a call through a table, and the delays.  Calls of stack-based
// functions also keep the count of bytes pushed on the software stack
// (incstack) in step with what the callee leaves there, and drop it with
// addfsr.
#include <algorithm>
#include <cstring>
#include <string>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/rewrite.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "codegen/whole.h"
#include "codegen/vyk/calls.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/placement.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

constexpr uint32_t kPsectJmpTab = 11;
constexpr uint32_t kPush = 94;  // "Push"

// The software-stack byte count of the function being written: the
// expander moves it as patterns push and pop, the tree walker records it
// into every call node, and the stack escapes adjust it.  It wraps at 16
// bits.
void addIncstack(CodeGen &cg, int64_t by) {
  cg.tmpl.stackAdj = static_cast<int16_t>(static_cast<int64_t>(cg.tmpl.stackAdj) + by);
  cg.target->prog.incstack = cg.tmpl.stackAdj;
}

bool isCall(const TreeNode *t) { return t && t->t_op == OP_CALL; }

// The call a parameter-area escape names: the node itself, or the right
// operand of a ":=" (a call whose value is assigned).
TreeNode *callOf(TreeNode *t) {
  if (t && t->t_op == OP_CALLASSIGN) t = t->t_right;
  return t;
}

uint32_t sizeOf(const TreeNode *t) { return t && t->t_type ? typeSizeof(t->t_type) : 0; }

bool variadic(const SymbolRecord *f) { return f && f->s_vastart; }

// Bytes pushed for the call's arguments (|t_val|).
int64_t pushed(const TreeNode *call) { return call->t_val < 0 ? -call->t_val : call->t_val; }

int32_t spaceBank(const SymbolRecord *p) {
  return p && p->s_space ? static_cast<int32_t>(p->s_space->v_bank) : BANK_NONE;
}

uint32_t bankFirst(CodeGen &cg, int32_t bank) {
  return cg.chip && bank >= 0 ? chip_bankAddr(cg.chip, static_cast<uint32_t>(bank)) : 0;
}

// Functions compiled once per interrupt level, by option or by the
// whole-program pass.
bool duplicating(CodeGen &cg) {
  if (cg.opt.duplicates) return true;
  for (const SymbolRecord *f : cg.funcList)
    if (f && !f->s_copies.empty()) return true;
  return false;
}

bool atInterruptLevel(CodeGen &cg) { return cg.tmpl.levelMask >= 2; }

// ---- software-stack accounting ----------------------------------------------------

void pushArgCount(CodeGen &cg, TreeNode *n) {
  if (cg.suppressOutput || !isCall(n)) return;
  const SymbolRecord *f = callTarget(cg, n);
  const int64_t k = f && retv_stackSize(cg, f) != 0 ? 0 : pushed(n);
  asm_printf(cg, "movlw %lld\n\tpushw\n", static_cast<long long>(k));
}

void beforeCall(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(isCall(n), "tp->t_op == CALL");
  if (!isCall(n)) return;
  if (const SymbolRecord *f = callTarget(cg, n)) addIncstack(cg, static_cast<int16_t>(f->s_argfudge));
}

// The callee's frame comes off the count before its stacked value is popped.
void beforePop(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(isCall(n), "tp->t_op == CALL");
  if (!isCall(n)) return;
  const SymbolRecord *f = callTarget(cg, n);
  if (!f) return;
  const int64_t a = pushed(n), r = retv_stackSize(cg, f);
  if (!variadic(f)) addIncstack(cg, -static_cast<int16_t>(f->s_argfudge));
  else if (a < r) addIncstack(cg, -(r - a));
}

void afterPop(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(isCall(n), "tp->t_op == CALL");
  if (!isCall(n)) return;
  const SymbolRecord *f = callTarget(cg, n);
  if (!f) return;
  const int64_t a = pushed(n), r = retv_stackSize(cg, f);
  if (!variadic(f)) {
    const int64_t parmin = static_cast<uint32_t>(f->s_parmin);
    if (r != 0 && r < parmin) asm_printf(cg, "\taddfsr fsr1,%lld\n", static_cast<long long>(r - parmin));
  } else if (a > r) {
    asm_printf(cg, ";remove extra space pushed: %lld\n", static_cast<long long>(r - a));
    asm_printf(cg, "\taddfsr fsr1,%lld\n", static_cast<long long>(r - a));
  }
}

void pushsp(CodeGen &cg, TreeNode *n) {
  if (n->t_op != tmplop::PUSHSP || n->t_val == 0) return;
  addIncstack(cg, n->t_val);
  if (static_cast<uint32_t>(n->t_val) != 0) asm_printf(cg, "\taddfsr fsr1,%d\n", static_cast<int>(n->t_val));
}

// A call whose value is not used: a large value left on the stack is dropped.
void unusedValue(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(isCall(n), "tp->t_op == CALL");
  if (!isCall(n) || sizeOf(n) < 5 || (n->t_flag & 0x200000)) return;
  asm_printf(cg, ";remove unused return value\n");
  const SymbolRecord *f = callTarget(cg, n);
  if (!f) return;
  const int64_t a = pushed(n), r = retv_stackSize(cg, f);
  int64_t c = 0;
  if (!variadic(f)) {
    c = r == 0 ? 0 : std::max<int64_t>(r, static_cast<uint32_t>(f->s_parmin));
    addIncstack(cg, -static_cast<int64_t>(f->s_argfudge) + n->t_val);
  } else {
    if (r > a) addIncstack(cg, -(r - a));
    c = std::max(r, a);
    addIncstack(cg, n->t_val);
  }
  if (c != 0) asm_printf(cg, "\taddfsr fsr1,%lld\n", static_cast<long long>(-c));
}

// After the pattern has read a call's value from the stack.
void valueRead(CodeGen &cg, TreeNode *n) {
  static const uint32_t kPlus = static_cast<uint32_t>(icodeKeyword("+"));
  // Bounded by the tree height.
  while (n && (n->t_op == kPlus || n->t_op == OP_ADDR) && n->t_left) n = n->t_left;
  DB_CHECK_TEXT(isCall(n), "tp->t_op == CALL");
  if (!n) return;
  addIncstack(cg, n->t_val);
  if (isCall(n))
    if (const SymbolRecord *f = callTarget(cg, n)) {
      const int64_t a = pushed(n), r = retv_stackSize(cg, f);
      if (!variadic(f)) addIncstack(cg, -static_cast<int64_t>(f->s_argfudge));
      else if (a < r) addIncstack(cg, -(r - a));
    }
  if (const uint32_t s = sizeOf(n)) asm_printf(cg, "\taddfsr fsr1,%d\n", -static_cast<int>(s));
}

// ---- the called function's parameter area -------------------------------------------

SymbolRecord *calledArea(CodeGen &cg, TreeNode *node, SymbolRecord **func) {
  TreeNode *c = callOf(node);
  DB_CHECK_TEXT(isCall(c), "tp->t_op == CALL");
  *func = nullptr;
  if (!isCall(c)) return nullptr;
  SymbolRecord *f = c->t_funptr ? c->t_funptr : callTarget(cg, c);
  *func = f;
  return f ? funcParamAreaSym(cg, f) : nullptr;
}

void areaBank(CodeGen &cg, TreeNode *node, uint32_t level) {
  SymbolRecord *f = nullptr;
  SymbolRecord *p = calledArea(cg, node, &f);
  if (p && !(p->s_track & TR_STACKBASED) && p->s_space) bank_select(cg, callOf(node), level, BANK_OPERAND);
}

void areaName(CodeGen &cg, TreeNode *node) {
  SymbolRecord *f = nullptr;
  SymbolRecord *p = calledArea(cg, node, &f);
  if (!p) return;
  if (f && (f->s_flags & SF_ABSADDR) && (f->s_flags & SF_FAKE) && cg.pointGraphComplete && !cg.suppressOutput &&
      p->s_basename && std::strcmp(p->s_basename, "?Fake") == 0) {
    asm_printf(cg, "0x%llX", static_cast<unsigned long long>(f->s_address));
    return;
  }
  asm_printf(cg, "%s", p->s_basename ? p->s_basename : "");
}

void areaBankBits(CodeGen &cg, TreeNode *node) {
  if (cg.suppressOutput) return;
  SymbolRecord *f = nullptr;
  const int32_t b = spaceBank(calledArea(cg, node, &f));
  if (b >= 1) asm_printf(cg, "^0%Xh", bankFirst(cg, b));
}

// The return slot of a call through the jump table: W (the entry's low
// address byte) goes into the byte after the callee's parameters.
void returnSlot(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(n->t_op == OP_ID || n->t_op == OP_STAR, "tp->t_op == ID || tp->t_op == STAR");
  DB_CHECK_TEXT(n->t_funptr != nullptr, "tp->t_funptr");
  SymbolRecord *f = n->t_funptr;
  if (!f) return;
  SymbolRecord *p = funcParamAreaSym(cg, f);
  const int32_t b = spaceBank(p);
  bank_select(cg, nullptr, 0, b);
  if (cg.suppressOutput) return;
  if (b == BANK_NONE || b < 0) asm_printf(cg, "movwf\t(%s+%u)\n", p->s_basename, f->s_parsize);
  else asm_printf(cg, "movwf\t(%s+%u)^0%Xh\n", p->s_basename, f->s_parsize, bankFirst(cg, b));
}

// ---- levels and tables ----------------------------------------------------------------

void tableCallSave(CodeGen &cg) {
  if (!atInterruptLevel(cg)) return;
  cg.target->prog.saveBtemp1 = !vyk_traits(cg).enhanced;
}

void mainLineName(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(n->t_op == OP_ID, "tp->t_op == ID");
  if (n->t_op != OP_ID || !n->t_sym) return;
  asm_printf(cg, "%s", symCallName(funcForLevel(cg, n->t_sym, 1)));
}

void tablePrefix(CodeGen &cg) {
  if (cg.suppressOutput || !(duplicating(cg) || atInterruptLevel(cg))) return;
  const uint32_t mask = cg.tmpl.levelMask;
  asm_printf(cg, "%s", int_maskName(mask).c_str());
  cg.target->prog.fpLevels |= mask;
}

// The table base of a function's entry: its level prefix, and the function
// joins its level's table.
void tableEntry(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(n->t_sym != nullptr, "tp->t_sym != NULL");
  SymbolRecord *f = n->t_sym;
  if (!f) return;
  asm_printf(cg, "%s", int_maskName(f->s_levels).c_str());
  if (!cg.suppressOutput && (f->s_track & TR_ADDR)) fptable_add(cg, f);
}

// ---- delays ------------------------------------------------------------------------------

// The counter bytes of a delay are the call's temporary; its loop label is
// the pattern instance's own.
void delay(CodeGen &cg, TreeNode *n, uint32_t level, bool wdt) {
  if (!isCall(n)) return;
  // The first argument: an element of the call's argument list (an
  // assignment to the parameter or a push), its conversions stripped.
  TreeNode *args = n->t_right;
  TreeNode *arg = args && !args->t_args.empty() ? args->t_args.front() : args;
  if (arg && (arg->t_op == OP_ASSIGN || arg->t_op == kPush) && (arg->t_right || arg->t_left))
    arg = arg->t_op == OP_ASSIGN ? arg->t_right : arg->t_left;
  for (int i = 0; arg && arg->t_op == OP_CONV && arg->t_left && i < 64; ++i) arg = arg->t_left;
  DelayParams p;
  p.wdt = wdt;
  p.enhanced = vyk_traits(cg).enhanced;
  const SymbolRecord *func = cg.tmpl.func;
  const uint32_t reg = level >= 9 ? 0 : n->t_xreg[level] >= 100 ? n->t_xreg[level] : n->t_ret[level];
  std::string counter = "btemp";
  if (reg >= 100 && func) {
    counter = cache_sprintf("??%s+%u", symCallName(func), reg - 100);
    // The loop touches nothing but its counter: one selection ahead of it.
    temp_selectBank(cg);
    const int32_t tb = temp_bank(cg);
    if (tb >= 1) counter = cache_sprintf("(%s)^0%Xh", counter.c_str(), chip_bankAddr(cg.chip, static_cast<uint32_t>(tb)));
  }
  const std::string label = cache_sprintf("u%llu", static_cast<unsigned long long>(node_label(cg, n)));
  gen_delay(cg, arg, p, [&](const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (text.compare(i, 3, "uNN") == 0) {
        out += label;
        i += 3;
      } else if (text.compare(i, 2, "XN") == 0) {
        out += counter;
        i += 2;
      } else {
        out += text[i++];
      }
    }
    return out;
  });
}

}  // namespace

bool calls_escape(CodeGen &cg, TreeNode *node, uint32_t escape, uint32_t level) {
  switch (escape) {
    case 5: areaBank(cg, node, level); return true;
    case 6: areaName(cg, node); return true;
    case 7: areaBankBits(cg, node); return true;
    case 17: tableCallSave(cg); return true;
    case 18:
      if (!cg.suppressOutput) asm_printf(cg, "%s", vyk_levelPrefix(cg));
      return true;
    case 41: mainLineName(cg, node); return true;
    case 69: pushArgCount(cg, node); return true;
    case 70: delay(cg, node, level, false); return true;
    case 71: delay(cg, node, level, true); return true;
    case 77: returnSlot(cg, node); return true;
    case 78: {
      vyk_psect(cg, kPsectJmpTab, 0, true);
      return true;
    }
    case 79: vyk_textPsect(cg, cg.target->prog.curFunc); return true;
    case 81: beforeCall(cg, node); return true;
    case 82: beforePop(cg, node); return true;
    case 83: afterPop(cg, node); return true;
    case 84: pushsp(cg, node); return true;
    case 85: unusedValue(cg, node); return true;
    case 89: valueRead(cg, node); return true;
    case 92: tablePrefix(cg); return true;
    case 95: tableEntry(cg, node); return true;
    default: return false;
  }
}

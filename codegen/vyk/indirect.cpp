// The 12/14-bit target's indirect-access escapes: which bank pair an
// access through FSR/INDF reaches (the IRP bit on the mid-range core, the
// high byte of FSR0/FSR1 on the enhanced core), the high byte made up when
// a one-byte pointer is widened to two, the entries of constant tables and
// the marks that make the module supply the string table.
#include "codegen/vyk/indirect.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "c/common/chip.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/progdata.h"
#include "codegen/select.h"
#include "codegen/vyk/base2.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/kvdebug.h"

namespace {

uint32_t op(const char *w) { return static_cast<uint32_t>(icodeKeyword(w)); }

bool isPointerType(const TreeNode *t) {
  const TypeRecord *u = t ? typeUnqual(t->t_type) : nullptr;
  return u && u->t_item == T_PTR;
}

uint32_t sizeOf(const TreeNode *t) { return node_size(t); }

bool baseline(CodeGen &cg) {
  const BankArch a = bank_arch(cg);
  return a == BankArch::vyk12 || a == BankArch::vyk12e;
}

// The first bank of the lowest bank pair among a pointer's flags; -1 when
// it reaches only common memory (or nothing known).
int32_t firstPair(uint64_t f) {
  for (uint32_t b = 0; b < 48; ++b)
    if (f & pflag(PF_BANK0 + b)) return static_cast<int32_t>(b & ~1u);
  return (f & pflag(PF_COMMON)) ? BANK_NONE : BANK_UNKNOWN;
}

bool mayPointInto(uint64_t f, uint32_t bank) { return (f & pflag(PF_ANYBANK)) || (f & pflag(PF_BANK0 + bank)); }

constexpr uint64_t kRamFlags = kAllBankFlags | pflag(PF_COMMON) | pflag(PF_ANYBANK);

// A one-byte pointer to RAM: no program-memory target and a bank pair or
// common memory among its targets.
bool dataBytePtr(const TreeNode *t, uint64_t f) {
  if (!t || sizeOf(t) != 1 || !isPointerType(t)) return false;
  return !(f & pflag(PF_CODEM)) && (f & kRamFlags);
}

// A one-byte pointer into the string table: program memory only.
bool codeBytePtr(const TreeNode *t, uint64_t f) {
  if (!t || sizeOf(t) != 1 || !isPointerType(t)) return false;
  return (f & pflag(PF_CODEM)) && !(f & (kAllBankFlags | pflag(PF_COMMON)));
}

uint64_t flagsOf(CodeGen &cg, const TreeNode *t) {
  uint64_t f = 0;
  ind_ptrFlags(cg, t, f);
  return f;
}

// The value a pointer tree takes, below the conversions on top.
const TreeNode *stripConv(const TreeNode *t) {
  // Bounded by the tree height.
  while (t && t->t_op == OP_CONV && t->t_left) t = t->t_left;
  return t;
}

// The pointer of an access: the operand of an indirection, also of the
// indirection an assignment writes through; other trees are the pointer.
TreeNode *pointerOfAccess(TreeNode *t) {
  static const uint32_t kPlus = op("+"), kMinus = op("-");
  if (t && t->t_op != OP_STAR && t->t_op != kPlus && t->t_op != kMinus && t->t_op != OP_CONV && t->t_left &&
      t->t_left->t_op == OP_STAR)
    t = t->t_left;
  return t && t->t_op == OP_STAR ? t->t_left : t;
}

// ---- escape 120 ---------------------------------------------------------------------

void expandf(CodeGen &cg, TreeNode *node, const char *format, ...) __attribute__((format(printf, 3, 4)));
void expandf(CodeGen &cg, TreeNode *node, const char *format, ...) {
  char buf[96];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  expand_template(cg, node, buf, 0);
}

// The fragments of one escape, joined into one template: the expander
// starts every line after the first with the emitter's tab, so the
// fragments' own line-start tabs and the last line end go.
struct Fragments {
  std::string text;
  void add(const char *format, ...) __attribute__((format(printf, 2, 3)));
  void expand(CodeGen &cg, TreeNode *node) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      size_t b = at;
      while (b < end && text[b] == '\t') ++b;
      if (b < end) {
        if (!out.empty()) out += '\n';
        out.append(text, b, end - b);
      }
      at = end + 1;
    }
    if (!out.empty()) expand_template(cg, node, out.c_str(), 0);
  }
};

void Fragments::add(const char *format, ...) {
  char buf[96];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  text += buf;
  if (text.empty() || text.back() != '\n') text += '\n';
}

// Byte 0 of the source of `assign` into W, by its access kind.
void loadW(Fragments &f, Access kind, uint32_t size, bool enhanced) {
  switch (kind) {
    case Access::pointed:
    case Access::pointed2: f.add(enhanced ? "\tmoviw [0]GR\n" : "\tmovf R,w\n"); break;
    case Access::indexed: f.add("\tmoviw [R]GR\n"); break;
    case Access::direct: f.add("\tmovf ~0/%uR,w\n", size ? size : 1); break;
    default: break;
  }
}

bool constAddress(const TreeNode *t) {
  static const uint32_t kPlus = op("+");
  // Bounded by the tree height.
  while (t && t->t_op == kPlus) t = t->t_left;
  return t && t->t_op == OP_ADDR;
}

// A pointer assigned from a pointer of the same or a smaller size: the
// low byte copied, and the high byte copied or made up from what the
// source can point to.
void pointerAssign(CodeGen &cg, TreeNode *n) {
  DB_CHECK_TEXT(n->t_op == OP_ASSIGN, "tp->t_op == ASSIGN");
  DB_CHECK_TEXT(isPointerType(n), "IS_PTR(tp->t_type)");
  DB_CHECK_TEXT(sizeOf(n) == sizeOf(n->t_left), "nodeSize(tp) == nodeSize(tp->t_left)");
  TreeNode *d = n->t_left, *s = n->t_right;
  if (!d || !s) return;
  // The source's own size: below the conversion to the destination's type.
  const TreeNode *s1 = stripConv(s);
  const uint32_t dn = sizeOf(d), sn = sizeOf(s1);
  Fragments F;
  const uint64_t pf = flagsOf(cg, s1);
  const bool c = codeBytePtr(s1, pf), r = dataBytePtr(s1, pf);
  const bool m = (pf & pflag(PF_NULL)) != 0;
  const Access kd = access_kindOfDest(cg, n), ks = access_kind(cg, s);
  const bool e = bank_arch(cg) == BankArch::vyk14e;
  loadW(F, ks, sn, e);
  switch (kd) {
    case Access::pointed:
    case Access::pointed2: F.add(e ? "\tmovwi [0]GL\n" : "\tmovwf L\n"); break;
    case Access::indexed: F.add("\tmovwi [L]GL\n"); break;
    case Access::direct: F.add("\tmovwf ~0/%uL\n", dn ? dn : 1); break;
    default: break;
  }
  if (dn != 2) {
    F.expand(cg, n);
    return;
  }
  if (sn == 2) {
    switch (ks) {
      case Access::pointed:
      case Access::pointed2: F.add(e ? "moviw [1]GR\n" : "incf GR,f\nmovf R,w\ndecf GR,f\n"); break;
      case Access::indexed: F.add("moviw [R+1]GR\n"); break;
      case Access::direct: F.add("movf ~1/2R,w\n"); break;
      default: break;
    }
    switch (kd) {
      case Access::pointed:
      case Access::pointed2: F.add(e ? "movwi [1]GL\n" : "incf GL,f\nmovwf L\ndecf GL,f"); break;
      case Access::indexed: F.add("movwi [L+1]GL\n"); break;
      case Access::direct: F.add("movwf ~1/2L\n"); break;
      default: break;
    }
    F.expand(cg, n);
    return;
  }
  // Widening: the Z flag still tells whether the low byte was 0.
  auto nullGuard = [&](const char *text) {
    if (r && m) {
      loadW(F, ks, sn, e);
      F.add("%s", text);
    }
  };
  const char *high = r ? "E52R" : "0";
  switch (kd) {
    case Access::pointed:
    case Access::pointed2:
      if (c) {
        F.add("\tmovlw 0h\nbtfss status,2\nmovlw 080h\n");
        F.add(e ? "\tmovwi [1]GL\n" : "\tincf GL,f\nmovwf L\ndecf GL,f");
      } else {
        nullGuard("\tandlw 0xff\nskipz\n");
        if (e) F.add("\tmovlw %s\nmovwi [1]GL\n", high);
        else F.add("\tmovlw %s\nincf GL,f\nmovwf L\ndecf GL,f", high);
      }
      break;
    case Access::indexed:
      if (c) {
        F.add("\tmovlw 0h\nbtfss status,2\nmovlw 080h\nmovwi [L+1]GL\n");
      } else {
        nullGuard("\tandlw 0xff\nskipz\n");
        F.add("\tmovlw %s\nmovwi [L+1]GL\n", high);
      }
      break;
    case Access::direct:
      if (c) {
        F.add("\t%smovlw 080h\nmovwf ~1/2L\n", constAddress(s1) ? "" : "movlw 0\nbtfss status,2\n");
      } else if (r) {
        nullGuard("\tandlw 0xff\n\tskipz\n");
        F.add("\tmovlw E52R\nmovwf ~1/2L\n");
      } else {
        F.add("\tclrf ~1/2L\n");
      }
      break;
    default: break;
  }
  F.expand(cg, n);
}

// ---- escape 72 ----------------------------------------------------------------------

void tableEntry(CodeGen &cg, TreeNode *node, uint32_t i, uint32_t size) {
  if (node->t_op == OP_CONST) {
    const uint64_t v = static_cast<uint64_t>(node->t_val);
    asm_printf(cg, "\tretlw\t%llu\n", static_cast<unsigned long long>(i < 8 ? (v >> (8 * i)) & 0xFF : 0));
  } else if (size == 1) {
    expand_template(cg, node, "retlw\tL", 0);
  } else {
    expandf(cg, node, "retlw\t~%u/%uL", i, size);
  }
}

void tableEntries(CodeGen &cg, TreeNode *node) {
  const uint32_t size = sizeOf(node);
  switch (size) {
    case 0: break;
    case 1: tableEntry(cg, node, 0, 1); break;
    case 2: case 3: case 4: case 8:
      for (uint32_t i = 0; i < size; ++i) tableEntry(cg, node, i, size);
      break;
    default: asm_printf(cg, "\n"); break;
  }
}

}  // namespace

namespace {
// Increments, decrements, compound additions and plain assignments: the
// value they give is the value of the object they write.
bool isStep(uint32_t o) {
  static const uint32_t kSteps[] = {op("++"), op("--"), op("=+"), op("=-"), op("=")};
  for (uint32_t k : kSteps)
    if (o == k) return true;
  return false;
}
}  // namespace

const TreeNode *ind_pointerBase(const TreeNode *tree) {
  static const uint32_t kPlus = op("+"), kMinus = op("-");
  // Bounded by the tree height.
  while (tree) {
    if ((tree->t_op == OP_CONV || tree->t_op == kPlus || tree->t_op == kMinus) && tree->t_left)
      tree = tree->t_left;
    else if (isStep(tree->t_op) && tree->t_left)
      tree = tree->t_left;  // a pointer stepped or assigned takes its own value
    else if (tree->t_op == OP_ADDR && tree->t_left && tree->t_left->t_op == OP_STAR && tree->t_left->t_left)
      tree = tree->t_left->t_left;  // the address of what a pointer points to is that pointer
    else
      break;
  }
  return tree;
}

PointRecord *ind_pointOf(CodeGen &cg, const TreeNode *tree) {
  tree = ind_pointerBase(tree);
  if (!tree || tree->t_op != OP_ID || !tree->t_sym) return nullptr;
  auto it = cg.data.syms.find(tree->t_sym);
  return it == cg.data.syms.end() ? nullptr : it->second.point;
}

namespace {

const TypeRecord *elementType(const TypeRecord *t) {
  // Bounded by the array's dimensions.
  for (const TypeRecord *u = t ? typeUnqual(const_cast<TypeRecord *>(t)) : nullptr; u && u->t_item == T_ARRAY;
       u = typeUnqual(u->t_next))
    t = u->t_next;
  return t ? typeUnqual(const_cast<TypeRecord *>(t)) : nullptr;
}

PointRecord *pointOfSym(CodeGen &cg, const SymbolRecord *s) {
  auto it = cg.data.syms.find(const_cast<SymbolRecord *>(s));
  return it == cg.data.syms.end() ? nullptr : it->second.point;
}

// The object's copy of the pointer member at a byte offset, when the
// pointer graph made one; its point.
PointRecord *memberPoint(CodeGen &cg, const SymbolRecord *obj, const TypeRecord *st, int64_t offset) {
  if (!st || st->t_item != T_STRUCT || (st->t_flags & TF_UNION)) return nullptr;
  const uint32_t size = typeSizeof(const_cast<TypeRecord *>(st));
  if (size && offset >= static_cast<int64_t>(size)) offset %= size;  // an element of an array of structures
  auto it = cg.data.syms.find(const_cast<SymbolRecord *>(obj));
  if (it == cg.data.syms.end()) return nullptr;
  for (const auto &entry : it->second.parts) {
    if (entry.first != st->t_tag) continue;
    for (size_t k = 0; k < st->t_members.size() && k < entry.second.size(); ++k) {
      const SymbolRecord *m = st->t_members[k];
      if (static_cast<int64_t>(m->s_offset) != offset || m->s_isbitfld) continue;
      const TypeRecord *u = elementType(m->s_type);
      if (u && u->t_item == T_PTR) return pointOfSym(cg, entry.second[k]);
    }
  }
  return nullptr;
}

// The points of a pointer read from memory (an indirection of an address,
// plus a constant offset): an element of an array of pointers has the
// array's point, a pointer member the point of its object's copy of the
// member; through another pointer, those of every object it may reach.
void readPoints(CodeGen &cg, const TreeNode *t, std::vector<PointRecord *> &out, uint32_t depth) {
  static const uint32_t kPlus = op("+");
  if (!t || depth > 8) return;
  t = ind_pointerBase(t);
  if (!t) return;
  if (t->t_op == OP_ID) {
    if (PointRecord *p = t->t_sym ? pointOfSym(cg, t->t_sym) : nullptr) out.push_back(p);
    return;
  }
  if (t->t_op != OP_STAR || !t->t_left) return;
  const TreeNode *a = t->t_left;
  int64_t offset = 0;
  bool known = true;
  // Bounded by the tree height.
  while (a && a->t_op == kPlus && a->t_right) {
    if (a->t_right->t_op == OP_CONST) offset += a->t_right->t_val;
    else known = false;
    a = a->t_left;
  }
  while (a && a->t_op == OP_CONV && a->t_left) a = a->t_left;
  if (!a) return;
  std::vector<const SymbolRecord *> objects;
  if (a->t_op == OP_ADDR && a->t_left && a->t_left->t_op == OP_ID && a->t_left->t_sym) {
    objects.push_back(a->t_left->t_sym);
  } else {
    std::vector<PointRecord *> via;
    readPoints(cg, a, via, depth + 1);
    for (PointRecord *p : via)
      for (PointRecord *target : p->targets)
        if (target && target->p_sym) objects.push_back(target->p_sym);
  }
  for (const SymbolRecord *obj : objects) {
    const TypeRecord *u = elementType(obj->s_type);
    if (!u) continue;
    if (u->t_item == T_PTR) {
      if (PointRecord *p = pointOfSym(cg, obj)) out.push_back(p);
    } else if (u->t_item == T_STRUCT && known) {
      if (PointRecord *p = memberPoint(cg, obj, u, offset)) out.push_back(p);
    }
  }
}

}  // namespace

bool ind_ptrFlags(CodeGen &cg, const TreeNode *tree, uint64_t &flags) {
  const TreeNode *t = ind_pointerBase(tree);
  flags = 0;
  if (!t) return false;
  if (t->t_op == OP_ADDR && t->t_left && t->t_left->t_op == OP_ID && t->t_left->t_sym) {
    // The address of a named object: what its space says.
    const SymbolRecord *s = t->t_left->t_sym;
    const VarSpace *sp = s->s_space;
    if (!sp) return false;
    if (sp->v_kind == 0) flags = pflag(PF_CODEM);
    else if (sp->v_kind == 3) flags = pflag(PF_EEPROM);
    else if (sp->v_bank == BANK_NONE) flags = pflag(PF_COMMON);
    else if (sp->v_bank >= 0 && sp->v_bank < 48) flags = pflag(PF_BANK0 + static_cast<uint32_t>(sp->v_bank));
    else flags = pflag(PF_ANYBANK);
    return true;
  }
  if (t->t_op == OP_STRING) {
    // A string literal lies in program memory.
    flags = pflag(PF_CODEM);
    return true;
  }
  const PointRecord *p = ind_pointOf(cg, t);
  if (!p) {
    // A pointer read from an array or a structure: what its points say.
    if (t->t_op != OP_STAR) return false;
    std::vector<PointRecord *> points;
    readPoints(cg, t, points, 0);
    for (const PointRecord *q : points) flags |= q->p_flags;
    return !points.empty();
  }
  flags = p->p_flags;
  return true;
}

int32_t ind_pointeeBank(CodeGen &cg, TreeNode *tree) {
  // A pointer variable: its targets say which pair it reaches.  This comes
  // before the variable's own storage, which for a parameter or an auto is
  // the local area's bank and says nothing of where the pointer points.
  const TreeNode *base = ind_pointerBase(tree);
  uint64_t f = 0;
  if (base && base->t_op == OP_ID && ind_pointOf(cg, base) && ind_ptrFlags(cg, tree, f)) {
    const uint64_t banks = f & kAllBankFlags;
    if (!banks && (f & ~pflag(PF_NULL) & ~pflag(PF_WARNED)) == pflag(PF_COMMON)) return BANK_NONE;
    if (banks && !(f & pflag(PF_ANYBANK)) && !(banks & ~(pflag(PF_BANK0 + static_cast<uint32_t>(firstPair(f))) |
                                                          pflag(PF_BANK0 + static_cast<uint32_t>(firstPair(f)) + 1))))
      return firstPair(f);
    if (!banks && (f & pflag(PF_NULL))) return 0;
  }
  int32_t b = bank_ofPointee(cg, tree);
  if (b != BANK_UNKNOWN) return b;
  if (!ind_ptrFlags(cg, tree, f)) return BANK_UNKNOWN;
  return firstPair(f);
}

bool ind_escape(CodeGen &cg, TreeNode *node, uint32_t escape, uint32_t level) {
  EscapeState &es = cg.target->esc;
  const BankArch arch = bank_arch(cg);
  switch (escape) {
    // ---- indirect-access banks ----
    case 47: {
      if (arch != BankArch::vyk14) break;
      const int32_t b = node->t_op == OP_ID ? bank_ofTree(cg, node).second : bank_ofOperand(cg, node, level);
      es.lastSuffixBank = b;
      vyk14_selectIrp(cg, b);
      break;
    }
    case 48: {
      if (arch != BankArch::vyk14) break;
      // The pointer of an indirection, or the pointer itself.
      const uint64_t f = flagsOf(cg, pointerOfAccess(node));
      if (mayPointInto(f, 2) || mayPointInto(f, 3)) vyk14_selectIrp(cg, 2);
      else if (mayPointInto(f, 0) || mayPointInto(f, 1)) vyk14_selectIrp(cg, 0);
      break;
    }
    case 49:
      if (node->t_op == OP_ID && node->t_sym && (node->t_sym->s_track & TR_STACKED)) break;
      DB_CHECK_TEXT(node->t_op == OP_STAR, "tp->t_op == STAR");
      if (node->t_op == OP_STAR && node->t_left) ind_escape(cg, node->t_left, 50, level);
      break;
    case 50: {
      if (baseline(cg)) break;
      int32_t b = ind_pointeeBank(cg, pointerOfAccess(node));
      // A pointer with no known target (never given one): the high byte
      // of the indirection register is cleared rather than loaded from
      // whatever W holds.
      if (b == BANK_UNKNOWN && arch == BankArch::vyk14e) b = 0;
      es.lastSuffixBank = b;
      if (arch == BankArch::vyk14) vyk14_selectIrp(cg, b);
      else if (arch == BankArch::vyk14e) vyk14e_loadBankPair(cg, b);
      break;
    }
    case 51:
      if (arch == BankArch::vyk14) facts_forget(cg, KS_IRP);
      break;
    case 52: {
      if (baseline(cg)) {
        asm_printf(cg, "0x00");
        break;
      }
      const int32_t b = ind_pointeeBank(cg, pointerOfAccess(node));
      es.lastSuffixBank = b;
      if (b < 0) asm_printf(cg, "0x00");
      else asm_printf(cg, "0x%X", static_cast<unsigned>(b) >> 1);
      break;
    }
    case 53:
      if (arch == BankArch::vyk14e) vyk14e_loadFsrHigh(cg, node, level, es.lastSuffixBank);
      break;
    case 54:
      if (arch == BankArch::vyk14e) asm_printf(cg, "0");
      break;

    // ---- pointer widening and program-memory reads ----
    case 43: {
      asm_printf(cg, "stringtab");
      cg.target->dataout.strtabRamAccess = true;
      if (baseline(cg) && (flagsOf(cg, pointerOfAccess(node)) & kRamFlags))
        asm_printf(cg, "\n\taddwf\tbtemp,w");
      facts_forget(cg, KS_IRP);
      break;
    }
    case 57: {
      DB_CHECK_TEXT(sizeOf(node) == 1, "nodeSize(tp) == 1");
      DB_CHECK_TEXT(isPointerType(node), "IS_PTR(tp->t_type)");
      const uint64_t f = flagsOf(cg, node);
      if (dataBytePtr(node, f)) {
        if (f & pflag(PF_NULL)) asm_printf(cg, "andlw 0xff\nskipz\n");
        expand_template(cg, node, "movlw E52N\n", 0);
      } else {
        asm_printf(cg, "movlw 0x80\n");
      }
      break;
    }
    case 72: tableEntries(cg, node); break;
    case 86: {
      DB_CHECK_TEXT(arch != BankArch::vyk14e, "!chip_isEMidrange(ci)");
      if (SymbolRecord *f = cg.tmpl.func) {
        f->s_track |= TR_STRLEVEL;
        if ((cg.tmpl.levelMask & ~1u) || vyk_isInterrupt(f)) cg.target->prog.saveBtemp1 = true;
      }
      cg.target->dataout.strtabNeeded = true;
      b2_checkStringTable(cg);
      break;
    }
    case 97: cg.target->btempUsed = true; break;
    case 120: pointerAssign(cg, node); break;
    default: return false;
  }
  return true;
}

std::string ptr_initText(CodeGen &cg, const SymbolRecord *sym, const std::string &text, uint32_t size) {
  // Only data in program memory is reached through the program-memory half
  // of a pointer; functions have pointers of their own.
  if (!sym || !sym->s_space || sym->s_space->v_kind != 0 || typeIsFunction(sym->s_type) || baseline(cg)) return text;
  if (size != 1 && size != 2) return text;
  // With the small string table a pointer holds the offset from the
  // table's base (80h alone in its high byte); otherwise the address with
  // 80h in its high byte, as the pointer literals of the code are.
  const bool small = bank_arch(cg) == BankArch::vyk14 && strtab_isSmall(cg);
  if (size == 1) return small ? text + "-__stringbase" : text;
  return small ? "(" + text + "-__stringbase)+8000h" : "(" + text + ")+8000h";
}

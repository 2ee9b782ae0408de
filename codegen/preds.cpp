// Pattern predicates: the names of the predicate ids, the generic evaluator
// that answers the questions not tied to an instruction set (sizes, the
// current function, delays, options), and the test of a pattern's predicate
// words or constant range.  Every other id goes to the target's target_pred.
#include <algorithm>
#include <cstring>

#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/textpool.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

// An entry's position is its predicate id, and pred_eval switches on those positions as bare
// numbers: "DELAY" stands at 21 and case 21 answers it. Inserting or reordering entries would
// detach names from their cases, and would also change which predicate a pattern word refers to by
// name.
constexpr const char *kPredList[] = {
    "", "ISBYTE", "REENT", "RETV_IN_WREG", "ISPTR", "WORD", "ISQBIT", "TRIWORD", "DWORD", "QWORD", "STRUCT8",
    "INLINE_FUNC", "MEMCPY", "MEMCPY_DEST", "MEMCPY_SRC", "IS_DATA_8_PTR", "CONSTPTR", "MEMCPY_SZ", "SMALLCONST",
    "NOOP", "BREAKPOINT", "DELAY", "DELAYWDT", "DELAY3", "NOLOOP", "ONELOOP", "TWOLOOP", "THREELOOP",
    "REENT_CALL", "RETCOPY", "IS_VOLAT", "BIG_OBJ_LIN_ID", "OPTIM_3S_OR_REENT", "LONG", "LLONG", "SHLONG",
    "CODE_BIG_OBJ", "RAM_BIG_OBJ", "BIG_OBJ", "COMMONMEM", "ONEBITF", "OVERLAP", "VOLATILE", "SAMEID",
    "NOTFLOAT", "BITOFF_0", "BITOFF_1", "BITOFF_2", "BITOFF_3", "BITOFF_4", "BITOFF_5", "BITOFF_6", "BITOFF_7",
    "OBJ_1_BYTES", "WORD_TO_BYTE", "OBJ_2_BYTES", "OBJ_3_BYTES", "OBJ_4_BYTES", "OBJ_8_BYTES", "ISBANKPTR",
    "EEPROMPTR", "LISBYTE", "IS_BOOLEAN_BIT", "ISUNSBYTE", "ISFLOAT", "ISSIGNBYTE", "USE_HWSTACK", "MINUSONE",
    "SECONDBYTE", "THIRDBYTE", "FOURTHBYTE", "BYTE256", "BYTE65536", "BYTE16777216", "SAMESAME", "ISFTN",
    "OBJ_LESSTHAN_5_BYTES", "STACKID", "ISEEPROM", "LPTR", "IN_REWRITE", "ISDOUBLE", "TRIFLOAT", "LSIGNBYTE",
    "LWORD", "LUNSBYTE", "LTRIWORD", "ISCODE", "SIGNWORD", "LSIGNWORD", "SIGNLONG", "SIGNLLONG", "LSHLONG",
    "LUNSWORD", "UNSLONG", "UNSLLONG", "UNSSHLONG", "UNSWORD", "LUNSSHLONG", "NULLPTR", "SAMESIZE", "EIGHTBIT",
    "OBJ_LESSTHAN_33_BYTES", "BMULOP", "REENT_FUNC", "NULLFPTR", "RETV_ON_STACK", "INVALID_TARG",
    "REENT_VA_FUNC", "INDIRFUNC", "STACK_FUNC", "ABSFUNC", "IS_CTRL", "IS_OPTION", "HEX800000",
    "HEXKK00000000000000", "ONEBIT_56", "ONEBIT_48", "ONEBIT_40", "ONEBIT_32", "ONEBIT_24", "ONEBIT_16",
    "ONEBIT_8", "HEXFFFFFFFFFFFFFFFF", "SIGNBYTE_TO_LONG", "SIGNBYTE_TO_LLONG", "SIGNSHLONG_TO_LONG",
    "SIGNSHLONG_TO_LLONG", "SIGNWORD_TO_LONG", "SIGNWORD_TO_LLONG", "UNSWORD_TO_LONG", "UNSWORD_TO_LLONG",
    "UNSSHLONG_TO_LONG", "UNSSHLONG_TO_LLONG", "SMALL_CONST_DATA", "TRI_TO_DOUBLE", "SIGNSHLONG",
    "SIGNBYTE_TO_SHLONG", "SIGNWORD_TO_SHLONG", "UNSWORD_TO_SHLONG", "WORD_TO_TRI", "DOUBLE_TO_TRI",
    "LONG_TO_SHLONG", "LONG_TO_WORD", "LONG_TO_BYTE", "SHLONG_TO_WORD", "SHLONG_TO_BYTE", "LLONG_TO_WORD",
    "LLONG_TO_LONG", "LLONG_TO_BYTE", "BSF_SHIFT", "USE_SWAPF", "OBJ_GREATERTHAN_4_BYTES", "DIRECT_PTR",
    "DIRECT_ADDR", "SFRMEM", "SMALLSTRUCT", "STRUCT_HUGE_COPY", "INDEX_OBJ", "ANY_BIG_OBJ", "COMPILED_STACK",
    "HEX8000", "HEXFFFF", "OK_PTR_ASSIGN", "ISBYTE_NONVOL", "OPTIM_3S_OR_VYK12_OR_REENT", "SAMEBANKPTR",
    "WORD_NONVOL", "SHLONG_NONVOL", "LONG_NONVOL", "LLONG_NONVOL", "SIGNCONV", "NOVERLAP",
    "OBJ_LESSTHAN_3_BYTES", "PTR_TO_PTR", "PARAMRET", "LONG_NOVERVOL", "SIGNLONG_TO_LLONG", "LONG_SAME_BANK",
    "LLONG_SAME_BANK", "LLONG_TO_SHLONG", "SHLONG_SAME_BANK", "SMALLNEG", "CONST_LOW_ZERO", "ONEBIT_IN_1ST",
    "ONEBIT_IN_2ND", "ONEBIT", "ONEBITCOMP", "FIVEBIT", "POSITIVE", "DWORDSAMEBYTECONST", "QWORDSAMEBYTECONST",
    "HASWREG", "HASMREG", "HASBTEMP", "HASWTEMP", "HASTTEMP", "HASLTEMP", "HASLLTEMP", "UNSLONG_TO_LLONG",
    "PTR_TO_CONST", "STRUCT2", "STRUCT3", "STRUCT4", "STRUCT5", "STRUCT6", "OBJ_LESSTHAN_7_BYTES",
    "OBJ_LESSTHAN_16_BYTES", "OBJ_LESSTHAN_32_BYTES", "OBJ_GREATERTHAN_31_BYTES", "UNSCONV_NOT_PTR", "UNSCONV",
    "NIBBLE", "ISZERO", "ISFLNEGZERO", "UNSIGNED", "SIGNED", "RIGHTUSELEFT", "SIDE_EFFECT", "INDEXED",
    "LISFLOAT", "LISDOUBLE", "ISWRITTEN", "LISEEPROM", "IS_BOOL", "IS_BOOL_OP",
};
// Catches an entry added or dropped, but not two entries swapped.
static_assert(sizeof kPredList / sizeof kPredList[0] == 226, "one name per predicate id");
constexpr auto kPredNames = textpool_make<textpool_bytes(kPredList, 226), 226>(kPredList);

// Null counts as not reentrant, so callers can pass a symbol's owner or the current function
// without testing it first.
bool reentrant(const SymbolRecord *s) { return s && (s->s_track & TR_REENTRANT); }

bool named(const TreeNode *t, const char *name) {
  return t->t_sym && t->t_sym->s_basename && std::strcmp(t->t_sym->s_basename, name) == 0;
}

// The cycle count of a delay: the constant right operand, else the
// constant left operand; message 1387 and 0 otherwise.
uint64_t delayArg(const TreeNode *t) {
  // A node that is itself a constant is its own count. The cast turns a negative count into a huge
  // one: -1 becomes 2^64 - 1 and fails all the limits in cases 24 to 27.
  if (t->t_op == OP_CONST) return static_cast<uint64_t>(t->t_val);
  if (t->t_right && t->t_right->t_op == OP_CONST) return static_cast<uint64_t>(t->t_right->t_val);
  if (t->t_left && t->t_left->t_op == OP_CONST) return static_cast<uint64_t>(t->t_left->t_val);
  msg_once(1387);
  // 0 lies below each of those limits, so after message 1387 the loop predicates still answer
  // true.
  return 0;
}

// Compares structure, not meaning: a + b and b + a differ. Two missing operands match, a missing
// one never matches a present one, and running past the depth limit answers "different".
bool sameTree(const TreeNode *a, const TreeNode *b, uint32_t depth = 0) {
  // Bounded by the tree height, which buildtree limits.
  if (!a || !b) return a == b;
  if (depth > 4000 || a->t_op != b->t_op || a->t_sym != b->t_sym || a->t_val != b->t_val) return false;
  // Of the types only the size is compared, so a signed and an unsigned node of equal width still
  // match.
  if (node_size(a) != node_size(b)) return false;
  return sameTree(a->t_left, b->t_left, depth + 1) && sameTree(a->t_right, b->t_right, depth + 1);
}

bool isShift(const TreeNode *t) { return t && (t->t_op == 40 || t->t_op == 56); }  // "<<", ">>"

// x << n combined with x >> m by "+", "^" or "|"; the shifted operand or null.
const TreeNode *swapOperand(const TreeNode *t) {
  if (!t || !(t->t_op == 21 || t->t_op == 73 || t->t_op == 75)) return nullptr;  // "+", "^", "|"
  const TreeNode *l = t->t_left, *r = t->t_right;
  // The operators must differ, which leaves one shift each way, in either order. For (a << 4) | (a
  // >> 4) both left operands are a, and a is returned.
  if (!isShift(l) || !isShift(r) || l->t_op == r->t_op || !sameTree(l->t_left, r->t_left)) return nullptr;
  return l->t_left;
}

// What an operand of a possible alias refers to, by its left chain.
struct AliasFacts {
  std::vector<const SymbolRecord *> objects;
  // Bit 1: a dereference was seen. Bit 2: a call was seen. Bit 4: a parameter, or a symbol with
  // flag 0x8000, that belongs to a function other than the current one.
  uint32_t marks = 0;
};
// Walks down the left operands in a loop and recurses only into the right operands of binary
// nodes, adding to the same facts throughout.
void aliasCollect(CodeGen &cg, const TreeNode *t, AliasFacts &f, uint32_t depth = 0) {
  // Bounded by the tree height, which buildtree limits.
  for (; t && depth < 4000; t = t->t_left, ++depth) {
    if ((kOperators[t->t_op].props & ARITY) == BINARY) {
      if (t->t_op == OP_CALL) f.marks |= 2;
      aliasCollect(cg, t->t_right, f, depth + 1);
    }
    if (t->t_op == OP_STAR) f.marks |= 1;  // without points any pointer may reach anything
    if (t->t_op == OP_ID && t->t_sym) {
      const SymbolRecord *s = t->t_sym;
      f.objects.push_back(s);
      if ((s->s_storage == STOR_PARAM || (s->s_flags & 0x8000)) && s->s_owner != cg.sel.func) f.marks |= 4;
    }
    if ((kOperators[t->t_op].props & ARITY) == NULLARY) break;
  }
}

// Whether the two operands of a binary node may refer to the same object.
bool mayAlias(CodeGen &cg, TreeNode *t) {
  if ((kOperators[t->t_op].props & ARITY) != BINARY) return false;
  // The answer is kept on the node, 0x200 for yes and 0x400 for no, so the operands are walked
  // once. Code that changes the operands of a node must clear both bits, or the old answer stands.
  if (t->t_flag & 0x200) return true;
  if (t->t_flag & 0x400) return false;
  AliasFacts l, r;
  aliasCollect(cg, t->t_left, l);
  aliasCollect(cg, t->t_right, r);
  bool alias = false;
  // The order of these tests decides the result. A side that names no object ends it with no,
  // before the marks count. For *p against x, p is an object and the dereference sets bit 1, so
  // the answer is yes. For a against b there are no marks, and the symbols are compared.
  if (l.objects.empty() || r.objects.empty()) alias = false;
  else if ((l.marks | r.marks) & 1 || ((l.marks & 4) && (r.marks & 2))) alias = true;
  else {
    for (const SymbolRecord *s : l.objects)
      if (std::find(r.objects.begin(), r.objects.end(), s) != r.objects.end()) alias = true;
  }
  t->t_flag |= alias ? 0x200 : 0x400;
  return alias;
}

}  // namespace

// Pattern words have room for ids up to 8191, so an id past the table gets the same empty name as
// id 0.
const char *pred_name(uint32_t id) { return id < 226 ? kPredNames[id] : ""; }

// A missing node or type has size 0: it fails the exact size predicates but passes the "less than"
// ones.
uint32_t node_size(const TreeNode *node) { return node && node->t_type ? typeSizeof(node->t_type) : 0; }

bool pred_unsigned(const TreeNode *node) {
  DB_CHECK_TEXT(node != nullptr, "tp != NULL");
  if (!node) return false;
  const uint8_t a = typeArith(node->t_type);
  // A bit type counts as unsigned.
  return a == ARITH_UNSIGNED || a == ARITH_BIT;
}

bool pred_unsbyte(const TreeNode *node) {
  DB_CHECK_TEXT(node != nullptr, "tp != NULL");
  if (!node) return false;
  const uint8_t a = typeArith(node->t_type);
  // The width matters only for the unsigned kind; a bit type passes whatever its size.
  return (a == ARITH_UNSIGNED && node_size(node) == 1) || a == ARITH_BIT;
}

bool pred_llong(const TreeNode *node) {
  DB_CHECK_TEXT(node != nullptr, "tp != NULL");
  if (!node) return false;
  const uint8_t a = typeArith(node->t_type);
  // Rules out 8-byte floating types and, unlike case 34, bit types.
  return node_size(node) == 8 && (a == ARITH_SIGNED || a == ARITH_UNSIGNED);
}

// A null node answers false for all ids, including those that never look at the node, such as 2
// and 80.
bool pred_eval(CodeGen &cg, TreeNode *node, uint32_t id) {
  if (!node) return false;
  const uint32_t size = node_size(node);
  const uint8_t arith = typeArith(node->t_type);
  switch (id) {
    case 1: case 53: return size == 1;
    case 2: return reentrant(cg.sel.func);
    case 5: case 55: return size == 2;
    case 7: case 56: return size == 3;
    // Size alone decides, so a 4-byte float matches here; id 33 is the one that excludes it.
    case 8: case 57: return size == 4;
    case 9: case 58: return size == 8;
    case 11:
      // The symbol's type is asked, not the node's. The same 0x100 bit makes gen_program report an
      // uncalled function with 2053 instead of 520.
      return node->t_op == OP_ID && node->t_sym && typeIsFunction(node->t_sym->s_type) &&
             (typeQuals(node->t_sym->s_type) & 0x100);
    case 21: return named(node, "__delay");
    case 22: return named(node, "__delaywdt");
    case 23: return named(node, "__delay3");
    // Ids 24 to 27 test upper limits only, so they overlap: a count of 300 fails this one and
    // passes the other three.
    case 24: return delayArg(node) < 9;
    case 25: return delayArg(node) < 1793;
    case 26: return delayArg(node) < 197127;
    case 27:
      if (delayArg(node) < 50463241) return true;
      // Asking this predicate can print a message, so its place among a pattern's words matters.
      msg_once(1274, 50463240ul);
      return false;
    case 32:
      return (cg.opt.optLevel >= 2 && (cg.opt.mode & (M_SPEEDOPT | M_SPACEOPT))) ||
             (cg.opt.stackModel & STACK_REENTRANT) || reentrant(cg.sel.func);
    case 33: return size == 4 && arith != ARITH_FLOAT;
    case 34: return size == 8 && (arith == ARITH_SIGNED || arith == ARITH_UNSIGNED || arith == ARITH_BIT);
    // This writes the cached answer into the node's flags, which is why the node is not const.
    case 41: return mayAlias(cg, node);
    // Only the outermost type record is examined: a plain pointer to a volatile object does not
    // count.
    case 42: return node->t_type && node->t_type->t_item == T_QUAL && (node->t_type->t_quals & Q_VOLATILE);
    case 76: return size < 5;
    case 77:
      // The function that owns the variable decides, not the one being generated.
      return node->t_op == OP_ID && node->t_sym &&
             (node->t_sym->s_storage == STOR_AUTO || node->t_sym->s_storage == STOR_PARAM) &&
             reentrant(node->t_sym->s_owner);
    case 80: return cg.sel.inRewrite;
    case 102: return size < 33;
    case 105:
      // Until the pointer graph is complete, a call without t_funptr is not yet taken as one
      // without a target, and the answer is false.
      return node->t_op == OP_CALL && node->t_left && (node->t_left->t_op == OP_ID || node->t_left->t_op == OP_STAR) &&
             cg.pointGraphComplete && !node->t_funptr;
    case 151: {
      if (size != 1) return false;
      if (swapOperand(node)) return true;
      if (node->t_op != OP_ASSIGN || !node->t_right) return false;
      const TreeNode *x = swapOperand(node->t_right);
      // The assignment form needs the destination to be the shifted operand itself, as in a = (a
      // << 4) | (a >> 4).
      return x && sameTree(x, node->t_left);
    }
    case 152: return size > 4;
    case 173: return size < 3;
    case 174: {
      auto ptr = [](const TreeNode *t) {
        // Qualifiers are stripped first, so a const pointer is still a pointer.
        const TypeRecord *u = t ? typeUnqual(t->t_type) : nullptr;
        return u && u->t_item == T_PTR;
      };
      return ptr(node->t_left) && ptr(node->t_right);
    }
    case 206: return size < 7;
    case 207: return size < 16;
    case 208: return size < 32;
    case 209: return size > 31;
    case 215: return pred_unsigned(node);
    case 224: return arith == ARITH_BIT && size == 1;
    // Of the two masked bits, 0x20 must be set and 0x10 clear; a value of 0x30 fails.
    case 225: return (kOperators[node->t_op].props & 0x30) == 0x20;
    default: return target_pred(cg, node, id);
  }
}

bool pattern_accepts(CodeGen &cg, uint32_t pattern, TreeNode *node) {
  const PatternTable &tab = cg.patterns ? *cg.patterns : pattern_table();
  // Pattern 0 is never accepted.
  if (!node || pattern == 0 || pattern >= tab.recordCount) return false;
  const PatternRecord &p = tab.records[pattern];
  // Bit 16 marks a constant range with both ends included, and the predicate words are then not
  // read. With 0 to 255, 255 is accepted and 256 is not.
  if (p.p_bits & (1u << 16)) return node->t_op == OP_CONST && p.p_lo <= node->t_val && node->t_val <= p.p_hi;
  const uint32_t words = std::min<uint32_t>(tab.predicateWords, 4);
  // The first zero word ends the list. All words must hold, and the first failure stops the rest
  // from being evaluated.
  for (uint32_t i = 0; i < words && p.p_pred[i]; ++i) {
    const uint32_t w = p.p_pred[i];
    // Bits 0 to 12 hold the id, 0x4000 picks the left operand and 0x8000 the right, left winning
    // if both are set. 0x4005 asks whether the left operand has 2 bytes. With 0x2000 added, a
    // missing operand passes, since pred_eval answers false for null.
    TreeNode *subject = (w & 0x4000) ? node->t_left : (w & 0x8000) ? node->t_right : node;
    // Bit 13 alone negates: a word that names the left or right operand as
    // its subject asks the predicate of that operand as it stands.
    if (pred_eval(cg, subject, w & 0x1FFF) != !(w & 0x2000)) return false;
  }
  return true;
}

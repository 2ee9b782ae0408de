// The 12/14-bit target's predicates of code selection: the questions the
// core's generic evaluator hands on, about sizes and arithmetic classes,
// conversions, constants, objects and their spaces, pointers, calls and the
// registers of register variables.  Each is a pure test of the node.
//
// Pointer questions read the pointer-graph facts of the pointer variable a
// tree reads; a tree without one answers as a pointer without a point.
#include <cmath>
#include <cstring>

#include "c/common/chip.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/vyk/indirect.h"
#include "codegen/vyk/reent.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

// Operators and marks the predicates look at.
enum : uint32_t { O_CALL = 12, O_RETURN = 18, O_STAR = 20, O_CONV = 27, O_CALLASSIGN = 33, O_ASSIGN = 42,
                  O_SHL = 40, O_SHR = 56, O_ID = 81, O_CONST = 82, O_FCONST = 83, O_REG = 84, O_BITFIELD = 86,
                  O_PUSH = 92 };
enum : uint32_t { TRK_ADDR = 0x100, TRK_JUMPTABLE = 0x8000000, TRK_CALLED = 0x20000000 };
constexpr uint64_t kQFar = 0x4, kQControl = 0x8000, kQEeprom = 0x200000;

uint32_t size(const TreeNode *t) { return node_size(t); }
// A missing operand has class 0, which equals none of the arithmetic classes tested below, so such
// tests fail instead of reading a null node.
uint8_t cls(const TreeNode *t) { return t ? typeArith(t->t_type) : 0; }
bool isFloat(const TreeNode *t) { return cls(t) == ARITH_FLOAT; }
const TypeRecord *bare(const TreeNode *t) { return t ? typeUnqual(t->t_type) : nullptr; }
bool isPtr(const TreeNode *t) { return bare(t) && bare(t)->t_item == T_PTR; }
bool isStruct(const TreeNode *t) { return bare(t) && bare(t)->t_item == T_STRUCT; }
uint64_t quals(const TreeNode *t) { return t ? typeQuals(t->t_type) : 0; }
bool isVolatileType(const TreeNode *t) { return quals(t) & Q_VOLATILE; }
// The type of the value an operand reads. The tree passes leave an array's
// first element as an indirection of the array's address, typed as the
// array: what is read there is the element.
const TypeRecord *readType(const TreeNode *t) {
  const TypeRecord *u = bare(t);
  if (!t || t->t_op != O_STAR) return u;
  // Bounded by the array's dimensions.
  while (u && u->t_item == T_ARRAY && u->t_next) u = typeUnqual(u->t_next);
  return u;
}
// Size of the value read, as against the node's own type: an indirection typed as an array of four
// chars gives 1 here and 4 from size.
uint32_t rsize(const TreeNode *t) {
  const TypeRecord *u = readType(t);
  return u ? typeSizeof(u) : 0;
}
uint8_t rcls(const TreeNode *t) {
  const TypeRecord *u = readType(t);
  return u ? typeArith(u) : 0;
}

// Either mark is enough, the reentrant one or the stacked one. Case 28 below tests the reentrant
// mark alone, so the two are not interchangeable.
bool symReentrant(const SymbolRecord *s) { return s && (s->s_track & (TR_REENTRANT | TR_STACKED)); }
bool variadic(const SymbolRecord *f) {
  const TypeRecord *t = f ? typeUnqual(f->s_type) : nullptr;
  return t && t->t_item == T_FTN && (t->t_flags & TF_VARIADIC);
}
bool heldInRegister(const SymbolRecord *s) { return s && (s->s_track & 0x4); }

// The function a call calls: the named function, else the symbol standing
// for the targets of a call through a pointer.
SymbolRecord *callTarget(const TreeNode *call) {
  // A named pointer variable is an ID too, but its type is not a function, so it falls through to
  // t_funptr. The result can be null and callers have to test it.
  const TreeNode *f = call->t_left;
  if (f && f->t_op == O_ID && f->t_sym && typeIsFunction(f->t_sym->s_type)) return f->t_sym;
  return call->t_funptr;
}

// The size of a function's return value when it travels on the stack:
// only for functions called through a pointer, with values of 5 bytes or
// more.
uint32_t retvStackSize(const SymbolRecord *f) {
  if (!f || !(f->s_track & TRK_ADDR)) return 0;
  const TypeRecord *t = typeUnqual(f->s_type);
  const uint32_t n = t && t->t_item == T_FTN ? typeSizeof(t->t_next) : 0;
  return n >= 5 ? n : 0;
}

// The option is read in two ways: during the first run bit 0 decides, so 1 and 3 both count, and
// afterwards only the value 3 does.
bool longLong64(const CodeGen &cg) {
  return cg.opt.firstRun ? (cg.opt.longlong & 1) != 0 : cg.opt.longlong == 3;
}

bool named(const TreeNode *t, const char *name) {
  return t && t->t_sym && t->t_sym->s_basename && std::strcmp(t->t_sym->s_basename, name) == 0;
}
bool namePrefix(const TreeNode *t, const char *prefix) {
  return t && t->t_sym && t->t_sym->s_basename &&
         std::strncmp(t->t_sym->s_basename, prefix, std::strlen(prefix)) == 0;
}
bool nameSuffix(const TreeNode *t, const char *suffix) {
  if (!t || !t->t_sym || !t->t_sym->s_basename) return false;
  const size_t n = std::strlen(t->t_sym->s_basename), m = std::strlen(suffix);
  // The length test has to come first; with a name shorter than the suffix the pointer would start
  // before the string.
  return n >= m && std::strcmp(t->t_sym->s_basename + n - m, suffix) == 0;
}

bool sameId(const TreeNode *a, const TreeNode *b) {
  return a && b && a->t_op == O_ID && b->t_op == O_ID && a->t_sym == b->t_sym;
}

// The one set bit of a value within the long-long width: its position, or
// -1 when the value has not exactly one.  The width's sign bit alone counts
// as one bit at the top; any other value of 0 or below has not.
int oneBit(const CodeGen &cg, int64_t v) {
  // With a 32-bit width, 0x100 gives 8, 6 gives -1 and 0x80000000 gives 31. The same sign bit
  // extended to 64 bits is a negative number that differs from sign, so it gives -1.
  const uint32_t w = longLong64(cg) ? 64 : 32;
  const uint64_t sign = uint64_t{1} << (w - 1);
  if (static_cast<uint64_t>(v) == sign || (w == 64 && v == INT64_MIN)) return static_cast<int>(w - 1);
  if (v <= 0) return -1;
  // Bits above a 32-bit width are dropped before the test, so 0x100000000 becomes 0 there and has
  // no answer.
  const uint64_t u = w == 64 ? static_cast<uint64_t>(v) : static_cast<uint64_t>(v) & 0xFFFFFFFFull;
  if (u == 0 || (u & (u - 1)) != 0) return -1;
  return __builtin_ctzll(u);
}

uint32_t floatBits(double d) {
  // Narrows to single precision first, so the bits are those of the rounded 4-byte value. The copy
  // through memcpy avoids reading a float through an integer pointer.
  const float f = static_cast<float>(d);
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The register of a REG node or a register variable, else 0.
uint32_t regOf(const TreeNode *t) {
  // For a variable both bits of 0x6 must be set, while heldInRegister asks for 0x4 alone. Zero
  // means no register, and the register cases refuse it.
  if (t->t_op == O_REG) return static_cast<uint32_t>(t->t_val);
  if (t->t_sym && (t->t_sym->s_track & 0x6) == 0x6) return t->t_sym->s_reg;
  return 0;
}

// The tests run in order and the first that applies decides. Registers, control objects on
// baseline chips and big RAM are refused before storage is looked at, so a parameter or automatic
// variable there is refused as well.
bool directAddr(CodeGen &cg, const TreeNode *t) {
  const SymbolRecord *s = t->t_sym;
  if (!s) return false;
  if (heldInRegister(s)) return false;
  if (cg.chip && chip_isBaseline(cg.chip) && (quals(t) & kQControl)) return false;
  if (s->s_space && (s->s_space->v_flags & VF_BIGRAM)) return false;
  // A parameter's own marks are not enough: it is also refused when the function owning it is
  // reentrant or stacked.
  if (s->s_storage == STOR_PARAM && !symReentrant(s)) return !symReentrant(s->s_owner);
  if (s->s_storage == STOR_AUTO && !symReentrant(s)) return true;
  // An object at a constant address (a cast of the address) is addressed
  // by that address.
  if (s->s_flags & SF_FAKE) return (s->s_flags & SF_ABSADDR) != 0;
  // With no space assigned, only an external object is taken as directly addressed.
  if (!s->s_space) return (s->s_flags & SF_EXTERN) != 0;
  if (cg.chip && chip_isEMidrange(cg.chip) && s->s_space->v_name && std::strcmp(s->s_space->v_name, "BIGRAM") == 0)
    return false;
  return s->s_space->v_kind == 1;
}

bool isEeprom(CodeGen &cg, const TreeNode *t) {
  if (!t) return false;
  // For a named object the qualifier and the space must agree; the qualifier alone does not make
  // it EEPROM. An object with no space falls to the test below, which an ID fails.
  if (t->t_op == O_ID && t->t_sym && t->t_sym->s_space)
    return (typeQuals(t->t_sym->s_type) & kQEeprom) && t->t_sym->s_space->v_kind == 3;
  // A place reached through a pointer: declared to point into EEPROM, or
  // pointing there by what the pointer graph found.
  if (t->t_op != O_STAR || !t->t_left || !isPtr(t->t_left)) return false;
  if (typeQuals(t->t_type) & kQEeprom) return true;
  uint64_t f = 0;
  // An unqualified place counts as soon as EEPROM is among the pointer's targets, provided there
  // are facts for the pointer.
  return ind_ptrFlags(cg, t->t_left, f) && (f & pflag(PF_EEPROM));
}

// Compares the bank numbers of the operands' spaces, not their addresses. Either operand lacking a
// symbol or a space answers false, and so does a float result.
bool sameBank(const TreeNode *t, uint32_t bytes) {
  const TreeNode *l = t->t_left, *r = t->t_right;
  if (isFloat(t) || size(t) != bytes || !l || !r || !l->t_sym || !r->t_sym) return false;
  return l->t_sym->s_space && r->t_sym->s_space && l->t_sym->s_space->v_bank == r->t_sym->s_space->v_bank;
}

// Assignments, calls, jumps or reads of volatile objects anywhere below.
bool sideEffects(TreeNode *t) {
  bool any = false;
  // The walk goes over the tree and only collects a yes, so one hit anywhere below settles the
  // answer. A volatile object counts when named by an ID; other nodes count by their operator or
  // by flag 0x2.
  tree_walk(t, [&](TreeNode *n) {
    if ((kOperators[n->t_op].props & SIDEFX) || (n->t_op == O_ID && isVolatileType(n)) || (n->t_flag & 0x2))
      any = true;
  });
  return any;
}

// A conversion of an operand of `from` bytes and class test to `to` bytes.
bool conv(const TreeNode *t, uint32_t to, uint32_t from, int operandClass, bool resultNotFloat = true) {
  // operandClass works in three ways: a positive value demands that exact class, -1 accepts
  // anything but float, and 0 accepts every class. resultNotFloat guards the result separately.
  const TreeNode *l = t->t_left;
  if (!l || size(t) != to || size(l) != from) return false;
  if (resultNotFloat && isFloat(t)) return false;
  if (operandClass == -1) return !isFloat(l);
  if (operandClass > 0) return cls(l) == operandClass;
  return true;
}

}  // namespace

// The node must exist, as its operands and value are read before the switch, but either operand
// may be null. Most constant cases test t_val without looking at the operator, so they mean
// something only on a constant node.
bool target_pred(CodeGen &cg, TreeNode *node, uint32_t id) {
  TreeNode *const t = node, *const L = node->t_left, *const R = node->t_right;
  const uint32_t n = size(t);
  const int64_t v = t->t_val;
  const uint64_t u = static_cast<uint64_t>(v);
  switch (id) {
    // Sizes and arithmetic classes.
    case 2: case 77: case 215: return pred_eval(cg, node, id);
    case 4: return isPtr(t);
    case 6: return bare(t) && bare(t) == cg.tyBit;
    case 10: return n == 8 && isStruct(t);
    case 35: return !isFloat(t) && n == 3;
    case 44: return !isFloat(t);
    // Measured by rsize, so the first element of a char array read through an indirection counts
    // as one byte although the node is typed as the array.
    case 61: return L && rsize(L) == 1;
    case 63: return pred_unsbyte(t);
    case 64: return isFloat(t);
    case 65: return cls(t) == ARITH_SIGNED && n == 1;
    case 75: return typeIsFunction(t->t_type);
    case 79: return L && isPtr(L);
    case 81: return isFloat(t) && n == 4;
    case 82: return isFloat(t) && n == 3;
    case 83: return L && rcls(L) == ARITH_SIGNED && rsize(L) == 1;
    case 84: return L && rsize(L) == 2;
    // A bit operand is accepted along with an unsigned byte.
    case 85: return L && ((rcls(L) == ARITH_UNSIGNED && rsize(L) == 1) || rcls(L) == ARITH_BIT);
    case 86: case 92: return L && size(L) == 3;
    case 88: return cls(t) == ARITH_SIGNED && n == 2;
    case 90: return cls(t) == ARITH_SIGNED && n == 4;
    case 91: return cls(t) == ARITH_SIGNED && n == 8;
    case 136: return cls(t) == ARITH_SIGNED && n == 3;
    case 89: return L && rcls(L) == ARITH_SIGNED && rsize(L) == 2;
    case 97: return cls(t) == ARITH_UNSIGNED && n == 2;
    case 96: return cls(t) == ARITH_UNSIGNED && n == 3;
    case 94: return cls(t) == ARITH_UNSIGNED && n == 4;
    case 95: return cls(t) == ARITH_UNSIGNED && n == 8;
    case 93: return L && rcls(L) == ARITH_UNSIGNED && rsize(L) == 2;
    case 98: return L && cls(L) == ARITH_UNSIGNED && size(L) == 3;
    case 74:
      // Class 0 is refused on both sides, so two operands of equal size with no arithmetic class
      // do not match.
      return L && cls(t) != 0 && cls(t) != ARITH_FLOAT && cls(L) != 0 && cls(L) != ARITH_FLOAT && n == size(L);
    case 100: return L && n == size(L);
    case 156: return n <= 4 && isStruct(t);
    case 158: return n < 64;
    case 159: return n >= 5 && n <= 255;
    case 38: return n >= 5 && n <= 255 && !(quals(t) & (Q_CONST | kQFar));
    case 164: return !isVolatileType(t) && n == 1;
    case 167: return !isVolatileType(t) && n == 2;
    case 168: return !isVolatileType(t) && !isFloat(t) && n == 3;
    case 169: return !isVolatileType(t) && !isFloat(t) && n == 4;
    case 170: return !isVolatileType(t) && !isFloat(t) && n == 8;
    // The size is the id less 199: case 201 asks for 2 bytes and case 205 for 6.
    case 201: case 202: case 203: case 204: case 205: return n == id - 199;
    case 216: return cls(t) == ARITH_SIGNED;
    case 220: return L && isFloat(L);
    case 221: return L && isFloat(L) && size(L) == 4;
    case 62: return (bare(t) && bare(t) == cg.tyBit) || (t->t_op == O_BITFIELD && t->t_sym && t->t_sym->s_bitwidth == 1);
    case 40: return t->t_op == O_BITFIELD && t->t_sym && t->t_sym->s_bitwidth == 1;
    case 45: case 46: case 47: case 48: case 49: case 50: case 51: case 52: {
      const TreeNode *b = t;
      // Bounded by the tree height, which buildtree limits.
      while (b && b->t_op != O_BITFIELD && (kOperators[b->t_op].props & ARITY) != NULLARY) b = b->t_left;
      return b && b->t_op == O_BITFIELD && b->t_sym && b->t_sym->s_bitoff == id - 45;
    }

    // Conversions.
    case 54: return conv(t, 1, 2, 0, false);
    case 124: return conv(t, 4, 1, ARITH_SIGNED);
    case 125: return conv(t, 8, 1, ARITH_SIGNED);
    case 137: return conv(t, 3, 1, ARITH_SIGNED);
    case 128: return conv(t, 4, 2, ARITH_SIGNED);
    case 129: return conv(t, 8, 2, ARITH_SIGNED);
    case 138: return conv(t, 3, 2, ARITH_SIGNED);
    case 126: return conv(t, 4, 3, ARITH_SIGNED);
    case 127: return conv(t, 8, 3, ARITH_SIGNED);
    case 177: return conv(t, 8, 4, ARITH_SIGNED);
    case 130: return conv(t, 4, 2, ARITH_UNSIGNED);
    case 131: return conv(t, 8, 2, ARITH_UNSIGNED);
    case 139: return conv(t, 3, 2, ARITH_UNSIGNED);
    case 132: return conv(t, 4, 3, ARITH_UNSIGNED);
    case 133: return conv(t, 8, 3, ARITH_UNSIGNED);
    case 199: return conv(t, 8, 4, ARITH_UNSIGNED);
    // Narrowing integers keeps the low bytes whatever the sign, so -1 takes signed and unsigned
    // operands together. Among these narrowing cases a float result is refused only at 3 and 4
    // bytes, the widths for which this switch has float tests.
    case 142: return conv(t, 3, 4, -1);
    case 143: return conv(t, 2, 4, -1, false);
    case 144: return conv(t, 1, 4, -1, false);
    case 145: return conv(t, 2, 3, -1, false);
    case 146: return conv(t, 1, 3, -1, false);
    case 147: return conv(t, 2, 8, -1, false);
    case 149: return conv(t, 1, 8, -1, false);
    case 148: return conv(t, 4, 8, -1);
    case 180: return conv(t, 3, 8, -1);
    case 135: return isFloat(t) && conv(t, 4, 3, ARITH_FLOAT, false);
    case 140: return isFloat(t) && conv(t, 3, 2, ARITH_FLOAT, false);
    case 141: return conv(t, 3, 4, ARITH_FLOAT, false);
    // Strictly widening: an operand already of the result's size does not match.
    case 171: return L && !isFloat(t) && n > size(L) && size(L) == 1 && cls(L) == ARITH_SIGNED;
    case 211: return L && !isFloat(t) && n > size(L) && pred_unsigned(L);
    case 210:
      DB_CHECK_TEXT(t->t_op == O_CONV, "tp->t_op == CONV");
      // Same test as case 211, but a pointer on either side is refused.
      return L && !isFloat(t) && n > size(L) && pred_unsigned(L) && !isPtr(t) && !isPtr(L);

    // Constants.
    case 18: return v >= 1 && v <= 255;
    case 67: case 123: return v == -1;
    // These masks ask that nothing lie outside one byte, so 0x1200 passes, 0x1234 does not, and
    // zero passes all three.
    case 68: return (u & ~uint64_t{0xFF00}) == 0;
    case 69: return (u & ~uint64_t{0xFF0000}) == 0;
    case 70: return (u & ~uint64_t{0xFF000000}) == 0;
    case 71: return v == 0x100;
    case 72: return v == 0x10000;
    case 73: return v == 0x1000000;
    case 101: return u < 0x100;
    case 114: return v == 0x800000;
    case 161: return v == 0x8000;
    case 162: return v == 0xFFFF;
    // The mask covers the low seven bytes, so only the top byte may be nonzero.
    case 115: return (u & 0x00FFFFFFFFFFFFFFull) == 0;
    case 182: return v >= -256 && v <= -1;
    case 183: return (u & 0xFF) == 0;
    case 188: return v >= 1 && v <= 31;
    case 189: return v >= 0;
    case 190: {
      const uint64_t b = u & 0xFF;
      // The low four bytes must be equal, as in 0x55555555, and the upper half is ignored. Case
      // 191 compares all eight bytes, so that same value fails there.
      return (u & 0xFFFFFFFFull) == b * 0x01010101ull;
    }
    case 191: return u == (u & 0xFF) * 0x0101010101010101ull;
    case 212: return u < 16;
    case 219: return v >= -32 && v <= 31;
    case 186: return oneBit(cg, v) >= 0;
    case 184: return v <= 0xFF && oneBit(cg, v) >= 0;
    case 185: return (u & ~uint64_t{0xFF00}) == 0 && oneBit(cg, v) >= 0;
    case 187: {
      // Looks for a value with exactly one clear bit. The bits above the node's size are set first
      // so that they vanish on inversion: one byte 0xF7 becomes 0x08 and passes. Eight bytes are
      // kept apart because a shift by 64 is undefined.
      const uint64_t high = n >= 8 || n == 0 ? 0 : ~((uint64_t{1} << (8 * n)) - 1);
      return oneBit(cg, static_cast<int64_t>(~(u | high))) >= 0;
    }
    case 122: case 121: case 120: case 119: case 118: case 117: case 116: {
      const int at = oneBit(cg, v);
      // The id picks the byte holding the single bit: 122 covers bits 8 to 15 and 116 bits 56 to
      // 63. 0x8000 has bit 15 and matches 122. The -1 for no single bit lies below every range and
      // fails.
      const int lo = 8 * static_cast<int>(123 - id);
      return at >= lo && at < lo + 8;
    }
    case 213:
      // A 4-byte float counts as zero when its exponent field is zero, so negative zero and
      // denormals pass too. Other sizes compare the stored double with 0.0.
      if (t->t_op == O_FCONST) return n == 4 ? (floatBits(t->t_fval) & 0x7F800000u) == 0 : t->t_fval == 0.0;
      return v == 0;
    // The sign bit must be set and the exponent zero: negative zero passes, and so does a negative
    // denormal.
    case 214: return t->t_op == O_FCONST && n == 4 && (floatBits(t->t_fval) & 0xFF800000u) == 0x80000000u;

    // Objects, memory spaces and volatility.
    case 30:
      if (t->t_op == O_ID && t->t_sym)
        return (t->t_sym->s_flags & (SF_EXTERN | SF_ABSADDR)) &&
               ((t->t_sym->s_track & TR_VOLATILE) || isVolatileType(t));
      // For nodes other than an ID with a symbol the node's own flag decides; an ID must be
      // external or absolute as well as volatile.
      return (t->t_flag & 0x2) != 0;
    case 31:
      DB_CHECK_TEXT(t->t_op == O_ID, "tp->t_op == ID");
      return t->t_sym && t->t_sym->s_space && !(quals(t) & (Q_CONST | kQFar)) &&
             (n >= 5 || (t->t_sym->s_space->v_flags & VF_BIGRAM));
    case 36: return t->t_sym && t->t_sym->s_space && t->t_sym->s_space->v_kind == 0 && n >= 5 && n <= 255;
    case 37: return t->t_sym && t->t_sym->s_space && t->t_sym->s_space->v_kind != 0 && n >= 5 && n <= 255;
    case 39:
      // A variable held in a register is refused first, since the bank of its space says nothing
      // about where the value then is.
      if (t->t_op == O_ID && t->t_sym && t->t_sym->s_space && !heldInRegister(t->t_sym))
        return t->t_sym->s_space->v_bank == -1;
      return false;
    // Matches x = x op y: the destination is the same symbol as the left operand of the source.
    // Case 217 is the mirrored form.
    case 43: return L && R && sameId(L, R->t_left);
    case 78: return isEeprom(cg, t);
    case 223: return L && isEeprom(cg, L);
    case 87:
      // Through a pointer, one possible code target is enough even if it may point to RAM as well.
      // A named object must be in a kind 0 space and be neither a parameter, an automatic variable
      // nor held in a register.
      if (t->t_op == O_STAR) {
        uint64_t f = 0;
        return L && ind_ptrFlags(cg, L, f) && (f & pflag(PF_CODEM));
      }
      return t->t_op == O_ID && t->t_sym && !heldInRegister(t->t_sym) && t->t_sym->s_storage != STOR_PARAM &&
             t->t_sym->s_storage != STOR_AUTO && t->t_sym->s_space && t->t_sym->s_space->v_kind == 0;
    case 155: return t->t_sym && t->t_sym->s_space && (t->t_sym->s_space->v_flags & VF_SFR);
    case 112: case 113:
      // The two cases split on the address: 112 wants a nonzero one and 113 wants zero.
      return t->t_op == O_ID && t->t_sym && (t->t_sym->s_flags & SF_ABSADDR) && (quals(t) & kQControl) &&
             ((t->t_sym->s_address != 0) == (id == 112));
    case 154: return t->t_op == O_ID && directAddr(cg, t);
    case 172: return !pred_eval(cg, node, 41);
    case 176: return n == 4 && !pred_eval(cg, node, 41);
    case 178: return sameBank(t, 4);
    case 179: return sameBank(t, 8);
    case 181: return sameBank(t, 3);
    case 217:
      // Matches x = y op x. The second test looks one level further down on both sides, so *p = y
      // op *p matches through the shared p.
      if (L && R && L->t_op == O_ID && sameId(L, R->t_right)) return true;
      return L && R && R->t_right && sameId(L->t_left, R->t_right->t_left);
    case 218: return sideEffects(t);
    case 222: return (t->t_flag & 0x20000000u) != 0;
    // No model given behaves as the compiled one.
    case 160: return (cg.opt.stackModel & STACK_COMPILED) != 0 || cg.opt.stackModel == 0;

    // Pointers: the facts of the point of the pointer the tree reads.
    case 15: case 16: case 59: case 60: case 99: case 200: {
      uint64_t f = 0;
      // A tree for which no facts are found answers no to all six questions.
      if (!isPtr(t) || !ind_ptrFlags(cg, t, f)) return false;
      // The sets differ on purpose between the cases: 15 leaves out PF_ANYBANK and demands one
      // byte, 59 accepts NULL as well, and 16 wants code without any RAM, whereas 200 is content
      // with code among other targets.
      const uint64_t ram = kAllBankFlags | pflag(PF_COMMON) | pflag(PF_ANYBANK);
      switch (id) {
        case 15: return n == 1 && !(f & pflag(PF_CODEM)) && (f & (kAllBankFlags | pflag(PF_COMMON)));
        case 16: return (f & pflag(PF_CODEM)) && !(f & ram);
        case 59: return !(f & pflag(PF_CODEM)) && (f & (ram | pflag(PF_NULL)));
        case 60: return (f & pflag(PF_EEPROM)) != 0;
        // Being aimed at NULL alone is a conclusion from missing targets, so it holds only once
        // the graph is complete.
        case 99: return cg.pointGraphComplete && f == pflag(PF_NULL);
        default: return (f & pflag(PF_CODEM)) != 0;
      }
    }
    case 153: case 166: return false;
    case 134: return strtab_isSmall(cg);
    case 163:
      // A push or an assignment must not change the size; other operators pass without a test.
      if (t->t_op == O_PUSH) return L && n == size(L);
      if (t->t_op == O_ASSIGN) return L && R && size(L) == size(R);
      return true;

    // Functions, calls and the stack.
    case 3: {
      // Baseline functions return with retlw, which overwrites W: their
      // values travel in the return area, as the function writer stores them.
      if (cg.opt.mode & M_VYK12) return false;
      if (t->t_op == O_CALLASSIGN) return n == 1;
      // A call asks about its target, a return about the function being compiled. Other operators
      // have no function here and end in false after the check.
      const SymbolRecord *f = t->t_op == O_CALL ? callTarget(t) : t->t_op == O_RETURN ? cg.sel.func : nullptr;
      DB_CHECK_TEXT(f != nullptr, "pp != NULL");
      if (!f) return false;
      // One byte alone is enough for an ordinary function. A reentrant or stacked one must also
      // not be variadic and not return its value on the stack.
      return n == 1 && (!symReentrant(f) || (retvStackSize(f) == 0 && !variadic(f)));
    }
    case 12: return named(t, "___builtin_memcpy");
    case 13: return namePrefix(t, "___builtin_memcpy$0");
    case 14: return namePrefix(t, "___builtin_memcpy$1");
    case 17: return namePrefix(t, "___builtin_memcpy$2");
    case 19: return named(t, "___nop");
    case 20: return named(t, "___builtin_software_breakpoint");
    case 28:
      // A direct call of a function that returns through the software stack.
      if (t->t_op == O_CALL && L && L->t_op == O_ID && reent_softReturn(cg, L->t_sym)) return true;
      // Asks first about the node's own symbol and then, for a call, about the function it
      // reaches, which covers calls through a pointer.
      if (t->t_sym && (t->t_sym->s_track & TR_REENTRANT)) return true;
      return t->t_op == O_CALL && callTarget(t) && (callTarget(t)->s_track & TR_REENTRANT);
    case 66: {
      // In a call assignment the call is the right operand, so the test moves down to it.
      const TreeNode *c = t->t_op == O_CALLASSIGN ? R : t;
      DB_CHECK_TEXT(c && c->t_op == O_CALL, "tp->t_op == CALL");
      const SymbolRecord *f = c && c->t_op == O_CALL ? callTarget(c) : nullptr;
      return f && !(f->s_track & TRK_JUMPTABLE);
    }
    case 103:
      return nameSuffix(t, "___abdiv") || nameSuffix(t, "___lbdiv") || nameSuffix(t, "___lbmod") ||
             nameSuffix(t, "___abmod") || nameSuffix(t, "___bmul");
    case 104: return t->t_op == O_ID && symReentrant(t->t_sym);
    case 106: return t->t_op == O_CALL && retvStackSize(callTarget(t)) != 0;
    case 107: {
      // Recognises a call through a pointer whose target symbol is the made-up object at address
      // 0. It needs the complete graph, as another target could still be added before that.
      if (t->t_op != O_CALL || !L || L->t_op != O_STAR || !cg.pointGraphComplete) return false;
      const SymbolRecord *f = t->t_funptr;
      return f && (f->s_flags & SF_FAKE) && (f->s_flags & SF_ABSADDR) && f->s_address == 0;
    }
    case 108: return t->t_op == O_ID && symReentrant(t->t_sym) && variadic(t->t_sym);
    case 109: {
      DB_CHECK_TEXT(t->t_op == O_ID || t->t_op == O_STAR, "tp->t_op == ID || tp->t_op == STAR");
      // A named function is looked up by its symbol, an indirection by the symbol standing for its
      // targets.
      const SymbolRecord *f = t->t_op == O_ID ? t->t_sym : t->t_funptr;
      return f && (f->s_track & TRK_ADDR);
    }
    case 110:
      DB_CHECK_TEXT(t->t_op == O_ID, "tp->t_op == ID");
      return t->t_sym && (t->t_sym->s_track & TRK_CALLED) && !(t->t_sym->s_track & TRK_JUMPTABLE);
    case 111: return t->t_sym && (t->t_sym->s_flags & SF_FAKE) && (t->t_sym->s_flags & SF_ABSADDR);
    case 157:
      // From 16 bytes up the answer is yes at once. Smaller ones qualify only in a reentrant or
      // stacked function, when both sides go through a pointer that is not a plain address-of.
      if (n >= 16) return true;
      return L && R && L->t_op == O_STAR && R->t_op == O_STAR && L->t_left && R->t_left &&
             L->t_left->t_op != OP_ADDR && R->t_left->t_op != OP_ADDR && symReentrant(cg.sel.func);
    case 165:
      return (cg.opt.mode & M_VYK12) || (cg.opt.optLevel >= 2 && (cg.opt.mode & (M_SPEEDOPT | M_SPACEOPT))) ||
             (cg.opt.stackModel & STACK_REENTRANT) || symReentrant(cg.sel.func);
    case 150: {
      if (n != 1 || !L || L->t_op != O_ID || !R || !R->t_left) return false;
      const TreeNode *sh = R->t_left;
      // The destination must also be the operand being shifted, as in x = (x << 1) | y. The shift
      // count is not tested here.
      if ((sh->t_op != O_SHL && sh->t_op != O_SHR) || !sameId(L, sh->t_left)) return false;
      const TreeNode *k = R->t_right;
      if (!k) return true;
      if (k->t_op == O_CONV) return sh->t_op == O_SHL;
      // The constant must be the bit that a shift by one vacates: 1 at the bottom after a left
      // shift, 0x80 at the top after a right shift. A conversion in this place passes for left
      // shifts only.
      if (k->t_op == O_CONST) return k->t_val == (sh->t_op == O_SHL ? 1 : 0x80);
      return true;
    }

    // Registers of REG nodes and register variables.
    case 192: case 193: case 194: case 195: case 196: case 197: case 198: {
      const uint32_t r = regOf(t);
      // Without a register all seven cases answer no, before any range is compared.
      if (!r) return false;
      switch (id) {
        case 192: return r == 1;
        case 193: return r == 78 || r == 79;
        case 194: return r >= 11 && r <= 22;
        case 195: return r >= 58 && r <= 64;
        case 196: return r >= 65 && r <= 69;
        case 197: return r >= 70 && r <= 72;
        default: return r >= 74 && r <= 77;
      }
    }
    default: break;
  }
  // Reached for an id with no case above. The message names the predicate, so a new one has to be
  // given a case here before code selection can ask it.
  msg_fatal(689, pred_name(id));
}

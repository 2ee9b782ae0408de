// The tree passes' walk and the small questions and builders every rule
// family uses: sizes, classes, constness, side effects, equality, value
// masks, constants cut to a type, conversions, temporaries and labels.
#include <algorithm>
#include <cstring>
#include <string>

#include "codegen/rewrite/internal.h"
#include "codegen/progdata.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

using namespace rw;

namespace {

// Trees the passes build stay far below this; a deeper one is not walked further.
constexpr uint32_t kMaxWalkDepth = 4000;

// A walk order is read three bits at a time from the low end: 4 visits the node, 2 walks the
// arguments and the right operand, 1 walks the left operand. Order 266 is octal 412, so right,
// left, node; 273 is octal 421, so left, right, node. The other two cases swap the same pair of
// digits. walkAt applies this to O_SEMI nodes, so that their left side is walked before the right.
uint32_t adjustOrder(uint32_t order) {
  switch (order) {
    case 266: return 273;
    case 84: return 140;
    case 98: return 161;
    default: return order;
  }
}

// The result is the node that now stands in this place, so the caller stores it back into the slot
// it came from. Children receive the original order, not the adjusted one, because an O_SEMI
// further down makes its own adjustment.
TreeNode *walkAt(CodeGen &cg, uint32_t order, void *ctx, TreeNode *t, WalkVisitor visit, WalkFlags f,
                 uint32_t depth) {
  if (!t || !order || depth > kMaxWalkDepth) return t;
  DB_CHECK_TEXT(t->t_flag & TN_INUSE, "tp->t_flag & NODEINUSE");
  const uint32_t steps = t->t_op == O_SEMI ? adjustOrder(order) : order;
  // Control context is inherited, and F_RETSTORE turns it on for the node and what lies below it.
  // It is settled before the visit, so a replacement node does not change it.
  const bool ctl = f.control || (t->t_flag & F_RETSTORE);
  for (uint32_t o = steps; o; o >>= 3) {
    const uint32_t g = o & 7;
    if (g & 4) {
      // A null result ends the work on this node at once: the remaining steps are skipped and the
      // height is not recomputed. Any other result takes the node's place, and later steps go down
      // into the replacement's operands.
      TreeNode *r = visit(cg, ctx, t, WalkFlags{f.conditional, ctl, f.used});
      if (!r) return t;
      t = r;
    } else if (g & 2) {
      for (TreeNode *&a : t->t_args) a = walkAt(cg, order, ctx, a, visit, WalkFlags{f.conditional, ctl, true}, depth + 1);
      if (isBinary(t)) {
        // The right operand of an operator that both sequences and is logical, like && in C, may
        // not run at all, so it is walked as conditional. The left operand keeps the flag it was
        // given.
        const bool cond = f.conditional || ((props(t->t_op) & (P_SEQOP | P_LOGOP)) == (P_SEQOP | P_LOGOP));
        t->t_right = walkAt(cg, order, ctx, t->t_right, visit, WalkFlags{cond, ctl, true}, depth + 1);
      }
    } else if (g & 1) {
      if (isUnary(t) || isBinary(t)) {
        const bool lctl = ctl || has(t, P_CTLOP);
        // The value of the left side of O_SEMI is dropped, so it is walked as unused; right
        // operands and arguments count as used.
        t->t_left = walkAt(cg, order, ctx, t->t_left, visit, WalkFlags{f.conditional, lctl, t->t_op != O_SEMI},
                           depth + 1);
      }
    }
  }
  fixHeight(t);
  return t;
}

// Writes prefix form: the node, its arguments in brackets, then the left and right operands. The
// length is tested on entry, so the text may end somewhat beyond 65536 characters.
void textOf(const TreeNode *t, std::string &out, uint32_t depth) {
  if (!t || depth > kMaxWalkDepth || out.size() > 65536) return;
  if (!out.empty()) out += ' ';
  switch (t->t_op) {
    case O_ID: out += t->t_sym && t->t_sym->s_basename ? t->t_sym->s_basename : "?"; break;
    case O_CONST: out += std::to_string(t->t_val); break;
    case O_FCONST: {
      char buf[48];
      std::snprintf(buf, sizeof buf, ".%g", t->t_fval);
      out += buf;
      break;
    }
    case O_TYPE: out += "`" + typeString(t->t_type); break;
    case O_REG: out += "REG" + std::to_string(t->t_val); break;
    case O_ASM: out += std::string("[; ") + (t->t_text ? t->t_text : ""); break;
    default: out += kOperators[t->t_op].spelling; break;
  }
  if (!t->t_args.empty()) {
    out += " [";
    for (size_t i = 0; i < t->t_args.size(); ++i) {
      if (i) out += " |";
      textOf(t->t_args[i], out, depth + 1);
    }
    out += " ]";
  }
  if (isUnary(t) || isBinary(t)) textOf(t->t_left, out, depth + 1);
  if (isBinary(t)) textOf(t->t_right, out, depth + 1);
}

// Adds bits to acc: 1 for a side effect, 2 for a volatile access, 4 for a label. A label ends the
// descent, so what hangs below it is not searched.
bool effectsOf(CodeGen &cg, const TreeNode *t, uint32_t &acc, uint32_t depth) {
  if (!t || depth > kMaxWalkDepth) return false;
  if (t->t_op == O_LABEL) {
    acc |= 4;
    return true;
  }
  if (t->t_op == O_STAR && (typeQuals(t->t_type) & Q_VOLATILE)) acc |= 2;
  if (t->t_op == O_ID && t->t_sym) {
    // A read of a volatile object is never dropped, wherever it lives.
    if ((typeQuals(t->t_type) & Q_VOLATILE) ||
        ((t->t_sym->s_flags & (SF_ABSADDR | SF_EXTERN)) && (t->t_sym->s_track & TR_VOLATILE)))
      acc |= 2;
  }
  if (has(t, P_SIDEFX)) {
    // An operator with side effects that is neither control nor of a fixed result type is taken as
    // storing into its left operand. A store to an identifier in cg.spNull does not set bit 1, but
    // its operands are still searched below.
    const bool assignLike = !has(t, P_CTLOP) && (props(t->t_op) & DOPTYPE) == 0;
    const bool toNull = assignLike && t->t_left && t->t_left->t_op == O_ID && t->t_left->t_sym &&
                        cg.spNull && t->t_left->t_sym->s_space == cg.spNull;
    if (!toNull) acc |= 1;
    // A store through a pointer that the pointer graph found no target for
    // is warned about; it stays a store (it may be the program's only
    // write to a device register reached by an unknown address).
    if (assignLike && cg.pointGraphComplete && t->t_left && t->t_left->t_op == O_STAR && t->t_left->t_left &&
        t->t_left->t_left->t_op != O_ADDR) {
      const TreeNode *base = t->t_left->t_left;
      // Bounded by the tree height.
      while (base && (base->t_op == O_CONV || base->t_op == O_PLUS || base->t_op == O_MINUS) && base->t_left)
        base = base->t_left;
      // An existing record decides by its target list. Without one, the warning needs a plain
      // pointer variable that is neither external nor a parameter, since those can get their value
      // outside this code.
      const PointRecord *p = pointer_point(cg, base);
      // A pointer variable defined here that no assignment gave a target.
      const bool none = p ? p->targets.empty()
                          : base && base->t_op == O_ID && base->t_sym && tree_is_ptr(base) &&
                                !(base->t_sym->s_flags & SF_EXTERN) && base->t_sym->s_storage != STOR_PARAM;
      if (none) msg_once(1498, pointer_name(base));
    }
  }
  for (const TreeNode *a : t->t_args) effectsOf(cg, a, acc, depth + 1);
  if (isUnary(t) || isBinary(t)) effectsOf(cg, t->t_left, acc, depth + 1);
  if (isBinary(t)) effectsOf(cg, t->t_right, acc, depth + 1);
  return true;
}

}  // namespace

namespace rw {

// A leaf has height 1, and operands of height 2 and 4 give 5. The stored heights of the direct
// operands are trusted, so they must be right first; arguments are not counted.
void fixHeight(TreeNode *t) {
  if (!t) return;
  uint32_t h = 1;
  if ((isUnary(t) || isBinary(t)) && t->t_left) h = std::max(h, t->t_left->t_height + 1);
  if (isBinary(t) && t->t_right) h = std::max(h, t->t_right->t_height + 1);
  t->t_height = h;
}

// Keeps the low bytes and extends them again: 200 cut to one signed byte is 0xC8 with bit 7 set,
// so the result is -56, while unsigned it stays 200. Widths of 0 and of 8 or more return early,
// which also keeps the shifts below 64, where C++ leaves them undefined.
int64_t cutValue(int64_t v, uint32_t bytes, bool isSigned) {
  if (bytes == 0 || bytes >= 8) return v;
  const uint32_t w = bytes * 8;
  uint64_t u = static_cast<uint64_t>(v) & ((uint64_t{1} << w) - 1);
  if (isSigned && (u >> (w - 1)) & 1) u |= ~((uint64_t{1} << w) - 1);
  return static_cast<int64_t>(u);
}

namespace {

// An operand that takes the place of an operator node keeps the node's
// value type: an operand of another size or class is converted to it.
TreeNode *keepType(CodeGen &cg, uint32_t op, TypeRecord *type, TreeNode *t) {
  // Here op belongs to the node already removed. For these operators the operand goes back with
  // its own type.
  if (!t || (props(op) & (P_SIDEFX | P_CTLOP)) || op == O_SEMI || op == O_SEMICALL || op == O_COMMA || op == O_CONV)
    return t;
  const uint32_t ns = typeSizeof(type), ts = tree_size(t);
  const uint8_t nc = typeArith(type), tc = tree_arith(t);
  if (!ns || !ts || nc == ARITH_BIT || tc == ARITH_BIT || nc == ARITH_NONE || tc == ARITH_NONE) return t;
  if (ns == ts && nc == tc) return t;
  return tree_convert(cg, t, type);
}

}  // namespace

// The operand is unhooked before the rest is freed, and the type and operator are read before
// free_node, because node is gone afterwards. The result may be a new conversion node, so the
// caller has to store it.
TreeNode *takeLeft(CodeGen &cg, TreeNode *node) {
  TreeNode *l = node->t_left;
  TypeRecord *type = node->t_type;
  node->t_left = nullptr;
  if (isBinary(node)) free_tree(cg, node->t_right);
  node->t_right = nullptr;
  const uint32_t op = node->t_op;
  free_node(cg, node);
  return keepType(cg, op, type, l);
}

// The whole left subtree is freed, along with any side effects in it, so a caller that must keep
// those has to ask tree_effects first.
TreeNode *takeRight(CodeGen &cg, TreeNode *node) {
  TreeNode *r = node->t_right;
  TypeRecord *type = node->t_type;
  node->t_right = nullptr;
  free_tree(cg, node->t_left);
  node->t_left = nullptr;
  const uint32_t op = node->t_op;
  free_node(cg, node);
  return keepType(cg, op, type, r);
}

// Unlike takeLeft, this returns the operand with its own type and no conversion, as tree_convert
// needs while it peels conversions off.
TreeNode *dropConv(CodeGen &cg, TreeNode *conv) {
  TreeNode *s = conv->t_left;
  conv->t_left = nullptr;
  free_tree(cg, conv->t_right);
  conv->t_right = nullptr;
  free_node(cg, conv);
  return s;
}

void setPending(CodeGen &cg, uint32_t number) { cg.rw.pending = number; }

bool libraryCode(CodeGen &cg) { return cg.rw.func && (cg.rw.func->s_flags & SF_LIBRARY); }

// The cut comes first for the sake of sign-extended constants: -128 in one byte arrives as
// 0xFFFFFFFFFFFFFF80, becomes 0x80 and passes. Values 0 and 1 are refused, and a width of 0 means
// no cut.
bool isPow2OrSign(uint64_t v, uint32_t bytes) {
  if (bytes && bytes < 8) v &= (uint64_t{1} << (bytes * 8)) - 1;
  return v > 1 && (v & (v - 1)) == 0;
}

// Gives the position of the highest set bit, so 0x80 gives 7. Both 0 and 1 give 0.
uint32_t bitNumber(uint64_t v) {
  uint32_t n = 0;
  while (v > 1) {
    v >>= 1;
    ++n;
  }
  return n;
}

}  // namespace rw

// The visitor may replace the root, so the caller must go on with the returned tree.
TreeNode *walk_tree(CodeGen &cg, uint32_t order, void *ctx, TreeNode *tree, WalkVisitor visit, WalkFlags flags) {
  return walkAt(cg, order, ctx, tree, visit, flags, 0);
}

uint32_t tree_size(const TreeNode *t) {
  DB_CHECK_TEXT(t && t->t_type, "tp && tp->t_type");
  return t && t->t_type ? typeSizeof(t->t_type) : 0;
}

uint8_t tree_arith(const TreeNode *t) { return t ? typeArith(t->t_type) : 0; }

bool tree_is_ptr(const TreeNode *t) {
  const TypeRecord *u = t ? typeUnqual(t->t_type) : nullptr;
  return u && u->t_item == T_PTR;
}

// Size separates the two bit-class tests: a truth value that occupies storage passes here, a bit
// of size 0 passes type_is_bit, and no type passes both.
bool type_is_bool(const TypeRecord *t) { return typeArith(t) == ARITH_BIT && typeSizeof(t) != 0; }

bool type_is_bit(const TypeRecord *t) {
  const TypeRecord *u = typeUnqual(const_cast<TypeRecord *>(t));
  return u && u->t_item == T_BASIC && u->t_arith == ARITH_BIT && u->t_size == 0;
}

// Walks both type chains in step. Structs and functions fall to the default case, so they match
// only as the same record. Outer qualifiers count, which is why tree_convert strips them before
// asking.
bool type_same(const TypeRecord *a, const TypeRecord *b) {
  for (uint32_t depth = 0; depth < 256; ++depth) {
    if (a == b) return true;
    if (!a || !b || a->t_item != b->t_item) return false;
    switch (a->t_item) {
      case T_BASIC:
        return a->t_size == b->t_size && a->t_arith == b->t_arith && a->t_name && b->t_name &&
               std::strcmp(a->t_name, b->t_name) == 0;
      case T_QUAL:
        if (a->t_quals != b->t_quals) return false;
        break;
      case T_ARRAY:
        if (a->t_dim != b->t_dim) return false;
        break;
      case T_PTR:
        if (a->t_size != b->t_size) return false;
        break;
      default: return false;
    }
    a = a->t_next;
    b = b->t_next;
  }
  return false;
}

TreeNode *skip_conv(TreeNode *t) {
  for (uint32_t i = 0; t && t->t_op == O_CONV && i < kMaxWalkDepth; ++i) t = t->t_left;
  return t;
}

// Outer conversions are looked through, and a sum or difference is constant when both sides are,
// which covers an address plus an offset.
bool tree_is_const(const TreeNode *t) {
  t = skip_conv(const_cast<TreeNode *>(t));
  for (uint32_t depth = 0; t && depth < kMaxWalkDepth; ++depth) {
    if (props(t->t_op) & DT_LONG) return true;  // CONST, FCONST, "#T", "..", "[;"
    if (t->t_op == O_STRING) return true;
    if (t->t_op == O_ADDR)
      return t->t_left && t->t_left->t_op == O_ID && t->t_left->t_sym && t->t_left->t_sym->s_storage > 3;
    if (t->t_op == O_PLUS || t->t_op == O_MINUS) return tree_is_const(t->t_left) && tree_is_const(t->t_right);
    return false;
  }
  return false;
}

// The constant is tested as it was before any conversion, so 256 converted to one byte is not
// reported as zero.
bool tree_is_zero(const TreeNode *t) {
  t = skip_conv(const_cast<TreeNode *>(t));
  if (!t) return false;
  if (t->t_op == O_CONST) return t->t_val == 0;
  return t->t_op == O_FCONST && t->t_fval == 0.0;
}

// Zero means that no effect was found. Asking is not entirely passive: once the pointer graph is
// complete, it can issue warning 1498.
uint32_t tree_effects(CodeGen &cg, const TreeNode *t) {
  uint32_t acc = 0;
  effectsOf(cg, t, acc, 0);
  return acc & 4 ? acc : acc & 3;
}

// Compares shape and leaves, not effects, so equal trees that store or read volatile objects still
// act twice. Integer constants match by value whatever their type. Leaf kinds without a case, such
// as floating constants, are unequal even to themselves.
bool tree_equal(const TreeNode *a, const TreeNode *b) {
  if (!a || !b) return a == b;
  if (a->t_op != b->t_op) return false;
  if (a->t_args.size() != b->t_args.size()) return false;
  for (size_t i = 0; i < a->t_args.size(); ++i)
    if (!tree_equal(a->t_args[i], b->t_args[i])) return false;
  if (isUnary(a) || isBinary(a)) {
    if (a->t_op == O_BITFIELD) {
      if (!a->t_sym || !b->t_sym || a->t_sym->s_bitwidth != b->t_sym->s_bitwidth ||
          a->t_sym->s_bitoff != b->t_sym->s_bitoff)
        return false;
    }
    if (!tree_equal(a->t_left, b->t_left)) return false;
    return !isBinary(a) || tree_equal(a->t_right, b->t_right);
  }
  switch (a->t_op) {
    case O_EMPTY: return true;
    case O_TYPE: return type_same(a->t_type, b->t_type);
    case O_CONST: return a->t_val == b->t_val;
    case O_ID: {
      const SymbolRecord *s = a->t_sym, *r = b->t_sym;
      if (!s || !r) return false;
      // Fake absolute symbols can be separate records for one location, so flags and address
      // decide. Other identifiers need the same symbol and the same type record.
      if ((s->s_flags & (SF_ABSADDR | SF_FAKE)) == (SF_ABSADDR | SF_FAKE) &&
          (r->s_flags & (SF_ABSADDR | SF_FAKE)) == (SF_ABSADDR | SF_FAKE))
        return s->s_flags == r->s_flags && s->s_address == r->s_address;
      return s == r && a->t_type == b->t_type;
    }
    default: return false;
  }
}

uint32_t word_bits(CodeGen &cg) { return (cg.opt.longlong & 1) ? 64 : 32; }

// Width 2 gives 0xFFFF and width 0 gives 0. Width 8 is handled apart because a shift by 64 is
// undefined.
uint64_t size_mask(uint32_t bytes) {
  DB_CHECK_TEXT(bytes <= 8, "size <= sizeof(uint64_t)");
  return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (bytes * 8)) - 1;
}

// Covers the bits the value can have set. A bit-field counts by its width, so 3 bits give 7, and a
// truth value gives 1 however many bytes it takes. The tree must not be null.
uint64_t tree_value_mask(CodeGen &cg, const TreeNode *t) {
  if (t->t_op == O_BITFIELD && t->t_sym) {
    const uint32_t w = t->t_sym->s_bitwidth;
    return w >= word_bits(cg) || w >= 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1;
  }
  if (type_is_bool(t->t_type)) return 1;
  const uint32_t size = tree_size(t);
  if (size == 0) return type_is_bit(t->t_type) ? 1 : 0;
  return size_mask(std::min<uint32_t>(size, 8));
}

TreeNode *skip_null_conv(TreeNode *t) {
  TreeNode *s = skip_conv(t);
  if (s && s != t && s->t_op == O_ID && tree_size(s) == tree_size(t) && tree_arith(s) == tree_arith(t)) return s;
  return t;
}

// The operator fixes the type, or else it comes from the operands, so those must be typed
// beforehand; they are not converted here. A right operand given to a non-binary operator is not
// linked in.
TreeNode *make_node(CodeGen &cg, uint32_t op, TreeNode *left, TreeNode *right) {
  TreeNode *n = new_node(cg, op);
  n->t_left = left;
  n->t_right = arity(op) == BINARY ? right : nullptr;
  switch (props(op) & DOPTYPE) {
    case DT_LONG: n->t_type = cg.tyLong; break;
    case DT_BOOL: n->t_type = cg.tyBit; break;
    case DT_VOID: n->t_type = cg.tyVoid; break;
    default:
      if (op == O_CONV && right) n->t_type = right->t_type;
      else if (op == O_STAR && left) {
        TypeRecord *p = typeUnqual(left->t_type);
        n->t_type = p && (p->t_item == T_PTR || p->t_item == T_ARRAY) ? p->t_next : cg.tyVoid;
      } else if (op == O_ADDR && left) {
        n->t_type = typeDerive(cg, left->t_type ? left->t_type : cg.tyVoid, T_PTR);
      } else if (op == O_SEMI && right) {
        n->t_type = right->t_type;
      } else if (op == O_CALL && left) {
        TypeRecord *f = typeUnqual(left->t_type);
        // A call through a pointer has one more level to remove before the function type, whose
        // t_next is the result type.
        if (f && f->t_item == T_PTR) f = typeUnqual(f->t_next);
        n->t_type = f && f->t_item == T_FTN ? f->t_next : cg.tyInt;
      } else if (left) {
        n->t_type = left->t_type;
      }
      break;
  }
  if (!n->t_type) n->t_type = cg.tyVoid;
  fixHeight(n);
  return n;
}

// The value is stored uncut even when it does not fit the type; const_truncate does the cutting.
TreeNode *new_const(CodeGen &cg, int64_t value, TypeRecord *type) {
  TreeNode *c = new_node(cg, O_CONST);
  c->t_val = value;
  c->t_type = type ? type : cg.tyInt;
  return c;
}

// Works in place on an integer constant. Any other node comes back untouched, with its old type.
TreeNode *const_truncate(CodeGen &cg, TypeRecord *type, TreeNode *c) {
  if (!c || c->t_op != O_CONST) return c;
  const uint32_t size = typeSizeof(type);
  const uint8_t cls = typeArith(type);
  if (type_is_bool(type) || type_is_bit(type)) {
    c->t_val &= 1;
  } else if (size >= 1 && size <= 7 && cls != ARITH_FLOAT) {
    const uint32_t w = size * 8;
    const bool sgn = cls == ARITH_SIGNED;
    // For one signed byte the limit is 128, so -128 to 127 pass silently. For one unsigned byte it
    // is 256 and negatives down to -256 pass too: -1 becomes 255 without a warning, while 300 is
    // warned about and becomes 44.
    const int64_t limit = sgn ? (int64_t{1} << (w - 1)) : (int64_t{1} << w);
    const TypeRecord *u = typeUnqual(type);
    const bool isX = u && u->t_name && std::strcmp(u->t_name, "x") == 0;
    if (!isX && (c->t_val < -limit || c->t_val >= limit) && !libraryCode(cg) && !(c->t_flag & F_COMPILER))
      msg_once(751);
    c->t_val = cutValue(c->t_val, size, sgn);
  }
  c->t_type = type;
  return c;
}

// Peels off conversions that the new one makes needless, then retypes the tree in place, cuts a
// constant, or adds a conversion node, in that order of preference. The caller must use the
// result.
TreeNode *tree_convert(CodeGen &cg, TreeNode *tree, TypeRecord *type) {
  const uint8_t cls = typeArith(type);
  for (uint32_t i = 0; tree && tree->t_op == O_CONV && i < kMaxWalkDepth; ++i) {
    // A widening (or same-size) conversion of a value that already has the
    // type goes too: (T)(U)x with x of type T and U at least as wide is x.
    const bool backToSource = type_same(typeUnqual(tree->t_left->t_type), typeUnqual(type)) &&
                              tree_size(tree) >= tree_size(tree->t_left) && tree_arith(tree) != ARITH_FLOAT &&
                              cls != ARITH_FLOAT;
    if (!backToSource && (tree_arith(tree) != tree_arith(tree->t_left) || cls != tree_arith(tree))) break;
    // A conversion that cuts its operand stays unless the target cuts at least as much.
    if (!backToSource && tree_size(tree) < tree_size(tree->t_left) && typeSizeof(type) > tree_size(tree)) break;
    tree = dropConv(cg, tree);
  }
  if (!tree) return tree;
  if (tree_size(tree) == typeSizeof(type) && tree_arith(tree) == cls && tree_is_ptr(tree) == (typeUnqual(type) && typeUnqual(type)->t_item == T_PTR)) {
    tree->t_type = type;
    // The type node on the right has to follow, because tree_equal compares conversions through
    // it.
    if (tree->t_op == O_CONV && tree->t_right) tree->t_right->t_type = type;
    return tree;
  }
  if (tree->t_op == O_CONST && cls != ARITH_FLOAT) return const_truncate(cg, type, tree);
  return make_node(cg, O_CONV, tree, new_type_node(cg, type));
}

// new_const does not cut to int, so a wider value reaches the conversion with its bits intact.
TreeNode *const_of_type(CodeGen &cg, int64_t value, TypeRecord *type) {
  return tree_convert(cg, new_const(cg, value, cg.tyInt), type);
}

std::string rw_text(const TreeNode *t) {
  std::string s;
  textOf(t, s, 0);
  return s;
}

// Temporaries are pooled per function, and tempNext counts those handed out. The one at that
// position is reused if its size matches. It keeps its earlier type, so only the size can be
// relied on.
SymbolRecord *rw_temp(CodeGen &cg, TypeRecord *type) {
  if (!type) type = cg.tyInt;
  if (cg.rw.func) {
    std::vector<SymbolRecord *> &made = cg.rw.funcTemps[cg.rw.func];
    // A bit type has size 0 but its temporary is kept in a byte, hence the minimum of 1 in the
    // comparison.
    if (cg.rw.tempNext < made.size() && typeSizeof(made[cg.rw.tempNext]->s_type) == std::max<uint32_t>(1, typeSizeof(type)))
      return made[cg.rw.tempNext++];
  }
  SymbolRecord *s = symFake(cg);
  const char *owner = cg.rw.func && cg.rw.func->s_basename ? cg.rw.func->s_basename : "";
  // For function f and serial 3 the name is f$3. The serial grows with each new temporary, which
  // keeps the names apart.
  s->s_basename = s->s_lexname = s->s_callname = cache_sprintf("%s$%u", owner, ++cg.rw.tempSerial);
  s->s_type = type ? type : cg.tyInt;
  // A truth value is kept in a byte: a bit of its own would need a bit
  // space of the frame.
  if (const TypeRecord *u = typeUnqual(s->s_type); u && u->t_item == T_BASIC && u->t_arith == ARITH_BIT && u->t_size == 0)
    s->s_type = cg.basicTypes["uc"];
  s->s_class = SC_VAR;
  s->s_storage = STOR_AUTO;
  s->s_owner = cg.rw.func;
  // Made while the function is generated: it takes room in the frame like
  // an auto that is used.
  s->s_refcount = 1;
  s->s_track |= TR_MEMORY;
  if (cg.rw.func) {
    cg.rw.func->s_autos.push_back(s);
    std::vector<SymbolRecord *> &made = cg.rw.funcTemps[cg.rw.func];
    // A temporary of the wrong size loses its pool slot to the new one but stays in s_autos, since
    // code already made may refer to it.
    if (cg.rw.tempNext < made.size()) made[cg.rw.tempNext] = s;
    else made.push_back(s);
    ++cg.rw.tempNext;
  }
  return s;
}

TreeNode *new_id_node(CodeGen &cg, SymbolRecord *sym) {
  TreeNode *n = new_node(cg, O_ID);
  n->t_sym = sym;
  n->t_type = sym && sym->s_type ? sym->s_type : cg.tyInt;
  return n;
}

int64_t new_label(CodeGen &cg) { return ++cg.rd.nextLabel; }

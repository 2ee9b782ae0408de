// Typed expression trees (see tree.h).
#include "syntan/tree.h"

#include "common/alert.h"
#include "syntan/context.h"
#include "syntan/optab.h"
#include "syntan/symtab.h"
#include "syntan/typestr.h"

namespace syn {

namespace {

// Operand rules of optab.
enum : uint16_t {
  // R_PTR is not a bit of its own but R_CMP and R_LVALUE together. It must be tested by masking
  // and comparing, as tree_build does; a plain "rules & R_PTR" would also be true for comparisons
  // and assignments.
  R_RTEST = 0x0001, R_LTEST = 0x0002, R_SCALE = 0x0004, R_PTRPTR = 0x0008, R_FLOAT = 0x0010, R_INT = 0x0020,
  R_ARITH = 0x0040, R_SAME = 0x0080, R_NOLDECAY = 0x0100, R_VOID = 0x0200, R_ASSIGN = 0x0400,
  R_NORDECAY = 0x0800, R_CMP = 0x1000, R_LVALUE = 0x2000, R_PTR = 0x3000, R_PROMOTE = 0x4000, R_NULLPTR = 0x8000,
};

constexpr uint64_t kConstQual = 0x1;

// The type one level through an array: the element type.
ParserType elemType(Syn &s, const ParserType &t0) {
  ParserType t = typeStripLinks(t0);
  // Dropping the array modifier together with its dimension leaves the element type in the same
  // record.
  if (t.ty_modif == MARRAY) {
    t.ty_modif = MNORM;
    t.ty_dimexpr = nullptr;
    t.ty_dim = 0;
    // An unqualified typedef is replaced by the type it names. A qualified one has to stay a link,
    // since the qualifier would be lost with it.
    if (t.ty_basic == TLINK && !t.ty_ref && t.ty_link && !t.ty_qualif) t = t.ty_link->sy_type;
    return t;
  }
  typeDeref(s, t);
  return t;
}

// A pointer to `t`; array and function levels go behind a hidden typedef.
ParserType pointerTo(Syn &s, const ParserType &t) {
  ParserType p = t;
  // The modifier and the pointer levels share one record. Adding a level straight to int[3] would
  // describe an array of pointers, so the array moves into an anonymous typedef and the pointer is
  // put on a link to it.
  if (p.ty_modif != MNORM) {
    ParserSymbol *anon = symNewAnon(s);
    anon->sy_sclass = SC_TYPEDEF;
    anon->sy_declared = 1;
    anon->sy_type = t;
    p = ParserType();
    p.ty_basic = TLINK;
    p.ty_link = anon;
  }
  typeAddPointer(s, p);
  return p;
}

const ParserType &look(const ParserType &t) { return typeStripLinks(t); }

bool isVoid(const ParserType &t) { return typeIsBasic(look(t), TVOID); }
uint32_t basicOf(const ParserType &t) { return look(t).ty_basic; }
bool isUnsignedInt(const ParserType &t) {
  // Unsigned types have odd codes, one above their signed form. TENUM is left out because its low
  // bit says nothing about a sign.
  const uint32_t b = basicOf(t);
  return typeIsIntLike(t) && b != TENUM && (b & 1u);
}

ExprNode *node(Syn &s, int op, ExprNode *l, ExprNode *r, const ParserType &t) {
  ExprNode *e = expr_new(s, op);
  e->left = l;
  e->right = r;
  e->type = t;
  return e;
}

ExprNode *addrOf(Syn &s, ExprNode *e) { return node(s, OP_ADDR, e, nullptr, pointerTo(s, e->type)); }

uint32_t indexType(const ParserType &, bool isUnsigned) { return isUnsigned ? TINDEX + 1 : TINDEX; }

// Whether a value of type `t` is or holds a float or a double (through
// typedefs, arrays and the members of structures and unions); a tag already
// on `path` is not walked again.
bool holdsFloat(const ParserType &t, const TagPath *path = nullptr) {
  // Pointers are checked at every typedef link, because a pointer has the same size whatever it
  // points to. The count of 1000 bounds a chain of links that would otherwise not end.
  const ParserType *p = &t;
  for (int guard = 0; guard < 1000; ++guard) {
    if (p->ty_ref) return false;
    if (p->ty_basic != TLINK || !p->ty_link) break;
    p = &p->ty_link->sy_type;
  }
  if (p->ty_modif == MFUNC) return false;
  // The array modifier is not looked at, so an array of float answers yes through its basic type.
  if (p->ty_basic == TFLOAT || p->ty_basic == TDOUBLE) return true;
  if ((p->ty_basic == TSTRUCT || p->ty_basic == TUNION) && p->ty_tag && !(path && path->has(p->ty_tag))) {
    // The path is a chain of records on the call stack, each pointing to the enclosing one, so it
    // is valid during the recursion and must not be stored.
    const TagPath inner{p->ty_tag, path};
    // The members hang off the tag in a list that may lead back to the tag itself, so both the tag
    // and null end the walk.
    for (const ParserSymbol *m = p->ty_tag->sy_next; m && m != p->ty_tag; m = m->sy_next)
      if (holdsFloat(m->sy_type, &inner)) return true;
  }
  return false;
}

// sizeof the element a pointer points to, in index type `idx`.  The size
// of a pointer is the code generator's to settle (it sizes each pointer by
// what it may point to), so an element of an array of pointers is scaled
// by the sizeof of an access to the array, which the code generator folds
// at the size the array's elements have.
ExprNode *elemSize(Syn &s, const ParserType &ptr, uint32_t idx, const ExprNode *p = nullptr) {
  ParserType target = ptr;
  typeDeref(s, target);
  // A structure holding pointers changes its size with them, so its
  // elements are scaled the same way.
  if (p && p->op == OP_ADDR && p->left && p->left->op == OP_IDENT &&
      ((isptr(target) && !isftn(target)) || isaggr(target))) {
    // Builds sizeof(*&array). The pointer expression is duplicated because the caller also uses it
    // as the left operand of the sum, and one node must not hang in two places of the tree.
    ExprNode *access = expr_new(s, OP_DEREF);
    access->left = expr_dup(s, p);
    access->type = target;
    ExprNode *e = expr_new(s, OP_SIZEOF);
    e->left = access;
    e->type = basic_type(idx);
    return e;
  }
  // The sizes of the floating types are the code generator's (the float
  // and double formats are chosen when it runs), so an element that is or
  // holds one is scaled by the sizeof of its type, folded there.
  if (holdsFloat(target)) {
    // Here sizeof gets a type node instead of an expression, as the element's type is all that is
    // needed.
    ExprNode *t = expr_new(s, OP_TYPE);
    t->type = target;
    ExprNode *e = expr_new(s, OP_SIZEOF);
    e->left = t;
    e->type = basic_type(idx);
    return e;
  }
  // Other elements have a size known here, so the factor is a plain constant: 2 for a pointer to a
  // 2-byte int.
  ExprNode *e = expr_iconst(s, typeSize(s, target), idx);
  return e;
}

void printTypes(Syn &s, const ParserType &a, const ParserType *b) {
  // The types are printed just when the warning level is negative; otherwise the message stands
  // alone.
  if (s.opt.warnLevel >= 0) return;
  print_decl_type(s, a, stderr);
  if (b) {
    std::fputs(" -> ", stderr);
    print_decl_type(s, *b, stderr);
  }
  std::fputc('\n', stderr);
}

}  // namespace

ParserType basic_type(uint32_t code) {
  ParserType t;
  t.ty_basic = code;
  return t;
}

uint32_t size_type(Syn &) { return TINT + 1; }

bool tree_holdsFloat(const ParserType &t) { return holdsFloat(t); }

ExprNode *tree_type_node(Syn &s, const ParserType &t) {
  ExprNode *e = expr_new(s, OP_TYPE);
  e->type = t;
  return e;
}

// Gives the type a small integer takes in arithmetic. Types not listed, int and wider, stay as
// they are.
uint32_t promote_basic(Syn &s, uint32_t b) {
  switch (b) {
    case TBIT: case T_BOOL: case TCHAR: case TSHORT: case TENUM: return TINT;
    case TCHAR + 1: case TSHORT + 1:
      // An unsigned type as wide as int can't be held by a signed int: with 2 bytes each, 65535
      // would not fit, so it becomes unsigned int. A 1-byte unsigned char fits and becomes int.
      return sizes_of(s, b) == sizes_of(s, TINT) ? TINT + 1 : TINT;
    default: return b;
  }
}

// Picks the common type of two operands. Double wins over float and float over the integers,
// before any promotion is tried.
uint32_t arith_type(Syn &s, const ParserType &a, const ParserType &b, bool promote) {
  uint32_t x = basicOf(a), y = basicOf(b);
  if (x == TDOUBLE || y == TDOUBLE) return TDOUBLE;
  if (x == TFLOAT || y == TFLOAT) return TFLOAT;
  if (promote) {
    x = promote_basic(s, x);
    y = promote_basic(s, y);
  }
  // This relies on the codes being ordered by rank with each unsigned form one above its signed
  // one, so TINT against TINT + 1 gives unsigned int.
  return x > y ? x : y;
}

// Sees through conversions to integer types, so (char)0 counts as zero. A conversion to a pointer
// type ends the walk, and (char *)0 does not count.
bool tree_is_zero(const ExprNode *e) {
  while (e && e->op == OP_CONV && typeIsIntLike(e->type)) e = e->left;
  return e && e->op == OP_ICONST && e->value == 0 && typeIsIntLike(e->type);
}

bool tree_is_lvalue(const ExprNode *e) {
  if (!e) return false;
  switch (e->op) {
    // A member can be assigned to if the structure it is taken from can, which rules out a member
    // of a call's result.
    case OP_DOT: return tree_is_lvalue(e->left) && !isaray(e->type) && !isftn(e->type);
    case OP_DEREF: return true;
    case OP_IDENT:
      // Enum constants share the identifier node with variables but have no storage. Arrays and
      // functions can't be assigned as a whole.
      return e->sym && e->sym->sy_sclass != SC_ENCONST && !isaray(e->type) && !isftn(e->type);
    default: return false;
  }
}

bool tree_is_const(Syn &s, const ExprNode *e) {
  // A missing operand counts as constant, so the last case can test both sides of a unary operator
  // without asking which one it is.
  if (!e) return true;
  switch (e->op) {
    case OP_ICONST: case OP_FCONST: case OP_STRING: case OP_TYPE: case OP_SIZEOF: return true;
    case OP_IDENT:
      if (!e->sym) return false;
      if (e->sym->sy_sclass == SC_ENCONST) return true;
      // A const object of arithmetic type is accepted as a constant too; a pointer is not, even
      // when the pointer itself is const.
      return (look(e->type).ty_qualif & kConstQual) && !isptr(e->type) && typeIsArith(e->type);
    case OP_ADDR: {
      const ExprNode *l = e->left;
      while (l && l->op == OP_DOT) l = l->left;
      // Member accesses have been skipped to reach the object itself. Its address is constant if
      // it is static, extern or declared at level 0; an automatic variable has no such address.
      if (l && l->op == OP_IDENT && l->sym)
        return l->sym->sy_sclass == SC_STATIC || l->sym->sy_sclass == SC_EXTERN || l->sym->sy_lev == 0;
      if (l && l->op == OP_DEREF) return tree_is_const(s, l->left);
      return l && (l->op == OP_STRING);
    }
    case OP_DEREF: return e->left && e->left->op == OP_ADDR && tree_is_const(s, e->left);
    default:
      // Bit 0x10 of op_attrs admits an operator here. Conversions and the two nodes of a
      // conditional expression are admitted by name.
      if (!(optab(e->op).op_attrs & 0x10) && e->op != OP_CONV && e->op != OP_QUEST && e->op != OP_COLON) return false;
      return tree_is_const(s, e->left) && tree_is_const(s, e->right);
  }
}

// Wraps e in a conversion node, or returns e itself when type and qualifiers already agree.
// Callers must go on with the returned node.
ExprNode *tree_convert(Syn &s, ExprNode *e, const ParserType &t) {
  if (!e) return nullptr;
  if (typeEqual(s, e->type, t, false) && typeSameQuals(s, e->type, t)) return e;
  // A structure can't be converted to another type. The message is given and the operand comes
  // back unchanged, so the caller still has a tree. Void on either side is let through.
  if (!typeIsScalar(e->type) && !isVoid(t) && !isVoid(e->type)) {
    msg(181);
    return e;
  }
  // Just a message: the conversion to the smaller pointer is built all the same.
  if (isptr(e->type) && isptr(t) && typeSize(s, t) < typeSize(s, e->type)) msg(354);
  return node(s, OP_CONV, e, tree_type_node(s, t), t);
}

ExprNode *tree_arith_convert(Syn &s, ExprNode *e, uint32_t basic, bool visible) {
  if (!e) return nullptr;
  const uint32_t from = basicOf(e->type);
  // A bit (a bit object or a truth value) is 0 or 1: it widens to an
  // unsigned type as it is.
  if ((basic & 1u) && basic < TFLOAT && typeIsIntLike(e->type) && !(from & 1u) && from != TENUM && from != TBIT) {
    // Constants are converted without a message. For other operands the caller's flag decides
    // between 355 and 373.
    if (!tree_is_const(s, e)) msg(visible ? 355 : 373);
    // Going to a wider unsigned type takes two steps, first to the signed type of the target's
    // width. A signed char -1 becomes int -1 and then 65535 for a 2-byte unsigned int, so the sign
    // is extended before the value is read as unsigned.
    if (sizes_of(s, basic) > sizes_of(s, from < TFLOAT ? from : TINT)) e = tree_convert(s, e, basic_type(basic & ~1u));
  }
  return tree_convert(s, e, basic_type(basic));
}

// Converts a value to the type d of the place that receives it, as for assignment and return.
// Doubtful pairs give a message and are mostly converted anyway; the node returned is the one to
// use.
ExprNode *tree_assign_convert(Syn &s, ExprNode *e, const ParserType &d, bool check) {
  if (!e) return nullptr;
  const ParserType &st = e->type;
  if (typeEqual(s, st, d, true)) return tree_convert(s, e, d);
  const bool sa = typeIsArith(st), da = typeIsArith(d);
  if (sa && da) {
    if (typeIsIntLike(d) && typeIsFloat(st)) msg(356);
    // An enum target takes the full type, because a bare basic code would lose its tag.
    if (basicOf(d) != TENUM) return tree_arith_convert(s, e, basicOf(d), false);
    return tree_convert(s, e, d);
  }
  const bool sp = isptr(st), dp = isptr(d);
  if (dp && typeIsIntLike(st)) {
    // tree_build passes check as false for operators that scale, so their integer operand stays an
    // integer. An operand already of the index type, signed or unsigned, is left alone too.
    if (!check || (basicOf(st) & ~1u) == TINDEX) return e;
    // A constant zero is the null pointer and converts silently; any other integer gets 357.
    if (!tree_is_zero(e)) msg(357);
    return tree_convert(s, e, d);
  }
  if (sp && typeIsIntLike(d)) {
    msg(358);
    return tree_convert(s, e, d);
  }
  if (!sp || !dp) {
    msg(182);
    printTypes(s, st, &d);
    return e;
  }
  // A void pointer on either side goes with any other pointer. Otherwise mixing function and data
  // pointers has its own two messages, and differing targets are reported just when check is set.
  if (!typeIsVoidPtr(st) && !typeIsVoidPtr(d)) {
    const bool sf = typeFnPtrTarget(st) != nullptr, df = typeFnPtrTarget(d) != nullptr;
    if (df && !sf) msg(2029);
    else if (sf && !df) msg(2030);
    else if (check && !typePtrTargetsCompatible(s, d, st)) msg(359);
  }
  return tree_convert(s, e, d);
}

ExprNode *tree_test(Syn &s, ExprNode *e) {
  if (!e) return nullptr;
  if (!typeIsScalar(e->type)) {
    msg(199);
    return e;
  }
  // A bit is a truth value already, as is the result of a comparison, so a test of a < b gets no
  // second comparison.
  if (typeIsBasic(look(e->type), TBIT)) return e;
  // The zero is brought to the operand's own type, so a float is compared with a float zero and a
  // pointer with a null pointer.
  ExprNode *zero = tree_convert(s, expr_iconst(s, 0, TINT), e->type);
  return node(s, OP_NE, e, zero, basic_type(TBIT));
}

ExprNode *tree_decay(Syn &s, ExprNode *e) {
  if (!e) return e;
  if (isaray(e->type)) {
    ParserType el = elemType(s, e->type);
    // The node takes the address of the array but is typed as a pointer to its element: for int
    // a[3] the result is int *. elemSize looks for this shape, an address over an identifier, to
    // recognise an array.
    ExprNode *a = node(s, OP_ADDR, e, nullptr, pointerTo(s, el));
    return a;
  }
  // One address-of normally turns the function into a pointer and ends the loop; the count is a
  // bound in case it doesn't.
  for (int guard = 0; guard < 8 && isftn(e->type); ++guard) e = addrOf(s, e);
  return e;
}

// Accepts a function or a pointer to one, through typedefs. Any other type comes back with its
// links removed.
ParserType func_return_type(Syn &s, const ParserType &fn) {
  ParserType t = look(fn);
  if (t.ty_modif != MFUNC) {
    if (const ParserType *f = typeFnPtrTarget(t)) t = *f;
  }
  if (t.ty_modif == MFUNC) typeDeref(s, t);
  return t;
}

// Builds the node for an operator and checks its operands by the rules in its optab row. The steps
// depend on their order: operands decay first, then return, dereference, logical and pointer
// operators each leave early, so the code after them deals with arithmetic, assignment and the
// remaining cases. Errors give a message and mostly still return a tree.
ExprNode *tree_build(Syn &s, int op, ExprNode *l, ExprNode *r) {
  const OpRow &row = optab(op);
  const bool binary = (row.op_attrs & 0x02) != 0 && op != OP_CALL ? r != nullptr : r != nullptr;
  if (!l) return nullptr;
  // A null operand stands for one that could not be built, so null is passed on without another
  // message. Calls and returns may do without a right side.
  if ((row.op_attrs & 0x02) && op != OP_CALL && op != OP_RETURN && !r) return nullptr;
  const uint16_t rules = row.op_rules;
  if (op == OP_ADDR && l->op == OP_IDENT && l->sym && (l->sym->sy_flags & SY_REGVAR)) msg(200);
  // Decay.
  if (op == OP_ADDR && (isaray(l->type) || isftn(l->type))) {
    // An explicit & on an array or function gives a message and the same node as the decay, so &a
    // on int a[3] is a pointer to int.
    msg(isaray(l->type) ? 362 : 363);
    return tree_decay(s, l);
  }
  // sizeof must see the array itself: for int a[3] it is 6, not the size of a pointer. The dot
  // operator needs its structure unchanged.
  if (!(rules & R_NOLDECAY) && op != OP_ADDR && op != OP_SIZEOF && op != OP_DOT) l = tree_decay(s, l);
  if (binary && !(rules & R_NORDECAY)) r = tree_decay(s, r);
  if (op == OP_END) return l;
  if (op == OP_RETURN) {
    // The test comes after the decay, so a local array that has decayed has the same shape as an
    // explicit address and is caught too.
    if (l->op == OP_ADDR && l->left && l->left->op == OP_IDENT && l->left->sym &&
        (l->left->sym->sy_sclass == SC_AUTO || l->left->sym->sy_sclass == SC_PARAM))
      msg(365);
    // Outside a function there is no return type to convert to, and int is assumed.
    ParserType rt = s.fn.func ? func_return_type(s, s.fn.func->sy_type) : basic_type(TINT);
    if (isVoid(rt)) {
      msg(204);
    } else {
      l = tree_assign_convert(s, l, rt, true);
    }
    return node(s, OP_RETURN, l, nullptr, basic_type(TVOID));
  }
  // Pointer required.
  if ((rules & R_PTR) == R_PTR) {
    if (!isptr(l->type)) {
      msg(981);
      return l;
    }
    ParserType t = l->type;
    // The result type is the operand's with one pointer level removed.
    typeDeref(s, t);
    return node(s, op, l, nullptr, t);
  }
  // The comparison picks rows with R_LVALUE but without R_CMP; those with both bits have returned
  // above.
  if ((rules & R_PTR) == R_LVALUE) {
    if (!tree_is_lvalue(l)) {
      msg(op == OP_ADDR ? 201 : 202);
    } else if (op != OP_ADDR && !isptr(l->type) && (look(l->type).ty_qualif & kConstQual)) {
      msg(364, "const");
    }
  }
  if (op == OP_ADDR) return addrOf(s, l);
  // Logical operators.
  if (rules & (R_LTEST | R_RTEST)) {
    if (rules & R_LTEST) l = tree_test(s, l);
    if ((rules & R_RTEST) && r) r = tree_test(s, r);
    // The right operand of the question mark is the colon node, whose type has been worked out
    // already and becomes that of the whole expression.
    if (op == OP_QUEST) return node(s, op, l, r, r ? r->type : basic_type(TVOID));
    return node(s, op, l, r, basic_type(TBIT));
  }
  const bool la = typeIsArith(l->type), ra = r && typeIsArith(r->type);
  const bool lp = isptr(l->type), rp = r && isptr(r->type);
  // Pointer and integer.
  if ((rules & R_SCALE) && binary && ((lp && typeIsIntLike(r->type)) || (op == OP_ADD && rp && typeIsIntLike(l->type)))) {
    // For 3 + p the operands are exchanged, so the rest can count on the pointer being on the
    // left. That is allowed for addition alone.
    if (!lp) std::swap(l, r);
    const uint32_t idx = indexType(l->type, isUnsignedInt(r->type));
    ExprNode *scaled = tree_convert(s, r, basic_type(idx));
    // The integer becomes a byte distance: for int *p with 2-byte int, p + 3 adds 3 * 2 = 6. The
    // sum keeps the pointer's type.
    scaled = node(s, OP_MUL, scaled, elemSize(s, l->type, idx, l), basic_type(idx));
    return node(s, op, l, scaled, l->type);
  }
  if ((rules & R_PTRPTR) && lp && (!binary || rp)) {
    if (binary && (rules & R_NULLPTR) && (typeIsVoidPtr(l->type) || typeIsVoidPtr(r->type))) {
      if (typeIsVoidPtr(l->type)) r = tree_convert(s, r, l->type);
      else l = tree_convert(s, l, r->type);
    } else if (binary && !typePtrTargetsCompatible(s, l->type, r->type) && !typePtrTargetsCompatible(s, r->type, l->type)) {
      msg(366, row.op_code);
    } else if (binary && op != OP_COLON) {
      r = tree_convert(s, r, l->type);
    }
    // The difference is taken in the signed index type and divided by the element size, so int
    // pointers 6 bytes apart give 3.
    if (op == OP_SUB) {
      const ParserType before = l->type;
      ExprNode *a = tree_convert(s, l, basic_type(TINDEX)), *b = tree_convert(s, r, basic_type(TINDEX));
      ExprNode *diff = node(s, OP_SUB, a, b, basic_type(TINDEX));
      return node(s, OP_DIV, diff, elemSize(s, before, TINDEX), basic_type(TINDEX));
    }
    ParserType t = optab(op).op_result == 6 ? basic_type(TBIT) : l->type;
    return node(s, op, l, r, t);
  }
  // Arithmetic.
  if ((rules & (R_FLOAT | R_INT)) && la && (!binary || ra)) {
    if (!(rules & R_FLOAT) && (typeIsFloat(l->type) || (binary && typeIsFloat(r->type)))) msg(205);
    // Increment and decrement style operators carry R_LVALUE as well, which is why the steps below
    // also ask for a right operand.
    const bool compound = (rules & R_LVALUE) && op != OP_ASSIGN;
    // A bit (a bit object, or the truth value of a comparison or a logical
    // operator, an int in C) takes part as an int, as in the plain operator.
    if (compound && binary && basicOf(r->type) == TBIT && !r->type.ty_ref && r->type.ty_modif == MNORM)
      r = tree_arith_convert(s, r, TINT, false);
    if (compound && binary) {
      // Division and remainder, and a floating step of an integer, work in
      // the common type; every other compound assignment in the left's.
      const bool common = op == OP_DIVEQ || op == OP_MODEQ ||
                          ((op == OP_ADDEQ || op == OP_SUBEQ || op == OP_MULEQ) && typeIsIntLike(l->type) &&
                           typeIsFloat(r->type));
      if (common) {
        // Only the right side is converted, and the node has the left's type. For int i = 2, i *=
        // 1.5 must multiply as 2 * 1.5 = 3; with 1.5 first cut to the left's type it would stay 2.
        r = tree_arith_convert(s, r, arith_type(s, l->type, r->type, !isUnsignedInt(r->type)),
                               (row.op_attrs & 0x40) != 0);
      } else if (rules & R_ASSIGN) {
        r = tree_assign_convert(s, r, l->type, !(rules & R_SCALE));
      }
      return node(s, op, l, r, l->type);
    }
    if (rules & R_ARITH) {
      const uint32_t c = arith_type(s, l->type, binary ? r->type : l->type, true);
      const bool vis = (row.op_attrs & 0x40) != 0;
      // The visible form of the sign message is asked for just when the other operand is constant.
      // The second call tests l after its conversion, which doesn't matter, as a converted
      // constant is still constant.
      l = tree_arith_convert(s, l, c, vis && binary && tree_is_const(s, r));
      if (binary) r = tree_arith_convert(s, r, c, vis && tree_is_const(s, l));
    } else if (rules & R_PROMOTE) {
      l = tree_arith_convert(s, l, promote_basic(s, basicOf(l->type)), false);
      // Unary plus leaves no node of its own, just its promoted operand.
      if (op == OP_UPLUS) return l;
      // The shift count is promoted by itself, so a long count does not widen the value being
      // shifted.
      if (binary && (op == OP_SHL || op == OP_SHR || op == OP_SHLEQ || op == OP_SHREQ))
        r = tree_arith_convert(s, r, promote_basic(s, basicOf(r->type)), false);
    }
    if (rules & R_ASSIGN) r = tree_assign_convert(s, r, l->type, !(rules & R_SCALE));
  } else if (rules & R_ASSIGN) {
    // Assignments that are not purely arithmetic, such as those of pointers and structures, get
    // their checks and messages from tree_assign_convert.
    r = tree_assign_convert(s, r, l->type, !(rules & R_SCALE));
  } else {
    if (rules & R_SAME) {
      // Two void arms of a conditional expression are allowed; any other void operand is reported.
      if ((isVoid(l->type) || (binary && isVoid(r->type))) &&
          !(op == OP_COLON && binary && typeEqual(s, l->type, r->type, true)))
        msg(206);
    }
    if (!(rules & R_VOID) && (!typeIsScalar(l->type) || (binary && !typeIsScalar(r->type)))) {
      msg(207, row.op_code);
    } else if ((rules & R_CMP) && binary) {
      // A constant zero compared with a pointer takes the pointer's type, so both sides of the
      // node have the same width.
      if ((rules & R_NULLPTR) && lp && tree_is_zero(r)) r = tree_convert(s, r, l->type);
      else if ((rules & R_NULLPTR) && rp && tree_is_zero(l)) l = tree_convert(s, l, r->type);
      else if (!typeEqual(s, l->type, r->type, true) && !isVoid(l->type)) msg(208, row.op_code);
    } else if (!(rules & R_VOID) && !(rules & R_SAME)) {
      msg(209);
    }
  }
  // Result type.
  ParserType t;
  // The number in the optab row says where the result type comes from. It is read after the
  // conversions above, so "the left's type" means the converted operand.
  switch (row.op_result) {
    case 1: t = l->type; break;
    case 2: t = r ? r->type : l->type; break;
    case 5: t = basic_type(TINT); break;
    case 6: t = basic_type(TBIT); break;
    case 8: t = basic_type(size_type(s)); break;
    case 9:
      // For the two arms of a conditional, a void pointer on the right decides the type, else the
      // left arm does. Arithmetic arms are brought to their common type, so int and float arms
      // give float.
      t = (r && typeIsVoidPtr(r->type)) ? r->type : l->type;
      if (r && typeIsArith(l->type) && typeIsArith(r->type)) {
        const uint32_t c = arith_type(s, l->type, r->type, true);
        l = tree_arith_convert(s, l, c, false);
        r = tree_arith_convert(s, r, c, false);
        t = basic_type(c);
      } else if (r) {
        // A null constant in one arm takes the pointer type of the other; with the zero on the
        // left the result type has to change as well.
        if (lp && tree_is_zero(r)) r = tree_convert(s, r, l->type);
        else if (rp && tree_is_zero(l)) l = tree_convert(s, l, r->type), t = r->type;
      }
      break;
    default: t = basic_type(TVOID); break;
  }
  // A computed value is no object, so qualifiers and typedef links are dropped and just the basic
  // type remains.
  if ((op == OP_COMPL || op == OP_NEG || (row.op_attrs & 0x02)) && typeIsArith(t) && op != OP_COLON &&
      !(rules & R_LVALUE) && row.op_result == 1 && !(row.op_attrs & 0x04))
    t = basic_type(basicOf(l->type));
  return node(s, op, l, r, t);
}

}  // namespace syn

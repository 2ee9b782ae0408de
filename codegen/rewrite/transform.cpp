// The tree transformation before selection: the lowering walk (sizes,
// member accesses, calls with explicit argument lists, conversions), the
// constant folder at the target's widths, the rewrite driver with its
// bounded passes and its prepass, and the operand ordering of commutative
// operators.
#include <cmath>
#include <cstring>
#include <limits>

#include "codegen/rewrite/internal.h"
#include "codegen/target.h"
#include "codegen/varargs.h"
#include "codegen/progdata.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/kvdebug.h"

using namespace rw;

namespace {

// Rewriter passes over one statement; a tenth is never made.
constexpr int kRewritePasses = 9;

bool is32Input(CodeGen &cg) { return cg.rd.versionMajor == 3 && cg.rd.versionMinor == 2; }

void warnNarrowing(CodeGen &cg, const TreeNode *e) {
  if (libraryCode(cg) || e->t_op == O_SIZEOF || !is32Input(cg)) return;
  msg_once(752);
}

bool isBasicNamed(const TypeRecord *t, const char *name) {
  const TypeRecord *u = typeUnqual(const_cast<TypeRecord *>(t));
  return u && u->t_item == T_BASIC && u->t_name && std::strcmp(u->t_name, name) == 0;
}

bool ptrCompatible(const TypeRecord *a, const TypeRecord *b) {
  const TypeRecord *ua = typeUnqual(const_cast<TypeRecord *>(a)), *ub = typeUnqual(const_cast<TypeRecord *>(b));
  return ua && ub && ua->t_item == T_PTR && ub->t_item == T_PTR && ua->t_size == ub->t_size &&
         type_same(typeUnqual(ua->t_next), typeUnqual(ub->t_next));
}

// ---- conversions ----------------------------------------------------------------------

// (T)(c ? a : b) with readable arms: c ? (T)a : (T)b.
TreeNode *pushIntoArms(CodeGen &cg, TreeNode *conv, TreeNode *q, TypeRecord *t) {
  TreeNode *colon = q->t_right;
  colon->t_left = make_node(cg, O_CONV, colon->t_left, new_type_node(cg, t));
  colon->t_right = make_node(cg, O_CONV, colon->t_right, new_type_node(cg, t));
  fixHeight(colon);
  q->t_type = colon->t_type = t;
  fixHeight(q);
  conv->t_left = nullptr;
  free_tree(cg, conv->t_right);
  conv->t_right = nullptr;
  free_node(cg, conv);
  return q;
}

// Replaces a conversion's operand e by e's own operand y (a conversion of y).
TreeNode *convertDirect(CodeGen &cg, TreeNode *conv) {
  TreeNode *e = conv->t_left;
  conv->t_left = dropConv(cg, e);
  fixHeight(conv);
  return conv;
}

// ---- folding ------------------------------------------------------------------------------

uint64_t uval(const TreeNode *c) {
  const uint32_t s = tree_size(c);
  const uint64_t v = static_cast<uint64_t>(c->t_val);
  return s && s < 8 ? v & size_mask(s) : v;
}

double fval(const TreeNode *c) {
  if (c->t_op == O_FCONST) return c->t_fval;
  if (tree_arith(c) == ARITH_UNSIGNED) return static_cast<double>(uval(c));
  return static_cast<double>(c->t_val);
}

void noteConstCompare(CodeGen &cg, const TreeNode *node) {
  if (cg.opt.warnLevel < 0 && !(node->t_flag & F_COMPILER)) setPending(cg, 768);
}

// Folds a node whose operands are all constants; null when it does not fold.
TreeNode *evaluate(CodeGen &cg, TreeNode *node) {
  TreeNode *l = node->t_left;
  TreeNode *r = isBinary(node) ? node->t_right : nullptr;
  const uint32_t op = node->t_op;
  const uint8_t cls = tree_arith(l);
  const bool anyFloat = l->t_op == O_FCONST || (r && r->t_op == O_FCONST) || cls == ARITH_FLOAT;
  if (anyFloat) {
    const double a = fval(l), b = r ? fval(r) : 0.0;
    double res = 0;
    bool isInt = false;
    int64_t iv = 0;
    switch (op) {
      case O_NE: isInt = true, iv = a != b; break;
      case O_EQ: isInt = true, iv = a == b; break;
      case O_LT: isInt = true, iv = a < b; break;
      case O_LE: isInt = true, iv = a <= b; break;
      case O_GT: isInt = true, iv = a > b; break;
      case O_GE: isInt = true, iv = a >= b; break;
      case O_MUL: res = a * b; break;
      case O_PLUS: res = a + b; break;
      case O_MINUS: res = a - b; break;
      case O_NEG: res = -a; break;
      case O_DIV:
        if (b == 0.0) {
          msg_once(743);
          return nullptr;
        }
        res = a / b;
        break;
      default: return nullptr;
    }
    if (isRelational(op)) noteConstCompare(cg, node);
    TreeNode *c = l;
    node->t_left = nullptr;
    if (r) free_tree(cg, r);
    node->t_right = nullptr;
    if (isInt) {
      c->t_op = O_CONST;
      c->t_val = iv;
      c->t_fval = 0;
      c->t_type = node->t_type;
      const_truncate(cg, node->t_type, c);
    } else {
      c->t_op = O_FCONST;
      c->t_fval = res;
      c->t_type = node->t_type;
    }
    free_node(cg, node);
    return c;
  }
  if (cls == ARITH_NONE && !tree_is_ptr(l)) return nullptr;
  const int64_t a = l->t_val, b = r ? r->t_val : 0;
  const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  int64_t res = 0;
  const bool uns = cls == ARITH_UNSIGNED;
  switch (op) {
    case O_NOT: res = a == 0; break;
    case O_NEG: res = static_cast<int64_t>(0 - ua); break;
    case O_COMPL: res = static_cast<int64_t>(~ua); break;
    case O_NE: res = uns ? uval(l) != uval(r) : a != b; break;
    case O_EQ: res = uns ? uval(l) == uval(r) : a == b; break;
    case O_LT: res = uns ? uval(l) < uval(r) : a < b; break;
    case O_LE: res = uns ? uval(l) <= uval(r) : a <= b; break;
    case O_GT: res = uns ? uval(l) > uval(r) : a > b; break;
    case O_GE: res = uns ? uval(l) >= uval(r) : a >= b; break;
    case O_AND: res = static_cast<int64_t>(ua & ub); break;
    case O_OR: res = static_cast<int64_t>(ua | ub); break;
    case O_XOR: res = static_cast<int64_t>(ua ^ ub); break;
    case O_ANDAND: res = a != 0 && b != 0; break;
    case O_OROR: res = a != 0 || b != 0; break;
    case O_PLUS: res = static_cast<int64_t>(ua + ub); break;
    case O_MINUS: res = static_cast<int64_t>(ua - ub); break;
    case O_MUL: res = static_cast<int64_t>(ua * ub); break;
    case O_DIV:
    case O_MOD:
      if (b == 0) {
        msg_once(743);
        return nullptr;
      }
      if (uns) {
        res = static_cast<int64_t>(op == O_DIV ? uval(l) / uval(r) : uval(l) % uval(r));
      } else if (a == std::numeric_limits<int64_t>::min() && b == -1) {
        res = op == O_DIV ? a : 0;
      } else {
        res = op == O_DIV ? a / b : a % b;
      }
      break;
    case O_LSH:
      res = b < 0 || b >= 64 ? 0 : static_cast<int64_t>(ua << b);
      break;
    case O_RSH:
      // An unsigned operand shifts in zeros whatever the node's own class:
      // the value is the operand's, cut to its width.
      if (uns) res = b < 0 || b >= 64 ? 0 : static_cast<int64_t>(uval(l) >> b);
      else res = b < 0 || b >= 64 ? (a < 0 ? -1 : 0) : (a >> b);
      break;
    default: return nullptr;
  }
  if (isRelational(op)) noteConstCompare(cg, node);
  TreeNode *c = l;
  node->t_left = nullptr;
  if (r) {
    if (r->t_flag & F_COMPILER) c->t_flag |= F_COMPILER;
    free_tree(cg, r);
  }
  node->t_right = nullptr;
  if (op == O_NEG) c->t_flag |= F_COMPILER;
  c->t_val = res;
  if (tree_is_ptr(node) && r && tree_is_ptr(r)) c->t_type = r->t_type;
  else if (tree_is_ptr(node) && tree_is_ptr(l)) c->t_type = l->t_type;
  else const_truncate(cg, node->t_type, c);
  free_node(cg, node);
  return c;
}

// A tree of constants and the operators of C's constant expressions only.
bool onlyConstants(const TreeNode *t, uint32_t depth = 0) {
  if (!t || depth > 64) return false;
  if (t->t_op == O_CONST) return true;
  if (t->t_op == O_TYPE) return true;
  if (has(t, P_SIDEFX) || t->t_op == O_CALL || t->t_op == O_ID || t->t_op == O_STAR || !t->t_args.empty()) return false;
  if (isLeaf(t)) return false;
  if (!onlyConstants(t->t_left, depth + 1)) return false;
  return !isBinary(t) || onlyConstants(t->t_right, depth + 1);
}

TreeNode *foldVisit(CodeGen &cg, void *, TreeNode *n, WalkFlags) { return foldNode(cg, n); }

// ---- the rewrite driver's prepass --------------------------------------------------------

TreeNode *prepassVisit(CodeGen &cg, void *, TreeNode *n, WalkFlags) {
  // A shift count wider than a byte becomes a byte of its class.
  if (has(n, P_SHIFTOP) && n->t_right && tree_size(n->t_right) > 1) {
    TypeRecord *t = typeBasic(cg, 1, tree_arith(n->t_right) == ARITH_UNSIGNED ? ARITH_UNSIGNED : ARITH_SIGNED);
    if (t) n->t_right = tree_convert(cg, n->t_right, t);
  }
  // a - b becomes a + -b (not between two pointers).
  if (n->t_op == O_MINUS && !tree_is_ptr(n->t_right)) {
    if (TreeNode *k = skip_conv(n->t_right); isConst(k)) k->t_flag |= F_COMPILER;
    if (tree_is_ptr(n) && tree_size(n->t_right) < tree_size(n)) {
      TypeRecord *t = typeBasic(cg, tree_size(n), tree_arith(n->t_right) == ARITH_SIGNED ? ARITH_SIGNED : ARITH_UNSIGNED);
      if (t) n->t_right = tree_convert(cg, n->t_right, t);
    }
    n->t_right = make_node(cg, O_NEG, n->t_right);
    n->t_op = O_PLUS;
    fixHeight(n);
  }
  if (n->t_op == O_NEG) {
    TreeNode *x = n->t_left;
    if (x->t_op == O_FCONST) {  // -(c) of a floating constant is the negated constant
      x->t_fval = -x->t_fval;
      return takeLeft(cg, n);
    }
    if (x->t_op == O_NEG) {  // --x is x
      n->t_left = takeLeft(cg, x);
      return takeLeft(cg, n);
    }
    if (tree_arith(x) == ARITH_BIT) return takeLeft(cg, n);  // -b of a truth value is b
  }
  // x ^= 0 is x.
  if (n->t_op == O_ASXOR && n->t_left->t_op == O_ID && tree_is_zero(n->t_right)) return takeLeft(cg, n);
  // Bit-field and/or/xor assignments cut their constant to the field.
  if ((n->t_op == O_ASAND || n->t_op == O_ASOR || n->t_op == O_ASXOR) && n->t_left->t_op == O_BITFIELD &&
      isConst(n->t_right)) {
    const uint64_t m = tree_value_mask(cg, n->t_left);
    if (static_cast<uint64_t>(n->t_right->t_val) & ~m) {
      n->t_right->t_val = static_cast<int64_t>(static_cast<uint64_t>(n->t_right->t_val) & m);
      if (cg.opt.warnLevel < 0) setPending(cg, 767);
      cg.treeChanged = true;
    }
  }
  // x &= x and x |= x are x; x ^= x is x = 0.
  if ((n->t_op == O_ASAND || n->t_op == O_ASOR || n->t_op == O_ASXOR) && n->t_left->t_op == O_ID &&
      tree_equal(n->t_left, n->t_right)) {
    if (n->t_op != O_ASXOR) return takeLeft(cg, n);
    free_tree(cg, n->t_right);
    n->t_right = const_of_type(cg, 0, n->t_left->t_type);
    n->t_op = O_ASSIGN;
    cg.treeChanged = true;
  }
  return n;
}

TreeNode *rewriteVisit(CodeGen &cg, void *, TreeNode *n, WalkFlags) { return rewrite_node(cg, n); }

// ---- the lowering walk ------------------------------------------------------------------------

struct CallLowering {
  std::vector<TreeNode *> pre;  // statements that precede the call
  TreeNode *args = nullptr;     // the CALLARGS node
  SymbolRecord *callee = nullptr;
  TypeRecord *ftype = nullptr;
  uint32_t placed = 0;
  uint32_t bytes = 0;  // argument bytes placed in the parameter area
  bool direct = false;  // a call of a named function (not through a pointer)
};

// The symbol that names a compiled-stack function's parameter area in
// code: its first parameter, which starts the area and is placed (space,
// bank) with it; the area symbol itself for a function without one.
SymbolRecord *areaAnchor(CodeGen &cg, SymbolRecord *f) {
  if (!f->s_paramlist.empty() && f->s_paramlist[0]) return f->s_paramlist[0];
  return funcParamAreaSym(cg, f);
}

// The variable arguments of a compiled-stack function follow its fixed
// parameters in its parameter area: `=` (*(&area + offset), a).
TreeNode *areaArg(CodeGen &cg, CallLowering &cl, TreeNode *a) {
  SymbolRecord *area = areaAnchor(cg, cl.callee);
  if (cl.bytes < vararg_base(cg, cl.callee)) cl.bytes = vararg_base(cg, cl.callee);
  const TypeRecord *ut = typeUnqual(a->t_type);
  if (a->t_op == O_STRING || (ut && (ut->t_item == T_PTR || ut->t_item == T_ARRAY))) {
    // A pointer (a string, an array) travels at the one size the callee
    // reads it back with.
    TypeRecord *elem = a->t_op != O_STRING && ut ? ut->t_next : cg.basicTypes["uc"];
    TypeRecord *t = typeDerive(cg, elem, T_PTR);
    t->t_size = vararg_ptrSize(cg, cl.callee);
    a = make_node(cg, O_CONV, a, new_type_node(cg, t));
    a->t_type = t;
  }
  // A floating constant travels as a double of the device's size, the size
  // va_arg(ap, double) reads back (a constant is typed by the format of
  // 32-bit doubles, also beside 24-bit ones).
  if (a->t_op == O_FCONST)
    if (TypeRecord *d = cg.basicTypes["d"]; d && typeSizeof(d) != tree_size(a)) a->t_type = d;
  TypeRecord *at = a->t_type;
  TreeNode *addr = make_node(cg, O_ADDR, new_id_node(cg, area));
  addr->t_type = typeDerive(cg, at, T_PTR);
  addr->t_type->t_size = vararg_addrSize(cg, cl.callee);
  TreeNode *sum = make_node(cg, O_PLUS, addr, new_const(cg, cl.bytes, cg.basicTypes["ux"]));
  sum->t_type = addr->t_type;
  TreeNode *dest = make_node(cg, O_STAR, sum);
  dest->t_type = at;
  cl.bytes += tree_size(a);
  // The whole-program pass sized the area for every call (vararg_bytes).
  DB_CHECK_TEXT(cl.bytes <= cl.callee->s_parsize, "variable arguments fit the parameter area");
  TreeNode *home = make_node(cg, O_ASSIGN, dest, a);
  home->t_type = at;
  return home;
}

bool builtinNamed(const SymbolRecord *s, const char *name) {
  // The name as written (__va_arg) or as the intermediate code spells it.
  if (!s || s->s_func || !s->s_basename) return false;
  const char *b = s->s_basename;
  return std::strcmp(b, name) == 0 || (b[0] == '_' && std::strcmp(b + 1, name) == 0);
}

// va_start: the address of the first variable argument of the function
// being lowered, in its parameter area.
TreeNode *lowerVaStart(CodeGen &cg, TreeNode *n) {
  SymbolRecord *f = cg.rw.func;
  if (!f) return n;
  f->s_vastart = 1;
  SymbolRecord *area = areaAnchor(cg, f);
  TreeNode *addr = make_node(cg, O_ADDR, new_id_node(cg, area));
  addr->t_type = typeDerive(cg, cg.basicTypes["uc"], T_PTR);
  addr->t_type->t_size = vararg_addrSize(cg, f);
  TreeNode *sum = make_node(cg, O_PLUS, addr, new_const(cg, vararg_base(cg, f), cg.basicTypes["ux"]));
  sum->t_type = addr->t_type;
  free_tree(cg, n);
  return sum;
}

// va_arg: the argument pointer stepped past one argument of the type of
// the second operand; the value is the pointer before the step.
TreeNode *lowerVaArg(CodeGen &cg, TreeNode *n) {
  std::vector<TreeNode *> ops;
  std::vector<TreeNode *> work{n->t_right};
  while (!work.empty() && ops.size() < 3) {
    TreeNode *t = work.back();
    work.pop_back();
    if (!t || t->t_op == O_EMPTY) continue;
    if (t->t_op == O_COMMA) {
      work.push_back(t->t_right);
      work.push_back(t->t_left);
    } else if (t->t_op == O_ARGRV || (t->t_op >= O_PAREN1 && t->t_op <= O_PAREN4)) {
      work.push_back(t->t_left);
    } else {
      ops.push_back(t);
    }
  }
  if (ops.size() != 2) return n;
  TreeNode *p = ops[0];
  while (isConv(p) && p->t_left && tree_is_ptr(p->t_left)) p = p->t_left;
  DB_CHECK_TEXT(tree_is_ptr(p), "IS_PTR(r->t_type)");
  if (!tree_is_ptr(p)) return n;
  SymbolRecord *f = cg.rw.func;
  const uint32_t size = tree_is_ptr(ops[1]) && f ? vararg_ptrSize(cg, f) : tree_size(ops[1]);
  TreeNode *pc = copy_tree(cg, p);
  TreeNode *step = make_node(cg, (f && (f->s_track & TR_STACKED)) ? O_ASSUB : O_INC, pc,
                             new_const(cg, size, cg.basicTypes["x"]));
  // Stepped as a byte pointer of the same size (not as void *).
  step->t_type = typeDerive(cg, cg.basicTypes["uc"], T_PTR);
  step->t_type->t_size = tree_size(pc);
  free_tree(cg, n);
  return step;
}

// The runtime's floating helpers (___ftadd, ___fltol, ___awtoft ...) take
// and return floating values as their bit patterns, in integers of the
// same size: such an argument is stored as it is, not converted by value.
bool floatBitsArg(const SymbolRecord *callee, const TreeNode *a, const TypeRecord *param) {
  if (!callee || !text_hasPrefix(symCallName(callee), "___") || !isFloat(a) || !param) return false;
  const uint8_t c = typeArith(param);
  return (c == ARITH_SIGNED || c == ARITH_UNSIGNED) && typeSizeof(param) == tree_size(a);
}

// The floating type of `size` bytes (float, double or long double), or null.
TypeRecord *floatTypeOfSize(CodeGen &cg, uint32_t size) {
  for (const char *name : {"f", "d", "D"}) {
    auto it = cg.basicTypes.find(name);
    if (it != cg.basicTypes.end() && it->second && typeArith(it->second) == ARITH_FLOAT &&
        typeSizeof(it->second) == size)
      return it->second;
  }
  return nullptr;
}

void addCallArg(CodeGen &cg, CallLowering &cl, TreeNode *a) {
  TreeNode *home = nullptr;
  const uint32_t k = cl.placed++;
  if (cl.callee && k < cl.callee->s_paramlist.size() && cl.callee->s_paramlist[k] &&
      !(cl.callee->s_track & TR_STACKED)) {
    SymbolRecord *p = cl.callee->s_paramlist[k];
    TreeNode *dest = nullptr;
    // A parameter the target passes in a register is loaded into it, last
    // of the arguments, once the program's frames are being laid out.
    const uint32_t reg = cg.phase >= 3 && !cg.opt.firstRun ? mach_paramInW(cg, p, k) : 0;
    if (reg) {
      dest = new_node(cg, O_REG);
      dest->t_val = reg;
      dest->t_type = p->s_type;
    } else {
      dest = new_id_node(cg, p);
    }
    // A floating constant of another size than the helper's operand (a
    // double constant, typed as a 32-bit double, beside 24-bit floats) is
    // taken to the floating type of the operand's size first, so that it
    // is stored as that format's bits, not converted by value to the
    // integer that carries them.
    if (a->t_op == O_FCONST && !floatBitsArg(cl.callee, a, p->s_type))
      if (TypeRecord *ft = floatTypeOfSize(cg, typeSizeof(p->s_type))) {
        TypeRecord *was = a->t_type;
        a->t_type = ft;
        if (!floatBitsArg(cl.callee, a, p->s_type)) a->t_type = was;
      }
    home = make_node(cg, O_ASSIGN, dest, floatBitsArg(cl.callee, a, p->s_type) ? a : tree_convert(cg, a, p->s_type));
    cl.bytes += typeSizeof(p->s_type);
  } else if (cl.direct && cl.callee && !(cl.callee->s_track & TR_STACKED) && cl.ftype &&
             (cl.ftype->t_flags & TF_VARIADIC) && k >= cl.callee->s_paramlist.size()) {
    home = areaArg(cg, cl, a);
  } else if (cl.ftype && k < cl.ftype->t_params.size() && cl.ftype->t_params[k]) {
    home = make_node(cg, O_PUSH, tree_convert(cg, a, cl.ftype->t_params[k]));
  } else {
    home = make_node(cg, O_PUSH, a);
  }
  cl.args->t_args.insert(cl.args->t_args.begin(), home);
}

void flattenArgs(CodeGen &cg, CallLowering &cl, TreeNode *t, uint32_t depth) {
  if (!t || depth > 4000) return;
  switch (t->t_op) {
    case O_COMMA: {
      TreeNode *l = t->t_left, *r = t->t_right;
      t->t_left = t->t_right = nullptr;
      free_node(cg, t);
      flattenArgs(cg, cl, l, depth + 1);
      flattenArgs(cg, cl, r, depth + 1);
      return;
    }
    case O_SEMI: {
      TreeNode *l = t->t_left, *r = t->t_right;
      t->t_left = t->t_right = nullptr;
      free_node(cg, t);
      cl.pre.push_back(l);
      flattenArgs(cg, cl, r, depth + 1);
      return;
    }
    case O_EMPTY: free_node(cg, t); return;
    default:
      if (t->t_op == O_ARGRV || (t->t_op >= O_PAREN1 && t->t_op <= O_PAREN4)) {
        TreeNode *l = t->t_left;
        t->t_left = nullptr;
        free_node(cg, t);
        flattenArgs(cg, cl, l, depth + 1);
        return;
      }
      addCallArg(cg, cl, t);
  }
}

TreeNode *lowerCall(CodeGen &cg, TreeNode *n) {
  if (n->t_right && n->t_right->t_op == O_CALLARGS) return n;
  TreeNode *f = n->t_left;
  CallLowering cl;
  TypeRecord *ft = typeUnqual(f->t_type);
  if (ft && ft->t_item == T_PTR) ft = typeUnqual(ft->t_next);
  DB_CHECK_TEXT(ft && ft->t_item == T_FTN, "IS_FTN(l->t_type)");
  cl.ftype = ft && ft->t_item == T_FTN ? ft : nullptr;
  if (f->t_op == O_ID && f->t_sym) {
    cl.callee = f->t_sym;
    cl.direct = true;
    f->t_sym->s_track |= 0x20000000u;
    if (!n->t_funptr) n->t_funptr = f->t_sym;
  } else if (f->t_op == O_STAR && cg.pointGraphComplete) {
    // A call through a pointer of a compiled-stack program: the functions
    // the pointer may reach share one parameter area, so the arguments go
    // to the parameters of the first of them.
    SymbolRecord *t = callTarget(cg, n);
    if (t && typeIsFunction(t->s_type) && !(t->s_flags & 0x400)) {
      if (!t->s_paramlist.empty()) cl.callee = t;
      // The call's value is read from the same area.
      if (!n->t_funptr) n->t_funptr = t;
    }
  }
  TreeNode *argTree = n->t_right;
  cl.args = make_node(cg, O_CALLARGS, new_node(cg, O_EMPTY));
  cl.args->t_left->t_type = cg.tyVoid;
  cl.args->t_funptr = n->t_funptr;
  if (n->t_flag & TN_NOPROTO) cl.args->t_flag |= TN_NOPROTO;
  n->t_right = cl.args;
  flattenArgs(cg, cl, argTree, 0);
  // A function defined with an old-style parameter list has no prototype
  // but has parameters: the arguments go to them.
  const bool hasList =
      (cl.ftype && (cl.ftype->t_nparams || !cl.ftype->t_params.empty() || (cl.ftype->t_flags & TF_VARIADIC))) ||
      (cl.callee && !cl.callee->s_paramlist.empty());
  const bool absolute = cl.callee && (cl.callee->s_flags & 0x100000);
  if (!hasList && !absolute && cl.placed && !(n->t_flag & TN_NOPROTO) && cl.ftype && (cl.ftype->t_flags & TF_COUNTED))
    msg(1464, f->t_op == O_ID && cl.callee ? symSrcName(cl.callee) : "INDIRECT");
  // A reentrant variadic callee returning a wide value on the stack may
  // need room beyond its arguments: the target says how many bytes.
  if (const uint32_t extra = call_retvExtra(cg, n)) {
    TreeNode *sp = new_node(cg, O_PUSHSP);
    sp->t_val = extra;
    sp->t_type = cg.tyVoid;
    cl.args->t_args.insert(cl.args->t_args.begin(), sp);
  }
  fixHeight(n);
  TreeNode *result = n;
  for (auto it = cl.pre.rbegin(); it != cl.pre.rend(); ++it) result = make_node(cg, O_SEMI, *it, result);
  return result;
}

bool isVaArgCall(const TreeNode *t) {
  return t && t->t_op == O_CALL && t->t_left && t->t_left->t_op == O_ID && builtinNamed(t->t_left->t_sym, "__va_arg");
}

TreeNode *varargsVisit(CodeGen &cg, void *, TreeNode *n, WalkFlags) {
  // *(T *)va_arg(ap, T): T read where ap points, ap stepped past it.  A
  // pointer T is read at the size its callers store it with.
  if (n->t_op == O_STAR && n->t_left) {
    TreeNode *conv = isConv(n->t_left) ? n->t_left : nullptr;
    TreeNode *call = conv ? conv->t_left : n->t_left;
    if (isVaArgCall(call)) {
      TreeNode *step = lowerVaArg(cg, call);
      if (step == call) return n;
      if (conv) {
        conv->t_left = nullptr;
        free_tree(cg, conv);
      }
      TypeRecord *const asked = n->t_type;
      TypeRecord *vt = n->t_type;
      if (tree_is_ptr(n) && cg.rw.func) {
        vt = typeDerive(cg, typeUnqual(n->t_type)->t_next, T_PTR);
        vt->t_size = vararg_ptrSize(cg, cg.rw.func);
      }
      const uint32_t psize = tree_size(step);
      step->t_type = typeDerive(cg, vt, T_PTR);
      step->t_type->t_size = psize;
      n->t_left = step;
      n->t_type = vt;
      fixHeight(n);
      // The pointer read at the size the callers stored it with becomes
      // one of the size the program asked for (va_arg's type, sized by
      // what it may reach): widened or cut by its class, never read past
      // the argument.
      if (vt != asked && typeSizeof(vt) != typeSizeof(asked)) {
        TreeNode *c = make_node(cg, O_CONV, n, new_type_node(cg, asked));
        c->t_type = asked;
        return c;
      }
      return n;
    }
  }
  if (n->t_op != O_CALL || !n->t_left || n->t_left->t_op != O_ID) return n;
  if (builtinNamed(n->t_left->t_sym, "__va_start")) return lowerVaStart(cg, n);
  if (builtinNamed(n->t_left->t_sym, "__va_arg")) return lowerVaArg(cg, n);
  return n;
}

TreeNode *lowerVisit(CodeGen &cg, void *, TreeNode *n, WalkFlags) {
  // A same-size conversion below a truncatable operator is dropped.
  if (has(n, P_TRUNCOK)) {
    for (int side = 0; side < (isBinary(n) ? 2 : 1); ++side) {
      TreeNode *&o = side ? n->t_right : n->t_left;
      if (!isConv(o) || !o->t_left) continue;
      if (tree_size(o) != tree_size(o->t_left) || tree_arith(o) >= ARITH_FLOAT || tree_arith(o->t_left) >= ARITH_FLOAT)
        continue;
      if (tree_arith(o) == ARITH_NONE && !tree_is_ptr(o)) continue;
      if (tree_arith(o->t_left) == ARITH_NONE && !tree_is_ptr(o->t_left)) continue;
      if (tree_is_ptr(o) && tree_is_ptr(o->t_left) && !ptrCompatible(o->t_type, o->t_left->t_type)) continue;
      o = dropConv(cg, o);
    }
  }
  switch (n->t_op) {
    case O_SIZEOF: {
      TreeNode *x = n->t_left;
      const TreeNode *arr = x->t_op == O_STAR && x->t_left && x->t_left->t_op == O_ADDR ? x->t_left->t_left : nullptr;
      const TypeRecord *at = arr && arr->t_op == O_ID && arr->t_sym ? typeUnqual(arr->t_sym->s_type) : nullptr;
      const TypeRecord *elem = at && at->t_item == T_ARRAY && at->t_next ? typeUnqual(at->t_next) : nullptr;
      // A structure's size is settled with the sizes of its pointers.
      const bool aggregate = elem && elem->t_item == T_STRUCT;
      if ((tree_is_ptr(x) || aggregate) && !cg.pointGraphComplete) return n;
      uint32_t size = tree_size(x);
      if (aggregate) size = typeSizeof(at->t_next);
      // The parser scales an index into an array of pointers by the size
      // of an access to the array's first element, which is the size its
      // elements have now that the pointers are sized (the access node is
      // typed as it was read).
      if (elem && elem->t_item == T_PTR) size = typeSizeof(at->t_next);
      if (size == 0) msg_once(761);
      TreeNode *c = new_const(cg, size, n->t_type);
      free_tree(cg, n);
      return c;
    }
    case O_ADDR:
      if (n->t_left->t_op == O_ID && n->t_left->t_sym && typeIsFunction(n->t_left->t_sym->s_type))
        n->t_left->t_sym->s_track |= 0x100;
      if (n->t_left->t_op == O_STAR) {
        TreeNode *star = n->t_left;
        TreeNode *p = star->t_left;
        star->t_left = nullptr;
        free_node(cg, star);
        p->t_type = n->t_type;
        n->t_left = nullptr;
        free_node(cg, n);
        return p;
      }
      return n;
    case O_STAR: {
      TreeNode *a = n->t_left;
      if (a->t_op != O_ADDR) return n;
      TreeNode *x = a->t_left;
      if ((x->t_op == O_ID || x->t_op == O_STAR) && readable_at_size(x, tree_size(n))) {
        a->t_left = nullptr;
        free_node(cg, a);
        x->t_type = n->t_type;
        n->t_left = nullptr;
        free_node(cg, n);
        return x;
      }
      return n;
    }
    case O_MEMBER: {
      TreeNode *s = n->t_left;
      TypeRecord *st = typeUnqual(s->t_type);
      if (st && st->t_item == T_ENUM && s->t_op == O_TYPE && isConst(n->t_right)) {
        // An enumerator named through its enum: its value, typed as the enum.
        const int64_t idx = n->t_right->t_val;
        if (idx < 0 || static_cast<size_t>(idx) >= st->t_members.size()) return n;
        const SymbolRecord *m = st->t_members[static_cast<size_t>(idx)];
        const int64_t v = st->t_arith == ARITH_SIGNED ? static_cast<int16_t>(m->s_address & 0xFFFF)
                                                      : static_cast<int64_t>(m->s_address & 0xFFFF);
        TreeNode *c = new_const(cg, v, s->t_type);
        free_tree(cg, n);
        return c;
      }
      if (!st || st->t_item != T_STRUCT || !isConst(n->t_right)) return n;
      const int64_t idx = n->t_right->t_val;
      if (idx < 0 || static_cast<size_t>(idx) >= st->t_members.size()) return n;
      SymbolRecord *m = st->t_members[static_cast<size_t>(idx)];
      TreeNode *addr = make_node(cg, O_ADDR, s);
      addr->t_type = typeDerive(cg, typeQualify(cg, m->s_type, typeQuals(s->t_type)), T_PTR);
      // A structure reached through a pointer: the member's address is
      // that pointer plus the offset, so it keeps the pointer's size (a
      // pointer made after the pointers were sized starts at one byte,
      // which would drop the page of a table in program memory or the
      // bank of a structure in RAM).
      if (s->t_op == O_STAR && s->t_left && tree_is_ptr(s->t_left))
        addr->t_type->t_size = std::max<uint32_t>(addr->t_type->t_size, tree_size(s->t_left));
      else if (s->t_op == O_ID)
        addr->t_type->t_size = std::max(addr->t_type->t_size, pointAddrSize(cg, s->t_sym));
      TypeRecord *ux = cg.basicTypes["ux"];
      TreeNode *sum = make_node(cg, O_PLUS, addr, new_const(cg, m->s_offset, ux));
      TreeNode *star = make_node(cg, O_STAR, sum);
      star->t_type = typeQualify(cg, m->s_type, typeQuals(s->t_type));
      n->t_left = nullptr;
      free_tree(cg, n->t_right);
      n->t_right = nullptr;
      free_node(cg, n);
      if (m->s_isbitfld) {
        TreeNode *bf = make_node(cg, O_BITFIELD, star);
        bf->t_sym = m;
        bf->t_type = star->t_type;
        return bf;
      }
      return star;
    }
    case O_CONV: return lower_conv(cg, n);
    case O_CALL: return lowerCall(cg, n);
    default:
      // A node typed as the structure of a member access it was built over
      // takes the member's type once the access is lowered.
      if ((props(n->t_op) & DOPTYPE) == DT_LEFT && (isUnary(n) || isBinary(n)) && n->t_left &&
          n->t_op != O_SEMI && n->t_op != O_QUEST && n->t_op != O_COLON && typeUnqual(n->t_type) &&
          typeUnqual(n->t_type)->t_item == T_STRUCT && !type_same(n->t_type, n->t_left->t_type))
        n->t_type = n->t_left->t_type;
      return n;
  }
}

TreeNode *markAssignedCall(CodeGen &, void *, TreeNode *n, WalkFlags) {
  if (n->t_op == O_CALLASSIGN && n->t_right && n->t_right->t_op == O_CALL) n->t_right->t_flag |= F_ASSIGNEDCALL;
  return n;
}

void setPositionFrom(CodeGen &cg, const TreeNode *t) {
  if (!t || !t->t_file) return;
  cg.rd.srcFile = t->t_file;
  cg.rd.srcLine = t->t_line;
  msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
}

}  // namespace

namespace rw {

TreeNode *foldNode(CodeGen &cg, TreeNode *n) {
  if (n->t_op == O_CONV) {
    if (!tree_is_ptr(n) && !tree_is_ptr(n->t_left)) return lower_conv(cg, n);
    return n;
  }
  // a + -b is a - b; -a + b is b - a.
  if (n->t_op == O_PLUS && n->t_right->t_op == O_NEG && !isConst(n->t_right->t_left)) {
    n->t_right = takeLeft(cg, n->t_right);
    n->t_op = O_MINUS;
    fixHeight(n);
  } else if (n->t_op == O_PLUS && n->t_left->t_op == O_NEG && !isConst(n->t_left->t_left)) {
    TreeNode *a = takeLeft(cg, n->t_left);
    n->t_left = n->t_right;
    n->t_right = a;
    n->t_op = O_MINUS;
    fixHeight(n);
  }
  // x == 0 where x can only be a fixed address or a constant.
  if (cg.opt.warnLevel < 0 && (n->t_op == O_EQ || n->t_op == O_NE) && !(n->t_left->t_flag & F_COMPILER) &&
      !(n->t_right->t_flag & F_UNINIT) && tree_is_zero(n->t_right)) {
    const TreeNode *x = n->t_left;
    for (uint32_t i = 0; x && i < 4000; ++i) {
      if (x->t_op == O_SEMI || x->t_op == O_ASSIGN || x->t_op == O_SEMICALL) x = x->t_right;
      else if (x->t_op == O_PLUS && isConst(x->t_right)) x = x->t_left;
      else break;
    }
    if (x && ((x->t_op == O_ADDR && x->t_left->t_op == O_ID) || isConst(x))) setPending(cg, 768);
  }
  const bool unary = isUnary(n), binary = isBinary(n);
  if (!unary && !binary) return n;
  auto isK = [](const TreeNode *t) { return t && (t->t_op == O_CONST || t->t_op == O_FCONST); };
  if (!isK(n->t_left) || (binary && !isK(n->t_right))) return n;
  if (n->t_op == O_CONV || n->t_op == O_STAR || n->t_op == O_ADDR) return n;
  TreeNode *r = evaluate(cg, n);
  return r ? r : n;
}

}  // namespace rw

TreeNode *lower_conv(CodeGen &cg, TreeNode *n) {
  TreeNode *e = n->t_left;
  TypeRecord *T = n->t_right ? n->t_right->t_type : n->t_type;
  const uint8_t tcls = typeArith(T);
  const uint32_t tsize = typeSizeof(T);
  auto finish = [&](TreeNode *r) {
    n->t_left = nullptr;
    free_tree(cg, n->t_right);
    n->t_right = nullptr;
    free_node(cg, n);
    return r;
  };
  // 1. A constant converted to a floating type.
  if (tcls == ARITH_FLOAT && e->t_op == O_CONST) {
    const bool u = tree_arith(e) == ARITH_UNSIGNED && tree_size(e) == 8;
    e->t_fval = u ? static_cast<double>(static_cast<uint64_t>(e->t_val)) : static_cast<double>(e->t_val);
    e->t_op = O_FCONST;
    e->t_val = 0;
    e->t_type = T;
    e->t_height = 1;
    return finish(e);
  }
  // 2. A constant converted to the bit or a boolean type.
  if (e->t_op == O_CONST && type_is_bit(T)) {
    e->t_val &= 1;
    e->t_type = T;
    return finish(e);
  }
  if (e->t_op == O_CONST && type_is_bool(T)) {
    e->t_val = e->t_val != 0;
    e->t_type = T;
    return finish(e);
  }
  // 3. A floating constant converted.
  if (e->t_op == O_FCONST) {
    if (tcls != ARITH_FLOAT) {
      const double v = e->t_fval;
      int64_t iv = 0;
      if (tcls == ARITH_BIT) iv = v != 0.0;
      else if (std::isnan(v)) iv = 0;
      else if (v >= 9.2e18) iv = std::numeric_limits<int64_t>::max();
      else if (v <= -9.2e18) iv = std::numeric_limits<int64_t>::min();
      else iv = static_cast<int64_t>(v);
      e->t_op = O_CONST;
      e->t_val = iv;
      e->t_fval = 0;
      e->t_type = T;
      if (tcls != ARITH_BIT) const_truncate(cg, T, e);
    } else {
      e->t_type = T;
    }
    return finish(e);
  }
  // 4. An integer constant cut to an integer type.
  if (e->t_op == O_CONST && (tcls == ARITH_SIGNED || tcls == ARITH_UNSIGNED)) {
    const_truncate(cg, T, e);
    return finish(e);
  }
  // 5. A conditional whose arms read at the type's size takes the conversion into its arms.
  if (e->t_op == O_QUEST && e->t_right && e->t_right->t_op == O_COLON && readable_at_size(e->t_right->t_left, tsize) &&
      readable_at_size(e->t_right->t_right, tsize) && tcls != ARITH_FLOAT && tree_arith(e) != ARITH_FLOAT && tsize)
    return pushIntoArms(cg, n, e, T);
  // 6. An object readable at the type's size is read at that size.
  const bool bitfieldTooWide = e->t_op == O_BITFIELD && e->t_sym && e->t_sym->s_bitwidth > tsize * 8;
  if (tsize && !bitfieldTooWide && (readable_at_size(e, tsize) || (e->t_op == O_REG && tree_size(e) == tsize)) &&
      tcls != ARITH_FLOAT && tree_arith(e) != ARITH_FLOAT && !type_is_bool(T) && !type_is_bit(T) &&
      tree_arith(e) != ARITH_BIT && (tcls != ARITH_NONE || (typeUnqual(T) && typeUnqual(T)->t_item == T_PTR)) &&
      e->t_op != O_CONST && e->t_op != O_SIZEOF && e->t_op != O_ANDAND && e->t_op != O_OROR) {
    if (tsize < tree_size(e)) warnNarrowing(cg, e);
    e->t_type = typeQualify(cg, T, typeQuals(e->t_type));
    return finish(e);
  }
  TypeRecord *et = typeUnqual(e->t_type);
  if (!type_same(typeUnqual(T), et)) {
    const bool tptr = typeUnqual(T) && typeUnqual(T)->t_item == T_PTR;
    // 7. Same size and class, or compatible pointers: the conversion goes.
    if ((!tptr && !tree_is_ptr(e) && tsize == tree_size(e) && tcls == tree_arith(e) && tcls != ARITH_NONE) ||
        (tptr && tree_is_ptr(e) && ptrCompatible(T, e->t_type)))
      return finish(e);
    const bool anyFloat = tcls == ARITH_FLOAT || tree_arith(e) == ARITH_FLOAT;
    // (T)(x << s) -> (T)x << s, while the count stays below T's width.
    const bool countFits = isConst(e->t_right) && e->t_right->t_val >= 0 &&
                           e->t_right->t_val < 8 * static_cast<int64_t>(tsize);
    if (e->t_op == O_LSH && countFits && tsize <= tree_size(e) && tcls != ARITH_FLOAT && tcls != ARITH_BIT && tsize) {
      e->t_left = make_node(cg, O_CONV, e->t_left, new_type_node(cg, T));
      e->t_type = T;
      fixHeight(e);
      return finish(e);
    }
    if (e->t_op == O_SEMI) {
      e->t_right = make_node(cg, O_CONV, e->t_right, new_type_node(cg, T));
      e->t_type = T;
      fixHeight(e);
      return finish(e);
    }
    if (isConv(e) && (tree_arith(e->t_left) == ARITH_UNSIGNED || tree_arith(e->t_left) == ARITH_BIT) &&
        tree_size(e->t_left) && tree_size(e->t_left) < tree_size(e) && !anyFloat && !tree_is_ptr(e) &&
        tree_arith(e->t_left) != ARITH_FLOAT && tcls != ARITH_BIT)
      return convertDirect(cg, n);
    if (tsize > tree_size(e) || anyFloat || type_is_bool(T) || tcls == ARITH_BIT || tsize == 0) return n;
    if (tsize < tree_size(e)) {
      if (!isBasicNamed(e->t_type, "ux") && !isBasicNamed(e->t_type, "x")) warnNarrowing(cg, e);
      if (isLeaf(e)) return n;
      if (tptr && tsize != typeSizeof(cg.basicTypes["x"])) return n;
      if (isConv(e)) {
        TreeNode *y = e->t_left;
        // A truth value (0 or 1) widened and cut again is the truth value.
        if ((tree_size(y) >= tsize && tree_arith(y) != ARITH_FLOAT) ||
            (tcls == tree_arith(e) && tcls == tree_arith(y)) || isRelational(y->t_op) ||
            y->t_op == O_NOT || y->t_op == O_ANDAND || y->t_op == O_OROR)
          return convertDirect(cg, n);
        return n;
      }
      if (e->t_op == O_QUEST && e->t_right && isConv(e->t_right->t_left) && isConv(e->t_right->t_right) &&
          tree_arith(e->t_right->t_left->t_left) != ARITH_FLOAT && tree_arith(e->t_right->t_right->t_left) != ARITH_FLOAT) {
        TreeNode *colon = e->t_right;
        colon->t_left = dropConv(cg, colon->t_left);
        colon->t_right = dropConv(cg, colon->t_right);
        return pushIntoArms(cg, n, e, T);
      }
      if (has(e, P_TRUNCOK) && !has(e, P_SIDEFX) && (isUnary(e) || isBinary(e)) &&
          !(isBinary(e) && tree_is_ptr(e->t_left) && tree_is_ptr(e->t_right) &&
            !ptrCompatible(e->t_left->t_type, e->t_right->t_type)) &&
          !(isBinary(e) && tree_size(e->t_right) < tsize)) {
        e->t_left = tree_convert(cg, e->t_left, T);
        if (isBinary(e) && !has(e, P_SHIFTOP) && !tree_is_ptr(e)) e->t_right = tree_convert(cg, e->t_right, T);
        e->t_type = T;
        fixHeight(e);
        cg.treeChanged = true;
        return finish(e);
      }
      return n;
    }
    return n;
  }
  // 8. The same type: the conversion goes.
  return finish(e);
}

bool readable_at_size(const TreeNode *t, uint32_t size) {
  for (uint32_t i = 0; t && t->t_op == O_SEMI && i < 4000; ++i) t = t->t_right;
  if (!t) return false;
  if (t->t_op == O_SIZEOF || t->t_op == O_ANDAND || t->t_op == O_OROR || t->t_op == O_CONST) return true;
  const TypeRecord *ty = t->t_type;
  while (ty && typeUnqual(const_cast<TypeRecord *>(ty)) && typeUnqual(const_cast<TypeRecord *>(ty))->t_item == T_ARRAY)
    ty = typeUnqual(const_cast<TypeRecord *>(ty))->t_next;
  if (typeSizeof(ty) < size) return false;
  switch (t->t_op) {
    case O_ADDR:
    case O_STAR:
    case O_ID:
    case O_BITFIELD: return true;
    case O_CALL: return tree_size(t) == size;
    default: return false;
  }
}

TreeNode *fold_tree(CodeGen &cg, TreeNode *tree) { return walk_tree(cg, WALK_POST, nullptr, tree, foldVisit); }

TreeNode *prepass_tree(CodeGen &cg, TreeNode *tree) { return fold_tree(cg, tree); }

TreeNode *optimise_tree(CodeGen &cg, TreeNode *tree) {
  if (!tree) return nullptr;
  tree = walk_tree(cg, WALK_POST, nullptr, tree, markAssignedCall, WalkFlags{false, false, false});
  tree = walk_tree(cg, WALK_POST, nullptr, tree, lowerVisit, WalkFlags{false, false, false});
  tree = walk_tree(cg, WALK_POST, nullptr, tree, foldVisit, WalkFlags{false, false, true});
  return rewrite_tree(cg, tree);
}

TreeNode *rw::lower_varargs(CodeGen &cg, TreeNode *tree) {
  return tree ? walk_tree(cg, WALK_PRE, nullptr, tree, varargsVisit) : nullptr;
}

TreeNode *rewrite_tree(CodeGen &cg, TreeNode *tree) {
  if (!tree) return nullptr;
  if (cg.rw.depth == 0) cg.rw.pending = 0;
  ++cg.rw.depth;
  const char *note = tree->t_note;
  tree->t_note = nullptr;
  tree = walk_tree(cg, WALK_POST, nullptr, tree, prepassVisit);
  for (int pass = 0; pass < kRewritePasses; ++pass) {
    setPositionFrom(cg, tree);
    cg.treeChanged = false;
    tree = walk_tree(cg, WALK_POST, nullptr, tree, rewriteVisit);
    if (!cg.treeChanged) break;
  }
  if (cg.rw.depth == 1 && cg.rw.pending && !libraryCode(cg)) {
    msg_once(cg.rw.pending);
    cg.rw.pending = 0;
  }
  // A branch on constants only, such as 7 == 0 left by the lowering of a
  // conditional: folded, then dropped or a jump.
  if (tree->t_op == O_CBRANCH && !isLeaf(tree->t_left) && onlyConstants(tree->t_left))
    tree->t_left = fold_tree(cg, tree->t_left);
  // A branch on a constant: dropped, or a jump.
  if (tree->t_op == O_CBRANCH && isConst(tree->t_left)) {
    if (!(tree->t_left->t_flag & F_COMPILER) && !libraryCode(cg)) msg_once(757);
    if (tree->t_left->t_val == 0) {
      tree = takeLeft(cg, tree);
    } else {
      free_tree(cg, tree->t_left);
      tree->t_left = tree->t_right;
      tree->t_right = nullptr;
      tree->t_op = O_GOTO;
      tree->t_type = cg.tyVoid;
      fixHeight(tree);
    }
  }
  // All ones into a bit-field is an or; zero an and.
  if (tree->t_op == O_ASSIGN && tree->t_left->t_op == O_BITFIELD && isConst(tree->t_right) && tree->t_left->t_sym) {
    const uint32_t w = tree->t_left->t_sym->s_bitwidth;
    const uint64_t ones = w >= word_bits(cg) || w >= 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1;
    const uint64_t v = static_cast<uint64_t>(tree->t_right->t_val);
    if (v != 0 && (w >= 64 ? v == ones : (v & ones) == ones && (v & ~ones) == 0)) tree->t_op = O_ASOR;
    else if (v == 0) tree->t_op = O_ASAND;
  }
  tree->t_note = note;
  --cg.rw.depth;
  return tree;
}

TreeNode *order_commutative(CodeGen &cg, TreeNode *n) {
  for (int round = 0; round < 64; ++round) {
    TreeNode *l = n->t_left, *r = n->t_right;
    if (tree_size(l) == tree_size(r) && !tree_is_ptr(l) &&
        (tree_is_ptr(r) || mach_operandRank(cg, l) < mach_operandRank(cg, r))) {
      n->t_left = r;
      n->t_right = l;
      cg.treeChanged = true;
    }
    if (isFloat(n) || !has(n, P_ASSOC) || n->t_left->t_op != n->t_op) return n;
    TreeNode *inner = n->t_left;
    TreeNode *a = inner->t_left, *b = inner->t_right, *c = n->t_right;
    if (tree_is_const(b) && tree_is_const(c)) {
      // (a op b) op c with constants b and c: a op (b op c), folded.
      inner->t_left = b;
      inner->t_right = c;
      n->t_left = a;
      n->t_right = inner;
      if (tree_is_ptr(c)) n->t_type = c->t_type;
      else inner->t_type = b->t_type;
      fixHeight(inner);
      fixHeight(n);
      cg.treeChanged = true;
      return fold_tree(cg, n);
    }
    if (n->t_op == O_PLUS && tree_is_const(c) && a->t_op == O_ADDR) {
      inner->t_left = b;
      inner->t_right = tree_convert(cg, c, b->t_type);
      inner->t_type = b->t_type;
      n->t_left = a;
      n->t_right = inner;
      fixHeight(inner);
      fixHeight(n);
      cg.treeChanged = true;
      return n;
    }
    if (tree_is_const(inner)) return n;
    if (mach_operandRank(cg, c) > mach_operandRank(cg, b)) {
      inner->t_right = c;
      n->t_right = b;
      fixHeight(inner);
      fixHeight(n);
      cg.treeChanged = true;
      // The inner node is ordered again by the same steps.
      n->t_left = order_commutative(cg, inner);
      fixHeight(n);
    }
    return n;
  }
  return n;
}

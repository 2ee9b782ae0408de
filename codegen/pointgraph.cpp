// The whole-program pointer graph: one node per symbol that a pointer may
// hold or that holds a pointer, and assignment arcs "the nodes reached from
// the source by sdeg dereferences flow into the targets of the nodes
// reached from the destination by ddeg - 1 dereferences".  Statement trees
// and initialisers record arcs while the program is read; completion passes
// propagate targets until nothing changes; then data pointers lose their
// function targets, every pointer gets the size its targets need, and the
// calls through pointers find the functions they reach.
//
// Every walk here works on explicit sets and work lists, never by
// recursion over the graph, so a long chain of pointer assignments cannot
// exhaust the stack.
#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/stringcache.h"

bool PointNewestFirst::operator()(const PointRecord *a, const PointRecord *b) const { return a->serial > b->serial; }

namespace {

constexpr uint32_t kMaxDeref = 16;  // dereference depths beyond this are not followed

TypeRecord *skipArrays(TypeRecord *t) {
  for (size_t guard = 0; t && guard < 4096; ++guard) {
    TypeRecord *u = typeUnqual(t);
    if (!u || u->t_item != T_ARRAY) return t;
    t = u->t_next;
  }
  return t;
}

TypeRecord *skipArraysFuncs(TypeRecord *t) {
  for (size_t guard = 0; t && guard < 4096; ++guard) {
    TypeRecord *u = typeUnqual(t);
    if (!u || (u->t_item != T_ARRAY && u->t_item != T_FTN)) return t;
    t = u->t_next;
  }
  return t;
}

bool isPtrType(TypeRecord *t) {
  TypeRecord *u = typeUnqual(t);
  return u && u->t_item == T_PTR;
}

bool isUnionType(TypeRecord *t) {
  TypeRecord *u = typeUnqual(t);
  return u && u->t_item == T_STRUCT && (u->t_flags & TF_UNION);
}

bool symIsFunction(const SymbolRecord *s) { return s && typeIsFunction(s->s_type); }

// Whether targets that are functions may be kept on this node.
bool keepsFunctions(const PointRecord *n) {
  if (pointIsFuncPtr(n)) return true;
  return !n->p_sym || isUnionType(n->p_sym->s_type);
}

// The nodes reached from `start` by `k` dereferences.
PointSet reach(const PointRecord *start, uint32_t k) {
  PointSet cur = start->self;
  for (uint32_t i = 0; i < k && i < kMaxDeref && !cur.empty(); ++i) {
    PointSet next;
    for (const PointRecord *n : cur) next.insert(n->targets.begin(), n->targets.end());
    cur = std::move(next);
  }
  return cur;
}

bool standsForNull(CodeGen &cg, const PointRecord *n) {
  SymbolRecord *null = null_space_sym(cg);
  if (n->p_sym == null) return true;
  return n->self.size() == 1 && (*n->self.begin())->p_sym == null;
}

// The node and dereference level of an expression: level 0 is the address
// of the node's symbol, level 1 its value, level 2 what it points to.
struct ExprPoint {
  PointRecord *node = nullptr;
  uint32_t level = 0;
};

const TypeRecord *structOf(const TypeRecord *t) {
  t = typeUnqual(const_cast<TypeRecord *>(t));
  return t && t->t_item == T_STRUCT ? t : nullptr;
}

bool isVaBuiltin(const SymbolRecord *s, const char *name) {
  // The name as written (__va_arg) or as the intermediate code spells it.
  if (!s || s->s_func || !s->s_basename) return false;
  const char *b = s->s_basename;
  return std::strcmp(b, name) == 0 || (b[0] == '_' && std::strcmp(b + 1, name) == 0);
}

void callArgs(const TreeNode *t, std::vector<const TreeNode *> &out);

// The kind of object a pointer type points to, as va_arg tells pointers
// apart: bytes (every string and any object seen as bytes) and void are
// read as anything; other objects by their kind and size, signedness
// aside; structures by their tag.
std::string vaClassKey(TypeRecord *ptr) {
  TypeRecord *u = typeUnqual(ptr);
  if (!u) return "char";
  if (u->t_item == T_ARRAY) return "char";
  if (u->t_item != T_PTR) return "";
  TypeRecord *t = typeUnqual(skipArrays(u->t_next));
  if (!t) return "void";
  switch (t->t_item) {
    case T_PTR: return "ptr";
    case T_FTN: return "ftn";
    case T_STRUCT: {
      std::string k(1, 's');
      k += std::to_string(reinterpret_cast<uintptr_t>(t->t_tag ? static_cast<const void *>(t->t_tag) : t));
      return k;
    }
    default: break;
  }
  const uint32_t size = typeSizeof(t);
  if (size == 0) return "void";
  if (size == 1) return "char";
  std::string k(1, typeArith(t) == ARITH_FLOAT ? 'f' : 'a');
  k += std::to_string(size);
  return k;
}

// The node of the pointers passed as variable arguments that point to
// objects of one kind; pointers passed as void * reach every kind.
PointRecord *vaClassPoint(CodeGen &cg, const std::string &key, TypeRecord *type) {
  SymbolRecord *&s = cg.data.vaClasses[key];
  if (!s) {
    s = symNewFake(cg);
    s->s_basename = s->s_callname = cache_sprintf("?va$%zu", cg.data.vaClasses.size());
    // A type of its own: sizing the node's pointer must not resize the
    // argument's or the reader's.
    TypeRecord *u = typeUnqual(type);
    s->s_type = u && u->t_item == T_PTR ? typeDerive(cg, u->t_next, T_PTR) : cg.tyInt;
    if (key != "void") {
      PointRecord *v = vaClassPoint(cg, "void", type);
      pointAddArc(cg, symPoint(cg, s), 1, v, 1);
    }
  }
  return symPoint(cg, s);
}

bool isVaArgCall(const TreeNode *t) {
  for (size_t guard = 0; t && t->t_op == OP_CONV && guard < 64; ++guard) t = t->t_left;
  return t && t->t_op == OP_CALL && t->t_left && t->t_left->t_op == OP_ID && isVaBuiltin(t->t_left->t_sym, "__va_arg");
}

ExprPoint exprPoint(CodeGen &cg, const TreeNode *t, uint32_t depth = 0) {
  ExprPoint r;
  if (!t || depth > 256) return r;
  switch (t->t_op) {
    case OP_ID: {
      if (!t->t_sym) return r;
      TypeRecord *u = typeUnqual(t->t_sym->s_type);
      r.node = symPoint(cg, t->t_sym);
      r.level = (u && (u->t_item == T_ARRAY || u->t_item == T_FTN)) ? 0 : 1;
      return r;
    }
    case OP_ADDR:
      r = exprPoint(cg, t->t_left, depth + 1);
      if (r.node && r.level) --r.level;
      return r;
    case OP_STAR:
      // A pointer read by va_arg is one of those passed that point to
      // objects of its kind.
      if (isVaArgCall(t->t_left) && isPtrType(t->t_type)) {
        const std::string key = vaClassKey(t->t_type);
        if (key != "char" && key != "void" && !key.empty()) {
          r.node = vaClassPoint(cg, key, t->t_type);
          r.level = 1;
          return r;
        }
      }
      r = exprPoint(cg, t->t_left, depth + 1);
      if (r.node) ++r.level;
      return r;
    case OP_CONV:
      // An integer made a pointer stands for the pseudo-symbol of its address.
      if (t->t_left && isPtrType(t->t_type)) {
        const TreeNode *c = t->t_left;
        for (size_t guard = 0; c && c->t_op == OP_CONV && guard < 64; ++guard) c = c->t_left;
        if (c && c->t_op == OP_CONST) {
          TypeRecord *target = typeUnqual(t->t_type)->t_next;
          SymbolRecord *s = symForAbsAddr(cg, static_cast<uint64_t>(c->t_val), target, t->t_left->t_type, true);
          if (s) r.node = symPoint(cg, s), r.level = 0;
          return r;
        }
      }
      return exprPoint(cg, t->t_left, depth + 1);
    case OP_STRING:
      if (t->t_left && t->t_left->t_op == OP_CONST) {
        r.node = symPoint(cg, strSym(cg, static_cast<uint32_t>(t->t_left->t_val)));
        r.level = 0;
      }
      return r;
    case OP_CONST:
      if (t->t_val == 0) r.node = symPoint(cg, null_space_sym(cg)), r.level = 0;
      return r;
    case OP_ASSIGN: return exprPoint(cg, t->t_right, depth + 1);
    case OP_MEMBER: {
      // A member of an object (or of what a pointer points to): the
      // object's own copy of the member.
      const TypeRecord *st = t->t_left ? structOf(t->t_left->t_type) : nullptr;
      ExprPoint obj = exprPoint(cg, t->t_left, depth + 1);
      if (!st || (st->t_flags & TF_UNION) || !obj.node || !obj.node->p_sym || !t->t_right ||
          t->t_right->t_op != OP_CONST)
        return r;
      SymbolRecord *m = symMemberInstance(cg, obj.node->p_sym, st, static_cast<size_t>(t->t_right->t_val));
      if (!m) return r;
      TypeRecord *u = typeUnqual(m->s_type);
      r.node = symPoint(cg, m);
      r.level = (u && (u->t_item == T_ARRAY || u->t_item == T_FTN)) ? 0 : 1;
      return r;
    }
    case OP_CALL:
      // va_start points into the current function's parameter area, and
      // va_arg gives the argument pointer it steps.
      if (t->t_left && t->t_left->t_op == OP_ID && isVaBuiltin(t->t_left->t_sym, "__va_start")) {
        if (cg.data.pointFunc) r.node = symPoint(cg, funcParamAreaSym(cg, cg.data.pointFunc)), r.level = 0;
        return r;
      }
      if (t->t_left && t->t_left->t_op == OP_ID && isVaBuiltin(t->t_left->t_sym, "__va_arg")) {
        std::vector<const TreeNode *> args;
        callArgs(t->t_right, args);
        if (!args.empty()) r = exprPoint(cg, args[0], depth + 1);
        return r;
      }
      // What a function returns flows through its parameter area.
      if (t->t_left && t->t_left->t_op == OP_ID && t->t_left->t_sym && t->t_left->t_sym->s_func &&
          isPtrType(t->t_type)) {
        r.node = symPoint(cg, funcParamAreaSym(cg, t->t_left->t_sym));
        r.level = 1;
      } else if (t->t_left && t->t_left->t_op == OP_ID && t->t_left->t_sym && isPtrType(t->t_type)) {
        // A function without a body may return a pointer to anything of the
        // storage its type names.
        r.node = symPoint(cg, space_symbol(cg, typeUnqual(t->t_type)->t_next, nullptr, 0, false));
        r.level = 0;
      } else if (t->t_left && t->t_left->t_op == OP_STAR && isPtrType(t->t_type)) {
        // Through a function pointer: its own return symbol, which
        // completion ties to the functions it may reach.
        ExprPoint fp = exprPoint(cg, t->t_left->t_left, depth + 1);
        if (fp.node && fp.node->p_sym && fp.level == 1) {
          SymbolRecord *&ret = symData(cg, fp.node->p_sym).ptrReturn;
          if (!ret) {
            ret = symNewFake(cg);
            ret->s_basename = ret->s_callname = cache_sprintf("%s$ret", fp.node->p_sym->s_basename);
            ret->s_type = t->t_type;
            ret->s_owner = fp.node->p_sym;
          }
          r.node = symPoint(cg, ret);
          r.level = 1;
        }
      }
      return r;
    case OP_COMMA: return exprPoint(cg, t->t_right, depth + 1);
    default: break;
  }
  const char *sp = kOperators[t->t_op].spelling;
  // A conditional value is either arm: a node of its own that both flow
  // into.
  if (std::strcmp(sp, "?") == 0 && t->t_right && t->t_right->t_op == OP_COLON && isPtrType(t->t_type)) {
    ExprPoint a = exprPoint(cg, t->t_right->t_left, depth + 1), b = exprPoint(cg, t->t_right->t_right, depth + 1);
    if (!a.node && !b.node) return r;
    SymbolRecord *join = symNewFake(cg);
    join->s_basename = join->s_callname = cache_sprintf("?cond$%u", join->s_serial);
    join->s_type = cg.tyInt;
    r.node = symPoint(cg, join);
    r.level = 1;
    if (a.node) pointAddArc(cg, r.node, 1, a.node, a.level);
    if (b.node) pointAddArc(cg, r.node, 1, b.node, b.level);
    return r;
  }
  if ((std::strcmp(sp, "+") == 0 || std::strcmp(sp, "-") == 0) && t->t_left) {
    if (isPtrType(t->t_left->t_type) || !t->t_right) return exprPoint(cg, t->t_left, depth + 1);
    if (isPtrType(t->t_right->t_type)) return exprPoint(cg, t->t_right, depth + 1);
  }
  if ((std::strcmp(sp, "++") == 0 || std::strcmp(sp, "--") == 0 || std::strcmp(sp, "=+") == 0 ||
       std::strcmp(sp, "=-") == 0) &&
      t->t_left)
    return exprPoint(cg, t->t_left, depth + 1);
  return r;
}

// The type of an expression, members by their own type.
TypeRecord *exprType(const TreeNode *t) {
  if (t && t->t_op == OP_MEMBER && t->t_left && t->t_right && t->t_right->t_op == OP_CONST) {
    const TypeRecord *st = structOf(t->t_left->t_type);
    const size_t k = static_cast<size_t>(t->t_right->t_val);
    if (st && k < st->t_members.size()) return st->t_members[k]->s_type;
  }
  return t ? t->t_type : nullptr;
}

void assignArc(CodeGen &cg, const TreeNode *lhs, const TreeNode *rhs) {
  ExprPoint d = exprPoint(cg, lhs), s = exprPoint(cg, rhs);
  if (!d.node || !s.node || d.level == 0) return;
  pointAddArc(cg, d.node, d.level, s.node, s.level);
}

// The arguments of a call in order.
void callArgs(const TreeNode *t, std::vector<const TreeNode *> &out) {
  std::vector<const TreeNode *> work{t};
  while (!work.empty() && out.size() < 1024) {
    const TreeNode *n = work.back();
    work.pop_back();
    if (!n || n->t_op == OP_EMPTY) continue;
    if (n->t_op == OP_COMMA) {
      work.push_back(n->t_right);
      work.push_back(n->t_left);
      continue;
    }
    // The argument list's head ("(1" to "(4", "(.") over its arguments.
    const char *sp = kOperators[n->t_op].spelling;
    if (sp[0] == '(' && sp[1] && !sp[2]) {
      work.push_back(n->t_left);
      continue;
    }
    out.push_back(n);
  }
}

bool sameFunctionType(CodeGen &cg, TypeRecord *a, TypeRecord *b) {
  TypeRecord *fa = typeUnqual(a), *fb = typeUnqual(b);
  if (fa && fa->t_item == T_PTR) fa = typeUnqual(fa->t_next);
  if (fb && fb->t_item == T_PTR) fb = typeUnqual(fb->t_next);
  if (!fa || !fb || fa->t_item != T_FTN || fb->t_item != T_FTN) return false;
  return typeCompare(cg, fa->t_next, fb->t_next, false);
}

}  // namespace

PointRecord *pointNew(CodeGen &cg) {
  PointRecord *p = &cg.data.pointRecs.emplace_back();
  p->serial = ++cg.data.pointSerial;
  return p;
}

PointRecord *symPoint(CodeGen &cg, SymbolRecord *sym) {
  SymData &d = symData(cg, sym);
  if (d.point) return d.point;
  PointRecord *p = pointNew(cg);
  p->p_sym = sym;
  p->self.insert(p);
  d.point = p;
  TypeRecord *t = skipArrays(sym->s_type);
  if (isPtrType(t)) cg.data.pointers.insert(p);
  return p;
}

SymbolRecord *symMemberInstance(CodeGen &cg, SymbolRecord *object, const TypeRecord *st, size_t index) {
  if (!object || !st || index >= st->t_members.size()) return nullptr;
  // An array that the code generator made stands for its own members.
  if ((object->s_flags & SF_FAKE) && typeUnqual(object->s_type) && typeUnqual(object->s_type)->t_item == T_ARRAY)
    return object;
  SymData &d = symData(cg, object);
  SymbolRecord *tag = st->t_tag;
  for (auto &entry : d.parts)
    if (entry.first == tag) return index < entry.second.size() ? entry.second[index] : nullptr;
  std::vector<SymbolRecord *> copies;
  for (SymbolRecord *m : st->t_members) {
    SymbolRecord *c = symNewFake(cg);
    const uint32_t serial = c->s_serial;
    *c = *m;
    c->s_serial = serial;
    c->s_basename = c->s_callname = cache_sprintf("%s.%s", object->s_basename, m->s_realname ? m->s_realname : m->s_basename);
    c->s_owner = object;
    c->s_space = object->s_space;
    c->s_storage = object->s_storage;
    c->s_flags |= SF_INOWNER;
    c->s_installed = false;
    copies.push_back(c);
  }
  d.parts.emplace_back(tag, copies);
  // Every copy of a pointer member shares its targets with the member, whose
  // type gives the struct its layout.
  for (size_t k = 0; k < copies.size(); ++k) {
    SymbolRecord *m = st->t_members[k];
    if (!isPtrType(skipArrays(m->s_type))) continue;
    PointRecord *pc = symPoint(cg, copies[k]), *pm = symPoint(cg, m);
    cg.data.pointers.insert(pc);
    cg.data.pointers.insert(pm);
    pointAddArc(cg, pc, 1, pm, 1);
    pointAddArc(cg, pm, 1, pc, 1);
  }
  return copies[index];
}

PointRecord *symAddrPoint(CodeGen &cg, SymbolRecord *sym) {
  if (!cg.pointGraphComplete) return symPoint(cg, sym);
  SymData &d = symData(cg, sym);
  if (d.addrpoint) return d.addrpoint;
  PointRecord *p = pointNew(cg);
  p->targets.insert(symPoint(cg, sym));
  if ((sym->s_flags & SF_INOWNER) && sym->s_owner) p->targets.insert(symPoint(cg, sym->s_owner));
  const uint32_t size = typeSizeof(sym->s_type);
  p->size = size ? size : ((sym->s_flags & SF_EXTERN) ? 65535 : 0);
  d.addrpoint = p;
  return p;
}

PointRecord *pointDeref(CodeGen &cg, PointRecord *node, uint32_t level, bool refresh) {
  if (!cg.pointGraphComplete || !node) return node;
  if (node->deref && !refresh) return node->deref;
  PointRecord *d = node->deref;
  if (!d) {
    d = pointNew(cg);
    d->addr = node;
    node->deref = d;
  }
  d->self = node->targets;
  if (level < 2 && standsForNull(cg, d)) return d;
  for (PointRecord *t : node->targets) pointAddTargets(cg, d, t->targets);
  return d;
}

void pointAddTargets(CodeGen &cg, PointRecord *node, const PointSet &set) {
  for (PointRecord *t : set) pointAddTarget(cg, node, t);
}

bool pointAddTarget(CodeGen &, PointRecord *node, PointRecord *target) {
  if (!node || !target || node->targets.count(target)) return false;
  if (!keepsFunctions(node) && symIsFunction(target->p_sym)) return false;
  node->targets.insert(target);
  return true;
}

bool pointAddArc(CodeGen &cg, PointRecord *dst, uint32_t dstLevel, PointRecord *src, uint32_t srcLevel) {
  if (!dst || !src || dstLevel == 0) return false;
  if (!cg.pointGraphComplete) {
    if (srcLevel == 0 && src->p_sym && (src->p_sym->s_flags & SF_INOWNER) && src->p_sym->s_owner) {
      srcLevel = symData(cg, src->p_sym).memblevel;
      src = symPoint(cg, src->p_sym->s_owner);
    }
    DataState::ArcKey key{src->serial, dst->serial, srcLevel, dstLevel};
    if (cg.data.arcs.count(key)) return false;
    PointArc *a = &cg.data.arcRecs.emplace_back();
    a->src = src;
    a->dst = dst;
    a->sdeg = srcLevel;
    a->ddeg = dstLevel;
    a->serial = ++cg.data.arcSerial;
    cg.data.arcs.emplace(key, a);
    return true;
  }
  // After completion the targets flow at once.
  const PointSet s = reach(src, srcLevel);
  for (PointRecord *d : reach(dst, dstLevel - 1))
    for (PointRecord *t : s) pointAddTarget(cg, d, t);
  return false;
}

SymbolRecord *pointSymbol(const PointRecord *node) {
  if (!node) return nullptr;
  if (node->p_sym) return node->p_sym;
  for (const PointRecord *s : node->self)
    if (s->p_sym && !symIsNullAddr(s->p_sym)) return s->p_sym;
  return node->self.empty() ? nullptr : (*node->self.rbegin())->p_sym;
}

bool pointIsFuncPtr(const PointRecord *node) {
  const SymbolRecord *s = pointSymbol(node);
  if (!s) return false;
  TypeRecord *t = typeUnqual(skipArrays(s->s_type));
  return t && t->t_item == T_PTR && typeIsFunction(t->t_next);
}

bool symIsNullAddr(const SymbolRecord *sym) {
  return sym && (sym->s_flags & SF_ABSADDR) && sym->s_address == 0 && typeIsFunction(sym->s_type);
}

void pointPruneFuncTargets(CodeGen &, PointRecord *node, bool restricted) {
  if (pointIsFuncPtr(node) || (node->p_sym && isUnionType(node->p_sym->s_type))) return;
  if (restricted && node->p_sym && isPtrType(node->p_sym->s_type)) return;
  for (auto it = node->targets.begin(); it != node->targets.end();)
    it = symIsFunction((*it)->p_sym) ? node->targets.erase(it) : std::next(it);
}

std::string pointName(const PointRecord *node) {
  if (node->p_sym) {
    const char *n = node->p_sym->s_basename;
    return n[0] == '_' ? n + 1 : n;
  }
  const PointSet &from = node->targets.empty() ? node->self : node->targets;
  std::string text = node->targets.empty() ? "(" : "->(";
  bool first = true;
  for (const PointRecord *p : from) {
    std::string name = p->p_sym ? p->p_sym->s_basename : "?";
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
    if (text.size() + name.size() + 1 > 16) return text + "...)";
    text += (first ? "" : ",") + name;
    first = false;
  }
  return text + ")";
}

void pointCollectTree(CodeGen &cg, TreeNode *tree, SymbolRecord *func) {
  cg.data.pointFunc = func;
  tree_walk(tree, [&](TreeNode *n) {
    // A returned pointer: ")" over the value.
    if (func && n == tree && std::strcmp(kOperators[n->t_op].spelling, ")") == 0 && n->t_left) {
      TypeRecord *f = typeUnqual(func->s_type);
      if (f && f->t_item == T_FTN && isPtrType(f->t_next)) {
        ExprPoint s = exprPoint(cg, n->t_left);
        if (s.node) pointAddArc(cg, symPoint(cg, funcParamAreaSym(cg, func)), 1, s.node, s.level);
      }
    }
    if (n->t_op == OP_ASSIGN && n->t_left && n->t_right && isPtrType(exprType(n->t_left))) {
      assignArc(cg, n->t_left, n->t_right);
      // A pointer variable given a function's result: the function returns
      // pointers of the variable's class, so that the result is not widened
      // on the way (its callers would not know from what).
      const TreeNode *v = n->t_right;
      for (size_t guard = 0; v && v->t_op == OP_CONV && guard < 64; ++guard) v = v->t_left;
      if (v && v->t_op == OP_CALL && v->t_left && v->t_left->t_op == OP_ID && v->t_left->t_sym &&
          v->t_left->t_sym->s_func && isPtrType(v->t_type)) {
        ExprPoint d = exprPoint(cg, n->t_left);
        if (d.node && d.level == 1)
          pointAddArc(cg, symPoint(cg, funcParamAreaSym(cg, v->t_left->t_sym)), 1, d.node, 1);
      }
      return;
    }
    // A call through a pointer: the arguments go to the pointer's own
    // parameters, which completion ties to those of every target.
    if (n->t_op == OP_CALL && n->t_left && n->t_left->t_op == OP_STAR) {
      ExprPoint fp = exprPoint(cg, n->t_left->t_left);
      if (!fp.node || !fp.node->p_sym || fp.level != 1) return;
      SymbolRecord *ps = fp.node->p_sym;
      std::vector<const TreeNode *> args;
      callArgs(n->t_right, args);
      std::vector<SymbolRecord *> &params = symData(cg, ps).ptrParams;
      for (size_t i = 0; i < args.size(); ++i) {
        if (!isPtrType(args[i]->t_type)) continue;
        ExprPoint a = exprPoint(cg, args[i]);
        if (!a.node) continue;
        while (params.size() <= i) {
          SymbolRecord *p = symNewFake(cg);
          p->s_basename = p->s_callname = cache_sprintf("%s$%zu", ps->s_basename, params.size());
          p->s_type = args[i]->t_type;
          p->s_owner = ps;
          params.push_back(p);
        }
        pointAddArc(cg, symPoint(cg, params[i]), 1, a.node, a.level);
      }
      return;
    }
    if (n->t_op == OP_CALL && n->t_left && n->t_left->t_op == OP_ID && n->t_left->t_sym) {
      SymbolRecord *f = n->t_left->t_sym;
      std::vector<const TreeNode *> args;
      callArgs(n->t_right, args);
      for (size_t i = 0; i < args.size() && i < f->s_paramlist.size(); ++i) {
        SymbolRecord *p = f->s_paramlist[i];
        if (!isPtrType(p->s_type)) continue;
        ExprPoint s = exprPoint(cg, args[i]);
        if (s.node) pointAddArc(cg, symPoint(cg, p), 1, s.node, s.level);
      }
      // Variable arguments are stored in the callee's parameter area.
      const TypeRecord *ft = typeUnqual(f->s_type);
      if (ft && ft->t_item == T_FTN && (ft->t_flags & TF_VARIADIC) && f->s_func)
        for (size_t i = f->s_paramlist.size(); i < args.size(); ++i) {
          const TypeRecord *at = typeUnqual(args[i]->t_type);
          if (!isPtrType(args[i]->t_type) && args[i]->t_op != OP_STRING && !(at && at->t_item == T_ARRAY)) continue;
          ExprPoint s = exprPoint(cg, args[i]);
          if (!s.node) continue;
          PointRecord *area = symPoint(cg, funcParamAreaSym(cg, f));
          pointAddArc(cg, area, 1, s.node, s.level);
          const std::string key = vaClassKey(args[i]->t_type);
          if (key != "char" && !key.empty())
            pointAddArc(cg, vaClassPoint(cg, key, args[i]->t_type), 1, s.node, s.level);
          // A pointer variable passed this way reaches what the others
          // passed reach, so that it has the size they travel at (a
          // narrower one would have to be widened on the way).
          if (s.level == 1 && s.node->p_sym && isPtrType(s.node->p_sym->s_type)) pointAddArc(cg, s.node, 1, area, 1);
        }
    }
  });
}

bool pointGraphComplete(CodeGen &cg) {
  DataState &ds = cg.data;
  bool changed = false;
  // Pointers that may point to several pointers share those pointers' targets.
  const std::vector<PointRecord *> pointers(ds.pointers.begin(), ds.pointers.end());
  for (PointRecord *n : pointers) {
    if (!n->p_sym || !isPtrType(skipArraysFuncs(n->p_sym->s_type))) continue;
    PointSet u;
    std::vector<PointRecord *> ptrTargets;
    for (PointRecord *t : n->targets)
      if (t->p_sym && isPtrType(skipArrays(t->p_sym->s_type))) {
        ptrTargets.push_back(t);
        u.insert(t->targets.begin(), t->targets.end());
      }
    if (ptrTargets.size() < 2) continue;
    for (PointRecord *t : ptrTargets)
      for (PointRecord *x : u) changed |= pointAddTarget(cg, t, x);
  }
  // The functions one pointer may call share one parameter area per
  // call-graph level (the main line counts for a function without levels),
  // so a call through the pointer leaves its arguments once.  Two pointers
  // that reach a common function join their sets: each set is one area,
  // and its members are one another's peers (their frames place the
  // parameters at one address).
  std::unordered_map<SymbolRecord *, std::vector<SymbolRecord *>> peers;
  for (uint16_t bit : {uint16_t(1), uint16_t(2), uint16_t(4)}) {
    std::unordered_map<SymbolRecord *, SymbolRecord *> parent;
    std::vector<SymbolRecord *> members;
    auto root = [&](SymbolRecord *f) {
      while (parent[f] != f) f = parent[f] = parent[parent[f]];
      return f;
    };
    for (PointRecord *n : pointers) {
      if (!n->p_sym || !pointIsFuncPtr(n)) continue;
      SymbolRecord *first = nullptr;
      for (PointRecord *t : n->targets) {
        SymbolRecord *f = t->p_sym;
        if (!f || !typeIsFunction(f->s_type) || symIsNullAddr(f) || !f->s_func) continue;
        const uint16_t levels = f->s_levels ? f->s_levels : 1;
        if (!(levels & bit)) continue;
        if (parent.emplace(f, f).second) members.push_back(f);
        if (!first) first = f;
        SymbolRecord *a = root(first), *b = root(f);
        if (a == b) continue;
        // The set's lead is its member that pointer target sets list first
        // (the one a call through any of the pointers names), whatever
        // order the sets meet in.
        if (PointNewestFirst{}(symPoint(cg, b), symPoint(cg, a))) std::swap(a, b);
        parent[b] = a;
      }
    }
    std::unordered_map<SymbolRecord *, std::vector<SymbolRecord *>> sets;
    for (SymbolRecord *f : members) sets[root(f)].push_back(f);
    for (auto &[lead, set] : sets) {
      if (set.size() < 2) continue;
      SymbolRecord *area = funcParamAreaSym(cg, lead);
      for (SymbolRecord *f : set) {
        if (f != lead) {
          SymData &d = symData(cg, f);
          funcMakeAreaSyms(cg, f);
          if (d.area != area) {
            d.area = area;
            changed = true;
          }
        }
        std::vector<SymbolRecord *> &mine = peers[f];
        for (SymbolRecord *g : set)
          if (g != f && std::find(mine.begin(), mine.end(), g) == mine.end()) mine.push_back(g);
      }
    }
  }
  for (SymbolRecord *f : cg.funcList) {
    auto it = peers.find(f);
    std::vector<SymbolRecord *> now = it == peers.end() ? std::vector<SymbolRecord *>{} : it->second;
    std::sort(now.begin(), now.end(), [](const SymbolRecord *a, const SymbolRecord *b) { return a->s_serial < b->s_serial; });
    if (now != f->s_indpeers) {
      f->s_indpeers = std::move(now);
      changed = true;
    }
  }
  // The parameters of a function pointer and of each function it may
  // reach share their targets.
  for (PointRecord *n : pointers) {
    if (!n->p_sym || !pointIsFuncPtr(n)) continue;
    const std::vector<SymbolRecord *> &params = symData(cg, n->p_sym).ptrParams;
    SymbolRecord *ret = symData(cg, n->p_sym).ptrReturn;
    if (params.empty() && !ret) continue;
    for (PointRecord *t : n->targets) {
      SymbolRecord *f = t->p_sym;
      if (!f || !typeIsFunction(f->s_type) || (f->s_flags & 0x100000)) continue;
      if (ret && f->s_func) changed |= pointAddArc(cg, symPoint(cg, ret), 1, symPoint(cg, funcParamAreaSym(cg, f)), 1);
      for (size_t i = 0; i < params.size() && i < f->s_paramlist.size(); ++i) {
        if (!isPtrType(f->s_paramlist[i]->s_type)) continue;
        PointRecord *a = symPoint(cg, params[i]), *b = symPoint(cg, f->s_paramlist[i]);
        changed |= pointAddArc(cg, b, 1, a, 1);
        changed |= pointAddArc(cg, a, 1, b, 1);
      }
    }
  }
  // Propagate along the arcs that exist now, newest first, until a round
  // changes nothing; each change adds a target, so the rounds are finite.
  std::vector<PointArc *> arcs;
  arcs.reserve(ds.arcs.size());
  for (auto &[key, a] : ds.arcs) arcs.push_back(a);
  std::sort(arcs.begin(), arcs.end(), [](const PointArc *a, const PointArc *b) { return a->serial > b->serial; });
  // A work list carries a change along the arcs leaving the node that
  // changed, so a chain of copies settles in one round; the rounds end when
  // a whole one changes nothing.
  std::unordered_map<const PointRecord *, std::vector<PointArc *>> bySource;
  for (PointArc *a : arcs) bySource[a->src].push_back(a);
  for (bool round = true; round;) {
    round = false;
    std::deque<PointArc *> work(arcs.begin(), arcs.end());
    std::unordered_set<const PointArc *> queued(arcs.begin(), arcs.end());
    while (!work.empty()) {
      PointArc *a = work.front();
      work.pop_front();
      queued.erase(a);
      const PointSet s = reach(a->src, a->sdeg);
      for (PointRecord *d : reach(a->dst, a->ddeg - 1)) {
        if ((a->ddeg == 1 || a->ddeg == 2) && standsForNull(cg, d)) continue;
        bool grew = false;
        for (PointRecord *t : s) grew |= pointAddTarget(cg, d, t);
        if (!grew) continue;
        round = true;
        auto it = bySource.find(d);
        if (it == bySource.end()) continue;
        for (PointArc *next : it->second)
          if (queued.insert(next).second) work.push_back(next);
      }
    }
    changed |= round;
  }
  // Every destination is a pointer.
  for (PointArc *a : arcs)
    for (PointRecord *d : reach(a->dst, a->ddeg - 1))
      if (!standsForNull(cg, d)) ds.pointers.insert(d);
  // Pointer parameters of functions entered from outside the C program
  // (-B) may point anywhere in the storage of what they point to.
  for (PointRecord *n : ds.pointers) {
    SymbolRecord *s = n->p_sym;
    if (!s || (s->s_storage != STOR_PARAM && s->s_storage != STOR_AUTO) || !s->s_owner) continue;
    SymData &d = symData(cg, s);
    TypeRecord *u = typeUnqual(s->s_type);
    if (d.tied || !u || u->t_item != T_PTR) continue;
    const SymbolRecord *f = s->s_owner;
    bool entered = false;
    for (const auto &b : cg.opt.bTable) entered |= f->s_lexname && std::strcmp(b.first, f->s_lexname) == 0;
    if (!entered || std::find(f->s_paramlist.begin(), f->s_paramlist.end(), s) == f->s_paramlist.end()) continue;
    d.tied = true;
    pointAddArc(cg, n, 1, symPoint(cg, space_symbol(cg, u->t_next, nullptr, 0, false)), 0);
    changed = true;
  }
  for (PointRecord *n : ds.pointers) {
    n->hasTargets = !n->targets.empty();
    uint32_t size = 0;
    for (PointRecord *t : n->targets) {
      if (!t->p_sym) continue;
      symData(cg, t->p_sym).addrTaken = true;
      size = std::max(size, typeSizeof(t->p_sym->s_type));
    }
    n->size = size;
  }
  return changed;
}

void pointGraphFinish(CodeGen &cg) {
  for (PointRecord *n : cg.data.pointers) {
    pointPruneFuncTargets(cg, n, false);
    if (n->p_sym) msg_setPosition(n->p_sym->s_filename, &n->p_sym->s_line, nullptr, nullptr);
    ptr_sizeFromTargets(cg, n);
  }
  cg.pointGraphComplete = true;
  for (PointRecord *n : cg.data.pointers) check_ptr_space(cg, n);
  msg_setPosition(nullptr, nullptr);
}

std::vector<SymbolRecord *> pointRefreshFlags(CodeGen &cg) {
  std::vector<SymbolRecord *> changed;
  for (PointRecord *n : cg.data.pointers) {
    if (!n->p_sym || !n->hasTargets) continue;
    const uint64_t before = n->p_flags;
    ptr_sizeFromTargets(cg, n);
    if (n->p_flags != before) changed.push_back(n->p_sym);
  }
  return changed;
}

std::vector<SymbolRecord *> pointSpreadPtrs(CodeGen &cg) {
  std::vector<SymbolRecord *> spread;
  for (PointRecord *n : cg.data.pointers) {
    SymbolRecord *s = n->p_sym;
    if (!s || !n->hasTargets || (s->s_flags & SF_INOWNER)) continue;
    const TypeRecord *t = typeUnqual(s->s_type);
    if (!t || t->t_item != T_PTR || (t->t_flags & TF_FUNCPTR)) continue;
    if (ptr_sizeFromTargets(cg, n) > t->t_size) spread.push_back(s);
  }
  return spread;
}

uint32_t pointAddrSize(CodeGen &cg, SymbolRecord *sym) {
  if (!cg.pointGraphComplete || !sym || typeIsFunction(sym->s_type)) return 0;
  const VarSpace *sp = sym->s_space;
  if (!sp || (sp != cg.spCode && sp->v_kind != 0)) return 0;
  // Within 256 bytes an element's offset fits a byte, and the patterns add
  // it to the whole address with its carry: the byte-sized address stays.
  if (typeSizeof(sym->s_type) <= 256) return 0;
  PointRecord probe;
  probe.targets.insert(symPoint(cg, sym));
  return ptr_sizeFromTargets(cg, &probe);
}

std::vector<SymbolRecord *> pointResizePtrs(CodeGen &cg) {
  std::vector<SymbolRecord *> changed;
  for (PointRecord *n : cg.data.pointers) {
    if (!n->p_sym || !n->hasTargets) continue;
    TypeRecord *t = typeUnqual(skipArraysFuncs(n->p_sym->s_type));
    if (!t || t->t_item != T_PTR) continue;
    const uint32_t size = ptr_sizeFromTargets(cg, n);
    if (t->t_size != size) {
      t->t_size = size;
      changed.push_back(n->p_sym);
    }
  }
  // A pointer to pointers reads and writes pointers of its targets' size:
  // the pointer type it points to takes that size, so that *pp is read
  // and stored at the size of the pointers it reaches.
  for (PointRecord *n : cg.data.pointers) {
    if (!n->p_sym || !n->hasTargets) continue;
    TypeRecord *t = typeUnqual(skipArraysFuncs(n->p_sym->s_type));
    TypeRecord *inner = t && t->t_item == T_PTR ? typeUnqual(t->t_next) : nullptr;
    if (!inner || inner->t_item != T_PTR || typeIsFunction(inner->t_next)) continue;
    uint32_t size = 0;
    for (PointRecord *target : n->targets) {
      const TypeRecord *u = target->p_sym ? typeUnqual(skipArrays(target->p_sym->s_type)) : nullptr;
      if (u && u->t_item == T_PTR) size = std::max(size, u->t_size);
    }
    if (size && inner->t_size != size) {
      inner->t_size = size;
      changed.push_back(n->p_sym);
    }
  }
  for (SymbolRecord *s : cg.allSymbols)
    if (s->s_class == SC_SDECL && typeUnqual(s->s_type) && typeUnqual(s->s_type)->t_item == T_STRUCT)
      typeLayoutStruct(cg, typeUnqual(s->s_type));
  return changed;
}

// The pointer a call goes through.  The tree passes leave the element at
// offset 0 of a named array of function pointers as the array's bare name,
// which stands for that element's value here, not for the array's address.
static ExprPoint calledPoint(CodeGen &cg, const TreeNode *f) {
  const TreeNode *p = f->t_op == OP_STAR ? f->t_left : f;
  // A function-pointer member reached by its offset, *(&s + k) or
  // *(&a[i] + k), as the tree passes leave s.fn and a[i].fn: the member of
  // the structure type, whose targets every copy of it shares.
  const TreeNode *a = f->t_op == OP_STAR && p && p->t_op == OP_STAR ? p->t_left : nullptr;
  if (a && std::strcmp(kOperators[a->t_op].spelling, "+") == 0 && a->t_left && a->t_right &&
      a->t_right->t_op == OP_CONST && a->t_right->t_val >= 0) {
    // The structure is the type of the object the address is made from
    // (the address itself may be typed as a byte pointer by now).
    const TreeNode *b = a->t_left;
    for (int guard = 0; b && b->t_op != OP_ID && guard < 64; ++guard) b = b->t_left;
    const TypeRecord *st = b && b->t_sym ? typeUnqual(skipArrays(b->t_sym->s_type)) : nullptr;
    const uint32_t size = st && st->t_item == T_STRUCT && !(st->t_flags & TF_UNION) ? typeSizeof(st) : 0;
    if (size) {
      const uint64_t k = static_cast<uint64_t>(a->t_right->t_val) % size;
      for (SymbolRecord *m : st->t_members) {
        const TypeRecord *mt = m ? typeUnqual(m->s_type) : nullptr;
        if (m && !m->s_isbitfld && m->s_offset == k && mt && mt->t_item == T_PTR && typeIsFunction(mt->t_next)) {
          ExprPoint r;
          r.node = symPoint(cg, m);
          r.level = 1;
          return r;
        }
      }
    }
  }
  ExprPoint r = exprPoint(cg, p);
  if (r.node && r.level == 0 && f->t_op == OP_STAR && p && p->t_op == OP_ID && p->t_sym) {
    const TypeRecord *u = typeUnqual(p->t_sym->s_type);
    if (u && u->t_item == T_ARRAY) r.level = 1;
  }
  return r;
}

SymbolRecord *callTarget(CodeGen &cg, TreeNode *call) {
  TreeNode *f = call ? call->t_left : nullptr;
  if (!f) return nullptr;
  if (f->t_op == OP_ID) return f->t_sym;
  ExprPoint p = calledPoint(cg, f);
  if (!p.node) return nullptr;
  const PointSet targets = reach(p.node, p.level);
  TypeRecord *callType = f->t_op == OP_STAR ? f->t_type : f->t_type;
  for (PointRecord *t : targets) {
    SymbolRecord *s = t->p_sym;
    if (!s || (s->s_flags & SF_FAKE) || !typeIsFunction(s->s_type)) continue;
    if (callType && !sameFunctionType(cg, s->s_type, callType)) continue;
    // The functions a call may reach share the area of their set's lead:
    // the call names the lead, where its value is read.
    SymbolRecord *lead = s;
    for (SymbolRecord *g : s->s_indpeers)
      if (g && g->s_func && PointNewestFirst{}(symPoint(cg, g), symPoint(cg, lead)) &&
          (!callType || sameFunctionType(cg, g->s_type, callType)))
        lead = g;
    return lead;
  }
  if (!cg.pointGraphComplete) return pointSymbol(p.node);
  SymbolRecord *null = absFuncSym(cg, 0, nullptr);
  if (p.node->p_sym) {
    TypeRecord *u = typeUnqual(skipArrays(p.node->p_sym->s_type));
    if (u && u->t_item == T_PTR && typeIsFunction(u->t_next)) null->s_type = u->t_next;
  }
  return null;
}

void pointAddIndirectCallArcs(CodeGen &cg, SymbolRecord *func) {
  if (!func->s_func) return;
  for (TreeNode *root : func->s_func->f_trees) {
    tree_walk(root, [&](TreeNode *n) {
      if (n->t_op != OP_CALL || !n->t_left || n->t_left->t_op == OP_ID) return;
      TreeNode *f = n->t_left;
      ExprPoint p = calledPoint(cg, f);
      if (!p.node) return;
      n->t_funptr = callTarget(cg, n);
      for (PointRecord *t : reach(p.node, p.level))
        if (t->p_sym && typeIsFunction(t->p_sym->s_type) && t->p_sym->s_func) {
          new_callrec(cg, t->p_sym);
          call_addArc(cg, func, t->p_sym, n != root);
        }
    });
  }
}

void pointDump(CodeGen &cg, std::vector<std::string> &lines) {
  for (const PointRecord *n : cg.data.pointers) {
    if (!n->p_sym) continue;
    std::string line = "pointer " + std::string(n->p_sym->s_basename) + " ->";
    std::vector<const PointRecord *> order(n->targets.begin(), n->targets.end());
    std::sort(order.begin(), order.end(), [](const PointRecord *a, const PointRecord *b) {
      return std::strcmp(pointSymbol(a) ? pointSymbol(a)->s_basename : "", pointSymbol(b) ? pointSymbol(b)->s_basename : "") < 0;
    });
    for (const PointRecord *t : order) {
      line += " ";
      line += t->p_sym ? t->p_sym->s_basename : "?";
    }
    TypeRecord *t = typeUnqual(skipArraysFuncs(n->p_sym->s_type));
    if (t && t->t_item == T_PTR) {
      line += " size=";
      line += std::to_string(t->t_size);
    }
    lines.push_back(line);
  }
}

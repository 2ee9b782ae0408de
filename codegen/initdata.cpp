// Initialised data and string constants: the "[a" string records with the
// sharing of common tails (a string that ends another one becomes
// "STR_2 equ STR_1+1"), the "[i" initialiser records kept on their object,
// the allocation step that sorts every global object onto one of four lists
// (constants, initialised, uninitialised, non-volatile), the walk of an
// initialiser that counts its bytes, records its pointer targets or writes
// its data, the pool of floating constants, and the data output at the end
// of the module.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/stringcache.h"

namespace {

constexpr uint64_t Q_PERSISTENT = 0x20;
constexpr uint64_t SF_INITWRITTEN = 0x1;

bool isClose(const char *w) { return w && std::strcmp(w, "]") == 0; }

bool isBitType(const TypeRecord *t) {
  const TypeRecord *u = typeUnqual(const_cast<TypeRecord *>(t));
  return u && u->t_item == T_BASIC && u->t_arith == ARITH_BIT;
}

bool hasAttribute(const SymbolRecord *s, const char *name) {
  for (const AttrSet *a : s->s_attrs)
    if (a && a->def && a->def->name && std::strcmp(a->def->name, name) == 0) return true;
  return false;
}

bool isAbsolute(const SymbolRecord *s) { return (s->s_flags & SF_ABSADDR) && !(s->s_flags & 0x10000000); }

uint32_t alignMask(const TypeRecord *t) {
  const TypeRecord *u = typeUnqual(const_cast<TypeRecord *>(t));
  return u ? u->t_align : 0;
}

// A constant tree, possibly under conversions: its value.
bool constValue(const TreeNode *t, int64_t &v) {
  for (size_t guard = 0; t && guard < 64; ++guard) {
    if (t->t_op == OP_CONST) {
      v = t->t_val;
      return true;
    }
    if (t->t_op != OP_CONV) return false;
    t = t->t_left;
  }
  return false;
}

bool isBraceOpen(const std::vector<TreeNode *> &rec) { return !rec.empty() && rec[0]->t_op == OP_LABEL; }
bool isBraceClose(const std::vector<TreeNode *> &rec) { return rec.size() == 1 && rec[0]->t_op == OP_EMPTY; }
bool isAsmRecord(const std::vector<TreeNode *> &rec) { return !rec.empty() && rec[0]->t_op == OP_ASM; }

// What a value of an initialiser stands for: a number or an address of a
// symbol plus an offset.
struct InitValue {
  bool ok = false;
  bool isFloat = false;
  double fvalue = 0;
  SymbolRecord *sym = nullptr;
  int64_t value = 0;
};

InitValue valueOf(CodeGen &cg, const TreeNode *t, uint32_t depth = 0) {
  InitValue v;
  if (!t || depth > 64) return v;
  switch (t->t_op) {
    case OP_CONST: v.ok = true, v.value = t->t_val; return v;
    case OP_FCONST: v.ok = v.isFloat = true, v.fvalue = t->t_fval; return v;
    case OP_CONV: {
      InitValue in = valueOf(cg, t->t_left, depth + 1);
      // A floating constant converted to an integer type.
      const uint8_t arith = typeArith(t->t_right ? t->t_right->t_type : nullptr);
      if (in.isFloat && arith != ARITH_FLOAT && typeUnqual(t->t_right->t_type) &&
          typeUnqual(t->t_right->t_type)->t_item == T_BASIC) {
        in.isFloat = false;
        in.value = static_cast<int64_t>(in.fvalue);
      }
      if (!in.isFloat && in.ok && !in.sym && arith == ARITH_FLOAT) {
        in.isFloat = true;
        in.fvalue = static_cast<double>(in.value);
      }
      return in;
    }
    case OP_ADDR:
      if (t->t_left && t->t_left->t_op == OP_ID) v.ok = true, v.sym = t->t_left->t_sym;
      else if (t->t_left && t->t_left->t_op == OP_STAR) return valueOf(cg, t->t_left->t_left, depth + 1);
      else if (t->t_left && t->t_left->t_op == OP_MEMBER && t->t_left->t_sym && t->t_left->t_left) {
        // The address of a member: the object's address plus the member's
        // offset.
        const TreeNode *obj = t->t_left->t_left;
        if (obj->t_op == OP_ID) v.ok = true, v.sym = obj->t_sym;
        else if (obj->t_op == OP_STAR) v = valueOf(cg, obj->t_left, depth + 1);
        if (v.ok && !v.isFloat) v.value += static_cast<int64_t>(t->t_left->t_sym->s_offset);
        else v = InitValue{};
      }
      return v;
    case OP_ID:
      // A function or an array names its address.
      if (t->t_sym && (typeIsFunction(t->t_sym->s_type) ||
                       (typeUnqual(t->t_sym->s_type) && typeUnqual(t->t_sym->s_type)->t_item == T_ARRAY)))
        v.ok = true, v.sym = t->t_sym;
      return v;
    case OP_STRING:
      if (t->t_left && t->t_left->t_op == OP_CONST) v.ok = true, v.sym = strSym(cg, static_cast<uint32_t>(t->t_left->t_val));
      return v;
    default: break;
  }
  // Address arithmetic: an address plus or minus a constant.
  const char *sp = kOperators[t->t_op].spelling;
  if ((std::strcmp(sp, "+") == 0 || std::strcmp(sp, "-") == 0) && t->t_left && t->t_right) {
    InitValue a = valueOf(cg, t->t_left, depth + 1), b = valueOf(cg, t->t_right, depth + 1);
    if (!a.ok || !b.ok || a.isFloat || b.isFloat || b.sym) return v;
    a.value = sp[0] == '+' ? a.value + b.value : a.value - b.value;
    return a;
  }
  // The size of an array's element, as the parser writes an index's
  // scale (sizeof of an access to the array).
  if (std::strcmp(sp, "#") == 0 && t->t_left) {
    const TreeNode *x = t->t_left;
    const TreeNode *arr = x->t_op == OP_STAR && x->t_left && x->t_left->t_op == OP_ADDR ? x->t_left->t_left : nullptr;
    const TypeRecord *at = arr && arr->t_op == OP_ID && arr->t_sym ? typeUnqual(arr->t_sym->s_type) : nullptr;
    TypeRecord *elem = at && at->t_item == T_ARRAY ? at->t_next : x->t_type;
    if (elem && typeSizeof(elem)) v.ok = true, v.value = typeSizeof(elem);
    return v;
  }
  // An index scaled by its element's size: a product of plain numbers.
  if (std::strcmp(sp, "*") == 0 && t->t_left && t->t_right) {
    InitValue a = valueOf(cg, t->t_left, depth + 1), b = valueOf(cg, t->t_right, depth + 1);
    if (!a.ok || !b.ok || a.isFloat || b.isFloat || a.sym || b.sym) return v;
    a.value *= b.value;
    return a;
  }
  if (std::strcmp(sp, "-U") == 0 && t->t_left) {
    InitValue a = valueOf(cg, t->t_left, depth + 1);
    if (a.ok && !a.sym) a.value = -a.value, a.fvalue = -a.fvalue;
    return a;
  }
  return v;
}

// The bytes of a floating value: 24-bit (the top of the 32-bit format) or
// 32-bit IEEE.
uint64_t floatBits(double d, uint32_t size) {
  float f = static_cast<float>(d);
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  if (size == 3) {
    // Round the dropped byte into the 24-bit value.
    uint32_t r = (bits >> 8) + ((bits >> 7) & 1);
    return r & 0xFFFFFF;
  }
  return bits;
}

struct Walker {
  CodeGen &cg;
  SymbolRecord *owner;
  bool emit;
  std::vector<TreeNode *> trees;  // one per record, null for a damaged one
  size_t at = 0;

  TreeNode *next() { return at < trees.size() ? trees[at++] : nullptr; }
  bool atClose() const { return at < trees.size() && trees[at] && trees[at]->t_op == OP_EMPTY; }

  void writeValue(const TypeRecord *type, const InitValue &v) {
    const uint32_t size = typeSizeof(type);
    if (!size) return;
    if (v.isFloat) {
      const uint64_t bits = floatBits(v.fvalue, size);
      emit_data_value(cg, std::to_string(bits), size);
    } else if (v.sym) {
      std::string text = v.sym->s_basename;
      if (v.value > 0) text += "+" + std::to_string(v.value);
      else if (v.value < 0) text += std::to_string(v.value);
      emit_data_value(cg, ptr_initText(cg, v.sym, text, size), size);
    } else {
      uint64_t mask = size >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * size)) - 1;
      emit_data_value(cg, std::to_string(static_cast<uint64_t>(v.value) & mask), size);
    }
  }

  // A value that is not a brace level.
  uint32_t scalar(TypeRecord *type, TreeNode *tree) {
    if (emit && isBitType(type)) msg(732);
    InitValue v = valueOf(cg, tree);
    TypeRecord *u = typeUnqual(type);
    const bool pointer = u && u->t_item == T_PTR;
    if (v.sym && typeIsFunction(v.sym->s_type)) symData(cg, v.sym).addrTaken = true;
    if (emit) {
      if (v.ok) writeValue(type, v);
      else msg(713);
    } else if (pointer && v.sym && owner) {
      pointAddArc(cg, symPoint(cg, owner), 1, symPoint(cg, v.sym), 0);
    }
    return typeSizeof(type);
  }

  void pad(uint32_t n) {
    if (emit && n) emit_space(cg, n);
  }

  // `braced`: the parser writes two brace lines for a struct here (a whole
  // object or a member; not an element of an array).
  uint32_t walk(TypeRecord *type, TreeNode *tree, uint32_t depth, bool braced = true) {
    if (!tree) {
      msg(713);
      return typeSizeof(type);
    }
    if (depth > 256) {
      msg(713);
      return 0;
    }
    if (tree->t_op != OP_LABEL) return scalar(type, tree);
    TypeRecord *u = typeUnqual(type);
    uint32_t count = 0;
    if (u && u->t_item == T_ARRAY) {
      TypeRecord *elem = u->t_next;
      while (at < trees.size() && !atClose()) {
        TreeNode *t = next();
        if (t && t->t_op == OP_ASM) continue;
        count += walk(elem, t, depth + 1, false);
      }
      if (!atClose()) msg(713);
      else ++at;
    } else if (u && u->t_item == T_STRUCT) {
      const bool doubled = braced && at < trees.size() && trees[at] && trees[at]->t_op == OP_LABEL;
      if (doubled) ++at;
      const std::vector<SymbolRecord *> &members = u->t_members;
      size_t i = 0;
      while (at < trees.size() && !atClose() && i < members.size()) {
        SymbolRecord *m = members[i];
        const uint32_t a = alignMask(m->s_type);
        const uint32_t aligned = (count + a) & ~a;
        if (!(u->t_flags & TF_UNION)) {
          pad(aligned - count);
          count = aligned;
        }
        if (m->s_isbitfld) {
          // The bit-fields of one storage unit make one value.
          const uint32_t unit = m->s_offset;
          uint64_t combined = 0;
          while (i < members.size() && members[i]->s_isbitfld && members[i]->s_offset == unit && !atClose()) {
            SymbolRecord *b = members[i];
            TreeNode *t = next();
            int64_t v = 0;
            if (!constValue(t, v)) {
              if (emit) msg(713);
            } else if (b->s_bitwidth < 64) {
              const uint64_t mask = (uint64_t(1) << b->s_bitwidth) - 1;
              if (emit && ((static_cast<uint64_t>(v) & ~mask) != 0 && v >= 0)) msg(1376, static_cast<long>(v), b->s_bitwidth);
              combined |= (static_cast<uint64_t>(v) & mask) << b->s_bitoff;
            }
            ++i;
          }
          if (emit) {
            InitValue val;
            val.ok = true;
            val.value = static_cast<int64_t>(combined);
            writeValue(cg.basicTypes["uc"], val);
          }
          count = unit + 1;
          continue;
        }
        // A member's pointer targets belong to the object's copy of it.
        SymbolRecord *outer = owner;
        if (owner && !emit && !(u->t_flags & TF_UNION)) owner = symMemberInstance(cg, owner, u, i);
        const uint32_t n = walk(m->s_type, next(), depth + 1);
        owner = outer;
        count = (u->t_flags & TF_UNION) ? n : count + n;
        ++i;
        if (u->t_flags & TF_UNION) break;
      }
      // Members without values of a shorter list.
      for (int closes = doubled ? 2 : 1; closes > 0; --closes) {
        while (at < trees.size() && !atClose()) next();
        if (!atClose()) msg(713);
        else ++at;
      }
    } else {
      // A brace around a scalar.
      TreeNode *t = next();
      count = walk(type, t, depth + 1);
      while (at < trees.size() && !atClose()) next();
      if (atClose()) ++at;
    }
    const uint32_t size = typeSizeof(type);
    if (count < size) {
      pad(size - count);
    } else if (count > size && size) {
      msg(240);
    }
    return size ? size : count;
  }
};

}  // namespace

// ---- string records -------------------------------------------------------------

void readStringRecord(CodeGen &cg, IcodeStream &st) {
  const char *w = getToken(cg, st);
  if (!w || !std::isdigit(static_cast<unsigned char>(w[0]))) {
    icodeError(cg);
    if (w && !isClose(w)) {
      while (const char *x = getToken(cg, st))
        if (isClose(x)) break;
    }
    return;
  }
  auto rec = std::make_unique<StringRec>();
  const char *p = w;
  uint32_t n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)) && n < 100000000; ++p) n = n * 10 + static_cast<uint32_t>(*p - '0');
  for (; std::isupper(static_cast<unsigned char>(*p)); ++p) rec->quals |= qualBits(*p);
  rec->number = n + cg.rd.stringBase;
  cg.rd.stringHigh = std::max(cg.rd.stringHigh, rec->number);
  for (;;) {
    const char *b = getToken(cg, st);
    if (!b) {
      icodeError(cg);
      break;
    }
    if (isClose(b)) break;
    char *end = nullptr;
    const unsigned long long v = std::strtoull(b, &end, 0);
    if (*end || end == b) {
      msg_once(714);
      rec->bytes.push_back(0);
      continue;
    }
    rec->bytes.push_back(static_cast<uint8_t>(v));
  }
  rec->serial = ++cg.data.stringSerial;
  SymbolRecord *sym = strSym(cg, rec->number);
  rec->symbol = sym;
  TypeRecord *arr = typeDerive(cg, sym->s_type, T_ARRAY);
  typeUnqual(arr)->t_dim = static_cast<uint32_t>(rec->bytes.size());
  sym->s_type = arr;
  symData(cg, sym).string = rec.get();
  StringConst sc;
  sc.number = rec->number;
  sc.quals = rec->quals;
  sc.bytes = rec->bytes;
  cg.strings.push_back(std::move(sc));
  cg.data.strings.push_back(rec.get());
  cg.data.stringRecs.push_back(std::move(rec));
}

namespace {

// Tails sort after the strings they end; at the first differing byte from
// the end, the greater (signed) byte first; equal strings by serial.
bool strTailBefore(const StringRec *a, const StringRec *b) {
  size_t i = a->bytes.size(), j = b->bytes.size();
  while (i && j) {
    const auto x = static_cast<int8_t>(a->bytes[--i]), y = static_cast<int8_t>(b->bytes[--j]);
    if (x != y) return x > y;
  }
  if (i || j) return i != 0;  // the longer one first
  return a->serial < b->serial;
}

}  // namespace

void shareStringTails(CodeGen &cg) {
  std::vector<StringRec *> &list = cg.data.strings;
  if (list.empty()) return;
  std::stable_sort(list.begin(), list.end(), strTailBefore);
  std::vector<StringRec *> kept;
  StringRec *basis = list[0];
  for (size_t i = 1; i < list.size(); ++i) {
    StringRec *s = list[i];
    const size_t n = s->bytes.size(), bn = basis->bytes.size();
    if (n && n <= bn && std::equal(s->bytes.begin(), s->bytes.end(), basis->bytes.end() - static_cast<std::ptrdiff_t>(n))) {
      s->basis = basis;
      s->offset = static_cast<uint32_t>(bn - n);
      cg.data.sharedStrings.push_back(s);
      continue;
    }
    kept.push_back(basis);
    basis = s;
  }
  kept.push_back(basis);
  list = std::move(kept);
}

// ---- initialiser records ------------------------------------------------------------

void readInitRecord(CodeGen &cg, IcodeStream &st) {
  cg.rd.inInit = true;
  struct Done {
    CodeGen &cg;
    ~Done() { cg.rd.inInit = false; }
  } done{cg};
  const char *name = getToken(cg, st);
  if (!name || isClose(name)) {
    icodeError(cg);
    return;
  }
  SymbolRecord *sym = symLookup(cg, escapeName(name));
  sym->s_flags &= ~SF_EXTERN;
  sym->s_flags |= SF_HASVALUE;
  sym->s_filename = cg.rd.srcFile;
  sym->s_line = cg.rd.srcLine;

  auto readRecord = [&](std::vector<TreeNode *> &rec) {
    if (readExprWords(cg, st, rec)) return true;
    for (TreeNode *n : rec) free_node(cg, n);
    rec.clear();
    return false;
  };
  std::vector<std::vector<TreeNode *>> records;
  std::vector<TreeNode *> first;
  for (;;) {
    if (!readRecord(first)) {
      while (const char *x = getToken(cg, st))
        if (isClose(x)) break;
      return;
    }
    if (!isAsmRecord(first)) break;
    for (TreeNode *n : first) free_node(cg, n);
    first.clear();
  }
  SymData &d = symData(cg, sym);
  const bool isConst = typeQuals(sym->s_type) & Q_CONST;
  int64_t v = 0;
  if (!isBraceOpen(first)) {
    TreeNode *t = buildtree(cg, first);
    const bool zero = t && constValue(t, v) && v == 0;
    if (t) free_tree(cg, t);
    if (!isConst && zero) {
      for (TreeNode *n : first) free_node(cg, n);
      const char *close = getToken(cg, st);
      if (!isClose(close)) icodeError(cg);
      return;
    }
    if ((typeQuals(sym->s_type) & Q_PERSISTENT)) msg(1081, symSrcName(sym));
    records.push_back(std::move(first));
  } else {
    if ((typeQuals(sym->s_type) & Q_PERSISTENT)) msg(1081, symSrcName(sym));
    int level = 1;
    records.push_back(std::move(first));
    while (level > 0) {
      std::vector<TreeNode *> rec;
      if (!readRecord(rec)) {
        while (const char *x = getToken(cg, st))
          if (isClose(x)) break;
        return;
      }
      if (isBraceOpen(rec)) ++level;
      else if (isBraceClose(rec)) --level;
      records.push_back(std::move(rec));
    }
  }
  const char *close = getToken(cg, st);
  if (!isClose(close)) {
    icodeError(cg);
    if (close) pushBackToken(st, close);
  }
  if (!d.init.empty()) {
    bool same = d.init.size() == records.size();
    for (size_t i = 0; same && i < records.size(); ++i) {
      TreeNode *a = buildtree(cg, d.init[i]), *b = buildtree(cg, records[i]);
      same = tree_text(a) == tree_text(b);
      free_tree(cg, a);
      free_tree(cg, b);
    }
    if (!same) msg_once(1478, symSrcName(sym), d.initFile ? d.initFile : "null", d.initLine);
    for (auto &r : d.init)
      for (TreeNode *n : r) free_node(cg, n);
  }
  d.init = std::move(records);
  d.initFile = cg.rd.srcFile;
  d.initLine = cg.rd.srcLine;
  const uint32_t count = initStart(cg, sym, false);
  TypeRecord *u = typeUnqual(sym->s_type);
  if (u && u->t_item == T_ARRAY && u->t_dim == 0) {
    const uint32_t esize = typeSizeof(u->t_next);
    if (!esize) msg(1082);
    else u->t_dim = (count + esize - 1) / esize;
  }
}

uint32_t initStart(CodeGen &cg, SymbolRecord *sym, bool emit) {
  SymData &d = symData(cg, sym);
  if (d.init.empty()) return 0;
  if (emit) sym->s_flags |= SF_INITWRITTEN;
  msg_setPosition(d.initFile, &d.initLine, nullptr, nullptr);
  Walker w{cg, sym, emit, {}, 0};
  for (const std::vector<TreeNode *> &rec : d.init) w.trees.push_back(buildtree(cg, rec));
  TreeNode *first = w.next();
  const uint32_t n = w.walk(sym->s_type, first, 0);
  for (TreeNode *t : w.trees) free_tree(cg, t);
  // Later messages take the reader's position again.
  msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
  return n;
}

// ---- the allocation step -------------------------------------------------------------

void allocQueueAdd(CodeGen &cg, SymbolRecord *sym) {
  SymData &d = symData(cg, sym);
  if (sym->s_class != SC_VAR || d.queued) return;
  d.queued = true;
  cg.allocList.push_back(sym);
}

namespace {

bool varAllocBefore(CodeGen &cg, const SymbolRecord *a, const SymbolRecord *b) {
  const uint32_t sa = a->s_space ? a->s_space->v_serial : 0, sb = b->s_space ? b->s_space->v_serial : 0;
  if (sa != sb) return sa < sb;
  const bool ta = symData(cg, a).addrTaken, tb = symData(cg, b).addrTaken;
  if (ta != tb) return !ta;
  const uint32_t aa = alignMask(a->s_type), ab = alignMask(b->s_type);
  if (aa != ab) return aa > ab;
  const uint32_t za = typeSizeof(a->s_type), zb = typeSizeof(b->s_type);
  if (za != zb) return za > zb;
  return a->s_serial > b->s_serial;
}

void putOn(CodeGen &cg, SymbolRecord *s, std::vector<SymbolRecord *> &list, uint8_t which) {
  SymData &d = symData(cg, s);
  if (d.queue == which) return;
  // Only the list the object is on holds it.
  std::vector<SymbolRecord *> *from = d.queue == Q_CONSTLIST   ? &cg.data.constList
                                      : d.queue == Q_INITLIST  ? &cg.data.initList
                                      : d.queue == Q_UNINITLIST ? &cg.data.uninitList
                                      : d.queue == Q_NVLIST    ? &cg.data.nvList
                                                               : nullptr;
  if (from) {
    auto it = std::find(from->begin(), from->end(), s);
    if (it != from->end()) from->erase(it);
  }
  d.queue = which;
  list.push_back(s);
}

}  // namespace

void prepareAllocation(CodeGen &cg) {
  varspaceGroupByQual(cg);
  DataState &ds = cg.data;
  for (SymbolRecord *s : cg.allocList) {
    if (s->s_discarded || typeIsFunction(s->s_type)) continue;
    if (s->s_storage != STOR_EXTERN && s->s_storage != STOR_STATIC) continue;
    SymData &d = symData(cg, s);
    const uint64_t q = typeQuals(s->s_type);
    const bool hasInit = !d.init.empty();
    auto dropPersistent = [&] {
      if (q & Q_PERSISTENT) {
        TypeRecord *inner = typeUnqual(s->s_type);
        s->s_type = typeQualify(cg, inner, q & ~Q_PERSISTENT);
      }
    };
    if (q & Q_CONST) {
      dropPersistent();
      if (!hasInit && !(s->s_flags & SF_EXTERN) && !(s->s_flags & SF_ABSADDR)) {
        msg_setPosition(s->s_filename, &s->s_line, nullptr, nullptr);
        msg(746, symSrcName(s));
      }
      putOn(cg, s, ds.constList, Q_CONSTLIST);
      if (!s->s_space) s->s_space = cg.spCode;
    } else if (hasInit) {
      dropPersistent();
      putOn(cg, s, ds.initList, Q_INITLIST);
    } else if (!isAbsolute(s) && !(q & Q_PERSISTENT) && !hasAttribute(s, "__noload__")) {
      putOn(cg, s, ds.uninitList, Q_UNINITLIST);
      // A pointer starts as 0.
      TypeRecord *u = typeUnqual(s->s_type);
      if (!cg.pointGraphComplete && u && u->t_item == T_PTR)
        pointAddArc(cg, symPoint(cg, s), 1, symPoint(cg, null_space_sym(cg)), 0);
    } else {
      putOn(cg, s, ds.nvList, Q_NVLIST);
    }
  }
  // The allocation queue stays: placement walks it after the lists are made.

  ds.stringBytes = 0;
  for (const StringRec *s : ds.strings) ds.stringBytes += static_cast<uint32_t>(s->bytes.size());
  ds.constBytes = 0;
  for (const SymbolRecord *s : ds.constList) {
    if ((s->s_flags & SF_EXTERN) || (s->s_flags & SF_ABSADDR)) continue;
    const uint32_t a = alignMask(s->s_type);
    ds.constBytes = ((ds.constBytes + a) & ~a) + typeSizeof(s->s_type);
  }
  auto total = [&](std::vector<SymbolRecord *> &list, uint32_t &sum) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const SymbolRecord *a, const SymbolRecord *b) { return varAllocBefore(cg, a, b); });
    sum = 0;
    for (const SymbolRecord *s : list)
      if (!(s->s_flags & SF_ABSADDR)) sum += typeSizeof(s->s_type);
  };
  total(ds.initList, ds.initBytes);
  total(ds.uninitList, ds.uninitBytes);
  total(ds.nvList, ds.nvBytes);
}

uint32_t fconstLabel(CodeGen &cg, double value, uint32_t size, uint64_t quals) {
  std::vector<FloatConst> &pool = cg.data.floats;
  for (size_t i = 0; i < pool.size(); ++i)
    if (pool[i].size == size && pool[i].value == value && pool[i].quals == quals) return static_cast<uint32_t>(i + 1);
  pool.push_back({value, size, quals});
  return static_cast<uint32_t>(pool.size());
}

void emitEndLabel(CodeGen &cg, const SymbolRecord *sym) {
  const char *name = sym->s_basename;
  if (!cg.data.endLabels.insert(name).second) return;
  asm_printf(cg, "\tglobal __end_of%s\n__end_of%s:\n", name, name);
}

// ---- the data output ---------------------------------------------------------------------

namespace {

bool isGlobalOrStatic(const SymbolRecord *s) { return s->s_storage == STOR_EXTERN || s->s_storage == STOR_STATIC; }

void layoutSpace(CodeGen &cg, VarSpace *space, bool &anyInit, bool &anyUninit) {
  DataState &ds = cg.data;
  // The storage of one list of the space, bytes then bits; its size in bytes.
  auto lay = [&](const std::unordered_map<const VarSpace *, std::vector<SymbolRecord *>> &lists) {
    uint32_t bytes = 0, bits = 0;
    auto it = lists.find(space);
    if (it == lists.end()) return 0u;
    for (int pass = 0; pass < 2; ++pass)
      for (SymbolRecord *s : it->second) {
        const bool bit = isBitType(s->s_type);
        if (bit != (pass == 1)) continue;
        cg.rd.srcFile = s->s_filename;
        emit_object_storage(cg, s);
        if (bit) ++bits;
        else bytes += typeSizeof(s->s_type);
      }
    return bytes + (bits + 7) / 8;
  };
  const uint32_t uninit = lay(ds.spaceUninit);
  const uint32_t init = lay(ds.spaceInit);
  space->v_bssbytes = uninit;
  space->v_databytes = init;
  space->v_bytes = std::max(space->v_bytes, init + uninit);
  anyInit |= init != 0;
  anyUninit |= uninit != 0;
}

}  // namespace

void emitInitialisers(CodeGen &cg) {
  DataState &ds = cg.data;
  // Psect renames apply to the objects of the file that gave them.
  const char *savedFile = cg.rd.srcFile;
  struct Restore {
    CodeGen &cg;
    const char *file;
    ~Restore() {
      cg.rd.srcFile = file;
      msg_setPosition(nullptr, nullptr);
    }
  } restore{cg, savedFile};
  // Messages of the output name the object's declaration.
  auto from = [&](SymbolRecord *s) {
    cg.rd.srcFile = s->s_filename;
    msg_setPosition(s->s_filename, &s->s_line, nullptr, nullptr);
  };
  // Initialised objects: those written in place, and the others' spaces.
  for (SymbolRecord *s : ds.initList) {
    from(s);
    if (isGlobalOrStatic(s)) emit_abs_symbol(cg, s);
    VarSpace *sp = s->s_space;
    if (!sp) continue;
    if (sp == cg.spAbs || !sp->v_idata) {
      if (isAbsolute(s)) continue;
      psect_select(cg, s, sp->v_data ? sp->v_data : sp->v_idata);
      emit_psect(cg, false);
      emit_label(cg, s);
      initStart(cg, s, true);
      emitEndLabel(cg, s);
      continue;
    }
    ds.spaceInit[sp].push_back(s);
  }
  for (SymbolRecord *s : ds.initList) {
    VarSpace *sp = s->s_space;
    if (!sp || sp == cg.spAbs || !sp->v_idata) continue;
    from(s);
    psect_select(cg, s, sp->v_idata);
    emit_psect(cg, false);
    asm_printf(cg, "\n;initializer for %s\n", s->s_basename);
    emit_label_in_code(cg, s);
    initStart(cg, s, true);
  }
  // Constants.
  uint32_t offset = 0;
  for (SymbolRecord *s : ds.constList) {
    if ((s->s_flags & SF_EXTERN) || isAbsolute(s) || !typeSizeof(s->s_type)) continue;
    from(s);
    if (isGlobalOrStatic(s)) emit_abs_symbol(cg, s);
    const uint32_t a = alignMask(s->s_type);
    VarSpace *sp = s->s_space ? s->s_space : cg.spCode;
    PsectDesc *p = sp->v_idata ? sp->v_idata : cg.spCode->v_idata;
    psect_select(cg, s, p);
    emit_psect(cg, true);
    for (; offset & a; ++offset) emit_data_value(cg, "0", 1);
    emit_label(cg, s);
    // A constant without a value (message 746) still takes its bytes.
    if (!initStart(cg, s, true)) emit_space(cg, typeSizeof(s->s_type));
    emitEndLabel(cg, s);
    offset += typeSizeof(s->s_type);
  }
  for (SymbolRecord *s : ds.constList) {
    if ((s->s_flags & SF_EXTERN) || !isAbsolute(s)) continue;
    from(s);
    if (isGlobalOrStatic(s)) emit_abs_symbol(cg, s);
    if (!symData(cg, s).init.empty()) {
      psect_select(cg, s, cg.spCode->v_idata);
      emit_psect(cg, true);
      emit_label(cg, s);
      initStart(cg, s, true);
      emitEndLabel(cg, s);
    } else {
      emit_object_storage(cg, s);
    }
  }
  // Uninitialised and non-volatile objects.
  for (SymbolRecord *s : ds.uninitList) {
    if (s->s_storage == STOR_STATIC && !typeSizeof(s->s_type) && !isBitType(s->s_type)) {
      msg_setPosition(s->s_filename, &s->s_line, nullptr, nullptr);
      msg(744, symSrcName(s));
    }
    if (isGlobalOrStatic(s)) emit_abs_symbol(cg, s);
    if (!(s->s_flags & SF_EXTERN) && s->s_space) ds.spaceUninit[s->s_space].push_back(s);
  }
  for (SymbolRecord *s : ds.nvList) {
    from(s);
    if (isGlobalOrStatic(s)) emit_abs_symbol(cg, s);
    if (s->s_flags & SF_EXTERN) continue;
    const char *n = s->s_basename;
    if (text_hasPrefix(n, "___BTEMP") && std::atoi(n + 8) <= 43 && (s->s_track & 0x20)) continue;
    emit_object_storage(cg, s);
  }
  // Strings, longest first, then the shared tails.
  if (!ds.strings.empty()) {
    cg.rd.srcFile = savedFile;
    psect_select(cg, nullptr, cg.spCode->v_idata);
    emit_psect(cg, false);
    std::vector<StringRec *> order = ds.strings;
    std::stable_sort(order.begin(), order.end(), [](const StringRec *a, const StringRec *b) {
      const bool ea = a->bytes.empty(), eb = b->bytes.empty();
      if (ea != eb) return ea;
      if (a->bytes.size() != b->bytes.size()) return a->bytes.size() > b->bytes.size();
      return a->serial > b->serial;
    });
    for (StringRec *s : order) {
      emit_label(cg, s->symbol);
      if (!s->bytes.empty()) emit_const_bytes(cg, s->bytes.data(), s->bytes.size());
    }
    for (const StringRec *s : ds.sharedStrings)
      asm_printf(cg, "%s\tequ\t%s+%u\n", s->symbol->s_basename, s->basis->symbol->s_basename, s->offset);
  }
  for (size_t i = 0; i < ds.floats.size(); ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%#.17g", ds.floats[i].value);
    emit_fcf(cg, static_cast<uint32_t>(i + 1), text);
  }
  writeConfigSettings(cg);
  const char *outName = cg.outputIsStdout ? "-" : cg.opt.outName.c_str();
  auto fileLine = [&] { asm_printf(cg, "\tfile\t\"%s\"\n\tline\t#\n", outName); };
  fileLine();
  emit_cinit_start(cg);
  // The storage of every space, then the start-up code that copies the
  // initial values into it and clears the rest, once per list of spaces.
  std::unordered_set<const VarSpace *> done;
  for (const std::vector<VarSpace *> *list : {&cg.spaceList, &cg.bitSpaces}) {
    bool anyInit = false, anyUninit = false;
    std::vector<VarSpace *> laid;
    for (VarSpace *sp : *list)
      if (done.insert(sp).second) {
        layoutSpace(cg, sp, anyInit, anyUninit);
        laid.push_back(sp);
      }
    asm_forgetState(cg);
    if (anyInit && (cg.opt.runtime & RT_INIT)) {
      fileLine();
      emit_init_ram(cg, laid);
    }
    if (anyUninit && (cg.opt.runtime & RT_CLEAR)) {
      fileLine();
      emit_clear_ram(cg, laid);
    }
  }
  int_setupIvtBase(cg);
  emit_cinit_end(cg);
}

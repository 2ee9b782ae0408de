// Predicates, structural equality and hashing of debug types (see
// debugtype.h).
#include "merrow/debugtype.h"

#include <algorithm>
#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "merrow/sdb.h"

// The reference points into the type's own chain, so it stays valid only while that chain is not
// changed or destroyed. If control gets past the check with an empty chain, the shared class-0
// modifier is returned instead of reading past the vector.
const TypeMod &type_outer(const DebugType &t) {
  static const TypeMod none;
  DB_CHECK_TEXT(t.ty_cnt() != 0, "tp->ty_cnt != 0");
  return t.ty_mods.empty() ? none : t.ty_mods.back();
}

// Looks at the outermost modifier only: a qualifier lying under a pointer is not seen. A null or
// empty type has no qualifier.
bool type_hasQual(const DebugType *t, uint64_t mask) {
  if (!t || t->empty()) return false;
  const TypeMod &m = t->ty_mods.back();
  return m.tm_class == TC_QUAL && (m.tm_quals & mask) != 0;
}

// The byte size alone separates the two bit kinds: 0 is a single bit, anything else is a bit type
// stored in whole bytes.
bool isBitType(const TypeMod &m) { return m.tm_class == TC_BASE && m.tm_base == BT_BIT && m.tm_size == 0; }
bool isByteBitType(const TypeMod &m) { return m.tm_class == TC_BASE && m.tm_base == BT_BIT && m.tm_size != 0; }

namespace {
// The first modifier from the outermost inward that is not a qualifier.
const TypeMod *firstUnqualified(const DebugType &t) {
  // Testing before the decrement lets the unsigned index reach 0 without wrapping. An empty chain,
  // or one made of qualifiers only, falls through to null, and the predicates below then answer
  // false.
  for (size_t i = t.ty_mods.size(); i-- > 0;)
    if (t.ty_mods[i].tm_class != TC_QUAL) return &t.ty_mods[i];
  return nullptr;
}
}  // namespace

bool isBitType(const DebugType &t) {
  const TypeMod *m = firstUnqualified(t);
  return m && isBitType(*m);
}
bool isByteBitType(const DebugType &t) {
  const TypeMod *m = firstUnqualified(t);
  return m && isByteBitType(*m);
}
bool isfunc(const DebugType &t) {
  const TypeMod *m = firstUnqualified(t);
  return m && m->tm_class == TC_FUNC;
}

// Adds up one term per modifier. A pointer to a 4-byte BT_INT gives 0x300 + 1 + 4 = 0x305. Array
// counts and record tags stay out of the sum: two distinct records can be equal by structure, and
// equal types must hash alike. Types that collide are told apart by type_equal.
uint32_t type_hash(const DebugType &t) {
  uint32_t h = 0;
  for (size_t i = t.ty_mods.size(); i-- > 0;) {
    const TypeMod &m = t.ty_mods[i];
    switch (m.tm_class) {
      case TC_FUNC:
      case TC_PTR:
      case TC_ARRAY: h += m.tm_class << 8; break;
      case TC_QUAL: h += static_cast<uint32_t>(m.tm_quals) + 0x700; break;
      case TC_ENUM:
      // A record or base type ends the chain, so the walk stops here with the sum so far.
      case TC_STRUCT: return h + (m.tm_class << 8);
      case TC_BASE: return h + m.tm_base + m.tm_size;
      default: msg_fatal(623);
    }
  }
  return h;
}

namespace {

// The records already entered on the left and right side of one comparison. struct_equal fills
// both lists in step, and type_equal starts each comparison with empty ones.
struct Visited {
  std::vector<const SdbSymbol *> a, b;
};

bool equalFrom(const DebugType &a, size_t ia, const DebugType &b, size_t ib, Visited &v);

// Index 0 is the innermost modifier, so a pointer to a structure also counts. This is how a member
// that points back to its own structure is noticed.
bool innermostIsStruct(const DebugType &t, const SdbSymbol **rec) {
  if (t.empty() || t.ty_mods[0].tm_class != TC_STRUCT) return false;
  *rec = t.ty_mods[0].tm_tag;
  return true;
}

// Cheap tests come first: identity, size, member count and tag, then member by member. Two
// untagged structures can still be equal, a tagged and an untagged one cannot.
bool struct_equal(const SdbSymbol *x, const SdbSymbol *y, Visited &v) {
  if (x == y) return true;
  if (!x || !y) return false;
  if (x->st_size != y->st_size || x->st_nmembers() != y->st_nmembers()) return false;
  if ((x->st_tag == nullptr) != (y->st_tag == nullptr)) return false;
  if (x->st_tag && std::strcmp(x->st_tag, y->st_tag) != 0) return false;
  // Both records are entered before their members are compared, so that a member leading back to
  // them is recognised instead of recursing without end.
  v.a.push_back(x);
  v.b.push_back(y);
  for (uint32_t i = 0; i < x->st_nmembers(); ++i) {
    const SdbMember &p = x->st_members[i], &q = y->st_members[i];
    if ((p.sm_name == nullptr) != (q.sm_name == nullptr)) return false;
    if (p.sm_name && std::strcmp(p.sm_name, q.sm_name) != 0) return false;
    if (p.sm_size != q.sm_size || p.sm_offset != q.sm_offset || p.sm_bitwidth != q.sm_bitwidth ||
        p.sm_bitoff != q.sm_bitoff)
      return false;
    const SdbSymbol *rp = nullptr, *rq = nullptr;
    const bool sp = innermostIsStruct(p.sm_type, &rp), sq = innermostIsStruct(q.sm_type, &rq);
    if (sp && sq && rp == rq) continue;
    // A structure that refers back to itself is never equal to a distinct copy.
    if (sp && std::find(v.a.begin(), v.a.end(), rp) != v.a.end()) return false;
    if (sq && std::find(v.b.begin(), v.b.end(), rq) != v.b.end()) return false;
    // equalFrom starts at size() - 1, which would wrap for an empty chain, so members without a
    // type are settled here.
    if (p.sm_type.empty() || q.sm_type.empty()) {
      if (p.sm_type.empty() != q.sm_type.empty()) return false;
      continue;
    }
    if (!equalFrom(p.sm_type, p.sm_type.ty_mods.size() - 1, q.sm_type, q.sm_type.ty_mods.size() - 1, v)) return false;
  }
  return true;
}

bool equalFrom(const DebugType &a, size_t ia, const DebugType &b, size_t ib, Visited &v) {
  for (;;) {
    const TypeMod &x = a.ty_mods[ia], &y = b.ty_mods[ib];
    // The same element means the same chain at the same depth, so everything further in is equal
    // too.
    if (&x == &y) return true;
    if (x.tm_class != y.tm_class) return false;
    switch (x.tm_class) {
      case TC_BASE: return x.tm_base == y.tm_base && x.tm_size == y.tm_size;
      case TC_FUNC:
      case TC_PTR: break;
      // Enumerations are compared by record identity, unlike structures, which may also match by
      // content.
      case TC_ENUM: return x.tm_tag == y.tm_tag;
      case TC_STRUCT: return x.tm_tag == y.tm_tag || struct_equal(x.tm_tag, y.tm_tag, v);
      case TC_ARRAY:
        if (x.tm_dim != y.tm_dim) return false;
        break;
      case TC_QUAL:
        if (x.tm_quals != y.tm_quals) return false;
        break;
      default: msg_fatal(624);
    }
    // One chain has ended at a modifier that normally has something inside it. The types are equal
    // only if both end here.
    if (ia == 0 || ib == 0) return ia == ib;
    --ia;
    --ib;
  }
}

}  // namespace

bool type_equal(const DebugType &a, const DebugType &b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  Visited v;
  return equalFrom(a, a.ty_mods.size() - 1, b, b.ty_mods.size() - 1, v);
}

// The key is a copy of the chain, but its tm_tag pointers still refer to the original records.
// Those records must outlive the map, since later lookups compare through them.
bool typemap_add(TypeMap &map, const DebugType &t, uint32_t value) { return map.emplace(t, value).second; }

// An empty optional means absent, which keeps a stored value of 0 distinguishable.
std::optional<uint32_t> typemap_find(const TypeMap &map, const DebugType &t) {
  auto it = map.find(t);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

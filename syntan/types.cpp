// Types of the parser (see types.h).
#include "syntan/types.h"

#include <algorithm>

#include "common/alert.h"
#include "syntan/context.h"
#include "syntan/expr.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"

namespace syn {
namespace {

// The level a classification looks at: TLINK levels without pointer levels
// and modifier are looked through.
const ParserType &look(const ParserType &t) {
  const ParserType *p = &t;
  // The guard ends the walk after 1000 links, so a typedef chain that runs in a circle cannot hang
  // it; the other link walks here carry a similar limit.
  for (int guard = 0; p->ty_basic == TLINK && !p->ty_ref && p->ty_modif == MNORM && p->ty_link && guard < 1000; ++guard)
    p = &p->ty_link->sy_type;
  return *p;
}

bool completeRec(Syn &s, const ParserType &t, std::vector<const void *> &seen);

}  // namespace

int typeDepth(uint16_t ref) {
  int d = 0;
  while (ref) {
    ++d;
    ref >>= 1;
  }
  return d;
}

void typeAddPointer(Syn &, ParserType &t) {
  // Bit 15 already set means all sixteen levels are in use. Past this message the shift would drop
  // the top bit: 0xFFFF would stay 0xFFFF and the new level would not be counted.
  if (static_cast<int16_t>(t.ty_ref) < 0) msg(256);
  t.ty_ref = static_cast<uint16_t>((t.ty_ref << 1) | 1u);
}

ProtoList *typeCopyProto(Syn &s, const ProtoList *list) {
  if (!list) return nullptr;
  ProtoList *n = proto_new(s);
  n->entries.reserve(list->entries.size());
  for (const ParserType &e : list->entries) {
    ParserType c;
    typeDup(s, e, c);
    typeResolveLink(s, c);
    n->entries.push_back(c);
  }
  return n;
}

void typeDup(Syn &s, const ParserType &src, ParserType &dst) {
  // The assignment leaves both types pointing at the same dimension and parameter list; the next
  // two lines give the copy its own. The tag and the typedef link stay shared, since they refer to
  // symbols.
  dst = src;
  if (src.ty_modif == MARRAY && src.ty_dimexpr) dst.ty_dimexpr = expr_dup(s, src.ty_dimexpr);
  if (src.ty_modif == MFUNC && src.ty_proto) dst.ty_proto = typeCopyProto(s, src.ty_proto);
}

// Expands the typedef links that add nothing (see the header's account in
// the types notes): links are kept where they carry a qualified pointer
// level or join two modifiers; a qualified link to an array typedef is
// split so that the qualifiers apply to the elements.
ParserType &typeResolveLink(Syn &s, ParserType &t) {
  // Each pass folds one typedef level into t and goes round again if the target was itself a link.
  // With T as int *, the type T * starts as a link with ty_ref 1 and ends as TINT with ty_ref 3.
  for (int guard = 0; t.ty_basic == TLINK && t.ty_link && guard < 1000; ++guard) {
    const ParserType &tt = t.ty_link->sy_type;
    if (t.ty_ref && t.ty_qualif) return t;
    // One level reads its modifier before its pointer levels. Folding a pointer to an array
    // typedef would therefore turn it into an array of pointers, so the link has to stay.
    if ((t.ty_ref || t.ty_modif) && tt.ty_modif) return t;
    if (t.ty_qualif && !t.ty_ref && !t.ty_modif && tt.ty_modif == MARRAY) {
      if (!tt.ty_ref) {
        // The array's elements have no pointer levels, so the qualifiers can sit on the array
        // level itself. They are saved first because t = c overwrites them.
        const uint64_t q = t.ty_qualif;
        ParserType c;
        typeDup(s, tt, c);
        c.ty_qualif |= q;
        t = c;
      } else {
        // Here the elements are pointers. An anonymous typedef takes over the element type and t
        // becomes an array of that typedef; t keeps its qualifiers, which now apply to the pointer
        // element as a whole.
        ParserSymbol *anon = symNewAnon(s);
        anon->sy_sclass = SC_TYPEDEF;
        typeDup(s, tt, anon->sy_type);
        ExprNode *dim = anon->sy_type.ty_dimexpr;
        const uint64_t dimv = anon->sy_type.ty_dim;
        anon->sy_type.ty_modif = MNORM;
        anon->sy_type.ty_dimexpr = nullptr;
        anon->sy_type.ty_dim = 0;
        t.ty_modif = MARRAY;
        t.ty_dimexpr = dim;
        t.ty_dim = dimv;
        t.ty_link = anon;
      }
      return t;
    }
    if (t.ty_qualif) return t;
    for (uint16_t r = tt.ty_ref; r; r >>= 1) typeAddPointer(s, t);
    // A modifier of t's own survives, since the checks above let it through only when tt has none.
    // Otherwise t takes the target's modifier, with its own copies of the dimension and parameter
    // list.
    if (t.ty_modif == MNORM) {
      t.ty_modif = tt.ty_modif;
      t.ty_dimexpr = tt.ty_modif == MARRAY && tt.ty_dimexpr ? expr_dup(s, tt.ty_dimexpr) : nullptr;
      t.ty_dim = tt.ty_dim;
      t.ty_proto = tt.ty_modif == MFUNC ? typeCopyProto(s, tt.ty_proto) : nullptr;
      t.ty_fnflags = tt.ty_fnflags;
    }
    t.ty_tag = tt.ty_tag;
    t.ty_basic = tt.ty_basic;
    t.ty_qualif = tt.ty_qualif;
    t.ty_link = tt.ty_link;
  }
  return t;
}

// Pointer levels on the way are ignored, so a pointer to a function typedef yields that function's
// list. Null can mean either no function level or a function without a list.
ProtoList *typeProto(const ParserType &t) {
  const ParserType *p = &t;
  for (int guard = 0; guard < 1000; ++guard) {
    if (p->ty_modif == MFUNC) return p->ty_proto;
    if (p->ty_basic != TLINK || !p->ty_link) return nullptr;
    p = &p->ty_link->sy_type;
  }
  return nullptr;
}

void typeSetProto(ParserType &t, ProtoList *list) {
  ParserType *p = &t;
  for (int guard = 0; guard < 1000; ++guard) {
    if (p->ty_modif == MFUNC) {
      // When the function level is reached through a link, this writes into the typedef symbol's
      // own type, so other types linked to that symbol see the new list too.
      p->ty_proto = list;
      return;
    }
    if (p->ty_basic != TLINK || !p->ty_link) return;
    p = &p->ty_link->sy_type;
  }
}

uint16_t typeFnFlags(const ParserType &t) {
  const ParserType *p = &t;
  for (int guard = 0; guard < 1000; ++guard) {
    if (p->ty_modif == MFUNC) return p->ty_fnflags;
    if (p->ty_basic != TLINK || !p->ty_link) return 0;
    p = &p->ty_link->sy_type;
  }
  return 0;
}

ExprNode *typeDimExpr(const ParserType &t) {
  const ParserType *p = &t;
  for (int guard = 0; guard < 1000; ++guard) {
    if (p->ty_modif == MARRAY) return p->ty_dimexpr;
    if (p->ty_basic != TLINK || p->ty_ref || !p->ty_link) return nullptr;
    p = &p->ty_link->sy_type;
  }
  return nullptr;
}

const ParserType &typeStripLinks(const ParserType &t) {
  const ParserType *p = &t;
  for (int guard = 0; guard < 1000 && p->ty_basic == TLINK && !p->ty_ref && !p->ty_modif && p->ty_link; ++guard)
    p = &p->ty_link->sy_type;
  return *p;
}

// Removes one derivation: the function level if there is one, giving the return type, otherwise
// one pointer level. Bare typedefs are opened until one of these turns up; when none does, message
// 981 is given.
void typeDeref(Syn &, ParserType &t) {
  for (int guard = 0;; ++guard) {
    if (guard > 1000) return;
    // A function level is read before its pointer levels, which belong to
    // the return type.
    if (t.ty_modif == MFUNC) {
      t.ty_modif = MNORM;
      t.ty_proto = nullptr;
      t.ty_fnflags = 0;
      break;
    }
    if (t.ty_ref) {
      t.ty_ref = static_cast<uint16_t>(t.ty_ref >> 1);
      break;
    }
    if (t.ty_basic == TLINK && t.ty_link && t.ty_modif == MNORM) {
      t = t.ty_link->sy_type;
      continue;
    }
    msg(981);
    return;
  }
  if (t.ty_basic == TLINK && !t.ty_ref && t.ty_modif == MNORM && t.ty_link) {
    const ParserType &tt = t.ty_link->sy_type;
    // Opens the link that the removal may have bared. A qualified link stays if its target has
    // pointers or a modifier, because the qualifiers would land on a different level; const T with
    // T as int merges to const int.
    if (!t.ty_qualif || (!tt.ty_modif && !tt.ty_ref)) {
      const uint64_t q = t.ty_qualif;
      t = tt;
      t.ty_qualif |= q;
    }
  }
}

ParserType typeSkipMintzlLink(Syn &s, const ParserType &t) {
  const uint64_t bit = qualMintzlMask(s);
  if (!bit || t.ty_basic != TLINK || t.ty_modif != MNORM || t.ty_qualif != bit || !t.ty_link) return t;
  const ParserType &tt = t.ty_link->sy_type;
  if (!t.ty_ref) return tt;
  if (tt.ty_modif == MFUNC || tt.ty_modif == MARRAY) {
    ParserType c = t;
    c.ty_qualif = 0;
    return c;
  }
  ParserType c = tt;
  for (uint16_t r = t.ty_ref; r; r >>= 1) typeAddPointer(s, c);
  return c;
}

bool protoIsVoid(const ProtoList *p) {
  return p && p->count() == 1 && p->entries[0].ty_basic == TVOID && !p->entries[0].ty_ref &&
         p->entries[0].ty_modif == MNORM;
}

bool typeEqual(Syn &s, const ParserType &a0, const ParserType &b0, bool emptyProtoMatches) {
  ParserType a = a0, b = b0;
  for (int guard = 0; guard < 1000; ++guard) {
    a = typeSkipMintzlLink(s, a);
    b = typeSkipMintzlLink(s, b);
    if (a.ty_modif != b.ty_modif || a.ty_basic != b.ty_basic || typeDepth(a.ty_ref) != typeDepth(b.ty_ref))
      return false;
    // Qualifiers count only on levels with pointers and on function levels, so const int and int
    // compare equal here; typeSameQuals compares the outermost qualifiers.
    if (a.ty_ref && qualStripMintzl(s, a.ty_qualif) != qualStripMintzl(s, b.ty_qualif)) return false;
    if (a.ty_modif == MFUNC) {
      if (qualStripMintzl(s, a.ty_qualif) != qualStripMintzl(s, b.ty_qualif)) return false;
      const ProtoList *pa = a.ty_proto, *pb = b.ty_proto;
      if (!pa || !pb) {
        if (pa || pb) {
          // One side has no parameter list. It matches "(void)", and any other list only if the
          // caller allows it; nested parameter types are compared with that allowance off.
          const ProtoList *other = pa ? pa : pb;
          if (!protoIsVoid(other) && !emptyProtoMatches) return false;
        }
      } else {
        if (pa->count() != pb->count()) return false;
        for (uint32_t i = pa->count(); i-- > 0;)
          if (!typeEqual(s, pa->entries[i], pb->entries[i], false)) return false;
      }
    }
    switch (a.ty_basic) {
      case TLINK:
        if (a.ty_link == b.ty_link) return true;
        if (!a.ty_link || !b.ty_link) return false;
        a = a.ty_link->sy_type;
        b = b.ty_link->sy_type;
        continue;
      case TSTRUCT:
      case TUNION: return a.ty_tag == b.ty_tag;
      case TENUM: return a.ty_tag == b.ty_tag;
      default: return true;
    }
  }
  return false;
}

bool typeSameQuals(Syn &s, const ParserType &a, const ParserType &b) {
  const ParserType x = typeSkipMintzlLink(s, a), y = typeSkipMintzlLink(s, b);
  return qualStripMintzl(s, x.ty_qualif) == qualStripMintzl(s, y.ty_qualif);
}

bool typePtrTargetsCompatible(Syn &s, const ParserType &a0, const ParserType &b0) {
  ParserType a = typeStripLinks(a0), b = typeStripLinks(b0);
  for (int guard = 0; guard < 1000; ++guard) {
    if (a.ty_basic == TLINK && a.ty_qualif && !a.ty_ref && b.ty_ref && a.ty_link) a = a.ty_link->sy_type;
    // Matching pointer levels cancel in pairs. Refs 3 and 1 leave 1 and 0, and the unequal depth
    // then rejects the pair.
    while (a.ty_ref && b.ty_ref) {
      a.ty_ref = static_cast<uint16_t>(a.ty_ref >> 1);
      b.ty_ref = static_cast<uint16_t>(b.ty_ref >> 1);
    }
    if (typeDepth(a.ty_ref) != typeDepth(b.ty_ref)) return false;
    if (!typeQualsAssignable(s, qualStripMintzl(s, a.ty_qualif), qualStripMintzl(s, b.ty_qualif))) return false;
    if (a.ty_basic == TLINK && a.ty_link) {
      a = a.ty_link->sy_type;
      if (b.ty_basic == TLINK && b.ty_link) b = b.ty_link->sy_type;
      continue;
    }
    break;
  }
  // The qualifiers have been judged by typeQualsAssignable; left in place, unequal ones could
  // still make typeEqual fail.
  a.ty_qualif = 0;
  b.ty_qualif = 0;
  return typeEqual(s, a, b, false);
}

namespace {

bool completeRec(Syn &s, const ParserType &t, std::vector<const void *> &seen) {
  // A type met again counts as complete, which ends the recursion when types refer to each other
  // in a circle. Types are recognised by address, so it must be the same object.
  if (std::find(seen.begin(), seen.end(), &t) != seen.end()) return true;
  seen.push_back(&t);
  const ParserType *p = &t;
  for (int guard = 0; guard < 1000; ++guard) {
    if (p->ty_modif == MFUNC && p->ty_proto)
      for (const ParserType &e : p->ty_proto->entries)
        if (!completeRec(s, e, seen)) return false;
    if (p->ty_basic != TLINK || !p->ty_link) break;
    // Read before p moves on: a pointer to a typedef is complete whatever the typedef names.
    const bool hasRef = p->ty_ref != 0;
    p = &p->ty_link->sy_type;
    if (hasRef) return true;
  }
  switch (p->ty_basic) {
    case 0: return false;
    case 3: return s.opt.boolType;
    // Void (24) and the "..." entry (28) are accepted too; without the latter a function with a
    // variable argument list would count as incomplete.
    case 2: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14:
    case 15: case 16: case 18: case 20: case 24: case 28: case 33:
      return true;
    case TENUM: return p->ty_link && (p->ty_link->sy_flags & SY_DEFINED);
    case TSTRUCT:
    case TUNION: {
      if (p->ty_ref) return true;
      const ParserSymbol *tag = p->ty_tag;
      if (!tag || !(tag->sy_flags & SY_DEFINED)) return false;
      for (const ParserSymbol *m = tag->sy_next; m && m != tag; m = m->sy_next)
        if (!completeRec(s, m->sy_type, seen)) return false;
      return true;
    }
    default: return false;
  }
}

}  // namespace

bool typeComplete(Syn &s, const ParserType &t, bool reset) {
  std::vector<const void *> seen;
  (void)reset;
  return completeRec(s, t, seen);
}

bool isftn(const ParserType &t) { return look(t).ty_modif == MFUNC; }
bool isaray(const ParserType &t) { return look(t).ty_modif == MARRAY; }
bool isptr(const ParserType &t) {
  const ParserType &l = look(t);
  return l.ty_modif == MNORM && (l.ty_ref & 1u);
}
// A structure or a union (not a pointer to one, not an array of them).
bool isaggr(const ParserType &t) {
  const ParserType &l = look(t);
  return l.ty_modif == MNORM && !(l.ty_ref & 1u) && (l.ty_basic == TSTRUCT || l.ty_basic == TUNION);
}
bool typeIsBasic(const ParserType &t, uint32_t code) {
  return !t.ty_ref && t.ty_modif == MNORM && t.ty_basic == code;
}
bool typeIsVoidPtr(const ParserType &t) {
  const ParserType &l = look(t);
  return l.ty_modif == MNORM && l.ty_ref == 1 && l.ty_basic == TVOID;
}
// A pointer to a function takes two levels: exactly one pointer level, linked to a symbol whose
// type is the function. A pointer to such a pointer gives null.
const ParserType *typeFnPtrTarget(const ParserType &t) {
  const ParserType &l = look(t);
  if (l.ty_modif != MNORM || l.ty_ref != 1 || l.ty_basic != TLINK || !l.ty_link) return nullptr;
  const ParserType &f = l.ty_link->sy_type;
  // The function type's own pointer levels are its return type's.
  return f.ty_modif == MFUNC ? &f : nullptr;
}
bool typeIsScalar(const ParserType &t) {
  const ParserType &l = look(t);
  if (l.ty_modif != MNORM) return false;
  return (l.ty_ref & 1u) || l.ty_basic < TVOID;
}
bool typeIsArith(const ParserType &t) {
  const ParserType &l = look(t);
  return !l.ty_ref && l.ty_modif == MNORM && l.ty_basic < 23;
}
bool typeIsIntLike(const ParserType &t) {
  const ParserType &l = look(t);
  // TENUM lies above the floating codes, so the range test alone would miss it.
  return !l.ty_ref && l.ty_modif == MNORM && (l.ty_basic < TFLOAT || l.ty_basic == TENUM);
}
bool typeIsFloat(const ParserType &t) {
  const ParserType &l = look(t);
  return !l.ty_ref && l.ty_modif == MNORM && (l.ty_basic == TFLOAT || l.ty_basic == TDOUBLE);
}

}  // namespace syn

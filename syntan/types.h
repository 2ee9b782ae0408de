// Types of the parser: `ParserType`, one level of a C type that links to
// further levels through typedef symbols, the basic-type codes, and the
// operations that build, copy, compare and classify types.  Sizes, type
// strings and printing are in typestr.h; qualifier bits in qualifiers.h.
#pragma once

#include <cstdint>
#include <vector>

namespace syn {

struct ParserSymbol;
struct ExprNode;
struct Syn;

// Basic-type codes.  Integer codes are even; the unsigned variant is +1.
enum : uint32_t {
  TNONE = 0,
  TBIT = 2,
  T_BOOL = 3,
  TCHAR = 4,
  TSHORT = 6,
  TINT = 8,
  TSHORTLONG = 10,
  TLONG = 12,
  TLONGLONG = 14,
  TINDEX = 16,
  TFLOAT = 18,
  TDOUBLE = 20,
  TENUM = 22,
  TVOID = 24,
  TLINK = 26,
  TDOTS = 28,
  TSTRUCT = 30,
  TUNION = 32,
  TPOINTER = 33,  // only for asking the size of a pointer
};
inline uint32_t tounsign(uint32_t code) { return code | 1u; }

// Modifiers.
enum : uint32_t { MNORM = 0, MARRAY = 1, MFUNC = 2 };

struct ProtoList;

struct ParserType {
  ParserSymbol *ty_tag = nullptr;   // TSTRUCT, TUNION: the tag
  ParserSymbol *ty_link = nullptr;  // TLINK: the typedef; TENUM: the enum tag
  ExprNode *ty_dimexpr = nullptr;   // MARRAY: dimension expression, null for []
  uint64_t ty_dim = 0;              // MARRAY: constant dimension, 0 when unknown
  ProtoList *ty_proto = nullptr;    // MFUNC: parameters, null without a list
  uint16_t ty_ref = 0;              // pointer levels, one bit each
  uint64_t ty_qualif = 0;           // qualifier bits of this level
  uint32_t ty_basic = TNONE;
  uint32_t ty_modif = MNORM;
  uint16_t ty_fnflags = 0;          // bit 0: the parentheses held a parameter list
};

// The parameter types of a function level; a trailing TDOTS entry marks a
// variable argument list, "(void)" is one plain TVOID entry.
struct ProtoList {
  std::vector<ParserType> entries;
  uint32_t count() const { return static_cast<uint32_t>(entries.size()); }
};

// Pointer depth: the position of the highest set bit of ty_ref.
int typeDepth(uint16_t ref);

// Construction and copying.
ParserType &typeResolveLink(Syn &s, ParserType &t);
void typeDup(Syn &s, const ParserType &src, ParserType &dst);
ProtoList *typeCopyProto(Syn &s, const ProtoList *list);
ProtoList *typeProto(const ParserType &t);
void typeSetProto(ParserType &t, ProtoList *list);
uint16_t typeFnFlags(const ParserType &t);
ExprNode *typeDimExpr(const ParserType &t);
const ParserType &typeStripLinks(const ParserType &t);
void typeAddPointer(Syn &s, ParserType &t);
void typeDeref(Syn &s, ParserType &t);
ParserType typeSkipMintzlLink(Syn &s, const ParserType &t);

// Comparison.
bool typeEqual(Syn &s, const ParserType &a, const ParserType &b, bool emptyProtoMatches);
bool typeSameQuals(Syn &s, const ParserType &a, const ParserType &b);
bool typePtrTargetsCompatible(Syn &s, const ParserType &a, const ParserType &b);
bool typeComplete(Syn &s, const ParserType &t, bool reset);
bool protoIsVoid(const ProtoList *p);

// Classification (through qualified TLINK levels without pointer levels).
bool isftn(const ParserType &t);
bool isaray(const ParserType &t);
bool isptr(const ParserType &t);
bool isaggr(const ParserType &t);
bool typeIsBasic(const ParserType &t, uint32_t code);
bool typeIsVoidPtr(const ParserType &t);
const ParserType *typeFnPtrTarget(const ParserType &t);
bool typeIsScalar(const ParserType &t);
bool typeIsArith(const ParserType &t);
bool typeIsIntLike(const ParserType &t);
bool typeIsFloat(const ParserType &t);

}  // namespace syn

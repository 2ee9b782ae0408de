// The C types of the debug model: a DebugType is a chain of modifiers,
// innermost first (a base type, structure or enumeration at index 0, the
// outermost constructor last), read from the type strings of SDB files and
// consumed by the debug writers.  Structural equality and a hash let a
// TypeMap give every distinct type one output entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

struct SdbSymbol;

enum : uint32_t { TC_BASE = 1, TC_FUNC = 2, TC_PTR = 3, TC_ENUM = 4, TC_STRUCT = 5, TC_ARRAY = 6, TC_QUAL = 7 };
enum : uint32_t { BT_VOID = 0, BT_INT = 1, BT_UNSIGNED = 2, BT_FLOAT = 3, BT_BIT = 4 };

// One modifier.  Which value fields mean something depends on the class.
struct TypeMod {
  uint32_t tm_class = 0;
  const char *tm_name = nullptr;  // the modifier as written
  uint32_t tm_base = 0;           // TC_BASE: BT_*
  uint8_t tm_size = 0;            // TC_BASE: bytes (0 for the single-bit type)
  uint8_t tm_bitpos = 0;          // TC_BASE: bit number of a bit variable
  uint32_t tm_ptrclass = 0;       // TC_PTR: pointer class, 0 for a plain pointer
  SdbSymbol *tm_tag = nullptr;    // TC_ENUM, TC_STRUCT: the record
  uint64_t tm_dim = 0;            // TC_ARRAY: element count
  uint64_t tm_quals = 0;          // TC_QUAL: qualifier bits
};

struct DebugType {
  std::vector<TypeMod> ty_mods;  // innermost first
  uint32_t ty_cnt() const { return static_cast<uint32_t>(ty_mods.size()); }
  bool empty() const { return ty_mods.empty(); }
};

// The outermost modifier; the type must have one.
const TypeMod &type_outer(const DebugType &t);
bool type_hasQual(const DebugType *t, uint64_t mask);
bool isBitType(const TypeMod &m);
bool isByteBitType(const TypeMod &m);
bool isBitType(const DebugType &t);
bool isByteBitType(const DebugType &t);
bool isfunc(const DebugType &t);

bool type_equal(const DebugType &a, const DebugType &b);
uint32_t type_hash(const DebugType &t);

// Distinct types to numbers.  Keys are copies of the types added.
struct TypeHashFn {
  size_t operator()(const DebugType &t) const { return type_hash(t); }
};
struct TypeEqualFn {
  bool operator()(const DebugType &a, const DebugType &b) const { return type_equal(a, b); }
};
using TypeMap = std::unordered_map<DebugType, uint32_t, TypeHashFn, TypeEqualFn>;

// False (and no change) when a structurally equal type is present.
bool typemap_add(TypeMap &map, const DebugType &t, uint32_t value);
std::optional<uint32_t> typemap_find(const TypeMap &map, const DebugType &t);

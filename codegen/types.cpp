// Types: the chains of TypeRecord levels, the basic-type and qualifier
// tables, the type-string parser and the type comparer.
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

// Texts are held in the rows (no pointers for the loader to relocate).
struct BasicTypeEntry {
  char letters[4];
  uint32_t size;
  uint8_t arith;
};

// The basic-type table, in its search order.
constexpr BasicTypeEntry kBasicTypes[] = {
    {"i", 2, 1},  {"s", 2, 1},  {"c", 1, 1},  {"l", 4, 1},   {"o", 8, 1},  {"ui", 2, 2}, {"us", 2, 2},
    {"uc", 1, 2}, {"ul", 4, 2}, {"uo", 8, 2}, {"f", 3, 3},   {"d", 3, 3},  {"x", 2, 1},  {"ux", 2, 2},
    {"nx", 1, 1}, {"unx", 1, 2}, {"a", 1, 4}, {"b", 0, 4},   {"v", 1, 0},  {"m", 3, 1},  {"um", 3, 2},
};

struct QualEntry {
  char name[14];
  char letter;
  uint64_t bits;
};

// The qualifier table: a letter maps to the first row with its letter whose
// bits are not 0.
constexpr QualEntry kQualifiers[] = {
    {"const", 'D', 0x400000},     {"volatile", 'V', 0x2},         {"far", 'F', 0x4},
    {"near", 'N', 0x8},           {"interrupt", 'I', 0x10},       {"__irq", 'I', 0x10},
    {"__fiq", 'K', 0x200},        {"persistent", 'S', 0x20},      {"__no_init", 'S', 0x20},
    {"inline", 'T', 0x100},       {"__pack", 'Q', 0x800000},      {"__big_endian", '0', 0},
    {"nonreentrant", 'J', 0x400}, {"compiled", 'J', 0x400},       {"__discrete", 'U', 0x800},
    {"eeprom", 'E', 0},           {"eeprom", 'E', 0x200002},      {"low_priority", 'L', 0x2000},
    {"high_priority", 'H', 0x4000}, {"__mintzl", 'A', 0x1000},    {"__invariant", '0', 0},
    {"__stable", '0', 0},         {"restrict", '0', 0},           {"control", 'W', 0x8000},
    {"bank0", 'P', 0x10000},      {"bank1", 'X', 0x20000},        {"bank2", 'Y', 0x40000},
    {"bank3", 'Z', 0x80000},      {"fastcall", 'T', 0x100000},    {"const", 'C', 0x400000},
    {"reentrant", 'R', 0x40},     {"__rom", 'B', 0x1000000},      {"__ram", 'M', 0x2000000},
};

static_assert(std::size(kBasicTypes) == BasicTypeTable::kRows, "one slot per basic type");

// The letters of a basic type (one to three bytes) as one number, the first
// byte lowest; 0 for letters longer than that.
constexpr uint32_t lettersKey(const char *letters) {
  uint32_t key = 0;
  for (size_t i = 0; letters[i]; ++i) {
    if (i == 3) return 0;
    key |= static_cast<uint32_t>(static_cast<unsigned char>(letters[i])) << (8 * i);
  }
  return key;
}

// The rows' letters as numbers, made when compiling.
constexpr auto kBasicKeys = [] {
  std::array<uint32_t, std::size(kBasicTypes)> keys{};
  for (size_t i = 0; i < keys.size(); ++i) keys[i] = lettersKey(kBasicTypes[i].letters);
  return keys;
}();

// Type strings nest one level per character; a chain deeper than this is
// damaged input.
constexpr size_t kMaxTypeDepth = 256;

TypeRecord *parseAt(CodeGen &cg, const char *text, size_t depth);

// Character classes of type strings (the program keeps the "C" locale, so
// these are the library's classes, without a call per character).
constexpr bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

size_t BasicTypeTable::rowOf(const char *letters) {
  const uint32_t key = lettersKey(letters);
  if (key)
    for (size_t i = 0; i < kBasicKeys.size(); ++i)
      if (kBasicKeys[i] == key) return i;
  return kRows;
}

uint64_t qualBits(char letter) {
  for (const QualEntry &q : kQualifiers)
    if (q.letter == letter && q.bits) return q.bits;
  return 0;
}

TypeRecord *typeNew(CodeGen &cg, uint32_t item) {
  TypeRecord *t = cg.types.make();
  t->t_item = item;
  return t;
}

TypeRecord *typeUnqual(TypeRecord *type) { return type && type->t_item == T_QUAL ? type->t_next : type; }
uint64_t typeQuals(const TypeRecord *type) { return type && type->t_item == T_QUAL ? type->t_quals : 0; }

TypeRecord *typeDerive(CodeGen &cg, TypeRecord *base, uint32_t item) {
  TypeRecord *t = typeNew(cg, item);
  t->t_next = base;
  t->t_flags = base ? (base->t_flags & TF_INHERITED) : 0;
  switch (item) {
    case T_PTR:
      if (typeIsFunction(base)) {
        t->t_size = target_facts().codePtrSize;
        t->t_flags |= TF_FUNCPTR;
      } else {
        t->t_size = cg.pointGraphComplete ? 1 : 2;
      }
      t->t_flags |= TF_HOLDSPTR;
      t->t_ptrmark = 2;
      t->t_arith = 0;
      break;
    case T_FTN: break;
    case T_ARRAY:
      if (base && base->t_item == T_QUAL) {
        t->t_next = base->t_next;
        t->t_align = base->t_align;
        return typeQualify(cg, t, base->t_quals);
      }
      t->t_align = base ? base->t_align : 0;
      break;
    case T_QUAL: t->t_align = base ? base->t_align : 0; break;
    default: msg_fatal(1094);
  }
  return t;
}

TypeRecord *typeQualify(CodeGen &cg, TypeRecord *type, uint64_t bits) {
  if (!bits || !type) return type;
  if (type->t_item == T_QUAL && (type->t_quals & bits) == bits) return type;
  uint64_t old = typeQuals(type);
  TypeRecord *q = typeDerive(cg, typeUnqual(type), T_QUAL);
  q->t_quals = old | bits;
  return q;
}

bool typeIsFunction(const TypeRecord *type) {
  const TypeRecord *t = typeUnqual(const_cast<TypeRecord *>(type));
  return t && t->t_item == T_FTN;
}

uint32_t typeSizeof(const TypeRecord *type) {
  // Most questions are of a level with its own size (a basic type, a
  // pointer, a structure): that size.
  if (type && (type->t_item < T_FTN || type->t_item > T_QUAL)) return type->t_size;
  // Each level is visited once; chains are finite (they are built bottom up).
  uint64_t mult = 1;
  for (const TypeRecord *t = type; t;) {
    switch (t->t_item) {
      case T_QUAL:
        if (t->t_next && t->t_next->t_item == T_QUAL) {
          msg(1104);
          return 0;
        }
        t = t->t_next;
        break;
      case T_FTN: t = t->t_next; break;
      case T_ARRAY:
        mult *= t->t_dim;
        if (mult > 0xffffffffu) mult = 0xffffffffu;
        t = t->t_next;
        break;
      default: {
        uint64_t size = mult * t->t_size;
        return size > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(size);
      }
    }
  }
  return 0;
}

uint8_t typeArith(const TypeRecord *type) {
  const TypeRecord *t = typeUnqual(const_cast<TypeRecord *>(type));
  if (!t) return 0;
  if (t->t_item == T_PTR) return ARITH_UNSIGNED;
  if (t->t_item == T_BASIC || t->t_item == T_ENUM) return t->t_arith;
  return 0;
}

TypeRecord *typeBasic(CodeGen &cg, uint32_t size, uint8_t arith) {
  for (size_t i = 0; i < std::size(kBasicTypes); ++i) {
    TypeRecord *t = cg.basicTypes.at(i);
    if (t && t->t_size == size && t->t_arith == arith) return t;
  }
  return nullptr;
}

namespace {

// The row of a basic type in the table, found when compiling.
constexpr size_t basicRow(std::string_view letters) {
  size_t i = 0;
  while (letters != kBasicTypes[i].letters) ++i;
  return i;
}

}  // namespace

void types_init(CodeGen &cg) {
  TypeRecord *made[std::size(kBasicTypes)] = {};
  for (size_t i = 0; i < std::size(kBasicTypes); ++i) {
    const BasicTypeEntry &e = kBasicTypes[i];
    TypeRecord *t = typeNew(cg, T_BASIC);
    t->t_size = e.size;
    t->t_arith = e.arith;
    cg.basicTypes.at(i) = t;
    made[i] = t;
    // The type's name is its symbol's (the same interned letters); the
    // table is empty when the set-up starts.
    SymbolRecord *s = symEnter(cg, e.letters);
    t->t_name = s->s_lexname;
    s->s_class = SC_TYPE;
    s->s_type = t;
    s->s_flags |= SF_BASICTYPE;
  }
  cg.tyVoid = made[basicRow("v")];
  cg.tyInt = made[basicRow("i")];
  cg.tyLong = made[basicRow("l")];
  cg.tyUInt = made[basicRow("ui")];
  cg.tyBit = made[basicRow("b")];
  cg.tyDouble = made[basicRow("d")];
  cg.tyLongLong = made[basicRow("o")];
  cg.tyULongLong = made[basicRow("uo")];
  cg.tyStringLit = typeQualify(cg, made[basicRow("c")], Q_CONST);
  for (SymbolRecord *s : cg.allSymbols) s->s_type = s->s_type ? s->s_type : cg.tyVoid;
}

namespace {

TypeRecord *parseAt(CodeGen &cg, const char *text, size_t depth) {
  if (depth > kMaxTypeDepth) {
    msg(1097, text);
    return nullptr;
  }
  const unsigned char c = static_cast<unsigned char>(*text);
  const bool upper = isUpper(c);
  const bool nextDigit = upper && isDigit(static_cast<unsigned char>(text[1]));
  if (c == '_' || isLower(c) || nextDigit) {
    SymbolRecord *s = symLookup(cg, text);
    if (s->s_type && (s->s_type == cg.tyLongLong || s->s_type == cg.tyULongLong)) {
      bool isSigned = s->s_type == cg.tyLongLong;
      if (!(cg.opt.longlong & 1)) {
        msg_once(1516);
        return cg.basicTypes[isSigned ? "l" : "ul"];
      }
      cg.opt.longlong |= 2;
      return s->s_type;
    }
    if (s->s_class == SC_EDECL || s->s_class == SC_SDECL || s->s_class == SC_TYPE) return s->s_type;
    if (s->s_class == 0 && text[0] == 'S' && isDigit(static_cast<unsigned char>(text[1]))) {
      s->s_class = SC_SDECL;
      TypeRecord *t = typeNew(cg, T_STRUCT);
      const char *name = cache_sprintf("S%u", s->s_serial);
      s->s_basename = s->s_callname = name;
      t->t_name = name;
      t->t_tag = s;
      s->s_type = t;
      return t;
    }
    icodeError(cg);
    return s->s_type;
  }
  if (upper) {
    uint64_t bits = 0;
    while (isUpper(static_cast<unsigned char>(*text)) && !isDigit(static_cast<unsigned char>(text[1])))
      bits |= qualBits(*text++);
    TypeRecord *inner = parseAt(cg, text, depth + 1);
    return inner ? typeQualify(cg, inner, bits) : nullptr;
  }
  if (c == '(' || c == '*') {
    TypeRecord *inner = parseAt(cg, text + 1, depth + 1);
    if (!inner) return nullptr;
    return typeDerive(cg, inner, c == '(' ? T_FTN : T_PTR);
  }
  msg(1097, text);
  return nullptr;
}

}  // namespace

TypeRecord *typeParse(CodeGen &cg, const char *text) { return parseAt(cg, text, 0); }

bool typeCompare(CodeGen &cg, const TypeRecord *a, const TypeRecord *b, bool strict) {
  // One step per level of the shorter chain.
  for (size_t guard = 0; guard < 100000; ++guard) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->t_item != b->t_item) return false;
    switch (a->t_item) {
      case T_PTR: break;
      case T_FTN:
        if (!((a->t_flags | b->t_flags) & TF_NOPARAMCHECK)) {
          if (a->t_params.size() != b->t_params.size()) return false;
          for (size_t i = 0; i < a->t_params.size(); ++i)
            if (!typeCompare(cg, a->t_params[i], b->t_params[i], true)) return false;
          if (((a->t_flags ^ b->t_flags) & (TF_VARIADIC | TF_COUNTED)) && a->t_nparams != b->t_nparams) return false;
        }
        break;
      case T_ARRAY:
        if (a->t_dim && b->t_dim && a->t_dim != b->t_dim) return false;
        break;
      case T_QUAL:
        if (a->t_quals != b->t_quals) return false;
        break;
      case T_BASIC: return a->t_arith == b->t_arith && a->t_size == b->t_size;
      case T_ENUM: return a->t_size == b->t_size && a->t_arith == b->t_arith;
      case T_STRUCT: {
        if ((a->t_flags ^ b->t_flags) & TF_UNION) return false;
        if (strict && (!a->t_size || !b->t_size))
          return a->t_tag && b->t_tag && a->t_tag->s_realname == b->t_tag->s_realname;
        if (a->t_size != b->t_size) return false;
        if ((a->t_flags | b->t_flags) & TF_CMPMARK) return true;
        const_cast<TypeRecord *>(a)->t_flags |= TF_CMPMARK;
        const_cast<TypeRecord *>(b)->t_flags |= TF_CMPMARK;
        bool same = a->t_members.size() == b->t_members.size();
        for (size_t i = 0; same && i < a->t_members.size(); ++i) {
          const SymbolRecord *ma = a->t_members[i], *mb = b->t_members[i];
          same = ma->s_isbitfld == mb->s_isbitfld &&
                 (!ma->s_isbitfld || (ma->s_bitwidth == mb->s_bitwidth && ma->s_offset == mb->s_offset)) &&
                 typeCompare(cg, ma->s_type, mb->s_type, true);
        }
        const_cast<TypeRecord *>(a)->t_flags &= ~TF_CMPMARK;
        const_cast<TypeRecord *>(b)->t_flags &= ~TF_CMPMARK;
        return same;
      }
      default: return false;
    }
    a = a->t_next;
    b = b->t_next;
  }
  return false;
}

bool typeLayoutStruct(CodeGen &cg, TypeRecord *type) {
  (void)cg;
  const uint32_t before = type->t_size;
  uint32_t off = 0, bits = 0;
  if (type->t_flags & TF_UNION) {
    for (SymbolRecord *m : type->t_members) {
      m->s_flags |= SF_INOWNER;
      m->s_offset = 0;
      off = std::max(off, typeSizeof(m->s_type));
    }
    bits = 0;
  } else {
    for (SymbolRecord *m : type->t_members) {
      m->s_flags |= SF_INOWNER;
      if (!m->s_isbitfld) {
        if (bits) ++off, bits = 0;
        m->s_offset = off;
        off += typeSizeof(m->s_type);
        continue;
      }
      uint32_t w = m->s_bitwidth;
      if (w >= 9) msg(741, w);
      uint32_t bitoff = bits;
      if (bits && (w == 0 || bits + w > 8)) ++off, bitoff = 0;
      m->s_offset = off;
      m->s_bitoff = bitoff;
      bits = bitoff + w;
      if (bits >= 8) {
        off += bits / 8;
        bits &= 7;
      }
    }
  }
  type->t_align = 0;
  type->t_size = off + (bits ? 1 : 0);
  return type->t_size != before;
}

std::string typeString(const TypeRecord *type) {
  std::string s;
  for (const TypeRecord *t = type; t && s.size() < 4096; t = t->t_next) {
    switch (t->t_item) {
      case T_PTR: s += '*'; break;
      case T_FTN: s += '('; break;
      case T_ARRAY:
        s += '[';
        s += std::to_string(t->t_dim);
        s += ']';
        break;
      case T_QUAL: {
        // One letter per qualifier: the first row of the table that reads
        // back as the same bits.
        uint64_t written = 0;
        for (const QualEntry &q : kQualifiers)
          if (q.bits && (t->t_quals & q.bits) == q.bits && (written & q.bits) != q.bits && q.letter != '0' &&
              qualBits(q.letter) == q.bits) {
            s += q.letter;
            written |= q.bits;
          }
        break;
      }
      default: s += t->t_name ? t->t_name : "?"; return s;
    }
  }
  return s;
}

// Evaluation of #if, #elif and #assert lines: an operator-precedence method
// on two fixed stacks, in 64-bit two's-complement arithmetic with a signed
// flag per value.  Tokens come through macro expansion and pasting;
// `defined` and a `sizeof` of basic types (sizes from -S and -SP) are known.
// Operands that && || ?: skip are evaluated silently.
#include <cinttypes>
#include <cstring>

#include "macrox/macrox.h"

namespace macrox {

namespace {

// Each code doubles as the index of its row in kOpName and kPrio, so an operator added here needs
// an entry at the same place in both tables. read_token never returns OP_NONE; it marks the bottom
// of the operator stack.
enum Op : uint8_t {
  OP_END = 0, OP_VAL = 1, OP_ID = 2, OP_ADD = 3, OP_SUB = 4, OP_MUL = 5, OP_DIV = 6, OP_MOD = 7,
  OP_SHL = 8, OP_SHR = 9, OP_AND = 10, OP_OR = 11, OP_XOR = 12, OP_EQ = 13, OP_NE = 14, OP_LT = 15,
  OP_LE = 16, OP_GE = 17, OP_GT = 18, OP_LAND = 19, OP_LOR = 20, OP_QUEST = 21, OP_COLON = 22,
  OP_COMMA = 23, OP_UPLUS = 24, OP_UMINUS = 25, OP_COMPL = 26, OP_NOT = 27, OP_LPAREN = 28,
  OP_RPAREN = 29, OP_NONE = 30,
};

const char *const kOpName[] = {
    "end of expression", "val", "id", "+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^", "==", "!=",
    "<", "<=", ">=", ">", "&&", "||", "?", ":", ",", "unary +", "unary -", "~", "!", "(", ")", "(none)",
};

// Priority times 8 plus flags: 1 a binary operator, 2 an operator is expected after it.
const uint8_t kPrio[] = {
    001, 002, 000, 0141, 0141, 0151, 0151, 0151, 0131, 0131, 0101, 071, 071, 0111, 0111, 0121,
    0121, 0121, 0121, 061, 051, 041, 041, 031, 0160, 0160, 0160, 0160, 0170, 013, 023,
};

// The bits are the same whether signed or not: -1 is held as 2^64-1 with sgn true. The flag
// matters only where the two readings differ, as in division, ordering and right shift.
struct Value {
  uint64_t v = 0;
  bool sgn = true;
};

// prio is the priority while the entry waits on the stack. It equals the kPrio value except for
// "(" and "?", which eval_condition lowers when it pushes them.
struct OpEntry {
  uint8_t code;
  uint8_t prio;
  uint8_t skip;  // 1: this entry's right operand is skipped; 2: its context is skipped
};

constexpr int VALUE_STACK = 127;
constexpr int OP_STACK = 128;

struct Eval {
  Macrox &m;
  Value vals[VALUE_STACK];
  int nv = 0;
  OpEntry ops[OP_STACK];
  int no = 0;
  bool failed = false;
  Value token;

  explicit Eval(Macrox &mm) : m(mm) {}
  // Needs at least one entry on the stack. eval_condition pushes OP_NONE before reading the first
  // token and never pops it, so the index stays valid.
  bool skipping() const { return ops[no - 1].skip != 0; }
  // An error of this evaluation: reported unless skipping; stops the evaluation.
  template <class... A> void fail(uint32_t number, const A &...a) {
    if (!skipping()) pmsg(m, number, a...);
    // Set even when nothing is reported, so a syntax error inside a skipped operand still ends the
    // evaluation.
    failed = true;
  }
};

bool isDigit(Ch c) { return c >= '0' && c <= '9'; }
int digitValue(Ch c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A' + 10);
  // 99 exceeds every base, so one comparison with the base rejects non-digits too. Letters past f
  // are rejected the same way in base 16: g gives 16.
  return 99;
}

// number: digits [suffix]  (decimal, 0 octal, 0x hexadecimal; suffix: any run of l L u U)
Value read_number(Macrox &m, Ch c) {
  Value r;
  unsigned base = 10;
  // A lone 0 takes the octal path, finds no further digit and yields 0. In 08 the digit loop stops
  // at the 8, which is put back and then fails as a second value in a row (117).
  if (c == '0') {
    base = 8;
    c = get_char(m);
    if (c == 'x' || c == 'X') {
      base = 16;
      c = get_char(m);
    }
  }
  while (c < 256 && digitValue(c) < static_cast<int>(base)) {
    r.v = r.v * base + static_cast<uint64_t>(digitValue(c));
    c = get_char(m);
  }
  while (c == 'l' || c == 'L' || c == 'u' || c == 'U') {
    if (c == 'u' || c == 'U') r.sgn = false;
    c = get_char(m);
  }
  // A value of 2^63 or more does not fit the signed range, so it becomes unsigned even without a u
  // suffix: 0x8000000000000000 is unsigned, 0x7FFFFFFFFFFFFFFF stays signed.
  if (r.v >= (uint64_t{1} << 63)) r.sgn = false;
  push_back_char(m, c);
  return r;
}

// char-constant: "'" { char | escape } "'"
Value read_char_constant(Eval &e) {
  Macrox &m = e.m;
  Value r;
  // The caller's raw setting is saved here and put back at the one exit below the loop. It is also
  // switched off around message 174.
  bool wasRaw = m.raw;
  m.raw = true;
  unsigned count = 0;
  for (;;) {
    Ch c = get_char(m);
    if (c == '\'' || c == '\n' || c == 0) {
      // A line end closes an unfinished constant. It is put back because the evaluator and its
      // caller both rely on meeting the newline themselves.
      if (c != '\'') push_back_char(m, c);
      break;
    }
    uint64_t v = c & 0xFF;
    if (c == '\\') {
      Ch d = get_char(m);
      switch (d) {
      case 'a': v = 7; break;
      case 'b': v = 8; break;
      case 'f': v = 12; break;
      case 'n': v = 10; break;
      case 'r': v = 13; break;
      case 't': v = 9; break;
      case 'v': v = 11; break;
      case 'x': {
        v = 0;
        // At most three hexadecimal digits are taken, and only the low eight bits count later:
        // \x141 gives 0x41. The first character that is not a digit is put back as the next one of
        // the constant.
        for (int i = 0; i < 3; ++i) {
          Ch h = get_char(m);
          int dv = h < 256 ? digitValue(h) : 99;
          if (dv >= 16) {
            push_back_char(m, h);
            break;
          }
          v = v * 16 + static_cast<uint64_t>(dv);
        }
        break;
      }
      default:
        if (d >= '0' && d <= '7') {
          v = d - '0';
          // The first octal digit is already in v, so at most two more follow: \101 gives 1, 8,
          // 65.
          for (int i = 0; i < 2; ++i) {
            Ch o = get_char(m);
            if (o < '0' || o > '7') {
              push_back_char(m, o);
              break;
            }
            v = v * 8 + (o - '0');
          }
        } else if (d == '\n' || d == 0) {
          // With the line end put back, the next round of the outer loop sees it and closes the
          // constant; the backslash stands for itself.
          push_back_char(m, d);
          v = '\\';
        } else {
          v = d & 0xFF;
        }
      }
    }
    if (count > 0 && !e.skipping()) {
      m.raw = false;
      pmsg(m, 174, static_cast<char>(v & 0xFF));
      m.raw = true;
    }
    // The first character lands in the lowest byte: 'ab' is 0x61 + 0x62 * 256 = 0x6261. From the
    // ninth character on nothing is stored, since a shift by 64 or more bits is undefined.
    if (count < 8) r.v |= (v & 0xFF) << (8 * count);
    ++count;
  }
  m.raw = wasRaw;
  return r;
}

// Every word has its own bit, apart from the two 24-bit names, which share 0x400. The bits let
// read_sizeof add words up in whatever order they come. 0 means the word is not a known type.
uint32_t typeCode(const Str32 &w) {
  static const struct {
    const char32_t *name;
    uint32_t code;
  } kWords[] = {{U"char", 0x1},   {U"int", 0x2},       {U"float", 0x4},       {U"double", 0x8},
                {U"short", 0x10}, {U"long", 0x20},     {U"signed", 0x40},     {U"unsigned", 0x80},
                {U"__int24", 0x400}, {U"__uint24", 0x400}};
  for (const auto &k : kWords)
    if (w == k.name) return k.code;
  return 0;
}

// sizeof-expr: "sizeof" "(" { type-word | "*" | "(" "*" ")" [ "(" ")" ] } ")"
bool read_sizeof(Eval &e, Value &out) {
  Macrox &m = e.m;
  Ch c = skip_blanks(m);
  if (c != '(') {
    push_back_char(m, c);
    e.fail(134);
    return false;
  }
  uint32_t code = 0;
  bool star = false;
  std::string lastWord;
  for (;;) {
    c = skip_blanks(m);
    if (c == ')') break;
    if (isNameStart(c)) {
      scan_name(m, c);
      uint32_t k = typeCode(m.nameBuf);
      if (!k) {
        e.fail(130, wide_to_narrow(m.nameBuf));
        return false;
      }
      // The words are summed into one code: unsigned long int gives 0x80 + 0x20 + 0x2 = 0xA2. The
      // checks after the loop work on this sum.
      code += k;
      lastWord = wide_to_narrow(m.nameBuf);
      continue;
    }
    if (c == '*') {
      code += 0x100;
      star = true;
      continue;
    }
    if (c == '(') {
      Ch a = skip_blanks(m), b = a == '*' ? skip_blanks(m) : 0;
      if (a != '*' || b != ')') {
        push_back_char(m, b ? b : a);
        e.fail(134);
        return false;
      }
      Ch d = skip_blanks(m);
      if (d == '(') {
        if (skip_blanks(m) != ')') {
          e.fail(134);
          return false;
        }
      } else {
        push_back_char(m, d);
      }
      code += 0x200;
      continue;
    }
    // A newline or the end of input arrives here too, so a missing ")" ends the loop with 134 and
    // leaves the line end unread.
    push_back_char(m, c);
    e.fail(134);
    return false;
  }
  auto count = [&](std::initializer_list<uint32_t> bits) {
    int n = 0;
    for (uint32_t b : bits) n += (code & b) != 0;
    return n;
  };
  bool shortLong = (code & 0x30) == 0x30;
  uint32_t tmp = code;
  // short and long together mean the 24-bit type. Both bits go before the conflict test, which
  // would otherwise reject the pair, and 0x400 replaces them after it.
  if (shortLong) code &= ~0x30u;
  if (count({0x4, 0x8, 0x10, 0x20}) >= 2 || count({0x1, 0x2, 0x4, 0x8}) >= 2 ||
      count({0x4, 0x8, 0x40, 0x80}) >= 2 || count({0x1, 0x10, 0x20}) >= 2) {
    e.fail(131);
    return false;
  }
  (void)tmp;
  if (shortLong) code |= 0x400;
  const SizeRow *row = nullptr;
  // "(*)" without a type word has no base type to look up. It takes the last row of the size
  // table, of which only the pointer size is used.
  if ((code & ~0x200u) == 0 && (code & 0x200)) {
    row = &m.sizes[7];
  } else {
    // Signedness does not change a size, and int adds nothing beside short or long. So 0xA2
    // (unsigned long int) becomes 0x22 and then 0x20, the code searched for in m.sizes.
    code &= ~0xC0u;
    if (code & 0x30) code &= ~0x2u;
    if ((code & ~0x300u) == 0) {
      e.fail(132);
      return false;
    }
    uint32_t base = code & ~0x300u;
    for (const SizeRow &r : m.sizes)
      if (r.code == base) row = &r;
    if (!row) {
      e.fail(133, base);
      return false;
    }
  }
  out.sgn = false;
  if (star || row == &m.sizes[7]) {
    out.v = row->ptrSize;
    if (star && !e.skipping()) pmsg(m, 1486, row->ptrSize);
  } else {
    out.v = row->size;
  }
  std::string macro = shortLong ? "SHORT_LONG" : lastWord.empty() ? "XXX" : lastWord;
  for (char &ch : macro) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (!e.skipping()) pmsg(m, 2035, macro);
  return true;
}

// token: end | value | operator
//   value:    number | char-constant | "defined" name | "defined" "(" name ")" | sizeof-expr | name
//   operator: one of the table's operators; "+" and "-" where a value is expected are unary
Op read_token(Eval &e, bool valueExpected) {
  Macrox &m = e.m;
  for (;;) {
    Ch c = get_char(m);
    if (c == CH_SEP || charClass(c) == CC_BLANK) continue;
    if (c == '\n' || c == 0) {
      push_back_char(m, c);
      return OP_END;
    }
    if (isNameStart(c)) {
      // Whatever expand_name returns other than CH_NAME_READY is put back and read again, so the
      // text of a macro is split into tokens just like typed text.
      Ch r = expand_name(m, c);
      if (r != CH_NAME_READY) {
        push_back_char(m, r);
        continue;
      }
      // A copy is needed because scan_name refills nameBuf when the operand of defined or sizeof
      // is read.
      Str32 name = m.nameBuf;
      if (paste_tokens(m, name)) continue;
      if (name == U"defined") {
        Ch d = skip_blanks(m);
        bool paren = d == '(';
        if (paren) d = skip_blanks(m);
        if (!isNameStart(d)) {
          push_back_char(m, d);
          e.fail(127);
          return OP_END;
        }
        // The operand is scanned, not expanded: with FOO defined as 1, expansion would leave the
        // digit 1 here in place of the name to look up.
        scan_name(m, d);
        e.token.v = lookup_macro(m, m.nameBuf) ? 1 : 0;
        e.token.sgn = true;
        if (paren) {
          Ch f = skip_blanks(m);
          if (f != ')') {
            push_back_char(m, f);
            e.fail(127);
            return OP_END;
          }
        }
        return OP_VAL;
      }
      if (name == U"sizeof") {
        if (!read_sizeof(e, e.token)) return OP_END;
        return OP_VAL;
      }
      // A name that is left over after expansion counts as a signed 0, so #if FOO is false when
      // FOO is not a macro.
      e.token = Value{};
      return OP_VAL;
    }
    if (isDigit(c)) {
      e.token = read_number(m, c);
      return OP_VAL;
    }
    Ch n;
    switch (c) {
    case '\'':
      e.token = read_char_constant(e);
      return OP_VAL;
    case '"':
      e.fail(126);
      return OP_END;
    // Only the position tells the two meanings apart: in 1 - -1 the first minus follows a value
    // and is binary, the second is unary.
    case '+': return valueExpected ? OP_UPLUS : OP_ADD;
    case '-': return valueExpected ? OP_UMINUS : OP_SUB;
    case '*': return OP_MUL;
    case '/': return OP_DIV;
    case '%': return OP_MOD;
    case '^': return OP_XOR;
    case '~': return OP_COMPL;
    case '?': return OP_QUEST;
    case ':': return OP_COLON;
    case '(': return OP_LPAREN;
    case ')': return OP_RPAREN;
    case '!':
      n = get_char(m);
      if (n == '=') return OP_NE;
      push_back_char(m, n);
      return OP_NOT;
    case '=':
      n = get_char(m);
      if (n == '=') return OP_EQ;
      push_back_char(m, n);
      e.fail(128);
      return OP_END;
    case '<':
      n = get_char(m);
      if (n == '=') return OP_LE;
      if (n == '<') return OP_SHL;
      push_back_char(m, n);
      return OP_LT;
    case '>':
      n = get_char(m);
      if (n == '=') return OP_GE;
      if (n == '>') return OP_SHR;
      push_back_char(m, n);
      return OP_GT;
    case '&':
      n = get_char(m);
      if (n == '&') return OP_LAND;
      push_back_char(m, n);
      return OP_AND;
    case '|':
      n = get_char(m);
      if (n == '|') return OP_LOR;
      push_back_char(m, n);
      return OP_OR;
    case '\\':
      e.fail(129);
      return OP_END;
    case '.':
      e.fail(119);
      return OP_END;
    default:
      break;
    }
    if (c >= CH_STRINGIZE && c <= CH_SEP) e.fail(1500);
    else if (c >= 0x20 && c < 0x7F) e.fail(124, static_cast<char>(c));
    else e.fail(125, static_cast<int>(c));
    return OP_END;
  }
}

bool pop_value(Eval &e, Value &v) {
  if (e.nv == 0) {
    e.fail(119);
    return false;
  }
  v = e.vals[--e.nv];
  return true;
}

// Applies the operator of entry `op` to the top values.
void apply(Eval &e, const OpEntry &op) {
  // The entry is already off the stack here, so its own skip mark is kept apart from e.skipping(),
  // which looks at the entry below it.
  const bool quiet = op.skip != 0;
  Value r, l, res;
  switch (op.code) {
  case OP_UPLUS: case OP_UMINUS: case OP_COMPL: case OP_NOT:
    if (!pop_value(e, r)) return;
    res.sgn = r.sgn;
    res.v = op.code == OP_UMINUS ? ~r.v + 1 : op.code == OP_COMPL ? ~r.v : op.code == OP_NOT ? (r.v == 0) : r.v;
    // No bounds check is needed for results: each operator pops at least one value before it
    // pushes one.
    e.vals[e.nv++] = res;
    return;
  default:
    break;
  }
  if (!pop_value(e, r) || !pop_value(e, l)) return;
  const bool both = l.sgn && r.sgn;
  // One unsigned operand makes the whole operation unsigned: -1 < 0u compares 2^64-1 with 0 and is
  // false.
  res.sgn = both;
  const int64_t sl = static_cast<int64_t>(l.v), sr = static_cast<int64_t>(r.v);
  switch (op.code) {
  case OP_ADD: res.v = l.v + r.v; break;
  case OP_SUB: res.v = l.v - r.v; break;
  case OP_MUL: res.v = l.v * r.v; break;
  case OP_DIV:
  case OP_MOD:
    // Division by zero is reported but does not fail the evaluation; it goes on with 0 as the
    // result.
    if (r.v == 0) {
      if (!quiet && !e.skipping()) pmsg(e.m, op.code == OP_DIV ? 175 : 990);
      res.v = 0;
    } else if (both) {
      // The most negative value divided by -1 wraps to itself (remainder 0).
      if (sl == INT64_MIN && sr == -1) res.v = op.code == OP_DIV ? l.v : 0;
      else res.v = static_cast<uint64_t>(op.code == OP_DIV ? sl / sr : sl % sr);
    } else {
      res.v = op.code == OP_DIV ? l.v / r.v : l.v % r.v;
    }
    break;
  // The count is taken modulo 64, as a larger shift is undefined in C++: 1 << 65 gives 2.
  case OP_SHL: res.v = l.v << (r.v & 63); break;
  // Only the left operand decides between an arithmetic and a logical shift: -8 >> 1 is -4 even
  // when the count is unsigned.
  case OP_SHR: res.v = l.sgn ? static_cast<uint64_t>(sl >> (r.v & 63)) : l.v >> (r.v & 63); break;
  case OP_AND: res.v = l.v & r.v; break;
  case OP_OR: res.v = l.v | r.v; break;
  case OP_XOR: res.v = l.v ^ r.v; break;
  case OP_EQ: res.v = l.v == r.v; break;
  case OP_NE: res.v = l.v != r.v; break;
  case OP_LT: res.v = both ? sl < sr : l.v < r.v; break;
  case OP_LE: res.v = both ? sl <= sr : l.v <= r.v; break;
  case OP_GE: res.v = both ? sl >= sr : l.v >= r.v; break;
  case OP_GT: res.v = both ? sl > sr : l.v > r.v; break;
  case OP_LAND: res.v = l.v && r.v; break;
  case OP_LOR: res.v = l.v || r.v; break;
  default:
    e.fail(135, static_cast<int>(op.code));
    return;
  }
  e.vals[e.nv++] = res;
}

}  // namespace

// condition: expression end-of-line, evaluated by operator precedence:
//   expression: value { binary-operator value } with unary operators, "(" ")" and "?" ":"
bool eval_condition(Macrox &m) {
  Eval e(m);
  e.ops[e.no++] = OpEntry{OP_NONE, kPrio[OP_NONE], 0};
  bool opExpected = false;
  bool result = true;
  for (;;) {
    Op tok = read_token(e, !opExpected);
    // read_token returns OP_END on errors as well, so this test must come before the token is
    // used.
    if (e.failed) break;
    if (tok == OP_VAL) {
      if (opExpected) {
        e.fail(117);
        break;
      }
      if (e.nv >= VALUE_STACK) {
        e.fail(118);
        break;
      }
      e.vals[e.nv++] = e.token;
      opExpected = true;
      continue;
    }
    const uint8_t prio = kPrio[tok];
    const bool binary = (prio & 1) != 0;
    // Catches a missing operand or operator. The end of the line and ")" count as binary, so "1
    // +", "()" and an empty expression fail here, as does "1 (".
    if (binary != opExpected) {
      e.fail(120, kOpName[tok]);
      break;
    }
    opExpected = (prio & 2) != 0;
    bool consumed = false, done = false;
    // Waiting operators of equal or higher priority are applied first, which makes equal ones
    // group from the left. For 1 + 2 * 3, "*" (0151) is stacked above "+" (0141); the end (001)
    // then applies "*" to get 6 and "+" to get 7. Unary operators and "(" skip the loop, so - ~1
    // nests to the right.
    while (binary && !e.failed && prio <= e.ops[e.no - 1].prio) {
      OpEntry top = e.ops[e.no - 1];
      if (top.code == OP_LPAREN) {
        if (tok == OP_RPAREN) {
          --e.no;
          consumed = true;
        } else {
          e.fail(122, kOpName[tok]);
        }
        break;
      }
      if (top.code == OP_QUEST) {
        // Only ")" or the end can get here: a ")" is dropped; at the end the
        // "?" still waits for its ":".
        if (tok == OP_RPAREN) consumed = true;
        else e.fail(119);
        break;
      }
      if (top.code == OP_COLON) {
        // A ":" is stacked without looking for its "?", so a stray one as in "1 : 2" is found only
        // here, when it is to be applied.
        if (e.no < 3 || e.ops[e.no - 2].code != OP_QUEST) {
          e.fail(123, kOpName[e.ops[e.no - 2].code]);
          break;
        }
        e.no -= 2;
        Value b, a, cnd;
        // The values come off in reverse order of writing: for 0 ? 5 : 7, b is 7, a is 5 and cnd
        // is 0, which gives 7.
        if (!pop_value(e, b) || !pop_value(e, a) || !pop_value(e, cnd)) break;
        Value r = cnd.v ? a : b;
        r.sgn = b.sgn && (cnd.v == 0 || a.sgn);
        e.vals[e.nv++] = r;
        continue;
      }
      if (top.code == OP_NONE) {
        if (tok == OP_END) {
          Value v;
          if (pop_value(e, v)) result = v.v != 0;
          done = true;
        } else {
          consumed = true;  // an unmatched ")"
        }
        break;
      }
      --e.no;
      apply(e, top);
    }
    if (e.failed || done) break;
    if (consumed) continue;
    if (tok == OP_END || tok == OP_RPAREN) continue;
    if (e.no >= OP_STACK) {
      e.fail(121, kOpName[tok]);
      break;
    }
    OpEntry n{static_cast<uint8_t>(tok), prio, 0};
    // The stacked "(" drops to the priority of ")", so operators inside pile up above it and only
    // ")" or the end can reach it.
    if (tok == OP_LPAREN) n.prio = 013;
    // Just below ":" (041), so a ":" applies what stands between the two and is then stacked
    // directly on its "?".
    if (tok == OP_QUEST) n.prio = 034;
    const OpEntry &top = e.ops[e.no - 1];
    // The mark is handed down: in 0 && (1 / 0), "&&" gets 1, "(" and "/" get 2, and the division
    // stays silent.
    n.skip = top.skip ? 2 : 0;
    // The loop above has already reduced the left operand to a single value, so the top of the
    // value stack decides whether the right one matters.
    if (tok == OP_LAND && e.nv && e.vals[e.nv - 1].v == 0) n.skip |= 1;
    if (tok == OP_LOR && e.nv && e.vals[e.nv - 1].v != 0) n.skip |= 1;
    if (tok == OP_QUEST && e.nv && e.vals[e.nv - 1].v == 0) n.skip |= 1;
    // Exactly one branch is live, so bit 1 is the reverse of the one on "?", while bit 2 is kept
    // from outside. In 1 ? 2 : 3 / 0 the "?" has 0 and the ":" gets 1, which silences the
    // division.
    if (tok == OP_COLON && top.code == OP_QUEST) n.skip = static_cast<uint8_t>((top.skip & 2) | ((top.skip & 1) ^ 1));
    e.ops[e.no++] = n;
  }
  if (e.failed) {
    // The rest of the line is dropped; the line end stays for the caller.
    for (;;) {
      Ch c = get_char(m);
      if (c == '\n' || c == 0) {
        push_back_char(m, c);
        break;
      }
    }
    // A condition that failed counts as true: its group is entered, and #assert does not add 104.
    return true;
  }
  return result;
}

void set_sizes(Macrox &m, const std::string &opt, bool pointers) {
  // The values of the list, each with where it starts in the text.
  std::vector<std::pair<uint32_t, size_t>> vals;
  size_t start = opt.find_first_of("0123456789");
  for (size_t i = start; i != std::string::npos && i < opt.size();) {
    if (opt[i] < '0' || opt[i] > '9') {
      ++i;
      continue;
    }
    size_t b = i;
    uint64_t v = 0;
    while (i < opt.size() && opt[i] >= '0' && opt[i] <= '9') {
      v = v * 10 + static_cast<uint64_t>(opt[i] - '0');
      // Capping after each digit keeps v small enough that the next multiplication by 10 cannot
      // overflow 64 bits.
      if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
      ++i;
    }
    vals.emplace_back(static_cast<uint32_t>(v), b);
  }
  // The eighth row holds only a pointer size, the one read_sizeof uses for "(*)", so the list of
  // plain sizes has seven.
  const size_t rows = pointers ? 8 : 7;
  const bool with24 = vals.size() >= rows;
  size_t need = with24 ? rows : rows - 1;
  size_t k = 0;
  for (size_t r = 0; r < rows && k < vals.size(); ++r) {
    // A list that is short by one leaves out row 3, which keeps its value: six plain sizes go to
    // rows 0, 1, 2, 4, 5 and 6.
    if (r == 3 && !with24) continue;
    if (pointers) m.sizes[r].ptrSize = vals[k++].first;
    else m.sizes[r].size = vals[k++].first;
  }
  // With too few values the remaining rows keep what they had. With too many, the message quotes
  // the text from the first surplus value on.
  if (vals.size() < need) pmsg(m, 166, opt);
  else if (vals.size() > need) pmsg(m, 167, opt.substr(vals[need].second));
}

}  // namespace macrox

// The lexer (see lexer.h).
#include "syntan/lexer.h"

#include <array>
#include <cstring>
#include <string_view>

#include "common/alert.h"
#include "common/stringcache.h"
#include "c/common/cmode.h"
#include "syntan/context.h"
#include "syntan/icformat.h"
#include "syntan/icput.h"
#include "syntan/icwriter.h"
#include "syntan/optab.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"
#include "syntan/types.h"

namespace syn {
namespace {

// getch returns characters as 0 to 255, so -1 cannot be mistaken for one of them.
constexpr int kEof = -1;
constexpr size_t kNumberMax = 63;  // characters of a numeric constant

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isOctal(int c) { return c >= '0' && c <= '7'; }
bool isHex(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// The set differs from the library's isspace: 8 (backspace) is in it and 11 (vertical tab) is not.
bool isSpace(int c) { return c == 8 || c == '\t' || c == '\n' || c == 12 || c == '\r' || c == ' '; }
// Needs a hexadecimal digit. Setting bit 0x20 folds upper case to lower: 'B' (0x42) becomes 'b'
// (0x62), which gives 11.
int hexValue(int c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// The byte-ordered C90 keyword list; a keyword's code is 19 plus its index.
constexpr const char *kKeywords[] = {"_Pragma", "asm",    "auto",     "break",  "case",   "char",    "continue",
                                     "default", "do",     "double",   "else",   "enum",   "extern",  "float",
                                     "for",     "goto",   "if",       "int",    "long",   "register", "return",
                                     "short",   "signed", "sizeof",   "static", "struct", "switch",  "typedef",
                                     "union",   "unsigned", "void",   "while"};

// Dialect words, coded above the keyword range so the keyword table holds both.
enum : int {
  // These codes stay inside the lexer: identifier turns each into a token or treats the word as a
  // name. A new one needs its own case there, since the default case returns the code as it is.
  D_BIT = 1000, D_UBIT, D_BOOL, D_INT24, D_UINT24, D_SBIT, D_SFR, D_SFR16, D_AT, D_ITTYPE, D_UNIQUE, D_ENUMLABEL,
  D_ATTRIBUTE, D_INTERRUPT, D_SECTION, D_CONFIG, D_ASM, D_ENDASM, D_EXTENSION, D_IARASM
};
constexpr struct {
  const char *word;
  int code;
} kDialect[] = {
    {"bit", D_BIT},           {"__bit", D_UBIT},          {"_Bool", D_BOOL},
    {"__int24", D_INT24},     {"__uint24", D_UINT24},     {"sbit", D_SBIT},
    {"sfr", D_SFR},           {"sfr16", D_SFR16},         {"__at", D_AT},
    {"__builtin_ittype", D_ITTYPE}, {"__builtin_unique_id", D_UNIQUE}, {"__builtin_enum_label", D_ENUMLABEL},
    {"__attribute__", D_ATTRIBUTE}, {"__interrupt", D_INTERRUPT}, {"__section", D_SECTION},
    {"__config", D_CONFIG},   {"_asm", D_ASM},            {"_endasm", D_ENDASM},
    {"__extension__", D_EXTENSION}, {"__asm", D_IARASM},
};

// The keywords and dialect words by name: an open-addressed table made when
// the program is compiled, so a run builds nothing to find them.
struct KeywordSlot {
  const char *word;  // none: a free slot
  size_t length;
  int code;
};
// 32 keywords and 20 dialect words fill 52 slots. The mask kKeywordSlots - 1 works only for a
// power of two, and the searches end only because free slots remain.
constexpr size_t kKeywordSlots = 128;  // a power of two, over twice the words

constexpr size_t wordLength(const char *p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

// Used both for building the table and for looking words up, so a change applies to both at once.
// The cast keeps bytes above 127 from being sign-extended.
constexpr uint32_t keywordHash(const char *p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
  return h;
}

constexpr std::array<KeywordSlot, kKeywordSlots> makeKeywordTable() {
  std::array<KeywordSlot, kKeywordSlots> table{};
  auto put = [&table](const char *word, int code) {
    const size_t n = wordLength(word);
    size_t i = keywordHash(word, n) & (kKeywordSlots - 1);
    // A taken slot moves the word on to the next one, wrapping at the end; keywordCode walks the
    // same path.
    for (; table[i].word; i = (i + 1) & (kKeywordSlots - 1))
      if (table[i].length == n && std::string_view(table[i].word, n) == std::string_view(word, n)) break;
    table[i] = KeywordSlot{word, n, code};  // a later entry of the same word wins
  };
  for (size_t i = 0; i < sizeof kKeywords / sizeof kKeywords[0]; ++i) put(kKeywords[i], K_PRAGMA + static_cast<int>(i));
  for (const auto &d : kDialect) put(d.word, d.code);
  return table;
}

constexpr std::array<KeywordSlot, kKeywordSlots> kKeywordTable = makeKeywordTable();

// The code of the keyword or dialect word p[0..n), or -1.
int keywordCode(const char *p, size_t n) {
  // A free slot proves that the word is absent, because the table was filled along the same
  // sequence of slots.
  for (size_t i = keywordHash(p, n) & (kKeywordSlots - 1);; i = (i + 1) & (kKeywordSlots - 1)) {
    const KeywordSlot &k = kKeywordTable[i];
    if (!k.word) return -1;
    if (k.length == n && std::memcmp(k.word, p, n) == 0) return k.code;
  }
}

// The line counter is passed by address and the file name by its present pointer. That is why the
// position is set again after l.file changes but not for each line read.
void refreshPosition(Syn &s) { msg_setPosition(s.lex.file, &s.lex.line, nullptr, nullptr); }

// Moves to the next line of the source; false at the end of the input.
bool readLine(Syn &s) {
  Lexer &l = s.lex;
  // The line being left is queued while lineStart, lineEnd and line still describe it. Before the
  // first line there is nothing to queue.
  if (l.started) {
    srcline_queue(s);
  }
  l.lineQueued = false;
  if (l.nextLine >= l.src.size()) {
    l.atEof = true;
    // All positions move to the end, so later reads find the line empty and report the end of the
    // input again.
    l.pos = l.lineEnd = l.lineStart = l.src.size();
    return false;
  }
  l.started = true;
  l.lineStart = l.nextLine;
  const void *nl = std::memchr(l.src.data() + l.lineStart, '\n', l.src.size() - l.lineStart);
  // The line includes its newline, so the scanner sees '\n' as a character before the next line is
  // loaded.
  l.lineEnd = nl ? static_cast<size_t>(static_cast<const char *>(nl) - l.src.data()) + 1 : l.src.size();
  l.nextLine = l.lineEnd;
  l.pos = l.lineStart;
  ++l.line;
  if (s.opt.echo) std::fwrite(l.src.data() + l.lineStart, 1, l.lineEnd - l.lineStart, stderr);
  return true;
}

// The next line's first character, or kEof at the end of the input.
[[gnu::noinline]] int getchNextLine(Syn &s) {
  // Kept out of line so that getch stays small. Loading a line also queues the previous one and
  // changes l.line, so reading ahead by one character can move the position.
  Lexer &l = s.lex;
  while (l.pos >= l.lineEnd) {
    if (l.atEof || !readLine(s)) return kEof;
  }
  return static_cast<unsigned char>(l.src[l.pos++]);
}

// The next character: inline within the line, a call only at its end.
inline int getch(Syn &s) {
  Lexer &l = s.lex;
  if (l.pos < l.lineEnd) return static_cast<unsigned char>(l.src[l.pos++]);
  return getchNextLine(s);
}

// Steps back within the current line only. A newline can be put back, since the next line is
// loaded only when another character is asked for; the end of input is not a character and moves
// nothing.
void ungetch(Syn &s, int c) {
  if (c != kEof && s.lex.pos > s.lex.lineStart) --s.lex.pos;
}

// Gives '\n' at the end of the line instead of loading the next one, so looking ahead never
// changes the current line.
int peekch(Syn &s) {
  Lexer &l = s.lex;
  return l.pos < l.lineEnd ? static_cast<unsigned char>(l.src[l.pos]) : '\n';
}

std::string restOfLine(Syn &s) {
  Lexer &l = s.lex;
  // Blanks at the front and line ends at the back are trimmed, and the whole line is consumed, so
  // the next read starts a new line.
  size_t b = l.pos;
  while (b < l.lineEnd && (l.src[b] == ' ' || l.src[b] == '\t')) ++b;
  size_t e = l.lineEnd;
  while (e > b && (l.src[e - 1] == '\n' || l.src[e - 1] == '\r')) --e;
  l.pos = l.lineEnd;
  return l.src.substr(b, e - b);
}

void pragmaText(Syn &s, const std::string &text) {
  if (s.pragmaHandler) s.pragmaHandler(s, text);
}

// "#" directives: line markers, #asm blocks, #pragma lines.
void directive(Syn &s) {
  Lexer &l = s.lex;
  while (l.pos < l.lineEnd && (l.src[l.pos] == ' ' || l.src[l.pos] == '\t')) ++l.pos;
  if (l.pos < l.lineEnd && isDigit(static_cast<unsigned char>(l.src[l.pos]))) {
    uint64_t n = 0;
    while (l.pos < l.lineEnd && isDigit(static_cast<unsigned char>(l.src[l.pos]))) {
      n = n * 10 + static_cast<uint64_t>(l.src[l.pos] - '0');
      // The clamp at each digit keeps n * 10 well inside 64 bits however long the number is.
      if (n > UINT32_MAX) n = UINT32_MAX;
      ++l.pos;
    }
    while (l.pos < l.lineEnd && (l.src[l.pos] == ' ' || l.src[l.pos] == '\t')) ++l.pos;
    if (l.pos < l.lineEnd && l.src[l.pos] == '"') {
      const size_t b = ++l.pos;
      size_t e = b;
      while (e < l.lineEnd && l.src[e] != '"' && l.src[e] != '\n') ++e;
      std::string name = l.src.substr(b, e - b);
      if (name == "<built-in>" || name == "<command line>") name.clear();
      else if (name.empty()) name = l.inputName;
      // The name is cached because the pointer is kept by symbols and by the line trackers of the
      // writer, beyond the life of this local string.
      l.file = cache_string(name.c_str());
      if (s.syms.xref) std::fprintf(s.syms.xref, "~%s\n", l.file);
    }
    l.pos = l.lineEnd;
    l.line = static_cast<uint32_t>(n) - 1u;
    refreshPosition(s);
    return;
  }
  size_t b = l.pos;
  while (l.pos < l.lineEnd && isLetter(static_cast<unsigned char>(l.src[l.pos]))) ++l.pos;
  const std::string word = l.src.substr(b, l.pos - b);
  if (word == "asm") {
    l.pos = l.lineEnd;
    // Set before the first readLine, so that srcline_queue skips the block: its lines go out as
    // assembler records and not as source text as well.
    l.inAsm = true;
    for (;;) {
      if (!readLine(s)) msg_fatal(298);
      size_t p = l.lineStart;
      while (p < l.lineEnd && (l.src[p] == ' ' || l.src[p] == '\t')) ++p;
      // Only the first seven characters after the blanks are compared, so anything may follow the
      // word on that line.
      if (l.src.compare(p, 7, "#endasm") == 0) break;
      size_t e = l.lineEnd;
      while (e > l.lineStart && (l.src[e - 1] == '\n' || l.src[e - 1] == '\r')) --e;
      ic_asm(s, l.src.substr(l.lineStart, e - l.lineStart), "");
      l.pos = l.lineEnd;
    }
    l.pos = l.lineEnd;
    l.inAsm = false;
    l.lineQueued = true;
    return;
  }
  if (word == "pragma") {
    pragmaText(s, restOfLine(s));
    return;
  }
  msg(224);
  l.pos = l.lineEnd;
}

// An octal or hexadecimal escape or a letter escape, after the backslash;
// the value is taken modulo 256.
int escapeAfter(Syn &s, int c) {
  // At most three digits in all: \101 is 1*64 + 0*8 + 1 = 65, and \777 is 511, cut to 255. The
  // first character that does not belong is put back.
  if (isDigit(c)) {
    uint32_t v = static_cast<uint32_t>(c - '0');
    for (int i = 0; i < 2; ++i) {
      const int d = getch(s);
      if (!isOctal(d)) {
        ungetch(s, d);
        break;
      }
      v = v * 8 + static_cast<uint32_t>(d - '0');
    }
    return static_cast<int>(v & 0xff);
  }
  switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 'x': {
      uint32_t v = 0;
      // Takes as many hexadecimal digits as there are. Masking at each step avoids overflow and
      // keeps the last two: \x1234 gives 0x34.
      for (;;) {
        const int d = getch(s);
        if (!isHex(d)) {
          ungetch(s, d);
          break;
        }
        v = (v * 16 + static_cast<uint32_t>(hexValue(d))) & 0xff;
      }
      return static_cast<int>(v);
    }
    default: return c & 0xff;
  }
}

// The type of an integer constant from its value, radix and suffixes.
uint32_t constantType(Syn &s, uint64_t v, bool decimal, bool u, int longs) {
  // Adding one to a type code gives its unsigned form. The unsigned limits are derived from the
  // signed ones: a largest int of 32767 makes 2 * INT + 1 equal to 65535.
  const uint64_t INT = static_cast<uint64_t>(sizes_largest(s, SL_INT));
  const uint64_t LONG = static_cast<uint64_t>(sizes_largest(s, SL_LONG));
  const uint64_t LLONG = static_cast<uint64_t>(sizes_largest(s, SL_LONGLONG));
  const bool ll = s.opt.longLong;
  if (u && longs == 2) return TLONGLONG + 1;
  if (u && longs == 1) return TLONG + 1;
  if (longs == 2) return TLONGLONG;
  if (longs == 1) return v <= LONG ? TLONG : TLONG + 1;
  if (u) {
    if (v <= 2 * INT + 1) return TINT + 1;
    if (ll && v > 2 * LONG + 1) return TLONGLONG + 1;
    return TLONG + 1;
  }
  // Decimal constants skip unsigned int, the other radices do not. With a largest int of 32767,
  // 40000 becomes long but 0x9C40, the same value, becomes unsigned int.
  if (decimal) {
    if (v <= INT) return TINT;
    if (v <= LONG) return TLONG;
    return ll ? TLONGLONG : TLONG + 1;
  }
  if (v <= INT) return TINT;
  if (v <= 2 * INT + 1) return TINT + 1;
  if (v <= LONG) return TLONG;
  if (v <= 2 * LONG + 1) return TLONG + 1;
  if (ll) return v > LLONG ? TLONGLONG + 1 : TLONGLONG;
  return TLONG + 1;
}

// floating-constant: digits [. digits] [e [+|-] digits] [f|F|l|L]
int floating(Syn &s, std::string &text) {
  // text holds the digits read so far, or nothing when the constant starts with a point. The
  // caller must have put back the point or the exponent letter, which is read again here.
  Lexer &l = s.lex;
  int c = getch(s);
  if (c == '.') {
    text += '.';
    while (isDigit(c = getch(s))) text += static_cast<char>(c);
  }
  if (c == 'e' || c == 'E') {
    text += static_cast<char>(c);
    c = getch(s);
    if (c == '+' || c == '-') {
      text += static_cast<char>(c);
      c = getch(s);
    }
    if (!isDigit(c)) msg(220);
    while (isDigit(c)) {
      text += static_cast<char>(c);
      c = getch(s);
    }
  }
  l.ftype = TDOUBLE;
  // An l or L is consumed and the type stays double; any other character belongs to the next
  // token.
  if (c == 'f' || c == 'F') l.ftype = TFLOAT;
  else if (c != 'l' && c != 'L') ungetch(s, c);
  // Gives the text a digit in front, so ".5" is kept as "0.5".
  if (!text.empty() && text[0] == '.') text.insert(text.begin(), '0');
  if (text.size() > kNumberMax) {
    msg(2120, static_cast<int>(kNumberMax));
    text.resize(kNumberMax);
  }
  l.ftext = text;
  return OP_FCONST;
}

// integer-constant: decimal | 0 octal | 0x hex | 0b binary, then [u][l|ll][u]
int number(Syn &s, int first) {
  Lexer &l = s.lex;
  std::string digits(1, static_cast<char>(first));
  int c;
  while (isDigit(c = getch(s))) digits += static_cast<char>(c);
  if (c == 'f' || c == 'F') msg_once(1499);
  // The character is put back so that floating can read it again; the digits collected so far go
  // along.
  if (c == '.' || c == 'e' || c == 'E') {
    ungetch(s, c);
    return floating(s, digits);
  }
  int radix = 10;
  size_t from = 0;
  // The prefix counts only after a single "0". The digits are then cleared, so the length test and
  // the conversion below see only what follows the prefix.
  if ((c == 'x' || c == 'X') && digits == "0") {
    radix = 16;
    digits.clear();
    while (isHex(c = getch(s))) digits += static_cast<char>(c);
    if (digits.empty()) msg(221);
  } else if ((c == 'b' || c == 'B') && digits == "0") {
    radix = 2;
    // All decimal digits are collected, not just 0 and 1, so that 0b12 is one token which gets
    // message 223 below.
    digits.clear();
    while (isDigit(c = getch(s))) digits += static_cast<char>(c);
    if (digits.empty()) msg(222);
  } else if (digits[0] == '0') {
    radix = 8;
  }
  if (digits.size() > kNumberMax) msg(2120, static_cast<int>(kNumberMax));
  uint64_t v = 0;
  for (size_t i = from; i < digits.size(); ++i) {
    const int d = hexValue(static_cast<unsigned char>(digits[i]));
    // A digit too large for the radix ends the conversion and the value of the digits before it
    // stands. For valid octal digits, 017 gives 1 * 8 + 7 = 15.
    if (d >= radix) {
      msg(223);
      break;
    }
    v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
  }
  bool u = false;
  int longs = 0;
  if (c == 'u' || c == 'U') {
    u = true;
    c = getch(s);
  }
  if (c == 'l' || c == 'L') {
    longs = 1;
    const int c2 = getch(s);
    // Both letters must have the same case, so in "lL" the second letter is not part of the
    // suffix. Without the longLong option a double l gets a message and counts as one.
    if (c2 == c) {
      if (s.opt.longLong) longs = 2;
      else msg_once(1516);
      c = getch(s);
    } else {
      c = c2;
    }
    if (!u && (c == 'u' || c == 'U')) {
      u = true;
      c = getch(s);
    }
  }
  ungetch(s, c);
  l.ival = v;
  l.itype = constantType(s, v, radix == 10, u, longs);
  return OP_ICONST;
}

int charConstant(Syn &s) {
  Lexer &l = s.lex;
  int c = getch(s);
  int value = 0;
  // An empty constant gets a message and the value 0. A line that ends early is put back, so the
  // newline is still there for the scanner.
  if (c == '\'') {
    msg(225);
  } else if (c == '\n' || c == kEof) {
    msg(311);
    ungetch(s, c);
  } else {
    value = c == '\\' ? escapeAfter(s, getch(s)) : c;
    c = getch(s);
    if (c == '\n' || c == kEof) {
      msg(311);
      ungetch(s, c);
    } else if (c != '\'') {
      msg(226);
      while (c != '\'' && c != ';' && c != '\n' && c != kEof) c = getch(s);
      if (c != '\'') ungetch(s, c);
    }
  }
  // The option decides both value and type: '\xff' is 255 as unsigned int with it, and -1 as int
  // without it, sign-extended to the 64 bits of ival.
  if (s.opt.unsignedChar) {
    l.ival = static_cast<uint64_t>(value & 0xff);
    l.itype = TINT + 1;
  } else {
    l.ival = static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(value)));
    l.itype = TINT;
  }
  return OP_ICONST;
}

// One string piece after its opening quote, appended to the accumulator.
void stringPiece(Syn &s) {
  Lexer &l = s.lex;
  for (;;) {
    int c = getch(s);
    if (c == '"') return;
    if (c == '\n' || c == kEof) {
      msg(311);
      return;
    }
    if (c == '\\') {
      c = getch(s);
      // A backslash at the end of the line joins the next line and adds nothing to the string; the
      // test below does the same for a line ending in carriage return and newline.
      if (c == '\n') continue;
      if (c == '\r' && peekch(s) == '\n') {
        getch(s);
        continue;
      }
      c = escapeAfter(s, c);
    } else if (c >= 127) {
      // The first byte of a two-byte character takes its second byte with it unexamined. Otherwise
      // a second byte equal to a backslash would start an escape.
      if (l.jis && ((c >= 129 && c <= 159) || (c >= 224 && c <= 239))) {
        l.str += static_cast<char>(c);
        const int t = getch(s);
        if (t == '"') return;
        if (t == '\n' || t == kEof) {
          msg(311);
          return;
        }
        l.str += static_cast<char>(t);
        continue;
      }
      msg_once(228, c);
    }
    l.str += static_cast<char>(c);
  }
}

int stringConstant(Syn &s) {
  Lexer &l = s.lex;
  l.str.clear();
  stringPiece(s);
  bool warned = false;
  for (;;) {
    // The line is noted before the blanks are read, so a second piece on another line can be told
    // from one on the same line. The message comes once for the whole constant.
    const uint32_t line = l.line;
    int c = getch(s);
    while (c != kEof && (isSpace(c) || c == '#')) {
      if (c == '#') {
        // Only a line marker may stand between two pieces.
        size_t p = l.pos;
        while (p < l.lineEnd && (l.src[p] == ' ' || l.src[p] == '\t')) ++p;
        // Any other directive ends the string. The '#' is put back below and scan handles it after
        // the string token has been delivered.
        if (p >= l.lineEnd || !isDigit(static_cast<unsigned char>(l.src[p]))) break;
        directive(s);
      }
      c = getch(s);
    }
    if (c != '"') {
      // Looking for another piece may already have moved l.line to the line of the following token
      // by the time the string is returned.
      ungetch(s, c);
      return OP_STRING;
    }
    if (l.line != line && !warned) {
      msg(336);
      warned = true;
    }
    stringPiece(s);
  }
}

// Reads a parenthesised group ( ... ) after a word, keeping its text; used
// for attribute lists and specifiers whose parser is elsewhere.
bool balancedGroup(Syn &s, std::string &text) {
  int c = getch(s);
  while (c != kEof && isSpace(c)) c = getch(s);
  if (c != '(') {
    ungetch(s, c);
    msg(317);
    return false;
  }
  // The text keeps the outer parentheses and all blanks and line ends inside them.
  text = "(";
  int depth = 1;
  while (depth > 0) {
    c = getch(s);
    if (c == kEof) msg_fatal(300);
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    text += static_cast<char>(c);
  }
  return true;
}

// Skips to the end of `depth` open parentheses (or of the input).
void skipNested(Syn &s, int depth) {
  while (depth > 0) {
    const int c = getch(s);
    if (c == kEof) return;
    if (c == '(') ++depth;
    else if (c == ')') --depth;
  }
}

// attribute-list: ( ( name [ ( parameters ) ] { , name [ ( parameters ) ] } ) )
// The text is kept for the attribute module; here the list is checked as
// far as its punctuation goes.
void attributeList(Syn &s) {
  Lexer &l = s.lex;
  l.attrText.clear();
  auto next = [&]() {
    int c = getch(s);
    while (c != kEof && isSpace(c)) c = getch(s);
    return c;
  };
  for (int i = 0; i < 2; ++i) {
    const int c = next();
    if (c != '(') {
      ungetch(s, c);
      msg(317);
      return;
    }
  }
  // Blanks outside parameters are dropped, so "(( packed , aligned(4) ))" is kept as
  // "((packed,aligned(4)))".
  l.attrText = "((";
  for (;;) {
    int c = next();
    if (c == ')' && l.attrText == "((") {
      // An empty list.
    } else if (!isLetter(c)) {
      msg(1323);
      ungetch(s, c);
      // Both outer parentheses are open here. The offending character was put back first, so that
      // skipNested counts it if it is a parenthesis.
      skipNested(s, 2);
      return;
    } else {
      while (isLetter(c) || isDigit(c)) {
        l.attrText += static_cast<char>(c);
        c = getch(s);
      }
      while (c != kEof && isSpace(c)) c = getch(s);
      if (c == '(') {
        ungetch(s, c);
        std::string params;
        balancedGroup(s, params);
        l.attrText += params;
        c = next();
      }
    }
    if (c == ',') {
      l.attrText += ',';
      continue;
    }
    if (c == ')') {
      const int c2 = next();
      // A single closing parenthesis gets a message, but the text is still closed with two, so its
      // brackets stay paired.
      if (c2 != ')') {
        msg(372);
        ungetch(s, c2);
      }
      l.attrText += "))";
      return;
    }
    msg(372);
    ungetch(s, c);
    skipNested(s, 2);
    return;
  }
}

int identifier(Syn &s, int first) {
  Lexer &l = s.lex;
  size_t n = 0;
  // l.ident must have room for identLength characters and the closing zero. Characters beyond the
  // limit are consumed but not stored, so two names that differ only after it are the same name.
  const size_t max = s.opt.identLength;
  bool cut = false;
  l.ident[n++] = static_cast<char>(first);
  // The rest of the name straight from the line while it lasts; the reader
  // below takes what follows (the next line's reading included).
  {
    const char *src = l.src.data();
    size_t i = l.pos;
    const size_t e = l.lineEnd;
    for (; i < e; ++i) {
      const int d = static_cast<unsigned char>(src[i]);
      if (!isLetter(d) && !isDigit(d)) break;
      if (n < max) l.ident[n++] = static_cast<char>(d);
      else cut = true;
    }
    l.pos = i;
  }
  int c;
  while (isLetter(c = getch(s)) || isDigit(c)) {
    if (n < max) l.ident[n++] = static_cast<char>(c);
    else cut = true;
  }
  ungetch(s, c);
  l.ident[n] = '\0';
  l.identLen = n;
  // The message about a cut name comes only while no symbol of the shortened name is found, so
  // repeated uses do not repeat it.
  if (cut && !symFindName(s, l.ident)) msg(1390);
  const int code = keywordCode(l.ident, n);
  if (code >= 0) {
    switch (code) {
      case K_AUTO: case K_EXTERN: case K_REGISTER: case K_STATIC: case K_TYPEDEF:
        l.sclass = code;
        return T_SCLASS;
      case K_CHAR: case K_DOUBLE: case K_ENUM: case K_FLOAT: case K_INT: case K_LONG: case K_SHORT:
      case K_SIGNED: case K_STRUCT: case K_UNION: case K_UNSIGNED: case K_VOID:
        l.typeword = code;
        return OP_TYPE;
      case K_SIZEOF: return OP_SIZEOF;
      case K_PRAGMA: {
        // The operator is read through lex_next itself, and the token after its closing
        // parenthesis is what the caller gets. On a syntax error the unexpected token is pushed
        // back and returned at once.
        int t = lex_next(s);
        if (t != OP_LPAREN) {
          msg(317);
          lex_pushBack(s, t);
          return lex_next(s);
        }
        t = lex_next(s);
        if (t != OP_STRING) {
          msg(318);
          lex_pushBack(s, t);
          return lex_next(s);
        }
        // Copied because the following lex_next may overwrite l.str.
        const std::string text = l.str;
        t = lex_next(s);
        if (t != OP_RPAREN) {
          msg(194);
          lex_pushBack(s, t);
        }
        pragmaText(s, text);
        return lex_next(s);
      }
      case D_BIT:
        // A break in this switch, here and below, means that the word is not special under the
        // present options; it goes on to the qualifier and symbol lookup like any other name.
        if (!s.opt.bitType || s.opt.strict) break;
        l.typeword = W_BIT;
        return OP_TYPE;
      case D_UBIT:
        if (!s.opt.bitType) break;
        l.typeword = W_BIT;
        return OP_TYPE;
      case D_BOOL:
        if (!s.opt.boolType) break;
        l.typeword = W_BOOL;
        return OP_TYPE;
      case D_INT24: l.typeword = W_INT24; return OP_TYPE;
      case D_UINT24: l.typeword = W_UINT24; return OP_TYPE;
      case D_SBIT: case D_SFR: case D_SFR16:
        if (!s.quals.role[QR_SFR]) break;
        return code == D_SBIT ? T_SBIT : code == D_SFR ? T_SFR : T_SFR16;
      case D_AT: return OP_AT;
      case D_ITTYPE: case D_UNIQUE: case D_ENUMLABEL:
        if (!s.opt.builtins) break;
        return code == D_ITTYPE ? OP_ITTYPE : code == D_UNIQUE ? OP_UNIQUEID : OP_ENUMLABEL;
      case D_ATTRIBUTE:
        attributeList(s);
        return OP_ATTR;
      case D_INTERRUPT:
        // Only a parenthesis directly after the word selects the attribute form; the kept text is
        // then the word and its group, such as "__interrupt(1)". Otherwise the word may be a
        // qualifier.
        if (peekch(s) == '(') {
          balancedGroup(s, l.attrText);
          l.attrText = "__interrupt" + l.attrText;
          return OP_ATTR;
        }
        if (uint64_t q = qual_lookup(s, "__interrupt")) {
          l.qual = q;
          return T_QUAL;
        }
        break;
      case D_SECTION: {
        // Cleared first, so every error path returns T_SECTION with an empty name and never with
        // that of an earlier section.
        l.section.clear();
        int t = lex_next(s);
        if (t != OP_LPAREN) {
          msg(317);
          lex_pushBack(s, t);
          return T_SECTION;
        }
        t = lex_next(s);
        if (t != OP_STRING) {
          msg(318);
          lex_pushBack(s, t);
          return T_SECTION;
        }
        std::string name = l.str;
        // The name must begin with a letter or underscore and go on with letters, underscores or
        // digits: "boot2" is taken, "2boot" gets message 1432.
        bool ok = !name.empty() && isLetter(static_cast<unsigned char>(name[0]));
        for (char ch : name) ok = ok && (isLetter(static_cast<unsigned char>(ch)) || isDigit(static_cast<unsigned char>(ch)));
        if (!ok) msg(1432);
        else l.section = name;
        t = lex_next(s);
        if (t != OP_RPAREN) {
          msg(194);
          lex_pushBack(s, t);
        }
        return T_SECTION;
      }
      case D_CONFIG:
        // Without configuration data the word is an ordinary identifier.
        if (!s.opt.legacyConfig || !config_available(s)) break;
        return T_CONFIG;
      case D_ASM: return T_ASMBLOCK;
      case D_ENDASM: return T_ENDASM;
      case D_EXTENSION: return T_EXTENSION;
      case D_IARASM:
        if (!(s.opt.cmodeBits & CMODE_IAR)) break;
        return K_ASM;
      default: return code;  // statement keywords
    }
  }
  // Qualifiers are looked up before symbols, so a word that is a qualifier cannot also name an
  // object.
  if (uint64_t q = qual_lookup(s, l.ident)) {
    l.qual = q;
    return T_QUAL;
  }
  ParserSymbol *p = symLookupName(s, l.ident, &l.symCreated);
  // Until it is declared or defined, a symbol's own position follows its latest use. After that
  // only the reference position moves, so the declaration keeps the place that ic_sympos prefers.
  if (!p->sy_declared) {
    p->sy_refline = l.line;
    p->sy_reffile = l.file;
    if (!(p->sy_flags & SY_DEFINED)) {
      p->sy_line = l.line;
      p->sy_file = l.file;
    }
  } else {
    p->sy_refline = l.line;
    p->sy_reffile = l.file;
  }
  l.sym = p;
  return OP_IDENT;
}

// An operator that may take "=" after blanks and tabs as a compound
// assignment.
int compound(Syn &s, int plain, int assign) {
  Lexer &l = s.lex;
  // Blanks are skipped on a copy of the position, so nothing is consumed unless the '=' is there.
  // "+ =" on one line is a compound assignment; split over two lines it is not.
  size_t p = l.pos;
  while (p < l.lineEnd && (l.src[p] == ' ' || l.src[p] == '\t')) ++p;
  if (p < l.lineEnd && l.src[p] == '=') {
    l.pos = p + 1;
    return assign;
  }
  return plain;
}

int scan(Syn &s) {
  Lexer &l = s.lex;
  for (;;) {
    int c = getch(s);
    if (c == kEof) return T_EOF;
    if (isSpace(c)) continue;
    // Taken after the first character was read, so columns count from 1.
    l.column = static_cast<uint32_t>(l.pos - l.lineStart);
    if (isLetter(c)) return identifier(s, c);
    if (isDigit(c)) return number(s, c);
    switch (c) {
      case '#': directive(s); continue;
      case '"': return stringConstant(s);
      case '\'': return charConstant(s);
      case ';': return T_SEMI;
      case '{': return T_LBRACE;
      case '}': return T_RBRACE;
      case '(': return OP_LPAREN;
      case ')': return OP_RPAREN;
      case '[': return OP_LBRACKET;
      case ']': return OP_RBRACKET;
      case ',': return OP_COMMA;
      case '?': return OP_QUEST;
      case ':': return OP_COLON;
      case '~': return OP_COMPL;
      case '@':
        if ((s.opt.cmodeBits & CMODE_ZOT)) msg(2036);
        return OP_AT;
      case '.':
        if (isDigit(peekch(s))) {
          // The point is put back because floating reads it itself; with empty text it then
          // supplies the leading zero.
          ungetch(s, c);
          std::string text;
          return floating(s, text);
        }
        if (peekch(s) == '.') {
          // Two points without a third get a message but are still returned as T_DOTS.
          getch(s);
          if (peekch(s) == '.') getch(s);
          else msg(227);
          return T_DOTS;
        }
        return OP_DOT;
      case '!':
        if (peekch(s) == '=') return getch(s), OP_NE;
        return OP_NOT;
      case '=':
        if (peekch(s) == '=') return getch(s), OP_EQ;
        return OP_ASSIGN;
      case '-':
        if (peekch(s) == '-') return getch(s), OP_PREDEC;
        if (peekch(s) == '>') return getch(s), OP_ARROW;
        return compound(s, OP_SUB, OP_SUBEQ);
      case '+':
        if (peekch(s) == '+') return getch(s), OP_PREINC;
        return compound(s, OP_ADD, OP_ADDEQ);
      case '*': return compound(s, OP_MUL, OP_MULEQ);
      case '/': return compound(s, OP_DIV, OP_DIVEQ);
      case '%': return compound(s, OP_MOD, OP_MODEQ);
      case '^': return compound(s, OP_XOR, OP_XOREQ);
      case '&':
        if (peekch(s) == '&') return getch(s), OP_ANDAND;
        return compound(s, OP_AND, OP_ANDEQ);
      case '|':
        if (peekch(s) == '|') return getch(s), OP_OROR;
        return compound(s, OP_OR, OP_OREQ);
      case '<':
        // The second '<' is consumed before compound looks for '=', so "<<=" and "<< =" are both
        // OP_SHLEQ.
        if (peekch(s) == '<') return getch(s), compound(s, OP_SHL, OP_SHLEQ);
        if (peekch(s) == '=') return getch(s), OP_LE;
        return OP_LT;
      case '>':
        if (peekch(s) == '>') return getch(s), compound(s, OP_SHR, OP_SHREQ);
        if (peekch(s) == '=') return getch(s), OP_GE;
        return OP_GT;
      default:
        msg(228, c);
        continue;
    }
  }
}

}  // namespace

void lex_setSource(Syn &s, std::string text, const char *name) {
  Lexer &l = s.lex;
  l.src = std::move(text);
  // Every line, the last one included, then ends with a newline, which the scanning of names,
  // comments on the line's end and directives can count on as a stop.
  if (!l.src.empty() && l.src.back() != '\n') l.src += '\n';
  l.lineStart = l.lineEnd = l.pos = l.nextLine = 0;
  l.atEof = false;
  // With started false, the first readLine does not queue a line that was never read; it raises
  // the count from 0 to 1.
  l.started = false;
  l.line = 0;
  l.inputName = cache_string(name ? name : "");
  l.file = l.inputName;
  l.pushedTok = 0;
  refreshPosition(s);
}

int lex_next(Syn &s) {
  Lexer &l = s.lex;
  // 0 marks the slot as empty, and it is cleared before the token is delivered.
  if (l.pushedTok) {
    const int t = l.pushedTok;
    l.pushedTok = 0;
    // An identifier read in another name space is looked up again.
    if (t == OP_IDENT && l.pushedMember != s.syms.memberSwitch) {
      // The symbol that the first lookup made for the other name space
      // is withdrawn, so that it does not hide this one's.
      if (l.symCreated && l.sym && l.sym->sy_sclass == SC_NONE && !l.sym->sy_declared) symUnlink(s, l.sym);
      l.sym = symLookupName(s, l.ident, &l.symCreated);
    }
    return l.lastTok = t;
  }
  return l.lastTok = scan(s);
}

void lex_pushBack(Syn &s, int tok) {
  // Only the code and the name space are saved. The token's value stays in the lexer's fields, so
  // a token must be pushed back before another is read, and a second push replaces the first.
  s.lex.pushedTok = tok;
  s.lex.pushedMember = s.syms.memberSwitch;
}

void lex_recover(Syn &s) {
  for (;;) {
    const int t = lex_next(s);
    if (t == T_EOF) msg_fatal(300);
    // The token found is pushed back, so the caller sees the semicolon, brace or type word itself
    // and can go on from there.
    if (t == T_SEMI || t == T_RBRACE || t == OP_TYPE) {
      lex_pushBack(s, t);
      return;
    }
  }
}

void lex_expect(Syn &s, int tok, const char *text) {
  const int t = lex_next(s);
  if (t == tok) return;
  msg(312, text);
  lex_pushBack(s, t);
  // For a missing semicolon nothing is skipped, since the token just pushed back may well begin
  // the next statement. Any other mismatch skips ahead.
  if (tok != T_SEMI) lex_recover(s);
}

void lex_skipStatement(Syn &s) {
  for (;;) {
    const int t = lex_next(s);
    if (t == T_SEMI || t == T_EOF) break;
  }
  // A semicolon is pushed back even at the end of the input, so the caller can finish its
  // statement; the next scan reports the end again.
  lex_pushBack(s, T_SEMI);
}

int lex_nextNonBlank(Syn &s) {
  // Works on characters, so a token in the pushback slot is not seen. The character is left
  // unread, but skipping blanks may have moved to a later line.
  int c;
  do c = getch(s);
  while (c != kEof && isSpace(c));
  ungetch(s, c);
  return c;
}

int lex_escape(Syn &s, int c) { return escapeAfter(s, c); }

void lex_asmBlock(Syn &s) {
  Lexer &l = s.lex;
  // Set first so that the lines of the block are not queued as source text while getch moves
  // through them.
  l.inAsm = true;
  std::string text;
  int prev = ' ';
  for (;;) {
    const int c = getch(s);
    if (c == kEof) {
      if (!text.empty()) ic_asm(s, text, "");
      msg(1368, "end of file in _asm block");
      break;
    }
    // The word ends the block only when it stands alone: a blank or newline before it and no
    // letter or digit after it. Starting prev as a blank allows it right at the opening, and
    // "_endasmx" stays assembler text.
    if (c == '_' && (prev == ' ' || prev == '\t' || prev == '\n') && l.src.compare(l.pos, 6, "endasm") == 0 &&
        !(l.pos + 6 < l.lineEnd && (isLetter(static_cast<unsigned char>(l.src[l.pos + 6])) ||
                                    isDigit(static_cast<unsigned char>(l.src[l.pos + 6]))))) {
      l.pos += 6;
      if (text.find_first_not_of(" \t") != std::string::npos) ic_asm(s, text, "");
      break;
    }
    if (c == '\n') {
      if (text.find_first_not_of(" \t\r") != std::string::npos) ic_asm(s, text, "");
      text.clear();
    } else {
      text += static_cast<char>(c);
    }
    prev = c;
  }
  l.inAsm = false;
  // Marks the closing line as dealt with; now that inAsm is off, srcline_queue would otherwise add
  // it as source text.
  l.lineQueued = true;
}

std::string lex_tokenText(Syn &s, int tok) {
  Lexer &l = s.lex;
  switch (tok) {
    case T_QUAL: {
      const QualifierEntry *e = qual_by_bit(s, l.qual);
      return e ? e->name : "";
    }
    case K_DEFAULT: return "default";
    case OP_LPAREN: return "(";
    case OP_RPAREN: return ")";
    case OP_IDENT: return l.ident;
    case OP_ICONST:
      // The low bit of the type code means unsigned, so the same 64 bits print as 255 or as a
      // negative number according to the constant's type.
      return (l.itype & 1u) ? std::to_string(l.ival) : std::to_string(static_cast<int64_t>(l.ival));
    default: return "";
  }
}

void srcline_queue(Syn &s) {
  Lexer &l = s.lex;
  if (!s.opt.srcLines || l.lineQueued || l.inAsm || !l.started) return;
  size_t p = l.lineStart;
  while (p < l.lineEnd && (l.src[p] == ' ' || l.src[p] == '\t')) ++p;
  // Set before the test for blank lines and directives, so that such a line is also looked at only
  // once, however often the queue is flushed.
  l.lineQueued = true;
  if (p >= l.lineEnd || l.src[p] == '\n' || l.src[p] == '\r' || l.src[p] == '#') return;
  // Only the part of the name after the last slash or backslash is kept, as a pointer into l.file,
  // which must therefore stay alive while the line is queued.
  const char *base = l.file;
  for (const char *q = l.file; *q; ++q)
    if (*q == '/' || *q == '\\') base = q + 1;
  l.queue.push_back({l.src.substr(p, l.lineEnd - p), base, l.line});
}

void srcline_flush(Syn &s, FILE *f) {
  Lexer &l = s.lex;
  // The line being read joins the queue first, so its text comes out ahead of the code made from
  // it; lineQueued keeps readLine from adding it again.
  srcline_queue(s);
  size_t kept = 0;
  for (size_t i = 0; i < l.queue.size(); ++i) {
    QueuedLine &q = l.queue[i];
    if (q.line > l.line) {
      l.queue[kept++] = std::move(q);
      continue;
    }
    ic_printf(f, icfmt::kSourceLine, q.base, static_cast<int>(q.line), q.text.c_str());
    if (q.text.size() > 250) ic_putc('\n', f);
    else if (q.text.empty() || q.text.back() != '\n') ic_putc('\n', f);
  }
  l.queue.resize(kept);
}

}  // namespace syn

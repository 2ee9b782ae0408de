// The scanner.
#include "asm/lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "asm/device.h"
#include "asm/input.h"
#include "asm/macro.h"
#include "asm/symtab.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

// Character classes of the bytes (none above the 128 ASCII characters, and
// none for NUL).  A byte read from the line is looked up as it stands; a
// character from input_char (-1 at the end of all input) or a signed char
// is checked against the table's range first.
enum : uint8_t { CC_UPPER = 0x01, CC_LOWER = 0x02, CC_DIGIT = 0x04, CC_BLANK = 0x08, CC_PUNCT = 0x10, CC_HEX = 0x40 };

struct CharClasses {
  uint8_t c[256] = {};
  constexpr CharClasses() {
    for (int i = 'A'; i <= 'Z'; ++i) c[i] = CC_UPPER;
    for (int i = 'a'; i <= 'z'; ++i) c[i] = CC_LOWER;
    c[static_cast<int>('$')] = c[static_cast<int>('?')] = c[static_cast<int>('_')] = CC_LOWER;
    for (int i = '0'; i <= '9'; ++i) c[i] = CC_DIGIT | CC_HEX;
    for (int i = 'A'; i <= 'F'; ++i) c[i] |= CC_HEX;
    for (int i = 'a'; i <= 'f'; ++i) c[i] |= CC_HEX;
    for (char b : {'\b', '\t', '\f', '\r', ' '}) c[static_cast<int>(b)] = CC_BLANK;
    for (char p : {'!', '"', '\'', '#', '%', '&', '(', ')', '*', '+', ',', '-', '.', '/', ':', ';', '<', '=', '>',
                   '[', ']', '\\', '^'})
      c[static_cast<int>(p)] = CC_PUNCT;
  }
};
constexpr CharClasses kClasses;

constexpr uint8_t cls(int ch) { return static_cast<unsigned>(ch) < 256 ? kClasses.c[ch] : 0; }
constexpr uint8_t cls(unsigned char b) { return kClasses.c[b]; }
template <class C> constexpr bool isLetter(C ch) { return cls(ch) & (CC_UPPER | CC_LOWER); }
template <class C> constexpr bool isDigit(C ch) { return cls(ch) & CC_DIGIT; }
template <class C> constexpr bool isHex(C ch) { return cls(ch) & CC_HEX; }
template <class C> constexpr bool isBlank(C ch) { return cls(ch) & CC_BLANK; }
template <class C> constexpr bool isNameChar(C ch) { return (cls(ch) & (CC_UPPER | CC_LOWER | CC_DIGIT)) || ch == '@'; }

constexpr CharSet kNameChars = char_set([](int ch) { return isNameChar(ch); });

int hexValue(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 99;
}

void setValue(AsmContext &ctx, const KeywordEntry *k) {
  ctx.tokKeyword = k;
  ctx.tokInt = k->value;
  if (k->mask) ctx.insnMask = k->mask;
}

// A keyword of a table, with the rule that "config" is a name while a psect
// or class name is read.
const KeywordEntry *ask(AsmContext &ctx, const KeywordTable &t, std::string_view w) {
  const KeywordEntry *k = t.find(w);
  if (k && k->token == TK_CONFIG && ctx.nameSpace != NS_ORDINARY) return nullptr;
  return k;
}

// Whether the rest of the line begins with the word (any case).
// Only the word's length and one character more are read from the line.
template <size_t N> bool restStartsWith(AsmContext &ctx, const char (&word)[N]) {
  char rest[N + 1];
  const size_t n = N - 1;
  size_t got = input_restHead(ctx, rest, n + 1);
  if (got < n) return false;
  rest[got] = '\0';
  if (strncasecmp(rest, word, n) != 0) return false;
  return !isNameChar(static_cast<unsigned char>(rest[n]));
}

// A number that stands whole in the current line, ended there by a
// character that is no part of a number or a name: decimal digits (in the
// current radix), "0x" and hexadecimal digits, or hexadecimal digits that
// begin with a decimal one and end with the suffix "h": its value into the
// token, taken as lex_token takes it; false for any other number, and for
// a digit the radix does not have (the general reader reports it), with
// nothing taken.
bool lexPlainNumber(AsmContext &ctx, int first) {
  const char *p = input_run(ctx);
  if (!p) return false;
  InputEntry &e = ctx.inputs.back();
  if (p == e.text.data() || p[-1] != static_cast<char>(first)) return false;
  const char *digits = p - 1, *last = p, *q = p;
  uint64_t radix = static_cast<uint64_t>(ctx.radix);
  if (first == '0' && (*p == 'x' || *p == 'X') && isHex(static_cast<unsigned char>(p[1]))) {
    digits = q = p + 1;
    while (isHex(static_cast<unsigned char>(*q))) ++q;
    last = q;
    radix = 16;
  } else {
    while (isDigit(static_cast<unsigned char>(*q))) ++q;
    last = q;
    if (isHex(static_cast<unsigned char>(*q)) || *q == 'h' || *q == 'H') {
      // "0b" begins a binary number, which the general reader sorts out.
      if (first == '0' && (*p == 'b' || *p == 'B')) return false;
      while (isHex(static_cast<unsigned char>(*q))) ++q;
      if (*q != 'h' && *q != 'H') return false;
      last = q++;
      radix = 16;
    }
  }
  unsigned char end = static_cast<unsigned char>(*q);
  if (isNameChar(end) || end == '.' || !(kPlainChars.c[end] || (end == '\n' && e.kind != IE_ARG))) return false;
  uint64_t v = 0;
  for (const char *d = digits; d != last; ++d) {
    uint64_t dv = static_cast<uint64_t>(hexValue(static_cast<unsigned char>(*d)));
    if (dv >= radix) return false;
    v = v * radix + dv;
  }
  e.linePos = static_cast<size_t>(q - e.text.data()) + 1;
  ctx.eolTaken = end == '\n';
  ctx.ungot = end == '\n' ? 0 : end;
  ctx.tokInt = static_cast<int64_t>(v);
  return true;
}

}  // namespace

void push_token(AsmContext &ctx, int token) {
  ctx.pushedToken = token;
  ctx.havePushed = true;
  ctx.pushedValue = {ctx.tokInt, ctx.tokFloat, ctx.tokText, ctx.tokSymbol, ctx.tokKeyword};
}

const char *lex_commentText(AsmContext &ctx) {
  if (!ctx.tokText) ctx.tokText = cache_view(ctx.lexText.data(), ctx.lexText.size());
  return ctx.tokText;
}

int lex_token(AsmContext &ctx, int first, int radix) {
  if (radix == 0 && lexPlainNumber(ctx, first)) return TK_NUMBER;
  std::string text(1, static_cast<char>(first));
  bool prefix = radix != 0;
  int c = input_char(ctx);
  if (!prefix && first == '0' && (c == 'x' || c == 'X')) {
    radix = 16;
    prefix = true;
    text.clear();
    c = input_char(ctx);
  }
  // "0b" starts a binary number, unless a hexadecimal suffix follows the
  // digits: then the "b" was the number's first hexadecimal digit (0BCh).
  char binaryLetter = 0;
  if (!prefix && first == '0' && (c == 'b' || c == 'B')) {
    radix = 2;
    prefix = true;
    binaryLetter = static_cast<char>(c);
    text.clear();
    c = input_char(ctx);
  }
  bool sawPoint = false, sawExp = false;
  for (;;) {
    if (isHex(c) || isDigit(c)) {
      if ((c == 'e' || c == 'E') && radix != 16) {
        int n = input_char(ctx);
        if (n == '+' || n == '-' || isDigit(n)) {
          sawExp = true;
          text += static_cast<char>(c);
          text += static_cast<char>(n);
          c = input_char(ctx);
          continue;
        }
        unget_char(ctx, n);
      }
      text += static_cast<char>(c);
      c = input_char(ctx);
      continue;
    }
    if (c == '.' && !prefix) {
      sawPoint = true;
      text += '.';
      c = input_char(ctx);
      continue;
    }
    break;
  }
  // Suffix letters.
  bool suffix = false;
  if ((c == 'h' || c == 'H') && binaryLetter) {
    text.insert(0, 1, binaryLetter);
    text.insert(0, 1, '0');
    prefix = false;
    radix = 16;
    suffix = true;
    c = input_char(ctx);
  } else if (c == 'h' || c == 'H') {
    if (prefix) msg(794);
    radix = 16;
    suffix = true;
    c = input_char(ctx);
  } else if (c == 'o' || c == 'O' || c == 'q' || c == 'Q') {
    if (prefix) msg(794);
    radix = 8;
    suffix = true;
    c = input_char(ctx);
  }
  unget_char(ctx, c);
  if (!prefix && !suffix && !text.empty()) {
    char last = text.back();
    if (last == 'B' && text.size() > 1) {
      radix = 2;
      suffix = true;
      text.pop_back();
    } else if ((last == 'b' || last == 'f') && text.size() > 1) {
      text.pop_back();
      int64_t v = 0;
      for (char d : text) {
        if (isDigit(d)) {
          v = v * 10 + (d - '0');
          if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
        } else if (isHex(d)) {
          msg(223);
          v = 0;
          break;
        } else {
          msg(788, static_cast<int>(d));
          break;
        }
      }
      ctx.tokInt = v;
      return last == 'b' ? TK_BACKREF : TK_FWDREF;
    }
  }
  if (!prefix && !suffix) {
    bool otherLetter = false;
    for (char d : text)
      if (std::isalpha(static_cast<unsigned char>(d)) && d != 'e' && d != 'E') otherLetter = true;
    if (!otherLetter && (sawPoint || sawExp || text.find_first_of("eE") != std::string::npos) &&
        isDigit(static_cast<unsigned char>(text[0]))) {
      ctx.tokFloat = std::strtod(text.c_str(), nullptr);
      return TK_FLOATNUM;
    }
  }
  if (radix == 0) radix = ctx.radix;
  uint64_t v = 0;
  for (char d : text) {
    int dv = hexValue(static_cast<unsigned char>(d));
    if (dv == 99) {
      msg(788, static_cast<int>(d));
      break;
    }
    if (dv >= radix) {
      msg(223);
      v = 0;
      break;
    }
    v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(dv);
  }
  ctx.tokInt = static_cast<int64_t>(v);
  return TK_NUMBER;
}

int asm_lex(AsmContext &ctx) {
  if (ctx.havePushed) {
    ctx.havePushed = false;
    ctx.tokInt = ctx.pushedValue.i;
    ctx.tokFloat = ctx.pushedValue.f;
    ctx.tokText = ctx.pushedValue.t;
    ctx.tokSymbol = ctx.pushedValue.s;
    ctx.tokKeyword = ctx.pushedValue.k;
    return ctx.pushedToken;
  }
  for (;;) {
    // A character given back is taken first, as input_char takes it.  The
    // blanks from there and the character after them are taken where they
    // stand in the current line when they can be (blanks are plain
    // characters, taken as input_char would take them); else one at a time.
    int c = ctx.ungot;
    if (c != -2) {
      ctx.ungot = -2;
      ctx.eolTaken = c <= 0;
    }
    if (c == -2 || isBlank(c)) {
      c = -2;
      if (const char *p = input_run(ctx)) {
        while (isBlank(static_cast<unsigned char>(*p))) ++p;
        unsigned char b = static_cast<unsigned char>(*p);
        InputEntry &e = ctx.inputs.back();
        if (kPlainChars.c[b] || (b == '\n' && e.kind != IE_ARG)) {
          e.linePos = static_cast<size_t>(p - e.text.data()) + 1;
          ctx.eolTaken = b == '\n';
          c = b == '\n' ? 0 : b;
        } else {
          input_take(ctx, p);
        }
      }
      if (c == -2) {
        c = input_char(ctx);
        while (isBlank(c)) c = input_char(ctx);
      }
    }
    if (c <= 0) {
      if (ctx.radixStack) radix_pop(ctx);
      return c == 0 ? TK_EOL : TK_EOF;
    }
    ctx.tokKeyword = nullptr;
    switch (c) {
      case '(': return TK_LPAREN;
      case ')': return TK_RPAREN;
      case '[': return TK_LBRACKET;
      case ']': return TK_RBRACKET;
      case ',': return TK_COMMA;
      case ':': return TK_COLON;
      case '=': ctx.tokInt = OP_EQ; return TK_EQUALS;
      case '*': ctx.tokInt = OP_MUL; return TK_STAR;
      case '/': ctx.tokInt = OP_DIV; return TK_DIVOP;
      case '&': ctx.tokInt = OP_AND; return TK_ANDOP;
      case '^': ctx.tokInt = OP_XOR; return TK_OROP;
      case '|': ctx.tokInt = OP_OR; return TK_OROP;
      case '~': ctx.tokInt = OP_NOT; return TK_NOTOP;
      case '+':
        if (peek_char(ctx) == '+') { input_char(ctx); return TK_INCR; }
        ctx.tokInt = OP_PLUS;
        return TK_PLUS;
      case '-':
        if (peek_char(ctx) == '-') { input_char(ctx); return TK_DECR; }
        ctx.tokInt = OP_MINUS;
        return TK_MINUS;
      case '<': {
        int n = peek_char(ctx);
        if (n == '>') { input_char(ctx); ctx.tokInt = OP_NE; return TK_RELOP; }
        if (n == '=') { input_char(ctx); ctx.tokInt = OP_LE; return TK_RELOP; }
        if (n == '<') { input_char(ctx); ctx.tokInt = OP_SHL; return TK_SHIFTOP; }
        ctx.tokInt = OP_LT;
        return TK_RELOP;
      }
      case '>': {
        int n = peek_char(ctx);
        if (n == '=') { input_char(ctx); ctx.tokInt = OP_GE; return TK_RELOP; }
        if (n == '>') { input_char(ctx); ctx.tokInt = OP_SHR; return TK_SHIFTOP; }
        ctx.tokInt = OP_GT;
        return TK_RELOP;
      }
      case ';': {
        std::string &text = ctx.lexText;
        text.assign(1, ';');
        input_readToEol(ctx, text);
        unget_char(ctx, 0);
        // Most comments are only skipped: the text stays in the scratch
        // string until lex_commentText is asked for it.
        ctx.tokText = nullptr;
        return TK_COMMENT;
      }
      case '"':
      case '\'': {
        std::string &text = ctx.lexText;
        text.clear();
        int n = input_readWhile(ctx, text, [c](int m) { return m > 0 && m != c; });
        if (n != c) {
          msg(968);
          unget_char(ctx, n);
        }
        ctx.tokText = cache_view(text.data(), text.size());
        return TK_STRING;
      }
      case '#':
        if (ctx.radixStack == 0) radix_push(ctx, 10);
        return TK_HASH;
      default:
        break;
    }
    // Only a prefix character needs the one after it to tell its token.
    if (c == '$' || c == '%' || c == '@') {
      int n = peek_char(ctx);
      if (c == '$' && isHex(n) && ctx.lexMode != LM_DEVICE) return lex_token(ctx, input_char(ctx), 16);
      if (c == '$' && ctx.lexMode != LM_DEVICE) return TK_DOLLAR;
      if (c == '%' && isDigit(n)) return lex_token(ctx, input_char(ctx), 2);
      if (c == '@' && isDigit(n)) return lex_token(ctx, input_char(ctx), 8);
    }
    if (isDigit(c) && ctx.lexMode != LM_DEVICE) return lex_token(ctx, c, 0);
    // A word: a name is most often the text of the line itself.
    std::string_view word;
    if (ctx.lexMode == LM_DEVICE) {
      ctx.lexText.assign(1, static_cast<char>(c));
      unget_char(ctx, input_readWhile(ctx, ctx.lexText,
                                      [](int m) { return m > 0 && m != ',' && m != ';' && !(cls(m) & CC_BLANK); }));
      word = ctx.lexText;
    } else if (isLetter(c)) {
      word = input_word(ctx, c, ctx.lexText, kNameChars);
    } else {
      ctx.lexText.assign(1, static_cast<char>(c));
      word = ctx.lexText;
    }
    if (ctx.lexMode == LM_WORDS || ctx.lexMode == LM_CONFIG) {
      if (isLetter(c) || isDigit(c)) {
        ctx.tokText = cache_view(word.data(), word.size());
        return TK_STRING;
      }
    }
    const KeywordEntry *k = nullptr;
    if (ctx.lexMode == LM_OPT) k = ask(ctx, ctx.keywords.optControls, word);
    if (!k && (ctx.lexMode == LM_LIST || ctx.lexMode == LM_DEVICE)) {
      if (ctx.lexMode == LM_DEVICE) {
        // Put in upper case as the C locale's toupper does, without a call
        // into the C library (its first call costs a binding at run time).
        std::string upper(cache_view(word.data(), word.size()));
        for (char &c : upper)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        ctx.deviceName = cache_view(upper.data(), upper.size());
        ctx.tokText = ctx.deviceName;
        return TK_CHIPNAME;
      }
      k = ask(ctx, ctx.keywords.listOptions, word);
      if (!k) k = ask(ctx, ctx.keywords.listOptions, std::string(word) + "a");
    }
    if (!k && ctx.nameSpace != NS_ORDINARY) k = ask(ctx, ctx.keywords.psectFlags, word);
    if (!k && ctx.lexMode == LM_ASMOPT) k = ask(ctx, ctx.keywords.asmoptArgs, word);
    if (k) {
      setValue(ctx, k);
      return k->token;
    }
    if (word[0] != '_') {
      k = ask(ctx, ctx.keywords.main, word);
      if (k && k->token == TK_FSR && !target_registerWordsAllowed(ctx)) k = nullptr;
      if (k) {
        setValue(ctx, k);
        return k->token;
      }
    }
    if (isLetter(c)) {
      Symbol *sym = sym_lookup(ctx, word, ctx.nameSpace);
      ctx.tokSymbol = sym;
      if (!(sym->flags & SF_MACRO) || ctx.nameSpace != NS_ORDINARY) return TK_NAME;
      if (restStartsWith(ctx, "equ") || restStartsWith(ctx, "set")) {
        msg(843);
        continue;
      }
      // A definition of the same name again is read as a definition.
      if (restStartsWith(ctx, "macro")) return TK_NAME;
      macro_expand(ctx, sym->macro);
      continue;
    }
    msg(844);
  }
}

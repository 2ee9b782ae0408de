// Reader of the older linker's scripts: a modal scanner (the tokens allowed
// depend on the keyword read last), a parser of the directive grammar with
// one token of lookahead and no error recovery, the model operations, and
// the listing of the model.
#include "c/common/vnlink/lkrfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

// ---- texts -------------------------------------------------------------------

const char kCantOpen[] = "Can't open linker script (%s)";
const char kNotSupported[] = "the %s directive is not supported";
const char kFillNotSupported[] = "the FILL option is not supported";
const char kBadRange[] = "memory region (%s) start address (0x%lX) > end address (0x%lX)";
const char kFillIgnored[] = "only CODEPAGE memory regions can be filled, FILL ignored";
const char kUserError[] = "linker script error message:\"%s\"";
// The arguments are the region name, its existing type and the type that was refused.
const char kRedefinedRegion[] = "Redfined region \"%s\" from %s to %s";
const char kNoRegion[] = "No such region \"%s\"";
const char kRedefinedStack[] = "Redefined STACK";
const char kNoRamRegion[] = "No such RAM region \"%s\"";
const char kScriptError[] = "error in linker script: %s";
const char kSyntaxError[] = "syntax error";
const char kDivideByZero[] = "division by zero";

const unsigned kLexicalError = 1004;

// Indexed by the MEMR_ region type in lkr_typeName, so the order must follow those values, with
// CODEPAGE last.
const char *const kTypeNames[] = {"DATABANK", "SHAREBANK", "ACCESSBANK", "CODEPAGE"};

// "error in linker script: ..." as an unnumbered error.
template <class... A> void lkr_error(const char *format, const A &...a) {
  // The extra empty MsgArg keeps the array from having zero length when a message has no
  // arguments, as with kSyntaxError. The count passed below leaves it out.
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  std::string text = msg_formatArgs(format, args, sizeof...(A));
  msg_typedText("E", kScriptError, text);
}

// ---- scanner -----------------------------------------------------------------

enum Tok {
  // Also serves inside lkr_lex as the mark for "no candidate found".
  T_EOF,
  // keywords, in the order of kKeywords
  T_LIBPATH, T_FILES, T_DATABANK, T_SHAREBANK, T_ACCESSBANK, T_CODEPAGE, T_NAME, T_START,
  T_END, T_FILL, T_PROTECTED, T_SECTION, T_ROM, T_RAM, T_STACK, T_SIZE, T_ERROR, T_INCLUDE,
  T_LKRPATH,
  // other tokens
  T_SEMI, T_EQ, T_PLUS, T_MINUS, T_STAR, T_SLASH, T_IDENT, T_PATH, T_NUMBER, T_TEXT,
};

struct Keyword {
  const char *text;
  Tok tok;
};
// tokName subtracts T_LIBPATH from a token to index this table, so FILES must be entry 1 and so
// on. A keyword added here needs its enumerator at the same place in Tok.
const Keyword kKeywords[] = {
    {"LIBPATH", T_LIBPATH},     {"FILES", T_FILES},       {"DATABANK", T_DATABANK},
    {"SHAREBANK", T_SHAREBANK}, {"ACCESSBANK", T_ACCESSBANK}, {"CODEPAGE", T_CODEPAGE},
    {"NAME", T_NAME},           {"START", T_START},       {"END", T_END},
    {"FILL", T_FILL},           {"PROTECTED", T_PROTECTED}, {"SECTION", T_SECTION},
    {"ROM", T_ROM},             {"RAM", T_RAM},           {"STACK", T_STACK},
    {"SIZE", T_SIZE},           {"ERROR", T_ERROR},       {"INCLUDE", T_INCLUDE},
    {"LKRPATH", T_LKRPATH},
};

const char *tokName(Tok t) {
  if (t >= T_LIBPATH && t <= T_LKRPATH) return kKeywords[t - T_LIBPATH].text;
  return "";
}

// Scanner modes: which tokens besides the keywords are recognised.
enum Mode { M_INITIAL, M_NAME, M_PATH, M_NUMBER, M_MARKER, M_REST };

struct Token {
  Tok kind = T_EOF;
  const char *text = nullptr;  // interned: names, paths, texts
  uint64_t value = 0;          // numbers
};

// p and end point into the caller's text, which must stay alive while tokens are read.
struct Scanner {
  const char *p = nullptr;
  const char *end = nullptr;
  Mode mode = M_INITIAL;
  uint32_t line = 1;
  const char *file = nullptr;
};
// A single global scanner, so only one script can be read at a time. The message position holds
// the address of sc.line, which is how messages follow the scanner.
Scanner sc;

// Neither a blank nor ";" belongs to a path. A path with blanks therefore needs quotes, and ";"
// can separate the entries of LIBPATH.
bool isPathChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '/' || c == ':' || c == '\\' || c == '_';
}
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  // Setting bit 0x20 folds upper case to lower: 'C' becomes 'c', giving 12. The caller must pass a
  // hex digit.
  return (c | 0x20) - 'a' + 10;
}

// Length of the run at p whose characters satisfy pred.
template <class P> size_t runLength(const char *p, P pred) {
  size_t n = 0;
  while (p + n < sc.end && pred(p[n])) ++n;
  return n;
}

// Length of a quoted path at p (quotes included), 0 when there is none.
size_t quotedLength(const char *p) {
  if (*p != '"') return 0;
  size_t n = 1;
  while (p + n < sc.end && (isPathChar(p[n]) || p[n] == ' ')) ++n;
  if (n == 1 || p + n >= sc.end || p[n] != '"') return 0;
  return n + 1;
}

// Digits to an unsigned 64-bit value; values too large saturate.
uint64_t convert(const char *p, size_t n, unsigned base) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    uint64_t d = static_cast<uint64_t>(hexValue(p[i]));
    // Tested before multiplying, because v * base + d fits exactly when v <= (UINT64_MAX - d) /
    // base.
    if (v > (UINT64_MAX - d) / base) return UINT64_MAX;
    v = v * base + d;
  }
  return v;
}

// The longest keyword spelled at p.
size_t keywordAt(const char *p, Tok &tok) {
  size_t best = 0;
  size_t avail = static_cast<size_t>(sc.end - p);
  for (const Keyword &k : kKeywords) {
    size_t n = std::strlen(k.text);
    if (n > best && n <= avail && std::memcmp(p, k.text, n) == 0) {
      best = n;
      tok = k.tok;
    }
  }
  return best;
}

// A number in the number mode: decimal, 0x-hexadecimal, or hexadecimal with
// an "h" suffix; the longest form wins.
size_t numberAt(const char *p, uint64_t &value) {
  size_t dec = runLength(p, isDigit);
  size_t best = dec;
  if (dec) value = convert(p, dec, 10);
  if (dec == 1 && *p == '0' && p + 1 < sc.end && (p[1] == 'x' || p[1] == 'X')) {
    size_t hex = runLength(p + 2, isHex);
    if (hex && hex + 2 > best) {
      best = hex + 2;
      value = convert(p + 2, hex, 16);
    }
  }
  size_t hex = runLength(p, isHex);
  if (hex && p + hex < sc.end && (p[hex] == 'h' || p[hex] == 'H') && hex + 1 > best) {
    best = hex + 1;
    value = convert(p, hex, 16);
  }
  return best;
}

// Called after each returned keyword or other token. Tokens not listed keep the mode: "=" stays in
// number mode after START, a number stays there so that an operator can follow, and ";" stays in
// path mode for the next LIBPATH entry. An identifier ends name mode.
void setMode(Tok t) {
  switch (t) {
    case T_NAME: case T_ROM: case T_RAM: sc.mode = M_NAME; break;
    case T_LIBPATH: case T_FILES: sc.mode = M_PATH; break;
    case T_START: case T_END: case T_FILL: case T_SIZE: sc.mode = M_NUMBER; break;
    case T_ERROR: case T_INCLUDE: case T_LKRPATH: sc.mode = M_REST; break;
    case T_PROTECTED: case T_IDENT: sc.mode = M_INITIAL; break;
    default: break;
  }
}

bool atNewline(const char *p) {
  return *p == '\n' || (*p == '\r' && p + 1 < sc.end && p[1] == '\n');
}

// lkr_lex: the next token for the parser.  Line markers, blanks, comments
// and newlines are consumed here.
Token lkr_lex() {
  Token t;
  while (sc.p < sc.end) {
    const char *p = sc.p;
    // Checked ahead of M_REST, so ERROR directly followed by a newline produces no text token and
    // the parser reports a syntax error.
    if (atNewline(p)) {
      sc.p += *p == '\r' ? 2 : 1;
      ++sc.line;
      sc.mode = M_INITIAL;
      continue;
    }
    // Comes before the blank and comment steps, so "//" within an ERROR text is kept as text. The
    // newline itself is left for the next call, which counts the line and resets the mode.
    if (sc.mode == M_REST) {
      // The rest of the line, trimmed at both ends.
      size_t n = 0;
      while (p + n < sc.end && p[n] != '\n') ++n;
      sc.p = p + n;
      size_t a = 0, b = n;
      while (a < b && (p[a] == ' ' || p[a] == '\t' || p[a] == '\r')) ++a;
      while (b > a && (p[b - 1] == ' ' || p[b - 1] == '\t' || p[b - 1] == '\r')) --b;
      t.kind = T_TEXT;
      t.text = cache_stringN(p + a, static_cast<uint32_t>(b - a));
      return t;
    }
    if (*p == ' ' || *p == '\t') {
      ++sc.p;
      continue;
    }
    // Tested before the number mode sees "/", so "//" is never read as two divisions. A "//" in
    // the middle of a path, as in a//b, is still part of that path's run.
    if (*p == '/' && p + 1 < sc.end && p[1] == '/') {
      while (sc.p < sc.end && *sc.p != '\n' && !atNewline(sc.p)) ++sc.p;
      continue;
    }
    if (*p == '#') {
      ++sc.p;
      sc.mode = M_MARKER;
      continue;
    }
    // Candidates: a keyword, the mode's own tokens, ";" and "=".
    Tok kw = T_EOF;
    // Keywords are tried in every mode but M_REST, so one can end an expression or a file list.
    size_t kwLen = keywordAt(p, kw);
    size_t len = 0;
    Tok kind = T_EOF;
    uint64_t value = 0;
    bool quoted = false;
    switch (sc.mode) {
      case M_NAME:
        if (isIdentStart(*p)) {
          len = runLength(p, isIdentChar);
          kind = T_IDENT;
        }
        break;
      case M_PATH:
        if ((len = quotedLength(p)) != 0) {
          kind = T_PATH;
          quoted = true;
        } else if ((len = runLength(p, isPathChar)) != 0) {
          kind = T_PATH;
        }
        break;
      case M_NUMBER:
        if ((len = numberAt(p, value)) != 0) {
          kind = T_NUMBER;
        } else if (*p == '+' || *p == '-' || *p == '*' || *p == '/') {
          len = 1;
          kind = *p == '+' ? T_PLUS : *p == '-' ? T_MINUS : *p == '*' ? T_STAR : T_SLASH;
        }
        break;
      case M_MARKER:
        if ((len = runLength(p, isDigit)) != 0) {
          kind = T_NUMBER;
          value = convert(p, len, 10);
        } else if ((len = quotedLength(p)) != 0) {
          kind = T_PATH;
          quoted = true;
        }
        break;
      default: break;
    }
    // Only when the mode found nothing of its own.
    if (kind == T_EOF && (*p == ';' || *p == '=')) {
      len = 1;
      kind = *p == ';' ? T_SEMI : T_EQ;
    }
    // A tie goes to the keyword: after NAME=, the word ROM is the keyword, while ROM1 is longer (4
    // against 3) and becomes a name.
    if (kwLen && kwLen >= len) {
      sc.p += kwLen;
      setMode(kw);
      t.kind = kw;
      return t;
    }
    // The character is skipped with the mode unchanged, so scanning goes on and the parser never
    // sees it.
    if (kind == T_EOF) {
      msg_once(kLexicalError, std::string(1, *p));
      ++sc.p;
      continue;
    }
    sc.p += len;
    if (sc.mode == M_MARKER && kind == T_NUMBER) {
      // The next line has this number.
      sc.line = static_cast<uint32_t>(value) - 1u;
      continue;
    }
    if (sc.mode == M_MARKER && kind == T_PATH) {
      sc.file = cache_stringN(p + 1, static_cast<uint32_t>(len - 2));
      // Set again because the message position was given the old file name; the line pointer stays
      // the same.
      msg_setPosition(sc.file, &sc.line, nullptr, nullptr);
      continue;
    }
    t.kind = kind;
    t.value = value;
    if (kind == T_IDENT || kind == T_PATH)
      t.text = quoted ? cache_stringN(p + 1, static_cast<uint32_t>(len - 2))
                      : cache_stringN(p, static_cast<uint32_t>(len));
    setMode(kind);
    return t;
  }
  t.kind = T_EOF;
  return t;
}

// ---- parser ------------------------------------------------------------------

struct SyntaxError {};

struct Parser {
  LinkerScript *script;
  Token tok;
  // Where the directive being parsed began; its messages are reported there
  // even when the lookahead that ended it lies on a later line.
  const char *dirFile = nullptr;
  uint32_t dirLine = 0;

  void advance() { tok = lkr_lex(); }

  // On success tok already holds the following token. This read may cross a newline and move the
  // scanner's line.
  void expect(Tok kind) {
    if (tok.kind != kind) throw SyntaxError{};
    advance();
  }
  const char *expectText(Tok kind) {
    if (tok.kind != kind) throw SyntaxError{};
    // Saved first, because advance() overwrites tok.
    const char *s = tok.text;
    advance();
    return s;
  }

  // Runs a directive's action with the message position at its start.
  template <class F> void atDirective(F f) {
    uint32_t line = dirLine;
    msg_setPosition(dirFile, &line, nullptr, nullptr);
    f();
    msg_setPosition(sc.file, &sc.line, nullptr, nullptr);
  }

  // term: NUMBER { ("*" | "/") NUMBER }
  uint64_t term() {
    if (tok.kind != T_NUMBER) throw SyntaxError{};
    uint64_t v = tok.value;
    advance();
    while (tok.kind == T_STAR || tok.kind == T_SLASH) {
      bool divide = tok.kind == T_SLASH;
      advance();
      if (tok.kind != T_NUMBER) throw SyntaxError{};
      uint64_t r = tok.value;
      if (!divide) {
        v *= r;
      } else if (r == 0) {
        // Reported without ending the parse; the quotient counts as 0 and later factors still
        // apply.
        lkr_error(kDivideByZero);
        v = 0;
      } else {
        v /= r;
      }
      advance();
    }
    return v;
  }

  // expression: term { ("+" | "-") term }
  uint64_t expression() {
    uint64_t v = term();
    while (tok.kind == T_PLUS || tok.kind == T_MINUS) {
      bool add = tok.kind == T_PLUS;
      advance();
      uint64_t r = term();
      v = add ? v + r : v - r;
    }
    return v;
  }

  // LIBPATH path { ";" path }
  void libpath() {
    msg_typedText("W", kNotSupported, tokName(T_LIBPATH));
    advance();
    lkr_add_path(script, expectText(T_PATH));
    while (tok.kind == T_SEMI) {
      advance();
      lkr_add_path(script, expectText(T_PATH));
    }
  }

  // FILES path { path }
  void files() {
    msg_typedText("W", kNotSupported, tokName(T_FILES));
    advance();
    lkr_add_file(script, expectText(T_PATH));
    while (tok.kind == T_PATH) lkr_add_file(script, expectText(T_PATH));
  }

  // region-type NAME "=" name START "=" expression END "=" expression
  //     [ PROTECTED ] [ FILL "=" expression ]
  void region() {
    // Read before advance(), which replaces the keyword in tok. CODEPAGE is the remaining case
    // because run() calls this for the four region keywords only.
    int type = tok.kind == T_DATABANK    ? MEMR_DATABANK
               : tok.kind == T_SHAREBANK ? MEMR_SHAREBANK
               : tok.kind == T_ACCESSBANK ? MEMR_ACCESSBANK
                                          : MEMR_CODEPAGE;
    advance();
    expect(T_NAME);
    expect(T_EQ);
    const char *name = expectText(T_IDENT);
    expect(T_START);
    expect(T_EQ);
    uint64_t start = expression();
    expect(T_END);
    expect(T_EQ);
    uint64_t end = expression();
    bool prot = false, hasFill = false;
    uint64_t fill = 0;
    // PROTECTED is accepted only ahead of FILL. After FILL it would remain in tok and run() would
    // reject it as the start of a directive.
    if (tok.kind == T_PROTECTED) {
      prot = true;
      advance();
    }
    if (tok.kind == T_FILL) {
      msg_typedText("W", kFillNotSupported);
      hasFill = true;
      advance();
      expect(T_EQ);
      fill = expression();
    }
    // Deciding where the expression or options end takes one token of lookahead, so the action
    // runs under the directive's own position. Equal bounds are valid and describe a single
    // address; a reversed range adds nothing to the script.
    atDirective([&] {
      if (end < start) {
        msg_typedText("E", kBadRange, name, start, end);
        return;
      }
      // Only the fill is dropped; the region itself is still added.
      if (hasFill && type != MEMR_CODEPAGE) {
        msg_typedText("W", kFillIgnored);
        hasFill = false;
      }
      lkr_add_region(script, type, name, start, end, prot, hasFill, hasFill ? fill : 0);
    });
  }

  // SECTION NAME "=" name ( ROM "=" name | RAM "=" name )
  void section() {
    advance();
    expect(T_NAME);
    expect(T_EQ);
    const char *name = expectText(T_IDENT);
    bool rom = tok.kind == T_ROM;
    if (tok.kind != T_ROM && tok.kind != T_RAM) throw SyntaxError{};
    advance();
    expect(T_EQ);
    if (tok.kind != T_IDENT) throw SyntaxError{};
    const char *region = tok.text;
    // Runs before advance(), so the section is entered before the scanner can report anything
    // about later text. The region must have been defined earlier in the script.
    atDirective([&] { lkr_add_section(script, name, region, rom); });
    advance();
  }

  // STACK SIZE "=" expression [ RAM "=" name ]
  void stack() {
    msg_typedText("W", kNotSupported, tokName(T_STACK));
    advance();
    expect(T_SIZE);
    expect(T_EQ);
    uint64_t size = expression();
    const char *ram = nullptr;
    if (tok.kind == T_RAM) {
      advance();
      expect(T_EQ);
      if (tok.kind != T_IDENT) throw SyntaxError{};
      ram = tok.text;
      // With RAM the name is the last token, so the action precedes the next read. Without it, the
      // lookahead that shows RAM is absent has already been read.
      atDirective([&] { lkr_set_stack(script, size, ram); });
      advance();
      return;
    }
    atDirective([&] { lkr_set_stack(script, size, ram); });
  }

  // ERROR text | INCLUDE text | LKRPATH text
  void textDirective() {
    // Kept because advance() replaces tok with the text. INCLUDE and LKRPATH only warn and their
    // text is dropped; no other file is read.
    Tok kw = tok.kind;
    if (kw != T_ERROR) msg_typedText("W", kNotSupported, tokName(kw));
    advance();
    if (tok.kind != T_TEXT) throw SyntaxError{};
    if (kw == T_ERROR) {
      const char *text = tok.text;
      atDirective([&] { msg_typedText("E", kUserError, text); });
    }
    advance();
  }

  // script: { directive }
  int run() {
    try {
      advance();
      while (tok.kind != T_EOF) {
        // tok is the directive's keyword here, so the scanner still stands on its line. The values
        // must be taken before the directive reads further.
        dirFile = sc.file;
        dirLine = sc.line;
        switch (tok.kind) {
          case T_LIBPATH: libpath(); break;
          case T_FILES: files(); break;
          case T_DATABANK:
          case T_SHAREBANK:
          case T_ACCESSBANK:
          case T_CODEPAGE: region(); break;
          case T_SECTION: section(); break;
          case T_STACK: stack(); break;
          case T_ERROR:
          case T_INCLUDE:
          case T_LKRPATH: textDirective(); break;
          default: throw SyntaxError{};
        }
      }
    } catch (const SyntaxError &) {
      lkr_error(kSyntaxError);
      return LKR_PARSE_SYNTAX;
    }
    return LKR_PARSE_OK;
  }
};

// ---- listing helpers -----------------------------------------------------------

void appendf(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string &out, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *s = safe_vsprintf(format, ap);
  va_end(ap);
  out += s;
  std::free(s);
}

// One line per range, since a region defined several times collects several ranges. A range from 0
// to 0xFF without options prints as 0x0-0xFF protected(false) fill(false).
void describeRegion(std::string &out, const LkrRegion *r) {
  appendf(out, "\n    %s %s\n", lkr_typeName(r->type), r->name);
  for (uint32_t i = 0; i < vec_size(r->ranges); ++i) {
    auto *g = static_cast<const LkrRange *>(vec_elementAt(r->ranges, i));
    appendf(out, "\t0x%llX-0x%llX protected(%s) fill(%s", static_cast<unsigned long long>(g->start),
            static_cast<unsigned long long>(g->end), g->isProtected ? "true" : "false",
            g->filled ? "true" : "false");
    if (g->filled) appendf(out, ",0x%llX", static_cast<unsigned long long>(g->fill));
    out += ")\n";
  }
}

void describeRegions(std::string &out, const HashTable *table) {
  if (hash_count(table) == 0) {
    out += " None";
    return;
  }
  // The callback captures nothing, so the output string travels through the context pointer.
  hash_forEach(table, &out, [](void *context, const void *, void *value) {
    describeRegion(*static_cast<std::string *>(context), static_cast<const LkrRegion *>(value));
    return 0;
  });
}

}  // namespace

// ---- model ---------------------------------------------------------------------

const char *lkr_typeName(int type) {
  // A type outside the table gives an empty string instead of an index past its end.
  return type >= 0 && type <= MEMR_CODEPAGE ? kTypeNames[type] : "";
}

LinkerScript *lkr_new() {
  // Zeroed memory leaves stack and source null, which the listing shows as "None" and as an empty
  // source.
  auto *s = static_cast<LinkerScript *>(safe_calloc(sizeof(LinkerScript)));
  s->ramRegions = hash_new(37, hash_strHash, hash_strCompare);
  s->romRegions = hash_new(13, hash_strHash, hash_strCompare);
  s->sections = vec_new();
  s->cmds_files = vec_new();
  s->cmds_paths = vec_new();
  return s;
}

void lkr_add_path(LinkerScript *script, const char *path) {
  vec_add(script->cmds_paths, cache_string(path));
}

void lkr_add_file(LinkerScript *script, const char *name) {
  auto *f = static_cast<LkrFile *>(safe_calloc(sizeof(LkrFile)));
  f->name = cache_string(name);
  // A copy of the search paths known so far: a LIBPATH after this file does not change where it is
  // searched. lkr_destroy frees each copy.
  f->paths = vec_copy(script->cmds_paths);
  vec_add(script->cmds_files, f);
}

// Both tables are searched, so a name is unique across RAM and ROM. Repeating a name with the same
// type adds a range: DATABANK x 0-F and then x 20-2F make one region with two ranges. The caller
// has checked that start does not exceed end.
void lkr_add_region(LinkerScript *script, int type, const char *name, uint64_t start,
                    uint64_t end, bool isProtected, bool filled, uint64_t fill) {
  name = cache_string(name);
  auto *r = static_cast<LkrRegion *>(hash_lookup(script->ramRegions, name));
  if (!r) r = static_cast<LkrRegion *>(hash_lookup(script->romRegions, name));
  if (!r) {
    r = static_cast<LkrRegion *>(safe_calloc(sizeof(LkrRegion)));
    r->name = name;
    r->type = type;
    r->ranges = vec_new();
    hash_insert(type == MEMR_CODEPAGE ? script->romRegions : script->ramRegions, name, r);
  }
  // The first definition stays as it is and the new range is dropped.
  if (r->type != type) {
    msg_typedText("E", kRedefinedRegion, name, lkr_typeName(r->type), lkr_typeName(type));
    return;
  }
  auto *g = static_cast<LkrRange *>(safe_calloc(sizeof(LkrRange)));
  g->start = start;
  g->end = end;
  g->isProtected = isProtected;
  g->filled = filled;
  g->fill = filled ? fill : 0;
  vec_add(r->ranges, g);
}

void lkr_add_section(LinkerScript *script, const char *name, const char *region, bool rom) {
  auto *r = static_cast<LkrRegion *>(hash_lookup(rom ? script->romRegions : script->ramRegions, region));
  // Nothing is added for an unknown region, so each stored section has a non-null region, which
  // lkr_describe relies on.
  if (!r) {
    lkr_error(kNoRegion, region);
    return;
  }
  auto *s = static_cast<LkrSection *>(safe_calloc(sizeof(LkrSection)));
  s->name = cache_string(name);
  s->region = r;
  vec_add(script->sections, s);
  // Made on first use, so it is null for a region without sections. It only refers to the
  // sections; script->sections is the list that owns them.
  if (!r->sections) r->sections = vec_new();
  vec_add(r->sections, s);
}

void lkr_set_stack(LinkerScript *script, uint64_t size, const char *ramRegion) {
  // A second STACK is reported, yet its size and region replace the earlier ones in the same
  // object.
  if (script->stack) {
    lkr_error(kRedefinedStack);
  } else {
    script->stack = static_cast<LkrStack *>(safe_calloc(sizeof(LkrStack)));
  }
  script->stack->size = size;
  script->stack->region = nullptr;
  if (ramRegion) {
    auto *r = static_cast<LkrRegion *>(hash_lookup(script->ramRegions, ramRegion));
    // The region stays null after this error, so the listing shows "default".
    if (!r) lkr_error(kNoRamRegion, ramRegion);
    script->stack->region = r;
  }
}

// Accepts null. Names and paths come from the string cache and are not freed here.
void lkr_destroy(LinkerScript *script) {
  if (!script) return;
  for (HashTable *t : {script->ramRegions, script->romRegions}) {
    // The regions are gathered in a separate vector, so they can be freed before their table is
    // destroyed.
    Vector *regions = hash_values(t);
    for (uint32_t i = 0; i < vec_size(regions); ++i) {
      auto *r = static_cast<LkrRegion *>(vec_elementAt(regions, i));
      for (uint32_t j = 0; j < vec_size(r->ranges); ++j) std::free(vec_elementAt(r->ranges, j));
      vec_destroy(r->ranges);
      // Only the vector goes here; the sections are freed once, from script->sections below.
      if (r->sections) vec_destroy(r->sections);
      std::free(r);
    }
    vec_destroy(regions);
    hash_destroy(t);
  }
  for (uint32_t i = 0; i < vec_size(script->sections); ++i) std::free(vec_elementAt(script->sections, i));
  vec_destroy(script->sections);
  for (uint32_t i = 0; i < vec_size(script->cmds_files); ++i) {
    auto *f = static_cast<LkrFile *>(vec_elementAt(script->cmds_files, i));
    vec_destroy(f->paths);
    std::free(f);
  }
  vec_destroy(script->cmds_files);
  vec_destroy(script->cmds_paths);
  std::free(script->stack);
  std::free(script);
}

// ---- reading -------------------------------------------------------------------

void lkr_setInput(const char *text, size_t size, const char *file) {
  sc = Scanner{};
  sc.p = text;
  sc.end = text + size;
  sc.file = cache_string(file);
  msg_setPosition(sc.file, &sc.line, nullptr, nullptr);
}

int lkr_parse(LinkerScript *script) {
  Parser parser{script, Token{}};
  return parser.run();
}

LinkerScript *lkr_open_script(const char *path) {
  // A null path is then handled like a file that cannot be opened. The reading below needs f, so
  // msg_exit must not return.
  DB_CHECK(path != nullptr);
  FILE *f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    msg_print(kCantOpen, path ? path : "");
    msg_exit(1);
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  LinkerScript *script = lkr_new();
  script->source = cache_string(path);
  lkr_setInput(text.data(), text.size(), script->source);
  // The result is not passed on: after a syntax error the caller still gets the script with the
  // directives read up to that point.
  lkr_parse(script);
  sc.p = sc.end = nullptr;  // the text goes away with this frame
  return script;
}

// ---- listing -------------------------------------------------------------------

const char *lkr_describe(const LinkerScript *script) {
  std::string out = "LINKER COMMAND FILE:\n";
  appendf(out, "Source: %s\n", script->source ? script->source : "");

  out += "All Search Paths:";
  for (uint32_t i = 0; i < vec_size(script->cmds_paths); ++i)
    appendf(out, "\n    \"%s\"", static_cast<const char *>(vec_elementAt(script->cmds_paths, i)));
  if (vec_size(script->cmds_paths) == 0) out += " None";

  out += "\nFiles: ";
  for (uint32_t i = 0; i < vec_size(script->cmds_files); ++i) {
    auto *f = static_cast<const LkrFile *>(vec_elementAt(script->cmds_files, i));
    appendf(out, "\n  \"%s\" search in", f->name);
    // No LIBPATH came before this file in the script.
    if (vec_size(f->paths) == 0) out += " default";
    for (uint32_t j = 0; j < vec_size(f->paths); ++j)
      appendf(out, "\n      \"%s\"", static_cast<const char *>(vec_elementAt(f->paths, j)));
  }
  if (vec_size(script->cmds_files) == 0) out += " None";

  out += "\nRAM Regions:";
  describeRegions(out, script->ramRegions);
  out += "\nROM Regions:";
  describeRegions(out, script->romRegions);

  out += "\nSections:";
  for (uint32_t i = 0; i < vec_size(script->sections); ++i) {
    auto *s = static_cast<const LkrSection *>(vec_elementAt(script->sections, i));
    appendf(out, "\n    %s -> %s %s", s->name, s->region->name, lkr_typeName(s->region->type));
  }
  if (vec_size(script->sections) == 0) out += " None";

  out += "\nStack: ";
  if (!script->stack) {
    out += "None\n";
  } else {
    const LkrRegion *r = script->stack->region;
    // The region is null both when STACK named none and when the named one was unknown.
    std::string where = r ? std::string(r->name) + " " + lkr_typeName(r->type) : "default";
    appendf(out, "size(0x%llX) -> %s\n", static_cast<unsigned long long>(script->stack->size),
            where.c_str());
  }
  return cache_string(out.c_str());
}

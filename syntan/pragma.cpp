// The pragma handler (see pragma.h).
#include "syntan/pragma.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/alert.h"
#include "c/common/cmode.h"
#include "syntan/context.h"
#include "syntan/decl.h"
#include "syntan/icwriter.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"
#include "syntan/types.h"

namespace syn {

namespace {

// The words of a pragma line and a read position.
struct Words {
  // peek and take hand out pointers into this vector, or null when the words have run out, so it
  // must not be changed while one is in use.
  std::vector<std::string> w;
  size_t pos = 0;
  bool more() const { return pos < w.size(); }
  const std::string *peek() const { return more() ? &w[pos] : nullptr; }
  const std::string *take() { return more() ? &w[pos++] : nullptr; }
};

// Runs of delimiters produce no empty words: "a,, b" gives a and b. A newline separates whatever
// the delimiters are, so no word contains one.
Words split(const std::string &text, const char *delims) {
  Words out;
  std::string cur;
  for (char c : text) {
    if (std::strchr(delims, c) || c == '\n') {
      if (!cur.empty()) out.w.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.w.push_back(cur);
  return out;
}

// A word that can stand in a record: no brackets, quotes, backslashes or
// control characters, which could end the record or begin another.
bool safeWord(const std::string &w) {
  // The bytes are read unsigned so that those above 0x7f are not taken for control characters.
  for (unsigned char c : w)
    if (c < 0x20 || c == 0x7f || c == '[' || c == ']' || c == '"' || c == '\\') return false;
  return true;
}

// The entire word must be a number in C notation: "0x10" is 16, "010" is 8, and "12k" or an
// overflowing value is refused. A null or empty word is also refused, so the result of peek or
// take can be passed directly. On failure v may have been changed.
bool number(const std::string *w, long &v) {
  if (!w || w->empty()) return false;
  errno = 0;
  char *end = nullptr;
  v = std::strtol(w->c_str(), &end, 0);
  return errno == 0 && *end == '\0';
}

// A pragma record with its text checked; false when refused.
bool record(Syn &s, FILE *f, const std::string &text) {
  if (!safeWord(text)) {
    msg(2290, text.c_str());
    return false;
  }
  if (f) ic_pragma(s, f, text);
  return true;
}

// The numbers of a "warning" subcommand, in turn until one is not a number.
std::vector<uint32_t> messageNumbers(const std::string &list) {
  std::vector<uint32_t> out;
  Words w = split(list, " ,\t\r");
  for (const std::string &x : w.w) {
    long v;
    // The first word that is not a positive number ends the list, whereas an unknown message
    // number below is reported and skipped and the reading goes on.
    if (!number(&x, v) || v <= 0) break;
    if (!msg_numberKnown(static_cast<uint32_t>(v))) {
      msg(1409);
      continue;
    }
    out.push_back(static_cast<uint32_t>(v));
  }
  return out;
}

// Each subcommand acts in two places: msg_override changes the messages of this program, and a
// record carries the same request into the intermediate code.
void warningPragma(Syn &s, const std::string &rest) {
  // "warning" <subcommand> <rest of the line>
  size_t b = rest.find_first_not_of(" \t");
  if (b == std::string::npos) {
    msg(1377);
    return;
  }
  // The subcommand also ends at a comma. The one delimiter behind it is dropped, and the remainder
  // is the list exactly as written.
  size_t e = rest.find_first_of(" \t,", b);
  std::string sub = rest.substr(b, e == std::string::npos ? std::string::npos : e - b);
  for (char &c : sub) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string list = e == std::string::npos ? std::string() : rest.substr(e + 1);
  FILE *f = s.ic.code;
  if (sub == "push") {
    msg_override(0, 5);
    record(s, f, "k");
  } else if (sub == "pop") {
    msg_override(0, 6);
    record(s, f, "o");
  } else if (sub == "disable") {
    std::vector<uint32_t> n = messageNumbers(list);
    if (n.empty()) {
      msg(1412);
      return;
    }
    // The record holds the list as written, not the parsed numbers. It comes first: when its text
    // is refused, no override is made either, and the two stay in step.
    if (record(s, f, "n " + list))
      for (uint32_t x : n) msg_override(x, 1);
  } else if (sub == "enable") {
    std::vector<uint32_t> n = messageNumbers(list);
    // Unlike "disable", an empty result is no error here: it selects the form without numbers.
    if (n.empty()) {
      msg_override(0, 8);
      record(s, f, "y");
    } else if (record(s, f, "y " + list)) {
      for (uint32_t x : n) msg_override(x, 0);
    }
  } else if (sub == "error" || sub == "warning") {
    std::vector<uint32_t> n = messageNumbers(list);
    // With no usable number nothing is changed or recorded, and there is no message of its own for
    // this case.
    if (n.empty()) return;
    if (record(s, f, (sub == "error" ? "e " : "g ") + list))
      for (uint32_t x : n) msg_override(x, sub == "error" ? 3 : 2);
  } else {
    msg(335, sub.c_str());
  }
}

// "regsused", "callname", "callsizes": a function and words.
void functionWords(Syn &s, Words &w, const char *name, const char *prefix, const char *sep) {
  const std::string *fn = w.take();
  if (!fn) {
    msg(1377, name);
    return;
  }
  ParserSymbol *p = symLookupName(s, fn->c_str());
  if (!isftn(p->sy_type)) {
    msg(254, "function", fn->c_str());
    w.pos = w.w.size();
    return;
  }
  // The symbol's own declaration goes out first, unless that has been done, so that the record
  // refers to a function already described.
  if (!(p->sy_flags & SY_WRITTEN)) ic_var(s, p, s.ic.out);
  // The name gets a leading underscore. With prefix u and a comma as separator, function f and
  // words a and b give "u _f a,b".
  std::string text = std::string(prefix) + " _" + *fn + " ";
  bool first = true;
  while (const std::string *a = w.take()) {
    const std::string piece = (first ? "" : sep) + *a;
    // The list ends before a word that would bring the record to 254 characters or more.
    if (text.size() + piece.size() >= 254) break;
    text += piece;
    first = false;
  }
  record(s, s.ic.code, text);
}

enum : uint32_t {
  M_LEX_PRAGMA = 2380,
  M_SECTION_NAME = 2381,
  M_SECTION_SYNTAX = 2382,
  M_ROM_ACCESS = 2383,
  M_INTERRUPT_SYNTAX = 2384,
  M_NOSAVE = 2385,
  M_LIBNUM_CONFLICT = 2386,
  M_TZL_CONFLICT = 2387,
};

// Lengths are compared first, so the loop can index both strings alike. The casts are needed
// because tolower is undefined for negative char values.
bool equalNoCase(const std::string &a, const char *b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool startsWith(const std::string &a, const char *prefix) { return a.compare(0, std::strlen(prefix), prefix) == 0; }

// A symbol already declared gets the marks at once.
void applyNow(Syn &s, const std::string &name) {
  ParserSymbol *p = symFindName(s, name.c_str());
  if (!p || p->sy_sclass == SC_NONE) return;
  pragma_applyMarks(s, p->sy_name, p->sy_type);
  pragma_applyAddress(s, p);
}

// "fastcall16", "ioport", "interrupt_handler", "abs_address",
// "end_abs_address": each takes the rest of the line.  True when handled.
bool fastcallFamily(Syn &s, const std::string &name, const std::string &rest) {
  const bool fc = equalNoCase(name, "fastcall16"), io = equalNoCase(name, "ioport"),
             ih = equalNoCase(name, "interrupt_handler");
  // Accepted without any effect, so that the names are not reported as unknown.
  if (equalNoCase(name, "abs_address") || equalNoCase(name, "end_abs_address")) return true;
  if (!fc && !io && !ih) return false;
  // Only the handler form separates at colons and semicolons: "isr : 8" gives the words isr and 8.
  Words w = split(rest, ih ? " ,\t\r():;" : " ,\t\r()");
  const std::string *fn = w.take();
  if (!fn) return true;
  PragmaFunc &m = s.prag.funcs[*fn];
  long v = 0;
  if (fc) {
    m.fastcall16 = true;
  } else if (io) {
    m.ioport = true;
    if (number(w.peek(), v)) m.value = v;
  } else {
    m.handler = true;
    if (number(w.peek(), v)) m.value = v;
  }
  // An ioport mark is not put on a symbol that is already declared; it is only stored in the
  // table.
  if (!io) applyNow(s, *fn);
  return true;
}

// ---- the older 18-series dialect ----------------------------------------------
struct DialectToken {
  // Dotted is a word that begins with a point, such as ".tmpdata". End closes each token list.
  enum Kind { End, Dotted, Word, LParen, RParen, Equals, Quote, Comma } kind;
  std::string text;
};

std::vector<DialectToken> dialectTokens(const std::string &text) {
  std::vector<DialectToken> out;
  size_t i = 0;
  auto wordChar = [](unsigned char c) { return std::isalnum(c) || c == '_'; };
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (std::strchr("()=,\"", c)) {
      DialectToken::Kind k = c == '(' ? DialectToken::LParen
                             : c == ')' ? DialectToken::RParen
                             : c == '=' ? DialectToken::Equals
                             : c == ',' ? DialectToken::Comma
                                        : DialectToken::Quote;
      out.push_back({k, std::string(1, static_cast<char>(c))});
      ++i;
    } else {
      size_t b = i;
      if (c == '.') ++i;
      while (i < text.size() && wordChar(static_cast<unsigned char>(text[i]))) ++i;
      // A character that is neither part of a word nor a delimiter is kept as the last one of the
      // word: "ab-cd" becomes "ab-" and "cd". validIdent and number then refuse the first of
      // these.
      if (i < text.size() && !std::strchr(" \t\r\n()=,\"", text[i])) {
        msg(M_LEX_PRAGMA);
        ++i;  // the offending character ends the word
      } else if (i == b) {
        ++i;
      }
      out.push_back({text[b] == '.' ? DialectToken::Dotted : DialectToken::Word, text.substr(b, i - b)});
    }
  }
  // The closing End lets the parsers read t[i] without a bounds check, provided that they never
  // step past it.
  out.push_back({DialectToken::End, ""});
  return out;
}

bool validIdent(const std::string &w) {
  // A letter or underscore must come first, so a dotted name fails; callers that allow a point
  // remove it before asking.
  if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_')) return false;
  for (unsigned char c : w)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

// "code", "romdata", "udata", "idata" [attributes] [name] [= address].
void sectionPragma(Syn &s, const std::string &kind, const std::string &rest) {
  std::vector<DialectToken> t = dialectTokens(rest);
  const bool rom = kind == "code" || kind == "romdata";
  int overlay = 0, access = 0;
  size_t i = 0;
  // Attributes may come in either order and be repeated. As they are used up here, no section can
  // be named "overlay" or "access".
  while (t[i].kind == DialectToken::Word && (t[i].text == "overlay" || t[i].text == "access")) {
    if (t[i].text == "overlay") overlay = 1;
    else if (rom) msg(M_ROM_ACCESS);
    else access = 1;
    ++i;
  }
  std::string name, addr;
  if (t[i].kind == DialectToken::Word || t[i].kind == DialectToken::Dotted) {
    // A dotted name or one with a stray character reaches this point and gets the message about
    // names, not the one about syntax.
    if (!validIdent(t[i].text)) {
      msg(M_SECTION_NAME, rest.c_str());
      return;
    }
    name = t[i++].text;
  }
  if (t[i].kind == DialectToken::Equals) {
    ++i;
    long v = 0;
    // A sign is not a word character, so "= -5" yields the word "-", which is no number, and ends
    // in the syntax message.
    if (t[i].kind != DialectToken::Word || !number(&t[i].text, v)) {
      msg(M_SECTION_SYNTAX);
      return;
    }
    addr = " @ " + std::to_string(v);
    ++i;
  }
  if (t[i].kind != DialectToken::End) {
    msg(M_SECTION_SYNTAX);
    return;
  }
  const char letter = kind == "code" ? 'c' : kind == "romdata" ? 'r' : kind == "udata" ? 'u' : 'i';
  // The record follows a line marker that names the file.
  s.ic.frontTracker.file = nullptr;
  ic_line(s, s.lex.file, s.lex.line, s.ic.out);
  char head[64];
  // For "udata access tab = 0x100" the record is "S u 0 1 tab @ 256": letter, overlay flag, access
  // flag, name and decimal address. Without a name or an address that part is left empty.
  std::snprintf(head, sizeof head, "S %c %d %d ", letter, overlay, access);
  record(s, s.ic.out, head + name + addr);
}

// Tells whether an item may stand in a nosave list. The common names fit both priorities, three
// more only the low one, and the section names count only when written as section("...").
bool validNosave(const std::string &w, bool section, bool high) {
  static const char *const common[] = {"FSR0", "TBLPTR", "TBLPTRU", "TABLAT", "PCLATH", "PCLATU", "PROD"};
  for (const char *c : common)
    if (w == c) return true;
  if (!high && (w == "WREG" || w == "BSR" || w == "STATUS")) return true;
  return section && (w == ".tmpdata" || w == "MATH_DATA");
}

// "interrupt" / "interruptlow" function [tmpsection] [save = list] [nosave = list].
void interruptPragma(Syn &s, bool high, const std::string &rest) {
  std::vector<DialectToken> t = dialectTokens(rest);
  size_t i = 0;
  std::string fn;
  // A missing function name is reported but does not stop the parse; the record is then written
  // with an empty name and no marks are stored.
  if (t[i].kind == DialectToken::Word) fn = t[i++].text;
  else msg(M_INTERRUPT_SYNTAX);
  std::string tmp;
  std::vector<std::string> lists[4];  // save ids, save sections, nosave ids, nosave sections
  // Set by the first list. From then on a plain word can no longer be the temporary section and is
  // a syntax error.
  bool started = false;
  while (t[i].kind != DialectToken::End) {
    const DialectToken &k = t[i];
    if ((k.kind == DialectToken::Word || k.kind == DialectToken::Dotted) && (k.text == "save" || k.text == "nosave")) {
      const bool nosave = k.text == "nosave";
      started = true;
      ++i;
      if (t[i].kind != DialectToken::Equals) {
        msg(M_INTERRUPT_SYNTAX);
        return;
      }
      ++i;
      // One turn for each item, going on as long as a comma follows. After the last item the outer
      // loop looks for another list.
      for (;;) {
        bool isSection = false;
        std::string item;
        if (t[i].kind == DialectToken::Word && t[i].text == "section") {
          // The order of the tests keeps the look-ahead within the tokens: if t[i + 1] is End, the
          // first test already succeeds and t[i + 2] is not read.
          if (t[i + 1].kind != DialectToken::LParen || t[i + 2].kind != DialectToken::Quote) {
            msg(M_INTERRUPT_SYNTAX);
            return;
          }
          i += 3;
          if (t[i].kind != DialectToken::Word && t[i].kind != DialectToken::Dotted) {
            msg(M_INTERRUPT_SYNTAX);
            return;
          }
          item = t[i++].text;
          if (t[i].kind != DialectToken::Quote || t[i + 1].kind != DialectToken::RParen) {
            msg(M_INTERRUPT_SYNTAX);
            return;
          }
          i += 2;
          // One leading point is permitted in a section name. It is dropped for this check and in
          // the stored list, but validNosave below sees the name with it.
          const std::string bare = item[0] == '.' ? item.substr(1) : item;
          if (!validIdent(bare)) {
            msg(M_INTERRUPT_SYNTAX);
            return;
          }
          isSection = true;
        } else if (t[i].kind == DialectToken::Word && validIdent(t[i].text) && t[i].text != "access" &&
                   t[i].text != "overlay") {
          item = t[i++].text;
        } else {
          msg(M_INTERRUPT_SYNTAX);
          return;
        }
        // Only a message: the item is recorded all the same.
        if (nosave && !validNosave(item, isSection, high)) msg(M_NOSAVE);
        // The index adds 2 for nosave and 1 for a section, so a nosave section goes to list 3.
        lists[(nosave ? 2 : 0) + (isSection ? 1 : 0)].push_back(isSection && item[0] == '.' ? item.substr(1) : item);
        if (t[i].kind != DialectToken::Comma) break;
        ++i;
      }
    } else if ((k.kind == DialectToken::Word || k.kind == DialectToken::Dotted) && !started && tmp.empty() &&
               k.text != "access" && k.text != "overlay") {
      tmp = k.text;
      ++i;
    } else {
      msg(M_INTERRUPT_SYNTAX);
      return;
    }
  }
  // Commas go only between items, so an empty list gives empty text and its parentheses remain as
  // a placeholder in the record.
  auto join = [](const std::vector<std::string> &v) {
    std::string out;
    for (size_t j = 0; j < v.size(); ++j) out += (j ? "," : "") + v[j];
    return out;
  };
  char head[16];
  std::snprintf(head, sizeof head, "I %d ", high ? 1 : 0);
  // The number of groups is fixed, so a reader can go by position. For isr with save = PROD,
  // section(".tmpdata") at high priority the text is "I 1 isr () (PROD) (tmpdata) () ()".
  record(s, s.ic.code,
         head + fn + " (" + tmp + ") (" + join(lists[0]) + ") (" + join(lists[1]) + ") (" + join(lists[2]) + ") (" +
             join(lists[3]) + ")");
  if (fn.empty()) return;
  // The record alone does not change the declaration; these marks supply the qualifiers, at once
  // if the function is declared already.
  PragmaFunc &m = s.prag.funcs[fn];
  m.int18 = true;
  if (!high) m.lowPriority = true;
  applyNow(s, fn);
}

// The older dialect's pragmas; true when the name was one of them.
bool olderDialect(Syn &s, const std::string &name, const std::string &rest) {
  if (name == "varlocate" || name == "tmpdata") {
    if (s.prag.ignoredLine != s.lex.line) msg(1403, name.c_str());
    s.prag.ignoredLine = s.lex.line;
    return true;
  }
  if (name == "code" || name == "romdata" || name == "udata" || name == "idata") {
    sectionPragma(s, name, rest);
    return true;
  }
  if (name == "interrupt" || name == "interruptlow") {
    interruptPragma(s, name == "interrupt", rest);
    return true;
  }
  return false;
}

// The IAR dialect's pragmas; true when the name was one of them.
bool iarDialect(Syn &s, const std::string &name, const std::string &rest) {
  if (name == "__printf_args") {
    s.prag.iarPrintfArgs = true;
    return true;
  }
  // The name does not end at an equals sign, so "inline=forced" arrives as one word. Every form
  // sets the flag; anything beyond the bare word is also reported.
  if (startsWith(name, "inline")) {
    s.prag.iarInline = true;
    if (name != "inline" || rest.find_first_not_of(" \t\r") != std::string::npos) msg(1438, "inline");
    return true;
  }
  if (name == "message") {
    size_t a = rest.find('"');
    // A missing first quote is passed on as npos, so the one test below covers both quotes.
    size_t b = a == std::string::npos ? a : rest.find('"', a + 1);
    if (b == std::string::npos) msg(1378);
    else msg(1439, rest.substr(a + 1, b - a - 1).c_str());
    return true;
  }
  static const char *const ignored[] = {
      "object_attribute", "location",    "data_alignment", "pack",         "segment",       "section",
      "bitfields",        "optimize",    "language",       "required",     "rtmodel",       "__scanf_args",
      "swi_number",       "type_attribute", "weak",        "diag_default", "diag_error",    "diag_remark",
      "diag_suppress",    "diag_warning", "include_alias"};
  for (const char *w : ignored)
    if (startsWith(name, w)) {
      msg(1403, w);
      return true;
    }
  return false;
}

// "tzl", "libnum" and "mintzl_subsets" together: each conflict once.
void noteIncompatible(Syn &s, const std::string &n) {
  if (n == "tzl") s.prag.seenTzl = true;
  else if (n == "libnum") s.prag.seenLibnum = true;
  else s.prag.seenMintzl = true;
  // A conflict needs "mintzl_subsets", but the order does not matter: the flags remember what came
  // earlier on any line.
  if (!s.prag.seenMintzl) return;
  if (s.prag.seenLibnum) {
    msg(M_LIBNUM_CONFLICT);
    // Cleared after the message, so the conflict is reported again only after another "libnum".
    s.prag.seenLibnum = false;
  }
  if (s.prag.seenTzl) {
    msg(M_TZL_CONFLICT);
    s.prag.seenTzl = false;
  }
}

// Adds a qualifier on the level of a type, a function type going behind a
// link first.  A name missing from the qualifier table adds nothing.
void addMarkQual(Syn &s, ParserType &t, const char *qualName, bool functionsOnly) {
  // Both refusals come before the type is touched, so a mark that does not apply leaves it without
  // a new link level.
  if (functionsOnly && !isftn(t)) return;
  const uint64_t bit = qual_lookup(s, qualName);
  if (!bit) return;
  if (t.ty_modif == MFUNC) t = decl_wrapLink(s, t);
  t.ty_qualif |= bit;
}

}  // namespace

void pragma_applyMarks(Syn &s, const char *name, ParserType &t) {
  // The null test must come before the search, which makes a string from the name.
  if (s.prag.funcs.empty() || !name) return;
  auto it = s.prag.funcs.find(name);
  if (it == s.prag.funcs.end()) return;
  const PragmaFunc &m = it->second;
  if (m.fastcall16) addMarkQual(s, t, "__fastcall16", true);
  if (m.handler) addMarkQual(s, t, "interrupt", true);
  if (m.ioport) addMarkQual(s, t, "__ioport", false);
  if (m.inl) pragma_markInline(s, t);
  // Gives the same "interrupt" qualifier as a handler mark. Setting a bit twice changes nothing,
  // so the marks may overlap and this function may run again on the same type.
  if (m.int18) {
    addMarkQual(s, t, "interrupt", true);
    if (m.lowPriority) addMarkQual(s, t, "low_priority", true);
  }
}

void pragma_applyAddress(Syn &s, ParserSymbol *sym) {
  if (s.prag.funcs.empty() || !sym || !sym->sy_name) return;
  auto it = s.prag.funcs.find(sym->sy_name);
  if (it == s.prag.funcs.end()) return;
  const PragmaFunc &m = it->second;
  // An ioport mark places any symbol, a handler mark only a function. With "interrupt_handler isr
  // : 8" the symbol gets address 8 and the flag SY_ABSOLUTE; a value of 0 leaves it alone.
  if ((m.ioport || (m.handler && isftn(sym->sy_type))) && m.value) {
    sym->sy_address = static_cast<uint32_t>(m.value);
    sym->sy_flags |= SY_ABSOLUTE;
  }
}

void pragma_markInline(Syn &s, ParserType &t) { addMarkQual(s, t, "inline", true); }

void pragma_handle(Syn &s, const std::string &text) {
  // The first word ends at a blank, comma, tab, parenthesis or colon.
  size_t b = text.find_first_not_of(" \t\r");
  if (b == std::string::npos) return;
  size_t e = text.find_first_of(" ,\t\r():", b);
  const std::string name = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
  // Still begins with the delimiter that ended the name; the functions that receive it skip that
  // themselves.
  const std::string rest = e == std::string::npos ? std::string() : text.substr(e);
  if (name == "warning") {
    warningPragma(s, rest);
    return;
  }
  // These names are known only when the qualifier table has "__fastcall16". Otherwise they go on
  // to the chain below like any other name.
  if (qual_lookup(s, "__fastcall16") && fastcallFamily(s, name, rest)) return;
  if (name == "config" && (!s.opt.legacyConfig || config_available(s))) {
    // The whole rest of the line is the settings.
    size_t at = rest.find_first_not_of(" \t\r");
    if (at == std::string::npos) msg(1361);
    else config_pragma(s, rest.substr(at));
    return;
  }
  Words w = split(rest, " ,\t\r()");
  std::string current = name;
  FILE *code = s.ic.code, *front = s.ic.out;
  bool first = true;  // the dialects' pragmas take the whole line
  for (;;) {
    long v = 0;
    const std::string &n = current;
    // In the IAR mode "pack" has to fall through to iarDialect, which has it among the ignored
    // names; the same goes for "inline" further down.
    if (n == "pack" && !(s.opt.cmodeBits & CMODE_IAR)) {
      if (number(w.peek(), v)) w.take(), record(s, code, "p " + std::to_string(v));
      else msg(212);
    } else if (n == "return_offset") {
      if (number(w.peek(), v)) w.take(), record(s, code, "r " + std::to_string(v));
      else msg(213);
    } else if (n == "interrupt_level") {
      bool any = false;
      // Takes numbers as long as they follow, one record for each. The first character may be read
      // because split never yields an empty word.
      while (w.more() && std::isdigit(static_cast<unsigned char>((*w.peek())[0]))) {
        if (!number(w.take(), v)) break;
        // Only reported; the level is still recorded.
        if (v >= 8) msg(332);
        record(s, code, "l " + std::to_string(v));
        any = true;
      }
      if (!any) msg(214);
    } else if (n == "regarg" || n == "noregarg") {
      s.regargs = n == "regarg";
    } else if (n == "jis" || n == "nojis") {
      s.lex.jis = n == "jis";
    } else if (n == "strings") {
      if (const std::string *q = w.take()) {
        if (uint64_t bits = qual_lookup(s, q->c_str())) s.stringQuals |= bits;
        else msg(333, q->c_str());
      } else {
        s.stringQuals = 0;
      }
    } else if (n == "regsused") {
      functionWords(s, w, "regsused", "u", ",");
    } else if (n == "callname") {
      functionWords(s, w, "callname", "c", " ");
    } else if (n == "callsizes") {
      functionWords(s, w, "callsizes", "a", " ");
    } else if (n == "varregs") {
      std::string t = "v ";
      for (size_t i = 0; w.more(); ++i) t += (i ? "," : "") + *w.take();
      if (t == "v ") t = "v ,";
      record(s, code, t);
    } else if (n == "switch") {
      if (const std::string *k = w.take()) record(s, code, "w " + *k);
      else msg(215);
    } else if (n == "text") {
      if (const std::string *k = w.take()) record(s, front, "s text=" + *k);
      else msg(216);
    } else if (n == "psect") {
      if (const std::string *k = w.take()) record(s, code, "s " + *k);
      else msg(216);
    } else if (n == "addrqual") {
      if (const std::string *k = w.take()) {
        std::string low = *k;
        for (char &c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // An unknown word is reported, yet the record is written, with the case as given.
        if (low != "ignore" && low != "request" && low != "require" && low != "reject") msg(1378);
        record(s, front, "addrqual " + *k);
      } else {
        msg(1377);
      }
    } else if (n == "stack_size") {
      if (const std::string *k = w.take()) record(s, front, "b " + *k);
      else msg(217);
    } else if (n == "kv") {
      if (!w.more()) {
        msg(1378);
      } else {
        std::string t = "z";
        while (w.more()) t += " " + *w.take();
        record(s, front, t);
      }
    } else if (n == "intrinsic") {
      if (const std::string *k = w.take()) symLookupName(s, k->c_str())->sy_flags |= SY_OWNNAME;
      else msg(1434);
    } else if (n == "inline" && !(s.opt.cmodeBits & CMODE_IAR)) {
      if (const std::string *fn = w.take()) {
        // Stored under the name first, then applied if the symbol is declared; a later declaration
        // finds the mark in the table.
        s.prag.funcs[*fn].inl = true;
        applyNow(s, *fn);
      } else {
        msg(218);
      }
    } else if (n == "printf_check") {
      if (const std::string *k = w.take()) {
        ParserSymbol *p = symLookupName(s, k->c_str());
        p->sy_flags |= SY_PFCHECK;
        if (const std::string *q = w.peek()) {
          if (uint64_t bits = qual_lookup(s, q->c_str())) {
            p->sy_pfquals |= bits;
            w.take();
          }
        }
      } else {
        msg(219);
      }
    } else if (n == "tzl") {
      // Noted before the argument is checked, so the conflict is found even when the argument is
      // missing or wrong.
      noteIncompatible(s, n);
      const std::string *k = w.take();
      if (!k) msg(1377);
      else if (*k == "on" || *k == "off") s.opt.wholeProgram = *k == "on";
      else msg(1378);
    } else if (n == "dump") {
      // The two initializers run in order, so a is the first word and c the second.
      const std::string *a = w.take(), *c = w.take();
      if (!a || !c) msg(1377);
      else record(s, code, "d " + *a + " " + *c);
    } else if (n == "libnum" || n == "mintzl_subsets") {
      noteIncompatible(s, n);
      if (!number(w.peek(), v)) {
        msg(1377);
      } else {
        w.take();
        if (v < 0) {
          msg(1378);
        } else {
          record(s, code, n + " " + std::to_string(v));
          // Zero turns the whole-program mode on and any positive number turns it off.
          if (n == "mintzl_subsets") s.opt.wholeProgram = v == 0;
        }
      }
    } else if (first && (s.opt.cmodeBits & (CMODE_ULM | CMODE_ULME))) {
      // Reached only for the first name on the line, because the dialect parsers get the uncut
      // text in rest and not the words. The common names above have precedence over the dialect's.
      if (!olderDialect(s, n, rest)) msg(335, n.c_str());
      return;
    } else if (first && (s.opt.cmodeBits & CMODE_IAR)) {
      if (!iarDialect(s, n, rest)) msg(335, n.c_str());
      return;
    } else {
      msg(335, n.c_str());
      return;
    }
    first = false;
    const std::string *next = w.take();
    if (!next) return;
    current = *next;
  }
}

}  // namespace syn

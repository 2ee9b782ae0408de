// Macros and repetition.
#include "asm/macro.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "asm/input.h"
#include "asm/lexer.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

constexpr bool isAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isLetter(int c) { return isAsciiLetter(c) || c == '_' || c == '?' || c == '$'; }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool isNameChar(int c) { return isLetter(c) || isDigit(c) || c == '@'; }
constexpr bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\b'; }

std::string trim(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && isBlank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && isBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

int skipBlanks(AsmContext &ctx) {
  int c = input_char(ctx);
  while (isBlank(c)) c = input_char(ctx);
  return c;
}

constexpr CharSet kNameChars = char_set([](int c) { return isNameChar(c); });

// The name that starts with `first`, into `name` (its storage is reused).
void readName(AsmContext &ctx, int first, std::string &name) {
  std::string_view read = input_word(ctx, first, name, kNameChars);
  if (read.data() != name.data()) name.assign(read);
}

// A character that a body takes as it stands whatever the nesting: none
// that starts a name, a number, a string, a comment or a parameter use.
constexpr bool isBodyText(int c) {
  return c > 0 && !isLetter(c) && !isDigit(c) && c != '"' && c != '&' && c != '@' && c != ';';
}
constexpr CharSet kBodyText = char_set([](int c) { return isBodyText(c); });
constexpr CharSet kHexDigits = char_set([](int c) { return isHexDigit(c); });
constexpr CharSet kLetters = char_set([](int c) { return isLetter(c); });

// The malformed parameter list of a macro header: the message, and the
// rest of the line is dropped.
void parseAbort(AsmContext &ctx) {
  msg(2140);
  skip_to_eol(ctx);
}

// A header's parameter and LOCAL names with their substitution numbers: a
// header has a handful, so a search is a short walk that compares lengths
// first; a long list is also hashed, so that no header makes the body's
// reading quadratic.  The list is the context's, emptied for each header,
// so its room is made once in a run.
class Names {
 public:
  explicit Names(std::vector<std::pair<std::string, unsigned>> &list) : list_(list) { list_.clear(); }
  // The number of the name, or 0 when it is not one.
  unsigned find(std::string_view name) const {
    if (list_.empty()) return 0;
    if (!map_.empty()) return findHashed(name);
    for (const auto &[n, number] : list_)
      if (n.size() == name.size() && n == name) return number;
    return 0;
  }
  bool empty() const { return list_.empty(); }
  // Enters a name that find does not know yet.
  void add(const std::string &name, unsigned number) {
    list_.emplace_back(name, number);
    if (!map_.empty()) map_.emplace(name, number);
    else if (list_.size() > kShortList) map_.insert(list_.begin(), list_.end());
  }

 private:
  static constexpr size_t kShortList = 16;
  // Out of line, so that the short walk above is inlined where a body's
  // words are looked up.
  [[gnu::noinline]] unsigned findHashed(std::string_view name) const {
    auto it = map_.find(std::string(name));
    return it == map_.end() ? 0 : it->second;
  }
  std::vector<std::pair<std::string, unsigned>> &list_;
  std::unordered_map<std::string, unsigned> map_;
};

// LOCAL names: NAME tokens separated by commas up to the end of the line or
// a comment.
void readLocalNames(AsmContext &ctx, Names &names, MacroRecord *rec) {
  for (;;) {
    int c = skipBlanks(ctx);
    if (c <= 0) return;
    if (c == ';') {
      skip_to_eol(ctx);
      return;
    }
    if (!isLetter(c)) {
      msg(797);
      skip_to_eol(ctx);
      return;
    }
    std::string name;
    readName(ctx, c, name);
    if (names.find(name)) {
      msg(798);
    } else {
      ++rec->locals;
      names.add(name, 0x80 + rec->locals);
    }
    c = skipBlanks(ctx);
    if (c <= 0) return;
    if (c == ';') {
      skip_to_eol(ctx);
      return;
    }
    if (c != ',') {
      msg(797);
      skip_to_eol(ctx);
      return;
    }
  }
}

bool isMainKeyword(AsmContext &ctx, std::string_view w, int *token) {
  if (w.empty() || w[0] == '_') return false;
  const KeywordEntry *k = ctx.keywords.main.find(w);
  if (!k) return false;
  *token = k->token;
  return true;
}

bool isBodyStructure(int token) {
  return token == TK_MACRO || token == TK_REPT || token == TK_IRP || token == TK_IRPC || token == TK_ENDM ||
         token == TK_PSECT || token == TK_LOCAL;
}

// A parameter or LOCAL name's use in a body: the marker and its number.
void appendUse(std::string &body, unsigned number) {
  const char use[2] = {'\x7F', static_cast<char>(number)};
  body.append(use, 2);
}

void dropTrailingBlanks(std::string &s) {
  while (!s.empty() && isBlank(static_cast<unsigned char>(s.back()))) s.pop_back();
}

// The body text of a line of a file of plain characters from `c`, the
// character just taken, as far as it holds only names that shape nothing,
// numbers and other text: appended as the reading below appends them,
// parameter and LOCAL names as their numbers.  Returns the character to go
// on with, taken as that reading would leave it: 0 at the line's end, else
// the first that the reading below must see (a string, an "&" or "@", a
// comment); `c` itself when the line is not such a line.  A word that
// shapes the body ends the run too: it is taken as input_word takes it,
// with its token in `*structure` and its text in `*word`.
int readPlainBodyLine(AsmContext &ctx, const Names &names, std::string &body, int c, int *structure,
                      std::string_view *word) {
  const char *p = input_run(ctx);
  if (!p) return c;
  InputEntry &e = ctx.inputs.back();
  if (e.kind != IE_FILE || !e.plainText || p == e.text.data() || p[-1] != static_cast<char>(c)) return c;
  // The line ends with its only line end; no byte in it stops a run.
  // What goes into the body as it stands is appended in one piece, from
  // `kept` up to a parameter's use or the end of the run.
  const char *s = p - 1, *kept = s;
  for (;;) {
    unsigned char ch = static_cast<unsigned char>(*s);
    if (ch == '\n') {
      body.append(kept, static_cast<size_t>(s - kept));
      e.linePos = static_cast<size_t>(s - e.text.data()) + 1;
      ctx.eolTaken = true;
      return 0;
    }
    const char *t = s + 1;
    if (kLetters.take[ch]) {
      while (kNameChars.take[static_cast<unsigned char>(*t)]) ++t;
      std::string_view name(s, static_cast<size_t>(t - s));
      int token = 0;
      unsigned number = names.empty() ? 0 : names.find(name);
      bool keyword = number == 0 ? ctx.keywords.mayShapeBody(name) && isMainKeyword(ctx, name, &token)
                                 : isMainKeyword(ctx, name, &token);
      if (keyword && isBodyStructure(token)) {
        body.append(kept, static_cast<size_t>(s - kept));
        unsigned char end = static_cast<unsigned char>(*t);
        e.linePos = static_cast<size_t>(t - e.text.data()) + 1;
        ctx.eolTaken = end == '\n';
        ctx.ungot = end == '\n' ? 0 : end;
        *structure = token;
        *word = name;
        return c;
      }
      if (number != 0 && !keyword) {
        body.append(kept, static_cast<size_t>(s - kept));
        appendUse(body, number);
        kept = t;
      }
    } else if (isDigit(ch)) {
      while (kHexDigits.take[static_cast<unsigned char>(*t)]) ++t;
    } else if (ch == '"' || ch == '&' || ch == '@' || ch == ';') {
      break;
    } else {
      while (*t != '\n' && kBodyText.take[static_cast<unsigned char>(*t)]) ++t;
    }
    s = t;
  }
  body.append(kept, static_cast<size_t>(s - kept));
  e.linePos = static_cast<size_t>(s - e.text.data()) + 1;
  ctx.eolTaken = false;
  return static_cast<unsigned char>(*s);
}

// The body text, up to the matching ENDM, into `body` (emptied first).
void readMacroText(AsmContext &ctx, Names &names, MacroRecord *rec, uint32_t *highestPositional,
                   std::string &body) {
  body.clear();
  std::string word;
  int level = 1;
  for (;;) {
    bool psectLine = false;
    bool keepNewline = true;
    int c = input_char(ctx);
    if (c < 0) {
      msg(791);
      return;
    }
    while (c > 0) {
      int token = 0;
      std::string_view name;
      c = readPlainBodyLine(ctx, names, body, c, &token, &name);
      if (c == 0) break;
      if (token != 0 || isLetter(c)) {
        unsigned number = 0;
        bool keyword = token != 0;
        if (!keyword) {
          name = input_word(ctx, c, word, kNameChars);
          // A word that is no parameter or local name goes into the body
          // as it stands whatever it is, so only the words that shape the
          // body are looked up in the keyword table for it.
          number = names.empty() ? 0 : names.find(name);
          keyword = number == 0 ? ctx.keywords.mayShapeBody(name) && isMainKeyword(ctx, name, &token) &&
                                      isBodyStructure(token)
                                : isMainKeyword(ctx, name, &token);
        }
        if (keyword) {
          if (token == TK_MACRO || token == TK_REPT || token == TK_IRP || token == TK_IRPC) ++level;
          if (token == TK_ENDM && --level == 0) {
            dropTrailingBlanks(body);
            skip_to_eol(ctx);
            return;
          }
          if (token == TK_PSECT) psectLine = true;
          if (token == TK_LOCAL && !psectLine && level == 1) {
            dropTrailingBlanks(body);
            readLocalNames(ctx, names, rec);
            keepNewline = false;
            break;
          }
          body += name;
        } else {
          if (number != 0) {
            appendUse(body, number);
          } else {
            body += name;
          }
        }
        c = input_char(ctx);
        continue;
      }
      if (isDigit(c)) {
        body += static_cast<char>(c);
        c = input_readSet(ctx, body, kHexDigits);
        continue;
      }
      if (c == '"') {
        body += '"';
        int prev = 0;
        for (c = input_char(ctx); c > 0; c = input_char(ctx)) {
          body += static_cast<char>(c);
          if (c == '"' && prev != '\\') break;
          prev = c;
        }
        if (c > 0) c = input_char(ctx);
        continue;
      }
      if (level == 1 && c == '&') {
        c = input_char(ctx);
        if (c == '&') {
          body += '&';
          c = input_char(ctx);
        }
        continue;
      }
      if (level == 1 && c == '@') {
        int d = input_char(ctx);
        if (isDigit(d)) {
          uint32_t n = static_cast<uint32_t>(d - '0');
          appendUse(body, n + 1);
          if (n + 1 > *highestPositional) *highestPositional = n + 1;
          c = input_char(ctx);
          continue;
        }
        body += '@';
        c = d;
        continue;
      }
      if (c == ';') {
        int d = input_char(ctx);
        if (d == ';') {
          dropTrailingBlanks(body);
          skip_to_eol(ctx);
          c = 0;
          break;
        }
        body += ';';
        c = d;
        if (c > 0) {
          body += static_cast<char>(c);
          c = input_readToEol(ctx, body);
        }
        break;
      }
      body += static_cast<char>(c);
      c = input_readSet(ctx, body, kBodyText);
    }
    if (c < 0) {
      msg(791);
      return;
    }
    if (keepNewline) body += '\n';
  }
}

// The parameter names of a header: NAME separated by commas, ended by the
// end of the line, a comment or ")".  With `firstOnly` (IRP, IRPC) the
// comma after the first name ends the list.  False after a malformed list.
bool readParameterNames(AsmContext &ctx, Names &names, MacroRecord *rec, bool firstOnly) {
  for (;;) {
    int c = skipBlanks(ctx);
    if (c <= 0 || c == ')') return true;
    if (c == ';') {
      unget_char(ctx, c);
      return true;
    }
    if (!isLetter(c)) {
      parseAbort(ctx);
      return false;
    }
    std::string name;
    readName(ctx, c, name);
    if (!names.find(name)) names.add(name, ++rec->params);
    c = skipBlanks(ctx);
    if (c == ',') {
      if (firstOnly) return true;
      continue;
    }
    if (c <= 0 || c == ')') return true;
    if (c == ';') {
      unget_char(ctx, c);
      return true;
    }
    parseAbort(ctx);
    return false;
  }
}

void startRepetition(AsmContext &ctx, MacroRecord *rec) {
  if (ctx.frames.size() >= kMaxMacroDepth) msg_fatal(2141, kMaxMacroDepth);
  if (ctx.expansionLimit && ++ctx.expansions > ctx.expansionLimit) msg_fatal(2141, kMaxMacroDepth);
  MacroFrame frame;
  frame.record = rec;
  if (rec->kind == MK_IRP) frame.args.push_back(rec->items[static_cast<size_t>(rec->repetition)]);
  if (rec->kind == MK_IRPC) frame.args.push_back(std::string(1, rec->chars[static_cast<size_t>(rec->repetition)]));
  for (uint32_t i = 0; i < rec->locals; ++i) frame.labels.push_back(cache_sprintf("??%04u", ctx.localLabelCounter++));
  ctx.frames.push_back(std::move(frame));
  push_text(ctx, rec->body, true);
}

}  // namespace

MacroRecord *macro_new(AsmContext &ctx, uint32_t kind) {
  ctx.macroPool.emplace_back();
  MacroRecord *r = &ctx.macroPool.back();
  r->kind = kind;
  return r;
}

std::optional<std::string> read_macro_arg(AsmContext &ctx) {
  int c = skipBlanks(ctx);
  if (c <= 0) {
    unget_char(ctx, c);
    return std::nullopt;
  }
  if (c == ';') {
    skip_to_eol(ctx);
    unget_char(ctx, 0);
    return std::nullopt;
  }
  std::string arg;
  for (;;) {
    if (c <= 0) {
      unget_char(ctx, c);
      return arg;
    }
    if (c == ',') return arg;
    if (c == ';') {
      skip_to_eol(ctx);
      unget_char(ctx, 0);
      return arg;
    }
    if (c == '!') {
      c = input_char(ctx);
      if (c > 0) arg += static_cast<char>(c);
      c = input_char(ctx);
      continue;
    }
    if (c == '<') {
      int depth = 1;
      for (c = input_char(ctx); c > 0; c = input_char(ctx)) {
        if (c == '!') {
          c = input_char(ctx);
          if (c <= 0) break;
          arg += static_cast<char>(c);
          continue;
        }
        if (c == '<') ++depth;
        if (c == '>' && --depth == 0) break;
        arg += static_cast<char>(c);
      }
      if (c <= 0) {
        msg(793);
        unget_char(ctx, c);
        return arg;
      }
      c = input_char(ctx);
      continue;
    }
    arg += static_cast<char>(c);
    c = input_char(ctx);
  }
}

void macro_read_body(AsmContext &ctx, MacroRecord *rec) {
  Names names(ctx.macroNames);
  uint32_t positional = 0;
  rec->params = 0;
  rec->locals = 0;
  bool ok = true;
  if (rec->kind != MK_REPT) ok = readParameterNames(ctx, names, rec, rec->kind != MK_MACRO);
  if (ok && rec->kind == MK_IRPC) {
    std::optional<std::string> s = read_macro_arg(ctx);
    rec->chars = s ? trim(*s) : std::string();
  } else if (ok && rec->kind == MK_IRP) {
    rec->items.clear();
    while (std::optional<std::string> item = read_macro_arg(ctx)) {
      std::string t = trim(*item);
      if (!t.empty() && t[0] == ';') continue;
      rec->items.push_back(t);
    }
  }
  rec->repetition = 0;
  skip_to_eol(ctx);
  std::string &body = ctx.macroBody;
  readMacroText(ctx, names, rec, &positional, body);
  if (positional > rec->params) rec->params = positional;
  if (rec->hasBody && rec->body != body && rec->symbol) msg(1260, rec->symbol->s_name);
  rec->body = ctx.macroText.keep(body);
  rec->hasBody = true;
  push_token(ctx, TK_EOL);
}

void macro_expand(AsmContext &ctx, MacroRecord *rec) {
  if (rec == nullptr) return;
  ctx.currentMacro = rec;
  if (rec->kind == MK_MACRO) {
    std::vector<std::string> args;
    for (uint32_t i = 0; i < rec->params; ++i) {
      std::optional<std::string> a = read_macro_arg(ctx);
      args.push_back(a ? *a : std::string());
    }
    skip_to_eol(ctx);
    startRepetition(ctx, rec);
    ctx.frames.back().args = std::move(args);
    return;
  }
  startRepetition(ctx, rec);
}

void macro_substitute(AsmContext &ctx, unsigned char b) {
  unsigned n = b & 0x7F;
  if (n == 0 || ctx.frames.empty()) return;
  const MacroFrame &f = ctx.frames.back();
  const std::vector<std::string> &from = (b & 0x80) ? f.labels : f.args;
  if (n > from.size()) return;
  push_text(ctx, from[n - 1], false);
}

void macro_end(AsmContext &ctx) {
  if (ctx.frames.empty()) return;
  MacroRecord *rec = ctx.frames.back().record;
  ctx.frames.pop_back();
  ctx.currentMacro = ctx.frames.empty() ? nullptr : ctx.frames.back().record;
  switch (rec->kind) {
    case MK_IRP:
      if (static_cast<size_t>(++rec->repetition) < rec->items.size()) startRepetition(ctx, rec);
      break;
    case MK_IRPC:
      if (static_cast<size_t>(++rec->repetition) < rec->chars.size()) startRepetition(ctx, rec);
      break;
    case MK_REPT:
      if (--rec->repetition > 0) startRepetition(ctx, rec);
      break;
    default:
      break;
  }
}

void do_rept(AsmContext &ctx, const ExprValue &count) {
  int64_t n = count.v_offs;
  if (!count.isConst() || n < 0) {
    msg(799);
    n = 1;
  }
  if (n > static_cast<int64_t>(UINT32_MAX)) {
    db_assert("v_offs fits 32 bits", __FILE__, __LINE__);
    n = UINT32_MAX;
  }
  MacroRecord *rec = macro_new(ctx, MK_REPT);
  macro_read_body(ctx, rec);
  rec->repetition = n;
  // Repetitions of an empty body give nothing but their LOCAL labels' numbers.
  if (n > 0 && rec->body.empty()) ctx.localLabelCounter += static_cast<uint32_t>(rec->locals * static_cast<uint64_t>(n));
  else if (n > 0) startRepetition(ctx, rec);
}

void do_irp(AsmContext &ctx) {
  MacroRecord *rec = macro_new(ctx, MK_IRP);
  macro_read_body(ctx, rec);
  if (rec->body.empty()) ctx.localLabelCounter += static_cast<uint32_t>(rec->locals * rec->items.size());
  else if (!rec->items.empty()) startRepetition(ctx, rec);
}

void do_irpc(AsmContext &ctx) {
  MacroRecord *rec = macro_new(ctx, MK_IRPC);
  macro_read_body(ctx, rec);
  if (rec->body.empty()) ctx.localLabelCounter += static_cast<uint32_t>(rec->locals * rec->chars.size());
  else if (!rec->chars.empty()) startRepetition(ctx, rec);
}

// Reading a pattern description: the tokenizer, include files, for-loop
// expansion at the token level and the declaration parser.
//
//   decl  := line NAME | include "f" | goal NAME [@NUM] [role ROLE] ["doc"] [domain OP...]
//          | preset NAME ATTR... | pattern NAME ATTR... | for V in LIST ... endfor
//   ATTR  := is GOAL... | match OP(CHILD[, CHILD]) | match OP | match chain GOAL | also OP...
//          | when MODEBIT... | pred [!][L.|R.]NAME... | range LO..HI
//          | lreg R | rreg R | need R | extra R | clobber R... | result KIND | flags FLAG...
//          | code TEXT | post TEXT | opnd TEXT | opnd [TEXT, ...] | use PRESET | prio N | note "..."
//   CHILD := GOAL | =PATTERN | _
//   TEXT  := PIECE... ;  PIECE := "..." | $[V in LO..HI: "..."...]
//
// Double-quoted texts take the escapes \n \t \r \b \\ \" ; single-quoted
// operator spellings are taken as written.  A declaration runs until the
// next declaration keyword, so attributes may continue on following lines.
// In a for-loop body "${V}" is replaced by each value of the list (and a
// bare V inside a range); "${k}" inside a repeat by each byte number.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/patgen/patgen.h"

namespace patgen {

// Only counts and prints; reading goes on, so one run can report several errors. Callers look at
// errors to decide whether to stop.
void Diag::error(const Where &w, const std::string &text) {
  ++errors;
  std::fprintf(stderr, "%s:%d: error: %s\n", w.file.c_str(), w.line, text.c_str());
}

namespace {

// Str and OpStr stay apart because a double-quoted token is text and a single-quoted one an
// operator. RepeatOpen is its own kind so that "$[" is not taken for the "[" of an operand list.
enum class Tok { Word, Str, OpStr, Punct, RepeatOpen };

// Each token carries its own position, so errors still point to the source line after includes are
// spliced and loop bodies copied.
struct Token {
  Tok kind;
  std::string text;
  Where where;
};

// These characters end a word even without a blank. The dot is not among them, so 0..3 is one
// word, and in "0..3:" the colon becomes a token of its own.
bool isPunct(char c) { return c == '(' || c == ')' || c == ',' || c == '[' || c == ']' || c == ':'; }

// For an empty file the stream insertion sets the fail bit of ss, which is not tested, so the
// result is an empty text and true. Only a failed open returns false.
bool readFile(const std::string &path, std::string &out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The result goes in front of "/" and a name: a/b.pat gives "a", b.pat gives ".", and /b.pat gives
// an empty string, which still makes a correct path from the root.
std::string dirOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Splits a file into tokens; includes are spliced in place.
void tokenize(const std::string &path, const Where &from, std::vector<Token> &out, Description &desc, Diag &diag,
              int depth) {
  // The top file has depth 0. A file that includes itself would recurse without end; here it stops
  // with an error at the include that asked for the file.
  if (depth > 16) {
    diag.error(from, "includes nested too deeply (a file including itself?)");
    return;
  }
  std::string src;
  if (!readFile(path, src)) {
    diag.error(from, "cannot read \"" + path + "\"");
    return;
  }
  // Recorded only once the file has been read; a file included twice is listed twice.
  desc.files.push_back(path);
  Where w{path, 1};
  // The file's own tokens are collected first and copied to out in a second pass, so an included
  // file's tokens land exactly where its include stood.
  std::vector<Token> toks;
  size_t i = 0;
  while (i < src.size()) {
    const char c = src[i];
    if (c == '\n') {
      ++w.line;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') {
      while (i < src.size() && src[i] != '\n') ++i;
      continue;
    }
    if (c == '"') {
      std::string s;
      const Where start = w;
      ++i;
      bool closed = false;
      while (i < src.size()) {
        char d = src[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        // The newline is left in place for the outer loop, which counts it; consuming it here
        // would shift the later line numbers.
        if (d == '\n') break;
        if (d == '\\' && i + 1 < src.size()) {
          const char e = src[i + 1];
          i += 2;
          switch (e) {
            case 'n': s += '\n'; break;
            case 't': s += '\t'; break;
            case 'r': s += '\r'; break;
            case 'b': s += '\b'; break;
            case '\\': s += '\\'; break;
            case '"': s += '"'; break;
            // After the error the character is kept without its backslash, so reading can go on.
            default:
              diag.error(w, std::string("unknown escape \\") + e + " in a text");
              s += e;
          }
          continue;
        }
        s += d;
        ++i;
      }
      if (!closed) diag.error(start, "text not closed on its line");
      // A text that was not closed still yields a token, so the parser does not report a missing
      // text on top of this error.
      toks.push_back({Tok::Str, s, start});
      continue;
    }
    // A backslash has no special meaning here, so the spelling '[\' is two characters, as in the
    // operator table.
    if (c == '\'') {
      std::string s;
      const Where start = w;
      ++i;
      bool closed = false;
      while (i < src.size() && src[i] != '\n') {
        if (src[i] == '\'') {
          closed = true;
          ++i;
          break;
        }
        s += src[i++];
      }
      if (!closed) diag.error(start, "operator spelling not closed on its line");
      toks.push_back({Tok::OpStr, s, start});
      continue;
    }
    // Must come before the word branch: that branch stops at "$[" without consuming it, so the
    // loop would never advance.
    if (c == '$' && i + 1 < src.size() && src[i + 1] == '[') {
      toks.push_back({Tok::RepeatOpen, "$[", w});
      i += 2;
      continue;
    }
    if (isPunct(c)) {
      toks.push_back({Tok::Punct, std::string(1, c), w});
      ++i;
      continue;
    }
    std::string word;
    while (i < src.size()) {
      const char d = src[i];
      // Each of these characters is handled by a branch above, so a word has at least one
      // character and the outer loop moves on.
      if (d == ' ' || d == '\t' || d == '\r' || d == '\n' || d == '"' || d == '\'' || d == '#' || isPunct(d)) break;
      // "${N}" stays one word; "$[" starts a repeat.
      if (d == '$' && i + 1 < src.size() && src[i + 1] == '[') break;
      word += d;
      ++i;
    }
    toks.push_back({Tok::Word, word, w});
  }
  // Splice includes.
  for (size_t k = 0; k < toks.size(); ++k) {
    // Includes are resolved before for-loops are expanded. An include in a loop body is thus read
    // once and its tokens repeated, and a loop variable cannot form part of a file name.
    if (toks[k].kind == Tok::Word && toks[k].text == "include") {
      if (k + 1 < toks.size() && toks[k + 1].kind == Tok::Str) {
        const std::string &name = toks[k + 1].text;
        // A relative name starts from the directory of the including file, not from that of the
        // top file or the working directory.
        const std::string full = (!name.empty() && name[0] == '/') ? name : dirOf(path) + "/" + name;
        tokenize(full, toks[k].where, out, desc, diag, depth + 1);
        // Skips the file name, which would otherwise reach the parser as a stray text.
        ++k;
      } else {
        diag.error(toks[k].where, "include needs a quoted file name");
      }
      continue;
    }
    out.push_back(toks[k]);
  }
}

// The search resumes after the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty.
std::string replaceAll(std::string s, const std::string &from, const std::string &to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
  return s;
}

bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Replaces whole-identifier occurrences of `var` (for range expressions).
std::string replaceIdent(const std::string &s, const std::string &var, const std::string &value) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    // The neighbours are checked in the source string, not in the output. With N as 4, 0..N-1
    // becomes 0..4-1, while the N in N2 stays because a digit counts as part of a name.
    if (s.compare(i, var.size(), var) == 0 && (i == 0 || !isIdentChar(s[i - 1])) &&
        (i + var.size() >= s.size() || !isIdentChar(s[i + var.size()]))) {
      out += value;
      i += var.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

// Expands for-loops (nested ones included) in place.
std::vector<Token> expandFor(const std::vector<Token> &in, Diag &diag) {
  std::vector<Token> out;
  for (size_t i = 0; i < in.size(); ++i) {
    const Token &t = in[i];
    if (t.kind == Tok::Word && t.text == "endfor") {
      diag.error(t.where, "endfor without for");
      continue;
    }
    if (!(t.kind == Tok::Word && t.text == "for")) {
      out.push_back(t);
      continue;
    }
    size_t j = i + 1;
    // Only the word for is dropped on this error. The rest of the loop passes through, so its
    // endfor is reported as well.
    if (j + 1 >= in.size() || in[j].kind != Tok::Word || in[j + 1].kind != Tok::Word || in[j + 1].text != "in") {
      diag.error(t.where, "for needs a variable and 'in'");
      continue;
    }
    const std::string var = in[j].text;
    j += 2;
    std::vector<std::string> values;
    // The values end with the line or at the first token that is not a word. The file is compared
    // too, because after splicing a neighbouring token may have the same line number in another
    // file.
    while (j < in.size() && in[j].where.line == t.where.line && in[j].where.file == t.where.file &&
           in[j].kind == Tok::Word) {
      values.push_back(in[j].text);
      ++j;
    }
    if (values.empty()) diag.error(t.where, "for has no values");
    // The body up to the matching endfor.
    int nest = 1;
    // An inner for raises the count and its endfor lowers it again, so the search ends at the
    // endfor that belongs to this loop.
    size_t k = j;
    for (; k < in.size(); ++k) {
      if (in[k].kind != Tok::Word) continue;
      if (in[k].text == "for") ++nest;
      if (in[k].text == "endfor" && --nest == 0) break;
    }
    // Without an end the extent of the body is unknown, so the remaining tokens are dropped and
    // just what was expanded before is returned.
    if (k >= in.size()) {
      diag.error(t.where, "for without endfor");
      return out;
    }
    const std::vector<Token> body(in.begin() + static_cast<long>(j), in.begin() + static_cast<long>(k));
    for (const std::string &v : values) {
      std::vector<Token> copy = body;
      for (Token &c : copy) {
        // Replacement comes before the recursive call, so an inner loop's list may use the outer
        // variable: with A as 1, the inner value ${A}0 becomes 10. Texts and operator spellings
        // are replaced as well as words.
        c.text = replaceAll(c.text, "${" + var + "}", v);
        // The bare variable is replaced only in words that hold "..", so a goal or register that
        // shares its name is left alone.
        if (c.kind == Tok::Word && c.text.find("..") != std::string::npos) c.text = replaceIdent(c.text, var, v);
      }
      for (Token &c : expandFor(copy, diag)) out.push_back(c);
    }
    // Leaves i on the endfor, and the loop's own increment steps past it.
    i = k;
  }
  return out;
}

// These words end the attributes of a declaration wherever they stand as words, so they cannot
// name a goal in a list.
const std::set<std::string> kTopWords = {"line", "goal", "preset", "pattern"};
const std::set<std::string> kAttrWords = {"is",   "match", "also",  "when",   "pred",  "range", "lreg",
                                          "rreg", "need",  "extra", "clobber", "result", "flags", "code",
                                          "post", "opnd",  "use",   "prio",   "note"};

// Evaluates a small integer expression: numbers joined by + and -.
bool evalSum(const std::string &s, int64_t &out) {
  // Numbers and signs must alternate, with a minus allowed in front: 4-1 gives 3, -2+5 gives 3,
  // and 3+ or an empty string fails. out is written only on success.
  if (s.empty()) return false;
  int64_t total = 0;
  size_t i = 0;
  int sign = 1;
  bool any = false;
  if (s[0] == '-') {
    sign = -1;
    i = 1;
  }
  while (i < s.size()) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    int64_t v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      v = v * 10 + (s[i] - '0');
      if (v > (int64_t(1) << 62)) return false;
      ++i;
    }
    total += sign * v;
    any = true;
    if (i < s.size()) {
      if (s[i] == '+') sign = 1;
      else if (s[i] == '-') sign = -1;
      else return false;
      ++i;
      if (i >= s.size()) return false;
    }
  }
  out = total;
  return any;
}

// Splits at the first "..", so 0..4-1 gives lo 0 and hi 3. The order of the bounds is not checked,
// and lo may already be set when the upper bound fails.
bool parseRange(const std::string &s, int64_t &lo, int64_t &hi) {
  const size_t dots = s.find("..");
  if (dots == std::string::npos) return false;
  return evalSum(s.substr(0, dots), lo) && evalSum(s.substr(dots + 2), hi);
}

// Walks the expanded tokens once with a single cursor and fills the description. Errors do not
// stop it: each error path either consumes a token or leaves it to a loop that will. The token
// list must not be empty, because here() falls back to its last token.
class Parser {
 public:
  Parser(std::vector<Token> toks, Description &desc, Diag &diag) : t_(std::move(toks)), d_(desc), diag_(diag) {}

  void run() {
    while (i_ < t_.size()) {
      // The reference stays valid while the cursor moves, since t_ is not changed after
      // construction.
      const Token &tok = t_[i_];
      if (tok.kind == Tok::Word && tok.text == "line") {
        ++i_;
        if (atWord()) {
          if (!d_.line.empty()) diag_.error(tok.where, "the line is named twice");
          d_.line = t_[i_].text;
          d_.lineWhere = tok.where;
          ++i_;
        } else {
          diag_.error(tok.where, "line needs a name");
        }
      } else if (tok.kind == Tok::Word && tok.text == "goal") {
        parseGoal();
      } else if (tok.kind == Tok::Word && (tok.text == "pattern" || tok.text == "preset")) {
        parsePatternOrPreset(tok.text == "preset");
      } else {
        // At least one token is consumed before looking for the next declaration, so the loop
        // makes progress and one misplaced word gives one error.
        diag_.error(tok.where, "expected a declaration, found '" + tok.text + "'");
        ++i_;
        while (i_ < t_.size() && !isTop()) ++i_;
      }
    }
  }

 private:
  std::vector<Token> t_;
  // Index of the next unread token; it may equal t_.size(), so it is tested before t_ is indexed.
  size_t i_ = 0;
  Description &d_;
  Diag &diag_;

  bool atWord() const { return i_ < t_.size() && t_[i_].kind == Tok::Word; }
  bool isTop() const { return atWord() && kTopWords.count(t_[i_].text); }
  bool isTextStart(size_t k) const {
    return k < t_.size() && (t_[k].kind == Tok::Str || t_[k].kind == Tok::RepeatOpen ||
                             (t_[k].kind == Tok::Punct && t_[k].text == "["));
  }
  // Whether the word at i_ is an attribute keyword here: the text
  // attributes need a text after them, so "is code match ..." names a goal.
  bool isAttr() const {
    // In "is code match CONST" the word after code is no text, so code is a goal name and the list
    // continues. The other attribute words have no such test and end a list wherever they appear.
    if (!atWord() || !kAttrWords.count(t_[i_].text)) return false;
    const std::string &w = t_[i_].text;
    if (w == "code" || w == "post" || w == "opnd") return isTextStart(i_ + 1);
    return true;
  }
  // Operator spellings in single quotes are not words, so the loops that accept them test for
  // OpStr separately.
  bool atListWord() const { return atWord() && !isTop() && !isAttr(); }
  // At the end of the input the last token's position is used, so a missing item can still be
  // reported with a line.
  const Where &here() const { return i_ < t_.size() ? t_[i_].where : t_.back().where; }

  void skipToNextDecl() {
    while (i_ < t_.size() && !isTop()) ++i_;
  }

  // goal NAME [@NUM] [role ROLE] ["doc"] [domain OP...]
  void parseGoal() {
    GoalDecl g;
    g.where = t_[i_].where;
    ++i_;
    if (!atWord()) {
      diag_.error(g.where, "goal needs a name");
      skipToNextDecl();
      return;
    }
    g.name = t_[i_++].text;
    // The parts after the name may come in any order, and the goal extends to the next declaration
    // keyword.
    while (i_ < t_.size() && !isTop()) {
      const Token &tok = t_[i_];
      if (tok.kind == Tok::Word && tok.text.size() > 1 && tok.text[0] == '@') {
        int64_t v = 0;
        // The number may be a sum, which helps in loops: @${N}+2 with N as 96 pins goal 98.
        // Numbers outside 1 to 30000 are reported and leave pinned unset.
        if (!evalSum(tok.text.substr(1), v) || v <= 0 || v > 30000) diag_.error(tok.where, "bad goal number " + tok.text);
        else g.pinned = static_cast<uint32_t>(v);
        ++i_;
      } else if (tok.kind == Tok::Word && tok.text == "role") {
        ++i_;
        if (!atWord()) {
          diag_.error(tok.where, "role needs a name");
          // The token that is no word stays unread, and the outer loop deals with it.
          continue;
        }
        static const std::map<std::string, Role> roles = {
            {"code", Role::Code},     {"rewrite", Role::Rewrite},   {"direct", Role::Direct},
            {"indexed", Role::Indexed}, {"pointed", Role::Pointed}, {"indirect", Role::Indirect},
            {"progmem", Role::Progmem}};
        auto it = roles.find(t_[i_].text);
        if (it == roles.end()) diag_.error(t_[i_].where, "unknown role '" + t_[i_].text + "'");
        else g.role = it->second;
        ++i_;
      } else if (tok.kind == Tok::Str) {
        g.doc = tok.text;
        ++i_;
      } else if (tok.kind == Tok::Word && tok.text == "domain") {
        ++i_;
        // The list ends at a double-quoted text, role, a word starting with @ or the next
        // declaration, so these may follow a domain.
        while (i_ < t_.size() && !isTop() && (t_[i_].kind == Tok::OpStr || t_[i_].kind == Tok::Word) &&
               t_[i_].text != "role" && t_[i_].text[0] != '@') {
          // The leading quote mark records that the operator was given by its spelling, which
          // keeps '=' apart from a system name such as ASSIGN.
          g.domain.push_back((t_[i_].kind == Tok::OpStr ? "'" : "") + t_[i_].text);
          ++i_;
        }
      } else {
        diag_.error(tok.where, "unexpected '" + tok.text + "' in a goal declaration");
        ++i_;
      }
    }
    // The first declaration stays when a name is repeated; the second is reported and discarded.
    if (d_.goalByName.count(g.name)) {
      diag_.error(g.where, "goal '" + g.name + "' declared twice");
      return;
    }
    d_.goalByName[g.name] = d_.goals.size();
    d_.goals.push_back(g);
  }

  // TEXT: strings and repeats, concatenated.
  bool parseText(Text &out) {
    // set is turned on even if no text follows, so it tells that the attribute was given and not
    // that its text was valid.
    out.set = true;
    out.where = here();
    bool any = false;
    while (i_ < t_.size()) {
      if (t_[i_].kind == Tok::Str) {
        out.value += t_[i_++].text;
        any = true;
      } else if (t_[i_].kind == Tok::RepeatOpen) {
        const Where w = t_[i_].where;
        ++i_;
        // $[V in LO..HI: "..." ...]
        if (!(atWord() && i_ + 2 < t_.size() && t_[i_ + 1].kind == Tok::Word && t_[i_ + 1].text == "in" &&
              t_[i_ + 2].kind == Tok::Word)) {
          diag_.error(w, "a repeat reads $[V in LO..HI: \"...\"]");
          return false;
        }
        const std::string var = t_[i_].text;
        int64_t lo = 0, hi = -1;
        // At most 65 copies are allowed. A range whose hi is below lo passes and makes none.
        if (!parseRange(t_[i_ + 2].text, lo, hi) || hi - lo > 64) {
          diag_.error(w, "bad repeat range '" + t_[i_ + 2].text + "'");
          return false;
        }
        i_ += 3;
        if (!(i_ < t_.size() && t_[i_].kind == Tok::Punct && t_[i_].text == ":")) {
          diag_.error(w, "a repeat needs ':' after its range");
          return false;
        }
        ++i_;
        // Adjacent strings are joined before the repeat, so each number gets the whole sequence.
        // Only strings are read here, so repeats do not nest.
        std::string body;
        while (i_ < t_.size() && t_[i_].kind == Tok::Str) body += t_[i_++].text;
        if (!(i_ < t_.size() && t_[i_].kind == Tok::Punct && t_[i_].text == "]")) {
          diag_.error(w, "a repeat is closed by ']'");
          return false;
        }
        ++i_;
        // $[k in 0..2: "r${k} "] adds "r0 r1 r2 " to the text.
        for (int64_t k = lo; k <= hi; ++k) out.value += replaceAll(body, "${" + var + "}", std::to_string(k));
        any = true;
      } else {
        break;
      }
    }
    if (!any) diag_.error(out.where, "a text is expected here");
    return any;
  }

  // May return an empty list without an error; whoever needs at least one word has to check.
  std::vector<std::string> words() {
    std::vector<std::string> out;
    while (atListWord()) out.push_back(t_[i_++].text);
    return out;
  }

  // The token found instead of a value is not consumed, so a following attribute is still read
  // normally. Callers that convert the value test for the empty string first, to avoid a second
  // error.
  std::string oneWord(const Where &w, const std::string &attr) {
    if (!atListWord()) {
      diag_.error(w, attr + " needs a value");
      return "";
    }
    return t_[i_++].text;
  }

  // Serves patterns and presets alike. Attributes may come in any order; list attributes given
  // again are appended, single values are overwritten.
  void parseAttrs(Attrs &a) {
    while (i_ < t_.size() && !isTop()) {
      if (!isAttr()) {
        diag_.error(t_[i_].where, "unexpected '" + t_[i_].text + "'");
        ++i_;
        continue;
      }
      const Token kw = t_[i_++];
      const std::string &k = kw.text;
      // Keeps the first position of each attribute.
      if (!a.attrWhere.count(k)) a.attrWhere[k] = kw.where;
      if (k == "is") {
        for (auto &g : words()) a.goals.push_back(g);
      } else if (k == "match") {
        if (a.hasMatch) diag_.error(kw.where, "a second match");
        a.hasMatch = true;
        // chain is tested before operators, so the bare word chain after match is not read as an
        // operator name. A chain has one goal and no child list.
        if (atWord() && t_[i_].text == "chain") {
          ++i_;
          a.chain = true;
          a.op = oneWord(kw.where, "match chain");
          continue;
        }
        if (i_ < t_.size() && (t_[i_].kind == Tok::OpStr || t_[i_].kind == Tok::Word)) {
          a.op = (t_[i_].kind == Tok::OpStr ? "'" : "") + t_[i_].text;
          ++i_;
        } else {
          diag_.error(kw.where, "match needs an operator");
          continue;
        }
        if (i_ < t_.size() && t_[i_].kind == Tok::Punct && t_[i_].text == "(") {
          // Separates an operator written with parentheses from one written alone. The children
          // are stored as written, and their number is not compared with the operator's arity
          // here.
          a.hasChildren = true;
          ++i_;
          while (i_ < t_.size()) {
            if (t_[i_].kind == Tok::Word) {
              a.children.push_back({t_[i_].text, t_[i_].where});
              ++i_;
            } else {
              diag_.error(t_[i_].where, "a child is a goal, =pattern or _");
              break;
            }
            if (i_ < t_.size() && t_[i_].kind == Tok::Punct && t_[i_].text == ",") {
              ++i_;
              continue;
            }
            break;
          }
          if (i_ < t_.size() && t_[i_].kind == Tok::Punct && t_[i_].text == ")") ++i_;
          else diag_.error(kw.where, "match children are closed by ')'");
        }
      } else if (k == "also") {
        // Takes quoted spellings and bare names in the same list. The loop needs the OpStr test
        // because atListWord accepts words alone.
        while (i_ < t_.size() && (t_[i_].kind == Tok::OpStr || atListWord())) {
          a.also.push_back((t_[i_].kind == Tok::OpStr ? "'" : "") + t_[i_].text);
          ++i_;
        }
        if (a.also.empty()) diag_.error(kw.where, "also needs operators");
      } else if (k == "when") {
        for (auto &w : words()) a.when.push_back(w);
      } else if (k == "pred") {
        for (auto &w : words()) a.preds.push_back(w);
      } else if (k == "range") {
        const std::string v = oneWord(kw.where, "range");
        if (!v.empty() && !parseRange(v, a.lo, a.hi)) diag_.error(kw.where, "bad range '" + v + "'");
        a.hasRange = true;
      } else if (k == "lreg") {
        a.lreg = oneWord(kw.where, k);
      } else if (k == "rreg") {
        a.rreg = oneWord(kw.where, k);
      } else if (k == "need") {
        a.need = oneWord(kw.where, k);
      } else if (k == "extra") {
        a.extra = oneWord(kw.where, k);
      } else if (k == "result") {
        a.result = oneWord(kw.where, k);
      } else if (k == "clobber") {
        for (auto &w : words()) a.clobber.push_back(w);
      } else if (k == "flags") {
        for (auto &w : words()) a.flags.push_back(w);
      } else if (k == "code") {
        if (a.code.set) diag_.error(kw.where, "a second code text");
        // Starts from an empty Text because parseText appends; otherwise a second text would be
        // joined to the first.
        a.code = Text{};
        parseText(a.code);
      } else if (k == "post") {
        if (a.post.set) diag_.error(kw.where, "a second post text");
        a.post = Text{};
        parseText(a.post);
      } else if (k == "opnd") {
        if (!a.opnd.empty()) diag_.error(kw.where, "a second operand template");
        a.opnd.clear();
        // t_[i_] exists here: isAttr accepted opnd only because a text, a repeat or "[" follows
        // it.
        if (t_[i_].kind == Tok::Punct && t_[i_].text == "[") {
          a.opndList = true;
          ++i_;
          while (i_ < t_.size()) {
            Text tx;
            // parseText has already reported the error. Because a text must follow each comma, a
            // comma before the closing bracket is an error.
            if (!parseText(tx)) break;
            a.opnd.push_back(tx);
            if (i_ < t_.size() && t_[i_].kind == Tok::Punct && t_[i_].text == ",") {
              ++i_;
              continue;
            }
            break;
          }
          if (i_ < t_.size() && t_[i_].kind == Tok::Punct && t_[i_].text == "]") ++i_;
          else diag_.error(kw.where, "operand templates are closed by ']'");
        } else {
          Text tx;
          parseText(tx);
          a.opnd.push_back(tx);
        }
      } else if (k == "use") {
        for (auto &w : words()) a.uses.push_back(w);
      } else if (k == "prio") {
        const std::string v = oneWord(kw.where, k);
        int64_t n = 0;
        // A word that cannot be read leaves n at 0; an empty word was already reported by oneWord.
        if (!v.empty() && (!evalSum(v, n) || n < -1000 || n > 1000)) diag_.error(kw.where, "bad priority '" + v + "'");
        a.prio = static_cast<int>(n);
        a.hasPrio = true;
      } else if (k == "note") {
        if (i_ < t_.size() && t_[i_].kind == Tok::Str) a.note = t_[i_++].text;
        else diag_.error(kw.where, "note needs a text");
      }
    }
  }

  void parsePatternOrPreset(bool preset) {
    const Where w = t_[i_].where;
    ++i_;
    if (!atWord()) {
      diag_.error(w, std::string(preset ? "preset" : "pattern") + " needs a name");
      skipToNextDecl();
      return;
    }
    const std::string name = t_[i_++].text;
    Attrs a;
    a.where = w;
    parseAttrs(a);
    if (preset) {
      // A preset supplies shared attributes only, so the check waits until all of them have been
      // read.
      if (a.hasMatch || !a.goals.empty()) diag_.error(w, "a preset has no goal and no match");
      if (d_.presets.count(name)) diag_.error(w, "preset '" + name + "' declared twice");
      d_.presets[name] = a;
      return;
    }
    // A pattern declared twice is dropped before it gets a number, so the numbers stay without
    // gaps.
    if (d_.patternByName.count(name)) {
      diag_.error(w, "pattern '" + name + "' declared twice");
      return;
    }
    // The placeholder takes index 0, so the first real pattern gets number 1 and a pattern's
    // number is also its index in patterns.
    if (d_.patterns.empty()) d_.patterns.emplace_back();  // record 0
    PatternDecl p;
    p.name = name;
    p.a = a;
    p.number = static_cast<uint32_t>(d_.patterns.size());
    d_.patternByName[name] = d_.patterns.size();
    d_.patterns.push_back(p);
  }
};

}  // namespace

bool parse_description(const std::string &path, Description &desc, Diag &diag) {
  std::vector<Token> toks;
  tokenize(path, Where{path, 0}, toks, desc, diag, 0);
  // Loops are expanded after the includes are spliced, so a for may enclose included declarations
  // and the parser sees neither construct.
  toks = expandFor(toks, diag);
  // Record 0 exists even when the description has no pattern, so code that starts at index 1 works
  // there too.
  if (desc.patterns.empty()) desc.patterns.emplace_back();
  if (!toks.empty()) Parser(toks, desc, diag).run();
  if (desc.line.empty()) diag.error(Where{path, 1}, "the description does not name its line (line NAME)");
  // Counts the errors already in diag at the call as well, so pass a fresh one to judge this
  // description alone.
  return diag.errors == 0;
}

}  // namespace patgen

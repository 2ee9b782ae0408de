// The pragma handler (see pragma.h).
#include "syntan/pragma.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/alert.h"
#include "syntan/context.h"
#include "syntan/icwriter.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"

namespace syn {

namespace {

// The words of a pragma line and a read position.
struct Words {
  std::vector<std::string> w;
  size_t pos = 0;
  bool more() const { return pos < w.size(); }
  const std::string *peek() const { return more() ? &w[pos] : nullptr; }
  const std::string *take() { return more() ? &w[pos++] : nullptr; }
};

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
  for (unsigned char c : w)
    if (c < 0x20 || c == 0x7f || c == '[' || c == ']' || c == '"' || c == '\\') return false;
  return true;
}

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
    if (!number(&x, v) || v <= 0) break;
    if (!msg_numberKnown(static_cast<uint32_t>(v))) {
      msg(1409);
      continue;
    }
    out.push_back(static_cast<uint32_t>(v));
  }
  return out;
}

void warningPragma(Syn &s, const std::string &rest) {
  // "warning" <subcommand> <rest of the line>
  size_t b = rest.find_first_not_of(" \t");
  if (b == std::string::npos) {
    msg(1377);
    return;
  }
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
    if (record(s, f, "n " + list))
      for (uint32_t x : n) msg_override(x, 1);
  } else if (sub == "enable") {
    std::vector<uint32_t> n = messageNumbers(list);
    if (n.empty()) {
      msg_override(0, 8);
      record(s, f, "y");
    } else if (record(s, f, "y " + list)) {
      for (uint32_t x : n) msg_override(x, 0);
    }
  } else if (sub == "error" || sub == "warning") {
    std::vector<uint32_t> n = messageNumbers(list);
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
  if (!(p->sy_flags & SY_WRITTEN)) ic_var(s, p, s.ic.out);
  std::string text = std::string(prefix) + " _" + *fn + " ";
  bool first = true;
  while (const std::string *a = w.take()) {
    const std::string piece = (first ? "" : sep) + *a;
    if (text.size() + piece.size() >= 254) break;
    text += piece;
    first = false;
  }
  record(s, s.ic.code, text);
}

}  // namespace

void pragma_handle(Syn &s, const std::string &text) {
  // The first word ends at a blank, comma, tab, parenthesis or colon.
  size_t b = text.find_first_not_of(" \t\r");
  if (b == std::string::npos) return;
  size_t e = text.find_first_of(" ,\t\r():", b);
  const std::string name = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
  const std::string rest = e == std::string::npos ? std::string() : text.substr(e);
  if (name == "warning") {
    warningPragma(s, rest);
    return;
  }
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
  for (;;) {
    long v = 0;
    const std::string &n = current;
    if (n == "pack") {
      if (number(w.peek(), v)) w.take(), record(s, code, "p " + std::to_string(v));
      else msg(212);
    } else if (n == "return_offset") {
      if (number(w.peek(), v)) w.take(), record(s, code, "r " + std::to_string(v));
      else msg(213);
    } else if (n == "interrupt_level") {
      bool any = false;
      while (w.more() && std::isdigit(static_cast<unsigned char>((*w.peek())[0]))) {
        if (!number(w.take(), v)) break;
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
    } else if (n == "inline") {
      if (!w.take()) msg(218);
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
      const std::string *k = w.take();
      if (!k) msg(1377);
      else if (*k == "on" || *k == "off") s.opt.wholeProgram = *k == "on";
      else msg(1378);
    } else if (n == "dump") {
      const std::string *a = w.take(), *c = w.take();
      if (!a || !c) msg(1377);
      else record(s, code, "d " + *a + " " + *c);
    } else if (n == "libnum" || n == "mintzl_subsets") {
      if (!number(w.peek(), v)) {
        msg(1377);
      } else {
        w.take();
        if (v < 0) {
          msg(1378);
        } else {
          record(s, code, n + " " + std::to_string(v));
          if (n == "mintzl_subsets") s.opt.wholeProgram = v == 0;
        }
      }
    } else {
      msg(335, n.c_str());
      return;
    }
    const std::string *next = w.take();
    if (!next) return;
    current = *next;
  }
}

}  // namespace syn

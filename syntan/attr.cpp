// Attributes: definitions from -T, instances parsed from the lexer's text of
// an attribute list, attached to the declarator that follows, and written as
// template and instance records of the intermediate code.
#include "syntan/attr.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "c/common/intspec.h"
#include "common/alert.h"
#include "syntan/context.h"
#include "syntan/icformat.h"
#include "syntan/icput.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"
#include "syntan/types.h"

namespace syn {

namespace {

bool isKindLetter(char c) { return c == 'i' || c == 's' || c == 'd' || c == 'v' || c == 'k'; }

std::string wrapped(const std::string &n) { return n[0] == '_' ? n : "__" + n + "__"; }

// Tokens of an attribute list's text.
enum TokKind { TK_END, TK_IDENT, TK_INT, TK_STRING, TK_PUNCT };
struct Tok {
  TokKind kind = TK_END;
  std::string text;  // the token as written; a string's contents
  int64_t value = 0;
};

std::vector<Tok> tokenize(const std::string &t) {
  std::vector<Tok> out;
  size_t i = 0;
  const size_t n = t.size();
  auto letter = [](unsigned char c) { return std::isalpha(c) || c == '_'; };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    Tok k;
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (letter(c)) {
      size_t j = i;
      while (j < n && (letter(static_cast<unsigned char>(t[j])) || std::isdigit(static_cast<unsigned char>(t[j])))) ++j;
      k.kind = TK_IDENT;
      k.text = t.substr(i, j - i);
      i = j;
    } else if (std::isdigit(c)) {
      size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(t[j])))) ++j;
      k.text = t.substr(i, j - i);
      char *end = nullptr;
      errno = 0;
      k.value = static_cast<int64_t>(std::strtoull(k.text.c_str(), &end, 0));
      const bool inRange = errno != ERANGE;
      // Integer suffixes only; anything else makes a token the parameter
      // readers refuse.
      bool ok = inRange && end != k.text.c_str();
      for (; ok && *end; ++end) ok = std::strchr("uUlL", *end) != nullptr;
      k.kind = ok ? TK_INT : TK_PUNCT;
      i = j;
    } else if (c == '"') {
      size_t j = i + 1;
      while (j < n && t[j] != '"') j += (t[j] == '\\' && j + 1 < n) ? 2 : 1;
      k.kind = TK_STRING;
      k.text = t.substr(i + 1, (j < n ? j : n) - i - 1);
      i = j + 1;
    } else {
      k.kind = TK_PUNCT;
      k.text = std::string(1, static_cast<char>(c));
      ++i;
    }
    out.push_back(std::move(k));
  }
  return out;
}

struct Reader {
  std::vector<Tok> toks;
  size_t at = 0;
  const Tok &peek() const {
    static const Tok end;
    return at < toks.size() ? toks[at] : end;
  }
  // The token read, by reference (the tokens stay put while they are read).
  const Tok &next() {
    static const Tok end;
    return at < toks.size() ? toks[at++] : end;
  }
  bool isPunct(char c) const { return peek().kind == TK_PUNCT && peek().text[0] == c; }
};

// A string or identifier that goes into a record as one word must not end
// the record or split into several words.
bool recordWord(const std::string &t) {
  if (t.empty()) return false;
  for (char ch : t) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == ']' || c == '[' || c == 0x7f) return false;
  }
  return true;
}

// One value of kind letter into v.
void readValue(Syn &s, Reader &r, const AttrInstance &in, AttrValue &v) {
  const char *name = in.name.c_str();
  const Tok &t = r.next();
  switch (v.letter) {
    case 'i':
      if (t.kind != TK_INT) msg_fatal(1318, name);
      v.ints.push_back(t.value);
      return;
    case 's':
      if (t.kind != TK_STRING) {
        msg(318);
        msg_fatal(1318, name);
      }
      if (!recordWord(t.text)) msg_fatal(1318, name);
      v.texts.push_back(t.text);
      return;
    case 'd':
      if (t.kind != TK_IDENT) {
        msg(321);
        msg_fatal(1318, name);
      }
      v.texts.push_back(t.text);
      return;
    case 'k': {
      // Tokens up to a "," or ")" outside nested parentheses.
      int depth = 0;
      Tok cur = t;
      for (;;) {
        if (cur.kind == TK_END) msg_fatal(1318, name);
        if (cur.kind == TK_STRING && !recordWord(cur.text)) msg_fatal(1318, name);
        if (cur.kind == TK_PUNCT && cur.text == "(") ++depth;
        if (cur.kind == TK_PUNCT && cur.text == ")") --depth;
        v.texts.push_back(cur.kind == TK_STRING ? "\"" + cur.text + "\"" : cur.text);
        if (depth == 0 && (r.isPunct(',') || r.isPunct(')') || r.peek().kind == TK_END)) return;
        cur = r.next();
      }
    }
    default: {
      const char kind[2] = {v.letter, 0};
      msg_fatal(1319, kind, in.def->name.c_str());
    }
  }
  (void)s;
}

// The interrupt specifier of an __interrupt instance's tokens, as text.
std::string interruptSpec(const std::vector<std::string> &tokens) {
  IntSpec *is = isp_new();
  for (const std::string &t : tokens) {
    const int rc = isp_parseToken(is, t.c_str());
    if (rc == ISP_UPDATE_UNKNOWN_TOKEN) {
      isp_destroy(is);
      msg_fatal(1318, "__interrupt");
    }
  }
  isp_finish(is);
  std::string text = isp_sprint(is);
  isp_destroy(is);
  const size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

// The values of one parameter in parentheses: one, or for a repeatable
// parameter zero or more separated by ",".
void parenValues(Syn &s, Reader &r, const AttrInstance &in, const AttrParam &p, AttrValue &v) {
  const char *name = in.name.c_str();
  v.letter = p.letter;
  if (!r.isPunct('(')) msg_fatal(1318, name);
  r.next();
  if (r.isPunct(')')) {
    if (!p.repeat) msg_fatal(1317, name);
  } else {
    for (;;) {
      readValue(s, r, in, v);
      if (p.repeat && r.isPunct(',')) {
        r.next();
        continue;
      }
      break;
    }
  }
  if (!r.isPunct(')')) msg_fatal(1318, name);
  r.next();
}

// keyword-arguments: [ ( keyword ( values ) { , keyword ( values ) } ) ]
void parseKeywords(Syn &s, Reader &r, AttrInstance &in) {
  const char *name = in.name.c_str();
  if (!r.isPunct('(')) return;
  r.next();
  if (r.isPunct(')')) {
    r.next();
    return;
  }
  for (;;) {
    const Tok &k = r.next();
    if (k.kind != TK_IDENT) msg_fatal(1318, name);
    const AttrParam *p = nullptr;
    for (const auto &kw : in.def->keywords)
      if (k.text == kw.first || k.text == wrapped(kw.first)) p = &kw.second;
    if (!p) msg_fatal(1318, name);
    AttrValue v;
    parenValues(s, r, in, *p, v);
    in.kwValues.emplace_back(k.text, std::move(v));
    const Tok &t = r.next();
    if (t.kind == TK_PUNCT && t.text == ",") continue;
    if (t.kind == TK_PUNCT && t.text == ")") return;
    msg_fatal(1318, name);
  }
}

void defineBuiltins(Syn &s) {
  s.attrs.builtinsDefined = true;
  attr_define(s, "__interrupt,.k");
}

// name [ ( parameters ) ]
void parseOne(Syn &s, Reader &r, const std::string &given) {
  AttrState &a = s.attrs;
  if (!a.builtinsDefined) defineBuiltins(s);
  auto it = a.byName.find(given);
  if (it == a.byName.end()) {
    msg(1429, given.c_str());
    if (r.isPunct('(')) {
      int depth = 0;
      do {
        const Tok &t = r.next();
        if (t.kind == TK_END) msg_fatal(300);
        if (t.kind == TK_PUNCT && t.text == "(") ++depth;
        if (t.kind == TK_PUNCT && t.text == ")") --depth;
      } while (depth > 0);
    }
    return;
  }
  AttrInstance in;
  in.def = it->second;
  in.name = in.def->name == "__interrupt" ? in.def->name : wrapped(given);
  in.quals = in.def->quals;
  in.number = ++a.counter;
  const std::vector<AttrParam> &ps = in.def->params;
  if (!in.def->keywords.empty()) {
    parseKeywords(s, r, in);
    a.pending.push_back(std::move(in));
    return;
  }
  if (ps.empty()) {
    if (r.isPunct('(')) {
      r.next();
      if (!r.isPunct(')')) msg_fatal(1318, in.name.c_str());
      r.next();
    }
    a.pending.push_back(std::move(in));
    return;
  }
  if (!r.isPunct('(')) {
    bool optional = true;
    for (const AttrParam &p : ps) optional = optional && p.repeat;
    if (!optional) msg_fatal(1317, in.name.c_str());
    a.pending.push_back(std::move(in));
    return;
  }
  r.next();
  for (size_t i = 0; i < ps.size(); ++i) {
    AttrValue v;
    v.letter = ps[i].letter;
    if (ps[i].repeat) {
      // A repeatable parameter takes every remaining value.
      while (!r.isPunct(')')) {
        readValue(s, r, in, v);
        if (r.isPunct(',')) {
          r.next();
          if (r.isPunct(')')) msg_fatal(1318, in.name.c_str());
        } else if (!r.isPunct(')')) {
          msg_fatal(1318, in.name.c_str());
        }
      }
      in.values.push_back(std::move(v));
      break;
    }
    if (r.isPunct(')') || r.isPunct(',')) msg_fatal(1317, in.name.c_str());
    readValue(s, r, in, v);
    in.values.push_back(std::move(v));
    if (i + 1 < ps.size() && r.isPunct(',')) r.next();
  }
  if (in.values.size() < ps.size() && !ps[in.values.size()].repeat) msg_fatal(1317, in.name.c_str());
  if (!r.isPunct(')')) msg_fatal(1318, in.name.c_str());
  r.next();
  a.pending.push_back(std::move(in));
}

std::vector<AttrInstance> *listOf(Syn &s, const ParserSymbol *p) {
  return p->sy_attrs ? &s.attrs.lists[p->sy_attrs - 1] : nullptr;
}

bool isInterrupt(const AttrInstance &in) { return in.def->name == "__interrupt"; }


// [.]kind-letter
bool kindElement(const std::string &e, AttrParam &p) {
  size_t k = 0;
  if (!e.empty() && e[0] == '.') {
    p.repeat = true;
    k = 1;
  }
  if (e.size() != k + 1 || !isKindLetter(e[k])) return false;
  p.letter = e[k];
  return true;
}

}  // namespace

// -T name { , [.]kind | , Qqualifier } | -T name { , p , keyword , [.]kind | , Qqualifier }
void attr_define(Syn &s, const std::string &text) {
  AttrState &a = s.attrs;
  if (text.empty()) msg_fatal(1321, text.c_str());
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t comma = text.find(',', from);
    parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  const std::string &name = parts[0];
  if (name.empty()) msg_fatal(1321, text.c_str());
  if (a.byName.count(name)) msg_fatal(1320, name.c_str());
  a.defs.emplace_back();
  AttrDef &d = a.defs.back();
  d.name = name;
  bool both = true;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string &e = parts[i];
    if (!e.empty() && e[0] == 'Q') {
      const std::string q = e.substr(1);
      uint64_t bits = qual_lookup(s, q.c_str());
      if (!bits) bits = qual_lookup(s, ("__" + q).c_str());
      if (!bits) {
        msg(1322, q.c_str());
        both = false;
        break;
      }
      d.quals |= bits;
      continue;
    }
    if (e == "p") {
      // p, keyword, [.]kind
      if (!d.params.empty() || i + 2 >= parts.size() || parts[i + 1].empty()) msg_fatal(1321, text.c_str());
      const std::string &key = parts[i + 1];
      AttrParam p;
      if (!kindElement(parts[i + 2], p)) msg_fatal(1321, text.c_str());
      d.keywords.emplace_back(key, p);
      i += 2;
      continue;
    }
    AttrParam p;
    if (!kindElement(e, p) || !d.keywords.empty()) msg_fatal(1321, text.c_str());
    d.params.push_back(p);
  }
  a.byName[name] = &d;
  // "__interrupt" is also spelled "__interrupt__".
  if (both) a.byName.emplace(name.compare(0, 2, "__") == 0 ? name + "__" : "__" + name + "__", &d);
}

void attr_init(Syn &s) {
  // The parser's own attributes come first, so that a -T option of the same
  // name is refused; without -T options they are made at the first
  // attribute list, which most units never have.
  if (s.opt.attrs.empty()) return;
  defineBuiltins(s);
  for (const std::string &t : s.opt.attrs) attr_define(s, t);
}

// attribute-list: ( ( name [ ( parameters ) ] { , name [ ( parameters ) ] } ) )
//               | __interrupt ( tokens )
void attr_parseList(Syn &s, const std::string &text) {
  Reader r;
  r.toks = tokenize(text);
  if (r.peek().kind == TK_IDENT) {
    const std::string n = r.next().text;
    parseOne(s, r, n);
    return;
  }
  if (!r.isPunct('(')) return;
  r.next();
  if (!r.isPunct('(')) return;
  r.next();
  while (r.peek().kind == TK_IDENT) {
    const std::string n = r.next().text;
    parseOne(s, r, n);
    if (!r.isPunct(',')) break;
    r.next();
  }
}

void attr_take(Syn &s, ParserSymbol *p) {
  AttrState &a = s.attrs;
  if (a.pending.empty()) return;
  std::vector<AttrInstance> taken;
  taken.swap(a.pending);
  const bool fn = p->sy_type.ty_modif == MFUNC;
  std::vector<AttrInstance> kept;
  AttrInstance *firstIrq = nullptr;
  std::vector<std::string> irqTokens;
  int irqs = 0;
  for (AttrInstance &in : taken) {
    p->sy_type.ty_qualif |= in.quals;
    if (in.name == "__address__" && !in.values.empty() && !in.values[0].ints.empty()) {
      // The object's absolute address: it is placed there, and the
      // attribute has done its work.
      const auto address = static_cast<uint32_t>(in.values[0].ints[0]);
      if ((p->sy_flags & SY_ABSOLUTE) && p->sy_address != address) {
        symReportConflict(s, p);
      } else {
        p->sy_address = address;
        p->sy_flags |= SY_ABSOLUTE;
      }
      continue;
    }
    if (isInterrupt(in)) {
      if (!fn) {
        msg(2012, "__interrupt");
        continue;
      }
      ++irqs;
      if (!in.values.empty())
        irqTokens.insert(irqTokens.end(), in.values[0].texts.begin(), in.values[0].texts.end());
      if (irqs > 1) continue;  // merged into the first
    }
    kept.push_back(std::move(in));
  }
  for (AttrInstance &in : kept)
    if (isInterrupt(in)) firstIrq = &in;
  if (firstIrq) {
    // Several specifiers on one function become one, with every token.
    firstIrq->values.assign(1, AttrValue{});
    firstIrq->values[0].letter = 'k';
    firstIrq->values[0].texts = irqTokens;
    firstIrq->specifier = interruptSpec(irqTokens);
  }
  if (kept.empty()) return;
  if (!p->sy_attrs) {
    a.lists.emplace_back();
    p->sy_attrs = static_cast<uint32_t>(a.lists.size());
  }
  std::vector<AttrInstance> &dst = a.lists[p->sy_attrs - 1];
  for (AttrInstance &in : kept) dst.push_back(std::move(in));
}

void attr_discard(Syn &s) {
  AttrState &a = s.attrs;
  for (const AttrInstance &in : a.pending) {
    if (isInterrupt(in)) msg(2012, "__interrupt");
    else msg(1316, in.name.c_str());
  }
  a.pending.clear();
}

std::string attr_icWord(Syn &s, const ParserSymbol *p, FILE *f) {
  const std::vector<AttrInstance> *list = listOf(s, p);
  std::string word;
  if (list) {
    for (const AttrInstance &in : *list) {
      if ((in.values.empty() && in.kwValues.empty()) || in.name == "__unsupported__") continue;
      AttrDef &d = *in.def;
      if (!d.templateWritten) {
        ic_printf(f, "[t ~ %s", d.name.c_str());
        for (const AttrParam &pa : d.params) {
          if (pa.repeat) ic_puts(" .", f);
          ic_printf(f, " %c", pa.letter);
        }
        if (d.params.empty())
          for (const auto &kw : d.keywords) {
            ic_printf(f, " p %s", wrapped(kw.first).c_str());
            if (kw.second.repeat) ic_puts(" .", f);
            ic_printf(f, " %c", kw.second.letter);
          }
        ic_puts(icfmt::kClose, f);
        d.templateWritten = true;
      }
      ic_printf(f, "[t T%" PRIu32 " %s", in.number, in.name.c_str());
      if (isInterrupt(in)) {
        if (!in.specifier.empty()) ic_printf(f, " %s", in.specifier.c_str());
      } else {
        for (const AttrValue &v : in.values) {
          for (int64_t x : v.ints) ic_printf(f, " %" PRId64, x);
          for (const std::string &t : v.texts) ic_printf(f, " %s", t.c_str());
        }
        for (const auto &kv : in.kwValues) {
          ic_printf(f, " %s", wrapped(kv.first).c_str());
          for (int64_t x : kv.second.ints) ic_printf(f, " %" PRId64, x);
          for (const std::string &t : kv.second.texts) ic_printf(f, " %s", t.c_str());
          ic_puts(" ,", f);
        }
      }
      ic_puts(icfmt::kClose, f);
      word += "T" + std::to_string(in.number);
    }
  }
  return word.empty() ? std::string(icfmt::kNoAttrs) : "~" + word;
}

const AttrInstance *sym_get_attr(const Syn &s, const ParserSymbol *p, const std::string &name) {
  if (!p->sy_attrs) return nullptr;
  for (const AttrInstance &in : s.attrs.lists[p->sy_attrs - 1])
    if (in.name == name) return &in;
  return nullptr;
}

}  // namespace syn

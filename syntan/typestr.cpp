// Sizes, type strings, C declaration forms and English descriptions of
// types (see typestr.h).
#include "syntan/typestr.h"

#include "common/alert.h"
#include "common/stringcache.h"
#include "syntan/basicsize.h"
#include "syntan/context.h"
#include "syntan/expr.h"
#include "syntan/icformat.h"
#include "syntan/icput.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"
#include "syntan/types.h"

namespace syn {
namespace {

const char *const kEnglish[] = {"????", "boolean", "char",   "short", "int",  "short long", "long", "long long",
                                "index", "float",  "double", "enum",  "void", "???",        "..."};

const char *englishName(uint32_t code) {
  const uint32_t half = code / 2;
  return half < sizeof kEnglish / sizeof kEnglish[0] ? kEnglish[half] : "????";
}

std::string stars(uint16_t ref) { return std::string(static_cast<size_t>(typeDepth(ref)), '*'); }

// typeText does not step into such a typedef but leaves it to appendBase, which writes its name
// or, when expanding, its text.
bool namesTypedef(const ParserSymbol *td) {
  return td->sy_type.ty_modif == MARRAY || (td->sy_flags & (SY_PROTO | VARARG));
}

std::string typeText(Syn &s, const ParserType &t, bool lexical, bool expand, bool dims);

void appendBase(Syn &s, std::string &out, const ParserType &p, bool lexical, bool expand) {
  switch (p.ty_basic) {
    case TENUM:
      if (p.ty_link && p.ty_link->sy_number) out += cache_sprintf("E%u", p.ty_link->sy_number);
      return;
    case TLINK:
      if (!p.ty_link) return;
      if (expand) {
        const ParserType &inner = lexical && p.ty_link->sy_lextype ? *p.ty_link->sy_lextype : p.ty_link->sy_type;
        out += typeText(s, inner, lexical, true, false);
      } else {
        out += symIcName(s, p.ty_link);
      }
      return;
    case TDOTS: out += icfmt::kDotsWord; return;
    case TSTRUCT:
    case TUNION:
      if (p.ty_tag) out += "S" + std::to_string(p.ty_tag->sy_serial);
      return;
    case T_BOOL:
      if (s.opt.boolType) {
        out += icfmt::kBoolLetter;
        return;
      }
      break;
    default: break;
  }
  // Halving maps both signs to one letter, and 12 (TVOID) is the last entry used. For code 9 the
  // half is 4, and the odd bit puts the unsigned letter in front.
  const uint32_t half = p.ty_basic / 2;
  if (half == 0 || half > 12) {
    out += '?';
    return;
  }
  if (p.ty_basic & 1u) out += icfmt::kUnsignedLetter;
  out += icfmt::kBasicLetters[half];
}

// An unknown dimension counts as one element, so it does not turn the whole size into zero.
uint64_t dimOr1(const ParserType &t) { return t.ty_dim ? t.ty_dim : 1; }

// The size of `t` inside the members of the tags on `path`; a tag already
// on it counts as empty.
uint64_t sizeIn(Syn &s, const ParserType &t, const TagPath *path) {
  // Dimensions are gathered in mult while the links are followed. With T as int[3], T a[2]
  // multiplies 2 by 3 and gives six times the size of int.
  uint64_t mult = t.ty_modif == MARRAY ? dimOr1(t) : 1;
  const ParserType *p = &t;
  for (int guard = 0; guard < 1000; ++guard) {
    // Pointer levels beside an array belong to its elements, so an array of five pointers is five
    // times the pointer size, and what they point to is not looked at.
    if (p->ty_ref) return sizes_of(s, TPOINTER) * mult;
    if (p->ty_basic != TLINK || !p->ty_link) break;
    p = &p->ty_link->sy_type;
    if (p->ty_modif == MARRAY) mult *= dimOr1(*p);
  }
  uint64_t size = 0;
  switch (p->ty_basic) {
    case TENUM: size = sizes_of(s, TINT); break;
    case TUNION:
    case TSTRUCT:
      if (p->ty_tag && !(path && path->has(p->ty_tag))) {
        // The path is a chain of stack objects, one per enclosing tag, valid only during this
        // recursion. It stops a structure that contains itself from recursing for ever.
        const TagPath inner{p->ty_tag, path};
        for (const ParserSymbol *m = p->ty_tag->sy_next; m && m != p->ty_tag; m = m->sy_next) {
          const uint64_t ms = sizeIn(s, m->sy_type, &inner);
          // Members of 1 and 4 bytes give 5 in a structure and 4 in a union; no alignment gaps are
          // added here.
          size = p->ty_basic == TSTRUCT ? size + ms : std::max(size, ms);
        }
      }
      break;
    default: size = sizes_of(s, p->ty_basic); break;
  }
  return size * mult;
}

}  // namespace

uint64_t typeSize(Syn &s, const ParserType &t) { return sizeIn(s, t, nullptr); }

namespace {

std::string typeText(Syn &s, const ParserType &t, bool lexical, bool expand, bool dims) {
  std::string out;
  const ParserType *p = &t;
  const ParserType *lastArray = nullptr;
  for (int guard = 0; guard < 1000; ++guard) {
    // The parenthesis marks the function level and comes before the stars, which belong to the
    // return type.
    if (p->ty_modif == MFUNC) out += '(';
    out += stars(p->ty_ref);
    out += qual_letters(s, p->ty_qualif);
    // The lexical form stops at the outermost level and leaves a typedef to appendBase.
    if (lexical) break;
    if (p->ty_basic == TLINK && p->ty_link && !namesTypedef(p->ty_link)) {
      p = &p->ty_link->sy_type;
      if (p->ty_modif == MARRAY) lastArray = p;
      continue;
    }
    break;
  }
  appendBase(s, out, *p, lexical, expand);
  if (dims) {
    if (lastArray) out += cache_sprintf("[%lld]", static_cast<long long>(lastArray->ty_dim));
    if (p->ty_modif == MARRAY) out += cache_sprintf("[%lld]", static_cast<long long>(p->ty_dim));
  }
  return out;
}

}  // namespace

const char *make_type_string(Syn &s, const ParserType &t, bool lexical, bool expand, bool dims) {
  return cache_string(typeText(s, t, lexical, expand, dims).c_str());
}

void write_type(Syn &s, const ParserType &t, char lead, FILE *f) {
  // The lead character chooses the form: kLexicalType writes the lexical type with its dimension,
  // any other lead the opened type without one.
  const bool lexical = lead == icfmt::kLexicalType;
  ic_putc(lead, f);
  ic_puts(typeText(s, t, lexical, false, lexical).c_str(), f);
}

// The part of a C declaration before the declarator name.
std::string type_prefix(Syn &s, const ParserType &t) {
  std::string out;
  const ParserType *p = &t;
  // Qualifiers on an array of a typedef apply to the elements, so they are printed in front of the
  // element type.
  if (p->ty_basic == TLINK && p->ty_link && !p->ty_ref && p->ty_modif == MARRAY && p->ty_qualif) {
    out += qual_names(s, p->ty_qualif, false);
    return out + type_prefix(s, p->ty_link->sy_type);
  }
  switch (p->ty_basic) {
    case TBIT: case TINDEX: case TINDEX + 1: case TFLOAT: case TDOUBLE: case TVOID: case TDOTS:
      out += englishName(p->ty_basic);
      break;
    case TENUM:
      out += "enum ";
      if (p->ty_link) out += p->ty_link->sy_name;
      break;
    case TLINK:
      if (p->ty_link) out += type_prefix(s, p->ty_link->sy_type);
      break;
    case TSTRUCT:
    case TUNION:
      out += p->ty_basic == TSTRUCT ? "struct " : "union ";
      if (p->ty_tag) out += p->ty_tag->sy_name[0] ? p->ty_tag->sy_name : cache_sprintf("S%d", static_cast<int>(p->ty_tag->sy_serial));
      break;
    default:
      out += (p->ty_basic & 1u) ? "unsigned " : "signed ";
      out += englishName(p->ty_basic);
      break;
  }
  out += qual_names(s, p->ty_qualif, false);
  // A pointer to a function or array needs parentheses, as * binds more weakly than () and [].
  // type_suffix makes the same test to close them: a pointer to a function taking char and
  // returning int gives "signed int (*" and then ")(signed char)".
  if (p->ty_basic == TLINK && p->ty_link && p->ty_link->sy_type.ty_modif) {
    out += " (";
    out += stars(p->ty_ref);
  } else if (p->ty_ref) {
    out += ' ';
    out += stars(p->ty_ref);
  }
  return out;
}

// The part after the declarator name: ")" closing a pointer to a
// function or array, parameter lists and array bounds.
std::string type_suffix(Syn &s, const ParserType &t) {
  std::string out;
  const ParserType *p = &t;
  if (p->ty_basic == TLINK && p->ty_link && p->ty_link->sy_type.ty_modif) out += ')';
  for (int guard = 0; p && guard < 1000; ++guard) {
    if (p->ty_modif == MFUNC) {
      out += '(';
      if (p->ty_proto) {
        bool first = true;
        for (const ParserType &e : p->ty_proto->entries) {
          if (!first) out += ", ";
          first = false;
          out += type_prefix(s, e) + type_suffix(s, e);
        }
      }
      out += ')';
    } else if (p->ty_modif == MARRAY) {
      out += '[';
      // The bound is printed from its expression, not from ty_dim; without one the result is "[]".
      if (p->ty_dimexpr) {
        char *buf = nullptr;
        size_t len = 0;
        // expr_print writes to a FILE, so its text is caught in a memory stream. The buffer and
        // length may be read only once the stream is closed or flushed, and the buffer is the
        // caller's to free.
        FILE *mem = open_memstream(&buf, &len);
        if (mem) {
          expr_print(s, p->ty_dimexpr, mem);
          std::fclose(mem);
          out += std::string(buf, len);
          std::free(buf);
        }
      }
      out += ']';
    }
    if (p->ty_basic != TLINK || !p->ty_link) break;
    p = &p->ty_link->sy_type;
    // Matches the parenthesis a nested type_prefix call opens for a deeper link to a function or
    // array.
    if (p->ty_modif && p->ty_basic == TLINK && p->ty_link && p->ty_link->sy_type.ty_modif) out += ')';
  }
  return out;
}

void print_type_prefix(Syn &s, const ParserType &t, FILE *f) { std::fputs(type_prefix(s, t).c_str(), f); }
void print_type_suffix(Syn &s, const ParserType &t, FILE *f) { std::fputs(type_suffix(s, t).c_str(), f); }
void print_decl_type(Syn &s, const ParserType &t, FILE *f) {
  print_type_prefix(s, t, f);
  print_type_suffix(s, t, f);
}

// English: "array[n] of ", "function with arguments(...) returning ",
// "pointer to " per level, qualifier names, then the base.
std::string describe_type_text(Syn &s, const ParserType &t) {
  std::string out;
  const ParserType *p = &t;
  auto pointers = [&](const ParserType &l) {
    for (int i = typeDepth(l.ty_ref); i > 0; --i) out += "pointer to ";
    std::string q = qual_names(s, l.ty_qualif, true);
    // Each name is taken to follow one separator, so the word starts at b + 1. In " const
    // volatile" the first pass takes characters 1 to 5, then b moves to the space at 6.
    for (size_t b = 0; b < q.size();) {
      size_t e = q.find(' ', b + 1);
      if (e == std::string::npos) e = q.size();
      out += q.substr(b + 1, e - b - 1) + " ";
      b = e;
    }
  };
  for (int guard = 0; guard < 1000; ++guard) {
    if (p->ty_modif == MARRAY) {
      out += cache_sprintf("array[%llu] of ", static_cast<unsigned long long>(p->ty_dim));
    } else if (p->ty_modif == MFUNC) {
      out += "function";
      if (p->ty_proto) {
        if (protoIsVoid(p->ty_proto)) {
          out += " with no arguments";
        } else {
          out += " with arguments(";
          bool first = true;
          for (const ParserType &e : p->ty_proto->entries) {
            if (!first) out += ", ";
            first = false;
            out += describe_type_text(s, e);
          }
          out += ")";
        }
      }
      out += " returning ";
    }
    // The pointers come after "returning" or "of", as they belong to the return type or the
    // elements.
    pointers(*p);
    if (p->ty_basic == TLINK && p->ty_link) {
      p = &p->ty_link->sy_type;
      continue;
    }
    break;
  }
  switch (p->ty_basic) {
    case TSTRUCT:
    case TUNION:
      out += p->ty_basic == TSTRUCT ? "struct " : "union ";
      if (p->ty_tag) out += p->ty_tag->sy_name[0] ? p->ty_tag->sy_name : cache_sprintf("S%d", static_cast<int>(p->ty_tag->sy_serial));
      break;
    case TENUM:
      out += p->ty_tag ? std::string("enum ") + p->ty_tag->sy_name : std::string("enum");
      break;
    default:
      // Only the unsigned form is marked; a signed type gets no sign word, unlike in type_prefix.
      if (p->ty_basic & 1u) out += "unsigned ";
      out += englishName(p->ty_basic);
      break;
  }
  return out;
}

void describe_type(Syn &s, const ParserType &t) { std::fputs(describe_type_text(s, t).c_str(), stderr); }

void describe_mismatch(Syn &s, const ParserType &a, const ParserType &b, const char *sep) {
  // Both types go on one stderr line; a null separator becomes " / ".
  std::fprintf(stderr, "%s%s%s\n", describe_type_text(s, a).c_str(), sep ? sep : " / ", describe_type_text(s, b).c_str());
}

void describe_not(Syn &s, const ParserType &t) { std::fprintf(stderr, "NOT %s\n", describe_type_text(s, t).c_str()); }

}  // namespace syn

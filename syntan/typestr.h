// Renderings of a ParserType: its size, its type string in the
// intermediate code, its C declaration form (the prototype file) and its
// English description (under diagnostics).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace syn {

struct Syn;
struct ParserType;
struct ParserSymbol;

// The structure and union tags a walk over members is inside, innermost
// first, as a chain on the walk's own stack.  A tag met again on its own
// path is a structure that holds itself, which only a source with an
// incomplete member type (already reported) can make: the walks stop there
// instead of recursing without end.
struct TagPath {
  const ParserSymbol *tag;
  const TagPath *outer;
  bool has(const ParserSymbol *t) const {
    for (const TagPath *p = this; p; p = p->outer)
      if (p->tag == t) return true;
    return false;
  }
};

uint64_t typeSize(Syn &s, const ParserType &t);
const char *make_type_string(Syn &s, const ParserType &t, bool lexical, bool expand, bool dims);
void write_type(Syn &s, const ParserType &t, char lead, FILE *f);
std::string type_prefix(Syn &s, const ParserType &t);
std::string type_suffix(Syn &s, const ParserType &t);
void print_type_prefix(Syn &s, const ParserType &t, FILE *f);
void print_type_suffix(Syn &s, const ParserType &t, FILE *f);
void print_decl_type(Syn &s, const ParserType &t, FILE *f);
std::string describe_type_text(Syn &s, const ParserType &t);
void describe_type(Syn &s, const ParserType &t);
void describe_mismatch(Syn &s, const ParserType &a, const ParserType &b, const char *sep);
void describe_not(Syn &s, const ParserType &t);

}  // namespace syn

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

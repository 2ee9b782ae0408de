// Declarations: declaration specifiers, struct, union and enum specifiers,
// declarators with pointers, arrays and functions, parameter lists, and the
// external declarations of the top level.  Statement bodies and
// initialisers belong to the statement and initialiser modules; until they
// exist a function body and an initialiser are passed over as balanced
// token groups.
#pragma once

#include <cstdint>

#include "syntan/types.h"

namespace syn {

struct Syn;
struct ParserSymbol;

// Declaration contexts that are no storage class.
enum : uint32_t { CTX_PROTO = 14, CTX_PROTO_KR = 15, CTX_TYPENAME = 'S' };

// Specifier flag word.
enum : uint32_t { DS_ALLOC = 0x1, DS_IMPLICIT_INT = 0x100 };

struct DeclSpec {
  uint32_t sclass = 0;  // written class, 0 for none
  ParserType type;
  ParserType lex;       // the type as written (typedef names not expanded), for --lextypes=on
  uint32_t flags = 0;
  const char *section = nullptr;
};

// Parses declaration specifiers; false when none were present at all.
bool decl_specs(Syn &s, DeclSpec &specs, uint32_t context);
ParserSymbol *decl_declarator(Syn &s, uint32_t context, DeclSpec &specs, ParserSymbol *owner, bool closeParams,
                              uint32_t offset);
// One external declaration or function definition.
void external_decl(Syn &s);
// A fresh level that links to an anonymous typedef of the type.
ParserType decl_wrapLink(Syn &s, const ParserType &t);
// A type name (casts, sizeof): specifiers and an abstract declarator.
void type_name(Syn &s, ParserType &t);
// True when the token begins a declaration.
bool starts_decl(Syn &s, int tok);

}  // namespace syn

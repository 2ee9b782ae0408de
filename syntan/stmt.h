// Function bodies, statements and initialisers.  Every loop and selection
// is lowered to labels and jumps here ("$U" jump, "$" conditional jump,
// "$UE" jump to the function's end, ")" return value), so the code
// generator never sees a structured statement.  Initialisers of static and
// file-scope objects become "[i" records; those of automatic scalars become
// assignments in the code.
#pragma once

#include <cstdint>

namespace syn {

struct Syn;
struct ParserSymbol;
struct DeclSpec;

// The body of the function being defined, from its "{" to its "}".
void func_body(Syn &s, ParserSymbol *fn);
// The initialiser after "=" of a static or file-scope object.
void init_decl(Syn &s, ParserSymbol *sym);
// The zero initialiser record of an uninitialised const object.
void init_zero_record(Syn &s, ParserSymbol *sym);
// A call record of the function-information file (--fipath=).
void fi_call(Syn &s, const char *callee);

}  // namespace syn

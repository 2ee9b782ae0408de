// The scanner: characters of the input into the tokens of the assembly
// language, steered by the parser through the lexer mode and the name
// space.  A word is asked of the keyword tables the mode selects before it
// is a name; a name that is a macro starts its expansion.
#pragma once

#include "asm/context.h"

// The next token code (-1 at the end of all input); its value is left in
// the context's token fields.
int asm_lex(AsmContext &ctx);
// One token of look-back: the next asm_lex returns it with its value.
void push_token(AsmContext &ctx, int token);
// The text of the comment token just read, kept from here on (a comment's
// text is made only when it is asked for, before the next token).
const char *lex_commentText(AsmContext &ctx);
// A number, floating constant or temporary-label reference whose first
// character is `first`, with a radix given by a prefix (0 for none).
int lex_token(AsmContext &ctx, int first, int radix);

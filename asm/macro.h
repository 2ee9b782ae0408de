// Macros and repetition: the bodies of MACRO, REPT, IRP and IRPC, read up
// to the matching ENDM into an encoded text (a parameter use is the byte
// 0x7F and the parameter's number, a LOCAL name 0x7F and 0x80 plus its
// number), and their expansion by pushing that text on the input stack.
#pragma once

#include <optional>
#include <string>

#include "asm/context.h"

// Reads the parameter list (none for REPT), for IRP the list and for IRPC
// the string, then the body up to the matching ENDM.
void macro_read_body(AsmContext &ctx, MacroRecord *record);
// Starts one repetition of the record (a macro call is one repetition).
void macro_expand(AsmContext &ctx, MacroRecord *record);
// The input reader's call when a macro text ends.
void macro_end(AsmContext &ctx);
// The input reader's call for the byte after 0x7F.
void macro_substitute(AsmContext &ctx, unsigned char b);
// The directives; each leaves an EOL token pushed back for the parser.
void do_rept(AsmContext &ctx, const ExprValue &count);
void do_irp(AsmContext &ctx);
void do_irpc(AsmContext &ctx);
// The next argument of the current line, or none at its end.
std::optional<std::string> read_macro_arg(AsmContext &ctx);
MacroRecord *macro_new(AsmContext &ctx, uint32_t kind);

// Source input: every source of an assembly read as one stream of lines
// (the command line's files one after another, the files they include, and
// the texts of macro expansions and arguments pushed on the input stack),
// with the current file name and line numbers for messages and nodes and
// the special comments of each physical line.
#pragma once

#include <string>

#include "asm/context.h"

// The next character of the current line, 0 at the end of a line, -1 when
// all input is used up.
int input_char(AsmContext &ctx);
// The next character without taking it (0 at the end of the line).
int peek_char(AsmContext &ctx);
// Gives back the character just read (not an end of line).
void unget_char(AsmContext &ctx, int c);
// Discards the rest of the current line.
void skip_to_eol(AsmContext &ctx);
// The unread rest of the current line without leading and trailing blanks.
const char *rest_of_line(AsmContext &ctx);
// 1 when the file was opened and pushed, else 0 after message 140.
int open_include(AsmContext &ctx, const char *name, bool fromCommandLine = false);
// Pushes a macro text (expansion true) or an argument text.
void push_text(AsmContext &ctx, const std::string &text, bool expansion);
void radix_push(AsmContext &ctx, int radix);
void radix_pop(AsmContext &ctx);
// The next source name of the command line, or none.
const char *next_source_name(AsmContext &ctx);
// Closes every open file of the input stack.
void input_close(AsmContext &ctx);

// The argument reader and the start-up convention of the passes.
//
// Every pass may take its arguments from a command file (one argument per
// line, named by a single "@file" argument) or, with no argument at all,
// from standard input.  osdep_getArgs splits lines into the program's one
// argument array: blanks and tabs separate, double or single quotes keep
// blanks, a backslash escapes a blank, a quote or another backslash and is
// kept before any other character.
#pragma once

#include <cstdint>

// Splits `text` (one line; standard input is not touched), or without a text
// every line of standard input, into the argument array.  Entry 0 is
// `progName` (an empty entry for none); standard input prompts with
// "<progName>> " when it is a terminal.  The array ends with a null entry.
// A second call reuses the same array, so copy a result before reading again.
char **osdep_getArgs(const char *text, const char *progName);
// Appends a private copy of `s` to the argument array.
void osdep_addArg(const char *s);
// Frees every text read so far (the earlier readings kept for callers that
// still hold them included) and empties the argument array.  For a harness
// or test that reads many times in one process and holds no entry.
void osdep_releaseArgs();
// The number of arguments stored by the last reading, entry 0 included.
int32_t osdep_argCount();

// The start-up convention of a pass.  With exactly one argument that begins
// with '@', standard input is reopened on the named command file (fatal
// message 141 when that fails) and the arguments are read from it; with no
// argument they are read from standard input; otherwise the command line is
// kept.  *argc and *argv are replaced by the arguments read.
void osdep_passArgs(int *argc, char ***argv, const char *progName);

// The argument list of one pass: the command line that `run_pass` writes to
// the pass's command file, one argument per line.  Each argument carries a
// flags word; bit 0 marks a configurable option (the user's linker options
// with a value and the driver's psect and class placements), the only ones
// that --getoption captures and --setoption replaces.
//
// Texts added through the interning operations live in the string cache
// until the program ends; texts added raw are kept as given.  arglist_free
// frees the entries and the list, never the texts.
#pragma once

#include <cstdint>

#include "drover/llist.h"

enum : uint32_t { PASSARG_CONFIGURABLE = 0x1 };

struct PassArg {
  const char *text;
  uint32_t flags;
};

struct ArgList {
  int passId;     // index into the pass table
  List *args;     // of PassArg, in command-line order
  int debugger;   // run the pass under the debugger (never set by this driver)
};

ArgList *arglist_new(int passId);
// One argument record and its release: records are reused from one list to
// the next, so a list's arguments cost no allocation of their own.
PassArg *arglist_newArg(uint32_t flags, const char *text);
void arglist_freeArg(PassArg *arg);
void arglist_free(ArgList *list);
void arglist_add(ArgList *list, const char *text);
void arglist_addFlagged(ArgList *list, uint32_t flags, const char *text);
void arglist_addf(ArgList *list, const char *format, ...) __attribute__((format(printf, 2, 3)));
void arglist_addFlaggedf(ArgList *list, uint32_t flags, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void arglist_addRaw(ArgList *list, const char *text);
// Every string of the vector, in order (none for a null vector).
void arglist_addAll(ArgList *list, const Vector *texts);
// "-D<macro>=<value>" or "-D<macro>", also recorded for --info.
void arglist_define(ArgList *list, const char *macro, const char *value);
void arglist_prepend(ArgList *list, const char *text);
void arglist_prependFlagged(ArgList *list, uint32_t flags, const char *text);
void arglist_prependf(ArgList *list, const char *format, ...) __attribute__((format(printf, 2, 3)));
void arglist_prependFlaggedf(ArgList *list, uint32_t flags, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void arglist_prependRaw(ArgList *list, const char *text);
uint32_t arglist_count(const ArgList *list);

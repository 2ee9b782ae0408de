// The compiler information listing of --info: the built-in functions, the
// predefined macros (names only or with their values), the supported devices,
// or all of that in the style of a predefined-macros configuration file.
// The driver records the built-in functions and every macro it predefines
// while it prepares the passes; the lists are printed to standard output or
// to the --infofile file.
#pragma once

#include <cstdint>

struct ChipInfo;

// --info bits.
enum : uint64_t {
  INFO_BUILTINS = 0x1,
  INFO_DEFINES = 0x2,
  INFO_DEFVALS = 0x4,
  INFO_DEVICES = 0x8,
  INFO_HEADERS = 0x10,
  INFO_CONF = 0x20,
};

// Records a built-in function; the name is kept as given (a text that lasts
// the run, such as a literal), once.
void info_add_builtin(const char *name);
// Records a predefined macro (value none for a macro without value); a
// second definition replaces the first.
void info_add_macro(const char *name, const char *value);
// The listing is printed before any build starts: once the build starts,
// the macros defined for its passes are no longer recorded.
void info_closeListing();
// The order of the listings: leading underscores skipped first, then the
// whole names.
int info_compareNames(const char *a, const char *b);
// Prints what the --info bits ask for, to the --infofile file or standard
// output.
void print_compiler_info();
int print_device_name(void *context, ChipInfo *ci);

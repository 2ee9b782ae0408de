// Small services of drover used across its passes: temporary files beyond
// the pass command files (those are app.h's), the names of outputs,
// listings and intermediate files, the filter through which the driver's
// own linker options pass so that the user's linker options win, and the
// code generator's function information appended to the linker's map.
#pragma once

#include <cstdint>
#include <cstdio>

struct ArgList;

struct Vector;

// ---- small helpers of the build road ----------------------------------------------
// The i-th string of a vector of strings.
const char *text_at(const Vector *v, uint32_t i);
// The count of a vector, 0 for none.
uint32_t count_of(const Vector *v);
// An output extension: the object-style one, or with the GCC style the other.
const char *output_ext(const char *objectStyle, const char *gccStyle);
// True for a path that names an existing file.
bool file_present(const char *path);

// ---- temporary files -------------------------------------------------------------
// Interns and registers the name for removal at exit; returns it.
const char *add_temp_file(const char *name);
// A new temporary file, registered.
const char *new_temp_file();
// The name with its extension (from the last '.') replaced by `ext`; not
// registered.
const char *replace_extension(const char *name, const char *ext);
// Removes one file when it exists ("rm <name>" first when verbose); nothing
// with --nodel.
void remove_file(const char *name);

// ---- names of outputs ------------------------------------------------------------
// The path's file name with its extension replaced.
const char *output_name(const char *path, const char *ext);
// The path's file name (extension replaced when `ext` is given) under
// `subdir` and then `dir` when given, relative to the working directory.
const char *listing_path(const char *path, const char *ext, const char *dir, const char *subdir);
// A per-source file: the path's file name with `ext` in the intermediate
// directory; with -C, -O and a single file argument the -O name in the
// output directory.  Relative.
const char *intermediate_path(const char *path, const char *ext);
// A build output: the output name's file name with `ext`, in the output
// directory when one is set.  Relative.
const char *output_path(const char *ext);
// Whether the name ends in ".as", ".asm", ".s" or ".sx", in any case.
int is_assembly_name(const char *name);

// ---- the driver's linker options -------------------------------------------------
// Appends a linker option the driver makes, marked configurable, unless the
// user's own linker options (-L-...) already set the same psects or class:
// a psect placement "-p" loses its items from the first one the user
// placed on; any other option with '=' is dropped when the user gave one of
// the same letter for the same name.
void add_driver_option(ArgList *args, const char *option);
void add_driver_option_text(ArgList *args, const char *text);
void add_driver_optionf(ArgList *args, const char *format, ...) __attribute__((format(printf, 2, 3)));

// ---- the map file ----------------------------------------------------------------
// Appends the code generator's function information file and the module
// table of the functions of the symbol file read last to the open map file,
// and closes it.
void append_function_info(FILE *map, const char *funcdat);

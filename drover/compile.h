// The whole-program and C99 passes of a build (compile.cpp): the C99 front
// end, the code generator over the program's intermediate files, the
// prototype file, and the option pieces those passes share with the
// device back end.
#pragma once

#include <cstdint>

struct ArgList;
struct Vector;

// The C99 front end compiles the source (not the preprocessed file) into
// <base>syntan; with --asmlist weaver then interleaves the source lines.
bool run_c99_front_end(const char *source, const char *base);
// The code generator over the program's intermediate files and libraries:
// feature mode writes the feature list to `featureFile`; program mode
// writes the program's assembly file and returns its name (none on failure).
const char *run_code_generator(int featureMode, const char *featureFile, Vector *inputsList,
                               const char *outBase);
// The prototype file of --proto (<base>pro) sorted and laid out as a header:
// extern functions, then static ones, each with and without parameters.
void rewrite_prototypes(const char *path, const char *source);
// The qualifier options of syntan, or (with "-Xclang" before each) of the
// C99 front end.
void qualifier_options(ArgList *args, int clangPrefix);
// "--cfgdata=<file>" or "--cfgdata=disabled".
void config_data_options(ArgList *args);
// A runtime library of the code generator: the device back end maps the
// name, a relative one is taken from the library directory; message 141
// when the file does not exist.
const char *runtime_library_path(const char *name);
// The function information file of the code generator.
const char *funcdat_file();
// -B, -N and -Q options from the object scanner.
void scanner_symbol_options(ArgList *args);
// -PMS options of every memory space's classes.
void codegen_memory_space_options(ArgList *args);

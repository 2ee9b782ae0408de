// The input lists of one drover build: every file argument, and every file
// the driver makes itself and wants treated as an input (temporary archives,
// runtime support sources), is sorted by its file-identification word into
// the lists the pass sequencer walks.  A C source also puts the intermediate
// file it will produce into the intermediate list, an assembler source the
// object it will produce into the object list.
#pragma once

#include <cstdint>

struct Vector;

struct InputLists {
  Vector *cSources;     // C sources and preprocessed C
  Vector *asmSources;   // assembler sources
  Vector *syntanFiles;  // intermediate-code files, given or to be produced
  Vector *objects;      // objects and object libraries, given or to be produced
  Vector *syntanLibs;   // intermediate-code libraries
  Vector *hexInputs;    // hex files to merge
  const char *summaryXml;  // the last .xml file given, normalised
  uint32_t fileCount;   // calls of classify_input
};

extern InputLists inputs;

// The name of a per-source output: the source's base name with `ext`, in the
// intermediate directory.
const char *intermediate_name(const char *source, const char *ext);

// The classification of one file argument into the input lists.
void classify_input(const char *file);

// The librarian's keys: replace, delete, extract, list modules, list
// symbols, reorder.  One run: the settings and names of the command line,
// the library read into memory, then the key's operation.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "objfmt/library.h"

struct ModuleName {
  std::string name;    // as given on the command line
  bool found = false;
};

struct LibRun {
  // Settings.
  int width = 80;
  bool unscramble = true;
  bool lastComponent = false;  // option i (key r only)
  bool subDefined = false, subUndefined = false;
  bool hasSubkeys = false;
  std::string symbol;
  bool syntanInputs = false;  // some non-option argument ends in ".syntan"

  // The library.
  std::string libName;
  bool exists = false;
  bool intermediateKind = false;
  std::vector<uint8_t> file;
  LibraryImage image;
  uint32_t stamp = 0;

  std::vector<ModuleName> modules;
  // Lower-cased compared name -> position of the last module name that has
  // it (built on first use).
  std::unordered_map<std::string, size_t> moduleIndex;
  bool indexed = false;
};

// Opens the library for the key (reads it, walks its directory, takes the
// run's time stamp, decides the library kind).
void lib_open(LibRun &run, char key);

void key_replace(LibRun &run);
void key_delete(LibRun &run);
void key_reorder(LibRun &run);
void key_extract(LibRun &run);
void key_modules(LibRun &run);
void key_symbols(LibRun &run);

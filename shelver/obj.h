// Reading a module file for the librarian: its bytes, the symbols its
// directory entry lists and the length stored (up to the END record of an
// object module; the whole file of an intermediate-code module).
#pragma once

#include <string>
#include <vector>

#include "objfmt/library.h"

struct ModuleFile {
  std::string path;
  std::vector<uint8_t> bytes;
  LibModuleScan scan;
  bool isObjectFile = false;  // identified as an object file (never scrambled)
};

// Reads the file and lists its symbols.  Ends the run on failure: "Can't
// open %s" (status 2), a "Bad object code format" report or "Too many
// symbols in %s" (status 6).  Warns when the module defines nothing.
void obj_readModule(const std::string &path, LibIdentState &ident, ModuleFile &m);

// Paths of the installation's sub-directories (bin, lib, dat, ...), with the
// driver's overrides of single sub-directories and the C standard library
// name that selects lib/<name>, sources/<name> and include/<name>.
// Results are interned strings; none (null) when the installation cannot be
// found.
#pragma once

enum RegKind : int {
  REG_BASE = 0,
  REG_BIN = 1,
  REG_LIB = 2,  // plus the C standard library when set
  REG_HELP = 3,
  REG_INCLUDE = 4,
  REG_DAT = 5,
  REG_SOURCES = 6,  // plus the C standard library when set
  REG_RESOURCES = 7,
  REG_DOCS = 8,
  REG_CONST = 9,
  REG_STDLIB_INCLUDE = 10,  // include/<library>; REG_INCLUDE while none is set
};

// An absolute name unchanged; otherwise the name joined to reg_instdir(kind).
const char *reg_mkpath(int kind, const char *name);
const char *reg_instdir(int kind);
const char *reg_create_path(const char *base, int kind);
// Overrides for REG_BIN, REG_LIB, REG_INCLUDE, REG_DAT and REG_SOURCES: the
// directory takes the place of the family directory.  1 when set or
// cleared (dir null); 0 for another kind or a path that is not a directory.
int reg_set_path(int kind, const char *dir);
int reg_clear_path(int kind);
void reg_set_c_stdlib(const char *name);
const char *reg_get_c_stdlib();

// Reader of the older linker's scripts (".lkr" files of the vnlink
// compatibility mode), run over the preprocessor's output.  It checks the
// text against the script language, reports errors and the directives this
// toolchain does not carry out, and builds a LinkerScript model: search
// paths, input files, memory regions with their address ranges, sections
// placed in regions, and the stack.  lkr_describe prints the model.
//
// Messages carry the position set by the preprocessor's line markers
// ("# 12 \"file\""); the caller resets the message position afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

struct HashTable;
struct Vector;

// Region types and their display names (lkr_typeName).
enum LkrRegionType : int {
  MEMR_DATABANK = 0,
  MEMR_SHAREBANK = 1,
  MEMR_ACCESSBANK = 2,
  MEMR_CODEPAGE = 3,
};
const char *lkr_typeName(int type);

struct LkrRange {
  uint64_t start;
  uint64_t end;  // >= start
  bool isProtected;
  bool filled;
  uint64_t fill;  // meaningful only when filled
};

struct LkrSection;

struct LkrRegion {
  const char *name;  // interned
  int type;
  Vector *ranges;    // LkrRange *, in the order given
  Vector *sections;  // LkrSection * placed here; null until the first
};

struct LkrSection {
  const char *name;  // interned
  LkrRegion *region;
};

struct LkrFile {
  const char *name;  // interned
  Vector *paths;     // copy of the search paths when the file was given
};

struct LkrStack {
  uint64_t size;
  LkrRegion *region;  // a RAM region, or null for the default
};

struct LinkerScript {
  const char *source;     // path of the preprocessed script
  HashTable *ramRegions;  // name -> LkrRegion * (DATABANK, SHAREBANK, ACCESSBANK)
  HashTable *romRegions;  // name -> LkrRegion * (CODEPAGE)
  Vector *sections;       // LkrSection *, in the order given
  Vector *cmds_files;     // LkrFile *, in the order given
  Vector *cmds_paths;     // const char * search paths, in the order given
  LkrStack *stack;        // null without a STACK directive
};

// Results of lkr_parse.
enum : int {
  LKR_PARSE_OK = 0,
  LKR_PARSE_SYNTAX = 1,
  LKR_PARSE_EXHAUSTED = 2,
};

LinkerScript *lkr_new();

// Opens and parses the preprocessed script at `path`.  A script that cannot
// be opened ends the program with status 1; otherwise the model is returned,
// also after errors.
LinkerScript *lkr_open_script(const char *path);

// Parses the scanner's current input (set by lkr_open_script or
// lkr_setInput) into the model.
int lkr_parse(LinkerScript *script);

// Makes `size` bytes at `text` the scanner's input, starting at line 1 of
// `file` (the name used in messages until a line marker changes it).  The
// bytes must stay valid while lkr_parse runs.
void lkr_setInput(const char *text, size_t size, const char *file);

// The model operations behind the directives.
void lkr_add_path(LinkerScript *script, const char *path);
void lkr_add_file(LinkerScript *script, const char *name);
void lkr_add_region(LinkerScript *script, int type, const char *name, uint64_t start,
                    uint64_t end, bool isProtected, bool filled, uint64_t fill);
void lkr_add_section(LinkerScript *script, const char *name, const char *region, bool rom);
void lkr_set_stack(LinkerScript *script, uint64_t size, const char *ramRegion);

// Releases a model (its interned texts stay).  The driver keeps its model
// until it exits; readers of many scripts in one process release theirs.
void lkr_destroy(LinkerScript *script);

// The listing of the model, interned.
const char *lkr_describe(const LinkerScript *script);

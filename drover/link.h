// The link and output passes of a build (link.cpp): the linker with the
// start-up module of each link step, the hex converter and hex tool, the
// debug converter, the librarian and the listing weaver.
#pragma once

#include <cstdint>

struct Vector;

struct LinkFiles {
  const char *symFile;  // symbol file
  const char *lkmFile;  // LKM map file
  const char *mapFile;  // map file
  const char *absFile;  // absolute object
};
// One link step (STAGE_PRELINK or STAGE_FINAL): binder with the runtime
// start-up module written and assembled for the stage; on success the LKM
// map file is loaded into the LKM model.
bool run_link(int stage, const char *startupBase, const LinkFiles &files);
// romform writes `output` of the kind; for Intel HEX fettle then runs.
bool run_hex_converter(const char *absFile, const char *output, uint64_t kind);
bool run_hex_tool(const char *hexFile);
// merrow for one debug-output kind (any other kind counts as success).
bool run_converter(const char *hexFile, const char *lkmFile, uint64_t kind);
// shelver "r" into `library`; the -T options with `withUserOptions`.
bool run_librarian(const char *library, Vector *members, int withUserOptions);
// weaver with its two files.
bool run_weaver(const char *source, const char *second);
// Message 1374 for every unsupported feature the prelink's symbols name,
// with the alternative its paired symbol gives.
void process_nosup_syms();
// The driver's own arguments, quoted in the start-up module's header.
void startup_setDriverArgs(Vector *args);

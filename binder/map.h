// binder's reports: the map file, the symbol file, the HTML memory map and
// the LKM file.  main.cpp opens them at start-up and closes them at exit;
// the passes call the hooks below at the points where each report takes its
// next section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace binder {

struct Link;
struct LinkSymbol;

// Start-up: opens the map (standard output for -M without a name), the
// symbol file, the LKM model and the HTML report, and prints the map head.
void reports_open(Link &lk, int argc, char **argv);
// Exit: renames the finished reports into place, or removes them when the run
// ended before they were complete.
void reports_close(Link &lk, bool complete);
// Placement, before any symbol is written: reads the avmap file of -V.
void avmap_read(Link &lk);
// The map, or none.
FILE *map_file(Link &lk);

// Pass 0, the first IDENT record.
void map_ident(Link &lk, unsigned major, unsigned minor, const std::string &machine);
// A symbol that goes to the output: the map's symbol table, the symbol file
// and (end of pass 1) the LKM symbols.
void report_symbol(Link &lk, LinkSymbol *s);
// Pass 2, bytes of a TEXT image written out: a note psect's go to the LKM file.
void report_note(Link &lk, const LinkSymbol *psect, const uint8_t *bytes, size_t n);
// Pass 2, a library is about to be read.
void map_library(Link &lk, const std::string &name);
// Pass 2, end of a module (before its pending sizes are folded); also called
// for the "COMMON" pseudo-module.
void map_modulePsects(Link &lk, const std::string &module);
// End of pass 1, after placement; end of pass 2, after the output end.
void reports_endPass1(Link &lk);
void reports_endPass2(Link &lk);

}  // namespace binder

// The memory summary of drover.  After the final link the linker's map file
// is read back into the driver's memory spaces and classes, and the reports
// that --summary chooses are printed from them: the psect usage map, the
// class usage table, the memory summary per space, the usage map of the hex
// file (copied from the hex tool's log), the digests of the hex image and
// the XML summary "memory.xml".  --memmap= prints the same reports for a map
// file the user names.
//
// Reports go to the message printer's plain output, or to their files with
// the file, xml and xmlfull sub-options; every report file is written under
// a temporary name beside it and renamed when complete.
#pragma once

#include <cstdint>
#include <cstdio>

struct MemorySpace;

// Adds every psect of the map file to its class: the class of that name in
// any space, else a class of that name in the space "OTHER" (made when
// missing, so `*spaces` may change).  Malformed lines give the warnings
// 162 and 1284 to 1288 or 1520 and are skipped.
void read_map_file(FILE *file, MemorySpace **spaces);

// The reports; with no file they go to the message output.
void print_psect_map(FILE *file, MemorySpace *spaces);
// Mode 0 the class usage table, mode 1 the memory summary per space.
void print_memory_usage(FILE *file, MemorySpace *spaces, int mode);
void print_class_usage(FILE *file, MemorySpace *spaces);
void print_memory_summary(FILE *file, MemorySpace *spaces);
// The hex tool's log from its " Legend:" line on; with no file to
// standard output.
void print_hex_usage(FILE *file, FILE *hxl);
void print_hex_sha1(FILE *file, FILE *hex);
void print_hex_sha256(FILE *file, FILE *hex);

// The reports of the --summary bits (opts.summary): on screen, and with
// `to_files` (and no failed pass) to their files.
void print_summaries(MemorySpace *spaces, int to_files);
// "memory.xml" (or the --summarydir setting) for the bits xml or xmlfull.
void write_memory_xml(uint64_t flags, MemorySpace *spaces);
// --memmap=: reads the map file and prints its summaries on screen.
void memmap_summary(const char *path);

// One formatted line and a line end, to the file or through the message
// printer's plain output; nothing while output is suppressed.
void log_line(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));

// What the last memory summary counted: the used total of a space, and of
// the space titled "Program space".
uint64_t space_used_total(const MemorySpace *space);
uint64_t program_used_size();

// The run of merrow, the debug-format converter: its settings, its format
// table, and the one context object that main owns and hands to every
// reader and writer (settings, program model, debug model, processor
// choice).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/outfile.h"
#include "merrow/coff.h"
#include "merrow/model.h"
#include "merrow/processor.h"
#include "merrow/sdb.h"

struct MerrowContext;

// One file format: how an input is identified, read or dumped and how an
// output is written.  A missing operation does nothing and answers no.
struct FormatDescriptor {
  bool (*fd_identify)(MerrowContext &cx, FILE *in);
  bool (*fd_read)(MerrowContext &cx, FILE *in, const char *name);
  bool (*fd_write)(MerrowContext &cx, FILE *out, const char *name);
  bool (*fd_dump)(MerrowContext &cx, FILE *in);
  const char *fd_name;
  const char *fd_key;
  const char *fd_ext;
  uint8_t fd_binary;
};

constexpr uint32_t FORMAT_COUNT = 7;
extern const FormatDescriptor format_table[FORMAT_COUNT];

struct MerrowOptions {
  uint8_t opt_verbose = 0;
  bool opt_identify_only = false;
  bool opt_dump = false;
  uint32_t opt_input_format = 0;  // 1-based; 0 identifies each input
  bool opt_big_endian = false;
  bool opt_strip_ext = false;
  bool opt_strip_underscore = false;
  bool opt_fake_abs = false;
  bool opt_fake_redef = false;
  std::string opt_processor;
  std::vector<std::string> opt_processor_words;
  uint32_t opt_code_delta = 1;
  bool opt_psect_flags_given = false;
  bool opt_dwarf = true;
  uint8_t opt_dwarf_addr_size = 0;
  uint32_t fake_abs_seg = 0;
  uint32_t ranges_mode = 0;    // --dwarf-use-ranges=: 0 never, 1 auto, 2 always
  uint32_t loclists_mode = 0;  // --dwarf-use-loclists=
};

struct OutputSlot {
  uint32_t format = 0;  // 1-based
  std::string name;     // empty: derived
};

struct MerrowContext {
  MerrowOptions opt;
  ProgramModel model;
  DebugModel debug;
  ProcessorState proc;
  CoffState coff;
  std::vector<std::string> input_files;
  std::vector<OutputSlot> output_slots;
  std::vector<std::string> outputNames;  // every output file named so far
  OutputFile pending;                    // the output being written; a fatal message removes it
  int messageFormats = 0;                // the -e choice handed to the message module
};

// The program's entry: the exit status.
int merrow_main(MerrowContext &cx, int argc, char **argv);
// "==> " and the text on standard error with -v.
void verbose_log(MerrowContext &cx, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The 1-based number of a format key (messages 602 to 604, fatal).
uint32_t format_index(const char *key);
// Sets a DWARF choice from "never", "auto" or "always".
void dwarf_parse_use_option(uint32_t &setting, const char *value);
// The name of the output of a slot: `given` (with ".ext" added when it has
// no "."), else `previous` with its extension replaced.
std::string output_name(const std::string &given, const std::string &previous, const char *ext);

// The format operations (formats.cpp and the readers' own files).
bool lkm_identify(MerrowContext &cx, FILE *in);
bool process_lkm_segments(MerrowContext &cx, FILE *in, const char *name);
bool symfile_identify(MerrowContext &cx, FILE *in);
bool symfile_read(MerrowContext &cx, FILE *in, const char *name);
bool symfile_write(MerrowContext &cx, FILE *out, const char *name);
bool ihex_identify(MerrowContext &cx, FILE *in);
bool ihex_read(MerrowContext &cx, FILE *in, const char *name);
bool ihex_write(MerrowContext &cx, FILE *out, const char *name);
bool srec_identify(MerrowContext &cx, FILE *in);
bool srec_read(MerrowContext &cx, FILE *in, const char *name);
bool srec_write(MerrowContext &cx, FILE *out, const char *name);
// UBROF: identified and dumped; reading and writing do nothing.
bool ubrof_identify(MerrowContext &cx, FILE *in);
bool ubrof_read(MerrowContext &cx, FILE *in, const char *name);
bool ubrof_write(MerrowContext &cx, FILE *out, const char *name);
bool ubrof_dump(MerrowContext &cx, FILE *in);

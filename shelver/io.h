// The librarian's input and output: its report texts and exit statuses, the
// library file read into memory, module files, and output files written to a
// temporary name beside their target and renamed when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/outfile.h"
#include "objfmt/library.h"

// Exit statuses.
enum : int {
  LIB_OK = 0,
  LIB_ERRORS = 1,       // errors were counted
  LIB_CANT_OPEN = 2,
  LIB_SEEK = 3,
  LIB_SIGNAL = 4,
  LIB_PASS1_ERRORS = 5, // errors counted by pass 1 of a rewriting key
  LIB_BAD = 6,          // usage, bad object code, too many symbols, write errors
};

struct LibSettings {
  bool quiet = false;
  bool noWarnings = false;
};
extern LibSettings lib_settings;

// Reports.  Warnings end in " (warning)"; errors are counted (and printed
// unless quiet); lib_fail prints and ends the run with the status.
void lib_warning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void lib_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void lib_fail(int status, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void lib_badFormat(const std::string &file, const std::string &what);
unsigned lib_errorCount();

// The report texts.
extern const char *const LIB_USAGE;
extern const char *const LIB_KEYS;
extern const char *const LIB_SUBKEYS;

// Reads a whole file.  False when it cannot be opened (errno tells why).
bool lib_readFile(const std::string &path, std::vector<uint8_t> &data);

// An output file built under a temporary name beside its target.  commit()
// renames it into place; a file never committed is removed (also when the
// run ends early, through lib_cleanup or a signal).
class LibOutput {
 public:
  // kind is "temp" or "output" for the write-error report.
  bool open(const std::string &target, const char *kind, int modeFrom = -1);
  void write(const void *data, size_t n);
  void write(const std::vector<uint8_t> &v) { write(v.data(), v.size()); }
  void commit();
  ~LibOutput();

 private:
  OutputFile out_;
  const char *kind_ = "output";
};

// Removes every uncommitted temporary file (exit hook and signal path).
void lib_removeTemporaries();
// Creates the directories of a path's directory part.
bool lib_makeDirs(const std::string &dir);

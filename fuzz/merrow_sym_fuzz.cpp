// Fuzz harness of merrow's symbol-file reader: the input is identified and
// read as a linker symbol file from a memory stream, the model is completed
// and written back.  The harness runs in an empty directory, so the object
// files the input names have no SDB files.  A fatal message throws back to
// the harness instead of ending the process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "merrow/merrow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  static FILE *sink = std::fopen("/dev/null", "w");
  static const bool inEmptyDir = [] {
    char dir[] = "/tmp/kv8_merrow_sym_fuzzXXXXXX";
    return mkdtemp(dir) && chdir(dir) == 0;
  }();
  (void)inEmptyDir;
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  auto *cx = new MerrowContext;
  cx->opt.opt_processor = "VYK16A87";
  cx->opt.opt_psect_flags_given = (size & 1) != 0;
  if (size & 1) cx->model.psect_flag_map["text"] = PDB_WRITE | PDB_EXEC;
  cx->model.code_spaces = {0};
  cx->model.data_spaces = {1};
  try {
    (void)symfile_identify(*cx, fp);
    std::rewind(fp);
    symfile_read(*cx, fp, "fuzz.sym");
    complete_model(*cx);
    symfile_write(*cx, sink, "out.sym");
  } catch (const fuzz::Exited &) {
  }
  std::fclose(fp);
  delete cx;
  return 0;
}

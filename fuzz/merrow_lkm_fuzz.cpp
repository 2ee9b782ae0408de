// Fuzz harness of merrow's LKM map-file input: the input is read as a map
// file from a memory stream into the program model (with an image's data
// block to place), and the model is completed and written as a symbol
// file.  The harness runs in an empty directory, so no SDB file is found.
// A fatal message throws back to the harness instead of ending the process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "c/common/lkm/lkm.h"
#include "fuzz/fuzz_support.h"
#include "merrow/merrow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  static FILE *sink = std::fopen("/dev/null", "w");
  static const bool inEmptyDir = [] {
    char dir[] = "/tmp/kv8_merrow_lkm_fuzzXXXXXX";
    return mkdtemp(dir) && chdir(dir) == 0;
  }();
  (void)inEmptyDir;
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  auto *cx = new MerrowContext;
  cx->opt.opt_processor = "VYK16A87";
  cx->opt.opt_fake_abs = (size & 1) != 0;
  cx->model.code_spaces = {0};
  cx->model.data_spaces = {1, 2};
  const uint8_t image[64] = {};
  add_data(*cx, 0x200, sizeof image, image, 0);
  try {
    if (lkm_identify(*cx, fp)) {
      std::rewind(fp);
      FILE *read = fp;
      fp = nullptr;  // the LKM module closes the stream it reads
      process_lkm_segments(*cx, read, "fuzz.lkm");
      complete_model(*cx);
      symfile_write(*cx, sink, "fuzz.sym");
    }
  } catch (const fuzz::Exited &) {
  }
  if (fp) std::fclose(fp);
  delete cx;
  lkm_free();
  return 0;
}

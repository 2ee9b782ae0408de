// Fuzz harness of merrow's SDB reader: the input is read as the SDB file of
// one module from a memory stream, the model is listed, reshaped into one
// module per source file and given its address ranges.  A fatal message
// throws back to the harness instead of ending the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "c/common/lkm/lkm.h"
#include "fuzz/fuzz_support.h"
#include "merrow/merrow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  static FILE *sink = std::fopen("/dev/null", "w");
  // No input stands for a missing SDB file.
  FILE *fp = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : nullptr;
  if (size && fp == nullptr) return 0;
  auto *cx = new MerrowContext;
  cx->opt.opt_processor = (size & 1) ? "VYK18A45" : "";
  cx->opt.opt_fake_redef = (size & 2) != 0;
  cx->opt.loclists_mode = (size & 4) ? 2 : 0;
  lkm_init();
  try {
    sdb_read_stream(*cx, fp, "fuzz.sdb", "fuzz.obj");
    sdb_dump(*cx, sink);
    sdb_raise_all_files(*cx);
    sdb_calc_ranges(*cx);
  } catch (const fuzz::Exited &) {
  }
  if (fp) std::fclose(fp);
  delete cx;
  lkm_free();
  return 0;
}

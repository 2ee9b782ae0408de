// Fuzz harness of the LKM map-file reader: the input is read as an LKM file
// from a memory stream; a model that reads is queried (function ranges of
// every symbol walk the split chains, line tables are sorted) and written
// back.  A fatal message throws back to the harness instead of ending the
// process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "c/common/lkm/lkm.h"
#include "common/alert.h"
#include "common/vector.h"
#include "fuzz/fuzz_support.h"

namespace {
void query() {
  Vector *syms = lkm_symbols();
  for (uint32_t i = 0; i < vec_size(syms); i++)
    (void)lkm_function_size(static_cast<LkmSymbol *>(vec_elementAt(syms, i))->lkmsym_label);
  vec_destroy(syms);
  Vector *objs = lkm_line_objects();
  for (uint32_t i = 0; i < vec_size(objs); i++)
    vec_destroy(lkm_lines_of_object(static_cast<const char *>(vec_elementAt(objs, i))));
  vec_destroy(objs);
  vec_destroy(lkm_dabs());
  vec_destroy(lkm_psects());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  static const std::string out = "/tmp/kv8_lkm_fuzz_" + std::to_string(getpid()) + ".lkm";
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  try {
    if (!lkm_isLKM(fp)) {
      fclose(fp);
      return 0;
    }
    if (lkm_read(fp, "fuzz.lkm")) {
      query();
      if (size & 1) lkm_write(out.c_str());  // writing every model would halve the rate
    }
  } catch (const fuzz::Exited &) {
  }
  lkm_free();
  unlink(out.c_str());
  return 0;
}

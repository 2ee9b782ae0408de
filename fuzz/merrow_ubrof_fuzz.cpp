// Fuzz harness of merrow's UBROF identification and dump: every record of the input is printed with the CRC check.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "merrow/merrow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  auto *cx = new MerrowContext;
  cx->opt.opt_verbose = 3;
  try {
    (void)ubrof_identify(*cx, fp);
    std::rewind(fp);
    (void)ubrof_dump(*cx, fp);
  } catch (const fuzz::Exited &) {
  }
  std::fclose(fp);
  delete cx;
  return 0;
}

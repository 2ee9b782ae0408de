// Fuzz harness of merrow's Intel HEX and S-record readers: the input is
// identified and read in either form from a memory stream, the data blocks
// are mapped onto a segment and written back in both forms.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "merrow/merrow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  static FILE *sink = std::fopen("/dev/null", "w");
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  auto *cx = new MerrowContext;
  cx->model.code_spaces = {0};
  Segment s;
  s.sg_number = 1;
  s.sg_name = "code";
  s.sg_load = 0x100;
  s.sg_size = 0x100;
  s.sg_delta = 1;
  add_seg(*cx, s);
  try {
    (void)ihex_identify(*cx, fp);
    std::rewind(fp);
    (void)srec_identify(*cx, fp);
    std::rewind(fp);
    if (size & 1) ihex_read(*cx, fp, "fuzz.hex");
    else srec_read(*cx, fp, "fuzz.s19");
    complete_model(*cx);
    ihex_write(*cx, sink, "out.hex");
    srec_write(*cx, sink, "out.s19");
  } catch (const fuzz::Exited &) {
  }
  std::fclose(fp);
  delete cx;
  return 0;
}

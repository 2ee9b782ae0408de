// Fuzz harness of merrow's UBROF identification and dump: every record of the input is printed with the CRC check.
#include <cstdio>

#include "fuzz/merrow_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return merrow_fuzzStream(data, size, [](MerrowContext &cx, FILE *fp) {
    (void)ubrof_identify(cx, fp);
    std::rewind(fp);
    (void)ubrof_dump(cx, fp);
  });
}

// Fuzz harness of merrow's COFF reader and dump: the input is identified, read into the program model, completed, and dumped with the symbols and line numbers.
#include <cstdio>

#include "fuzz/merrow_stream.h"
#include "merrow/coff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return merrow_fuzzStream(data, size, [](MerrowContext &cx, FILE *fp) {
    (void)qcoff_identify(cx, fp);
    std::rewind(fp);
    if (qcoff_read(cx, fp, "fuzz.cof")) complete_model(cx);
    std::rewind(fp);
    (void)qcoff_dump(cx, fp);
  });
}

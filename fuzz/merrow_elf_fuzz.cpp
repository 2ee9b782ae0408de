// Fuzz harness of merrow's ELF identification and its ELF and DWARF dump: every header table, symbol table and DWARF section of the input is printed.
#include <cstdio>

#include "fuzz/merrow_stream.h"
#include "merrow/elf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return merrow_fuzzStream(data, size, [](MerrowContext &cx, FILE *fp) {
    (void)elf_identify(cx, fp);
    std::rewind(fp);
    (void)elf_dump(cx, fp);
  });
}

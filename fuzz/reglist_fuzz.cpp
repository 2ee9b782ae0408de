// Fuzzes the reader of pragma register lists: the input is one list text
// read against the fake target's register table, and the set it gives is
// written back as a set text.  Messages are discarded.
#include <cstdint>
#include <string>

#include "codegen/core.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  CodeGen cg;
  try {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const RegisterSet set = parse_reg_list(cg, text.c_str());
    (void)regset_name(cg, set);
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

// Fuzz harness of the linker-script reader: any text is scanned and parsed
// into a model that lists and is released, never a crash, a hang or a leak.
// The message printer's exit hook throws back here, so no path can exit.
#include <cstdint>
#include <cstdio>
#include <string>

#include "c/common/vnlink/lkrfile.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(UINT32_MAX);
  std::string text(reinterpret_cast<const char *>(data), size);
  LinkerScript *script = lkr_new();
  script->source = "fuzz.lkr";
  try {
    lkr_setInput(text.data(), text.size(), "fuzz.lkr");
    int r = lkr_parse(script);
    if (r < 0 || r > 2) __builtin_trap();
    lkr_describe(script);
  } catch (const fuzz::Exited &) {
  }
  msg_setPosition(nullptr, nullptr);
  lkr_destroy(script);
  return 0;
}

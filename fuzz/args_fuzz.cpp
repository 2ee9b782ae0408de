// Fuzz harness of the argument reader: the input is one text to split, as
// the driver's options variable and options file give it.  The message
// printer's exit hook throws back here, so the error limit never exits.
// The reader keeps every earlier reading for callers that still hold its
// texts; the harness holds none, so it frees them after each input, or the
// run would outgrow any memory limit over millions of inputs.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "common/args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce();
  std::string text(reinterpret_cast<const char *>(data), size);
  try {
    char **e = osdep_getArgs(text.c_str(), "FUZZ");
    int32_t n = osdep_argCount();
    for (int32_t i = 0; i < n; ++i)
      if (!e[i] || strlen(e[i]) > 2047) __builtin_trap();
    if (e[n]) __builtin_trap();
  } catch (const fuzz::Exited &) {
  }
  osdep_releaseArgs();
  return 0;
}

// Fuzz harness of the USB descriptor compiler: any description is read and
// written as C, never a crash, a hang or a leak.  The message printer's exit
// hook throws back here, so no path can exit.
#include <cstdint>
#include <cstdio>

#include "common/alert.h"
#include "drover/usbconfig.h"

namespace {
struct Exited {};
void throwingExit(int) { throw Exited{}; }
void quiet(const char *) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = false;
  static FILE *sink = nullptr;
  if (!ready) {
    msg_setExitHook(throwingExit);
    msg_setOutputHook(quiet);
    // Errors add up over the run; the limit would end every later input at
    // its first error.
    msg_setErrorLimit(UINT32_MAX);
    sink = std::fopen("/dev/null", "w");
    ready = true;
  }
  if (size == 0 || !sink) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return 0;
  UsbDescription *d = nullptr;
  try {
    d = usb_read(in, "fuzz.usb");
    usb_writeC(d, sink);
  } catch (const Exited &) {
  }
  msg_setPosition(nullptr, nullptr);
  std::fclose(in);
  usb_destroy(d);
  return 0;
}

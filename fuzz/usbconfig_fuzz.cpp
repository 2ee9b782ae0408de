// Fuzz harness of the USB descriptor compiler: any description is read and
// written as C, never a crash, a hang or a leak.  The message printer's exit
// hook throws back here, so no path can exit.
#include <cstdint>
#include <cstdio>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "drover/usbconfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(UINT32_MAX);
  static FILE *sink = std::fopen("/dev/null", "w");
  if (size == 0 || !sink) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return 0;
  UsbDescription *d = nullptr;
  try {
    d = usb_read(in, "fuzz.usb");
    usb_writeC(d, sink);
  } catch (const fuzz::Exited &) {
  }
  msg_setPosition(nullptr, nullptr);
  std::fclose(in);
  usb_destroy(d);
  return 0;
}

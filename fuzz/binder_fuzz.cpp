// Fuzz harness of the linker: the first byte picks a set of options, the rest
// is one object file (or, with bit 7 of the first byte, a library) that is
// linked from memory through all three passes, placement, relocation and
// the output writer.  A fatal message throws back to the harness; every link
// starts from a reset state and its output goes to a temporary file that is
// removed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "binder/binder.h"
#include "common/alert.h"

using namespace binder;

namespace {
struct FatalMessage {};
void throwOnExit(int) { throw FatalMessage{}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static bool init = false;
  if (!init) {
    msg_setAppName("linker");
    msg_setExitHook(throwOnExit);
    msg_setAlertHook(position_hook);
    msg_setErrorLimit(1000000);
    init = true;
  }
  binder_reset();
  uint8_t sel = data[0];
  std::vector<uint8_t> image(data + 1, data + size);
  opt.outName = "/tmp/kv8-binder-fuzz-" + std::to_string(getpid()) + ".obj";
  try {
    switch (sel & 7) {
      case 0: opt.P = {"text=0,data=100h"}; break;
      case 1: class_ranges("CODE=0-FFFh,2000h-2FFFh"); class_ranges("RAM=20h-7Fh/120hx2"); break;
      case 2: opt.R = true; break;
      case 3: opt.L = true; opt.P = {"text=0/200h,data=text"}; break;
      case 4: opt.hasG = true; opt.G = "A/10h"; break;
      case 5: class_delta("CODE=2"); class_ranges("CODE=0-7FFh"); break;
      case 6: opt.F = true; opt.I = true; break;
      default: opt.binary = true; break;
    }
    if (sel & 8) opt.X = opt.Z = true;
    if (sel & 16) opt.P.push_back("bss=-100h");
    out_open();
    sym_init();
    Input in;
    in.name = (sel & 0x80) ? "in.lib" : "in.obj";
    in.isLib = (sel & 0x80) != 0;
    in.memory = &image;
    inputs.push_back(std::move(in));
    link_passes();
    out_finish(false);
  } catch (const FatalMessage &) {
  }
  io_reset();
  return 0;
}

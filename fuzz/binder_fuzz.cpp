// Fuzz harness of the linker: the first byte picks a set of options, the rest
// is one object file (or, with bit 7 of the first byte, a library) that is
// linked from memory through all three passes, placement, relocation and
// the output writer.  A fatal message throws back to the harness; every link
// is a new Link and its output goes to a temporary file that is removed.
#include <cstddef>
#include <cstdint>
#include <memory>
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
  auto link = std::make_unique<Link>();
  Link &lk = *link;
  position_attach(&lk);
  Options &opt = lk.opt;
  uint8_t sel = data[0];
  std::vector<uint8_t> image(data + 1, data + size);
  opt.outName = "/tmp/kv8-binder-fuzz-" + std::to_string(getpid()) + ".obj";
  try {
    switch (sel & 7) {
      case 0: opt.placements = {"text=0,data=100h"}; break;
      case 1: class_ranges(lk, "CODE=0-FFFh,2000h-2FFFh"); class_ranges(lk, "RAM=20h-7Fh/120hx2"); break;
      case 2: opt.relocatable = true; break;
      case 3: opt.keepRelocations = true; opt.placements = {"text=0/200h,data=text"}; break;
      case 4: opt.selectorGiven = true; opt.selector = "A/10h"; break;
      case 5: class_delta(lk, "CODE=2"); class_ranges(lk, "CODE=0-7FFh"); break;
      case 6: opt.noCode = true; opt.undefinedWarns = true; break;
      default: opt.binaryOutput = true; break;
    }
    if (sel & 8) opt.noLocals = opt.noCompilerSymbols = true;
    if (sel & 16) opt.placements.push_back("bss=-100h");
    out_open(lk);
    sym_init(lk);
    Input in;
    in.name = (sel & 0x80) ? "in.lib" : "in.obj";
    in.isLib = (sel & 0x80) != 0;
    in.memory = &image;
    lk.inputs.push_back(std::move(in));
    link_passes(lk);
    out_finish(lk, false);
  } catch (const FatalMessage &) {
  }
  position_attach(nullptr);
  return 0;
}

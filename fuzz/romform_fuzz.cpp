// Fuzz harness of the hex converter's object-to-image path: the first byte
// picks the output format (and record settings), the rest is the absolute
// object, read from memory through the same record loop and image writers
// as the program, into a new RunState per input.  A fatal message throws
// back to the harness instead of ending the process; the output stays in
// memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "romform/convert.h"
#include "romform/run.h"

namespace {
void pickFormat(RunState &run, uint8_t sel) {
  switch (sel & 15) {
    case 0: break;  // Intel HEX
    case 1: run.intelLinear = true; break;
    case 2: run.motorola = true; break;
    case 3: run.motorola = run.motorolaSyms = true; break;
    case 4: run.tekhex = true; break;
    case 5: run.tekhexExt = true; break;
    case 6: run.binary = true; run.fill = 0xFF; run.fillEnd = sel & 0x80 ? 0x2000 : 0; break;
    case 7: run.ubrof = true; break;
    case 8: run.coff = true; break;
    case 9: run.dosExe = true; run.reloc = run.large = (sel & 0x80) != 0; break;
    case 10: run.cpm86 = run.reloc = run.large = true; break;
    case 11: run.progP = run.reloc = run.large = run.progSyms = true; break;
    case 12: run.progP = run.progN = run.reloc = run.large = true; break;
    case 13: run.segExe = run.segTable = run.large = true; break;
    case 14: run.xout = run.segTable = true; break;
    case 15: run.segTable = run.reloc = true; break;
  }
  if (sel & 0x10) run.maxRecord = 16;
  if (sel & 0x20) run.rounding = 4;
  if (sel & 0x40) run.reverse = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool named = [] {
    msg_setAppName("romform");
    return true;
  }();
  (void)named;
  fuzz::setUpOnce(1u << 30);
  if (size < 2) return 0;
  auto state = std::make_unique<RunState>();
  RunState &run = *state;
  pickFormat(run, data[0]);
  FILE *in = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "rb");
  if (!in) return 0;
  try {
    romform_convert(run, in);
  } catch (const fuzz::Exited &) {
  }
  std::fclose(in);
  return 0;
}

// Fuzz harness of the hex converter's object-to-image path: the first byte
// picks the output format (and record settings), the rest is the absolute
// object, read from memory through the same record loop and image writers
// as the program.  A fatal message throws back to the harness instead of
// ending the process; the output stays in memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "romform/convert.h"
#include "romform/run.h"

namespace {
void pickFormat(uint8_t sel) {
  switch (sel & 15) {
    case 0: break;  // Intel HEX
    case 1: g.intelLinear = true; break;
    case 2: g.motorola = true; break;
    case 3: g.motorola = g.motorolaSyms = true; break;
    case 4: g.tekhex = true; break;
    case 5: g.tekhexExt = true; break;
    case 6: g.binary = true; g.fill = 0xFF; g.fillEnd = sel & 0x80 ? 0x2000 : 0; break;
    case 7: g.ubrof = true; break;
    case 8: g.coff = true; break;
    case 9: g.dosExe = true; g.reloc = g.large = (sel & 0x80) != 0; break;
    case 10: g.cpm86 = g.reloc = g.large = true; break;
    case 11: g.progP = g.reloc = g.large = g.progSyms = true; break;
    case 12: g.progP = g.progN = g.reloc = g.large = true; break;
    case 13: g.segExe = g.segTable = g.large = true; break;
    case 14: g.xout = g.segTable = true; break;
    case 15: g.segTable = g.reloc = true; break;
  }
  if (sel & 0x10) g.maxRecord = 16;
  if (sel & 0x20) g.rounding = 4;
  if (sel & 0x40) g.reverse = true;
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
  romform_reset();
  pickFormat(data[0]);
  FILE *in = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "rb");
  if (!in) return 0;
  try {
    romform_convert(in);
  } catch (const fuzz::Exited &) {
  }
  std::fclose(in);
  return 0;
}

// Checks of the baseline devices' program-memory reads.  A baseline read
// of a constant calls the string table with the byte's offset from the
// table's base in FSR; the table's computed jump takes the offset from
// FSR, whose implemented bits (5 on a device of one bank) bound the
// table.  Constant data beyond that bound needs the large table, which
// these reads do not drive: rather than a program whose reads jump into
// the wrong words (or a table that is never written), the build stops
// with a message that says how much there is and how much fits.
#include "codegen/vyk/base2.h"

#include "c/common/chip.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"

void b2_checkStringTable(CodeGen &cg) {
  if (!cg.chip || !chip_isBaseline(cg.chip) || cg.target->base2.strtabRefused || strtab_isSmall(cg)) return;
  const uint32_t bytes = cg.data.stringBytes + cg.data.constBytes;
  if (!bytes) return;
  uint32_t limit = 256;
  if (chip_isVYK12(cg.chip) && cg.chip->c_banks < 8) {
    static constexpr uint32_t kBits[8] = {5, 5, 6, 6, 7, 7, 7, 7};
    limit = 1u << kBits[cg.chip->c_banks];
  }
  cg.target->base2.strtabRefused = true;
  msg(2370, static_cast<long>(bytes), static_cast<long>(limit - 11));
}

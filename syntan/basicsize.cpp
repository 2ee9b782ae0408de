// Basic type sizes (see basicsize.h).
#include "syntan/basicsize.h"

#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "syntan/context.h"

namespace syn {
namespace {

int64_t largestFor(uint8_t size) {
  if (size == 0) return 0;
  if (size >= 8) return INT64_MAX;
  return static_cast<int64_t>((uint64_t{1} << (8u * size - 1u)) - 1u);
}

}  // namespace

// -Z<size>,<size>,...[,p<size>]: the slots in table order, the 24-bit slot
// taking an entry only with -J.  A zero or missing size is error 210.
void sizes_set(Syn &s, const char *text) {
  const char *p = text;
  bool reported = false;
  for (int i = 0; i < BasicSizes::kSlots; ++i) {
    if (i == SL_SHORTLONG && !s.opt.shortLong) continue;
    SizeSlot &slot = s.sizes.slots[i];
    if (!p || *p == '\0' || *p == 'p' || *p == 'P') {
      // A short list: the slots without an entry keep their defaults.
      if (!reported) msg(210);
      reported = true;
      break;
    }
    slot.size = static_cast<uint8_t>(std::atoi(p) & 0xff);
    if (slot.size == 0 && !reported) {
      msg(210);
      reported = true;
    }
    if (slot.code != 18 && slot.code != 20) slot.largest = largestFor(slot.size);
    p = std::strchr(p, ',');
    if (p) ++p;
  }
  if (p && (*p == 'p' || *p == 'P')) s.sizes.pointerSize = static_cast<uint32_t>(std::atoi(p + 1));
}

int64_t sizes_largest(const Syn &s, SizeSlotIndex slot) { return s.sizes.slots[slot].largest; }

uint64_t sizes_of(Syn &s, uint32_t code) {
  const SizeSlot *sl = s.sizes.slots;
  switch (code) {
    case 4: case 5: return sl[SL_CHAR].size;
    case 6: case 7: return sl[SL_SHORT].size;
    case 8: case 9: case 22: return sl[SL_INT].size;
    case 10: case 11: return sl[SL_SHORTLONG].size;
    case 12: case 13: return sl[SL_LONG].size;
    case 14: case 15: return s.opt.longLong ? 2u * sl[SL_LONG].size : sl[SL_LONG].size;
    case 16: case 17: return sl[SL_INDEX].size;
    case 18: return sl[SL_FLOAT].size;
    case 20: return sl[SL_DOUBLE].size;
    case 3: return s.opt.boolType ? sl[SL_BOOL].size : 0;
    case 2: msg(211); return 0;
    case 33: return s.sizes.pointerSize ? s.sizes.pointerSize : sl[SL_INDEX].size;
    default: return 0;
  }
}

// The smallest basic type that holds v: m is |v| for a negative v, else
// v / 2, compared with the largest values of char, short, int, short long
// and long; unsigned when v is not negative.
uint32_t sizes_smallest(const Syn &s, int64_t v) {
  const uint64_t m = v < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v) / 2u;
  const uint32_t plus = v < 0 ? 0u : 1u;
  const SizeSlotIndex order[] = {SL_CHAR, SL_SHORT, SL_INT, SL_SHORTLONG, SL_LONG};
  for (SizeSlotIndex i : order)
    if (static_cast<uint64_t>(s.sizes.slots[i].largest) >= m) return s.sizes.slots[i].code + plus;
  return 14u + plus;
}

}  // namespace syn

// Basic type sizes: the table the driver sets with -Z, the size of a basic
// type and the smallest basic type that holds a value.
#pragma once

#include <cstdint>

namespace syn {

struct Syn;

struct SizeSlot {
  uint32_t code;
  uint8_t size;
  int64_t largest;  // largest value of the signed type of that size
};

struct BasicSizes {
  static constexpr int kSlots = 10;
  SizeSlot slots[kSlots] = {
      {4, 1, 127}, {6, 2, 32767}, {8, 2, 32767}, {10, 3, 8388607}, {12, 4, 2147483647},
      {14, 8, INT64_MAX}, {16, 2, 32767}, {18, 4, 0}, {20, 8, 0}, {3, 1, 1},
  };
  uint32_t pointerSize = 0;
};

enum SizeSlotIndex { SL_CHAR, SL_SHORT, SL_INT, SL_SHORTLONG, SL_LONG, SL_LONGLONG, SL_INDEX, SL_FLOAT, SL_DOUBLE, SL_BOOL };

// The -Z argument.
void sizes_set(Syn &s, const char *text);
uint64_t sizes_of(Syn &s, uint32_t code);
uint32_t sizes_smallest(const Syn &s, int64_t v);
int64_t sizes_largest(const Syn &s, SizeSlotIndex slot);

}  // namespace syn

// Pointer classes (see pointers.h).
#include "c/common/pointers.h"

#include "common/kvdebug.h"

// Maps a pointer class id to its size, and encoded pointer codes to ids. Lookups index this table
// by id - 1, so rows must stay in id order without gaps.
const PointerClass kv8_pointers[PTR_END] = {
    {1, 1},  {2, 2},  {3, 3},  {4, 1},  {5, 1},  {6, 1},  {7, 1},  {8, 1},  {9, 1},  {10, 1}, {11, 1},
    {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {22, 1},
    {23, 1}, {24, 1}, {25, 2}, {26, 2}, {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {32, 2}, {33, 3},
    {34, 2}, {35, 2}, {36, 3}, {37, 2}, {38, 3}, {39, 2}, {40, 1}, {41, 1}, {42, 1}, {43, 1}, {44, 1},
    {45, 1}, {46, 1}, {47, 1}, {48, 1}, {49, 1}, {50, 1}, {51, 1}, {52, 1}, {53, 1}, {54, 1}, {55, 1},
};

uint32_t ptr_getSize(uint32_t id) {
  DB_CHECK(id >= PTR_START);
  DB_CHECK(id <= PTR_END);
  // Keeps the index inside the table: id 0 would wrap id - 1 round to 0xFFFFFFFF.
  if (id < PTR_START || id > PTR_END) return 0;
  const PointerClass *ptr = &kv8_pointers[id - 1];
  DB_CHECK(ptr->ptr_id == id);
  return ptr->ptr_size;
}

uint32_t ptr_validSize(uint32_t size) {
  if (size >= 1 && size <= 3) return size;
  DB_CHECK_TEXT(0, "size >= 1 && size <= 3");
  return 0;
}

uint32_t ptr_class_from_space(uint32_t code) {
  // Two neighbouring codes share an id: 4 and 5 both give 6, and 62 and 63 give 55.
  if (code < 32) return 4 + code / 2;
  if (code < 64) return 40 + (code - 32) / 2;
  return PTR_NULL;
}

uint32_t ptr_class_from_bits(uint32_t code) {
  // Eight codes share an id: 16 to 23 give 22.
  if (code < 32) return 20 + code / 8;
  return PTR_NULL;
}

// Pointer classes: the size in bytes of every kind of pointer the code
// generators distinguish.  The symbolic-debug writer names a pointer type by
// its class id and the debug-format converter sizes such types with
// ptr_getSize.
#pragma once

#include <cstdint>

enum : uint32_t { PTR_NULL = 0, PTR_START = 1, PTR_END = 55 };

struct PointerClass {
  uint32_t ptr_id;
  uint32_t ptr_size;  // 1 to 3 bytes
};

// Row n holds id n + 1.
extern const PointerClass kv8_pointers[PTR_END];

uint32_t ptr_getSize(uint32_t id);
// The size when it is 1, 2 or 3; otherwise an internal check and 0.
uint32_t ptr_validSize(uint32_t size);
// Codes 0-31 give ids 4-19, codes 32-63 ids 40-55, others PTR_NULL.
uint32_t ptr_class_from_space(uint32_t code);
// Codes 0-31 give ids 20-23, others PTR_NULL.
uint32_t ptr_class_from_bits(uint32_t code);

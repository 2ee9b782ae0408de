// Whether a value fits the field it is stored in, and the one report of a
// value that does not: the assemblers and the linker word range errors of
// operands, relocated fields and addresses alike.
//
// A field is given by its mask (all ones over its width).  A value fits when
// it has no bits above the mask, or when all bits above the mask are ones
// (a negative value of the field's width).
#pragma once

#include <cstdint>
#include <string>

// The mask and byte width of a relocated field from its kind-and-size byte:
// for the RELBITS kinds (0xC0 to 0xFF) the low nibble counts bits, else
// bytes (4 bytes: the whole 32 bits).
struct FieldShape {
  uint64_t mask = 0;
  unsigned bytes = 0;
};
FieldShape field_shape(uint8_t kindByte);

inline bool field_fits(int64_t value, uint64_t mask) {
  uint64_t above = static_cast<uint64_t>(value) & ~mask;
  return above == 0 || above == ~mask;
}

// Sign-extends the field's old contents (value AND mask) from the mask's top bit.
inline int64_t field_signExtend(uint64_t v, uint64_t mask) {
  v &= mask;
  if (mask && (v & ((mask >> 1) + 1))) v |= ~mask;
  return static_cast<int64_t>(v);
}

// What a report names: the referenced symbol or psect (none for an
// expression), the value, the field and where it is.
struct FieldOverflow {
  const char *refKind = nullptr;  // "symbol" or "psect"; null for an expression
  std::string refName;
  int64_t value = 0;
  unsigned bytes = 0;
  uint32_t address = 0;  // link address of the field
  uint32_t delta = 1;
  std::string library;   // library name while one is read, else empty
  std::string file;
  uint32_t record = 0;
  uint32_t offset = 0;
};
// Issues 1356 (a named reference) or 1357 (an expression).
void field_reportOverflow(const FieldOverflow &o);

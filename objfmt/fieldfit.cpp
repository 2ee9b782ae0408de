// The shared range report of values that do not fit their fields.
#include "objfmt/fieldfit.h"

#include "common/alert.h"

// Turns a field's kind byte into a mask and byte count, and reports values that do not fit.
FieldShape field_shape(uint8_t kindByte) {
  FieldShape f;
  unsigned n = kindByte & 15;
  // From 0xC0 up, the low four bits count bits: 0xC5 gives mask 0x1F in one byte. Below, they
  // count bytes.
  if (kindByte >= 0xC0) {
    f.mask = (uint64_t(1) << n) - 1;
    f.bytes = (n + 7) / 8;
  } else {
    f.mask = n >= 4 ? 0xFFFFFFFFull : (uint64_t(1) << (8 * n)) - 1;
    f.bytes = n;
  }
  return f;
}

void field_reportOverflow(const FieldOverflow &o) {
  const char *plural = o.bytes == 1 ? "" : "s";
  // A delta of 0 counts as 1, which keeps the division below defined.
  uint32_t delta = o.delta ? o.delta : 1;
  const char *colon = o.library.empty() ? "" : ":";
  unsigned long value = static_cast<unsigned long>(o.value);
  unsigned long addr = o.address, unitAddr = o.address / delta;
  if (o.refKind)
    msg(1356, o.refKind, o.refName, value, o.bytes, plural, addr, delta, unitAddr, o.library, colon,
        o.file, o.record, o.offset);
  else
    msg(1357, value, o.bytes, plural, addr, delta, unitAddr, o.library, colon, o.file, o.record,
        o.offset);
}

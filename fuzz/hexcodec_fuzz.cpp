// Fuzz harness of the shared Intel HEX and S-record decoders: the input is
// read as a text of records in both formats, record by record to its end.
// A decoder must stop at the end of the text whatever the counts claim.
#include <cstddef>
#include <cstdint>

#include "common/hexcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HexRecord rec;
  size_t pos = 0;
  while (hex_decodeIntel(data, size, pos, rec) != HexStatus::NoRecord) {
    if (pos > size) __builtin_trap();
  }
  pos = 0;
  while (hex_decodeSrec(data, size, pos, rec) != HexStatus::NoRecord) {
    if (pos > size) __builtin_trap();
  }
  return 0;
}

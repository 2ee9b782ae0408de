// Intel HEX and Motorola S-record lines: the one encoder and decoder of both
// formats, shared by the hex converter (romform), the hex-file utility
// (fettle) and the debug converter.  The module knows the shape of a single
// record line only; what the records mean (extended addresses, start
// records, which record types a program accepts) is the caller's business.
//
// Encoding appends the record's text without its end of line, so a caller
// chooses its own line ending (and may leave it off the last line).  Hex
// digits are written in upper case.
//
// Decoding never reports a message: it returns a status and the caller
// words the diagnostic.  Every length is checked against the text before it
// is used, so a truncated or damaged record is a status, never a read past
// the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Intel HEX record types.
enum : uint8_t {
  IHEX_DATA = 0,
  IHEX_END = 1,
  IHEX_EXT_SEGMENT = 2,   // the upper address as a paragraph (address >> 4)
  IHEX_START_SEGMENT = 3,  // CS:IP of the entry point
  IHEX_EXT_LINEAR = 4,    // the upper 16 bits of the address
  IHEX_START_LINEAR = 5,  // the 32-bit linear entry point
};

// Appends `digits` hex digits of v (upper case) to s.
void hex_appendDigits(std::string &s, uint32_t v, int digits);

// Appends one Intel HEX record ':' count address type data checksum; n is
// at most 255.  The checksum is the two's complement of the byte sum.
void hex_appendIntel(std::string &s, uint8_t type, uint16_t address, const uint8_t *data, size_t n);

// Appends one S-record 'S' type count address data checksum, the address
// written in addrBytes bytes (2, 3 or 4); n + addrBytes + 1 is at most 255.
// The checksum is the one's complement of the byte sum.
void hex_appendSrec(std::string &s, char type, unsigned addrBytes, uint32_t address,
                    const uint8_t *data, size_t n);

// Address bytes of an S-record type: 2 for S0, S1, S5, S9; 3 for S2, S6, S8;
// 4 for S3, S7; 0 for anything else.
unsigned hex_srecAddressBytes(char type);

enum class HexStatus {
  Ok,
  NoRecord,  // no further record start in the text
  Bad,       // a record start, but not enough hex digit pairs for its fields
};

// One decoded record of either format.
struct HexRecord {
  uint8_t type = 0;       // Intel: the type byte; S-record: the type digit as a number 0..9
  uint32_t address = 0;   // Intel: 16 bits; S-record: as many bytes as the type has
  uint8_t count = 0;      // data bytes
  uint8_t data[255] = {};
  bool checksumOk = false;
};

// Decodes the next Intel HEX record of text[0, length): text up to the next
// ':' at or after `pos` is passed over, then come pairs of hex digits (count,
// address high and low, type, count data bytes, checksum).  On Ok and Bad
// `pos` is left after what was read; on NoRecord it is length.  The record's
// type is not checked against the known ones.
HexStatus hex_decodeIntel(const uint8_t *text, size_t length, size_t &pos, HexRecord &rec);

// Decodes the next S-record: text up to the next 'S' at or after `pos` is
// passed over, then come the type digit and pairs of hex digits (count,
// address, data, checksum).  A type without a known address width is Bad.
HexStatus hex_decodeSrec(const uint8_t *text, size_t length, size_t &pos, HexRecord &rec);

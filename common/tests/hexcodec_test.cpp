// The Intel HEX and S-record codec: known lines, round trips of every record
// shape both formats write, and the damaged records a reader must refuse.
#include "common/hexcodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the decoders the raw bytes of a string. The pointer holds only as long as the string lives
// and is not changed.
const uint8_t *bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

TEST(HexCodec, KnownLines) {
  const uint8_t data[4] = {0x01, 0x02, 0xAB, 0xFF};
  const uint8_t zero[2] = {0, 0};
  // An Intel checksum is the two's complement of the byte sum: 04+01+00+00+01+02+AB+FF = 1B2, and
  // the low byte B2 negated is 4E. An S-record checksum is the ones' complement:
  // 07+01+00+01+02+AB+FF = 1B5, and B5 inverted is 4A.
  struct Case {
    std::string line, want;
  } cases[] = {
      {[] { std::string s; hex_appendIntel(s, IHEX_END, 0, nullptr, 0); return s; }(), ":00000001FF"},
      {[] { std::string s; hex_appendIntel(s, IHEX_END, 0x1234, nullptr, 0); return s; }(), ":00123401B9"},
      {[&] { std::string s; hex_appendIntel(s, IHEX_EXT_LINEAR, 0, zero, 2); return s; }(), ":020000040000FA"},
      {[&] { std::string s; hex_appendIntel(s, IHEX_DATA, 0x0100, data, 4); return s; }(), ":040100000102ABFF4E"},
      {[&] { std::string s; hex_appendSrec(s, '1', 2, 0x0100, data, 4); return s; }(), "S10701000102ABFF4A"},
      {[] { std::string s; hex_appendSrec(s, '9', 2, 0, nullptr, 0); return s; }(), "S9030000FC"},
      {[] { std::string s; hex_appendSrec(s, '8', 3, 0x123456, nullptr, 0); return s; }(), "S8041234565F"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.line, c.want);
  std::string digits = "x";
  // The value is padded with zeros to six digits and appended behind what the string already
  // holds.
  hex_appendDigits(digits, 0xBEEF, 6);
  EXPECT_EQ(digits, "x00BEEF");
}

TEST(HexCodec, IntelRoundTrip) {
  // Every record type, empty and full data, and several records in one text
  // with line endings and noise between them (which a reader passes over).
  std::vector<uint8_t> full(255);
  // The product wraps modulo 256, and as 7 is odd all 255 bytes differ, so a shifted or swapped
  // byte shows up.
  for (size_t i = 0; i < full.size(); i++) full[i] = static_cast<uint8_t>(i * 7 + 3);
  struct Rec {
    uint8_t type;
    uint16_t address;
    // Number of bytes taken from the front of full. 255 is the most that the one-byte count field
    // can state.
    size_t n;
  } recs[] = {{IHEX_DATA, 0x0000, 1},          {IHEX_DATA, 0xFFFF, 255},         {IHEX_EXT_SEGMENT, 0, 2},
              {IHEX_START_SEGMENT, 0, 4},      {IHEX_EXT_LINEAR, 0, 2},          {IHEX_START_LINEAR, 0, 4},
              {IHEX_DATA, 0x8000, 0},          {IHEX_END, 0x4321, 0}};
  std::string text = "noise before the first record\n";
  for (const Rec &r : recs) {
    hex_appendIntel(text, r.type, r.address, full.data(), r.n);
    text += "\r\n";
  }
  // pos is carried from call to call: each decode starts where the one before it stopped, so the
  // records must come back in the order written.
  size_t pos = 0;
  HexRecord got;
  for (const Rec &r : recs) {
    // A failed decode ends the test here, because the checks below read got.
    ASSERT_EQ(hex_decodeIntel(bytes(text), text.size(), pos, got), HexStatus::Ok);
    EXPECT_EQ(got.type, r.type);
    EXPECT_EQ(got.address, r.address);
    ASSERT_EQ(got.count, r.n);
    EXPECT_TRUE(got.checksumOk);
    EXPECT_EQ(std::vector<uint8_t>(got.data, got.data + got.count),
              std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(r.n)));
  }
  // Only a line ending is left behind the last record, so the reader finds nothing and leaves pos
  // at the end of the text.
  EXPECT_EQ(hex_decodeIntel(bytes(text), text.size(), pos, got), HexStatus::NoRecord);
  EXPECT_EQ(pos, text.size());
}

TEST(HexCodec, SrecRoundTrip) {
  const uint8_t data[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x7F};
  struct Rec {
    char type;
    // Each address has to fit the width of its type: 0xFFFF fills the two bytes of type 1,
    // 0xABCDEF the three of type 2 and 0xFEDCBA98 the four of type 3.
    uint32_t address;
    size_t n;
  } recs[] = {{'0', 0, 6}, {'1', 0xFFFF, 6}, {'2', 0xABCDEF, 3}, {'3', 0xFEDCBA98, 6},
              {'7', 0x12345678, 0}, {'8', 0x10000, 0}, {'9', 0x1234, 0}};
  std::string text;
  for (const Rec &r : recs) {
    hex_appendSrec(text, r.type, hex_srecAddressBytes(r.type), r.address, data, r.n);
    text += '\n';
  }
  size_t pos = 0;
  HexRecord got;
  for (const Rec &r : recs) {
    ASSERT_EQ(hex_decodeSrec(bytes(text), text.size(), pos, got), HexStatus::Ok);
    // The writer takes the type as a character, while the decoder returns it as a number: '7'
    // comes back as 7.
    EXPECT_EQ(got.type, r.type - '0');
    EXPECT_EQ(got.address, r.address);
    ASSERT_EQ(got.count, r.n);
    EXPECT_TRUE(got.checksumOk);
    for (size_t i = 0; i < r.n; i++) EXPECT_EQ(got.data[i], data[i]);
  }
  EXPECT_EQ(hex_decodeSrec(bytes(text), text.size(), pos, got), HexStatus::NoRecord);
}

TEST(HexCodec, DamagedRecords) {
  struct Case {
    const char *text;
    HexStatus status;
    // Compared only when the status is Ok; in the other rows it is a filler.
    bool checksumOk;
  } intel[] = {
      {":00000001FF", HexStatus::Ok, true},
      {":00000001FE", HexStatus::Ok, false},          // checksum off by one
      {":0400000001", HexStatus::Bad, false},         // count larger than the data
      {":000000", HexStatus::Bad, false},             // truncated header
      {":00000001F", HexStatus::Bad, false},          // half a checksum
      {":0000G001FF", HexStatus::Bad, false},         // not a hex digit
      {"no record at all", HexStatus::NoRecord, false},
      {"", HexStatus::NoRecord, false},
  };
  for (const Case &c : intel) {
    std::string t = c.text;
    size_t pos = 0;
    HexRecord got;
    EXPECT_EQ(hex_decodeIntel(bytes(t), t.size(), pos, got), c.status) << c.text;
    // A wrong checksum does not make a record Bad. The decoder returns Ok with checksumOk false
    // and leaves the decision to its caller.
    if (c.status == HexStatus::Ok) {
      EXPECT_EQ(got.checksumOk, c.checksumOk) << c.text;
    }
    // Even a cut-off record must not push pos beyond the text, since a caller passes pos on to the
    // next call.
    EXPECT_LE(pos, t.size());
  }
  // In "S9020000FC" the count 2 covers just the two address bytes and leaves no room for the
  // checksum. "S1070100" announces 7 bytes, but only 2 follow.
  Case srec[] = {
      {"S9030000FC", HexStatus::Ok, true},
      {"S9030000FD", HexStatus::Ok, false},
      {"S4030000FC", HexStatus::Bad, false},  // no such type
      {"S9020000FC", HexStatus::Bad, false},  // count shorter than the address
      {"S1070100", HexStatus::Bad, false},    // truncated
      {"S", HexStatus::Bad, false},
  };
  for (const Case &c : srec) {
    std::string t = c.text;
    size_t pos = 0;
    HexRecord got;
    EXPECT_EQ(hex_decodeSrec(bytes(t), t.size(), pos, got), c.status) << c.text;
    if (c.status == HexStatus::Ok) {
      EXPECT_EQ(got.checksumOk, c.checksumOk) << c.text;
    }
  }
}

}  // namespace

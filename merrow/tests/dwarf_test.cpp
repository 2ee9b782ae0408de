// The byte-level pieces of the DWARF writer: the opcodes that carry one
// row of the line program, and the location expressions.
#include "merrow/dwarf.h"

#include <gtest/gtest.h>

#include <vector>

#include "merrow/sdb.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes row(int64_t line, uint64_t addr, uint32_t minInsn = 1) {
  SectionBuffer b(false);
  dwarf_line_advance(b, line, addr, minInsn);
  return b.bytes;
}

TEST(DwarfLine, EachRowTakesTheShortestOpcodes) {
  // DW_LNS_copy, DW_LNS_advance_line 2, DW_LNS_const_add_pc 8, DW_LNS_advance_pc 2.
  EXPECT_EQ(row(0, 0), (Bytes{1}));
  EXPECT_EQ(row(4, 3), (Bytes{89}));                 // one special opcode
  EXPECT_EQ(row(5, 3), (Bytes{3, 5, 85}));           // 5 is past the special opcodes' lines (-15 to 4)
  EXPECT_EQ(row(1, 20), (Bytes{8, 186}));            // const_add_pc, then special
  EXPECT_EQ(row(30, 2), (Bytes{3, 30, 65}));         // line beyond the range
  EXPECT_EQ(row(0, 100), (Bytes{2, 100, 1}));        // advance_pc, copy
  EXPECT_EQ(row(-16, 0), (Bytes{3, 0x70, 1}));       // a negative line delta outside the range
  EXPECT_EQ(row(0, 3, 2), row(0, 2, 2));             // the remainder of an instruction is dropped
}

Bytes location(uint32_t kind, uint64_t value, uint32_t addrSize = 2, bool big = false) {
  SectionBuffer b(big);
  SdbLocation l;
  l.lo_kind = kind;
  l.lo_value = value;
  dwarf_loc_put_block2_location(b, l, addrSize);
  return b.bytes;
}

TEST(DwarfLocation, RegistersAddressesAndFrameOffsets) {
  EXPECT_EQ(location(LOC_REG, 5), (Bytes{1, 0, 0x55}));
  EXPECT_EQ(location(LOC_REG, 40), (Bytes{2, 0, 0x90, 0x28}));
  EXPECT_EQ(location(LOC_FRAME, static_cast<uint32_t>(-3)), (Bytes{2, 0, 0x91, 0x7D}));
  EXPECT_EQ(location(LOC_ADDR, 0x1234), (Bytes{3, 0, 0x03, 0x34, 0x12}));
  EXPECT_EQ(location(LOC_ADDR, 0x1234, 4, true), (Bytes{0, 5, 0x03, 0, 0, 0x12, 0x34}));
}

TEST(DwarfBuffer, LongStringsAndPatchedFields) {
  SectionBuffer b(false);
  const uint64_t at = b.reserve(4);
  std::string longText(5000, 'x');
  b.put_string(longText.c_str());
  b.put_string(nullptr);
  b.patch(at, b.offset(), 4);
  ASSERT_EQ(b.bytes.size(), 4u + 5001u + 1u);
  EXPECT_EQ(b.bytes[0] | b.bytes[1] << 8, 5006);
  EXPECT_EQ(b.bytes.back(), 0);
}

}  // namespace

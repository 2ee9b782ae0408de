// DWARF 2 and 3 from merrow's debug model: the sections .debug_abbrev,
// .debug_info, .debug_line, .debug_loc, .debug_pubnames, .debug_aranges and
// (with range lists) .debug_ranges, built in growable byte buffers in the
// run's byte order and handed to the ELF writer as finished sections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MerrowContext;
struct SdbLocation;
struct SdbRange;

// One finished DWARF section.
struct DwarfSectionRecord {
  std::string name;
  uint64_t size = 0;
  uint64_t offset = 0;  // 0 for generated sections
  std::vector<uint8_t> bytes;
};

// A growable section buffer; multi-byte values in the run's byte order.
struct SectionBuffer {
  explicit SectionBuffer(bool big) : big_endian(big) {}
  bool big_endian;
  std::vector<uint8_t> bytes;

  uint64_t offset() const { return bytes.size(); }
  void put(uint64_t value, uint32_t count);  // 1, 2, 4 or 8 bytes
  void put_uleb128(uint64_t value);
  void put_sleb128(int64_t value);
  void put_string(const char *text);         // null is written as ""
  uint64_t reserve(uint32_t count);          // zero bytes; their offset
  void patch(uint64_t offset, uint64_t value, uint32_t count);
};

// 2 or 3: version 3 once range lists or location lists are enabled.
uint32_t dwarf_version(const MerrowContext &cx);
// The DWARF address size of the run from --dwarf-addr-size= (message 632
// for 0 and for sizes above 8).
uint8_t dwarf_address_size(MerrowContext &cx);
// Appends the finished sections; nothing when no SDB file was read.
void dwarf_write(MerrowContext &cx, std::vector<DwarfSectionRecord> &sections);

// The location expression of one location with its 2-byte length.
void dwarf_loc_put_block2_location(SectionBuffer &buf, const SdbLocation &loc, uint32_t addr_size);
// The line-number opcodes of one further row (exposed for the tests).
void dwarf_line_advance(SectionBuffer &buf, int64_t line_delta, uint64_t addr_delta, uint32_t min_insn);

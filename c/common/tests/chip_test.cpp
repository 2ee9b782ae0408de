// Memory set-up and bank arithmetic on small device descriptions, plus the
// compatibility modes and pointer classes.
#include "c/common/chip.h"

#include <string>
#include <vector>

#include "c/common/cmode.h"
#include "c/common/pointers.h"
#include "c/common/tests/chiptest.h"
#include "common/vector.h"

namespace {

using chiptest::out;

// Loads small device descriptions, lets chip_setupMemory derive the memory layout from them, and
// compares the resulting ranges and sizes with hand-worked values. Range lists are turned into one
// line of hexadecimal text, so a single comparison covers order, bounds and count. The later tests
// check compatibility modes and pointer classes, which need no device.
std::string text(const Vector *v) {
  std::string s;
  char buf[40];
  // A null vector gives an empty string, so an absent list shows up as a text mismatch.
  for (uint32_t i = 0; v && i < vec_size(v); ++i) {
    auto *r = static_cast<const MemRange *>(vec_elementAt(v, i));
    std::snprintf(buf, sizeof buf, "%s%X-%X", s.empty() ? "" : " ", r->lo, r->hi);
    s += buf;
  }
  return s;
}

class ChipMemory : public chiptest::ChipTest {};

TEST_F(ChipMemory, Series18Setup) {
  std::string m18 = chiptest::k18;
  ChipInfo *ci = loadText("[T]\n" + m18 + "EEPROM=F00000-F00000\nEEADRBITS=8\n");
  chip_setupMemory(ci);
  EXPECT_EQ(ci->c_romtop, 0x200000u);
  EXPECT_EQ(ci->c_ramsize, 0x1000u);
  // The range is given with equal ends, so its top comes from the 8 address bits: F00000 + 100 - 1
  // = F000FF.
  EXPECT_EQ(ci->c_eeprom.hi, 0xF000FFu);
  std::vector<std::string> want;
  std::string banks = text(ci->c_gprbanks);
  EXPECT_EQ(banks.substr(0, 15), "60-FF 100-1FF 2");
  EXPECT_EQ(banks.substr(banks.size() - 7), "E00-EFF");  // bank 15 has no GPR
  // RAM of 0x1000 bytes is 16 banks of 0x100; banks 0 to 14 contribute one range each.
  EXPECT_EQ(vec_size(ci->c_gprbanks), 15u);
  EXPECT_TRUE(chip_inSfrCommonOffset(ci, 0x60));
  EXPECT_TRUE(chip_inSfrCommonOffset(ci, 0xFF));
  EXPECT_FALSE(chip_inSfrCommonOffset(ci, 0x5F));
  EXPECT_EQ(chip_commonBank(ci), 0u);
  chipinfo_free(ci);

  ci = loadText("[T]\n" + m18 + "EXTMEM=200000-3FFFFF\nEEPROM=0-FF\n");
  chip_setupMemory(ci);
  // The external range extends the top of program memory from 200000, as in the first device, to
  // its own end.
  EXPECT_EQ(ci->c_romtop, 0x3FFFFFu);
  EXPECT_EQ(chip_romTop(ci), 0x3FFFFFu);
  EXPECT_TRUE(chip_hasExtMem(ci));
  EXPECT_EQ(ci->c_eeprom.hi, 0xFFu);  // lo 0: left as given
  chipinfo_free(ci);
}

TEST_F(ChipMemory, BaselineProgramMemoryStopsBeforeTheConfigurationWord) {
  std::string mid = chiptest::kMid;
  // If the fixture text lost this key, find would return npos and replace would throw, so the test
  // cannot go on with an unchanged device.
  mid.replace(mid.find("ARCH=VYK14"), 10, "ARCH=VYK12");
  std::string pc9 = mid, pc12 = mid;
  pc9.replace(pc9.find("PCBITS=D"), 8, "PCBITS=9");
  pc12.replace(pc12.find("PCBITS=D"), 8, "PCBITS=C");
  ChipInfo *ci = loadText("[T]\n" + pc9 + "CONFIG=FFF-FFF\n");
  chip_setupMemory(ci);
  // 9 bits address 0x200 words, well below the configuration word, so nothing is cut.
  EXPECT_EQ(ci->c_romsize, 0x200u);
  chipinfo_free(ci);
  ci = loadText("[T]\n" + pc12 + "CONFIG=FFF-FFF\n");
  chip_setupMemory(ci);
  // 12 bits would address 0x1000 words and take in the configuration word at FFF, so the size is
  // cut to 0xFFE; the top is the size less one.
  EXPECT_EQ(ci->c_romsize, 0xFFEu);
  EXPECT_EQ(chip_romTop(ci), 0xFFDu);
  chipinfo_free(ci);
}

TEST_F(ChipMemory, BanksFilledFromTheListedPattern) {
  std::string mid = chiptest::kMid;
  mid.replace(mid.find("RAMBANK=20-7F"), 13, "RAMBANK=20-6F");
  mid.replace(mid.find("BANKSELBITS=1"), 13, "BANKSELBITS=2");
  ChipInfo *ci = loadText("[T]\n" + mid + "COMMON=70-7F\n");
  chip_setupMemory(ci);
  // Two bank select bits make four banks of 0x80, so 20-6F repeats at steps of 0x80. The count
  // checked below stays 1, for the one range listed.
  EXPECT_EQ(text(ci->c_rambanks), "20-6F A0-EF 120-16F 1A0-1EF");
  EXPECT_EQ(text(ci->c_commons), "70-7F F0-FF 170-17F 1F0-1FF");
  EXPECT_EQ(ci->c_banks, 4u);
  EXPECT_EQ(ci->c_rambankCount, 1u);
  EXPECT_EQ(chip_bankSelMask(ci), 0u);  // not an enhanced device
  chipinfo_free(ci);

  // Banks 0 to 2 listed with different tops: bank 3 gets the widest pattern.
  Vector *v = vec_new();
  chip_addMemRange(v, 0x20, 0x6F);
  chip_addMemRange(v, 0xA0, 0xDF);
  chip_addMemRange(v, 0x110, 0x17F);
  split_bank_ranges(v, 4, 0x80);
  // Bank 2 has the widest range, offsets 10 to 7F, so bank 3 at 0x180 gets 190-1FF.
  EXPECT_EQ(text(v), "20-6F A0-DF 110-17F 190-1FF");
  split_bank_ranges(v, 4, 0x80);  // every bank described: nothing more
  EXPECT_EQ(vec_size(v), 4u);
  // The ranges are freed before the vector, which is needed to reach them.
  for (uint32_t i = 0; i < vec_size(v); ++i) free(vec_elementAt(v, i));
  vec_destroy(v);
}

TEST_F(ChipMemory, EnhancedLinearViewAndBankMask) {
  std::string mid = chiptest::kMid;
  mid.replace(mid.find("ARCH=VYK14"), 10, "ARCH=VYK14E");
  mid.replace(mid.find("RAMBANK=20-7F"), 13, "RAMBANK=20-6F");
  mid.replace(mid.find("BANKSELBITS=1"), 13, "BANKSELBITS=5");
  ChipInfo *ci = loadText("[T]\n" + mid + "COMMON=70-7F\nLINEARBASE=2000\n");
  chip_setupMemory(ci);
  EXPECT_EQ(chip_bankSelMask(ci), 31u);
  // The linear view joins the 0x50 banked bytes of each bank: 0x1A0 is the first of bank 3, so it
  // lies at 2000 + 3 * 50 = 20F0.
  EXPECT_EQ(chip_bankedToLinear(ci, 0x1A0), 0x20F0u);
  EXPECT_EQ(chip_linearToBanked(ci, 0x20F0), 0x1A0u);
  Vector *v = chip_splitLinear(ci, 0x2030, 0x60);
  // Linear offset 0x30 is address 0x50 in bank 0. That bank holds 0x20 bytes up to 6F, and the
  // other 0x40 continue at A0 in bank 1.
  EXPECT_EQ(text(v), "50-6F A0-DF");
  for (uint32_t i = 0; i < vec_size(v); ++i) free(vec_elementAt(v, i));
  vec_destroy(v);
  v = chip_splitLinear(ci, 0x20, 0);
  EXPECT_EQ(vec_size(v), 0u);
  vec_destroy(v);
  // A block longer than all banked GPR ends at the last bank.
  v = chip_splitLinear(ci, 0x2000, 0x7FFFFFFF);
  EXPECT_EQ(vec_size(v), 32u);
  for (uint32_t i = 0; i < vec_size(v); ++i) free(vec_elementAt(v, i));
  vec_destroy(v);
  chipinfo_free(ci);
}

TEST(CompatibilityModes, SetAndQuery) {
  // Static, so the lambda can append to it without a capture; it is cleared because static text
  // outlives one run of the test.
  static std::string printed;
  printed.clear();
  msg_setOutputHook([](const char *line) { printed += line; });
  EXPECT_EQ(set_cmode("ulme"), 0x04u);
  // The query tests for shared bits: 0x06 contains the current 0x04, while 0x01 does not.
  EXPECT_NE(is_cmode(0x06), 0u);
  EXPECT_EQ(is_cmode(0x01), 0u);
  EXPECT_NE(get_cmode_title(), nullptr);
  // An unknown keyword also drops the mode set before, so the queries below see 0 and no title.
  EXPECT_EQ(set_cmode("ULM"), 0u);  // keywords are case-sensitive
  EXPECT_EQ(get_cmode(), 0u);
  EXPECT_EQ(get_cmode_title(), nullptr);
  EXPECT_EQ(printed, "Unknown cmode (ULM)\n");
  EXPECT_EQ(set_cmode("iar"), 0x80u);
}

TEST(PointerClasses, Sizes) {
  EXPECT_EQ(ptr_getSize(33), 3u);
  EXPECT_EQ(ptr_getSize(25), 2u);
  EXPECT_EQ(ptr_getSize(40), 1u);
  EXPECT_EQ(ptr_getSize(1), 1u);
  EXPECT_EQ(ptr_getSize(55), 1u);
  for (uint32_t id = PTR_START; id <= PTR_END; ++id) EXPECT_EQ(kv8_pointers[id - 1].ptr_id, id);
  EXPECT_EQ(ptr_class_from_space(5), 6u);
  EXPECT_EQ(ptr_class_from_space(33), 40u);
  EXPECT_EQ(ptr_class_from_space(63), 55u);
  EXPECT_EQ(ptr_class_from_space(64), uint32_t(PTR_NULL));
  EXPECT_EQ(ptr_class_from_bits(17), 22u);
  EXPECT_EQ(ptr_class_from_bits(32), uint32_t(PTR_NULL));
  EXPECT_EQ(ptr_validSize(3), 3u);
  EXPECT_EQ(ptr_validSize(4), 0u);
}

}  // namespace

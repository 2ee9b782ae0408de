// The devices shipped in the installation's database (data/dat/ini): each
// loads without a message and its record holds the device's memory map,
// banks, common RAM, core registers and configuration areas.
#include <ostream>
#include <string>
#include <vector>

#include "c/common/chip.h"
#include "c/common/tests/chiptest.h"
#include "common/vector.h"

namespace {

using chiptest::out;

struct Range {
  uint32_t lo, hi;
  bool operator==(const Range &o) const { return lo == o.lo && hi == o.hi; }
};
std::ostream &operator<<(std::ostream &os, const Range &r) {
  return os << std::hex << "[" << r.lo << "," << r.hi << "]";
}

std::vector<Range> ranges(const Vector *v) {
  std::vector<Range> r;
  for (uint32_t i = 0; v && i < vec_size(v); ++i) {
    auto *m = static_cast<const MemRange *>(vec_elementAt(v, i));
    r.push_back({m->lo, m->hi});
  }
  return r;
}

class Devices : public chiptest::ChipTest {
protected:
  void SetUp() override {
    ChipTest::SetUp();
    reg_set_path(REG_DAT, chiptest::sourceData().c_str());
  }
  ChipInfo *load(const char *name) {
    ChipInfo *ci = nullptr;
    try {
      ci = chipinfo_load(nullptr, name);
    } catch (const chiptest::Fatal &) {
      ADD_FAILURE() << name << ": " << out;
      throw;
    }
    EXPECT_EQ(out, "") << name;
    return ci;
  }
  void expectSfr(ChipInfo *ci, const char *name, uint32_t address, uint32_t width = 8) {
    Sfr *s = chip_findSFR(ci, name);
    ASSERT_NE(s, nullptr) << ci->c_name << " " << name;
    EXPECT_EQ(s->sfr_address, address) << ci->c_name << " " << name;
    EXPECT_EQ(s->sfr_width, width) << ci->c_name << " " << name;
  }
  void expectField(ChipInfo *ci, const char *reg, const char *name, uint32_t position) {
    SfrField *f = sfr_findField(chip_findSFR(ci, reg), name);
    ASSERT_NE(f, nullptr) << ci->c_name << " " << reg << "." << name;
    EXPECT_EQ(f->fld_position, position) << ci->c_name << " " << name;
    EXPECT_EQ(f->fld_width, 1u);
  }
};

TEST_F(Devices, EveryShippedDeviceLoadsAndIsListed) {
  struct Seen {
    std::vector<std::string> names;
  } seen;
  chipinfo_forEach(reg_mkpath(REG_DAT, "ini"), &seen, [](void *ctx, ChipInfo *ci) {
    EXPECT_STREQ(ci->c_make, "QUORVANE") << ci->c_name;
    static_cast<Seen *>(ctx)->names.push_back(ci->c_name);
    EXPECT_NE(chip_findSFR(ci, "STATUS"), nullptr) << ci->c_name;
    return 0;
  });
  EXPECT_EQ(out, "");
  std::vector<std::string> want = {"VYK12A50", "VYK16A87", "VYK16B50", "VYK16E82",
                                   "VYK16N84", "VYK18A45", "VYK18X52"};
  EXPECT_EQ(seen.names, want);
}

TEST_F(Devices, Baseline12A50) {
  ChipInfo *ci = load("vyk12a50");
  EXPECT_STREQ(ci->c_arch->name, "VYK12");
  EXPECT_TRUE(chip_isBaseline(ci));
  EXPECT_EQ(ci->c_romsize, 0x200u);
  EXPECT_EQ(chip_romTop(ci), 0x1FFu);
  EXPECT_EQ(ci->c_pagesize, 0x200u);
  EXPECT_EQ(ci->c_stackdepth, 2u);
  EXPECT_EQ(ci->c_pcbits, 9u);
  EXPECT_EQ(ci->c_banks, 1u);
  EXPECT_EQ(ranges(ci->c_rambanks), (std::vector<Range>{{0x07, 0x1F}}));
  EXPECT_FALSE(chip_hasCommon(ci));
  EXPECT_TRUE(chip_inConfigMem(ci, 0xFFF));
  EXPECT_EQ(ci->c_osccal, 5u);
  EXPECT_EQ(ci->c_oschow, uint32_t(OSCHOW_RETLW));
  EXPECT_EQ(chip_intVectorAddr(ci), 0u);
  EXPECT_FALSE(chip_hasInterrupts(ci));
  const char *regs[] = {"INDF", "TMR0", "PCL", "STATUS", "FSR", "OSCCAL", "GPIO"};
  for (uint32_t a = 0; a < 7; ++a) expectSfr(ci, regs[a], a);
  expectField(ci, "STATUS", "Z", 2);
  // Completing the memory keeps the word at the calibration value's place.
  chip_setupMemory(ci);
  EXPECT_EQ(ci->c_romsize, 0x200u);
  EXPECT_EQ(ranges(ci->c_rambanks), (std::vector<Range>{{0x07, 0x1F}}));
  chipinfo_free(ci);
}

TEST_F(Devices, Baseline16B50) {
  ChipInfo *ci = load("VYK16B50");
  EXPECT_EQ(ci->c_romsize, 0x400u);
  EXPECT_EQ(ci->c_pagesize, 0x200u);
  EXPECT_EQ(ci->c_banks, 4u);
  EXPECT_EQ(ci->c_banksize, 0x20u);
  EXPECT_EQ(ranges(ci->c_rambanks),
            (std::vector<Range>{{0x10, 0x1F}, {0x30, 0x3F}, {0x50, 0x5F}, {0x70, 0x7F}}));
  EXPECT_EQ(ranges(ci->c_commons), (std::vector<Range>{{0x08, 0x0F}, {0x28, 0x2F}, {0x48, 0x4F}, {0x68, 0x6F}}));
  EXPECT_EQ(chip_bankOf(ci, 0x5A), 2u);
  EXPECT_EQ(chip_bankBaseOf(ci, 0x5A), 0x40u);
  EXPECT_EQ(chip_commonTop(ci), 0x6Fu);
  EXPECT_EQ(chip_bankSelMask(ci), 0u);
  // the bank-select bits of FSR
  SfrField *b5 = sfr_findField(chip_findSFR(ci, "FSR"), "FSR5");
  SfrField *b6 = sfr_findField(chip_findSFR(ci, "FSR"), "FSR6");
  ASSERT_TRUE(b5 && b6);
  EXPECT_EQ(b5->fld_mask | b6->fld_mask, 0x60u);
  expectSfr(ci, "PORTB", 6);
  expectSfr(ci, "portc", 7);
  expectSfr(ci, "OSCCAL", 5);
  EXPECT_TRUE(chip_inConfigMem(ci, 0xFFF));
  EXPECT_EQ(chip_romTop(ci), 0x3FFu);
  chip_setupMemory(ci);
  EXPECT_EQ(ci->c_romsize, 0x400u);
  EXPECT_EQ(ranges(ci->c_rambanks).size(), 4u);
  chipinfo_free(ci);
}

const char *const kCore14[][2] = {
    {"INDF", "0"}, {"TMR0", "1"}, {"PCL", "2"}, {"STATUS", "3"}, {"FSR", "4"}, {"PORTA", "5"},
    {"PORTB", "6"}, {"PCLATH", "A"}, {"INTCON", "B"}, {"OPTION_REG", "81"}, {"TRISA", "85"}, {"TRISB", "86"},
};

TEST_F(Devices, Midrange16N84) {
  ChipInfo *ci = load("VYK16N84");
  EXPECT_TRUE(chip_isVYK14(ci));
  EXPECT_EQ(ci->c_romsize, 0x400u);
  EXPECT_EQ(ci->c_stackdepth, 8u);
  EXPECT_EQ(ci->c_banks, 2u);
  EXPECT_EQ(ranges(ci->c_rambanks), (std::vector<Range>{{0x0C, 0x4F}}));
  EXPECT_EQ(ranges(ci->c_commons), (std::vector<Range>{{0x0C, 0x4F}, {0x8C, 0xCF}}));
  EXPECT_EQ(chip_commonTopBank(ci), 1u);
  chip_setupMemory(ci);  // the EEPROM end follows from its address width
  EXPECT_EQ(chip_EEPROMSize(ci), 64u);
  EXPECT_TRUE(chip_inEEPROM(ci, 0x2100));
  EXPECT_TRUE(chip_inConfigMem(ci, 0x2007));
  EXPECT_TRUE(chip_inIdLoc(ci, 0x2003));
  EXPECT_FALSE(chip_inIdLoc(ci, 0x2004));
  EXPECT_EQ(chip_intVectorAddr(ci), 4u);
  for (auto &r : kCore14) expectSfr(ci, r[0], static_cast<uint32_t>(std::stoul(r[1], nullptr, 16)));
  expectSfr(ci, "EEDATA", 0x08);
  expectSfr(ci, "EEADR", 0x09);
  expectSfr(ci, "EECON1", 0x88);
  expectSfr(ci, "EECON2", 0x89);
  const char *bits[] = {"C", "DC", "Z", "PD", "TO", "RP0", "RP1", "IRP"};
  for (uint32_t i = 0; i < 8; ++i) expectField(ci, "STATUS", bits[i], i);
  chipinfo_free(ci);
}

TEST_F(Devices, Midrange16A87) {
  ChipInfo *ci = load("VYK16A87");
  EXPECT_EQ(ci->c_romsize, 0x2000u);
  EXPECT_EQ(ci->c_pagesize, 0x800u);
  EXPECT_EQ(ranges(ci->c_rambanks),
            (std::vector<Range>{{0x20, 0x6F}, {0xA0, 0xEF}, {0x110, 0x16F}, {0x190, 0x1EF}}));
  EXPECT_EQ(ranges(ci->c_commons),
            (std::vector<Range>{{0x70, 0x7F}, {0xF0, 0xFF}, {0x170, 0x17F}, {0x1F0, 0x1FF}}));
  EXPECT_EQ(chip_bankStart(ci, 2), 0x110u);
  EXPECT_EQ(chip_commonEndBefore(ci, 1), 0x70u);
  EXPECT_EQ(chip_bankOf(ci, 0x190), 3u);
  EXPECT_EQ(chip_bankAddr(ci, 3), 0x180u);
  // banked and linear views are one and the same on this line
  EXPECT_EQ(chip_bankedToLinear(ci, 0x1A0), 0x1A0u);
  EXPECT_EQ(chip_linearToBanked(ci, 0x1A0), 0x1A0u);
  chip_setupMemory(ci);
  EXPECT_EQ(chip_EEPROMSize(ci), 256u);
  for (auto &r : kCore14) expectSfr(ci, r[0], static_cast<uint32_t>(std::stoul(r[1], nullptr, 16)));
  const char *const more[][2] = {{"PORTC", "7"},    {"PORTD", "8"},    {"PORTE", "9"},   {"TRISC", "87"},
                                 {"TRISD", "88"},   {"TRISE", "89"},   {"EEDATA", "10C"}, {"EEADR", "10D"},
                                 {"EEDATH", "10E"}, {"EEADRH", "10F"}, {"EECON1", "18C"}, {"EECON2", "18D"}};
  for (auto &r : more) expectSfr(ci, r[0], static_cast<uint32_t>(std::stoul(r[1], nullptr, 16)));
  expectField(ci, "STATUS", "RP1", 6);
  chipinfo_free(ci);
}

TEST_F(Devices, EnhancedMidrange16E82) {
  ChipInfo *ci = load("VYK16E82");
  EXPECT_TRUE(chip_isEMidrange(ci));
  EXPECT_EQ(ci->c_romsize, 0x2000u);
  EXPECT_EQ(ci->c_banks, 32u);
  EXPECT_EQ(ci->c_stackdepth, 16u);
  EXPECT_EQ(ci->c_linearbase, 0x2000u);
  std::vector<Range> banks = ranges(ci->c_rambanks);
  ASSERT_EQ(banks.size(), 13u);
  EXPECT_EQ(banks[0], (Range{0x20, 0x6F}));
  EXPECT_EQ(banks[11], (Range{0x5A0, 0x5EF}));
  EXPECT_EQ(banks[12], (Range{0x620, 0x64F}));
  EXPECT_EQ(ranges(ci->c_commons).size(), 32u);
  EXPECT_EQ(chip_commonTop(ci), 0xFFFu);
  EXPECT_EQ(chip_bankSelMask(ci), 31u);
  EXPECT_EQ(chip_bankGPRStart(ci), 0x20u);
  EXPECT_EQ(chip_bankGPRSize(ci), 0x50u);
  // 80 bytes per bank in the linear view, bank 12 right after bank 11
  EXPECT_EQ(chip_bankedToLinear(ci, 0x20), 0x2000u);
  EXPECT_EQ(chip_bankedToLinear(ci, 0x1A0), 0x20F0u);
  EXPECT_EQ(chip_bankedToLinear(ci, 0x620), 0x23C0u);
  EXPECT_EQ(chip_linearToBanked(ci, 0x20F0), 0x1A0u);
  EXPECT_EQ(chip_linearToBanked(ci, 0x23EF), 0x64Fu);
  Vector *split = chip_splitLinear(ci, 0x2030, 0x60);
  EXPECT_EQ(ranges(split), (std::vector<Range>{{0x50, 0x6F}, {0xA0, 0xDF}}));
  for (uint32_t i = 0; i < vec_size(split); ++i) free(vec_elementAt(split, i));
  vec_destroy(split);
  EXPECT_TRUE(chip_inConfigMem(ci, 0x8008));
  EXPECT_TRUE(chip_inIdLoc(ci, 0x8000));
  EXPECT_TRUE(chip_hasResetInsn(ci));
  const char *regs[] = {"INDF0", "INDF1", "PCL", "STATUS", "FSR0L", "FSR0H",
                        "FSR1L", "FSR1H", "BSR",  "WREG",   "PCLATH", "INTCON"};
  for (uint32_t a = 0; a < 12; ++a) expectSfr(ci, regs[a], a);
  Sfr *fsr0 = chip_findSFR(ci, "FSR0");
  ASSERT_NE(fsr0, nullptr);
  EXPECT_TRUE(sfr_isJoined(fsr0));
  EXPECT_TRUE(sfr_isPart(chip_findSFR(ci, "FSR0H")));
  chip_setupMemory(ci);
  EXPECT_EQ(chip_EEPROMSize(ci), 256u);
  EXPECT_TRUE(chip_inEEPROM(ci, 0xF0FF));
  chipinfo_free(ci);
}

TEST_F(Devices, Series18) {
  for (const char *name : {"VYK18A45", "VYK18X52"}) {
    ChipInfo *ci = load(name);
    EXPECT_TRUE(isVYK18(ci)) << name;
    EXPECT_EQ(ci->c_romtop, 0x7FFFu);
    EXPECT_EQ(chip_romTop(ci), 0x7FFFu);
    EXPECT_EQ(ci->c_ramsize, 0x600u);
    EXPECT_EQ(ci->c_stackdepth, 31u);
    EXPECT_TRUE(chip_inCommon(ci, 0x7F));
    EXPECT_FALSE(chip_inCommon(ci, 0x80));
    EXPECT_TRUE(chip_inSfrCommon(ci, 0xF80));
    EXPECT_TRUE(chip_inSfrCommonOffset(ci, 0x80));
    EXPECT_FALSE(chip_inSfrCommonOffset(ci, 0x7F));
    EXPECT_EQ(chip_sfrCommonBank(ci), 0xFu);
    EXPECT_EQ(ranges(ci->c_gprbanks).size(), 6u);
    EXPECT_TRUE(chip_inConfigMem(ci, 0x30000D));
    EXPECT_TRUE(chip_inIdLoc(ci, 0x200007));
    EXPECT_EQ(chip_intVectorAddr(ci), 8u);
    EXPECT_EQ(chip_intLevelCode(ci, 0), 2u);
    EXPECT_EQ(ci->c_flashErase, 0x40u);
    EXPECT_EQ(ci->c_flashWrite, 0x8u);
    const char *const regs[][2] = {{"TOSU", "FFF"},     {"TOSH", "FFE"},     {"TOSL", "FFD"},    {"STKPTR", "FFC"},
                                   {"PCLATU", "FFB"},   {"PCLATH", "FFA"},   {"PCL", "FF9"},     {"TBLPTRU", "FF8"},
                                   {"TBLPTRH", "FF7"},  {"TBLPTRL", "FF6"},  {"TABLAT", "FF5"},  {"PRODH", "FF4"},
                                   {"PRODL", "FF3"},    {"INDF0", "FEF"},    {"POSTINC0", "FEE"}, {"POSTDEC0", "FED"},
                                   {"PREINC0", "FEC"},  {"PLUSW0", "FEB"},   {"FSR0H", "FEA"},   {"FSR0L", "FE9"},
                                   {"WREG", "FE8"},     {"INDF1", "FE7"},    {"POSTINC1", "FE6"}, {"POSTDEC1", "FE5"},
                                   {"PREINC1", "FE4"},  {"PLUSW1", "FE3"},   {"FSR1H", "FE2"},   {"FSR1L", "FE1"},
                                   {"BSR", "FE0"},      {"INDF2", "FDF"},    {"POSTINC2", "FDE"}, {"POSTDEC2", "FDD"},
                                   {"PREINC2", "FDC"},  {"PLUSW2", "FDB"},   {"FSR2H", "FDA"},   {"FSR2L", "FD9"},
                                   {"STATUS", "FD8"}};
    for (auto &r : regs) expectSfr(ci, r[0], static_cast<uint32_t>(std::stoul(r[1], nullptr, 16)));
    expectSfr(ci, "TBLPTR", 0xFF6, 24);
    const char *bits[] = {"C", "DC", "Z", "OV", "N"};
    for (uint32_t i = 0; i < 5; ++i) expectField(ci, "STATUS", bits[i], i);

    chip_setupMemory(ci);
    EXPECT_EQ(chip_EEPROMSize(ci), 256u);
    EXPECT_EQ(ci->c_ramsize, 0x1000u);  // completed to the architecture's 16 banks
    std::vector<Range> gpr = ranges(ci->c_gprbanks);
    ASSERT_EQ(gpr.size(), 16u);
    EXPECT_EQ(gpr[0], (Range{0x80, 0xFF}));
    EXPECT_EQ(gpr[14], (Range{0xE00, 0xEFF}));
    EXPECT_EQ(gpr[15], (Range{0xF00, 0xF7F}));
    EXPECT_EQ(ci->c_romtop, 0x200000u);
    chipinfo_free(ci);
  }
}

TEST_F(Devices, NamesCompareWithoutCase) {
  EXPECT_STREQ(chip_INI_path("VYK16N84"), chip_INI_path("vyk16n84"));
  ChipInfo *ci = load("Vyk16n84");
  EXPECT_STREQ(ci->c_name, "VYK16N84");
  chipinfo_free(ci);
  ci = load("VYK18X52");
  EXPECT_TRUE(chip_isArch(ci, ARCH_VYK18X));
  EXPECT_STREQ(ci->c_alias, "VYK18A45");
  chipinfo_free(ci);
}

}  // namespace

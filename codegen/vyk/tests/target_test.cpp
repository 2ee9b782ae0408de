// Unit tests of the 12/14-bit target: the btemp area carved from COMMON by
// device kind and size, the architecture bits of the macro header, register
// names, mnemonics, size letters and byte selectors.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// The device name is lower-cased to give the file name, so "VYK12A50" reads vyk12a50.ini. Without
// KV8_TEST_SRCDIR the path starts from the working directory. The cast to unsigned char is needed
// because std::tolower is undefined for negative values.
std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

struct Target : ::testing::Test {
  CodeGen cg;
  void SetUp() override { testmsg::captureMessages(); }
  // The chip and stack model are set before target_chip_setup, and both memory spaces are parsed
  // before symInitSpaces. Only then can the dump show what btemp took; the tests read its first
  // line.
  std::vector<std::string> start(const char *device, const char *common, uint32_t stack = STACK_COMPILED) {
    cg.chip = chipinfo_load(iniPath(device).c_str(), device);
    cg.opt.stackModel = stack;
    target_chip_setup(cg);
    parse_memory_space(cache(std::string("1:data:0@COMMON=") + common), &cg.memorySpaces);
    parse_memory_space("1:data:0@BANK0=020h-06Fh", &cg.memorySpaces);
    symInitSpaces(cg);
    std::vector<std::string> lines;
    target_dump(cg, lines);
    return lines;
  }
  static const char *cache(const std::string &s) {
    static std::vector<std::string> keep;
    keep.push_back(s);
    return keep.back().c_str();
  }
};

// btemp takes all of 7C to 7F, so COMMON is left with size 0. The excluded names start at btemp+4,
// the first offset past the four bytes (7C + 4 = 80).
TEST_F(Target, BaselineCommonOfFourBytesIsAllBtemp) {
  auto lines = start("VYK12A50", "07Ch-07Fh");
  EXPECT_EQ(lines.at(0), "btemp base=7C size=4 excluded: btemp+4 btemp+5 btemp+6 btemp+7 btemp+8 btemp+9 btemp+10 btemp+11");
  EXPECT_EQ(varspaceFind(cg, "COMMON")->v_size, 0u);
}

TEST_F(Target, BaselineCommonOfThreeBytesCostsMore) {
  auto lines = start("VYK12A50", "07Dh-07Fh");
  // rfind with position 0 matches only at the start of the line, so this is a prefix test and the
  // rest of the exclusion list stays open.
  EXPECT_EQ(lines.at(0).rfind("btemp base=7D size=3 excluded: btemp+3 btemp+4", 0), 0u) << lines.at(0);
  EXPECT_EQ(varspaceFind(cg, "COMMON")->v_order, 500u);
}

TEST_F(Target, MidRangeBtempByStackModel) {
  auto lines = start("VYK16A87", "070h-07Fh");
  EXPECT_EQ(lines.at(0).rfind("btemp base=7E size=2 excluded: btemp+0 btemp+2", 0), 0u) << lines.at(0);
  // The second device gets a CodeGen of its own, because cg already holds the spaces of the first.
  // Both run the compiled stack and place btemp in the top two bytes, 7E and 7F, but the second
  // list also excludes btemp+1.
  CodeGen e82;
  e82.chip = chipinfo_load(iniPath("VYK16E82").c_str(), "VYK16E82");
  e82.opt.stackModel = STACK_COMPILED;
  parse_memory_space("1:data:0@COMMON=070h-07Fh", &e82.memorySpaces);
  symInitSpaces(e82);
  std::vector<std::string> el;
  target_dump(e82, el);
  EXPECT_EQ(el.at(0).rfind("btemp base=7E size=2 excluded: btemp+0 btemp+1 btemp+2", 0), 0u) << el.at(0);
}

// Twelve bytes that end at 7F begin at 74 (7F - 0B), and no btemp offset is left to exclude.
TEST_F(Target, HybridStackTakesTwelve) {
  auto lines = start("VYK16A87", "070h-07Fh", STACK_HYBRID);
  EXPECT_EQ(lines.at(0), "btemp base=74 size=12 excluded:");
}

TEST_F(Target, MacroHeaderSetsArchitectureBits) {
  start("VYK16E82", "070h-07Fh");
  emit_macro_header(cg);
  // The mask includes M_VYKMID although it is not expected, so the check also fails if that bit is
  // set. Mode bits outside the mask are ignored.
  EXPECT_EQ(cg.opt.mode & (M_VYK14 | M_VYK14E | M_VYKMID | M_AUTOSTATIC), uint32_t(M_VYK14 | M_VYK14E | M_AUTOSTATIC));
}

TEST_F(Target, NamesMnemonicsAndSizes) {
  start("VYK16A87", "070h-07Fh");
  EXPECT_STREQ(mach_regName(cg, 1), "wreg");
  EXPECT_STREQ(mach_regName(cg, 11), "btemp+0");
  // btemp+0 is register 11, so register 23 lies twelve further on, past btemp+11, and has the
  // separate name ___BTEMP12.
  EXPECT_STREQ(mach_regName(cg, 23), "___BTEMP12");
  EXPECT_STREQ(mach_regName(cg, 73), "ltemp3");
  EXPECT_STREQ(mach_regName(cg, 87), "allreg");
  EXPECT_STREQ(op_mnemonic(cg, static_cast<uint32_t>(icodeKeyword("+")), 2, false), "incf");
  EXPECT_STREQ(op_mnemonic(cg, static_cast<uint32_t>(icodeKeyword("++")), 3, false), "incf");
  EXPECT_STREQ(op_mnemonic(cg, static_cast<uint32_t>(icodeKeyword(">>")), 1, true), "c");
  EXPECT_STREQ(op_mnemonic(cg, static_cast<uint32_t>(icodeKeyword("=>>")), 6, false), "a");
  EXPECT_STREQ(op_mnemonic(cg, static_cast<uint32_t>(icodeKeyword("=|")), 5, false), "=|");
  EXPECT_EQ(op_mnemonic(cg, static_cast<uint32_t>(icodeKeyword("=*")), 1, false), nullptr);
  EXPECT_STREQ(putwsize(2, 1), "i");
  EXPECT_STREQ(putwsize(2, 0), "w");
  // Earlier messages are cleared so that the 685 found below can only come from putwsize(5, 0),
  // which also answers with an empty string.
  testmsg::out.clear();
  EXPECT_STREQ(putwsize(5, 0), "");
  EXPECT_NE(testmsg::out.find("(685)"), std::string::npos);
  EXPECT_STREQ(byte_prefix(1, 2), "high(");
  EXPECT_STREQ(byte_prefix(3, 4), "high highword(");
  EXPECT_STREQ(byte_prefix(0, 5), "");
}

// No chip is loaded here: the option words are parsed on a fresh CodeGen.
TEST_F(Target, UnknownSubOption) {
  testmsg::out.clear();
  parse_chip_suboptions(cg, {"VEMORA=5", "BOGUS"});
  EXPECT_NE(testmsg::out.find("(680)"), std::string::npos);
}

}  // namespace

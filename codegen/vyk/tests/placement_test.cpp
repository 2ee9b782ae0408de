// Unit tests of the 12/14-bit target's placement and qualifier rules: near
// and __mintzl objects and common memory under each address-qualifier mode,
// eeprom objects, objects larger than a bank, absolute objects in btemp or
// outside every space, and the byte-temporary registers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/vyk/state.h"
#include "common/tests/support/testmsg.h"

namespace {

// Checks where the target lets an object live by building symbols by hand and asking the placement
// functions about them. Each test first calls start(), which loads a device's chip data and turns
// class strings such as "1:data:0@BANK0=020h-06Fh" into memory spaces. It then makes objects with
// chosen types, flags and addresses, and passes them to the yes/no queries or to apply_qualifiers,
// which records its choice in the symbol. Diagnostics are read back from the text collected in
// testmsg::out.
std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  // The cast to unsigned char is needed because tolower is undefined for a negative char value.
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

struct Placement : ::testing::Test {
  CodeGen cg;
  void SetUp() override { testmsg::captureMessages(); }
  void start(const char *device, std::vector<const char *> classes) {
    cg.chip = chipinfo_load(iniPath(device).c_str(), device);
    cg.opt.stackModel = STACK_COMPILED;
    target_chip_setup(cg);
    // The class strings must be parsed before symInitSpaces runs, as they fill the cg.memorySpaces
    // list that the tests' spaces come from.
    for (const char *c : classes) parse_memory_space(c, &cg.memorySpaces);
    symInitSpaces(cg);
  }
  SymbolRecord *object(const char *name, TypeRecord *type, uint8_t storage = STOR_EXTERN) {
    SymbolRecord *s = symLookup(cg, name);
    s->s_class = SC_VAR;
    s->s_storage = storage;
    s->s_type = type;
    return s;
  }
  TypeRecord *qual(const char *base, uint64_t bits) { return typeQualify(cg, cg.basicTypes[base], bits); }
};

TEST_F(Placement, CommonMemoryByQualifierAndMode) {
  start("VYK16A87", {"1:data:0@COMMON=070h-07Fh", "1:data:0@BANK0=020h-06Fh"});
  VarSpace *common = varspaceFind(cg, "COMMON"), *bank0 = varspaceFind(cg, "BANK0");
  SymbolRecord *nearObj = object("_n", qual("uc", 0x8));
  SymbolRecord *mintzl = object("_m", qual("uc", Q_MINTZL));
  SymbolRecord *plain = object("_p", cg.basicTypes["uc"]);
  struct Case {
    uint32_t mode;
    bool nearCommon, mintzlCommon, mintzlBank;
  } cases[] = {{AQ_REQUIRE, true, false, true}, {AQ_REQUEST, true, false, true}, {AQ_IGNORE, true, false, true}};
  // The expected answers are the same in all three modes: the mode makes no difference to
  // mach_canPlaceIn here, but it does to mach_checkPlacement below.
  for (const Case &c : cases) {
    cg.opt.addrqual = c.mode;
    EXPECT_EQ(mach_canPlaceIn(cg, common, nearObj), c.nearCommon) << c.mode;
    EXPECT_EQ(mach_canPlaceIn(cg, common, mintzl), c.mintzlCommon) << c.mode;
    EXPECT_EQ(mach_canPlaceIn(cg, bank0, mintzl), c.mintzlBank) << c.mode;
  }
  // Honoured, a near object may use common memory even under --mintzl=all;
  // ignored, it may not.
  cg.opt.mintzl = 2;
  cg.opt.addrqual = AQ_REQUIRE;
  EXPECT_TRUE(mach_checkPlacement(cg, common, nearObj));
  // The unqualified object is the control: with the same space and mode it is refused, so the
  // qualifier alone earns the near object its place.
  EXPECT_FALSE(mach_checkPlacement(cg, common, plain));
  cg.opt.addrqual = AQ_IGNORE;
  EXPECT_FALSE(mach_checkPlacement(cg, common, nearObj));
  EXPECT_FALSE(mach_canPlaceIn(cg, nullptr, plain));
}

TEST_F(Placement, EepromAndLargeObjects) {
  start("VYK16A87", {"1:data:0@BANK0=020h-06Fh", "3:eedata:400000@EEDATA=00h-0FFh/02100h",
                     "1:data:0@BIGRAM=02000h-0209Fh"});
  VarSpace *bank0 = varspaceFind(cg, "BANK0"), *ee = varspaceFind(cg, "EEDATA"), *big = varspaceFind(cg, "BIGRAM");
  // ASSERT ends the test here if a class string gave no space, before the null pointer reaches the
  // placement calls.
  ASSERT_NE(ee, nullptr);
  ASSERT_NE(big, nullptr);
  SymbolRecord *e = object("_e", qual("uc", Q_EEPROM));
  EXPECT_TRUE(mach_checkPlacement(cg, ee, e));
  EXPECT_FALSE(mach_checkPlacement(cg, bank0, e));
  SymbolRecord *autoEe = object("_ae", qual("uc", Q_EEPROM), STOR_AUTO);
  // Only the message matters in this call, so its result is dropped.
  mach_checkPlacement(cg, ee, autoEe);
  EXPECT_NE(testmsg::out.find("(1406)"), std::string::npos);
  SymbolRecord *plain = object("_p", cg.basicTypes["uc"]);
  EXPECT_FALSE(mach_checkPlacement(cg, ee, plain));
  EXPECT_TRUE(mach_checkPlacement(cg, bank0, plain));
  // One byte would fit in BIGRAM, yet it is refused: room alone does not admit an object there.
  EXPECT_FALSE(mach_checkPlacement(cg, big, plain));
  TypeRecord *arr = typeDerive(cg, cg.basicTypes["uc"], T_ARRAY);
  // 100 elements exceed the 80 bytes of BANK0 (020h-06Fh) but fit in the 160 of BIGRAM
  // (02000h-0209Fh).
  arr->t_dim = 100;
  SymbolRecord *large = object("_large", arr);
  EXPECT_FALSE(mach_checkPlacement(cg, bank0, large));
  EXPECT_TRUE(mach_checkPlacement(cg, big, large));
  EXPECT_FALSE(mach_tooBigFor(cg, large, bank0));
}

TEST_F(Placement, AbsoluteObjects) {
  start("VYK16A87", {"1:data:0@COMMON=070h-07Fh", "1:data:0@BANK0=020h-06Fh", "1:data:0@SFR0=00h-01Fh"});
  const TargetState &t = *cg.target;
  SymbolRecord *inBtemp = object("_x", cg.basicTypes["uc"]);
  inBtemp->s_flags |= SF_ABSADDR;
  // With the compiled stack that start() selects, this is 0x7E, the first of the two reserved
  // bytes named in the message.
  inBtemp->s_address = t.btempBase;
  apply_qualifiers(cg, inBtemp);
  EXPECT_NE(testmsg::out.find("(1396) \"x\" positioned in the common memory region (0x7E - 0x7F) reserved by the compiler"),
            std::string::npos)
      << testmsg::out;
  SymbolRecord *sfr = object("_port", qual("uc", Q_VOLATILE));
  sfr->s_flags |= SF_ABSADDR;
  // No space is named: address 6 lies in 00h-01Fh, so apply_qualifiers must find SFR0 from the
  // address.
  sfr->s_address = 6;
  apply_qualifiers(cg, sfr);
  EXPECT_STREQ(sfr->s_space->v_name, "SFR0");
  EXPECT_TRUE(sfr->s_track & TR_VOLATILE);
  SymbolRecord *nowhere = object("_far", cg.basicTypes["uc"]);
  nowhere->s_flags |= SF_ABSADDR;
  // The highest address declared above is 0x7F, so no space holds 0x300 and s_space stays null.
  nowhere->s_address = 0x300;
  // Emptied so that the search below sees only what the next call reports.
  testmsg::out.clear();
  apply_qualifiers(cg, nowhere);
  EXPECT_EQ(nowhere->s_space, nullptr);
  EXPECT_NE(testmsg::out.find("(1262) object \"far\" lies outside available data space"), std::string::npos);
  SymbolRecord *rom = object("_rom", qual("uc", Q_CONST));
  apply_qualifiers(cg, rom);
  EXPECT_EQ(rom->s_space, cg.spCode);
}

TEST_F(Placement, ByteTemporaries) {
  start("VYK16A87", {"1:data:0@COMMON=070h-07Fh"});
  // Only the name sets this symbol apart from the plain object below.
  SymbolRecord *b = object("___BTEMP3", cg.basicTypes["uc"]);
  SymbolRecord *other = object("_v", cg.basicTypes["uc"]);
  EXPECT_TRUE(mach_keepUnused(cg, b));  // not recorded yet
  apply_qualifiers(cg, b);
  // The order of these checks matters: btemp_isFree answers true before mach_keepUnused has run
  // and false afterwards.
  EXPECT_TRUE(btemp_isFree(cg, b));
  EXPECT_FALSE(mach_keepUnused(cg, b));
  EXPECT_TRUE(b->s_track & TR_UNREACHED);
  EXPECT_FALSE(btemp_isFree(cg, b));
  // Unused objects are set aside only with speed or space optimisation.
  EXPECT_FALSE(mach_keepUnused(cg, other));
  cg.opt.optLevel = 9;
  cg.opt.mode |= M_SPACEOPT;
  EXPECT_TRUE(mach_keepUnused(cg, other));
}

}  // namespace

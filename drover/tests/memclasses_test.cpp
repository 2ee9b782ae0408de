// The linker classes of the selected device: the initial classes from the
// device record, the --rom= and --ram= edits, the code offset, and what the
// set-up after all options adds (common RAM, configuration and ID spaces,
// SFR classes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "c/common/jropt.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/kvinstdir.h"
#include "common/stringcache.h"
#include "drover/driver.h"
#include "drover/memclasses.h"
#include "drover/options.h"

namespace {

using Fatal = testmsg::Exited;
using testmsg::throwingExit;

OptionRecord *rec(int id) { return jropt_findId(option_table, id); }

bool apply(int id, const char *arg) {
  try {
    jropt_apply(rec(id), arg);
  } catch (const Fatal &) {
    return false;
  }
  return true;
}

// The class's free ranges as option text ("" when it has none or is missing).
std::string text(int role, const char *name) {
  return class_ranges_string(driver_class(role, name), "", name);
}

class MemClassesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char *bin = std::getenv("KV8_INSTALL_BIN");
    ASSERT_NE(bin, nullptr);
    set_kvinstall_paths((std::string(bin) + "/drover").c_str());
    msg_setExitHook(throwingExit);
  }
  void select(const char *chip) {
    for (OptionRecord *r = option_table; r->priority; ++r) r->useCount = 0;
    options_initDefaults();
    set_driver_defaults();
    if (opts.chip) chipinfo_free(opts.chip);
    opts.chip = nullptr;
    ASSERT_TRUE(apply(OID_ACT_INIT, nullptr));
    ASSERT_TRUE(apply(OID_CHIP, chip));
  }
  bool finish() {
    try {
      finish_device_setup();
    } catch (const Fatal &) {
      return false;
    }
    return true;
  }
};

}  // namespace

TEST_F(MemClassesTest, MidRangeDevice) {
  select("VYK16A87");
  EXPECT_EQ(text(SPACE_CODE, "CODE"), "CODE=00h-07FFhx4");
  EXPECT_EQ(text(SPACE_CODE, "STRCODE"), "STRCODE=00h-01FFFh");
  EXPECT_EQ(text(SPACE_CODE, "ENTRY"), "ENTRY=00h-0FFhx32");
  EXPECT_EQ(text(SPACE_EEDATA, "EEDATA"), "EEDATA=00h-0FFh/02100h");
  EXPECT_EQ(text(SPACE_DATA, "COMMON"), "COMMON=070h-07Fh");
  EXPECT_EQ(text(SPACE_DATA, "BANK0"), "BANK0=020h-06Fh");
  EXPECT_EQ(text(SPACE_DATA, "BANK3"), "BANK3=0190h-01EFh");
  EXPECT_EQ(driver_class(SPACE_DATA, "BIGRAM"), nullptr);

  // A RAM range added lands in the bank that holds it.
  ASSERT_TRUE(apply(OID_RAM, "default,+180-18F"));
  EXPECT_EQ(text(SPACE_DATA, "BANK3"), "BANK3=0180h-018Fh,0190h-01EFh");
  EXPECT_NE(text(SPACE_DATA, "ABS1").find("0180h-018Fh"), std::string::npos);
  EXPECT_NE(text(SPACE_DATA, "RAM").find("0180h-018Fh"), std::string::npos);
  EXPECT_FALSE(apply(OID_RAM, "default,+200-20F"));  // 1054
  EXPECT_FALSE(apply(OID_RAM, "default,+20-120"));   // 1053

  ASSERT_TRUE(finish());
  // Common RAM is not general RAM of the banks; the SFRs lie below it.
  EXPECT_EQ(text(SPACE_DATA, "SFR0"), "SFR0=00h-01Fh");
  EXPECT_EQ(text(SPACE_DATA, "SFR1"), "SFR1=080h-09Fh");
  EXPECT_EQ(text(SPACE_CONFIG, "CONFIG"), "CONFIG=02007h-02007h");
  EXPECT_EQ(text(SPACE_IDLOC, "IDLOC"), "IDLOC=02000h-02003h");
  EXPECT_EQ(mc_configBase, 0x2007u);
  EXPECT_EQ(mc_idlocBase, 0x2000u);
  EXPECT_TRUE(driver_class(SPACE_DATA, "RAM")->lc_hidden);
}

TEST_F(MemClassesTest, RomEditsAndCodeOffset) {
  select("VYK16A87");
  ASSERT_TRUE(apply(OID_ROM, "default,-800-FFF"));
  EXPECT_EQ(text(SPACE_CODE, "CODE"), "CODE=00h-07FFh,01000h-017FFhx2");
  EXPECT_EQ(text(SPACE_CODE, "STRCODE"), "STRCODE=00h-07FFh,01000h-01FFFh");
  ASSERT_TRUE(apply(OID_CODEOFFSET, "100"));
  EXPECT_EQ(text(SPACE_CODE, "STRCODE"), "STRCODE=0100h-07FFh,01000h-01FFFh");
  // A second, lower offset is ignored (1472).
  ASSERT_TRUE(apply(OID_CODEOFFSET, "80"));
  EXPECT_EQ(opts.chip->c_codeOffset, 0x100u);
  EXPECT_EQ(text(SPACE_CODE, "STRCODE"), "STRCODE=0100h-07FFh,01000h-01FFFh");
}

TEST_F(MemClassesTest, EnhancedMidRangeDevice) {
  select("VYK16E82");
  // The banked RAM outside common RAM, as linear addresses.
  std::string big = text(SPACE_DATA, "BIGRAM");
  EXPECT_EQ(big, "BIGRAM=02000h-0204Fhx12,023C0h-023EFh");
  ASSERT_TRUE(finish());
  EXPECT_EQ(text(SPACE_CONFIG, "CONFIG"), "CONFIG=08007h-08008h");
  EXPECT_EQ(text(SPACE_IDLOC, "IDLOC"), "IDLOC=08000h-08003h");
  drop_transient_classes();
  EXPECT_EQ(driver_class(SPACE_DATA, "BIGRAM"), nullptr);
  EXPECT_EQ(driver_class(SPACE_DATA, "SFR0"), nullptr);
  EXPECT_TRUE(driver_space(SPACE_STACK)->ms_hidden);
}

TEST_F(MemClassesTest, BaselineDeviceWithoutCommonRam) {
  select("VYK12A50");
  EXPECT_EQ(text(SPACE_CODE, "ENTRY"), "ENTRY=00h-0FFh-01FFh");
  EXPECT_EQ(driver_class(SPACE_CODE, "CONST"), nullptr);
  ASSERT_TRUE(finish());
  // The top bytes of bank 0 become common RAM (class number 8) and leave
  // the bank and RAM.
  LinkerClass *common = driver_class(SPACE_DATA, "COMMON");
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->lc_number, 8u);
  EXPECT_EQ(text(SPACE_DATA, "COMMON"), "COMMON=01Ch-01Fh");
  EXPECT_EQ(text(SPACE_DATA, "BANK0"), "BANK0=07h-01Dh");
  // The upper half of every page holds no strings.
  EXPECT_EQ(text(SPACE_CODE, "STRING"), "STRING=00h-0FFh");
  EXPECT_EQ(text(SPACE_IDLOC, "IDLOC"), "IDLOC=0200h-0203h");
  EXPECT_EQ(text(SPACE_CONFIG, "CONFIG"), "CONFIG=0FFFh-0FFFh");
}

TEST_F(MemClassesTest, ResetBitsReserveTheFirstByte) {
  select("VYK16A87");
  ASSERT_TRUE(apply(OID_RUNTIME, "+resetbits"));
  ASSERT_TRUE(finish());
  EXPECT_EQ(reset_status_address(), 0x20u);
  EXPECT_EQ(text(SPACE_DATA, "BANK0"), "BANK0=021h-06Fh");
}

TEST_F(MemClassesTest, AbsolutePsectsOfObjects) {
  select("VYK16A87");
  // A data class: the memory leaves every class of the data space.
  EXPECT_EQ(reserve_absolute_psect("BANK0", 0x20, 4), 1);
  EXPECT_EQ(text(SPACE_DATA, "BANK0"), "BANK0=024h-06Fh");
  EXPECT_EQ(text(SPACE_DATA, "ABS1").rfind("ABS1=024h-06Fh,", 0), 0u);
  // Program-space classes and unknown classes reserve nothing.
  EXPECT_EQ(reserve_absolute_psect("CODE", 0, 0x10), 0);
  EXPECT_EQ(reserve_absolute_psect("NOSUCH", 0, 0x10), 0);
  EXPECT_EQ(text(SPACE_CODE, "STRCODE"), "STRCODE=00h-01FFFh");
  EXPECT_EQ(reserve_absolute_psect("COMMON", 0x70, 0), 1);
  EXPECT_EQ(text(SPACE_DATA, "COMMON"), "COMMON=070h-07Fh");
}

// The driver's option table on a real device: the range options, the
// reservations of --serial and --checksum, the capture modes, the sub-option
// defaults and the normalisation of --opt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "c/common/jropt.h"
#include "c/common/lists.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/kvinstdir.h"
#include "drover/app.h"
#include "drover/driver.h"
#include "drover/options.h"
#include "drover/spine.h"

namespace {

using Fatal = testmsg::Exited;
using testmsg::throwingExit;

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Copies the list into pairs with both ends included, so that one EXPECT_EQ checks the number,
// order and limits of the ranges.
Ranges ranges(int space) {
  Ranges r;
  for (const RangeNode *n = space_ranges(space); n; n = n->next) r.emplace_back(n->lo, n->hi);
  return r;
}

// Finds the record in the live option table, so changing its useCount affects the next apply.
OptionRecord *rec(int id) { return jropt_findId(option_table, id); }

// Applies an option as the engine does; false when it ended in a fatal
// message.
bool apply(int id, const char *arg) {
  // The exit hook set by the suite throws in place of ending the process, which lets a fatal
  // message come back as a return value. An error that is not fatal still returns true.
  try {
    jropt_apply(rec(id), arg);
  } catch (const Fatal &) {
    return false;
  }
  return true;
}

class OptionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char *bin = std::getenv("KV8_INSTALL_BIN");
    ASSERT_NE(bin, nullptr);
    set_kvinstall_paths((std::string(bin) + "/drover").c_str());
    msg_setExitHook(throwingExit);
  }
  void SetUp() override {
    // The table ends at the record with priority 0. The use counts are cleared because a
    // sub-option list acts on the defaults at its first use, and the table is shared by all tests.
    // The defaults must be in place before the device is selected.
    for (OptionRecord *r = option_table; r->priority; ++r) r->useCount = 0;
    options_initDefaults();
    set_driver_defaults();
    ASSERT_TRUE(apply(OID_ACT_INIT, nullptr));
    ASSERT_TRUE(apply(OID_CHIP, "VYK16A87"));
  }
};

}  // namespace

TEST_F(OptionsTest, DeviceSpacesAndRangeEdits) {
  EXPECT_EQ(ranges(SPACE_CODE), (Ranges{{0, 0x1FFF}}));
  EXPECT_EQ(ranges(SPACE_DATA).front(), (std::pair<uint32_t, uint32_t>{0x20, 0x6F}));

  // Removing 800h-FFFh from 0-1FFFh splits the range in two.
  ASSERT_TRUE(apply(OID_ROM, "default,-800-FFF"));
  EXPECT_EQ(ranges(SPACE_CODE), (Ranges{{0, 0x7FF}, {0x1000, 0x1FFF}}));
  // "default" stands for the ranges as they are now, so the hole stays and the device's full range
  // does not return.
  ASSERT_TRUE(apply(OID_ROM, "default"));
  EXPECT_EQ(ranges(SPACE_CODE), (Ranges{{0, 0x7FF}, {0x1000, 0x1FFF}}));
  // A list that does not start from "default" replaces the ranges.
  ASSERT_TRUE(apply(OID_ROM, "100-1FF"));
  EXPECT_EQ(ranges(SPACE_CODE), (Ranges{{0x100, 0x1FF}}));
  // A lone "+" adds nothing and leaves the ranges as they were.
  ASSERT_TRUE(apply(OID_ROM, "+"));
  EXPECT_EQ(ranges(SPACE_CODE), (Ranges{{0x100, 0x1FF}}));
  ASSERT_TRUE(apply(OID_ROM, "none"));
  EXPECT_TRUE(ranges(SPACE_CODE).empty());
  ASSERT_TRUE(apply(OID_RAM, "+eedata"));
  EXPECT_TRUE(in_range_list(space_ranges(SPACE_DATA), 0x10));  // from eedata 0-FF
  // 1F0h is beyond the end of eedata at FFh, so finding it shows that the RAM ranges were added to
  // and not replaced.
  EXPECT_TRUE(in_range_list(space_ranges(SPACE_DATA), 0x1F0));

  EXPECT_FALSE(apply(OID_ROM, "defaultx"));   // 906
  EXPECT_FALSE(apply(OID_ROM, "nosuch"));     // 907
  EXPECT_FALSE(apply(OID_ROM, "code"));       // 906: the same space
  EXPECT_FALSE(apply(OID_RAM, "20-zz"));      // 906
}

TEST_F(OptionsTest, ReservationsOfSerialAndChecksum) {
  ASSERT_TRUE(apply(OID_SERIAL, "12345@100"));
  // The serial number takes the two words 100h and 101h out of program memory.
  EXPECT_EQ(ranges(SPACE_CODE), (Ranges{{0, 0xFF}, {0x102, 0x1FFF}}));
  ASSERT_TRUE(apply(OID_CHECKSUM, "0-7FF@800,algorithm=10"));
  EXPECT_EQ(opts.checksum.resultSize, 32u);
  // The 32-byte result at 800h takes 10h words, two bytes to a word, so free memory resumes at
  // 810h. The summed range 0-7FFh stays available to code.
  EXPECT_EQ(ranges(SPACE_CODE), (Ranges{{0, 0xFF}, {0x102, 0x7FF}, {0x810, 0x1FFF}}));
  // The checksum option also sets a fill for the range it sums.
  EXPECT_STREQ(opts.fill, "0x3FFF@0x0:0x7FF");

  // size is the expected result size in bytes. The sign of width does not count (-4 gives 4),
  // algorithm 10 takes width in bits (128 gives 16), and code=3412.2 turns a width of 2 into 4.
  struct Case {
    const char *spec;
    uint32_t size;
  } cases[] = {
      {"0-FF@100", 2},
      {"0-FF@100,algorithm=8", 4},
      {"0-FF@100,algorithm=-7", 2},
      {"0-FF@100,width=-4", 4},
      {"0-FF@100,algorithm=10,width=128", 16},
      {"0-FF@100,width=2,code=3412.2", 4},
      {"0-FF@100,width=0", 0},
      {"0-FF@100,algorithm=0x5,offset=FFFF,polynomial=1021,revword=2,skip=1.3", 2},
  };
  for (const Case &c : cases) {
    // Cleared first, so that given and resultSize can come from this specification alone.
    opts.checksum = {};
    ASSERT_TRUE(apply(OID_CHECKSUM, c.spec)) << c.spec;
    EXPECT_EQ(opts.checksum.given, 1) << c.spec;
    EXPECT_EQ(opts.checksum.resultSize, c.size) << c.spec;
  }
  // Numbers beyond the address space reserve nothing outside it.
  for (const char *huge : {"0-FF@FFFFFFFFFFFFFFFFFFFF,width=99999999999999999999999",
                           "0-FF@FFFFFFFF,width=-99999999999999999999,code=FFFFFFFF.1"}) {
    ASSERT_TRUE(apply(OID_CHECKSUM, huge)) << huge;
    EXPECT_EQ(opts.checksum.given, 1) << huge;
  }
  ASSERT_TRUE(apply(OID_SERIAL, "FFFFFFFFFFFF@FFFFFFFE"));
  // The first range still ends at FFh, where the first serial number cut it, so the huge addresses
  // and widths did not wrap round into low memory.
  EXPECT_EQ(ranges(SPACE_CODE).front(), (std::pair<uint32_t, uint32_t>{0, 0xFF}));

  // Bad specifications are errors (not fatal) and leave no checksum.
  for (const char *bad : {"x-FF@100", "0-FF", "0-FF@", "0-FF@100,width=x", "0-FF@100,colour=red",
                          "0-FF@100,code=123456789"}) {
    opts.checksum = {};
    ASSERT_TRUE(apply(OID_CHECKSUM, bad)) << bad;
    EXPECT_EQ(opts.checksum.given, 0) << bad;
  }
}

TEST_F(OptionsTest, CaptureModesNameAPass) {
  EXPECT_FALSE(apply(OID_GETOPTION, "binderx,f.txt"));  // 905
  EXPECT_FALSE(apply(OID_GETOPTION, "binder"));         // 904
  // A shortened pass name is accepted: "bind" selects the binder, while "binderx" above, with a
  // letter too many, does not.
  ASSERT_TRUE(apply(OID_GETOPTION, "bind,f.txt"));
  EXPECT_STREQ(pass_optionFile[PASS_BINDER], "f.txt");
  EXPECT_EQ(opts.getoption, 1);
  EXPECT_EQ(opts.quiet, 1);
  // --setoption searches the passes up to the librarian only.
  EXPECT_FALSE(apply(OID_SETOPTION, "dump,g.txt"));
  // The name refused for --setoption works here, since --getoption searches further along the
  // passes.
  ASSERT_TRUE(apply(OID_GETOPTION, "dump,g.txt"));
  EXPECT_STREQ(pass_optionFile[PASS_DUMP], "g.txt");
}

TEST_F(OptionsTest, DefaultsOfSetsAndChoices) {
  EXPECT_EQ(opts.runtime, 0xFF09FA1Fu);
  EXPECT_EQ(opts.output, OUT_ELF);
  EXPECT_EQ(opts.std, STD_C90);
  EXPECT_EQ(opts.flt, FP_24);
  // "+" adds to the set. The value does not change because keep is already one of the defaults.
  ASSERT_TRUE(apply(OID_RUNTIME, "+keep"));
  EXPECT_EQ(opts.runtime, 0xFF09FA1Fu);
  // Makes the next list count as the first use, where a plain name replaces the defaults and
  // leaves RT_KEEP alone.
  rec(OID_RUNTIME)->useCount = 0;
  ASSERT_TRUE(apply(OID_RUNTIME, "keep"));
  EXPECT_EQ(opts.runtime, RT_KEEP);
  // The default SUM_MEM stays because of the "+".
  ASSERT_TRUE(apply(OID_SUMMARY, "+xml"));
  EXPECT_EQ(opts.summary, SUM_MEM | SUM_XML);
  ASSERT_TRUE(apply(OID_WARN, "-3"));
  EXPECT_EQ(option_warnLevel(), -3);
  // One mode sets both floating-point sizes; flt was 24 bits before.
  ASSERT_TRUE(apply(OID_CCMODE, "zot"));
  EXPECT_EQ(opts.flt, FP_32);
  EXPECT_EQ(opts.dbl, FP_32);
  // 20 is not taken as the length: the result is 255, with no fatal message.
  ASSERT_TRUE(apply(OID_N, "20"));
  EXPECT_EQ(opts.identLength, 255);
  ASSERT_TRUE(apply(OID_N, "=64"));
  EXPECT_EQ(opts.identLength, 64);
  EXPECT_FALSE(apply(OID_N, nullptr));  // 2041
  ASSERT_TRUE(apply(OID_OUTPUT, "+elf:multilocs"));
  EXPECT_EQ(opts.multilocs, 1);
}

TEST(OptNormalisation, Bits) {
  // The fourth input is 0x70001, with both 0x20000 and 0x40000 set. The expected 0x30001 keeps the
  // first and drops the second.
  struct Case {
    uint64_t in, out;
  } cases[] = {
      {0, 0x400100},                 // --opt=none
      {0x10201 & ~0x1ull, 0x10201},  // --opt=-asm: a level keeps the assembler bit
      {0x1, 0x10001},                // the assembler bit alone
      {0x30001 | 0x50001, 0x30001 | 0x10001},
      {0x10201 | 0x100000, 0x10201},  // stable is retired (warning 1511)
  };
  for (const Case &c : cases) EXPECT_EQ(normalise_opt(c.in), c.out) << std::hex << c.in;
  // "all": space wins over speed.
  uint64_t all = options_optAll();
  // The mask leaves just the two competing bits, so the other bits of "all" do not affect the
  // check.
  EXPECT_EQ(normalise_opt(all) & (OPT_SPEED | OPT_SPACE), OPT_SPACE);
}

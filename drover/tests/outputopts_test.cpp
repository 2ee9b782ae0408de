// Option pieces of the output passes on a real device: the hex converter's
// kind options, the hex-file tool's fill (with "@unused", an address of its
// own, none, "off", and no program memory) and its checksum layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "c/common/jropt.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/kvinstdir.h"
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/driver.h"
#include "drover/llist.h"
#include "drover/memclasses.h"
#include "drover/options.h"
#include "drover/outputopts.h"

namespace {

using Fatal = testmsg::Exited;
using testmsg::throwingExit;
// Text of the captured messages; the fatal-error test searches it after the exception.
std::string &gOut = testmsg::out;
using testmsg::capture;

OptionRecord *rec(int id) { return jropt_findId(option_table, id); }

// Copies each argument's text into a std::string, so the result stays valid after the argument
// list is freed.
std::vector<std::string> texts(const ArgList *list) {
  std::vector<std::string> out;
  for (ListNode *n = list_head(list->args); n; n = list_next(n)) out.push_back(static_cast<PassArg *>(list_data(n))->text);
  return out;
}

class OutputOptsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char *bin = std::getenv("KV8_INSTALL_BIN");
    ASSERT_NE(bin, nullptr);
    set_kvinstall_paths((std::string(bin) + "/drover").c_str());
    msg_setExitHook(throwingExit);
    // Both hooks are needed: a fatal message is first captured as text and then thrown as Fatal in
    // place of ending the process.
    msg_setOutputHook(capture);
  }
  void SetUp() override {
    for (OptionRecord *r = option_table; r->priority; ++r) r->useCount = 0;
    options_initDefaults();
    set_driver_defaults();
    // Each test starts with no device, fill or checksum, and one that needs a device selects it
    // itself.
    opts.chip = nullptr;
    opts.fill = nullptr;
    opts.checksum = ChecksumSpec{};
    jropt_apply(rec(OID_ACT_INIT), nullptr);
    // Cleared last, so output of the set-up above does not reach a test.
    gOut.clear();
  }
  // Returns the fill arguments made for one --fill value. Null stands for an option not given, and
  // an empty result means that no argument was added.
  std::vector<std::string> fill(const char *value) {
    opts.fill = value;
    ArgList *list = arglist_new(PASS_FETTLE);
    hex_tool_fill_option(list);
    std::vector<std::string> out = texts(list);
    arglist_free(list);
    return out;
  }
};

using S = std::vector<std::string>;

TEST_F(OutputOptsTest, KindOptions) {
  int intel = 0;
  EXPECT_STREQ(hex_kind_option(OUT_INTEL, "prog.hex", &intel), "-i");
  EXPECT_EQ(intel, 1);
  // The file's extension overrides the Intel kind, whatever its case, and the flag goes back to 0.
  // Callers that do not need the flag may pass null, as below.
  EXPECT_STREQ(hex_kind_option(OUT_INTEL, "prog.UBR", &intel), "-ub");
  EXPECT_EQ(intel, 0);
  EXPECT_STREQ(hex_kind_option(OUT_UBR, "prog.ubr", nullptr), "-ub");
  EXPECT_STREQ(hex_kind_option(OUT_TEK, "prog.tek", nullptr), "-t");
  EXPECT_STREQ(hex_kind_option(OUT_AAHEX, "prog.aahex", nullptr), "-ma");
  EXPECT_STREQ(hex_kind_option(OUT_MOT, "prog.s19", nullptr), "-m");
  EXPECT_STREQ(hex_kind_option(OUT_BIN, "prog.bin", nullptr), "-b");
  EXPECT_TRUE(hex_kind_wants_16(OUT_MOT, "prog.s19"));
  EXPECT_TRUE(hex_kind_wants_16(OUT_AAHEX, "prog.aahex"));
  EXPECT_FALSE(hex_kind_wants_16(OUT_BIN, "prog.bin"));
  EXPECT_FALSE(hex_kind_wants_16(OUT_TEK, "prog.tek"));
}

TEST_F(OutputOptsTest, FillTakesTheProgramSpaceRange) {
  jropt_apply(rec(OID_CHIP), "VYK16A87");
  // "@unused" and a value with no address both become the whole program space, 0-1FFFh on this
  // device. A value with its own address is passed on as written.
  EXPECT_EQ(fill("0xFFFF@unused"), (S{"-fill=0xFFFF@0x0:0x1FFF"}));
  EXPECT_EQ(fill("0x3FFF"), (S{"-fill=0x3FFF@0x0:0x1FFF"}));
  EXPECT_EQ(fill("0x1234@0x100:0x1FF"), (S{"-fill=0x1234@0x100:0x1FF"}));
  EXPECT_EQ(fill("OFF"), S{});
  EXPECT_EQ(fill(nullptr), S{});
}

TEST_F(OutputOptsTest, FillWithoutProgramMemoryIsFatal) {
  // Setting opts.chip to null in SetUp does not clear the ranges of an earlier device, so they are
  // emptied here to leave no program memory.
  mc_reset();
  space_clearRanges(SPACE_CODE);
  EXPECT_THROW(fill("0xFFFF@unused"), Fatal);
  EXPECT_NE(gOut.find("(941) bad \"--FILL\" assignment; USAGE: --FILL=[wN:]fill_expr[@adress[:end_address]]"),
            std::string::npos)
      << gOut;
}

TEST_F(OutputOptsTest, ChecksumLayouts) {
  ASSERT_EQ(jropt_apply(rec(OID_CHECKSUM), "0-7FF@800,width=-2,algorithm=8,offset=FF,polynomial=1021"), 0);
  ArgList *list = arglist_new(PASS_FETTLE);
  // The second argument is a code byte used when the option names none: 0 leaves out the "t" field
  // and 34h gives "t34".
  hex_tool_checksum_option(list, 0);
  hex_tool_checksum_option(list, 0x34);
  // The new specification starts from the defaults, so the offset FF and algorithm 8 of the first
  // do not carry over: the text has "+0", "w-2" and "g2".
  ASSERT_EQ(jropt_apply(rec(OID_CHECKSUM), "10-1F@20,code=3400.2,skip=2.3,revword=16"), 0);
  hex_tool_checksum_option(list, 0x34);
  // After the ranges come offset (+), width (w), code (t), algorithm (g), polynomial (p), revword
  // (r) and skip (s). In the third entry the option's own code 3400.2 wins over the 34h passed in.
  EXPECT_EQ(texts(list), (S{"-ck=0-7FF@800+FFw-2g8p1021r0s0.1", "-ck=0-7FF@800+FFw-2t34g8p1021r0s0.1",
                            "-ck=10-1F@20+0w-2t3400.2g2p0r16s2.3"}));
  arglist_free(list);
}

}  // namespace

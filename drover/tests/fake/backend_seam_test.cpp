// drover's core over the fake back end: the memory options reach the back
// end through its fixed operations, with no device line linked.
#include <gtest/gtest.h>

#include "c/common/jropt.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "drover/options.h"
#include "drover/tests/fake/fakebackend.h"

namespace {

TEST(BackendSeam, RomRangesGoToTheBackEnd) {
  testmsg::captureMessages();
  fakebackend::calls.clear();
  OptionRecord *rom = jropt_findId(option_table, OID_ROM);
  ASSERT_NE(rom, nullptr);
  try {
    jropt_apply(rom, "100-1FF,-180-18F");
  } catch (const testmsg::Exited &) {
    FAIL() << testmsg::out;
  }
  ASSERT_EQ(fakebackend::calls.size(), 3u);
  EXPECT_EQ(fakebackend::calls[0].op, "space_clearRanges");
  EXPECT_EQ(fakebackend::calls[1].op, "add_user_range");
  EXPECT_EQ(fakebackend::calls[1].a, 0x100u);
  EXPECT_EQ(fakebackend::calls[1].b, 0x1FFu);
  EXPECT_EQ(fakebackend::calls[2].op, "exclude_user_range");
  EXPECT_EQ(fakebackend::calls[2].a, 0x180u);
}

}  // namespace

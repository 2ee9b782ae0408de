// The error limit: a process of its own, so that no other test has counted
// errors before.
#include "common/alert.h"

#include <gtest/gtest.h>

#include <string>

#include "common/tests/support/testmsg.h"

namespace {

using namespace testmsg;

TEST(ErrorLimit, TwentyErrorsPrintTheTwentyFirstStops) {
  msg_setOutputHook(capture);
  msg_setExitHook(throwingExit);
  msg_setFormats(nullptr, nullptr, nullptr);
  msg_useFormats(1);
  uint32_t line = 9;
  msg_setPosition("lim.c", &line, nullptr, nullptr);
  std::string expect;
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(msg(917), 1);
    expect += "lim.c: 9: (917) argument too long (error)\n";
  }
  EXPECT_EQ(msg_hasErrors(), 1);
  int status = -1;
  try {
    msg(917);
  } catch (const Exited &e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, expect + "lim.c: 9: too many errors (21)\n");
  EXPECT_EQ(msg_errorCount(), 21u);

  // The limit 0 stops at the first error without printing it.
  EXPECT_EQ(msg_setErrorLimit(0), 20u);
  out.clear();
  status = -1;
  try {
    msg_typed(917, "e", "typed error");
  } catch (const Exited &e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "lim.c: 9: too many errors (22)\n");
}

TEST(ErrorLimit, DefaultExitHookExits) {
  EXPECT_EXIT(
      {
        msg_setExitHook(nullptr);
        msg_setOutputHook(nullptr);
        msg_useFormats(0);
        msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
        msg(296);
      },
      ::testing::ExitedWithCode(1), "\\(296\\) out of memory");
}

// msg_fatal ends the program even where the catalogue lets the number return:
// 917 is an error, and the line after msg_fatal is never reached.
TEST(FatalForm, EndsTheProgramForAnyKind) {
  EXPECT_EXIT(
      {
        msg_setExitHook(nullptr);
        msg_setOutputHook(nullptr);
        msg_useFormats(0);
        msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
        msg_setErrorLimit(100);
        msg_fatal(917);
      },
      ::testing::ExitedWithCode(1), "\\(917\\) argument too long");
}

// The pass options: each is recognised without regard to case and applied;
// any other argument is left to the program.
TEST(PassOptions, EdfEmaxMsgdisable) {
  msg_setExitHook(throwingExit);
  EXPECT_EQ(msg_passOption("--EMAX=7"), 1);
  EXPECT_EQ(msg_setErrorLimit(100), 7u);
  EXPECT_EQ(msg_passOption("--msgdisable=523"), 1);
  msg_setOutputHook(capture);
  out.clear();
  msg(523, 5);
  EXPECT_EQ(out, "");
  EXPECT_EQ(msg_passOption("--emaxx"), 0);
  EXPECT_EQ(msg_passOption("-O"), 0);
  EXPECT_EQ(msg_passOption("--edf=/nonexistent/cat.txt"), 1);
  EXPECT_EQ(out, "Could not open error description file /nonexistent/cat.txt\n");
}

}  // namespace

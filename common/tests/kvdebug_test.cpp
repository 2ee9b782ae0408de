// The debug option family: parsing of the sub-options and their warnings,
// the option rebuilt for children, the trace line layouts, messages in the
// trace and the assertion levels.
#include "common/kvdebug.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/alert.h"
#include "common/hash.h"
#include "common/kvdebug_state.h"
#include "common/tally_table.h"
#include "common/tests/support/kvdebugtest.h"
#include "common/tests/support/testmsg.h"
#include "common/vector.h"

namespace {

using namespace testmsg;

// The option state in gKvdebug and the hooks of the message module are global to the process, so
// they are set afresh around each test. Tests run inside a temporary directory because the default
// trace file, such as driver-1.out, has a relative name.
class Kvdebug : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = makeTempDir("kvdebug_test");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    freshKvdebugState();
    msg_setTraceHook(nullptr);
    kvdebug_setProgramLabel("driver");
    msg_setOutputHook(capture);
    // A fatal message now throws Exited instead of ending the process, so a test can expect it and
    // go on.
    msg_setExitHook(throwingExit);
    // Some tests raise errors on purpose; the high limit keeps their number from ending the run.
    msg_setErrorLimit(1000000);
    out.clear();
  }
  void TearDown() override {
    freshKvdebugState();
    msg_setTraceHook(nullptr);
    // Leaves the directory before it is removed, so the process does not stay in a deleted working
    // directory.
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(removeTree(dir), 0);
  }
  // Needed between two parses in one test, because a second parse on the same state is ignored
  // with a warning. It leaves out as it is, so a test that checks later messages clears that
  // itself.
  void reset() {
    freshKvdebugState();
    kvdebug_setProgramLabel("driver");
  }
  std::string traced() {
    // The trace goes through a buffered stream, while slurp opens the file anew; without the flush
    // the last lines could be absent.
    if (gKvdebug.file) fflush(gKvdebug.file);
    return slurp(gKvdebug.filePath ? gKvdebug.filePath : "");
  }
};

const std::string W = "KVDEBUG (warning): ";

TEST_F(Kvdebug, EmptyListsChangeNothing) {
  kvdebug_parse("--kvdebug=");
  EXPECT_EQ(kvdebug_flags(), 0u);
  EXPECT_FALSE(kvdebug_tracing());
  EXPECT_EQ(out, "");
  reset();
  // The leading dashes are optional, and empty items between commas are passed over without a
  // warning.
  kvdebug_parse("kvdebug=,,,");
  EXPECT_EQ(kvdebug_flags(), 0u);
  EXPECT_FALSE(kvdebug_tracing());
  EXPECT_EQ(kvdebug_childOption(DBC_DRIVER, "gencode"), nullptr);
}

TEST_F(Kvdebug, ZipAloneSetsThePackageAndOpensNoTrace) {
  kvdebug_parse("--kvdebug=zip");
  EXPECT_STREQ(kvdebug_packagePath(), "kv8_package.zip");
  EXPECT_EQ(kvdebug_flags(), 0u);
  EXPECT_FALSE(kvdebug_tracing());
  // The child's item has a plus sign before the path, the same mark that means append for out.
  EXPECT_STREQ(kvdebug_childOption(DBC_DRIVER, "gencode"), "--kvdebug=zip:+kv8_package.zip");
}

TEST_F(Kvdebug, ItemsMatchByPrefixOfTheName) {
  // An item counts when it begins with a known name, in either case: "online" is taken as on and
  // "debugger:x" as debug with the argument x. "bogus" begins with none of them and gets the
  // warning.
  kvdebug_parse("--kvdebug=ON,online,debugger:x,bogus,sdb");
  EXPECT_EQ(kvdebug_flags(), KVDEBUG_TRACE | KVDEBUG_SDB);
  ASSERT_NE(gKvdebug.debugSet, nullptr);
  EXPECT_TRUE(hash_haskey(gKvdebug.debugSet, "X"));  // compared without case
  EXPECT_EQ(out, W + "unknown option \"bogus\"\n");
  EXPECT_TRUE(kvdebug_tracing());
  EXPECT_STREQ(kvdebug_traceFilePath(), "driver-1.out");
  out.clear();
  kvdebug_parse("--kvdebug=dwarf");
  EXPECT_EQ(out, W + "Ignoring extra --kvdebug options\n");
  // The ignored second option adds nothing: the flags are still those of the first parse.
  EXPECT_EQ(kvdebug_flags(), KVDEBUG_TRACE | KVDEBUG_SDB);
}

TEST_F(Kvdebug, RunNumberNamesTheDefaultTrace) {
  kvdebug_parse("--kvdebug=num:3,on");  // the number in force after all items
  EXPECT_STREQ(kvdebug_traceFilePath(), "driver-3.out");
  EXPECT_EQ(access("driver-3.out", F_OK), 0);
  reset();
  kvdebug_parse("--kvdebug=on,num:0");
  EXPECT_EQ(out, W + "\"num\" option must be a decimal integer > 0, using \"1\"\n");
  EXPECT_STREQ(kvdebug_traceFilePath(), "driver-1.out");
  out.clear();
  reset();
  // The first item passes without a warning despite its blank, plus sign and trailing letter. The
  // second sets 5 and warns about the extra 6, and the bare num warns and leaves 5 in force.
  kvdebug_parse("--kvdebug=num: +7x,num:5:6,num");
  EXPECT_EQ(kvdebug_runNumber(), 5u);
  EXPECT_EQ(out, W + "ignoring extraneous arguments with \"num\" option, using \"5\"\n" + W +
                     "option \"num\", must have an argument\n");
}

TEST_F(Kvdebug, OutWritesOrAppendsAndWarnsAboutExtras) {
  {
    // The stream is a temporary that closes at the end of the statement, so the old text is on
    // disk before the parse opens the file.
    std::ofstream("log.txt") << "old\n";
  }
  // The plus sign appends, so the old line survives. An out item opens a trace without setting a
  // flag.
  kvdebug_parse("--kvdebug=out:+log.txt");
  EXPECT_EQ(kvdebug_flags(), 0u);
  kvdebug_printLine("new %d", 1);
  EXPECT_EQ(slurp("log.txt"), "old\nnew 1\n");
  reset();
  kvdebug_parse("--kvdebug=out:a:b,out:c,out");
  EXPECT_EQ(out, W + "ignoring extraneous arguments with \"out\" option, using \"a\"\n" + W +
                     "debug-out file was set to \"a\", resetting to \"c\"\n" + W +
                     "option \"out\", must have a filename argument\n");
  // The first file was already created when the second out item replaced it, so both names exist.
  EXPECT_EQ(access("a", F_OK), 0);
  EXPECT_STREQ(kvdebug_traceFilePath(), "c");
}

TEST_F(Kvdebug, TraceFileThatCannotBeOpenedIsFatal) {
  // The label becomes the front part of the trace file name, so a label with slashes leads into a
  // directory that does not exist.
  kvdebug_setProgramLabel("no/such/dir/x");
  EXPECT_THROW(kvdebug_parse("--kvdebug=on"), Exited);
  EXPECT_NE(out.find("(141) can't open debug-out file \"no/such/dir/x-1.out\""), std::string::npos) << out;
}

TEST_F(Kvdebug, AssertLevels) {
  // The level word is matched without case. The checks below show the scale: 0 is silent, 1 fatal,
  // 2 an error and 3 a warning.
  kvdebug_parse("--kvdebug=assert:Error");
  EXPECT_EQ(kvdebug_assertLevel(), 2u);
  reset();
  kvdebug_parse("--kvdebug=assert:loud,assert");
  EXPECT_EQ(kvdebug_assertLevel(), 0u);
  EXPECT_EQ(out, W + "unknown argument (loud) given to assert option\n" + W +
                     "option \"assert\", must have an argument\n");
  out.clear();
  db_assert("x != 0", "f.c", 3);  // level 0: silent
  EXPECT_EQ(out, "");
  gKvdebug.assertLevel = 3;
  // The message counts run on through the whole process, so only the difference is compared.
  uint32_t warnings = msg_warningCount();
  DB_CHECK(1 + 1 == 3);
  EXPECT_NE(out.find("(1501) assertion failure: 1 + 1 == 3 ("), std::string::npos) << out;
  EXPECT_EQ(msg_warningCount(), warnings + 1);
  out.clear();
  gKvdebug.assertLevel = 2;
  uint32_t errors = msg_errorCount();
  // db_assert takes no condition: calling it already means that the check failed. DB_CHECK is the
  // form that tests an expression and passes on its text.
  db_assert("y", "g.c", 9);
  EXPECT_NE(out.find("(1502) assertion failure: y (g.c:9)"), std::string::npos) << out;
  EXPECT_EQ(msg_errorCount(), errors + 1);
  gKvdebug.assertLevel = 1;
  EXPECT_THROW(db_assert("z", "h.c", 1), Exited);
}

TEST_F(Kvdebug, ChildOptionRebuildsEveryItem) {
  kvdebug_parse("--kvdebug=on,alerts,assert:error,out:/tmp/kvdebug_test_t.out");
  // The rebuilt out item gains a plus sign, so the child appends to the parent's trace instead of
  // overwriting it.
  EXPECT_STREQ(kvdebug_childOption(DBC_DRIVER, "gencode"),
               "--kvdebug=default,on,out:+/tmp/kvdebug_test_t.out,alerts,assert:error,num:1");
  // The temporary string has the same text at another address, so num reaches 2 only if starts are
  // counted by the text of the name. Each program has its own count: mnemo begins at 1.
  std::string second = kvdebug_childOption(DBC_DRIVER, std::string("gencode").c_str());
  EXPECT_NE(second.find(",num:2"), std::string::npos) << second;
  EXPECT_NE(std::string(kvdebug_childOption(DBC_DRIVER, "mnemo")).find(",num:1"), std::string::npos);
  // This trace lies outside the temporary directory, so TearDown would not remove it.
  unlink("/tmp/kvdebug_test_t.out");
}

TEST_F(Kvdebug, DebugItemOnlyForTheGccDriversAndNeverNamesTheDriver) {
  kvdebug_parse("--kvdebug=debug:gencode:Drover:DROVER18:gencode");
  // Both drover names are dropped whatever their case, and the repeated gencode is passed on once.
  EXPECT_STREQ(kvdebug_childOption(DBC_KV8, "driver"), "--kvdebug=debug:gencode");
  EXPECT_EQ(kvdebug_childOption(DBC_DRIVER, "gencode"), nullptr);
  // The flag word is 0: no num item and nothing counted.
  EXPECT_EQ(gKvdebug.startCounter, nullptr);
  reset();
  kvdebug_parse("--kvdebug=debug:drover");
  // Dropping the driver's name leaves the item without arguments, so there is no option to pass.
  EXPECT_EQ(kvdebug_childOption(DBC_KV8, "driver"), nullptr);
  kvdebug_parse("x");
  out.clear();
  reset();
  kvdebug_parse("--kvdebug=debug");
  EXPECT_EQ(out, W + "option \"debug\", must have at least one argument\n");
}

TEST_F(Kvdebug, TraceLinesArePlacedAndIndented) {
  kvdebug_parse("--kvdebug=on");
  // The place shows the file name without its directories and is padded to 20 columns. Only the
  // first line is formatted; later lines are copied as they stand, so "second" keeps its %d. The
  // empty line at the end is not written.
  tracef("/src/dir/file.c", 12, "first %d\nsecond %d\n\n", 7, 8);
  // ENTER is written at the current level and then raises it, while the exit lowers the level
  // before it writes, so the pair lines up and the text between is four columns further in.
  trace_enter("x/f.c", 3, "func", "%s, %d", "a", 1);
  trace("f.c", 4, "inside\nagain");
  trace_exit("f.c", 5, "func", "%d", 0);
  trace_exit("f.c", 6, "g", nullptr);  // below level 0: warns, stays at 0
  EXPECT_EQ(traced(),
            "file.c:12           > first 7\n"
            "file.c:12           > second %d\n"
            "f.c:3               > ENTER func(a, 1)\n"
            "f.c:4               >     inside\n"
            "f.c:4               >     again\n"
            "f.c:5               > EXIT func() -> 0\n"
            "f.c:6               > EXIT g()\n");
  EXPECT_EQ(out, W + "min debug-out indent level reached\n");
  out.clear();
  tracef("f.c", 1, "\n\n");
  EXPECT_EQ(out, W + "tracef (at f.c:1) contains no lines\n");
  trace_setWidth(2);
  EXPECT_NE(out.find("desired trace width (2) is < default (20)"), std::string::npos);
  // The narrow width is warned about but still taken.
  EXPECT_EQ(trace_width(), 2u);
  trace_setIndentStep(2);
  trace_setIndentLevel(3);
  // Columns are step times level, here 2 * 3 = 6.
  EXPECT_EQ(trace_indentColumns(), 6u);
  trace_setIndentLevel(UINT32_MAX);
  out.clear();
  trace_indent();
  EXPECT_EQ(out, W + "max debug-out indent level readched\n");
  // The product is held at the largest value; in 32 bits 2 * 4294967295 would wrap to 4294967294.
  EXPECT_EQ(trace_indentColumns(), UINT32_MAX);
}

TEST_F(Kvdebug, Hexdump) {
  kvdebug_parse("--kvdebug=on");
  unsigned char bytes[20];
  for (int i = 0; i < 20; i++) bytes[i] = static_cast<unsigned char>('A' + i);
  // An unprintable byte, which the text column shows as a dot.
  bytes[1] = 0x01;
  // At 16 bytes a row, 20 bytes need two rows below a heading line. The 3-byte dump fits on the
  // heading line itself, and the empty one says so in words.
  trace_hexdump("b", bytes, 20, 16, 1, "h.c", 1);
  trace_hexdump("c", bytes, 3, 16, 1, "h.c", 2);
  trace_hexdump("z", bytes, 0, 16, 1, "h.c", 3);
  std::string t = traced();
  char p[64];
  auto addr = [&](const void *a) {
    snprintf(p, sizeof p, "%p", a);
    return std::string(p);
  };
  std::string pre1 = "h.c:1               > ", pre2 = "h.c:2               > ";
  std::string expect = pre1 + "Hexdump: b (" + addr(bytes) + ")\n" + pre1 + addr(bytes) + " |";
  expect += " 41 01 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 | A . C D E F G H I J K L M N O P\n";
  // Each absent byte takes three columns, so a row with 4 of 16 bytes is filled up with 12 * 3 =
  // 36 spaces.
  expect += pre1 + addr(bytes + 16) + " | 51 52 53 54" + std::string(36, ' ') + " | Q R S T\n";
  expect += pre2 + "Hexdump: c (" + addr(bytes) + ") | 41 01 43" + std::string(39, ' ') + " | A . C\n";
  expect += "h.c:3               > Hexdump: z (" + addr(bytes) + ") zero bytes\n";
  EXPECT_EQ(t, expect);
}

TEST_F(Kvdebug, MessagesAreCopiedIntoTheTrace) {
  kvdebug_parse("--kvdebug=alerts");
  msg_print("%s", "plain");
  kvdebug_alert(msg_issue, "dir/where.c", 42, 1501, "c", "f.c", 1);
  std::string t = traced();
  EXPECT_NE(t.find("ALERT> plain\n"), std::string::npos) << t;
  EXPECT_NE(t.find("where.c:42          > "), std::string::npos) << t;
  // The place given with a message holds for that message only and is cleared afterwards.
  EXPECT_EQ(gKvdebug.alertLine, 0u);
}

TEST_F(Kvdebug, ArgsLinesWithTheHeaderOnce) {
  kvdebug_parse("--kvdebug=on");
  Vector *args = vec_new();
  kvdebug_printArgs(args);
  vec_add(args, "-a");
  vec_add(args, "x.c");
  kvdebug_printArgs(args);
  // The null in the middle ends the listing although the count is 3, so q does not appear.
  char *argv[] = {const_cast<char *>("p"), nullptr, const_cast<char *>("q")};
  kvdebug_printArgv(3, argv);
  vec_destroy(args);
  EXPECT_EQ(traced(), "\nAPP: DRIVER\nARGS: None\nARGS: -a x.c\nARGS: p\n");
}

TEST_F(Kvdebug, ContainerTrackingIsSwitchedOnByAdt) {
  kvdebug_parse("--kvdebug=adt,on");
  EXPECT_EQ(kvdebug_flags(), KVDEBUG_ADT | KVDEBUG_TRACE);
  // A clash in a tracked table is traced at the insertion's place.
  HashTable *h = hash_new(1, nullptr, nullptr);
  hash_insert_func(h, reinterpret_cast<void *>(1), nullptr, "ins.c", 5);
  hash_insert_func(h, reinterpret_cast<void *>(2), nullptr, "ins.c", 6);
  std::string t = traced();
  EXPECT_NE(t.find("ins.c:6             > HASH @ "), std::string::npos) << t;
  EXPECT_NE(t.find("clashed 1 times inserting"), std::string::npos) << t;
  hash_destroy(h);
}

}  // namespace

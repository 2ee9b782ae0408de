// The option engine: matching and order of application, every value kind,
// the option sources and the separation of file arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "c/common/jropt.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

using Fatal = testmsg::Exited;
using testmsg::throwingExit;

uint64_t gSet, gChoice, gKeyword;
long gFlag, gCount, gNumber;
std::vector<std::string> gOrder, gFiles;
std::vector<std::pair<uint64_t, uint64_t>> gRanges;
char gSub[8];

int record(OptionRecord *rec, const char *arg) {
  gOrder.push_back(std::string(rec->name ? rec->name : "<action>") + (arg ? "=" + std::string(arg) : ""));
  return 0;
}
void hexValue(OptionRecord *, uint64_t v) { gNumber = static_cast<long>(v); }
void range(OptionRecord *, uint64_t lo, uint64_t hi) { gRanges.emplace_back(lo, hi); }
void edit(void *, uint64_t lo, uint64_t hi) { gRanges.emplace_back(lo, hi); }
void unedit(void *, uint64_t lo, uint64_t hi) { gRanges.emplace_back(hi, lo); }
void file(const char *f) { gFiles.emplace_back(f); }

OptionValue gSetValues[] = {
    {0x1, "alpha;a", "Alpha", nullptr, 0, OPTV_DEFAULT},
    {0x2, "beta", "Beta", gSub, sizeof gSub, 0},
    {0x4, "gamma", "Gamma", nullptr, 0, OPTV_DEFAULT},
    {0x8, "delta", nullptr, nullptr, 0, OPTV_NOTALL},
    {0, nullptr, nullptr, nullptr, 0, 0},
};
OptionValue gChoiceValues[] = {
    {1, "one", "One", nullptr, 0, OPTV_DEFAULT},
    {2, "two", "Two", nullptr, 0, 0},
    {0, nullptr, nullptr, nullptr, 0, 0},
};

OptionRecord gTable[] = {
    {.id = 1, .name = "C", .priority = 1010, .kind = OPTK_HANDLER, .handler = record},
    {.id = 2, .name = "opt", .priority = -1, .flags = OPT_OPTARG, .kind = OPTK_HANDLER, .handler = record},
    {.id = 3, .name = "late", .priority = 999, .flags = OPT_ARG, .kind = OPTK_HANDLER, .handler = record},
    {.id = 4, .name = "early", .priority = 10000, .kind = OPTK_HANDLER, .handler = record},
    {.id = 5, .name = nullptr, .priority = -2, .kind = OPTK_HANDLER, .handler = record},
    {.id = 6, .name = "set", .priority = 500, .flags = OPT_OPTARG, .kind = OPTK_SUBOPTS, .bits = &gSet,
     .values = gSetValues},
    {.id = 7, .name = "choice", .priority = 500, .flags = OPT_OPTARG, .kind = OPTK_CHOICE,
     .bits = &gChoice, .values = gChoiceValues},
    {.id = 8, .name = "key", .priority = 500, .flags = OPT_OPTARG, .kind = OPTK_KEYWORD,
     .bits = &gKeyword, .values = gChoiceValues},
    {.id = 9, .name = "flag", .priority = 500, .kind = OPTK_FLAG, .number = &gFlag},
    {.id = 10, .name = "V", .priority = 500, .kind = OPTK_COUNTER, .number = &gCount},
    {.id = 11, .name = "num", .priority = 500, .flags = OPT_ARG, .kind = OPTK_INTEGER, .number = &gNumber},
    {.id = 12, .name = "hex", .priority = 500, .flags = OPT_ARG, .kind = OPTK_HEX, .hex = hexValue},
    {.id = 13, .name = "ranges", .priority = 500, .flags = OPT_ARG, .kind = OPTK_RANGES, .ranges = range},
    {.id = 14, .name = "edits", .priority = 500, .flags = OPT_ARG, .kind = OPTK_RANGEEDIT, .add = edit,
     .remove = unedit},
    {.id = 15, .name = "once", .priority = 500, .flags = OPT_ONCE, .kind = OPTK_FLAG, .number = &gFlag},
    {.id = 16, .name = "old", .priority = 500, .flags = OPT_DEFUNCT, .kind = OPTK_FLAG, .number = &gFlag},
    {.id = 0, .name = nullptr, .priority = 0},
};

// Runs the engine on a command line (program name first); the exit status of
// a fatal message, or -1 when the engine returned.
int run(std::vector<std::string> args, const char *prefix = "JRTEST") {
  for (OptionRecord *r = gTable; r->priority; ++r) r->useCount = 0;
  gOrder.clear();
  gFiles.clear();
  gRanges.clear();
  std::vector<char *> av;
  args.insert(args.begin(), "prog");
  for (std::string &a : args) av.push_back(a.data());
  av.push_back(nullptr);
  try {
    jropt_process(gTable, static_cast<int>(args.size()), av.data(), file, prefix);
  } catch (const Fatal &f) {
    return f.status;
  }
  return -1;
}

class JroptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msg_setExitHook(throwingExit);
    unsetenv("JRTEST_OPTIONS");
  }
};

}  // namespace

TEST_F(JroptTest, PriorityOrderAndMatching) {
  ASSERT_EQ(run({"--LATE=x", "-c", "main.c", "--early", "--OPT=2", "-", "--"}), -1);
  // -1 before -2 (the action), then 10000, 1010, 999.
  EXPECT_EQ(gOrder, (std::vector<std::string>{"opt=2", "<action>", "early", "C", "late=x"}));
  EXPECT_EQ(gFiles, (std::vector<std::string>{"main.c"}));
  // A long option's argument is none when nothing follows '='.
  ASSERT_EQ(run({"--opt=", "--opt"}), -1);
  EXPECT_EQ(gOrder, (std::vector<std::string>{"opt", "opt", "<action>"}));
}

// Near misses of names that share a first letter or a prefix, either case
// in either form, and a record that several arguments match.
TEST_F(JroptTest, NamesMatchWholeAndCaseBlind) {
  struct Case {
    std::vector<std::string> args, order;
  } cases[] = {
      {{"--EARLY", "--eArLy"}, {"<action>", "early", "early"}},
      {{"--ear", "--earlyx", "--e", "-e", "-early", "--=x"}, {"<action>"}},
      {{"--c", "--C", "--choic", "--lat=x", "--op", "-", "--"}, {"<action>"}},
      {{"-c", "-C", "--late=b", "--Late=a"}, {"<action>", "C", "C", "late=b", "late=a"}},
      {{"--opt=", "--OPT", "--o=2", "-o"}, {"opt", "opt", "<action>"}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(run(c.args), -1) << c.args[0];
    EXPECT_EQ(gOrder, c.order) << c.args[0];
  }
}

TEST_F(JroptTest, SubOptionsEditOrReplaceTheDefaults) {
  jropt_initDefaults(&gTable[5]);
  EXPECT_EQ(gSet, 0x5u);
  run({"--set=+beta"});
  EXPECT_EQ(gSet, 0x7u);
  jropt_initDefaults(&gTable[5]);
  run({"--set=beta"});
  EXPECT_EQ(gSet, 0x2u);
  jropt_initDefaults(&gTable[5]);
  run({"--set=-a,+delta"});
  EXPECT_EQ(gSet, 0xCu);
  run({"--set=all"});
  EXPECT_EQ(gSet, 0x7u);
  run({"--set=none,gamma", "--set=+ALPHA"});
  EXPECT_EQ(gSet, 0x5u);
  run({"--set"});
  EXPECT_EQ(gSet, 0u);
  run({"--set=default,beta:xyz123456789"});
  EXPECT_EQ(gSet, 0x7u);
  EXPECT_STREQ(gSub, "xyz1234");  // cut to the buffer
  EXPECT_EQ(run({"--set=omega"}), 1);

  jropt_setDefault(&gTable[5], 0x6);
  EXPECT_EQ(gSet, 0x6u);
  EXPECT_EQ(jropt_defaultBits(&gTable[5]), 0x6u);
}

TEST_F(JroptTest, ChoiceKeywordAndScalarKinds) {
  gChoice = 0;
  run({"--choice=two,one"});
  EXPECT_EQ(gChoice, 2u);
  run({"--choice=default"});
  EXPECT_EQ(gChoice, 1u);
  EXPECT_EQ(run({"--choice=+two"}), 1);
  run({"--key=TWO"});
  EXPECT_EQ(gKeyword, 2u);
  EXPECT_EQ(run({"--key=three"}), 1);
  gCount = gFlag = 0;
  run({"-v", "-V", "--flag"});
  EXPECT_EQ(gCount, 2);
  EXPECT_EQ(gFlag, 1);
  run({"--num=42"});
  EXPECT_EQ(gNumber, 42);
  run({"--hex=0x1F"});
  EXPECT_EQ(gNumber, 0x1F);
  EXPECT_EQ(run({"--hex=zz"}), 1);
  run({"--ranges=0-7F,100-1FF"});
  EXPECT_EQ(gRanges, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0x7F}, {0x100, 0x1FF}}));
  EXPECT_EQ(run({"--ranges=7F-0"}), 1);
  run({"--edits=0-10,-4-5"});
  EXPECT_EQ(gRanges, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0x10}, {5, 4}}));
  EXPECT_EQ(run({"--edits=junk"}), 1);
}

TEST_F(JroptTest, ArgumentChecks) {
  EXPECT_EQ(run({"--late"}), 1);          // 924
  EXPECT_EQ(run({"--flag=1"}), 1);        // 925
  EXPECT_EQ(run({"--once", "--once"}), 1);  // 926
  EXPECT_EQ(run({"@"}), 1);               // 931
  EXPECT_EQ(run({"@/nonexistent/file"}), 1);  // 141
  EXPECT_EQ(run({"--old"}), -1);          // a warning only
  EXPECT_EQ(run({"--nosuch"}), -1);       // an error, not fatal
  EXPECT_STREQ(jropt_displayName(&gTable[0]), "-C");
  EXPECT_STREQ(jropt_displayName(&gTable[2]), "--late");
  EXPECT_EQ(jropt_lookup(gTable, "LATE"), &gTable[2]);
  EXPECT_EQ(jropt_findId(gTable, 14), &gTable[13]);
  EXPECT_EQ(jropt_findValue(gSetValues, 4), &gSetValues[2]);
}

// Each refusal names the option as it is written, whatever the argument's case.
TEST_F(JroptTest, RefusalsNameTheOption) {
  testmsg::captureMessages();
  struct Case {
    std::vector<std::string> args;
    int number;
    const char *name;
  } cases[] = {
      {{"--LATE"}, 924, "--late"},      {{"-cx"}, 925, "-C"},           {{"--Once", "--once"}, 926, "--once"},
      {{"--OLD"}, 1414, "--old"},       {{"--hex=zz"}, 928, "--hex"},   {{"--ranges=x"}, 929, "--ranges"},
      {{"--edits=+x"}, 930, "--edits"},
  };
  for (const Case &c : cases) {
    testmsg::out.clear();
    run(c.args);
    EXPECT_EQ(testmsg::out.rfind("(" + std::to_string(c.number) + ") ", 0), 0u) << testmsg::out;
    EXPECT_NE(testmsg::out.find(c.name), std::string::npos) << testmsg::out;
  }
}

TEST_F(JroptTest, ConflictingFileArguments) {
  struct Case {
    const char *a, *b;
    bool conflict;
  } cases[] = {
      {"main.c", "main.obj", true},      {"main.c", "lib/main.obj", false},
      {"main.c", "sub/main.c", true},    {"MAIN.C", "main.c", true},
      {"a/x.syntan", "a/x.syntan", true}, {"a/x.syntan", "b/x.syntan", false},
      {"main.xml", "main.c", false},     {"main.c", "other.c", false},
  };
  for (const Case &c : cases) EXPECT_EQ(run({c.a, c.b}) == 1, c.conflict) << c.a << " " << c.b;
}

TEST_F(JroptTest, OptionSourcesInOrder) {
  char dir[] = "/tmp/jroptXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  // The options file contributes its first 16383 bytes only, newlines
  // counting as blanks.
  {
    FILE *f = std::fopen(".JRTEST_OPTIONS", "w");
    std::fputs("--late=file\n--opt=file\r\n", f);
    std::string pad(20000, ' ');
    std::fwrite(pad.data(), 1, 16383 - 25, f);
    std::fputs("--early", f);
    std::fclose(f);
  }
  setenv("JRTEST_OPTIONS", "--late=env a.c", 1);
  run({"--late=cmd"});
  EXPECT_EQ(gOrder, (std::vector<std::string>{"opt=file", "<action>", "late=env", "late=file", "late=cmd"}));
  EXPECT_EQ(gFiles, (std::vector<std::string>{"a.c"}));
  // A command file replaces the command line.
  {
    FILE *f = std::fopen("cmd.txt", "w");
    std::fputs("--late=\"from file\"\nb.c\n", f);
    std::fclose(f);
  }
  unsetenv("JRTEST_OPTIONS");
  std::remove(".JRTEST_OPTIONS");
  run({"--early", "@cmd.txt"});
  EXPECT_EQ(gOrder, (std::vector<std::string>{"<action>", "late=from file"}));
  EXPECT_EQ(gFiles, (std::vector<std::string>{"b.c"}));
  std::remove("cmd.txt");
  ASSERT_EQ(chdir(cwd), 0);
  rmdir(dir);
}

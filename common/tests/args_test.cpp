// The argument reader: the command-file line grammar, long arguments, many
// arguments, and the start-up convention with "@file" and standard input.
#include "common/args.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/alert.h"
#include "common/osdep.h"
#include "common/tests/support/testmsg.h"

namespace {

using namespace testmsg;

class Args : public ::testing::Test {
protected:
  void SetUp() override {
    msg_setOutputHook(capture);
    msg_setExitHook(throwingExit);
    msg_setErrorLimit(1000000);
    out.clear();
  }
};

std::vector<std::string> collect(char **e) {
  std::vector<std::string> v;
  for (; *e; ++e) v.push_back(*e);
  return v;
}

std::vector<std::string> split(const char *text) { return collect(osdep_getArgs(text, "T")); }

// Writes `content` to a fresh temporary and returns its name.
std::string writeTemp(const std::string &content) {
  char *name = osdep_tmpFile();
  EXPECT_NE(name, nullptr);
  std::string n = name;
  free(name);
  FILE *f = fopen(n.c_str(), "wb");
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
  return n;
}

// Reads `content` as a command file through the start-up convention.
std::vector<std::string> readCommandFile(const std::string &content, const char *prog = "dump") {
  std::string name = "@" + writeTemp(content);
  char *argv0[] = {const_cast<char *>("dump"), name.data(), nullptr};
  int argc = 2;
  char **argv = argv0;
  osdep_passArgs(&argc, &argv, prog);
  std::vector<std::string> v = collect(argv);
  EXPECT_EQ((size_t)argc, v.size());
  return v;
}

using V = std::vector<std::string>;

TEST_F(Args, LineGrammar) {
  struct Case {
    const char *text;
    V want;
  } cases[] = {
      {"-DNAME=\"a b\"", {"T", "-DNAME=a b"}},
      {"-DNAME=a b", {"T", "-DNAME=a", "b"}},
      {"a  b", {"T", "a", "", "b"}},
      {"C:\\dir", {"T", "C:\\dir"}},
      {"\\\"x\\\\y\\ z", {"T", "\"x\\y z"}},
      {"'it''s'", {"T", "its"}},
      {"\"it's\"", {"T", "it's"}},
      {"'say \"hi\"'", {"T", "say \"hi\""}},
      {"\"a\tb c\"", {"T", "a", "b c"}},  // the tab ends the argument, the quote stays open
      {"\"open quote", {"T", "open quote"}},
      {"x\r", {"T", "x\r"}},
      {"trailing\\", {"T", "trailing"}},
      {"\xc3\xa9t\xc3\xa9 \\\xc3\xa9", {"T", "\xc3\xa9t\xc3\xa9", "\\\xc3\xa9"}},
      {"", {"T"}},
  };
  for (const Case &c : cases) EXPECT_EQ(split(c.text), c.want) << c.text;
  EXPECT_EQ(out, "");
}

TEST_F(Args, TextWithoutNameGivesEmptyEntryZero) {
  char **e = osdep_getArgs("one two", nullptr);
  EXPECT_EQ(collect(e), (V{"", "one", "two"}));
  EXPECT_EQ(osdep_argCount(), 3);
  EXPECT_EQ(e[3], nullptr);
}

// Texts of an earlier reading stay valid for a caller that copied only the
// entries; releasing frees them all and leaves an empty array that reads
// again as before.
TEST_F(Args, EarlierReadingsKeptUntilReleased) {
  char *first = osdep_getArgs("alpha beta", "T")[1];
  split("gamma");
  EXPECT_STREQ(first, "alpha");
  osdep_releaseArgs();
  EXPECT_EQ(osdep_argCount(), 0);
  EXPECT_EQ(split("delta epsilon"), (V{"T", "delta", "epsilon"}));
}

TEST_F(Args, CommandFileLines) {
  EXPECT_EQ(readCommandFile("-Ifoo\n\"-DX=a b\"\n\nlast \n-o\nout.o"),
            (V{"dump", "-Ifoo", "-DX=a b", "", "last", "", "-o", "out.o"}));
  // Carriage-return line ends stay on the arguments.
  EXPECT_EQ(readCommandFile("a\r\nb\r\n"), (V{"dump", "a\r", "b\r"}));
  // A quote or escape left open ends with its line.
  EXPECT_EQ(readCommandFile("\"x y\n'z\\\nw\n"), (V{"dump", "x y", "z", "w"}));
  EXPECT_EQ(readCommandFile(""), (V{"dump"}));
}

// What the driver's command-file writer makes of an argument.
std::string driverQuote(const std::string &a) {
  std::string esc;
  for (char c : a) {
    if (c == '"') esc += '\\';
    esc += c;
  }
  if (a.find_first_of(" \t\n\r") == std::string::npos) return esc;
  return "\"" + esc + "\"";
}

TEST_F(Args, DriverWrittenFilesReadBack) {
  V args = {"-DMSG=\"hello world\"", "--chip=16F877", "C:dir/with space/x.c", "a\"b", "", "-W9"};
  std::string file;
  for (auto &a : args) file += driverQuote(a) + "\n";
  V want = {"shelver"};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(readCommandFile(file, "shelver"), want);
}

TEST_F(Args, ArgumentLengthLimit) {
  std::string exact(2047, 'x');
  V got = readCommandFile(exact + "\nnext\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], exact);
  EXPECT_EQ(out, "");

  // 2048 characters: error 917, the argument cut, the rest of the line dropped.
  got = readCommandFile(std::string(2048, 'y') + " dropped\nnext\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], std::string(2047, 'y'));
  EXPECT_EQ(got[2], "next");
  EXPECT_NE(out.find("(917) argument too long"), std::string::npos) << out;
}

TEST_F(Args, ManyArgumentsArriveInOrder) {
  std::string file;
  for (int i = 0; i < 5000; ++i) file += "arg" + std::to_string(i) + "\n";
  V got = readCommandFile(file);
  ASSERT_EQ(got.size(), 5001u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(got[i + 1], "arg" + std::to_string(i));
  osdep_addArg("extra");
  EXPECT_EQ(osdep_argCount(), 5002);
}

// The line grammar one character at a time, as the reader applied it
// before it copied runs of ordinary characters whole: the reference for
// lines of quotes, escapes, blanks and NUL bytes around long runs and the
// 2047-character limit.
std::pair<V, bool> referenceSplit(const std::string &line) {
  V args{"T"};
  std::string cur;
  char quote = 0;
  bool escape = false, tooLong = false;
  auto store = [&] { args.push_back(cur.substr(0, cur.find('\0'))); };
  auto add = [&](char c) {
    if (cur.size() == 2047) return !(tooLong = true);
    cur += c;
    return true;
  };
  for (size_t i = 0; i < line.size() && !tooLong; ++i) {
    char c = line[i];
    if (c == '\t' || c == '\n' || (c == ' ' && !escape && !quote)) {
      store();
      cur.clear();
    } else if (c == ' ') {
      add(' ');
      escape = false;
    } else if (c == '\\') {
      if (escape) add('\\');
      escape = !escape;
    } else if ((c == '"' || c == '\'') && !escape) {
      if (!quote) quote = c;
      else if (quote == c) quote = 0;
      else add(c);
    } else {
      if (escape && c != '"' && c != '\'' && !add('\\')) continue;
      add(c);
      escape = false;
    }
  }
  if (tooLong || !cur.empty()) store();
  return {args, tooLong};
}

TEST_F(Args, RunsAgreeWithTheCharacterGrammar) {
  const std::string alphabet("ab \t\\\"'\0", 8);
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 400; ++round) {
    std::string line;
    // A long run first in some lines, so the limit falls inside a run, at
    // its end or just after it.
    if (round % 4 == 0) line.assign(2040 + next() % 12, 'x');
    size_t len = next() % 40;
    for (size_t i = 0; i < len; ++i) line += next() % 3 == 0 ? 'x' : alphabet[next() % alphabet.size()];
    out.clear();
    std::pair<V, bool> want = referenceSplit(line);
    // A text given to osdep_getArgs ends at its first NUL: NUL bytes go
    // through a command file.
    EXPECT_EQ(readCommandFile(line, "T"), want.first) << "round " << round;
    EXPECT_EQ(out.find("(917)") != std::string::npos, want.second) << "round " << round;
  }
}

TEST_F(Args, MissingCommandFileIsFatal141) {
  char *argv0[] = {const_cast<char *>("dump"), const_cast<char *>("@/nonexistent/x.cmd"), nullptr};
  int argc = 2;
  char **argv = argv0;
  EXPECT_THROW(osdep_passArgs(&argc, &argv, "dump"), Exited);
  EXPECT_NE(out.find("(141) can't open command file \"/nonexistent/x.cmd\": No such file or directory"),
            std::string::npos)
      << out;
}

TEST_F(Args, OrdinaryCommandLinesAreKept) {
  char *argv0[] = {const_cast<char *>("dump"), const_cast<char *>("@x"),
                   const_cast<char *>("y"), nullptr};
  int argc = 3;
  char **argv = argv0;
  osdep_passArgs(&argc, &argv, "dump");
  EXPECT_EQ(argc, 3);
  EXPECT_EQ(argv, argv0);
}

TEST_F(Args, NoArgumentsReadStandardInput) {
  std::string name = writeTemp("-x\n\"a b\"\n");
  ASSERT_NE(freopen(name.c_str(), "r", stdin), nullptr);
  char *argv0[] = {const_cast<char *>("fettle"), nullptr};
  int argc = 1;
  char **argv = argv0;
  osdep_passArgs(&argc, &argv, "fettle");
  EXPECT_EQ(collect(argv), (V{"fettle", "-x", "a b"}));
}

}  // namespace

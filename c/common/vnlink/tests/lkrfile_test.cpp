// The linker-script reader: scripts with every directive and every model
// error against golden files (messages, then the listing), and small inputs
// for the scanner's modes, line markers and syntax errors.
#include "c/common/vnlink/lkrfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/hash.h"
#include "common/vector.h"

namespace {

std::vector<std::string> lines;
void capture(const char *line) { lines.push_back(line); }
using testmsg::Exited;
using testmsg::throwingExit;

std::string dataDir() {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  return std::string(src ? src : ".") + "/tests/data";
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LkrScript : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    msg_setOutputHook(capture);
    msg_setExitHook(throwingExit);
    msg_setErrorLimit(UINT32_MAX);
  }
  void SetUp() override { lines.clear(); }
  void TearDown() override {
    for (LinkerScript *s : models) lkr_destroy(s);
  }
  // Models read by the test, released after it.
  LinkerScript *keep(LinkerScript *s) {
    models.push_back(s);
    return s;
  }
  std::vector<LinkerScript *> models;
  std::string messages() const {
    std::string all;
    for (const std::string &l : lines) all += l;
    return all;
  }
  // Parses a script given as text and returns its messages.
  std::string parseText(const std::string &text, int expectedResult, LinkerScript **out = nullptr) {
    LinkerScript *s = keep(lkr_new());
    s->source = "t.lkr";
    lkr_setInput(text.data(), text.size(), "t.lkr");
    EXPECT_EQ(lkr_parse(s), expectedResult) << text;
    if (out) *out = s;
    return messages();
  }
};

// Scripts read from files: the messages and the listing match the golden
// file beside the script ("NAME.lkr" -> "NAME.out").  The scripts are opened
// by their plain names, so the listing's source line does not depend on
// where the tree lies.
TEST_F(LkrScript, GoldenScripts) {
  ASSERT_EQ(chdir(dataDir().c_str()), 0);
  for (const char *name : {"all", "errors", "nostack", "empty"}) {
    SCOPED_TRACE(name);
    lines.clear();
    LinkerScript *s = keep(lkr_open_script((std::string(name) + ".lkr").c_str()));
    msg_setPosition(nullptr, nullptr);
    std::string got = messages() + "----\n" + lkr_describe(s);
    std::string golden = std::string(name) + ".out";
    if (std::getenv("KV8_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << got;
    EXPECT_EQ(got, readFile(golden));
  }
}

// The model behind the listing of the complete script.
TEST_F(LkrScript, ModelOfCompleteScript) {
  ASSERT_EQ(chdir(dataDir().c_str()), 0);
  LinkerScript *s = keep(lkr_open_script("all.lkr"));
  msg_setPosition(nullptr, nullptr);
  ASSERT_EQ(vec_size(s->cmds_paths), 3u);
  EXPECT_STREQ(static_cast<const char *>(vec_elementAt(s->cmds_paths, 2)), "C:\\dir with blanks");
  ASSERT_EQ(vec_size(s->cmds_files), 3u);
  auto *f = static_cast<LkrFile *>(vec_elementAt(s->cmds_files, 0));
  EXPECT_EQ(vec_size(f->paths), 3u);
  auto *page = static_cast<LkrRegion *>(hash_lookup(s->romRegions, "page"));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(vec_size(page->ranges), 2u);
  auto *second = static_cast<LkrRange *>(vec_elementAt(page->ranges, 1));
  EXPECT_EQ(second->end, 0x10000u + 16 - 2);
  auto *idlocs = static_cast<LkrRegion *>(hash_lookup(s->romRegions, "idlocs"));
  ASSERT_NE(idlocs, nullptr);
  auto *r = static_cast<LkrRange *>(vec_elementAt(idlocs->ranges, 0));
  EXPECT_TRUE(r->isProtected);
  EXPECT_TRUE(r->filled);
  EXPECT_EQ(r->fill, 0xFFu);
  auto *gpr0 = static_cast<LkrRegion *>(hash_lookup(s->ramRegions, "gpr0"));
  ASSERT_NE(gpr0, nullptr);
  EXPECT_EQ(vec_size(gpr0->ranges), 2u);
  ASSERT_NE(s->stack, nullptr);
  EXPECT_EQ(s->stack->region, gpr0);
  EXPECT_EQ(s->stack->size, 0x40u);
}

TEST_F(LkrScript, ExpressionsAndNumbers) {
  struct Case {
    const char *start;
    uint64_t value;
  } cases[] = {
      {"0x10 + 2 * 3", 0x16}, {"10 - 4 - 3", 3},   {"100 / 10 / 5", 2},
      {"2 * 3 + 4 * 5", 26},  {"FFh", 0xFF},       {"0ABCDh", 0xABCD},
      {"0XfF", 0xFF},         {"1 - 2 + 2", 1},    {"99999999999999999999999", UINT64_MAX},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start);
    lines.clear();
    LinkerScript *s = nullptr;
    std::string text = std::string("DATABANK NAME=r START=") + c.start + " END=0xFFFFFFFFFFFFFFFF\n";
    EXPECT_EQ(parseText(text, LKR_PARSE_OK, &s), "");
    auto *r = static_cast<LkrRegion *>(hash_lookup(s->ramRegions, "r"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(static_cast<LkrRange *>(vec_elementAt(r->ranges, 0))->start, c.value);
  }
}

// Inputs that stop the parser or trip the scanner, with every message.
TEST_F(LkrScript, ScannerAndSyntaxErrors) {
  struct Case {
    const char *text;
    int result;
    const char *messages;
  } cases[] = {
      // no unary minus
      {"CODEPAGE NAME=p START=-5 END=9\n", LKR_PARSE_SYNTAX,
       "t.lkr: 1: (0) error in linker script: syntax error\n"},
      // keywords are capitals only: one lexical error for the line
      {"libpath a;b\n", LKR_PARSE_SYNTAX,
       "t.lkr: 1: (1004) lexical error on \"l\"\n"
       "t.lkr: 1: (0) error in linker script: syntax error\n"},
      // a line marker names the file and the next line's number; a second
      // number replaces the first
      {"# 12 \"main.lkr\"\n\nERROR stop\n# 3 7\nERROR again\n", LKR_PARSE_OK,
       "main.lkr: 13: (0) linker script error message:\"stop\"\n"
       "main.lkr: 7: (0) linker script error message:\"again\"\n"},
      // "#" in a directive starts a marker for the rest of the line; the
      // directive's messages keep the place where it began
      {"STACK SIZE=4 # 20 \"x.h\" RAM=gpr\n", LKR_PARSE_OK,
       "t.lkr: 1: (0) the STACK directive is not supported (warning)\n"
       "t.lkr: 1: (0) error in linker script: No such RAM region \"gpr\"\n"},
      // the directive ends early at the end of the input
      {"FILES", LKR_PARSE_SYNTAX,
       "t.lkr: 1: (0) the FILES directive is not supported (warning)\n"
       "t.lkr: 1: (0) error in linker script: syntax error\n"},
      // a text directive needs a text on its own line
      {"ERROR\nDATABANK NAME=a START=0 END=1\n", LKR_PARSE_SYNTAX,
       "t.lkr: 2: (0) error in linker script: syntax error\n"},
      // a keyword where a name is due
      {"SECTION NAME=RAM RAM=a\n", LKR_PARSE_SYNTAX,
       "t.lkr: 1: (0) error in linker script: syntax error\n"},
      // what was recorded before a syntax error stays
      {"LIBPATH a\n= b\n", LKR_PARSE_SYNTAX,
       "t.lkr: 1: (0) the LIBPATH directive is not supported (warning)\n"
       "t.lkr: 2: (0) error in linker script: syntax error\n"},
      // comments, and characters outside every token, once per line
      {"// DATABANK\nDATABANK NAME=a START=0 END=1 $$$ // x\n", LKR_PARSE_OK,
       "t.lkr: 2: (1004) lexical error on \"$\"\n"},
      // a semantic error is reported on the line of its directive even when
      // the lookahead that ended the directive lies further on
      {"DATABANK NAME=a START=9 END=1\n\n\nSECTION NAME=s RAM=a\n", LKR_PARSE_OK,
       "t.lkr: 1: (0) memory region (a) start address (0x9) > end address (0x1)\n"
       "t.lkr: 4: (0) error in linker script: No such region \"a\"\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    lines.clear();
    EXPECT_EQ(parseText(c.text, c.result), c.messages);
  }
}

TEST_F(LkrScript, SectionOrderAndRegionLists) {
  LinkerScript *s = nullptr;
  parseText(
      "CODEPAGE NAME=p START=0 END=0xFF\nSECTION NAME=a ROM=p\nSECTION NAME=b ROM=p\n",
      LKR_PARSE_OK, &s);
  auto *p = static_cast<LkrRegion *>(hash_lookup(s->romRegions, "p"));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(vec_size(p->sections), 2u);
  EXPECT_STREQ(static_cast<LkrSection *>(vec_elementAt(p->sections, 1))->name, "b");
  EXPECT_EQ(vec_elementAt(s->sections, 0), vec_elementAt(p->sections, 0));
}

TEST_F(LkrScript, UnopenableScriptEndsTheProgram) {
  int status = 0;
  try {
    lkr_open_script("/nonexistent/dir/script.lkr");
  } catch (const Exited &e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Can't open linker script (/nonexistent/dir/script.lkr)\n");
}

}  // namespace

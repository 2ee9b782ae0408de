// Catalogue files: the reader's handling of malformed lines, kinds and
// levels from the first catalogue and texts from the latest, the highest
// number, and the search of the current directory.  The process starts in a
// directory of its own whose en_msgs.txt is the fixture below, so the first
// use loads it as the primary catalogue.
#include "common/alert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "common/tests/support/testmsg.h"
#include "common/vector.h"

namespace {

using namespace testmsg;
std::string startupOutput;
std::string dir;

const std::string kLong(290, 'x');

const std::string kFixture =
    "# test catalogue\n"                         // 1
    "1\tM\ttoo many errors (%u)\n"               // 2
    "5\tE\t\n"                                   // 3  no text
    "6\tQ\todd type %d\n"                        // 4  unknown type, kept as kind 0
    "7\t-1\tlow warning\n"                       // 5
    "8\t3\tlevel three\n"                        // 6
    "9\te\tan error\n"                           // 7
    "10\tf\ta fatal\n"                           // 8
    "11\tm\ta message\n"                         // 9
    "\n"                                         // 10 empty
    "-4\tE\tnegative\n"                          // 11
    "10001\tE\ttoo big\n"                        // 12
    "12\n"                                       // 13 no type
    "13\tE  two blanks\n"                        // 14
    "14\tE\t" + kLong + "\n"                     // 15 and 16: read as two lines
    "917\tE\targument too long\n"                // 17
    "15\tE\t%s%s%s%n%999999999d%\n"              // 18 hostile text
    "20\tE\tout of order\n";                     // 19

class CatalogueEnv : public ::testing::Environment {
public:
  void SetUp() override {
    dir = makeTempDir("kvcattest");
    ASSERT_NE(dir, "");
    writeFile(dir + "/en_msgs.txt", kFixture);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    msg_setOutputHook(capture);
    msg_init();
    startupOutput = out;
  }
  void TearDown() override {
    (void)removeTree(dir);
  }
};
const auto *env = ::testing::AddGlobalTestEnvironment(new CatalogueEnv);

class Catalogue : public ::testing::Test {
protected:
  void SetUp() override {
    msg_setOutputHook(capture);
    msg_setWarningLevel(0);
    out.clear();
  }
};

MessageRecord get(uint32_t n) {
  MessageRecord *p = msg_lookup(n);
  MessageRecord r = *p;
  free(p);
  return r;
}

TEST_F(Catalogue, MalformedLinesReportMessage3) {
  std::string expect;
  for (int line : {3, 4, 10, 11, 12, 13, 16})
    expect += "Malformed error information on line " + std::to_string(line) + ", in file en_msgs.txt\n\n";
  EXPECT_EQ(startupOutput, expect);
  EXPECT_STREQ(msg_catalogueFile(), "en_msgs.txt");
}

TEST_F(Catalogue, EntriesKindsAndLevels) {
  const char *noText = "An error, warning or message was generated, but no description is available";
  struct Case {
    uint32_t n;
    uint32_t kind;
    int32_t level;
    std::string text;
  } cases[] = {
      {5, MSG_KIND_ERROR, 0, noText},  // the line without text left 5 undefined
      {6, MSG_KIND_UNKNOWN, 0, "odd type %d"},
      {7, MSG_KIND_WARNING, -1, "low warning"},
      {8, MSG_KIND_WARNING, 3, "level three"},
      {9, MSG_KIND_ERROR, 0, "an error"},
      {10, MSG_KIND_FATAL, 0, "a fatal"},
      {11, MSG_KIND_MESSAGE, 0, "a message"},
      {12, MSG_KIND_ERROR, 0, noText},
      {13, MSG_KIND_ERROR, 0, " two blanks"},
      {917, MSG_KIND_ERROR, 0, "argument too long"},
  };
  for (const Case &c : cases) {
    MessageRecord r = get(c.n);
    EXPECT_EQ(r.kind, c.kind) << c.n;
    EXPECT_EQ(r.number, c.n);
    EXPECT_EQ(r.text, c.text) << c.n;
    if (c.kind == MSG_KIND_WARNING) {
      EXPECT_EQ(r.level, c.level) << c.n;
    }
  }
  // The first 255 characters of the long line make entry 14.
  EXPECT_EQ(std::string(get(14).text), std::string(250, 'x'));
}

TEST_F(Catalogue, HighestNumberIsThatOfTheLastLine) {
  EXPECT_EQ(msg_numberKnown(20), 1);
  EXPECT_EQ(msg_numberKnown(21), 0);
  EXPECT_EQ(msg_numberKnown(917), 0);
}

TEST_F(Catalogue, UnknownKindPrintsAsWarningUnfilteredAndUncounted) {
  uint32_t warnings = msg_warningCount(), errors = msg_errorCount();
  msg_setWarningLevel(9);
  EXPECT_EQ(msg(6, 4), 1);
  EXPECT_EQ(out, "(6) odd type 4 (warning)\n");
  EXPECT_EQ(msg_warningCount(), warnings);
  EXPECT_EQ(msg_errorCount(), errors);
}

TEST_F(Catalogue, HostileTextPrintsSafely) {
  EXPECT_EQ(msg(15), 1);
  EXPECT_EQ(out, "(15) \n");
  out.clear();
  EXPECT_EQ(msg(15, "a", 7), 1);
  EXPECT_EQ(out, "(15) a7\n");
}

TEST_F(Catalogue, WarningLevels) {
  EXPECT_EQ(msg(7), 0);
  msg_setWarningLevel(-1);
  EXPECT_EQ(msg(7), 1);
  msg_setWarningLevel(3);
  EXPECT_EQ(msg(8), 1);
  msg_setWarningLevel(4);
  EXPECT_EQ(msg(8), 0);
  EXPECT_EQ(out, "(7) low warning (warning)\n(8) level three (warning)\n");
}

TEST_F(Catalogue, LaterFileReplacesTextsOnly) {
  std::string second = dir + "/de_msgs.txt";
  writeFile(second, "7\tE\tniedrig\n9\t5\tein Fehler\n30\tE\tnur hier\n");
  EXPECT_EQ(msg_loadFile(second.c_str()), 1);
  EXPECT_EQ(msg_catalogueFile(), std::string(second));
  MessageRecord r = get(7);
  EXPECT_EQ(r.kind, MSG_KIND_WARNING);
  EXPECT_EQ(r.level, -1);
  EXPECT_STREQ(r.text, "niedrig");
  EXPECT_STREQ(get(9).text, "ein Fehler");
  EXPECT_EQ(get(9).kind, MSG_KIND_ERROR);
  EXPECT_STREQ(get(30).text, "An error, warning or message was generated, but no description is available");
  EXPECT_STREQ(get(917).text, "argument too long");
  EXPECT_EQ(msg_numberKnown(30), 1);
  // Loading the same path again does not read the file again.
  writeFile(second, "7\tE\tgeaendert\n");
  EXPECT_EQ(msg_loadFile(second.c_str()), 1);
  EXPECT_STREQ(get(7).text, "niedrig");
  EXPECT_EQ(msg_loadFile((dir + "/missing.txt").c_str()), 0);
  EXPECT_EQ(msg_loadFile(nullptr), 0);
  EXPECT_EQ(msg_catalogueFile(), std::string(second));
}

TEST_F(Catalogue, ReaderOfAMissingFile) {
  EXPECT_EQ(msg_read_catalogue((dir + "/nope").c_str()), nullptr);
  uint32_t highest = 7;
  EXPECT_EQ(msg_parseCatalogue(nullptr, &highest), nullptr);
  EXPECT_EQ(highest, 7u);
}

// A file whose lines all end with their newline is parsed where it was read;
// one with a line longer than the reader takes is parsed from copies.  Both
// give the same records and the same reports (blank, blank-only and
// trailing-blank lines, a last line without newline).
TEST_F(Catalogue, ParsedInPlaceAsFromCopies) {
  const std::string lines =
      "3\tE\tfirst\n"
      "\n"
      "   \n"
      "4 \n"
      "5\tE \tblank after type\n"
      "6\t2\tlevel two\r\n"
      "7\tM\tno newline at the end";
  struct Parsed {
    std::string reports;
    uint32_t highest = 0;
    std::vector<std::string> rows;
  };
  auto parse = [&](const std::string &text) {
    Parsed p;
    std::string path = dir + "/inplace.txt";
    writeFile(path, text);
    out.clear();
    Vector *v = msg_parseCatalogue(path.c_str(), &p.highest);
    EXPECT_NE(v, nullptr);
    p.reports = out;
    for (uint32_t n = 0; v && n < vec_size(v); n++)
      if (auto *r = static_cast<const MessageRecord *>(vec_elementAt(v, n)))
        p.rows.push_back(std::to_string(r->number) + " " + std::to_string(r->kind) + " " +
                         std::to_string(r->level) + " [" + r->text + "]");
    msg_freeCatalogue(v);
    return p;
  };
  Parsed inPlace = parse(lines);
  Parsed copied = parse(std::string(300, 'y') + "\n" + lines);
  EXPECT_EQ(inPlace.rows, copied.rows);
  EXPECT_EQ(inPlace.highest, copied.highest);
  EXPECT_EQ(inPlace.highest, 7u);
  ASSERT_EQ(inPlace.rows.size(), 4u);
  EXPECT_EQ(inPlace.rows.back(), "7 " + std::to_string(MSG_KIND_MESSAGE) + " 0 [no newline at the end]");
  EXPECT_EQ(inPlace.rows[2], "6 " + std::to_string(MSG_KIND_WARNING) + " 2 [level two\r]");
  // The long line is two lines: both malformed, the rest shifted by two.
  std::string expectCopied = "Malformed error information on line 1, in file " + dir + "/inplace.txt\n\n" +
                             "Malformed error information on line 2, in file " + dir + "/inplace.txt\n\n";
  for (int line : {2, 3, 4, 4})  // "4 " twice: no known type, no text
    expectCopied += "Malformed error information on line " + std::to_string(line + 2) + ", in file " + dir +
                    "/inplace.txt\n\n";
  std::string expectInPlace;
  for (int line : {2, 3, 4, 4})
    expectInPlace += "Malformed error information on line " + std::to_string(line) + ", in file " + dir +
                     "/inplace.txt\n\n";
  EXPECT_EQ(inPlace.reports, expectInPlace);
  EXPECT_EQ(copied.reports, expectCopied);
}

// A catalogue that is no regular file (a pipe here) is read in growing
// blocks: every line of a text several blocks long arrives.
TEST_F(Catalogue, ReadFromAPipe) {
  std::string text;
  for (int n = 1; n <= 600; n++) text += std::to_string(n) + "\tE\tthe text of message " + std::to_string(n) + "\n";
  ASSERT_GT(text.size(), 3 * 4096u);
  std::string path = dir + "/pipe_msgs";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&] {
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    for (size_t at = 0; at < text.size();) {
      ssize_t n = write(fd, text.data() + at, std::min<size_t>(1000, text.size() - at));
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    close(fd);
  });
  uint32_t highest = 0;
  Vector *v = msg_parseCatalogue(path.c_str(), &highest);
  writer.join();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(highest, 600u);
  for (uint32_t n : {1u, 299u, 600u}) {
    auto *r = static_cast<const MessageRecord *>(vec_elementAt(v, n));
    ASSERT_NE(r, nullptr) << n;
    EXPECT_EQ(std::string(r->text), "the text of message " + std::to_string(n));
  }
  msg_freeCatalogue(v);
  unlink(path.c_str());
}

}  // namespace

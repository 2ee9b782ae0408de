// The memory summary: the linker's map file read back into the memory
// spaces, the text reports to the character, the report files and
// memory.xml, and the warnings for malformed map lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "c/common/classes.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "drover/memxml.h"
#include "drover/options.h"
#include "drover/spine.h"
#include "drover/util.h"

namespace {

// The message and report text that the capture hook collects. The report functions write here when
// called with a null stream. SetUp clears it before each test, and a test clears it again between
// two reports when it wants to compare the second alone.
std::string &gOut = testmsg::out;
using testmsg::capture;

// A map file in the linker's layout.
std::string row(const char *name, unsigned link, unsigned load, unsigned length, int space) {
  char buf[256];
  // Name starts at column 16, then Link, Load and Length in hex and Space in decimal, as the map
  // reader expects. "%-30.30s" pads a short name and cuts a long one, so the number columns stay
  // in place.
  std::snprintf(buf, sizeof buf, "%16s%-30.30s %8X %8X %8X %9d\n", "", name, link, load, length, space);
  return buf;
}
// "CLASS" starts at column 8 and the class name at column 16, padded or cut to 15 characters.
std::string classLine(const char *name) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "        CLASS   %-15.15s\n", name);
  return buf;
}
// The reader looks for this heading before it takes any class or psect line. The newline at each
// end keeps it on a line of its own, whatever text is joined to it.
const char *kHeader = "\nTOTAL           Name                               Link     Load   Length     Space\n";

// The rewind is needed because the writes leave the position at the end, and C requires a
// repositioning between writing and reading one stream. The caller closes the file, which also
// deletes it.
FILE *memFile(const std::string &text) {
  FILE *f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  return f;
}

// A file that does not exist gives "", so a missing report fails the caller's comparison and
// raises no error here.
std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class MemSummaryTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The tool paths are derived from a program path, so "/drover" is
  // appended to the directory from the environment.
  static void SetUpTestSuite() {
    const char *bin = std::getenv("KV8_INSTALL_BIN");
    ASSERT_NE(bin, nullptr);
    set_kvinstall_paths((std::string(bin) + "/drover").c_str());
    msg_setOutputHook(capture);
  }
  // Builds the model the map is read into: a program space counted in words and a data space
  // counted in bytes, with class ranges but no psects yet. The expected totals in the tests come
  // from these ranges.
  void SetUp() override {
    gOut.clear();
    spaces = nullptr;
    MemorySpace code{}, data{};
    code.ms_name = "code", code.ms_number = 0, code.ms_title = "Program space", code.ms_unit = 3;
    data.ms_name = "data", data.ms_number = 1, data.ms_title = "Data space", data.ms_unit = 2;
    data.ms_dataSpace = 1;
    MemorySpace *c = add_memory_space(&spaces, &code);
    MemorySpace *d = add_memory_space(&spaces, &data);
    // Ranges include both ends: CODE has 800h words, BANK0 50h bytes (20h-6Fh) and COMMON 10h, so
    // the data space totals 60h, or 96 bytes. Changing a range changes the percentages expected
    // below.
    add_class_range(add_class(c, "CODE", 3, 0, 0, 0), RANGE_CLASS, 0, 0x7FF, 0);
    add_class_range(add_class(d, "BANK0", 2, 0, 0, 0), RANGE_CLASS, 0x20, 0x6F, 0);
    add_class_range(add_class(d, "COMMON", 2, 0, 0, 0), RANGE_CLASS, 0x70, 0x7F, 0);
    // opts and drv are globals that outlive the fixture, so what one test sets is put back here
    // for the next.
    opts.summary = 0;
    drv.failedPasses = 0;
  }
  // The reader gets the address of the list head because it may add a space for classes that no
  // space has. It leaves the file open, so it is closed here.
  void readMap(const std::string &text) {
    FILE *f = memFile(text);
    read_map_file(f, &spaces);
    std::fclose(f);
  }
  // Covers the cases of a good map: psects with a gap between them, a row of an unknown space (6)
  // inside BANK0, the empty class COMMON, and UNCLASSED, which the model lacks. The row after the
  // SEGMENTS heading must not be counted. CODE uses 1 + 30h = 31h words, BANK0 Ah + 6 = 10h bytes.
  std::string standardMap() {
    return std::string("Linker command line:\n\n") + kHeader + classLine("CODE") + row("reset_vec", 0, 0, 1, 0) +
           row("maintext", 0x10, 0x10, 0x30, 0) + "\n" + classLine("BANK0") + row("bssBANK0", 0x20, 0x20, 0xA, 1) +
           row("dataBANK0", 0x2A, 0x2A, 6, 1) + row("config", 0x2007, 0x2007, 1, 6) + "\n" +
           classLine("COMMON") + "\n" + classLine("UNCLASSED") + row("abs_x", 0x100, 0x100, 4, 3) +
           "\n\nSEGMENTS        Name                           Load    Length   Top    Selector   Space  Class\n" +
           "\n" + row("ignored", 0, 0, 9, 0);
  }
  MemorySpace *spaces = nullptr;
};

TEST_F(MemSummaryTest, ClassUsageAndSummaryLines) {
  readMap(standardMap());
  EXPECT_EQ(gOut, "");
  print_class_usage(nullptr, spaces);
  // Used and total sizes are in hex with the decimal count in brackets: 49 of 2048 words is 2.4%,
  // 16 of 80 bytes is 20.0%. UNCLASSED has no range, so its line carries no total or percentage.
  EXPECT_EQ(gOut,
            "\n"
            "Memory Class Usage:\n\n"
            "Program space:\n"
            "    CODE                 used    31h (    49) of   800h words   (  2.4%)\n"
            "\n"
            "Data space:\n"
            "    BANK0                used    10h (    16) of    50h bytes   ( 20.0%)\n"
            "    COMMON               used     0h (     0) of    10h bytes   (  0.0%)\n"
            "\n"
            "Extra space:\n"
            "    UNCLASSED            used     4h (     4)\n"
            "\n");
  gOut.clear();
  print_memory_summary(nullptr, spaces);
  // Here the classes of a space are added up: 16 bytes used of 50h + 10h = 60h gives 16.7%. The
  // space without a title is shown as "Extra sections".
  EXPECT_EQ(gOut,
            "\n"
            "Memory Summary:\n"
            "    Program space        used    31h (    49) of   800h words   (  2.4%)\n"
            "    Data space           used    10h (    16) of    60h bytes   ( 16.7%)\n"
            "    Extra sections       used     4h (     4)\n"
            "\n");
  EXPECT_EQ(program_used_size(), 0x31u);
  // The row of space 6 added nothing anywhere.
  for (MemorySpace *s = spaces; s; s = s->ms_next)
    for (LinkerClass *c = s->ms_classes; c; c = c->lc_next) EXPECT_EQ(find_psect(c, "config"), nullptr);
  // The psect of a class no space has went to the space "OTHER".
  MemorySpace *other = find_memory_space(spaces, "OTHER");
  // ASSERT, not EXPECT: the next lines dereference the pointer, so the test must stop if it is
  // null.
  ASSERT_NE(other, nullptr);
  EXPECT_STREQ(other->ms_title, "");
  ASSERT_NE(find_class(other, "UNCLASSED"), nullptr);
  EXPECT_EQ(find_class(other, "UNCLASSED")->lc_psects->cp_size, 4u);
}

TEST_F(MemSummaryTest, PsectUsageMap) {
  readMap(standardMap());
  print_psect_map(nullptr, spaces);
  // The last address is start + size - 1, so maintext ends at 10h + 30h - 1 = 3Fh. Sizes are in
  // hex and padded to the widest one, a size of 1 takes the singular, and a space with no unit
  // prints "units". COMMON has no psects and gets neither a row nor a rule.
  EXPECT_EQ(gOut,
            "\nPsect Usage Map:\n\n"
            " Psect     | Contents | Memory Range  | Size\n"
            "-----------|----------|---------------|------------\n"
            " reset_vec |          | 0000h - 0000h |  1 word   \n"
            " maintext  |          | 0010h - 003Fh | 30 words  \n"
            "-----------|----------|---------------|------------\n"
            " bssBANK0  |          | 0020h - 0029h |  A bytes  \n"
            " dataBANK0 |          | 002Ah - 002Fh |  6 bytes  \n"
            "-----------|----------|---------------|------------\n"
            " abs_x     |          | 0100h - 0103h |  4 units  \n"
            "-----------|----------|---------------|------------\n"
            "\n");
}

// Two classes of one space that both hold psects are parted by a blank row, and the dashed rule
// comes after the last of them. With one-digit sizes the Size column is a character narrower than
// in the full map.
TEST_F(MemSummaryTest, BlankRuleBetweenClassesOfOneSpace) {
  readMap(std::string(kHeader) + classLine("BANK0") + row("bssBANK0", 0x20, 0x20, 2, 1) + "\n" +
          classLine("COMMON") + row("bssCOMMON", 0x70, 0x70, 3, 1) + "\n\n");
  print_psect_map(nullptr, spaces);
  EXPECT_NE(gOut.find(" bssBANK0  |          | 0020h - 0021h | 2 bytes  \n"
                      "           |          |               |           \n"
                      " bssCOMMON |          | 0070h - 0072h | 3 bytes  \n"
                      "-----------|----------|---------------|-----------\n"),
            std::string::npos)
      << gOut;
}

TEST_F(MemSummaryTest, MalformedLinesWarnAndAreSkipped) {
  // Each bad line tests how far the reader skips. A missing Space or a bad Link loses that row
  // alone, while a bad Length gives up the rest of the class.
  readMap(std::string(kHeader) + "garbage here\n" + classLine("BANK0") +
          "                no_space_here 20 20\n" +                 // no Space field
          row("good", 0x20, 0x20, 2, 1) +
          "                badlink   zz 20 2 1\n" +                  // bad Link
          "                noload    30\n" +                          // no Space
          "                nolen     30   30   x   1\n" +             // bad Length: rest skipped
          row("skipped", 0x40, 0x40, 2, 1) + "\n\n" + classLine("COMMON") + row("late", 0x70, 0x70, 1, 1));
  EXPECT_NE(gOut.find("#warning: garbage here"), std::string::npos) << gOut;
  EXPECT_NE(gOut.find("CLASS expected but not found"), std::string::npos);
  // Positions count the fields of a row from the name as 1: Link is 2, Load 3, Length 4 and Space
  // 5.
  EXPECT_NE(gOut.find("no space at position 5"), std::string::npos);
  EXPECT_NE(gOut.find("no link address at position 2"), std::string::npos);
  EXPECT_NE(gOut.find("no length at position 4"), std::string::npos);
  LinkerClass *bank0 = find_class_any(spaces, "BANK0");
  ASSERT_NE(bank0, nullptr);
  // "good" follows a bad row and is still read, which shows that the earlier warning did not end
  // the class.
  EXPECT_NE(find_psect(bank0, "good"), nullptr);
  EXPECT_EQ(find_psect(bank0, "skipped"), nullptr);
  // The second empty line ended the psect part.
  EXPECT_EQ(find_class_any(spaces, "COMMON")->lc_psects, nullptr);
}

TEST_F(MemSummaryTest, MissingHeaderReadsNothing) {
  // The class and psect lines are well formed, so the absent heading is the sole reason nothing is
  // read. No warning is given either.
  readMap("no table at all\n" + classLine("BANK0") + row("x", 0x20, 0x20, 2, 1));
  EXPECT_EQ(find_class_any(spaces, "BANK0")->lc_psects, nullptr);
  EXPECT_EQ(gOut, "");
}

TEST_F(MemSummaryTest, ReportFilesAndMemoryXml) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // string literal.
  char dirTemplate[] = "/tmp/kv8memXXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  std::string dir = dirTemplate;
  opts.outputDir = cache_string(dir.c_str());
  opts.outputBase = "prog.hex";
  opts.summaryDir = cache_string(dir.c_str());
  readMap(standardMap());
  opts.summary = SUM_PSECT | SUM_MEM | SUM_FILE | SUM_XML | SUM_XMLFULL | SUM_SHA1;
  {
    // The hex file must exist before the summaries are printed, because the SHA1 line is taken
    // from it. The enclosing block closes the stream, so the contents are on disk by then.
    std::ofstream hex(dir + "/prog.hex");
    hex << ":00000001FF\n";
  }
  print_summaries(spaces, 1);
  EXPECT_NE(gOut.find("Psect Usage Map:"), std::string::npos);
  EXPECT_NE(gOut.find("Memory Summary:"), std::string::npos);
  EXPECT_NE(gOut.find("HEX SHA1: "), std::string::npos);
  // 18 is the length of the heading with its two newlines, so the comparison covers the start of
  // the file alone.
  EXPECT_EQ(slurp(dir + "/prog.pum").substr(0, 18), "\nPsect Usage Map:\n");
  EXPECT_NE(slurp(dir + "/prog.mum").find("    Data space           used    10h (    16) of    60h bytes"),
            std::string::npos);
  // xml wins over xmlfull: only the program and data entries.
  std::string rel = output_path("hex");
  // Sizes are decimal here, unlike in the text reports: 800h words is 2048, less 49 used leaves
  // 1999 free; 96 bytes less 16 leaves 80.
  EXPECT_EQ(slurp(dir + "/memory.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<project>\n"
            "  <executable name=\"" + rel + "\">\n"
            "    <memory name=\"program\">\n"
            "      <units>words</units>\n"
            "      <length>2048</length>\n"
            "      <used>49</used>\n"
            "      <free>1999</free>\n"
            "    </memory>\n"
            "    <memory name=\"data\">\n"
            "      <units>bytes</units>\n"
            "      <length>96</length>\n"
            "      <used>16</used>\n"
            "      <free>80</free>\n"
            "    </memory>\n"
            "  </executable>\n"
            "</project>\n");

  // xmlfull alone: one entry per space, the untitled one as "Extra space".
  write_memory_xml(SUM_XMLFULL, spaces);
  // The second call replaced memory.xml, so this reads the full form, where entries carry the
  // titles of the spaces and not "program" and "data".
  std::string full = slurp(dir + "/memory.xml");
  EXPECT_NE(full.find("<memory name=\"Program space\">"), std::string::npos) << full;
  EXPECT_NE(full.find("<memory name=\"Data space\">"), std::string::npos);
  EXPECT_NE(full.find("<memory name=\"Extra space\">"), std::string::npos);

  // A --summarydir setting that is not a directory names the file itself;
  // one that cannot be created gives message 892 and no XML.
  opts.summaryDir = cache_string((dir + "/summary.xml").c_str());
  write_memory_xml(SUM_XML, spaces);
  EXPECT_NE(slurp(dir + "/summary.xml").find("<memory name=\"program\">"), std::string::npos);
  // The directory "missing" is never created, so the open fails. The joined string dies at the end
  // of this statement while the option is read by the next call, hence the pointer from
  // cache_string.
  opts.summaryDir = cache_string((dir + "/missing/summary.xml").c_str());
  gOut.clear();
  write_memory_xml(SUM_XML, spaces);
  EXPECT_NE(gOut.find("(892) can't open memory usage map file \"" + dir + "/missing/summary.xml\""), std::string::npos)
      << gOut;
  opts.summaryDir = cache_string(dir.c_str());

  // After a failed pass only the psect map is printed, and no file written.
  std::remove((dir + "/prog.pum").c_str());
  // Both reports of the first run have to go, or the existence checks below would find them.
  std::remove((dir + "/prog.mum").c_str());
  gOut.clear();
  drv.failedPasses = 1;
  print_summaries(spaces, 1);
  EXPECT_NE(gOut.find("Psect Usage Map:"), std::string::npos);
  EXPECT_EQ(gOut.find("Memory Summary:"), std::string::npos);
  EXPECT_EQ(gOut.find("HEX SHA1"), std::string::npos);
  EXPECT_FALSE(osdep_exists((dir + "/prog.pum").c_str()));
  EXPECT_FALSE(osdep_exists((dir + "/prog.mum").c_str()));
  drv.failedPasses = 0;
  osdep_removeTree(dir.c_str());
  // SetUp does not reset these three options, and they point into the directory just removed, so
  // they are cleared for later tests.
  opts.outputDir = nullptr;
  opts.outputBase = nullptr;
  opts.summaryDir = nullptr;
}

TEST_F(MemSummaryTest, HexUsageCopiesTheLegendOn) {
  FILE *log = memFile("fettle log\nsome line\n Legend: x = used\n0000: xxxx....\n");
  char *buf = nullptr;
  size_t len = 0;
  // With open_memstream, buf and len are sure to be valid only after a flush or close, so out is
  // closed before the comparison. The buffer then belongs to the caller, who frees it.
  FILE *out = open_memstream(&buf, &len);
  print_hex_usage(out, log);
  std::fclose(out);
  std::fclose(log);
  // The two log lines before the legend are dropped. The title, the blank line after it and the
  // blank line at the end are added by the printer.
  EXPECT_EQ(std::string(buf, len), "HEX File Usage Map:\n\n Legend: x = used\n0000: xxxx....\n\n");
  std::free(buf);
}

}  // namespace

// The HTML report writer: a plain report, a frame set with its table of
// contents (anchors, entries, the count in the first line, reopening),
// tables with their rows and nesting, text entities, bars and links.
#include "common/html.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

using namespace testmsg;

// Gives each test a temporary directory of its own and collects messages in out. The HTML
// functions take no report handle, so the open report, the current class and the table position
// are state shared by all calls. A test therefore has to call HTML_close before it reads its files
// back.
class Html : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = makeTempDir("html_test");
    // The hook collects message text in out, which is emptied next so that a test matches only its
    // own messages.
    msg_setOutputHook(capture);
    out.clear();
  }
  void TearDown() override {
    ASSERT_EQ(removeTree(dir), 0);
  }
};

TEST_F(Html, PlainReportIsOneFile) {
  std::string path = dir + "/r.html";
  ASSERT_NE(HTML_open(path.c_str(), "Info for ", "r.c", "udf_styles.css"), nullptr);
  EXPECT_NE(access(path.c_str(), F_OK), 0);  // written under a temporary name until closed
  // HTML_putc translates single characters: a space and a less-than sign become entities, and a
  // newline becomes a break tag followed by a line end.
  HTML_putc('a');
  HTML_putc(' ');
  HTML_putc('b');
  HTML_putc('<');
  HTML_printf("%d", 5);
  HTML_putc('\n');
  // An indent of 3 comes out as two space entities and one plain space.
  HTML_indent(3);
  HTML_lineBreak();
  HTML_close();
  EXPECT_EQ(slurp(path),
            "<HTML>\n<HEAD>\n<TITLE>Info for r.c</TITLE>\n"
            "<LINK rel=stylesheet href=\"udf_styles.css\" type=\"text/css\">\n"
            "</HEAD>\n<BODY>\n"
            "a&nbsp b&lsaquo 5<BR>\n&nbsp&nbsp <br>\n"
            "</BODY>\n</HTML>\n");
}

TEST_F(Html, TablesFillRowsAndNest) {
  std::string path = dir + "/t.html";
  HTML_open(path.c_str(), nullptr, nullptr, nullptr);
  // The class stays in force until it is cleared, so the outer table carries k and the inner one,
  // started after HTML_clearClass, an empty class.
  HTML_setClass("k");
  HTML_startTable(2);
  // With two columns c0 and c1 fill the first row and c2 opens the second. The cell of c2 is left
  // open until the next cell or the end of the table, which is how the inner table comes to lie
  // inside it.
  for (int i = 0; i < 3; i++) HTML_tableCell("c%d", i);
  HTML_clearClass();
  HTML_startTable(1);
  HTML_tableCell("in");
  HTML_endTable();
  // Ending the inner table brings back the outer one's position: c3 is the second cell of row two,
  // and c4 starts row three.
  HTML_tableCell("c3");
  HTML_tableCell("c4");
  HTML_endTable();
  HTML_close();
  EXPECT_EQ(slurp(path),
            "<HTML>\n<HEAD>\n</HEAD>\n<BODY>\n"
            "<table class=\"k\">\n"
            "<tr><td>c0</td><td>c1</td></tr>\n<tr><td>c2"
            "<table class=\"\">\n<tr><td>in</td></table>\n"
            "</td><td>c3</td></tr>\n<tr><td>c4</td></table>\n"
            "</BODY>\n</HTML>\n");
}

TEST_F(Html, FrameSetWithTableOfContents) {
  std::string path = dir + "/rep.html";
  HTML_open(path.c_str(), "T ", "x", "s.css");
  // From here on the named file holds only the frame set, and the content goes to files with main_
  // and toc_ before the name. Headings of levels 1 to 3 get an anchor and an entry; level 4 is
  // written as a plain heading.
  HTML_useTOC(3);
  for (int level = 1; level <= 4; level++) HTML_heading(level, ("H" + std::to_string(level)).c_str());
  HTML_close();
  EXPECT_EQ(slurp(path),
            "<HTML>\n<HEAD>\n<TITLE>T x</TITLE>\n<LINK rel=stylesheet href=\"s.css\" type=\"text/css\">\n"
            "</HEAD>\n<BODY>\n"
            "<frameset rows=\"15%,85%\"><frame name =\"toc\" src=\"toc_rep.html\" />"
            "<frame name =\"main\" src=\"main_rep.html\" /></frameset></HTML>\n");
  EXPECT_EQ(slurp(dir + "/main_rep.html"),
            "<HTML>\n<HEAD>\n<LINK rel=stylesheet href=\"s.css\" type=\"text/css\">\n</HEAD>\n<BODY>\n"
            "<a name=\"0\"><h1 class=\"\">H1</h1>\n"
            "<a name=\"1\"><h2 class=\"\">H2</h2>\n"
            "<a name=\"2\"><h3 class=\"\">H3</h3>\n"
            "<h4 class=\"\">H4</h4>\n"
            "</BODY>\n</HTML>\n");
  EXPECT_EQ(slurp(dir + "/toc_rep.html"),
            "<!-- labelCnt:  3: -->\n<i>Table of Contents</i><br>\n"
            "  <a class=\"\" HREF=\"main_rep.html#0\"target=\"main\">H1</A><br>\n"
            " &nbsp <a class=\"\" HREF=\"main_rep.html#1\"target=\"main\">H2</A><br>\n"
            " &nbsp&nbsp <a class=\"\" HREF=\"main_rep.html#2\"target=\"main\">H3</A><br>\n");
}

TEST_F(Html, ReopenContinuesTheCount) {
  std::string path = dir + "/r.html";
  HTML_open(path.c_str(), nullptr, nullptr, nullptr);
  HTML_useTOC(1);
  // Labels count from 0, so twelve headings use 0 to 11 and the stored count 12 is also the next
  // free label.
  for (int i = 0; i < 12; i++) HTML_heading(1, "h");
  HTML_close();
  // The number is right-aligned, so the first line is 23 characters long for 3, 12 and 13 alike.
  EXPECT_EQ(slurp(dir + "/toc_r.html").substr(0, 23), "<!-- labelCnt: 12: -->\n");
  // Reopening takes up the stored count, so the next heading gets label 12 and not 0 again.
  ASSERT_NE(HTML_reopen(path.c_str()), nullptr);
  HTML_heading(1, "more");
  HTML_close();
  std::string main = slurp(dir + "/main_r.html");
  EXPECT_NE(main.find("<a name=\"12\"><h1 class=\"\">more</h1>\n</BODY>\n</HTML>\n"), std::string::npos) << main;
  EXPECT_EQ(slurp(dir + "/toc_r.html").substr(0, 23), "<!-- labelCnt: 13: -->\n");
}

TEST_F(Html, BarsLinksAndImages) {
  std::string path = dir + "/b.html";
  HTML_open(path.c_str(), nullptr, nullptr, nullptr);
  // The width of 50 percent goes to the table around the bar, while the height 8 appears on the
  // segment.
  HTML_startBar("ram", 50, 8);
  HTML_barSegment("red", 12.5);
  HTML_endBar();
  HTML_setClass("c");
  // The second argument is put in unchanged behind the address, so it must bring its own leading
  // space.
  HTML_link("t.html", " id=\"x\"", "go");
  HTML_newWindowLink("w.html", "new");
  HTML_imageTitled("/p.png", "pic");
  // With a count of 0 there are no arguments to list, and only the anchor and the heading are
  // written.
  HTML_commandLine(nullptr, 0, "gencode");
  HTML_close();
  EXPECT_EQ(slurp(path),
            "<HTML>\n<HEAD>\n</HEAD>\n<BODY>\n"
            "<table border=\"0\" cellspacing=\"0\" width=\"50%\">\n<tr>\n"
            "<td bgcolor=\"red\" width=\"12.500000%\" height=\"8\"></td>\n</tr>\n</table>\n"
            "<a class=\"c\" HREF=\"t.html\" id=\"x\">go</A>\n"
            "<a class=\"c\" HREF=\"w.html\" target=\"_blank\">new</A>\n"
            "<img class=\"c\" src=\"file:///p.png\" title=\"pic\" border = \"0\">"
            "<a name=\"CLA\"><h2 class=\"c\">Command Line Arguments for gencode</h2>\n"
            "</BODY>\n</HTML>\n");
  EXPECT_STREQ(HTML_indentString(1), "  ");
  // The class set above outlives HTML_close and still appears here.
  EXPECT_STREQ(HTML_imageString("/a"), "<img class=\"c\" src=\"file:///a\" border = \"0\">");
}

TEST_F(Html, MissingTableOfContentsDirectoryWarns) {
  std::string path = dir + "/r.html";
  HTML_open(path.c_str(), nullptr, nullptr, nullptr);
  HTML_useTOC(1);
  HTML_close();
  // The main_ name is the one reopened, so the message names main_x.html and not x.html.
  EXPECT_EQ(HTML_reopen((dir + "/nodir/x.html").c_str()), nullptr);
  EXPECT_NE(out.find("Could not open file " + dir + "/nodir/main_x.html"), std::string::npos) << out;
  HTML_heading(1, "ignored");  // nothing open: nothing written, no crash
  HTML_close();
}

}  // namespace

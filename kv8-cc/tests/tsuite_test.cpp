// The self-test framework: running, progress output by verbosity, skipped
// tests, failures, and both reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "kv8-cc/selftests/tsuite.h"

namespace {

std::string gPrinted;
void capture(const char *text) { gPrinted += text; }

void passes(TestCase &) {}
void failsTwice(TestCase &t) {
  tsuite_addTestFail(&t, "first", "one", "out1");
  tsuite_addTestFail(&t, "type <&>", "message \"quoted\" & <tagged>", "output ]]> with \x01 control");
}

std::string slurp(const std::string &path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string tempPath(const char *name) { return std::string(::testing::TempDir()) + name; }

TEST(TestSuite, EmptySuiteRunsNothingAndWritesNoXml) {
  TestFramework fw;
  TestSuite *s = fw.tsuite_new(nullptr);
  EXPECT_EQ(s->name, "test suite 0");
  EXPECT_EQ(fw.tsuite_new(nullptr)->name, "test suite 1");
  gPrinted.clear();
  EXPECT_EQ(fw.tsuite_run(s, capture), -1);
  EXPECT_EQ(gPrinted, "");
  std::string xml = tempPath("empty.xml");
  std::remove(xml.c_str());
  EXPECT_EQ(fw.tsuite_writeJUnit(s, xml.c_str()), -1);
  EXPECT_NE(access(xml.c_str(), F_OK), 0);
  std::string txt = tempPath("empty.txt");
  EXPECT_EQ(fw.tsuite_failDetails(s, txt.c_str()), 0);
  EXPECT_EQ(slurp(txt).substr(0, 52), "Test suite test suite 0 results. Total tests: 0; 0 f");
}

TEST(TestSuite, QuietRunPrintsOnlyTheFrameLines) {
  TestFramework fw;
  TestSuite *s = fw.tsuite_new("quiet");
  TestCase *a = fw.tsuite_newtest("g", "a", passes, nullptr);
  EXPECT_EQ(fw.tsuite_addtest(s, a), 1);
  EXPECT_EQ(fw.tsuite_addtest(s, a), 1);  // already there
  EXPECT_EQ(fw.tsuite_addtest(s, fw.tsuite_newtest("g", "skipped", nullptr, nullptr)), 2);
  fw.tsuite_setVerbosity(0);
  gPrinted.clear();
  EXPECT_EQ(fw.tsuite_run(s, capture), 0);
  EXPECT_EQ(gPrinted, "Starting test suite: quiet, 2 test(s):\nComplete. Total tests: 2; 0 failed\n");
  EXPECT_EQ(s->skippedCount, 1);
  EXPECT_EQ(osd_timer_elapsedString(s->tests[1]->timer), "0.00");
}

TEST(TestSuite, BatchRunShowsGroupsAndTheirResults) {
  TestFramework fw;
  TestSuite *s = fw.tsuite_new("batch");
  struct Row {
    const char *group, *name;
    TestFunction f;
  };
  for (const Row &r : {Row{"docs", "one", passes}, Row{"docs", "two", failsTwice},
                       Row{"a-very-long-group-name", "three", passes}, Row{"docs", "four", passes}})
    fw.tsuite_addtest(s, fw.tsuite_newtest(r.group, r.name, r.f, nullptr));
  fw.tsuite_setVerbosity(1);
  gPrinted.clear();
  EXPECT_EQ(fw.tsuite_run(s, capture), 1);
  EXPECT_EQ(gPrinted,
            "Starting test suite: batch, 4 test(s):\n"
            "[           docs] one\ntwo\nfail\n"
            "[a-very-long-group-name] three\npass\n"
            "[           docs] four\npass\n"
            "Complete. Total tests: 4; 1 failed\n");
  // The second failure replaces the first.
  EXPECT_EQ(s->tests[1]->failureType, "type <&>");
}

TEST(TestSuite, ReportsEscapeEveryText) {
  TestFramework fw;
  TestSuite *s = fw.tsuite_new("suite <&> \"x\"");
  fw.tsuite_addtest(s, fw.tsuite_newtest("g", "name <'&'>", failsTwice, nullptr));
  fw.tsuite_addtest(s, fw.tsuite_newtest("g", "fine", passes, nullptr));
  fw.tsuite_run(s, capture);
  std::string xml = tempPath("report.xml");
  EXPECT_EQ(fw.tsuite_writeJUnit(s, xml.c_str()), 2);
  std::string text = slurp(xml);
  EXPECT_NE(text.find("<testsuite name=\"suite &lt;&amp;&gt; &quot;x&quot;\""), std::string::npos);
  EXPECT_NE(text.find("name=\"name &lt;&apos;&amp;&apos;&gt;\""), std::string::npos);
  EXPECT_NE(text.find("<failure type=\"type &lt;&amp;&gt;\" message=\"message &quot;quoted&quot; &amp; "
                      "&lt;tagged&gt;\"><![CDATA[\noutput ]]]]><![CDATA[> with ? control]]></failure>"),
            std::string::npos);
  std::string txt = tempPath("report.txt");
  EXPECT_EQ(fw.tsuite_failDetails(s, txt.c_str()), 1);
  text = slurp(txt);
  EXPECT_NE(text.find("----------g:name <'&'>----------\n==> type: type <&>\n"), std::string::npos);
  EXPECT_NE(text.find("<------Output-Start------>\noutput ]]> with \x01 control\n<------Output-End-------->\n"),
            std::string::npos);
}

TEST(TestSuite, Escaping) {
  EXPECT_EQ(makeTokenType(""), "");
  EXPECT_EQ(makeTokenType("a&amp;b<c"), "a&amp;amp;b&lt;c");
  EXPECT_EQ(makeCdata("x]]>y]]"), "x]]]]><![CDATA[>y]]");
}

TEST(OsdTimer, UnstoppedTimerReadsZero) {
  OsdTimer t;
  EXPECT_EQ(osd_timer_elapsed(t), 0);
  osd_timer_start(t);
  EXPECT_EQ(osd_timer_elapsed(t), 0);
  osd_timer_stop(t);
  EXPECT_GE(osd_timer_elapsed(t), 0);
}

}  // namespace

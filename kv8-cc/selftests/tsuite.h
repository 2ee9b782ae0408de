// A small test-suite framework for the installation self tests: tests are
// functions with data, grouped by a group name, run one after the other
// with progress output and an estimate of the time left, timed one by one,
// and reported as a JUnit XML file and as a plain text file.  It knows
// nothing of compilers.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

// Elapsed time of one test: the wall clock with microseconds and the
// calendar clock with nanoseconds, read at start and stop.
struct OsdTimer {
  bool started = false;
  bool stopped = false;
  long long startSec = 0, startUsec = 0;
  timespec startHr{};
  long long stopSec = 0, stopUsec = 0;
  timespec stopHr{};
};

void osd_timer_start(OsdTimer &t);
void osd_timer_stop(OsdTimer &t);
long double osd_timer_elapsed(const OsdTimer &t);
std::string osd_timer_elapsedString(const OsdTimer &t);  // "%.2Lf"

typedef void (*TestPrinter)(const char *text);
struct TestCase;
typedef void (*TestFunction)(TestCase &test);

struct TestCase {
  std::string group;
  std::string name;
  bool failed = false;  // the failure type is set
  std::string failureType, failureMessage, failureOutput;
  std::string standardOutput;
  bool hasStandardOutput = false;
  std::string details;
  bool hasDetails = false;
  OsdTimer timer;
  TestFunction function = nullptr;
  const void *data = nullptr;
  TestPrinter printer = nullptr;
  // The data a test owns (a build test's parameters, a hash-list entry).
  std::shared_ptr<void> owned;
};

struct TestSuite {
  std::string name;
  int testCount = 0;
  int failureCount = 0;
  int skippedCount = 0;
  long double totalTime = 0;
  std::string hostName;
  std::vector<TestCase *> tests;
};

// The run's framework state: verbosity, the suite printer, the number of
// the next unnamed suite.  The suites and tests it makes live as long as it.
class TestFramework {
 public:
  ~TestFramework();
  TestSuite *tsuite_new(const char *name);
  TestCase *tsuite_newtest(const char *group, const char *name, TestFunction function, const void *data);
  int tsuite_addtest(TestSuite *suite, TestCase *test);
  void tsuite_setVerbosity(unsigned level) { verbosity_ = level; }
  int tsuite_run(TestSuite *suite, TestPrinter printer);
  int tsuite_writeJUnit(const TestSuite *suite, const char *path);
  int tsuite_failDetails(const TestSuite *suite, const char *path);
  void testPrint(const char *text);

 private:
  void show(const std::string &text);
  void erase(const std::string &text);
  unsigned verbosity_ = 0;
  TestPrinter printer_ = nullptr;
  int unnamed_ = 0;
  int unnamedTests_ = 0;
  std::vector<TestSuite *> suites_;
  std::vector<TestCase *> cases_;
};

void tsuite_addTestFail(TestCase *test, const std::string &type, const std::string &message,
                        const std::string &output);
void tsuite_addTestDetail(TestCase *test, const std::string &text);
// The text escaped for XML character data and attribute values: '&', '<',
// '>', '"' and '\'' become entity references; control characters other
// than tab, line feed and carriage return become '?'.
std::string makeTokenType(const std::string &text);
// The text for a CDATA section: every "]]>" split across two sections.
std::string makeCdata(const std::string &text);

// The self-test framework (see tsuite.h) and its timers.
#include "kv8-cc/selftests/tsuite.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/stringcache.h"

// ---- timers ----------------------------------------------------------------

namespace {

void readClocks(long long *sec, long long *usec, timespec *hr) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  *sec = tv.tv_sec;
  *usec = tv.tv_usec;
  clock_gettime(CLOCK_REALTIME, hr);
}

std::string expandTabs(const std::string &s) {
  std::string out;
  for (char c : s) {
    if (c == '\t')
      out += "    ";
    else
      out += c;
  }
  return out;
}

}  // namespace

void osd_timer_start(OsdTimer &t) {
  t = OsdTimer();
  t.started = true;
  TRACE("starting timer");
  readClocks(&t.startSec, &t.startUsec, &t.startHr);
}

void osd_timer_stop(OsdTimer &t) {
  if (!t.started) {
    TRACE("timer has not been started!");
    return;
  }
  readClocks(&t.stopSec, &t.stopUsec, &t.stopHr);
  t.stopped = true;
  TRACEF("stopping timer - elapsed time was %s seconds", osd_timer_elapsedString(t).c_str());
}

long double osd_timer_elapsed(const OsdTimer &t) {
  if (!t.started || !t.stopped) return 0;
  long long ms = (t.stopSec - t.startSec) * 1000 + (t.stopUsec - t.startUsec) / 1000;
  if (ms == 0)
    return static_cast<long double>((static_cast<long long>(t.stopHr.tv_sec) - t.startHr.tv_sec) * 1000000000LL +
                                    (t.stopHr.tv_nsec - t.startHr.tv_nsec)) /
           1e9L;
  return ms / 1000.0L;
}

std::string osd_timer_elapsedString(const OsdTimer &t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2Lf", osd_timer_elapsed(t));
  return buf;
}

// ---- suites and tests ------------------------------------------------------------

TestFramework::~TestFramework() {
  for (TestCase *t : cases_) delete t;
  for (TestSuite *s : suites_) delete s;
}

TestSuite *TestFramework::tsuite_new(const char *name) {
  auto *s = new TestSuite;
  if (name) {
    s->name = name;
  } else {
    s->name = "test suite " + std::to_string(unnamed_++);
  }
  char *host = osdep_hostname();
  s->hostName = host ? host : "";
  free(host);
  suites_.push_back(s);
  return s;
}

TestCase *TestFramework::tsuite_newtest(const char *group, const char *name, TestFunction function,
                                        const void *data) {
  auto *t = new TestCase;
  if (group) t->group = group;
  t->name = name ? std::string(name) : "test case " + std::to_string(unnamedTests_++);
  t->function = function;
  t->data = data;
  cases_.push_back(t);
  return t;
}

int TestFramework::tsuite_addtest(TestSuite *suite, TestCase *test) {
  if (!suite || !test) return -1;
  size_t at = 0;
  while (at < suite->tests.size() && suite->tests[at] != test) at++;
  if (at == suite->tests.size()) suite->tests.push_back(test);
  suite->testCount = static_cast<int>(at + 1);
  return suite->testCount;
}

void tsuite_addTestFail(TestCase *test, const std::string &type, const std::string &message,
                        const std::string &output) {
  if (!test) return;
  test->failed = true;
  test->failureType = type;
  test->failureMessage = message;
  test->failureOutput = output;
}

void tsuite_addTestDetail(TestCase *test, const std::string &text) {
  if (!test) return;
  test->details = text;
  test->hasDetails = true;
}

void TestFramework::testPrint(const char *text) {
  if (text && printer_ && verbosity_) printer_(expandTabs(text).c_str());
}

void TestFramework::show(const std::string &text) {
  if (printer_ && verbosity_) printer_(expandTabs(text).c_str());
}

void TestFramework::erase(const std::string &text) {
  if (verbosity_ == 0 || !printer_) return;
  std::string t = expandTabs(text);
  if (t.empty()) return;
  if (verbosity_ & 6) {
    for (size_t i = 0; i < t.size(); i++) {
      printer_("\b");
      printer_(" ");
      printer_("\b");
    }
  } else if (verbosity_ == 1) {
    printer_("\n");
  }
}

namespace {

// Counts to 0xFFFFFFF in memory: how fast this host runs the tests.
long double speedProbe() {
  OsdTimer t;
  osd_timer_start(t);
  volatile unsigned long long counter = 0;
  while (counter < 0xFFFFFFFull) counter = counter + 1;
  osd_timer_stop(t);
  return osd_timer_elapsed(t) / 0.41L * 0.7L;
}

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char *buf = nullptr;
  int n = vasprintf(&buf, fmt, ap);
  va_end(ap);
  std::string s = n >= 0 && buf ? std::string(buf, static_cast<size_t>(n)) : std::string();
  free(buf);
  return s;
}

}  // namespace

int TestFramework::tsuite_run(TestSuite *suite, TestPrinter printer) {
  if (!suite || suite->tests.empty()) {
    TRACE("could not run test suite");
    return -1;
  }
  TRACEF("starting test suite \"%s\"", suite->name.c_str());
  suite->totalTime = 0;
  long double speed = speedProbe();
  printer_ = printer;
  if (printer) printer(format("Starting test suite: %s, %d test(s):\n", suite->name.c_str(), suite->testCount).c_str());
  const std::string *group = nullptr;
  std::string progress;
  bool groupFailed = false;
  int done = 0;
  double percent = 0, left = 0;
  for (TestCase *t : suite->tests) {
    if (!group || t->group != *group) {
      if (group) {
        erase(progress);
        show(groupFailed ? "fail\n" : "pass\n");
      }
      show(format("[%15s] %s", t->group.c_str(), t->name.c_str()));
      group = &t->group;
      progress = t->name;
      groupFailed = false;
    }
    if (!t->function) {
      suite->skippedCount++;
      TRACEF("test case \"%s\" was skipped", t->name.c_str());
      continue;
    }
    if (t->name != progress) {
      erase(progress);
      progress = t->name;
      if (verbosity_ == 4) {
        int hours = static_cast<int>(left / 3600);
        int mins = static_cast<int>((left - hours * 3600.0) / 60);
        int secs = static_cast<int>(left - hours * 3600.0 - mins * 60.0);
        progress += format(" - %.2f%% complete, ETA %dhrs %dmins %dsecs", percent, hours, mins, secs);
      }
      show(progress);
    }
    TRACEF("running test case \"%s\"", t->name.c_str());
    t->printer = printer;
    osd_timer_start(t->timer);
    t->function(*t);
    osd_timer_stop(t->timer);
    long double elapsed = osd_timer_elapsed(t->timer);
    suite->totalTime += elapsed;
    done++;
    percent = static_cast<double>(done) / suite->testCount * 100;
    long double each = suite->totalTime / done + (100 - percent) / 100 * speed;
    left = static_cast<double>((suite->testCount - done) * each);
    if (t->failed) {
      suite->failureCount++;
      groupFailed = true;
      TRACEF("test case \"%s\" failed", t->name.c_str());
    } else {
      TRACEF("test case \"%s\" passed", t->name.c_str());
    }
  }
  erase(progress);
  show(groupFailed ? "fail\n" : "pass\n");
  if (printer)
    printer(format("Complete. Total tests: %d; %d failed\n", suite->testCount, suite->failureCount).c_str());
  return suite->failureCount;
}

std::string makeTokenType(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += '?';
        else
          out += c;
    }
  }
  return out;
}

std::string makeCdata(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (text.compare(i, 3, "]]>") == 0) {
      out += "]]]]><![CDATA[>";
      i += 2;
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

int TestFramework::tsuite_writeJUnit(const TestSuite *suite, const char *path) {
  if (!suite || !path || suite->testCount == 0) return -1;
  // Written beside the report and renamed when complete.
  std::string tmp = std::string(path) + ".tmp";
  FILE *f = std::fopen(tmp.c_str(), "w");
  if (!f) return -1;
  char stamp[32];
  time_t now = time(nullptr);
  tm utc;
  gmtime_r(&now, &utc);
  strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
  std::fprintf(f,
               "<testsuite name=\"%s\" timestamp=\"%s\" hostname=\"%s\" errors=\"0\" tests=\"%d\" "
               "failures=\"%d\" time=\"%.2Lf\">\n",
               makeTokenType(suite->name).c_str(), stamp, makeTokenType(suite->hostName).c_str(),
               suite->testCount, suite->failureCount, suite->totalTime);
  for (const TestCase *t : suite->tests) {
    std::fprintf(f, "\t<testcase time=\"%s\" name=\"%s\">\n", osd_timer_elapsedString(t->timer).c_str(),
                 makeTokenType(t->name).c_str());
    if (t->failed)
      std::fprintf(f, "\t\t<failure type=\"%s\" message=\"%s\"><![CDATA[\n%s]]></failure>\n",
                   makeTokenType(t->failureType).c_str(), makeTokenType(t->failureMessage).c_str(),
                   makeCdata(t->failureOutput).c_str());
    if (t->hasStandardOutput)
      std::fprintf(f, "\t\t<system-out>\n%s\n\t\t</system-out>\n", makeTokenType(t->standardOutput).c_str());
    std::fprintf(f, "\t</testcase>\n");
  }
  std::fprintf(f, "</testsuite>\n");
  if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path) != 0) {
    std::remove(tmp.c_str());
    return -1;
  }
  return static_cast<int>(suite->tests.size());
}

int TestFramework::tsuite_failDetails(const TestSuite *suite, const char *path) {
  if (!suite) return 0;
  FILE *f = path ? std::fopen(path, "w") : nullptr;
  FILE *out = f ? f : stderr;
  std::fprintf(out, "Test suite %s results. Total tests: %d; %d failed\n\n", suite->name.c_str(), suite->testCount,
               suite->failureCount);
  std::fprintf(out, "%-15s %-70s %-7s %s\n", "GROUP", "TEST NAME", "RESULT", "TIME");
  for (const TestCase *t : suite->tests) {
    std::fprintf(out, "%-15s %-70s %-7s (%s)\n", t->group.c_str(), t->name.c_str(), t->failed ? "fail" : "pass",
                 osd_timer_elapsedString(t->timer).c_str());
    if (!t->failed) continue;
    std::fprintf(out, "----------%s:%s----------\n", t->group.c_str(), t->name.c_str());
    std::fprintf(out, "==> type: %s\n", t->failureType.c_str());
    if (!t->failureMessage.empty()) std::fprintf(out, "==> message: %s\n", t->failureMessage.c_str());
    if (t->hasDetails) std::fprintf(out, "==> details: %s\n", t->details.c_str());
    if (!t->failureOutput.empty())
      std::fprintf(out, "<------Output-Start------>\n%s\n<------Output-End-------->\n", t->failureOutput.c_str());
    std::fprintf(out, "\n");
  }
  if (f) std::fclose(f);
  return suite->failureCount;
}

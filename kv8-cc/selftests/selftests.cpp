// Choosing and running the self tests, and writing the hash list.
#include "kv8-cc/selftests/selftests.h"

#include <strings.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "common/kvinstdir.h"
#include "common/manifest.h"
#include "common/osdep.h"

namespace {

// The settings of the run: they only grow.
struct Settings {
  // A count, not a switch: selftest_printf stays silent while it is 0, so selfinit and the help
  // raise it before they print.
  unsigned verbose = 0;
  // When not 0 it wins over verbose in the choice of the level handed to the framework.
  unsigned batch = 0;
  bool xmlReport = false;
  bool txtReport = false;
};
Settings gSettings;

// What choosing an option does to the settings, apart from any tests it brings.
enum Action { NONE, VERBOSE, BATCH, XML, TXT };

// A row has a tests getter, an action, or neither; rows with neither are keywords that selftest
// handles by name, or the blank line of the help.
struct SelfTestOption {
  const char *name;
  const char *description;
  // Group rows are passed over by "all" and "default", because their members have rows of their
  // own and would otherwise run twice.
  bool group;
  bool byDefault;
  // Called only once the selection is final, so options that are not chosen build no tests.
  TestList (*tests)();
  Action action;
};

// The order is both that of the help and that in which "all" and "default" run. The name of a
// group must be the beginning of its members' names, since "-docs" finds "docs_readme" by that
// prefix.
const SelfTestOption kOptions[] = {
    {"help", "Display a list of available options", false, false, nullptr, NONE},
    {"verbose", "Display self test progress and information", false, true, nullptr, VERBOSE},
    {"batchverbose", "Display self test progress suitable for automated environments", false, false, nullptr, BATCH},
    {"xmlreport", "Report results in a JUnit xml file", false, false, nullptr, XML},
    {"txtreport", "Report results in a text file", false, true, nullptr, TXT},
    {"docs_readme", "Ensure readme files are present", false, true, stDocsReadme_tests, NONE},
    {"docs_userguide", "Ensure user guide files are present", false, true, stDocsUG_tests, NONE},
    {"docs", "All document related tests", true, true, stDocs_tests, NONE},
    {"integrity_manifest", "Ensure manifest is present and valid", false, true, stIntegrityManifest_tests, NONE},
    {"integrity_sha", "SHA check installed files", false, true, stIntegritySHA_tests, NONE},
    {"integrity_detailedsha", "SHA check installed files and note failed files", false, false,
     stIntegritySHAdetailed_tests, NONE},
    {"integrity_extra", "Check for extraneous files", false, true, stIntegrityExtra_tests, NONE},
    {"integrity", "All integrity related tests", true, true, stIntegrity_tests, NONE},
    {"build_devicesupport", "The device support file exists and is valid", false, true, stBuildDeviceSupport_tests,
     NONE},
    {"build_assembleVYK", "Assemble a test file (vyk-as) for all VYK devices", false, true, stBuildAssemble_tests,
     NONE},
    {"build_C90VYK", "C90 compile a test file for all VYK devices", false, true, stBuildC90_tests, NONE},
    {"build_C99VYK", "C99 compile a test file for all VYK devices", false, true, stBuildC99_tests, NONE},
    {"build_MACROX", "Check for predefined macros and search paths", false, true, stBuildMACROX_tests, NONE},
    {"build_lib", "Ensure objects can be added to/removed from libraries", false, true, stBuildLib_tests, NONE},
    {"build_WEQ", "Compile a test file for all WEQ devices", false, true, stBuildWEQ_tests, NONE},
    {"build", "All build related tests", true, true, stBuild_tests, NONE},
    {"", "", false, false, nullptr, NONE},
    {"all", "All of the above", false, false, nullptr, NONE},
    {"none", "None of the above", false, false, nullptr, NONE},
    {"default", "Default values (*)", false, false, nullptr, NONE},
};

// False for "help", "all", "none", "default" and the blank row, which have nothing to run or set.
bool acts(const SelfTestOption &o) { return o.tests || o.action != NONE; }

// Ends the process through msg_exit, so keywords after "help" are not looked at and no test has
// run yet.
[[noreturn]] void selftest_help() {
  gSettings.verbose++;
  selftest_printf(stdout, "     %-25s %s\n\n", "Option", "Description");
  for (const SelfTestOption &o : kOptions)
    selftest_printf(stdout, "  %s  %-25s %s\n", o.byDefault ? "*" : " ", o.name, o.description);
  selftest_printf(stdout, "\n\n");
  msg_exit(0);
}

// Comparing pointers is enough, as they all point into kOptions. The first position is kept:
// "docs_readme,default" runs docs_readme first.
void addUnique(std::vector<const SelfTestOption *> &sel, const SelfTestOption *o) {
  for (const SelfTestOption *s : sel)
    if (s == o) return;
  sel.push_back(o);
}

void removeAll(std::vector<const SelfTestOption *> &sel, const SelfTestOption *o) {
  std::vector<const SelfTestOption *> kept;
  for (const SelfTestOption *s : sel)
    if (s != o) kept.push_back(s);
  sel = kept;
}

// Rows with an empty name are skipped, so a lone "+" or "-" finds nothing instead of the blank
// row.
const SelfTestOption *findNoCase(const std::string &name) {
  for (const SelfTestOption &o : kOptions)
    if (*o.name && strcasecmp(o.name, name.c_str()) == 0) return &o;
  return nullptr;
}

// Empty pieces are dropped: ",docs,,build" gives "docs" and "build". The text must not be null,
// which the caller has checked.
std::vector<std::string> splitCommas(const char *text) {
  std::vector<std::string> out;
  std::string cur;
  for (const char *p = text; *p; p++) {
    if (*p == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

// Made at the first call and shared from then on, so the getters create their tests in the same
// framework that selftest runs.
TestFramework &selftest_framework() {
  static TestFramework framework;
  return framework;
}

void selftest_printf(FILE *stream, const char *format, ...) {
  if (gSettings.verbose == 0) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stream, format, ap);
  va_end(ap);
  // Flushing shows a line without a newline at once, such as the "Generating..." message before
  // the long hashing.
  std::fflush(stream);
}

// The text goes through "%s" so that percent signs in test output are not taken as conversions.
void selftest_print(const char *text) { selftest_printf(stdout, "%s", text); }

// Keywords work from left to right on one selection, so order counts: "default,-build" drops the
// build tests, while "-build,default" brings them all in.
int selftest(const char *keywords) {
  std::vector<const SelfTestOption *> sel;
  if (!keywords || !*keywords) {
    // This is the same set as the keyword "default". A keyword list starts empty instead, so
    // "build_lib" alone brings neither verbose nor txtreport with it.
    for (const SelfTestOption &o : kOptions)
      if (acts(o) && o.byDefault && !o.group) sel.push_back(&o);
  } else {
    for (const std::string &piece : splitCommas(keywords)) {
      if (piece == "help") selftest_help();
      if (piece == "all") {
        for (const SelfTestOption &o : kOptions)
          if (acts(o) && !o.group) addUnique(sel, &o);
      } else if (piece == "default") {
        for (const SelfTestOption &o : kOptions)
          if (acts(o) && o.byDefault && !o.group) addUnique(sel, &o);
      } else if (piece == "none") {
        // Forgets only what stood before it; later pieces can still add.
        sel.clear();
      } else if (piece[0] == '-') {
        std::string rest = piece.substr(1);
        const SelfTestOption *o = findNoCase(rest);
        if (!o) continue;
        removeAll(sel, o);
        // The selection holds members rather than groups after "all" or "default", so removing the
        // group row alone would change nothing. "-docs" compares 4 characters and also removes
        // docs_readme and docs_userguide.
        if (o->group)
          for (const SelfTestOption &other : kOptions)
            if (*other.name && strncasecmp(other.name, rest.c_str(), rest.size()) == 0) removeAll(sel, &other);
      } else {
        std::string name = piece[0] == '+' ? piece.substr(1) : piece;
        if (const SelfTestOption *o = findNoCase(name)) addUnique(sel, o);
      }
    }
  }
  TestFramework &fw = selftest_framework();
  TestSuite *suite = fw.tsuite_new("KV8-CC self test");
  // The settings are read only after this loop, so it does not matter where "verbose" or a report
  // keyword stands in the list.
  for (const SelfTestOption *o : sel) {
    switch (o->action) {
      case VERBOSE: gSettings.verbose++; break;
      case BATCH: gSettings.batch++; break;
      case XML: gSettings.xmlReport = true; break;
      case TXT: gSettings.txtReport = true; break;
      case NONE: break;
    }
    if (o->tests)
      for (TestCase *t : o->tests()) fw.tsuite_addtest(suite, t);
  }
  // With batch 1 and verbose 3 the level is 1; with batch 0 and verbose 1 it is 4; with both 0 it
  // is 0.
  fw.tsuite_setVerbosity(gSettings.batch ? 1 : gSettings.verbose ? 4 : 0);
  fw.tsuite_run(suite, selftest_print);
  if (gSettings.xmlReport) {
    fw.tsuite_writeJUnit(suite, "test_report.xml");
    // The file is announced only when it is really there after the write.
    if (osdep_exists("test_report.xml")) selftest_printf(stdout, "XML test report written to: %s\n", "test_report.xml");
  }
  if (gSettings.txtReport) {
    fw.tsuite_failDetails(suite, "test_report.txt");
    selftest_printf(stdout, "TXT test report written to: %s\n", "test_report.txt");
  }
  return 0;
}

int selfinit(const char *directory) {
  gSettings.verbose++;
  // A given directory must be set before the lookups below, since they ask kvinstdir for the
  // paths.
  if (directory && *directory) {
    if (kvinstdir_set(directory) != 0) {
      selftest_printf(stderr, "A valid compiler installation could not be found at: %s\n", directory);
      return 1;
    }
  }
  const char *v = kvinstdir(KVINSTDIR_VERSION);
  // The name for the error messages: the argument, else what was found, else an empty string, so
  // "%s" never gets a null pointer.
  const char *given = directory && *directory ? directory : v ? v : "";
  if (!v) {
    selftest_printf(stderr, "A valid compiler installation could not be found at: %s\n", given);
    return 1;
  }
  selftest_printf(stdout, "Compiler installation found at: %s\n", v);
  std::string bin = std::string(v) + "/bin/";
  // The driver found in the installation decides, not the system this runs on, so a Windows tree
  // can be hashed on another host.
  bool windows = osdep_exists((bin + "kv8-cc.exe").c_str()) != 0;
  if (!windows && !osdep_exists((bin + "kv8-cc").c_str())) {
    selftest_printf(stderr, "A valid compiler installation could not be found at: %s\n", given);
    return 1;
  }
  selftest_printf(stdout, "Compiler installation identified as %swindows OS\n", windows ? "" : "non-");
  selftest_printf(stdout, "Generating installation integrity hashes...");
  // Remembered because the hashing changes the current directory, which is set back before
  // returning.
  char *cwd = osdep_getcwd();
  // The list is made for ".", so the version directory has to be the current one during the walk.
  if (chdir(v) != 0) {
    free(cwd);
    selftest_printf(stderr, "Could not change to directory: \"%s\"\n", v);
    return 1;
  }
  // The list is built outside the tree (so the walk never meets a half-written
  // list of its own), then copied beside its place and renamed into it.
  std::string list = std::string(v) + "/manifest";
  char *tmp = osdep_tmpFile();
  // 0x10000 is the same bit that check_lib tests in osdep_osCode() to choose the ".exe" name.
  if (tmp && shahash_writeList(windows ? 0x10000 : osdep_osCode(), ".", tmp)) {
    std::string beside = list + ".new";
    // Here copyfile returns 0 on failure, but rename returns 0 on success. A failed copy skips the
    // rename, which leaves an existing list untouched, and the partial copy is removed.
    if (copyfile(tmp, beside.c_str()) == 0 || std::rename(beside.c_str(), list.c_str()) != 0)
      std::remove(beside.c_str());
  }
  free(tmp);
  if (cwd && chdir(cwd) != 0) {
    // The hash list is written; the directory we came from has gone.
  }
  free(cwd);
  selftest_printf(stdout, "done\n");
  selftest_printf(stdout, "Compiler integrity hash file saved to: %s\n", list.c_str());
  return 0;
}

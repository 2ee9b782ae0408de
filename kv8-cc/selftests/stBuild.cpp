// The build group of the self tests: a device list can be had; a small
// assembly file assembles (vyk-as) and a small C file compiles (kv8-cc) for
// every supported device; the preprocessor defines the product macros and
// reports existing include directories; an intermediate-code file comes
// out of a library made by kv8-ar unchanged.  Every program runs as a child
// with its output captured; the output becomes the failure output.
#include <strings.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/fileutils.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/shahash.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "kv8-cc/devices.h"
#include "kv8-cc/gccdrv.h"
#include "kv8-cc/selftests/selftests.h"

namespace {

// The WEQ devices that get no build test.
const char *const SKIPPED_WEQ_DEVICES[] = {"wq8a01", "wq8a02", "wq8a03"};
// The devices of the macro and library tests: three of the 12/14-bit line,
// one 18-series device and one WEQ device.
const char *const MACROX_SAMPLE_DEVICES[] = {"16a87", "12a50", "16n84", "18a45", "wq128a1"};

// Both samples include a header, so a test also needs the driver to find its include directories.
// They are arrays so that sizeof gives their length; the callers subtract 1 for the ending zero
// byte.
constexpr char kCSample[] = "#include <kv.h>\n#include <stdio.h>\nint\nmain(void) {\n}\n\n";
constexpr char kAsmSample[] = "#include <kv.inc>\n\tpsect foo\n\tbar:\n\t\tnop\n\tend bar\n";

struct BuildTest;
// Called with the test, the output path given to "-o" and the text the program printed. It reports
// by adding failures to the test.
typedef void (*OutputChecker)(TestCase &test, const std::string &output, const std::string &captured);

// The parameters of one build test, reached through test.data. One test function can so serve many
// devices and purposes.
struct BuildTest {
  // Decides whether "-mrom" is passed and which family name appears in messages.
  uint32_t deviceClass;
  std::string device;
  // The 0 of the macro and library tests therefore gives "-std=c99" too. Only ANYVYKcompile reads
  // it.
  unsigned standard = 0;  // 1 C90, otherwise C99
  // Options put at the end of the compiler's command line.
  std::vector<std::string> extra;
  // When null, only the exit status decides the result.
  OutputChecker checker = nullptr;
};

// The sample files of the run, rewritten only when missing.
std::string gCSample, gAsmSample;

// Compares whole names without regard to case, so "WQ8A01" is skipped but a longer name that
// starts the same way is not.
bool skipChip(const std::string &name) {
  for (const char *s : SKIPPED_WEQ_DEVICES)
    if (strcasecmp(s, name.c_str()) == 0) return true;
  return false;
}

// A path without a slash is returned whole, and one ending in a slash gives an empty string.
std::string lastComponent(const std::string &p) {
  size_t s = p.rfind('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// A new temporary file (in `dir` when given) holding the bytes; "" when it
// cannot be written.
std::string data_to_file(const std::string &dir, const char *ext, const char *bytes, size_t count) {
  char *tmp = ext ? osdep_tmpSuffixed(ext) : osdep_tmpFile();
  if (!tmp) return std::string();
  std::string path = tmp;
  free(tmp);
  // Only the unique name is taken over into the directory. The resulting path is not the one osdep
  // handed out, so it has to be registered separately.
  if (!dir.empty()) {
    path = dir + "/" + lastComponent(path);
    osdep_registerTemp(path.c_str());
  }
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return std::string();
  bool ok = std::fwrite(bytes, 1, count, f) == count;
  // The file is closed even after a short write, and the result of fclose counts because buffered
  // bytes may fail only then.
  if (std::fclose(f) != 0 || !ok) return std::string();
  return path;
}

// The tests share one sample through the remembered path. After a failed write that path is empty,
// so the next test tries again.
std::string sampleFile(std::string &remembered, const std::string &dir, const char *ext, const char *bytes,
                       size_t count) {
  if (remembered.empty() || !osdep_exists(remembered.c_str()))
    remembered = data_to_file(dir, ext, bytes, count);
  return remembered;
}

// For display only: arguments are joined without quoting, while the program itself gets the
// separate strings.
std::string vecString(const std::vector<std::string> &v) {
  std::string s;
  for (const std::string &e : v) s += e + " ";
  return s;
}

// Reads to the end of the stream. With numbering, "a\nb" becomes "1: a\n2: b"; a last line without
// a newline is kept.
std::string fpString(FILE *f, bool numbered) {
  std::string all, line;
  // c is an int so that EOF stays distinct from a byte of value 255.
  int n = 0, c;
  auto flush = [&] {
    if (numbered) all += std::to_string(++n) + ": ";
    all += line;
    line.clear();
  };
  while ((c = std::fgetc(f)) != EOF) {
    line += static_cast<char>(c);
    if (c == '\n') flush();
  }
  if (!line.empty()) flush();
  return all;
}

// When the file cannot be opened, *out keeps its old value.
bool fileString(const std::string &path, bool numbered, std::string *out) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  *out = fpString(f, numbered);
  return std::fclose(f) == 0;
}

// Runs a command with its output captured: false when it cannot be started.
bool runCaptured(const std::vector<std::string> &command, std::string *output, int *status) {
  Vector *v = vec_new_func(__FILE__, __LINE__);
  for (const std::string &a : command) vec_add(v, cache_string(a.c_str()));
  // The null entry marks the end of the argument list.
  vec_add(v, nullptr);
  // All output is read before the close, since a child blocked on a full pipe would never exit. On
  // failure to start, output and status stay untouched.
  FILE *f = osdep_popen_vecCommand(v);
  if (!f) return false;
  *output = fpString(f, false);
  *status = osdep_pclose(f);
  return true;
}

std::string tempDir() {
  char *t = osdep_tmpDir();
  // Falls back to "/tmp" when no directory is returned; free accepts the null pointer.
  std::string s = t ? t : "/tmp";
  free(t);
  return s;
}

// The sample is shown with line numbers so that messages of the tools can be matched to it. If it
// cannot be read, the contents part is empty.
std::string details(const std::vector<std::string> &command, const std::string &sample) {
  std::string contents;
  fileString(sample, true, &contents);
  return "\ncommand line: " + vecString(command) + "\n-> test file (" + lastComponent(sample) + ") contents:\n" +
         contents + "\n";
}

// Replaces the first "%s" only: "assemble for device %s" with "16a87" gives "assemble for device
// 16a87". Other percent signs stay as they are, because this is no real printf.
std::string printfText(const char *format, const std::string &a) {
  std::string f = format;
  size_t at = f.find("%s");
  if (at != std::string::npos) f.replace(at, 2, a);
  return f;
}

// Each obstacle before the run (no driver, no sample, no start) adds one failure and ends the
// test; after the run, a status other than 0 does so with the captured output.
void ANYVYKassemble(TestCase &test) {
  auto *bt = static_cast<const BuildTest *>(test.data);
  std::string a = getDriverPath(DRV_VYKAS);
  std::string line = bt->deviceClass == DEV_VYK1X ? "VYK" : "VYK18";
  if (a.empty()) {
    tsuite_addTestFail(&test, "build test", line + " assemble", "Could not find vyk-as driver");
    return;
  }
  std::string t = tempDir();
  std::string s = sampleFile(gAsmSample, t, ".sx", kAsmSample, sizeof kAsmSample - 1);
  std::string failed = printfText("failed to assemble for %s", bt->device);
  if (s.empty()) {
    tsuite_addTestFail(&test, "build test", failed, "could not write the test file");
    return;
  }
  std::string base = lastComponent(s);
  std::string o = t + "/" + base.substr(0, base.rfind('.') + 1);
  std::vector<std::string> cmd{a, "-v", "-v", "-mcpu=" + bt->device};
  if (bt->deviceClass != DEV_VYK1X) cmd.push_back("-mrom=default,0-100");
  for (const std::string &x : {std::string("-o"), o, s}) cmd.push_back(x);
  // Recorded before the run, so the command and sample are known even when the program cannot be
  // started.
  tsuite_addTestDetail(&test, details(cmd, s));
  std::string output;
  int status = 0;
  if (!runCaptured(cmd, &output, &status)) {
    tsuite_addTestFail(&test, "build test", failed, "could not execute assembler");
    return;
  }
  if (status != 0) tsuite_addTestFail(&test, "build test", failed, output);
}

// Shared by the C90, C99, macro and library tests, which differ only in the standard, the extra
// options and the checker of their BuildTest.
void ANYVYKcompile(TestCase &test) {
  auto *bt = static_cast<const BuildTest *>(test.data);
  std::string k = getDriverPath(DRV_KV8CC);
  if (k.empty()) {
    tsuite_addTestFail(&test, "build test", (bt->deviceClass == DEV_VYK1X ? "VYK" : "VYK18") + std::string(" compile"),
                       "Could not find kv8-cc driver");
    return;
  }
  std::string t = tempDir();
  std::string s = sampleFile(gCSample, t, ".c", kCSample, sizeof kCSample - 1);
  std::string failed = "failed " + std::string(bt->standard == 1 ? "C90" : "C99") + " compile for " + bt->device;
  if (s.empty()) {
    tsuite_addTestFail(&test, "build test", failed, "could not write the test file");
    return;
  }
  std::string base = lastComponent(s);
  // The sample's name without its extension: "abc.c" gives "abc" in the temporary directory. The
  // checkers append ".i" or ".syntan" to this path, so it must stay free of an extension.
  std::string o = t + "/" + base.substr(0, base.rfind('.'));
  std::vector<std::string> cmd{k, "-v", "-v", bt->standard == 1 ? "-std=c90" : "-std=c99", "-mcpu=" + bt->device};
  if (bt->deviceClass != DEV_VYK1X) cmd.push_back("-mrom=default,0-100");
  for (const std::string &x : {std::string("-o"), o, s}) cmd.push_back(x);
  cmd.insert(cmd.end(), bt->extra.begin(), bt->extra.end());
  tsuite_addTestDetail(&test, details(cmd, s));
  std::string output;
  int status = 0;
  if (!runCaptured(cmd, &output, &status)) {
    tsuite_addTestFail(&test, "build test", failed, "could not execute compiler");
    return;
  }
  // Runs before the status is looked at, so a failed compile can add the checker's failures as
  // well as its own. A checker must therefore cope with missing output files.
  if (bt->checker) bt->checker(test, o, output);
  if (status != 0) tsuite_addTestFail(&test, "build test", failed, output);
}

// Works like ANYVYKcompile but passes no "-std" and no "-mrom" option.
void WEQcompile(TestCase &test) {
  auto *bt = static_cast<const BuildTest *>(test.data);
  std::string k = getDriverPath(DRV_KV8CC);
  if (k.empty()) {
    tsuite_addTestFail(&test, "build test", "WEQ compile", "Could not find kv8-cc driver");
    return;
  }
  std::string t = tempDir();
  std::string s = sampleFile(gCSample, t, ".c", kCSample, sizeof kCSample - 1);
  std::string failed = "failed to compile for " + bt->device;
  char *tmp = osdep_tmpFile();
  // The output gets a fresh name instead of the sample's; only its last component is used, put
  // into the temporary directory.
  std::string o = t + "/" + lastComponent(tmp ? tmp : "out");
  free(tmp);
  std::vector<std::string> cmd{k, "-v", "-mcpu=" + bt->device, s, "-o", o};
  cmd.insert(cmd.end(), bt->extra.begin(), bt->extra.end());
  tsuite_addTestDetail(&test, details(cmd, s));
  std::string output;
  int status = 0;
  if (!runCaptured(cmd, &output, &status)) {
    tsuite_addTestFail(&test, "build test", failed, "could not execute compiler");
    return;
  }
  if (bt->checker) bt->checker(test, o, output);
  if (status != 0) tsuite_addTestFail(&test, "build test", failed, output);
}

// Checks a run made with "-dM -Wp,-v -E": the macro definitions must be there, and each directory
// in the include search list must exist.
void check_macrox(TestCase &test, const std::string &o, const std::string &output) {
  auto *bt = static_cast<const BuildTest *>(test.data);
  const std::string &dev = bt->device;
  if (output.empty()) {
    tsuite_addTestFail(&test, "build test", "failed preprocess test for " + dev, "no compiler output found");
    return;
  }
  // Macros and search list may arrive in different places, the file named by "-o" or the printed
  // output, so all the texts are joined and searched as one. Files that cannot be read add
  // nothing.
  std::string x = output, more;
  if (fileString(o, false, &more)) x += more;
  if (fileString(o + ".i", false, &more)) x += more;
  if (x.find("#define __KV8__") == std::string::npos)
    tsuite_addTestFail(&test, "build test", "failed predefined macros for " + dev, "__KV8__ not defined\n" + x);
  if (x.find("#define __KV") == std::string::npos)
    tsuite_addTestFail(&test, "build test", "failed predefined macros for " + dev, "__KV not defined\n" + x);
  // This heading is what the GCC preprocessor prints above its list of include directories.
  // Without it there is nothing to walk through.
  size_t at = x.find("#include <...> search starts here:");
  if (at == std::string::npos) {
    tsuite_addTestFail(&test, "build test", "failed include search path for " + dev,
                       "no include search path found\n" + x);
    return;
  }
  // Moves from p past the end of its line to the first character of the next line that is not
  // blank, or to x.size() when there is none. In " /a\n /b", starting at 1, it gives 5.
  auto skipLineAndSpace = [&](size_t p) {
    p = x.find_first_of("\r\n", p);
    if (p == std::string::npos) return x.size();
    return std::min(x.size(), x.find_first_not_of(" \t\r\n", p) == std::string::npos
                                  ? x.size()
                                  : x.find_first_not_of(" \t\r\n", p));
  };
  // Steps over the heading to the first directory.
  size_t p = skipLineAndSpace(at);
  while (p < x.size()) {
    // The explicit length 3 makes the zero byte one of the stop characters; without it the string
    // would end before that byte.
    size_t end = x.find_first_of(std::string("\n\r\0", 3), p);
    std::string line = x.substr(p, end == std::string::npos ? std::string::npos : end - p);
    // Text after this marker is not a directory and must not be tested as one.
    if (line.find("End of search list") != std::string::npos) break;
    if (!osdep_exists(line.c_str()))
      tsuite_addTestFail(&test, "build test", "failed include search path for " + dev,
                         "include search path does not exists: " + line);
    // The position moves beyond the current line each time, so the loop ends even when the end
    // marker is missing.
    p = skipLineAndSpace(p);
  }
}

// Takes an intermediate-code file through a library and back: archive it, move the original aside,
// extract, then compare the hashes of both files.
void check_lib(TestCase &test, const std::string &o, const std::string &) {
  auto *bt = static_cast<const BuildTest *>(test.data);
  const std::string &dev = bt->device;
  std::string p = o + ".syntan";
  // Without the file there is nothing to archive; a failed compile is reported by the caller from
  // its exit status.
  if (!osdep_exists(p.c_str())) return;
  const char *bin = kvinstdir(KVINSTDIR_BIN);
  std::string r = std::string(bin ? bin : "") + ((osdep_osCode() & 0x10000) ? "/kv8-ar.exe" : "/kv8-ar");
  if (!bin || !osdep_exists(r.c_str())) {
    tsuite_addTestFail(&test, "build test", dev + " library test", "Could not find kv8-ar");
    return;
  }
  char *tmp = osdep_tmpSuffixed(".a");
  std::string tmpName = tmp ? tmp : "lib.a";
  // Only the unique name is wanted, not the file made for it.
  if (tmp) std::remove(tmp);
  free(tmp);
  std::string dir = p.substr(0, p.rfind('/'));
  std::string l = dir + "/" + lastComponent(tmpName);
  // With "-r" an existing file would be taken as a library to update, so the name must be free for
  // a new one to be created.
  std::remove(l.c_str());
  osdep_registerTemp(l.c_str());
  std::vector<std::string> create{r, "-r", l, p};
  tsuite_addTestDetail(&test, "\ncommand line: " + vecString(create) + "\n");
  std::string created;
  int status = 0;
  if (!runCaptured(create, &created, &status)) {
    tsuite_addTestFail(&test, "build test", "failed to create library for " + dev, "could not execute librarian");
    return;
  }
  // A status of 0 is not enough: the file must also be recognised as a library.
  if (status != 0 || fileid_is_library(l.c_str()) != 2) {
    tsuite_addTestFail(&test, "build test", "failed library creation for " + dev, created);
    return;
  }
  std::string aside = o + "_orig.syntan";
  // The original has to leave its place, or the check after the extraction would find it there and
  // pass without anything being extracted.
  if (std::rename(p.c_str(), aside.c_str()) != 0 || osdep_exists(p.c_str())) {
    tsuite_addTestFail(&test, "build test", "failed library creation for " + dev, created);
    return;
  }
  osdep_registerTemp(aside.c_str());
  char *cwd = osdep_getcwd();
  // The librarian extracts into the current directory, so that must be the directory in which p is
  // expected.
  if (chdir(dir.c_str()) == 0) {
    std::string extracted;
    if (!runCaptured({r, "-x", l}, &extracted, &status)) {
      tsuite_addTestFail(&test, "build test", "failed to extract from library for " + dev,
                         "could not execute librarian");
    } else if (status != 0 || !osdep_exists(p.c_str()) ||
               std::strcmp(sha256_file_hex(p.c_str()), sha256_file_hex(aside.c_str())) != 0) {
      tsuite_addTestFail(&test, "build test", "failed library extraction for " + dev, created);
    } else {
      // After a success the files are removed at once; after a failure they are left in place
      // here.
      std::remove(p.c_str());
      std::remove(aside.c_str());
      std::remove(l.c_str());
    }
  }
  // Done on success and failure alike, because the current directory belongs to the whole process
  // and later tests and reports use it.
  if (cwd && chdir(cwd) != 0) {
    // The directory we came from has gone; the next test starts from the
    // temporary directory.
  }
  free(cwd);
}

TestCase *buildTest(const char *nameFormat, TestFunction f, BuildTest bt) {
  // The parameters move into shared storage, so from here on the device must be read from data and
  // no longer from bt.
  auto data = std::make_shared<BuildTest>(std::move(bt));
  std::string name = printfText(nameFormat, data->device);
  TestCase *t = selftest_framework().tsuite_newtest("build", name.c_str(), f, data.get());
  // The test function sees only the raw pointer. This shared owner keeps it valid after the
  // return; without it test.data would dangle.
  t->owned = data;
  return t;
}

// perDevice makes no tests at all from an empty list, so this test is what makes that case visible
// as a failure.
void devicesupport(TestCase &test) {
  if (getDeviceList(7).empty())
    tsuite_addTestFail(&test, "build test", "failed device list", "Could not find any supported devices");
}

// Makes one test for each listed device of the wanted family, in the order of the list.
TestList perDevice(bool weq, unsigned standard, const char *nameFormat, TestFunction f) {
  TestList tests;
  for (const std::string &name : getDeviceList(7)) {
    uint32_t cls = option_DeviceType(name);
    if (skipChip(name)) continue;
    // The families are exclusive: WEQ devices go to WEQcompile, the two VYK classes to the others,
    // and a device of any other class gets no test.
    bool take = weq ? cls == DEV_WEQ : (cls == DEV_VYK1X || cls == DEV_VYK18);
    if (take) tests.push_back(buildTest(nameFormat, f, BuildTest{cls, name, standard, {}, nullptr}));
  }
  return tests;
}

}  // namespace

TestList stBuildDeviceSupport_tests() {
  return {selftest_framework().tsuite_newtest("build", "deviceSupport.xml file exists and can be read", devicesupport,
                                              nullptr)};
}
// The assembler test does not read the standard, so 0 has no meaning here.
TestList stBuildAssemble_tests() { return perDevice(false, 0, "assemble for device %s", ANYVYKassemble); }
TestList stBuildC90_tests() { return perDevice(false, 1, "C90 compile for device %s", ANYVYKcompile); }
TestList stBuildC99_tests() { return perDevice(false, 2, "C99 compile for device %s", ANYVYKcompile); }
TestList stBuildWEQ_tests() { return perDevice(true, 0, "compile for device %s", WEQcompile); }

TestList stBuildMACROX_tests() {
  // "-E" stops after preprocessing, "-dM" lists the macro definitions and "-Wp,-v" makes the
  // preprocessor print its search directories, which is the text check_macrox looks for.
  const std::vector<std::string> extra{"-dM", "-Wp,-v", "-E"};
  const auto &S = MACROX_SAMPLE_DEVICES;
  struct Row {
    const char *device;
    uint32_t cls;
    unsigned standard;
    const char *name;
    TestFunction f;
  };
  // The devices at 2 and 3 appear twice, once for each C standard, as the search paths are checked
  // for both. The WEQ device needs its own test function.
  const Row rows[] = {
      {S[0], DEV_VYK1X, 0, "Check macros & search paths for %s", ANYVYKcompile},
      {S[1], DEV_VYK1X, 0, "Check macros & search paths for %s", ANYVYKcompile},
      {S[2], DEV_VYK1X, 2, "Check macros & C99 search paths for %s", ANYVYKcompile},
      {S[2], DEV_VYK1X, 1, "Check macros & C90 search paths for %s", ANYVYKcompile},
      {S[3], DEV_VYK1X, 2, "Check macros & C99 search paths for %s", ANYVYKcompile},
      {S[3], DEV_VYK1X, 1, "Check macros & C90 search paths for %s", ANYVYKcompile},
      {S[4], DEV_WEQ, 0, "Check macros & search paths for %s", WEQcompile},
  };
  TestList tests;
  for (const Row &r : rows)
    tests.push_back(buildTest(r.name, r.f, BuildTest{r.cls, r.device, r.standard, extra, check_macrox}));
  return tests;
}

TestList stBuildLib_tests() {
  TestList tests;
  // Stops before index 4, the WEQ device, because these tests run through ANYVYKcompile. "-c"
  // compiles without linking.
  for (int i = 0; i < 4; i++)
    tests.push_back(buildTest("Ensure objects can be added to/removed from libraries for %s", ANYVYKcompile,
                              BuildTest{DEV_VYK1X, MACROX_SAMPLE_DEVICES[i], 0, {"-c"}, check_lib}));
  return tests;
}

// Runs the device list test first, then the parts in the order written here. Each getter makes new
// tests, so none are shared with a list made earlier.
TestList stBuild_tests() {
  TestList all;
  for (TestList part : {stBuildDeviceSupport_tests(), stBuildAssemble_tests(), stBuildC90_tests(), stBuildC99_tests(),
                        stBuildMACROX_tests(), stBuildLib_tests(), stBuildWEQ_tests()})
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

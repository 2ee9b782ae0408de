// Reports, whole-file reading and temporary-then-rename output of the
// librarian.
#include "shelver/io.h"

#include "common/alert.h"
#include "common/outfile.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LibSettings lib_settings;

const char *const LIB_USAGE =
    "Usage: shelver [-w][-pwidth] key [subkeys symbol] file.lib [modules ...]";
const char *const LIB_KEYS =
    "Keys: r(eplace), d(elete), (e)x(tract), m(odules), s(ymbols), (re)o(rder)";
const char *const LIB_SUBKEYS = "Subkeys: d(defined) u(ndefined)";

namespace {
unsigned g_errors = 0;

void vreport(const char *fmt, va_list ap, const char *suffix) {
  std::fflush(stdout);
  std::vfprintf(stderr, fmt, ap);
  std::fputs(suffix, stderr);
}

// Names of temporary files not yet renamed, kept in fixed storage so the
// signal handler can remove them without allocating.
constexpr int kMaxTemps = 4;
char g_temps[kMaxTemps][4096];
volatile sig_atomic_t g_tempUsed[kMaxTemps];

int registerTemp(const std::string &name) {
  for (int i = 0; i < kMaxTemps; i++) {
    if (!g_tempUsed[i] && name.size() < sizeof g_temps[i]) {
      std::memcpy(g_temps[i], name.c_str(), name.size() + 1);
      g_tempUsed[i] = 1;
      return i;
    }
  }
  return -1;
}
void releaseTemp(const std::string &name) {
  for (int i = 0; i < kMaxTemps; i++)
    if (g_tempUsed[i] && name == g_temps[i]) g_tempUsed[i] = 0;
}
}  // namespace

void lib_removeTemporaries() {
  for (int i = 0; i < kMaxTemps; i++) {
    if (g_tempUsed[i]) {
      unlink(g_temps[i]);
      g_tempUsed[i] = 0;
    }
  }
}

void lib_warning(const char *fmt, ...) {
  if (lib_settings.quiet || lib_settings.noWarnings) return;
  va_list ap;
  va_start(ap, fmt);
  vreport(fmt, ap, " (warning)\n");
  va_end(ap);
}

void lib_error(const char *fmt, ...) {
  g_errors++;
  if (lib_settings.quiet) return;
  va_list ap;
  va_start(ap, fmt);
  vreport(fmt, ap, "\n");
  va_end(ap);
}

void lib_fail(int status, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vreport(fmt, ap, "\n");
  va_end(ap);
  msg_exit(status);
}

void lib_badFormat(const std::string &file, const std::string &what) {
  lib_fail(LIB_BAD, "Bad object code format: %s: %s", file.c_str(), what.c_str());
}

unsigned lib_errorCount() { return g_errors; }

bool lib_readFile(const std::string &path, std::vector<uint8_t> &data) {
  data.clear();
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) errno = EIO;
  return ok;
}

bool lib_makeDirs(const std::string &dir) {
  if (dir.empty()) return true;
  std::string p;
  for (size_t i = 0; i <= dir.size(); i++) {
    if (i == dir.size() || dir[i] == '/') {
      if (!p.empty() && p != "." && mkdir(p.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (i < dir.size()) p.push_back(dir[i]);
  }
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LibOutput::open(const std::string &target, const char *kind, int modeFrom) {
  kind_ = kind;
  // Block the ending signals while the name is made and registered, so a
  // signal cannot leave an unregistered temporary behind.  The name also
  // goes into the librarian's own list, which its signal handler removes
  // without allocating.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGHUP);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, &old);
  // The new file gets the mode of the file it replaces, or the usual mode
  // of a new file.
  bool ok = outfile_open(out_, target, OUTFILE_NO_STREAM | OUTFILE_KEEP_MODE);
  if (ok && !out_.temp.empty()) registerTemp(out_.temp);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (!ok) return false;
  if (modeFrom >= 0 && !out_.direct) fchmod(out_.fd, static_cast<mode_t>(modeFrom));
  return true;
}

void LibOutput::write(const void *data, size_t n) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  while (n > 0) {
    ssize_t w = ::write(out_.fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) lib_fail(LIB_BAD, "Write error on %s file", kind_);
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void LibOutput::commit() {
  if (!out_.isOpen()) return;
  std::string temp = out_.temp;
  if (!outfile_close(out_)) lib_fail(LIB_BAD, "Write error on %s file", kind_);
  if (!outfile_commit(out_)) lib_fail(LIB_CANT_OPEN, "Can't open %s", out_.target.c_str());
  releaseTemp(temp);
}

LibOutput::~LibOutput() {
  if (!out_.temp.empty()) releaseTemp(out_.temp);
  outfile_abandon(out_);
}

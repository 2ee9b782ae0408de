// Process environment: temporaries, fatal signals, the program's own path,
// host facts, the environment and the path helpers.
//
// The temporary registry is read from the fatal-signal handler, so it is a
// list of fixed records (name stored inline) published through an atomic
// head pointer: the handler can walk it and remove what it names with plain
// system calls, without allocating and without touching stdio.  Removal is
// done only by the process that registered each name, so a child between
// fork and exec never removes its parent's files.
#include "common/osdep.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/alert.h"
#include "common/osdep_internal.h"
#include "common/safealloc.h"

// ---- allocation --------------------------------------------------------------

void *osdep_zalloc(size_t size) {
  if (size > UINT32_MAX) {
    // More than the checked allocator can count: out of memory all the same.
    msg(296);
    msg_exit(1);
  }
  return safe_calloc((uint32_t)size);
}

char *osdep_strdup(const char *s) {
  size_t n = strlen(s);
  char *r = static_cast<char *>(osdep_zalloc(n + 1));
  memcpy(r, s, n);
  return r;
}

char *osdep_strndup(const char *s, size_t n) {
  char *r = static_cast<char *>(osdep_zalloc(n + 1));
  memcpy(r, s, n);
  return r;
}

namespace {

// ---- temporary registry ---------------------------------------------------------

struct TempRecord {
  TempRecord *next;
  pid_t owner;   // the process that registered the name
  char name[1];  // the name, stored inline
};

std::atomic<TempRecord *> gTempHead{nullptr};
std::atomic<int> gKeepTemps{0};
bool gAtExitInstalled = false;

constexpr char kTemplateDir[] = "/tmp/kv";
constexpr int kUniqueChars = 7;
constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Fills `out` with unique characters from the kernel's random source; the
// fallback (never expected) mixes the clock, the process id and a counter.
void uniqueChars(char *out, int n) {
  unsigned char bytes[16];
  ssize_t got = getrandom(bytes, sizeof bytes, GRND_NONBLOCK);
  if (got < n) {
    static uint64_t counter = 0;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t x = (uint64_t)ts.tv_nsec ^ ((uint64_t)ts.tv_sec << 20) ^
                 ((uint64_t)getpid() << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    for (size_t i = 0; i < sizeof bytes; ++i) {
      x ^= x >> 33;
      x *= 0xff51afd7ed558ccdull;
      x ^= x >> 29;
      bytes[i] = (unsigned char)x;
    }
  }
  // 62 letters and digits: the small bias of the modulo does not matter for
  // names that are created exclusively.
  for (int i = 0; i < n; ++i) out[i] = kAlphabet[bytes[i] % (sizeof kAlphabet - 1)];
}

// Creates a file (or directory) named /tmp/kv<7 unique characters><suffix>
// exclusively; the new name, or none.
// With keepFd, a file's descriptor (open for reading and writing) is handed
// back there instead of being closed.
char *createUnique(const char *suffix, bool directory, int *keepFd = nullptr) {
  if (!suffix) suffix = "";
  std::string name;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char chars[kUniqueChars];
    uniqueChars(chars, kUniqueChars);
    name.assign(kTemplateDir);
    name.append(chars, kUniqueChars);
    name.append(suffix);
    int rc;
    if (directory) {
      rc = mkdir(name.c_str(), 0700);
    } else {
      rc = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (rc >= 0) {
        if (keepFd)
          *keepFd = rc;
        else
          close(rc);
      }
    }
    if (rc >= 0) return osdep_strdup(name.c_str());
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

void atExitRemove() { osdep_removeTempFiles(); }

// ---- tree removal without allocation -----------------------------------------------
// Used both from normal code and from the signal handler: only system calls,
// a fixed buffer per level, and symbolic links are removed, never followed.

struct LinuxDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

constexpr int kMaxTreeDepth = 256;

bool isDot(const char *n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Removes every entry of the open directory `fd`; the first failing
// removal's result, else 0.
int removeEntries(int fd, int depth);

// Removes directory `name` relative to `parent` with all it holds.  Result as
// osdep_removeTree: 0 when it cannot be opened (nothing removed).
int removeTreeAt(int parent, const char *name, int depth) {
  int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  int rc = depth < kMaxTreeDepth ? removeEntries(fd, depth + 1) : -1;
  close(fd);
  if (rc != 0) return rc;
  return unlinkat(parent, name, AT_REMOVEDIR);
}

int removeEntries(int fd, int depth) {
  alignas(8) char buf[2048];
  for (;;) {
    bool removedAny = false;
    for (;;) {
      long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n < 0) return -1;
      if (n == 0) break;
      for (long off = 0; off < n;) {
        auto *d = reinterpret_cast<LinuxDirent64 *>(buf + off);
        off += d->d_reclen;
        if (isDot(d->d_name)) continue;
        bool dir = d->d_type == DT_DIR;
        if (d->d_type == DT_UNKNOWN) {
          struct stat st;
          dir = fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        int rc = dir ? removeTreeAt(fd, d->d_name, depth) : unlinkat(fd, d->d_name, 0);
        if (rc != 0) return rc;
        removedAny = true;
      }
    }
    // Removing entries while reading may let a file system skip some; read
    // again from the start until a pass finds nothing left.
    if (!removedAny) return 0;
    if (lseek(fd, 0, SEEK_SET) < 0) return -1;
  }
}

bool isDirNoFollow(const char *path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes one registered name: a directory with everything in it, anything
// else as a file.  Async-signal-safe.
void removeRegistered(const char *name) {
  if (!name[0]) return;  // released
  struct stat st;
  if (lstat(name, &st) == 0 && S_ISDIR(st.st_mode))
    removeTreeAt(AT_FDCWD, name, 0);
  else
    unlink(name);
}

// ---- signals -------------------------------------------------------------------------

volatile sig_atomic_t gSavedOut = -1;
volatile sig_atomic_t gSavedErr = -1;
bool gSignalsCaught = false;

// SIGPIPE too: a program whose reader went away must still remove its
// temporaries.
const int kFatalSignals[] = {SIGHUP, SIGQUIT, SIGKILL, SIGTSTP, SIGINT,
                             SIGTERM, SIGABRT, SIGSEGV, SIGFPE, SIGPIPE};

const char kUnexpectedProblem[] =
    "\n\nAn unexpected problem has been encountered and the program must quit; "
    "contact Quorvane support with details\n\n";


// The handler runs on a stack of its own, so a run that exhausted its stack
// (a SIGSEGV from deep recursion) still removes its temporaries.  Large
// enough for the tree removal's buffers at its deepest.  Mapped when the
// handlers are first set, not a megabyte in the middle of the program's
// zero-initialised data, whose variables on either side would then lie
// pages apart; none of its pages is touched unless a handler runs.
constexpr size_t kAltStackSize = 1 << 20;
bool gAltStackSet = false;

void installHandlers() {
  if (!gAltStackSet) {
    void *mem = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mem != MAP_FAILED) {
      stack_t ss;
      memset(&ss, 0, sizeof ss);
      ss.ss_sp = mem;
      ss.ss_size = kAltStackSize;
      gAltStackSet = sigaltstack(&ss, nullptr) == 0;
      if (!gAltStackSet) munmap(mem, kAltStackSize);
    }
  }
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = osdep_signalHandler;
  sa.sa_flags = gAltStackSet ? SA_ONSTACK : 0;
  sigemptyset(&sa.sa_mask);
  // A second fatal signal waits until the first one's handler has ended the
  // program.
  for (int s : kFatalSignals)
    if (s != SIGKILL) sigaddset(&sa.sa_mask, s);
  // One call per signal sets the handler and reads the old action back; a
  // signal the caller set to be ignored (nohup, a background job) is given
  // its old action again and stays ignored.  The signals wait meanwhile, so
  // none is handled in between (one that came is dropped when it is ignored
  // again, as it would have been).  SIGKILL cannot be caught.
  sigset_t oldMask;
  sigprocmask(SIG_BLOCK, &sa.sa_mask, &oldMask);
  for (int s : kFatalSignals) {
    if (s == SIGKILL) continue;
    struct sigaction old;
    if (sigaction(s, &sa, &old) == 0 && old.sa_handler == SIG_IGN) sigaction(s, &old, nullptr);
  }
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
}

// ---- host --------------------------------------------------------------------------------

char gHostInfo[1028];
uint32_t gHostCode = 0;
bool gHostKnown = false;

}  // namespace

// ---- temporaries ---------------------------------------------------------------------------

void osdep_registerTemp(const char *name) {
  if (!name) return;
  size_t n = strlen(name);
  auto *r = static_cast<TempRecord *>(osdep_zalloc(sizeof(TempRecord) + n));
  memcpy(r->name, name, n + 1);
  r->owner = getpid();
  r->next = gTempHead.load();
  gTempHead.store(r);
  if (!gAtExitInstalled) {
    gAtExitInstalled = true;
    atexit(atExitRemove);
  }
}

void osdep_releaseTemp(const char *name) {
  if (!name) return;
  // The record stays in the list (a signal handler may be walking it); an
  // emptied name is skipped by the removal.  The process id is asked for
  // once a name matches.
  pid_t me = 0;
  for (TempRecord *r = gTempHead.load(); r; r = r->next) {
    if (!r->name[0] || strcmp(r->name, name) != 0) continue;
    if (!me) me = getpid();
    if (r->owner == me) r->name[0] = 0;
  }
}

char *osdep_tmpname(const char *suffix, int directory) {
  char *name = createUnique(directory ? nullptr : suffix, directory != 0);
  if (name) osdep_registerTemp(name);
  return name;
}

char *osdep_tmpOpen(const char *suffix, int *fd) {
  *fd = -1;
  char *name = createUnique(suffix, false, fd);
  if (name) osdep_registerTemp(name);
  return name;
}

void osdep_uniqueChars(char *out, int n) { uniqueChars(out, n); }

char *osdep_tmpFile() { return osdep_tmpname(nullptr, 0); }
char *osdep_tmpDir() { return osdep_tmpname(nullptr, 1); }
char *osdep_tmpSuffixed(const char *suffix) { return osdep_tmpname(suffix, 0); }

void osdep_keepTempFiles(int flag) { gKeepTemps.store(flag); }

void osdep_removeTempFiles() {
  if (gKeepTemps.load()) return;
  // The head always points at the names not yet removed, so a signal in the
  // middle of this walk removes exactly the rest.  A forked process holds
  // its parent's records too; those names are the parent's to remove.  The
  // process id is asked for at the first name not released.
  pid_t me = 0;
  for (TempRecord *r = gTempHead.load(); r; r = gTempHead.load()) {
    if (r->name[0] && !me) me = getpid();
    if (r->name[0] && r->owner == me) removeRegistered(r->name);
    gTempHead.store(r->next);
    free(r);
  }
}

void osdep_visitTemps(void (*visit)(const char *name, void *context), void *context) {
  pid_t me = getpid();
  for (TempRecord *r = gTempHead.load(); r; r = r->next)
    if (r->owner == me && r->name[0]) visit(r->name, context);
}

int osdep_removeTree(const char *path) {
  if (!path || !isDirNoFollow(path)) return -1;
  return removeTreeAt(AT_FDCWD, path, 0);
}

// ---- signals and process -----------------------------------------------------------------------

void osdep_catchSignals() {
  fflush(stdout);
  fflush(stderr);
  if (gSavedOut < 0) gSavedOut = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (gSavedErr < 0) gSavedErr = fcntl(2, F_DUPFD_CLOEXEC, 3);
  installHandlers();
  gSignalsCaught = true;
}

bool osdep_signalsCaught() { return gSignalsCaught; }

// Runs asynchronously: only system calls.  Buffered stdio output is not
// flushed here (stdio is not safe in a handler); the saved descriptors are
// put back so that the closing lines reach the terminal, registered
// temporaries are removed and the program ends with the signal's number.
void osdep_signalHandler(int signo) {
  int saved = errno;
  if (gSavedOut >= 0) {
    dup2(gSavedOut, 1);
    close(gSavedOut);
    gSavedOut = -1;
    // Only when it cannot block: a run stopped while its standard output
    // is full (a reader that stopped reading) must still end.
    struct pollfd pfd = {1, POLLOUT, 0};
    if (poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLOUT)) osdep_writeAll(1, "\n", 1);
  }
  if (gSavedErr >= 0) {
    dup2(gSavedErr, 2);
    close(gSavedErr);
    gSavedErr = -1;
  }
  int status = 1;
  switch (signo) {
  case SIGABRT:
  case SIGFPE:
  case SIGSEGV:
    osdep_writeAll(2, kUnexpectedProblem, sizeof kUnexpectedProblem - 1);
    status = signo;
    break;
  case SIGHUP:
  case SIGINT:
  case SIGQUIT:
  case SIGKILL:
  case SIGTERM:
  case SIGTSTP:
    status = signo;
    break;
  default:
    break;
  }
  if (!gKeepTemps.load()) {
    pid_t me = getpid();
    for (TempRecord *r = gTempHead.load(); r; r = r->next)
      if (r->owner == me) removeRegistered(r->name);
  }
  errno = saved;
  _exit(status);
}

char *osdep_progPath() {
  // Most paths fit the first buffer, which is left unfilled: readlink writes
  // what it returns.
  char first[PATH_MAX];
  ssize_t got = readlink("/proc/self/exe", first, sizeof first);
  if (got < 0) return osdep_strdup("");
  if ((size_t)got < sizeof first) return osdep_strndup(first, (size_t)got);
  std::vector<char> buf(2 * sizeof first);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return osdep_strdup("");
    if ((size_t)n < buf.size()) return osdep_strndup(buf.data(), (size_t)n);
    buf.resize(buf.size() * 2);
  }
}

int osdep_setenv(const char *name, const char *value) {
  if (!name) return 0;
  // The C library keeps its own copy of "name=value".
  return setenv(name, value ? value : "", 1);
}

time_t osdep_time(time_t *place) { return time(place); }

const char *osdep_osInfo(uint32_t *code) {
  if (!gHostKnown) {
    gHostCode = OSDEP_HOST_THIS;
    struct utsname u;
    if (uname(&u) == 0) {
      snprintf(gHostInfo, sizeof gHostInfo, "%s %s %s %s", u.sysname, u.release, u.version,
               u.machine);
    } else {
      gHostCode |= OSDEP_HOST_NO_UNAME;
      snprintf(gHostInfo, sizeof gHostInfo, "??Error: %s", strerror(errno));
    }
    gHostKnown = true;
  }
  if (code) *code = gHostCode;
  return gHostInfo;
}

const char *osdep_getOSInfo(uint32_t *code) { return osdep_osInfo(code); }

uint32_t osdep_osCode() {
  uint32_t code;
  osdep_osInfo(&code);
  return code;
}

uint32_t osdep_maxCommandLine() {
  uint32_t code = osdep_osCode();
  if (code & OSDEP_HOST_BACKSLASH) return (code & OSDEP_HOST_LONG_CMDLINE) ? 7191 : OSDEP_SHORTEST_CMDLINE;
  return 65535;
}

char *osdep_hostname() {
  char buf[256];
  if (gethostname(buf, sizeof buf) != 0) return osdep_strdup("localhost");
  buf[sizeof buf - 1] = 0;
  return osdep_strdup(buf);
}

int osdep_numCPUs(int consultEnvironment) {
  if (consultEnvironment) {
    const char *v = getenv("bamboo_capability_Cores");
    if (v) {
      long n = strtol(v, nullptr, 10);
      if (n < 0) return 1;
      if (n > 0) return n > INT_MAX ? INT_MAX : (int)n;
    }
  }
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  if (n <= 0) return 1;
  return n > INT_MAX ? INT_MAX : (int)n;
}

// ---- paths -----------------------------------------------------------------------------

char *osdep_joinWith(char sep, const char *sepText, const char *a, const char *b) {
  if (!a || !*a) return nullptr;
  if (!sepText) sepText = "";
  if (!b) b = "";
  size_t la = strlen(a);
  if (a[la - 1] == sep) --la;
  if (*b == sep) ++b;
  size_t ls = strlen(sepText), lb = strlen(b);
  char *r = static_cast<char *>(osdep_zalloc(la + ls + lb + 1));
  memcpy(r, a, la);
  memcpy(r + la, sepText, ls);
  memcpy(r + la + ls, b, lb);
  return r;
}

char *osdep_pathJoin(const char *a, const char *b) { return osdep_joinWith('/', "/", a, b); }

char *osdep_hostPathJoin(uint32_t hostCode, const char *a, const char *b) {
  if (hostCode & OSDEP_HOST_BACKSLASH) return osdep_joinWith('\\', "\\", a, b);
  return osdep_joinWith('/', "/", a, b);
}

char *osdep_normalizePath(const char *path) {
  if (!path) return nullptr;
  std::vector<std::string> parts;
  const char *p = path;
  while (*p) {
    while (*p == '/') ++p;
    const char *start = p;
    while (*p && *p != '/') ++p;
    std::string c(start, p);
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(c));
  }
  std::string out = path[0] == '/' ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // A '/' at the end stays only on a short result or after a ':'.
  size_t len = strlen(path);
  if (len > 0 && path[len - 1] == '/' && !out.empty() && out.back() != '/') {
    if (out.size() + 1 < 3 || out.back() == ':') out += '/';
  }
  return osdep_strdup(out.c_str());
}

char *osdep_getcwd() {
  // A buffer on the stack for the usual case; a longer directory name
  // gets the large one (left unfilled: zeroing 20 KB would fault in pages
  // of every process that asks for its directory).
  char small[4096];
  if (getcwd(small, sizeof small)) return osdep_strdup(small);
  if (errno != ERANGE) return osdep_strdup("");
  std::unique_ptr<char[]> buf(new char[20480]);
  if (!getcwd(buf.get(), 20480)) return osdep_strdup("");
  return osdep_strdup(buf.get());
}

char *osdep_absolutePath(const char *path) {
  if (!path) return nullptr;
  if (path[0] == '/') return osdep_normalizePath(path);
  char *cwd = osdep_getcwd();
  char *joined = *cwd ? osdep_pathJoin(cwd, path) : osdep_strdup(path);
  free(cwd);
  char *r = osdep_normalizePath(joined);
  free(joined);
  return r;
}

char *osdep_relativePath(const char *path) {
  char *abs = osdep_absolutePath(path);
  if (!abs) return nullptr;
  char *cwd = osdep_getcwd();
  size_t lc = strlen(cwd);
  if (lc > 1 && cwd[lc - 1] == '/') --lc;
  char *r = nullptr;
  if (lc == 1 && cwd[0] == '/') {
    // Everything lies below the root.
    r = osdep_strdup(abs[1] ? abs + 1 : ".");
  } else if (lc > 0 && strncmp(abs, cwd, lc) == 0 && (abs[lc] == '/' || abs[lc] == 0)) {
    const char *rest = abs[lc] == '/' ? abs + lc + 1 : abs + lc;
    r = osdep_strdup(*rest ? rest : ".");
  }
  free(cwd);
  if (!r) return abs;
  free(abs);
  return r;
}

int osdep_isAbsolute(const char *path) { return path && path[0] == '/'; }

const char *osdep_basename(const char *path) {
  if (!path) return nullptr;
  const char *s = strrchr(path, '/');
  return s ? s + 1 : path;
}

char *osdep_basenameCopy(const char *path) {
  if (!path) return nullptr;
  return osdep_strdup(osdep_basename(path));
}

namespace {
char *stemOf(const char *path, bool withDot) {
  if (!path) return nullptr;
  const char *base = osdep_basename(path);
  const char *dot = strrchr(base, '.');
  if (!dot) return osdep_strdup(base);
  return osdep_strndup(base, (size_t)(dot - base) + (withDot ? 1 : 0));
}
}  // namespace

char *osdep_stem(const char *path) { return stemOf(path, false); }
char *osdep_stemDot(const char *path) { return stemOf(path, true); }

const char *osdep_extension(const char *name) {
  if (!name) return "";
  const char *dot = strrchr(name, '.');
  return dot ? dot : name + strlen(name);
}

char *osdep_dirname(const char *path) {
  if (!path) return nullptr;
  const char *s = strrchr(path, '/');
  if (!s) return nullptr;
  return osdep_strndup(path, (size_t)(s - path));
}

int osdep_isReadable(const char *path) {
  if (!path) return 0;
  FILE *f = fopen(path, "r");
  if (!f) return 0;
  fclose(f);
  return 1;
}

bool osdep_sameFile(const char *a, const char *b) {
  if (!a || !b) return false;
  struct stat sa, sb;
  // A name not made yet: only the same name reaches it.
  if (stat(a, &sa) != 0) return strcmp(a, b) == 0;
  // A device or FIFO (/dev/null given twice) is written in place, never
  // replaced: nothing is lost.
  if (!S_ISREG(sa.st_mode)) return false;
  return stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool osdep_flushStdout() { return fflush(stdout) == 0 && !ferror(stdout); }

namespace {

template <class Bytes> bool readAllInto(int fd, Bytes &out) {
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size_t room = regular ? static_cast<size_t>(st.st_size) + 1 : 65536;
  size_t size = 0;
  for (;;) {
    out.resize(size + room);
    const ssize_t n = read(fd, &out[size], room);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.resize(size);
      return n == 0;
    }
    size += static_cast<size_t>(n);
    if (regular && static_cast<size_t>(n) < room) {
      out.resize(size);
      return true;
    }
    room = std::max<size_t>(65536, size);
  }
}

}  // namespace

bool osdep_readAll(int fd, std::string &out) { return readAllInto(fd, out); }
bool osdep_readAll(int fd, std::vector<uint8_t> &out) { return readAllInto(fd, out); }

bool osdep_writeAll(int fd, const void *data, size_t n) {
  const char *p = static_cast<const char *>(data);
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

// Running programs and the small operating-system services every program
// shares: start-and-wait, output capture, sort and search, existence tests,
// directory paths, case folding and file copies.
//
// A program is started with posix_spawn, which reports a failed exec as its
// result: the new process never runs on in the caller's code (nor its
// at-exit steps, which would remove the caller's temporaries); the caller
// sees -1 exactly as when the start itself fails.
#include "common/osdep.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <vector>

#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/osdep_internal.h"
#include "common/vector.h"

extern char **environ;

namespace {

// pipe_status_tab: the exit statuses of captured programs, keyed by the
// stream that reads their output.
HashTable *pipeStatusTab() {
  static HashTable *tab = hash_new(5, hash_identityHash, hash_identityCompare);
  return tab;
}

// The spawned child resets every signal it does not ignore to its default
// action before the exec, so that no handler of ours runs in it.  Left to
// itself the spawn asks for each signal's action and then sets it: two
// system calls a signal in every child.  Naming the signals to reset
// (every one that the caller of this process did not set to be ignored;
// read once, as no program of the toolchain sets a signal to be ignored)
// leaves one.  An ignored signal stays ignored in the child, as before.
const posix_spawnattr_t *spawnAttributes() {
  static posix_spawnattr_t attr;
  static const posix_spawnattr_t *ready = [] () -> const posix_spawnattr_t * {
    if (posix_spawnattr_init(&attr) != 0) return nullptr;
    sigset_t reset;
    sigfillset(&reset);  // without the C library's own signals
    sigdelset(&reset, SIGKILL);
    sigdelset(&reset, SIGSTOP);
    for (int s = 1; s < NSIG; ++s) {
      if (sigismember(&reset, s) != 1) continue;
      struct sigaction old;
      if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) sigdelset(&reset, s);
    }
    if (posix_spawnattr_setsigdefault(&attr, &reset) != 0 ||
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF) != 0) {
      posix_spawnattr_destroy(&attr);
      return nullptr;
    }
    return &attr;
  }();
  return ready;
}

FILE *popenArgv(const char *path, char *const argv[]) {
  if (!path || !osdep_exists(path)) return nullptr;
  fflush(stdout);
  fflush(stderr);
  int savedOut = fcntl(1, F_DUPFD_CLOEXEC, 3);
  int savedErr = savedOut >= 0 ? fcntl(2, F_DUPFD_CLOEXEC, 3) : -1;
  if (savedOut < 0 || savedErr < 0) {
    if (savedOut >= 0) close(savedOut);
    return nullptr;
  }
  FILE *out = nullptr;
  char *name = osdep_tmpFile();
  if (name) out = fopen(name, "w");
  if (!out) {
    close(savedOut);
    close(savedErr);
    free(name);
    return nullptr;
  }
  dup2(fileno(out), 1);
  dup2(fileno(out), 2);
  errno = 0;
  int status = osdep_run(path, argv);
  int runErrno = errno;
  fflush(stdout);
  fflush(stderr);
  fclose(out);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  FILE *in = nullptr;
  if (status != -1) in = fopen(name, "r");
  free(name);
  if (!in) {
    errno = runErrno;
    return nullptr;
  }
  // A stream address still in the table belongs to a stream that was closed
  // without osdep_pclose; its entry is stale and is replaced.
  HashTable *tab = pipeStatusTab();
  hash_remove(tab, in);
  hash_insert(tab, in, reinterpret_cast<void *>(static_cast<intptr_t>(status)));
  return in;
}

}  // namespace

int osdep_run(const char *path, char *const argv[]) {
  int result = -1;
  int execErrno = 0;
  fflush(stdout);
  fflush(stderr);
  // posix_spawn starts the program without copying the caller's address
  // space (the copy of a large driver costs more than the program's own
  // start) and reports a failed exec as its result, the child already gone.
  pid_t pid;
  int rc = posix_spawn(&pid, path, nullptr, spawnAttributes(), argv, environ);
  if (rc != 0) {
    execErrno = rc;
  } else {
    int st = 0;
    pid_t w;
    do {
      w = waitpid(pid, &st, 0);
    } while (w < 0 && errno == EINTR);
    if (w < 0) {
      result = -1;
    } else if (WIFEXITED(st)) {
      result = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
      fprintf(stderr, "%s: ", path);
      fprintf(stderr, "signal %d ", WTERMSIG(st));
      if (WCOREDUMP(st)) fputs("- Core dumped", stderr);
      fputc('\n', stderr);
      fflush(stderr);
      result = -1;
    }
  }
  if (osdep_signalsCaught()) osdep_catchSignals();
  if (result == -1 && execErrno) errno = execErrno;
  return result;
}

FILE *osdep_popen_vecCommand(Vector *command) {
  FILE *f = nullptr;
  uint32_t n = command ? vec_size(command) : 0;
  if (n > 0 && vec_elementAt(command, 0)) {
    std::vector<char *> argv;
    for (uint32_t i = 0; i < n; ++i) {
      auto *a = static_cast<char *>(vec_elementAt(command, i));
      if (!a) break;
      argv.push_back(a);
    }
    argv.push_back(nullptr);
    f = popenArgv(argv[0], argv.data());
  }
  if (command) vec_destroy(command);
  return f;
}

FILE *osdep_popen_command(const char *path, ...) {
  Vector *command = vec_new();
  vec_add(command, path);
  va_list ap;
  va_start(ap, path);
  for (;;) {
    const char *a = va_arg(ap, const char *);
    vec_add(command, a);
    if (!a) break;
  }
  va_end(ap);
  return osdep_popen_vecCommand(command);
}

int osdep_pclose(FILE *stream) {
  if (!stream) return -1;
  HashTable *tab = pipeStatusTab();
  if (!hash_haskey(tab, stream)) return -1;
  int status = (int)reinterpret_cast<intptr_t>(hash_remove(tab, stream));
  fclose(stream);
  return status;
}

// ---- sort and search ---------------------------------------------------------------------

void osdep_qsort(void *base, uint32_t count, uint32_t size,
                 int (*compare)(const void *, const void *)) {
  if (count < 2 || size == 0) return;
  if (!base) {
    fprintf(stderr, "osdep_qsort: assertion failed: base != NULL\n");
    abort();
  }
  char *a = static_cast<char *>(base);
  char small[800];
  char *pivot = size < sizeof small ? small : static_cast<char *>(osdep_zalloc((size_t)size + 1));
  // Indices are 64-bit so that any 32-bit count works; the smaller part is
  // always sorted first, so 64 pending ranges always suffice.
  struct Range {
    int64_t lo, hi;
  } stack[64];
  int top = 0;
  int64_t lo = 0, hi = (int64_t)count - 1;
  for (;;) {
    memcpy(pivot, a + (size_t)((lo + hi) / 2) * size, size);
    int64_t i = lo, j = hi;
    while (i <= j) {
      // The bounds only matter for a comparison that is not a consistent
      // order; with one the pivot's value stops both scans.
      while (i < hi && compare(a + (size_t)i * size, pivot) < 0) ++i;
      while (j > lo && compare(pivot, a + (size_t)j * size) < 0) --j;
      if (i <= j) {
        if (i != j) {
          char *x = a + (size_t)i * size, *y = a + (size_t)j * size;
          for (uint32_t k = 0; k < size; ++k) {
            char t = x[k];
            x[k] = y[k];
            y[k] = t;
          }
        }
        ++i;
        --j;
      }
    }
    bool haveNext = false;
    int64_t nlo = 0, nhi = 0;
    if (hi - i <= j - lo) {
      if (lo < j) stack[top++] = {lo, j};
      if (i < hi) {
        nlo = i;
        nhi = hi;
        haveNext = true;
      }
    } else {
      if (i < hi) stack[top++] = {i, hi};
      if (lo < j) {
        nlo = lo;
        nhi = j;
        haveNext = true;
      }
    }
    if (!haveNext) {
      if (top == 0) break;
      --top;
      nlo = stack[top].lo;
      nhi = stack[top].hi;
    }
    lo = nlo;
    hi = nhi;
  }
  if (pivot != small) free(pivot);
}

void *osdep_bsearch(const void *key, const void *base, uint32_t count, uint32_t size,
                    int (*compare)(const void *key, const void *element)) {
  if (!base || count == 0) return nullptr;
  const char *a = static_cast<const char *>(base);
  uint32_t lo = 0, hi = count;  // [lo, hi)
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    const char *e = a + (size_t)mid * size;
    int c = compare(key, e);
    if (c == 0) return const_cast<char *>(e);
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

// ---- files and directories ----------------------------------------------------------------

int osdep_exists(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

int osdep_isDirectory(const char *path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int osdep_mkdirs(const char *path) {
  if (!path) return -1;
  if (osdep_exists(path)) return osdep_isDirectory(path) ? 0 : 1;
  const char *slash = strrchr(path, '/');
  if (slash && slash != path) {
    char *parent = osdep_strndup(path, (size_t)(slash - path));
    int rc = 0;
    if (!osdep_isDirectory(parent)) rc = osdep_mkdirs(parent);
    free(parent);
    if (rc != 0) return 1;
  }
  return mkdir(path, 0777) == 0 ? 0 : -1;
}

int copyfile_helper(const char *source, const char *destination, int append) {
  if (!source || !destination) return 0;
  if (strcmp(source, destination) == 0) return 0;
  // Two names of one file: writing the destination would destroy the source.
  struct stat ss, ds;
  if (stat(source, &ss) == 0 && stat(destination, &ds) == 0 && ss.st_dev == ds.st_dev &&
      ss.st_ino == ds.st_ino)
    return 0;
  FILE *in = fopen(source, "rb");
  if (!in) return 0;
  FILE *out = fopen(destination, append ? "ab" : "wb");
  if (!out) {
    fclose(in);
    return 0;
  }
  int ok = 1;
  char buf[1024];
  for (;;) {
    size_t n = fread(buf, 1, sizeof buf, in);
    if (n == 0) break;
    if (fwrite(buf, 1, n, out) != n) {
      ok = 0;
      break;
    }
  }
  if (ferror(in)) ok = 0;
  fclose(in);
  if (fclose(out) != 0) ok = 0;
  if (ok)
    TRACEF("file \"%s\" was successfully %s to \"%s\"", source, append ? "appended" : "copied",
           destination);
  else
    TRACEF("file \"%s\" could not be %s to \"%s\"", source, append ? "appended" : "copied",
           destination);
  return ok;
}

int copyfile(const char *source, const char *destination) {
  return copyfile_helper(source, destination, 0);
}

int appendfile(const char *destination, const char *source) {
  return copyfile_helper(source, destination, 1);
}

// ---- case and wide strings -------------------------------------------------------------------

char *osdep_strToLower(char *s) {
  if (s)
    for (char *p = s; *p; ++p) *p = (char)tolower((unsigned char)*p);
  return s;
}

char *osdep_strToUpper(char *s) {
  if (s)
    for (char *p = s; *p; ++p) *p = (char)toupper((unsigned char)*p);
  return s;
}

uint32_t osdep_wcsLen(const int32_t *s) {
  uint32_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

int32_t *osdep_wcsCopy(int32_t *dest, const int32_t *src) {
  if (!dest || !src) return dest;
  uint32_t i = 0;
  do {
    dest[i] = src[i];
  } while (src[i++]);
  return dest;
}

int32_t *osdep_wcsDup(const int32_t *s) {
  if (!s) return nullptr;
  uint32_t n = osdep_wcsLen(s);
  auto *r = static_cast<int32_t *>(osdep_zalloc(((size_t)n + 1) * sizeof(int32_t)));
  return osdep_wcsCopy(r, s);
}

int32_t *osdep_wcsToLower(int32_t *s) {
  if (s)
    for (int32_t *p = s; *p; ++p)
      if (*p > 0) *p = (int32_t)towlower((wint_t)*p);
  return s;
}

int osdep_wcsCmp(const int32_t *a, const int32_t *b) {
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

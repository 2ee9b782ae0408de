// The process environment and the program runner: temporaries removed at
// normal exit, after a fatal message and after fatal signals; programs that
// exit, are killed or cannot be started; output capture; path helpers; the
// sort; directory paths and copies.
#include "common/osdep.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/vector.h"

namespace {

std::string take(char *s) {
  std::string r = s ? s : "<none>";
  free(s);
  return r;
}

// Uses lstat so that a symbolic link counts as existing even when its target is gone.
bool exists(const std::string &p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

using testmsg::slurp;
using testmsg::writeFile;

// Runs `body` in a forked child with its standard error sent to a file;
// returns the wait status and leaves the child's stderr in *err.  The child
// writes the names it made, one per line, to the file *names.
struct ChildResult {
  int status;
  std::string err;
  std::vector<std::string> names;
};

// The body gets the list stream and has to end the process itself, by exit, _exit, a fatal message
// or a signal. Results travel through two files rather than pipes, so the parent can wait first
// and read afterwards without the child blocking on a full pipe.
template <class F> ChildResult inChild(F body) {
  char errName[] = "/tmp/kvtest_errXXXXXX";
  char listName[] = "/tmp/kvtest_listXXXXXX";
  int ef = mkstemp(errName), lf = mkstemp(listName);
  // Anything still buffered would be copied into the child by fork and printed a second time when
  // the child calls exit.
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(ef, 2);
    FILE *list = fdopen(lf, "w");
    body(list);
    _exit(99);  // the body must end the process itself
  }
  close(ef);
  close(lf);
  ChildResult r;
  // The files are read only after the child has ended, when their contents are complete.
  waitpid(pid, &r.status, 0);
  r.err = slurp(errName);
  std::istringstream in(slurp(listName));
  for (std::string l; std::getline(in, l);) r.names.push_back(l);
  unlink(errName);
  unlink(listName);
  return r;
}

// Registers a file, a suffixed file, a directory tree with nested files and
// a file made open and written through its descriptor.
void makeTemps(FILE *list) {
  char *f = osdep_tmpFile();
  char *s = osdep_tmpSuffixed(".c");
  char *d = osdep_tmpDir();
  int fd = -1;
  char *o = osdep_tmpOpen(".s", &fd);
  if (fd >= 0) {
    (void)!write(fd, "w", 1);
    close(fd);
  }
  std::string sub = std::string(d) + "/sub/deeper";
  // mkdir makes one level at a time, so sub has to exist before sub/deeper.
  mkdir((std::string(d) + "/sub").c_str(), 0700);
  mkdir(sub.c_str(), 0700);
  writeFile(sub + "/x.o", "obj");
  writeFile(std::string(d) + "/top.txt", "t");
  // A link out of the tree: removal must delete the link itself and leave /tmp alone.
  symlink("/tmp", (std::string(d) + "/link").c_str());
  fprintf(list, "%s\n%s\n%s\n%s\n", f, s, d, o);
  // Children may end through _exit or a signal handler, which need not write out stdio buffers;
  // without this flush the names could be lost.
  fflush(list);
  // Only the strings are freed here, not the files, so the later removal cannot depend on the
  // caller keeping the names.
  free(o);
  free(f);
  free(s);
  free(d);
}

TEST(OsdepTemps, AnOpenTemporaryIsTheNamedFile) {
  int fd = -1;
  char *o = osdep_tmpOpen(".x", &fd);
  ASSERT_NE(o, nullptr);
  ASSERT_GE(fd, 0);
  std::string n = o;
  EXPECT_EQ(n.substr(n.size() - 2), ".x");
  EXPECT_EQ(write(fd, "abc", 3), 3);
  EXPECT_EQ(close(fd), 0);
  std::ifstream in(n);
  std::string got;
  std::getline(in, got);
  EXPECT_EQ(got, "abc");
  struct stat sb;
  ASSERT_EQ(stat(o, &sb), 0);
  // Only the owner may read or write the file, and nobody may execute it.
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  unlink(o);
  free(o);
}

TEST(OsdepTemps, NamesFollowTheTemplate) {
  char *s = osdep_tmpSuffixed(".c");
  ASSERT_NE(s, nullptr);
  std::string n = s;
  free(s);
  // Seven characters of prefix, seven generated ones and two of suffix make 16, so the suffix
  // starts at index 14.
  ASSERT_EQ(n.size(), strlen("/tmp/kv") + 7 + 2);
  EXPECT_EQ(n.substr(0, 7), "/tmp/kv");
  EXPECT_EQ(n.substr(14), ".c");
  for (char c : n.substr(7, 7)) EXPECT_TRUE(isalnum((unsigned char)c)) << n;
  struct stat st;
  ASSERT_EQ(stat(n.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The file already exists and is empty: the call reserves the name by creating it instead of
  // merely proposing one.
  EXPECT_EQ(st.st_size, 0);
  char *d = osdep_tmpDir();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(osdep_isDirectory(d));
  EXPECT_EQ(strlen(d), strlen("/tmp/kv") + 7);
  free(d);
}

TEST(OsdepTemps, RemovedAtNormalExit) {
  ChildResult r = inChild([](FILE *list) {
    makeTemps(list);
    exit(0);
  });
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.err;
  ASSERT_EQ(r.names.size(), 4u);
  for (auto &n : r.names) EXPECT_FALSE(exists(n)) << n;
  EXPECT_TRUE(osdep_isDirectory("/tmp"));  // the link in the tree was not followed
}

TEST(OsdepTemps, KeptWhenAsked) {
  ChildResult r = inChild([](FILE *list) {
    makeTemps(list);
    // Asked for after the temporaries were made, so the choice takes effect at exit and not when a
    // name is registered.
    osdep_keepTempFiles(1);
    exit(0);
  });
  ASSERT_EQ(r.names.size(), 4u);
  for (auto &n : r.names) {
    EXPECT_TRUE(exists(n)) << n;
    // Nothing else will remove what was kept, so the test cleans up, with a tree removal for the
    // directory and unlink for the files.
    if (osdep_isDirectory(n.c_str()))
      EXPECT_EQ(osdep_removeTree(n.c_str()), 0);
    else
      unlink(n.c_str());
  }
}

TEST(OsdepTemps, RemovedAfterFatalMessage) {
  ChildResult r = inChild([](FILE *list) {
    makeTemps(list);
    msg(141, "command", "/nonexistent");
    // Reached only if the message returns; status 98 instead of 1 would then give that away.
    _exit(98);
  });
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  ASSERT_EQ(r.names.size(), 4u);
  for (auto &n : r.names) EXPECT_FALSE(exists(n)) << n;
}

TEST(OsdepTemps, RemovedAfterFatalSignals) {
  struct Case {
    int signo;
    // Whether the handler is expected to print the unexpected-problem text: for SIGSEGV and
    // SIGABRT, but not for the signals that merely ask the program to stop.
    bool problemText;
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false},
               {SIGSEGV, true}, {SIGABRT, true},  {SIGUSR1, false},
               {SIGPIPE, false}};
  for (const Case &c : cases) {
    ChildResult r = inChild([&](FILE *list) {
      osdep_catchSignals();
      // The test installs the handler for SIGUSR1 itself, which covers a signal outside the
      // handler's special cases.
      if (c.signo == SIGUSR1) signal(SIGUSR1, osdep_signalHandler);
      makeTemps(list);
      raise(c.signo);
      _exit(98);
    });
    // The handler ends the process by a normal exit, so the parent sees an exit status and not
    // death by a signal.
    ASSERT_TRUE(WIFEXITED(r.status)) << c.signo;
    // SIGINT, for example, gives status 2, its own number, while SIGUSR1 and SIGPIPE both give 1.
    EXPECT_EQ(WEXITSTATUS(r.status), c.signo == SIGUSR1 || c.signo == SIGPIPE ? 1 : c.signo);
    ASSERT_EQ(r.names.size(), 4u);
    for (auto &n : r.names) EXPECT_FALSE(exists(n)) << c.signo << " " << n;
    bool said = r.err.find("An unexpected problem has been encountered and the program must "
                           "quit; contact Quorvane support with details") != std::string::npos;
    EXPECT_EQ(said, c.problemText) << c.signo << ": " << r.err;
  }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro and Clang through __has_feature, so both are asked.
#define KV8_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV8_ASAN 1
#endif
#endif

// Deep enough to exhaust any stack; the frame cannot be folded into a loop.
volatile int gDeepest = 1 << 30;
int exhaustStack(int n) {
  // Volatile keeps the array in the frame, so a call costs at least 512 bytes; a stack of 8 MiB is
  // then used up within 16384 calls.
  volatile char pad[512];
  pad[0] = static_cast<char>(n);
  // The limit is volatile, so the compiler cannot work out the result in advance. Reaching it
  // would take 2 to the 30th frames, or 512 GiB of stack.
  if (n >= gDeepest) return 0;
  // Reading pad after the call returns keeps the frame alive and stops the call from becoming a
  // jump.
  return exhaustStack(n + 1) + pad[0];
}

// A run that exhausts its stack still removes its temporaries: the handler
// has a stack of its own.
TEST(OsdepTemps, RemovedAfterStackExhaustion) {
#ifdef KV8_ASAN
  GTEST_SKIP() << "the address sanitizer reports the overflow itself";
#endif
  ChildResult r = inChild([](FILE *list) {
    osdep_catchSignals();
    makeTemps(list);
    // Either status means the recursion came back, which the test does not expect.
    _exit(exhaustStack(0) == 0 ? 97 : 98);
  });
  ASSERT_TRUE(WIFEXITED(r.status));
  // On the exhausted stack a handler could not run and the kernel would kill the process, so a
  // normal exit with this status shows that the handler had room.
  EXPECT_EQ(WEXITSTATUS(r.status), SIGSEGV);
  ASSERT_EQ(r.names.size(), 4u);
  for (auto &n : r.names) EXPECT_FALSE(exists(n)) << n;
}

// A signal the caller ignores (nohup) stays ignored.
TEST(OsdepTemps, IgnoredSignalStaysIgnored) {
  ChildResult r = inChild([](FILE *list) {
    // Set before osdep_catchSignals, which has to notice the ignored state and leave it in place.
    signal(SIGHUP, SIG_IGN);
    osdep_catchSignals();
    (void)list;
    raise(SIGHUP);
    _exit(98);
  });
  ASSERT_TRUE(WIFEXITED(r.status));
  // Here 98 is the good result: raise returned and the process went on.
  EXPECT_EQ(WEXITSTATUS(r.status), 98);
}

// A started program keeps ignored the signals this process's caller
// ignored, and no other: a caught signal is not ignored in it.
TEST(OsdepRun, ChildKeepsOnlyTheCallersIgnoredSignals) {
  ChildResult r = inChild([](FILE *list) {
    signal(SIGHUP, SIG_IGN);
    osdep_catchSignals();
    // Gives a third case: SIGHUP is ignored, while SIGINT and SIGUSR2 are caught. An exec keeps
    // ignored signals ignored and returns caught ones to their default.
    signal(SIGUSR2, osdep_signalHandler);
    // /proc/self names whichever process reads it, so cat reports its own signal state and not
    // that of this child.
    FILE *in = osdep_popen_command("/bin/cat", "cat", "/proc/self/status", nullptr);
    if (!in) _exit(97);
    char line[256];
    while (fgets(line, sizeof line, in))
      if (strncmp(line, "SigIgn:", 7) == 0) fputs(line, list);
    fclose(in);
    // Closing the list writes it out; the _exit that follows would drop the buffered line.
    fclose(list);
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.err;
  ASSERT_EQ(r.names.size(), 1u);
  // Skips the seven characters of "SigIgn:"; strtoull passes over the blank that follows and reads
  // the mask as hex.
  unsigned long long ignored = strtoull(r.names[0].c_str() + 7, nullptr, 16);
  // Signal n is bit n - 1 of the mask, so SIGHUP, number 1, is the value 1. Other bits are masked
  // out because the test's own caller may ignore further signals.
  unsigned long long watched = (1ull << (SIGHUP - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGUSR2 - 1));
  EXPECT_EQ(ignored & watched, 1ull << (SIGHUP - 1)) << r.names[0];
}

TEST(OsdepTemps, RemoveTreeResults) {
  EXPECT_EQ(osdep_removeTree("/nonexistent/dir"), -1);
  char *f = osdep_tmpFile();
  // A plain file is refused and not deleted as if it were a tree.
  EXPECT_EQ(osdep_removeTree(f), -1);
  free(f);
}

TEST(OsdepRun, ExitStatusAndSignals) {
  char *exit3[] = {const_cast<char *>("sh"), const_cast<char *>("-c"),
                   const_cast<char *>("exit 3"), nullptr};
  EXPECT_EQ(osdep_run("/bin/sh", exit3), 3);

  // Run in a child so that the message printed about the signal can be captured and compared.
  ChildResult r = inChild([](FILE *) {
    char *kill9[] = {const_cast<char *>("sh"), const_cast<char *>("-c"),
                     const_cast<char *>("kill -9 $$"), nullptr};
    // Death by a signal is reported as -1, which cannot be confused with an exit status of 0 to
    // 255.
    _exit(osdep_run("/bin/sh", kill9) == -1 ? 0 : 1);
  });
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
  EXPECT_EQ(r.err, "/bin/sh: signal 9 \n");
}

TEST(OsdepRun, ExecFailureEndsTheNewProcessAtOnce) {
  // A temporary of this process must survive: the new process may neither
  // run on in this code nor run the at-exit removal.
  char *mine = osdep_tmpFile();
  ASSERT_NE(mine, nullptr);
  pid_t self = getpid();
  char *argv[] = {const_cast<char *>("nothere"), nullptr};
  errno = 0;
  EXPECT_EQ(osdep_run("/nonexistent/bin/nothere", argv), -1);
  // If the forked process ran on here after the failed exec, its process id would differ from the
  // one saved.
  ASSERT_EQ(getpid(), self);
  // The exec fails in the new process, yet its error has to arrive in this one's errno.
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(exists(mine));
  // Not executable at all.
  EXPECT_EQ(osdep_run(mine, argv), -1);
  EXPECT_TRUE(exists(mine));
  free(mine);
}

TEST(OsdepRun, CaptureBothStreamsInOrder) {
  int out0 = dup(1), err0 = dup(2);
  struct stat o0, e0;
  // The inodes behind descriptors 1 and 2 are noted now and compared at the end, to show that
  // capturing put both streams back.
  fstat(1, &o0);
  fstat(2, &e0);
  FILE *f = osdep_popen_command("/bin/sh", "-c", "echo one; echo two >&2; echo three; exit 4",
                                nullptr);
  ASSERT_NE(f, nullptr);
  char buf[100] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  EXPECT_EQ(std::string(buf, n), "one\ntwo\nthree\n");
  EXPECT_EQ(osdep_pclose(f), 4);
  FILE *other = fopen("/dev/null", "r");
  // A stream that was not opened by osdep_popen_command is refused and left open, so the test
  // closes it itself.
  EXPECT_EQ(osdep_pclose(other), -1);
  fclose(other);
  EXPECT_EQ(osdep_pclose(nullptr), -1);

  // A Vector command; refusals of empty commands and missing programs.
  Vector *cmd = vec_new();
  vec_add(cmd, "/bin/sh");
  vec_add(cmd, "-c");
  vec_add(cmd, "printf 'x y'");
  vec_add(cmd, nullptr);
  f = osdep_popen_vecCommand(cmd);
  ASSERT_NE(f, nullptr);
  n = fread(buf, 1, sizeof buf - 1, f);
  EXPECT_EQ(std::string(buf, n), "x y");
  EXPECT_EQ(osdep_pclose(f), 0);
  // A second close gives -1, the same answer as for a stream that was not opened here.
  EXPECT_EQ(osdep_pclose(f), -1);
  EXPECT_EQ(osdep_popen_vecCommand(nullptr), nullptr);
  EXPECT_EQ(osdep_popen_vecCommand(vec_new()), nullptr);
  cmd = vec_new();
  vec_add(cmd, nullptr);
  // A null element ends the command, so a vector holding only null counts as empty.
  EXPECT_EQ(osdep_popen_vecCommand(cmd), nullptr);

  // Killed by a signal: no stream, and the streams are ours again.
  EXPECT_EQ(osdep_popen_command("/bin/sh", "-c", "kill -9 $$", nullptr), nullptr);
  EXPECT_EQ(osdep_popen_command("/nonexistent/prog", nullptr), nullptr);
  struct stat o1, e1;
  fstat(1, &o1);
  fstat(2, &e1);
  EXPECT_EQ(o0.st_ino, o1.st_ino);
  EXPECT_EQ(e0.st_ino, e1.st_ino);
  close(out0);
  close(err0);
}

TEST(OsdepPaths, JoinAndNormalise) {
  EXPECT_EQ(take(osdep_pathJoin("a/", "/b")), "a/b");
  EXPECT_EQ(take(osdep_pathJoin("a", "b")), "a/b");
  // An empty or null part yields no path at all, not the other part alone.
  EXPECT_EQ(take(osdep_joinWith('/', "/", "", "b")), "<none>");
  EXPECT_EQ(take(osdep_joinWith('/', "/", nullptr, "b")), "<none>");
  EXPECT_EQ(take(osdep_hostPathJoin(OSDEP_HOST_BACKSLASH, "a\\", "b")), "a\\b");
  EXPECT_EQ(take(osdep_hostPathJoin(osdep_osCode(), "a", "b")), "a/b");
  // Doubled slashes, "." and the final slash disappear, and ".." takes c away with it, leaving
  // /a/b/d.
  EXPECT_EQ(take(osdep_normalizePath("/a//b/./c/../d/")), "/a/b/d");
  EXPECT_EQ(take(osdep_normalizePath("/")), "/");
  // There is nothing above the root, so a leading ".." is dropped.
  EXPECT_EQ(take(osdep_normalizePath("/../x")), "/x");
}

TEST(OsdepPaths, RelativeToTheCurrentDirectory) {
  char *dir = osdep_tmpDir();
  std::string d = dir;
  free(dir);
  mkdir((d + "/a").c_str(), 0700);
  mkdir((d + "/a/b").c_str(), 0700);
  char *old = osdep_getcwd();
  ASSERT_EQ(chdir((d + "/a/b").c_str()), 0);
  EXPECT_EQ(take(osdep_relativePath((d + "/a/b/c/d").c_str())), "c/d");
  EXPECT_EQ(take(osdep_relativePath((d + "/a/b").c_str())), ".");
  // /a/bc begins with the text /a/b but is a different directory, so the path stays absolute; the
  // match has to end at a slash.
  EXPECT_EQ(take(osdep_relativePath((d + "/a/bc/d").c_str())), d + "/a/bc/d");
  EXPECT_EQ(take(osdep_relativePath("x/../y")), "y");
  EXPECT_EQ(take(osdep_absolutePath("x/./y")), d + "/a/b/x/y");
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(chdir(old), 0);
  free(old);
}

TEST(OsdepPaths, Components) {
  EXPECT_EQ(take(osdep_stem("dir.x/file")), "file");
  EXPECT_EQ(take(osdep_stem("dir/file.tar.gz")), "file.tar");
  EXPECT_EQ(take(osdep_stemDot("dir/file.c")), "file.");
  // A dot in the directory part counts here, unlike in osdep_stem, so a caller wanting a file
  // suffix should pass the base name.
  EXPECT_STREQ(osdep_extension("dir.x/file"), ".x/file");
  EXPECT_STREQ(osdep_extension("file"), "");
  EXPECT_EQ(take(osdep_dirname("file")), "<none>");
  // Null means that there was no slash; an empty string means that the only slash was the leading
  // one.
  EXPECT_EQ(take(osdep_dirname("/file")), "");
  EXPECT_EQ(take(osdep_dirname("a/b/c")), "a/b");
  EXPECT_STREQ(osdep_basename("a/b/c"), "c");
  EXPECT_EQ(osdep_basename(nullptr), nullptr);
  EXPECT_EQ(take(osdep_basenameCopy("c")), "c");
  EXPECT_EQ(osdep_isAbsolute("/x"), 1);
  EXPECT_EQ(osdep_isAbsolute(""), 0);
  EXPECT_EQ(osdep_isAbsolute(nullptr), 0);
}

TEST(OsdepHost, FactsAndEnvironment) {
  uint32_t code = 0;
  const char *info = osdep_getOSInfo(&code);
  EXPECT_EQ(code & OSDEP_HOST_THIS, OSDEP_HOST_THIS);
  // Three spaces mean at least four words in the text.
  EXPECT_EQ(std::count(info, info + strlen(info), ' ') >= 3, true) << info;
  EXPECT_EQ(osdep_maxCommandLine(), 65535u);
  EXPECT_FALSE(take(osdep_hostname()).empty());
  EXPECT_EQ(take(osdep_progPath()).rfind('/') != std::string::npos, true);

  EXPECT_EQ(osdep_setenv(nullptr, "x"), 0);
  EXPECT_EQ(osdep_setenv("bamboo_capability_Cores", "6"), 0);
  EXPECT_EQ(osdep_numCPUs(1), 6);
  int sys = osdep_numCPUs(0);
  // The machine's own count is not known to the test, so it is only bounded and then kept for
  // comparison below.
  EXPECT_GE(sys, 1);
  osdep_setenv("bamboo_capability_Cores", "-3");
  // A negative setting is raised to 1, while 0 below falls back to the system's count.
  EXPECT_EQ(osdep_numCPUs(1), 1);
  osdep_setenv("bamboo_capability_Cores", "0");
  EXPECT_EQ(osdep_numCPUs(1), sys);
  unsetenv("bamboo_capability_Cores");
}

int cmpInt(const void *a, const void *b) {
  int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  // Compares instead of subtracting, since a difference of two ints can overflow.
  return x < y ? -1 : x > y;
}

TEST(OsdepSort, SortsAndSearches) {
  std::vector<std::vector<int>> inputs = {{2, 1}, {5, 5, 5, 5, 5}, {}, {1}};
  std::vector<int> big(200000);
  uint32_t x = 12345;
  // A fixed generator gives the same data on every run. Only 1000 different values among 200000
  // elements means many duplicates, and the shift keeps the number small enough to stay
  // non-negative as an int.
  for (int &v : big) v = (int)((x = x * 1103515245u + 12345u) >> 8) % 1000;
  inputs.push_back(big);
  std::vector<int> sorted(300000);
  // Input that is already in order is the worst case for a quicksort that picks an end element as
  // pivot.
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = (int)i;
  inputs.push_back(sorted);
  for (auto v : inputs) {
    std::vector<int> want = v;
    std::sort(want.begin(), want.end());
    osdep_qsort(v.data(), (uint32_t)v.size(), sizeof(int), cmpInt);
    EXPECT_EQ(v, want);
  }
  // Elements wider than the built-in pivot buffer.
  struct Wide {
    // Has to stay the first member, because cmpInt reads an int at the start of the element.
    int key;
    char pad[1000];
  };
  std::vector<Wide> w(50);
  // 37 and 50 share no factor, so the keys are 0 to 49 once each in mixed order, and after sorting
  // element i has key i.
  for (int i = 0; i < 50; ++i) w[i].key = (i * 37) % 50;
  osdep_qsort(w.data(), 50, sizeof(Wide), cmpInt);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(w[i].key, i);

  int key = 777;
  int *hit = static_cast<int *>(osdep_bsearch(&key, sorted.data(), (uint32_t)sorted.size(),
                                              sizeof(int), cmpInt));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(*hit, 777);
  key = -1;
  EXPECT_EQ(osdep_bsearch(&key, sorted.data(), (uint32_t)sorted.size(), sizeof(int), cmpInt),
            nullptr);
  // With a count of 0 the array must not be looked at.
  EXPECT_EQ(osdep_bsearch(&key, sorted.data(), 0, sizeof(int), cmpInt), nullptr);
}

TEST(OsdepFiles, MkdirsAndCopies) {
  char *dir = osdep_tmpDir();
  std::string d = dir;
  free(dir);
  mkdir((d + "/a").c_str(), 0700);
  // Starts from an existing parent, so only b and c are left to make.
  EXPECT_EQ(osdep_mkdirs((d + "/a/b/c").c_str()), 0);
  EXPECT_TRUE(osdep_isDirectory((d + "/a/b/c").c_str()));
  EXPECT_EQ(osdep_mkdirs((d + "/a/b").c_str()), 0);
  writeFile(d + "/f", "hello");
  EXPECT_EQ(osdep_mkdirs((d + "/f").c_str()), 1);
  // A file in the way gives 1 whether it is the last part of the path or an earlier one; a null
  // path gives -1.
  EXPECT_EQ(osdep_mkdirs((d + "/f/x/y").c_str()), 1);
  EXPECT_EQ(osdep_mkdirs(nullptr), -1);

  std::string big(5000, 'z');
  writeFile(d + "/src", big);
  // Success is 1 here, whereas osdep_mkdirs above returns 0 for success.
  EXPECT_EQ(copyfile((d + "/src").c_str(), (d + "/dst").c_str()), 1);
  EXPECT_EQ(slurp(d + "/dst"), big);
  // The destination comes first, the reverse of copyfile.
  EXPECT_EQ(appendfile((d + "/dst").c_str(), (d + "/f").c_str()), 1);
  EXPECT_EQ(slurp(d + "/dst"), big + "hello");
  // Onto itself, also under another spelling: refused, the file unchanged.
  EXPECT_EQ(copyfile((d + "/f").c_str(), (d + "/f").c_str()), 0);
  // The two paths differ as text, so comparing strings would miss that they name the same file;
  // opening it for writing would empty it before it was read.
  EXPECT_EQ(copyfile((d + "/f").c_str(), (d + "/./f").c_str()), 0);
  EXPECT_EQ(slurp(d + "/f"), "hello");
  EXPECT_EQ(copyfile((d + "/missing").c_str(), (d + "/g").c_str()), 0);
  EXPECT_EQ(copyfile(nullptr, (d + "/g").c_str()), 0);
  // Neither failed copy may leave an empty destination behind.
  EXPECT_EQ(osdep_exists((d + "/g").c_str()), 0);
  EXPECT_EQ(osdep_exists(nullptr), 0);
  EXPECT_EQ(osdep_isReadable((d + "/f").c_str()), 1);
  EXPECT_EQ(osdep_isReadable((d + "/missing").c_str()), 0);
}

TEST(OsdepStrings, CaseAndWide) {
  char s[] = "MiXeD 123";
  EXPECT_STREQ(osdep_strToLower(s), "mixed 123");
  EXPECT_STREQ(osdep_strToUpper(s), "MIXED 123");
  EXPECT_EQ(osdep_strToLower(nullptr), nullptr);
  // Strings of 32-bit units ended by 0; b has room for the two letters and the end mark.
  int32_t a[] = {'A', 'b', 0}, b[3];
  osdep_wcsCopy(b, a);
  EXPECT_EQ(osdep_wcsCmp(a, b), 0);
  EXPECT_EQ(osdep_wcsLen(a), 2u);
  osdep_wcsToLower(b);
  EXPECT_EQ(b[0], 'a');
  // Only b was lowered, so 'A' (65) now meets 'a' (97) and a sorts first.
  EXPECT_EQ(osdep_wcsCmp(a, b), -1);
  EXPECT_EQ(osdep_wcsCmp(b, a), 1);
  int32_t neg[] = {-5, 0}, pos[] = {5, 0};
  // Units compare as signed numbers; taken as unsigned, -5 would be the larger one.
  EXPECT_EQ(osdep_wcsCmp(neg, pos), -1);
  int32_t *dup = osdep_wcsDup(a);
  EXPECT_EQ(osdep_wcsCmp(dup, a), 0);
  free(dup);
}

}  // namespace

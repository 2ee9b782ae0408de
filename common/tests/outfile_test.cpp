// Temporary-then-swap output files: the usual permissions (or the replaced
// file's when asked), a failed commit leaving the old target as it was, the
// replaced file's other names,
// abandon removing the temporary, and a fatal message removing a temporary
// that was never committed.
#include "common/outfile.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

using testmsg::slurp;
using testmsg::writeFile;

struct OutFileTest : ::testing::Test {
  std::string dir;
  void SetUp() override { dir = testmsg::makeTempDir("outfile"); }
  void TearDown() override { testmsg::removeTree(dir); }

  // The names in the directory, sorted.
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    while (dirent *e = d ? readdir(d) : nullptr)
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
};

mode_t modeOf(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(OutFileTest, UsualPermissionsOrTheReplacedFilesMode) {
  mode_t old = umask(022);
  std::string t = dir + "/out.bin";
  struct Case {
    const char *what;
    bool existing;
    unsigned flags;
    mode_t expected;
  } cases[] = {
      {"new file", false, 0, 0644},
      {"replaced file, usual mode", true, 0, 0644},
      {"new file, keep mode", false, OUTFILE_KEEP_MODE, 0644},
      {"replaced file, keep mode", true, OUTFILE_KEEP_MODE, 0751},
  };
  for (const Case &c : cases) {
    unlink(t.c_str());
    if (c.existing) {
      writeFile(t, "old");
      chmod(t.c_str(), 0751);
    }
    OutputFile f;
    ASSERT_TRUE(outfile_open(f, t, c.flags)) << c.what;
    EXPECT_EQ(modeOf(f.temp), c.expected) << c.what;
    fputs("new", f.fp);
    ASSERT_TRUE(outfile_commit(f)) << c.what;
    EXPECT_EQ(modeOf(t), c.expected) << c.what;
    EXPECT_EQ(slurp(t), "new") << c.what;
    EXPECT_EQ(entries(), std::vector<std::string>{"out.bin"}) << c.what;
  }
  umask(027);
  OutputFile f;
  ASSERT_TRUE(outfile_open(f, dir + "/other", OUTFILE_NO_STREAM));
  EXPECT_EQ(f.fp, nullptr);
  ASSERT_EQ(write(f.fd, "x", 1), 1);
  ASSERT_TRUE(outfile_commit(f));
  EXPECT_EQ(modeOf(dir + "/other"), 0640u);
  umask(old);
}

TEST_F(OutFileTest, FailedCommitLeavesTheOldTarget) {
  // A rename that cannot happen: the target is a non-empty directory.
  std::string t = dir + "/busy";
  mkdir(t.c_str(), 0755);
  writeFile(t + "/keep", "old");
  OutputFile f;
  ASSERT_TRUE(outfile_open(f, t));
  fputs("new", f.fp);
  EXPECT_FALSE(outfile_commit(f));
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(slurp(t + "/keep"), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"busy"});

  // A write error shows at the commit: the old file keeps its content.
  if (access("/dev/full", W_OK) == 0) {
    std::string u = dir + "/full";
    writeFile(u, "old");
    ASSERT_TRUE(outfile_open(f, u));
    FILE *full = freopen("/dev/full", "wb", f.fp);
    ASSERT_NE(full, nullptr);
    f.fp = full;
    fputs("new", f.fp);
    EXPECT_FALSE(outfile_commit(f));
    EXPECT_EQ(slurp(u), "old");
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy", "full"}));
  }

  // No temporary can be made in a missing directory, and the reason stays
  // in errno for the caller's message.
  errno = 0;
  EXPECT_FALSE(outfile_open(f, dir + "/none/out"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(f.isOpen());
  EXPECT_FALSE(outfile_commit(f));
}

// The replaced file goes the way a rename over it would take it: another
// name of it keeps the old content, and a target removed or made while the
// output was open is handled at the commit.
TEST_F(OutFileTest, ReplacedFileAsARenameWouldLeaveIt) {
  std::string t = dir + "/out.obj", other = dir + "/other.obj";
  writeFile(t, "old");
  ASSERT_EQ(link(t.c_str(), other.c_str()), 0);
  OutputFile f;
  ASSERT_TRUE(outfile_open(f, t));
  fputs("new", f.fp);
  ASSERT_TRUE(outfile_commit(f));
  EXPECT_EQ(slurp(t), "new");
  EXPECT_EQ(slurp(other), "old");
  EXPECT_EQ(entries(), (std::vector<std::string>{"other.obj", "out.obj"}));

  // Removed after the open: the new file is renamed to the name.
  ASSERT_TRUE(outfile_open(f, t));
  unlink(t.c_str());
  fputs("newer", f.fp);
  ASSERT_TRUE(outfile_commit(f));
  EXPECT_EQ(slurp(t), "newer");

  // Made after the open: the new file replaces it.
  std::string u = dir + "/late.obj";
  ASSERT_TRUE(outfile_open(f, u));
  writeFile(u, "someone's");
  fputs("ours", f.fp);
  ASSERT_TRUE(outfile_commit(f));
  EXPECT_EQ(slurp(u), "ours");
  EXPECT_EQ(entries(), (std::vector<std::string>{"late.obj", "other.obj", "out.obj"}));

  // Made a directory after the open: the commit fails and leaves it.
  std::string v = dir + "/dir.obj";
  writeFile(v, "old");
  ASSERT_TRUE(outfile_open(f, v));
  unlink(v.c_str());
  mkdir(v.c_str(), 0755);
  writeFile(v + "/keep", "kept");
  fputs("new", f.fp);
  EXPECT_FALSE(outfile_commit(f));
  EXPECT_EQ(slurp(v + "/keep"), "kept");
  EXPECT_EQ(entries(), (std::vector<std::string>{"dir.obj", "late.obj", "other.obj", "out.obj"}));
}

TEST_F(OutFileTest, AbandonRemovesTheTemporary) {
  std::string t = dir + "/out.hex";
  writeFile(t, "old");
  OutputFile f;
  ASSERT_TRUE(outfile_open(f, t));
  std::string temp = f.temp;
  // The target's name, a dot and six letters or digits.
  ASSERT_EQ(temp.size(), t.size() + 7) << temp;
  EXPECT_EQ(temp.rfind(t + ".", 0), 0u) << temp;
  EXPECT_TRUE(std::all_of(temp.end() - 6, temp.end(), [](char c) { return std::isalnum((unsigned char)c); }))
      << temp;
  fputs("half", f.fp);
  outfile_abandon(f);
  EXPECT_FALSE(f.isOpen());
  EXPECT_NE(access(temp.c_str(), F_OK), 0);
  EXPECT_EQ(slurp(t), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"out.hex"});
  outfile_abandon(f);  // a second time: nothing to do
}

TEST_F(OutFileTest, FatalMessageRemovesAnOpenTemporary) {
  std::string t = dir + "/out.obj";
  std::string names = dir + ".names";
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    OutputFile f;
    if (!outfile_open(f, t)) _exit(97);
    fputs("half", f.fp);
    fflush(f.fp);
    writeFile(names, f.temp);
    msg(141, "command", "/nonexistent");
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string temp = slurp(names);
  unlink(names.c_str());
  // The target's name, a dot and six letters or digits.
  ASSERT_EQ(temp.size(), t.size() + 7) << temp;
  EXPECT_EQ(temp.rfind(t + ".", 0), 0u) << temp;
  EXPECT_TRUE(std::all_of(temp.end() - 6, temp.end(), [](char c) { return std::isalnum((unsigned char)c); }))
      << temp;
  EXPECT_TRUE(entries().empty());
}

// A committed output releases its temporary name: a file that later stands
// under that name is not removed at exit.
TEST_F(OutFileTest, CommittedTemporaryIsReleased) {
  std::string t = dir + "/out.lkm";
  std::string names = dir + ".names";
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    OutputFile f;
    if (!outfile_open(f, t)) _exit(97);
    std::string temp = f.temp;
    fputs("done", f.fp);
    if (!outfile_commit(f)) _exit(96);
    writeFile(temp, "someone else");
    writeFile(names, temp);
    exit(0);  // the exit-time removal runs here
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string temp = slurp(names);
  unlink(names.c_str());
  EXPECT_EQ(slurp(t), "done");
  EXPECT_EQ(slurp(temp), "someone else");
}

// A target that is not a regular file is written in place: a FIFO gets the
// bytes and stays a FIFO, a device node stays the device (made with mknod,
// which needs root), and nothing is created beside either.
TEST_F(OutFileTest, SpecialTargetIsWrittenInPlace) {
  std::string fifo = dir + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fflush(stdout);
  fflush(stderr);
  pid_t reader = fork();
  if (reader == 0) {
    alarm(10);  // a writer that never comes must not hang the test
    std::string got = slurp(fifo);
    _exit(got == "through the pipe" ? 0 : 1);
  }
  OutputFile f;
  ASSERT_TRUE(outfile_open(f, fifo));
  EXPECT_TRUE(f.temp.empty());
  fputs("through the pipe", f.fp);
  EXPECT_TRUE(outfile_commit(f));
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});

  // A descriptor's name (/dev/stdout on a pipe is one) reaches the pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_TRUE(outfile_open(f, "/proc/self/fd/" + std::to_string(fds[1])));
  fputs("by descriptor", f.fp);
  EXPECT_TRUE(outfile_commit(f));
  close(fds[1]);
  char got[32] = {};
  EXPECT_EQ(read(fds[0], got, sizeof got - 1), 13);
  EXPECT_STREQ(got, "by descriptor");
  close(fds[0]);

  if (geteuid() != 0) GTEST_SKIP() << "a device node needs root";
  // A private null device: writes vanish and it stays a character device.
  std::string dev = dir + "/null";
  ASSERT_EQ(mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(chmod(dev.c_str(), 0666), 0);
  ASSERT_TRUE(outfile_open(f, dev, OUTFILE_KEEP_MODE));
  fputs("gone", f.fp);
  EXPECT_TRUE(outfile_commit(f));
  ASSERT_EQ(lstat(dev.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  // Abandoning an in-place output leaves the device too.
  ASSERT_TRUE(outfile_open(f, dev, OUTFILE_NO_STREAM));
  outfile_abandon(f);
  ASSERT_EQ(lstat(dev.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(entries(), (std::vector<std::string>{"null", "pipe"}));
}

// A symbolic link stays a link: the file it points at gets the new
// contents, also when it does not exist yet (a relative link resolves
// beside the link).
TEST_F(OutFileTest, SymbolicLinkIsKept) {
  mkdir((dir + "/real").c_str(), 0755);
  writeFile(dir + "/real/out.hex", "old");
  ASSERT_EQ(symlink("real/out.hex", (dir + "/link.hex").c_str()), 0);
  ASSERT_EQ(symlink("real/new.hex", (dir + "/dangling.hex").c_str()), 0);
  for (const char *name : {"link.hex", "dangling.hex"}) {
    OutputFile f;
    ASSERT_TRUE(outfile_open(f, dir + "/" + name));
    fputs("new", f.fp);
    ASSERT_TRUE(outfile_commit(f));
    struct stat st;
    ASSERT_EQ(lstat((dir + "/" + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    EXPECT_EQ(slurp(dir + "/" + name), "new") << name;
  }
  EXPECT_EQ(slurp(dir + "/real/out.hex"), "new");
  EXPECT_EQ(slurp(dir + "/real/new.hex"), "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"dangling.hex", "link.hex", "real"}));
}

}  // namespace

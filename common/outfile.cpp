// Temporary-then-swap output files (see outfile.h).
#include "common/outfile.h"

#include "common/osdep.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The file a write to `target` lands in: symbolic links followed, also
// one that points at a file not made yet (relative links resolve beside
// the link).  The name itself when it is no link or the chain is too long.
std::string followLinks(const std::string &target) {
  std::string path = target;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<size_t>(n) >= buf.size()) return target;
    std::string link(buf.data(), static_cast<size_t>(n));
    if (link.empty()) return target;
    if (link[0] != '/') {
      size_t slash = path.rfind('/');
      if (slash != std::string::npos) link = path.substr(0, slash + 1) + link;
    }
    path = link;
  }
  return target;
}

// True when `path` names something that exists and is neither a regular
// file nor a directory (a device, a FIFO, a socket): such a target is
// written in place, never replaced.
bool isSpecial(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

void closeRecord(OutputFile &f) {
  if (f.fp) std::fclose(f.fp);
  else if (f.fd >= 0) close(f.fd);
  f.fp = nullptr;
  f.fd = -1;
}

// Puts the complete temporary in the destination's place (see outfile.h);
// *oldLeft tells that the old file could not be removed and still stands
// under the temporary's name, which then stays registered for the removal
// at exit.
bool putInPlace(const OutputFile &f, bool *oldLeft) {
  *oldLeft = false;
#ifdef RENAME_EXCHANGE
  if (f.replaces &&
      renameat2(AT_FDCWD, f.temp.c_str(), AT_FDCWD, f.dest.c_str(), RENAME_EXCHANGE) == 0) {
    // The temporary's name now holds the old file.  Should that be no
    // regular file any more (replaced meanwhile by a directory), the two
    // swap back and the commit fails as a rename over it would.
    if (unlink(f.temp.c_str()) == 0) return true;
    int saved = errno;
    if (saved != EISDIR && saved != EPERM) {  // the new file is in place
      *oldLeft = true;
      return true;
    }
    renameat2(AT_FDCWD, f.temp.c_str(), AT_FDCWD, f.dest.c_str(), RENAME_EXCHANGE);
    errno = saved;
    return false;
  }
  // No swap on this file system or kernel, or the old file is gone: a rename.
#endif
  return std::rename(f.temp.c_str(), f.dest.c_str()) == 0;
}

}  // namespace

bool outfile_open(OutputFile &f, const std::string &target, unsigned flags) {
  if (f.isOpen()) outfile_abandon(f);
  f.target = target;
  f.temp.clear();
  f.direct = false;
  f.replaces = false;
  // A name that is no symbolic link is looked at once: what it is decides
  // both whether it is written in place and that it is the file replaced.
  struct stat st;
  const bool named = lstat(target.c_str(), &st) == 0;
  const bool link = named && S_ISLNK(st.st_mode);
  // A link is asked of the name itself, so the system follows links it
  // alone can (/dev/stdout on a pipe names no file).
  if (link ? isSpecial(target) : named && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    f.fd = fd;
    f.direct = true;
    if (!(flags & OUTFILE_NO_STREAM) && !(f.fp = fdopen(fd, "wb"))) {
      int saved = errno;
      outfile_abandon(f);
      errno = saved;
      return false;
    }
    return true;
  }
  std::string dest = link ? followLinks(target) : target;
  f.dest = dest;
  // The temporary's name is the destination's with a dot and six letters
  // and digits; O_EXCL never takes a name that exists.
  constexpr int kUnique = 6;
  std::string name = dest;
  name.append(1 + kUnique, '.');
  // The ending signals wait while the name is made and registered, so none
  // can leave an unregistered temporary behind.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGHUP);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGQUIT);
  sigprocmask(SIG_BLOCK, &block, &old);
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    osdep_uniqueChars(&name[name.size() - kUnique], kUnique);
    // Created with 0666 less the umask: the mode an ordinary new file gets.
    fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) break;
  }
  // Removed at exit, also after a fatal signal; once renamed the removal
  // finds nothing.
  if (fd >= 0) osdep_registerTemp(name.c_str());
  int openErr = errno;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd < 0) {
    errno = openErr;
    return false;
  }
  f.temp = std::move(name);
  f.fd = fd;
  // The regular file replaced, if any, whose mode OUTFILE_KEEP_MODE keeps:
  // a name that is no link was read above, a link's file is asked now.
  struct stat linked;
  const struct stat *at = link ? (stat(dest.c_str(), &linked) == 0 ? &linked : nullptr) : named ? &st : nullptr;
  f.replaces = at && S_ISREG(at->st_mode);
  const bool keep = (flags & OUTFILE_KEEP_MODE) && f.replaces;
  const mode_t mode = keep ? at->st_mode & 07777 : 0;
  if ((keep && fchmod(fd, mode) != 0) ||
      (!(flags & OUTFILE_NO_STREAM) && !(f.fp = fdopen(fd, "wb")))) {
    int saved = errno;
    outfile_abandon(f);
    errno = saved;
    return false;
  }
  return true;
}

bool outfile_close(OutputFile &f) {
  if (!f.isOpen()) return !f.temp.empty() || f.direct;
  bool ok;
  if (f.fp) {
    errno = 0;
    ok = std::fflush(f.fp) == 0 && !std::ferror(f.fp);
    int saved = errno;
    ok = std::fclose(f.fp) == 0 && ok;
    if (!ok && errno == 0) errno = saved ? saved : EIO;
  } else {
    ok = close(f.fd) == 0;
  }
  f.fp = nullptr;
  f.fd = -1;
  return ok;
}

bool outfile_commit(OutputFile &f) {
  if (f.direct) {
    // Written in place: complete once closed.
    bool ok = outfile_close(f);
    f.direct = false;
    return ok;
  }
  if (f.temp.empty()) {
    outfile_abandon(f);
    return false;
  }
  bool oldLeft = false;
  if (outfile_close(f) && putInPlace(f, &oldLeft)) {
    if (!oldLeft) osdep_releaseTemp(f.temp.c_str());
    f.temp.clear();
    return true;
  }
  int saved = errno;
  unlink(f.temp.c_str());
  f.temp.clear();
  errno = saved;
  return false;
}

void outfile_abandon(OutputFile &f) {
  closeRecord(f);
  f.direct = false;
  if (!f.temp.empty()) unlink(f.temp.c_str());
  f.temp.clear();
}

// An output file written beside its target and renamed over it when
// complete, so a failed or interrupted run never leaves a half-written file
// that looks finished.
//
// outfile_open creates a new temporary file in the target's directory (the
// same file system, so the final rename is atomic), with O_EXCL, and
// registers its name with the process environment's temporary-file registry
// (common/osdep.h): a fatal message or a fatal signal before the commit
// removes it.  The file gets the mode an ordinary new file would get
// (0666 & ~umask), or with OUTFILE_KEEP_MODE the mode of the file it
// replaces when there is one.
//
// A target that exists and is not a regular file (a device such as
// /dev/null, a FIFO, a socket) cannot be replaced: it is opened and
// written in place, and commit only closes it.  A symbolic link is kept:
// the file it points at is the one replaced.
//
// outfile_commit flushes and closes the file and puts it in the target's
// place: a regular file that was there when the output was opened swaps
// names with it in one step and is then removed (where the system cannot
// swap, the file is renamed over it); otherwise the file is renamed to the
// target.  Either way a reader finds the old file or the new one, never a
// part or nothing.  The swap leaves the new data to be written out by the
// system's own writer like that of any new file; a rename over a file makes
// some file systems start that write in the calling process, which costs a
// small job more than its own work.  outfile_abandon closes and removes it.  outfile_close completes
// the file without renaming it yet.  Both leave the record
// closed, and both are safe to call on a record that is not open.
#pragma once

#include <cstdio>
#include <string>

enum : unsigned {
  OUTFILE_KEEP_MODE = 1,  // a replaced target's mode is kept
  OUTFILE_NO_STREAM = 2,  // only the descriptor `fd` is opened, no FILE *
};

struct OutputFile {
  std::string target;  // the name the file gets when committed
  std::string temp;    // the temporary name while open
  std::string dest;    // the file renamed over: the target, links followed
  bool direct = false; // written in place (a target that is not a regular file)
  bool replaces = false; // `dest` was a regular file when opened: swapped at the commit
  FILE *fp = nullptr;  // the stream (not with OUTFILE_NO_STREAM)
  int fd = -1;         // the descriptor (owned by `fp` when there is one)

  bool isOpen() const { return fd >= 0; }
  // Open, or completed and waiting for outfile_commit.
  bool isPending() const { return isOpen() || direct || !temp.empty(); }
};

// Opens the temporary file for `target`; false (errno set, nothing left
// behind) when it cannot be made.  A record still open is abandoned first.
bool outfile_open(OutputFile &f, const std::string &target, unsigned flags = 0);

// Flushes and closes the file, keeping the temporary name for a later
// outfile_commit (so several outputs can all be completed before any is
// renamed).  False after a write error or a failed close (errno set); the
// temporary stays until committed or abandoned.
bool outfile_close(OutputFile &f);

// Flushes, closes (unless outfile_close did) and renames the file over its target.  False after a write
// error, a failed close or a failed rename (errno set); the temporary file is
// then removed and the old target, if any, is left as it was.
bool outfile_commit(OutputFile &f);

// Closes the file and removes the temporary name; the target is untouched.
void outfile_abandon(OutputFile &f);

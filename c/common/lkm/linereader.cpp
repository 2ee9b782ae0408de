// Whole-line reader.  The buffer starts at 150 bytes and doubles while no
// newline has been read, so a long line costs linear time.
#include "c/common/lkm/linereader.h"

#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "common/safealloc.h"

namespace {
constexpr size_t kFirstSize = 150;
}

char *read_whole_line_simple(FILE *fp, size_t *length) {
  if (length) *length = 0;
  if (fp == nullptr) return nullptr;
  size_t cap = kFirstSize;
  size_t len = 0;
  char *buf = static_cast<char *>(safe_calloc(static_cast<uint32_t>(cap)));
  for (;;) {
    int c = getc_unlocked(fp);  // every program is single-threaded
    if (c == EOF) {
      // End of file (or a read error) before the newline: the unfinished
      // line is not a line.
      free(buf);
      return nullptr;
    }
    if (len + 2 > cap) {
      if (cap > UINT32_MAX / 2) {
        free(buf);
        msg_fatal(296);  // a line longer than any buffer can hold
        msg_exit(1);
      }
      size_t ncap = cap * 2;
      char *grown = static_cast<char *>(safe_calloc(static_cast<uint32_t>(ncap)));
      memcpy(grown, buf, len);
      free(buf);
      buf = grown;
      cap = ncap;
    }
    buf[len++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[len] = '\0';
  if (length) *length = len;
  return buf;
}

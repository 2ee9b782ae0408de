// Whole-line reader and loop guard.  The line buffer starts at 150 bytes and
// doubles while no newline has been read, so a long line costs linear time.
#include "c/common/lkm/linereader.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"

namespace {

constexpr size_t kFirstSize = 150;

// Reads up to and including the next newline.  `keepPartial` decides what
// an end of file before the newline gives: the text read so far, or none.
char *readLine(FILE *fp, bool keepPartial, size_t *length, size_t *capacity) {
  if (length) *length = 0;
  if (capacity) *capacity = 0;
  if (fp == nullptr) return nullptr;
  size_t cap = kFirstSize;
  size_t len = 0;
  char *buf = static_cast<char *>(safe_calloc(static_cast<uint32_t>(cap)));
  for (;;) {
    int c = getc_unlocked(fp);  // every program is single-threaded
    if (c == EOF) {
      if (len == 0 || !keepPartial || ferror(fp)) {
        free(buf);
        return nullptr;
      }
      break;
    }
    if (len + 2 > cap) {
      if (cap > UINT32_MAX / 2) {
        free(buf);
        msg_fatal(296);  // a line longer than any buffer can hold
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
  if (capacity) *capacity = cap;
  return buf;
}

}  // namespace

char *read_whole_line(FILE *fp, size_t *length, size_t *capacity) { return readLine(fp, true, length, capacity); }
char *read_whole_line_length(FILE *fp, size_t *length) { return readLine(fp, true, length, nullptr); }
char *read_whole_line_simple(FILE *fp) { return readLine(fp, true, nullptr, nullptr); }
char *read_complete_line(FILE *fp, size_t *length) { return readLine(fp, false, length, nullptr); }

std::unique_ptr<char[]> read_rest(FILE *fp, size_t *size) {
  *size = 0;
  // A regular file is read in one piece of its remaining size (and one
  // more byte, which tells its end); anything else in growing pieces.
  size_t room = 4096;
  struct stat st;
  long at = ftell(fp);
  if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size > at)
    room = static_cast<size_t>(st.st_size - at) + 1;
  std::unique_ptr<char[]> text(new char[room]);
  size_t have = 0;
  for (;;) {
    size_t got = fread(text.get() + have, 1, room - have, fp);
    have += got;
    if (have < room) break;
    std::unique_ptr<char[]> grown(new char[room * 2]);
    memcpy(grown.get(), text.get(), have);
    text = std::move(grown);
    room *= 2;
  }
  *size = have;
  return text;
}

LoopGuard *loopguard_new(uint64_t limit) {
  LoopGuard *g = new LoopGuard;
  g->limit = limit;
  return g;
}

void loopguard_init(LoopGuard *guard) {
  if (guard == nullptr) {
    db_assert("loopguard != NULL", __FILE__, __LINE__);
    return;
  }
  guard->count = 0;
}

bool loopguard_tick(LoopGuard *guard) {
  if (guard == nullptr) return false;
  ++guard->count;
  return guard->count <= guard->limit;
}

bool loopguard_ok(const LoopGuard *guard) { return guard != nullptr && guard->count <= guard->limit; }

uint64_t loopguard_count(const LoopGuard *guard) {
  if (guard == nullptr) {
    db_assert("loopguard != NULL", __FILE__, __LINE__);
    return 0;
  }
  return guard->count;
}

void loopguard_free(LoopGuard *guard) { delete guard; }

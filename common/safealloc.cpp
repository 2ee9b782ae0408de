// Checked allocation.  Every block is zero-filled; on failure the program
// reports fatal message 296 and never returns to the caller.
#include "common/safealloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/alert.h"

namespace {

[[noreturn]] void out_of_memory() {
  msg_fatal(296);
  // Message 296 is fatal; if an exit hook returned anyway, stop here.
  msg_exit(1);
}

constexpr uint64_t kSmallBlock = 1024;

void *zalloc(uint64_t size) {
  // Sizes are 32-bit counts; a request that does not fit cannot be served.
  if (size > UINT32_MAX) out_of_memory();
  // A small block comes from malloc and is cleared here: malloc serves it
  // from the per-thread cache of freed blocks, which calloc always bypasses.
  // A large one stays with calloc, whose fresh pages need no clearing.
  if (size <= kSmallBlock) {
    void *p = malloc(size ? (size_t)size : 1);
    if (!p) out_of_memory();
    memset(p, 0, (size_t)size);
    return p;
  }
  void *p = calloc(1, (size_t)size);
  if (!p) out_of_memory();
  return p;
}

constexpr size_t kScratch = 4096;
const char kOverflowNote[] = "buffer overflow in vsnprintf";

}  // namespace

void *safe_calloc(uint32_t size) { return zalloc(size); }

char *safe_strcat(const char *a, const char *b) {
  size_t la = strlen(a), lb = strlen(b);
  // The sum is checked in 64 bits so that a wrap can never under-allocate.
  char *r = (char *)zalloc((uint64_t)la + lb + 1);
  memcpy(r, a, la);
  memcpy(r + la, b, lb);
  return r;
}

char *safe_strcatFree(char *a, const char *b) {
  char *r = safe_strcat(a, b);
  free(a);
  return r;
}

char *safe_sprintf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *r = safe_vsprintf(format, ap);
  va_end(ap);
  return r;
}

char *safe_vsprintf(const char *format, va_list ap) {
  char *scratch = (char *)zalloc(kScratch);
  int n = vsnprintf(scratch, kScratch, format, ap);
  if (n >= (int)kScratch) fputs(kOverflowNote, stderr);
  size_t len = strlen(scratch);
  char *r = (char *)zalloc(len + 1);
  memcpy(r, scratch, len);
  free(scratch);
  return r;
}

// Whole-line reader and loop guard: two small common modules.
//
// read_whole_line gives the next text line of a stream, of any length, in a
// buffer the caller owns; the assembler reads every source line with it, so
// the last line of a file that has no final newline is returned as it
// stands (the caller tells it by its last character).  The LKM map-file
// reader wants complete lines only and reads with read_complete_line, which
// drops such an unfinished last line.
//
// LoopGuard bounds repeated passes: a count and a limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

// The next line with its newline, in a new buffer that the caller frees with
// free(); none at the end of the file.  A last line without a newline is
// returned without one; only when nothing at all was read is the result
// none.  *length (when given) receives the line's length in bytes, which
// counts any NUL bytes the line holds; *capacity (when given) the buffer's
// size.
char *read_whole_line(FILE *fp, size_t *length, size_t *capacity);
char *read_whole_line_length(FILE *fp, size_t *length);
char *read_whole_line_simple(FILE *fp);

// As read_whole_line, but a last line without a newline is dropped (and so
// are the bytes of an unfinished line when the stream fails): the result is
// always a complete line or none.
char *read_complete_line(FILE *fp, size_t *length = nullptr);

// The rest of the stream, read whole, in a new buffer (not zeroed beyond
// the text); *size receives the text's length.  A read error ends the text
// where it happened.
std::unique_ptr<char[]> read_rest(FILE *fp, size_t *size);

struct LoopGuard {
  uint64_t count = 0;
  uint64_t limit = 0;
};

LoopGuard *loopguard_new(uint64_t limit);
// Count back to 0.
void loopguard_init(LoopGuard *guard);
// Adds one to the count; true while the count is still at most the limit.
bool loopguard_tick(LoopGuard *guard);
// Whether the count is at most the limit, without counting.
bool loopguard_ok(const LoopGuard *guard);
uint64_t loopguard_count(const LoopGuard *guard);
void loopguard_free(LoopGuard *guard);

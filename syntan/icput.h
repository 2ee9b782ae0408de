// Text output of the intermediate code without the printf machinery.
//
// The writer puts out many short words (record openings, numbers, names):
// each through fprintf or fputs costs a format walk or a length scan and a
// call into the stream's write operation.  These write the characters into
// the stream's buffer directly (the parser has one thread, so the stream
// need not be locked); the stream's own error state still records a failed
// write, which is looked at when the file is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace syn {

inline void ic_putc(char c, FILE *f) { putc_unlocked(c, f); }
inline void ic_puts(const char *s, FILE *f) {
  while (*s) putc_unlocked(*s++, f);
}
inline void ic_puts(const std::string &s, FILE *f) {
  for (char c : s) putc_unlocked(c, f);
}
// Decimal numbers, as printf's %llu and %lld write them.
void ic_putu(unsigned long long v, FILE *f);
void ic_putd(long long v, FILE *f);
// The subset of fprintf the intermediate code's formats use: %d %i %u %c
// %s %% with the length modifiers l and ll and a precision on %s (a
// null string is written as the library writes it).  A format
// with any other conversion, flag or width goes to fprintf whole, so the
// bytes are always fprintf's.
void ic_printf(FILE *f, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace syn

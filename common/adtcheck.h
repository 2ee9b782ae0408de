// Precondition checks of the containers, the free cache and the string cache.
// A failed check is a programming error in the caller: it prints the failed
// expression, the operation, the source file and line to standard error in
// the C library's assertion layout and aborts.  Unlike assert() it is never
// compiled out, so a release build stops at the same place a debug build does.
#pragma once

[[noreturn]] void adt_checkFailed(const char *expr, const char *operation,
                                  const char *file, int line);

// ADT_CHECK(condition, "expression text"): the text is what the report shows.
#define ADT_CHECK(cond, text)                                          \
  do {                                                                 \
    if (__builtin_expect(!(cond), 0))                                  \
      adt_checkFailed(text, __func__, __FILE__, __LINE__);             \
  } while (0)

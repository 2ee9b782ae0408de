// Checked allocation: these never return null.  When the system allocator
// fails the program reports fatal message 296 "out of memory" and ends
// through its exit hook.  Memory is zero-filled and released with free().
#pragma once

#include <cstdarg>
#include <cstdint>

void *safe_calloc(uint32_t size);
char *safe_strcat(const char *a, const char *b);
char *safe_strcatFree(char *a, const char *b);
// Only for the program's own formats (never a text from outside).
char *safe_sprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
char *safe_vsprintf(const char *format, va_list ap) __attribute__((format(printf, 1, 0)));

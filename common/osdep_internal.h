// Helpers shared by the modules of the operating-system layer; not for use
// outside osdep*.cpp, args.cpp, registry.cpp and kvinstdir.cpp.
#pragma once

#include <cstddef>

// Zero-filled heap blocks; the program ends with message 296 when the
// allocator fails.
void *osdep_zalloc(size_t size);
char *osdep_strdup(const char *s);
char *osdep_strndup(const char *s, size_t n);

// True once osdep_catchSignals has run.
bool osdep_signalsCaught();


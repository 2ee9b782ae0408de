// Whole-line reader: the next line of a text stream, of any length, in a
// buffer the caller owns.  The LKM map-file reader reads every line with it.
#pragma once

#include <cstdio>

// The next line with its newline, in a new buffer that the caller frees with
// free(); none at the end of the file.  A last line without a newline is
// dropped, as are the bytes of an unfinished line when the stream fails.
// *length (when given) receives the line's length, which counts any NUL
// bytes the line holds.
char *read_whole_line_simple(FILE *fp, size_t *length = nullptr);

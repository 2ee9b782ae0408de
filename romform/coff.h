// COFF executable output (-U): file header, optional header, the .text,
// .data and .bss section headers, the image as a binary image, and the
// symbol and string tables built from the SYM records.
#pragma once

#include <cstdint>

struct RunState;


// Writes the headers; returns the file offset of image address 0.
int64_t coff_prepare(RunState &run);
// Writes the symbol and string tables after the data.
void coff_finish(RunState &run);

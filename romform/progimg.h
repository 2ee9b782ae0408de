// Relocation tables and the loadable program images: DOS executable (-E),
// CP/M-86 command file (-8), program image with the 0x601A header and an
// optional symbol table (-P), and with the 32-byte header (-N).
#pragma once

#include <cstdint>

struct RunState;

struct ObjSymEntry;

// When "__Htext" is below "__H_TEXT" (signed), the text symbols take the
// values of the "_TEXT" ones.
void special_textFallback(RunState &run);

// Writes the collected relocations in the layout the options select.
void write_relocations(RunState &run);


// Headers; each returns the file offset of image address 0.
int64_t dos_prepare(RunState &run);
int64_t cpm_prepare(RunState &run);
int64_t progP_prepare(RunState &run);
int64_t progN_prepare(RunState &run);
// After the data: late relocation tables and the program symbol table.
void dos_finish(RunState &run);
void prog_finish(RunState &run);

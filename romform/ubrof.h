// UBROF output (-UB): the module header when the IDENT record is read, one
// symbol record per SYM entry, address and data records for the image, and
// the end record.  Every byte written also goes through the check register.
#pragma once

#include <cstddef>
#include <cstdint>

struct RunState;

struct ObjSymEntry;

void ubrof_header(RunState &run);
void ubrof_symbol(RunState &run, const ObjSymEntry &e);
void ubrof_data(RunState &run, uint32_t address, const uint8_t *data, size_t n);
void ubrof_end(RunState &run);
// One step of the check register (exposed for the tests of the layout).
uint16_t ubrof_checkByte(uint16_t reg, uint8_t byte);

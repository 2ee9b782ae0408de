// The output step: write_image patches relocation tables, checksums and
// segment descriptors into the image, then writes it as Intel HEX,
// Motorola S-records, TEKHEX, extended TEKHEX, UBROF or a binary image,
// with the headers of the structured executables around it.
#pragma once

#include <cstdint>
#include <string_view>

struct RunState;

// Largest binary image romform writes: the 24-bit address space of the
// devices (16 MB).  The DOS and CP/M-86 formats address 1 MB.
constexpr uint64_t BINARY_LIMIT = 0x1000000;
constexpr uint64_t REAL_MODE_LIMIT = 0x100000;

void write_image(RunState &run);

// Writes the image bytes of [address, address + length) at file position
// address + offset, page run by page run; gaps between runs get gap bytes.
void write_binary_range(RunState &run, uint64_t address, uint64_t length, int64_t offset);

// The -MA symbol line and the symbol-file line of one symbol.
void motorola_symbol(RunState &run, std::string_view name, uint32_t value);
void sym_line(RunState &run, std::string_view name, uint32_t value);

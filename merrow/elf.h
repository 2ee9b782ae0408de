// The ELF/DWARF format of merrow: the writer, the identification and the
// dump, and the OS/ABI table that names the device variants.
#pragma once

#include <cstdint>
#include <cstdio>

struct MerrowContext;
struct ElfRecord;

struct OsAbiRow {
  uint8_t value;
  const char *description;
};
constexpr uint32_t OSABI_ROWS = 23;
extern const OsAbiRow osabi_table[OSABI_ROWS];

// The OS/ABI value of the run: the first processor word found in a
// description decides; 0 when none is.
uint8_t elf_osabi(MerrowContext &cx);
// The ELF record that accepts the device (message 1302, fatal, when none).
const ElfRecord *elf_select_extension(MerrowContext &cx);

bool elf_identify(MerrowContext &cx, FILE *in);
bool elf_read(MerrowContext &cx, FILE *in, const char *name);
bool elf_write(MerrowContext &cx, FILE *out, const char *name);
bool elf_dump(MerrowContext &cx, FILE *in);

// The dump of the DWARF sections of an ELF file.
#pragma once

#include <cstdint>

#include "merrow/dwarf.h"

struct DwarfSectionName {
  const char *name;
  const char *description;
};
// The DWARF sections the dump knows, in slot order (.debug_str first).
constexpr uint32_t DWARF_SECTION_SLOTS = 11;
extern const DwarfSectionName dwarf_section_names[DWARF_SECTION_SLOTS];

// Prints the sections found (a slot with an empty name is absent; the
// bytes are loaded).
void dwarf_dump_sections(DwarfSectionRecord *slots, bool big_endian);

// Device queries of the assembler: the current device's architecture, page
// and bank geometry and memory regions; code-psect classification, the
// absolute data reservations (DABS, DLABS), the device lookup and the
// "--opt=" words.
#pragma once

#include <cstdint>

#include "asm/context.h"

// Every query needs a current device; without one it reports message 814
// once per source line and answers 0.
bool is_arch(AsmContext &ctx, uint32_t mask);
bool is_emidrange(AsmContext &ctx);
bool is_vyk12_family(AsmContext &ctx);
bool is_vyk14_family(AsmContext &ctx);
uint32_t chip_arch(AsmContext &ctx);
uint32_t page_mask(AsmContext &ctx);
uint32_t page_bits(AsmContext &ctx);
uint32_t word_mask(AsmContext &ctx);
uint32_t num_banks(AsmContext &ctx);
bool is_useridmem(AsmContext &ctx, uint64_t address);
bool is_cfgmem(AsmContext &ctx, uint64_t address);

// Bits of an address within a RAM bank.
uint32_t bank_offset_bits(AsmContext &ctx);
// Program memory the optimiser keeps back for the debugger and the
// smallest "--prog" range.
uint64_t qdx_rom_reserve(AsmContext &ctx);
// Makes the named device current without ending the run; 1 when found.
int select_chip(AsmContext &ctx, const char *name);
// The "--prog=" ranges into the class "program" of memory space 3.
void set_prog_ranges(AsmContext &ctx, const char *option);

bool is_text_psect(AsmContext &ctx, const Symbol *psect);
bool is_abs_psect(const Symbol *psect);
void add_dabs(AsmContext &ctx, uint32_t space, uint64_t address, uint64_t size, Symbol *sym);
void add_linear_dabs(AsmContext &ctx, uint32_t space, uint64_t address, uint64_t size, Symbol *sym);
// The named device from the chip-information file or the database (a
// fatal message when it is unknown), made current.
void lookup_chip(AsmContext &ctx, const char *name);
void parse_opt_level(AsmContext &ctx, const char *words);
// With "--lib", a path under the installation directory without that
// directory and the slashes after it; otherwise the path itself.
const char *strip_install_dir(AsmContext &ctx, const char *path);

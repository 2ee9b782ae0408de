// Device memory set-up and bank arithmetic.  The INI keys describe memory
// sparsely (the first bank or banks of a 12/14-bit device, the common and
// SFR areas of an 18-series device); chip_setupMemory completes a record to
// the full per-bank picture of its architecture, and the operations below
// answer the address questions of the code generators, assemblers and the
// driver: which bank, where common RAM ends, banked and linear views of the
// enhanced mid-range data memory, EEPROM, ID and configuration memory.
#pragma once

#include <cstdint>

#include "c/common/chipinfo.h"

struct Vector;

void chip_setupMemory(ChipInfo *ci);
// Appends to `ranges` (of MemRange) the per-bank pattern of the listed
// ranges for the banks up to max_banks that they do not describe.
void split_bank_ranges(Vector *ranges, uint32_t max_banks, uint32_t banksize);

// ---- 12/14-bit bank arithmetic --------------------------------------------------
uint32_t chip_bankOf(const ChipInfo *ci, uint32_t address);
uint32_t chip_bankAddr(const ChipInfo *ci, uint32_t bank);
uint32_t chip_bankBaseOf(const ChipInfo *ci, uint32_t address);
uint32_t chip_bankSelMask(const ChipInfo *ci);
uint32_t chip_commonTop(const ChipInfo *ci);
uint32_t chip_commonTopBank(const ChipInfo *ci);
uint32_t chip_bankStart(const ChipInfo *ci, uint32_t n);
uint32_t chip_commonEndBefore(const ChipInfo *ci, uint32_t n);
uint32_t chip_bankGPRStart(const ChipInfo *ci);
uint32_t chip_bankGPRSize(const ChipInfo *ci);
uint32_t chip_bankedToLinear(const ChipInfo *ci, uint32_t address);
uint32_t chip_linearToBanked(const ChipInfo *ci, uint32_t address);
// New vector of MemRange covering `length` bytes of banked GPR from the
// (banked or linear) address; it ends early at the last listed bank.
Vector *chip_splitLinear(const ChipInfo *ci, uint32_t address, int32_t length);

// ---- memory questions ------------------------------------------------------------
uint32_t chip_romTop(const ChipInfo *ci);
int chip_hasEEPROM(const ChipInfo *ci);
int chip_inEEPROM(const ChipInfo *ci, uint32_t address);
uint32_t chip_EEPROMSize(const ChipInfo *ci);
int chip_hasCommon(const ChipInfo *ci);
int chip_hasExtMem(const ChipInfo *ci);
int chip_hasIdLoc(const ChipInfo *ci);
int chip_inIdLoc(const ChipInfo *ci, uint32_t address);
int chip_hasConfigMem(const ChipInfo *ci);
int chip_inConfigMem(const ChipInfo *ci, uint32_t address);
int chip_inCommon(const ChipInfo *ci, uint32_t address);
int chip_inSfrCommon(const ChipInfo *ci, uint32_t address);
int chip_inAnyCommon(const ChipInfo *ci, uint32_t address);
uint32_t chip_commonBank(const ChipInfo *ci);
uint32_t chip_sfrCommonBank(const ChipInfo *ci);
int chip_inSfrCommonOffset(const ChipInfo *ci, uint32_t offset);

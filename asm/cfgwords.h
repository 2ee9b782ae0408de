// Configuration words: the CONFIG settings of a source, checked against
// the device's configuration data, become ORG and word-data nodes of the
// psects "config" and "idloc" after the parse, with comments for the
// listing that describe each word.
#pragma once

#include <cstdint>

#include "asm/context.h"

// CONFIG name = name and CONFIG name = number.
void cfg_prog_with_name(AsmContext &ctx, const char *what, const char *with);
void cfg_prog_with_value(AsmContext &ctx, const char *what, uint64_t number);
// Setting (0), register (1), option (2) or unknown (3).
int cfg_classify(AsmContext &ctx, const char *what);
// After the parse: the configuration-word psects.
void cfg_make_psects(AsmContext &ctx);
// Appends an ORG node and a word node to "config" or "idloc".
void add_config_word(AsmContext &ctx, uint64_t address, uint64_t value, bool masked);

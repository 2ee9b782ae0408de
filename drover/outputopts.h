// Pieces of the command lines of the output passes that depend on the
// user's options: the output-kind option of the hex converter, the fill and
// checksum options of the hex-file tool.  The pass builders of the link
// stage put them into their argument lists.
#pragma once

#include <cstdint>

struct ArgList;

// Extra output kinds of --output beyond those of options.h.
enum : uint64_t { OUT_TEK = 0x2, OUT_AAHEX = 0x4, OUT_UBR = 0x10 };

// The hex converter's kind option for one output kind and output file:
// "-ub", "-t", "-ma", "-m", "-b", else "-i" (Intel HEX, *intel set).
const char *hex_kind_option(uint64_t kind, const char *output, int *intel);
// Whether the kind takes "-16,1" (Intel HEX, aahex, Motorola, extended Intel).
int hex_kind_wants_16(uint64_t kind, const char *output);

// --fill for the hex-file tool (nothing for "off"): a value ending in
// "@unused", or without an address of its own, gets the program space's
// range; without program memory the option is fatal 941.
void hex_tool_fill_option(ArgList *args);
// --checksum for the hex-file tool, in the layout of the device's checksum
// kind (0: none) or of the trailing code.
void hex_tool_checksum_option(ArgList *args, uint32_t checksumKind);

// The device back end of the driver for the 12/14-bit devices: the fixed set
// of operations the spine calls at fixed moments (start-up defaults, --chip=,
// the range options, after all options).
//
// What is here so far: the option defaults and the program and data space
// of the selected device as plain address-range lists, enough for the range
// options and the checks before a build.  The linker classes made from them
// come with the link stage.
#pragma once

#include <cstdint>

struct OptionRecord;
struct RangeNode;

// Memory spaces by number.
enum : int {
  SPACE_CODE = 0,
  SPACE_DATA = 1,
  SPACE_STACK = 2,
  SPACE_EEDATA = 3,
  SPACE_CONFIG = 4,
  SPACE_IDLOC = 5,
  SPACE_COUNT = 6,
};

// Start-up, before any option is read.
void set_driver_defaults();
void create_eeprom_space();
// --chip= handled (opts.chip is the device record).
void setup_device_classes();
// Ranges that --rom= or --ram= add or remove, and reserved program words.
void add_user_range(OptionRecord *rec, uint64_t lo, uint64_t hi);
void exclude_user_range(int optionId, uint64_t lo, uint64_t hi);
void reserve_rom_range(uint64_t lo, uint64_t hi);
void codeoffset_option(OptionRecord *rec, uint64_t address);
// After all options.
void finish_device_setup();
void check_c99_support();

// The spaces: made at start-up (code, data, eedata) or later; -1 for an
// unknown tag.
int space_byTag(const char *tag);
const char *space_tag(int space);
// The space's address ranges (none when it has none).
const RangeNode *space_ranges(int space);
void space_clearRanges(int space);
// With `add` the ranges of `from` are added to `to`, else they replace them.
void space_takeRanges(int to, int from, int add);
// Frees the ranges of every space (a new --chip=).
void space_freeAll();

// The fill word of unused program memory: "0x0FFF" on baseline devices,
// "0x3FFF" on the others.
const char *default_fill_word();

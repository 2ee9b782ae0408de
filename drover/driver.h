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

struct ArgList;
struct Vector;

// ---- what the code generator's feature run reported -------------------------
struct FeatureState {
  int reentrant;       // the program uses reentrant functions
  int mintzl;          // minimal whole-program code generation
  int indirCalls;
  int duplicates;
  int interrupts;      // interrupt count
  uint32_t addrqual;   // the address-qualifier setting asked for, 0 none
  uint32_t longlong;   // long-long mode: 1 64-bit long long, | 2 long long used
  int eepromRead, eepromWrite;
  uint64_t printfMask;
};
extern FeatureState features;

// Reads the feature list of the first code-generator run into `features`
// and the predefined-macro list; false when the file cannot be read.
bool read_feature_list(const char *path);
// The reset-status, stack-call and EEPROM feature keys.
void note_feature(const char *key, const char *value);
// The formatted-print macros of the feature mask, as "-D" options added to
// the predefined-macro list.
void add_printf_feature_macros();
// The runtime support sources of a stage (0 before the feature run, 1
// after it), completed with the installation's sources directory.
Vector *runtime_support_sources(int stage);
const char *runtime_library_name(const char *base);
const char *link_library_name(const char *base);

// ---- predefined macros -------------------------------------------------------
// The driver's predefined-macro options (debugger and feature macros), which
// every preprocessing pass receives.
Vector *predefined_macros();
void add_predefined_macro(const char *option);
// The device macros of a preprocessing pass (macrox or the C99 front end).
void add_device_macros(ArgList *args, int pass);
// The reset-status address (0 until set).
uint64_t reset_status_address();

// ---- device options of the passes -------------------------------------------
void c99_device_args(ArgList *args);
void parser_device_args(ArgList *args);
void codegen_device_args(ArgList *args);
void assembler_device_args(ArgList *args, int plain, int listed);
void converter_device_args(ArgList *args, uint64_t kind);
void romform_fill_option(ArgList *args, uint64_t kind);
uint32_t retlw_code();

// ---- linker options of the device (both link steps) --------------------------
// "-A<class>=<ranges>" for every class of the space that has free ranges.
void space_class_options(int role, ArgList *args);
// The classes of the configuration, ID and EEPROM spaces, the -D delta
// options, the psect placements of the start-up code and "-k".
void linker_class_options(ArgList *args);
// The prelink only sets the first-link flag; the final link gets the chosen
// software-stack block and the placements of "_absaddr" functions.
void final_link_placements(ArgList *args);
// Calls `cb` for every unused range the LKM model holds, in its order.
void for_each_unused_range(void (*cb)(const char *cls, uint64_t lo, uint64_t hi, uint32_t delta));
// The software stack's block, chosen from the prelink's unused banked RAM.
void select_stack_range(ArgList *args);
// The fill and break options of fettle.
void fettle_fill_options(ArgList *args);

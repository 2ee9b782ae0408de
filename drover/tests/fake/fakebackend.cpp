// The fake device back end (see fakebackend.h).
#include "drover/tests/fake/fakebackend.h"

#include "c/common/jropt.h"
#include "drover/backend.h"

namespace fakebackend {
std::vector<Call> calls;
}  // namespace fakebackend

using fakebackend::calls;

FeatureState features;
int mc_memoryExcluded = 0;

// Start-up, the device and the ranges of the options.
void set_driver_defaults() { calls.push_back({"set_driver_defaults"}); }
void create_eeprom_space() {}
void setup_device_classes() { calls.push_back({"setup_device_classes"}); }
void add_user_range(OptionRecord *, uint64_t lo, uint64_t hi) { calls.push_back({"add_user_range", lo, hi}); }
void exclude_user_range(int, uint64_t lo, uint64_t hi) { calls.push_back({"exclude_user_range", lo, hi}); }
void reserve_rom_range(uint64_t, uint64_t) {}
void codeoffset_option(OptionRecord *, uint64_t address) { calls.push_back({"codeoffset_option", address}); }
void finish_device_setup() {}
void check_c99_support() {}
int space_byTag(const char *) { return -1; }
const char *space_tag(int) { return ""; }
const RangeNode *space_ranges(int) { return nullptr; }
void space_clearRanges(int space) { calls.push_back({"space_clearRanges", static_cast<uint64_t>(space)}); }
void space_takeRanges(int, int, int) {}
void space_freeAll() {}
const char *default_fill_word() { return "0x0"; }

// The feature list of the first code-generator run.
bool read_feature_list(const char *) { return true; }
void add_printf_feature_macros() {}

// Memory spaces and linker classes.
MemorySpace *driver_spaces() { return nullptr; }
MemorySpace *driver_space(int) { return nullptr; }
void drop_transient_classes() {}
void register_psects() {}
int reserve_absolute_psect(const char *, uint32_t, uint32_t) { return 0; }
void space_class_options(int, ArgList *) {}
void linker_class_options(ArgList *) {}
void final_link_placements(ArgList *) {}

// Configuration words and interrupt vectors.
const char *cfgdata_path(const char *) { return nullptr; }
const char *cfgmap_existing(const char *) { return nullptr; }
void config_select_device() {}
void apply_config_symbols() {}
void check_interrupt_options() {}
const char *ivtinit_option() { return "--ivtinit=none"; }
const char *undefints_option() { return "--undefints=none"; }
void ivt_psect_options(ArgList *) {}

// The device options of the passes and the runtime.
void add_device_macros(ArgList *, int) {}
Vector *predefined_macros() { return nullptr; }
void parser_device_args(ArgList *) {}
void c99_device_args(ArgList *) {}
void codegen_device_args(ArgList *) {}
void assembler_device_args(ArgList *, int, int) {}
void converter_device_args(ArgList *, uint64_t) {}
void romform_fill_option(ArgList *, uint64_t) {}
void fettle_fill_options(ArgList *) {}
const char *link_library_name(const char *base) { return base; }
const char *runtime_library_name(const char *base) { return base; }
Vector *runtime_support_sources(int) { return nullptr; }
uint64_t reset_status_address() { return 0; }
uint32_t retlw_code() { return 0; }
void write_startup_module(FILE *, int, const StartupLayout &) {}

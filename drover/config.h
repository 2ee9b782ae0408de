// Configuration words on the driver's side.  The configuration data of a
// device (its configuration registers, their settings and values) lives in
// the installation's "cfgdata" directory; the driver hands that file to the
// passes.  With --pragmaconfig=driver the code generator leaves one symbol
// per `#pragma config` item in the program; after the prelink the driver
// applies those symbols to the configuration data and writes the words into
// the runtime start-up module as data of the psects "config" and "idloc".
#pragma once

#include <cstdint>
#include <cstdio>

// --pragmaconfig values.
enum : uint64_t { PRAGMACONFIG_DRIVER = 1, PRAGMACONFIG_AS = 2 };

// The configuration data file and the configuration map file of a device
// (none: the selected device, by its alias or its name).  Both return none
// when configuration data is disabled; a file that does not exist ends the
// run with message 1364.
const char *cfgdata_path(const char *name);
const char *cfgmap_path(const char *name);
// Whether the device's configuration map file exists (none when disabled).
const char *cfgmap_existing(const char *name);

// The symbol-iterator filter of the configuration symbols: names beginning
// "__CFG_" or "__LITCFG_".
int config_symbol_filter(const char *name, uint32_t position);
// Programs the configuration data from the symbols of the symbol file read
// last (the prelink's).
void apply_config_symbols();
// The configuration words of the data, as start-up module text.
void write_config_words(FILE *file);
void write_config_word(FILE *file, uint64_t address, uint64_t value);

// At the start of a build: configuration data is disabled for a test device
// (MAKE "test", no alias); otherwise the device's data file is handed to
// the configuration data module.
void config_select_device();

// Configuration data: the configuration words of the device (registers
// outside the program whose bits select the oscillator, the watchdog, code
// protection and the like), read from the device's configuration data file
// ("<device>.cfgdata" in the "cfgdata" directory of the installation's data
// directory; the driver hands its path to every pass with --cfgdata=).
//
// One data set per program, read lazily at the first query from the file
// named by cfg_set_filename.  The programming side (setting words from
// `#pragma config` and the assemblers' configuration directives, refusing
// contradictory reprogramming, issuing the messages the data attaches to
// combinations of values) and the `#pragma config` argument parser are at
// the end of this header.
//
// File format, one record per line ('#' lines and empty lines are comments;
// numbers are hexadecimal except the message number):
//   CWORD:address:mask:default[:name,name...]       a configuration register
//   CSETTING:mask:name,name...:description         a bit field of the last CWORD
//   CVALUE:value:name,name...:description          a named value of the last CSETTING,
//                                                  in the register's bit positions
//   CMSG:setting=value[,setting=value...]:number   a message when all pairs hold
#pragma once

#include <cstdint>

struct HashTable;
struct Vector;
struct CfgSetting;

// How a setting was programmed (CfgSetting::cs_state).
enum : uint32_t { CFG_NAME = 0, CFG_LITERAL = 1, CFG_UNSET = 2 };
// Register states (CfgRegister::cr_state): programmed as a whole, not programmed.
enum : uint32_t { CFG_REG_THROUGH_SETTINGS = 0, CFG_REG_PROGRAMMED = 1, CFG_REG_UNSET = 2 };

struct CfgRegister {
  uint64_t cr_address;
  uint64_t cr_mask;      // bits that exist in the word
  uint64_t cr_default;   // the word when not programmed
  uint64_t cr_current;   // the word as programmed so far
  HashTable *cr_settingsTab;  // every name of every setting -> CfgSetting
  Vector *cr_settings;        // of CfgSetting, in file order; none without settings
  uint32_t cr_state;
  Vector *cr_names;           // of interned strings, possibly empty
  const char *cr_sourceName;  // the name the program used, or none
  uint64_t cr_used;           // set by the driver for a word the program programs
};

struct CfgValue {
  Vector *cv_names;
  const char *cv_sourceName;
  const char *cv_description;
  uint64_t cv_value;  // in the register's bit positions
  uint64_t cv_spare;
  CfgSetting *cv_setting;
};

struct CfgSetting {
  Vector *cs_names;
  const char *cs_sourceName;
  const char *cs_description;
  uint64_t cs_mask;          // the setting's bits within the register; never 0
  HashTable *cs_valuesTab;   // name -> CfgValue
  Vector *cs_values;         // of CfgValue, in file order; none without values
  uint32_t cs_spare;
  uint32_t cs_state;         // CFG_NAME, CFG_LITERAL or CFG_UNSET
  CfgRegister *cs_register;
  CfgValue *cs_currentValue;   // state CFG_NAME
  uint64_t cs_currentNumber;   // state CFG_LITERAL: in the setting's own units
};

struct CfgMessage {
  uint32_t cm_number;
  Vector *cm_settings;  // of CfgSetting
  Vector *cm_values;    // of CfgValue, the value expected for the setting at the same index
  uint8_t cm_issued;
};

// ---- the data set ------------------------------------------------------------
void cfg_set_filename(const char *name);
void cfg_disable();
int cfg_is_available();
void cfg_load();  // fatal 141 when the file cannot be opened
int cfg_is_ready();
uint32_t cfg_num_registers();
void cfg_rewind();
CfgRegister *cfg_next_register();
void cfg_sort_registers();
CfgRegister *cfg_find_register(const char *name);
CfgRegister *cfg_find_register_at(uint64_t address);
CfgSetting *cfg_find_setting(const char *name);
uint32_t cfg_num_settings(const CfgRegister *reg);
Vector *cfg_get_settings(const CfgRegister *reg);
CfgValue *cfg_find_value(const CfgSetting *setting, const char *name);
uint32_t cfg_num_values(const CfgSetting *setting);
// The first value whose value is `number` moved to the register's bits.
CfgValue *cfg_find_value_num(const CfgSetting *setting, uint64_t number);
uint64_t cfg_value_to_word(const CfgSetting *setting, uint64_t number);
uint64_t cfg_word_to_value(const CfgSetting *setting, uint64_t number);
uint64_t cfg_extract_value(const CfgSetting *setting, uint64_t number);
uint64_t cfg_get_setting_value(const CfgSetting *setting);
// An unsigned number in C syntax at the start of `text` (decimal, 0x
// hexadecimal, leading-0 octal; trailing characters allowed): 1 when a
// character was taken and the value fits 64 bits.
int cfg_parse_number(const char *text, uint64_t *result);
const char *cfg_get_register_name(const CfgRegister *reg);
const char *cfg_get_setting_name(const CfgSetting *setting);
const char *cfg_get_value_name(const CfgValue *value);
// The messages (CMSG records) of the data read, of CfgMessage.
Vector *cfg_messages();

// The reader itself, on an open file: what cfg_load does after opening.
#include <cstdio>
void cfg_read(FILE *file);

// ---- programming --------------------------------------------------------------
// The whole register from a number text; message 1363 when it is none.
int cfg_set_register(CfgRegister *reg, const char *text);
// 1 on success, 0 when reprogramming a word that has no settings was refused.
int cfg_set_register_value(CfgRegister *reg, uint64_t word);
// setting = value text (a value name or a number); the setting, or none
// after message 1363.
CfgSetting *cfg_set_setting(const char *name, const char *value);
int cfg_set_setting_literal(CfgSetting *setting, uint64_t number);
int cfg_set_value_name(CfgSetting *setting, const char *name);
// Programs the setting with a value (CFG_NAME, `what` a CfgValue) or a
// number in its units (CFG_LITERAL, `what` a uint64_t) and issues the
// configuration messages that now apply; 0 when it was programmed
// differently before (message 1389).
int do_cmsgs(CfgSetting *setting, uint32_t kind, const void *what);
void cfg_set_ignore_cmsgs(int flag);

// The argument of `#pragma config` as the program's pragma reader split it
// (non-empty tokens in source order); the callback gets each name = value.
typedef void (*CfgPragmaCallback)(const char *name, const char *value);
void cfg_parse_pragma(Vector *tokens, CfgPragmaCallback callback);

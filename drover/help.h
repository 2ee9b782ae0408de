// The action options that print information instead of building: --help
// (also reached through "--<option>=help"), made from the option table
// itself, and the device listings --chipinfo, --chipinfohtml, --chipinforaw
// and --chipinfodump, which walk every device of the device database.
#pragma once

struct ChipInfo;
struct OptionRecord;

// The --help handler: with an option text the help of that option, else
// the whole list.
void print_help(OptionRecord *rec, const char *optionText);
// The help of "--name=help" (the engine's hook).
void print_option_help(OptionRecord *table, const char *optionText);
// --chipinfo, --chipinfohtml, --chipinforaw, --chipinfodump by record id.
void list_devices(int optionId, const char *arg);
// Per-device callbacks of the device database walk.
int list_chip(void *context, ChipInfo *ci);
int list_chip_raw(void *context, ChipInfo *ci);
int dump_chip_name(void *context, ChipInfo *ci);
void write_chip_page(ChipInfo *ci);

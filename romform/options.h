// romform's command line: option letters, the number syntax shared with the
// linker, and the checksum specification list of -C.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunState;

// Reads a number at the cursor and advances it past the number (and its
// suffix): "0x" prefix or "H" suffix hexadecimal, "O"/"Q" octal, decimal
// otherwise or with a "D" suffix.  False when the number is bad.
bool parse_number(const char *&cursor, uint32_t &value);
// The whole text is one number.
bool parse_wholeNumber(const char *text, uint32_t &value);

// Parses the arguments (after the program name) into g; ends the run on a
// fatal option error.
// The command file the arguments were read from (for the trace).
void romform_setCommandFile(RunState &run, const char *name);
void romform_parseArgs(RunState &run, const std::vector<std::string> &args);
// The implied options and the combination checks, after the options are
// read and before any file is opened.
void romform_checkOptions(RunState &run);
// Parses a checksum specification list into g.checks (fatal 427 or 431).
void romform_parseChecksums(RunState &run, const std::string &text);

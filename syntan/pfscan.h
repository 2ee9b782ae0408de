// The formatted-print format scanner: walks a format string one conversion
// at a time, returning the type the matching argument must have (a basic
// type code, 128 + code for "pointer to", 33 for any pointer, 0 at the end
// of the format, 127 after an error that has been reported) and recording
// the features each conversion uses in a mask, so that the code generator
// can choose a formatted-print routine supporting no more than the program
// needs.
#pragma once

#include <cstdint>
#include <string>

namespace syn {

struct PfScan {
  std::string text;
  size_t pos = 0;
  int state = 0;
  bool active = false;
  uint64_t features = 0;
};

// Starts a scan of `format` and returns the first conversion's code.
int printf_scan_start(PfScan &p, const std::string &format);
// The next conversion's code; 127 when no scan is active.
int printf_scan_next(PfScan &p);

}  // namespace syn

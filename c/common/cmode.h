// Compatibility modes: which older compiler or tool dialect the sources
// follow.  The driver hands the mode to every pass as "--cmode=<keyword>";
// each pass sets it at start-up and asks is_cmode() where a dialect's
// spellings or conventions differ.  One mode is current at a time.
#pragma once

#include <cstdint>

struct CmodeInfo {
  const char *keyword;  // none in the end row
  const char *title;    // description of the dialect, for reports
  uint32_t bit;
};

enum : uint32_t {
  CMODE_JRN = 0x01,
  CMODE_ULM = 0x02,
  CMODE_ULME = 0x04,
  CMODE_VNASM = 0x08,
  CMODE_VNLINK = 0x10,
  CMODE_VNLIB = 0x20,
  CMODE_ZOT = 0x40,
  CMODE_IAR = 0x80,
};

// The table in row order, ended by a row without keyword and with bit 0.
extern const CmodeInfo cmode_table[];

// Clears the current mode and selects the row of `keyword` (exact, case
// sensitive); returns its bit.  An unknown keyword prints "Unknown cmode (%s)"
// on the message channel, leaves no mode current and returns 0.
uint32_t set_cmode(const char *keyword);
uint32_t get_cmode();
uint32_t is_cmode(uint32_t mask);
const char *get_cmode_title();  // none when no mode is set

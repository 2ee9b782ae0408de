// Compatibility modes (see cmode.h).
#include "c/common/cmode.h"

#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"

const CmodeInfo cmode_table[] = {
    {"jrn", "former KV8 compilers", CMODE_JRN},
    {"ulm", "older 18-series C compiler", CMODE_ULM},
    {"ulme", "older 18-series C compiler, extended mode", CMODE_ULME},
    {"vnasm", "maker's older assembler", CMODE_VNASM},
    {"vnlink", "maker's older linker", CMODE_VNLINK},
    {"vnlib", "maker's older librarian", CMODE_VNLIB},
    {"zot", "portable C language interface", CMODE_ZOT},
    {"iar", "IAR compiler dialect", CMODE_IAR},
    {nullptr, nullptr, 0},
};

namespace {
uint32_t current_mode;
}

uint32_t set_cmode(const char *keyword) {
  DB_CHECK(keyword != nullptr);
  current_mode = 0;
  if (keyword == nullptr) return 0;
  for (const CmodeInfo *row = cmode_table; row->keyword != nullptr; ++row) {
    if (std::strcmp(row->keyword, keyword) == 0) {
      current_mode = row->bit;
      return current_mode;
    }
  }
  msg_print("Unknown cmode (%s)", keyword);
  return 0;
}

uint32_t get_cmode() { return current_mode; }

uint32_t is_cmode(uint32_t mask) { return current_mode & mask; }

const char *get_cmode_title() {
  const CmodeInfo *row = cmode_table;
  while (row->keyword != nullptr && row->bit != current_mode) ++row;
  return row->title;
}

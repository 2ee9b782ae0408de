// The usage table of fettle: one row per option, printed by -HELP and quoted
// by every "bad assignment" message.
#pragma once

namespace fettle {

struct UsageEntry {
  const char *name, *syntax, *description, *example;
};

enum UsageRow {
  U_FILE, U_ADDRESSING, U_BREAK, U_CK, U_DELETE, U_FILL, U_FIND, U_FORMAT, U_HELP,
  U_LOGFILE, U_MASK, U_O, U_SERIAL, U_SIZE, U_STRING, U_STRPACK, U_REPLACE, U_W,
  U_FORCE, U_EDF, U_EMAX, U_MSGDISABLE, U_SLA, U_VER, U_COUNT
};

extern const UsageEntry kUsage[U_COUNT];

// Fatal message 941 with the row's name and syntax.
[[noreturn]] void bad_assignment(UsageRow row);

}  // namespace fettle

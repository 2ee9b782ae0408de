// Test scaffolding of the debug option family: puts the process-wide debug
// state back to a fresh one between tests, closing the trace file and
// releasing the tables an earlier test filled.
#pragma once

#include <cstdio>

#include "common/hash.h"
#include "common/kvdebug_state.h"
#include "common/tally_table.h"

namespace testmsg {

inline void freshKvdebugState() {
  if (gKvdebug.file) fclose(gKvdebug.file);
  hash_destroy(gKvdebug.debugSet);
  tally_destroy(gKvdebug.startCounter);
  gKvdebug = KvdebugState();
}

}  // namespace testmsg

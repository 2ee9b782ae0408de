// Module state of the debug option family, shared by kvdebug.cpp (options
// and tracing) and kvpackage.cpp (package, exit step, debugger launch).
// One instance per process; programs are single-threaded.
#pragma once

#include <cstdint>
#include <cstdio>

struct HashTable;
struct TallyTable;

enum DebuggerState : uint8_t { DEBUGGER_UNTESTED, DEBUGGER_PRESENT, DEBUGGER_MISSING };

struct KvdebugState {
  bool parsed = false;
  uint32_t flags = 0;        // OR of the flag bits of the items given
  uint32_t assertLevel = 0;  // 0 ignore, 1 fatal, 2 error, 3 warning
  FILE *file = nullptr;      // the trace file (gFile)
  const char *filePath = nullptr;  // its path (gFilePath), interned
  bool outGiven = false;
  bool headerWritten = false;
  uint32_t indentLevel = 0;
  uint32_t indentStep = 4;
  uint32_t indentColumns = 0;
  uint32_t width = 20;
  const char *alertSrc = nullptr;  // gAlertSrc
  uint32_t alertLine = 0;
  uint32_t runNumber = 1;
  const char *appName = nullptr;       // null reads as "kv8"
  const char *programLabel = nullptr;  // null reads as the message printer's name
  HashTable *debugSet = nullptr;
  TallyTable *startCounter = nullptr;
  const char *packagePath = nullptr;
  DebuggerState debugger = DEBUGGER_UNTESTED;
  const char *zipLibrary = nullptr;  // the archive library's shared object; null: the installed one
};

extern KvdebugState gKvdebug;

// The trace writer handed to container tracking: the hash-table clash lines
// become trace lines at the insertion's place while general tracing is on.
void kvdebug_containerTrace(const char *src, int line, const char *text);

// The --kvdebug= option family, understood by every program: a trace file of
// source-placed, call-depth-indented lines, the copy of every printed message
// into that trace, container tracking, the level of internal consistency
// checks (db_assert), the programs to run under a debugger, and the
// diagnostic package that collects every file of a run into one zip archive.
//
// A parent rebuilds the option for each child it starts (kvdebug_childOption)
// so that all programs of one build trace into one file and add to one
// package.  Problems of this machinery itself are plain lines beginning
// "KVDEBUG (warning): ", never numbered messages.
//
// Formats given to tracef, trace_enter, trace_exit and the print functions
// are the program's own; text from outside travels as an argument.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "common/alert.h"

struct Vector;

// Trace-flag bits.
enum : uint32_t {
  KVDEBUG_TRACE = 1,   // "default", "on": general tracing
  KVDEBUG_SDB = 2,     // "sdb": reading of symbolic-debug files
  KVDEBUG_DWARF = 4,   // "dwarf": the DWARF writer
  KVDEBUG_ALERTS = 8,  // "alerts": messages copied into the trace
  KVDEBUG_ADT = 16,    // "adt": container tracking
};

// Who rebuilds the option for a child.
enum DebugCaller : int { DBC_KV8 = 0, DBC_DRIVER = 1 };

// Assertion levels selected by "assert:".
enum : uint32_t { KVDEBUG_ASSERT_IGNORE = 0, KVDEBUG_ASSERT_FATAL = 1, KVDEBUG_ASSERT_ERROR = 2,
                  KVDEBUG_ASSERT_WARNING = 3 };

// ---- option handling -------------------------------------------------------
// Each program sets its label once at start ("driver", "code generator", ...):
// it names the default trace file and heads the trace.
void kvdebug_setProgramLabel(const char *label);
const char *kvdebug_programLabel();
void kvdebug_setAppName(const char *name);
const char *kvdebug_appName();

void kvdebug_parse(const char *text);
// "--kvdebug=..." for a child program, or null when there is nothing to pass.
const char *kvdebug_childOption(int caller, const char *callee);

uint32_t kvdebug_flags();
uint32_t kvdebug_assertLevel();
const char *kvdebug_traceFilePath();
const char *kvdebug_packagePath();
uint32_t kvdebug_runNumber();
// True while a trace file is open.
bool kvdebug_tracing();

void kvdebug_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
void db_assert(const char *expression, const char *file, int line);

// Set to 1 by the debugger's start-up commands when a program runs under it.
extern "C" int gInDebugger;

// A consistency check: reports through db_assert unless the level is ignore.
#define DB_CHECK(cond) DB_CHECK_TEXT(cond, #cond)
// The same with the reported text given (when the code's expression is
// spelled differently from the text the check reports).
#define DB_CHECK_TEXT(cond, text)                                             \
  do {                                                                        \
    if (kvdebug_assertLevel() != 0 && !(cond)) db_assert(text, __FILE__, __LINE__); \
  } while (0)

// ---- trace output -----------------------------------------------------------
void tracef(const char *src, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
void trace(const char *src, int line, const char *text);
void trace_enter(const char *src, int line, const char *func, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void trace_exit(const char *src, int line, const char *func, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void trace_hexdump(const char *name, const void *addr, uint32_t count, uint32_t perLine, int withChars,
                   const char *src, int line);
void trace_alert(const char *messageLine);

void kvdebug_printArgs(Vector *args);
void kvdebug_printArgv(int argc, char *const *argv);
void kvdebug_printLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
void kvdebug_vprintLine(const char *format, va_list ap) __attribute__((format(printf, 1, 0)));
void kvdebug_puts(const char *text);
void kvdebug_fprintf(FILE *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));
void kvdebug_vfprintf(FILE *stream, const char *format, va_list ap) __attribute__((format(printf, 2, 0)));

// Issues a numbered message through `issue` with the call's place recorded, so
// that the trace shows the message under that place.
typedef int (*KvdebugMsgFunc)(uint32_t number, const MsgArg *args, size_t nargs);
int kvdebug_alertArgs(KvdebugMsgFunc issue, const char *src, int line, uint32_t number,
                      const MsgArg *args, size_t nargs);
template <class... A>
int kvdebug_alert(KvdebugMsgFunc issue, const char *src, int line, uint32_t number, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  return kvdebug_alertArgs(issue, src, line, number, args, sizeof...(A));
}

uint32_t trace_indent();
uint32_t trace_outdent();
void trace_setIndentLevel(uint32_t n);
uint32_t trace_indentLevel();
void trace_setIndentStep(uint32_t n);
uint32_t trace_indentStep();
uint32_t trace_indentColumns();
uint32_t trace_width();
void trace_setWidth(uint32_t n);

// Trace sites: made only while general tracing is on (enter and exit lines
// while any trace bit is set).
#define TRACEF(...)                                                       \
  do {                                                                    \
    if (kvdebug_flags() & KVDEBUG_TRACE) tracef(__FILE__, __LINE__, __VA_ARGS__); \
  } while (0)
#define TRACE(text)                                                       \
  do {                                                                    \
    if (kvdebug_flags() & KVDEBUG_TRACE) trace(__FILE__, __LINE__, text); \
  } while (0)
#define TRACE_ENTER(func, ...)                                                        \
  do {                                                                                \
    if (kvdebug_flags()) trace_enter(__FILE__, __LINE__, func, __VA_ARGS__);          \
  } while (0)
#define TRACE_EXIT(func, ...)                                                         \
  do {                                                                                \
    if (kvdebug_flags()) trace_exit(__FILE__, __LINE__, func, __VA_ARGS__);           \
  } while (0)

// ---- diagnostic package and debugger launch (kvpackage.cpp) -------------------
void kvdebug_zipAdd(const char *file, const char *comment);
void kvdebug_zipAddFile(const char *file);
// The entry name a file is stored under in the package.
const char *kvdebug_zipEntryName(const char *file);
void kvdebug_finish();
// Runs `program` (argv holds its own name first, not null-terminated; it is
// changed) to completion, under the debugger when asked; its exit status.
int kvdebug_runDebugger(const char *program, Vector *argv, int force);
// The debugger program (a fixed path).
extern const char *const kvdebug_debuggerPath;

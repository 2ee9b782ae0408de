// The spine of drover: program entry and exit in their fixed order, the
// banner, the exit status and the driver-wide state that the other modules
// of the driver read (saved descriptors, message-format flag, failed passes,
// include slots, directories, stage times).
#pragma once

#include <cstdint>

struct Vector;

struct DriverState {
  int savedStdout, savedStderr;  // duplicates made before anything is redirected
  const char *progPath;
  long startSec, startUsec;
  const char *version;
  int msgFormatFlag;  // a JRN_*_FORMAT variable, -E, --errformat, --warnformat, --msgformat
  int failedPasses;
  Vector *fileArgs;  // collected file arguments, in order
  const char *includeSlots[5];
  const char *warnOption;  // "-W<level>" when --warn is not 0
  int gccStyle;
  int outputNamesSources;  // -O names the per-source outputs of -C
  int interrupted;
  int sigintIgnored;  // SIGINT was ignored when the driver started
};

extern DriverState drv;

// The program entry; never returns normally.
[[noreturn]] int drover_main(int argc, char **argv);
// The exit hook and SIGINT handler.
[[noreturn]] void cleanup(int status);
// 1 when a pass failed or an error was reported.
int build_failed();
void stage_time(const char *name);
// The banner, at most once per run.
void print_banner();
// The message printer's output goes to standard output (1) or standard error.
void spine_messagesToStdout(int flag);
// The message templates, handed to the printer again (after --errformat ...).
void spine_setFormats(const char *error, const char *warning, const char *message);
const char *spine_errorFormat();
const char *spine_warningFormat();
const char *spine_messageFormat();

// The optimisation bits of --opt as the build uses them (warning 1511 when
// the retired stable mode was asked for).
uint64_t normalise_opt(uint64_t bits);

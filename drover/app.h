// The pass table of the driver: the programs of a build, indexed by pass id.
// The id is stored in every argument list and selects the program that
// run_pass starts; --getoption and --setoption name a pass by a part of its
// program name.
#pragma once

enum PassId : int {
  PASS_WEAVER = 0,
  PASS_MACROX = 1,
  PASS_SYNTAN = 2,
  PASS_GENCODE = 3,
  PASS_MNEMO = 4,
  PASS_BINDER = 5,
  PASS_ROMFORM = 6,
  PASS_FETTLE = 7,
  PASS_MERROW = 8,
  PASS_SHELVER = 9,
  PASS_CROSSMARK = 10,  // named in the table, never started
  PASS_DUMP = 11,
  PASS_C99 = 12,        // the C99 front end (not delivered)
  PASS_COUNT = 13,
};

extern const char *const pass_programs[PASS_COUNT];
// The option-file slot of each pass: the file of --getoption or --setoption.
extern const char *pass_optionFile[PASS_COUNT];

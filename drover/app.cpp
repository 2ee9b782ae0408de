// The pass table (see app.h).
#include "drover/app.h"

const char *const pass_programs[PASS_COUNT] = {
    "weaver", "macrox", "syntan", "gencode", "mnemo", "binder", "romform",
    "fettle", "merrow", "shelver", "crossmark", "dump", "clang",
};

const char *pass_optionFile[PASS_COUNT] = {};

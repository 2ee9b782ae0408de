// The conversion proper: reads the absolute object from a stream and
// builds the output (and the symbol file) in memory.  main.cpp wires the
// command line and the files around it; the fuzz harness calls it on
// objects held in memory.
#pragma once

#include <cstdio>

struct RunState;

void romform_convert(RunState &run, FILE *in);

// The record loop: reads the absolute object into the image store and the
// run state (start address, relocations, symbols, segments).
#pragma once

#include <cstdio>

struct RunState;

void read_object(RunState &run, FILE *in);

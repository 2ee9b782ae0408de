// The record loop: reads the absolute object into the image store and the
// run state (start address, relocations, symbols, segments).
#pragma once

#include <cstdio>

void read_object(FILE *in);

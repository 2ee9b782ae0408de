// drover: the classic driver of the KV8 C compiler for the 12- and 14-bit
// devices.  Everything happens in drover_main (spine.cpp), in its fixed order.
#include "drover/spine.h"

int main(int argc, char **argv) { drover_main(argc, argv); }

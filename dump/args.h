// Where the dumper's arguments come from, and its version banner.
#pragma once

#include <string>
#include <vector>

// The arguments after the program name: the command line, or those read
// from a lone "@file" argument, or from standard input when there are none.
std::vector<std::string> dump_collectArgs(int argc, char **argv);
void dump_printVersion();

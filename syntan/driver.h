// The parser driver: the command line and its options, the files of a run,
// the top-level parse loop, and the assembly of the output from the front
// part, the code stream and the string records.
#pragma once

#include <string>
#include <vector>

namespace syn {

struct Syn;

// Applies the options; returns the positional arguments (input, output,
// string file).  An unknown option is error 168 and exit status 255.
void parse_options(Syn &s, const std::vector<std::string> &args);
// The top-level parse loop over the whole input, then the end of the file.
void parse_program(Syn &s);
// The two halves: the declarations of the file, and the end of the file
// (pending declarations, closing the file scope with its reports).
void parse_top_level(Syn &s);
void parse_end(Syn &s);
// Runs syntan on the arguments (after the command-file convention);
// returns the exit status.
int syntan_run(Syn &s, int argc, char **argv);
// Ends the run: closes and removes the temporary files, abandons an
// output that was not completed.
void syntan_cleanup(Syn &s, bool complete);

}  // namespace syn

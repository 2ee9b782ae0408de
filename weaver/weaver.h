// weaver: the interlister.  It adds the C source lines behind each line
// marker of an intermediate-code file as source-text records (rewriting the
// file in place, through a temporary file and a rename), or writes a
// numbered listing of a C source.  One `Weaver` context holds the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace weaver {

struct Weaver {
  std::string program = "weaver";
  std::string intermediate;  // .syntan or .bc
  std::string preprocessed;  // .i or .pre
  std::string csource;       // .c
  std::string listing;       // .lst
  std::string output;        // -o
  // Source-line table: file name -> line -> the texts read under that line.
  std::unordered_map<std::string, std::unordered_map<int64_t, std::vector<std::string>>> lines;
};

// Reads the arguments; returns -1 to go on, else the exit status after a
// command-line message.
int weaver_parseArgs(Weaver &w, const std::vector<std::string> &args);
// Fills the source-line table from preprocessed text.
void process_source_text(Weaver &w, FILE *fp, const std::string &name);
// Copies intermediate code from `in` to `out`, adding the source-text
// records after each line marker.
void interlist(Weaver &w, FILE *in, FILE *out);
// Writes the numbered listing of a C source.
void number_lines(FILE *in, FILE *out);
// The whole run after the arguments; returns the exit status.
int weaver_run(Weaver &w);

// One whole line of any length with its newline; false at the end.
bool read_line(FILE *fp, std::string &line);

}  // namespace weaver

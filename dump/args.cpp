// Argument collection and version banner of the dumper.
#include "dump/args.h"

#include <cstdio>

#include "common/alert.h"

namespace {
// Splits a command file into words: blanks, tabs and line ends separate,
// quotes group, a backslash escapes the next character.
std::vector<std::string> readWords(FILE *f) {
  std::vector<std::string> words;
  std::string w;
  bool in = false;
  int quote = 0, c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\\') {
      int d = std::fgetc(f);
      if (d == EOF) break;
      w.push_back(static_cast<char>(d));
      in = true;
    } else if (quote) {
      if (c == quote)
        quote = 0;
      else
        w.push_back(static_cast<char>(c));
    } else if (c == '"' || c == '\'') {
      quote = c;
      in = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (in) words.push_back(w);
      w.clear();
      in = false;
    } else {
      w.push_back(static_cast<char>(c));
      in = true;
    }
  }
  if (in) words.push_back(w);
  return words;
}
}  // namespace

std::vector<std::string> dump_collectArgs(int argc, char **argv) {
  if (argc <= 1) return readWords(stdin);
  if (argc == 2 && argv[1][0] == '@') {
    FILE *f = std::fopen(argv[1] + 1, "r");
    if (!f) msg(141, "command", argv[1] + 1);
    std::vector<std::string> w = readWords(f);
    std::fclose(f);
    return w;
  }
  return std::vector<std::string>(argv + 1, argv + argc);
}

void dump_printVersion() {
  std::printf("\nProduct:\tKV8\nComponent:\t%s\nVersion:\t2.31 \nBuild date:\tOct 12 2020\n"
              "Release:\t\nBuild number:\t20201012212115\n",
              msg_appName());
}

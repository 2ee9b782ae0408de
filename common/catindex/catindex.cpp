// Build-time tool: writes the index of the catalogue built into every
// program, so that a program whose installed catalogue is that same text
// finds a message by number without parsing the whole file.
//
//   catindex CATALOGUE OUTPUT.cpp
//
// The index is made only for a catalogue the run-time reader would take
// without a remark: every line shorter than the reader's line limit and
// ended by a newline, no NUL byte, every entry "number type text" with a
// known type and a text, the numbers strictly ascending (no repeats).  For
// any other catalogue the index is empty and the programs parse the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kLineMax = 254;          // characters before the newline
constexpr long kNumberLimit = 10001;

struct Row {
  long number;
  char kind;  // 'E', 'F', 'M' or 'W'
  long level;
  size_t offset;
  size_t length;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

bool digits(const std::string &s, size_t from, size_t to) {
  if (from >= to || to - from > 9) return false;
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The rows of a clean catalogue; false at the first line that is not.
bool scan(const std::string &file, std::vector<Row> &rows, long &highest) {
  if (file.find('\0') != std::string::npos) return false;
  size_t at = 0;
  long last = -1;
  while (at < file.size()) {
    size_t nl = file.find('\n', at);
    if (nl == std::string::npos || nl - at > kLineMax) return false;
    if (file[at] != '#') {
      size_t p = at;
      while (p < nl && !blank(file[p])) ++p;
      if (!digits(file, at, p)) return false;
      long number = std::strtol(file.c_str() + at, nullptr, 10);
      if (number >= kNumberLimit || number <= last) return false;
      while (p < nl && blank(file[p])) ++p;
      size_t type = p;
      while (p < nl && !blank(file[p])) ++p;
      if (p >= nl) return false;  // no text
      Row r{number, 0, 0, p + 1, nl - (p + 1)};
      if (r.length == 0) return false;
      if (p - type == 1 && (file[type] == 'E' || file[type] == 'F' || file[type] == 'M')) {
        r.kind = file[type];
      } else {
        size_t d = type + (file[type] == '-' ? 1 : 0);
        if (!digits(file, d, p)) return false;
        r.kind = 'W';
        r.level = std::strtol(file.c_str() + type, nullptr, 10);
      }
      rows.push_back(r);
      last = number;
    }
    at = nl + 1;
  }
  highest = last < 0 ? 0 : last;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: catindex CATALOGUE OUTPUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "catindex: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Row> rows;
  long highest = 0;
  if (!scan(file, rows, highest)) {
    rows.clear();
    highest = 0;
  }
  std::string tmp = std::string(argv[2]) + ".tmp";
  FILE *out = std::fopen(tmp.c_str(), "w");
  if (!out) {
    std::fprintf(stderr, "catindex: cannot write %s\n", tmp.c_str());
    return 1;
  }
  std::fprintf(out, "// Generated from %s; do not edit.\n#include \"common/alert.h\"\n\n", argv[1]);
  std::fprintf(out, "const BuiltinMessage kv8_builtin_index[] = {\n");
  for (const Row &r : rows) {
    const char *kind = r.kind == 'E'   ? "MSG_KIND_ERROR"
                       : r.kind == 'F' ? "MSG_KIND_FATAL"
                       : r.kind == 'M' ? "MSG_KIND_MESSAGE"
                                       : "MSG_KIND_WARNING";
    std::fprintf(out, "    {%ld, %s, %ld, %zu, %zu},\n", r.number, kind, r.level, r.offset, r.length);
  }
  if (rows.empty()) std::fprintf(out, "    {0, 0, 0, 0, 0},\n");
  std::fprintf(out, "};\nconst unsigned kv8_builtin_index_count = %zu;\n", rows.size());
  std::fprintf(out, "const unsigned kv8_builtin_index_highest = %ld;\n", highest);
  bool ok = std::fclose(out) == 0;
  if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "catindex: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

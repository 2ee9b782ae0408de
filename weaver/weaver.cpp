// The two jobs of weaver: interlisting intermediate code with the source
// lines of the preprocessed text, and numbered C listings.
#include "weaver/weaver.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/outfile.h"
#include "common/stringcache.h"

namespace weaver {

namespace {

// The length test comes first, so the pointer to the tail can't land before the start of a string
// shorter than the suffix.
bool endsWithNoCase(const std::string &s, const char *suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && cache_sameNoCase(s.c_str() + s.size() - n, suffix);
}

// Strips the whole run of trailing CR and LF characters, so CRLF text ends up without either.
// Blanks stay, and so does a last line that has no newline.
void chomp(std::string &s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
}

// A second file of one kind ends the run.
bool setOnce(std::string &slot, const std::string &arg, const char *kind) {
  // An empty slot means "not given yet", so naming the same file twice is refused as well.
  if (!slot.empty()) {
    msg_print("More than one %s file was provided; \"%s\", \"%s\"", kind, slot.c_str(), arg.c_str());
    return false;
  }
  slot = arg;
  return true;
}

// The decimal number at `p` (optionally signed); false when there is none.
bool readNumber(const char *p, int64_t &value) {
  char *end = nullptr;
  // strtoll sets errno on a range error but doesn't clear it on success, so an older ERANGE would
  // otherwise be taken for this call's result.
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  if (end == p) return false;
  // Numbers out of range are clamped to the nearest limit and still count as read, so a caller can
  // receive INT64_MAX and must not blindly add to it.
  value = errno == ERANGE ? (v < 0 ? INT64_MIN : INT64_MAX) : static_cast<int64_t>(v);
  return true;
}

}  // namespace

// Longer lines arrive in pieces of up to 4095 characters and are joined until a newline turns up;
// a 5000-character line takes two rounds. When the result is true, `line` is not empty, and
// callers rely on that when they use back().
bool read_line(FILE *fp, std::string &line) {
  line.clear();
  char buf[4096];
  while (std::fgets(buf, sizeof buf, fp)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') return true;
  }
  // A last line without a newline still counts as a line; the next call then returns false.
  return !line.empty();
}

int weaver_parseArgs(Weaver &w, const std::vector<std::string> &args) {
  if (args.empty()) {
    msg_print("%s: fatal error: no input files.", w.program.c_str());
    return 1;
  }
  for (const std::string &a : args) {
    if (a.size() >= 2 && a[0] == '-' && a[1] == 'o') {
      // The name must be attached to the option. A bare "-o" leaves the name empty, which
      // weaver_run treats as no -o at all, and a later -o replaces an earlier one.
      w.output = a.substr(2);
      continue;
    }
    // These are accepted and ignored, and must be tested before the general check for a leading
    // '-', which would reject them.
    if (a == "-v" || a.rfind("--", 0) == 0) continue;
    if (!a.empty() && a[0] == '-') {
      msg_print("invalid option");
      return 1;
    }
    if (endsWithNoCase(a, ".syntan") || endsWithNoCase(a, ".bc")) {
      if (!setOnce(w.intermediate, a, "syntan")) return 1;
    } else if (endsWithNoCase(a, ".i") || endsWithNoCase(a, ".pre")) {
      // The .c slot is already filled here, so setOnce prints both names and the run ends with 1.
      // The .c branch mirrors this, so the two kinds of source exclude each other in either order.
      if (!w.csource.empty()) return setOnce(w.csource, a, "source") ? -1 : 1;
      if (!setOnce(w.preprocessed, a, "source")) return 1;
    } else if (endsWithNoCase(a, ".c")) {
      if (!w.preprocessed.empty()) return setOnce(w.preprocessed, a, "source") ? -1 : 1;
      if (!setOnce(w.csource, a, "source")) return 1;
    } else if (endsWithNoCase(a, ".lst")) {
      if (!setOnce(w.listing, a, "lst")) return 1;
    }
  }
  if (w.preprocessed.empty() && w.csource.empty()) {
    msg_print("Missing source file");
    return 1;
  }
  // Either file is enough at this point; weaver_run checks that it suits the kind of source given.
  if (w.intermediate.empty() && w.listing.empty()) {
    msg_print("Missing syntan file or output lst file");
    return 1;
  }
  return -1;
}

// A marker gives the number of the line after it: after `# 10 "a.c"`, the next two lines are
// stored under a.c at 10 and 11. Text before the first marker goes under `name`, counting from 0.
// Lines that get the same file and number are kept together in reading order.
void process_source_text(Weaver &w, FILE *fp, const std::string &name) {
  TRACE_ENTER("process_source_file", "%s", name.c_str());
  std::string file = name;
  int64_t line = 0;
  std::string text;
  size_t count = 0;
  // The lines of the file named last (the table's entries never move).
  auto *fileLines = &w.lines[file];
  while (read_line(fp, text)) {
    // A line marker is "#", a blank and a number; "#pragma", "#asm" and
    // "#endasm" lines are text of the running line.
    if (text.size() >= 2 && text[0] == '#' && (text[1] == ' ' || text[1] == '\t')) {
      int64_t n;
      if (!readNumber(text.c_str() + 1, n)) {
        msg_print("error reading input source file");
        continue;
      }
      line = n;
      size_t q1 = text.find('"'), q2 = text.rfind('"');
      // With a single quote mark q1 equals q2, and with an empty name q2 is q1 + 1; in both cases
      // the marker changes the line number and the current file stays.
      if (q1 != std::string::npos && q2 > q1 + 1) {
        file = text.substr(q1 + 1, q2 - q1 - 1);
        fileLines = &w.lines[file];
      }
      TRACEF("marker %s: %" PRId64, file.c_str(), line);
      continue;
    }
    chomp(text);
    (*fileLines)[line].push_back(text);
    ++count;
    // A clamped marker number can already be INT64_MAX, where an increment would overflow; further
    // lines then gather under that number.
    if (line < INT64_MAX) ++line;
  }
  TRACE_EXIT("process_source_file", "%zu lines", count);
}

// The table must already be filled by process_source_text. With "int x;" stored for a.c at 12, the
// marker `"12 a.c` is followed by `[; ;a.c: 12: int x;`. A marker without a name refers to the
// file named last, so `"13` would still look in a.c.
void interlist(Weaver &w, FILE *in, FILE *out) {
  TRACE_ENTER("process_syntan_file", "%s", w.intermediate.c_str());
  std::string file;
  int64_t line = -1;
  std::string text, row;
  while (read_line(in, text)) {
    // The line is copied before it is examined, so the `continue` paths below skip the added
    // records but lose no input.
    std::fputs(text.c_str(), out);
    if (text.back() != '\n') std::fputc('\n', out);
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos || text[i] != '"') continue;
    while (i < text.size() && text[i] == '"') ++i;
    int64_t n;
    if (!readNumber(text.c_str() + i, n)) {
      msg_print("error processing input SYNTAN");
      continue;
    }
    line = n;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // readNumber yields just the value, so the loops above step over the number's text by hand;
    // what is left is the file name, possibly empty.
    std::string name = text.substr(i);
    chomp(name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (!name.empty()) file = name;
    TRACEF("marker %s: %" PRId64, file.c_str(), line);
    auto f = w.lines.find(file);
    if (f == w.lines.end()) continue;
    auto l = f->second.find(line);
    if (l == f->second.end()) continue;
    // "[; ;file: line: text", put together here rather than formatted.
    char num[24];
    // 24 bytes hold the longest value, INT64_MIN with 20 characters. to_chars writes no
    // terminating NUL, hence the explicit length.
    const size_t numLen = static_cast<size_t>(std::to_chars(num, num + sizeof num, line).ptr - num);
    for (const std::string &s : l->second) {
      row.assign("[; ;").append(file).append(": ").append(num, numLen).append(": ").append(s).push_back('\n');
      std::fputs(row.c_str(), out);
    }
  }
  TRACE_EXIT("process_syntan_file", "%s", "");
}

void number_lines(FILE *in, FILE *out) {
  std::string text;
  long n = 0;
  while (read_line(in, text)) {
    // The number is padded to six columns and grows wider beyond 999999; `text` normally brings
    // its own newline.
    std::fprintf(out, "%6ld: %s", ++n, text.c_str());
    if (text.back() != '\n') std::fputc('\n', out);
  }
}

int weaver_run(Weaver &w) {
  if (!w.csource.empty()) {
    const std::string &target = !w.output.empty() ? w.output : w.listing;
    if (target.empty()) {
      msg_print("Missing output lst file");
      return 1;
    }
    FILE *in = std::fopen(w.csource.c_str(), "r");
    if (!in) {
      msg_print("could not open source file \"%s\"", w.csource.c_str());
      return 1;
    }
    OutputFile out;
    if (!outfile_open(out, target)) {
      std::fclose(in);
      msg_print("could not open lst file \"%s\"", target.c_str());
      return 1;
    }
    number_lines(in, out.fp);
    std::fclose(in);
    if (!outfile_commit(out)) {
      msg_print("could not open lst file \"%s\"", target.c_str());
      return 1;
    }
    return 0;
  }
  // Reached when a preprocessed file came with a .lst but no intermediate file, which
  // weaver_parseArgs lets through.
  if (w.intermediate.empty()) {
    msg_print("Missing syntan file");
    return 1;
  }
  FILE *src = std::fopen(w.preprocessed.c_str(), "r");
  if (!src) {
    msg_print("could not open source file \"%s\"", w.preprocessed.c_str());
    return 1;
  }
  // The whole table is built before interlisting starts, because a marker may refer to any line of
  // the preprocessed text.
  process_source_text(w, src, w.preprocessed);
  std::fclose(src);
  FILE *in = std::fopen(w.intermediate.c_str(), "r");
  if (!in) {
    msg_print("could not open syntan file \"%s\"", w.intermediate.c_str());
    return 1;
  }
  // Written beside the target and renamed over it when complete, so the
  // intermediate file stays intact after a failure.
  const std::string target = !w.output.empty() && w.output != w.intermediate ? w.output : w.intermediate;
  OutputFile out;
  if (!outfile_open(out, target, OUTFILE_KEEP_MODE)) {
    std::fclose(in);
    msg_print("could not open output file \"%s\"", target.c_str());
    return 1;
  }
  interlist(w, in, out.fp);
  // read_line returns false for a read error as well as at the end, so the stream's error flag
  // tells them apart; it has to be read before fclose. Without this check a truncated copy would
  // replace the target.
  bool readError = std::ferror(in) != 0;
  std::fclose(in);
  if (readError) {
    outfile_abandon(out);
    msg_print("error processing input SYNTAN");
    return 1;
  }
  if (!outfile_commit(out)) {
    msg_print("could not write output file \"%s\"", target.c_str());
    return 1;
  }
  return 0;
}

}  // namespace weaver

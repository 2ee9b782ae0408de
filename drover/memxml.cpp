// The memory summary (see memxml.h): the map-file reader, the text reports,
// the hex usage and digests, the dispatcher of --summary and memory.xml.
#include "drover/memxml.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "c/common/classes.h"
#include "c/common/lists.h"
#include "common/alert.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "common/shahash.h"
#include "common/stringcache.h"
#include "common/uxml2.h"
#include "drover/backend.h"
#include "drover/options.h"
#include "drover/spine.h"
#include "drover/util.h"

namespace {

// The units of spaces and classes by unit number: name and divisor.
struct UnitRow {
  const char *name;
  // Raw amounts are divided by this before they are shown.
  uint64_t divisor;
};
// The unit number is the row index, so the order matters. A raw amount of 10 shows as 10 under row
// 3 and as 5 under row 4. A change here has to be made in kUsageUnits too.
constexpr UnitRow kUnits[] = {{"unit", 1}, {"bit", 8}, {"byte", 1}, {"word", 1}, {"byte", 2}};
constexpr uint32_t kUnitCount = sizeof kUnits / sizeof kUnits[0];
// The same table in the form class_psect_usage counts by.
const char *const kUsageUnits[][2] = {{"unit", "1"}, {"bit", "8"}, {"byte", "1"}, {"word", "1"},
                                      {"byte", "2"}, {nullptr, nullptr}};

// An unknown unit number falls back to row 0, whose divisor 1 leaves the amount unchanged.
const UnitRow &unitOf(uint32_t unit) { return kUnits[unit < kUnitCount ? unit : 0]; }
uint64_t inUnits(uint64_t amount, uint32_t unit) { return amount / unitOf(unit).divisor; }
// The unit name, with "s" unless the amount is 1.
std::string unitName(uint32_t unit, uint64_t amount) {
  std::string name = unitOf(unit).name;
  if (amount != 1) name += 's';
  return name;
}

// While this is set, vlogLine and print_hex_usage write nothing. print_memory_usage sets it to run
// its class loop silently when just the summary is wanted.
bool gSuppressed = false;
// Filled by print_memory_usage with raw amounts, before any division by the unit. The key is the
// address of the space, so an entry means something only while that space exists.
std::unordered_map<const MemorySpace *, uint64_t> gSpaceUsed;
uint64_t gProgramUsed = 0;

// The psect rows of the map with their columns.
const uint32_t kNameMax = 79;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The blank-separated words of a line, as views into it.
std::vector<std::string_view> tokens(std::string_view line) {
  // The words point into the caller's line. For a line from readLine they are good only until the
  // next read, so whatever must last longer has to be copied.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSeparator(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !isSeparator(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Reads one line without its line end; false at the end of the file.  The
// line is taken whole by getline into a buffer that keeps its room (a map
// file has some thousand lines; a character at a time cost a call each);
// `line` views it, ended by a NUL, until the next read.
bool readLine(FILE *f, std::string_view &line) {
  static char *buf = nullptr;
  static size_t cap = 0;
  line = {};
  ssize_t got = getline(&buf, &cap, f);
  // Covers both the end of the file and a read error; callers cannot tell them apart.
  if (got <= 0) return false;
  size_t len = static_cast<size_t>(got);
  if (buf[len - 1] == '\n') --len;
  if (len != 0 && buf[len - 1] == '\r') --len;
  // In bounds in each case: len is either the place of a removed line-end character or that of the
  // NUL which getline wrote itself, as on a last line without a line end.
  buf[len] = '\0';
  line = std::string_view(buf, len);
  return true;
}

bool isEmptyLine(std::string_view line) {
  for (char c : line)
    if (!isSeparator(c)) return false;
  return true;
}

// The line after leading blanks begins with `word`.
const char *afterBlanksPrefix(std::string_view line, const char *word) {
  const char *p = line.data();  // ended by a NUL
  while (isBlank(*p)) ++p;
  size_t n = std::strlen(word);
  // The comparison stops at the NUL, so a short line is no danger. What follows the word is not
  // checked: "CLASSES" also matches "CLASS", and a caller who cares must look at the returned
  // character.
  return std::strncmp(p, word, n) == 0 ? p + n : nullptr;
}

// An unsigned 32-bit number of the given base filling the whole token.
bool parseNumber(std::string_view text, int base, uint32_t &value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    if (d >= base) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Checked after each digit, so v is below 2^32 before the next multiplication and the 64-bit
    // product cannot overflow. "FFFFFFFF" in base 16 passes and "100000000" fails. The caller's
    // value is written only on success.
    if (v > UINT32_MAX) return false;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

// Field n of a row, counting from 1; none when absent.
const std::string_view *field(const std::vector<std::string_view> &row, uint32_t n) {
  // Position 0 is what columnOf returns for a missing column, so such a column reads as an absent
  // field. The result points into the row and must not outlive it.
  if (n == 0 || n > row.size()) return nullptr;
  return &row[n - 1];
}

struct Columns {
  uint32_t name = 0, link = 0, load = 0, length = 0, space = 0;
};

// The position of the token that begins with `word`, counting from 0; 0 when
// there is none.
uint32_t columnOf(const std::vector<std::string_view> &header, const char *word) {
  // Positions count from 0 here but from 1 in field(). That fits because the header line starts
  // with the word TOTAL, which the rows lack: "Name" at header position 1 is the first field of a
  // row.
  size_t n = std::strlen(word);
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i].compare(0, n, word) == 0) return static_cast<uint32_t>(i);
  return 0;
}

LinkerClass *otherClass(MemorySpace **spaces, const char *name) {
  // One "OTHER" space is shared by all classes the model does not know. It is looked up first, so
  // it is added once, however many such classes the map holds.
  MemorySpace *other = find_memory_space(*spaces, "OTHER");
  if (!other) {
    MemorySpace tmpl{};
    tmpl.ms_name = "OTHER";
    tmpl.ms_number = static_cast<uint32_t>(-1);
    tmpl.ms_title = "";
    other = add_memory_space(spaces, &tmpl);
  }
  LinkerClass *cls = find_class(other, name);
  if (!cls) {
    cls = add_class(other, name, UNIT_NONE, 0, 0, 0);
    add_class_range(cls, RANGE_CLASS, 0, 0, 0);
  }
  return cls;
}

// Taken and Skipped both let read_map_file go on with the next row. EndBlock makes it ignore the
// remaining rows of the class.
enum class RowResult { Taken, Skipped, EndBlock };

RowResult readRow(std::string_view line, const Columns &col, const char *className,
                  MemorySpace **spaces) {
  std::vector<std::string_view> row = tokens(line);
  // Prints the whole line first and then the message with the column's position. A bad space, name
  // or link address costs one row; a bad load address or length costs the rest of the class block.
  auto malformed = [&](uint32_t number, uint32_t position) {
    msg(162, std::string(line));
    msg(number, position);
  };
  uint32_t space, link, load, length;
  const std::string_view *f = field(row, col.space);
  if (!f || !parseNumber(*f, 10, space)) {
    malformed(1520, col.space);
    return RowResult::Skipped;
  }
  // Tested before the other fields, so nothing else in such a row is checked or reported.
  if (space == 6) return RowResult::Skipped;
  const std::string_view *name = field(row, col.name);
  if (!name) {
    malformed(1285, col.name);
    return RowResult::Skipped;
  }
  f = field(row, col.link);
  if (!f || !parseNumber(*f, 16, link)) {
    malformed(1286, col.link);
    return RowResult::Skipped;
  }
  f = field(row, col.load);
  if (!f || !parseNumber(*f, 16, load)) {
    malformed(1287, col.load);
    return RowResult::EndBlock;
  }
  f = field(row, col.length);
  if (!f || !parseNumber(*f, 16, length)) {
    malformed(1288, col.length);
    return RowResult::EndBlock;
  }
  // The name is a view into the line buffer, which the next read overwrites, so a cached copy goes
  // into the model, cut to 79 characters.
  const char *psect = cache_string(std::string(name->substr(0, kNameMax)).c_str());
  // The class is looked for in all spaces, so the rows of a known device class land in the
  // device's own model.
  LinkerClass *cls = find_class_any(*spaces, className);
  if (!cls) cls = otherClass(spaces, className);
  // The numbers of a row count in the unit that belongs to the psect's name, which may differ from
  // the unit of its class. Link address, load address and length are converted alike, so the
  // psects of one class can be compared and added.
  uint32_t from = psect_prefix_unit(cls, psect);
  uint32_t to = cls->lc_unit;
  auto conv = [&](uint32_t v) { return static_cast<uint32_t>(convert_units(v, from, to)); };
  add_psect(cls, psect, to, nullptr, conv(link), conv(load), conv(length));
  return RowResult::Taken;
}

// ---- text reports -------------------------------------------------------------------

void vlogLine(FILE *file, const char *format, va_list ap) {
  if (gSuppressed) return;
  char small[512];
  // The first formatting uses up its argument list, and a long text needs a second pass, so that
  // first pass works on a copy.
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  std::string text;
  if (n < 0) return;
  // The returned length leaves out the closing NUL: 511 characters still fit the small buffer, 512
  // do not. The larger buffer has one extra place for the NUL, which is cut off again afterwards.
  if (static_cast<size_t>(n) < sizeof small) {
    text = small;
  } else {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, ap);
    text.resize(static_cast<size_t>(n));
  }
  if (file) {
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
  } else {
    // The finished text goes in as an argument, so a percent sign inside it is not taken for a
    // format.
    msg_print("%s", text);
  }
}

uint32_t hexDigits(uint64_t v) {
  // Starts at 1 because 0 still takes one digit; 0x1F gives 2.
  uint32_t n = 1;
  while (v >>= 4) ++n;
  return n;
}
uint32_t decDigits(uint64_t v) {
  uint32_t n = 1;
  while (v /= 10) ++n;
  return n;
}
uint32_t clampTo(uint64_t v, uint32_t lo, uint32_t hi) {
  return v < lo ? lo : v > hi ? hi : static_cast<uint32_t>(v);
}

std::string rule(const uint32_t widths[4], char fill) {
  std::string out;
  // Widths 3, 2, 4 and 1 with '-' give "---|--|----|-", which lines up with the bars in the rows
  // of print_psect_map.
  for (int i = 0; i < 4; ++i) {
    if (i) out += '|';
    out.append(widths[i], fill);
  }
  return out;
}

RangeNode *unionOfClasses(const MemorySpace *space) {
  // Classes of a space overlap, as CODE and STRCODE do, so their sizes cannot simply be added;
  // merging counts each address once. The caller owns the list, and write_memory_xml hands it to
  // ranges_size_free.
  RangeNode *all = nullptr;
  for (const LinkerClass *c = space->ms_classes; c; c = c->lc_next)
    for (const RangeNode *r = c->lc_ranges[RANGE_CLASS]; r; r = r->next) add_discrete_range(&all, r->lo, r->hi, 1);
  return all;
}

// One report to its file, or on a failure to create it, the message and
// the report on screen.
template <class Writer> void reportToFile(const char *ext, uint32_t failMessage, Writer write) {
  const char *target = output_path(ext);
  // Written under a temporary name beside its place and renamed when
  // complete.
  OutputFile r;
  if (!outfile_open(r, target)) {
    msg(failMessage, target);
    write(static_cast<FILE *>(nullptr));
    return;
  }
  // The writer can run a second time below if the finished file cannot take its place, so it must
  // be able to start over. The hex usage writer rewinds its input for this reason.
  write(r.fp);
  // A file that cannot take its place (its name is a directory) is not
  // lost either: the report goes to the message output after the message.
  if (!outfile_commit(r)) {
    msg(failMessage, target);
    write(static_cast<FILE *>(nullptr));
  }
}

bool passFailed() { return drv.failedPasses != 0; }

}  // namespace

void log_line(FILE *file, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vlogLine(file, format, ap);
  va_end(ap);
}

// map      := ... header class-block* [ "SEGMENTS" ... ]
// header   := blanks "TOTAL" ... "Name" ...
// class-block := blanks "CLASS" name NL row* empty-line
void read_map_file(FILE *file, MemorySpace **spaces) {
  if (!file || !spaces) return;
  std::string_view line;
  bool found = false;
  while (readLine(file, line)) {
    if (afterBlanksPrefix(line, "TOTAL") && line.find("Name") != std::string_view::npos) {
      found = true;
      break;
    }
  }
  // Without a header line the column positions are unknown, so the model is left as it was, with
  // no message.
  if (!found) return;
  // The words view the line buffer, so the columns are worked out as plain numbers before the next
  // line is read.
  std::vector<std::string_view> header = tokens(line);
  Columns col;
  col.name = columnOf(header, "Name");
  col.link = columnOf(header, "Link");
  col.load = columnOf(header, "Load");
  col.length = columnOf(header, "Length");
  col.space = columnOf(header, "Space");

  // Two empty lines in a row end the class part. The empty line that closes a class block counts
  // as the first of them, which is why the flag is set again after each block.
  bool lastEmpty = false;
  while (readLine(file, line)) {
    if (line.compare(0, 8, "SEGMENTS") == 0) break;
    if (isEmptyLine(line)) {
      if (lastEmpty) break;
      lastEmpty = true;
      continue;
    }
    lastEmpty = false;
    const char *rest = afterBlanksPrefix(line, "CLASS");
    std::vector<std::string_view> words = rest ? tokens(rest) : std::vector<std::string_view>();
    // The word must be exactly CLASS and a name must follow it, so "CLASSES x" is refused here.
    // The line is reported and reading goes on with the next one.
    if (!rest || words.empty() || !(isBlank(*rest) || *rest == 0)) {
      msg(162, std::string(line));
      msg(1284);
      continue;
    }
    // Copied now, because reading the rows overwrites the line that holds the name.
    const char *className = cache_string(std::string(words[0]).c_str());
    bool skipRest = false;
    bool ended = false;
    while (readLine(file, line)) {
      if (isEmptyLine(line)) {
        ended = true;
        break;
      }
      // The lines are still read, as the empty line that ends the block has to be found before the
      // next class can begin.
      if (skipRest) continue;
      if (readRow(line, col, className, spaces) == RowResult::EndBlock) skipRest = true;
    }
    if (!ended) break;  // the end of the file
    lastEmpty = true;
  }
}

void print_psect_map(FILE *file, MemorySpace *spaces) {
  log_line(file, "\nPsect Usage Map:\n");
  // The table is made in two passes: this one measures the widest entries and the second prints
  // with those widths. Both pass over psects of size 0, so the widths fit what is shown.
  uint64_t nameW = 0, descW = 0, addrD = 0, sizeD = 0;
  for (MemorySpace *s = spaces; s; s = s->ms_next)
    for (LinkerClass *c = s->ms_classes; c; c = c->lc_next)
      for (ClassPsect *p = c->lc_psects; p; p = p->cp_next) {
        if (p->cp_size == 0) continue;
        nameW = std::max<uint64_t>(nameW, std::strlen(p->cp_name));
        if (p->cp_description) descW = std::max<uint64_t>(descW, std::strlen(p->cp_description));
        addrD = std::max<uint64_t>(addrD, hexDigits(static_cast<uint64_t>(p->cp_linkAddr) + p->cp_size - 1));
        sizeD = std::max<uint64_t>(sizeD, decDigits(p->cp_size));
      }
  // The limits keep the table usable. The same number is given as width and as precision in the
  // rows, so a psect name longer than 10 characters is cut and the columns stay in line.
  int pw = static_cast<int>(clampTo(nameW, 5, 10));
  int cw = static_cast<int>(clampTo(descW, 8, 34));
  int ad = static_cast<int>(clampTo(addrD, 4, 8));
  int sd = static_cast<int>(clampTo(sizeD, 1, 5));
  // Two addresses, an "h" after each, and " - " between them: with 4 digits that makes 13.
  int rw = 2 * ad + 5;
  log_line(file, " %-*.*s | %-*.*s | %-*.*s | Size", pw, pw, "Psect", cw, cw, "Contents", rw, rw, "Memory Range");
  const uint32_t widths[4] = {static_cast<uint32_t>(pw + 2), static_cast<uint32_t>(cw + 2),
                              static_cast<uint32_t>(2 * ad + 7), static_cast<uint32_t>(sd + 10)};
  const std::string dashes = rule(widths, '-');
  const std::string blanks = rule(widths, ' ');
  log_line(file, "%s", dashes.c_str());
  for (MemorySpace *s = spaces; s; s = s->ms_next) {
    if (!s->ms_classes) continue;
    bool spacePrinted = false;
    for (LinkerClass *c = s->ms_classes; c; c = c->lc_next) {
      // This reorders the psects in the model itself, not in a copy.
      sort_psects(c, SORT_LINK);
      bool classPrinted = false;
      for (ClassPsect *p = c->lc_psects; p; p = p->cp_next) {
        if (p->cp_size == 0) continue;
        // A blank rule separates two classes. It comes before the first printed psect of a later
        // class, so classes with nothing to show leave no gap.
        if (!classPrinted && spacePrinted) log_line(file, "%s", blanks.c_str());
        classPrinted = spacePrinted = true;
        // The size is not 0 here, so subtracting 1 gives the last address the psect occupies.
        uint32_t last = p->cp_linkAddr + p->cp_size - 1;
        log_line(file, " %-*.*s | %-*.*s | %*.*Xh - %*.*Xh | %*X %-7.7s", pw, pw, p->cp_name, cw, cw,
                 p->cp_description ? p->cp_description : "", ad, ad, p->cp_linkAddr, ad, ad, last, sd,
                 p->cp_size, unitName(p->cp_unit, p->cp_size).c_str());
      }
    }
    if (spacePrinted) log_line(file, "%s", dashes.c_str());
  }
  log_line(file, "%s", "");
}

void print_memory_usage(FILE *file, MemorySpace *spaces, int mode) {
  log_line(file, "%s", "");
  if (mode == 0) log_line(file, "Memory Class Usage:\n");
  bool wasSuppressed = gSuppressed;
  // Mode 1 needs the totals that the class loop works out but not its lines, so output is switched
  // off for the loop. The previous setting is put back before the summary is printed.
  if (mode == 1) gSuppressed = true;
  std::string summary;
  auto addSummary = [&summary](const char *format, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    summary += buf;
    // Every summary line ends its own line, so that one of an untitled
    // space does not run into the next.
    if (summary.back() != '\n') summary += '\n';
  };
  for (MemorySpace *s = spaces; s; s = s->ms_next) {
    const char *title = s->ms_title ? s->ms_title : "";
    if (std::strcmp(title, "OTHER") == 0 || s->ms_hidden) continue;
    bool titled = *title != 0;
    if (titled) log_line(file, "%s:", title);
    else log_line(file, "Extra space:");
    uint64_t usedTotal = 0;
    RangeNode *all = nullptr;
    for (LinkerClass *c = s->ms_classes; c; c = c->lc_next) {
      // Merged into one list so that addresses shared by several classes count once in the total.
      // This happens before the test for hidden classes, whose ranges and psects therefore still
      // count for the space.
      for (const RangeNode *r = c->lc_ranges[RANGE_CLASS]; r; r = r->next) add_discrete_range(&all, r->lo, r->hi, 1);
      uint64_t used = class_psect_usage(c, kUsageUnits);
      uint64_t size = class_size(c);
      usedTotal += used;
      if (size == 0 || c->lc_hidden) continue;
      // These rounded figures are for display; the percentage is taken from the raw amounts, so
      // the rounding does not reach it.
      uint64_t u = inUnits(used, c->lc_unit), z = inUnits(size, c->lc_unit);
      if (titled)
        log_line(file, "    %-20.20s used %5lXh (%6ld) of %5lXh %-7.7s (%5.1f%%)", c->lc_name,
                 static_cast<unsigned long>(u), static_cast<long>(u), static_cast<unsigned long>(z),
                 unitName(c->lc_unit, z).c_str(), percentage(used, size));
      else
        log_line(file, "    %-20.20s used %5lXh (%6ld)", c->lc_name, static_cast<unsigned long>(u),
                 static_cast<long>(u));
    }
    if (!s->ms_classes) log_line(file, "                         None available");
    log_line(file, "%s", "");
    // This also releases the merged list, which must not be used afterwards.
    uint64_t total = ranges_size_free(all);
    uint64_t u = inUnits(usedTotal, s->ms_unit), t = inUnits(total, s->ms_unit);
    if (total != 0) {
      if (titled)
        addSummary("    %-20.20s used %5lXh (%6ld) of %5lXh %-7.7s (%5.1f%%)\n", title,
                   static_cast<unsigned long>(u), static_cast<long>(u), static_cast<unsigned long>(t),
                   unitName(s->ms_unit, t).c_str(), percentage(usedTotal, total));
      else
        addSummary("    %-20.20s used %5lXh (%6ld)", "Extra sections", static_cast<unsigned long>(u),
                   static_cast<long>(u));
    } else {
      addSummary("    %-20.20s None available\n", title);
    }
    gSpaceUsed[s] = usedTotal;
    if (std::strcmp(title, "Program space") == 0) gProgramUsed = usedTotal;
  }
  gSuppressed = wasSuppressed;
  if (mode != 1) return;
  log_line(file, "Memory Summary:");
  // Printed line by line because log_line ends each line itself.
  size_t start = 0;
  while (start < summary.size()) {
    size_t end = summary.find('\n', start);
    if (end == std::string::npos) end = summary.size();
    log_line(file, "%s", summary.substr(start, end - start).c_str());
    start = end + 1;
  }
  log_line(file, "%s", "");
}

void print_class_usage(FILE *file, MemorySpace *spaces) { print_memory_usage(file, spaces, 0); }
void print_memory_summary(FILE *file, MemorySpace *spaces) { print_memory_usage(file, spaces, 1); }

void print_hex_usage(FILE *file, FILE *hxl) {
  // The copy below writes straight to the stream and so bypasses vlogLine, which is why the
  // suppression has to be tested here as well.
  if (!hxl || gSuppressed) return;
  std::string line;
  bool copying = false;
  FILE *out = file ? file : stdout;
  // The report goes to stdout, so what is waiting in stderr is sent out first to keep the two in
  // order.
  if (!file) std::fflush(stderr);
  int c;
  while (true) {
    line.clear();
    // Tells the end of the file from a line, so a last line without a line end is still copied.
    bool any = false;
    while ((c = std::fgetc(hxl)) != EOF) {
      any = true;
      line += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (!any) break;
    if (!copying) {
      // The text before the legend is dropped. From the legend line on, the file is copied
      // unchanged, that line included.
      if (line.compare(0, 8, " Legend:") != 0) continue;
      log_line(file, "HEX File Usage Map:\n");
      if (!file) std::fflush(stderr);
      copying = true;
    }
    std::fwrite(line.data(), 1, line.size(), out);
  }
  if (copying) std::fputc('\n', out);
  if (!file) std::fflush(stdout);
}

void print_hex_sha1(FILE *file, FILE *hex) {
  if (!hex) return;
  // The digest is read from the stream's current position and leaves it moved, so the caller
  // places the stream. The buffer is released here, and without a digest nothing is printed.
  if (uint8_t *d = sha1_fileDigest(hex)) {
    log_line(file, "HEX SHA1: %s", sha1_toHex(d));
    std::free(d);
  }
}

void print_hex_sha256(FILE *file, FILE *hex) {
  if (!hex) return;
  if (uint8_t *d = sha256_fileDigest(hex)) {
    log_line(file, "HEX SHA256: %s", sha256_toHex(d));
    std::free(d);
  }
}

void print_summaries(MemorySpace *spaces, int to_files) {
  uint64_t bits = opts.summary;
  bool failed = passFailed();
  if (bits & SUM_PSECT) print_psect_map(nullptr, spaces);
  // After a failed pass the hex image and the log may be stale or missing:
  // only the psect map is shown.
  if (!failed) {
    if (bits & SUM_CLASS) print_class_usage(nullptr, spaces);
    if (bits & SUM_MEM) print_memory_summary(nullptr, spaces);
    if (bits & SUM_HEX)
      if (FILE *f = std::fopen(output_path("hxl"), "r")) {
        print_hex_usage(nullptr, f);
        std::fclose(f);
      }
    if (bits & (SUM_SHA1 | SUM_SHA256))
      if (FILE *f = std::fopen(output_path("hex"), "rb")) {
        if (bits & SUM_SHA1) print_hex_sha1(nullptr, f);
        // The first digest has read the file to its end, and the second one must begin at the
        // start again.
        if ((bits & SUM_SHA1) && (bits & SUM_SHA256)) std::rewind(f);
        if (bits & SUM_SHA256) print_hex_sha256(nullptr, f);
        std::fclose(f);
      }
  }
  // After a failed pass no report files are written, whatever the options ask for.
  if (!to_files || failed) return;
  if (bits & SUM_PSECT) reportToFile("pum", 891, [&](FILE *f) { print_psect_map(f, spaces); });
  if (bits & SUM_CLASS) reportToFile("mcu", 891, [&](FILE *f) { print_class_usage(f, spaces); });
  if (bits & SUM_MEM) reportToFile("mum", 892, [&](FILE *f) { print_memory_summary(f, spaces); });
  if (bits & (SUM_XML | SUM_XMLFULL)) write_memory_xml(bits, spaces);
  if (bits & SUM_HEX)
    if (FILE *hxl = std::fopen(output_path("hxl"), "r")) {
      reportToFile("hum", 893, [&](FILE *f) {
        // reportToFile may call this a second time for the screen, and the first run has left the
        // input at its end.
        std::rewind(hxl);
        print_hex_usage(f, hxl);
      });
      std::fclose(hxl);
    }
}

void write_memory_xml(uint64_t flags, MemorySpace *spaces) {
  struct Entry {
    std::string name;
    uint64_t length = 0, used = 0;
    uint32_t unit = 0;
  };
  std::vector<Entry> entries;
  // The reference is good only until the next entry is added, since the vector may then move. The
  // loop below finishes with one entry before it asks for another. Spaces with the same name are
  // added into one entry.
  auto entryFor = [&entries](const std::string &name) -> Entry & {
    for (Entry &e : entries)
      if (e.name == name) return e;
    entries.push_back(Entry{name});
    return entries.back();
  };
  for (MemorySpace *s = spaces; s; s = s->ms_next) {
    if (s->ms_hidden) continue;
    const char *title = s->ms_title ? s->ms_title : "";
    Entry *e = nullptr;
    // SUM_XML takes precedence when both flags are set: then the program and data spaces are the
    // ones written, and spaces with other titles are left out.
    if (flags & SUM_XML) {
      if (std::strcmp(title, "Program space") == 0) e = &entryFor("program");
      else if (std::strcmp(title, "Data space") == 0) e = &entryFor("data");
    } else if (flags & SUM_XMLFULL) {
      e = &entryFor(*title ? title : "Extra space");
    }
    if (!e) continue;
    e->length += ranges_size_free(unionOfClasses(s));
    for (LinkerClass *c = s->ms_classes; c; c = c->lc_next) e->used += class_psect_usage(c, kUsageUnits);
    e->unit = s->ms_unit;
  }

  XmlNode *root = uxml_newNode("project");
  XmlNode *exe = uxml_newNode("executable");
  XmlAttribute *exeName = uxml_newAttribute("name");
  uxml_setAttributeValue(exeName, output_path("hex"));
  uxml_addAttribute(exe, exeName);
  uxml_addChild(root, exe);
  auto child = [](XmlNode *parent, const char *name, const std::string &text) {
    XmlNode *n = uxml_newNode(name);
    uxml_setText(n, text.c_str());
    uxml_addChild(parent, n);
  };
  for (const Entry &e : entries) {
    XmlNode *mem = uxml_newNode("memory");
    XmlAttribute *a = uxml_newAttribute("name");
    uxml_setAttributeValue(a, e.name.c_str());
    uxml_addAttribute(mem, a);
    uint64_t length = inUnits(e.length, e.unit), used = inUnits(e.used, e.unit);
    child(mem, "units", std::string(unitOf(e.unit).name) + "s");
    child(mem, "length", std::to_string(length));
    child(mem, "used", std::to_string(used));
    // More used than the ranges hold (psects placed outside them) shows as
    // nothing free rather than a wrapped-round count.
    child(mem, "free", std::to_string(length > used ? length - used : 0));
    uxml_addChild(exe, mem);
  }

  const char *target = "memory.xml";
  // An existing directory gets memory.xml inside it; anything else is taken as the path of the
  // file itself. Without the option the file goes to the current directory.
  if (opts.summaryDir && *opts.summaryDir)
    target = osdep_isDirectory(opts.summaryDir) ? cache_pathJoin(opts.summaryDir, "memory.xml") : opts.summaryDir;
  OutputFile r;
  if (!outfile_open(r, target)) {
    msg(892, target);
  } else {
    // A failed write leaves the stream's error set, so the commit fails too
    // and the temporary is removed.
    bool ok = uxml_write(root, r.fp);
    // The commit stands first in the test so that it runs even when the writing failed; with the
    // order reversed, a failed write would skip it and leave the temporary file behind.
    if (!outfile_commit(r) || !ok) msg(892, target);
  }
  uxml_destroyTree(root);
}

void memmap_summary(const char *path) {
  FILE *f = std::fopen(path, "r");
  if (!f) msg_fatal(141, "map", path);
  // The driver's model: the device's classes when a device is selected, so
  // the map's psects land in them; otherwise everything goes to "OTHER".
  MemorySpace *spaces = driver_spaces();
  read_map_file(f, &spaces);
  std::fclose(f);
  // The map rows carry no descriptions, so the names and texts of the known psects are added
  // before printing.
  if (opts.chip) register_psects();
  print_summaries(spaces, 0);
}

uint64_t space_used_total(const MemorySpace *space) {
  // The figure comes from the last print_memory_usage, so a summary has to be printed first; a
  // space it never counted gives 0.
  auto it = gSpaceUsed.find(space);
  return it == gSpaceUsed.end() ? 0 : it->second;
}

uint64_t program_used_size() { return gProgramUsed; }

// The LKM map file: the text form of the LKM model.  A header "%LKM", then
// eight sections in fixed order, each after a comment block that documents
// it.  The writer writes the model's tables in their order; the reader
// rebuilds the model through the adders, so every row passes the same
// checks as the linker's own additions, and reports each malformed row as
// message 1437 at the file's line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "c/common/lkm/fieldtext.h"
#include "c/common/lkm/linereader.h"
#include "c/common/lkm/lkm.h"
#include "c/common/lkm/lkm_private.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "common/skiplist.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

enum Section { S_PSECTS, S_UNUSED, S_LINETAB, S_SYMTAB, S_SPLITSTAB, S_DABS, S_SEGMENTS, S_NOTES };
static_assert(LKM_PSECTS == 1u << S_PSECTS && LKM_NOTES == 1u << S_NOTES && LKM_ALL_SECTIONS == (LKM_NOTES << 1) - 1,
              "a section's bit is 1 << its place in the file");
const char *const kSectionNames[] = {"PSECTS",    "UNUSED", "LINETAB",  "SYMTAB",
                                     "SPLITSTAB", "DABS",   "SEGMENTS", "NOTES"};
constexpr unsigned kNoteRowBytes = 16;

// The comment block of each section, ending with the section's header,
// as it is written.
constexpr char kPsectsBlock[] =
    "# %PSECTS Section\n"
    "# For each object file, details of its psects are enumerated here.\n"
    "# The begining of the section is indicated by %PSECTS.  The first\n"
    "# line indicates the name of the first object file, e.g.\n"
    "#    $foo.obj\n"
    "# Each line that follows describes a psect in that object file, until\n"
    "# the next object file.  The lines that describe a psect have the\n"
    "# format:\n"
    "#    <psect name> <class name> <space> <link address> <load addresses> <length> <delta>\n"
    "# All addresses and the length are given in unqualified hexadecimal\n"
    "# in delta units.  Any other numeric values are decimal.\n"
    "%PSECTS\n";
constexpr char kUnusedBlock[] =
    "# %UNUSED Section\n"
    "# This section enumerates the unused ranges of each CLASS. Each entry\n"
    "# is described on a single line as follows:\n"
    "#    <class name> <range> <delta>\n"
    "# Addresses given in the range are in hexadecimal and units of delta.\n"
    "%UNUSED\n";
constexpr char kLinetabBlock[] =
    "# %LINETAB Section\n"
    "# This section enumerates the file/line to address mappings.\n"
    "# The beginning of the section is indicated by %LINETAB.\n"
    "# The first line indicates the name of the first object file, e.g.\n"
    "#   $foo.obj\n"
    "# Each line that follows describes a single mapping until the next\n"
    "# object file.  Mappings have the following format:\n"
    "#    <address> <psect name> <class name> ><line number>:<file name>\n"
    "# The address is absolute and given given in unqualified hex \n"
    "# in delta units of the psect. All mappings within an object file\n"
    "# are in ascending order of addresses.\n"
    "# All other numeric values are in decimal.\n"
    "%LINETAB\n";
constexpr char kSymtabBlock[] =
    "# %SYMTAB Section\n"
    "# An enumeration of all symbols in the program.\n"
    "# The beginning of the section is indicated by %SYMTAB.\n"
    "# Each line describes a single symbol as follows:\n"
    "#    <label> <value> [-]<load-adj> <class> <space> <psect> <file-name>\n"
    "# The value and load-adj are both in unqualified hexadecimal.\n"
    "# All other numeric values are in decimal.  The load-adj is the\n"
    "# quantity one needs to add to the symbol value in order to obtain the load\n"
    "# address of the symbol.  This value may be signed. If the symbol\n"
    "# was defined in a psect then <psect> will be \"-\". File-name\n"
    "# is the name of the object file in which the symbol was defined.\n"
    "%SYMTAB\n";
constexpr char kSplitstabBlock[] =
    "# %SPLITSTAB Section\n"
    "# This section enumerates all the psect splits performed by the assembler.\n"
    "# The beginning of the section is indicated by %SPLITSTAB.\n"
    "# Each line is a record a particular split, where the parent psect is on\n"
    "# the left and the child on the right.  Note that a child psect is always\n"
    "# split form the top of the parent psect. All splits from a given parent\n"
    "# are listed in the order in which they occurred.\n"
    "%SPLITSTAB\n";
constexpr char kDabsBlock[] =
    "# %DABS Section\n"
    "# This section contains a table of all usuage of the assember\n"
    "# directive DABS in the program. Each line has the following format:\n"
    "#   <name> <space> <address> <size>\n"
    "# If the DABS was originally labelled then that shall be <name>,\n"
    "# otherwise name will be \"-\".  The <space> number is in decimal.\n"
    "# <address> and <size> are in byte units as unqaulified hexadecimal\n"
    "%DABS\n";
constexpr char kSegmentsBlock[] =
    "# %SEGMENTS Section\n"
    "# This sections enumerates the segments of the program.  Each segment\n"
    "# is described on a single line as follows:\n"
    "#    <name> <space> <link address> <file address> <size> <delta>\n"
    "# Addresses and size are in unqualified hexadecimal.  The link address\n"
    "# and size are in units of delta. The file address is in units of bytes.\n"
    "# All other numeric quantities are in decimal.\n"
    "%SEGMENTS\n";
constexpr char kNotesBlock[] =
    "# %NOTES Section\n"
    "# This section contains data of all the note-psects.  The beginning of the section\n"
    "# is indicated by %NOTES. The first line indicates the name and decimal\n"
    "# byte-length of the first note-psect, e.g.\n"
    "#   $codecov_info_hdr 16\n"
    "# Each line that follows contains the byte-data of the psect in hexadecimal as a\n"
    "# space-separated list. These lines are limited to 16 bytes of data.\n"
    "%NOTES\n";

// A block of text with its line count, counted when compiled.
struct TextBlock {
  std::string_view text;
  uint32_t lines;
};
constexpr TextBlock textBlock(std::string_view text) {
  uint32_t lines = 0;
  for (char c : text) lines += c == '\n';
  return {text, lines};
}
constexpr TextBlock kHeader = textBlock("%LKM\n");
constexpr TextBlock kPsects = textBlock(kPsectsBlock), kUnused = textBlock(kUnusedBlock),
                    kLinetab = textBlock(kLinetabBlock), kSymtab = textBlock(kSymtabBlock),
                    kSplitstab = textBlock(kSplitstabBlock), kDabs = textBlock(kDabsBlock),
                    kSegments = textBlock(kSegmentsBlock), kNotes = textBlock(kNotesBlock);

LkmState &S() { return lkm_state(); }

// The message printer's hook of the caller, kept while a file is open.
void (*g_keptHook)() = nullptr;

// Before every message: the position is the LKM file and the line just
// read (or being written).
void lkm_position_hook() {
  if (g_keptHook) g_keptHook();
  msg_setPosition(S().fileName, &S().line, nullptr, nullptr);
}

// Holds the stream and the message hook while a file is read or written,
// and gives both back in every outcome, also when a fatal message unwinds
// through the reader (as it does under a test or fuzz harness).
struct OpenFile {
  explicit OpenFile(FILE *fp, const char *path, uint32_t firstLine) {
    S().lkm_fp = fp;
    S().line = firstLine;
    S().fileName = cache_string(path ? path : "");
    g_keptHook = msg_getAlertHook();
    msg_setAlertHook(lkm_position_hook);
  }
  ~OpenFile() {
    S().lkm_fp = nullptr;
    msg_setAlertHook(g_keptHook);
    g_keptHook = nullptr;
    // Later messages of the program are not about the LKM file.
    msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
  }
  OpenFile(const OpenFile &) = delete;
  OpenFile &operator=(const OpenFile &) = delete;
};

// ---- writing ---------------------------------------------------------------------

// The map file's text goes through a buffer of its own, a row at a time,
// with the number fields written directly: the stream sees one fwrite per
// buffer filled.  The line count follows what is written, so that a message
// while writing names the line.
class MapWriter {
 public:
  explicit MapWriter(FILE *fp) : fp_(fp) {}
  ~MapWriter() { flush(); }
  MapWriter(const MapWriter &) = delete;
  MapWriter &operator=(const MapWriter &) = delete;

  // A section's comment block, or the header.
  void block(const TextBlock &b) {
    S().line += b.lines;
    put(b.text.data(), b.text.size());
  }
  // A text field without line ends; none is written as printf writes it.
  MapWriter &str(const char *s) {
    if (s == nullptr) s = "(null)";
    put(s, strlen(s));
    return *this;
  }
  MapWriter &ch(char c) {
    room(1);
    buf_[used_++] = c;
    return *this;
  }
  MapWriter &hex(uint64_t v) {
    room(kLkmFieldMax);
    used_ = static_cast<size_t>(lkm_putHex(buf_ + used_, v) - buf_);
    return *this;
  }
  MapWriter &dec(uint64_t v) {
    room(kLkmFieldMax);
    used_ = static_cast<size_t>(lkm_putDecimal(buf_ + used_, v) - buf_);
    return *this;
  }
  MapWriter &byte(uint8_t v) {
    room(2);
    used_ = static_cast<size_t>(lkm_putByte(buf_ + used_, v) - buf_);
    return *this;
  }
  void endLine() {
    ch('\n');
    S().line++;
  }
  void flush() {
    if (used_ != 0) fwrite(buf_, 1, used_, fp_);
    used_ = 0;
  }

 private:
  void room(size_t n) {
    if (sizeof buf_ - used_ < n) flush();
  }
  void put(const char *s, size_t len) {
    if (len > sizeof buf_ / 2) {
      flush();
      fwrite(s, 1, len, fp_);
      return;
    }
    room(len);
    memcpy(buf_ + used_, s, len);
    used_ += len;
  }

  FILE *fp_;
  size_t used_ = 0;
  char buf_[8192];
};

Vector *tableValues(SkipList *t) { return t ? skiplist_values(t) : vec_new(); }

template <class T, class F> void eachValue(SkipList *t, F f) {
  Vector *v = tableValues(t);
  for (uint32_t i = 0; i < vec_size(v); i++) f(static_cast<T *>(vec_elementAt(v, i)));
  vec_destroy(v);
}

template <class T, class F> void eachElement(Vector *v, F f) {
  for (uint32_t i = 0; v && i < vec_size(v); i++) f(static_cast<T *>(vec_elementAt(v, i)));
}

bool sectionReady() {
  bool ok = S().lkm_fp != nullptr && S().initialised;
  DB_CHECK_TEXT(ok, "lkm_fp != NULL && lkm_initialised");
  return ok;
}

void writeModel(MapWriter &w) {
  LkmState &st = S();
  DB_CHECK_TEXT(st.lkm_fp != nullptr, "lkm_fp != NULL");
  if (st.lkm_fp == nullptr) return;
  w.block(kHeader);

  if (sectionReady()) {
    w.block(kPsects);
    Vector *objs = skiplist_keys(st.psects);
    for (uint32_t i = 0; i < vec_size(objs); i++) {
      auto *obj = static_cast<const char *>(vec_elementAt(objs, i));
      w.ch('$').str(obj).endLine();
      eachValue<LkmPsect>(static_cast<SkipList *>(skiplist_lookup(st.psects, obj)), [&w](LkmPsect *p) {
        w.str(p->lkmps_name).ch(' ').str(p->lkmps_class).ch(' ').dec(p->lkmps_space).ch(' ');
        w.hex(p->lkmps_link).ch(' ').hex(p->lkmps_load).ch(' ').hex(p->lkmps_length).ch(' ');
        w.dec(p->lkmps_delta).endLine();
      });
    }
    vec_destroy(objs);
  }

  if (sectionReady()) {
    w.block(kUnused);
    eachValue<LkmUnused>(st.unused, [&w](LkmUnused *u) {
      eachElement<AddressRange>(u->lkmun_ranges, [&w, u](AddressRange *r) {
        w.str(u->lkmun_class).ch(' ').hex(r->lo).ch('-').hex(r->hi).ch(' ').dec(u->lkmun_delta).endLine();
      });
    });
  }

  if (sectionReady()) {
    w.block(kLinetab);
    eachValue<LkmLineList>(st.lines, [&w](LkmLineList *ll) {
      w.ch('$').str(ll->lkmll_obj).endLine();
      eachElement<LkmLine>(ll->lkmll_lines, [&w](LkmLine *l) {
        w.hex(l->lkmln_addr).ch(' ').str(l->lkmln_psect).ch(' ').str(l->lkmln_class).ch(' ');
        w.ch('>').dec(l->lkmln_line).ch(':').str(l->lkmln_file).endLine();
      });
    });
  }

  if (sectionReady()) {
    w.block(kSymtab);
    for (LkmSymbol *s : st.symbols.ordered()) {
      w.str(s->lkmsym_label).ch(' ').hex(s->lkmsym_value).ch(' ');
      uint64_t magnitude = static_cast<uint64_t>(s->lkmsym_adjust);
      if (s->lkmsym_adjust < 0) {
        w.ch('-');
        magnitude = 0 - magnitude;
      }
      w.hex(magnitude).ch(' ').str(s->lkmsym_class).ch(' ').dec(s->lkmsym_space).ch(' ');
      w.str(s->lkmsym_psect).ch(' ').str(s->lkmsym_obj).endLine();
    }
  }

  if (sectionReady()) {
    w.block(kSplitstab);
    eachElement<LkmSplit>(st.splits, [&w](LkmSplit *s) {
      w.str(s->lkmsp_parent).ch(' ').str(s->lkmsp_child).endLine();
    });
  }

  if (sectionReady()) {
    w.block(kDabs);
    auto row = [&w](LkmDabs *d) {
      w.str(d->lkmdabs_name).ch(' ').dec(d->lkmdabs_space).ch(' ').hex(d->lkmdabs_addr).ch(' ');
      w.hex(d->lkmdabs_size).endLine();
    };
    eachValue<LkmDabs>(st.dabs, row);
    eachElement<LkmDabs>(st.unnamedDabs, row);
  }

  if (sectionReady()) {
    w.block(kSegments);
    eachValue<LkmSegment>(st.segments, [&w](LkmSegment *s) {
      w.str(s->lkmseg_name).ch(' ').dec(s->lkmseg_space).ch(' ').hex(s->lkmseg_link).ch(' ');
      w.hex(s->lkmseg_file).ch(' ').hex(s->lkmseg_size).ch(' ').dec(s->lkmseg_delta).endLine();
    });
  }

  if (sectionReady()) {
    w.block(kNotes);
    eachValue<LkmNote>(st.notes, [&w](LkmNote *n) {
      w.ch('$').str(n->lkmnp_name).ch(' ').dec(n->lkmnp_length).endLine();
      // Rows of 16 bytes, each byte followed by a blank.
      for (uint32_t i = 0; i < n->lkmnp_length; i += kNoteRowBytes) {
        uint32_t count = n->lkmnp_length - i < kNoteRowBytes ? n->lkmnp_length - i : kNoteRowBytes;
        for (uint32_t k = 0; k < count; k++) w.byte(n->lkmnp_data[i + k]).ch(' ');
        w.endLine();
      }
    });
  }
}

// ---- reading ---------------------------------------------------------------------

// The current line (without its line end) and whether there is one.
std::string_view g_line;

// The whole file, from its start, into the state's text.
void readWhole(FILE *fp) {
  LkmState &st = S();
  st.textPos = 0;
  st.text = read_rest(fp, &st.textSize);
}

// Takes the next line that is neither a comment nor empty from the text
// read: its line end (a newline, and a carriage return before it) removed,
// its tokens split at blanks.  Counts every physical line.  A last line
// without its newline is no line.
bool lkm_next_line(FILE *) {
  LkmState &st = S();
  for (;;) {
    const char *start = st.text.get() + st.textPos;
    size_t left = st.textSize - st.textPos;
    const void *nl = left != 0 ? memchr(start, '\n', left) : nullptr;
    if (nl == nullptr) {
      st.lkm_currtoks.clear();
      g_line = {};
      return false;
    }
    size_t got = static_cast<size_t>(static_cast<const char *>(nl) - start) + 1;
    st.textPos += got;
    st.line++;
    const char *buf = start;
    if (buf[0] == '#') continue;  // a comment, whatever follows
    size_t len = got;
    if (const void *nul = memchr(buf, '\0', len))  // a NUL byte ends the line's text
      len = static_cast<size_t>(static_cast<const char *>(nul) - buf);
    if (len && buf[len - 1] == '\n') {
      len--;
      if (len && buf[len - 1] == '\r') len--;
    }
    if (len == 0 || buf[0] == '#') continue;
    g_line = std::string_view(buf, len);
    st.lkm_currtoks.clear();
    const char *p = buf, *end = buf + len;
    while (p < end) {
      while (p < end && *p == ' ') p++;
      if (p == end) break;
      const void *blank = memchr(p, ' ', static_cast<size_t>(end - p));
      const char *e = blank != nullptr ? static_cast<const char *>(blank) : end;
      st.lkm_currtoks.emplace_back(p, static_cast<size_t>(e - p));
      p = e;
    }
    return true;
  }
}

// Passes over the lines before the next one that begins with "%" (the
// next section's header, or whatever ends the rows), counting them, and
// takes that one as lkm_next_line does.  Only such a line ends a section's
// rows: the lines passed over need no look at their text.
bool lkm_next_header(FILE *fp) {
  LkmState &st = S();
  while (st.textPos < st.textSize && st.text[st.textPos] != '%') {
    const char *start = st.text.get() + st.textPos;
    const void *nl = memchr(start, '\n', st.textSize - st.textPos);
    if (nl == nullptr) break;  // an unfinished last line: the end, as lkm_next_line finds it
    st.textPos += static_cast<size_t>(static_cast<const char *>(nl) - start) + 1;
    st.line++;
  }
  return lkm_next_line(fp);
}

const char *internView(std::string_view v) {
  if (v.empty()) return cache_string("");
  return cache_view(v.data(), v.size());
}

// The text last interned for each field of a row: the class, psect and
// object fields mostly repeat from row to row, and a repeat is taken from
// here without hashing it again.
struct FieldMemo {
  const char *text[8] = {};
  size_t length[8] = {};
} g_memo;

const char *internField(unsigned index, std::string_view v) {
  if (index >= 8 || v.empty()) return internView(v);
  if (g_memo.text[index] != nullptr && g_memo.length[index] == v.size() &&
      memcmp(g_memo.text[index], v.data(), v.size()) == 0)
    return g_memo.text[index];
  const char *t = internView(v);
  g_memo.text[index] = t;
  g_memo.length[index] = v.size();
  return t;
}

// Field `index` of the current row; a missing one is reported and read as
// the empty text.
std::string_view field(unsigned index) {
  const auto &toks = S().lkm_currtoks;
  if (index >= toks.size()) {
    lkm_error("no token at index %u", index);
    return {};
  }
  if (toks[index].empty()) lkm_error("empty token at index %u", index);
  return toks[index];
}

// Set while lkm_load_sections reads: a field's text is then ended in place
// in the file's text (the blank or line end after it becomes a NUL) and
// that text is kept for the rest of the program, in place of interning
// every field.  No later field of a row starts at the byte overwritten.
bool g_fieldsInPlace = false;

const char *stringField(unsigned index) {
  std::string_view v = field(index);
  if (!g_fieldsInPlace || v.empty() || index >= 8) return internField(index, v);
  if (g_memo.text[index] != nullptr && g_memo.length[index] == v.size() &&
      memcmp(g_memo.text[index], v.data(), v.size()) == 0)
    return g_memo.text[index];
  char *text = const_cast<char *>(v.data());
  text[v.size()] = '\0';
  g_memo.text[index] = text;
  g_memo.length[index] = v.size();
  return text;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The number at the start of `text` in `base`; *rest receives what follows
// it.  A value too large for 64 bits stays at the largest one.
uint64_t parseNumber(std::string_view text, int base, std::string_view *rest) {
  uint64_t v = 0;
  size_t i = 0;
  bool saturated = false;
  for (; i < text.size(); i++) {
    int d = digitValue(text[i]);
    if (d >= base) break;
    if (!saturated && v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
      saturated = true;
    v = saturated ? UINT64_MAX : v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  *rest = text.substr(i);
  return v;
}

uint64_t numberField(unsigned index, int base) {
  std::string_view rest;
  uint64_t v = parseNumber(field(index), base, &rest);
  if (!rest.empty()) lkm_error("token %u is not unsigned long of base %d", index, base);
  return v;
}

// A field that goes into a 32-bit model field: reported and cut to its low
// 32 bits when wider.
uint32_t number32Field(unsigned index, int base) {
  uint64_t v = numberField(index, base);
  if (v > UINT32_MAX)
    lkm_error("value of token %u (base %d) is wider than unsigned int", index, base);
  return static_cast<uint32_t>(v);
}

// A hexadecimal field with an optional leading "-".
int64_t signedHexField(unsigned index) {
  std::string_view text = field(index);
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::string_view rest;
  uint64_t v = parseNumber(text, 16, &rest);
  if (!rest.empty()) lkm_error("token %u is not unsigned long of base %d", index, 16);
  return static_cast<int64_t>(negative ? 0 - v : v);
}

struct ReadState {
  const char *object = nullptr;  // current object file of PSECTS and LINETAB
  const char *note = nullptr;    // current note psect
  uint32_t noteLength = 0;       // its declared length
  uint64_t noteRead = 0;         // bytes read for it
};

bool isGroupLine() { return !g_line.empty() && g_line[0] == '$'; }

void readPsectRow(ReadState &rs) {
  if (isGroupLine()) {
    std::string_view rest = g_line.substr(1);
    if (rest.empty()) lkm_error("Nameless object file");
    rs.object = internView(rest);
    return;
  }
  if (rs.object == nullptr) {
    // Nothing to add it to: the row is dropped after its message.
    lkm_error("psect defined outside of an object file");
    return;
  }
  const char *name = stringField(0);
  const char *cls = stringField(1);
  uint32_t space = number32Field(2, 10);
  uint64_t link = numberField(3, 16);
  uint64_t load = numberField(4, 16);
  uint64_t length = numberField(5, 16);
  uint32_t delta = number32Field(6, 10);
  if (lkm_addPsectInterned(rs.object, name, cls, space, link, load, length, delta) == nullptr)
    lkm_error("duplicate psect entry");
}

void readUnusedRow() {
  const char *cls = stringField(0);
  std::string_view range = field(1);
  uint64_t lo = 0, hi = 0;
  size_t dash = range.find('-');
  if (dash == std::string_view::npos || dash == 0) {
    lkm_error("token %u is not a valid range token", 1u);
  } else {
    std::string_view rest;
    lo = parseNumber(range.substr(0, dash), 16, &rest);
    if (!rest.empty()) lkm_error("low address of token %u is not an unsigned long of base %d", 1u, 16);
    hi = parseNumber(range.substr(dash + 1), 16, &rest);
    if (!rest.empty()) lkm_error("high address of token %u is not an unsigned long of base %d", 1u, 16);
  }
  uint32_t delta = number32Field(2, 10);
  lkm_addUnusedInterned(cls, delta, lo, hi);
}

void readLineRow(ReadState &rs) {
  if (isGroupLine()) {
    rs.object = internView(g_line.substr(1));
    return;
  }
  uint64_t addr = numberField(0, 16);
  const char *psect = stringField(1);
  const char *cls = stringField(2);
  size_t gt = g_line.find('>');
  if (gt == std::string_view::npos || gt + 1 >= g_line.size()) {
    lkm_error("missing line:file token");
    return;
  }
  std::string_view lineFile = g_line.substr(gt + 1);
  size_t colon = lineFile.find(':');
  const char *file = "";
  uint64_t line = 0;
  if (colon == std::string_view::npos || colon + 1 >= lineFile.size()) {
    lkm_error("Invalid line:file token");
  } else {
    file = internView(lineFile.substr(colon + 1));
    std::string_view number = lineFile.substr(0, colon), rest;
    line = parseNumber(number, 10, &rest);
    if (!rest.empty())
      lkm_error("line number (%s) is not an unsigned long of base 10", std::string(number).c_str());
  }
  lkm_addLineInterned(rs.object, file, line, addr, psect, cls);
}

void readSymbolRow() {
  const char *label = stringField(0);
  uint64_t value = numberField(1, 16);
  int64_t adjust = signedHexField(2);
  const char *cls = stringField(3);
  uint32_t space = number32Field(4, 10);
  const char *psect = stringField(5);
  const char *obj = stringField(6);
  lkm_addSymbolInterned(label, value, adjust, cls, space, psect, obj);
}

void readSplitRow() {
  const char *parent = stringField(0);
  const char *child = stringField(1);
  lkm_addSplitInterned(parent, child);
}

void readDabsRow() {
  const char *name = stringField(0);
  uint32_t space = number32Field(1, 10);
  uint64_t addr = numberField(2, 16);
  uint32_t size = static_cast<uint32_t>(numberField(3, 16));
  lkm_addDabsInterned(name, space, addr, size);
}

void readSegmentRow() {
  const char *name = stringField(0);
  uint32_t space = number32Field(1, 10);
  uint64_t link = numberField(2, 16);
  uint64_t file = numberField(3, 16);
  uint32_t size = static_cast<uint32_t>(numberField(4, 16));
  uint32_t delta = number32Field(5, 10);
  lkm_addSegmentInterned(name, space, link, file, size, delta);
}

void checkNoteLength(const ReadState &rs) {
  if (rs.note != nullptr && rs.noteRead != rs.noteLength)
    lkm_error("note-psect \"%s\" has length %u, but read only %llu bytes", rs.note, rs.noteLength,
              static_cast<unsigned long long>(rs.noteRead));
}

void readNoteRow(ReadState &rs) {
  const auto &toks = S().lkm_currtoks;
  TRACEF("%s", std::string(g_line).c_str());
  if (isGroupLine()) {
    checkNoteLength(rs);
    std::string_view name = field(0).substr(1);
    if (name.empty()) lkm_error("missing note-psect name");
    rs.note = name.empty() ? nullptr : internView(name);
    rs.noteLength = number32Field(1, 10);
    if (rs.noteLength == 0) lkm_error("note-psect cannot have zero length");
    rs.noteRead = 0;
    TRACEF("note \"%s\", declared length %u", rs.note ? rs.note : "", rs.noteLength);
    return;
  }
  if (rs.note == nullptr) {
    // No note to add the bytes to: the row is dropped after its message.
    lkm_error("missing note-psect name and length");
    return;
  }
  size_t count = toks.size();
  if (count == 0 || count > kNoteRowBytes) {
    lkm_error("line must contain (0,%u] bytes of data", kNoteRowBytes);
    // At most 16 bytes make a row: the first 16 are kept.
    if (count > kNoteRowBytes) count = kNoteRowBytes;
  }
  uint8_t bytes[kNoteRowBytes];
  for (unsigned i = 0; i < count; i++) {
    uint64_t v = numberField(i, 16);
    if (v > 0xFF) lkm_error("value of token %u (base %d) is wider than unsigned char", i, 16);
    bytes[i] = static_cast<uint8_t>(v);
  }
  TRACEF("row of %u bytes", static_cast<unsigned>(count));
  if (count == 0) return;
  if (kvdebug_flags() & KVDEBUG_TRACE)
    trace_hexdump("data", bytes, static_cast<uint32_t>(count), 16, 1, __FILE__, __LINE__);
  lkm_append_note(rs.note, static_cast<uint32_t>(count), bytes);
  rs.noteRead += count;
}

// Reads the sections after the header, the rows of those in `sections`
// only; true when all eight were found.
bool readSections(FILE *fp, unsigned sections) {
  ReadState rs;
  bool have = lkm_next_line(fp);  // the header
  have = have && lkm_next_line(fp);
  for (int sec = S_PSECTS; sec <= S_NOTES; sec++) {
    const char *name = kSectionNames[sec];
    if (!have || g_line.size() != strlen(name) + 1 || g_line[0] != '%' ||
        g_line.substr(1) != name) {
      lkm_error("Did not find section %%%s", name);
      return false;
    }
    if (sec == S_NOTES) TRACE_ENTER("read_notes", "%s", "");
    rs.object = nullptr;
    if ((sections & (1u << sec)) == 0) {
      // Only the next section's header matters.
      have = lkm_next_header(fp);
      continue;
    }
    have = lkm_next_line(fp);
    while (have && g_line[0] != '%') {
      switch (sec) {
        case S_PSECTS: readPsectRow(rs); break;
        case S_UNUSED: readUnusedRow(); break;
        case S_LINETAB: readLineRow(rs); break;
        case S_SYMTAB: readSymbolRow(); break;
        case S_SPLITSTAB: readSplitRow(); break;
        case S_DABS: readDabsRow(); break;
        case S_SEGMENTS: readSegmentRow(); break;
        case S_NOTES: readNoteRow(rs); break;
      }
      have = lkm_next_line(fp);
    }
    if (sec == S_NOTES) {
      // A line beginning with "%" ends the file's contents at once; the end
      // of the file first checks the length of the last note.
      if (!have) checkNoteLength(rs);
      TRACE_EXIT("read_notes", "%s", "");
    }
  }
  return true;
}

}  // namespace

// ---- interface ----------------------------------------------------------------------

bool lkm_isLKM(FILE *fp) {
  if (fp == nullptr) return false;
  rewind(fp);
  for (;;) {
    size_t len = 0;
    char *buf = read_complete_line(fp, &len);
    if (buf == nullptr) return false;
    len = strlen(buf);
    if (len && buf[len - 1] == '\n') len--;
    if (len && buf[len - 1] == '\r') len--;
    if (len == 0 || buf[0] == '#') {
      free(buf);
      continue;
    }
    bool is = len >= 4 && memcmp(buf, "%LKM", 4) == 0;
    free(buf);
    return is;
  }
}

namespace {

// The texts of the files read with their fields in place, kept until the
// program ends as interned strings are.
std::vector<std::unique_ptr<char[]>> g_keptTexts;

// `opened`: the stream was just opened by the caller; `inPlace`: the
// fields are ended in the file's text, which is kept.
bool readFile(FILE *fp, const char *path, unsigned sections, bool opened, bool inPlace) {
  lkm_init();
  DB_CHECK_TEXT(fp != nullptr, "fp != NULL");
  if (fp == nullptr) {
    S().initialised = false;
    return false;
  }
  DB_CHECK_TEXT(lkm_isLKM(fp), "lkm_isLKM(fp)");
  DB_CHECK_TEXT(path != nullptr, "path != NULL");
  bool ok = false;
  {
    // The model counts as not initialised until the read has succeeded.
    struct Close {
      FILE *fp;
      bool *ok;
      ~Close() {
        S().initialised = *ok;
        // Every string kept is interned or in a kept text: the text goes
        // or is kept.
        if (g_fieldsInPlace) g_keptTexts.push_back(std::move(S().text));
        S().text.reset();
        g_fieldsInPlace = false;
        S().textSize = S().textPos = 0;
        fclose(fp);
      }
    } closer{fp, &ok};
    OpenFile open(fp, path, 0);
    // With checks on, the check above has read the stream; a stream just
    // opened is otherwise at its start already.
    if (!opened || kvdebug_assertLevel() != 0) rewind(fp);
    readWhole(fp);
    g_memo = FieldMemo{};
    g_fieldsInPlace = inPlace;
    ok = readSections(fp, sections);
  }
  return ok;
}

// The reader starts the model itself: it is started here only when there
// is nothing to read.
bool loadFile(const char *path, unsigned sections, bool inPlace) {
  FILE *fp = path != nullptr ? fopen(path, "r") : nullptr;
  if (fp == nullptr) {
    lkm_init();
    if (path == nullptr) return true;
    msg_fatal(141, "LKM", path);
  }
  return readFile(fp, path, sections, true, inPlace);
}

}  // namespace

bool lkm_read(FILE *fp, const char *path) { return readFile(fp, path, LKM_ALL_SECTIONS, false, false); }

bool lkm_load(const char *path) { return loadFile(path, LKM_ALL_SECTIONS, false); }

bool lkm_load_sections(const char *path, unsigned sections) { return loadFile(path, sections, true); }

int lkm_write(const char *path) {
  DB_CHECK_TEXT(path != nullptr, "path != NULL");
  DB_CHECK_TEXT(S().initialised, "lkm_initialised");
  if (path == nullptr || !S().initialised) return -1;
  OutputFile out;
  if (!outfile_open(out, path)) {
    msg_fatal(378, "LKM", path);
  }
  {
    OpenFile open(out.fp, path, 1);
    MapWriter w(out.fp);
    writeModel(w);
  }
  return outfile_commit(out) ? 0 : EOF;
}

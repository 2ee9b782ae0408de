// Device database lookup and INI reader (see chipinfo.h).
//
// A file is read whole, then line by line through a 3072-byte buffer; entries before
// the first section go into the file-wide key table, entries of a device's
// section into the section table.  Only known keys are kept, so a table is
// indexed by the key's row in the table of known keys.  Numeric and range keys are also stored
// into the record's fields as they are read (chipinfo_record.cpp); after each
// device vyk1x_chip_post checks and decodes the rest.
#include "c/common/chipinfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "c/common/chipprivate.h"
#include "common/kvdebug.h"
#include "common/alert.h"
#include "common/hash.h"
#include "common/registry.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

const ArchInfo chip_archTable[] = {
    {ARCH_VYK12, "VYK12"},   {ARCH_VYK12E, "VYK12E"}, {ARCH_VYK12IE, "VYK12IE"},
    {ARCH_VYK14, "VYK14"},   {ARCH_VYK14E, "VYK14E"}, {ARCH_VYK14EX, "VYK14EX"},
    {ARCH_VYK18, "VYK18"},   {ARCH_VYK18X, "VYK18X"}, {ARCH_VYK18V, "VYK18V"},
    {ARCH_VYK18XV, "VYK18XV"}, {ARCH_ANY, "ANY"},    {0, nullptr},
};

ChipValueHook chipinfo_valueHook;
ChipRangeHook chipinfo_rangeHook;

namespace {

constexpr size_t kLineBuffer = 3072;
constexpr char kWhite[] = " \t\n\v\f\r";

// A set of delimiters tested by a table lookup: the line and value scanners
// run for every entry of every device file.  span and cspan are strspn and
// strcspn with the set.
struct CharSet {
  bool in[256] = {};
  constexpr explicit CharSet(const char *chars) {
    for (; *chars != '\0'; ++chars) in[static_cast<unsigned char>(*chars)] = true;
  }
  size_t span(const char *s) const {
    size_t n = 0;
    while (in[static_cast<unsigned char>(s[n])]) ++n;
    return n;
  }
  size_t cspan(const char *s) const {
    size_t n = 0;
    while (s[n] != '\0' && !in[static_cast<unsigned char>(s[n])]) ++n;
    return n;
  }
};
constexpr CharSet kWhiteSet(kWhite), kFileKeyEnd("=: \t\n"), kKeyEnd("= \t\n"), kValueEnd(":= \t\n"),
    kBrackets("[]"), kHexDelims("= \t\n"), kRangeDelims("= \t\n,-");

// Module state: the file and line every message about device data quotes,
// and the unknown keys already reported (key text, line number).
const char *current_file;
uint32_t current_line;
std::set<std::pair<std::string, uint32_t>> *warned_keys;

enum KeyKind { KEY_TEXT, KEY_NUMERIC, KEY_RANGE };
struct KnownKey {
  const char *name;
  KeyKind kind;
  int index;
};

const KnownKey kKnownKeys[] = {
    {"SFRFILE", KEY_TEXT, 0},         {"MODULE", KEY_TEXT, 0},
    {"JARS", KEY_TEXT, 0},            {"MANUFACTURER", KEY_TEXT, 0},
    {"COMPILER", KEY_TEXT, 0},        {"DEBUGGER", KEY_TEXT, 0},
    {"DEFAULTMEM", KEY_TEXT, 0},      {"DEFAULTREG", KEY_TEXT, 0},
    {"ARCHCLASS", KEY_TEXT, 0},       {"MAKE", KEY_TEXT, 0},
    {"ALIAS", KEY_TEXT, 0},           {"RAMSIZE", KEY_NUMERIC, CV_RAMSIZE},
    {"ROMSIZE", KEY_NUMERIC, CV_ROMSIZE}, {"BANKS", KEY_NUMERIC, CV_BANKS},
    {"DATABANK", KEY_NUMERIC, CV_DATABANK}, {"SPAREBIT", KEY_NUMERIC, CV_SPAREBIT},
    {"OSCCAL", KEY_NUMERIC, CV_OSCCAL}, {"OSCCON", KEY_NUMERIC, CV_OSCCON},
    {"FLASH_READ", KEY_NUMERIC, CV_FLASH_READ}, {"FLASH_WRITE", KEY_NUMERIC, CV_FLASH_WRITE},
    {"FLASH_ERASE", KEY_NUMERIC, CV_FLASH_ERASE}, {"STACKDEPTH", KEY_NUMERIC, CV_STACKDEPTH},
    {"PAGESIZE", KEY_NUMERIC, CV_PAGESIZE}, {"BANKSIZE", KEY_NUMERIC, CV_BANKSIZE},
    {"LINEARBASE", KEY_NUMERIC, CV_LINEARBASE}, {"PCBITS", KEY_NUMERIC, CV_PCBITS},
    {"EEADRBITS", KEY_NUMERIC, CV_EEADRBITS}, {"BANKSELBITS", KEY_NUMERIC, CV_BANKSELBITS},
    {"BSRBITS", KEY_NUMERIC, CV_BSRBITS}, {"RAMBANK", KEY_RANGE, CR_RAMBANK},
    {"COMMON", KEY_RANGE, CR_COMMON}, {"QDX1RAM", KEY_RANGE, CR_QDX1RAM},
    {"QDX1ROM", KEY_RANGE, CR_QDX1ROM}, {"QDX2RAM", KEY_RANGE, CR_QDX2RAM},
    {"QDX2ROM", KEY_RANGE, CR_QDX2ROM}, {"QDX3RAM", KEY_RANGE, CR_QDX3RAM},
    {"QDX3ROM", KEY_RANGE, CR_QDX3ROM}, {"VEMORAROM", KEY_RANGE, CR_VEMORAROM},
    {"VEMORARAM", KEY_RANGE, CR_VEMORARAM}, {"FLASHDATA", KEY_RANGE, CR_FLASHDATA},
    {"VOLSFRS", KEY_RANGE, CR_VOLSFRS}, {"EEPROM", KEY_RANGE, CR_EEPROM},
    {"CONFIG", KEY_RANGE, CR_CONFIG}, {"IDLOC", KEY_RANGE, CR_IDLOC},
    {"GPRBANKS", KEY_RANGE, CR_GPRBANKS}, {"SFRBANKS", KEY_RANGE, CR_SFRBANKS},
    {"EXTMEM", KEY_RANGE, CR_EXTMEM}, {"CFGMEM", KEY_RANGE, CR_CFGMEM},
    {"USERIDMEM", KEY_RANGE, CR_USERIDMEM}, {"DEVIDMEM", KEY_RANGE, CR_DEVIDMEM},
    {"SFRCOMMON", KEY_RANGE, CR_SFRCOMMON}, {"PROCID", KEY_TEXT, 0},
    {"START", KEY_TEXT, 0},           {"LIB", KEY_TEXT, 0},
    {"ERRATA", KEY_TEXT, 0},          {"FAMILY", KEY_TEXT, 0},
    {"FLASH_EW", KEY_TEXT, 0},        {"PLIB", KEY_TEXT, 0},
    {"IVTBASE", KEY_TEXT, 0},         {"INTSTAT", KEY_TEXT, 0},
    {"INTSRC", KEY_TEXT, 0},          {"IVTENABLE", KEY_TEXT, 0},
    {"SFR", KEY_TEXT, 0},             {"SFRFLD", KEY_TEXT, 0},
    {"PROGMEM", KEY_TEXT, 0},         {"FLASHTYPE", KEY_TEXT, 0},
    {"OSCHOW", KEY_TEXT, 0},          {"EEPROMINT", KEY_TEXT, 0},
};

// The key's row, found by its upper-case spelling in an open-addressed
// table of 256 rows built at the first call (the names are upper-case
// ASCII, compared without case; none is longer than 15 characters).  Each
// row keeps its name zero-padded to 16 bytes, so a probe compares two
// 16-byte blocks.
constexpr size_t kKeyRoom = 16;

struct KeyRow {
  char upper[kKeyRoom];
  const KnownKey *key;
};

uint32_t name_hash(const char *upper, size_t n) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < n; i++) h = (h ^ static_cast<unsigned char>(upper[i])) * 16777619u;
  return h;
}

const KnownKey *known_key(const char *key) {
  constexpr size_t kRows = 256;
  static_assert(sizeof kKnownKeys / sizeof kKnownKeys[0] < kRows / 2, "keep the key table half empty");
  static const KeyRow *rows = [] {
    static KeyRow table[kRows];
    for (const KnownKey &k : kKnownKeys) {
      size_t n = std::strlen(k.name);
      DB_CHECK(n < kKeyRoom);
      size_t i = name_hash(k.name, n) % kRows;
      while (table[i].key != nullptr) i = (i + 1) % kRows;
      std::memcpy(table[i].upper, k.name, n);
      table[i].key = &k;
    }
    return table;
  }();
  char upper[kKeyRoom] = {};
  uint32_t h = 2166136261u;
  size_t n = 0;
  for (; key[n] != '\0'; n++) {
    if (n == kKeyRoom - 1) return nullptr;  // longer than every name
    unsigned c = static_cast<unsigned char>(key[n]);
    if (c - 'a' < 26u) c -= 'a' - 'A';
    upper[n] = static_cast<char>(c);
    h = (h ^ c) * 16777619u;
  }
  for (size_t i = h % kRows; rows[i].key != nullptr; i = (i + 1) % kRows)
    if (std::memcmp(rows[i].upper, upper, kKeyRoom) == 0) return rows[i].key;
  return nullptr;
}

// Whether a key is `name` (upper-case ASCII) without regard to case: the
// first character decides most lines before any call.
bool is_key(const char *key, const char *name) {
  unsigned c = static_cast<unsigned char>(key[0]);
  if ((c - 'a' < 26u ? c - ('a' - 'A') : c) != static_cast<unsigned char>(name[0])) return false;
  return strcasecmp(key, name) == 0;
}

bool file_exists(const char *path) {
  struct stat st;
  return path != nullptr && stat(path, &st) == 0;
}

bool is_directory(const char *path) {
  struct stat st;
  return path != nullptr && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

char *copy_text(const char *s) {
  size_t n = std::strlen(s) + 1;
  auto *p = static_cast<char *>(std::malloc(n));
  if (p == nullptr) return static_cast<char *>(safe_calloc(static_cast<uint32_t>(n)));  // reports 296
  std::memcpy(p, s, n);
  return p;
}

const char *lower_ini_name(const char *name) {
  std::string s = name;
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  s += ".ini";
  return cache_string(s.c_str());
}

// ---- key tables ---------------------------------------------------------------

constexpr size_t kKnownCount = sizeof kKnownKeys / sizeof kKnownKeys[0];

size_t row_of(const KnownKey *k) { return static_cast<size_t>(k - kKnownKeys); }

// A record made again from its tables applies them key by key in the order
// the tables have always given: by a case-blind hash of the key modulo 13
// (h = h * 16 + lower-case character), keys of one value in the order of
// their first entries.  So a device whose entries are checked again reports
// the same first fault as before.
constexpr uint32_t kReapplyGroups = 13;
uint32_t reapply_group(size_t row) {
  static const auto groups = [] {
    std::array<uint8_t, kKnownCount> g{};
    for (size_t r = 0; r < kKnownCount; ++r) {
      uint32_t h = 0;
      for (const char *p = kKnownKeys[r].name; *p; ++p) {
        unsigned c = static_cast<unsigned char>(*p);
        h = h * 16 + (c - 'A' < 26u ? c + ('a' - 'A') : c);
      }
      g[r] = static_cast<uint8_t>(h % kReapplyGroups);
    }
    return g;
  }();
  return groups[row];
}

}  // namespace

// The values of each known key (none when the key had no entry), and the
// keys' rows in the order of their first entries.
struct ChipKeys {
  Vector *values[kKnownCount] = {};
  uint8_t order[kKnownCount] = {};
  size_t count = 0;
  static_assert(kKnownCount <= 256, "rows are kept in bytes");
};

// The texts of a record's key tables, copied into blocks that live as long
// as the record: one allocation for many entries instead of one for each
// key and each value.
struct ChipTexts {
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t used = 0, room = 0;

  const char *copy(const char *s) {
    size_t n = std::strlen(s) + 1;
    if (n > room) {
      size_t size = n > kTextBlock ? n : kTextBlock;
      // Left unfilled: every byte is written before it is read.
      blocks.push_back(std::unique_ptr<char[]>(new char[size]));
      used = 0;
      room = size;
    }
    char *p = blocks.back().get() + used;
    std::memcpy(p, s, n);
    used += n;
    room -= n;
    return p;
  }
  static constexpr size_t kTextBlock = 4096;
};

namespace {

const KnownKey *apply_key(ChipInfo *ci, const char *key, const char *value);

void add_entry(ChipInfo *ci, ChipKeys *table, const KnownKey *k, const char *value) {
  size_t row = row_of(k);
  Vector *&values = table->values[row];
  if (values == nullptr) {
    values = vec_new();
    table->order[table->count++] = static_cast<uint8_t>(row);
  }
  if (value != nullptr) {
    if (ci->c_texts == nullptr) ci->c_texts = new ChipTexts;
    vec_add(values, ci->c_texts->copy(value));
  }
}

// The texts belong to the record's ChipTexts.
void empty_key_table(ChipKeys *table) {
  if (table == nullptr) return;
  for (size_t i = 0; i < table->count; ++i) {
    Vector *&values = table->values[table->order[i]];
    vec_destroy(values);
    values = nullptr;
  }
  table->count = 0;
}

// Applies every kept value of a table again.
void reapply(ChipInfo *ci, const ChipKeys *table) {
  for (uint32_t group = 0; group < kReapplyGroups; ++group)
    for (size_t i = 0; i < table->count; ++i) {
      size_t row = table->order[i];
      if (reapply_group(row) != group) continue;
      const Vector *values = table->values[row];
      for (uint32_t n = 0; n < vec_size(values); ++n)
        apply_key(ci, kKnownKeys[row].name, static_cast<const char *>(vec_elementAt(values, n)));
    }
}

// ---- lines ---------------------------------------------------------------------

// Splits an entry into key and value (none when the line has no value);
// false when the line yields no key.  Before the first section a key ends at
// '=', ':', blank, tab or line end and leading ones are skipped; inside a
// section a ':' belongs to the key.  The value is the next run that ends at
// ':', '=', blank, tab or newline.
bool split_entry(char *s, bool fileWide, char **key, char **value) {
  const CharSet &keyEnd = fileWide ? kFileKeyEnd : kKeyEnd;
  if (fileWide) s += keyEnd.span(s);
  size_t n = keyEnd.cspan(s);
  if (n == 0) return false;
  *key = s;
  char *rest = s + n;
  if (*rest != '\0') *rest++ = '\0';
  rest += kValueEnd.span(rest);
  size_t m = kValueEnd.cspan(rest);
  if (m == 0) {
    *value = nullptr;
  } else {
    rest[m] = '\0';
    *value = rest;
  }
  return true;
}

// The name of a section header (the text after '[' up to the next ']' or
// '[', without the line end of a header that lacks its ']'), or none.
const char *section_name(char *s) {
  s += kBrackets.span(s);
  size_t n = kBrackets.cspan(s);
  while (n > 0 && std::strchr(kWhite, s[n - 1]) != nullptr) --n;
  if (n == 0) return nullptr;
  s[n] = '\0';
  return s;
}

// One INI file, read whole into memory at the start.  Lines are handed out
// as a line reader with a buffer of kLineBuffer bytes gives them: up to and
// with the newline, a longer line in pieces of kLineBuffer - 1 characters.
// On a fatal message whose exit hook does not end the program (test and
// fuzz harnesses throw from it) the destructor still frees the text and the
// record being read.
struct IniReader {
  std::string data;
  size_t pos = 0;
  ChipInfo *ci = nullptr;
  char buf[kLineBuffer];
  bool atEnd = false;

  ~IniReader() { chipinfo_free(ci); }
  // The whole file; false when it cannot be opened.  A read error ends the
  // text where it happened, as it ends a line reader's input.
  bool open(const char *path) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
    char chunk[4096];
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
  }
  // Reads the next line; false at the end of the file.
  bool next() {
    if (pos >= data.size()) {
      atEnd = true;
      return false;
    }
    size_t max = std::min(data.size() - pos, kLineBuffer - 1);
    const void *nl = std::memchr(data.data() + pos, '\n', max);
    size_t n = nl != nullptr ? static_cast<size_t>(static_cast<const char *>(nl) - (data.data() + pos)) + 1 : max;
    std::memcpy(buf, data.data() + pos, n);
    buf[n] = '\0';
    pos += n;
    ++current_line;
    return true;
  }
  char *text() { return buf + kWhiteSet.span(buf); }
  ChipInfo *release() {
    ChipInfo *r = ci;
    ci = nullptr;
    return r;
  }
};

// Clears the device fields at a section header.  The reader's own fields
// (name, file, key tables) stay; MAKE, ALIAS and the architecture are reset
// to what the file-wide part gave, so a listing never carries one device's
// maker, alias or architecture into the next.
void start_section(ChipInfo *ci, const ArchInfo *fileArch) {
  chip_clearDevice(ci);
  free(ci->c_alias);
  ci->c_alias = nullptr;
  free(ci->c_make);
  ci->c_make = nullptr;
  ci->c_arch = fileArch;
}

}  // namespace

[[noreturn]] void chip_fatalArgs(uint32_t number, const MsgArg *args, size_t nargs) {
  msg_issue(number, args, nargs);
  msg_exit(1);
}

const char *chipinfo_currentFile() { return current_file; }
uint32_t chipinfo_currentLine() { return current_line; }

// ---- finding a device's file --------------------------------------------------

const char *chip_INI_path(const char *name) {
  if (name == nullptr) return nullptr;
  const char *file = lower_ini_name(name);
  const char *path = reg_mkpath(REG_DAT, cache_pathJoin("ini", file));
  if (file_exists(path)) return path;
  path = reg_mkpath(REG_DAT, file);
  if (file_exists(path)) return path;
  const char *rest = strncasecmp(name, "vyk", 3) == 0 ? name + 3 : name;
  path = reg_mkpath(REG_DAT, std::strncmp(rest, "18", 2) == 0 ? "drover-18.ini" : "drover.ini");
  return file_exists(path) ? path : nullptr;
}

const char *chip_alias_INI_path(const ChipInfo *ci) {
  TRACE_ENTER("chip_alias_INI_path", "%s", ci && ci->c_name ? ci->c_name : "");
  const char *result = nullptr;
  if (ci == nullptr || ci->c_alias == nullptr) {
    TRACE_EXIT("chip_alias_INI_path", "%s has no alias", ci && ci->c_name ? ci->c_name : "");
    return nullptr;
  }
  result = chip_INI_path(ci->c_alias);
  if (result == nullptr && ci->c_file != nullptr) {
    const char *dir = cache_dirname(ci->c_file);
    const char *path = cache_pathJoin(dir, lower_ini_name(ci->c_alias));
    if (file_exists(path)) result = path;
  }
  if (result == nullptr)
    TRACE_EXIT("chip_alias_INI_path", "cannot find %s", ci->c_alias);
  else
    TRACE_EXIT("chip_alias_INI_path", "%s", result);
  return result;
}

namespace {

// chipinfo_find; with `quiet` a device for which no file is found gives none
// instead of message 2043.
ChipInfo *find_device(const char *path, const char *name, void *context, ChipDeviceHook hook, bool quiet) {
  if (name == nullptr) return nullptr;
  if (*name != '\0' && (path == nullptr || !file_exists(path))) {
    const char *own = chip_INI_path(name);
    path = own != nullptr ? cache_dirname(own) : nullptr;
  }
  if (is_directory(path)) {
    if (*name == '\0') {
      std::vector<std::string> files;
      if (DIR *d = opendir(path)) {
        while (struct dirent *e = readdir(d)) {
          const char *n = e->d_name;
          if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
          size_t len = std::strlen(n);
          if (len < 3 || strcasecmp(n + len - 3, "ini") != 0) continue;
          if (is_directory(cache_pathJoin(path, n))) continue;
          files.emplace_back(n);
        }
        closedir(d);
      }
      std::sort(files.begin(), files.end());
      for (const std::string &f : files) chipinfo_read(cache_pathJoin(path, f.c_str()), "", context, hook);
      return nullptr;
    }
    const char *file = cache_pathJoin(path, lower_ini_name(name));
    path = file_exists(file) ? file : chip_INI_path(name);
  }
  if (path == nullptr && quiet) return nullptr;
  return chipinfo_read(path, name, context, hook);
}

}  // namespace

ChipInfo *chipinfo_find(const char *path, const char *name, void *context, ChipDeviceHook hook) {
  return find_device(path, name, context, hook, false);
}

// Asking whether a device exists is no error: a device without any INI
// file is none here, where a read would report message 2043.
ChipInfo *chipinfo_get(const char *path, const char *name) {
  return find_device(path != nullptr ? path : chip_INI_path(name), name, nullptr, nullptr, true);
}

ChipInfo *chipinfo_load(const char *path, const char *name) {
  const char *searched = path != nullptr ? path : chip_INI_path(name);
  ChipInfo *ci = chipinfo_find(searched, name, nullptr, nullptr);
  if (ci == nullptr) chip_fatal(922, name ? name : "", searched ? searched : "");
  return ci;
}

void chipinfo_forEach(const char *path, void *context, ChipDeviceHook hook) {
  chipinfo_find(path, "", context, hook);
}

// ---- reading a file -----------------------------------------------------------

ChipInfo *chipinfo_read(const char *path, const char *name, void *context, ChipDeviceHook hook) {
  if (name == nullptr) return nullptr;
  current_file = path != nullptr ? cache_string(path) : nullptr;
  if (path == nullptr) chip_fatal(2043);
  IniReader in;
  if (!in.open(path)) chip_fatal(141, "chip info", path);

  in.ci = static_cast<ChipInfo *>(safe_calloc(sizeof(ChipInfo)));
  ChipInfo *ci = in.ci;
  ci->c_file = current_file;
  ci->c_globalKeys = new ChipKeys;
  ci->c_keys = new ChipKeys;
  int fileArchSeen = 0, sectionArchSeen = 0;
  current_line = 0;
  if (!in.next()) {
    current_line = 1;
    chip_fatal(920);
  }

  // The file-wide part.
  for (;;) {
    char *s = in.text();
    if (*s == '[') break;
    if (*s != '\0' && *s != '#') {
      char *key, *value;
      if (split_entry(s, true, &key, &value)) {
        if (is_key(key, "ARCH"))
          chipinfo_setArch(ci, &fileArchSeen, value);
        else if (const KnownKey *k = apply_key(ci, key, value))
          add_entry(ci, ci->c_globalKeys, k, value);
      }
    }
    if (!in.next()) break;
  }
  const ArchInfo *fileArch = ci->c_arch;

  std::string wanted = name;
  bool haveTail = false;
  std::string tailName;
  size_t tailPos = 0;
  uint32_t tailLine = 0;

  // Whether the section just read left the record as applying the
  // file-wide entries and then the section's entries table by table would
  // (what a listing gives every device): so when the file has no file-wide
  // entries, no entry was applied before the section's ARCH line changed
  // how entries are stored, and FLASH_WRITE (which also sets the erase size
  // when none is set yet) and FLASH_ERASE do not both occur.
  bool sectionExact = true;

  // Reads the section whose header was just read, up to the next header or
  // the end of the file, and completes the record.
  auto readSection = [&](const std::string &sectionName) {
    free(ci->c_name);
    ci->c_name = copy_text(sectionName.c_str());
    bool applied = false, flashWrite = false, flashErase = false;
    sectionExact = ci->c_globalKeys->count == 0;
    while (in.next()) {
      char *s = in.text();
      if (*s == '[') break;
      if (*s == '\0' || *s == '#') continue;
      char *key, *value;
      if (!split_entry(s, false, &key, &value)) continue;
      if (is_key(key, "ARCH")) {
        if (applied) sectionExact = false;
        chipinfo_setArch(ci, &sectionArchSeen, value);
      } else if (is_key(key, "ALIAS")) {
        free(ci->c_alias);
        ci->c_alias = value != nullptr ? copy_text(value) : nullptr;
      } else {
        if (is_key(key, "MAKE")) {
          free(ci->c_make);
          ci->c_make = value != nullptr ? copy_text(value) : nullptr;
        }
        applied = true;
        if (is_key(key, "FLASH_WRITE")) flashWrite = true;
        if (is_key(key, "FLASH_ERASE")) flashErase = true;
        if (const KnownKey *k = apply_key(ci, key, value)) add_entry(ci, ci->c_keys, k, value);
      }
    }
    if (flashWrite && flashErase) sectionExact = false;
    if (!fileArchSeen && !sectionArchSeen) chip_fatal(1026, current_file, current_line);
    sectionArchSeen = 0;
    vyk1x_chip_post(ci);
  };

  for (;;) {
    if (in.atEnd) break;
    // At a section header.
    std::string header = in.text();
    const char *secName = section_name(&header[0]);
    if (secName == nullptr) chip_fatal(1024, current_file, current_line);
    std::string sectionName = secName;
    start_section(ci, fileArch);
    bool take = hook != nullptr || wanted.empty() || strcasecmp(sectionName.c_str(), wanted.c_str()) == 0;
    if (take) {
      readSection(sectionName);
      if (hook == nullptr) {
        return in.release();
      }
      // Every device of a listing sees the file-wide entries applied: the
      // record is made again from both tables unless reading the section
      // already gave what that makes.
      if (!sectionExact) {
        chip_clearDevice(ci);
        reapply(ci, ci->c_globalKeys);
        reapply(ci, ci->c_keys);
        vyk1x_chip_post(ci);
      }
      if (hook(context, ci) != 0) return nullptr;
      empty_key_table(ci->c_keys);
      continue;  // at the line that ended the section
    }
    size_t wl = wanted.size(), sl = sectionName.size();
    if (wl < sl && strcasecmp(sectionName.c_str() + (sl - wl), wanted.c_str()) == 0) {
      if (haveTail) return nullptr;
      haveTail = true;
      tailName = sectionName;
      tailPos = in.pos;
      tailLine = current_line;
    }
    // Skip to the next section header.
    while (in.next())
      if (*in.text() == '[') break;
  }

  if (haveTail) {
    in.pos = tailPos;
    in.atEnd = false;
    current_line = tailLine;
    wanted = tailName;
    start_section(ci, fileArch);
    readSection(tailName);
    return in.release();
  }
  return nullptr;
}

void chipinfo_free(ChipInfo *ci) {
  if (ci == nullptr) return;
  chip_clearDevice(ci);
  free(ci->c_name);
  free(ci->c_alias);
  free(ci->c_make);
  empty_key_table(ci->c_globalKeys);
  delete ci->c_globalKeys;
  empty_key_table(ci->c_keys);
  delete ci->c_keys;
  delete ci->c_texts;
  free(ci);
}

// ---- keys ---------------------------------------------------------------------

// Only known keys are kept: any other key has no values.
Vector *chipinfo_getValues(const ChipInfo *ci, const char *key) {
  if (ci == nullptr || key == nullptr) return nullptr;
  const KnownKey *k = known_key(key);
  if (k == nullptr) return nullptr;
  if (ci->c_keys != nullptr && ci->c_keys->values[row_of(k)] != nullptr) return ci->c_keys->values[row_of(k)];
  return ci->c_globalKeys != nullptr ? ci->c_globalKeys->values[row_of(k)] : nullptr;
}

Vector *chipinfo_getGlobalValues(const ChipInfo *ci, const char *key) {
  if (ci == nullptr || key == nullptr || ci->c_globalKeys == nullptr) return nullptr;
  const KnownKey *k = known_key(key);
  return k != nullptr ? ci->c_globalKeys->values[row_of(k)] : nullptr;
}

const char *chipinfo_getValue(const ChipInfo *ci, const char *key) {
  Vector *v = chipinfo_getValues(ci, key);
  if (v == nullptr || vec_size(v) == 0) return nullptr;
  return static_cast<const char *>(vec_elementAt(v, 0));
}

void chipinfo_checkCount(const ChipInfo *ci, int required, int expected, ...) {
  va_list ap;
  va_start(ap, expected);
  bool present = false;
  uint32_t total = 0;
  while (const char *key = va_arg(ap, const char *)) {
    if (Vector *v = chipinfo_getValues(ci, key)) {
      present = true;
      total += vec_size(v);
    }
  }
  va_end(ap);
  if (!(required && !present) && (expected == -1 || !present || total == static_cast<uint32_t>(expected))) return;
  // A fault: the keys' names, joined by '/', for the message.
  std::string label;
  va_start(ap, expected);
  while (const char *key = va_arg(ap, const char *)) {
    if (!label.empty()) label += "/";
    label += key;
  }
  va_end(ap);
  const char *l = label.c_str();
  if (required && !present) chip_fatal(1015, l, current_file, current_line);
  if (total == 0) chip_fatal(1016, expected == 1 ? "" : "s", l, current_file, current_line);
  if (expected == 0) chip_fatal(1017, total == 1 ? "" : "s", l, current_file, current_line);
  if (expected == 1 && total == 2) chip_fatal(1019, l, current_file, current_line);
  chip_fatal(1018, l, total == 1 ? "" : "s", total, static_cast<uint32_t>(expected), current_file,
             current_line);
}

int chipinfo_setKey(ChipInfo *ci, const char *key, const char *value) {
  return apply_key(ci, key, value) != nullptr ? 1 : 0;
}

namespace {

// chipinfo_setKey, giving the key's row (none for an unknown key).
const KnownKey *apply_key(ChipInfo *ci, const char *key, const char *value) {
  const KnownKey *k = known_key(key);
  if (k == nullptr) {
    // An unknown key is reported once for its line (a listing applies the
    // file-wide keys again for every device).
    if (warned_keys == nullptr) warned_keys = new std::set<std::pair<std::string, uint32_t>>;
    std::pair<std::string, uint32_t> where(key, current_line);
    if (warned_keys->count(where)) return nullptr;
    warned_keys->insert(std::move(where));
    msg_noline(1020, key, current_file ? current_file : "", current_line);
    return nullptr;
  }
  if (value == nullptr) return k;
  if (k->kind == KEY_NUMERIC) {
    uint64_t v;
    if (!chipinfo_scanHex(value, &v)) chip_fatal(1021, k->name, current_file, current_line);
    chip_setValue(ci, k->index, v);
    if (chipinfo_valueHook) chipinfo_valueHook(ci, k->index, v);
  } else if (k->kind == KEY_RANGE) {
    const char *cursor = value;
    while (cursor != nullptr && cursor[kRangeDelims.span(cursor)] != '\0') {
      uint64_t lo = 0, hi = 0;
      if (!chipinfo_scanRange(&cursor, &lo, &hi)) chip_fatal(1022, k->name, current_file, current_line);
      // Device addresses are 32-bit: a bound beyond that is no address.
      if (hi > 0xFFFFFFFFu) chip_fatal(1022, k->name, current_file, current_line);
      chip_setRange(ci, k->index, lo, hi);
      if (chipinfo_rangeHook) chipinfo_rangeHook(ci, k->index, lo, hi);
    }
  }
  return k;
}

}  // namespace

void chipinfo_setArch(ChipInfo *ci, int *archSeen, const char *value) {
  if (*archSeen) msg(816, current_file, current_line);
  if (value == nullptr) chip_fatal(1024, current_file, current_line);
  const ArchInfo *row = chip_archTable;
  while (row->name != nullptr && strcasecmp(row->name, value) != 0) ++row;
  if (row->name == nullptr) chip_fatal(1025, current_file, current_line);
  ci->c_arch = row;
  *archSeen = 1;
}

const char *chipinfo_archName(uint32_t bits) {
  for (const ArchInfo *row = chip_archTable; row->name != nullptr; ++row)
    if (row->bits == bits) return row->name;
  return nullptr;
}

int chip_isArch(const ChipInfo *ci, uint32_t mask) {
  return ci != nullptr && ci->c_arch != nullptr && (ci->c_arch->bits & mask) != 0;
}

int chip_isTest(const ChipInfo *ci) {
  return ci != nullptr && ci->c_make != nullptr && strcasecmp(ci->c_make, "test") == 0;
}

void chipinfo_error(const ChipInfo *ci, const char *format, ...) {
  char text[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::string t = text;
  if (ci != nullptr && ci->c_name != nullptr) {
    t += " for chip ";
    t += ci->c_name;
  }
  chip_fatal(919, t, current_file ? current_file : "", current_line);
}

// ---- value texts --------------------------------------------------------------

const char *skip_0x(const char *text) {
  if (text != nullptr && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return text + 2;
  return text;
}

namespace {

// Hexadecimal digits at the start of s ("0x" prefix accepted); characters
// after them are ignored.  False when there is no digit.
bool read_hex(const char *s, size_t len, uint64_t *result) {
  size_t i = 0;
  if (len >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && std::isxdigit(static_cast<unsigned char>(s[2])))
    i = 2;
  uint64_t v = 0;
  size_t start = i;
  for (; i < len && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
    unsigned c = static_cast<unsigned char>(s[i]);
    unsigned d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    v = v > (UINT64_MAX >> 4) ? UINT64_MAX : (v << 4) | d;
  }
  if (i == start) return false;
  *result = v;
  return true;
}

// The token starting at or after *p (delimiters in `delims`); advances *p
// past it.  False when there is none.
bool next_token(const char **p, const CharSet &delims, const char **tok, size_t *len) {
  const char *s = *p + delims.span(*p);
  if (*s == '\0') {
    *p = s;
    return false;
  }
  size_t n = delims.cspan(s);
  *tok = s;
  *len = n;
  *p = s + n;
  return true;
}

}  // namespace

int chipinfo_scanHex(const char *text, uint64_t *result) {
  if (text == nullptr) return 0;
  const char *p = text, *tok;
  size_t len;
  if (!next_token(&p, kHexDelims, &tok, &len)) return 0;
  return read_hex(tok, len, result) ? 1 : 0;
}

int chipinfo_scanRange(const char **cursor, uint64_t *lo, uint64_t *hi) {
  if (*cursor == nullptr) return 1;
  const CharSet &delims = kRangeDelims;
  const char *p = *cursor, *tok;
  size_t len;
  if (!next_token(&p, delims, &tok, &len)) {
    *cursor = nullptr;
    return 1;
  }
  uint64_t a, b;
  if (!read_hex(tok, len, &a)) return 0;
  if (!next_token(&p, delims, &tok, &len) || !read_hex(tok, len, &b) || a > b) return 0;
  *lo = a;
  *hi = b;
  p += delims.span(p);
  *cursor = *p != '\0' ? p : nullptr;
  return 1;
}

int parse_range_edits(const char *text, void *context, RangeEditFunc add, RangeEditFunc remove) {
  if (text == nullptr || *text == '\0') return 0;
  auto number = [](const char **p, uint64_t *v) {
    const char *s = *p;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
    if (!std::isxdigit(static_cast<unsigned char>(*s))) return false;
    uint64_t r = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*s)); ++s) {
      unsigned c = static_cast<unsigned char>(*s);
      unsigned d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      r = r > (UINT64_MAX >> 4) ? UINT64_MAX : (r << 4) | d;
    }
    *v = r;
    *p = s;
    return true;
  };
  char sign = '+';
  const char *p = text;
  for (;;) {
    if (*p == '+' || *p == '-') sign = *p++;
    uint64_t lo, hi;
    if (!number(&p, &lo)) return 0;
    if (*p++ != '-') return 0;
    if (!number(&p, &hi)) return 0;
    if (lo > hi) return 0;
    if (sign == '-') {
      if (remove) remove(context, lo, hi);
    } else if (add) {
      add(context, lo, hi);
    }
    if (*p == '\0') return 1;
    if (*p++ != ',') return 0;
  }
}

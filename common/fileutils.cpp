// File identification (see fileutils.h).
//
// The content readers follow the formats of their writers: object records
// (3-byte header: 16-bit little-endian body length, type byte), the library
// directory (4-byte header, 12-byte entries, zero-terminated names) and the
// plain first line of intermediate code.  Every length is checked before use.
#include "common/fileutils.h"

#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

// Indexed by type minus one, so TEXT is type 1 and END is type 6, the record that fileid_is_obj_fp
// looks for. The order must not change.
const char *const kRecordNames[] = {
    "TEXT",      "PSECT",    "RELOC",     "SYM",      "START",     "END",       "IDENT",  "XPSECT",
    "SEGMENT",   "XSYM",     "SIGNAT",    "FNINFO",   "FNCONF",    "SEGSTART",  "PSECTLIM", "LISTRELOC",
    "LR_TEXT",   "LR_RELOC", "COND_EXPR", "DABS",     "Unknown",   "FNALIGN",   "PSECTBOUND", "RECRANGE"};

// These lists guard the tests that take a path. valid_ext compares with case, so a file with
// another extension, or the same one in capitals, fails the test without being opened.
constexpr const char *kSyntanExts = "syntan:o";
constexpr const char *kObjectExts = "obj:o";
constexpr const char *kLibraryExts = "lib:lpp:a";
constexpr const char kSyntanMagic[] = "Tandrel Software Intermediate Code";

// Both the buffer size and the limit getrec enforces. The one buffer is shared, so each record
// read replaces the one before.
constexpr uint32_t kMaxBody = 512;
uint8_t gRecord[kMaxBody];
uint8_t gRecordType = 0;
uint32_t gRecordLength = 0;

bool exists(const char *path) {
  struct stat st;
  // Only presence counts: a directory or an unreadable file exists too.
  return path != nullptr && stat(path, &st) == 0;
}

// Extension rows: the name, whether it is compared with case, and its word.
struct ExtRow {
  const char *ext;
  bool exactCase;
  FileId word;
};

// The s and S rows need the exact comparison because they have different words; without it the
// first would catch both.
const ExtRow kFixedRows[] = {
    {"i", false, 0x100205},           {"pre", false, 0x80205},         {"h", false, 0x8000000000a00},
    {"as", false, 0x200209},          {"asm", false, 0x400209},        {"s", true, 0x800209},
    {"S", true, 0x400000020d},        {"sx", false, 0x400000020d},     {"inc", false, 0x800000209},
    {"cof", false, 0x4000180},        {"hex", false, 0x1000280},       {"hxl", false, 0x2000000600},
    {"ini", false, 0x10000600},       {"cfgmap", false, 0x20000600},   {"cfgdata", false, 0x40000600},
    {"lkm", false, 0x80000600},       {"lkr", false, 0x8000600},       {"sym", false, 0x100000600},
    {"sdb", false, 0x200000600},      {"dep", false, 0x400000600},     {"map", false, 0x1000000600},
    {"lst", false, 0x10000000600},    {"dmp", false, 0x40000000600},   {"crf", false, 0x8000000500},
    {"rlf", false, 0x20000000500},    {"xml", false, 0x100000000200},  {"kv8app", false, 0x200000000180},
};

bool extIs(const char *ext, const char *row) { return strcasecmp(ext, row) == 0; }

// The word of an extension row; *known is cleared when the extension is in
// no row (the caller then scans the content).
FileId wordFor(const char *path, const char *ext, bool *known) {
  *known = true;
  for (const ExtRow &row : kFixedRows)
    if (row.exactCase ? strcmp(ext, row.ext) == 0 : extIs(ext, row.ext)) return row.word;
  // A scan made here leaves *known set, so fileid does not scan a second time.
  if (extIs(ext, "syntan")) return fileid_is_syntan(path) ? 0x40240 : scan(path);
  if (extIs(ext, "o")) {
    if (fileid_is_syntan(path)) return 0x20060;
    return fileid_is_obj(path) ? 0x10020 : 0x20020;
  }
  if (extIs(ext, "obj")) return fileid_is_obj(path) ? 0x10020 : 0x20020;
  // For lib and lpp the content only overrides the default of the extension. A mixed, empty or
  // unreadable library gets 0x4010 as lib and 0x2010 as lpp.
  if (extIs(ext, "lib")) return fileid_is_library(path) == 2 ? 0x2010 : 0x4010;
  if (extIs(ext, "lpp")) return fileid_is_library(path) == 1 ? 0x4010 : 0x2010;
  if (extIs(ext, "a")) {
    // Indexed by the library test's result; the entry for both kinds, 0x6010, joins the bits of
    // 0x4010 and 0x2010.
    static const FileId words[] = {0x8010, 0x4010, 0x2010, 0x6010};
    return words[fileid_is_library(path) & 3];
  }
  if (extIs(ext, "elf")) return which_elf(path);
  *known = false;
  return 0;
}

// The bytes 34 12 give 0x1234. The cast keeps the arithmetic unsigned, which le32 needs when it
// shifts a high half by 16.
uint32_t le16(const uint8_t *p) { return p[0] | (uint32_t(p[1]) << 8); }
uint32_t le32(const uint8_t *p) { return le16(p) | (le16(p + 2) << 16); }

// Zero bytes count as read, so a record with an empty body is accepted.
bool readExact(FILE *fp, void *buf, size_t n) { return fread(buf, 1, n, fp) == n; }

}  // namespace

const char *fileid_recordName(unsigned type) {
  return type >= 1 && type <= 24 ? kRecordNames[type - 1] : "Unknown";
}

// The first test that succeeds decides, and 0 means none did. All but the ELF test insist on an
// extension from their list, so for a name such as prog only that test opens the file.
FileId scan(const char *path) {
  FileId word = 0;
  int lib;
  if (fileid_is_syntan(path)) word = 0x40;
  else if (fileid_is_obj(path)) word = 0x10020;
  else if ((word = which_elf(path)) != 0) {
  } else if ((lib = fileid_is_library(path)) != 0) {
    word = lib == 1 ? 0x4010 : lib == 2 ? 0x2010 : 0x8010;
  }
  TRACEF("scan(%s) = 0x%llx", path, static_cast<unsigned long long>(word));
  return word;
}

FileId fileid(const char *path) {
  if (path == nullptr) return 0;
  const char *dot = strrchr(path, '.');
  FileId word;
  if (dot == nullptr) {
    word = scan(path);
  } else {
    const char *ext = dot + 1;
    if (extIs(ext, "c") || extIs(ext, "usb")) {
      // These two return before the existence check. Their words contain the FID_MISSING bit
      // already, so for them it says nothing about the file.
      word = extIs(ext, "c") ? 0x1203 : 0x80000001203ull;
      TRACEF("fileid(%s) = 0x%llx", path, static_cast<unsigned long long>(word));
      return word;
    }
    bool known;
    word = wordFor(path, ext, &known);
    if (!known) word = scan(path);
  }
  // A missing a.obj fails its content test, gets 0x20020 and ends as 0x21020.
  if (!exists(path)) word |= FID_MISSING;
  TRACEF("fileid(%s) = 0x%llx", path, static_cast<unsigned long long>(word));
  return word;
}

int fileid_is_c_fid(FileId word) { return (word & FID_C_SOURCE) ? 1 : 0; }
int fileid_is_c(const char *path) { return fileid_is_c_fid(fileid(path)); }

int fileid_is_asm_fid(FileId word) {
  // The mask drops the FID_MISSING bit, so a missing source still counts. An inc file,
  // 0x800000209, is reduced to 0x209 and matches none of the four.
  FileId bits = word & FID_ASM_MASK;
  return bits == 0x200209 || bits == 0x400209 || bits == 0x800209 || bits == 0x400000020dull;
}
int fileid_is_asm(const char *path) { return fileid_is_asm_fid(fileid(path)); }
int fileid_is_kind(FileId word, FileId mask) { return (word & mask) == mask; }

const char *valid_ext(const char *name, const char *list) {
  if (name == nullptr || list == nullptr) return nullptr;
  const char *dot = strrchr(name, '.');
  if (dot == nullptr || dot[1] == 0) return nullptr;
  const char *ext = dot + 1;
  const char *p = list;
  while (*p) {
    size_t n = strcspn(p, ",;:");
    // Comparing lengths first keeps "li" from matching "lib". For x.lpp and "lib:lpp:a" the first
    // item fails, the loop steps over the colon and the second is returned.
    if (n == strlen(ext) && n != 0 && strncmp(p, ext, n) == 0) return cache_stringN(p, static_cast<uint32_t>(n));
    p += n;
    if (*p) p++;
  }
  return nullptr;
}

int fileid_is_syntan_fp(FILE *fp) {
  if (fp == nullptr) return 0;
  char buf[61];
  size_t n = fread(buf, 1, 60, fp);
  // 42 bytes hold "Version", one separator and the 34 characters of the magic text.
  if (n < 42) return 0;
  buf[n] = 0;
  if (memcmp(buf, "Version", 7) != 0) return 0;
  // Skips whatever stands between the words up to the next letter. With " 9.80 " there, i stops at
  // 13 and at least 47 bytes are needed.
  size_t i = 7;
  while (i < n && !((buf[i] >= 'a' && buf[i] <= 'z') || (buf[i] >= 'A' && buf[i] <= 'Z'))) i++;
  size_t len = sizeof kSyntanMagic - 1;
  return n - i >= len && memcmp(buf + i, kSyntanMagic, len) == 0;
}

int fileid_is_syntan(const char *path) {
  if (!valid_ext(path, kSyntanExts)) return 0;
  FILE *fp = fopen(path, "rb");
  if (fp == nullptr) return 0;
  int r = fileid_is_syntan_fp(fp);
  fclose(fp);
  TRACEF("fileid_is_syntan(%s) = %d", path, r);
  return r;
}

// Leaves the stream at the next record. End of file and a malformed record both give 0, after
// which the accessors should not be used: a short read may have changed part of the body while
// type and length are still the old ones.
int getrec(FILE *fp) {
  if (fp == nullptr) return 0;
  uint8_t header[3];
  if (!readExact(fp, header, 3)) return 0;
  uint32_t length = le16(header);
  uint8_t type = header[2];
  if (type < 1 || type > 23 || length > kMaxBody) return 0;
  if (!readExact(fp, gRecord, length)) return 0;
  gRecordType = type;
  gRecordLength = length;
  return 1;
}

uint8_t getrec_type() { return gRecordType; }
uint32_t getrec_length() { return gRecordLength; }
const uint8_t *getrec_body() { return gRecord; }

// One END record is enough, and what follows it is not read. The first malformed record ends the
// search with 0.
int fileid_is_obj_fp(FILE *fp) {
  while (getrec(fp)) {
    if (gRecordType == 6) return 1;
  }
  return 0;
}

int fileid_is_obj(const char *path) {
  if (!valid_ext(path, kObjectExts)) return 0;
  FILE *fp = fopen(path, "rb");
  if (fp == nullptr) return 0;
  int r = fileid_is_obj_fp(fp);
  fclose(fp);
  TRACEF("fileid_is_obj(%s) = %d", path, r);
  return r;
}

const char *getString(FILE *fp) {
  if (fp == nullptr) return nullptr;
  std::string s;
  for (;;) {
    // An int is needed to tell the byte 0xFF from EOF.
    int c = fgetc(fp);
    if (c == EOF) return nullptr;  // no terminating zero: a short read
    if (c == 0) break;
    if (s.size() >= 32000) return nullptr;
    s.push_back(static_cast<char>(c));
  }
  return cache_string(s.c_str());
}

namespace {

// Reads a zero-ended name as getString does, without keeping it: its length,
// or -1 where getString gives nothing (the end of the file first, or more
// than 32,000 characters).  A library's directory is only checked here, so
// its names need not be interned.  The stream is this thread's alone, so its
// bytes are taken without the stream's lock, from its buffer in line.
long skipString(FILE *fp) {
  long n = 0;
  for (;;) {
    int c = getc_unlocked(fp);
    if (c == EOF) return -1;
    if (c == 0) return n;
    if (n >= 32000) return -1;
    n++;
  }
}

}  // namespace

// Walks the directory to find its size, then tests each module where it should begin. The offsets
// count from the start of the file, so the stream must be there on entry.
int fileid_is_library_fp(FILE *fp) {
  if (fp == nullptr) return 0;
  uint8_t header[4];
  if (!readExact(fp, header, 4)) return 0;
  uint32_t modules = le16(header + 2);
  uint64_t dirSize = 0;
  std::vector<uint32_t> lengths;
  for (uint32_t m = 0; m < modules; m++) {
    uint8_t entry[12];
    if (!readExact(fp, entry, 12)) return 0;
    uint32_t symbols = le16(entry + 2);
    lengths.push_back(le32(entry + 4));
    long name = skipString(fp);
    if (name <= 0) return 0;
    // A module named a.obj with the symbol _main takes 12+5+1 bytes plus 1+5+1 for the symbol, 25
    // in all, so the first module begins at 4+25 = 29.
    dirSize += 12 + static_cast<uint64_t>(name) + 1;
    for (uint32_t s = 0; s < symbols; s++) {
      if (getc_unlocked(fp) == EOF) return 0;
      long sym = skipString(fp);
      if (sym <= 0) return 0;
      dirSize += 2 + static_cast<uint64_t>(sym);
    }
  }
  int found = 0;
  uint64_t offset = 4 + dirSize;
  // Once both kinds are found, no further module can change the answer.
  for (uint32_t m = 0; m < modules && found != 3; m++) {
    // fseek takes a long, so a larger offset must not reach the cast. The 64-bit sum itself cannot
    // overflow with at most 65535 lengths of 32 bits.
    if (offset > static_cast<uint64_t>(LONG_MAX)) break;
    if (fseek(fp, static_cast<long>(offset), SEEK_SET) == 0) {
      if (fileid_is_obj_fp(fp)) {
        found |= 1;
      } else if (fseek(fp, static_cast<long>(offset), SEEK_SET) == 0 && fileid_is_syntan_fp(fp)) {
        found |= 2;
      }
    }
    offset += lengths[m];
  }
  return found;
}

int fileid_is_library(const char *path) {
  if (!valid_ext(path, kLibraryExts)) return 0;
  FILE *fp = fopen(path, "rb");
  if (fp == nullptr) return 0;
  int r = fileid_is_library_fp(fp);
  fclose(fp);
  TRACEF("fileid_is_library(%s) = %d", path, r);
  return r;
}

FileId which_elf_fp(FILE *fp) {
  if (fp == nullptr) return 0;
  uint8_t h[52];
  if (!readExact(fp, h, sizeof h)) return 0;
  // The fifth byte is the ELF class; 1 means 32-bit, whose header is the 52 bytes read above.
  if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F' || h[4] != 1) return 0;
  FileId word = 0x2000180;
  switch (le16(h + 18)) {
    case 204: word |= 0x400000000000ull; break;
    case 83: word |= 0x800000000000ull; break;
    case 118: word |= 0x1000000000000ull; break;
    case 8: word |= 0x2000000000000ull; break;
    case 40: word |= 0x4000000000000ull; break;
    // An unlisted machine keeps the base word, so the result is still nonzero and fileid_is_elf
    // holds.
    default: break;
  }
  return word;
}

FileId which_elf(const char *path) {
  if (path == nullptr) return 0;
  FILE *fp = fopen(path, "rb");
  if (fp == nullptr) return 0;
  FileId word = which_elf_fp(fp);
  fclose(fp);
  TRACEF("which_elf(%s) = 0x%llx", path, static_cast<unsigned long long>(word));
  return word;
}

int fileid_is_elf(const char *path) { return which_elf(path) != 0; }

// The library file: a 4-byte header, a directory of LibraryDirectoryEntry
// records listing each module's name, length, time stamp and symbols, then
// the module bodies in directory order.  All numbers are little-endian.
//
// Also here: which symbols a module lists (from an object file or an
// intermediate-code file), and the scrambling of intermediate-code bodies
// with the one scramble table of the system.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr unsigned LIB_HEADER_SIZE = 4;
constexpr unsigned LIB_ENTRY_HEAD = 12;        // fixed part of a directory entry
constexpr unsigned LIB_MAXSYM = 8000;          // symbols listed for one module
constexpr unsigned LIB_MAX_MODULE_NAME = 1011; // as the readers' entry buffers hold
constexpr unsigned LIB_MAX_SYMBOL_NAME = 1023;
constexpr unsigned LIB_MAX_FIELD = 65535;      // directory size, count, symbol area
constexpr unsigned LIB_SYNTAN_LINE = 2047;     // longest line scanned for symbols

// Symbol types of a directory entry.
enum : uint8_t { LIBSYM_DEFINED = 0, LIBSYM_COMMON = 2, LIBSYM_UNDEFINED = 6 };

struct LibSymbol {
  std::string name;
  uint8_t type = LIBSYM_DEFINED;
};

struct LibraryDirectoryEntry {
  std::string name;
  uint32_t length = 0;  // bytes of the module body
  uint32_t stamp = 0;   // seconds since 1970 (low 32 bits), read back as signed
  uint16_t symAreaSize = 0;
  std::vector<LibSymbol> symbols;
  // Where the entry and its body are in the file it was read from.
  size_t entryOffset = 0, entrySize = 0;
  uint64_t bodyOffset = 0;
};

struct LibraryImage {
  uint16_t headerDirSize = 0;  // the header's field, as stored
  uint32_t dirSize = 0;        // measured by walking the entries
  std::vector<LibraryDirectoryEntry> entries;
  uint64_t bodiesEnd = 0;      // offset one past the last body
};

enum class LibRead {
  Ok,
  ShortHeader,     // fewer than 4 bytes
  ShortDirectory,  // the directory ends inside an entry
};

// Reads the header and walks the directory.  The bodies are not read;
// image.bodiesEnd tells whether the file holds them all.
LibRead lib_readDirectory(std::span<const uint8_t> file, LibraryImage &image);

// The listing letter of a symbol type ("D?C???U"; '?' above 6).
char lib_symbolLetter(uint8_t type);

uint32_t lib_symbolAreaSize(const std::vector<LibSymbol> &symbols);
uint32_t lib_entrySize(std::string_view name, const std::vector<LibSymbol> &symbols);
// Appends one directory entry.  The caller checks the limits first
// (lib_entryFits).
void lib_appendEntry(std::vector<uint8_t> &out, std::string_view name, uint32_t length,
                     uint32_t stamp, const std::vector<LibSymbol> &symbols);
// True when the entry's fields can hold it and its names fit the readers.
bool lib_entryFits(std::string_view name, const std::vector<LibSymbol> &symbols);
void lib_putHeader(uint8_t out[LIB_HEADER_SIZE], uint16_t dirSize, uint16_t count);

// ---- module kinds -------------------------------------------------------------
bool lib_endsWithNoCase(std::string_view s, std::string_view suffix);
// A module or file whose name ends in ".syntan" holds intermediate code.
inline bool lib_isSyntanName(std::string_view name) { return lib_endsWithNoCase(name, ".syntan"); }
// True when the bytes read as object records up to an END record.
bool lib_readsAsObject(std::span<const uint8_t> bytes);

// ---- scrambling of intermediate-code bodies ----------------------------------
// The one scramble table: every writer and reader of scrambled bodies uses it.
inline constexpr uint8_t lib_scrambleTable[32] = {
    0x5A, 0xC3, 0x17, 0x8E, 0x2B, 0xF4, 0x61, 0x9D, 0x3C, 0xA7, 0x05, 0xDB, 0x72, 0x4E, 0xB9, 0x10,
    0xE6, 0x29, 0x94, 0x7F, 0x0B, 0xC8, 0x53, 0xAD, 0x36, 0xF1, 0x8A, 0x1D, 0x64, 0xBF, 0x42, 0xD7,
};

// Scrambles (or unscrambles: the operation is its own inverse) a body handed
// over in pieces of any size.  Bytes up to and including the first newline
// stay as they are; the k-th byte after it (k from 1) is XORed with
// (k mod 256) and with lib_scrambleTable[k mod 32].
class LibScrambler {
 public:
  void apply(uint8_t *data, size_t n);
  void apply(std::vector<uint8_t> &v) { apply(v.data(), v.size()); }

 private:
  bool pastNewline_ = false;
  uint32_t count_ = 0;
};

// ---- which symbols a module lists ---------------------------------------------
// The byte orders of the first IDENT record met in a run, shared by every
// module of that run.
struct LibIdentState {
  bool seen = false;
  uint8_t bytes[6] = {0, 1, 2, 3, 0, 1};
};

enum class LibScan {
  Ok,
  NoEnd,             // "no end record found"
  UnknownType,       // "unknown record type: %d"
  TooLong,           // "record too long: %d+%d"
  IncompleteSym,     // "incomplete symbol record"
  IncompleteDabs,    // "incomplete dabs record"
  IncompleteIdent,   // "incomplete ident record"
  IncompleteRecord,  // "incomplete record"
  IdentMismatch,     // "ident records do not match"
  TooManySymbols,    // more than LIB_MAXSYM symbols
};

struct LibModuleScan {
  std::vector<LibSymbol> symbols;
  uint32_t length = 0;   // bytes stored in the library
  bool defines = false;  // some listed symbol is a definition
  unsigned badType = 0, badLength = 0;
};

// Lists the symbols of an object module: GLOBAL symbols of types 0, 2 and 6
// and every named DABS entry, in file order; the module ends at its END
// record.
LibScan lib_scanObject(std::span<const uint8_t> bytes, LibIdentState &ident, LibModuleScan &scan);
// Lists the symbols of an intermediate-code module: externally visible
// names that it defines.
LibScan lib_scanSyntan(std::span<const uint8_t> bytes, LibModuleScan &scan);
// The text of a failure of lib_scanObject (after "Bad object code format:
// NAME: "); empty for Ok and TooManySymbols.
std::string lib_scanFailureText(LibScan s, const LibModuleScan &scan);

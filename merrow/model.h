// The program model of merrow: the source files, symbols, line records,
// psects with their placed ranges, segments and data blocks of the program
// being converted.  Every reader fills it through the adders here and every
// writer reads it; the completion step (complete_model) runs once after all
// inputs are read.  File and segment numbers are 1-based; 0 means none.
//
// Every record is owned by the model and lives as long as it does.  Texts
// are interned strings.  Addresses are in address units (word address
// times the psect's or segment's delta).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct HashTable;
struct MerrowContext;

// Space-flag bits of psects and segments (letters w, x, s, f).
enum : uint32_t { PDB_WRITE = 1, PDB_EXEC = 2, PDB_NOSPACE = 4, PDB_FAKE = 8 };

// Flags of a program symbol.
enum : uint32_t { SYM_ABS = 1, SYM_LOCAL = 2, SYM_DABS = 16 };

struct Psect;

// One placed piece of a psect.
struct PsectRange {
  uint64_t pr_low = 0;   // first address unit (link address)
  uint64_t pr_high = 0;  // last address unit, inclusive
  uint64_t pr_load = 0;  // load address unit
  const char *pr_file = nullptr;
  Psect *pr_psect = nullptr;
};

struct Psect {
  uint32_t ps_flags = 0;
  uint8_t ps_uselink = 0;  // ranges are placed and ordered by link address
  uint64_t ps_init = 0;
  const char *ps_name = nullptr;
  uint32_t ps_space = 0;
  std::vector<PsectRange> ps_ranges;
  uint32_t ps_delta = 0;
  Psect *ps_prev = nullptr;  // split chain
  Psect *ps_next = nullptr;
};

struct SegmentRange {
  Psect *sr_psect = nullptr;
  uint32_t sr_index = 0;  // place in the psect's ps_ranges
};

struct Segment {
  uint32_t sg_number = 0;
  uint64_t sg_addr = 0;  // link address
  uint64_t sg_load = 0;  // address in the image
  uint64_t sg_size = 0;
  uint32_t sg_flags = 0;
  const char *sg_name = nullptr;
  uint32_t sg_delta = 0;
  uint32_t sg_space = 0;
  std::vector<SegmentRange> sg_ranges;
  uint8_t sg_noranges = 0;
};

struct DataBlock {
  uint64_t da_addr = 0;  // load address
  uint64_t da_len = 0;
  std::vector<uint8_t> da_bytes;
  uint32_t da_seg = 0;
};

struct ProgramSymbol {
  uint32_t sy_file = 0;
  uint64_t sy_value = 0;
  uint64_t sy_load = 0;
  Psect *sy_psect = nullptr;
  uint32_t sy_seg = 0;
  uint32_t sy_flags = 0;
  const char *sy_name = nullptr;
  uint32_t sy_space = 0;
};

struct LineRecord {
  uint32_t ln_file = 0;
  uint64_t ln_addr = 0;
  uint64_t ln_end = 0;
  uint32_t ln_seg = 0;
  uint32_t ln_kind = 0;
  uint64_t ln_line = 0;
  Psect *ln_psect = nullptr;
};

struct SourceFile {
  const char *sf_name = nullptr;
  std::vector<ProgramSymbol> sf_syms;  // built at completion
  uint32_t sf_nsyms = 0;
  std::vector<LineRecord> sf_lines;    // built and sorted at completion
  uint32_t sf_nlines = 0;
  uint32_t sf_index = 0;
};

struct ProgramModel {
  ProgramModel();
  ~ProgramModel();
  ProgramModel(const ProgramModel &) = delete;
  ProgramModel &operator=(const ProgramModel &) = delete;

  std::vector<SourceFile> files;
  std::unordered_map<std::string, uint32_t> fileByName;  // lower-case name -> number
  std::vector<ProgramSymbol> symbols;
  std::unordered_map<std::string, size_t> symbolByName;  // first entered wins
  std::unordered_map<uint64_t, size_t> symbolByValue;
  std::vector<LineRecord> lines;
  HashTable *psects;                                     // name -> Psect*, 123 buckets
  std::vector<std::unique_ptr<Psect>> psectStore;
  // psects' values in the table's order, made again after an insertion
  std::vector<Psect *> psectList;
  bool psectListValid = false;
  std::vector<std::unique_ptr<Segment>> segments;        // number = place + 1
  std::vector<DataBlock> datablocks;
  std::unordered_map<std::string, uint32_t> psect_flag_map;
  std::set<uint32_t> code_spaces, data_spaces, eeprom_spaces;

  bool mapped = false;               // map_data_list_to_segments has run
  uint32_t strayCount = 0;
  uint32_t straySeg = 0;             // number of the current stray segment
  std::vector<uint32_t> baseFiles;   // first file of each base name (line_address)
  bool baseFilesBuilt = false;
  std::unordered_map<std::string, uint32_t> uniqueNames;  // unique_name counters
};

// ---- files, symbols, lines ---------------------------------------------------
uint32_t add_file(MerrowContext &cx, const char *name);
SourceFile *find_file(MerrowContext &cx, const char *name);
void add_symbol(MerrowContext &cx, const ProgramSymbol &sym);
ProgramSymbol *find_symbol(MerrowContext &cx, const char *name);
ProgramSymbol *find_symbol_at(MerrowContext &cx, uint64_t value);
ProgramSymbol *find_file_symbol(MerrowContext &cx, const char *file, const char *name);
int symbol_location(MerrowContext &cx, const char *name, uint64_t *value, uint32_t *seg);
void add_line(MerrowContext &cx, const LineRecord &line);

// An inclusive address range of the line-address search.
struct AddrPair {
  uint32_t lo, hi;
};
// The exact form over every file, and the two-step form (exact, then by base
// name) of the module-range computation.  1: the line has an address; -1:
// it lies between two records (the following record's address); 0: none.
int line_address(MerrowContext &cx, const char *file, uint64_t line, uint64_t *addr,
                 const std::vector<AddrPair> *ranges);
int line_address_any(MerrowContext &cx, const char *file, uint64_t line, uint64_t *addr,
                     const std::vector<AddrPair> *ranges);

// ---- psects --------------------------------------------------------------------
Psect *merr_add_psect(MerrowContext &cx, const char *name, uint32_t space, uint32_t delta);
Psect *find_psect(MerrowContext &cx, const char *name);
PsectRange *merr_add_psect_range(MerrowContext &cx, Psect *ps, uint64_t low, uint64_t end,
                                 uint64_t load, const char *file);
void set_range_low(MerrowContext &cx, Psect *ps, uint64_t value);
void set_range_high(MerrowContext &cx, Psect *ps, uint64_t value);
void set_range_load(MerrowContext &cx, Psect *ps, uint64_t value);
PsectRange *psect_find_range(Psect *ps, uint64_t value, bool allow_end);
// The psects in the order of their table (bucket order).
// The psects in the table's order; valid until the next psect is added.
const std::vector<Psect *> &psect_list(MerrowContext &cx);

// ---- segments and data ---------------------------------------------------------
void add_seg(MerrowContext &cx, const Segment &s);
void add_seg_internal(MerrowContext &cx, bool gather, const Segment &s);
Segment *find_segment(MerrowContext &cx, const char *name);
Segment *segment_by_number(MerrowContext &cx, uint32_t number);  // none for 0 or too high
const char *unique_segment_name(MerrowContext &cx, const char *name);
uint32_t segment_of_address(MerrowContext &cx, uint64_t address, uint32_t number, uint64_t scale);
void add_data(MerrowContext &cx, uint64_t addr, uint64_t len, const uint8_t *bytes, uint32_t seg);
const char *unique_name(std::unordered_map<std::string, uint32_t> &table, const char *name);
void split_data_block(MerrowContext &cx, size_t block, int64_t n);
void map_data_list_to_segments(MerrowContext &cx);
bool is_code_space(MerrowContext &cx, uint32_t n);
bool is_data_space(MerrowContext &cx, uint32_t n);
bool seg_is_code(MerrowContext &cx, uint32_t number);
bool seg_is_data(MerrowContext &cx, uint32_t number);
bool seg_is_eeprom(MerrowContext &cx, const Segment *s);

// Maps the data, computes the line ends and builds each file's arrays.
void complete_model(MerrowContext &cx);

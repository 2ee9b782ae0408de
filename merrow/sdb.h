// The debug model of merrow and its reader.  The code generators write one
// symbolic-debug (SDB) text file per C module; merrow reads the SDB file of
// every module its map-file or symbol-file input names into one tree: the
// global scope with the base types, one module per file read, and inside
// them functions, blocks, variables with their locations over line spans,
// typedefs, structures, unions, enumerations and file-name marks.
//
// Every node is an SdbSymbol, owned by the DebugModel and kept until the
// program ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "merrow/debugtype.h"

struct MerrowContext;
struct ProgramSymbol;

enum SdbClass : uint32_t {
  sc_null = 0, sc_extern = 1, sc_global = 2, sc_static = 3, sc_auto = 4, sc_param = 5,
  sc_typedef = 6, sc_module = 7, sc_line = 8, sc_block = 9, sc_func = 10, sc_reg = 11,
  sc_struct = 12, sc_enum = 13, sc_filename = 14, sc_asmodule = 15,
};

enum : uint32_t { SDB_FAKED = 1 };
enum : uint32_t { LOC_REG = 0, LOC_ADDR = 1, LOC_FRAME = 2, LOC_SYMBOL = 3 };

constexpr uint32_t SDB_HASH_BUCKETS = 47;

struct SdbLocation {
  const char *lo_file = nullptr;
  uint32_t lo_line = 0;
  uint32_t lo_lopc = 0;
  uint32_t lo_endline = 0;  // 0: open
  uint32_t lo_hipc = 0;     // inclusive
  uint32_t lo_kind = 0;
  uint32_t lo_serial = 0;
  const char *lo_name = nullptr;
  uint64_t lo_value = 0;
  uint32_t lo_space = 0;
};

struct SdbRange {
  uint32_t lo = 0, hi = 0;  // inclusive
};

struct SdbMember {
  const char *sm_name = nullptr;
  DebugType sm_type;
  uint64_t sm_size = 0;
  uint64_t sm_offset = 0;
  uint32_t sm_bitwidth = 0;
  uint32_t sm_bitoff = 0;
};

struct SdbEnumValue {
  const char *name = nullptr;
  int64_t value = 0;
};

struct SdbSymbol {
  const char *sdb_name = nullptr;
  SdbSymbol *sdb_next = nullptr;  // next in the enclosing scope's hash bucket
  uint32_t sdb_coff_index = 0;
  uint32_t sdb_flags = 0;
  uint32_t sdb_line = 0;
  uint32_t sdb_sclass = sc_null;
  SdbSymbol *sdb_parent = nullptr;
  uint32_t sdb_index = 0;

  // Scopes (sc_module, sc_asmodule, sc_block, sc_func).
  uint32_t bl_start = 0;
  const char *bl_file = nullptr;
  uint32_t bl_end = 0;
  uint32_t bl_extra[4] = {0, 0, 0, 0};
  std::vector<SdbSymbol *> bl_members;
  std::vector<SdbSymbol *> bl_hash;  // SDB_HASH_BUCKETS chains, made with the scope
  SdbSymbol *bl_func = nullptr;
  uint32_t bl_inline = 0;
  uint32_t bl_nranges = 0;
  std::vector<SdbRange> bl_ranges;

  // Variables, functions and typedefs.
  uint64_t va_size = 0;
  const char *va_alias = nullptr;
  const char *va_srcname = nullptr;
  DebugType va_type;
  uint64_t va_dim = 0;
  std::vector<SdbLocation> va_locations;
  uint32_t va_inline = 0;

  // Structures and unions.
  uint8_t st_union = 0;
  uint64_t st_size = 0;
  const char *st_tag = nullptr;
  std::vector<SdbMember> st_members;
  uint32_t st_nmembers() const { return static_cast<uint32_t>(st_members.size()); }

  // Enumerations.
  uint64_t en_size = 0;
  uint32_t en_base = 0;  // BT_INT or BT_UNSIGNED once sized
  const char *en_tag = nullptr;
  std::vector<SdbEnumValue> en_values;
  uint16_t en_count() const { return static_cast<uint16_t>(en_values.size()); }

  uint32_t bl_count() const { return static_cast<uint32_t>(bl_members.size()); }
};

// The tree and the reader's state for the run.
struct DebugModel {
  std::vector<std::unique_ptr<SdbSymbol>> store;
  SdbSymbol *sdb_global = nullptr;
  SdbSymbol *current = nullptr;       // current scope
  uint32_t line = 0;                  // current SDB line
  const char *file = nullptr;         // current source file
  SdbSymbol *lastfun = nullptr;       // function waiting for its trailing number
  uint32_t inlineNumber = 0;
  uint32_t tokLine = 0, tokCol = 0;   // where the last token began
  uint32_t serial = 0;                // location serial numbers
  std::unordered_map<std::string, SdbSymbol *> filesRead;  // SDB path -> module
  std::unordered_map<std::string, std::string> defines;
  std::unordered_map<std::string, int64_t> almanacR, almanacM;  // lower-case names
  bool frameptrCached = false;
  int64_t frameptr = 0;
  std::vector<const char *> prefixes;  // prefixes of the SDB file being read
  bool sdbRead = false;                // an SDB file was read: there is a debug model to write
};

SdbSymbol *sdb_new(MerrowContext &cx, uint32_t sclass, const char *name);
void sdb_init_global(MerrowContext &cx);
SdbSymbol *sdb_read_module(MerrowContext &cx, const char *name);
// Reads an SDB file from an open stream (path is the name for messages);
// the fuzz harness and the tests use it directly.
SdbSymbol *sdb_read_stream(MerrowContext &cx, FILE *fp, const char *path, const char *name);
SdbSymbol *sdb_add_filename(MerrowContext &cx, SdbSymbol *scope, const char *name, uint32_t line);
SdbSymbol *sdb_find_symbol(MerrowContext &cx, const char *name);
// What sdb_find_symbol answers for every name at once, for a caller that
// asks for many names while the symbols stay as they are: each name with
// the symbol sdb_find_symbol would find for it.
std::unordered_map<std::string_view, SdbSymbol *> sdb_symbol_index(MerrowContext &cx);
SdbSymbol *sdb_lookup(MerrowContext &cx, const char *name, SdbSymbol *scope, uint32_t position);
DebugType parse_type_string(MerrowContext &cx, const char *text);
bool sdb_has_framptr(MerrowContext &cx);
int64_t sdb_frameptr(MerrowContext &cx);
const char *sdb_define(MerrowContext &cx, const char *name);
bool isreentrant(const SdbSymbol *sym);
bool sdb_memory_location(const SdbSymbol *sym, uint64_t *value, uint32_t *seg);
bool sdb_func_address(const SdbSymbol *func, uint64_t *value, uint32_t *seg);
std::string location_text(const SdbLocation &loc);
bool location_compare(const SdbLocation &a, const SdbLocation &b);  // a before b
void sdb_add_location(MerrowContext &cx, SdbSymbol *sym, const SdbLocation &loc);
// Enters a member of a scope at the end of its name-hash chain.
void sdb_hash_enter(SdbSymbol *scope, SdbSymbol *sym);
uint32_t sdb_hash_index(const char *name);

// The innermost function body or block of a source file whose lines
// include `line`; none when no scope of that file does.
SdbSymbol *sdb_innermost_block(MerrowContext &cx, const char *file, uint32_t line);
// The locals of a scope, each as its name, its type and " = <location>; ".
void sdb_print_locals(MerrowContext &cx, const SdbSymbol *scope, FILE *out);
// The program symbols of a function body's entry and of its "__end_of" label.
void sdb_function_symbols(MerrowContext &cx, const SdbSymbol *func, ProgramSymbol **entry, ProgramSymbol **end);
// Bytes of float and double: 4 with IEEE_FLT (IEEE_DBL) among the run's prefixes, else 3.
uint32_t sdb_float_size(MerrowContext &cx);
uint32_t sdb_double_size(MerrowContext &cx);
// True when the qualifiers before the type's first pointer carry every bit of the mask.
bool type_has_all_quals(const DebugType &t, uint64_t mask);

// The dump of the whole model and the text of one type.
void sdb_dump(MerrowContext &cx, FILE *out);
std::string type_text(MerrowContext &cx, const DebugType &t);
const char *sclass_name(uint32_t sclass);

// Reshaping for output: modules per source file, then address ranges.
void sdb_raise_all_files(MerrowContext &cx);
void sdb_calc_ranges(MerrowContext &cx);

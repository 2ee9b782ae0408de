// merrow's knowledge of the two device lines: one ProcessorDescription per
// line (registers, SDB prefix names, device-name test, base types, qualifier
// letters, location check, type sizes, instruction width, ELF record), and
// the choice of one of them for the run from the first SDB file that
// selects one.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct MerrowContext;
struct SdbSymbol;
struct SdbLocation;
struct TypeMod;
struct DebugType;
struct Segment;
struct ProgramSymbol;

struct RegisterEntry {
  const char *name;
  uint8_t pieces;
  uint8_t flag;
  uint32_t piece[4];
};

struct BaseTypeRow {
  const char *name;  // null ends the table
  uint8_t size;
  uint8_t kind;      // BT_*
};

struct QualifierRow {
  const char *name;
  char letter;       // '0': not selectable from a type string
  uint64_t mask;
};

// What the ELF writer asks of a device line.
struct ElfRecord {
  const char *er_name;
  bool (*er_accepts)(uint8_t osabi);
  uint32_t er_header_flags;   // bits the record sets in e_flags
  const char *er_no_sp_text;  // the check reported when the SP register is asked for
};

struct ProcessorDescription {
  const char *pd_name;
  const RegisterEntry *pd_registers;
  uint32_t pd_nregisters;
  const char *const *pd_prefixes;       // ends with null
  const char *const *pd_prefix_values;  // parallel to pd_prefixes, or null
  bool (*pd_is_for_device)(const char *device);
  const BaseTypeRow *pd_base_types;
  uint32_t pd_register_bound;           // register locations below it are accepted
  uint64_t (*pd_type_size)(const DebugType &t, size_t index);
  const QualifierRow *pd_qualifiers;
  uint32_t pd_nqualifiers;
  uint32_t pd_insn_width;
  uint32_t pd_line_span;
  const ElfRecord *pd_elf;
};

// Accepts or refuses a variable's location (may turn a frame location into
// an address location); `scope` is where the symbol is declared.
bool pd_check_location(MerrowContext &cx, const ProcessorDescription &pd, SdbSymbol *sym,
                       SdbLocation *loc, SdbSymbol *scope);
void pd_size_enum(SdbSymbol *en);
const char *pd_location_text(const SdbSymbol *sym, const SdbSymbol *scope);

extern const ProcessorDescription vyk18_description;
extern const ProcessorDescription vyk_description;
// The candidates of the selection, in order, ending with null.
extern const ProcessorDescription *const processor_candidates[];
// The ELF records in the ELF writer's order: VYK18, VYK, default; null ends it.
extern const ElfRecord *const elf_records[];

// Selection state of the run.
struct ProcessorState {
  const ProcessorDescription *current_processor = nullptr;
  bool havePrefixSet = false;
  std::set<std::string> prefix_set;
  bool done = false;
};

bool machine_select(MerrowContext &cx, const std::vector<const char *> &prefixes);
bool machine_match(MerrowContext &cx, const ProcessorDescription *const *candidates,
                   const std::vector<const char *> &prefixes, const char *processor);
bool machine_add_prefix(MerrowContext &cx, const char *name);
bool machine_has_prefix(MerrowContext &cx, const char *name);
int machine_register_index(MerrowContext &cx, const char *name);
// First place of `part` in `text` without regard to case; null for no text.
const char *find_nocase(const char *text, const char *part);

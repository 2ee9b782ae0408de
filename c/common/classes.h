// Linker classes, memory spaces and psects: how the memory of a device is
// described to the passes.  A memory space (program space, data space,
// EEPROM, data stack, configuration bits, ...) holds linker classes (CODE,
// CONST, RAM, BANK0, COMMON, STACK, ...); a class is a named set of address
// ranges in which the linker may place psects, and lists the psects known to
// live in it.  The driver builds these records from the device and its
// options, hands them to the code generator and the linker as option text,
// reads the linker's map back into them and reports memory use from them;
// the code generators and assemblers rebuild them from the option text.
//
// Every class keeps three range lists (lists.h): kind 0 its addresses, kind
// 1 excluded addresses, kind 2 addresses reserved for the whole space.  Its
// free ranges are kind 0 less kind 1; a placement search also takes kind 2
// off.
//
// The second half of this header is the option text: numbers, a class's
// ranges ("BANK0=00h-0FFhx3"), memory-space text ("3:eedata:0@EEDATA=0h-0FFh"),
// the bound symbols of a range list and the memory-space flag letters.
#pragma once

#include <cstdint>

#include "c/common/lists.h"

struct Vector;
struct LinkerClass;

// Units of measure of classes, spaces and psects.
enum : uint32_t { UNIT_NONE = 0, UNIT_BITS = 1, UNIT_BYTES = 2, UNIT_WORDS = 3 };
// Range kinds of a class.
enum : uint32_t { RANGE_CLASS = 0, RANGE_EXCLUDED = 1, RANGE_RESERVED = 2 };
// Actions of find_class_gap_ex.
enum : int { GAP_EXCLUDE = 1, GAP_RESERVE = 2, GAP_FIND = 3 };
// Sort keys of sort_psects.
enum : int { SORT_LINK = 1, SORT_LOAD = 2, SORT_SIZE = 3 };
// Memory-space flag bits.
enum : uint32_t { SPACE_WRITE = 1, SPACE_EXEC = 2, SPACE_NOPROG = 4, SPACE_FAKE = 8 };

struct MemorySpace {
  const char *ms_name;     // "eedata", "stack", "config", ...
  uint32_t ms_number;      // the linker's space number; -1 for the driver's "OTHER"
  const char *ms_title;    // "EEPROM space", "Data stack space", ...
  LinkerClass *ms_classes;
  uint32_t ms_unit;
  MemorySpace *ms_next;
  uint32_t ms_cleared;     // 1 once its ranges or classes were freed
  uint8_t ms_hidden;       // kept out of the driver's memory summary
  uint8_t ms_dataSpace;    // 1 for data spaces, 0 for code spaces
};

struct ClassPsect {
  const char *cp_name;         // interned
  uint32_t cp_unit;
  const char *cp_description;  // interned, such as "Stack in bank %u"
  uint32_t cp_size;            // in the class's unit
  uint32_t cp_linkAddr;
  uint32_t cp_loadAddr;
  ClassPsect *cp_next;
};

struct LinkerClass {
  const char *lc_name;  // interned, compared case-sensitively
  uint32_t lc_unit;
  ClassPsect *lc_psects;
  uint32_t lc_loadOffset;  // added to a range's first address for its load address
  uint32_t lc_overrun;     // overrun length, 0 for none
  RangeNode *lc_ranges[3]; // by kind
  uint8_t lc_hidden;
  LinkerClass *lc_next;
  MemorySpace *lc_space;   // the owner
  uint64_t lc_number;      // a value the driver attaches, carried in the memory-space text
};

// ---- memory spaces ------------------------------------------------------------
// The space of the template's name (nothing changed), else a copy of the
// template (no classes) appended at the end.
MemorySpace *add_memory_space(MemorySpace **head, const MemorySpace *tmpl);
MemorySpace *find_memory_space(MemorySpace *list, const char *name);  // ignoring case
void replace_memory_space(MemorySpace **head, MemorySpace *old, MemorySpace *replacement);
void remove_memory_space(MemorySpace **head, MemorySpace *space);
void clear_space_ranges(MemorySpace *space);
void clear_space_kind2(MemorySpace *space);
void free_space_classes(MemorySpace *space);
void free_memory_spaces(MemorySpace *list);
// An independent copy of every space and class with their range lists; the
// psect records are shared (they are never freed).
MemorySpace *copy_memory_spaces(const MemorySpace *list);
void spread_reserved_ranges(MemorySpace *space);
void add_space_range(MemorySpace *space, uint32_t kind, uint32_t lo, uint32_t hi, uint32_t boundary);
int space_contains_addr(uint32_t address, const MemorySpace *space);
// number -1 means every space.
int spaces_contain_addr(uint32_t address, const MemorySpace *list, uint32_t number);
uint32_t space_size(const MemorySpace *space);

// ---- linker classes -------------------------------------------------------------
LinkerClass *add_class(MemorySpace *space, const char *name, uint32_t unit, uint32_t loadOffset,
                       uint32_t overrun, uint64_t number);
LinkerClass *find_class(const MemorySpace *space, const char *name);
LinkerClass *find_class_any(const MemorySpace *list, const char *name);
void match_classes(const MemorySpace *space, const char *prefix, Vector *result);
void match_classes_any(const MemorySpace *list, const char *prefix, Vector *result);
void remove_class(MemorySpace *space, LinkerClass *cls);
// Boundary 0: joined into the list; otherwise cut into one node per block.
void add_class_range(LinkerClass *cls, uint32_t kind, uint32_t lo, uint32_t hi, uint32_t boundary);
void add_class_range_whole(LinkerClass *cls, uint32_t kind, uint32_t lo, uint32_t hi);
void repeat_class_range(LinkerClass *cls, uint32_t kind, uint32_t lo, uint32_t hi, uint32_t step);
RangeNode *remap_class_range(LinkerClass *cls, uint32_t oldStart, uint32_t newStart, uint32_t newEnd);
// The class's kind-0 list becomes its intersection with the other's; with
// `share`, its kind-1 list becomes a copy of the other's.
LinkerClass *restrict_class_ranges(LinkerClass *cls, const LinkerClass *other, int share);
void free_class_ranges(LinkerClass *cls);
void free_class_list(LinkerClass *first);
uint32_t class_top_kind0(const LinkerClass *cls);
uint32_t class_top_addr(const LinkerClass *cls);
uint32_t class_bottom_addr(const LinkerClass *cls);
int class_contains_addr(uint32_t address, const LinkerClass *cls);
int class_contains_range(const RangeNode *range, const LinkerClass *cls);
uint32_t class_size(const LinkerClass *cls);
// A new single node (free it with free_ranges); {0, 0xFFFFFFFF} when none.
RangeNode *largest_range(const LinkerClass *cls);
RangeNode *smallest_range(const LinkerClass *cls);  // none when none
// Searches the placement candidates of the class for a block of `size` and,
// for GAP_EXCLUDE and GAP_RESERVE, reserves it in every class of the space.
// The result is a new single node (free_ranges) holding the block, or none.
RangeNode *find_class_gap(MemorySpace *space, LinkerClass *cls, uint32_t size, int mode);
RangeNode *find_class_gap_ex(MemorySpace *space, LinkerClass *cls, uint32_t size, int mode, int top);

// ---- psects ------------------------------------------------------------------------
void add_psect(LinkerClass *cls, const char *name, uint32_t unit, const char *description,
               uint32_t linkAddr, uint32_t loadAddr, uint32_t size);
ClassPsect *find_psect(const LinkerClass *cls, const char *name);
ClassPsect *lookup_psect(const LinkerClass *cls, const char *name);
void append_psect(ClassPsect *first, ClassPsect *second);
const char *psect_base_lookup(const ClassPsect *first, const char *name);
uint32_t psect_prefix_unit(const LinkerClass *cls, const char *name);
void sort_psects(LinkerClass *cls, int mode);
// `units` rows: a unit name first, ended by a row whose name is none.
uint64_t class_psect_usage(LinkerClass *cls, const char *const (*units)[2]);

// ---- units -------------------------------------------------------------------------
uint64_t convert_units(uint64_t value, uint32_t from, uint32_t to);
double percentage(uint64_t part, uint64_t whole);

// ---- option text ------------------------------------------------------------------
// A number: hexadecimal digits with an optional 0x in front and an optional
// radix letter behind (H hexadecimal, O or Q octal, D decimal; without a
// letter decimal, or hexadecimal after 0x).  0 and the cursor moved past it,
// or non-zero for a bad number (cursor unchanged).
int getnum(const char **cursor, uint32_t *result);
// "<prefix><name>=<items>" for the class's free ranges; "" when there are none.
const char *class_ranges_string(const LinkerClass *cls, const char *prefix, const char *name);
// Adds the ranges of "...=<items>[/<load>]" to the class; errors are fatal
// (messages 442 to 446, 448, 449).
void parse_class_ranges(LinkerClass *cls, const char *text);
// "<space number>:<space name>:<class number>@<class name>=<items>": finds or
// makes the space and the class and reads the ranges; returns the class.
LinkerClass *parse_memory_space(const char *text, MemorySpace **head);
// __L<name><n> and __H<name><n> for every node, on standard output.
void emit_range_symbols(const RangeNode *list, const char *name);
const char *space_flags_string(uint32_t flags);
uint32_t parse_space_flags(const char *text);

// The LKM model: the linker's account of one linked program (the psects of
// every object file, the unused memory of every class, the line table, the
// symbols, the psect splits, the DABS reservations, the segments and the
// note psects), and the LKM map file that carries it between programs.
//
// The linker (binder) starts an empty model with lkm_load(nullptr), fills it
// with the adders and writes it with lkm_write.  The driver (drover) reads
// the linker's file with lkm_load and asks for unused ranges and function
// sizes; the debug converter (merrow) tests a file with lkm_isLKM, reads it
// with lkm_read and queries everything.
//
// There is one model per program, in module state.  Every string in it is
// interned and lives until the program ends.  Addresses and lengths of
// psects, lines and segments are in delta units (addressable units of the
// psect's space); the delta is the number of bytes in one unit.
//
// Every table keyed by a name is ordered by the string hash of the hash
// table module (h = h * 33 + c from 5381) and then by strcmp: that order,
// not the alphabet, is the order of every list a query returns and of every
// section of the file.  Inserting a key already present keeps the first.
//
// Lists returned by queries are new vectors that the caller frees with
// vec_destroy; the records in them stay the model's.
#pragma once

#include <cstdint>
#include <cstdio>

struct Vector;

// One psect of one object file.
struct LkmPsect {
  const char *lkmps_obj;    // object file that defines it
  const char *lkmps_name;
  const char *lkmps_class;  // "-" when none was given
  uint32_t lkmps_space;
  uint64_t lkmps_link;      // link address, delta units
  uint64_t lkmps_load;      // load address, delta units
  uint64_t lkmps_length;    // delta units
  uint32_t lkmps_delta;     // bytes per address unit
  LkmPsect *lkmps_next;     // split chain; empty until the chains are linked
  LkmPsect *lkmps_prev;
};

// lo..hi, both inclusive, in delta units.
struct AddressRange {
  uint64_t lo;
  uint64_t hi;
};

// Unused memory of one class.
struct LkmUnused {
  const char *lkmun_class;
  uint32_t lkmun_delta;   // taken from the first range added for the class
  Vector *lkmun_ranges;   // of AddressRange*, in the order added
};

// One source-line-to-address mapping.
struct LkmLine {
  const char *lkmln_obj;
  const char *lkmln_file;   // source file
  uint64_t lkmln_line;      // never 0
  uint64_t lkmln_addr;      // absolute, delta units of its psect
  const char *lkmln_psect;
  const char *lkmln_class;
};

// The line table of one object file.
struct LkmLineList {
  const char *lkmll_obj;
  Vector *lkmll_lines;      // of LkmLine*, in the order added (or sorted)
  int lkmll_sorted;         // set by sorting, cleared by every addition
};

struct LkmSymbol {
  const char *lkmsym_label;
  uint64_t lkmsym_value;
  int64_t lkmsym_adjust;    // value + adjustment = load address
  const char *lkmsym_class; // "-" when none
  uint32_t lkmsym_space;
  const char *lkmsym_psect; // "-" when none
  const char *lkmsym_obj;   // "-" when none
};

struct LkmSplit {
  const char *lkmsp_parent;
  const char *lkmsp_child;
  int lkmsp_linked;
};

// One use of the assembler's DABS directive.
struct LkmDabs {
  const char *lkmdabs_name; // "-" when the DABS had no label
  uint32_t lkmdabs_space;
  uint64_t lkmdabs_addr;    // bytes
  uint32_t lkmdabs_size;    // bytes
};

struct LkmSegment {
  const char *lkmseg_name;
  uint32_t lkmseg_space;
  uint64_t lkmseg_link;     // delta units
  uint64_t lkmseg_file;     // file address, bytes
  uint32_t lkmseg_size;     // delta units
  uint32_t lkmseg_delta;
};

// A note psect and its bytes.
struct LkmNote {
  const char *lkmnp_name;
  uint32_t lkmnp_length;    // byte count
  uint8_t *lkmnp_data;
  uint32_t lkmnp_capacity;  // bytes allocated for lkmnp_data
};

// ---- model life -------------------------------------------------------------
// Frees any current model and starts an empty one.
void lkm_init();
// Frees the model and every record in it; nothing when there is none.
void lkm_free();
// True while a model exists (after lkm_init or a successful read).
int lkm_initialised();

// ---- adders ---------------------------------------------------------------------
// Each reports what it refuses or complains of as message 1437 "LKM error:
// %s" (at the LKM file's line while one is being read or written) and
// returns none when it refuses.  Strings may be null where noted.
LkmPsect *lkm_add_psect(const char *obj, const char *name, const char *cls /* may be null */,
                        uint32_t space, uint64_t link, uint64_t load, uint64_t length,
                        uint32_t delta);
LkmUnused *lkm_add_unused(const char *cls, uint32_t delta, uint64_t lo, uint64_t hi);
LkmLine *lkm_add_line(const char *obj, const char *file, uint64_t line, uint64_t addr,
                      const char *psect, const char *cls);
LkmSymbol *lkm_add_symbol(const char *label, uint64_t value, int64_t adjust,
                          const char *cls, uint32_t space, const char *psect,
                          const char *obj);
void lkm_add_split(const char *parent, const char *child);
void lkm_add_dabs(const char *name /* may be null */, uint32_t space, uint64_t addr,
                  uint32_t size);
LkmSegment *lkm_add_segment(const char *name, uint32_t space, uint64_t link,
                            uint64_t file, uint32_t size, uint32_t delta);
void lkm_append_note(const char *name, uint32_t count, const uint8_t *bytes);

// ---- queries ---------------------------------------------------------------------
Vector *lkm_psects();                  // of LkmPsect*: object files in order, psects in order
LkmPsect *lkm_find_psect(const char *obj, const char *name);
Vector *lkm_unused();                  // of LkmUnused*
LkmUnused *lkm_find_unused(const char *cls);
Vector *lkm_line_objects();            // of const char*: objects with line entries
Vector *lkm_lines_of_object(const char *obj);  // of LkmLine*, sorted
void lkm_sort_lines();
LkmSymbol *lkm_find_symbol(const char *label);
Vector *lkm_symbols();                 // of LkmSymbol*
Vector *lkm_splits();                  // of LkmSplit*, in the order added
Vector *lkm_dabs();                    // of LkmDabs*: unnamed (in order added), then named
LkmDabs *lkm_find_dabs(const char *label);
LkmSegment *lkm_find_segment(const char *name);
Vector *lkm_segments();                // of LkmSegment*
LkmNote *lkm_find_note(const char *name);
Vector *lkm_notes();                   // of LkmNote*

// The address ranges (delta units) that a function occupies: from its
// symbol to its "__end_of" symbol, across the split chain of its psect.
// New vector of AddressRange*; free it with lkm_free_ranges.
Vector *lkm_function_ranges(const char *label);
void lkm_add_range(Vector *ranges, uint64_t lo, uint64_t hi);
uint64_t lkm_function_size(const char *label);
uint64_t lkm_ranges_size(const Vector *ranges);
void lkm_free_ranges(Vector *ranges);

// Order of the line table: address, source file, line, psect.
int lkm_line_compare(const LkmLine *a, const LkmLine *b);

// ---- the LKM map file ------------------------------------------------------------
// Starts an empty model; with a path reads that file into it (fatal message
// 141 when it cannot be opened) and returns the result of lkm_read, else
// returns true.
bool lkm_load(const char *path);
// Reads the whole file into a new model; true when all eight sections were
// found.  Always closes the stream.
bool lkm_read(FILE *fp, const char *path);
// The sections of the map file, as bits of lkm_load_sections's choice.
enum : unsigned {
  LKM_PSECTS = 1u << 0,
  LKM_UNUSED = 1u << 1,
  LKM_LINETAB = 1u << 2,
  LKM_SYMTAB = 1u << 3,
  LKM_SPLITSTAB = 1u << 4,
  LKM_DABS = 1u << 5,
  LKM_SEGMENTS = 1u << 6,
  LKM_NOTES = 1u << 7,
  LKM_ALL_SECTIONS = (1u << 8) - 1
};
// As lkm_load, for a caller that asks only some of the model: the rows of
// the sections chosen are read (and checked) as lkm_load reads them, the
// rows of the others are passed over unread.  The eight section headers are
// looked for as lkm_load looks for them, with the same result.  The text
// fields of the rows read stay in the file's text, kept until the program
// ends, in place of being interned: compare them by their text.
bool lkm_load_sections(const char *path, unsigned sections);
// Rewinds the stream and tells whether its first line that is neither empty
// nor a comment begins with "%LKM"; false for no stream.
bool lkm_isLKM(FILE *fp);
// Writes the model to the file (through a temporary name beside it, renamed
// when complete); fatal message 378 when it cannot be created.  0 when all
// was written.
int lkm_write(const char *path);

// Reader of the linker's symbol file: the addresses the linker chose, read
// back by the driver after each link.  The file's lines become a table of
// symbols, a table of psect bounds (from the "__L", "__H" and "__B"
// symbols), a list of segments and a list of functions (from the "__end_of"
// symbols); the queries below answer the driver's questions about them.
//
// Symbol-file lines, fields separated by blanks or tabs:
//   symbols part:   name value [[-]adjustment] psect-or-ABS space
//   "%segments":    name low high class selector space
//   "%locals":      local symbols, ignored
// Numbers are hexadecimal except the spaces, which are decimal.
//
// One set of tables exists per program, in module state.  The two texts
// this module prints (those beginning "Error (" and "Unknown iterator
// command") go to the message channel; they are not numbered messages.
#pragma once

#include <cstdint>
#include <cstdio>

struct Vector;
struct SymtPsect;

struct SymtSymbol {
  const char *name;
  uint64_t value;        // 0 when missing
  uint64_t adjust;       // load adjustment; a negative one wraps; 0 when absent
  const char *psectField;// as read ("ABS" for absolute symbols), none when missing
  uint32_t space;        // 0 when missing
  SymtPsect *psect;      // the psect it lies in, set after reading
};

struct SymtPsect {
  const char *name;
  uint64_t low;          // value of "__L<name>"
  uint64_t base;         // value of "__B<name>"
  uint64_t length;       // "__H" minus "__L" once both are seen
  const char *boundField;// psect field of the bound symbol that created it
  int boundState;        // 0 none seen, 1 "__L" seen first, 2 "__H" seen first
  uint32_t space;        // space of its "__L" symbol
};

struct SymtSegment {
  const char *name;
  const char *cls;
  uint64_t low;
  uint64_t length;       // high - low + 1
  uint64_t selector;
  uint32_t space;
};

struct SymtFunction {
  const char *name;        // the "__end_of" symbol's name without "__end_of"
  const char *endPsectField;
  const char *sourceFile;  // none after reading; the driver fills it in
  uint64_t start;          // value of the function's own symbol, 0 when none
  uint64_t size;           // end value - start
  uint64_t adjust;         // load adjustment of the function's symbol
  uint64_t end;            // value of the "__end_of" symbol
};

// Filter of the symbol iterator: accept (non-zero) a name at a position.
typedef int (*SymtFilter)(const char *name, uint32_t position);

void symt_init();
void symt_free();
// 0 when the file cannot be opened (no message), else 1.
int symt_read(const char *path);
// The same on a stream already open (left open).
void symt_read_fp(FILE *fp);

// Reset (none); 1: the next name the filter accepts, or none at the end.
const char *symt_symbol_iter(int command);
void symt_set_filter(SymtFilter filter);
SymtFilter symt_get_filter();
// With a name the filter accepts the symbols of that psect; none clears
// both the filter and the psect name.
void symt_set_psect_filter(const char *psect);
int symt_in_filter_psect(const char *name, uint32_t position);

uint64_t symt_value(const char *name);
uint64_t symt_adjust(const char *name);
const char *symt_psect_field(const char *name);
int symt_has_symbol(const char *name);
uint32_t symt_symbol_count();
SymtSymbol *symt_symbol(const char *name);

uint64_t symt_psect_length(const char *psect);
uint64_t symt_psect_low(const char *psect);
uint64_t symt_psect_base(const char *psect);
const char *symt_psect_bound_field(const char *psect);
int symt_has_psect(const char *psect);
uint32_t symt_psect_count();
// low <= address < low + length; false for an absent psect.
int symt_psect_contains(uint64_t address, const char *psect);
const char *symt_psect_name_of(const char *symbol);
int symt_compare_psect(const char *symbol, const char *text);
// Reset (none); 1: a copy of the next psect entry, or none at the end.
// The copy is the module's and is replaced by the next call.
const SymtPsect *symt_psect_iter(int command);

int symt_symbol_iter_state();  // 0 reset, 1 running, 2 done
int symt_psect_iter_state();
const char *symt_psect_filter();

// Whether "vector_" followed by the address in upper-case hexadecimal is a
// symbol; and whether one exists for any address from lo to hi.
int symt_has_vector(uint64_t address);
int symt_has_any_vector_in(uint64_t lo, uint64_t hi);

Vector *symt_segments();   // of SymtSegment*, in file order; the module's
Vector *symt_functions();  // of SymtFunction*, in file order; the module's
uint32_t symt_function_count();
uint64_t symt_functions_size();

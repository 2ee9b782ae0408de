// Fuzz harness of the linker symbol-file reader: the input is read as a
// symbol file from a memory stream, then every query walks what was read
// (iteration with the psect filter, psect and vector queries, functions).
// A fatal message throws back to the harness instead of ending the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/vector.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce();
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  try {
    symt_init();
    symt_read_fp(fp);
    symt_symbol_iter(0);
    while (const char *name = symt_symbol_iter(1)) {
      (void)symt_psect_name_of(name);
      (void)symt_compare_psect(name, "text");
      (void)symt_has_any_vector_in(symt_value(name), symt_value(name) + 0x10);
    }
    symt_psect_iter(0);
    while (const SymtPsect *p = symt_psect_iter(1)) {
      symt_set_psect_filter(p->name);
      symt_symbol_iter(0);
      while (symt_symbol_iter(1)) {
      }
      (void)symt_psect_contains(p->low, p->name);
    }
    symt_set_psect_filter(nullptr);
    (void)symt_functions_size();
  } catch (const fuzz::Exited &) {
  }
  fclose(fp);
  symt_free();
  return 0;
}

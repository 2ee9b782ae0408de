// Fuzz harness of the map-file reader of the memory summary: any text is
// read into a small set of memory spaces and every report is written from
// what was read, never a crash, a hang or a leak.  The message printer's
// exit hook throws back here, so no path can exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "c/common/classes.h"
#include "drover/memxml.h"
#include "fuzz/fuzz_support.h"

namespace {

MemorySpace *makeSpaces() {
  MemorySpace *head = nullptr;
  MemorySpace code{}, data{};
  code.ms_name = "code", code.ms_title = "Program space", code.ms_unit = 3;
  data.ms_name = "data", data.ms_number = 1, data.ms_title = "Data space", data.ms_unit = 2;
  add_class_range(add_class(add_memory_space(&head, &code), "CODE", 3, 0, 0, 0), RANGE_CLASS, 0, 0x7FF, 0);
  MemorySpace *d = add_memory_space(&head, &data);
  add_class_range(add_class(d, "BANK0", 2, 0, 0, 0), RANGE_CLASS, 0x20, 0x6F, 0);
  add_class_range(add_class(d, "BITS", 1, 0, 0, 0), RANGE_CLASS, 0x100, 0x17F, 0);
  return head;
}

// Psect records belong to the program until it exits; free them here so
// that every input starts from nothing.
void freeAll(MemorySpace *spaces) {
  for (MemorySpace *s = spaces; s; s = s->ms_next)
    for (LinkerClass *c = s->ms_classes; c; c = c->lc_next)
      for (ClassPsect *p = c->lc_psects; p;) {
        ClassPsect *next = p->cp_next;
        std::free(p);
        p = next;
      }
  free_memory_spaces(spaces);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(UINT32_MAX);
  static FILE *sink = std::fopen("/dev/null", "w");
  if (size == 0 || !sink) return 0;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!in) return 0;
  MemorySpace *spaces = makeSpaces();
  try {
    read_map_file(in, &spaces);
    print_psect_map(sink, spaces);
    print_class_usage(sink, spaces);
    print_memory_summary(sink, spaces);
    std::rewind(in);
    print_hex_usage(sink, in);
  } catch (const fuzz::Exited &) {
  }
  std::fclose(in);
  freeAll(spaces);
  return 0;
}

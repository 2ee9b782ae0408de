// Fuzzes the readers of class range and memory-space option text: each
// input line is read as a memory-space text (when it starts with a digit)
// or as a class range text, and every class read is written back as text
// and read again.  Messages are discarded; the fatal messages of bad text
// return here instead of ending the program.
#include "c/common/classes.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 8192) return 0;
  if (setjmp(fuzz::back) != 0) return 0;
  msg_setOutputHook(fuzz::quiet);
  msg_setExitHook(fuzz::jumpingExit);
  msg_setErrorLimit(UINT32_MAX);

  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else if (data[i] != '\0')
      lines.back() += static_cast<char>(data[i]);
  }
  static MemorySpace *spaces;
  spaces = nullptr;
  MemorySpace tmpl{};
  tmpl.ms_name = "text";
  MemorySpace *plain = add_memory_space(&spaces, &tmpl);
  static size_t i;
  for (i = 0; i < lines.size(); ++i) {
    if (setjmp(fuzz::back) != 0) continue;
    const char *text = lines[i].c_str();
    if (text[0] >= '0' && text[0] <= '9') {
      parse_memory_space(text, &spaces);
    } else {
      LinkerClass *c = add_class(plain, "C", UNIT_BYTES, 0, 0, 0);
      parse_class_ranges(c, text);
    }
  }
  for (MemorySpace *s = spaces; s; s = s->ms_next) {
    for (LinkerClass *c = s->ms_classes; c; c = c->lc_next) {
      const char *text = class_ranges_string(c, "-A", "C");
      if (*text && c->lc_overrun == 0 && c->lc_loadOffset == 0 && setjmp(fuzz::back) == 0) {
        LinkerClass *again = add_class(plain, "AGAIN", UNIT_BYTES, 0, 0, 0);
        parse_class_ranges(again, text);
      }
      (void)class_size(c);
    }
  }
  free_memory_spaces(spaces);
  spaces = nullptr;
  return 0;
}

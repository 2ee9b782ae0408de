// Fuzz harness of the linker's -P parser: the input is one option text
// (cut at its first NUL, as a command-line argument would be).  Every entry
// and error offset must lie within the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "binder/placement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.substr(0, text.find('\0'));
  binder::PlacementOption o = binder::placement_parse(text);
  for (const binder::PlacementEntry &e : o.entries) {
    if (e.at > text.size() || e.linkWordAt > text.size() || e.loadWordAt > text.size() ||
        e.errorAt > text.size())
      __builtin_trap();
  }
  return 0;
}

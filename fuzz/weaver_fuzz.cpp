// Fuzz harness of the interlister's readers: the input up to the first NUL
// byte is the preprocessed source, the rest the intermediate code; both are
// read from memory through the same source-line table and interlisting
// loop as the program, and the result goes nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "weaver/weaver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static FILE *sink = std::fopen("/dev/null", "w");
  fuzz::setUpOnce();
  if (!sink || size < 2) return 0;
  const void *nul = std::memchr(data, 0, size);
  size_t split = nul ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : size / 2;
  weaver::Weaver w;
  w.intermediate = "fuzz.syntan";
  if (split > 0) {
    if (FILE *pre = fmemopen(const_cast<uint8_t *>(data), split, "r")) {
      weaver::process_source_text(w, pre, "fuzz.pre");
      std::fclose(pre);
    }
  }
  size_t rest = size - split - (nul ? 1 : 0);
  if (rest > 0) {
    if (FILE *in = fmemopen(const_cast<uint8_t *>(data + size - rest), rest, "r")) {
      weaver::interlist(w, in, sink);
      std::fclose(in);
    }
  }
  return 0;
}

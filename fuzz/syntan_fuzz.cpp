// Fuzz harness of the whole parser on arbitrary preprocessed text: function
// bodies, every statement form, expressions with their conversions, calls
// and initialisers, with the records written to scratch streams (the string
// constants are kept in memory).  The message printer's exit hook throws
// back here, so the fatal messages (expression too complex, end of file
// inside a body, too many case labels) never exit.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "syntan/context.h"
#include "syntan/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  if (size > (1u << 20)) return 0;
  auto s = std::make_unique<syn::Syn>();
  try {
    syn::syn_init(*s);
    syn::parse_options(*s, {"-B", "--bool=1", "-QF_,0,far", "-QI_,0,interrupt", "-QS_,0,persistent", "-S"});
    s->ic.out = std::tmpfile();
    s->ic.code = std::tmpfile();
    if (!s->ic.out || !s->ic.code) std::abort();
    syn::lex_setSource(*s, std::string(reinterpret_cast<const char *>(data), size), "fuzz.c");
    syn::parse_program(*s);
  } catch (const fuzz::Exited &) {
  }
  for (FILE *f : {s->ic.out, s->ic.code})
    if (f) std::fclose(f);
  s->ic.out = s->ic.code = nullptr;
  syn::syn_release(*s);
  return 0;
}

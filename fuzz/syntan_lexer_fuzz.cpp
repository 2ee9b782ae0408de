// Fuzz harness of the parser's lexer and declarations: the input is a
// preprocessed C source, parsed with a few device qualifiers defined as the
// driver defines them, its records written to scratch streams.  The message
// printer's exit hook throws back here, so fatal messages (end of file in
// #asm, too many symbols, conflicting declarations) never exit.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
    syn::parse_options(*s, {"-B", "-J", "-O", "--bool=1", "-QF_,0,far", "-QN_,0,near", "-QI_,0,interrupt",
                            "-QS_,0,persistent", "-QAx,0,__mintzl", "-QR_,0,reentrant", "-QX_s,0,bank1", "-S"});
    s->ic.out = std::tmpfile();
    s->ic.code = std::tmpfile();
    if (!s->ic.out || !s->ic.code) std::abort();
    syn::lex_setSource(*s, std::string(reinterpret_cast<const char *>(data), size), "fuzz.c");
    syn::parse_program(*s);
  } catch (const fuzz::Exited &) {
  }
  if (s->ic.out) std::fclose(s->ic.out);
  if (s->ic.code) std::fclose(s->ic.code);
  syn::syn_release(*s);
  return 0;
}

// Fuzzes the interrupt-specifier state machine: the input is split at white
// space into the tokens of __interrupt argument lists (a line per
// specifier), fed to the parser on a device with a vector table (first byte
// odd) or without one, and every specifier read is printed, cloned,
// compared and merged into the first.  Messages are discarded; a path that
// would end the program returns here instead.
#include "c/common/intspec.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 8192) return 0;
  if (setjmp(fuzz::back) != 0) return 0;
  msg_setOutputHook(fuzz::quiet);
  msg_setExitHook(fuzz::jumpingExit);
  msg_setErrorLimit(UINT32_MAX);
  isp_resetRegistry();
  if (data[0] & 1) {
    isp_addINTSRC(0, "INT0");
    isp_addINTSRC(3, "TMR0");
    isp_addINTSRC(9, "ADC");
    isp_setDefaultBase(8);
  }

  // Lines of blank-separated tokens.
  std::vector<std::vector<std::string>> specs(1);
  std::string tok;
  auto endToken = [&] {
    if (!tok.empty()) specs.back().push_back(tok);
    tok.clear();
  };
  for (size_t i = 1; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') {
      endToken();
      specs.emplace_back();
    } else if (c == ' ' || c == '\t') {
      endToken();
    } else if (c == '\x01') {
      specs.back().push_back("");  // the empty token
    } else {
      tok += c;
    }
  }
  endToken();

  std::vector<IntSpec *> made;
  if (setjmp(fuzz::back) == 0) {
    for (const auto &toks : specs) {
      IntSpec *is = isp_new();
      made.push_back(is);
      for (const std::string &t : toks) isp_parseToken(is, t.c_str());
      isp_finish(is);
      (void)isp_sprint(is);
      IntSpec *copy = isp_clone(is);
      made.push_back(copy);
      if (made.size() > 2 && (isp_compare(made[0], is) & ISP_CMP_PRIORITY) == 0) isp_merge(made[0], is);
      (void)isp_compare(copy, made[0]);
      isp_reset(copy);
      (void)isp_isEmpty(copy);
    }
    (void)isp_sprint(made[0]);
  }
  for (IntSpec *is : made) isp_destroy(is);
  return 0;
}

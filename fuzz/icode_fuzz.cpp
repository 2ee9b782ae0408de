// Fuzzes the code generator's reader of intermediate code: the input is one
// intermediate-code stream (header line first) read into a fresh model
// with the core's fake target, then handed to the whole-program driver.
// Messages are discarded; a fatal message returns here instead of ending
// the program.
#include <cstdint>
#include <string>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  CodeGen cg;
  cg.opt.firstRun = (size & 1) != 0;
  try {
    symInitSpaces(cg);
    IcodeStream st;
    icode_openText(st, "fuzz", std::string(reinterpret_cast<const char *>(data), size), true);
    blockEnter(cg);
    parseIcode(cg, st);
    while (!cg.rd.autmark.empty()) blockExit(cg);
    shareStringTails(cg);
    prepareAllocation(cg);
    gen_program(cg);
    (void)model_dump(cg);
  } catch (const fuzz::Exited &) {
  }
  msg_setPosition(nullptr, nullptr);
  return 0;
}

// Fuzz harness of the preprocessor: the first byte picks options (comments
// kept, significant length, compatibility mode, dependency mode, macro
// dump), the rest is the main source, read from memory through the same
// input stack, directives, expansion and output loop as the program.  The
// run's work is bounded (macros that expand exponentially end it), a fatal
// message throws back to the harness, and the text goes nowhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "c/common/cmode.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "macrox/macrox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static FILE *sink = std::fopen("/dev/null", "w");
  fuzz::setUpOnce(1u << 30);
  if (size < 2 || !sink) return 0;
  const uint8_t sel = data[0];
  FILE *in = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "r");
  if (!in) return 0;
  static const char *const modes[] = {"jrn", "zot", "vnasm", "vnlink"};
  set_cmode(modes[(sel >> 2) & 3]);
  {
    macrox::Macrox m;
    m.workBudget = 1u << 20;
    m.keepComments = (sel & 1) != 0;
    m.sigLen = (sel & 2) ? 255 : 31;
    m.asmComments = get_cmode() == macrox::CM_VNASM;
    m.depMode = (sel & 0x10) ? macrox::DEP_LIST : macrox::DEP_NONE;
    m.dumpMacros = (sel & 0x20) != 0;
    if (sel & 0x40) m.preInclude = "#define PRE 1\n";
    try {
      macrox::msgline_install(m);
      macrox::predefine_macros(m);
      macrox::include_table_init(m);
      macrox::push_file(m, in, "fuzz.c");
      in = nullptr;  // the input stack closes it
      m.inputStarted = true;
      m.outFp = sink;
      if (m.depMode == macrox::DEP_NONE) macrox::write_marker(m);
      macrox::output_loop(m);
      if (m.dumpMacros) macrox::dump_macros(m, sink);
      macrox::out_flush(m);
    } catch (const fuzz::Exited &) {
    }
    macrox::msgline_release(m);
  }
  if (in) std::fclose(in);
  return 0;
}

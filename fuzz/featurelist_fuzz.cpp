// Fuzzes the driver's reader of the code generator's feature list: the
// input is written to a temporary file and read as the list of the first
// code-generator run, then the formatted-print macros of the mask and the
// runtime support sources of both stages are derived from what it set, under
// C90 and C99.  Messages are discarded; a path that would end the program
// returns here instead.
#include <cstdint>

#include "common/vector.h"
#include "drover/driver.h"
#include "drover/options.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  const char *path = fuzz::scratchFile("featurelist");
  if (!fuzz::writeInput(path, data, size)) return 0;
  features = FeatureState{};
  vec_removeAll(predefined_macros());
  opts.runtime = RT_CLIB | RT_STACKCALL;
  opts.std = (size & 1) ? STD_C99 : STD_C90;
  try {
    if (read_feature_list(path)) {
      add_printf_feature_macros();
      for (int stage = 0; stage < 2; ++stage) vec_destroy(runtime_support_sources(stage));
      (void)runtime_library_name("vyk-stdlib");
      (void)link_library_name("c");
    }
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

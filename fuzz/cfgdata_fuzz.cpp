// Fuzzes the configuration-data reader and the programming of what it read:
// the input is written to a temporary file and loaded as a cfgdata file;
// then every register is programmed with its mask, every setting with each
// of its values by name and by number, and the names of the records are run
// through the `#pragma config` parser.  Messages are discarded; a path that
// would end the program returns here instead.
#include "c/common/cfgdata.h"
#include "common/alert.h"
#include "common/vector.h"
#include "fuzz/fuzz_support.h"

#include <csetjmp>
#include <cstdint>
#include <string>

namespace {

void pragmaPair(const char *name, const char *value) { cfg_set_setting(name, value); }

// The names fed to the pragma parser; kept across runs because a message
// that a CMSG record names may be fatal and jump back to the harness.
Vector *tokens;

void exercise() {
  cfg_set_ignore_cmsgs(0);
  cfg_rewind();
  if (tokens == nullptr) tokens = vec_new();
  vec_removeAll(tokens);
  while (CfgRegister *r = cfg_next_register()) {
    (void)cfg_get_register_name(r);
    for (uint32_t i = 0; i < cfg_num_settings(r); ++i) {
      auto *s = static_cast<CfgSetting *>(vec_elementAt(cfg_get_settings(r), i));
      const char *name = cfg_get_setting_name(s);
      for (uint32_t k = 0; k < cfg_num_values(s); ++k) {
        auto *v = static_cast<CfgValue *>(vec_elementAt(s->cs_values, k));
        if (name && cfg_get_value_name(v)) cfg_set_setting(name, cfg_get_value_name(v));
        cfg_set_setting_literal(s, cfg_word_to_value(s, v->cv_value));
        if (name) {
          vec_add(tokens, name);
          vec_add(tokens, "=");
        }
      }
      (void)cfg_get_setting_value(s);
      (void)cfg_find_value_num(s, 1);
    }
    cfg_set_register_value(r, r->cr_mask);
    cfg_set_register(r, "0x5A");
  }
  cfg_parse_pragma(tokens, pragmaPair);
  cfg_sort_registers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 65536) return 0;
  if (setjmp(fuzz::back) != 0) return 0;
  msg_setOutputHook(fuzz::quiet);
  msg_setExitHook(fuzz::jumpingExit);
  msg_setErrorLimit(UINT32_MAX);
  const char *path = fuzz::scratchFile("kvfuzzcfg");
  if (!fuzz::writeInput(path, data, size)) return 0;
  if (setjmp(fuzz::back) == 0) {
    cfg_set_filename(path);
    if (cfg_num_registers()) exercise();
  }
  return 0;
}

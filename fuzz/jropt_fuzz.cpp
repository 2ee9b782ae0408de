// Fuzz harness of the driver's option engine: the input is the text of the
// options variable, split into words and applied to a table with every kind
// of record (sub-options with sub-arguments, choices, keywords, numbers,
// hexadecimal values, range lists and range edits) and separated into file
// arguments with their conflict check.  The message printer's exit hook
// throws back here, so fatal messages and the error limit never exit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "c/common/jropt.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"

namespace {

uint64_t gSet, gChoice, gKeyword;
long gFlag, gNumber;
char gSub[16];

int handler(OptionRecord *, const char *arg) {
  if (arg && std::strlen(arg) > (1u << 20)) __builtin_trap();
  return 0;
}
void hexValue(OptionRecord *, uint64_t) {}
void range(OptionRecord *, uint64_t lo, uint64_t hi) {
  if (lo > hi) __builtin_trap();
}
void edit(void *, uint64_t lo, uint64_t hi) {
  if (lo > hi) __builtin_trap();
}
void file(const char *f) {
  if (!f || *f == '-') __builtin_trap();
}

OptionValue gValues[] = {
    {0x1, "alpha;a", "Alpha", nullptr, 0, OPTV_DEFAULT},
    {0x2, "beta", "Beta", gSub, sizeof gSub, 0},
    {0x4, "gamma", nullptr, nullptr, 0, OPTV_NOTALL},
    {0, nullptr, nullptr, nullptr, 0, 0},
};

OptionRecord gTable[] = {
    {.id = 1, .name = "C", .priority = 1010, .kind = OPTK_HANDLER, .handler = handler},
    {.id = 2, .name = "D", .priority = 1000, .flags = OPT_ARG, .kind = OPTK_HANDLER, .handler = handler},
    {.id = 3, .name = "opt", .priority = -1, .flags = OPT_OPTARG, .kind = OPTK_SUBOPTS, .bits = &gSet,
     .values = gValues},
    {.id = 4, .name = "choice", .priority = 500, .flags = OPT_OPTARG, .kind = OPTK_CHOICE,
     .bits = &gChoice, .values = gValues},
    {.id = 5, .name = "key", .priority = 500, .flags = OPT_OPTARG, .kind = OPTK_KEYWORD,
     .bits = &gKeyword, .values = gValues},
    {.id = 6, .name = "flag", .priority = 500, .kind = OPTK_FLAG, .number = &gFlag},
    {.id = 7, .name = "V", .priority = 500, .kind = OPTK_COUNTER, .number = &gFlag},
    {.id = 8, .name = "num", .priority = 500, .flags = OPT_ARG, .kind = OPTK_INTEGER, .number = &gNumber},
    {.id = 9, .name = "hex", .priority = 500, .flags = OPT_ARG, .kind = OPTK_HEX, .hex = hexValue},
    {.id = 10, .name = "ranges", .priority = 500, .flags = OPT_ARG, .kind = OPTK_RANGES, .ranges = range},
    {.id = 11, .name = "edits", .priority = 500, .flags = OPT_ARG, .kind = OPTK_RANGEEDIT, .add = edit,
     .remove = edit},
    {.id = 12, .name = "once", .priority = 400, .flags = OPT_ONCE | OPT_DEFUNCT, .kind = OPTK_FLAG,
     .number = &gFlag},
    {.id = 13, .name = "stop", .priority = 300, .flags = OPT_ACTION, .kind = OPTK_HANDLER, .handler = handler},
    {.id = 14, .name = nullptr, .priority = -11, .kind = OPTK_HANDLER, .handler = handler},
    {.id = 0, .name = nullptr, .priority = 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1000000);
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.c_str();  // the variable ends at a NUL
  for (OptionRecord *r = gTable; r->priority; ++r) r->useCount = 0;
  setenv("FUZZ_OPTIONS", text.c_str(), 1);
  // One command-line argument, so standard input is never read.
  char prog[] = "fuzz", dash[] = "-";
  char *argv[] = {prog, dash, nullptr};
  try {
    jropt_process(gTable, 2, argv, file, "FUZZ");
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

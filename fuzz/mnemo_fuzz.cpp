// Fuzz harness of the assembler's reading half: arbitrary assembly text
// (with macros, repetitions, includes of itself and every directive) read
// on a device of the architecture the first byte picks.  No crash, no hang:
// repetitions are bounded per input.
#include <cstdint>
#include <cstdio>
#include <string>

#include "asm/context.h"
#include "asm/driver.h"
#include "c/common/chipinfo.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(UINT32_MAX);
  if (size == 0) return 0;
  static const uint32_t archs[] = {ARCH_VYK12, ARCH_VYK12E, ARCH_VYK12IE, ARCH_VYK14, ARCH_VYK14E, ARCH_VYK14EX};
  static ArchInfo arch{};
  static ChipInfo chip{};
  arch = ArchInfo{archs[data[0] % 6], "VYKFUZZ"};
  chip = ChipInfo{};
  chip.c_name = const_cast<char *>("VYKFUZZ");
  chip.c_arch = &arch;
  chip.c_pagesize = 0x800;
  chip.c_romsize = 0x2000;

  static const std::string dir = [] {
    char tmpl[] = "/tmp/mnemofuzzXXXXXX";
    const char *d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  const std::string path = dir + "/in.as";
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  AsmContext ctx;
  ctx.opt.sources = {path, path};  // two sources: the second starts after the first ends
  ctx.includeDirs.push_back(dir);
  ctx.chip = &chip;
  ctx.expansionLimit = 2000;
  try {
    asm_readSources(ctx);
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

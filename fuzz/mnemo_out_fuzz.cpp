// Fuzz harness of the assembler's output half: arbitrary assembly text read
// on a device of the architecture the first byte picks, optimised (-O, also
// for space, also with automatic inlining) when that byte says so, then sized, encoded and written as an object, as
// assembly text and as a listing with its relocatable listing.  No crash, no hang, whatever the source holds.
#include <cstdint>
#include <cstdio>
#include <string>

#include "asm/context.h"
#include "asm/driver.h"
#include "asm/emasm.h"
#include "asm/emlist.h"
#include "asm/emobj.h"
#include "asm/optim.h"
#include "c/common/chipinfo.h"
#include "common/alert.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(UINT32_MAX);
  if (size == 0) return 0;
  static const uint32_t archs[] = {ARCH_VYK12, ARCH_VYK12E, ARCH_VYK12IE, ARCH_VYK14, ARCH_VYK14E, ARCH_VYK14EX};
  static ArchInfo arch{};
  static ChipInfo chip{};
  const uint32_t a = archs[data[0] % 6];
  const bool twelve = a & (ARCH_VYK12 | ARCH_VYK12E | ARCH_VYK12IE);
  arch = ArchInfo{a, "VYKFUZZ"};
  chip = ChipInfo{};
  chip.c_name = const_cast<char *>("VYKFUZZ");
  chip.c_arch = &arch;
  chip.c_pagesize = twelve ? 0x200 : 0x800;
  chip.c_romsize = twelve ? 0x800 : 0x2000;
  chip.c_banksize = twelve ? 0x20 : 0x80;
  chip.c_banks = (data[0] / 6) % 2 ? 4 : 1;

  static const std::string dir = [] {
    char tmpl[] = "/tmp/mnemooutfuzzXXXXXX";
    const char *d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  const std::string path = dir + "/in.as";
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  AsmContext ctx;
  ctx.opt.sources = {path};
  ctx.opt.device = "VYKFUZZ";
  ctx.includeDirs.push_back(dir);
  ctx.chip = &chip;
  ctx.expansionLimit = 2000;
  ctx.outName = dir + "/out.obj";
  ctx.listName = dir + "/out.lst";
  ctx.rlfName = dir + "/out.rlf";
  ctx.opt.optimise = (data[0] / 12) % 2 != 0;
  ctx.opt.optSpace = (data[0] / 24) % 2 != 0;
  ctx.opt.autoInline = (data[0] / 48) % 2 != 0;
  ctx.paAllowed = ctx.opt.optimise && !twelve;
  try {
    asm_readSources(ctx);
    asm_classifyPsects(ctx);
    if (ctx.opt.optimise) optimise_psects(ctx);
    size_all_psects(ctx);
    emit_object(ctx);
    write_listing(ctx);
    ctx.outName = dir + "/out.opt";
    write_asm_output(ctx);
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

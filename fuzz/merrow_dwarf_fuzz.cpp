// Fuzz harness of merrow's debug writers on whatever debug model an SDB
// file gives: the input is read as the SDB file of one module, written as
// COFF (on the model as read), then as DWARF in one of the address sizes,
// range and location-list modes.  A fatal message throws back to the
// harness instead of ending the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "c/common/lkm/lkm.h"
#include "fuzz/fuzz_support.h"
#include "merrow/coff.h"
#include "merrow/dwarf.h"
#include "merrow/merrow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  static FILE *sink = std::fopen("/dev/null", "w");
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  auto *cx = new MerrowContext;
  cx->opt.opt_processor = "VYK16A87";
  cx->opt.opt_processor_words = {"6A87", (size & 1) ? "VYK14" : "VYK18"};
  cx->opt.opt_dwarf_addr_size = static_cast<uint8_t>(1u << ((size >> 1) & 3));
  cx->opt.ranges_mode = static_cast<uint32_t>((size >> 3) % 3);
  cx->opt.loclists_mode = (size & 32) ? 2 : 0;
  cx->opt.opt_big_endian = (size & 64) != 0;
  lkm_init();
  try {
    sdb_read_stream(*cx, fp, "fuzz.sdb", "fuzz.obj");
    complete_model(*cx);
    qcoff_write(*cx, sink, "fuzz.cof");
    std::vector<DwarfSectionRecord> sections;
    dwarf_write(*cx, sections);
  } catch (const fuzz::Exited &) {
  }
  std::fclose(fp);
  delete cx;
  lkm_free();
  return 0;
}

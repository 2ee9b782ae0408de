// Fuzzes the device database reader: the input is written as an INI file in
// a private directory and read three ways: every device with a hook (which
// builds the SFR tables, completes the memory and asks the bank, linear and
// interrupt questions), one device by an exact name, and one by a short name
// that only a tail match finds.  A fatal message unwinds back here through
// the exit hook; the reader's guards close the file and free the record.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "common/alert.h"
#include "common/vector.h"
#include "fuzz/fuzz_support.h"

namespace {

const std::string &inputFile() {
  static std::string path;
  if (path.empty()) {
    char dir[] = "/tmp/kvfuzziniXXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    path = std::string(dir) + "/t.ini";
    static std::string d = dir;
    std::atexit([] {
      unlink(path.c_str());
      rmdir(d.c_str());
    });
  }
  return path;
}

void freeRanges(Vector *v) {
  for (uint32_t i = 0; i < vec_size(v); ++i) free(vec_elementAt(v, i));
  vec_destroy(v);
}

int visit(void *, ChipInfo *ci) {
  if (Sfr *s = chip_findSFR(ci, "STATUS")) (void)sfr_findField(s, "Z");
  (void)chip_findField(ci, "C");
  chip_setupMemory(ci);
  (void)chip_romTop(ci);
  (void)chip_EEPROMSize(ci);
  (void)chip_inConfigMem(ci, 0x2007);
  (void)chip_inIdLoc(ci, 0x2000);
  (void)chip_intVectorAddr(ci);
  (void)chip_intsrcName(ci, 5);
  if (isVYK(ci)) {
    for (uint32_t a : {0u, 0x7Fu, 0x1A0u, 0x2000u, 0xFFFFFFFFu}) {
      (void)chip_bankOf(ci, a);
      (void)chip_bankedToLinear(ci, a);
      (void)chip_linearToBanked(ci, a);
    }
    (void)chip_commonTopBank(ci);
    (void)chip_bankSelMask(ci);
    freeRanges(chip_splitLinear(ci, static_cast<uint32_t>(ci->c_linearbase), 0x100));
  } else if (isVYK18(ci)) {
    (void)chip_inSfrCommonOffset(ci, 0x80);
    (void)chip_inAnyCommon(ci, 0x10);
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 65536) return 0;
  msg_setOutputHook(fuzz::quiet);
  msg_setExitHook(fuzz::throwingExit);
  msg_setErrorLimit(1000000);
  const std::string &path = inputFile();
  if (!fuzz::writeInput(path.c_str(), data, size)) return 0;
  try {
    chipinfo_forEach(path.c_str(), nullptr, visit);
  } catch (const fuzz::Exited &) {
  }
  for (const char *name : {"T", "84"}) {
    try {
      struct Owned {
        ChipInfo *ci;
        ~Owned() { chipinfo_free(ci); }
      } own{chipinfo_get(path.c_str(), name)};
      if (own.ci != nullptr) visit(nullptr, own.ci);
    } catch (const fuzz::Exited &) {
    }
  }
  return 0;
}

// The device facts of the simulator, taken from the toolchain's own device
// database so that the simulator and the toolchain agree on every device:
// program-memory size, stack depth, banks, general-purpose and common RAM,
// the linear view of the enhanced core, the 18-series access split.
#include "c/common/chipinfo.h"
#include "common/vector.h"
#include "tests/vyksim/sim.h"

namespace vyksim {

namespace {

void addSpans(std::vector<Span> &out, const Vector *v) {
  for (uint32_t i = 0; v != nullptr && i < vec_size(v); ++i) {
    auto *r = static_cast<const MemRange *>(vec_elementAt(v, i));
    if (r->lo <= r->hi) out.push_back({r->lo, r->hi});
  }
}

Core coreOf(const ChipInfo *ci) {
  switch (ci->c_arch ? ci->c_arch->bits : 0) {
    case ARCH_VYK12: return Core::VYK12;
    case ARCH_VYK12E: return Core::VYK12E;
    case ARCH_VYK12IE: return Core::VYK12IE;
    case ARCH_VYK14: return Core::VYK14;
    case ARCH_VYK14E: return Core::VYK14E;
    case ARCH_VYK14EX: return Core::VYK14EX;
    case ARCH_VYK18X:
    case ARCH_VYK18XV: return Core::VYK18X;
    default: return Core::VYK18;
  }
}

}  // namespace

Device loadDevice(const char *name) {
  ChipInfo *ci = chipinfo_load(nullptr, name);
  Device d;
  d.name = ci->c_name ? ci->c_name : name;
  d.core = coreOf(ci);
  d.stackDepth = ci->c_stackdepth ? ci->c_stackdepth : (is18(d.core) ? 31 : 8);
  if (is18(d.core)) {
    d.romWords = (ci->c_romtop + 1) / 2;
    d.bsrBits = ci->c_bsrbits ? ci->c_bsrbits : 4;
    d.ramSize = ci->c_ramsize;
    if (ci->c_common.lo <= ci->c_common.hi && ci->c_common.hi > 0) {
      d.accessSplit = ci->c_common.hi + 1;
      d.gpr.push_back({ci->c_common.lo, ci->c_common.hi});
    }
    addSpans(d.gpr, ci->c_gprbanks);
  } else {
    d.romWords = static_cast<uint32_t>(ci->c_romsize);
    d.banks = ci->c_banks ? ci->c_banks : 1;
    d.bankSize = ci->c_banksize ? ci->c_banksize : (is12(d.core) ? 0x20 : 0x80);
    d.linearBase = static_cast<uint32_t>(ci->c_linearbase);
    addSpans(d.gpr, ci->c_rambanks);
    addSpans(d.common, ci->c_commons);
    if (!d.common.empty()) d.gpr.push_back(d.common[0]);
    chip_findSFR(ci, "STATUS");  // builds the record's SFR table
    if (SfrTable *tab = ci->c_sfrtab; tab != nullptr && tab->sfrs != nullptr) {
      for (uint32_t i = 0; i < vec_size(tab->sfrs); ++i) {
        auto *s = static_cast<const Sfr *>(vec_elementAt(tab->sfrs, i));
        d.sfrs.push_back(s->sfr_address);
      }
    }
    // The data EEPROM, when the device has it and names its registers.
    const Sfr *adr = chip_findSFR(ci, "EEADR"), *dat = chip_findSFR(ci, "EEDATA");
    const Sfr *con1 = chip_findSFR(ci, "EECON1"), *con2 = chip_findSFR(ci, "EECON2");
    if (ci->c_eeprom.hi > ci->c_eeprom.lo && adr && dat && con1 && con2) {
      d.eeWordLo = static_cast<uint32_t>(ci->c_eeprom.lo);
      d.eeSize = static_cast<uint32_t>(ci->c_eeprom.hi - ci->c_eeprom.lo + 1);
      d.eeAdr = adr->sfr_address;
      d.eeData = dat->sfr_address;
      d.eeCon1 = con1->sfr_address;
      d.eeCon2 = con2->sfr_address;
    }
  }
  chipinfo_free(ci);
  return d;
}

}  // namespace vyksim

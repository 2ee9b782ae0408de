// Pointer flags: the fixed classification flags of pointer records and one
// flag per pair of data banks, made once per run.
#include "codegen/core.h"
#include "common/alert.h"

void ptrflags_init(CodeGen &cg, uint32_t banks) {
  WholeState &w = cg.whole;
  if (!w.masterList.empty()) return;
  static constexpr const char *kFixed[] = {"ANYBANK",    "CODEM", "EEPROM", "WARNED", "NULL",
                                           "ABSCONST",   "SECCONST", "STACKVAR", "INSTRINVAR", "FUNC",
                                           "FAR",        "COMMON", "LINEAR", "ROMTARGET", "RAMTARGET"};
  if (!banks) banks = 1;
  w.numBanks = banks;
  w.flagRecords.reserve(15 + (banks + 1) / 2);
  for (uint32_t i = 0; i < 15; ++i) w.flagRecords.push_back({i + 1, kFixed[i]});
  for (uint32_t b = 0; b < banks; b += 2)
    w.flagRecords.push_back({16 + b, "BANK" + std::to_string(b) + "/" + std::to_string(b + 1)});
  w.masterList.assign(16 + banks, nullptr);
  for (uint32_t i = 0; i < 15; ++i) w.masterList[i + 1] = &w.flagRecords[i];
  for (uint32_t b = 0; b < banks; ++b) w.masterList[16 + b] = &w.flagRecords[15 + b / 2];
}

const WholeState::PointerFlag *ptrflag(CodeGen &cg, uint32_t id) {
  const auto &m = cg.whole.masterList;
  return id < m.size() ? m[id] : nullptr;
}

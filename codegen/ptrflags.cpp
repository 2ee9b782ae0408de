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

namespace {

const WholeState::PointerFlag *record(CodeGen &cg, uint32_t id) {
  const WholeState::PointerFlag *f = ptrflag(cg, id);
  if (!f) msg(1502, "the pointer flag id has a record", __FILE__, __LINE__);
  return f;
}

}  // namespace

void flags_add(CodeGen &cg, FlagSet &set, uint32_t id) {
  if (const auto *f = record(cg, id)) set.flags.insert(f);
}

void flags_addv(CodeGen &cg, FlagSet &set, const std::vector<uint32_t> &ids) {
  for (uint32_t id : ids) flags_add(cg, set, id);
}

bool flags_has(CodeGen &cg, const FlagSet &set, uint32_t id) {
  const auto *f = ptrflag(cg, id);
  return f && set.flags.count(f);
}

bool flags_has_anyv(CodeGen &cg, const FlagSet &set, const std::vector<uint32_t> &ids) {
  for (uint32_t id : ids)
    if (flags_has(cg, set, id)) return true;
  return false;
}

bool flags_has_otherv(CodeGen &cg, const FlagSet &set, const std::vector<uint32_t> &ids) {
  FlagSet rest = set;
  for (uint32_t id : ids)
    if (const auto *f = ptrflag(cg, id)) rest.flags.erase(f);
  return !rest.flags.empty();
}

bool flags_is(CodeGen &cg, const FlagSet &set, uint32_t id) {
  return set.flags.size() == 1 && flags_has(cg, set, id);
}

void flags_clear(CodeGen &cg, FlagSet &set, uint32_t id) {
  if (const auto *f = record(cg, id)) set.flags.erase(f);
}

void flags_set_bank(CodeGen &cg, FlagSet &set, uint32_t bank) { flags_add(cg, set, 16 + bank); }

void flags_set_all_banks(CodeGen &cg, FlagSet &set) {
  for (uint32_t b = 0; b < cg.whole.numBanks; b += 2) flags_add(cg, set, 16 + b);
}

bool flags_has_bank(CodeGen &cg, const FlagSet &set, uint32_t bank) { return flags_has(cg, set, 16 + bank); }

uint32_t flags_bank_count(CodeGen &cg, const FlagSet &set) {
  uint32_t n = 0;
  for (uint32_t b = 0; b < cg.whole.numBanks; b += 2) n += flags_has(cg, set, 16 + b) ? 1 : 0;
  return n;
}

bool flags_same_banks(CodeGen &cg, const FlagSet &a, const FlagSet &b) {
  for (uint32_t bank = 0; bank < cg.whole.numBanks; ++bank)
    if (flags_has_bank(cg, a, bank) != flags_has_bank(cg, b, bank)) return false;
  return true;
}

FlagSet flags_keep(CodeGen &cg, const FlagSet &set, const std::vector<uint32_t> &ids) {
  FlagSet out;
  for (uint32_t id : ids)
    if (flags_has(cg, set, id)) flags_add(cg, out, id);
  return out;
}

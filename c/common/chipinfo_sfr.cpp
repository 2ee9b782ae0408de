// SFR tables of a device (see chipinfo.h): registers by name and by
// address, fields by name, built once from the SFR and SFRFLD keys on the
// first lookup.
//
//   SFR=name,address,width          address hexadecimal, width decimal
//   SFRFLD=name,address,position,width
//
// SFR lines come in ascending address order; at one address a register
// wider than its successor is a joined SFR (a 16-bit timer, say) and the
// following narrower lines are its parts.  Two lines with the same address
// and width give one register with two names.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "c/common/chipinfo.h"
#include "c/common/chipprivate.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/skiplist.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

// Alias chains are followed this deep at most: a longer one is a loop.
constexpr int kMaxAliasDepth = 16;
int alias_depth;

struct DepthGuard {
  DepthGuard() { ++alias_depth; }
  ~DepthGuard() { --alias_depth; }
};

// Tables under construction are freed if a fatal message unwinds.
struct TableGuard {
  SfrTable *tab;
  ~TableGuard() { chip_destroySfrTable(tab); }
};

std::vector<std::string> split_fields(const char *s) {
  std::vector<std::string> out;
  while (*s) {
    size_t n = std::strcspn(s, ",");
    if (n) out.emplace_back(s, n);
    s += n;
    if (*s == ',') ++s;
  }
  return out;
}

bool read_number(const std::string &s, int base, uint32_t *out) {
  const char *p = s.c_str();
  char *end;
  unsigned long long v = std::strtoull(p, &end, base);
  if (end == p) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

void *address_key(uint32_t address) { return reinterpret_cast<void *>(static_cast<uintptr_t>(address)); }

const char *sfr_key_text(const void *key) { return static_cast<const char *>(key); }

int free_field(void *, void *, void *value) {
  free(value);
  return 0;
}

int free_field_vector(void *, void *, void *value) {
  vec_destroy(static_cast<Vector *>(value));
  return 0;
}

int free_sfr(void *, void *, void *value) {
  auto *sfr = static_cast<Sfr *>(value);
  if (sfr->sfr_fields) {
    skiplist_forEach(sfr->sfr_fields, nullptr, free_field);
    skiplist_destroy(sfr->sfr_fields);
  }
  if (sfr->sfr_aliases) vec_destroy(sfr->sfr_aliases);
  if (sfr->sfr_kids) vec_destroy(sfr->sfr_kids);
  free(sfr);
  return 0;
}

SfrTable *new_table() {
  auto *tab = static_cast<SfrTable *>(safe_calloc(sizeof(SfrTable)));
  tab->sfrsNameTab = skiplist_new(hash_strCaseHash, hash_strCaseCompare, sfr_key_text);
  tab->sfrsAddrTab = skiplist_new(skiplist_defaultHash, skiplist_defaultCompare, skiplist_defaultKeyText);
  tab->fldsNameTab = skiplist_new(hash_strHash, hash_strCompare, sfr_key_text);
  return tab;
}

void read_sfrs(SfrTable *tab, const ChipValueList *lines) {
  TRACEF("Process SFRs");
  Sfr *prev = nullptr;    // the register handled before
  Sfr *joined = nullptr;  // the joined SFR being filled
  uint64_t joinedBits = 0;
  for (const ChipValue *line = lines->first; line != nullptr; line = line->next) {
    const char *value = line->text;
    TRACEF("spec = \"%s\"", value);
    std::vector<std::string> f = split_fields(value);
    if (f.size() < 3) chip_fatal(1016, "(s)", "SFR", chipinfo_currentFile(), chipinfo_currentLine());
    uint32_t address, width;
    if (!read_number(f[1], 16, &address)) {
      std::string label = "SFR (" + f[0] + ") address (" + f[1] + ")";
      chip_fatal(1021, label, chipinfo_currentFile(), chipinfo_currentLine());
    }
    if (!read_number(f[2], 10, &width)) {
      std::string label = "SFR (" + f[0] + ") bit-width (" + f[2] + ")";
      chip_fatal(1021, label, chipinfo_currentFile(), chipinfo_currentLine());
    }
    DB_CHECK_TEXT(f.size() == 3, "0");
    const char *name = cache_string(f[0].c_str());

    if (prev != nullptr) {
      DB_CHECK_TEXT(prev->sfr_address <= address, "prev_sfr->sfr_address <= sfr->sfr_address");
      if (prev->sfr_address == address && prev->sfr_width == width) {
        // Another name of the register before.
        if (prev->sfr_aliases == nullptr) prev->sfr_aliases = vec_new();
        vec_add(prev->sfr_aliases, name);
        skiplist_insert(tab->sfrsNameTab, const_cast<char *>(name), prev);
        continue;
      }
    }
    auto *sfr = static_cast<Sfr *>(safe_calloc(sizeof(Sfr)));
    sfr->sfr_name = name;
    sfr->sfr_address = address;
    sfr->sfr_width = width;
    if (prev != nullptr && prev->sfr_address == address && prev->sfr_width > width) {
      // The first part of a joined SFR.
      DB_CHECK_TEXT(joinedBits == 0, "joined_bits == 0");
      DB_CHECK_TEXT(prev->sfr_kids == nullptr, "joined_sfr->sfr_kids == NULL");
      joined = prev;
      joinedBits = width;
      if (prev->sfr_kids == nullptr) prev->sfr_kids = vec_new();
      vec_add(prev->sfr_kids, sfr);
      sfr->sfr_parent = prev;
    } else if (joined != nullptr) {
      DB_CHECK_TEXT(joinedBits != 0, "joined_bits != 0");
      if (joinedBits + width <= joined->sfr_width) {
        vec_add(joined->sfr_kids, sfr);
        sfr->sfr_parent = joined;
        joinedBits += width;
      } else {
        DB_CHECK_TEXT(joinedBits == joined->sfr_width, "(joined_bits - sfr->sfr_width) == joined_sfr->sfr_width");
        joined = nullptr;
        joinedBits = 0;
      }
    }
    sfrtab_addSFR(tab, sfr);
    prev = sfr;
  }
}

void read_fields(SfrTable *tab, const ChipValueList *lines) {
  TRACEF("Process SFRFLDs");
  for (const ChipValue *line = lines->first; line != nullptr; line = line->next) {
    const char *value = line->text;
    TRACEF("spec = \"%s\"", value);
    std::vector<std::string> f = split_fields(value);
    if (f.size() < 4) chip_fatal(1016, "(s)", "SFRFLD", chipinfo_currentFile(), chipinfo_currentLine());
    uint32_t address, position, width;
    const char *what = nullptr;
    const std::string *bad = nullptr;
    if (!read_number(f[1], 16, &address)) what = "address", bad = &f[1];
    else if (!read_number(f[2], 10, &position)) what = "bit-position", bad = &f[2];
    else if (!read_number(f[3], 10, &width)) what = "bit-width", bad = &f[3];
    if (what != nullptr) {
      std::string label = "SFRFLD (" + f[0] + ") " + what + " (" + *bad + ")";
      chip_fatal(1021, label, chipinfo_currentFile(), chipinfo_currentLine());
    }
    DB_CHECK_TEXT(f.size() == 4, "0");
    auto *owner = static_cast<Sfr *>(skiplist_lookup(tab->sfrsAddrTab, address_key(address)));
    DB_CHECK_TEXT(owner != nullptr, "sfr != NULL");
    if (owner == nullptr) continue;  // a field of no register cannot be entered
    if (sfr_isJoined(owner)) owner = static_cast<Sfr *>(vec_elementAt(owner->sfr_kids, 0));
    const char *name = cache_string(f[0].c_str());
    uint64_t bits = width >= 64 ? ~0ull : (1ull << width) - 1;
    uint32_t mask = position >= 64 ? 0 : static_cast<uint32_t>(bits << position);

    if (SfrField *old = sfr_findField(owner, name)) {
      if (old->fld_address == address && old->fld_position == position && old->fld_width == width) continue;
      chip_fatal(919, cache_sprintf("invalid duplicate SFRFLD (%s)", name), chipinfo_currentFile(),
                 chipinfo_currentLine());
    }
    auto *fld = static_cast<SfrField *>(safe_calloc(sizeof(SfrField)));
    fld->fld_owner = owner;
    fld->fld_name = name;
    fld->fld_position = position;
    fld->fld_width = width;
    fld->fld_address = address;
    fld->fld_mask = mask;
    if (owner->sfr_fields == nullptr)
      owner->sfr_fields = skiplist_new(hash_strHash, hash_strCompare, sfr_key_text);
    skiplist_insert(owner->sfr_fields, const_cast<char *>(name), fld);
    auto *same = static_cast<Vector *>(skiplist_lookup(tab->fldsNameTab, name));
    if (same == nullptr) {
      same = vec_new();
      skiplist_insert(tab->fldsNameTab, const_cast<char *>(name), same);
    }
    vec_add(same, fld);
  }
}

SfrTable *tables(ChipInfo *ci) {
  DB_CHECK(ci != nullptr);
  if (ci == nullptr) return nullptr;
  if (ci->c_sfrtab == nullptr) ci->c_sfrtab = make_sfrtab(ci);
  return ci->c_sfrtab;
}

}  // namespace

SfrTable *make_sfrtab(ChipInfo *ci) {
  TRACE_ENTER("make_sfrtab", "%s", ci->c_name ? ci->c_name : "");
  if (ci->c_alias != nullptr) {
    if (const char *path = chip_alias_INI_path(ci)) {
      DepthGuard depth;
      if (alias_depth > kMaxAliasDepth) chipinfo_error(ci, "ALIAS chain too long (%s)", ci->c_alias);
      ChipInfo *alias = chipinfo_load(path, ci->c_alias);
      SfrTable *tab;
      {
        struct Owner {
          ChipInfo *ci;
          ~Owner() { chipinfo_free(ci); }
        } own{alias};
        tab = make_sfrtab(alias);
      }
      TRACE_EXIT("make_sfrtab", "%s (from %s)", ci->c_name ? ci->c_name : "", ci->c_alias);
      return tab;
    }
  }
  TableGuard guard{new_table()};
  const ChipValueList *sfrs = chip_rowValues(ci, CK_SFR);
  if (sfrs == nullptr) chip_fatal(1015, "SFR", chipinfo_currentFile(), chipinfo_currentLine());
  const ChipValueList *fields = chip_rowValues(ci, CK_SFRFLD);
  if (fields == nullptr) chip_fatal(1015, "SFRFLD", chipinfo_currentFile(), chipinfo_currentLine());
  read_sfrs(guard.tab, sfrs);
  read_fields(guard.tab, fields);
  SfrTable *tab = guard.tab;
  guard.tab = nullptr;
  TRACE_EXIT("make_sfrtab", "%s", ci->c_name ? ci->c_name : "");
  return tab;
}

Sfr *chip_findSFR(ChipInfo *ci, const char *name) {
  DB_CHECK(name != nullptr);
  SfrTable *tab = tables(ci);
  if (tab == nullptr || name == nullptr) return nullptr;
  return static_cast<Sfr *>(skiplist_lookup(tab->sfrsNameTab, name));
}

Vector *chip_findFields(ChipInfo *ci, const char *name) {
  DB_CHECK(name != nullptr);
  SfrTable *tab = tables(ci);
  if (tab == nullptr || name == nullptr) return nullptr;
  return static_cast<Vector *>(skiplist_lookup(tab->fldsNameTab, name));
}

SfrField *chip_findField(ChipInfo *ci, const char *name) {
  Vector *v = chip_findFields(ci, name);
  if (v == nullptr) return nullptr;
  DB_CHECK(vec_size(v) != 0);
  return vec_size(v) ? static_cast<SfrField *>(vec_elementAt(v, 0)) : nullptr;
}

SfrField *sfr_findField(const Sfr *sfr, const char *name) {
  if (sfr == nullptr || sfr->sfr_fields == nullptr || name == nullptr) return nullptr;
  return static_cast<SfrField *>(skiplist_lookup(sfr->sfr_fields, name));
}

int sfr_isJoined(const Sfr *sfr) { return sfr != nullptr && sfr->sfr_kids != nullptr && vec_size(sfr->sfr_kids) != 0; }

int sfr_isPart(const Sfr *sfr) {
  if (sfr == nullptr || sfr->sfr_parent == nullptr) return 0;
  DB_CHECK(sfr_isJoined(sfr->sfr_parent));
  return 1;
}

int fld_sameBits(const SfrField *a, const SfrField *b) {
  if (a == b || a == nullptr || b == nullptr) return 1;
  return a->fld_address == b->fld_address && a->fld_mask == b->fld_mask;
}

void sfrtab_addSFR(SfrTable *tab, Sfr *sfr) {
  skiplist_insert(tab->sfrsNameTab, const_cast<char *>(sfr->sfr_name), sfr);
  skiplist_insert(tab->sfrsAddrTab, address_key(sfr->sfr_address), sfr);
  if (tab->sfrs == nullptr) tab->sfrs = vec_new();
  vec_add(tab->sfrs, sfr);
}

void sfrtab_free(SfrTable *tab) {
  if (tab == nullptr) return;
  DB_CHECK(skiplist_count(tab->sfrsNameTab) == 0);
  DB_CHECK(skiplist_count(tab->sfrsAddrTab) == 0);
  DB_CHECK(skiplist_count(tab->fldsNameTab) == 0);
  skiplist_destroy(tab->sfrsNameTab);
  skiplist_destroy(tab->sfrsAddrTab);
  skiplist_destroy(tab->fldsNameTab);
  if (tab->sfrs) vec_destroy(tab->sfrs);
  free(tab);
}

void chip_destroySfrTable(SfrTable *tab) {
  if (tab == nullptr) return;
  for (uint32_t i = 0; i < vec_size(tab->sfrs); ++i) free_sfr(nullptr, nullptr, vec_elementAt(tab->sfrs, i));
  vec_destroy(tab->sfrs);
  tab->sfrs = nullptr;
  skiplist_forEach(tab->fldsNameTab, nullptr, free_field_vector);
  skiplist_removeAll(tab->sfrsNameTab);
  skiplist_removeAll(tab->sfrsAddrTab);
  skiplist_removeAll(tab->fldsNameTab);
  sfrtab_free(tab);
}

// Interrupt sources and vector-table keys of a device (see chipinfo.h).
//
//   INTSRC=name,irq[,description]   irq decimal; '*' in the description is a blank
//   INTSTAT=address,number,number   address hexadecimal, numbers decimal
//   IVTBASE=addr,reset,addr,reset,addr,reset   low, middle, high byte; hexadecimal
//   IVTENABLE=setting,value         value decimal
//
// Devices with a vector table (VYK18V, VYK18XV) must give all four keys.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "c/common/chipinfo.h"
#include "c/common/chipprivate.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

// IRQ numbers index the vector table; a larger one is no vector number and
// would only make the source table huge.
constexpr uint32_t kMaxIrq = 0xFFFF;

[[noreturn]] void missing(const char *key) {
  chip_fatal(1015, key, chipinfo_currentFile(), chipinfo_currentLine());
}

[[noreturn]] void too_few(const char *suffix, const char *key) {
  chip_fatal(1016, suffix, key, chipinfo_currentFile(), chipinfo_currentLine());
}

IntSource *source_at(const ChipInfo *ci, uint32_t irq) {
  if (ci->c_intsrcs == nullptr) return nullptr;
  Vector *v = ci->c_intsrcs->sources;
  if (irq >= vec_size(v)) return nullptr;
  return static_cast<IntSource *>(vec_elementAt(v, irq));
}

void read_sources(ChipInfo *ci, const ChipValueList *lines) {
  auto *table = static_cast<IntSourceTable *>(safe_calloc(sizeof(IntSourceTable)));
  table->sources = vec_new();
  ci->c_intsrcs = table;
  for (const ChipValue *line = lines->first; line != nullptr; line = line->next) {
    const char *value = line->text;
    TRACEF("spec = \"%s\"", value);
    const char *comma = std::strchr(value, ',');
    if (comma == nullptr) too_few("(s)", "INTSRC");
    std::string name(value, comma - value);
    uint64_t irq = 0;
    const char *p = comma + 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
      irq = irq * 10 + static_cast<unsigned>(*p - '0');
      if (irq > kMaxIrq) chipinfo_error(ci, "INTSRC (%s) IRQ number out of range", name.c_str());
    }
    const char *description = nullptr;
    if (const char *second = std::strchr(comma + 1, ',')) {
      if (second[1] != '\0') description = cache_translate(second + 1, "*", " ");
    }
    auto *src = static_cast<IntSource *>(safe_calloc(sizeof(IntSource)));
    src->src_name = cache_string(name.c_str());
    src->src_irq = static_cast<uint32_t>(irq);
    src->src_description = description;
    if (src->src_irq > table->maxIrq) table->maxIrq = src->src_irq;
    free(source_at(ci, src->src_irq));
    vec_setAt(table->sources, src, src->src_irq);
    TRACEF("%s %u %s", src->src_name, src->src_irq, description ? description : "<n/a>");
  }
}

}  // namespace

void chip_freeInterruptKeys(ChipInfo *ci) {
  if (ci->c_intsrcs != nullptr) {
    Vector *v = ci->c_intsrcs->sources;
    for (uint32_t i = 0; i < vec_size(v); ++i) free(vec_elementAt(v, i));
    vec_destroy(v);
    free(ci->c_intsrcs);
  }
  free(ci->c_intstat);
  free(ci->c_ivtbase);
  free(ci->c_ivtenable);
  ci->c_intsrcs = nullptr;
  ci->c_intstat = nullptr;
  ci->c_ivtbase = nullptr;
  ci->c_ivtenable = nullptr;
}

void chip_readInterruptKeys(ChipInfo *ci) {
  bool ivt = chip_supportsIVT(ci);
  chip_freeInterruptKeys(ci);

  const ChipValueList *lines = chip_rowValues(ci, CK_INTSRC);
  if (lines != nullptr && lines->count != 0)
    read_sources(ci, lines);
  else if (ivt)
    missing("INTSRC");

  if (const char *v = chip_rowValue(ci, CK_INTSTAT)) {
    unsigned address, first, second;
    if (std::sscanf(v, "%x,%u,%u", &address, &first, &second) != 3) too_few("(s)", "INTSTAT");
    auto *st = static_cast<IntStat *>(safe_calloc(sizeof(IntStat)));
    st->address = address;
    st->first = first;
    st->second = second;
    ci->c_intstat = st;
    TRACEF("INTSTAT %X<%u,%u>", address, second, first);
  } else if (ivt) {
    missing("INTSTAT");
  }

  if (const char *v = chip_rowValue(ci, CK_IVTBASE)) {
    unsigned n[6];
    if (std::sscanf(v, "%x,%x,%x,%x,%x,%x", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6)
      too_few("(s)", "IVTBASE");
    auto *b = static_cast<IvtBase *>(safe_calloc(sizeof(IvtBase)));
    b->lowAddr = n[0];
    b->lowReset = n[1];
    b->midAddr = n[2];
    b->midReset = n[3];
    b->highAddr = n[4];
    b->highReset = n[5];
    ci->c_ivtbase = b;
    TRACEF("IVTBASE %X,%X,%X (%X)", b->lowAddr, b->midAddr, b->highAddr, chip_IVTBaseDefault(ci));
  } else if (ivt) {
    missing("IVTBASE");
  }

  if (const char *v = chip_rowValue(ci, CK_IVTENABLE)) {
    const char *comma = std::strchr(v, ',');
    if (comma == nullptr) too_few("(s)", "IVTENABLE");
    if (comma[1] == '\0') too_few("", "IVTENABLE");
    auto *e = static_cast<IvtEnable *>(safe_calloc(sizeof(IvtEnable)));
    e->setting = cache_string(std::string(v, comma - v).c_str());
    e->value = static_cast<uint32_t>(std::strtoul(comma + 1, nullptr, 10));
    ci->c_ivtenable = e;
    TRACEF("IVTENABLE %s = %u", e->setting, e->value);
  } else if (ivt) {
    missing("IVTENABLE");
  }
}

int chip_supportsIVT(const ChipInfo *ci) { return chip_isArch(ci, 0x200); }

uint32_t chip_IVTBaseDefault(const ChipInfo *ci) {
  if (ci == nullptr || ci->c_ivtbase == nullptr) return 0;
  const IvtBase *b = ci->c_ivtbase;
  return (b->highReset << 16) | (b->midReset << 8) | b->lowReset;
}

uint32_t chip_intVectorAddr(const ChipInfo *ci) {
  if (isVYK18(ci)) return chip_supportsIVT(ci) ? chip_IVTBaseDefault(ci) : 8;
  return chip_isArch(ci, 0x3) ? 0 : 4;
}

uint32_t chip_intLevelCode(const ChipInfo *ci, uint32_t n) {
  static const uint32_t codes[4] = {3, 2, 2, 2};
  if (isVYK18(ci)) return 2;
  if (n < 4) return codes[n];
  DB_CHECK(0);
  return 0;
}

int chip_hasInterrupts(const ChipInfo *ci) {
  if (isVYK18(ci)) return 1;
  return ci != nullptr && ci->c_arch != nullptr && (ci->c_arch->bits & ~0x3u) != 0;
}

int chip_hasResetInsn(const ChipInfo *ci) { return isVYK18(ci) || chip_isArch(ci, 0x30); }

int chip_hasTrapInsn(const ChipInfo *ci) { return chip_hasResetInsn(ci); }

int64_t chip_intsrcMax(const ChipInfo *ci) {
  return ci != nullptr && ci->c_intsrcs != nullptr ? static_cast<int64_t>(ci->c_intsrcs->maxIrq) : -1;
}

const char *chip_intsrcName(const ChipInfo *ci, uint32_t irq) {
  if (ci->c_intsrcs == nullptr) {
    DB_CHECK(!chip_supportsIVT(ci));
    return nullptr;
  }
  const IntSource *src = source_at(ci, irq);
  return src ? src->src_name : nullptr;
}

int chip_hasIntsrc(const ChipInfo *ci, uint32_t irq) {
  if (ci->c_intsrcs == nullptr) {
    DB_CHECK(!chip_supportsIVT(ci));
    return 0;
  }
  return source_at(ci, irq) != nullptr;
}

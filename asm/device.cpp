// Device queries of the assembler.
#include "asm/device.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "common/asciitext.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/alert.h"
#include "common/vector.h"

namespace {

bool haveDevice(AsmContext &ctx) {
  if (ctx.chip) return true;
  if (ctx.noDeviceLine != ctx.physLine) {
    ctx.noDeviceLine = ctx.physLine;
    msg(814);
  }
  return false;
}

}  // namespace

bool is_arch(AsmContext &ctx, uint32_t mask) { return haveDevice(ctx) && (ctx.chip->c_arch->bits & mask) != 0; }
bool is_emidrange(AsmContext &ctx) { return is_arch(ctx, ARCH_VYK14E | ARCH_VYK14EX); }
bool is_vyk12_family(AsmContext &ctx) { return is_arch(ctx, ARCH_VYK12 | ARCH_VYK12E | ARCH_VYK12IE); }
bool is_vyk14_family(AsmContext &ctx) { return is_arch(ctx, ARCH_VYK14 | ARCH_VYK14E | ARCH_VYK14EX); }
uint32_t chip_arch(AsmContext &ctx) { return haveDevice(ctx) ? ctx.chip->c_arch->bits : 0; }
uint32_t page_mask(AsmContext &ctx) { return haveDevice(ctx) && ctx.chip->c_pagesize ? ctx.chip->c_pagesize - 1 : 0; }

uint32_t page_bits(AsmContext &ctx) {
  if (!haveDevice(ctx) || ctx.chip->c_pagesize == 0) return 0;
  uint64_t size = ctx.chip->c_romsize > ctx.opt.minRom ? ctx.chip->c_romsize : ctx.opt.minRom;
  if (size <= ctx.chip->c_pagesize) return 0;
  // The bits of the highest page number.
  return static_cast<uint32_t>(std::bit_width((size - 1) / ctx.chip->c_pagesize));
}

uint32_t word_mask(AsmContext &ctx) { return is_vyk14_family(ctx) ? 0x3FFF : 0xFFF; }
uint32_t num_banks(AsmContext &ctx) { return haveDevice(ctx) ? ctx.chip->c_banks : 0; }

bool is_useridmem(AsmContext &ctx, uint64_t address) {
  return haveDevice(ctx) && address <= UINT32_MAX && chip_inIdLoc(ctx.chip, static_cast<uint32_t>(address));
}
bool is_cfgmem(AsmContext &ctx, uint64_t address) {
  return haveDevice(ctx) && address <= UINT32_MAX && chip_inConfigMem(ctx.chip, static_cast<uint32_t>(address));
}

uint32_t bank_offset_bits(AsmContext &ctx) {
  if (!haveDevice(ctx)) return 0;
  uint32_t size = ctx.chip->c_banksize;
  if (size <= 1) {
    db_assert("bank size > 1", __FILE__, __LINE__);
    return 0;
  }
  return static_cast<uint32_t>(std::bit_width(size - 1));
}

uint64_t qdx_rom_reserve(AsmContext &ctx) {
  if (!haveDevice(ctx)) return 0;
  const uint64_t x = 2ull * ctx.chip->c_pagesize;
  const uint64_t m = x < 512 ? x : 512;
  const uint64_t r = ctx.opt.qdx ? 512 : 0;
  uint64_t s = 0;
  if (ctx.opt.progClass) {
    bool first = true;
    for (const RangeNode *n = ctx.opt.progClass->lc_ranges[RANGE_CLASS]; n; n = n->next) {
      uint64_t bytes = (static_cast<uint64_t>(n->hi) - n->lo) * 2 + 2;
      if (first || bytes < s) s = bytes;
      first = false;
    }
  }
  if (s >= m) return s < x ? s : x;
  uint64_t larger = s > r ? s : r;
  return x > larger ? x - larger : 0;
}

int select_chip(AsmContext &ctx, const char *name) {
  const char *path = ctx.opt.chipInfoFile.empty() ? nullptr : ctx.opt.chipInfoFile.c_str();
  ChipInfo *ci = chipinfo_get(path, name);
  if (!ci) return 0;
  if (ctx.ownsChip) chipinfo_free(ctx.chip);
  ctx.chip = ci;
  ctx.ownsChip = true;
  return 1;
}

void set_prog_ranges(AsmContext &ctx, const char *option) {
  if (!ctx.opt.progSpace) {
    MemorySpace tmpl{};
    tmpl.ms_name = "program";
    tmpl.ms_number = 3;
    tmpl.ms_unit = UNIT_WORDS;
    ctx.opt.progSpace = add_memory_space(&ctx.opt.progSpace, &tmpl);
    ctx.opt.progClass = add_class(ctx.opt.progSpace, "program", UNIT_WORDS, 0, 0, 0);
  }
  parse_class_ranges(ctx.opt.progClass, option);
}

bool is_text_psect(AsmContext &ctx, const Symbol *psect) {
  if (psect->flags & SF_NOTE) return false;
  const char *n = psect->s_name;
  if (text_hasPrefix(n, "swtext") || text_hasPrefix(n, "string")) return false;
  if (std::string_view(n).find("text") != std::string_view::npos) return true;
  return ctx.chip && std::strcmp(n, "intentry") == 0 && is_emidrange(ctx);
}

bool is_abs_psect(const Symbol *psect) { return (psect->flags & (SF_ABS | SF_OVRLD)) == (SF_ABS | SF_OVRLD); }

void add_dabs(AsmContext &ctx, uint32_t space, uint64_t address, uint64_t size, Symbol *sym) {
  DabsRecord r{space, address, size, ""};
  if (sym) {
    sym->flags = (sym->flags | SF_DABS | SF_GLOBAL) & ~(SF_EXTERN | SF_UNDEF);
    sym->value = ExprValue{};
    sym->value.v_offs = static_cast<int64_t>(address);
    ++sym->refCount;
    r.name = sym->s_name;
  }
  ctx.dabs.push_back(r);
}

void add_linear_dabs(AsmContext &ctx, uint32_t space, uint64_t address, uint64_t size, Symbol *sym) {
  if (!is_emidrange(ctx)) {
    msg(849);
    return;
  }
  if (address <= UINT32_MAX && size <= INT32_MAX) {
    Vector *pieces = chip_splitLinear(ctx.chip, static_cast<uint32_t>(address), static_cast<int32_t>(size));
    for (uint32_t i = 0; i < vec_size(pieces); ++i) {
      const MemRange *r = static_cast<const MemRange *>(vec_elementAt(pieces, i));
      add_dabs(ctx, space, r->lo, static_cast<uint64_t>(r->hi) - r->lo + 1, nullptr);
    }
    vec_destroy(pieces);
  }
  if (sym) {
    uint64_t linear = address;
    if (address < ctx.chip->c_linearbase && address <= UINT32_MAX)
      linear = chip_bankedToLinear(ctx.chip, static_cast<uint32_t>(address));
    add_dabs(ctx, space, linear, 0, sym);
  }
}

void lookup_chip(AsmContext &ctx, const char *name) {
  const char *path = ctx.opt.chipInfoFile.empty() ? nullptr : ctx.opt.chipInfoFile.c_str();
  if (ctx.ownsChip) chipinfo_free(ctx.chip);
  ctx.chip = chipinfo_load(path, name);
  ctx.ownsChip = true;
  if (ctx.opt.maxivyk) chip_setupMemory(ctx.chip);
}

void parse_opt_level(AsmContext &ctx, const char *words) {
  if (std::strstr(words, "debug") || std::strstr(words, "DEBUG")) ctx.opt.optDebug = true;
  if (std::strstr(words, "speed") || std::strstr(words, "SPEED")) ctx.opt.optSpeed = true;
  if (std::strstr(words, "space") || std::strstr(words, "SPACE")) ctx.opt.optSpace = true;
}

const char *strip_install_dir(AsmContext &ctx, const char *path) {
  if (!ctx.opt.libPaths || !path) return path;
  const char *dir = kvinstdir(0);
  if (!dir || !*dir) return path;
  size_t n = std::strlen(dir);
  while (n > 1 && dir[n - 1] == '/') --n;
  if (std::strncmp(path, dir, n) != 0 || (path[n] != '/' && path[n] != '\0')) return path;
  const char *rest = path + n;
  while (*rest == '/') ++rest;
  return rest;
}

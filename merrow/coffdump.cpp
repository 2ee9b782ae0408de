// The dump of a COFF file of this device family: the file and optional
// headers, the sections, the string table and, with -v, the symbols and
// the line numbers.
#include <cinttypes>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/alert.h"
#include "merrow/coff.h"
#include "merrow/merrow.h"

namespace {

uint32_t rd16(const uint8_t *p) { return p[0] | p[1] << 8; }
uint32_t rd32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

const char *className(int c) {
  static const char *const low[] = {"null class", "automatic variable", "external symbol", "static",
                                    "register variable", "external definition", "label", "undefined label",
                                    "member of structure", "function argument", "structure tag", "member of union",
                                    "union tag", "type definition", "undefined static", "enumeration tag",
                                    "member of enumeration", "register parameter", "bit field", "auto argument",
                                    "dummy entry (end of block)"};
  static const char *const high[] = {".bb or .eb", ".bf or .ef", "end of structure", "file name",
                                     "line # reformatted as symbol table entry", "duplicate tag",
                                     "ext symbol in dmert public lib", "end of file", "absolute listing toggle",
                                     "section"};
  if (c == 255) return "physical end of function";
  if (c >= 0 && c <= 20) return low[c];
  if (c >= 100 && c <= 109) return high[c - 100];
  if (c == 127) return "weak symbol (GNU)";
  return nullptr;
}

const char *const base_names[21] = {"null", "void", "char", "short", "int", "long", "float", "double",
                                    "struct", "union", "enum", "moe", "uchar", "ushort", "uint", "ulong",
                                    "lngdbl", "slong", "uslong", "llong", "ullong"};
const uint8_t base_sizes[21] = {0, 0, 1, 2, 2, 4, 3, 4, 0, 0, 0, 0, 1, 2, 2, 4, 8, 3, 3, 8, 8};

std::string typeText(uint32_t type, const uint8_t *aux) {
  std::string t;
  uint32_t dim = 0;
  for (uint32_t d = type >> 5; d; d >>= 3) {
    switch (d & 7) {
      case 1: t += "pointer to "; break;
      case 2:
        t += "function ";
        if (aux) t += "[lineptr " + std::to_string(rd32(aux + 4)) + ", endndx " + std::to_string(rd32(aux + 12)) + "] ";
        t += "returning ";
        break;
      case 3:
        t += "array ";
        if (aux) {
          for (; dim < 4 && rd16(aux + 8 + 2 * dim); ++dim) {
            t += '[';
            t += std::to_string(rd16(aux + 8 + 2 * dim));
            t += "] of ";
          }
        } else {
          t += "[] of ";
        }
        break;
      default: break;
    }
  }
  const uint32_t base = type & 0x1F;
  if (base < 21) {
    t += base_names[base];
  } else {
    char b[32];
    std::snprintf(b, sizeof b, "type 0x%" PRIX32, base);
    t += b;
  }
  if ((base == 8 || base == 9 || base == 10) && aux) t += " [" + std::to_string(rd32(aux)) + "]";
  return t.substr(0, 255);
}

}  // namespace

bool qcoff_dump(MerrowContext &cx, FILE *in) {
  std::vector<uint8_t> f;
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) f.insert(f.end(), buf, buf + n);
  auto have = [&f](uint64_t off, uint64_t len) { return off <= f.size() && len <= f.size() - off; };
  if (!have(0, 20)) return msg(1037, "COFF header"), false;
  const uint8_t *h = f.data();
  const uint32_t nscns = rd16(h + 2), symptr = rd32(h + 8), nsyms = rd32(h + 12), opthdr = rd16(h + 16),
                 flags = rd16(h + 18);
  const time_t stamp = static_cast<time_t>(rd32(h + 4));
  std::printf("COFF header:\n\tMagic:\t0x%X\n\tSections:\t%u\n\tDated:\t%s", rd16(h), nscns, std::ctime(&stamp));
  std::printf("\tSymptr:\t0x%X\n\tNsyms:\t0x%X\n\tOpthdr:\t0x%X\n\tFlags:\t0x%X", symptr, nsyms, opthdr, flags);
  static const char *const flagNames[] = {"Stripped", "Executable", "No lines", "No locals", "0x10", "0x20", "0x40",
                                          "16 bit little endian", "32 bit little endian", "32 bit big endian",
                                          "0x400", "0x800", "New style syms"};
  for (int i = 0; i < 13; ++i)
    if (flags & (1u << i)) std::printf(" %s", flagNames[i]);
  std::printf("\n");
  if (opthdr) {
    if (opthdr != 18) return msg(1036, "optional", 18), false;
    if (!have(20, 18)) return msg(1037, "Quorvane optional header"), false;
    const uint8_t *o = h + 20;
    const uint32_t magic = rd16(o), version = rd32(o + 2);
    std::printf("Optional header:\n\tMagic:\t%u%s\n", magic, magic >= 5000 && magic <= 5999 ? " (Tandrel Software)" : "");
    std::printf("\tVersion:\t%u\n", version);
    if (version != 23100) msg(638, 23100);
    cx.coff.processorId = rd32(o + 6);
    cx.coff.romWidth = rd32(o + 10);
    cx.coff.ramWidth = rd32(o + 14);
    std::printf("\tProcessor:\t0x%X\n\tROM width:\t%u\n\tRAM width:\t%u\n", cx.coff.processorId, cx.coff.romWidth,
                cx.coff.ramWidth);
    if (!cx.coff.romWidth || !cx.coff.ramWidth) msg(639);
  }
  const uint64_t strOff = symptr + uint64_t{20} * nsyms;
  if (!have(strOff, 4)) return msg(1037, "COFF string table size"), false;
  const uint32_t strSize = rd32(h + strOff);
  if (strSize <= 3) return msg(1038), false;
  if (!have(strOff, strSize)) return msg(1037, "COFF string table"), false;
  auto nameOf = [&](const uint8_t *e) {
    if (rd32(e) == 0) {
      const uint32_t off = rd32(e + 4);
      if (off >= strSize) return std::string("??");
      const char *s = reinterpret_cast<const char *>(h + strOff + off);
      return std::string(s, strnlen(s, strSize - off));
    }
    return std::string(reinterpret_cast<const char *>(e), strnlen(reinterpret_cast<const char *>(e), 8));
  };
  const uint64_t shOff = 20 + uint64_t{opthdr};
  if (!have(shOff, uint64_t{40} * nscns)) return msg(1037, "COFF section header"), false;
  static const struct { uint32_t bit; const char *name; } sflags[] = {
      {0x2, "noload"}, {0x4, "group"}, {0x8, "padding"}, {0x10, "group end"}, {0x20, "text"}, {0x40, "data"},
      {0x80, "bss"}, {0x100, "romdata"}, {0x1000, "absolute"}, {0x2000, "shared"}, {0x4000, "overlaid"},
      {0x8000, "access bank"}, {0x10000, "activation record"}};
  std::vector<std::string> sectionNames;
  for (uint32_t i = 0; i < nscns; ++i) {
    const uint8_t *s = h + shOff + uint64_t{40} * i;
    sectionNames.push_back(nameOf(s));
    std::printf("Section %d: %s: @%" PRIX32, static_cast<int>(i), sectionNames.back().c_str(), rd32(s + 8));
    if (cx.opt.opt_verbose >= 2)
      std::printf(" scnptr 0x%" PRIX32 " relptr 0x%" PRIX32 " lnnoptr 0x%" PRIX32, rd32(s + 20), rd32(s + 24), rd32(s + 28));
    const uint32_t fl = rd32(s + 36);
    std::printf(" size 0x%" PRIX32 " lines %u relocs %u flags 0x%" PRIX32, rd32(s + 16), rd16(s + 34), rd16(s + 32), fl);
    if (cx.opt.opt_verbose >= 2) {
      bool first = true;
      for (const auto &sf : sflags)
        if (fl & sf.bit) std::printf(first ? " ( %s" : ", %s", sf.name), first = false;
      if (!first) std::printf(" )");
    }
    std::printf("\n");
  }
  std::printf("String table: %ld bytes, file offset 0x%lX\n", static_cast<long>(strSize), static_cast<unsigned long>(strOff));
  for (uint32_t off = 4; off < strSize;) {
    const char *s = reinterpret_cast<const char *>(h + strOff + off);
    const size_t len = strnlen(s, strSize - off);
    std::printf("%5d:\t%.*s\n", static_cast<int>(off), static_cast<int>(len), s);
    off += static_cast<uint32_t>(len) + 1;
  }
  if (cx.opt.opt_verbose < 1) return true;
  if (!have(symptr, uint64_t{20} * nsyms)) return msg(1037, "COFF symbol table"), false;
  std::printf("Symbol table:\n");
  for (uint32_t i = 0; i < nsyms; ++i) {
    const uint8_t *e = h + symptr + uint64_t{20} * i;
    const uint32_t value = rd32(e + 8), type = rd32(e + 14), numaux = e[19];
    const int sclass = e[18];
    const int16_t scn = static_cast<int16_t>(rd16(e + 12));
    if (i + numaux >= nsyms && numaux) return msg(1039), false;
    const uint8_t *aux = numaux ? e + 20 : nullptr;
    uint32_t elem = (type & 0x1F) < 21 ? base_sizes[type & 0x1F] : 0;
    if ((type >> 5) & 7) elem = ((type >> 5) & 7) == 1 ? 2 : elem;
    const uint32_t base = type & 0x1F;
    if (aux && (base == 8 || base == 9 || base == 10) && ((type >> 5) & 7) != 1) elem = rd16(aux + 6);
    uint32_t count = 1;
    if (aux && ((type >> 5) & 7) == 3 && elem) count = rd16(aux + 6) / elem;
    const char *cn = className(sclass);
    char unknown[32];
    if (!cn) std::snprintf(unknown, sizeof unknown, "??Unknown (%u)", static_cast<unsigned>(sclass)), cn = unknown;
    std::printf("%5u:\t%24.24s %u %lu[%lu]\t", i, cn, numaux, static_cast<unsigned long>(elem), static_cast<unsigned long>(count));
    const std::string name = nameOf(e);
    const std::string section = scn > 0 && static_cast<uint32_t>(scn) <= nscns ? sectionNames[static_cast<size_t>(scn - 1)] : "(abs)";
    switch (sclass) {
      case 0: case 107: std::printf("%s", name.c_str()); break;
      case 1: case 4: case 8: case 9: case 11: case 13: case 16: case 17: case 19:
        std::printf("%s = %" PRIX32 ": %s", name.c_str(), value, typeText(type, aux).c_str());
        break;
      case 2: case 3: case 6: case 127:
        std::printf("%s = %" PRIX32 ": %s %s", name.c_str(), value, section.c_str(), typeText(type, aux).c_str());
        break;
      case 10: case 12: case 15: case 102:
        std::printf("%s", name.c_str());
        if (aux) std::printf(": tag %lu, size %u, index %lu", static_cast<unsigned long>(rd32(aux)), rd16(aux + 6),
                             static_cast<unsigned long>(rd32(aux + 12)));
        break;
      case 18:
        std::printf("%s = %" PRIX32, name.c_str(), value);
        if (aux) std::printf(": size %u", rd16(aux + 6));
        break;
      case 100: case 101:
        std::printf("%s = %" PRIX32 " %s", name.c_str(), value, section.c_str());
        if (aux) std::printf(": line %u, index %lu", rd16(aux + 4), static_cast<unsigned long>(rd32(aux + 12)));
        break;
      case 103: std::printf("%s [%u]", name.c_str(), numaux); break;
      case 108: std::printf("%s: %" PRIX32 " %s", name.c_str(), value, value ? "ON" : "OFF"); break;
      case 109:
        std::printf("%s = %" PRIX32, name.c_str(), value);
        if (aux) std::printf(": size %" PRIX32 ", relocs %d, lines %d", rd32(aux), rd16(aux + 4), rd16(aux + 6));
        break;
      default: std::printf("%s", name.c_str()); break;
    }
    std::printf("\n");
    i += numaux;
  }
  for (uint32_t s = 0; s < nscns; ++s) {
    const uint8_t *sh = h + shOff + uint64_t{40} * s;
    const uint32_t lnnoptr = rd32(sh + 28), nl = rd16(sh + 34);
    if (!nl) continue;
    if (!have(lnnoptr, uint64_t{16} * nl)) return msg(1037, "COFF line number"), false;
    std::printf("Section %d line numbers: %lu, file offset 0x%lX\n", static_cast<int>(s), static_cast<unsigned long>(nl),
                static_cast<unsigned long>(lnnoptr));
    for (uint32_t k = 0; k < nl; ++k) {
      const uint8_t *l = h + lnnoptr + uint64_t{16} * k;
      const uint32_t lnno = rd16(l + 4), paddr = rd32(l + 6);
      if (lnno == 0) {
        const std::string sym = paddr < nsyms ? nameOf(h + symptr + uint64_t{20} * paddr) : "??";
        std::printf("Symbol: %s (%lu)\n", sym.c_str(), static_cast<unsigned long>(paddr));
      } else {
        std::printf("%5.5ld:\tsrcndx: %lu, paddr: 0x%lX, flags 0x%X, fcnndx: %lu\n", static_cast<long>(lnno),
                    static_cast<unsigned long>(rd32(l)), static_cast<unsigned long>(paddr), rd16(l + 10),
                    static_cast<unsigned long>(rd32(l + 12)));
      }
    }
  }
  return true;
}

// The ELF container: the program model written as a 32-bit ELF executable
// (one section and one loadable segment per memory segment, the symbol
// table, the DWARF sections, one section per note psect of the map file,
// the section-name table), its identification and its dump.
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "c/common/lkm/lkm.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/vector.h"
#include "merrow/byteorder.h"
#include "merrow/dwarf.h"
#include "merrow/elf.h"
#include "merrow/merrow.h"

const OsAbiRow osabi_table[OSABI_ROWS] = {
    {0x20, "Quorvane Technology (VYK12) base-line VYK"},
    {0x21, "Quorvane Technology (VYK12E) enhanced base-line VYK"},
    {0x23, "Quorvane Technology (VYK12IE) enhanced base-line VYK with interrupts"},
    {0x42, "Quorvane Technology (VYK14) mid-range VYK"},
    {0x43, "Quorvane Technology (VYK14E) enhanced mid-range VYK"},
    {0x47, "Quorvane Technology (VYK14EX) enhanced mid-range VYK with extended RAM"},
    {0x82, "Quorvane Technology VYK18"},
    {0x86, "Quorvane Technology VYK18 (VYK18X) with extended RAM"},
    {0x8E, "Quorvane Technology VYK18 (VYK18XV) with extended RAM and multi-vector interrupts"},
    {0, "UNIX System V ABI"},
    {1, "HP-UX"},
    {2, "NetBSD"},
    {3, "Object uses GNU ELF extensions"},
    {4, "GNU/Hurd"},
    {6, "Sun Solaris"},
    {7, "IBM AIX"},
    {8, "SGI Irix"},
    {9, "FreeBSD"},
    {10, "Compaq TRU64 UNIX"},
    {11, "Novell Modesto"},
    {12, "OpenBSD"},
    {97, "ARM"},
    {255, "Standalone (embedded) application"},
};

namespace {

enum : uint32_t { SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3, SHT_NOBITS = 8 };
enum : uint32_t { SHF_WRITE = 1, SHF_ALLOC = 2, SHF_EXECINSTR = 4, SHF_EEDATA = 0x20000000 };
constexpr uint16_t SHN_ABS = 0xFFF1;

// DWARF sections are program data, as every DWARF consumer expects.
constexpr uint32_t dwarf_section_type() { return SHT_PROGBITS; }

// A segment's word address; the $FAKE_ABS segment has delta 0 and its
// addresses are taken undivided.
uint64_t word_address(uint64_t address, uint32_t delta) { return delta ? address / delta : address; }

struct SectionHeader {
  uint32_t name = 0, type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0, info = 0, align = 0, entsize = 0;
};
struct ProgramHeader {
  uint32_t type = 0, offset = 0, vaddr = 0, paddr = 0, filesz = 0, memsz = 0, flags = 0, align = 0;
};
struct ElfSymbol {
  uint32_t name = 0, value = 0, size = 0;
  uint8_t info = 0, other = 0;
  uint16_t shndx = 0;
};

struct StringTable {
  std::vector<uint8_t> bytes{0};
  uint32_t add(const char *s) {
    const uint32_t at = static_cast<uint32_t>(bytes.size());
    if (!s) s = "";
    bytes.insert(bytes.end(), s, s + std::strlen(s) + 1);
    return at;
  }
};

struct ElfWriter {
  ElfWriter(MerrowContext &c, const char *name) : cx(c), outName(name) {}
  MerrowContext &cx;
  const char *outName;
  std::vector<uint8_t> image;
  std::vector<SectionHeader> sections{SectionHeader{}};
  std::vector<ProgramHeader> programs;
  std::vector<ElfSymbol> symbols{ElfSymbol{}};
  std::vector<bool> local{false};
  StringTable strtab, shstrtab;

  void at(uint64_t pos, const uint8_t *bytes, uint64_t n) {
    if (image.size() < pos + n) image.resize(pos + n);
    if (n) std::memcpy(image.data() + pos, bytes, n);
  }
  uint32_t pos() const { return static_cast<uint32_t>(image.size()); }
  void put16(uint64_t p, uint64_t v) {
    uint8_t b[2];
    put_u16(cx.opt, b, v);
    at(p, b, 2);
  }
  void put32(uint64_t p, uint64_t v) {
    uint8_t b[4];
    put_u32(cx.opt, b, v);
    at(p, b, 4);
  }

  uint8_t symbolType(const ProgramSymbol &s) {
    const SdbSymbol *d = s.sy_name ? sdb_find_symbol(cx, s.sy_name) : nullptr;
    if (d) switch (d->sdb_sclass) {
        case sc_extern: case sc_global: case sc_static: return !d->va_type.empty() && isfunc(d->va_type) ? 2 : 1;
        case sc_auto: case sc_param: return 1;
        case sc_module: case sc_asmodule: return 3;
        case sc_func: return 2;
        case sc_filename: return 4;
        default: break;
      }
    return (s.sy_flags & SYM_DABS) ? 1 : 0;
  }

  // The symbols of a segment (0: of none): those of no file, then file by file.
  void addSymbols(uint32_t seg, uint16_t index) {
    for (const ProgramSymbol &s : cx.model.symbols)
      if (s.sy_file == 0 && s.sy_seg == seg) addSymbol(s, index);
    for (const SourceFile &f : cx.model.files)
      for (const ProgramSymbol &s : f.sf_syms)
        if (s.sy_seg == seg) addSymbol(s, index);
  }
  void addSymbol(const ProgramSymbol &s, uint16_t index) {
    ElfSymbol e;
    e.name = strtab.add(s.sy_name);
    e.value = static_cast<uint32_t>(s.sy_value);
    const bool isLocal = (s.sy_flags & SYM_LOCAL) != 0;
    e.info = static_cast<uint8_t>(((isLocal ? 0 : 1) << 4) | symbolType(s));
    e.shndx = index ? index : SHN_ABS;
    symbols.push_back(e);
    local.push_back(isLocal);
  }

  uint32_t addSection(const char *name, uint32_t type, uint32_t offset, uint32_t size) {
    SectionHeader h;
    h.name = shstrtab.add(name);
    h.type = type;
    h.offset = offset;
    h.size = size;
    sections.push_back(h);
    return static_cast<uint32_t>(sections.size() - 1);
  }

  void write(FILE *out) {
    const ElfRecord *rec = elf_select_extension(cx);
    const uint8_t osabi = elf_osabi(cx);
    image.assign(52, 0);

    addSymbols(0, 0);
    for (const auto &sp : cx.model.segments) {
      const Segment &sg = *sp;
      const uint32_t k = sg.sg_number;
      const uint32_t start = pos();
      uint64_t high = sg.sg_load;
      bool any = false;
      for (const DataBlock &d : cx.model.datablocks) {
        if (d.da_seg != k || d.da_addr < sg.sg_load) continue;
        at(start + (d.da_addr - sg.sg_load), d.da_bytes.data(), d.da_len);
        high = std::max<uint64_t>(high, d.da_addr + d.da_len);
        any = true;
      }
      const uint32_t fileSize = static_cast<uint32_t>(high - sg.sg_load);
      uint32_t flags = SHF_ALLOC;
      if (sg.sg_flags & PDB_WRITE) flags |= SHF_WRITE;
      if (sg.sg_flags & PDB_EXEC) flags |= SHF_EXECINSTR;
      if (seg_is_eeprom(cx, &sg)) flags |= SHF_EEDATA;
      const bool nobits = !any && (sg.sg_flags & PDB_NOSPACE);
      const uint32_t idx = addSection(sg.sg_name, nobits ? SHT_NOBITS : SHT_PROGBITS, start,
                                      static_cast<uint32_t>(sg.sg_size));
      sections[idx].flags = flags;
      sections[idx].addr = static_cast<uint32_t>(word_address(sg.sg_load, sg.sg_delta));
      if (sg.sg_size != 0) {
        ProgramHeader p;
        p.type = 1;
        p.offset = start;
        p.vaddr = static_cast<uint32_t>(word_address(sg.sg_addr, sg.sg_delta));
        p.paddr = static_cast<uint32_t>(word_address(sg.sg_load, sg.sg_delta));
        p.filesz = fileSize;
        p.memsz = static_cast<uint32_t>(sg.sg_size);
        p.flags = 4 | ((sg.sg_flags & PDB_EXEC) ? 1 : 0) | ((sg.sg_flags & PDB_WRITE) ? 2 : 0);
        programs.push_back(p);
      }
      image.resize(start + fileSize);
      addSymbols(k, static_cast<uint16_t>(idx));
    }

    // Local symbols come first, and the table's info field is one past
    // the last of them, as the ELF format requires.
    std::vector<ElfSymbol> ordered{symbols[0]};
    for (size_t i = 1; i < symbols.size(); ++i)
      if (local[i]) ordered.push_back(symbols[i]);
    const uint32_t firstGlobal = static_cast<uint32_t>(ordered.size());
    for (size_t i = 1; i < symbols.size(); ++i)
      if (!local[i]) ordered.push_back(symbols[i]);

    const uint32_t strtabIndex = addSection(".strtab", SHT_STRTAB, pos(), static_cast<uint32_t>(strtab.bytes.size()));
    at(pos(), strtab.bytes.data(), strtab.bytes.size());
    const uint32_t symStart = pos();
    for (const ElfSymbol &e : ordered) {
      const uint32_t p = pos();
      image.resize(p + 16);
      put32(p, e.name);
      put32(p + 4, e.value);
      put32(p + 8, e.size);
      image[p + 12] = e.info;
      image[p + 13] = e.other;
      put16(p + 14, e.shndx);
    }
    const uint32_t symIndex = addSection(".symtab", SHT_SYMTAB, symStart, pos() - symStart);
    sections[symIndex].link = strtabIndex;
    sections[symIndex].entsize = 16;
    sections[symIndex].info = firstGlobal;

    if (cx.opt.opt_dwarf) {
      std::vector<DwarfSectionRecord> dwarf;
      dwarf_write(cx, dwarf);
      for (const DwarfSectionRecord &d : dwarf) {
        if (d.size == 0) continue;
        addSection(d.name.c_str(), dwarf_section_type(), pos(), static_cast<uint32_t>(d.size));
        at(pos(), d.bytes.data(), d.size);
      }
    }

    if (Vector *notes = lkm_notes())
      for (uint32_t i = 0; i < vec_size(notes); ++i) {
        const LkmNote *n = static_cast<const LkmNote *>(vec_elementAt(notes, i));
        const char *nm = n->lkmnp_name ? n->lkmnp_name : "";
        std::string name;
        uint32_t type = 0x80000000u;
        if (std::strcmp(nm, "codecov_info") == 0) name = ".codecov_info", type = 0x80000CC0u;
        else if (std::strcmp(nm, "codecov_info_hdr") == 0) name = ".codecov_info.hdr", type = 0x80000CC1u;
        else name = std::string(".") + nm;
        addSection(name.c_str(), type, pos(), n->lkmnp_length);
        at(pos(), n->lkmnp_data, n->lkmnp_length);
      }

    const uint32_t shstrIndex = static_cast<uint32_t>(sections.size());
    const uint32_t shstrName = shstrtab.add(".shstrtab");
    SectionHeader sh;
    sh.name = shstrName;
    sh.type = SHT_STRTAB;
    sh.offset = pos();
    sh.size = static_cast<uint32_t>(shstrtab.bytes.size());
    sections.push_back(sh);
    at(pos(), shstrtab.bytes.data(), shstrtab.bytes.size());

    const uint32_t shoff = pos();
    for (const SectionHeader &h : sections) {
      const uint32_t p = pos();
      image.resize(p + 40);
      const uint32_t f[10] = {h.name, h.type, h.flags, h.addr, h.offset, h.size, h.link, h.info, h.align, h.entsize};
      for (int i = 0; i < 10; ++i) put32(p + 4 * i, f[i]);
    }
    // No program-header-table entry: no loadable segment covers the
    // headers, and an uncovered one is malformed.
    const uint32_t phoff = programs.empty() ? 0 : pos();
    for (const ProgramHeader &h : programs) {
      const uint32_t p = pos();
      image.resize(p + 32);
      const uint32_t f[8] = {h.type, h.offset, h.vaddr, h.paddr, h.filesz, h.memsz, h.flags, h.align};
      for (int i = 0; i < 8; ++i) put32(p + 4 * i, f[i]);
    }

    const uint8_t ident[8] = {0x7F, 'E', 'L', 'F', 1, static_cast<uint8_t>(cx.opt.opt_big_endian ? 2 : 1), 1, osabi};
    at(0, ident, 8);
    put16(16, 2);
    put16(18, 204);
    put32(20, 1);
    put32(24, 0);
    put32(28, phoff);
    put32(32, shoff);
    put32(36, rec->er_header_flags);
    put16(40, 52);
    put16(42, 32);
    put16(44, programs.size());
    put16(46, 40);
    put16(48, sections.size());
    put16(50, shstrIndex);

    if (std::fwrite(image.data(), 1, image.size(), out) != image.size()) msg_fatal(413, outName);
  }
};

}  // namespace

uint8_t elf_osabi(MerrowContext &cx) {
  std::vector<std::string> words;
  if (!cx.opt.opt_processor.empty()) words.push_back(cx.opt.opt_processor);
  words.insert(words.end(), cx.opt.opt_processor_words.begin(), cx.opt.opt_processor_words.end());
  for (const std::string &w : words) {
    if (w.empty()) continue;
    for (const OsAbiRow &r : osabi_table)
      if (std::strstr(r.description, w.c_str())) return r.value;
  }
  return 0;
}

const ElfRecord *elf_select_extension(MerrowContext &cx) {
  const uint8_t osabi = elf_osabi(cx);
  for (const ElfRecord *const *r = elf_records; *r; ++r)
    if ((*r)->er_accepts(osabi)) return *r;
  msg_fatal(1302);
}

bool elf_identify(MerrowContext &cx, FILE *in) {
  uint8_t h[52];
  const auto refuse = [&cx](const char *why, int value) {
    if (cx.opt.opt_verbose >= 2) {
      std::fprintf(stderr, why, value);
      std::fputc('\n', stderr);
    }
    return false;
  };
  if (std::fread(h, 1, sizeof h, in) != sizeof h) return refuse("ELF header too short", 0);
  if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return refuse("Magic number not ELF", 0);
  if (h[4] != 1) return refuse("Not 32 bit ELF", 0);
  if (h[5] != 1 && h[5] != 2) return refuse("Not big or little-endian ELF (%d)", h[5]);
  if (h[6] != 1) return refuse("Unsupported ELF Version %d", h[6]);
  cx.opt.opt_big_endian = h[5] == 2;
  return true;
}

bool elf_read(MerrowContext &, FILE *, const char *) { return false; }

bool elf_write(MerrowContext &cx, FILE *out, const char *name) {
  ElfWriter w(cx, name);
  w.write(out);
  return true;
}

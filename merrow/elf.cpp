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
#include "merrow/dwarfdump.h"
#include "merrow/elf.h"
#include "merrow/merrow.h"

// The rows are used in two ways: elf_osabi takes the first description that contains a processor
// word, and elf_dump looks a value up. Row order therefore matters: "VYK18" is also part of the
// VYK18X and VYK18XV descriptions, and finds 0x82 only because that row comes first.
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

// Section types and flags as they are stored in the file. The flag bits differ from those of a
// program header, where 1 is execute, 2 is write and 4 is read.
enum : uint32_t { SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3, SHT_NOBITS = 8 };
enum : uint32_t { SHF_WRITE = 1, SHF_ALLOC = 2, SHF_EXECINSTR = 4, SHF_EEDATA = 0x20000000 };
constexpr uint16_t SHN_ABS = 0xFFF1;

// DWARF sections are program data, as every DWARF consumer expects.
constexpr uint32_t dwarf_section_type() { return SHT_PROGBITS; }

// A segment's word address; the $FAKE_ABS segment has delta 0 and its
// addresses are taken undivided.
uint64_t word_address(uint64_t address, uint32_t delta) { return delta ? address / delta : address; }

// The fields stand in file order, ten words making a 40-byte entry. A default object is all zeros,
// which is what the reserved entry 0 of the section table must be.
struct SectionHeader {
  uint32_t name = 0, type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0, info = 0, align = 0, entsize = 0;
};
struct ProgramHeader {
  uint32_t type = 0, offset = 0, vaddr = 0, paddr = 0, filesz = 0, memsz = 0, flags = 0, align = 0;
};
// In the file an entry takes 16 bytes: three words, two single bytes and a half-word. The high
// four bits of info hold the binding and the low four the type, so a global function is 0x12.
struct ElfSymbol {
  uint32_t name = 0, value = 0, size = 0;
  uint8_t info = 0, other = 0;
  uint16_t shndx = 0;
};

// Strings are known by their byte offset. The initial zero byte makes offset 0 the empty name, so
// the first added string lands at 1; if that is ".text", the next lands at 7. Equal strings are
// not merged, and null is stored as an empty string of one byte.
struct StringTable {
  std::vector<uint8_t> bytes{0};
  uint32_t add(const char *s) {
    const uint32_t at = static_cast<uint32_t>(bytes.size());
    if (!s) s = "";
    bytes.insert(bytes.end(), s, s + std::strlen(s) + 1);
    return at;
  }
};

// Builds the whole file in memory and writes it out once. Data is appended to image, so pos() is
// both the current size and the offset of the next piece. Entry 0 of sections and symbols is the
// null entry, and local runs parallel to symbols: both must grow together.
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

  // Overwrites bytes already present or extends the image, any gap before pos being filled with
  // zeros. The copy is skipped for n == 0 because an empty vector may give a null pointer, which
  // memcpy does not accept even for no bytes.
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

  // The debug symbols by name (what sdb_find_symbol gives), made at the
  // first question: the writer asks for every symbol and changes none.
  std::unordered_map<std::string_view, SdbSymbol *> sdbIndex;
  // Kept apart from the map because an index with no symbols is also a valid result and must not
  // be built again for each question.
  bool sdbIndexed = false;

  // Gives the ELF symbol type: 1 data, 2 function, 3 section, 4 file, 0 unspecified. The debug
  // symbol of the same name decides first; an extern, global or static one counts as a function
  // only if its type is present and isfunc accepts it. Without a debug symbol, or with a class not
  // listed, SYM_DABS alone chooses between 1 and 0.
  uint8_t symbolType(const ProgramSymbol &s) {
    if (!sdbIndexed) {
      sdbIndex = sdb_symbol_index(cx);
      sdbIndexed = true;
    }
    const SdbSymbol *d = nullptr;
    if (s.sy_name) {
      auto it = sdbIndex.find(s.sy_name);
      if (it != sdbIndex.end()) d = it->second;
    }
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
    // Only symbols without a file are taken from the model's own list; the others come from their
    // file's list below. A symbol whose sy_seg is neither 0 nor the number of a segment in the
    // model is not written.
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
    // Index 0 would mark the symbol as undefined in ELF, so a symbol without a section becomes
    // absolute instead.
    e.shndx = index ? index : SHN_ABS;
    symbols.push_back(e);
    local.push_back(isLocal);
  }

  // Adds only a header; the caller appends the bytes. The offset must be taken before those bytes
  // go in, hence the calls with pos() just ahead of at(). The result is an index, which stays good
  // when the vector grows, where a reference would not.
  uint32_t addSection(const char *name, uint32_t type, uint32_t offset, uint32_t size) {
    SectionHeader h;
    h.name = shstrtab.add(name);
    h.type = type;
    h.offset = offset;
    h.size = size;
    sections.push_back(h);
    return static_cast<uint32_t>(sections.size() - 1);
  }

  // Lays the file out as header, segment data, string table, symbols, DWARF data, notes, section
  // names, section headers and program headers. The order follows from the dependencies: names
  // must all be collected before their table is written, and offsets and counts are known only at
  // the end.
  void write(FILE *out) {
    const ElfRecord *rec = elf_select_extension(cx);
    const uint8_t osabi = elf_osabi(cx);
    // Reserves the 52 bytes of the ELF header so that later offsets are right from the start; the
    // fields are filled in last. Bytes not set there, such as the identification padding, stay
    // zero.
    image.assign(52, 0);

    addSymbols(0, 0);
    for (const auto &sp : cx.model.segments) {
      const Segment &sg = *sp;
      const uint32_t k = sg.sg_number;
      const uint32_t start = pos();
      uint64_t high = sg.sg_load;
      bool any = false;
      for (const DataBlock &d : cx.model.datablocks) {
        // A block below the load address has no place in the segment's data, and the subtraction
        // in the next line would wrap for it.
        if (d.da_seg != k || d.da_addr < sg.sg_load) continue;
        at(start + (d.da_addr - sg.sg_load), d.da_bytes.data(), d.da_len);
        high = std::max<uint64_t>(high, d.da_addr + d.da_len);
        any = true;
      }
      // The file size reaches to the end of the furthest block, not to sg_size. With load address
      // 0x100 and a single block of 8 bytes at 0x110, the block goes to start + 0x10 and the size
      // is 0x18, the first 0x10 bytes being zeros.
      const uint32_t fileSize = static_cast<uint32_t>(high - sg.sg_load);
      uint32_t flags = SHF_ALLOC;
      if (sg.sg_flags & PDB_WRITE) flags |= SHF_WRITE;
      if (sg.sg_flags & PDB_EXEC) flags |= SHF_EXECINSTR;
      if (seg_is_eeprom(cx, &sg)) flags |= SHF_EEDATA;
      // PDB_NOSPACE alone is not enough: a segment that received a data block has bytes in the
      // file and must stay program data.
      const bool nobits = !any && (sg.sg_flags & PDB_NOSPACE);
      const uint32_t idx = addSection(sg.sg_name, nobits ? SHT_NOBITS : SHT_PROGBITS, start,
                                      static_cast<uint32_t>(sg.sg_size));
      sections[idx].flags = flags;
      sections[idx].addr = static_cast<uint32_t>(word_address(sg.sg_load, sg.sg_delta));
      // An empty segment still gets its section, which its symbols need as an index, but no
      // program header.
      if (sg.sg_size != 0) {
        ProgramHeader p;
        p.type = 1;
        p.offset = start;
        // The virtual address comes from where the segment is linked and the physical one from
        // where it is loaded; the section header above carries the load address. All three are
        // divided by the segment's delta.
        p.vaddr = static_cast<uint32_t>(word_address(sg.sg_addr, sg.sg_delta));
        p.paddr = static_cast<uint32_t>(word_address(sg.sg_load, sg.sg_delta));
        p.filesz = fileSize;
        p.memsz = static_cast<uint32_t>(sg.sg_size);
        // Every segment is readable (4); execute adds 1 and write adds 2, so plain code has 5 and
        // plain data that can be written has 6.
        p.flags = 4 | ((sg.sg_flags & PDB_EXEC) ? 1 : 0) | ((sg.sg_flags & PDB_WRITE) ? 2 : 0);
        programs.push_back(p);
      }
      image.resize(start + fileSize);
      // This has to follow addSection, since each symbol stores the index of the section just
      // made.
      addSymbols(k, static_cast<uint16_t>(idx));
    }

    // Local symbols come first, and the table's info field is one past
    // the last of them, as the ELF format requires.
    std::vector<ElfSymbol> ordered{symbols[0]};
    for (size_t i = 1; i < symbols.size(); ++i)
      if (local[i]) ordered.push_back(symbols[i]);
    // The null symbol counts too: with three local symbols they take entries 1 to 3, and the first
    // global one is entry 4. Reordering does no harm to names, because each entry carries its own
    // offset into the string table.
    const uint32_t firstGlobal = static_cast<uint32_t>(ordered.size());
    for (size_t i = 1; i < symbols.size(); ++i)
      if (!local[i]) ordered.push_back(symbols[i]);

    // The string table is complete here, since the last addSymbols call is behind; a name added
    // later would be missing from the file.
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
    // The header is added after the entries because the size is measured from what was written.
    // The link field leads a reader from this table to the string table holding its names.
    const uint32_t symIndex = addSection(".symtab", SHT_SYMTAB, symStart, pos() - symStart);
    sections[symIndex].link = strtabIndex;
    sections[symIndex].entsize = 16;
    sections[symIndex].info = firstGlobal;

    if (cx.opt.opt_dwarf) {
      std::vector<DwarfSectionRecord> dwarf;
      dwarf_write(cx, dwarf);
      for (const DwarfSectionRecord &d : dwarf) {
        // An empty DWARF section gets neither a header nor bytes. For the rest, d.bytes must hold
        // at least d.size bytes, as that many are copied.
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
        // These two notes have fixed section names and types of their own; the second name uses a
        // dot where the note has an underscore. Other notes get a dot before their name and the
        // general type, and a null name gives just ".".
        if (std::strcmp(nm, "codecov_info") == 0) name = ".codecov_info", type = 0x80000CC0u;
        else if (std::strcmp(nm, "codecov_info_hdr") == 0) name = ".codecov_info.hdr", type = 0x80000CC1u;
        else name = std::string(".") + nm;
        addSection(name.c_str(), type, pos(), n->lkmnp_length);
        at(pos(), n->lkmnp_data, n->lkmnp_length);
      }

    // This section does not go through addSection, whose size argument would be worked out before
    // the name is added. The table must contain its own name, ".shstrtab", so the name is added
    // first and the size taken afterwards.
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
      // The array repeats the order of the ELF section header; put32 then writes each word in the
      // target's byte order, whatever the host's.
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

    // The bytes after the magic number say 32-bit objects, the byte order (2 big, 1 little),
    // format version 1 and the OS ABI code.
    const uint8_t ident[8] = {0x7F, 'E', 'L', 'F', 1, static_cast<uint8_t>(cx.opt.opt_big_endian ? 2 : 1), 1, osabi};
    at(0, ident, 8);
    // The fixed part of the header: type 2 is an executable, 204 is the machine number elf_dump
    // knows, and the start address is 0. The sizes 52, 32 and 40 must agree with the header
    // reserved above and with the strides of the two table loops.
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

// Derives the code from the options: the processor name is tried first, then the further words in
// order, each as a case-sensitive part of a description. "VYK14E" gives 0x43, as the VYK14 row
// does not contain it and the VYK14E row precedes VYK14EX. Empty words are skipped because strstr
// would match them in the first row. Without a match the result is 0.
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

// Asks the null-terminated list of records in order, and the first that accepts the OS ABI code
// wins. If none does, the program ends with message 1302, so callers need not test for null.
const ElfRecord *elf_select_extension(MerrowContext &cx) {
  const uint8_t osabi = elf_osabi(cx);
  for (const ElfRecord *const *r = elf_records; *r; ++r)
    if ((*r)->er_accepts(osabi)) return *r;
  msg_fatal(1302);
}

// Consumes 52 bytes of the stream and does not seek back. The byte order option is changed only
// once all tests have passed, so a refused file leaves the options as they were. The reason for a
// refusal is printed from verbosity 2 on.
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

// There is no false result: a missing extension record or a short write ends in msg_fatal. The
// name serves only for that message; the output goes to the open stream.
bool elf_write(MerrowContext &cx, FILE *out, const char *name) {
  ElfWriter w(cx, name);
  w.write(out);
  return true;
}

// ---- the dump --------------------------------------------------------------------

namespace {

// The name is either a constant or, for a type not listed, hexadecimal text in the caller's
// buffer, which lasts until the buffer is used again. The codecov type 0x80000CC0, for instance,
// is printed as a number.
const char *sectionTypeName(uint32_t t, char *buf, size_t n) {
  static const char *const names[] = {"Unused", "Program data", "Symbol table", "String table",
                                      "Reloc entries with addends", "Symbol hash table",
                                      "Dynamic linking information", "Notes", "Prog space without data (bss)",
                                      "Reloc entries, no addends", "Reserved", "Dynamic linker symbol table"};
  if (t < 12) return names[t];
  if (t == 0x60000000u) return "Start of OS-specific";
  if (t == 0x6FFFFFFFu) return "End of OS-specific";
  if (t == 0x70000000u) return "Start of processor-specific";
  if (t == 0x7FFFFFFFu) return "End of processor-specific";
  if (t == 0x80000000u) return "Start of application-specific";
  if (t == 0x8FFFFFFFu) return "End of application-specific";
  std::snprintf(buf, n, "0x%X", t);
  return buf;
}

// Stops at the given size or at the end of the file, whichever comes first, so callers may pass
// ranges they have not checked. Offset 0x34 with size 20 gives a row of 16 bytes at 34 and one of
// 4 bytes at 44.
void hexDump(const std::vector<uint8_t> &file, uint64_t offset, uint64_t size) {
  std::printf("  offset:  byte data\n");
  for (uint64_t i = 0; i < size && offset + i < file.size(); i += 16) {
    std::printf("%8lX: ", static_cast<unsigned long>(offset + i));
    for (uint64_t k = i; k < i + 16 && k < size && offset + k < file.size(); ++k) std::printf(" %2.2X", file[offset + k]);
    std::printf("\n");
  }
}

}  // namespace

// Reads the whole stream into memory and prints from there. False means that the header is not
// accepted or that a header table does not fit in the file; smaller defects are reported or
// skipped and the dump goes on.
bool elf_dump(MerrowContext &cx, FILE *in) {
  std::vector<uint8_t> f;
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) f.insert(f.end(), buf, buf + n);
  // The test subtracts instead of adding, so that large values from the file cannot wrap. In a
  // file of 100 bytes, offset 90 with length 20 fails because only 10 bytes remain.
  const auto have = [&f](uint64_t off, uint64_t len) { return off <= f.size() && len <= f.size() - off; };
  if (!have(0, 52)) return msg(1037, "ELF header"), false;
  const uint8_t *h = f.data();
  if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F' || h[4] != 1 || (h[5] != 1 && h[5] != 2) || h[6] != 1)
    return false;
  // This must precede the first use of g16 and g32, which read in the byte order of the options.
  cx.opt.opt_big_endian = h[5] == 2;
  const auto g16 = [&](uint64_t o) { return static_cast<uint32_t>(get_u16(cx.opt, f.data() + o)); };
  const auto g32 = [&](uint64_t o) { return static_cast<uint32_t>(get_u32(cx.opt, f.data() + o)); };
  const uint32_t type = g16(16), machine = g16(18), entry = g32(24), phoff = g32(28), shoff = g32(32),
                 flags = g32(36), phentsize = g16(42), phnum = g16(44), shentsize = g16(46), shnum = g16(48),
                 shstrndx = g16(50);
  // Larger entries are allowed, since the loops step by the size given in the file; smaller ones
  // are not, because ten or eight words are read from each entry.
  if ((shnum && shentsize < 40) || (phnum && phentsize < 32)) return msg(1037, "ELF section headers"), false;
  if (!have(shoff, uint64_t{shentsize} * shnum)) return msg(1037, "ELF section headers"), false;
  if (!have(phoff, uint64_t{phentsize} * phnum)) return msg(1037, "ELF program headers"), false;
  struct Sh { uint32_t name, type, flags, addr, offset, size, link, info, align, entsize; };
  std::vector<Sh> sh(shnum);
  for (uint32_t i = 0; i < shnum; ++i) {
    const uint64_t o = shoff + uint64_t{shentsize} * i;
    sh[i] = {g32(o), g32(o + 4), g32(o + 8), g32(o + 12), g32(o + 16), g32(o + 20), g32(o + 24), g32(o + 28),
             g32(o + 32), g32(o + 36)};
  }
  // The index is compared first, so that sh is not read outside its range. Without a usable name
  // table the dump continues with empty names.
  const bool haveNames = shstrndx < shnum && have(sh[shstrndx].offset, sh[shstrndx].size);
  if (shnum && shstrndx >= shnum) msg(1291);
  // The name is cut at the end of the name table if its terminating zero is missing. An empty
  // result can mean a nameless section or an offset out of range, which is why the DWARF loop
  // below tests the offset itself.
  const auto secName = [&](uint32_t i) -> std::string {
    if (!haveNames || sh[i].name >= sh[shstrndx].size) return "";
    const char *s = reinterpret_cast<const char *>(f.data() + sh[shstrndx].offset + sh[i].name);
    return std::string(s, strnlen(s, sh[shstrndx].size - sh[i].name));
  };
  elf_select_extension(cx);

  const int v = cx.opt.opt_verbose;
  const char *osabi = nullptr;
  for (const OsAbiRow &r : osabi_table)
    if (r.value == h[7]) {
      osabi = r.description;
      break;
    }
  // The class and encoding indexes need no test here, because the header check above lets through
  // only class 1 and encodings 1 and 2. The file type is not checked there and has its own test.
  static const char *const classes[] = {"Invalid class", "32-bit objects", "64-bit objects"};
  static const char *const encodings[] = {"Invalid data encoding", "2's complement, little endian",
                                          "2's complement, big endian"};
  static const char *const types[] = {"ET_NONE", "ET_REL", "ET_EXEC", "ET_DYN", "ET_CORE"};
  std::printf("ELF header:\n\tMagic:\t\t0x7F 'E' 'L' 'F'\n\tClass:\t\t%s\n\tData:\t\t%s\n\tVersion:\t%u\n",
              classes[h[4]], encodings[h[5]], h[6]);
  if (osabi) std::printf("\tOS ABI:\t\t%s\n", osabi);
  else std::printf("\tOS ABI:\t\t0x%X\n", h[7]);
  if (type < 5) std::printf("\tType:\t\t%s\n", types[type]);
  else std::printf("\tType:\t\t0x%X\n", type);
  if (machine == 204) std::printf("\tMachine:\t%s\n", "Quorvane Technology VYK family");
  else std::printf("\tMachine:\t0x%X\n", machine);
  std::printf("\tFlags:\t\t0x%X\n\tProg hdrs:\t%u", flags, phnum);
  if (v >= 2) std::printf(" (@ 0x%lX/%lu bytes into file)", static_cast<unsigned long>(phoff), static_cast<unsigned long>(phoff));
  std::printf("\n\tSec hdrs:\t%u", shnum);
  if (v >= 2) std::printf(" (@ 0x%lX/%lu bytes into file)", static_cast<unsigned long>(shoff), static_cast<unsigned long>(shoff));
  std::printf("\n\tshstrtab index:\t%u\n\tStart addr:\t0x%X\n", shstrndx, entry);

  std::printf("\nSection Headers:\nNo.   Name                 Type                           Address  Offset   Size     Link    ");
  if (v >= 2) std::printf(" Info     Align   ");
  std::printf(" Flags\n");
  char tb[32];
  int symtab = -1;
  for (uint32_t i = 0; i < shnum; ++i) {
    const Sh &s = sh[i];
    // If there are several symbol tables, the last one is listed below.
    if (s.type == 2) symtab = static_cast<int>(i);
    std::printf("%-4X  %-20.20s %-30.30s %08lX %08lX %08lX %08lX", i, secName(i).c_str(), sectionTypeName(s.type, tb, sizeof tb),
                static_cast<unsigned long>(s.addr), static_cast<unsigned long>(s.offset), static_cast<unsigned long>(s.size),
                static_cast<unsigned long>(s.link));
    if (v >= 2) std::printf(" %08lX %08lX", static_cast<unsigned long>(s.info), static_cast<unsigned long>(s.align));
    if (s.flags & 2) std::printf(" ALLOC");
    if (s.flags & 4) std::printf(" EXECINSTR");
    if (s.flags & 1) std::printf(" WRITE");
    if (s.flags & 0x20000000u) std::printf(" EEDATA");
    std::printf("\n");
  }

  if (v >= 1) {
    int strtab = -1;
    for (uint32_t i = 0; i < shnum; ++i)
      if (secName(i) == ".strtab") strtab = static_cast<int>(i);
    if (symtab >= 0 && have(sh[symtab].offset, sh[symtab].size)) {
      const Sh &s = sh[symtab];
      const uint32_t es = s.entsize ? s.entsize : 16;
      std::printf("\nSymbol Table:\nSymbol entry size: 0x%X/%u bytes\n", es, es);
      std::printf("\t%-24s  %-10s  %-5s  %-12s  %-25s  %-4s   %s\n", "Name", "Value", "Size", "Binding", "Type", "Other", "Section");
      static const char *const binds[] = {"Local", "Global", "Weak"};
      static const char *const stypes[] = {"unspecified", "data object", "code object", "associated with a section", "file name"};
      // The table was found to lie within the file, so the loop only has to stay within the table.
      // A size of 40 with 16-byte entries gives two rows and ignores the last 8 bytes; an entry
      // size below 16 gives none.
      for (uint64_t o = 0; es >= 16 && o + es <= s.size; o += es) {
        const uint64_t p = s.offset + o;
        const uint32_t nm = g32(p), value = g32(p + 4), size = g32(p + 8), shndx = g16(p + 14);
        const uint8_t info = f[p + 12], other = f[p + 13];
        std::string name;
        if (strtab >= 0 && nm < sh[strtab].size && have(sh[strtab].offset, sh[strtab].size)) {
          const char *c = reinterpret_cast<const char *>(f.data() + sh[strtab].offset + nm);
          name.assign(c, strnlen(c, sh[strtab].size - nm));
        }
        // The reserved values are tested before the comparison with shnum, and an ordinary index
        // beyond the table is shown as a number.
        const std::string section = shndx == 0xFFF1 ? "ABS" : shndx == 0 ? "UNDEF" : shndx == 0xFFF2 ? "COMMON"
                                    : shndx < shnum ? secName(shndx) : std::to_string(shndx);
        char bb[16], tt[16];
        // These texts are used only for a binding of 3 or more or a type of 5 or more, which the
        // name tables do not cover.
        std::snprintf(bb, sizeof bb, "%u", info >> 4);
        std::snprintf(tt, sizeof tt, "%u", info & 15);
        std::printf("\t%-24s  0x%08lX  %-5ld  %-12s  %-25s  0x%02X   %s\n", name.c_str(), static_cast<unsigned long>(value),
                    static_cast<long>(size), (info >> 4) < 3 ? binds[info >> 4] : bb, (info & 15) < 5 ? stypes[info & 15] : tt,
                    other, section.c_str());
      }
    }
    for (const char *table : {".strtab", ".shstrtab"}) {
      std::printf("\n%s:\n", table);
      int at = -1;
      for (uint32_t i = 0; i < shnum; ++i)
        if (secName(i) == table) at = static_cast<int>(i);
      if (at < 0 || !have(sh[at].offset, sh[at].size) || sh[at].size == 0) {
        std::printf("Empty\n");
        continue;
      }
      // Each step passes the string and its zero byte. The bytes 0, 'a', 'b', 0 give "" at 0 and
      // "ab" at 1. A last string without a zero ends with the table.
      for (uint32_t o = 0; o < sh[at].size;) {
        const char *c = reinterpret_cast<const char *>(f.data() + sh[at].offset + o);
        const size_t len = strnlen(c, sh[at].size - o);
        std::printf("%08lX: \"%.*s\"\n", static_cast<unsigned long>(o), static_cast<int>(len), c);
        o += static_cast<uint32_t>(len) + 1;
      }
    }
    // Only allocated sections are shown; symbol tables are listed above, and sections without data
    // (type 8) have no bytes in the file.
    if (v >= 3)
      for (uint32_t i = 0; i < shnum; ++i)
        if ((sh[i].flags & 2) && sh[i].size && sh[i].type != 2 && sh[i].type != 8) {
          std::printf("\nSection Data: %s\n", secName(i).c_str());
          hexDump(f, sh[i].offset, sh[i].size);
        }
  }

  std::printf("\nProgram Headers:\nNo.   Type                         Virtual  Physical Memsize  Offset   Filesize Flg%s\n",
              v >= 2 ? " Align" : "");
  static const char *const ptypes[] = {"Unused", "Loadable program segment", "Dynamic linking information",
                                       "Program interpreter", "Auxiliary information", "Reserved", "Program header table"};
  for (uint32_t i = 0; i < phnum; ++i) {
    const uint64_t o = phoff + uint64_t{phentsize} * i;
    const uint32_t t = g32(o), off = g32(o + 4), va = g32(o + 8), pa = g32(o + 12), fs = g32(o + 16), ms = g32(o + 20),
                   fl = g32(o + 24), al = g32(o + 28);
    char tn[16];
    std::snprintf(tn, sizeof tn, "0x%X", t);
    std::printf("%-4X  %-28.28s %08lX %08lX %08lX %08lX %08lX %c%c%c", i, t < 7 ? ptypes[t] : tn, static_cast<unsigned long>(va),
                static_cast<unsigned long>(pa), static_cast<unsigned long>(ms), static_cast<unsigned long>(off),
                static_cast<unsigned long>(fs), (fl & 4) ? 'r' : '-', (fl & 2) ? 'w' : '-', (fl & 1) ? 'x' : '-');
    if (v >= 2) std::printf(" %08lX", static_cast<unsigned long>(al));
    std::printf("\n");
    if (v >= 3) {
      std::printf("Segment Data: No. %X, %s\n", i, t < 7 ? ptypes[t] : tn);
      hexDump(f, off, fs);
    }
  }

  if (shnum) {
    // A slot has the index of its name in dwarf_section_names, and one that is not filled keeps
    // its default state. If a name occurs twice, the later section replaces the earlier one.
    DwarfSectionRecord slots[DWARF_SECTION_SLOTS];
    for (uint32_t i = 0; i < shnum; ++i) {
      if (!haveNames || sh[i].name >= sh[shstrndx].size) {
        msg(1301);
        continue;
      }
      const std::string name = secName(i);
      for (uint32_t k = 0; k < DWARF_SECTION_SLOTS; ++k)
        if (name == dwarf_section_names[k].name) {
          // A section reaching past the end of the file is reported and not copied, since the
          // iterators below would leave the buffer.
          if (!have(sh[i].offset, sh[i].size)) {
            msg(666, name, dwarf_section_names[k].description);
            continue;
          }
          slots[k].name = name;
          slots[k].offset = sh[i].offset;
          slots[k].size = sh[i].size;
          slots[k].bytes.assign(f.begin() + sh[i].offset, f.begin() + sh[i].offset + sh[i].size);
        }
    }
    dwarf_dump_sections(slots, cx.opt.opt_big_endian);
  }
  return true;
}

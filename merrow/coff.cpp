// The COFF flavour of this device family: file header, an 18-byte optional
// header of its own, section headers, raw data, 16-byte line numbers,
// 20-byte symbols with a 32-bit type word and their auxiliary entries,
// and the string table.  The writer takes the program model and the debug
// model as read; the reader turns such a file back into the program model
// (segments, data blocks, symbols, source files and line records); the dump
// prints a file's parts.
#include "merrow/coff.h"

#include <algorithm>
#include <array>
#include <set>
#include <cinttypes>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/alert.h"
#include "common/fileutils.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "merrow/merrow.h"

namespace {

// Object files are converted in both directions between the program model and one COFF layout. For
// writing, CoffWriter first collects sections, symbol entries and strings in memory, since entries
// refer to each other by index, then patches forward references and lays out one image that is
// written in a single call. For reading, qcoff_read loads the whole input, checks each table
// against its size, finds the string table first because names depend on it, and then adds
// segments, data, symbols and lines. Addresses of code are words in the file and bytes in the
// model's segments and data blocks.
constexpr uint16_t COFF_MAGIC = 0x1240;
constexpr uint32_t OPT_HEADER = 18, FILE_HEADER = 20, SECTION_HEADER = 40, SYMBOL = 20, LINE = 16;
enum : uint32_t { F_ABS = 0x1000, F_BSS = 0x80, F_TEXT = 0x20 };
enum : uint8_t { C_EXT = 2, C_STAT = 3, C_REG = 4, C_EXTDEF = 5, C_LABEL = 6, C_MOS = 8, C_STRTAG = 10,
                 C_FIELD = 18, C_BLOCK = 100, C_FCN = 101, C_EOS = 102, C_FILE = 103, C_EOF = 107 };

// These helpers fix the file's byte order as little-endian whatever the options say, and keep only
// the low bits of a wider value.
void le16(uint8_t *p, uint64_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void le32(uint8_t *p, uint64_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
uint32_t rd16(const uint8_t *p) { return p[0] | p[1] << 8; }
// The top byte is widened to unsigned before the shift, because a set high bit would not fit a
// signed int.
uint32_t rd32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Names not ending in .c, .h or .i count as assembler too, so a file without a suffix is one. The
// suffix comparison here is case-sensitive.
bool isAssemblerName(const char *name) {
  const size_t n = std::strlen(name);
  auto ends = [&](const char *t) { const size_t k = std::strlen(t); return n >= k && std::strcmp(name + n - k, t) == 0; };
  if (fileid_is_asm(name) || ends(".inc")) return true;
  return !ends(".c") && !ends(".h") && !ends(".i");
}

const char *baseName(const char *path) {
  const char *s = std::strrchr(path, '/');
  return s ? s + 1 : path;
}

// Base-type sizes of the type word's base codes.
const uint8_t base_sizes[21] = {0, 0, 1, 2, 2, 4, 3, 4, 0, 0, 0, 0, 1, 2, 2, 4, 8, 3, 3, 8, 8};

// A code section has block set, a data section has segment set, and the leading ABS section has
// neither; sectionOf and the layout step tell them apart by these pointers. Both point into the
// program model, which must not change while the writer runs.
struct CoffSection {
  std::string name;
  uint32_t paddr = 0, size = 0, scnptr = 0, lnnoptr = 0, nlnno = 0, flags = 0;
  const DataBlock *block = nullptr;
  const Segment *segment = nullptr;
};

// Holds everything for one output file. The order inside write matters: the device sets the word
// sizes that sections need, sections must exist before symbols can name them, and bit variables
// are gathered during the scope walk before they are grouped.
struct CoffWriter {
  MerrowContext &cx;
  const char *outName;
  uint32_t bytesPerProgWord = 1, bytesPerDataWord = 1, romWidth = 8, ramWidth = 8, processorId = 0;
  std::vector<CoffSection> sections;
  // An auxiliary entry takes a slot of its own, so symbol indexes count both kinds and a symbol's
  // auxiliary entry is at its index plus one.
  std::vector<std::array<uint8_t, SYMBOL>> syms;
  // The first four bytes are kept for the table's total size, so the first string gets offset 4.
  std::vector<uint8_t> strings{0, 0, 0, 0};
  std::unordered_map<std::string, uint32_t> stringAt;
  // Passed to unique_name so that sections cut from the same segment can get different names.
  std::unordered_map<std::string, uint32_t> uniqueCounters;
  uint32_t madeUp = 0;
  int32_t openFile = -1;  // index of the open ".file" entry
  // Being listed here means the tag is already written; this prevents duplicates and ends the
  // recursion for structures that refer to themselves.
  std::unordered_map<const SdbSymbol *, uint32_t> tagIndex;
  std::vector<std::pair<uint32_t, const SdbSymbol *>> tagWaiters;  // aux entries waiting for a tag index
  // Names already output from the debug information, which the later pass over the plain program
  // symbols must skip.
  std::set<std::string> written;
  std::unordered_map<uint32_t, uint32_t> fileEntry;  // program-model file -> its ".file" index
  struct BitVar { uint64_t addr; std::string name; const SdbSymbol *sym; };
  std::vector<BitVar> bits;
  // A function whose line records wait until the sections are laid out; fcn is the index of its
  // symbol entry and file the model's file index, 0 when none was found.
  struct Body { const SdbSymbol *body; uint32_t fcn; std::vector<LineRecord> lines; uint32_t file; };
  std::vector<Body> bodies;

  CoffWriter(MerrowContext &c, const char *name) : cx(c), outName(name) {}

  // Returns the offset of the string, storing equal strings once. After a first string of 9
  // characters at offset 4, the next begins at 14, as the terminating zero is stored too.
  uint32_t str(const char *s) {
    auto it = stringAt.find(s);
    if (it != stringAt.end()) return it->second;
    const uint32_t at = static_cast<uint32_t>(strings.size());
    strings.insert(strings.end(), s, s + std::strlen(s) + 1);
    stringAt.emplace(s, at);
    return at;
  }
  // The eight bytes at p must be zero on entry, as short names are copied without clearing the
  // rest. A name of exactly 8 characters has no terminator; a longer one becomes four zero bytes
  // and a string table offset.
  void putName(uint8_t *p, const std::string &name) {
    if (name.size() <= 8) {
      std::memcpy(p, name.data(), name.size());
    } else {
      le32(p, 0);
      le32(p + 4, str(name.c_str()));
    }
  }
  std::string madeUpName() { return ".u" + std::to_string(madeUp++); }
  // Unnamed symbols get a generated name such as ".u0", so entries do not go out nameless.
  std::string symName(const char *name) {
    if (!name || !*name) return madeUpName();
    if (cx.opt.opt_strip_underscore && name[0] == '_') return name + 1;
    return name;
  }

  // Adds a symbol entry (and, with `aux`, its auxiliary entry); its index.
  uint32_t add(const std::string &name, uint32_t value, uint16_t scnum, uint32_t type, uint8_t sclass, bool aux) {
    std::array<uint8_t, SYMBOL> e{};
    putName(e.data(), name);
    le32(&e[8], value);
    le16(&e[12], scnum);
    le32(&e[14], type);
    e[18] = sclass;
    e[19] = aux ? 1 : 0;
    syms.push_back(e);
    const uint32_t at = static_cast<uint32_t>(syms.size() - 1);
    // The empty auxiliary entry is added right away so that it directly follows its symbol, where
    // aux looks for it.
    if (aux) syms.push_back({});
    return at;
  }
  // The pointer lasts only until the next entry is added, since syms may then move. Call this only
  // for entries added with an auxiliary entry.
  uint8_t *aux(uint32_t symIndex) { return syms[symIndex + 1].data(); }

  void decodeDevice() {
    if (cx.opt.opt_processor.empty()) msg_fatal(600);
    const std::vector<std::string> &w = cx.opt.opt_processor_words;
    if (!w.empty() && !w[0].empty()) {
      char *end = nullptr;
      // The first processor word must be hexadecimal to its end; any leftover character is fatal.
      processorId = static_cast<uint32_t>(std::strtoul(w[0].c_str(), &end, 16));
      if (*end) msg_fatal(600);
    }
    if (w.size() >= 2 && w[1].size() >= 5 && w[1].compare(0, 3, "VYK") == 0) {
      const int line = std::atoi(w[1].c_str() + 3);
      // Widths 12, 14 and 16 are stored in two bytes per program word. For 18 the defaults stay:
      // byte addressing with both widths 8. Other numbers are fatal.
      if (line == 12 || line == 14 || line == 16) {
        bytesPerProgWord = 2, romWidth = static_cast<uint32_t>(line), ramWidth = 8;
      } else if (line != 18) {
        msg_fatal(600);
      }
    } else if (cx.opt.opt_processor.size() < 2 || cx.opt.opt_processor[1] != '8') {
      bytesPerProgWord = 2, romWidth = 0, ramWidth = 8;
    }
  }

  std::string uniqueSection(const char *name) {
    if (!name || !*name) return madeUpName();
    return unique_name(uniqueCounters, name);
  }

  void buildSections() {
    CoffSection abs;
    abs.name = "ABS";
    abs.flags = F_ABS;
    // ABS goes first so that it is section 1, the number sectionOf falls back to.
    sections.push_back(abs);
    for (const auto &sp : cx.model.segments) {
      if (seg_is_code(cx, sp->sg_number)) continue;
      CoffSection s;
      s.name = uniqueSection(sp->sg_name);
      s.flags = F_BSS;
      s.paddr = static_cast<uint32_t>(sp->sg_addr / bytesPerDataWord);
      s.size = static_cast<uint32_t>(sp->sg_size);
      s.segment = sp.get();
      sections.push_back(s);
    }
    for (const DataBlock &d : cx.model.datablocks) {
      const Segment *sg = segment_by_number(cx, d.da_seg);
      CoffSection s;
      s.name = uniqueSection(sg ? sg->sg_name : "text");
      s.flags = F_TEXT;
      // Program addresses are written in words: with two bytes per word, byte address 0x800
      // becomes 0x400. The size stays in bytes.
      s.paddr = static_cast<uint32_t>(d.da_addr / bytesPerProgWord);
      s.size = static_cast<uint32_t>(d.da_len);
      s.block = &d;
      sections.push_back(s);
    }
  }

  // The 1-based section of an address in a space.
  uint16_t sectionOf(uint64_t address, uint32_t space) {
    if (!is_data_space(cx, space)) {
      // The word address is scaled back to bytes to compare with the data blocks: 0x400 becomes
      // 0x800 with two bytes per word. Indexes count from 0 and section numbers from 1, hence the
      // added 1.
      const uint64_t a = address * bytesPerProgWord;
      for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i].block && sections[i].block->da_addr <= a && a < sections[i].block->da_addr + sections[i].block->da_len)
          return static_cast<uint16_t>(i + 1);
      // A location without its space: the data segment that holds it.
      for (size_t i = 0; i < sections.size(); ++i) {
        const Segment *s = sections[i].segment;
        if (s && s->sg_addr <= address && address < s->sg_addr + s->sg_size) return static_cast<uint16_t>(i + 1);
      }
      // An address that no section holds is given to ABS.
      return 1;
    }
    for (size_t i = 0; i < sections.size(); ++i) {
      const Segment *s = sections[i].segment;
      if (s && s->sg_space == space && s->sg_addr <= address && address < s->sg_addr + s->sg_size)
        return static_cast<uint16_t>(i + 1);
    }
    return 1;
  }

  // ---- types -------------------------------------------------------------------
  // The type word of the modifiers up to `idx`; `auxEntry` is the entry
  // whose auxiliary entry receives sizes, dimensions and the tag index.
  uint32_t typeCode(const DebugType &t, int idx, uint32_t auxEntry, int *dims, uint32_t *elemSize,
                    const SdbSymbol **tag) {
    while (idx >= 0 && t.ty_mods[static_cast<size_t>(idx)].tm_class == TC_QUAL) --idx;
    // Qualifiers have no code of their own and are skipped; a type with nothing left gets code 0.
    if (idx < 0) return 0;
    const TypeMod &m = t.ty_mods[static_cast<size_t>(idx)];
    switch (m.tm_class) {
      case TC_BASE: {
        uint32_t code = 0;
        if (m.tm_base == BT_VOID) code = 1;
        else if (m.tm_base == BT_INT) code = m.tm_size == 1 ? 2 : m.tm_size == 2 ? 4 : m.tm_size == 3 ? 17 : (m.tm_size == 4 || m.tm_size == 8) ? 5 : 0;
        else if (m.tm_base == BT_UNSIGNED) code = m.tm_size == 1 ? 12 : m.tm_size == 2 ? 14 : m.tm_size == 3 ? 18 : (m.tm_size == 4 || m.tm_size == 8) ? 15 : 0;
        else if (m.tm_base == BT_FLOAT) code = m.tm_size == sdb_float_size(cx) ? 6 : 7;
        else if (m.tm_base == BT_BIT) code = isByteBitType(m) ? 12 : 0;
        *elemSize = code < 21 ? base_sizes[code] : 0;
        return code;
      }
      case TC_STRUCT:
        *tag = m.tm_tag;
        *elemSize = m.tm_tag ? static_cast<uint32_t>(m.tm_tag->st_size) : 0;
        // The size is put in the auxiliary entry here, and an array around the structure later
        // replaces it with its total.
        if (auxEntry) le16(aux(auxEntry) + 6, *elemSize);
        return 8;
      case TC_ENUM: {
        // The enumeration's underlying size decides: char, int or long.
        const uint64_t n = m.tm_tag ? m.tm_tag->en_size : 1;
        *elemSize = static_cast<uint32_t>(n);
        return n >= 4 ? 5 : n == 2 ? 4 : 2;
      }
      case TC_FUNC: case TC_PTR: case TC_ARRAY: {
        // The inner type is coded first, so elemSize and the dimensions already describe the
        // element when the outer modifier is added.
        const uint32_t inner = typeCode(t, idx - 1, auxEntry, dims, elemSize, tag);
        const uint32_t d = m.tm_class == TC_FUNC ? 2 : m.tm_class == TC_PTR ? 1 : 3;
        if (m.tm_class == TC_PTR) *elemSize = 2;
        if (m.tm_class == TC_ARRAY && auxEntry) {
          uint8_t *a = aux(auxEntry);
          // Dimensions are met from the inside out, so the stored ones move up and the new one
          // goes first. For a 2-byte int a[3][5], 5 is stored with size 10, then 3 goes before it
          // and the size becomes 30. There are four slots, and a fifth dimension pushes out the
          // innermost.
          for (int k = 3; k > 0; --k) le16(a + 8 + 2 * k, rd16(a + 8 + 2 * (k - 1)));
          le16(a + 8, m.tm_dim & 0xFFFF);
          uint64_t total = *elemSize;
          ++*dims;
          total *= m.tm_dim;
          const uint32_t sofar = rd16(a + 6) ? rd16(a + 6) : *elemSize;
          le16(a + 6, *dims == 1 ? total : static_cast<uint64_t>(sofar) * m.tm_dim);
        }
        // The low five bits hold the base code and each derivation takes three bits, the outermost
        // at bits 5 to 7. With int as 4, a pointer to int is 4 | 1 << 5 = 0x24; an array of such
        // pointers moves the 1 up to bit 8 and puts 3 at bit 5, giving 0x164.
        return (inner & 0x1F) | ((inner >> 5) << 8) | (d << 5);
      }
      default: return 0;
    }
  }

  // Walks from the outermost modifier inward through pointers, arrays, functions and qualifiers,
  // and writes the tag of the structure it reaches. Any other modifier ends the walk.
  void structTags(const DebugType &t) {
    for (int i = static_cast<int>(t.ty_cnt()) - 1; i >= 0; --i) {
      const TypeMod &m = t.ty_mods[static_cast<size_t>(i)];
      if (m.tm_class == TC_STRUCT) {
        if (m.tm_tag) structTag(m.tm_tag);
        return;
      }
      if (m.tm_class != TC_FUNC && m.tm_class != TC_PTR && m.tm_class != TC_ARRAY && m.tm_class != TC_QUAL) return;
    }
  }

  void structTag(const SdbSymbol *s) {
    if (tagIndex.count(s)) return;
    const uint32_t tag = add(symName(s->st_tag), 0, 0, 0, C_STRTAG, true);
    // The tag must be registered before its members are followed, or a structure holding a pointer
    // to itself would recurse without end.
    tagIndex.emplace(s, tag);
    le16(aux(tag) + 6, s->st_size);
    for (const SdbMember &mem : s->st_members) {
      if (mem.sm_bitwidth) {
        // The value of a bit-field is its bit position from the start of the structure: byte
        // offset 1 and bit 3 give 11.
        const uint32_t e = add(symName(mem.sm_name), static_cast<uint32_t>(mem.sm_offset * 8 + mem.sm_bitoff), 0, 12, C_FIELD, true);
        le16(aux(e) + 6, mem.sm_bitwidth);
        continue;
      }
      const uint32_t e = add(symName(mem.sm_name), static_cast<uint32_t>(mem.sm_offset), 0, 0, C_MOS, true);
      setType(e, mem.sm_type);
    }
    const uint32_t eos = add(".eos", 0, 0, 0, C_EOS, true);
    le32(aux(eos), tag);
    le16(aux(eos) + 6, s->st_size);
    le32(aux(tag) + 12, eos + 1);
    // Tags of member types follow only after the .eos entry, so one structure's member list is not
    // broken up by another's. Members may thus refer to tags without an index yet, which
    // tagWaiters resolves.
    for (const SdbMember &mem : s->st_members)
      if (!mem.sm_type.empty()) structTags(mem.sm_type);
  }

  // The type word and auxiliary entry of an entry written already.
  void setType(uint32_t e, const DebugType &t) {
    if (t.empty()) return;
    int dims = 0;
    uint32_t elem = 0;
    const SdbSymbol *tag = nullptr;
    const uint32_t code = typeCode(t, static_cast<int>(t.ty_cnt()) - 1, e, &dims, &elem, &tag);
    le32(&syms[e][14], code);
    // The index of the auxiliary entry is kept, not a pointer, because syms can still grow before
    // write fills in the tag.
    if (tag) tagWaiters.emplace_back(e + 1, tag);
  }

  // ---- symbols ---------------------------------------------------------------------
  void closeFile() {
    if (openFile < 0) return;
    // Two entries, the mark and its auxiliary entry, mean that nothing was added since the file
    // was opened.
    if (static_cast<size_t>(openFile) + 2 == syms.size()) {
      syms.resize(static_cast<size_t>(openFile));  // an empty file mark is dropped
    } else {
      add(".eof", 0, 0, 0, C_EOF, false);
    }
    openFile = -1;
  }
  void openFileMark(const char *name) {
    closeFile();
    // Section number 0xFFFE is -2 as a signed 16-bit value, which COFF uses for debugging entries
    // that have no address.
    const uint32_t e = add(".file", 0, 0xFFFE, 0, C_FILE, true);
    std::string n = name ? name : "";
    std::replace(n.begin(), n.end(), '/', '\\');
    le32(aux(e), str(n.c_str()));
    openFile = static_cast<int32_t>(e);
    const SourceFile *sf = name ? find_file(cx, name) : nullptr;
    // The debug information and the program model may spell the path differently, so the bare file
    // name is tried second.
    if (!sf && name) sf = find_file(cx, baseName(name));
    // This index is what the line entries later use to name their source file.
    if (sf) fileEntry[sf->sf_index] = e;
  }

  bool bitTyped(const SdbSymbol *v) {
    return !v->va_type.empty() && v->va_type.ty_mods[0].tm_class == TC_BASE && isBitType(v->va_type.ty_mods[0]);
  }

  // A variable's entry; its index, or 0 when it has none.
  uint32_t variable(const SdbSymbol *v, uint8_t sclass) {
    uint64_t addr = 0;
    uint32_t space = 0;
    if (!sdb_memory_location(v, &addr, &space)) return 0;
    if (romWidth == 12 && !v->va_type.empty() && isfunc(v->va_type)) {
      // On 12-bit devices a function is given the address of its entry_ symbol when there is one;
      // for main that is entry_main.
      const std::string entry = std::string("entry_") + (v->sdb_name ? v->sdb_name : "");
      if (const ProgramSymbol *p = find_symbol(cx, entry.c_str())) addr = p->sy_value;
    }
    if (bitTyped(v)) {
      // Bit variables get no entry here. They wait for bitGroups, with addresses counted in bits,
      // and the result 0 tells the caller that no entry exists.
      bits.push_back({addr, v->va_alias ? v->va_alias : symName(v->sdb_name), v});
      if (v->sdb_name) written.insert(v->sdb_name);
      return 0;
    }
    if (!v->va_type.empty()) structTags(v->va_type);
    const uint32_t e = add(symName(v->sdb_name), static_cast<uint32_t>(addr), sectionOf(addr, space), 0, sclass, true);
    setType(e, v->va_type);
    // With float and double of different sizes, the variable's own size
    // decides between them.
    const uint32_t fs = sdb_float_size(cx), ds = sdb_double_size(cx);
    if (fs != ds) {
      const uint32_t word = rd32(&syms[e][14]);
      // Only the five base bits are swapped between codes 6 and 7, so pointer, array and function
      // bits above them survive.
      if ((word & 0x1F) == 7 && v->va_size == fs) le32(&syms[e][14], (word & ~0x1Fu) | 6);
      if ((word & 0x1F) == 6 && v->va_size == ds) le32(&syms[e][14], (word & ~0x1Fu) | 7);
    }
    if (v->sdb_name) written.insert(v->sdb_name);
    // Remembered on the symbol so that function can refer to an entry made by an earlier
    // declaration instead of adding another.
    const_cast<SdbSymbol *>(v)->sdb_coff_index = e;
    return e;
  }

  void block(const SdbSymbol *b, uint32_t value, uint16_t section) {
    const uint32_t bb = add(".bb", value, section, 0, C_BLOCK, true);
    le16(aux(bb) + 4, b->bl_start);
    // Nested scopes are written in between, so inner .bb and .eb pairs lie wholly inside the outer
    // pair.
    scope(b);
    const uint32_t eb = add(".eb", value, section, 0, C_BLOCK, true);
    le16(aux(eb) + 4, b->bl_end);
    // The link to the end can be set only now, once the nested entries are in and the index of .eb
    // is known.
    le32(aux(bb) + 12, eb + 1);
  }

  void function(const SdbSymbol *f) {
    const SdbSymbol *v = f->bl_func;
    // The function symbol has an entry already when the module declared it.
    uint32_t fcn = v ? v->sdb_coff_index : 0;
    // This happens before the address check, so a function whose address cannot be found may still
    // get its symbol entry, but no .bf, .ef or lines.
    if (v && !fcn) fcn = variable(v, v->sdb_sclass == sc_static ? C_STAT : C_EXT);
    uint64_t addr = 0;
    uint32_t space = 0;
    if (!sdb_func_address(f, &addr, &space)) return;
    const char *fname = v && v->sdb_name ? v->sdb_name : "";
    if (romWidth == 12)
      if (const ProgramSymbol *p = find_symbol(cx, (std::string("entry_") + fname).c_str())) addr = p->sy_value;
    const uint16_t section = sectionOf(addr, space);
    const uint32_t bf = add(".bf", static_cast<uint32_t>(addr), section, 0, C_FCN, true);
    le16(aux(bf) + 4, f->bl_start);
    // Parameters are written between .bf and .bb; scope passes over them later, so they do not
    // appear twice.
    for (const SdbSymbol *m : f->bl_members)
      if (m->sdb_sclass == sc_param) variable(m, C_STAT);
    block(f, static_cast<uint32_t>(addr), section);
    uint32_t endValue = static_cast<uint32_t>(addr);
    const std::string endName = std::string("__end_of") + fname;
    // The end symbol lies one past the last address: __end_ofmain at 0x120 gives 0x11F. Without
    // such a symbol, .ef keeps the start address.
    if (const ProgramSymbol *p = find_symbol(cx, endName.c_str())) endValue = static_cast<uint32_t>(p->sy_value - 1);
    const uint32_t ef = add(".ef", endValue, section, 0, C_FCN, true);
    le16(aux(ef) + 4, f->bl_end);
    le32(aux(bf) + 12, ef + 1);
    if (f->bl_start) collectLines(f, fcn);
  }

  void collectLines(const SdbSymbol *f, uint32_t fcn) {
    Body b{f, fcn, {}, 0};
    const SourceFile *sf = f->bl_file ? find_file(cx, f->bl_file) : nullptr;
    if (!sf && f->bl_file) sf = find_file(cx, baseName(f->bl_file));
    // Without an end line, only records of the start line itself are accepted.
    const uint32_t end = f->bl_end ? f->bl_end : f->bl_start;
    if (sf) {
      b.file = sf->sf_index;
      const Psect *jmp = find_psect(cx, "jmp_tab");
      for (const LineRecord &l : sf->sf_lines) {
        if (!seg_is_code(cx, l.ln_seg) || l.ln_line < f->bl_start || l.ln_line > end) continue;
        // Lines in the jump table section are left out on 12-bit devices, where function symbols
        // may stand for their entry points.
        if (romWidth == 12 && jmp && l.ln_psect == jmp) continue;
        b.lines.push_back(l);
      }
    }
    bodies.push_back(std::move(b));
  }

  void scope(const SdbSymbol *s) {
    for (const SdbSymbol *m : s->bl_members) switch (m->sdb_sclass) {
        case sc_filename: openFileMark(m->sdb_name); break;
        case sc_extern: {
          // An extern object of size zero is treated as defined elsewhere; functions are exempt,
          // since a size of zero says nothing about them.
          const bool sizeless = m->va_size == 0 && !(!m->va_type.empty() && isfunc(m->va_type));
          variable(m, sizeless ? C_EXTDEF : C_EXT);
          break;
        }
        case sc_static: variable(m, C_STAT); break;
        case sc_auto: variable(m, C_STAT); break;
        case sc_reg: variable(m, C_REG); break;
        case sc_block: block(m, 0, 0); break;
        case sc_func: function(m); break;
        default: break;
      }
  }

  // Presents single-bit variables as made-up structures, one per data word that holds any, with a
  // one-bit field for each variable and a variable of that structure type at the word's address.
  void bitGroups() {
    // Grouping needs ascending addresses, and the stable sort keeps names at the same bit in the
    // order they were met. With a first and b second, the shared field is named "b/a".
    std::stable_sort(bits.begin(), bits.end(), [](const BitVar &a, const BitVar &b) { return a.addr < b.addr; });
    // Two variables at one bit share it under both names.
    std::vector<BitVar> merged;
    for (const BitVar &b : bits) {
      if (!merged.empty() && merged.back().addr == b.addr) {
        merged.back().name = b.name + "/" + merged.back().name;
        continue;
      }
      merged.push_back(b);
    }
    const uint32_t bitsPerWord = 8 * bytesPerDataWord;
    int64_t word = -1;
    uint32_t tag = 0, cursor = 0, groups = 0;
    auto close = [&]() {
      // The first change of word has no group to finish, as word still holds -1.
      if (word < 0) return;
      const uint32_t eos = add(".eos", 0, 0xFFFF, 0, C_EOS, true);
      le32(aux(eos), tag);
      le16(aux(eos) + 6, bytesPerDataWord);
      le32(aux(tag) + 12, eos + 1);
      const char *pre = cx.opt.opt_strip_underscore ? "" : "_";
      const ProgramSymbol *at = word ? find_symbol_at(cx, static_cast<uint64_t>(word)) : nullptr;
      std::string name = at && at->sy_name ? std::string(pre) + symName(at->sy_name) + "bits"
                                           : std::string(pre) + "bitvars" + std::to_string(groups);
      const uint32_t v = add(name, static_cast<uint32_t>(word), 1, 8, C_EXT, true);
      le32(aux(v), tag);
      le16(aux(v) + 6, bytesPerDataWord);
      ++groups;
    };
    for (const BitVar &b : merged) {
      // With 8-bit words, bit address 67 is word 8, bit 3.
      const int64_t w = static_cast<int64_t>(b.addr / bitsPerWord);
      const uint32_t bit = static_cast<uint32_t>(b.addr % bitsPerWord);
      if (w != word) {
        close();
        word = w;
        tag = add(madeUpName(), 0, 0xFFFE, 0, C_STRTAG, true);
        le16(aux(tag) + 6, bytesPerDataWord);
        cursor = 0;
      }
      // Gaps are filled with a field named "-": if bit 3 is the first one used, the filler starts
      // at 0 and is 3 bits wide.
      if (bit > cursor) {
        const uint32_t f = add("-", cursor, 0xFFFE, 12, C_FIELD, true);
        le16(aux(f) + 6, bit - cursor);
        cursor = bit;
      }
      const uint32_t e = add(b.name, bit, 0xFFFE, 12, C_FIELD, true);
      le16(aux(e) + 6, 1);
      cursor = bit + 1;
    }
    // Groups are closed when the word changes, so the last one has to be closed here.
    close();
  }

  // ---- line numbers ------------------------------------------------------------------
  std::vector<uint8_t> lineBytes;
  uint32_t lineCount = 0;
  // Writes one entry per instruction address from the record's start to end inclusive. With an
  // instruction width of 2, a line from 0x100 to 0x105 yields entries for 0x100, 0x102 and 0x104.
  void lineEntries(const LineRecord &l, uint64_t end, uint32_t srcndx, uint32_t fcn) {
    const ProcessorDescription *pd = cx.proc.current_processor;
    // A width of zero would never advance the loop below.
    if (!pd || !pd->pd_insn_width) return;
    for (uint64_t a = l.ln_addr; a <= end; a += pd->pd_insn_width) {
      uint8_t e[LINE] = {};
      le32(e, srcndx);
      le16(e + 4, l.ln_line);
      le32(e + 6, a);
      le32(e + 12, fcn);
      lineBytes.insert(lineBytes.end(), e, e + LINE);
      ++lineCount;
    }
  }

  void write(FILE *out) {
    decodeDevice();
    // Zero stands for "no entry yet", so indexes left from an earlier write must be cleared.
    for (auto &sym : cx.debug.store) sym->sdb_coff_index = 0;
    buildSections();
    for (const SdbSymbol *m : cx.debug.sdb_global ? cx.debug.sdb_global->bl_members : std::vector<SdbSymbol *>{})
      if (m->sdb_sclass == sc_module) scope(m);
    bitGroups();
    if (openFile >= 0) add(".eof", 0, 0, 0, C_EOF, false), openFile = -1;
    for (const SourceFile &f : cx.model.files)
      for (const ProgramSymbol &s : f.sf_syms) {
        // Symbols known from the debug information already have fuller entries; the rest become
        // plain labels.
        if ((s.sy_flags & SYM_LOCAL) || (s.sy_name && written.count(s.sy_name))) continue;
        add(symName(s.sy_name), static_cast<uint32_t>(s.sy_value), 0, 0, C_LABEL, false);
        if (s.sy_name) written.insert(s.sy_name);
      }
    std::vector<uint32_t> asmFiles;
    for (const SourceFile &f : cx.model.files) {
      if (!f.sf_name || !isAssemblerName(f.sf_name) || f.sf_lines.empty()) continue;
      const uint32_t e = add(".file", 0, 0xFFFE, 0, C_FILE, true);
      std::string n = f.sf_name;
      std::replace(n.begin(), n.end(), '/', '\\');
      le32(aux(e), str(n.c_str()));
      fileEntry[f.sf_index] = e;
      add(".eof", 0, 0, 0, C_EOF, false);
      asmFiles.push_back(f.sf_index);
    }
    // All tags are written by now, so the waiting auxiliary entries can receive their indexes in
    // the first four bytes.
    for (auto &[at, s] : tagWaiters) {
      auto it = tagIndex.find(s);
      if (it != tagIndex.end()) le32(syms[at].data(), it->second);
    }

    // Layout: headers, raw data, line numbers, symbols, strings.
    std::vector<uint8_t> image(FILE_HEADER + OPT_HEADER + SECTION_HEADER * sections.size());
    for (CoffSection &s : sections) {
      if (!s.block) continue;
      s.scnptr = static_cast<uint32_t>(image.size());
      image.insert(image.end(), s.block->da_bytes.begin(), s.block->da_bytes.end());
    }
    const ProcessorDescription *pd = cx.proc.current_processor;
    const uint32_t span = pd ? pd->pd_line_span : 1;
    for (size_t i = 0; i < sections.size(); ++i) {
      CoffSection &s = sections[i];
      if (!s.block) continue;
      lineBytes.clear();
      lineCount = 0;
      for (const Body &b : bodies) {
        uint64_t addr = 0;
        uint32_t space = 0;
        if (!sdb_func_address(b.body, &addr, &space) || sectionOf(addr, space) != i + 1) continue;
        const uint32_t src = fileEntry.count(b.file) ? fileEntry[b.file] : 0;
        for (size_t k = 0; k < b.lines.size(); ++k) {
          const LineRecord &l = b.lines[k];
          // The last record of a function has no following line to bound it, so it is taken to
          // cover pd_line_span addresses.
          lineEntries(l, k + 1 == b.lines.size() ? l.ln_addr + span - 1 : l.ln_end, src, b.fcn);
        }
      }
      for (uint32_t fi : asmFiles)
        for (const LineRecord &l : cx.model.files[fi - 1].sf_lines) {
          if (!l.ln_addr) continue;
          const uint64_t a = l.ln_addr * bytesPerProgWord;
          if (a < s.block->da_addr || a >= s.block->da_addr + s.block->da_len) continue;
          lineEntries(l, l.ln_end, fileEntry[fi], 0);
        }
      if (lineCount) {
        s.lnnoptr = static_cast<uint32_t>(image.size());
        s.nlnno = lineCount;
        image.insert(image.end(), lineBytes.begin(), lineBytes.end());
      }
    }
    // Section names go to the string table before it is written.
    std::vector<std::array<uint8_t, 8>> sectionNames(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
      sectionNames[i].fill(0);
      putName(sectionNames[i].data(), sections[i].name);
    }
    const uint32_t symptr = static_cast<uint32_t>(image.size());
    for (const auto &e : syms) image.insert(image.end(), e.begin(), e.end());
    // The total includes these four bytes and can be stored only after the section names above
    // have been added.
    le32(strings.data(), strings.size());
    image.insert(image.end(), strings.begin(), strings.end());

    uint8_t *h = image.data();
    le16(h, COFF_MAGIC);
    le16(h + 2, sections.size());
    le32(h + 4, static_cast<uint64_t>(std::time(nullptr)));
    le32(h + 8, symptr);
    le32(h + 12, syms.size());
    le16(h + 16, OPT_HEADER);
    le16(h + 18, 2);
    uint8_t *o = h + FILE_HEADER;
    le16(o, 5000);
    le32(o + 2, 23100);
    le32(o + 6, processorId);
    le32(o + 10, romWidth);
    le32(o + 14, ramWidth);
    for (size_t i = 0; i < sections.size(); ++i) {
      uint8_t *p = h + FILE_HEADER + OPT_HEADER + SECTION_HEADER * i;
      const CoffSection &s = sections[i];
      std::memcpy(p, sectionNames[i].data(), 8);
      le32(p + 8, s.paddr);
      le32(p + 16, s.size);
      le32(p + 20, s.scnptr);
      le32(p + 28, s.lnnoptr);
      le16(p + 34, s.nlnno);
      le32(p + 36, s.flags);
    }
    if (std::fwrite(image.data(), 1, image.size(), out) != image.size()) msg_fatal(413, outName);
  }
};

// ---- reading -------------------------------------------------------------------------

struct CoffFile {
  std::vector<uint8_t> bytes;
  // The subtraction form cannot wrap around, unlike offset + n with large values from a damaged
  // file. Since p makes no check itself, call this first.
  bool at(uint64_t offset, uint64_t n) const { return offset <= bytes.size() && n <= bytes.size() - offset; }
  const uint8_t *p(uint64_t offset) const { return bytes.data() + offset; }
};

bool slurp(FILE *in, CoffFile &f) {
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) f.bytes.insert(f.bytes.end(), buf, buf + n);
  return true;
}

// The reverse of putName: four zero bytes mean a string table offset. The length is bounded by the
// table's end or by the 8-byte field, so a missing terminator does no harm, and an offset outside
// the table gives an empty name.
std::string entryName(const CoffFile &f, const uint8_t *e, uint64_t strOff, uint64_t strSize) {
  if (rd32(e) == 0) {
    const uint64_t off = rd32(e + 4);
    if (off >= strSize) return "";
    const char *s = reinterpret_cast<const char *>(f.p(strOff + off));
    return std::string(s, strnlen(s, strSize - off));
  }
  return std::string(reinterpret_cast<const char *>(e), strnlen(reinterpret_cast<const char *>(e), 8));
}

// Rounds up to whole bytes: 12, 14 and 16 bits give 2, and 8 gives 1. Width 0 also gives 1, so
// that address scaling still works.
uint32_t bytesForWidth(uint32_t width) { return width ? (width + 7) / 8 : 1; }

}  // namespace

bool qcoff_identify(MerrowContext &, FILE *in) {
  uint8_t h[FILE_HEADER];
  if (std::fread(h, 1, sizeof h, in) != sizeof h) return false;
  // The two bytes are the little-endian form of COFF_MAGIC; the limit on the section count rejects
  // chance matches.
  return h[0] == 0x40 && h[1] == 0x12 && rd16(h + 2) <= 1000;
}

bool qcoff_write(MerrowContext &cx, FILE *out, const char *name) {
  CoffWriter w(cx, name);
  w.write(out);
  return true;
}

bool qcoff_read(MerrowContext &cx, FILE *in, const char *) {
  CoffFile f;
  slurp(in, f);
  if (!f.at(0, FILE_HEADER)) return msg(1037, "COFF header"), false;
  const uint32_t nscns = rd16(f.p(2)), symptr = rd32(f.p(8)), nsyms = rd32(f.p(12)), opthdr = rd16(f.p(16));
  if (opthdr != OPT_HEADER) {
    msg(1043);
  } else {
    if (!f.at(FILE_HEADER, OPT_HEADER)) return msg(1037, "Quorvane optional header"), false;
    cx.coff.processorId = rd32(f.p(FILE_HEADER + 6));
    cx.coff.romWidth = rd32(f.p(FILE_HEADER + 10));
    cx.coff.ramWidth = rd32(f.p(FILE_HEADER + 14));
  }
  if (cx.coff.romWidth == 0 || cx.coff.ramWidth == 0) msg(639);
  const uint32_t bppw = bytesForWidth(cx.coff.romWidth);
  // The string table directly follows the symbols; the sum is done in 64 bits so that large header
  // values cannot wrap.
  const uint64_t strOff = static_cast<uint64_t>(symptr) + uint64_t{SYMBOL} * nsyms;
  if (!f.at(strOff, 4)) return msg(1037, "COFF string table size"), false;
  const uint32_t strSize = rd32(f.p(strOff));
  // The stored size counts its own four bytes, so anything smaller cannot be a valid table.
  if (strSize <= 3) return msg(1038), false;
  if (!f.at(strOff, strSize)) return msg(1037, "COFF string table"), false;

  const uint64_t shOff = FILE_HEADER + uint64_t{opthdr};
  if (!f.at(shOff, uint64_t{SECTION_HEADER} * nscns)) return msg(1037, "COFF section header"), false;
  // The model may hold segments from earlier input, so numbering continues after them and COFF
  // section n becomes segment firstSeg + n.
  const uint32_t firstSeg = static_cast<uint32_t>(cx.model.segments.size());
  for (uint32_t i = 0; i < nscns; ++i) {
    const uint8_t *s = f.p(shOff + uint64_t{SECTION_HEADER} * i);
    Segment sg;
    sg.sg_number = firstSeg + i + 1;
    sg.sg_name = cache_string(entryName(f, s, strOff, strSize).c_str());
    // Data sections count their address in data words, as they are written.
    const bool bss = (rd32(s + 36) & F_BSS) != 0;
    // Undoes the division in buildSections: for 14-bit code, 0x400 words become byte address
    // 0x800.
    sg.sg_addr = sg.sg_load = uint64_t{rd32(s + 8)} * (bss ? bytesForWidth(cx.coff.ramWidth) : bppw);
    sg.sg_size = rd32(s + 16);
    sg.sg_delta = 1;
    add_seg(cx, sg);
    if (bss) continue;
    const uint32_t size = rd32(s + 16), ptr = rd32(s + 20);
    if (!f.at(ptr, size)) return msg(1037, "COFF data"), false;
    for (uint32_t done = 0; done < size;) {
      // Large sections are split into blocks: 40000 bytes become 16384, 16384 and 7232.
      const uint32_t piece = std::min<uint32_t>(16384, size - done);
      add_data(cx, sg.sg_addr + done, piece, f.p(uint64_t{ptr} + done), sg.sg_number);
      done += piece;
    }
  }

  if (!f.at(symptr, uint64_t{SYMBOL} * nsyms)) return msg(1037, "COFF symbol table"), false;
  uint32_t file = 0;
  std::vector<std::pair<uint32_t, uint32_t>> fileEntries;  // symbol index -> file number
  for (uint32_t i = 0; i < nsyms; ++i) {
    const uint8_t *e = f.p(symptr + uint64_t{SYMBOL} * i);
    const uint8_t sclass = e[18], numaux = e[19];
    const std::string name = entryName(f, e, strOff, strSize);
    switch (sclass) {
      case C_EXT: case C_STAT: case C_LABEL: {
        ProgramSymbol s;
        s.sy_name = cache_string(name.c_str());
        s.sy_value = rd32(e + 8);
        const int16_t scn = static_cast<int16_t>(rd16(e + 12));
        // Read as signed, the special section numbers such as 0xFFFE are negative, and like 0 they
        // give segment 0.
        s.sy_seg = scn > 0 ? firstSeg + static_cast<uint32_t>(scn) : 0;
        // A symbol belongs to the most recent .file entry, or to file 0 when none came before it.
        s.sy_file = file;
        add_symbol(cx, s);
        break;
      }
      case C_FILE: {
        std::string fname = name;
        // The real path is reached through the auxiliary entry, which is read only if the table
        // extends that far.
        if (numaux && i + 1 < nsyms && fname == ".file") {
          const uint8_t *a = f.p(symptr + uint64_t{SYMBOL} * (i + 1));
          const uint32_t off = rd32(a);
          if (off < strSize) {
            const char *s = reinterpret_cast<const char *>(f.p(strOff + off));
            fname.assign(s, strnlen(s, strSize - off));
          }
        }
        file = add_file(cx, cache_string(fname.c_str()));
        fileEntries.emplace_back(i, file);
        break;
      }
      // Known classes that carry nothing for the program model are passed over silently, while
      // unknown ones are reported.
      case 0: case 1: case 8: case 10: case 11: case 12: case 13: case 15: case 16: case 17: case 18: case 19:
      case 100: case 101: case 102: case 107: case 108: case 109: break;
      default: msg(633, static_cast<int>(sclass)); break;
    }
    // Auxiliary entries have no class of their own and must be skipped, or they would be read as
    // symbols.
    i += numaux;
  }

  for (uint32_t i = 0; i < nscns; ++i) {
    const uint8_t *s = f.p(shOff + uint64_t{SECTION_HEADER} * i);
    const uint32_t lnnoptr = rd32(s + 28), nlnno = rd16(s + 34);
    if (!nlnno) continue;
    if (!f.at(lnnoptr, uint64_t{LINE} * nlnno)) return msg(1037, "COFF line number"), false;
    uint32_t cur = 0;
    for (uint32_t k = 0; k < nlnno; ++k) {
      const uint8_t *l = f.p(lnnoptr + uint64_t{LINE} * k);
      const uint32_t lnno = rd16(l + 4), paddr = rd32(l + 6);
      if (lnno == 0) {
        // A line number of 0 marks a change of file: the address field then holds the symbol index
        // of a .file entry, and the records that follow belong to that file.
        for (auto &[idx, fno] : fileEntries)
          if (idx == paddr) cur = fno;
        continue;
      }
      LineRecord r;
      r.ln_file = cur;
      r.ln_addr = paddr;
      r.ln_line = lnno;
      r.ln_seg = firstSeg + i + 1;
      add_line(cx, r);
    }
  }
  return true;
}

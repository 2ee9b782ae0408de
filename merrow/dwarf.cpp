// DWARF generation: one compile unit per module of the debug model with its
// entries (variables, typedefs, functions, lexical blocks and the types they
// refer to), one line-number program per unit built from the program
// model's line records, the public names and address ranges of every unit,
// the location lists of variables with several locations and the range
// lists of units, functions and blocks.  Abbreviations are shared by every
// unit of the run.  Type references inside a unit may precede the type's
// entry; they are queued under the type's identifying text and patched
// when the entry is written.
#include "merrow/dwarf.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/stringcache.h"
#include "c/common/pointers.h"
#include "merrow/byteorder.h"
#include "merrow/merrow.h"

// ---- section buffers -----------------------------------------------------------

void SectionBuffer::put(uint64_t value, uint32_t count) {
  // Grows the buffer first because patch only writes inside existing bytes.
  const size_t at = bytes.size();
  bytes.resize(at + count);
  patch(at, value, count);
}

// Writes the low count bytes of value at an absolute buffer offset in the target's byte order:
// 0x1234 in two bytes is 12 34 big-endian and 34 12 little-endian. Higher bits are dropped
// silently, so callers that care check the range first. The count must not exceed 8, or the shift
// would reach the width of the value.
void SectionBuffer::patch(uint64_t offset, uint64_t value, uint32_t count) {
  DB_CHECK(offset + count <= bytes.size());
  if (offset + count > bytes.size()) msg_fatal(1521);
  uint8_t *p = bytes.data() + offset;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t shift = big_endian ? 8 * (count - 1 - i) : 8 * i;
    p[i] = static_cast<uint8_t>(value >> shift);
  }
}

void SectionBuffer::put_uleb128(uint64_t value) {
  // Ten bytes hold any 64-bit value at 7 bits per byte.
  uint8_t tmp[10];
  uint8_t *c = tmp;
  const uint32_t n = ::put_uleb128(&c, value);
  bytes.insert(bytes.end(), tmp, tmp + n);
}

void SectionBuffer::put_sleb128(int64_t value) {
  uint8_t tmp[10];
  uint8_t *c = tmp;
  const uint32_t n = ::put_sleb128(&c, value);
  bytes.insert(bytes.end(), tmp, tmp + n);
}

// Writes the terminating zero too. A null text becomes an empty string, so the field is still
// present for a reader that follows the abbreviation.
void SectionBuffer::put_string(const char *text) {
  if (!text) text = "";
  bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
}

// Leaves a zero-filled gap and returns its absolute offset, to be filled by patch once the value
// is known.
uint64_t SectionBuffer::reserve(uint32_t count) {
  const uint64_t at = bytes.size();
  bytes.resize(at + count);
  return at;
}

// ---- constants -------------------------------------------------------------------

namespace {

enum : uint32_t {
  TAG_array_type = 0x01, TAG_enumeration_type = 0x04, TAG_formal_parameter = 0x05, TAG_lexical_block = 0x0b,
  TAG_member = 0x0d, TAG_pointer_type = 0x0f, TAG_compile_unit = 0x11, TAG_structure_type = 0x13,
  TAG_subroutine_type = 0x15, TAG_typedef = 0x16, TAG_union_type = 0x17, TAG_subrange_type = 0x21,
  TAG_base_type = 0x24, TAG_const_type = 0x26, TAG_enumerator = 0x28, TAG_subprogram = 0x2e,
  TAG_variable = 0x34, TAG_volatile_type = 0x35,
};
enum : uint32_t {
  AT_sibling = 0x01, AT_location = 0x02, AT_name = 0x03, AT_byte_size = 0x0b, AT_bit_offset = 0x0c,
  AT_bit_size = 0x0d, AT_stmt_list = 0x10, AT_low_pc = 0x11, AT_high_pc = 0x12, AT_language = 0x13,
  AT_comp_dir = 0x1b, AT_const_value = 0x1c, AT_inline = 0x20, AT_producer = 0x25, AT_upper_bound = 0x2f,
  AT_address_class = 0x33, AT_data_member_location = 0x38, AT_decl_file = 0x3a, AT_decl_line = 0x3b,
  AT_declaration = 0x3c, AT_encoding = 0x3e, AT_external = 0x3f, AT_frame_base = 0x40, AT_type = 0x49,
  AT_ranges = 0x55,
};
enum : uint32_t {
  FORM_addr = 0x01, FORM_block2 = 0x03, FORM_data2 = 0x05, FORM_data4 = 0x06, FORM_string = 0x08,
  FORM_block1 = 0x0a, FORM_data1 = 0x0b, FORM_flag = 0x0c, FORM_udata = 0x0f, FORM_ref4 = 0x13,
};
enum : uint32_t { ATE_boolean = 2, ATE_float = 4, ATE_signed = 5, ATE_signed_char = 6, ATE_unsigned = 7, ATE_unsigned_char = 8 };
enum : uint8_t { OP_addr = 0x03, OP_plus_uconst = 0x23, OP_reg0 = 0x50, OP_regx = 0x90, OP_fbreg = 0x91 };

// The third setting, always (2), has no name here; the code treats it as neither of these two.
constexpr uint32_t RANGES_NEVER = 0, RANGES_AUTO = 1;

// The end of an inclusive range as standard consumers read DW_AT_high_pc
// and every other end address: one past its last address.
uint64_t one_past(uint64_t last) { return last + 1; }

// An address as written with the DWARF address size; one that does not fit
// abandons the DWARF output rather than writing a wrong address.
uint64_t fitAddress(uint64_t v, uint32_t size) {
  // The size test comes first because shifting a 64-bit value by 64 is undefined. With two-byte
  // addresses 0x1FFFF leaves 1 after the shift and is fatal.
  if (size < 8 && (v >> (8 * size)) != 0) msg_fatal(2240, static_cast<unsigned long>(v), size);
  return v;
}

// A type as the writer handles it: the modifier at `index` of `type`
// (the outermost is the last modifier, the innermost index 0).
struct TypeRef {
  // Does not own the chain, which must outlive it. Stepping inward from index 0 gives -1, an
  // invalid reference that doType treats as having no type.
  const DebugType *type = nullptr;
  int index = -1;
  bool valid() const { return type && index >= 0; }
  const TypeMod &mod() const { return type->ty_mods[static_cast<size_t>(index)]; }
  TypeRef inner() const { return {type, index - 1}; }
};

// One type known to the writer. dt_offset is relative to the unit, and 0 means not yet written; no
// entry can lie at 0 because the unit header comes first. dt_last is the innermost index included
// in the identifying text, and dt_referenced marks a type that createDelayed must still write.
struct DwarfType {
  std::string dt_id;
  TypeRef dt_type;
  int dt_last = 0;
  uint32_t dt_offset = 0;
  bool dt_referenced = false;
};

// df_number is the position in the unit's file table, counted from 1. df_source is the file's
// index in the program model, or 0 when the model does not know it.
struct DwarfFile {
  uint32_t df_number = 0;
  std::string df_name;
  uint32_t df_dir = 0;
  uint32_t df_source = 0;
};

// Holds the whole run. The section buffers and abbreviation codes carry over from unit to unit,
// while the per-unit fields are reset by compileUnit. The address size, producer text and const
// mask must be set before the first unit.
struct Generator {
  MerrowContext &cx;
  uint32_t version;
  uint32_t addrSize;
  uint32_t rangesMode;
  bool big;
  SectionBuffer abbrev, info, line, loc, pub, ar, rng;
  // Maps kind and variant, packed into one number, to the abbreviation code already defined for
  // them.
  std::unordered_map<uint32_t, uint32_t> abbrevCodes;
  uint32_t nextCode = 1;
  std::string producer;

  // The unit being written.
  uint64_t unitStart = 0;
  // Unit-relative offset of each type written so far, by identifying text.
  std::unordered_map<std::string, uint32_t> unitTypes;
  // Unit-relative positions of reference fields that wait for a type, by the same text.
  std::unordered_map<std::string, std::vector<uint64_t>> pending;
  // The records are held through pointers because raw DwarfType pointers are kept across recursive
  // calls that may grow these vectors.
  std::vector<std::unique_ptr<DwarfType>> globalTypes, unitTypeList;
  // Set when doType records a type it was not allowed to write; symblock clears it once such types
  // have been written.
  bool delayed = false;
  std::vector<DwarfFile> files;
  // Entry 0 is a placeholder, so that positions agree with the directory numbers of the line
  // program, which start at 1.
  std::vector<std::string> dirs;
  uint32_t currentFile = 0;  // df_number, 0 before the first file mark
  uint64_t pubStart = 0;
  bool pubHeader = false;
  uint64_t arStart = 0;
  uint64_t qualConst = 0;
  uint64_t unitBase = 0;  // the unit's base address: its DW_AT_low_pc, else 0

  explicit Generator(MerrowContext &c)
      : cx(c), version(dwarf_version(c)), addrSize(0), rangesMode(c.opt.ranges_mode), big(c.opt.opt_big_endian),
        abbrev(big), info(big), line(big), loc(big), pub(big), ar(big), rng(big) {}

  // ---- abbreviations -----------------------------------------------------------
  // The code of an abbreviation; `write` adds its definition when new.
  template <class F>
  uint32_t abbreviation(uint32_t kind, uint32_t variant, uint32_t tag, bool children, F attrs) {
    // The kind takes the low 8 bits, so kind 2 with variant 0x13 gives 0x1302. The attribute
    // callback runs only for a new key, so every difference in the attribute list must show in the
    // variant; otherwise entries would be written against the wrong definition.
    const uint32_t key = (variant << 8) | kind;
    auto it = abbrevCodes.find(key);
    if (it != abbrevCodes.end()) return it->second;
    // Codes start at 1 because 0 ends a list of entries.
    const uint32_t code = nextCode++;
    abbrevCodes.emplace(key, code);
    abbrev.put_uleb128(code);
    abbrev.put_uleb128(tag);
    abbrev.put(children ? 1 : 0, 1);
    std::vector<std::pair<uint32_t, uint32_t>> list;
    // The order in which the callback lists attributes is the order in which the caller must write
    // their values to the info buffer.
    attrs(list);
    for (auto &[a, f] : list) {
      abbrev.put_uleb128(a);
      abbrev.put_uleb128(f);
    }
    // A zero attribute and a zero form end the list.
    abbrev.put(0, 1);
    abbrev.put(0, 1);
    return code;
  }

  // ---- .debug_info primitives ---------------------------------------------------
  uint64_t unitOffset() const { return info.offset() - unitStart; }
  void putAddr(SectionBuffer &b, uint64_t v) { b.put(fitAddress(v, addrSize), addrSize); }
  // Writes the code; with children reserves the sibling field (its offset returned).
  uint64_t startEntry(uint32_t code, bool withSibling) {
    info.put_uleb128(code);
    // A result of 0 means no sibling field. It cannot be mistaken for a real one, as the unit
    // header occupies the start of the buffer.
    return withSibling ? info.reserve(4) : 0;
  }
  void finishChildren(uint64_t siblingField) {
    // A zero code closes the children. The sibling reference then points just behind it, relative
    // to the unit, so a reader can skip the whole subtree.
    info.put(0, 1);
    if (siblingField) info.patch(siblingField, info.offset() - unitStart, 4);
  }
  // Publishes where a type's entry starts and fills in the references queued for it. Each text may
  // be registered once per unit; a second time is fatal. The queued positions are relative to the
  // unit, hence the added unitStart.
  void registerType(const std::string &id, uint32_t offset) {
    if (!unitTypes.emplace(id, offset).second) msg_fatal(1521);
    auto it = pending.find(id);
    if (it == pending.end()) return;
    for (uint64_t at : it->second) info.patch(unitStart + at, offset, 4);
    pending.erase(it);
  }
  // Writes the offset when the entry exists. Otherwise it notes the position of the field and
  // leaves four zero bytes for registerType to patch. The position is taken before the write, so
  // it is the start of the field.
  void putTypeRef(const std::string &id) {
    auto it = unitTypes.find(id);
    if (it != unitTypes.end()) {
      info.put(it->second, 4);
      return;
    }
    pending[id].push_back(unitOffset());
    info.put(0, 4);
  }
  // These attributes have fixed forms of one and two bytes, so larger numbers are fatal instead of
  // being cut off. Functions use variable-length forms and have no such limit.
  void putFileLine1(uint32_t file, uint32_t lineNo) {
    if (file > 0xFF || lineNo > 0xFFFF) {
      TRACEF("file %u or line %u can not be encoded", file, lineNo);
      msg_fatal(1521);
    }
    info.put(file, 1);
    info.put(lineNo, 2);
  }

  // Appends one range list and returns its offset for the ranges attribute. The ends in the model
  // are inclusive, so 0x10 to 0x1F is written as 0x10, 0x20.
  uint64_t rangesAdd(const std::vector<SdbRange> &ranges) {
    DB_CHECK_TEXT(!ranges.empty(), "ranges != NULL");
    const uint64_t at = rng.offset();
    // The largest address followed by 0 selects base address 0, which makes the pairs below
    // absolute. The 8-byte case is separate because the shift would be by 64 bits.
    rng.put(addrSize == 8 ? ~0ull : (1ull << (8 * addrSize)) - 1, addrSize);
    rng.put(0, addrSize);
    for (const SdbRange &r : ranges) {
      rng.put(fitAddress(r.lo, addrSize), addrSize);
      rng.put(fitAddress(one_past(r.hi), addrSize), addrSize);
    }
    // A pair of zeros ends the list.
    rng.put(0, addrSize);
    rng.put(0, addrSize);
    return at;
  }

  // ---- pubnames and aranges ------------------------------------------------------
  void pubAdd(uint32_t entryOffset, const char *name) {
    // The header is created with the first name, so a unit without public names adds nothing to
    // the section.
    if (!pubHeader) {
      pubHeader = true;
      pubStart = pub.offset();
      pub.put(0, 4);
      pub.put(version, 2);
      pub.put(unitStart, 4);
      pub.put(0, 4);
    }
    pub.put(entryOffset, 4);
    pub.put_string(name);
  }
  void pubFinish(uint64_t unitSize) {
    if (!pubHeader) return;
    // The length of the unit's entries follows the 4-byte length, the 2-byte version and the
    // 4-byte unit offset, so it lies 10 bytes into the header.
    pub.patch(pubStart + 10, unitSize, 4);
    pub.put(0, 4);
    // The length field does not count its own 4 bytes.
    pub.patch(pubStart, pub.offset() - pubStart - 4, 4);
  }
  // The header fields take 12 bytes and are padded to a multiple of 8, the size of one address and
  // length pair. The pairs and the closing zeros keep that alignment for the next unit.
  void arStartUnit() {
    arStart = ar.offset();
    ar.put(0, 4);
    ar.put(version, 2);
    ar.put(unitStart, 4);
    ar.put(4, 1);
    ar.put(0, 1);
    while (ar.offset() % 8) ar.put(0, 1);
  }
  // The end is exclusive. An empty range is dropped, since at address 0 it would look like the
  // zero pair that ends the table.
  void arAdd(uint64_t start, uint64_t end) {
    DB_CHECK_TEXT(end > start, "end_addr > start_addr");
    if (end <= start) return;
    ar.put(start, 4);
    ar.put(end - start, 4);
  }
  void arFinish() {
    ar.put(0, 4);
    ar.put(0, 4);
    ar.patch(arStart, ar.offset() - arStart - 4, 4);
  }

  // ---- types -----------------------------------------------------------------------
  static std::string typeId(TypeRef t, int last) {
    // Joins the modifier names from the outermost inward to index last. This text is the key for
    // finding records, registering entries and queuing references, so equal texts share one entry
    // within a unit.
    std::string id;
    for (int i = t.index; i >= last; --i) id += t.type->ty_mods[static_cast<size_t>(i)].tm_name ? t.type->ty_mods[static_cast<size_t>(i)].tm_name : "";
    int i = t.index;
    while (i > 0 && t.type->ty_mods[static_cast<size_t>(i)].tm_class == TC_QUAL) --i;
    const TypeMod &b = t.type->ty_mods[static_cast<size_t>(i)];
    // The entry of a single-bit type states its bit number, so bits 3 and 5 need separate entries
    // and therefore separate texts.
    if (b.tm_class == TC_BASE && isBitType(b)) id += std::to_string(b.tm_bitpos);
    return id;
  }

  // Global types are searched first, so a unit reuses the record of a global base type instead of
  // adding its own.
  DwarfType *findType(const std::string &id) {
    for (auto &t : globalTypes)
      if (t->dt_id == id) return t.get();
    for (auto &t : unitTypeList)
      if (t->dt_id == id) return t.get();
    return nullptr;
  }

  // The record of a type, its entry written when allowed; null for none.
  DwarfType *doType(TypeRef ti, int last, bool mayWrite) {
    // Also the end of the recursion: the target of a modifier at index 0 is invalid and yields
    // null, which callers write as an entry without a type attribute.
    if (!ti.valid()) return nullptr;
    if (ti.mod().tm_class == TC_BASE && ti.mod().tm_base == BT_VOID) return nullptr;  // void has no entry
    const std::string id = typeId(ti, last);
    DwarfType *rec = findType(id);
    // Already written in this unit, so the caller can refer to it directly.
    if (rec && rec->dt_offset) return rec;
    if (rec) {
      rec->dt_referenced = true;
    } else {
      auto r = std::make_unique<DwarfType>();
      r->dt_id = id;
      r->dt_type = ti;
      r->dt_last = last;
      r->dt_referenced = true;
      rec = r.get();
      unitTypeList.push_back(std::move(r));
    }
    // The caller is inside another entry's children, or about to be, where a type's entry must not
    // be placed. The record is returned for its text only, and the references made with it are
    // patched once the entry is written. This also ends the recursion for a structure that
    // contains a pointer to itself.
    if (!mayWrite) {
      delayed = true;
      return rec;
    }
    return emitType(rec, ti, last);
  }

  // Turns the short names of the model into C type names. Both the base class and the name must
  // match a table row: "uc" as BT_UNSIGNED becomes "unsigned char" with the character encoding.
  // Names that match no row are kept, with the encoding chosen by the class.
  void baseType(DwarfType *rec, const TypeMod &m) {
    static const struct { uint32_t base; const char *model, *name; uint32_t enc; } names[] = {
        {BT_INT, "c", "signed char", ATE_signed_char},     {BT_INT, "s", "short int", ATE_signed},
        {BT_INT, "i", "int", ATE_signed},                  {BT_INT, "m", "short long int", ATE_signed},
        {BT_INT, "l", "long int", ATE_signed},             {BT_INT, "o", "long long int", ATE_signed},
        {BT_UNSIGNED, "uc", "unsigned char", ATE_unsigned_char}, {BT_UNSIGNED, "us", "short unsigned int", ATE_unsigned},
        {BT_UNSIGNED, "ui", "unsigned int", ATE_unsigned}, {BT_UNSIGNED, "um", "short long unsigned int", ATE_unsigned},
        {BT_UNSIGNED, "ul", "long unsigned int", ATE_unsigned}, {BT_UNSIGNED, "uo", "long long unsigned int", ATE_unsigned},
        {BT_FLOAT, "f", "float", ATE_float},               {BT_FLOAT, "d", "double", ATE_float},
    };
    const char *mname = m.tm_name ? m.tm_name : "";
    const char *name = mname;
    uint32_t enc = 0, size = m.tm_size;
    bool bit = false;
    switch (m.tm_base) {
      case BT_INT: enc = ATE_signed; break;
      case BT_UNSIGNED: enc = ATE_unsigned; break;
      case BT_FLOAT: enc = ATE_float; break;
      case BT_BIT:
        if (isBitType(m)) {
          // The model gives a single bit size 0. The entry states one byte of storage and adds the
          // bit size and position below.
          name = "bit", size = 1, bit = true, enc = ATE_unsigned;
        } else {
          name = "_Bool", enc = ATE_boolean;
        }
        break;
      default: break;
    }
    for (const auto &n : names)
      if (n.base == m.tm_base && std::strcmp(n.model, mname) == 0) name = n.name, enc = n.enc;
    const uint32_t code = abbreviation(4, bit ? 1 : 0, TAG_base_type, false, [bit](auto &l) {
      l = {{AT_name, FORM_string}, {AT_byte_size, FORM_data1}, {AT_encoding, FORM_data1}};
      if (bit) l.insert(l.end(), {{AT_bit_size, FORM_data1}, {AT_bit_offset, FORM_data1}});
    });
    // Taken before the code is written, because a reference must point at the entry's first byte.
    rec->dt_offset = static_cast<uint32_t>(unitOffset());
    startEntry(code, false);
    registerType(rec->dt_id, rec->dt_offset);
    info.put_string(name);
    info.put(size, 1);
    info.put(enc, 1);
    if (bit) {
      info.put(1, 1);
      info.put(m.tm_bitpos, 1);
    }
  }

  // Writes the entry of a type whose record already exists. The type it refers to is requested
  // first, so entries stand side by side and none starts in the middle of another. A null result
  // means there is nothing to refer to.
  DwarfType *emitType(DwarfType *rec, TypeRef ti, int last) {
    const TypeMod &m = ti.mod();
    switch (m.tm_class) {
      case TC_BASE:
        if (m.tm_base == BT_VOID) return nullptr;
        baseType(rec, m);
        return rec;
      case TC_FUNC: {
        DwarfType *ret = doType(ti.inner(), last, true);
        // A function returning void gets a variant without a type attribute.
        const bool hasType = ret != nullptr;
        const uint32_t code = abbreviation(3, hasType ? 2 : 0, TAG_subroutine_type, false, [hasType](auto &l) {
          if (hasType) l.push_back({AT_type, FORM_ref4});
        });
        rec->dt_offset = static_cast<uint32_t>(unitOffset());
        startEntry(code, false);
        registerType(rec->dt_id, rec->dt_offset);
        // Uses the text of the record that doType returned, which can differ from the inner type's
        // own text when a qualifier was dropped.
        if (ret) putTypeRef(ret->dt_id);
        return rec;
      }
      case TC_PTR: {
        DwarfType *target = doType(ti.inner(), last, true);
        const bool hasType = target != nullptr;
        const uint32_t code = abbreviation(7, hasType ? 1 : 0, TAG_pointer_type, false, [hasType](auto &l) {
          if (hasType) l.push_back({AT_type, FORM_ref4});
          l.push_back({AT_byte_size, FORM_data1});
          l.push_back({AT_address_class, FORM_data1});
        });
        const ProcessorDescription *pd = cx.proc.current_processor;
        // A pointer with a class takes its size from the class. A plain one asks the current
        // processor, and without a processor it is taken as 2 bytes.
        uint64_t size = m.tm_ptrclass ? ptr_getSize(m.tm_ptrclass) : (pd ? pd->pd_type_size(*ti.type, static_cast<size_t>(ti.index)) : 2);
        rec->dt_offset = static_cast<uint32_t>(unitOffset());
        startEntry(code, false);
        registerType(rec->dt_id, rec->dt_offset);
        if (target) putTypeRef(target->dt_id);
        info.put(size, 1);
        info.put(m.tm_ptrclass, 1);
        return rec;
      }
      case TC_ENUM: {
        const SdbSymbol *e = m.tm_tag;
        if (!e) return nullptr;
        const bool hasName = e->en_tag != nullptr, hasSize = e->en_size != 0;
        // The size attribute has one byte.
        if (e->en_size > 0xFF) msg_fatal(1521);
        // The variant counts 1 for a name and 2 for a size, so the four combinations get separate
        // definitions.
        const uint32_t code = abbreviation(16, (hasName ? 1 : 0) + (hasSize ? 2 : 0), TAG_enumeration_type, true,
                                           [hasName, hasSize](auto &l) {
                                             l.push_back({AT_sibling, FORM_ref4});
                                             if (hasName) l.push_back({AT_name, FORM_string});
                                             if (hasSize) l.push_back({AT_byte_size, FORM_data1});
                                             l.push_back({AT_decl_file, FORM_data1});
                                             l.push_back({AT_decl_line, FORM_data2});
                                           });
        rec->dt_offset = static_cast<uint32_t>(unitOffset());
        const uint64_t sib = startEntry(code, true);
        registerType(rec->dt_id, rec->dt_offset);
        if (hasName) info.put_string(e->en_tag);
        if (hasSize) info.put(e->en_size, 1);
        putFileLine1(currentFile, e->sdb_line);
        const uint32_t ecode = abbreviation(17, 0, TAG_enumerator, false, [](auto &l) {
          l = {{AT_name, FORM_string}, {AT_const_value, FORM_data4}};
        });
        for (const SdbEnumValue &v : e->en_values) {
          startEntry(ecode, false);
          info.put_string(v.name);
          // Keeps the low 32 bits, so -1 is written as 0xFFFFFFFF.
          info.put(static_cast<uint64_t>(v.value) & 0xFFFFFFFFu, 4);
        }
        finishChildren(sib);
        return rec;
      }
      case TC_STRUCT: return structType(rec, m);
      case TC_ARRAY: {
        // Directly nested arrays share one entry with a subrange for each dimension, outermost
        // first. For int a[2][3] the element found here is int, and the subranges written below
        // carry the upper bounds 1 and 2.
        TypeRef elem = ti;
        while (elem.index >= 0 && elem.mod().tm_class == TC_ARRAY) elem = elem.inner();
        DwarfType *target = doType(elem, last, true);
        if (!target) return nullptr;
        const uint32_t code = abbreviation(8, 0, TAG_array_type, true, [](auto &l) {
          l = {{AT_sibling, FORM_ref4}, {AT_type, FORM_ref4}};
        });
        rec->dt_offset = static_cast<uint32_t>(unitOffset());
        const uint64_t sib = startEntry(code, true);
        registerType(rec->dt_id, rec->dt_offset);
        putTypeRef(target->dt_id);
        const uint32_t scode = abbreviation(9, 0, TAG_subrange_type, false, [](auto &l) {
          l = {{AT_upper_bound, FORM_data4}};
        });
        for (TypeRef a = ti; a.index > elem.index; a = a.inner()) {
          startEntry(scode, false);
          // The bound is the last index, hence the minus 1. A count of 0 is written as 0 instead
          // of wrapping to a huge number.
          info.put(a.mod().tm_dim ? a.mod().tm_dim - 1 : 0, 4);
        }
        finishChildren(sib);
        return rec;
      }
      case TC_QUAL: {
        DwarfType *target = doType(ti.inner(), last, true);
        // The const mask comes from the processor's qualifier table; while it is 0, no const entry
        // is written.
        const bool isConst = qualConst && (m.tm_quals & qualConst), isVolatile = (m.tm_quals & 0x2) != 0;
        if (!isConst && !isVolatile) {
          // A qualifier without an entry stands for its target; references
          // already queued under its own text go to the target's entry.
          rec->dt_referenced = false;
          if (target) {
            rec->dt_offset = target->dt_offset;
            if (target->dt_offset) registerType(rec->dt_id, target->dt_offset);
          }
          return target;
        }
        const bool hasTarget = target != nullptr;
        uint32_t vcode = 0, ccode = 0;
        if (isConst)
          ccode = abbreviation(5, (hasTarget || isVolatile) ? 1 : 0, TAG_const_type, false, [&](auto &l) {
            if (hasTarget || isVolatile) l.push_back({AT_type, FORM_ref4});
          });
        if (isVolatile)
          vcode = abbreviation(6, hasTarget ? 1 : 0, TAG_volatile_type, false, [&](auto &l) {
            if (hasTarget) l.push_back({AT_type, FORM_ref4});
          });
        // A type with both qualifiers gets two entries: volatile first, pointing to the target,
        // then const, pointing to the volatile one. The record takes the offset of the last entry,
        // so references reach the outer qualifier.
        uint64_t prev = 0;
        if (isVolatile) {
          prev = unitOffset();
          startEntry(vcode, false);
          if (hasTarget) putTypeRef(target->dt_id);
        }
        if (isConst) {
          const uint64_t here = unitOffset();
          startEntry(ccode, false);
          // The volatile entry has no identifying text of its own, so its offset is written
          // directly instead of through putTypeRef.
          if (isVolatile) info.put(prev, 4);
          else if (hasTarget) putTypeRef(target->dt_id);
          prev = here;
        }
        rec->dt_offset = static_cast<uint32_t>(prev);
        registerType(rec->dt_id, rec->dt_offset);
        return rec;
      }
      default: return nullptr;
    }
  }

  DwarfType *structType(DwarfType *rec, const TypeMod &m) {
    const SdbSymbol *s = m.tm_tag;
    if (!s) return nullptr;
    const bool children = s->st_nmembers() != 0, hasName = s->st_tag != nullptr, isUnion = s->st_union != 0;
    // The number of bytes used for the size attribute: a size of 300 needs 2. A size beyond 32
    // bits gives 0, which is reported, and the entry is then marked as a declaration without a
    // size.
    uint32_t sizeClass = s->st_size <= 0xFF ? 1 : s->st_size <= 0xFFFF ? 2 : s->st_size <= 0xFFFFFFFFull ? 4 : 0;
    if (!sizeClass) msg_typedText("error", "DWARF: cannot encode structure/union size > %lu", 4294967295ul);
    // Size class, children (16) and name (32) occupy separate bits, so the sum is unique.
    // Structures and unions use different kinds because their tags differ.
    const uint32_t code = abbreviation(isUnion ? 11 : 10, 32 * hasName + sizeClass + 16 * children,
                                       isUnion ? TAG_union_type : TAG_structure_type, children, [&](auto &l) {
                                         if (children) l.push_back({AT_sibling, FORM_ref4});
                                         if (hasName) l.push_back({AT_name, FORM_string});
                                         if (sizeClass == 1) l.push_back({AT_byte_size, FORM_data1});
                                         if (sizeClass == 2) l.push_back({AT_byte_size, FORM_data2});
                                         if (sizeClass == 4) l.push_back({AT_byte_size, FORM_data4});
                                         if (sizeClass == 0) l.push_back({AT_declaration, FORM_flag});
                                         l.push_back({AT_decl_file, FORM_data1});
                                         l.push_back({AT_decl_line, FORM_data2});
                                       });
    rec->dt_offset = static_cast<uint32_t>(unitOffset());
    const uint64_t sib = startEntry(code, children);
    // Registered before the members are written, so members that refer back to this structure find
    // its offset at once.
    registerType(rec->dt_id, rec->dt_offset);
    if (hasName) info.put_string(s->st_tag);
    if (sizeClass == 0) info.put(1, 1);
    else info.put(s->st_size == 0 ? 1 : s->st_size, sizeClass);
    putFileLine1(currentFile, s->sdb_line);
    for (const SdbMember &mem : s->st_members) {
      const bool bitfield = mem.sm_bitwidth != 0;
      const uint32_t mcode = abbreviation(12, (bitfield ? 1 : 0) + (isUnion ? 2 : 0), TAG_member, false, [&](auto &l) {
        l = {{AT_name, FORM_string}, {AT_type, FORM_ref4}};
        if (bitfield) l.insert(l.end(), {{AT_byte_size, FORM_data1}, {AT_bit_size, FORM_data1}, {AT_bit_offset, FORM_data1}});
        if (!isUnion) l.push_back({AT_data_member_location, FORM_block1});
      });
      // Member types are only requested, not written, because the structure's list of children is
      // open at this point.
      DwarfType *mt = mem.sm_type.empty() ? nullptr
                                          : doType({&mem.sm_type, static_cast<int>(mem.sm_type.ty_cnt()) - 1}, 0, false);
      // Skipped before the entry is started, so a member without a usable type leaves no partial
      // entry behind.
      if (!mt) {
        msg(1293, mem.sm_name ? mem.sm_name : "");
        continue;
      }
      if (bitfield && (mem.sm_size > 0xFF || mem.sm_bitwidth > 0xFF)) msg_fatal(1521);
      startEntry(mcode, false);
      info.put_string(mem.sm_name);
      putTypeRef(mt->dt_id);
      if (bitfield) {
        info.put(mem.sm_size, 1);
        info.put(mem.sm_bitwidth, 1);
        // The model counts bits from the low end, while this attribute counts from the most
        // significant bit of the storage unit. A 3-bit field at bit 4 of a 2-byte unit gives 16 -
        // 3 - 4 = 9.
        info.put((mem.sm_size * 8 - mem.sm_bitwidth - mem.sm_bitoff) & 0xFF, 1);
      }
      // Union members get no location, as they all start at offset 0.
      if (!isUnion) {
        // The block length is known only after the variable-length offset is written. Offset 200
        // takes two bytes, so with the opcode the length becomes 3.
        const uint64_t len = info.reserve(1);
        info.put(OP_plus_uconst, 1);
        const uint64_t before = info.offset();
        info.put_uleb128(mem.sm_offset);
        info.patch(len, 1 + info.offset() - before, 1);
      }
    }
    if (children) finishChildren(sib);
    return rec;
  }

  // Writes at most one waiting type and reports whether it found one. Writing a type may append
  // further records, so the caller keeps calling until the answer is false.
  bool createDelayed(std::vector<std::unique_ptr<DwarfType>> &list) {
    for (size_t i = 0; i < list.size(); ++i) {
      DwarfType *t = list[i].get();
      // Types already written and types nobody refers to are passed over; global base types that a
      // unit does not use therefore get no entry in it.
      if (t->dt_offset || !t->dt_referenced) continue;
      const TypeMod &m = t->dt_type.mod();
      if (m.tm_class == TC_BASE && m.tm_base == BT_VOID) continue;
      if (!doType(t->dt_type, t->dt_last, true)) t->dt_referenced = false;  // nothing to write: do not retry
      return true;
    }
    return false;
  }

  // ---- entries -------------------------------------------------------------------
  void putLocation(const SdbLocation &l) { dwarf_loc_put_block2_location(info, l, addrSize); }

  // A location list.  Its entries are relative to base address 0, which a
  // base-address selection entry sets; standard consumers recognise that
  // entry only for 4- and 8-byte addresses, so with other sizes the entries
  // are made relative to the unit's own base address instead.
  uint64_t locList(const SdbSymbol *v) {
    const uint64_t at = loc.offset();
    uint64_t base = 0;
    if (addrSize == 4 || addrSize == 8) {
      loc.put(addrSize == 8 ? ~0ull : (1ull << (8 * addrSize)) - 1, addrSize);
      loc.put(0, addrSize);
    } else {
      // With two-byte addresses and a unit base of 0x100, a location valid from 0x120 to 0x12F is
      // written as 0x20, 0x30.
      base = unitBase;
    }
    for (const SdbLocation &l : v->va_locations) {
      loc.put(fitAddress(l.lo_lopc - base, addrSize), addrSize);
      loc.put(fitAddress(one_past(l.lo_hipc) - base, addrSize), addrSize);
      dwarf_loc_put_block2_location(loc, l, addrSize);
    }
    loc.put(0, addrSize);
    loc.put(0, addrSize);
    return at;
  }

  // The frame base of a local: the frame sizes of its enclosing blocks and,
  // when reentrant, of its function.
  static int64_t frameBase(const SdbSymbol *v, bool *change) {
    // Walks outward, adding the size of each block until it meets the function. Blocks of 4 and 6
    // in a reentrant function of 10 give 20. In a function that is not reentrant, change becomes
    // false and the caller leaves the offsets alone.
    int64_t sum = 0;
    *change = true;
    for (const SdbSymbol *s = v->sdb_parent; s; s = s->sdb_parent) {
      if (s->sdb_sclass == sc_block) {
        sum += s->bl_extra[0];
        continue;
      }
      if (s->sdb_sclass == sc_func) {
        if (s->bl_func && isreentrant(s->bl_func)) sum += s->bl_extra[0];
        else *change = false;
      }
      break;
    }
    return sum;
  }

  // Keyed by symbol and emptied for each unit. With ranges set to never, a function is written
  // once per range, and the conversion below must not be applied twice.
  std::unordered_map<const SdbSymbol *, std::vector<SdbLocation>> converted;

  void variable(SdbSymbol *v, bool unitLevel) {
    // Functions are written by subprogram, so symbols of function type are left out here.
    if (v->va_type.empty() || isfunc(v->va_type)) return;
    // At unit level the type may be written at once, ahead of the variable. Inside a function it
    // is only queued.
    DwarfType *t = doType({&v->va_type, static_cast<int>(v->va_type.ty_cnt()) - 1}, 0, unitLevel);
    if (!t) {
      msg(1293, v->sdb_name ? v->sdb_name : "");
      return;
    }
    // The locations as written: bit addresses in bytes, frame offsets from
    // the frame base; converted once however often the scope is written.
    auto it = converted.find(v);
    if (it == converted.end()) {
      std::vector<SdbLocation> locs = v->va_locations;
      TypeRef base{&v->va_type, static_cast<int>(v->va_type.ty_cnt()) - 1};
      while (base.index > 0 && base.mod().tm_class == TC_QUAL) base = base.inner();
      const bool bit = base.mod().tm_class == TC_BASE && isBitType(base.mod());
      bool change = false;
      const int64_t fb = (v->sdb_sclass == sc_auto || v->sdb_sclass == sc_param) ? frameBase(v, &change) : 0;
      for (SdbLocation &l : locs) {
        // Bit addresses count bits, so dividing by 8 gives the byte: 0x123 becomes 0x24. The bit
        // number itself is carried by the type's entry.
        if (bit && l.lo_kind == LOC_ADDR) l.lo_value >>= 3;
        // The value is read as a signed 32-bit offset before the subtraction: offset 6 with a
        // frame base of 20 becomes -14.
        if (change && l.lo_kind == LOC_FRAME)
          l.lo_value = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(l.lo_value)) - fb);
      }
      it = converted.emplace(v, std::move(locs)).first;
    }
    const std::vector<SdbLocation> &locs = it->second;
    // The number of locations picks the form below: none omits the attribute, one is written in
    // place, and several go to a location list.
    uint32_t k = v->va_inline ? 0 : static_cast<uint32_t>(locs.size());
    uint32_t code;
    bool external = false, declaration = false;
    if (v->sdb_sclass == sc_param) {
      DB_CHECK(v->va_dim != 0);
      const uint32_t variant = k == 0 ? 2 : k == 1 ? 0 : 1;
      code = abbreviation(15, variant, TAG_formal_parameter, false, [k](auto &l) {
        l = {{AT_name, FORM_string}, {AT_decl_file, FORM_data1}, {AT_decl_line, FORM_data2}, {AT_type, FORM_ref4}};
        if (k == 1) l.push_back({AT_location, FORM_block2});
        if (k >= 2) l.push_back({AT_location, FORM_data4});
      });
    } else {
      // A variable with dimension 0 is only declared here, so its location is left out.
      declaration = v->va_dim == 0;
      if (declaration) k = 0;
      external = v->sdb_sclass == sc_extern;
      // External counts 1, a location list 2, no location 4 and a declaration 8, so each attribute
      // list has its own variant.
      const uint32_t variant = (external ? 1 : 0) + (declaration ? 8 : 0) + (k == 0 ? 4 : k >= 2 ? 2 : 0);
      code = abbreviation(14, variant, TAG_variable, false, [&](auto &l) {
        l = {{AT_name, FORM_string}, {AT_decl_file, FORM_data1}, {AT_decl_line, FORM_data2}, {AT_type, FORM_ref4}};
        if (external) l.push_back({AT_external, FORM_flag});
        if (declaration) l.push_back({AT_declaration, FORM_flag});
        if (k == 1) l.push_back({AT_location, FORM_block2});
        if (k >= 2) l.push_back({AT_location, FORM_data4});
      });
    }
    // Kept for the public name, which refers to the start of this entry.
    const uint64_t offset = unitOffset();
    startEntry(code, false);
    info.put_string(v->va_srcname ? v->va_srcname : v->sdb_name);
    putFileLine1(currentFile, v->sdb_line);
    putTypeRef(t->dt_id);
    if (external) info.put(1, 1);
    if (declaration) info.put(1, 1);
    if (k == 1) putLocation(locs[0]);
    if (k >= 2) {
      // locList reads the locations of a symbol, so the converted ones are passed in a temporary
      // symbol and the original stays unchanged.
      SdbSymbol copy;
      copy.va_locations = locs;
      info.put(locList(&copy), 4);
    }
    if (external) pubAdd(static_cast<uint32_t>(offset), v->va_srcname ? v->va_srcname : v->sdb_name);
  }

  void typedefEntry(SdbSymbol *v) {
    if (v->va_type.empty()) return;
    // type_outer needs a non-empty chain, which the test above ensures.
    const TypeMod &outer = type_outer(v->va_type);
    const bool isVoid = outer.tm_class == TC_BASE && outer.tm_base == BT_VOID;
    // The type is requested before the typedef's own entry starts, so any entry written for it
    // comes first. A typedef of void has no type attribute.
    DwarfType *t = isVoid ? nullptr : doType({&v->va_type, static_cast<int>(v->va_type.ty_cnt()) - 1}, 0, true);
    const bool hasType = t != nullptr;
    const uint32_t code = abbreviation(13, hasType ? 1 : 0, TAG_typedef, false, [hasType](auto &l) {
      l = {{AT_name, FORM_string}, {AT_decl_file, FORM_data1}, {AT_decl_line, FORM_data2}};
      if (hasType) l.push_back({AT_type, FORM_ref4});
    });
    startEntry(code, false);
    info.put_string(v->sdb_name);
    putFileLine1(currentFile, v->sdb_line);
    if (t) putTypeRef(t->dt_id);
  }

  // The address attributes of a function or block over `n` ranges.
  void putRanges(const std::vector<SdbRange> &ranges, uint32_t n, bool lowHigh) {
    if (lowHigh) {
      putAddr(info, ranges[0].lo);
      putAddr(info, one_past(ranges[0].hi));
    } else {
      // Only the first n ranges are passed on, so n must not exceed the size of the vector.
      info.put(rangesAdd(std::vector<SdbRange>(ranges.begin(), ranges.begin() + n)), 4);
    }
  }

  void block(SdbSymbol *b) {
    const bool children = b->bl_count() != 0, inlined = b->bl_inline != 0;
    const uint32_t n = b->bl_nranges;
    // A block without ranges has no address attributes, as an inlined one.
    const bool noAddr = inlined || n == 0;
    uint32_t variant = children ? 1 : 0;
    // Never gives a low and high address, always gives a range list, and auto uses the list only
    // when the number of ranges is not exactly one.
    const bool useRanges = rangesMode != RANGES_NEVER && (n != 1 || rangesMode != RANGES_AUTO);
    variant += noAddr ? 2 : useRanges ? 8 : 4;
    const uint32_t code = abbreviation(18, variant, TAG_lexical_block, children, [&](auto &l) {
      if (children) l.push_back({AT_sibling, FORM_ref4});
      if (!noAddr && !useRanges) l.insert(l.end(), {{AT_low_pc, FORM_addr}, {AT_high_pc, FORM_addr}});
      if (!noAddr && useRanges) l.push_back({AT_ranges, FORM_data4});
    });
    const uint64_t sib = startEntry(code, children);
    if (!noAddr) {
      // Several ranges must be reduced to one low and high pair here, so it is taken from the
      // addresses of the block's first and last source line.
      if (!useRanges && n >= 2) {
        uint64_t lo = 0, hi = 0;
        line_address(cx, b->bl_file, b->bl_start, &lo, nullptr);
        line_address(cx, b->bl_file, b->bl_end, &hi, nullptr);
        DB_CHECK_TEXT(hi >= lo, "end_addr >= start_addr");
        if (hi < lo) hi = lo;
        putAddr(info, lo);
        putAddr(info, one_past(hi));
      } else {
        putRanges(b->bl_ranges, n, !useRanges);
      }
    }
    // The members are written as children, so their types are only queued until control returns to
    // unit level.
    symblock(b, false);
    if (children) finishChildren(sib);
  }

  // Writes one function entry over the given ranges, with its parameters, variables and blocks as
  // children. It also adds the unit's address ranges and, for an external function, the public
  // name.
  void subprogram(SdbSymbol *scope, const std::vector<SdbRange> &ranges, uint32_t n) {
    SdbSymbol *f = scope->bl_func;
    if (!f || f->va_type.empty()) return;
    uint32_t inl = 0;
    // The value of the inline attribute; 0 marks a function that is not inlined.
    if (f->va_inline) inl = type_hasQual(&f->va_type, 0x100) ? 3 : 1;
    const int outer = static_cast<int>(f->va_type.ty_cnt()) - 1;
    // The function modifier is the outermost, so its return type begins one step further in. It is
    // queued, not written. A void return gives null and no type attribute.
    DwarfType *ret = doType({&f->va_type, outer - 1}, 0, false);
    const bool hasType = ret != nullptr, children = scope->bl_count() != 0;
    const bool frame = isreentrant(f), external = f->sdb_sclass == sc_extern;
    // An inlined function, or one without code, gets no address attributes and adds nothing to the
    // address ranges.
    const bool noAddr = inl != 0 || n == 0;
    const bool lowHigh = rangesMode == RANGES_NEVER || (n == 1 && rangesMode == RANGES_AUTO);
    // Each optional attribute has its own bit, and the two address forms use 0x10 and 0x20, so a
    // variant fixes the whole attribute list.
    uint32_t variant = (children ? 1 : 0) + (hasType ? 2 : 0) + (frame ? 4 : 0) + (external ? 8 : 0);
    if (!noAddr) variant += lowHigh ? 0x10 : 0x20;
    const uint32_t code = abbreviation(2, variant, TAG_subprogram, children, [&](auto &l) {
      if (children) l.push_back({AT_sibling, FORM_ref4});
      l.push_back({AT_name, FORM_string});
      if (hasType) l.push_back({AT_type, FORM_ref4});
      if (external) l.push_back({AT_external, FORM_flag});
      l.push_back({AT_decl_file, FORM_udata});
      l.push_back({AT_decl_line, FORM_udata});
      if (!noAddr && lowHigh) l.insert(l.end(), {{AT_low_pc, FORM_addr}, {AT_high_pc, FORM_addr}});
      if (!noAddr && !lowHigh) l.push_back({AT_ranges, FORM_data4});
      if (frame) l.push_back({AT_frame_base, FORM_block1});
      l.push_back({AT_inline, FORM_data1});
    });
    const uint64_t offset = unitOffset();
    const uint64_t sib = startEntry(code, children);
    const char *name = f->va_srcname ? f->va_srcname : f->sdb_name;
    info.put_string(name);
    if (ret) putTypeRef(ret->dt_id);
    if (external) info.put(1, 1);
    info.put_uleb128(currentFile);
    info.put_uleb128(f->sdb_line);
    if (!noAddr) putRanges(ranges, n, lowHigh);
    if (frame) {
      // The block is one opcode byte followed by an address, hence the address size plus 1.
      info.put(addrSize + 1, 1);
      info.put(OP_addr, 1);
      putAddr(info, static_cast<uint64_t>(sdb_frameptr(cx)));
    }
    info.put(inl, 1);
    for (uint32_t i = 0; i < n && !noAddr; ++i) arAdd(ranges[i].lo, one_past(ranges[i].hi));
    symblock(scope, false);
    if (children) finishChildren(sib);
    if (external) pubAdd(static_cast<uint32_t>(offset), name);
  }

  // Makes the named file current for the declarations that follow, adding it to the unit's file
  // and directory tables when it is new.
  void selectFile(const char *name) {
    std::string path = name ? name : "";
    // A relative name is completed with the working directory, so that the file gets a directory
    // entry. If getcwd fails, the name stays relative.
    if (!path.empty() && path[0] != '/') {
      char cwd[PATH_MAX];
      if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const DwarfFile &f : files)
      if (f.df_name == base) {
        currentFile = f.df_number;
        return;
      }
    DwarfFile f;
    f.df_name = base;
    if (!dir.empty()) {
      // The search skips the placeholder at 0. When nothing is found, the distance to the end
      // equals the index that push_back is about to fill, so it must be taken before the append.
      auto d = std::find(dirs.begin() + 1, dirs.end(), dir);
      f.df_dir = static_cast<uint32_t>(d - dirs.begin());
      if (d == dirs.end()) dirs.push_back(dir);
    }
    f.df_number = static_cast<uint32_t>(files.size() + 1);
    // The program model names a file as the map file wrote it, often
    // relative: the absolute name first, then as the SDB file wrote it, then
    // the base name.
    const SourceFile *sf = find_file(cx, path.c_str());
    if (!sf && name) sf = find_file(cx, name);
    if (!sf) sf = find_file(cx, base.c_str());
    // With 0 the file still appears in the table, but lineProgram gives it no rows.
    f.df_source = sf ? sf->sf_index : 0;
    files.push_back(f);
    currentFile = f.df_number;
  }

  // The members are taken in their stored order, because a file mark applies to the symbols after
  // it.
  void symblock(SdbSymbol *scope, bool unitLevel) {
    for (SdbSymbol *m : scope->bl_members) {
      switch (m->sdb_sclass) {
        case sc_extern: case sc_global: case sc_static: case sc_auto: case sc_param: case sc_reg:
          variable(m, unitLevel);
          break;
        case sc_typedef: typedefEntry(m); break;
        case sc_block: block(m); break;
        case sc_func:
          // Without range lists, a function made of several pieces is written as one entry per
          // piece, each with its own low and high address.
          if (rangesMode == RANGES_NEVER) {
            for (const SdbRange &r : m->bl_ranges) subprogram(m, {r}, 1);
          } else {
            subprogram(m, m->bl_ranges, m->bl_nranges);
          }
          break;
        case sc_filename: selectFile(m->sdb_name); break;
        default: break;
      }
      // Only at unit level is no other entry open, so queued types can be written here as children
      // of the unit. Writing a structure may queue the types of its members, so the loop runs
      // until nothing new has been queued.
      if (unitLevel && delayed) {
        do {
          delayed = false;
          while (createDelayed(globalTypes)) {
          }
          DB_CHECK_TEXT(!delayed, "!has_delayed_types");
          while (createDelayed(unitTypeList)) {
          }
        } while (delayed);
      }
    }
  }

  // ---- the line program ----------------------------------------------------------
  void lineProgram() {
    // Writes the line program of one unit. It needs the file and directory tables that symblock
    // filled through selectFile, so it must run after it.
    const ProcessorDescription *pd = cx.proc.current_processor;
    // A width of at least 1 keeps the division in dwarf_line_advance defined.
    const uint32_t minInsn = pd && pd->pd_insn_width ? pd->pd_insn_width : 1;
    const uint64_t start = line.offset();
    line.put(0, 4);
    line.put(version, 2);
    const uint64_t headerLength = line.reserve(4);
    line.put(minInsn, 1);
    line.put(1, 1);
    // Line base -15 as a signed byte, followed by line range 20 and opcode base 10.
    // dwarf_line_advance and the first row below compute their opcodes from the same three
    // numbers, so all places must change together.
    line.put(0xF1, 1);
    line.put(20, 1);
    line.put(10, 1);
    // Operand counts of the standard opcodes 1 to 9; an opcode base of 10 requires exactly nine of
    // them.
    for (uint8_t n : {0, 1, 1, 1, 1, 0, 0, 0, 1}) line.put(n, 1);
    for (size_t i = 1; i < dirs.size(); ++i) line.put_string(dirs[i].c_str());
    // An empty name ends the directory list; the file list is closed in the same way.
    line.put(0, 1);
    for (const DwarfFile &f : files) {
      line.put_string(f.df_name.c_str());
      line.put_uleb128(f.df_dir);
      // Modification time and file length, written as 0 for unknown.
      line.put_uleb128(0);
      line.put_uleb128(0);
    }
    line.put(0, 1);
    line.patch(headerLength, line.offset() - headerLength - 4, 4);

    // Rows in address order, so every sequence only moves forward.
    std::vector<LineRecord> rows = cx.model.lines;
    std::stable_sort(rows.begin(), rows.end(), [](const LineRecord &a, const LineRecord &b) {
      if (a.ln_addr != b.ln_addr) return a.ln_addr < b.ln_addr;
      return a.ln_line < b.ln_line;
    });
    uint32_t prevFile = UINT32_MAX, curPos = 0, foundPos = 0;
    bool found = false, inSequence = false;
    uint64_t prevLine = 1, prevAddr = 0;
    for (const LineRecord &r : rows) {
      if (r.ln_file != prevFile) {
        found = false;
        // The result is kept while consecutive rows name the same file, so the table is searched
        // only when the file changes.
        for (size_t i = files.size(); i-- > 0;)
          if (files[i].df_source != 0 && files[i].df_source == r.ln_file) {
            found = true;
            foundPos = static_cast<uint32_t>(i);
            break;
          }
        prevFile = r.ln_file;
      }
      // The records cover the whole program; those of files that do not belong to this unit are
      // left out.
      if (!found) continue;
      if (foundPos != curPos) {
        line.put(4, 1);  // DW_LNS_set_file
        line.put_uleb128(files[foundPos].df_number);
        curPos = foundPos;
      }
      const int64_t d = static_cast<int64_t>(r.ln_line) - static_cast<int64_t>(prevLine);
      // The first row sets an absolute address, and later rows only advance from it.
      if (!inSequence) {
        line.put(0, 1);
        line.put(addrSize + 1, 1);
        line.put(2, 1);
        line.put(fitAddress(r.ln_addr, addrSize), addrSize);
        if (d == 0) {
          // A special opcode with no address advance changes the line and adds the row in one
          // byte: a difference of 3 gives 3 + 15 + 10 = 28.
          line.put(1, 1);
        } else if (d >= -15 && d < 5) {
          line.put(static_cast<uint64_t>(d + 15 + 10), 1);
        } else {
          line.put(3, 1);
          line.put_sleb128(d);
          line.put(1, 1);
        }
        inSequence = true;
      } else {
        // The rows are sorted by address, so this unsigned difference cannot wrap.
        dwarf_line_advance(line, d, r.ln_addr - prevAddr, minInsn);
      }
      prevLine = r.ln_line;
      prevAddr = r.ln_addr;
    }
    // The end address of a sequence lies past its last row, so it is moved one instruction further
    // before the sequence is closed.
    if (inSequence) {
      line.put(2, 1);  // DW_LNS_advance_pc by one instruction
      line.put_uleb128(1);
    }
    line.put(0, 1);
    line.put(1, 1);
    line.put(1, 1);  // DW_LNE_end_sequence
    line.patch(start, line.offset() - start - 4, 4);
  }

  // ---- one compile unit ----------------------------------------------------------
  void compileUnit(SdbSymbol *module) {
    // Offsets and type references are relative to a unit, so nothing recorded for the previous
    // unit may survive.
    files.clear();
    dirs.assign(1, "");
    currentFile = 0;
    unitTypeList.clear();
    // The global records stay, but every unit writes its own copies of the entries, so their
    // offsets start again at 0.
    for (auto &t : globalTypes) t->dt_offset = 0, t->dt_referenced = false;
    delayed = false;
    unitTypes.clear();
    pending.clear();
    converted.clear();

    unitStart = info.offset();
    // Placeholder for the unit length, patched below once all entries are written.
    info.put(0, 4);
    info.put(version, 2);
    // The abbreviation offset is 0 for every unit because all of them share one table.
    info.put(0, 4);
    info.put(addrSize, 1);
    pubHeader = false;
    arStartUnit();

    const bool children = module->bl_count() > 1;
    const char *name = module->sdb_name ? module->sdb_name : "";
    // A relative source name needs the working directory to be found again.
    const bool compDir = name[0] != '/';
    const uint32_t n = module->bl_nranges;
    // Children count 1, the directory 2, any address information 4, a low and high pair 8 more,
    // and a lone low address 16.
    uint32_t variant = (children ? 1 : 0) + (compDir ? 2 : 0);
    const bool withRanges = n != 0 && rangesMode != RANGES_NEVER;
    const bool lowHigh = withRanges && rangesMode == RANGES_AUTO && n == 1;
    if (withRanges) variant += 4 + (lowHigh ? 8 : 0);
    // Location lists of other address sizes than 4 and 8 are relative to
    // the unit's base address (see locList); a unit without a low PC then
    // states its base address 0 with one.
    const bool baseLowPc = !lowHigh && cx.opt.loclists_mode != 0 && addrSize != 4 && addrSize != 8;
    if (baseLowPc) variant += 16;
    const uint32_t code = abbreviation(1, variant, TAG_compile_unit, children, [&](auto &l) {
      l = {{AT_stmt_list, FORM_data4}, {AT_producer, FORM_string}, {AT_language, FORM_data2}, {AT_name, FORM_string}};
      if (compDir) l.push_back({AT_comp_dir, FORM_string});
      if (baseLowPc) l.push_back({AT_low_pc, FORM_addr});
      if (lowHigh) l.insert(l.end(), {{AT_low_pc, FORM_addr}, {AT_high_pc, FORM_addr}});
      else if (withRanges) l.push_back({AT_ranges, FORM_data4});
    });
    startEntry(code, false);
    // The unit's line program is appended at the end of this function, and nothing else writes to
    // that buffer before then, so the current offset is where it will start.
    info.put(line.offset(), 4);
    info.put_string(producer.c_str());
    info.put(module->sdb_sclass == sc_asmodule ? 0x8001 : 1, 2);
    info.put_string(name);
    if (compDir) {
      char cwd[PATH_MAX];
      info.put_string(getcwd(cwd, sizeof cwd) ? cwd : "");
    }
    if (baseLowPc) putAddr(info, 0);
    if (withRanges) putRanges(module->bl_ranges, n, lowHigh);
    // locList may need this base, so it is set before the symbols are written.
    unitBase = lowHigh ? module->bl_ranges[0].lo : 0;
    symblock(module, true);
    if (children) info.put(0, 1);
    const uint64_t length = info.offset() - unitStart - 4;
    info.patch(unitStart, length, 4);
    // The length field leaves out its own 4 bytes, while the public names header wants the size of
    // the whole unit, hence the added 4.
    pubFinish(length + 4);
    arFinish();
    lineProgram();
  }
};

}  // namespace

// Range and location lists raise the version to 3 unless both are set to never.
uint32_t dwarf_version(const MerrowContext &cx) {
  return (cx.opt.ranges_mode != 0 || cx.opt.loclists_mode != 0) ? 3 : 2;
}

// Turns the requested size into one the writer uses: 3 becomes 4, 5 to 7 become 8, and 1, 2, 4 and
// 8 stay. 0 is reported and becomes 4, and anything above 8 is reported and becomes 8.
uint8_t dwarf_address_size(MerrowContext &cx) {
  const uint8_t n = cx.opt.opt_dwarf_addr_size;
  if (n == 0) {
    msg(632, 0ul);
    return 4;
  }
  if (n == 3) return 4;
  if (n >= 5 && n <= 7) return 8;
  if (n > 8) {
    msg(632, static_cast<unsigned long>(n));
    return 8;
  }
  return n;
}

// Writes a location expression behind a two-byte length, which is patched at the end. Registers 0
// to 30 take a single opcode byte, so register 5 is 0x55; higher ones follow a separate opcode as
// a variable-length number. Frame offsets are signed, and other kinds are written as a plain
// address.
void dwarf_loc_put_block2_location(SectionBuffer &buf, const SdbLocation &loc, uint32_t addr_size) {
  const uint64_t len = buf.reserve(2);
  const uint64_t start = buf.offset();
  if (loc.lo_kind == LOC_REG && loc.lo_value < 31) {
    buf.put(OP_reg0 + loc.lo_value, 1);
  } else if (loc.lo_kind == LOC_REG) {
    buf.put(OP_regx, 1);
    buf.put_uleb128(loc.lo_value);
  } else if (loc.lo_kind == LOC_FRAME) {
    buf.put(OP_fbreg, 1);
    buf.put_sleb128(static_cast<int32_t>(loc.lo_value));
  } else {
    buf.put(OP_addr, 1);
    buf.put(fitAddress(loc.lo_value, addr_size), addr_size);
  }
  buf.patch(len, buf.offset() - start, 2);
}

// Moves the line machine by d lines and a address units and adds one row, using the shortest
// encoding this code knows. The address step is counted in whole instructions.
void dwarf_line_advance(SectionBuffer &buf, int64_t d, uint64_t a, uint32_t minInsn) {
  constexpr int64_t base = -15, range = 20, opbase = 10;
  const uint64_t n = a / minInsn;
  int64_t part = d;
  bool lineDone = false;
  // A line step of 0, or one outside -15 to 4, is not left to a special opcode. It is written
  // separately when not 0, and if the address stays too, a plain copy adds the row.
  if (!(d != 0 && d >= base && d < base + range)) {
    if (d != 0) {
      buf.put(3, 1);
      buf.put_sleb128(d);
    }
    if (a < minInsn) {
      buf.put(1, 1);
      return;
    }
    part = 0;
    lineDone = true;
  }
  if (n <= 255) {
    // The special opcode combines both steps: 2 lines and 3 instructions give 17 + 10 + 60 = 87.
    // It must fit in one byte.
    const int64_t s = (part - base) + opbase + range * static_cast<int64_t>(n);
    if (s <= 255) {
      buf.put(static_cast<uint64_t>(s), 1);
      return;
    }
  }
  // One fixed opcode advances the address as special opcode 255 would, here (255 - 10) / 20 = 12
  // instructions. Following it with a special opcode covers steps of 12 to 23 in two bytes: 2
  // lines and 15 instructions become 8, then 87.
  const uint64_t m = (255 - opbase) / range;
  if (n >= m && n < 2 * m) {
    const int64_t s2 = range * static_cast<int64_t>(n - m) + (part - base) + opbase;
    if (s2 <= 255) {
      buf.put(8, 1);  // DW_LNS_const_add_pc
      buf.put(static_cast<uint64_t>(s2), 1);
      return;
    }
  }
  // Larger steps are written out in full. The row is then added by a copy, or by a special opcode
  // that carries the line step and no further address advance.
  buf.put(2, 1);  // DW_LNS_advance_pc
  buf.put_uleb128(n);
  if (lineDone) buf.put(1, 1);
  else buf.put(static_cast<uint64_t>((part - base) + opbase), 1);
}

// Produces the sections from the debug model and appends them to the list. Without a debug model
// that was read, nothing is added.
void dwarf_write(MerrowContext &cx, std::vector<DwarfSectionRecord> &sections) {
  SdbSymbol *global = cx.debug.sdb_global;
  if (!global || !cx.debug.sdbRead) return;
  Generator g(cx);
  g.addrSize = dwarf_address_size(cx);
  g.producer = std::string("Quorvane Vantrel KV8 Compiler v") + version_string();
  if (const ProcessorDescription *pd = cx.proc.current_processor)
    for (uint32_t i = 0; i < pd->pd_nqualifiers; ++i)
      if (std::strcmp(pd->pd_qualifiers[i].name, "const") == 0) g.qualConst = pd->pd_qualifiers[i].mask;

  // Both steps must precede the units, which take their files, scopes and ranges from the debug
  // model.
  sdb_raise_all_files(cx);
  sdb_calc_ranges(cx);
  // The base types of the global scope first: every unit refers to them.
  for (SdbSymbol *m : global->bl_members)
    if (m->sdb_sclass == sc_typedef && !m->va_type.empty() && m->sdb_name) {
      auto t = std::make_unique<DwarfType>();
      // The typedef's name serves as the identifying text, so a chain whose names spell the same
      // text finds this record. Nothing is written until a unit refers to it.
      t->dt_id = m->sdb_name;
      t->dt_type = {&m->va_type, 0};
      t->dt_last = 0;
      g.globalTypes.push_back(std::move(t));
    }
  for (SdbSymbol *m : global->bl_members)
    if (m->sdb_sclass == sc_module || m->sdb_sclass == sc_asmodule) g.compileUnit(m);
  // A zero code ends the shared abbreviation table, so it may only follow the last unit.
  g.abbrev.put(0, 1);

  // Takes the bytes out of the buffer, which must not be used afterwards; the size is read before
  // the move. Sections marked always are added even when empty, the others only when they have
  // content.
  auto add = [&sections](const char *name, SectionBuffer &b, bool always) {
    if (!always && b.bytes.empty()) return;
    DwarfSectionRecord r;
    r.name = name;
    r.size = b.bytes.size();
    r.bytes = std::move(b.bytes);
    sections.push_back(std::move(r));
  };
  add(".debug_abbrev", g.abbrev, true);
  add(".debug_info", g.info, true);
  add(".debug_line", g.line, true);
  if (cx.opt.ranges_mode != RANGES_NEVER) add(".debug_ranges", g.rng, true);
  add(".debug_loc", g.loc, false);
  add(".debug_pubnames", g.pub, false);
  add(".debug_aranges", g.ar, false);
}

// The readable dump of the DWARF sections of an ELF file: strings,
// abbreviations, the entry tree of every compile unit, the line-number
// programs with the line table they produce, public names, address ranges,
// macro information, location lists and range lists.  Every read is
// bounded by its section; a damaged section ends its own dump with a
// warning.
#include "merrow/dwarfdump.h"

#include <cinttypes>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/alert.h"

namespace {

// One value and its DWARF name without the DW_ prefix. constName scans a table of these from start
// to end, so the order of entries does not matter, and a gap in a table prints as an unknown
// value.
struct Name {
  uint32_t value;
  const char *name;
};

// The callers pass 0x4080 to 0xffff as the vendor range for tags. The table is searched first, so
// the two ends print as DW_TAG_lo_user and DW_TAG_hi_user, while a value between them prints as a
// number marked (user-defined).
const Name tag_names[] = {
    {0x00, "padding"}, {0x01, "array_type"}, {0x02, "class_type"}, {0x03, "entry_point"},
    {0x04, "enumeration_type"}, {0x05, "formal_parameter"}, {0x06, "global_subroutine"},
    {0x07, "global_variable"}, {0x08, "imported_declaration"}, {0x0a, "label"}, {0x0b, "lexical_block"},
    {0x0c, "local_variable"}, {0x0d, "member"}, {0x0f, "pointer_type"}, {0x10, "reference_type"},
    {0x11, "compile_unit"}, {0x12, "string_type"}, {0x13, "structure_type"}, {0x14, "subroutine"},
    {0x15, "subroutine_type"}, {0x16, "typedef"}, {0x17, "union_type"}, {0x18, "unspecified_parameters"},
    {0x19, "variant"}, {0x1a, "common_block"}, {0x1b, "common_inclusion"}, {0x1c, "inheritance"},
    {0x1d, "inlined_subroutine"}, {0x1e, "module"}, {0x1f, "ptr_to_member_type"}, {0x20, "set_type"},
    {0x21, "subrange_type"}, {0x22, "with_stmt"}, {0x23, "access_declaration"}, {0x24, "base_type"},
    {0x25, "catch_block"}, {0x26, "const_type"}, {0x27, "constant"}, {0x28, "enumerator"},
    {0x29, "file_type"}, {0x2a, "friend"}, {0x2b, "namelist"}, {0x2c, "namelist_item"},
    {0x2d, "packed_type"}, {0x2e, "subprogram"}, {0x2f, "template_type_param"},
    {0x30, "template_value_param"}, {0x31, "thrown_type"}, {0x32, "try_block"}, {0x33, "variant_part"},
    {0x34, "variable"}, {0x35, "volatile_type"}, {0x4080, "lo_user"}, {0xffff, "hi_user"},
};
const Name at_names[] = {
    {0x01, "sibling"}, {0x02, "location"}, {0x03, "name"}, {0x09, "ordering"}, {0x0b, "byte_size"},
    {0x0c, "bit_offset"}, {0x0d, "bit_size"}, {0x10, "stmt_list"}, {0x11, "low_pc"}, {0x12, "high_pc"},
    {0x13, "language"}, {0x15, "discr"}, {0x16, "discr_value"}, {0x17, "visibility"}, {0x18, "import"},
    {0x19, "string_length"}, {0x1a, "common_reference"}, {0x1b, "comp_dir"}, {0x1c, "const_value"},
    {0x1d, "containing_type"}, {0x1e, "default_value"}, {0x20, "inline"}, {0x21, "is_optional"},
    {0x22, "lower_bound"}, {0x25, "producer"}, {0x27, "prototyped"}, {0x2a, "return_addr"},
    {0x2c, "start_scope"}, {0x2e, "stride_size"}, {0x2f, "upper_bound"}, {0x31, "abstract_origin"},
    {0x32, "accessibility"}, {0x33, "address_class"}, {0x34, "artificial"}, {0x35, "base_types"},
    {0x36, "calling_convention"}, {0x37, "count"}, {0x38, "data_member_location"}, {0x39, "decl_column"},
    {0x3a, "decl_file"}, {0x3b, "decl_line"}, {0x3c, "declaration"}, {0x3d, "discr_list"},
    {0x3e, "encoding"}, {0x3f, "external"}, {0x40, "frame_base"}, {0x41, "friend"},
    {0x42, "identifier_case"}, {0x43, "macro_info"}, {0x44, "namelist_item"}, {0x45, "priority"},
    {0x46, "segment"}, {0x47, "specification"}, {0x48, "static_link"}, {0x49, "type"},
    {0x4a, "use_location"}, {0x4b, "variable_parameter"}, {0x4c, "virtuality"},
    {0x4d, "vtable_elem_location"}, {0x55, "ranges"}, {0x2000, "lo_user"}, {0x3fff, "hi_user"},
};
// A name here affects the abbreviation dump alone. Whether a value of a form can be decoded is
// settled by the switch in dumpValue, so a new form needs an entry in both places.
const Name form_names[] = {
    {0x01, "addr"}, {0x03, "block2"}, {0x04, "block4"}, {0x05, "data2"}, {0x06, "data4"},
    {0x07, "data8"}, {0x08, "string"}, {0x09, "block"}, {0x0a, "block1"}, {0x0b, "data1"},
    {0x0c, "flag"}, {0x0d, "sdata"}, {0x0e, "strp"}, {0x0f, "udata"}, {0x10, "ref_addr"},
    {0x11, "ref1"}, {0x12, "ref2"}, {0x13, "ref4"}, {0x14, "ref8"}, {0x15, "ref_udata"}, {0x16, "indirect"},
};
// The codes 0x30 to 0x8f are left out on purpose: they are three runs of 32 numbered operations,
// whose names constName builds from the code itself.
const Name op_names[] = {
    {0x03, "addr"}, {0x06, "deref"}, {0x08, "const1u"}, {0x09, "const1s"}, {0x0a, "const2u"},
    {0x0b, "const2s"}, {0x0c, "const4u"}, {0x0d, "const4s"}, {0x0e, "const8u"}, {0x0f, "const8s"},
    {0x10, "constu"}, {0x11, "consts"}, {0x12, "dup"}, {0x13, "drop"}, {0x14, "over"}, {0x15, "pick"},
    {0x16, "swap"}, {0x17, "rot"}, {0x18, "xderef"}, {0x19, "abs"}, {0x1a, "and"}, {0x1b, "div"},
    {0x1c, "minus"}, {0x1d, "mod"}, {0x1e, "mul"}, {0x1f, "neg"}, {0x20, "not"}, {0x21, "or"},
    {0x22, "plus"}, {0x23, "plus_uconst"}, {0x24, "shl"}, {0x25, "shr"}, {0x26, "shra"}, {0x27, "xor"},
    {0x28, "bra"}, {0x29, "eq"}, {0x2a, "ge"}, {0x2b, "gt"}, {0x2c, "le"}, {0x2d, "lt"}, {0x2e, "ne"},
    {0x2f, "skip"}, {0x90, "regx"}, {0x91, "fbreg"}, {0x92, "bregx"}, {0x93, "piece"},
    {0x94, "deref_size"}, {0x95, "xderef_size"}, {0x96, "nop"}, {0xe0, "lo_user"}, {0xff, "hi_user"},
};
// These names hold for opcodes below the opcode base of the program being read. dumpLine tests for
// special opcodes first, so with an opcode base of 8 the values 8 and 9 do not reach this table.
const Name lns_names[] = {
    {1, "copy"}, {2, "advance_pc"}, {3, "advance_line"}, {4, "set_file"}, {5, "set_column"},
    {6, "negate_stmt"}, {7, "set_basic_block"}, {8, "const_add_pc"}, {9, "fixed_advance_pc"},
};
const Name lne_names[] = {{1, "end_sequence"}, {2, "set_address"}, {3, "define_file"}};
const Name macinfo_names[] = {{1, "define"}, {2, "undef"}, {3, "start_file"}, {4, "end_file"}, {255, "vendor_ext"}};

template <size_t N>
std::string constName(const char *kind, const Name (&table)[N], uint64_t v, int width, uint64_t userLo = 0,
                      uint64_t userHi = 0) {
  char buf[160];
  std::string prefix = std::string("DW_") + kind + "_";
  const char *name = nullptr;
  for (const Name &n : table)
    if (n.value == v) name = n.name;
  // This buffer has to live as long as the name pointer, which may point into it until the text is
  // formatted below.
  char opbuf[32];
  if (!name && std::strcmp(kind, "OP") == 0) {
    // The number in the name is the distance from the start of the run: 0x35 gives lit5, 0x55
    // gives reg5 and 0x75 gives breg5.
    if (v >= 0x30 && v <= 0x4f) std::snprintf(opbuf, sizeof opbuf, "lit%u", static_cast<unsigned>(v - 0x30)), name = opbuf;
    if (v >= 0x50 && v <= 0x6f) std::snprintf(opbuf, sizeof opbuf, "reg%u", static_cast<unsigned>(v - 0x50)), name = opbuf;
    if (v >= 0x70 && v <= 0x8f) std::snprintf(opbuf, sizeof opbuf, "breg%u", static_cast<unsigned>(v - 0x70)), name = opbuf;
  }
  if (name) {
    std::snprintf(buf, sizeof buf, "%s%s", prefix.c_str(), name);
  } else {
    std::snprintf(buf, sizeof buf, "?? 0x%08" PRIX64 "%s", v, userHi && v >= userLo && v <= userHi ? " (user-defined)" : "");
  }
  std::string s = buf;
  // Padding keeps the columns of the dump aligned. A text longer than the width is kept whole, not
  // cut.
  if (width > 0 && s.size() < static_cast<size_t>(width)) s.resize(static_cast<size_t>(width), ' ');
  return s;
}

// A bounded reader over one section.
struct Reader {
  // The pointers refer to bytes owned by the section record, which must outlive the reader and
  // must not be resized meanwhile. The start stays at the beginning of the section even in a
  // reader limited to one unit, so that offset() still counts from the section start.
  const uint8_t *start, *p, *end;
  bool big;
  // Once false it stays false, as no method sets it back. Callers can therefore do several reads
  // in a row and test it once afterwards.
  bool ok = true;
  uint64_t left() const { return static_cast<uint64_t>(end - p); }
  // Reads an unsigned value of n bytes, where n is at most 8. The bytes 12 34 give 0x1234 in
  // big-endian order (the first is shifted by 8) and 0x3412 in little-endian order. If too few
  // bytes are left, it returns 0 and moves to the end, so that loops testing left() stop as well.
  uint64_t u(uint32_t n) {
    if (left() < n) {
      ok = false;
      p = end;
      return 0;
    }
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v |= uint64_t{p[i]} << (big ? 8 * (n - 1 - i) : 8 * i);
    p += n;
    return v;
  }
  // Seven bits are taken from each byte, lowest group first, until a byte has its top bit clear.
  // The bytes E5 8E 26 give 0x65 + (0x0E << 7) + (0x26 << 14) = 624485. Bits beyond the 64th are
  // dropped, yet their bytes are still consumed, which keeps the reader in step with the data.
  uint64_t uleb() {
    uint64_t v = 0;
    for (uint32_t shift = 0;; shift += 7) {
      if (p >= end) return ok = false, v;
      const uint8_t b = *p++;
      if (shift < 64) v |= uint64_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) return v;
    }
  }
  int64_t sleb() {
    int64_t v = 0;
    uint32_t shift = 0;
    uint8_t b = 0;
    do {
      if (p >= end) return ok = false, v;
      b = *p++;
      if (shift < 64) v |= static_cast<int64_t>(uint64_t{b & 0x7Fu} << shift);
      shift += 7;
    } while (b & 0x80);
    // Bit 0x40 of the last byte is the sign, and it is extended over the bits not yet filled. The
    // single byte 7E gives 126 with shift 7, and combining that with -128 yields -2.
    if (shift < 64 && (b & 0x40)) v |= -(int64_t{1} << shift);
    return v;
  }
  // The limit shortens the returned text alone: the position still moves past the whole string and
  // its zero byte, so the next read starts in the right place. Without a zero byte before the end,
  // the read fails and the text is empty.
  std::string str(size_t max = 256) {
    const uint8_t *z = static_cast<const uint8_t *>(std::memchr(p, 0, left()));
    if (!z) {
      ok = false;
      p = end;
      return "";
    }
    std::string s(reinterpret_cast<const char *>(p), std::min<size_t>(static_cast<size_t>(z - p), max));
    p = z + 1;
    return s;
  }
  uint64_t offset() const { return static_cast<uint64_t>(p - start); }
};

Reader reader(const DwarfSectionRecord &s, bool big) { return {s.bytes.data(), s.bytes.data(), s.bytes.data() + s.bytes.size(), big}; }

// The highest address of the given size, 0xffffffff for 4 bytes. Location and range lists use it
// as the begin value that marks a base address entry. Size 8 is handled apart because shifting a
// 64-bit value by 64 is undefined.
uint64_t maxAddress(uint32_t size) { return size >= 8 ? ~0ull : (1ull << (8 * size)) - 1; }

// The first operation of a location expression, as text.
std::string firstOperation(const uint8_t *p, uint64_t len, uint32_t addrSize, bool big) {
  if (!len) return "";
  // The expression gets a reader of its own, so the caller's position does not move. The caller
  // steps over the whole expression by its length, however much of it is decoded here.
  Reader r{p, p, p + len, big};
  const uint32_t op = static_cast<uint32_t>(r.u(1));
  std::string text = constName("OP", op_names, op, 0, 0xe0, 0xff);
  char buf[64];
  buf[0] = 0;
  // The chain picks the operand's size and sign from the opcode. Signed operands are cast to their
  // own width first, so that FF FE in a big-endian const2s prints as -2 and not 65534. The bytes
  // 91 7C give "DW_OP_fbreg: -4". An operation missing from the chain leaves the buffer empty and
  // prints as its bare name.
  if (op == 0x03) std::snprintf(buf, sizeof buf, "0x%" PRIx64, r.u(addrSize));
  else if (op == 0x0e || op == 0x0f) std::snprintf(buf, sizeof buf, "0x%" PRIx64, r.u(8));
  else if (op == 0x08 || op == 0x15 || op == 0x94 || op == 0x95) std::snprintf(buf, sizeof buf, "%" PRIu64, r.u(1));
  else if (op == 0x09) std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<int64_t>(static_cast<int8_t>(r.u(1))));
  else if (op == 0x0a) std::snprintf(buf, sizeof buf, "%" PRIu64, r.u(2));
  else if (op == 0x0b || op == 0x28 || op == 0x2f) std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<int64_t>(static_cast<int16_t>(r.u(2))));
  else if (op == 0x0c) std::snprintf(buf, sizeof buf, "%" PRIu64, r.u(4));
  else if (op == 0x0d) std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<int64_t>(static_cast<int32_t>(r.u(4))));
  else if (op == 0x10 || op == 0x23 || op == 0x90 || op == 0x93) std::snprintf(buf, sizeof buf, "%" PRIu64, r.uleb());
  else if (op == 0x11 || (op >= 0x70 && op <= 0x8f) || op == 0x91) std::snprintf(buf, sizeof buf, "%" PRId64, r.sleb());
  else if (op == 0x92) {
    // This operation has two operands. The register number joins the name and the offset follows
    // the colon, so 92 05 08 gives "DW_OP_bregx5: 8". Separate statements fix the order of the two
    // reads.
    text += std::to_string(r.uleb());
    std::snprintf(buf, sizeof buf, "%" PRId64, r.sleb());
  }
  // A truncated operand would have been read as 0 or as a partial number, so the whole text is
  // replaced.
  if (!r.ok) return "(unknown)";
  if (buf[0]) text += std::string(": ") + buf;
  return text;
}

// The layout of one kind of entry. The attribute and form pairs keep their order in the section,
// because the values in .debug_info follow in exactly that order with nothing to identify them.
struct Abbrev {
  uint64_t tag = 0;
  uint8_t children = 0;
  std::vector<std::pair<uint64_t, uint64_t>> attrs;
};

// Searches one abbreviation table from its start for each lookup, as entries vary in length and
// cannot be indexed. The output is written on success only. The byte order passed to the reader
// has no effect here, since the section is read as LEB128 numbers and single bytes.
bool locateAbbrev(const DwarfSectionRecord &abbrev, uint64_t offset, uint64_t code, Abbrev *out) {
  Reader r = reader(abbrev, false);
  if (offset > abbrev.bytes.size()) return false;
  r.p += offset;
  while (r.ok && r.left()) {
    const uint64_t c = r.uleb();
    // A zero code ends the table of this unit. Searching on would run into the table of another
    // unit, where the same code may describe a different entry.
    if (c == 0) return false;
    Abbrev a;
    a.tag = r.uleb();
    a.children = static_cast<uint8_t>(r.u(1));
    for (;;) {
      const uint64_t at = r.uleb(), form = r.uleb();
      if (!r.ok) return false;
      // Both halves must be zero to end the list.
      if (at == 0 && form == 0) break;
      a.attrs.emplace_back(at, form);
    }
    if (c == code) {
      *out = std::move(a);
      return true;
    }
  }
  return false;
}

void dumpAbbrev(const DwarfSectionRecord &s) {
  Reader r = reader(s, false);
  std::printf("\n  Number TAG\n");
  while (r.ok && r.left()) {
    const uint64_t code = r.uleb();
    // Here a zero code just separates two tables, as the dump covers the tables of all units,
    // whereas locateAbbrev stops at it.
    if (code == 0) continue;
    const uint64_t tag = r.uleb();
    const uint64_t ch = r.u(1);
    std::printf("%4" PRIu64 "      %s %s\n", code, constName("TAG", tag_names, tag, 25, 0x4080, 0xffff).c_str(),
                ch == 1 ? "[has children]" : ch == 0 ? "[no children]" : "[not known]");
    for (;;) {
      const uint64_t at = r.uleb(), form = r.uleb();
      // This leaves the inner loop alone, but the outer one ends too because the reader stays
      // failed, and the warning after it is then printed.
      if (!r.ok) break;
      if (at == 0 && form == 0) break;
      std::printf("    %s %s\n", constName("AT", at_names, at, 20, 0x2000, 0x3fff).c_str(),
                  constName("FORM", form_names, form, 0).c_str());
    }
  }
  if (!r.ok) std::fprintf(stderr, "WARNING: content of .dwarf_abbrev goes beyond the section limit.\n");
}

void dumpStr(const DwarfSectionRecord &s) {
  Reader r = reader(s, false);
  while (r.ok && r.left()) {
    const uint64_t at = r.offset();
    // At most 128 characters of a string are shown. The offset was taken before this read because
    // reading moves past the string.
    const std::string t = r.str(128);
    std::printf("  <%" PRIx64 ">: \"%s\"\n", at, t.c_str());
  }
}

// The value of one attribute; false when the dump cannot go on.
bool dumpValue(Reader &r, uint64_t at, uint64_t form, uint32_t addrSize, uint64_t unit, const DwarfSectionRecord *str,
               bool big) {
  // Each form has to consume exactly its own bytes, whatever is printed, because the next
  // attribute starts right behind them.
  switch (form) {
    case 0x01: std::printf("0x%" PRIx64 "\n", r.u(addrSize)); break;
    case 0x0b: { const uint64_t v = r.u(1); std::printf("0x%" PRIx64 " (%" PRIu64 ")\n", v, v); break; }
    case 0x05: { const uint64_t v = r.u(2); std::printf("0x%" PRIx64 " (%" PRIu64 ")\n", v, v); break; }
    // Four-byte and eight-byte data show the decimal value as signed, so ffffffff prints as
    // 0xffffffff (-1). The one-byte and two-byte forms above print it as unsigned.
    case 0x06: { const uint64_t v = r.u(4); std::printf("0x%" PRIx64 " (%" PRId64 ")\n", v, static_cast<int64_t>(static_cast<int32_t>(v))); break; }
    case 0x07: { const uint64_t v = r.u(8); std::printf("0x%" PRIx64 " (%" PRId64 ")\n", v, static_cast<int64_t>(v)); break; }
    case 0x0d: { const int64_t v = r.sleb(); std::printf("0x%" PRIx64 " (%" PRId64 ")\n", static_cast<uint64_t>(v), v); break; }
    case 0x0f: { const uint64_t v = r.uleb(); std::printf("0x%" PRIx64 " (%" PRIu64 ")\n", v, v); break; }
    case 0x08: std::printf("\"%s\"\n", r.str(256).c_str()); break;
    case 0x0e: {
      const uint64_t off = r.u(4);
      // The question marks remain when there is no string section or the offset lies beyond it,
      // and the dump goes on, since the offset itself was read correctly. The length is bounded by
      // the rest of the section in case the last string has no zero byte.
      std::string t = "???";
      if (str && off < str->bytes.size()) {
        const char *s = reinterpret_cast<const char *>(str->bytes.data() + off);
        t.assign(s, strnlen(s, str->bytes.size() - off));
      }
      std::printf("<%" PRIx64 "> (\"%s\")\n", off, t.c_str());
      break;
    }
    case 0x0c: { const uint64_t v = r.u(1); if (v > 1) std::printf("%u\n", static_cast<unsigned>(v)); else std::printf("%s\n", v ? "true" : "false"); break; }
    case 0x0a: case 0x03: case 0x04: case 0x09: {
      const uint64_t len = form == 0x0a ? r.u(1) : form == 0x03 ? r.u(2) : form == 0x04 ? r.u(4) : r.uleb();
      // The length must be checked before the loop, which takes the bytes straight from the
      // pointer and so bypasses the limits built into the reader.
      if (len > r.left()) return r.ok = false, false;
      std::printf("%" PRIu64 " byte block ", len);
      for (uint64_t i = 0; i < len; ++i) std::printf("%x ", r.p[i]);
      // For location, data_member_location and frame_base the block holds a location expression,
      // so its first operation is shown as text after the raw bytes.
      if (at == 0x02 || at == 0x38 || at == 0x40)
        std::printf("    (%s)", firstOperation(r.p, len, addrSize, big).c_str());
      std::printf("\n");
      r.p += len;
      break;
    }
    // These references count from the start of their unit, so adding the unit's offset gives a
    // position in the section: 0x2d in a unit at 0x100 prints as <12d>.
    case 0x11: std::printf("<%" PRIx64 ">\n", r.u(1) + unit); break;
    case 0x12: std::printf("<%" PRIx64 ">\n", r.u(2) + unit); break;
    case 0x13: std::printf("<%" PRIx64 ">\n", r.u(4) + unit); break;
    case 0x14: std::printf("<%" PRIx64 ">\n", r.u(8) + unit); break;
    case 0x15: std::printf("<%" PRIx64 ">\n", r.uleb() + unit); break;
    case 0x10: std::printf("<%" PRIx64 ">\n", r.u(4) + unit); break;
    // The real form is stored in the data, just ahead of the value, and is then handled as if the
    // abbreviation had named it.
    case 0x16: return dumpValue(r, at, r.uleb(), addrSize, unit, str, big);
    // The size of an unknown form is unknown, so the next attribute cannot be found. The reader is
    // still good at this point, which lets dumpInfo tell this case from running out of data.
    default: std::printf("\n\nWARNING: invalid attribute form, could not proceed..."); return false;
  }
  return r.ok;
}

// Prints the units one after the other and returns the address size of the last header read, or 4
// if none was read. The caller hands that size to the dumps of sections that do not state one
// themselves.
uint32_t dumpInfo(const DwarfSectionRecord &info, const DwarfSectionRecord &abbrev, const DwarfSectionRecord *str, bool big) {
  uint32_t addrSize = 4;
  if (info.bytes.size() < 7) {
    std::printf(" WARNING: Size of .dwarf_info section is too small, must be at least (%ld), could not continue...\n\n", 7l);
    return addrSize;
  }
  Reader r = reader(info, big);
  while (r.ok && r.left()) {
    const uint64_t unit = r.offset();
    std::printf("\n  Compilation Unit @ %" PRIx64 ":\n", unit);
    const uint64_t length = r.u(4);
    std::printf("   Length:        %" PRIu64 "\n", length);
    // The length does not count its own four bytes. The rest of the header takes 7: two for the
    // version, four for the abbreviation offset and one for the address size.
    if (length < 7 || length > r.left()) {
      std::printf(" WARNING: length of .dwarf_info section is too small, could not continue...\n");
      return addrSize;
    }
    const uint8_t *unitEnd = r.p + length;
    const uint32_t version = static_cast<uint32_t>(r.u(2));
    std::printf("   Version:       %u\n", version);
    if (version != 2 && version != 3) {
      std::printf(" WARNING: Unsupported DWARF version (%d), can not continue...\n", static_cast<int>(version));
      return addrSize;
    }
    const uint64_t abbrevOffset = r.u(4);
    std::printf("   Abbrev Offset: 0x%" PRIx64 "\n", abbrevOffset);
    if (abbrevOffset >= abbrev.bytes.size()) {
      std::printf(" WARNING: Abbrev Offset is too big, beyond the section limit, could not continue...");
      return addrSize;
    }
    addrSize = static_cast<uint32_t>(r.u(1));
    std::printf("   Pointer Size:  %u\n", addrSize);
    if (addrSize != 1 && addrSize != 2 && addrSize != 4 && addrSize != 8) {
      std::printf(" WARNING: Pointer Size is invalid, could not continue...");
      addrSize = 4;
    }
    // This reader ends with the unit, so damaged entries cannot run on into the next one. It keeps
    // the section's start, which makes the subtraction of the unit's offset below correct.
    Reader u{r.start, r.p, unitEnd, big};
    int depth = 0;
    while (u.ok && u.left()) {
      // Entry offsets are relative to the unit header. The first entry is therefore shown at b,
      // behind 4 + 7 header bytes.
      const uint64_t off = u.offset() - unit;
      const uint64_t code = u.uleb();
      // A zero code closes the current list of children and brings the depth down by one. At depth
      // 0 no list is open, so it ends the tree.
      if (code == 0) {
        if (depth == 0) break;
        --depth;
        continue;
      }
      std::printf(" <%d><%" PRIx64 ">: Abbrev Number: %" PRIu64, depth, off, code);
      Abbrev a;
      if (!locateAbbrev(abbrev, abbrevOffset, code, &a)) {
        std::printf("\n\n WARNING: Could not locate abbrev entry, could not continue...\nERROR occurred while dumping .debug_info section...\n");
        return addrSize;
      }
      std::printf(" (%s)\n", constName("TAG", tag_names, a.tag, 0, 0x4080, 0xffff).c_str());
      for (const auto &[at, form] : a.attrs) {
        std::printf("     %s :", constName("AT", at_names, at, 20, 0x2000, 0x3fff).c_str());
        if (!dumpValue(u, at, form, addrSize, unit, str, big)) {
          // The message is limited to a failed read. For an unknown form dumpValue has already
          // printed its own warning.
          if (!u.ok) std::printf(" WARNING: Unexpectedly reached the end of compile unit, could not continue...\n");
          return addrSize;
        }
      }
      // The entries that follow are children of this one until the matching zero code.
      if (a.children) ++depth;
    }
    // What is left of the unit after the tree should be zero padding. The first other byte gives
    // one warning and ends the check.
    while (u.left()) {
      if (u.u(1) != 0) {
        std::printf(" WARNING: Compile unit entry has siblings when it should not have, ignoring...\n");
        break;
      }
    }
    // The next unit is found by the length in the header, not by where the entries stopped.
    r.p = unitEnd;
  }
  return addrSize;
}

void dumpLine(const DwarfSectionRecord &s, uint32_t addrSize, bool big) {
  Reader r = reader(s, big);
  while (r.ok && r.left()) {
    std::printf("\n  Statement program at offset 0x%" PRIx64 "\n", r.offset());
    // It returns nothing, like dumpLine itself, so "return prologError(...)" prints the message
    // and leaves the dump in one statement.
    const auto prologError = [](const char *why) {
      if (why) std::fprintf(stderr, "%s\n", why);
      std::fprintf(stderr, "  Error occurred while reading prolog of .debug_line section, could not proceed.\n");
    };
    // 15 is the size of the fixed part: the length (4), the version (2), the prologue length (4)
    // and five single bytes.
    if (r.left() < 15) return prologError(nullptr);
    const uint64_t length = r.u(4);
    if (length > r.left()) return prologError("Prolog is too big (goes beyond the section limit).");
    const uint8_t *end = r.p + length;
    Reader u{r.start, r.p, end, big};
    const uint32_t version = static_cast<uint32_t>(u.u(2));
    const uint64_t header = u.u(4);
    if (header > u.left()) return prologError("Prolog is too big (goes beyond the section limit).");
    // The prologue length counts from just behind its own field, so this is where the opcodes must
    // begin. It is compared with the position reached once both tables have been read.
    const uint8_t *program = u.p + header;
    const uint32_t minInsn = static_cast<uint32_t>(u.u(1)), isStmt = static_cast<uint32_t>(u.u(1));
    // The cast restores the sign, as the line base is usually negative: the byte FB means -5.
    const int32_t lineBase = static_cast<int8_t>(u.u(1));
    const uint32_t lineRange = static_cast<uint32_t>(u.u(1)), opBase = static_cast<uint32_t>(u.u(1));
    std::printf("  Length:                      %" PRIu64 "\n  DWARF Version:               %u\n", length, version);
    std::printf("  Prologue Length:             %" PRIu64 "\n  Minimum Instruction Length:  %u\n", header, minInsn);
    std::printf("  Initial value of 'is_stmt':  %u\n  Line Base:                   %d\n", isStmt, lineBase);
    std::printf("  Line Range:                  %u\n  Opcode Base:                 %u\n", lineRange, opBase);
    // The line range is a divisor for special opcodes and for const_add_pc, so a zero must not
    // reach the opcode loop.
    if (opBase == 0 || lineRange == 0) return;
    std::printf("\n Opcodes:\n");
    // Operand counts of the standard opcodes 1 to 9. The switch further down decodes these opcodes
    // with fixed operands, so a program that declares another count would be misread and is
    // refused.
    static const uint8_t standard[9] = {0, 1, 1, 1, 1, 0, 0, 0, 1};
    for (uint32_t i = 1; i < opBase; ++i) {
      const uint32_t n = static_cast<uint32_t>(u.u(1));
      const bool odd = i <= 9 && n != standard[i - 1];
      std::printf("  Opcode %u has %u args%s\n", i, n, odd ? " (not standard)" : "");
      if (odd) return prologError("Non standard opcode length was defined, could not proceed");
    }
    std::vector<std::string> dirs;
    while (u.ok && u.left() && *u.p) dirs.push_back(u.str());
    // Consumes the zero byte that ends the directory table. Without this the file loop would see
    // an empty name at once and stop.
    u.u(1);
    if (dirs.empty()) std::printf("\n The Directory Table is empty.\n");
    else std::printf("\n The Directory Table:\n");
    for (size_t i = 0; i < dirs.size(); ++i) std::printf("%5ld.  \"%s\"\n", static_cast<long>(i + 1), dirs[i].c_str());
    bool anyFile = false;
    std::printf("\n The File Name Table:\n");
    for (long n = 1; u.ok && u.left() && *u.p; ++n) {
      anyFile = true;
      const std::string name = u.str();
      // The three numbers have to be read in this order. Separate declarators are evaluated from
      // left to right, which the arguments of one printf call would not guarantee.
      const uint64_t dir = u.uleb(), mtime = u.uleb(), size = u.uleb();
      std::printf("%5ld.  \"%s\"\n", n, name.c_str());
      if (dir) std::printf("\t\tdir: %" PRIu64 "\n", dir);
      if (mtime) {
        const time_t t = static_cast<time_t>(mtime);
        // The format has no newline because the text from ctime ends with one.
        std::printf("\t\ttime: %s", std::ctime(&t));
      }
      if (size) std::printf("\t\tsize: %" PRIu64 "\n", size);
    }
    u.u(1);
    if (!anyFile) std::printf("\n The File Name Table is emptry.\n");
    // The tables must end exactly where the prologue length says. Any difference means that one of
    // the two is wrong, and decoding from either position could show nonsense.
    if (!u.ok || u.p != program) return prologError("Prolog length information is not correct.");
    // One row of the line table, also used as the state of the line machine. The line is signed
    // because it is changed by signed steps.
    struct Row { uint64_t addr, file; int64_t line, column; bool stmt, bb, end; };
    std::vector<Row> rows;
    Row st{0, 1, 1, 0, isStmt != 0, false, false};
    int count = 0;
    bool ended = false;
    std::printf("\n");
    while (u.ok && u.left() && !ended) {
      const uint32_t op = static_cast<uint32_t>(u.u(1));
      std::printf("%05d: ", count++);
      if (op == 0) {
        const uint64_t len = u.uleb();
        // The end of the extended opcode comes from its stated length, limited to the bytes that
        // are left. It is computed before the sub-opcode is read, because the length includes that
        // byte.
        const uint8_t *next = u.p + std::min<uint64_t>(len, u.left());
        const uint32_t sub = static_cast<uint32_t>(u.u(1));
        std::printf("%-24s", constName("LNE", lne_names, sub, 0).c_str());
        if (sub == 2) {
          st.addr = u.u(addrSize);
          std::printf(": 0x%" PRIX64 " (Extended opcode %d: set Address to 0x%" PRIx64 ")\n", st.addr, 2, st.addr);
        } else if (sub == 1) {
          st.end = true;
          // The row is stored before the state is reset, so that it keeps the final address of the
          // sequence.
          rows.push_back(st);
          st = Row{0, 1, 1, 0, isStmt != 0, false, false};
          ended = true;
          std::printf("\n");
        } else if (sub == 3) {
          const std::string name = u.str();
          const uint64_t d = u.uleb(), t = u.uleb(), z = u.uleb();
          std::printf(": %s ; dir=%" PRIu64 " ; time=%" PRIu64 " ; size=%" PRIu64 "\n", name.c_str(), d, t, z);
        } else {
          std::printf("\n");
        }
        // Moving to the stated end steps over the operands of unknown sub-opcodes, and over
        // whatever a known one left unread.
        u.p = next;
      } else if (op >= opBase) {
        // A special opcode packs both steps into one byte. With opcode base 10, line base -3, line
        // range 12 and minimum instruction length 1, opcode 75 gives 65: 65 / 12 = 5 advances the
        // address by 5, and 65 % 12 = 5 advances the line by -3 + 5 = 2.
        const uint64_t adv = uint64_t{minInsn} * ((op - opBase) / lineRange);
        const int64_t ladv = lineBase + static_cast<int64_t>((op - opBase) % lineRange);
        st.addr += adv;
        st.line += ladv;
        std::printf("%-24s: <0x%" PRIx64 ", %" PRId64 "> (Special opcode %u: advance Address by 0x%" PRIx64
                    " to 0x%" PRIx64 " and Line by %" PRId64 " to %" PRId64 ")\n",
                    "SPECIAL", adv, ladv, op, adv, st.addr, ladv, st.line);
        rows.push_back(st);
        // The basic block mark applies to a single row, so it is cleared as soon as that row has
        // been stored. The copy opcode does the same.
        st.bb = false;
      } else {
        std::printf("%-24s", constName("LNS", lns_names, op, 0).c_str());
        switch (op) {
          case 1: rows.push_back(st); st.bb = false; std::printf("\n"); break;
          case 2: { const uint64_t a = u.uleb() * minInsn; st.addr += a; std::printf(": 0x%" PRIX64 " (Advance Address by 0x%" PRIx64 " to 0x%" PRIx64 ")\n", a, a, st.addr); break; }
          case 3: { const int64_t d = u.sleb(); st.line += d; std::printf(": %" PRId64 " (Advance Line by %" PRId64 " to %" PRId64 ")\n", d, d, st.line); break; }
          case 4: st.file = u.uleb(); std::printf(": %" PRIu64 " (Set file to be %lu)\n", st.file, static_cast<unsigned long>(st.file)); break;
          case 5: st.column = u.sleb(); std::printf(": %" PRId64 " (Set column to be %ld)\n", st.column, static_cast<long>(st.column)); break;
          case 6: st.stmt = !st.stmt; std::printf(": (Set is_stmt to be %u)\n", st.stmt ? 1u : 0u); break;
          case 7: st.bb = true; std::printf("\n"); break;
          // Advances the address as special opcode 255 would, but leaves the line alone and adds
          // no row. With opcode base 10, line range 12 and instruction length 1 that is 245 / 12 =
          // 20.
          case 8: { const uint64_t a = uint64_t{minInsn} * ((255 - opBase) / lineRange); st.addr += a; std::printf(": (Advance Address by 0x%lx to 0x%" PRIx64 ")\n", static_cast<unsigned long>(a), st.addr); break; }
          // The operand is a plain two-byte number in the byte order of the file, and it is not
          // multiplied by the minimum instruction length, unlike that of advance_pc.
          case 9: { const uint64_t a = u.u(2); st.addr += a; std::printf(": (Advance Address by 0x%x to 0x%" PRIx64 ")\n", static_cast<unsigned>(a), st.addr); break; }
          default: std::printf("\n"); break;
        }
      }
    }
    if (u.p > end || !u.ok) std::fprintf(stderr, "\n WARNING: Length field was incorrect\n");
    // The matrix is printed only if an end_sequence was reached. Otherwise the rows collected so
    // far are dropped, and just the opcode listing above remains.
    if (ended) {
      std::printf("\nGenerated line number matrix:\n");
      std::printf("stmt    address           file        line        column      is_stmt      basic_block\n");
      unsigned long n = 0;
      for (const Row &row : rows) {
        std::printf("%5.5lu:  %016" PRIX64 "  %-10lu  %-10" PRId64 "  %-10ld  %-5s        %-5s%s\n", n++, row.addr,
                    static_cast<unsigned long>(row.file), row.line, static_cast<long>(row.column),
                    row.stmt ? "true" : "false", row.bb ? "true" : "false", row.end ? "      (end of sequence)" : "");
      }
    }
    r.p = end;
  }
}

void dumpPubnames(const DwarfSectionRecord &s, bool big) {
  Reader r = reader(s, big);
  while (r.ok && r.left()) {
    const uint64_t length = r.u(4);
    std::printf("\n  Length:                              %" PRIu64 "\n", length);
    // The header behind the length takes 10 bytes: the version (2), the offset (4) and the size of
    // the area (4). A length of 9 or less cannot hold it.
    if (length <= 9 || length > r.left()) {
      std::printf(" WARNING: Length is too small, can not continue...\n");
      return;
    }
    Reader u{r.start, r.p, r.p + length, big};
    const uint32_t version = static_cast<uint32_t>(u.u(2));
    std::printf("  Version:                             %u\n", version);
    if (version != 2 && version != 3) {
      std::printf(" WARNING: Unsupported DWARF version (%d), can not continue...\n", static_cast<int>(version));
      return;
    }
    std::printf("  Offset into .debug_info section:     0x%" PRIx64 "\n", u.u(4));
    std::printf("  Size of area in .debug_info section: %" PRIu64 "\n", u.u(4));
    std::printf("\n      Offset    Name\n");
    while (u.ok && u.left()) {
      const uint64_t off = u.u(4);
      // A zero offset ends the list and has no name behind it, so the loop must stop before
      // reading a string.
      if (off == 0) break;
      std::printf("    0x%08" PRIX64 ": \"%s\"\n", off, u.str().c_str());
    }
    while (u.ok && u.left())
      if (u.u(1)) {
        std::printf(" WARNING: non zero padding at the end of current unit...\n");
        break;
      }
    r.p += length;
  }
}

void dumpAranges(const DwarfSectionRecord &s, bool big) {
  Reader r = reader(s, big);
  while (r.ok && r.left()) {
    const uint64_t length = r.u(4);
    std::printf("  Length:                   %" PRIu64 "\n", length);
    if (length < 6 || length > r.left()) {
      std::printf(" WARNING: Length is too small, can not continue...\n");
      return;
    }
    const uint8_t *end = r.p + length;
    Reader u{r.start, r.p, end, big};
    const uint32_t version = static_cast<uint32_t>(u.u(2));
    std::printf("  Version:                             %u\n", version);
    if (version != 2 && version != 3) {
      std::printf(" WARNING: Unsupported DWARF version (%d), can not continue...\n", static_cast<int>(version));
      return;
    }
    std::printf("  Offset into .debug_info:  0x%" PRIx64 "\n", u.u(4));
    const uint32_t ptr = static_cast<uint32_t>(u.u(1)), seg = static_cast<uint32_t>(u.u(1));
    std::printf("  Pointer Size:             %u\n", ptr);
    // Zero would make the alignment loop below divide by zero, and the reader combines at most 8
    // bytes into one value.
    if (ptr >= 9 || ptr == 0) {
      std::printf(" WARNING: Pointer size is too big, can not continue...\n");
      return;
    }
    std::printf("  Segment Size:             %u %s\n", seg, seg ? "" : "(flat)");
    while (u.ok && u.left() && u.offset() % (2 * ptr)) u.u(1);
    // A pair is read only if both halves fit into the set, so a short remainder falls through to
    // the padding check instead of failing the reader.
    for (unsigned long i = 0; u.ok && u.left() >= 2 * ptr; ++i) {
      const uint64_t a = u.u(ptr), l = u.u(ptr);
      // A pair of zeros ends the set. An entry with a length of 0 but a real address is still
      // printed.
      if (a == 0 && l == 0) break;
      std::printf(" [%lu] start: 0x%08" PRIx64 "   end: 0x%08" PRIx64 "   length: %5" PRIu64 " (0x%" PRIx64 ")\n", i, a,
                  a + l, l, l);
    }
    while (u.ok && u.left())
      if (u.u(1)) {
        std::printf(" WARNING: non zero padding at the end of current unit...\n");
        break;
      }
    std::printf("\n");
    r.p = end;
  }
}

void dumpMacinfo(const DwarfSectionRecord &s, bool big) {
  Reader r = reader(s, big);
  while (r.ok && r.left()) {
    const uint64_t type = r.uleb();
    if (type) {
      std::printf("  %s - ", constName("MACINFO", macinfo_names, type, 0).c_str());
      if (type == 1 || type == 2) {
        // The number is read into a variable first, because the order in which function arguments
        // are evaluated is not fixed and the text follows the number in the section. The branches
        // for files and vendor entries do the same.
        const uint64_t line = r.uleb();
        std::printf("lineno : %" PRIu64 "   macro : %s", line, r.str().c_str());
      } else if (type == 3) {
        const uint64_t line = r.uleb();
        std::printf("lineno : %" PRIu64 "   file : %" PRIu64, line, r.uleb());
      } else if (type == 255) {
        const uint64_t first = r.uleb();
        std::printf("first operand : %" PRIu64 "   second operand : %s", first, r.str().c_str());
      }
    }
    std::printf("\n");
  }
}

void dumpLoc(const DwarfSectionRecord &s, uint32_t addrSize, bool big) {
  Reader r = reader(s, big);
  std::printf("   Offset   Begin    End      Expression\n");
  // True at the start of each list, where the offset column is filled in. The further entries of a
  // list get blanks there, which shows which lines belong together.
  bool first = true;
  while (r.ok && r.left()) {
    if (first) std::printf("  %08" PRIx64, r.offset());
    else std::printf("          ");
    const uint64_t b = r.u(addrSize), e = r.u(addrSize);
    if (!r.ok) break;
    std::printf(" %08" PRIx64 " %08" PRIx64, b, e);
    first = false;
    // The end of a list has no expression, so the length must not be read here. The next entry
    // starts a new list.
    if (b == 0 && e == 0) {
      std::printf("           <End of list>\n");
      first = true;
      continue;
    }
    // A base address entry consists of the two addresses alone. Reading a length behind it would
    // shift all that follows.
    if (b == maxAddress(addrSize)) {
      std::printf(" (base address)\n");
      continue;
    }
    const uint64_t len = r.u(2);
    if (len > r.left()) break;
    std::printf(" (%s)\n", firstOperation(r.p, len, addrSize, big).c_str());
    r.p += len;
  }
  std::printf("\n");
}

void dumpRanges(const DwarfSectionRecord &s, uint32_t addrSize, bool big) {
  Reader r = reader(s, big);
  std::printf("      Offset        Begin          End\n");
  // Requiring a whole pair before each pass ends the dump at a short remainder without printing a
  // partial entry.
  while (r.ok && r.left() >= 2ull * addrSize) {
    const uint64_t off = r.offset(), b = r.u(addrSize), e = r.u(addrSize);
    std::printf("    %8" PRIx64 "     %8" PRIx64 "     %8" PRIx64 "%s\n", off, b, e,
                b == maxAddress(addrSize) ? " (base address)" : (b == 0 && e == 0) ? " (end of list)" : "");
  }
}

const Name cfa_names[] = {
    {0x00, "nop"}, {0x01, "set_loc"}, {0x02, "advance_loc1"}, {0x03, "advance_loc2"}, {0x04, "advance_loc4"},
    {0x05, "offset_extended"}, {0x06, "restore_extended"}, {0x07, "undefined"}, {0x08, "same_value"},
    {0x09, "register"}, {0x0a, "remember_state"}, {0x0b, "restore_state"}, {0x0c, "def_cfa"},
    {0x0d, "def_cfa_register"}, {0x0e, "def_cfa_offset"}, {0x40, "advance_loc"}, {0x80, "offset"}, {0xc0, "restore"},
};

void frameInstructions(Reader &u, uint64_t codeAlign, int64_t dataAlign, uint32_t addrSize) {
  while (u.ok && u.left()) {
    const uint32_t b = static_cast<uint32_t>(u.u(1));
    // The top two bits select one of three operations that carry an operand in the low six bits.
    // If they are zero, the whole byte is the opcode. The byte 44 is thus advance_loc with operand
    // 4, which prints 16 when the code alignment factor is 4.
    const uint32_t primary = b & 0xC0, low = b & 0x3F;
    const uint32_t op = primary ? primary : b;
    std::printf("  %s", constName("CFA", cfa_names, op, 0, 0x1c, 0x3f).c_str());
    switch (op) {
      case 0x40: std::printf(": %" PRIu64, uint64_t{low} * codeAlign); break;
      case 0x80: std::printf(": r%u at cfa-%" PRId64, low, static_cast<int64_t>(u.uleb()) * dataAlign); break;
      case 0xc0: std::printf(": r%u", low); break;
      case 0x01: std::printf(": %" PRIx64, u.u(addrSize)); break;
      case 0x02: std::printf(": %" PRIu64, u.u(1) * codeAlign); break;
      case 0x03: std::printf(": %" PRIu64, u.u(2) * codeAlign); break;
      case 0x04: std::printf(": %" PRIu64, u.u(4) * codeAlign); break;
      case 0x05: { const uint64_t r = u.uleb(); std::printf(": r%" PRIu64 " at cfa-%" PRId64, r, static_cast<int64_t>(u.uleb()) * dataAlign); break; }
      case 0x06: case 0x07: case 0x08: case 0x0d: case 0x0e: std::printf(": r%" PRIu64, u.uleb()); break;
      case 0x09: { const uint64_t r1 = u.uleb(); std::printf(": r%" PRIu64 " r%" PRIu64, r1, u.uleb()); break; }
      case 0x0c: { const uint64_t r = u.uleb(); std::printf(": r%" PRIu64 " ofs %" PRId64, r, static_cast<int64_t>(u.uleb())); break; }
      default: break;
    }
    std::printf("\n");
  }
}

// Walks the entries of .debug_frame. Each one is either a CIE with the common settings or an FDE
// for one range of code. Both end in call frame instructions, which cannot be printed without the
// alignment factors of a CIE.
void dumpFrame(const DwarfSectionRecord &s, uint32_t addrSize, bool big) {
  Reader r = reader(s, big);
  const auto stop = []() { std::printf(" ERROR dumping \".debug_frame\" section, could not continue...\n"); };
  while (r.ok && r.left()) {
    const uint64_t off = r.offset(), length = r.u(4);
    if (length < 4 || length > r.left()) {
      std::printf("Invalid length information in .debug_frame section, could not continue...\n");
      return stop();
    }
    const uint8_t *end = r.p + length;
    Reader u{r.start, r.p, end, big};
    const uint64_t id = u.u(4);
    // This id marks a CIE. In any other entry the same field is the section offset of the CIE it
    // belongs to.
    if (id == 0xFFFFFFFFu) {
      std::printf("\n%08" PRIx64 " %08" PRIx64 " %8" PRIx64 " CIE\n", off, length, id);
      if (length <= 7) {
        std::printf(" WARNING, the length of CIE entry is too small, could not print...\n");
        return stop();
      }
      std::printf("  Version:               %u\n", static_cast<unsigned>(u.u(1)));
      const std::string aug = u.str();
      // An augmentation can add fields whose layout is not known here, so the dump stops instead
      // of guessing where the alignment factors are.
      if (!aug.empty()) {
        std::printf("  Augmentation:          (unknown) = %s\n", aug.c_str());
        return stop();
      }
      std::printf("  Augmentation:          \"\"\n");
      const uint64_t ca = u.uleb();
      const int64_t da = u.sleb();
      std::printf("  Code alignment factor: %" PRIu64 "\n  Data alignment factor: %" PRId64 "\n", ca, da);
      std::printf("  Return address column: %u\n", static_cast<unsigned>(u.u(1)));
      frameInstructions(u, ca, da, addrSize);
    } else {
      const uint64_t loc = u.u(addrSize), range = u.u(addrSize);
      std::printf("\n%08" PRIx64 " %08" PRIx64 " %08" PRIx64 " FDE cie=%08" PRIx64 " pc=%08" PRIx64 "..%08" PRIx64 "\n", off,
                  length, id, id, loc, loc + range);
      // The alignment factors come from the CIE the entry points at.
      Reader c = reader(s, big);
      // The 8 bytes are the length and the id of the CIE, which are read next from that offset.
      if (id + 8 > s.bytes.size()) return std::printf("\n WARNING: FDE doesn't reference proper CIE.\n"), stop();
      c.p += id;
      const uint64_t clen = c.u(4), cid = c.u(4);
      if (cid != 0xFFFFFFFFu || clen < 4) {
        std::printf("\n WARNING: FDE doesn't reference proper CIE.\n");
        std::printf(" WARNING: Could not properly retrieve code and data alignment factors from CIE entry, could not continue...\n");
        return stop();
      }
      // Skips the version byte and the augmentation string, which come before the two factors in a
      // CIE.
      c.u(1);
      c.str();
      const uint64_t ca = c.uleb();
      const int64_t da = c.sleb();
      frameInstructions(u, ca, da, addrSize);
    }
    r.p = end;
  }
}

}  // namespace

// The position of an entry is its slot number, and dwarf_dump_sections picks its sections by the
// same numbers. Changing the order here without changing it there would send sections to the wrong
// dump.
const DwarfSectionName dwarf_section_names[DWARF_SECTION_SLOTS] = {
    {".debug_str", "string table"},         {".debug_abbrev", "abbreviation table"},
    {".debug_info", "debug contributions"}, {".debug_line", "line number information"},
    {".debug_frame", "call frame information"}, {".debug_pubnames", "name lookup table"},
    {".debug_pubtypes", "name lookup table"}, {".debug_aranges", "address range table"},
    {".debug_macinfo", "macro information"}, {".debug_loc", "location lists"},
    {".debug_ranges", "address ranges"},
};

// The array must have an element for each slot up to 10. An empty name means that the section is
// absent and its dump is skipped. Without .debug_info or .debug_abbrev nothing is dumped at all.
void dwarf_dump_sections(DwarfSectionRecord *slots, bool big) {
  DwarfSectionRecord &str = slots[0], &abbrev = slots[1], &info = slots[2], &line = slots[3], &frame = slots[4],
                     &pub = slots[5], &ar = slots[7], &mac = slots[8], &loc = slots[9], &rng = slots[10];
  if (info.name.empty()) {
    std::printf("\n\nNo DWARF found");
    return;
  }
  std::printf("\n\nDWARF:");
  if (abbrev.name.empty()) {
    msg(667);
    return;
  }
  if (!str.name.empty()) {
    std::printf("\n\nContents of the %s section:\n", str.name.c_str());
    dumpStr(str);
  }
  std::printf("\n\nContents of the %s section:\n", abbrev.name.c_str());
  dumpAbbrev(abbrev);
  std::printf("\n\nThe section %s contains:\n", info.name.c_str());
  // This must come before the line, frame, location and range dumps, which need the address size
  // it returns. A missing string section is passed as null, and string references then show
  // question marks.
  const uint32_t addrSize = dumpInfo(info, abbrev, str.name.empty() ? nullptr : &str, big);
  if (!line.name.empty()) {
    std::printf("\n\nDump of debug contents of section %s:\n", line.name.c_str());
    dumpLine(line, addrSize, big);
  }
  if (!frame.name.empty()) {
    std::printf("\n\nThe section %s contains:\n", frame.name.c_str());
    dumpFrame(frame, addrSize, big);
  }
  if (!pub.name.empty()) {
    std::printf("\n\nContents of the %s section:\n", pub.name.c_str());
    dumpPubnames(pub, big);
  }
  if (!ar.name.empty()) {
    std::printf("\n\nThe section %s contains:\n", ar.name.c_str());
    dumpAranges(ar, big);
  }
  if (!mac.name.empty()) {
    std::printf("\n\nThe section %s contains:\n", mac.name.c_str());
    dumpMacinfo(mac, big);
  }
  if (!loc.name.empty()) {
    std::printf("\n\nContents of the %s section:\n", loc.name.c_str());
    dumpLoc(loc, addrSize, big);
  }
  if (!rng.name.empty()) {
    std::printf("\n\nContents of the %s section:\n", rng.name.c_str());
    dumpRanges(rng, addrSize, big);
  }
}

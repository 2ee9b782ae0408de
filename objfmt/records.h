// Typed object records beyond IDENT, TEXT, SYM and RELOC (objfile.h): a
// struct per record or entry, a reader that decodes it from a bounded cursor
// and a writer that appends it to a body.
//
// Readers return false when the body ends inside the record or entry (the
// cursor's ok() is then false too); repeated records are read entry by
// entry until the cursor is at the end of the body.  Writers return false,
// leaving the body as it was, when the entry does not fit.  Which fields a
// program honours for an object version is that program's business; the
// readers decode what the bytes hold.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "objfmt/objfile.h"

struct ObjPsect {  // PSECT
  uint16_t flags = 0;
  std::string_view name;
};
bool obj_parsePsect(ObjCursor &c, ObjPsect &p);
bool obj_putPsect(ObjBody &b, const ObjPsect &p);

struct ObjXpsect {  // XPSECT
  uint32_t size = 0;
  uint16_t reloc = 0;
  uint16_t selector = 0;
  uint8_t space = 0, delta = 0, type = 0;
  std::string_view name, className, with;  // class and with: empty when absent
  bool hasClass = false, hasWith = false;
};
bool obj_parseXpsect(ObjCursor &c, ObjXpsect &x);
bool obj_putXpsect(ObjBody &b, const ObjXpsect &x);

struct ObjPsectBound {  // PSECTBOUND
  uint16_t flags = 0;
  uint32_t start = 0, end = 0;
  uint8_t space = 0, delta = 0;
  std::string_view name, className;
  bool hasClass = false;  // the record holds a class name (possibly empty)
};
constexpr uint8_t OBJ_PSECTBOUND_NAME = 13;  // offset of the name as written
bool obj_parsePsectBound(ObjCursor &c, ObjPsectBound &p);
bool obj_putPsectBound(ObjBody &b, const ObjPsectBound &p);

struct ObjPsectLim {  // PSECTLIM
  uint32_t limit = 0;
  std::string_view name;
};
bool obj_parsePsectLim(ObjCursor &c, ObjPsectLim &p);
bool obj_putPsectLim(ObjBody &b, const ObjPsectLim &p);

struct ObjSpaceLim {  // type 21: memory space and address limit
  uint8_t space = 0;
  uint32_t limit = 0;
};
bool obj_parseSpaceLim(ObjCursor &c, ObjSpaceLim &s);
bool obj_putSpaceLim(ObjBody &b, const ObjSpaceLim &s);

struct ObjStart {  // START, SEGSTART
  uint32_t offset = 0;
  std::string_view psect;
};
bool obj_parseStart(ObjCursor &c, ObjStart &s);
bool obj_putStart(ObjBody &b, const ObjStart &s);

struct ObjSegment {  // SEGMENT entry
  uint32_t size = 0, link = 0, load = 0;
  uint16_t selector = 0;
  std::string_view name;
};
bool obj_nextSegment(ObjCursor &c, ObjSegment &s);
bool obj_putSegment(ObjBody &b, const ObjSegment &s);

struct ObjSignat {  // SIGNAT entry
  uint16_t signature = 0;
  std::string_view name;
};
bool obj_nextSignat(ObjCursor &c, ObjSignat &s);
bool obj_putSignat(ObjBody &b, const ObjSignat &s);

struct ObjFnInfo {  // FNINFO sub-entry
  uint8_t kind = 0;             // FN_CALL .. FN_BREAK
  std::string_view first, second;  // FNCALL, FNARG, FNBREAK: both; others: first
  uint16_t group = 0;           // FNINDIR, FNINDARG; FNSIGARG: the first group
  uint16_t group2 = 0;          // FNSIGARG: the second group
  uint32_t localSize = 0, argSize = 0;  // FNSIZE
};
enum class ObjFnRead { Entry, End, Truncated, UnknownKind };
// Reads the next sub-entry; UnknownKind (message 375) leaves e.kind set.
ObjFnRead obj_nextFnInfo(ObjCursor &c, ObjFnInfo &e);
bool obj_putFnInfo(ObjBody &b, const ObjFnInfo &e);

struct ObjFnConf {  // FNCONF
  std::string_view psect, localPrefix, argPrefix;
  bool hasDepth = false;  // the body holds the 16-bit call-depth limit
  uint16_t depth = 0;
};
bool obj_parseFnConf(ObjCursor &c, ObjFnConf &f);
// The depth limit is written only with hasDepth.
bool obj_putFnConf(ObjBody &b, const ObjFnConf &f);

struct ObjDabs {  // DABS entry
  uint8_t space = 0;
  uint32_t address = 0, size = 0;
  std::string_view name;
};
bool obj_nextDabs(ObjCursor &c, ObjDabs &d);
bool obj_putDabs(ObjBody &b, const ObjDabs &d);

struct ObjFnAlign {  // FNALIGN
  uint16_t group = 0;
  std::vector<std::string_view> functions;
};
// The names before a cut one are kept when the record is cut.
bool obj_parseFnAlign(ObjCursor &c, ObjFnAlign &f);
// Starts an FNALIGN body; add names with obj_putFnAlignName while they fit.
bool obj_putFnAlignGroup(ObjBody &b, uint16_t group);
bool obj_putFnAlignName(ObjBody &b, std::string_view name);

struct ObjListReloc {  // LISTRELOC
  std::string_view rlfFile, listFile;
};
bool obj_parseListReloc(ObjCursor &c, ObjListReloc &l);
bool obj_putListReloc(ObjBody &b, const ObjListReloc &l);

struct ObjLrReloc {  // LR_RELOC entry
  uint32_t value = 0;
  uint8_t offset = 0, kindSize = 0, digits = 0;
  std::span<const uint8_t> expr;  // the expression code, closing byte included
};
bool obj_nextLrReloc(ObjCursor &c, ObjLrReloc &e);
bool obj_putLrReloc(ObjBody &b, const ObjLrReloc &e);

// ---- relocated fields ---------------------------------------------------------
enum class ObjField {
  Ok,
  BadKind,      // kinds 11 and 12 (message 514)
  BadSize,      // a byte count of 0 or above 4 (message 509)
  OutOfRange,   // the field reaches past the TEXT data (message 508)
};
// The bytes a RELOC entry's field occupies: the size nibble for the byte
// kinds, (bits + 7) / 8 for the RELBITS kinds; checks it lies within a TEXT
// record's `dataSize` data bytes.  A COMPLEX entry of size 0 (a range check)
// occupies no bytes.
ObjField obj_relocField(const ObjRelocEntry &e, size_t dataSize, unsigned &bytes);

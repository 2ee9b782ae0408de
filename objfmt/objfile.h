// The object file: framing, record types, name tables, a bounded body
// cursor for readers, a body builder for writers, and record readers over a
// memory image or a stream.
//
// A file is a sequence of records, each a 3-byte header (16-bit little-endian
// body length, 8-bit type) followed by the body.  Fields inside a body follow
// the byte orders of the file's IDENT record (see byteorder.h).  Readers here
// never look past the bytes they were given; each reports what went wrong as
// a status, and the program that called it words the message.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "objfmt/byteorder.h"

enum ObjRecordType : uint8_t {
  REC_TEXT = 1,
  REC_PSECT = 2,
  REC_RELOC = 3,
  REC_SYM = 4,
  REC_START = 5,
  REC_END = 6,
  REC_IDENT = 7,
  REC_XPSECT = 8,
  REC_SEGMENT = 9,
  REC_XSYM = 10,
  REC_SIGNAT = 11,
  REC_FNINFO = 12,
  REC_FNCONF = 13,
  REC_SEGSTART = 14,
  REC_PSECTLIM = 15,
  REC_LISTRELOC = 16,
  REC_LR_TEXT = 17,
  REC_LR_RELOC = 18,
  REC_COND_EXPR = 19,
  REC_DABS = 20,
  REC_SPACELIM = 21,  // named "Unknown": memory space and address limit
  REC_FNALIGN = 22,
  REC_PSECTBOUND = 23,
  REC_RECRANGE = 24,  // named, refused by every reader
};

constexpr unsigned OBJ_HEADER_SIZE = 3;
constexpr unsigned OBJ_MAX_BODY = 509;    // longest body a writer makes
constexpr unsigned OBJ_BUFFER_SIZE = 512; // record buffer, header included
constexpr unsigned OBJ_LAST_READABLE_TYPE = 23;

// Psect flags (PSECT and PSECTBOUND records).
enum : uint16_t {
  PSECT_GLOBAL = 0x0010,
  PSECT_PURE = 0x0020,
  PSECT_OVRLD = 0x0040,
  PSECT_ABS = 0x0080,
  PSECT_BIGSEG = 0x0100,
  PSECT_BASEPAGE = 0x0200,
  PSECT_BITSEG = 0x0400,
  PSECT_INPAGE = 0x0800,
  PSECT_NOTE = 0x1000,
};

// Symbol flags: the low 4 bits are the type, 0x10 is GLOBAL.
enum : uint16_t {
  SYM_PLAIN = 0,
  SYM_STACK = 1,
  SYM_COMM = 2,
  SYM_REG = 3,
  SYM_LINENO = 4,
  SYM_FILNAM = 5,
  SYM_EXTERN = 6,
  SYM_LOCAL = 7,
  SYM_REDIRECT = 8,
  SYM_TYPE_MASK = 0x0F,
  SYM_GLOBAL = 0x10,
};

// Relocation kinds (high nibble of the kind-and-size byte).
enum : uint8_t {
  RELOC_RABS = 0,
  RELOC_RPSECT = 1,
  RELOC_RNAME = 2,
  RELOC_COMPLEX = 3,
  RELOC_RRABS = 4,
  RELOC_RRPSECT = 5,
  RELOC_RRNAME = 6,
  RELOC_RCOMPLEX = 7,
  RELOC_RSABS = 8,
  RELOC_RSPSECT = 9,
  RELOC_RSNAME = 10,
  RELOC_BAD11 = 11,
  RELOC_RELBITS_RABS = 12,
  RELOC_RELBITS_RPSECT = 13,
  RELOC_RELBITS_RNAME = 14,
  RELOC_RELBITS_COMPLEX = 15,
};

// FNINFO sub-entry kinds.
enum : uint8_t {
  FN_CALL = 1,
  FN_ARG = 2,
  FN_INDIR = 3,
  FN_ADDR = 4,
  FN_SIZE = 5,
  FN_ROOT = 6,
  FN_INDARG = 7,
  FN_SIGARG = 8,
  FN_BREAK = 9,
};

// ---- name tables ---------------------------------------------------------
// Record name by type (1..24); "" outside that range.
const char *obj_recordName(unsigned type);
// Relocation kind name (0..15).
const char *obj_relocKindName(unsigned kind);
// Psect flag name of bit i of (flags >> 4), i = 0..8; null otherwise.
const char *obj_psectFlagName(unsigned bit);
// Symbol type name (0..8; "" for 0); null for 9..15.
const char *obj_symTypeName(unsigned type);
// FNINFO kind name (1..9); null otherwise.
const char *obj_fnKindName(unsigned kind);

// True for the kinds whose operand is an expression (COMPLEX, RCOMPLEX,
// RELBITS COMPLEX).
inline bool obj_relocIsComplex(unsigned kind) {
  return kind == RELOC_COMPLEX || kind == RELOC_RCOMPLEX || kind == RELOC_RELBITS_COMPLEX;
}
// True for the RELBITS kinds, whose size nibble counts bits.
inline bool obj_relocIsBits(unsigned kind) { return kind >= RELOC_RELBITS_RABS; }

// ---- reading a body --------------------------------------------------------
// The index of the first NUL among the n bytes at p, n when there is none.
// Eight bytes are tested at a time while eight remain (names are short, and
// a call to the C library would cost more than the scan), and the last few
// by one more word that ends at the last byte and overlaps bytes already
// found not to be 0; fewer than eight bytes in all are tested by two
// overlapping 4-byte words.  Nothing past the n bytes is read.
inline uint64_t obj_zeroBytes64(uint64_t w) {
  // The lowest byte of w that is 0 has its top bit set here (a borrow can
  // only mark bytes above it).
  return (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
}
inline uint32_t obj_zeroBytes32(uint32_t w) { return (w - 0x01010101u) & ~w & 0x80808080u; }
inline uint64_t obj_load64le(const uint8_t *p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}
inline uint32_t obj_load32le(const uint8_t *p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}
inline size_t obj_nulAt(const uint8_t *p, size_t n) {
  if (n < 8) {
    if (n < 4) {
      size_t i = 0;
      while (i < n && p[i]) i++;
      return i;
    }
    if (uint32_t z = obj_zeroBytes32(obj_load32le(p))) return static_cast<size_t>(__builtin_ctz(z)) / 8;
    if (uint32_t z = obj_zeroBytes32(obj_load32le(p + n - 4)))
      return n - 4 + static_cast<size_t>(__builtin_ctz(z)) / 8;
    return n;
  }
  size_t i = 0;
  for (; n - i >= 8; i += 8) {
    uint64_t z = obj_zeroBytes64(obj_load64le(p + i));
    if (z) return i + static_cast<size_t>(__builtin_ctzll(z)) / 8;
  }
  if (i < n) {
    uint64_t z = obj_zeroBytes64(obj_load64le(p + n - 8));
    if (z) return n - 8 + static_cast<size_t>(__builtin_ctzll(z)) / 8;
  }
  return n;
}

class ObjCursor;
struct ObjSymEntry;
struct ObjRelocEntry;
// Takes the next RELOC entry when it is of a plain kind and lies whole in
// the body; false (nothing read) otherwise.
inline bool obj_plainReloc(ObjCursor &c, ObjRelocEntry &e);
// Reads the next SYM (or, with xsym, XSYM) entry; false at the end of the
// body or when the entry is cut short (then c.ok() is false).
inline bool obj_nextSym(ObjCursor &c, ObjSymEntry &e, bool xsym = false);

// A bounded cursor over one record body.  Reading past the end yields zeros
// (or an empty string) and clears ok(); it never touches memory beyond the
// body.
class ObjCursor {
 public:
  ObjCursor(const uint8_t *data, size_t size, const ByteOrder &order = ByteOrder{})
      : data_(data), size_(size), order_(order), little_(order.isLittle()) {}
  ObjCursor(std::span<const uint8_t> body, const ByteOrder &order = ByteOrder{})
      : ObjCursor(body.data(), body.size(), order) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ >= size_; }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  const ByteOrder &order() const { return order_; }
  void seek(size_t pos);

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  // The NUL-terminated string at the cursor (the NUL is consumed).  A string
  // that runs to the end of the body without a NUL is returned as it is and
  // clears ok().
  std::string_view str();
  // The next n bytes; fewer (and !ok()) when the body ends first.
  std::span<const uint8_t> bytes(size_t n);
  std::span<const uint8_t> rest() { return bytes(remaining()); }
  void skip(size_t n) { bytes(n); }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
  ByteOrder order_;
  bool little_;  // the order is the plain little-endian one: fields are whole loads
  bool ok_ = true;

  friend bool obj_nextSym(ObjCursor &c, ObjSymEntry &e, bool xsym);
  friend bool obj_plainReloc(ObjCursor &c, ObjRelocEntry &e);
  uint16_t get16(const uint8_t *f) const {
    return little_ ? static_cast<uint16_t>(f[0] | (f[1] << 8)) : order_.get16(f);
  }
  uint32_t get32(const uint8_t *f) const { return little_ ? obj_load32le(f) : order_.get32(f); }

  void fail() {
    pos_ = size_;
    ok_ = false;
  }
};

// The fields every record reader takes, inline: a link reads them for every
// entry of every record in each of its passes.
inline uint8_t ObjCursor::u8() {
  if (remaining() < 1) {
    fail();
    return 0;
  }
  return data_[pos_++];
}

inline uint16_t ObjCursor::u16() {
  if (remaining() < 2) {
    fail();
    return 0;
  }
  uint16_t v = get16(data_ + pos_);
  pos_ += 2;
  return v;
}

inline uint32_t ObjCursor::u32() {
  if (remaining() < 4) {
    fail();
    return 0;
  }
  uint32_t v = get32(data_ + pos_);
  pos_ += 4;
  return v;
}

inline std::string_view ObjCursor::str() {
  size_t n = remaining();
  const uint8_t *start = data_ + pos_;
  size_t len = obj_nulAt(start, n);
  if (len == n) {
    fail();
    return {reinterpret_cast<const char *>(start), n};
  }
  pos_ += len + 1;
  return {reinterpret_cast<const char *>(start), len};
}

// ---- writing a body --------------------------------------------------------
// Builds one record body of at most OBJ_MAX_BODY bytes.  An append that would
// pass the limit is refused as a whole: fits() tells beforehand, and
// overflowed() afterwards.
class ObjBody {
 public:
  explicit ObjBody(const ByteOrder &order = ByteOrder{}) : order_(order) {}

  bool fits(size_t n) const { return size_ + n <= OBJ_MAX_BODY; }
  bool overflowed() const { return overflow_; }
  size_t size() const { return size_; }
  size_t room() const { return OBJ_MAX_BODY - size_; }
  const uint8_t *data() const { return buf_; }
  std::span<const uint8_t> span() const { return {buf_, size_}; }
  void clear() {
    size_ = 0;
    overflow_ = false;
  }

  bool u8(uint8_t v);
  bool u16(uint16_t v);
  bool u32(uint32_t v);
  bool str(std::string_view s);  // with its NUL; a NUL inside s is refused
  bool bytes(std::span<const uint8_t> b);
  bool bytes(const uint8_t *p, size_t n) { return bytes(std::span<const uint8_t>(p, n)); }

 private:
  bool reserve(size_t n) {
    if (!fits(n)) {
      overflow_ = true;
      return false;
    }
    return true;
  }
  uint8_t buf_[OBJ_MAX_BODY];
  size_t size_ = 0;
  ByteOrder order_;
  bool overflow_ = false;
};

// Inline, as the cursor's readers: the linker writes every symbol of its
// output through them.
inline bool ObjBody::u8(uint8_t v) {
  if (!reserve(1)) return false;
  buf_[size_++] = v;
  return true;
}

inline bool ObjBody::u16(uint16_t v) {
  if (!reserve(2)) return false;
  order_.put16(buf_ + size_, v);
  size_ += 2;
  return true;
}

inline bool ObjBody::u32(uint32_t v) {
  if (!reserve(4)) return false;
  order_.put32(buf_ + size_, v);
  size_ += 4;
  return true;
}

inline bool ObjBody::str(std::string_view s) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(s.data());
  if (obj_nulAt(p, s.size()) != s.size()) {
    overflow_ = true;
    return false;
  }
  if (!reserve(s.size() + 1)) return false;
  if (!s.empty()) std::memcpy(buf_ + size_, p, s.size());
  size_ += s.size();
  buf_[size_++] = 0;
  return true;
}

inline bool ObjBody::bytes(std::span<const uint8_t> b) {
  if (!reserve(b.size())) return false;
  if (!b.empty()) std::memcpy(buf_ + size_, b.data(), b.size());
  size_ += b.size();
  return true;
}

// ---- records ------------------------------------------------------------
struct ObjRecord {
  uint8_t type = 0;
  uint16_t length = 0;                  // body length from the header
  std::span<const uint8_t> body;        // the body bytes (valid until the next read)
  size_t fileOffset = 0;                // offset of the header in the file
};

enum class ObjRead {
  Record,       // a record was read
  Eof,          // end of input exactly at a record boundary
  ShortHeader,  // end of input inside a header (1 or 2 bytes)
  BadType,      // type 0 or above 23: rec.type and rec.length are set
  TooLong,      // body longer than the reader's limit: rec.type, rec.length set
  ShortBody,    // end of input inside the body: rec.type, rec.length set,
                // rec.body holds the bytes that were there
};

// Checks a header against the framing rules; maxBody is the longest body the
// caller accepts (the linker and librarian accept OBJ_MAX_BODY, the dumper
// 512).  Types are checked before lengths.
ObjRead obj_checkHeader(uint8_t type, uint16_t length, unsigned maxBody);

// Reads records from a memory image.
class ObjReader {
 public:
  ObjReader(const uint8_t *data, size_t size, unsigned maxBody = OBJ_MAX_BODY)
      : data_(data), size_(size), maxBody_(maxBody) {}
  explicit ObjReader(std::span<const uint8_t> image, unsigned maxBody = OBJ_MAX_BODY)
      : ObjReader(image.data(), image.size(), maxBody) {}
  ObjRead next(ObjRecord &rec);
  size_t offset() const { return pos_; }  // bytes consumed so far

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
  unsigned maxBody_;
  ObjRead nextChecked(ObjRecord &rec);
};

// A whole record of a readable type is taken inline; anything else (the
// end of the image, a damaged header, a body cut short) by nextChecked.
inline ObjRead ObjReader::next(ObjRecord &rec) {
  size_t left = size_ - pos_;
  if (left >= OBJ_HEADER_SIZE) {
    const uint8_t *h = data_ + pos_;
    uint16_t length = le16_get(h);
    uint8_t type = h[2];
    if (type != 0 && type <= OBJ_LAST_READABLE_TYPE && length <= maxBody_ &&
        left - OBJ_HEADER_SIZE >= length) {
      rec.type = type;
      rec.length = length;
      rec.body = {h + OBJ_HEADER_SIZE, length};
      rec.fileOffset = pos_;
      pos_ += OBJ_HEADER_SIZE + length;
      return ObjRead::Record;
    }
  }
  return nextChecked(rec);
}

// Reads records from a stream (standard input, a pipe).  The body is kept in
// an internal buffer with one spare byte, always NUL, after it.
class ObjStreamReader {
 public:
  explicit ObjStreamReader(FILE *f, unsigned maxBody = OBJ_MAX_BODY) : f_(f), maxBody_(maxBody) {}
  ObjRead next(ObjRecord &rec);

 private:
  FILE *f_;
  unsigned maxBody_;
  size_t pos_ = 0;
  std::vector<uint8_t> buf_;
};

// Appends one record (header and body) to an image.  Refuses (returns false,
// appends nothing) a type outside 1..23 or a body over OBJ_MAX_BODY bytes.
bool obj_appendRecord(std::vector<uint8_t> &image, uint8_t type, std::span<const uint8_t> body);
inline bool obj_appendBody(std::vector<uint8_t> &image, uint8_t type, const ObjBody &body) {
  return !body.overflowed() && obj_appendRecord(image, type, body.span());
}

// Writes records to a stream, one header and body at a time.  The first
// failure (a refused record or a write error) sticks: ok() turns false and
// later records are not written, so the caller reports once at the end
// (the assemblers' message 804, the linker's 413).
class ObjFileWriter {
 public:
  explicit ObjFileWriter(FILE *f) : f_(f) {}
  bool record(uint8_t type, std::span<const uint8_t> body);
  bool record(uint8_t type, const ObjBody &body) {
    return body.overflowed() ? fail() : record(type, body.span());
  }
  // Writes the END record (its 16-bit body is always 0).
  bool end();
  bool ok() const { return ok_; }
  uint64_t bytesWritten() const { return written_; }

 private:
  bool fail() { return ok_ = false; }
  FILE *f_;
  bool ok_ = true;
  uint64_t written_ = 0;
};

// ---- typed records ----------------------------------------------------------
struct ObjIdent {
  ByteOrder order;
  uint8_t rawOrder[6] = {0, 1, 2, 3, 0, 1};  // the six order bytes as stored
  std::string machine;
  bool hasVersion = false;
  uint8_t major = 0, minor = 0;  // 0.0 without version bytes
};
// Decodes an IDENT body; false when it is shorter than its fixed part or the
// machine name has no NUL.
bool obj_parseIdent(std::span<const uint8_t> body, ObjIdent &id);
// Builds an IDENT body (orders from `order`, version bytes when given).
bool obj_buildIdent(ObjBody &body, const ByteOrder &order, std::string_view machine,
                    bool withVersion, uint8_t major, uint8_t minor);

struct ObjText {
  uint32_t offset = 0;
  std::string_view psect;
  std::span<const uint8_t> data;
};
bool obj_parseText(ObjCursor &c, ObjText &t);
// Builds a TEXT body; false (the body as it was) when it does not fit.
bool obj_putText(ObjBody &b, const ObjText &t);

struct ObjSymEntry {
  uint32_t value = 0;
  uint16_t flags = 0;
  uint16_t selector = 0;  // XSYM only
  std::string_view psect;
  std::string_view name;
};
// The entry reader of every program that reads symbols, inline: an entry
// that lies whole in the body is taken with one bounds test for its fixed
// fields and one scan for each name; one cut short is left to
// obj_nextSymSlow, which reads it field by field from where it starts and
// stops where the body does.
bool obj_nextSymSlow(ObjCursor &c, ObjSymEntry &e, bool xsym);
inline bool obj_nextSym(ObjCursor &c, ObjSymEntry &e, bool xsym) {
  if (c.pos_ >= c.size_) return false;
  const size_t fixed = xsym ? 8 : 6;
  size_t n = c.size_ - c.pos_;
  if (n <= fixed + 1) return obj_nextSymSlow(c, e, xsym);
  const uint8_t *p = c.data_ + c.pos_;
  const uint8_t *q = p + fixed;
  size_t left = n - fixed;
  size_t plen = obj_nulAt(q, left);
  if (left - plen < 2) return obj_nextSymSlow(c, e, xsym);  // no room for the name's NUL
  const uint8_t *r = q + plen + 1;
  left -= plen + 1;
  size_t nlen = obj_nulAt(r, left);
  if (nlen == left) return obj_nextSymSlow(c, e, xsym);
  e.value = c.get32(p);
  e.flags = c.get16(p + 4);
  e.selector = xsym ? c.get16(p + 6) : 0;
  e.psect = {reinterpret_cast<const char *>(q), plen};
  e.name = {reinterpret_cast<const char *>(r), nlen};
  c.pos_ += static_cast<size_t>(r - p) + nlen + 1;
  return true;
}
bool obj_putSym(ObjBody &b, const ObjSymEntry &e, bool xsym = false);

struct ObjRelocEntry {
  uint16_t offset = 0;
  uint8_t kind = 0;  // high nibble of the kind-and-size byte
  uint8_t size = 0;  // low nibble
  std::string_view name;            // plain kinds
  std::span<const uint8_t> expr;    // complex kinds: the expression code, end byte included
};
inline bool obj_plainReloc(ObjCursor &c, ObjRelocEntry &e) {
  if (c.pos_ >= c.size_ || c.size_ - c.pos_ < 4) return false;
  const uint8_t *p = c.data_ + c.pos_;
  uint8_t ks = p[2];
  uint8_t kind = ks >> 4;
  if (obj_relocIsComplex(kind)) return false;
  size_t left = c.size_ - c.pos_ - 3;
  size_t len = obj_nulAt(p + 3, left);
  if (len == left) return false;
  e.offset = c.get16(p);
  e.kind = kind;
  e.size = ks & 15;
  e.name = {reinterpret_cast<const char *>(p + 3), len};
  e.expr = {};
  c.pos_ += 3 + len + 1;
  return true;
}
// Reads the next RELOC entry, saying how it went: with allowUnknown, unknown
// bytes of an expression are taken as items of their own (the linker
// reports them when it evaluates); BadExpression covers an expression cut
// short too.  An entry of a plain kind lying whole in the body is taken
// inline; obj_readRelocChecked reads any other.
enum class ObjRelocRead { Entry, End, Truncated, BadExpression };
ObjRelocRead obj_readRelocChecked(ObjCursor &c, ObjRelocEntry &e, bool allowUnknown);
inline ObjRelocRead obj_readReloc(ObjCursor &c, ObjRelocEntry &e, bool allowUnknown) {
  return obj_plainReloc(c, e) ? ObjRelocRead::Entry : obj_readRelocChecked(c, e, allowUnknown);
}
// The same, true for an entry: false at the end of the body or when the
// entry is cut short or its expression is malformed (then c.ok() is false).
inline bool obj_nextReloc(ObjCursor &c, ObjRelocEntry &e) {
  return obj_readReloc(c, e, false) == ObjRelocRead::Entry;
}
// Appends an entry; for complex kinds `e.expr` must hold a whole expression.
bool obj_putReloc(ObjBody &b, const ObjRelocEntry &e);

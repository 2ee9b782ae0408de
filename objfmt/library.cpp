// Library directory reading and writing, module kinds, the scrambling of
// intermediate-code bodies and the rules that decide which symbols a module
// lists in its directory entry.
#include "objfmt/library.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "objfmt/byteorder.h"
#include "objfmt/objfile.h"

// ---- directory ------------------------------------------------------------
LibRead lib_readDirectory(std::span<const uint8_t> file, LibraryImage &image) {
  image = LibraryImage{};
  if (file.size() < LIB_HEADER_SIZE) return LibRead::ShortHeader;
  image.headerDirSize = le16_get(file.data());
  unsigned count = le16_get(file.data() + 2);
  image.entries.reserve(count);
  size_t pos = LIB_HEADER_SIZE;
  const size_t n = file.size();
  for (unsigned i = 0; i < count; i++) {
    LibraryDirectoryEntry e;
    e.entryOffset = pos;
    if (n - pos < LIB_ENTRY_HEAD) return LibRead::ShortDirectory;
    const uint8_t *h = file.data() + pos;
    e.symAreaSize = le16_get(h);
    unsigned symCount = le16_get(h + 2);
    e.length = le32_get(h + 4);
    e.stamp = le32_get(h + 8);
    pos += LIB_ENTRY_HEAD;
    const void *nul = std::memchr(file.data() + pos, 0, n - pos);
    if (!nul) return LibRead::ShortDirectory;
    size_t len = static_cast<const uint8_t *>(nul) - (file.data() + pos);
    e.name.assign(reinterpret_cast<const char *>(file.data() + pos), len);
    pos += len + 1;
    if (n - pos < e.symAreaSize) return LibRead::ShortDirectory;
    // The symbols are read within the symbol area only; an area that ends
    // before its count of symbols is a damaged directory.
    size_t area = pos, areaEnd = pos + e.symAreaSize;
    e.symbols.reserve(symCount);
    for (unsigned s = 0; s < symCount; s++) {
      if (area >= areaEnd) return LibRead::ShortDirectory;
      LibSymbol sym;
      sym.type = file[area++];
      const void *z = std::memchr(file.data() + area, 0, areaEnd - area);
      if (!z) return LibRead::ShortDirectory;
      size_t sl = static_cast<const uint8_t *>(z) - (file.data() + area);
      sym.name.assign(reinterpret_cast<const char *>(file.data() + area), sl);
      area += sl + 1;
      e.symbols.push_back(std::move(sym));
    }
    pos = areaEnd;
    e.entrySize = pos - e.entryOffset;
    image.entries.push_back(std::move(e));
  }
  image.dirSize = static_cast<uint32_t>(pos - LIB_HEADER_SIZE);
  uint64_t body = pos;
  for (LibraryDirectoryEntry &e : image.entries) {
    e.bodyOffset = body;
    body += e.length;
  }
  image.bodiesEnd = body;
  return LibRead::Ok;
}

char lib_symbolLetter(uint8_t type) { return type <= 6 ? "D?C???U"[type] : '?'; }

uint32_t lib_symbolAreaSize(const std::vector<LibSymbol> &symbols) {
  uint32_t n = 0;
  for (const LibSymbol &s : symbols) n += 1 + static_cast<uint32_t>(s.name.size()) + 1;
  return n;
}

uint32_t lib_entrySize(std::string_view name, const std::vector<LibSymbol> &symbols) {
  return LIB_ENTRY_HEAD + static_cast<uint32_t>(name.size()) + 1 + lib_symbolAreaSize(symbols);
}

bool lib_entryFits(std::string_view name, const std::vector<LibSymbol> &symbols) {
  if (name.size() > LIB_MAX_MODULE_NAME || symbols.size() > LIB_MAXSYM) return false;
  for (const LibSymbol &s : symbols)
    if (s.name.size() > LIB_MAX_SYMBOL_NAME) return false;
  return lib_symbolAreaSize(symbols) <= LIB_MAX_FIELD;
}

void lib_appendEntry(std::vector<uint8_t> &out, std::string_view name, uint32_t length,
                     uint32_t stamp, const std::vector<LibSymbol> &symbols) {
  uint8_t h[LIB_ENTRY_HEAD];
  le16_put(h, static_cast<uint16_t>(lib_symbolAreaSize(symbols)));
  le16_put(h + 2, static_cast<uint16_t>(symbols.size()));
  le32_put(h + 4, length);
  le32_put(h + 8, stamp);
  out.insert(out.end(), h, h + LIB_ENTRY_HEAD);
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  for (const LibSymbol &s : symbols) {
    out.push_back(s.type);
    out.insert(out.end(), s.name.begin(), s.name.end());
    out.push_back(0);
  }
}

void lib_putHeader(uint8_t out[LIB_HEADER_SIZE], uint16_t dirSize, uint16_t count) {
  le16_put(out, dirSize);
  le16_put(out + 2, count);
}

// ---- module kinds ------------------------------------------------------------
bool lib_endsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  s.remove_prefix(s.size() - suffix.size());
  for (size_t i = 0; i < s.size(); i++)
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

bool lib_readsAsObject(std::span<const uint8_t> bytes) {
  ObjReader r(bytes);
  ObjRecord rec;
  while (r.next(rec) == ObjRead::Record)
    if (rec.type == REC_END) return true;
  return false;
}

// ---- scrambling ---------------------------------------------------------------
void LibScrambler::apply(uint8_t *data, size_t n) {
  if (n == 0) return;
  size_t i = 0;
  if (!pastNewline_) {
    const void *nl = std::memchr(data, '\n', n);
    if (!nl) return;
    i = static_cast<const uint8_t *>(nl) - data + 1;
    pastNewline_ = true;
  }
  // The byte XORed into the k-th byte depends on k mod 256 only; the key
  // runs on for 8 bytes past 256 so that 8 bytes at a time never wrap.
  struct Key {
    uint8_t of[256 + 8] = {};
    constexpr Key(const uint8_t (&table)[32]) {
      for (unsigned k = 0; k < 256 + 8; k++) of[k] = static_cast<uint8_t>((k & 0xFF) ^ table[k & 31]);
    }
  };
  static constexpr Key kKey{lib_scrambleTable};
  uint32_t count = count_;
  for (; n - i >= 8; i += 8, count += 8) {
    uint64_t a, b;
    std::memcpy(&a, data + i, 8);
    std::memcpy(&b, kKey.of + ((count + 1) & 0xFF), 8);
    a ^= b;
    std::memcpy(data + i, &a, 8);
  }
  for (; i < n; i++) data[i] ^= kKey.of[++count & 0xFF];
  count_ = count;
}

// ---- symbols of an object module ------------------------------------------------
namespace {
bool addSymbol(LibModuleScan &scan, std::string_view name, uint8_t type) {
  if (scan.symbols.size() >= LIB_MAXSYM) return false;
  scan.symbols.push_back(LibSymbol{std::string(name), type});
  return true;
}

// The NUL-terminated name at p within [p, end); false when it has no NUL.
bool takeName(const uint8_t *&p, const uint8_t *end, std::string_view &name) {
  const void *z = std::memchr(p, 0, end - p);
  if (!z) return false;
  name = std::string_view(reinterpret_cast<const char *>(p), static_cast<const uint8_t *>(z) - p);
  p = static_cast<const uint8_t *>(z) + 1;
  return true;
}
}  // namespace

LibScan lib_scanObject(std::span<const uint8_t> bytes, LibIdentState &ident, LibModuleScan &scan) {
  scan = LibModuleScan{};
  size_t pos = 0;
  const size_t n = bytes.size();
  for (;;) {
    if (n - pos < OBJ_HEADER_SIZE) return LibScan::NoEnd;
    unsigned len = le16_get(bytes.data() + pos);
    unsigned type = bytes[pos + 2];
    if (type == 0 || type > OBJ_LAST_READABLE_TYPE) {
      scan.badType = type;
      return LibScan::UnknownType;
    }
    if (len > OBJ_MAX_BODY) {
      scan.badLength = len;
      return LibScan::TooLong;
    }
    pos += OBJ_HEADER_SIZE;
    bool whole = n - pos >= len;
    const uint8_t *body = bytes.data() + pos;
    const uint8_t *end = body + (whole ? len : n - pos);
    switch (type) {
      case REC_SYM: {
        if (!whole) return LibScan::IncompleteSym;
        unsigned low = ident.bytes[4] & 1;  // where the low flag byte sits
        for (const uint8_t *p = body; p < end;) {
          if (end - p < 6) return LibScan::IncompleteSym;
          uint8_t flags = p[4 + low];
          p += 6;
          std::string_view psect, name;
          if (!takeName(p, end, psect) || !takeName(p, end, name)) return LibScan::IncompleteSym;
          unsigned t = flags & SYM_TYPE_MASK;
          if ((flags & SYM_GLOBAL) && (t == 0 || t == 2 || t == 6)) {
            if (!addSymbol(scan, name, static_cast<uint8_t>(t))) return LibScan::TooManySymbols;
            if (t != 6) scan.defines = true;
          }
        }
        break;
      }
      case REC_DABS: {
        if (!whole) return LibScan::IncompleteDabs;
        for (const uint8_t *p = body; p < end;) {
          if (end - p < 9) return LibScan::IncompleteDabs;
          p += 9;
          std::string_view name;
          if (!takeName(p, end, name)) return LibScan::IncompleteDabs;
          if (!name.empty()) {
            if (!addSymbol(scan, name, LIBSYM_DEFINED)) return LibScan::TooManySymbols;
            scan.defines = true;
          }
        }
        break;
      }
      case REC_IDENT: {
        if (!whole || len < 6) return LibScan::IncompleteIdent;
        if (!ident.seen) {
          std::memcpy(ident.bytes, body, 6);
          ident.seen = true;
        } else if (std::memcmp(ident.bytes, body, 6) != 0) {
          return LibScan::IdentMismatch;
        }
        break;
      }
      default:
        if (!whole) return LibScan::IncompleteRecord;
        break;
    }
    pos += len;
    scan.length = static_cast<uint32_t>(pos);
    if (type == REC_END) return LibScan::Ok;
  }
}

// ---- symbols of an intermediate-code module ---------------------------------------
namespace {
// Splits one line into words at blanks, tabs and newlines.
void splitWords(std::string_view line, std::vector<std::string_view> &words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) i++;
    size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\n') i++;
    if (i > s) words.push_back(line.substr(s, i - s));
  }
}
}  // namespace

LibScan lib_scanSyntan(std::span<const uint8_t> bytes, LibModuleScan &scan) {
  scan = LibModuleScan{};
  scan.length = static_cast<uint32_t>(bytes.size());
  std::string pending;
  std::vector<std::string_view> w;
  std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  size_t pos = 0;
  while (pos < text.size()) {
    // A line ends after its newline; a longer one is taken in pieces.
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    if (end - pos > LIB_SYNTAN_LINE) end = pos + LIB_SYNTAN_LINE;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    splitWords(line, w);
    if (w.size() >= 2 && w[0] == "[v") {
      if (w.size() < 6) continue;
      size_t i = 5;
      std::string_view init = w[i++];
      if (init == "->") {
        if (i >= w.size()) continue;
        init = w[i++];
        i++;  // the constant's type
      }
      if (i >= w.size()) continue;
      std::string_view storage = w[i];
      std::string_view name = w[1];
      bool defined = init.empty() || init[0] != '0' || name[0] == '$';
      if (storage[0] != 'e') continue;
      if (defined) {
        if (!addSymbol(scan, name, LIBSYM_DEFINED)) return LibScan::TooManySymbols;
        scan.defines = true;
        pending.clear();
      } else {
        pending.assign(name);
      }
    } else if (w.size() >= 2 && w[0] == "[i" && !pending.empty() && w[1] == pending) {
      if (!addSymbol(scan, pending, LIBSYM_DEFINED)) return LibScan::TooManySymbols;
      scan.defines = true;
      pending.clear();
    }
  }
  return LibScan::Ok;
}

std::string lib_scanFailureText(LibScan s, const LibModuleScan &scan) {
  char buf[64];
  switch (s) {
    case LibScan::NoEnd: return "no end record found";
    case LibScan::UnknownType:
      std::snprintf(buf, sizeof buf, "unknown record type: %u", scan.badType);
      return buf;
    case LibScan::TooLong:
      std::snprintf(buf, sizeof buf, "record too long: %d+%u", 3, scan.badLength);
      return buf;
    case LibScan::IncompleteSym: return "incomplete symbol record";
    case LibScan::IncompleteDabs: return "incomplete dabs record";
    case LibScan::IncompleteIdent: return "incomplete ident record";
    case LibScan::IncompleteRecord: return "incomplete record";
    case LibScan::IdentMismatch: return "ident records do not match";
    default: return "";
  }
}

// Intermediate-code streams and the tokenizer.  A stream holds its whole
// input in memory: a file read at once (carriage returns dropped), a library
// module descrambled by the librarian's scrambler, or a text.  Words are
// white-space separated, at most 510 characters; line markers set the
// current source file and line and are never returned.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codegen/core.h"
#include "common/alert.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/stringcache.h"

namespace {

constexpr size_t kMaxWord = 510;

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The runtime-library sources that count as library code.
bool isLibrarySource(const char *name) {
  static constexpr const char *kSources[] = {
      "common/doprnt.c", "vyk/__eeprom.c", "vyk/__eeread.c", "vyk/__eewrite.c",
      "vyk/profile/__flp_vyk14e_send_entry.as", "vyk/profile/__flp_vyk14e_send_exit.as",
      "vyk/vemora/__dc16.c", "vyk/vemora/__spi16.c", "vyk/compiler_support.c"};
  const size_t n = std::strlen(name);
  for (const char *s : kSources) {
    // The path is the sources directory joined with s: a name that does not
    // end in "/s" cannot be it, and the path is not made.
    const size_t k = std::strlen(s);
    if (n <= k || name[n - k - 1] != '/' || std::strcmp(name + n - k, s) != 0) continue;
    const char *path = reg_mkpath(REG_SOURCES, s);
    if (path && std::strcmp(path, name) == 0) return true;
  }
  return false;
}

std::string resolveMarkerName(const std::string &name, bool twoQuotes) {
  if (name.empty()) return name;
  if (twoQuotes) {
    const char *family = kvinstdir(KVINSTDIR_FAMILY);
    if (family && name[0] != '/') {
      std::string joined = std::string(family) + "/" + name;
      if (exists(joined)) return joined;
    }
    return name;
  }
  return name;
}

template <class Bytes> bool readFile(const char *path, Bytes &out) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  osdep_readAll(fd, out);  // a read error ends the bytes where it happened
  ::close(fd);
  return true;
}

}  // namespace

bool readWholeFile(const char *path, std::vector<uint8_t> &out) { return readFile(path, out); }

bool icode_openFile(IcodeStream &st, const char *path) {
  std::string text;
  if (!readFile(path, text)) return false;
  st = IcodeStream{};
  st.name = cache_string(path);
  // The carriage returns dropped in one pass (a file seldom holds any).
  if (text.find('\r') != std::string::npos) text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  st.text = std::move(text);
  st.isFile = true;
  return true;
}

void icode_openText(IcodeStream &st, const char *name, std::string text, bool isFile) {
  st = IcodeStream{};
  st.name = cache_string(name);
  st.text = std::move(text);
  // Text made from a memory buffer ends at its first NUL.
  size_t nul = st.text.find('\0');
  if (nul != std::string::npos && !isFile) st.text.resize(nul);
  st.isFile = isFile;
}

const char *escapeName(const char *word) {
  if (!word) return nullptr;
  // One pass finds the length and whether any byte needs escaping.
  unsigned char any = 0;
  const char *end = word;
  for (; *end; ++end) any |= static_cast<unsigned char>(*end);
  if (any < 0x80) return cache_view(word, static_cast<size_t>(end - word));
  std::string out;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(word); *p;) {
    if (*p < 0x80) {
      out += static_cast<char>(*p++);
      continue;
    }
    char buf[16];
    if (p[1] >= 0x80) {
      std::snprintf(buf, sizeof buf, "_0u%02X%02X", p[0], p[1]);
      p += 2;
    } else {
      std::snprintf(buf, sizeof buf, "_0u%02X", p[0]);
      ++p;
    }
    out += buf;
  }
  return cache_string(out.c_str());
}

void setSrcFile(CodeGen &cg, const char *name) {
  const char *interned = cache_string(name);
  if (cg.rd.srcFile != interned) {
    // Source lines read outside a function body do not go with a statement
    // of another file.
    if (!cg.rd.bodyOpen) cg.emit.pendingNote = nullptr;
    cg.rd.srcFile = interned;
    if (interned && *interned && isLibrarySource(interned)) cg.rd.libraryCode = true;
    // The per-file pragma settings end with their file.
    cg.data.dumpQuals = false;
    cg.data.libnum = -1;
    cg.data.mintzlSubsets = 0;
  }
  msg_setPosition(cg.rd.srcFile, &cg.rd.srcLine, nullptr, nullptr);
}

void icodeError(CodeGen &) { msg(714); }

void pushBackToken(IcodeStream &st, const char *word) {
  st.pushedBack = word ? word : "";
  st.hasPushedBack = word != nullptr;
}

namespace {

// Byte classes of the tokenizer: white space (as isSpace) and the bytes
// that end a word (white space and NUL).
enum : uint8_t { kSpace = 1, kWordEnd = 2 };
struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) of[c] = kSpace | kWordEnd;
    of[0] = kWordEnd;
  }
};
constexpr ByteClasses kClasses;

// Puts back the byte the last word's terminator replaced.
inline void restoreCut(IcodeStream &st) {
  if (st.cutAt != std::string::npos) {
    st.text[st.cutAt] = st.cut;
    st.cutAt = std::string::npos;
  }
}

// A line marker whose word starts at `start` (st.pos is past the word):
// one or two double quotes, a line number, optionally a file name that may
// hold blanks.  Kept out of the tokenizer's own path, which markers rarely
// take.
__attribute__((noinline)) void readLineMarker(CodeGen &cg, IcodeStream &st, size_t start) {
  const std::string &t = st.text;
  const size_t size = t.size();
  const char *d = t.data();
  const bool twoQuotes = st.pos - start > 1 && d[start + 1] == '"';
  uint32_t line = 0;
  for (size_t p = start + (twoQuotes ? 2 : 1);
       p < st.pos && std::isdigit(static_cast<unsigned char>(d[p])) && line < 100000000; ++p)
    line = line * 10 + static_cast<uint32_t>(d[p] - '0');
  cg.rd.srcLine = line;
  if (st.pos >= size || d[st.pos] == '\n') return;
  while (st.pos < size && d[st.pos] == ' ') ++st.pos;
  if (st.pos >= size || isSpace(static_cast<unsigned char>(d[st.pos]))) return;
  size_t nameStart = st.pos;
  while (st.pos < size && d[st.pos] != '\0' &&
         (d[st.pos] == ' ' || !isSpace(static_cast<unsigned char>(d[st.pos]))) && st.pos - nameStart < 4096)
    ++st.pos;
  std::string name = t.substr(nameStart, st.pos - nameStart);
  setSrcFile(cg, resolveMarkerName(name, twoQuotes).c_str());
}

}  // namespace

const char *getToken(CodeGen &cg, IcodeStream &st) {
  restoreCut(st);
  if (st.hasPushedBack) {
    st.hasPushedBack = false;
    // The word stays readable until the next read of the stream.
    std::swap(st.pushedBack, st.word);
    return st.word.c_str();
  }
  std::string &t = st.text;
  const size_t size = t.size();
  const char *d = t.data();
  // Each pass takes at least one byte of the input, so the loop ends.
  for (;;) {
    size_t pos = st.pos;
    while (pos < size && (kClasses.of[static_cast<unsigned char>(d[pos])] & kSpace)) ++pos;
    if (pos >= size || d[pos] == '\0') {
      st.pos = pos;
      st.atEnd = true;
      return nullptr;
    }
    const size_t start = pos;
    const size_t limit = size - start > kMaxWord ? start + kMaxWord : size;
    while (pos < limit && !(kClasses.of[static_cast<unsigned char>(d[pos])] & kWordEnd)) ++pos;
    st.pos = pos;
    if (d[start] != '"') {
      // The word is cut where it stands; at the end of the text the
      // string's own terminator ends it.
      if (pos < size) {
        st.cutAt = pos;
        st.cut = d[pos];
        t[pos] = '\0';
      }
      return t.data() + start;
    }

    readLineMarker(cg, st, start);
  }
}

std::string streamGetLine(IcodeStream &st) {
  restoreCut(st);
  std::string line;
  while (st.pos < st.text.size() && st.text[st.pos] != '\n' && st.text[st.pos] != '\0') line += st.text[st.pos++];
  if (st.pos < st.text.size() && st.text[st.pos] == '\n') ++st.pos;
  return line;
}

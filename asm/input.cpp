// Source input.  Each entry of the input stack keeps the line it is reading,
// so a text pushed in the middle of a line (a macro argument, an expansion)
// is read before the rest of that line.  A file line is read whole, of any
// length, by the whole-line reader.
#include "asm/input.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asm/macro.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

void notePosition(AsmContext &ctx) {
  msg_setPosition(ctx.fileName, &ctx.physLine, nullptr, nullptr);
}

// Starts the next line of an entry, where it stands in the entry's text;
// false when it has no more.
[[gnu::always_inline]] inline bool readSourceLine(AsmContext &ctx, InputEntry &e) {
  if (e.pos >= e.text.size()) {
    e.linePos = e.pos;
    return false;
  }
  const char *start = e.text.data() + e.pos;
  const void *nl = std::memchr(start, '\n', e.text.size() - e.pos);
  size_t n = nl ? static_cast<size_t>(static_cast<const char *>(nl) - start) + 1 : e.text.size() - e.pos;
  e.linePos = e.pos;
  e.pos += n;
  if (e.kind == IE_FILE) ++ctx.inputSequence;
  return true;
}

// A file's text as its lines are read: each line ends with one "\n" (a
// carriage return before it is dropped, a last line without one gets one).
void normaliseLineEnds(InputEntry &e) {
  std::string &t = e.text;
  if (!t.empty() && t.back() != '\n') {
    t.push_back('\n');
    e.newlineAdded = true;
  }
  const char *cr = static_cast<const char *>(std::memchr(t.data(), '\r', t.size()));
  if (!cr) return;
  size_t out = static_cast<size_t>(cr - t.data());
  for (size_t i = out; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    t[out++] = t[i];
  }
  t.resize(out);
}

// The whole text of an open file (up to a read error), read straight from
// its descriptor: a source is read once, whole, so a buffered stream would
// only copy it twice.
void readWholeFile(int fd, std::string &text) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
}

// A descriptor of the path opened for reading when it is a regular file,
// else -1 (nothing else is opened: a pipe's open could wait).
int openRegular(const std::string &path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// The path itself; then the file name wholly in lower case, wholly in
// upper case, and with only its extension in lower case.
int openWithFallbacks(const std::string &path) {
  // The path as given is the usual case: the other spellings are made only
  // when it is not there.
  int fd = openRegular(path);
  if (fd >= 0) return fd;
  std::string dir, file = path;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    dir = path.substr(0, slash + 1);
    file = path.substr(slash + 1);
  }
  std::string lower = file, upper = file, ext = file;
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t dot = ext.rfind('.');
  if (dot != std::string::npos)
    for (size_t i = dot; i < ext.size(); ++i) ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
  for (const std::string &cand : {dir + lower, dir + upper, dir + ext}) {
    fd = openRegular(cand);
    if (fd >= 0) return fd;
  }
  return -1;
}

// Ends the top entry; false when nothing is left at all.
bool endEntry(AsmContext &ctx) {
  InputEntry e = std::move(ctx.inputs.back());
  ctx.inputs.pop_back();
  if (e.kind != IE_FILE) {
    if (!ctx.inputs.empty()) ctx.listFlag = ctx.inputs.back().savedList;
    if (e.kind == IE_MACRO) macro_end(ctx);
    return true;
  }
  if (e.file) std::fclose(e.file);
  if (ctx.includeDepth) --ctx.includeDepth;
  if (!ctx.inputs.empty()) {
    InputEntry &below = ctx.inputs.back();
    ctx.physLine = below.savedLine;
    if (ctx.cLineMode) ctx.cLine = below.savedCLine;
    ctx.listFlag = below.savedList;
    ctx.fileName = below.name;
    notePosition(ctx);
    if (ctx.crossRef) std::fprintf(ctx.crossRef, "~%s\n", ctx.fileName);
    return true;
  }
  ctx.fileName = "";
  notePosition(ctx);
  for (;;) {
    const char *next = next_source_name(ctx);
    if (!next) return false;
    if (open_include(ctx, next, true)) return true;
  }
}

void startInput(AsmContext &ctx) {
  ctx.inputStarted = true;
  ctx.inputLive = true;
  for (;;) {
    const char *first = next_source_name(ctx);
    if (!first) {
      ctx.atEnd = true;
      ctx.inputLive = false;
      return;
    }
    if (open_include(ctx, first, true)) return;
  }
}

// Whether the text after a ';' (to the end of its line or of the text)
// begins a special comment.
bool specialAfter(std::string_view after) {
  return after.starts_with("volatile") || after.starts_with("volsfr") || after.starts_with("#");
}

// The place of the first ';' at or after `from` that begins a special
// comment, or the text's end.  None of the words holds a line end, so one
// that begins in a line ends in it.
[[gnu::noinline]] size_t nextSpecialComment(const std::string &t, size_t from) {
  const char *p = t.data() + from, *end = t.data() + t.size();
  while (const void *hit = std::memchr(p, ';', static_cast<size_t>(end - p))) {
    p = static_cast<const char *>(hit) + 1;
    if (specialAfter(std::string_view(p, static_cast<size_t>(end - p)))) return static_cast<size_t>(p - 1 - t.data());
  }
  return t.size();
}

// The special comments of a line that holds one.
[[gnu::noinline]] void noteLineSpecials(AsmContext &ctx, const InputEntry &e) {
  bool isVolatile = false, volsfr = false, cpos = false;
  const char *p = e.text.data() + e.linePos, *end = e.text.data() + e.pos;
  while (const void *hit = std::memchr(p, ';', static_cast<size_t>(end - p))) {
    p = static_cast<const char *>(hit) + 1;
    std::string_view after(p, static_cast<size_t>(end - p));
    if (after.starts_with("volatile")) isVolatile = true;
    if (after.starts_with("volsfr")) volsfr = true;
    if (after.starts_with("#")) cpos = true;
  }
  ctx.lineVolatile = isVolatile;
  ctx.lineVolsfr = volsfr;
  ctx.lineCPos = cpos;
}

// The line's special comments, found anywhere in it.  The next one of the
// text is found ahead and kept, so a line before it is passed at once
// instead of searched for semicolons.
[[gnu::always_inline]] inline void noteSpecialComments(AsmContext &ctx, InputEntry &e) {
  if (!e.specialKnown || e.specialAt < e.linePos) {
    e.specialAt = nextSpecialComment(e.text, e.linePos);
    e.specialKnown = true;
  }
  if (e.specialAt >= e.pos) {
    ctx.lineVolatile = ctx.lineVolsfr = ctx.lineCPos = false;
    return;
  }
  noteLineSpecials(ctx, e);
}

// What a new line of an entry notes: its special comments, and for a file
// its line numbers and the message for a last line without a line end.
[[gnu::always_inline]] inline void noteLineStart(AsmContext &ctx, InputEntry &e) {
  if (e.kind != IE_ARG) noteSpecialComments(ctx, e);
  if (e.kind == IE_FILE) {
    ++ctx.physLine;
    if (ctx.lineCPos) ++ctx.cLine;
    else if (ctx.cLineMode) ctx.cLine = ctx.physLine;
    if (e.newlineAdded && e.pos == e.text.size()) [[unlikely]]
      msg(337);
  }
}

// The first character of a line just started, taken when it is a plain one
// (0 for the line's end), as nextChar's loop would take it; else -2, with
// nothing taken.  The line is not empty: it holds at least its line end or
// one character.
[[gnu::always_inline]] inline int takeFirstChar(InputEntry &e) {
  unsigned char c = static_cast<unsigned char>(e.text[e.linePos]);
  if (kPlainChars.c[c]) {
    ++e.linePos;
    return c;
  }
  if (c == '\n' && e.kind != IE_ARG) {
    ++e.linePos;
    return 0;
  }
  return -2;
}

// Inlined in its one caller.
[[gnu::always_inline]] inline int nextChar(AsmContext &ctx) {
  if (!ctx.inputStarted) startInput(ctx);
  for (;;) {
    if (ctx.atEnd || ctx.inputs.empty()) {
      ctx.atEnd = true;
      ctx.inputLive = false;
      return -1;
    }
    InputEntry &e = ctx.inputs.back();
    if (e.linePos < e.pos) {
      unsigned char c = static_cast<unsigned char>(e.text[e.linePos++]);
      if (c == 0x7F && e.kind == IE_MACRO && e.linePos < e.pos) {
        unsigned char idx = static_cast<unsigned char>(e.text[e.linePos++]);
        macro_substitute(ctx, idx);
        continue;
      }
      if (c == '\n') {
        // In an argument text a newline is a blank, so that an argument
        // never ends the line it is used in.
        if (e.kind == IE_ARG) return ' ';
        return 0;
      }
      return c;
    }
    if (e.kind == IE_ARG && e.pos >= e.text.size()) {
      endEntry(ctx);  // the rest of the line below follows
      continue;
    }
    if (readSourceLine(ctx, e)) {
      noteLineStart(ctx, e);
      int c = takeFirstChar(e);
      if (c != -2) return c;
      continue;
    }
    if (!endEntry(ctx)) {
      ctx.atEnd = true;
      ctx.inputLive = false;
      return -1;
    }
  }
}

}  // namespace

const char *next_source_name(AsmContext &ctx) {
  if (ctx.nextSource >= ctx.opt.sources.size()) return nullptr;
  return cache_string(ctx.opt.sources[ctx.nextSource++].c_str());
}

namespace {

// input_charSlow for every case.
[[gnu::noinline]] int charSlowGeneral(AsmContext &ctx) {
  int c;
  if (ctx.ungot != -2) {
    c = ctx.ungot;
    ctx.ungot = -2;
  } else {
    c = nextChar(ctx);
  }
  ctx.eolTaken = c <= 0;
  return c;
}

}  // namespace

// The usual case first: the next line of a file, started here as nextChar
// starts it, without the general reader's checks of every other case.
int input_charSlow(AsmContext &ctx) {
  if (ctx.ungot == -2 && ctx.inputLive && !ctx.inputs.empty()) {
    InputEntry &e = ctx.inputs.back();
    if (e.kind == IE_FILE && e.linePos >= e.pos && readSourceLine(ctx, e)) {
      noteLineStart(ctx, e);
      int c = takeFirstChar(e);
      if (c != -2) {
        ctx.eolTaken = c == 0;
        return c;
      }
    }
  }
  return charSlowGeneral(ctx);
}

std::string_view input_wordSlow(AsmContext &ctx, int first, std::string &scratch, const CharSet &set) {
  scratch.assign(1, static_cast<char>(first));
  unget_char(ctx, input_readSet(ctx, scratch, set));
  return scratch;
}

void skip_to_eol(AsmContext &ctx) {
  if (ctx.ungot != -2) {
    int c = ctx.ungot;
    ctx.ungot = -2;
    if (c <= 0) return;
  } else if (ctx.eolTaken) {
    return;
  }
  for (;;) {
    if (ctx.inputs.empty()) return;
    InputEntry &e = ctx.inputs.back();
    if (e.linePos >= e.pos) {
      if (e.kind == IE_ARG) {
        ctx.inputs.pop_back();
        continue;
      }
      break;
    }
    unsigned char c = static_cast<unsigned char>(e.text[e.linePos++]);
    if (c == '\n' && e.kind != IE_ARG) break;
    if (c == 0x7F && e.linePos < e.pos) ++e.linePos;  // a reference goes with the line
  }
  ctx.eolTaken = true;
}

size_t input_restHead(AsmContext &ctx, char *out, size_t max) {
  size_t got = 0;
  bool leading = true;
  // Takes one character of the rest; false once it is complete (a NUL byte
  // ends it, as it ends the rest as a C string).
  auto put = [&](char c) {
    if (c == '\0') return false;
    if (leading && std::isspace(static_cast<unsigned char>(c))) return true;
    leading = false;
    out[got++] = c;
    return got < max;
  };
  if (max == 0) return 0;
  if (ctx.ungot > 0 && !put(static_cast<char>(ctx.ungot))) return got;
  if (ctx.ungot != 0 && !(ctx.ungot == -2 && ctx.eolTaken)) {
    for (size_t k = ctx.inputs.size(); k-- > 0;) {
      const InputEntry &e = ctx.inputs[k];
      size_t i = e.linePos;
      for (; i < e.pos && e.text[i] != '\n'; ++i)
        if (!put(e.text[i])) return got;
      if (e.kind != IE_ARG || i < e.pos) break;
    }
  }
  return got;
}

int open_include(AsmContext &ctx, const char *name, bool fromCommandLine) {
  if (ctx.includeDepth >= kMaxIncludeDepth) {
    msg_fatal(2142, kMaxIncludeDepth);
  }
  int fd = openWithFallbacks(name);
  if (fd < 0 && name[0] != '/') {
    for (const std::string &dir : ctx.includeDirs) {
      fd = openWithFallbacks(dir + "/" + name);
      if (fd >= 0) break;
    }
  }
  if (fd < 0) {
    errno = ENOENT;
    msg(140, fromCommandLine ? "" : "include", name);
    return 0;
  }
  if (ctx.crossRef) std::fprintf(ctx.crossRef, "~%s\n", name);
  if (!ctx.inputs.empty()) {
    InputEntry &cur = ctx.inputs.back();
    cur.savedLine = ctx.physLine;
    cur.savedCLine = ctx.cLine;
    cur.savedList = ctx.listFlag;
  }
  InputEntry e;
  e.kind = IE_FILE;
  readWholeFile(fd, e.text);
  ::close(fd);
  e.plainText = !std::memchr(e.text.data(), 0, e.text.size()) && !std::memchr(e.text.data(), 0x7F, e.text.size());
  normaliseLineEnds(e);
  e.name = cache_string(name);
  ctx.inputs.push_back(std::move(e));
  if (!fromCommandLine) ++ctx.includeDepth;
  ctx.fileName = ctx.inputs.back().name;
  ctx.physLine = 0;
  ctx.cLine = 0;
  notePosition(ctx);
  return 1;
}

void push_text(AsmContext &ctx, std::string_view text, bool expansion) {
  bool listed = true;
  if (!ctx.inputs.empty()) {
    InputEntry &cur = ctx.inputs.back();
    cur.savedLine = ctx.physLine;
    cur.savedList = ctx.listFlag;
    listed = ctx.listFlag;
  }
  InputEntry e;
  e.kind = expansion ? IE_MACRO : IE_ARG;
  if (!text.empty()) e.text.assign(text.data(), text.size());
  e.name = ctx.fileName;
  ctx.inputs.push_back(std::move(e));
  ctx.listFlag = listed && (ctx.listExpand || ctx.opt.listAll);
}

void radix_push(AsmContext &ctx, int radix) {
  if (ctx.radixStack != 0 || radix == 0) {
    db_assert("radix_stack == 0 && radix != 0", __FILE__, __LINE__);
    return;
  }
  ctx.radixStack = ctx.radix;
  ctx.radix = radix;
}

void radix_pop(AsmContext &ctx) {
  if (ctx.radixStack == 0) {
    db_assert("radix_stack != 0", __FILE__, __LINE__);
    return;
  }
  ctx.radix = ctx.radixStack;
  ctx.radixStack = 0;
}

void input_close(AsmContext &ctx) {
  for (InputEntry &e : ctx.inputs)
    if (e.kind == IE_FILE && e.file) std::fclose(e.file);
  ctx.inputs.clear();
}

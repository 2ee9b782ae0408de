// The input stack and the character reader of the preprocessor.
//
// Every reader of the program takes its characters from get_char, which
// hides whether they come from the main source, an included file, a macro
// body, a macro argument or text pushed back by the program.  It also does
// what comes before tokenising: trigraphs, line splicing, comments, carriage
// returns and line counting.  Files are read a line at a time into the
// source's line buffer through a block buffer; texts of macro calls are read
// in place.  Nothing is allocated per character: sources are recycled.
#include <algorithm>
#include <cstring>

#include "macrox/macrox.h"

namespace macrox {

const uint8_t kCharClass[256] = {
    // 0x00..0x1F: byte 0 ends, 0x1D is a letter, 0x1F a blank, tab a blank
    CC_END, 0, 0, 0, 0, 0, 0, 0, 0, CC_BLANK, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, CC_LETTER, 0, CC_BLANK,
    // ' ' ! " # $ % & ' ( ) * + , - . /
    CC_BLANK, CC_NOT, CC_QUOTE, 0, CC_LETTER, CC_PERCENT, CC_AMP, CC_QUOTE,
    CC_LPAREN, CC_RPAREN, CC_STAR, CC_PLUS, 0, CC_MINUS, CC_DOT, CC_SLASH,
    // 0..9 : ; < = > ?
    CC_DIGIT, CC_DIGIT, CC_DIGIT, CC_DIGIT, CC_DIGIT, CC_DIGIT, CC_DIGIT, CC_DIGIT,
    CC_DIGIT, CC_DIGIT, CC_COLON, 0, CC_LT, CC_EQ, CC_GT, CC_QUEST,
    // @ A..O
    0, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER,
    CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER,
    // P..Z [ \ ] ^ _
    CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER,
    CC_LETTER, CC_LETTER, CC_LETTER, 0, CC_BACKSLASH, 0, CC_CARET, CC_LETTER,
    // ` a..o
    0, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER,
    CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER,
    // p..z { | } ~ DEL
    CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER, CC_LETTER,
    CC_LETTER, CC_LETTER, CC_LETTER, 0, CC_BAR, 0, CC_NOT, 0,
    // 0x80..0xFF: other
};

namespace {



constexpr size_t FILE_BLOCK = 1 << 16;

bool refill(FileReader &f) {
  if (f.eof) return false;
  f.len = std::fread(f.buf.get(), 1, FILE_BLOCK, f.fp);
  f.pos = 0;
  if (f.len == 0) f.eof = true;
  return f.len != 0;
}

// Reads the next line of a file source into its buffer: at most
// FILE_LINE_CAP-1 bytes and a newline; a NUL byte ends the line's text.
bool read_line(InputSource *s) {
  FileReader &f = s->file;
  Ch *t = s->text.data();
  size_t n = 0;
  bool nul = false, any = false;
  for (;;) {
    if (f.pos == f.len && !refill(f)) {
      if (!any) return false;
      t[n++] = '\n';
      break;
    }
    any = true;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(f.buf.get());
    if (!nul) {
      // The common case: copy bytes until a newline, a NUL or the cap.
      size_t end = f.len, i = f.pos;
      size_t room = FILE_LINE_CAP - 1 - n;
      if (end - i > room) end = i + room;
      while (i < end) {
        // Eight bytes at a time up to the first newline or NUL: the lowest
        // marked byte of the word is the first of them.
        while (end - i >= 8) {
          uint64_t w;
          std::memcpy(&w, p + i, 8);
          const uint64_t nl = w ^ 0x0A0A0A0A0A0A0A0Aull;
          const uint64_t hit = (((w - 0x0101010101010101ull) & ~w) | ((nl - 0x0101010101010101ull) & ~nl)) &
                               0x8080808080808080ull;
          if (hit) {
            const int k = __builtin_ctzll(hit) >> 3;
            for (int j = 0; j < k; ++j) t[n + j] = p[i + j];
            n += k;
            i += k;
            break;
          }
          for (int k = 0; k < 8; ++k) t[n + k] = p[i + k];
          n += 8;
          i += 8;
        }
        if (i == end) break;
        unsigned char b = p[i++];
        if (b == '\n') {
          t[n++] = '\n';
          f.pos = i;
          goto done;
        }
        if (b == 0) {
          nul = true;
          break;
        }
        t[n++] = b;
      }
      f.pos = i;
      if (!nul && n == FILE_LINE_CAP - 1) {
        t[n++] = '\n';
        break;
      }
    } else {
      const void *nl = std::memchr(p + f.pos, '\n', f.len - f.pos);
      if (nl) {
        f.pos = static_cast<size_t>(static_cast<const unsigned char *>(nl) - p) + 1;
        t[n++] = '\n';
        break;
      }
      f.pos = f.len;
    }
  }
done:
  s->len = n;
  s->pos = 0;
  s->linePrinted = false;
  return true;
}

InputSource *new_source(Macrox &m) {
  InputSource *s;
  if (!m.freeSources.empty()) {
    s = m.freeSources.back();
    m.freeSources.pop_back();
  } else {
    s = new InputSource;
  }
  s->pos = s->len = 0;
  s->nunget = 0;
  s->macro = nullptr;
  s->reenabled = nullptr;
  s->args.clear();
  s->ended = false;
  s->hasLineName = false;
  s->lineName.clear();
  s->name.clear();
  s->linePrinted = false;
  return s;
}

void recycle(Macrox &m, InputSource *s) {
  if (s->file.fp) {
    if (s->file.fp != stdin) std::fclose(s->file.fp);
    s->file.fp = nullptr;
  }
  s->args.clear();
  if (s->text.capacity() > 4 * FILE_LINE_CAP) ChBuffer().swap(s->text);
  if (m.freeSources.size() < 64) m.freeSources.push_back(s);
  else delete s;
}

// Pops the current source; false when it was the outermost one.
bool pop_source(Macrox &m) {
  if (m.stack.size() <= 1) return false;
  InputSource *s = m.stack.back();
  m.stack.pop_back();
  m.cur = m.stack.back();
  m.line = s->savedLine;
  if (s->kind == SRC_FILE) {
    m.markerNeeded = true;
    if (m.includeDepth) --m.includeDepth;
  } else {
    source_ended(m, s);
  }
  recycle(m, s);
  return true;
}

// The current source when its next characters can be taken straight from
// its line buffer: a file source with nothing pushed back whose --include
// text (if any) was read.  Its bytes that are neither newlines nor special
// to the reader are what get_char would return unchanged, in raw mode or not.
InputSource *plain_file(Macrox &m) {
  InputSource *s = m.cur;
  if (!s || s->kind != SRC_FILE || s->nunget) return nullptr;
  if (s == m.stack.front() && m.preIncludePos < m.preInclude.size()) return nullptr;
  return s;
}

// Reads a comment whose opening characters were consumed.  Returns false
// when the input ended inside a block comment.
bool read_comment(Macrox &m, bool block, Ch opener) {
  const bool copying = m.keepComments && m.active && !m.inDirective && m.depMode == DEP_NONE;
  m.raw = true;
  if (copying) {
    // A kept comment goes where it stands: after the pending newlines of a
    // line it begins, after the blank that precedes it.
    if (m.lineStart) {
      flush_pending(m, m.pending);
      m.lineStart = false;
    }
    if (m.blankPending) {
      out_char(m, ' ');
      m.blankPending = false;
    }
    out_char(m, static_cast<char>(opener));
    out_char(m, block ? '*' : static_cast<char>(opener));
  }
  bool ok = true;
  if (block) {
    Ch prev = 0;
    bool wasFile = m.cur->kind == SRC_FILE;
    size_t depth = m.stack.size();
    for (;;) {
      // The comment's text up to a character that matters here is taken
      // from the line buffer in one run (copied when comments are kept).
      if (InputSource *s = plain_file(m)) {
        const Ch *t = s->text.data();
        const size_t from = s->pos, n = s->len;
        size_t i = from;
        while (i < n && t[i] != '*' && t[i] != '/' && t[i] != '\n' && t[i] != '\r') ++i;
        if (i != from) {
          if (copying)
            for (size_t k = from; k < i; ++k) out_char(m, static_cast<char>(t[k]));
          prev = t[i - 1];
          s->pos = i;
        }
      }
      Ch d = get_char(m);
      if (m.stack.size() < depth && wasFile) {
        // The included file ended inside the comment: go on in the one below.
        m.raw = false;
        pmsg(m, 180);
        m.raw = true;
        depth = m.stack.size();
      }
      if (d == 0) {
        m.raw = false;
        pmsg(m, 139);
        ok = false;
        break;
      }
      if (copying && d < 0x7F00) out_char(m, static_cast<char>(d));
      if (prev == '*' && d == '/') break;
      if (prev == '/' && d == '*') {
        m.raw = false;
        pmsg(m, 179);
        m.raw = true;
        d = 0;  // "/*/" must not end the comment
      }
      if (d == '\n' && !copying) m.markerNeeded = true;
      if (d == '\r') continue;
      prev = d;
    }
  } else {
    for (;;) {
      if (InputSource *s = plain_file(m)) {
        const Ch *t = s->text.data();
        const size_t from = s->pos, n = s->len;
        size_t i = from;
        while (i < n && t[i] != '\n') ++i;
        if (copying)
          for (size_t k = from; k < i; ++k)
            if (t[k] != '\r') out_char(m, static_cast<char>(t[k]));
        s->pos = i;
      }
      Ch d = get_char(m);
      if (d == 0 || d == '\n') break;
      if (copying && d < 0x7F00 && d != '\r') out_char(m, static_cast<char>(d));
    }
  }
  m.raw = false;
  return ok;
}

Ch trigraph(Ch c) {
  switch (c) {
  case '=': return '#';
  case '(': return '[';
  case ')': return ']';
  case '/': return '\\';
  case '\'': return '^';
  case '<': return '{';
  case '>': return '}';
  case '!': return '|';
  case '-': return '~';
  default: return 0;
  }
}

}  // namespace

bool cur_is_file(const Macrox &m) { return m.cur && m.cur->kind == SRC_FILE; }

const InputSource *innermost_file(const Macrox &m) {
  for (size_t i = m.stack.size(); i-- > 0;)
    if (m.stack[i]->kind == SRC_FILE) return m.stack[i];
  return nullptr;
}

const std::string &file_display_name(const InputSource &s) { return s.hasLineName ? s.lineName : s.name; }

Ch get_char_slow(Macrox &m) {
  bool afterComment = false;
  for (;;) {
    InputSource *s = m.cur;
    if (!s) return 0;
    Ch c;
    if (s->nunget) {
      c = s->unget[--s->nunget];
      if (c == '\n' && s->kind == SRC_FILE) ++m.line;
    } else if (s == m.stack.front() && m.preIncludePos < m.preInclude.size()) {
      return static_cast<unsigned char>(m.preInclude[m.preIncludePos++]);
    } else if (s->pos < s->len) {
      c = s->text[s->pos++];
      if (s->kind == SRC_FILE) {
        if (c == '\n') ++m.line;
      } else if (isParamChar(c)) {
        push_argument(m, static_cast<uint32_t>(c - CH_PARAM));
        continue;
      }
      if (m.raw) return c;
      if (c < 256 && kReaderSpecial[c]) {
        switch (c) {
        case '?':
          if (s->kind == SRC_FILE && s->pos + 1 < s->len && s->text[s->pos] == '?') {
            if (Ch t = trigraph(s->text[s->pos + 1])) {
              Ch which = s->text[s->pos + 1];
              s->pos += 2;
              report_position(m);
              msg_once(1470, static_cast<char>(which));
              c = t;
              if (c == '\\') goto backslash;
            }
          }
          break;
        case '/':
          if (s->pos < s->len && (s->text[s->pos] == '*' || s->text[s->pos] == '/')) {
            bool block = s->text[s->pos++] == '*';
            if (!read_comment(m, block, '/')) return 0;
            if (!block) {
              c = '\n';
              break;
            }
            afterComment = true;
            continue;
          }
          break;
        case ';':
          if (m.asmComments) {
            read_comment(m, false, ';');
            c = '\n';
          }
          break;
        case '\\':
        backslash:
          if (s->pos < s->len) {
            size_t i = s->pos;
            while (i < s->len && (s->text[i] == ' ' || s->text[i] == '\t')) ++i;
            if (i < s->len && (s->text[i] == '\n' || (s->text[i] == '\r' && i + 1 < s->len && s->text[i + 1] == '\n'))) {
              if (i != s->pos) pmsg(m, 1342);
              if (s->text[i] == '\r') ++i;
              s->pos = i + 1;
              if (s->kind == SRC_FILE) ++m.line;
              m.markerNeeded = true;
              continue;
            }
          }
          break;
        case '\r':
          continue;
        case '\v':
        case '\f':
          c = ' ';
          break;
        default:
          break;
        }
      }
    } else if (s->kind == SRC_FILE) {
      if (read_line(s)) continue;
      if (!pop_source(m)) {
        s->len = s->pos = 0;
        return 0;
      }
      continue;
    } else {
      if (s->kind == SRC_MACRO && !s->ended) {
        s->ended = true;
        c = CH_SEP;
      } else {
        pop_source(m);
        continue;
      }
    }
    if (afterComment) {
      if (c == '\n' || charClass(c) == CC_BLANK) return c;
      push_back_char(m, c);
      return ' ';
    }
    return c;
  }
}

void push_back_char(Macrox &m, Ch c) {
  InputSource *s = m.cur;
  if (!s) return;
  if (s->nunget >= static_cast<int>(sizeof s->unget / sizeof s->unget[0])) pfatal(m, 159);
  s->unget[s->nunget++] = c;
  // A newline of a file counts when it is read; stepping back over it
  // steps back over the line too.
  if (c == '\n' && s->kind == SRC_FILE) --m.line;
}

InputSource *push_text(Macrox &m, const Ch *text, size_t n, SrcKind kind) {
  InputSource *s = new_source(m);
  s->kind = kind;
  if (s->text.size() < n) s->text.resize(n);
  if (n) std::memcpy(s->text.data(), text, n * sizeof(Ch));
  s->len = n;
  s->savedLine = m.line;
  m.stack.push_back(s);
  m.cur = s;
  return s;
}

void push_file(Macrox &m, FILE *fp, const std::string &name) {
  InputSource *s = new_source(m);
  s->kind = SRC_FILE;
  if (s->text.size() < FILE_LINE_CAP) s->text.resize(FILE_LINE_CAP);
  s->file.fp = fp;
  // The file is read in blocks of our own: the stream keeps no buffer (no
  // allocation and no fstat for one), each block is one read.
  std::setvbuf(fp, nullptr, _IONBF, 0);
  if (!s->file.buf) s->file.buf.reset(new char[FILE_BLOCK]);
  s->file.len = s->file.pos = 0;
  s->file.eof = false;
  s->name = name;
  s->savedLine = m.line;
  m.stack.push_back(s);
  m.cur = s;
  m.line = 1;
  m.markerNeeded = true;
}

void release_sources(Macrox &m) {
  for (InputSource *s : m.stack) {
    if (s->file.fp && s->file.fp != stdin) std::fclose(s->file.fp);
    s->file.fp = nullptr;
    delete s;
  }
  m.stack.clear();
  for (InputSource *s : m.freeSources) delete s;
  m.freeSources.clear();
  m.cur = nullptr;
}

void skip_blank_run_from(Macrox &m) {
  if (InputSource *s = plain_file(m)) {
    const Ch *t = s->text.data();
    size_t i = s->pos;
    const size_t n = s->len;
    while (i < n && (t[i] == ' ' || t[i] == '\t')) ++i;
    s->pos = i;
  }
}

Ch skip_blanks(Macrox &m) {
  for (;;) {
    Ch c = get_char(m);
    if (c == CH_SEP || charClass(c) == CC_BLANK) continue;
    return c;
  }
}

void skip_line(Macrox &m) {
  for (;;) {
    // Bytes that need no look by the reader are passed over in the buffer.
    if (InputSource *s = plain_file(m)) {
      const Ch *t = s->text.data();
      size_t i = s->pos;
      const size_t n = s->len;
      while (i < n && t[i] != '\n' && !kReaderSpecial[t[i]]) ++i;
      s->pos = i;
    }
    Ch c = get_char(m);
    if (c == 0 || c == '\n') return;
  }
}

void scan_name(Macrox &m, Ch first) {
  m.nameBuf.clear();
  m.nameBuf.push_back(first);
  InputSource *s = m.cur;
  // Fast path: the rest of the name lies in the current buffer.
  if (s && !s->nunget && !m.raw && (s != m.stack.front() || m.preIncludePos >= m.preInclude.size())) {
    const Ch *t = s->text.data();
    const size_t from = s->pos, n = s->len;
    size_t i = from;
    while (i < n && isNameChar(t[i])) ++i;
    const size_t room = m.sigLen > m.nameBuf.size() ? m.sigLen - m.nameBuf.size() : 0;
    m.nameBuf.append(t + from, std::min(i - from, room));
    s->pos = i;
    // Outside a directive, a plain character after the name is left where
    // it stands: reading it and pushing it back would give the same
    // character, and the next read of a file's line stays on the inline
    // path.  (A directive's messages point their caret past that
    // character, where the read position stood after pushing it back.)
    if (!m.inDirective && i < n && t[i] < 128 && t[i] != '\n' && !kReaderSpecial[t[i]]) return;
  }
  for (;;) {
    Ch c = get_char(m);
    if (!isNameChar(c)) {
      push_back_char(m, c);
      return;
    }
    if (m.nameBuf.size() < m.sigLen) m.nameBuf.push_back(c);
  }
}

void copy_literal(Macrox &m, Ch quote, CharSink sink, void *ctx) {
  bool wasRaw = m.raw;
  m.raw = true;
  sink(m, quote, ctx);
  for (;;) {
    Ch c = get_char(m);
    if (c == 0 || c == '\n') {
      push_back_char(m, c);
      break;
    }
    if (c == '\r') continue;
    sink(m, c, ctx);
    if (c == quote) break;
    if (c == '\\') {
      Ch d = get_char(m);
      if (d == 0) {
        push_back_char(m, d);
        break;
      }
      sink(m, d, ctx);
    }
  }
  m.raw = wasRaw;
}

void copy_number(Macrox &m, Ch first, CharSink sink, void *ctx) {
  auto isDigit = [](Ch c) { return c >= '0' && c <= '9'; };
  auto isHex = [&](Ch c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  bool hex = false, dot = false, exp = false;
  Ch c = first;
  if (c == '.') {
    Ch d = get_char(m);
    sink(m, '.', ctx);
    if (!isDigit(d)) {
      push_back_char(m, d);
      return;
    }
    dot = true;
    c = d;
  } else if (c == '0') {
    sink(m, '0', ctx);
    c = get_char(m);
    if (c == 'x' || c == 'X') {
      hex = true;
      sink(m, c, ctx);
      c = get_char(m);
    } else if (c == 'b' || c == 'B') {
      if (!m.inAsm) {
        sink(m, c, ctx);
        c = get_char(m);
      }
    }
  }
  for (;;) {
    if (m.inAsm && c < 256 && (isDigit(c) || kCharClass[c] == CC_LETTER) && c != '$' && c != '_') {
      sink(m, c, ctx);
      c = get_char(m);
      continue;
    }
    if (isDigit(c) || (hex && isHex(c))) {
      sink(m, c, ctx);
    } else if (c == '.' && !dot && !exp && !hex) {
      dot = true;
      sink(m, c, ctx);
    } else if ((c == 'e' || c == 'E') && !hex && !exp) {
      exp = true;
      sink(m, c, ctx);
      c = get_char(m);
      if (c == '+' || c == '-') {
        sink(m, c, ctx);
        c = get_char(m);
      }
      continue;
    } else {
      break;
    }
    c = get_char(m);
  }
  bool l = false, u = false;
  for (;;) {
    if ((c == 'l' || c == 'L') && !l) l = true;
    else if ((c == 'u' || c == 'U') && !u && !dot && !exp) u = true;
    else break;
    sink(m, c, ctx);
    c = get_char(m);
  }
  push_back_char(m, c);
}

std::string wide_to_narrow(const Ch *s, size_t n) {
  std::string r(n, '\0');
  for (size_t i = 0; i < n; ++i) r[i] = static_cast<char>(s[i] & 0xFF);
  return r;
}

Str32 narrow_to_wide(const std::string &s) {
  Str32 r(s.size(), 0);
  for (size_t i = 0; i < s.size(); ++i) r[i] = static_cast<unsigned char>(s[i]);
  return r;
}

}  // namespace macrox

// Source input: every source of an assembly read as one stream of lines
// (the command line's files one after another, the files they include, and
// the texts of macro expansions and arguments pushed on the input stack),
// with the current file name and line numbers for messages and nodes and
// the special comments of each physical line.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "asm/context.h"

// Characters the reader hands on as they stand: all but a NUL, a line end
// and the byte that starts a macro reference.
struct PlainChars {
  bool c[256];
  constexpr PlainChars() : c() {
    for (int i = 0; i < 256; ++i) c[i] = i != 0 && i != '\n' && i != 0x7F;
  }
};
inline constexpr PlainChars kPlainChars;

// The reader behind input_char, for every character that is not a plain
// one taken straight from the current line.
int input_charSlow(AsmContext &ctx);

// The unread rest of the current line when the next characters can be
// taken from it as they stand (no character given back and some left),
// else null.  Each plain character from there on, up to the first that is
// not (at the latest the line's end, or the text's terminating NUL after
// a last line without one), is what input_char would return next.  The
// line is a piece of the entry's text, read where it stands.
inline const char *input_run(AsmContext &ctx) {
  if (ctx.ungot != -2 || !ctx.inputLive || ctx.inputs.empty()) return nullptr;
  InputEntry &e = ctx.inputs.back();
  if (e.linePos >= e.pos) return nullptr;
  return e.text.data() + e.linePos;
}

// Takes the characters of the run from input_run up to `to`, each a plain
// character, as that many calls of input_char would.
inline void input_take(AsmContext &ctx, const char *to) {
  InputEntry &e = ctx.inputs.back();
  size_t at = static_cast<size_t>(to - e.text.data());
  if (at != e.linePos) {
    e.linePos = at;
    ctx.eolTaken = false;
  }
}

// The next character of the current line, 0 at the end of a line, -1 when
// all input is used up.
inline int input_char(AsmContext &ctx) {
  if (ctx.ungot != -2) {
    int c = ctx.ungot;
    ctx.ungot = -2;
    ctx.eolTaken = c <= 0;
    return c;
  }
  if (const char *p = input_run(ctx)) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (kPlainChars.c[c]) {
      ++ctx.inputs.back().linePos;
      ctx.eolTaken = false;
      return c;
    }
    // The end of a line of a file or an expansion (in an argument it is
    // a blank, and the reader says so).
    if (c == '\n' && ctx.inputs.back().kind != IE_ARG) {
      ++ctx.inputs.back().linePos;
      ctx.eolTaken = true;
      return 0;
    }
  }
  return input_charSlow(ctx);
}

// Gives back the character just read (not an end of line).
inline void unget_char(AsmContext &ctx, int c) { ctx.ungot = c; }

// The next character without taking it (0 at the end of the line).
inline int peek_char(AsmContext &ctx) {
  int c = input_char(ctx);
  unget_char(ctx, c);
  return c < 0 ? 0 : c;
}

// Appends the characters that `take` accepts to `out`, as input_char
// returns them, and returns the first it refuses (taken: give it back with
// unget_char where it is not wanted); a run of plain characters is copied
// from the line at once.
template <class Take> int input_readWhile(AsmContext &ctx, std::string &out, Take take) {
  for (;;) {
    if (const char *p = input_run(ctx)) {
      const char *q = p;
      while (kPlainChars.c[static_cast<unsigned char>(*q)] && take(static_cast<unsigned char>(*q))) ++q;
      if (q != p) {
        out.append(p, static_cast<size_t>(q - p));
        input_take(ctx, q);
      }
    }
    int m = input_char(ctx);
    if (!take(m)) return m;
    out += static_cast<char>(m);
  }
}

// A set of characters for input_readSet: `take` the members, `run` the
// members that are also plain characters (a run of them is copied from
// the line at once).
struct CharSet {
  bool take[256];
  bool run[256];
};
template <class Pred> constexpr CharSet char_set(Pred member) {
  CharSet s{};
  for (int i = 1; i < 256; ++i) {
    s.take[i] = member(i);
    s.run[i] = s.take[i] && kPlainChars.c[i];
  }
  return s;
}

// input_readWhile for the members of a set: one table look-up a character.
// A run that a plain character or the line's end stops in the line is
// taken with that character, as input_char would take it.
inline int input_readSet(AsmContext &ctx, std::string &out, const CharSet &set) {
  for (;;) {
    if (const char *p = input_run(ctx)) {
      const char *q = p;
      while (set.run[static_cast<unsigned char>(*q)]) ++q;
      if (q != p) out.append(p, static_cast<size_t>(q - p));
      InputEntry &e = ctx.inputs.back();
      unsigned char end = static_cast<unsigned char>(*q);
      if (kPlainChars.c[end] || (end == '\n' && e.kind != IE_ARG)) {
        e.linePos = static_cast<size_t>(q - e.text.data()) + 1;
        ctx.eolTaken = end == '\n';
        return end == '\n' ? 0 : end;
      }
      input_take(ctx, q);
    }
    int m = input_char(ctx);
    if (m <= 0 || m > 255 || !set.take[m]) return m;
    out += static_cast<char>(m);
  }
}

// input_word read into `scratch` through input_readSet.
std::string_view input_wordSlow(AsmContext &ctx, int first, std::string &scratch, const CharSet &set);

// A name, number or other word whose first character `first` was just
// taken and whose further characters are the members of `set`: when the
// rest of it stands in the current line, ended there by a plain character
// or the line's end, it is that text of the line, taken with the character
// that ends it given back, as input_readSet and unget_char leave the
// reader; else it is read that way into `scratch`.
inline std::string_view input_word(AsmContext &ctx, int first, std::string &scratch, const CharSet &set) {
  if (const char *p = input_run(ctx)) {
    InputEntry &e = ctx.inputs.back();
    const char *base = e.text.data();
    if (p > base && p[-1] == static_cast<char>(first)) {
      const char *q = p;
      while (set.run[static_cast<unsigned char>(*q)]) ++q;
      unsigned char end = static_cast<unsigned char>(*q);
      if (kPlainChars.c[end] || (end == '\n' && e.kind != IE_ARG)) {
        e.linePos = static_cast<size_t>(q - base) + 1;
        bool eol = end == '\n';
        ctx.eolTaken = eol;
        ctx.ungot = eol ? 0 : end;
        return std::string_view(p - 1, static_cast<size_t>(q - p) + 1);
      }
    }
  }
  return input_wordSlow(ctx, first, scratch, set);
}

// The end of the run of plain characters from `p` in a line that ends at
// `end` (where the line's terminating NUL stands): the first NUL, line end
// or macro reference byte, found with memchr instead of a test per
// character.
inline const char *input_plainEnd(const char *p, const char *end) {
  const char *q = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  if (!q) q = end;
  if (const void *r = std::memchr(p, 0x7F, static_cast<size_t>(q - p))) q = static_cast<const char *>(r);
  if (const void *r = std::memchr(p, 0, static_cast<size_t>(q - p))) q = static_cast<const char *>(r);
  return q;
}

// input_readWhile for every character up to the end of the line (a
// comment's text): appends them to `out` and returns the end of the line
// (0) or of all input (-1), taken.
inline int input_readToEol(AsmContext &ctx, std::string &out) {
  for (;;) {
    if (const char *p = input_run(ctx)) {
      const InputEntry &e = ctx.inputs.back();
      // A file's line ends with its only line end; in a text of plain
      // characters nothing stands before it that stops a run.
      const char *end = e.text.data() + e.pos;
      const char *q = e.kind == IE_FILE && e.plainText ? (p < end ? end - 1 : p) : input_plainEnd(p, end);
      if (q != p) {
        out.append(p, static_cast<size_t>(q - p));
        input_take(ctx, q);
      }
    }
    int m = input_char(ctx);
    if (m <= 0) return m;
    out += static_cast<char>(m);
  }
}

// Discards the rest of the current line.
void skip_to_eol(AsmContext &ctx);
// The first characters, at most `max`, of the unread rest of the current
// line after its leading white space, copied to `out` (not terminated): the
// rest as a C string, so a NUL byte ends it.  Their count.
size_t input_restHead(AsmContext &ctx, char *out, size_t max);
// 1 when the file was opened and pushed, else 0 after message 140.
int open_include(AsmContext &ctx, const char *name, bool fromCommandLine = false);
// Pushes a macro text (expansion true) or an argument text.
void push_text(AsmContext &ctx, std::string_view text, bool expansion);
void radix_push(AsmContext &ctx, int radix);
void radix_pop(AsmContext &ctx);
// The next source name of the command line, or none.
const char *next_source_name(AsmContext &ctx);
// Closes every open file of the input stack.
void input_close(AsmContext &ctx);

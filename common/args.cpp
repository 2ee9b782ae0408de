// The argument reader: command-file lines (or one given text) split into the
// program's argument array, and the start-up convention of the passes.
//
// Line grammar, character by character (quote and escape mark start clear
// on every line):
//   tab, newline   end the argument, stored even when empty
//   blank          kept after a backslash or inside quotes, else ends the
//                  argument (stored even when empty)
//   backslash      "\\" is one backslash, otherwise marks the next character
//   " or '         after a backslash the character itself; else opens a
//                  quote, closes the same quote, or is kept inside the other
//   other          after a backslash both are kept ("C:\dir" stays)
//   end of line    a non-empty argument is stored; an open quote closes
#include "common/args.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "common/osdep_internal.h"

namespace {

constexpr int32_t kGrowBy = 1024;
constexpr size_t kMaxArgument = 2047;

struct ArgArray {
  char **entries = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
} gArgs;

// The texts of every reading are cut from blocks, one allocation per block
// instead of one per argument.  A caller may still hold the texts of an
// earlier reading (it copies the entries, not the texts, before reading
// again), so no block is freed before osdep_releaseArgs.  A block begins
// with the link to the block made before it.
constexpr size_t kTextBlock = 4096;
struct TextBlock {
  TextBlock *prev;
};
TextBlock *gBlocks;
char *gTextNext;
size_t gTextLeft;

// `size` bytes, left unfilled: every byte is written before it is read.
void *room(size_t size) {
  void *p = malloc(size);
  return p ? p : osdep_zalloc(size);  // reports 296 when the memory is not there either
}

char *textRoom(size_t need) {
  if (need > gTextLeft) {
    size_t size = need > kTextBlock / 4 ? need : kTextBlock;
    auto *b = static_cast<TextBlock *>(room(sizeof(TextBlock) + size));
    b->prev = gBlocks;
    gBlocks = b;
    char *text = reinterpret_cast<char *>(b + 1);
    if (size != kTextBlock) return text;  // a long text has its block to itself
    gTextNext = text;
    gTextLeft = size;
  }
  char *text = gTextNext;
  gTextNext += need;
  gTextLeft -= need;
  return text;
}

// The entries past the count are never read: only the closing null entry is
// written.
void storeArg(const char *s, size_t n) {
  if (!gArgs.entries) {
    gArgs.entries = static_cast<char **>(room(sizeof(char *) * kGrowBy));
    gArgs.capacity = kGrowBy;
  }
  // Keep one entry free for the closing null entry.  The array doubles, so
  // a long command file copies its entries a few times, not once per 1024.
  if (gArgs.count + 2 > gArgs.capacity) {
    if (gArgs.capacity > INT32_MAX / 2) msg_fatal(296);
    int32_t cap = 2 * gArgs.capacity;
    auto **e = static_cast<char **>(room(sizeof(char *) * (size_t)cap));
    memcpy(e, gArgs.entries, sizeof(char *) * (size_t)gArgs.count);
    free(gArgs.entries);
    gArgs.entries = e;
    gArgs.capacity = cap;
  }
  char *t = textRoom(n + 1);
  memcpy(t, s, n);
  t[n] = '\0';
  gArgs.entries[gArgs.count++] = t;
  gArgs.entries[gArgs.count] = nullptr;
}

// The characters with a meaning of their own in a line; every other one is
// copied as it is unless it follows a backslash.
constexpr bool isSpecial(unsigned char c) {
  return c == '\t' || c == '\n' || c == ' ' || c == '\\' || c == '"' || c == '\'';
}
struct SpecialTable {
  bool special[256] = {};
  constexpr SpecialTable() {
    for (unsigned c = 0; c < 256; ++c) special[c] = isSpecial(static_cast<unsigned char>(c));
  }
};
constexpr SpecialTable kSpecial;

// Splits one line (its newline, if any, included) into arguments.  A run of
// ordinary characters that does not follow a backslash is copied whole.
void splitLine(const char *line, size_t len) {
  char cur[kMaxArgument];
  size_t n = 0;
  char quote = 0;
  bool escape = false;
  bool tooLong = false;
  auto add = [&](char c) {
    if (n == kMaxArgument) {
      tooLong = true;
      return false;
    }
    cur[n++] = c;
    return true;
  };
  for (size_t i = 0; i < len && !tooLong;) {
    if (!escape) {
      size_t j = i;
      while (j < len && !kSpecial.special[static_cast<unsigned char>(line[j])]) ++j;
      if (j > i) {
        size_t run = j - i;
        if (run > kMaxArgument - n) {
          run = kMaxArgument - n;
          tooLong = true;
        }
        memcpy(cur + n, line + i, run);
        n += run;
        i = j;
        continue;
      }
    }
    char c = line[i++];
    switch (c) {
    case '\t':
    case '\n':
      storeArg(cur, n);
      n = 0;
      break;
    case ' ':
      if (escape || quote) {
        add(' ');
        escape = false;
      } else {
        storeArg(cur, n);
        n = 0;
      }
      break;
    case '\\':
      if (escape) {
        add('\\');
        escape = false;
      } else {
        escape = true;
      }
      break;
    case '"':
    case '\'':
      if (escape) {
        add(c);
        escape = false;
      } else if (!quote) {
        quote = c;
      } else if (quote == c) {
        quote = 0;
      } else {
        add(c);
      }
      break;
    default:
      if (escape) {
        if (add('\\')) add(c);
        escape = false;
      } else {
        add(c);
      }
      break;
    }
  }
  if (tooLong) {
    msg(917);
    storeArg(cur, n);  // cut to its first 2047 characters; the rest of the line is dropped
    return;
  }
  if (n > 0) storeArg(cur, n);
}

// Every line of standard input, read whole and split line by line (a
// terminal is read line by line instead, after its prompt).
void splitInput() {
  size_t cap = 4096, size = 0;
  auto *text = static_cast<char *>(room(cap));
  for (;;) {
    if (size == cap) {
      auto *grown = static_cast<char *>(room(cap * 2));
      memcpy(grown, text, size);
      free(text);
      text = grown;
      cap *= 2;
    }
    size_t got = fread(text + size, 1, cap - size, stdin);
    if (got == 0) break;
    size += got;
  }
  for (size_t at = 0; at < size;) {
    const void *nl = memchr(text + at, '\n', size - at);
    size_t end = nl ? static_cast<size_t>(static_cast<const char *>(nl) - text) + 1 : size;
    splitLine(text + at, end - at);
    at = end;
  }
  free(text);
}

}  // namespace

char **osdep_getArgs(const char *text, const char *progName) {
  gArgs.count = 0;
  storeArg(progName ? progName : "", progName ? strlen(progName) : 0);
  if (text) {
    splitLine(text, strlen(text));
    return gArgs.entries;
  }
  if (!(progName && isatty(0))) {
    splitInput();
    return gArgs.entries;
  }
  char *line = nullptr;
  size_t cap = 0;
  for (;;) {
    fputs(progName, stdout);
    fputs("> ", stdout);
    fflush(stdout);
    ssize_t got = getline(&line, &cap, stdin);
    if (got < 0) break;
    splitLine(line, (size_t)got);
  }
  free(line);
  return gArgs.entries;
}

void osdep_addArg(const char *s) {
  if (!s) return;
  storeArg(s, strlen(s));
}

void osdep_releaseArgs() {
  while (gBlocks) {
    TextBlock *prev = gBlocks->prev;
    free(gBlocks);
    gBlocks = prev;
  }
  gTextNext = nullptr;
  gTextLeft = 0;
  gArgs.count = 0;
  if (gArgs.entries) gArgs.entries[0] = nullptr;
}

int32_t osdep_argCount() { return gArgs.count; }

void osdep_passArgs(int *argc, char ***argv, const char *progName) {
  if (*argc == 2 && (*argv)[1][0] == '@') {
    const char *file = (*argv)[1] + 1;
    if (!freopen(file, "r", stdin)) msg_fatal(141, "command", file);
  } else if (*argc > 1) {
    return;
  }
  char **args = osdep_getArgs(nullptr, progName);
  *argc = gArgs.count;
  *argv = args;
}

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
#include <vector>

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

// The texts of earlier readings.  A caller may still hold them (it copies the
// entries, not the texts, before reading again), so they are kept.
std::vector<char *> &retired() {
  static auto *texts = new std::vector<char *>();  // never destroyed
  return *texts;
}

void storeArg(const char *s, size_t n) {
  if (!gArgs.entries) {
    gArgs.entries = static_cast<char **>(osdep_zalloc(sizeof(char *) * kGrowBy));
    gArgs.capacity = kGrowBy;
  }
  // Keep one entry free for the closing null entry.
  if (gArgs.count + 2 > gArgs.capacity) {
    int32_t cap = gArgs.capacity + kGrowBy;
    auto **e = static_cast<char **>(osdep_zalloc(sizeof(char *) * (size_t)cap));
    memcpy(e, gArgs.entries, sizeof(char *) * (size_t)gArgs.count);
    free(gArgs.entries);
    gArgs.entries = e;
    gArgs.capacity = cap;
  }
  gArgs.entries[gArgs.count++] = osdep_strndup(s, n);
  gArgs.entries[gArgs.count] = nullptr;
}

// Splits one line (its newline, if any, included) into arguments.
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
  for (size_t i = 0; i < len && !tooLong; ++i) {
    char c = line[i];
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

}  // namespace

char **osdep_getArgs(const char *text, const char *progName) {
  for (int32_t i = 0; i < gArgs.count; ++i) retired().push_back(gArgs.entries[i]);
  gArgs.count = 0;
  storeArg(progName ? progName : "", progName ? strlen(progName) : 0);
  if (text) {
    splitLine(text, strlen(text));
    return gArgs.entries;
  }
  bool prompt = progName && isatty(0);
  char *line = nullptr;
  size_t cap = 0;
  for (;;) {
    if (prompt) {
      fputs(progName, stdout);
      fputs("> ", stdout);
      fflush(stdout);
    }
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
  for (char *t : retired()) free(t);
  retired().clear();
  for (int32_t i = 0; i < gArgs.count; ++i) free(gArgs.entries[i]);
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

// The source-line display of messages (see display.h).
#include "syntan/display.h"

#include <cstring>
#include <string>

#include "common/alert.h"
#include "syntan/context.h"

namespace syn {

namespace {

// The message printer's caret hook takes no argument, so the run it reads
// is remembered here while the run lasts.
Syn *g_run = nullptr;

// What was shown last: the file and function of the header, and the line.
struct Shown {
  const char *file = nullptr;
  const ParserSymbol *func = nullptr;
  size_t lineStart = static_cast<size_t>(-1);
  uint32_t line = 0;
};
Shown g_shown;

std::string currentLine(const Lexer &l) {
  size_t end = l.lineEnd;
  while (end > l.lineStart && (l.src[end - 1] == '\n' || l.src[end - 1] == '\r')) --end;
  return l.src.substr(l.lineStart, end - l.lineStart);
}

// The screen column of the character before the current token's first
// character, or -1 when the position lies outside the current line.
int caretHook() {
  if (!g_run) return -1;
  Syn &s = *g_run;
  const Lexer &l = s.lex;
  const std::string text = currentLine(l);
  if (l.column < 1 || l.column > text.size() || l.atEof) return -1;
  show_source_line(s);
  int col = 0;
  for (size_t i = 0; i + 1 < l.column; ++i) col = text[i] == '\t' ? (col / 8 + 1) * 8 : col + 1;
  return col;
}

}  // namespace

void show_source_line(Syn &s) {
  const Lexer &l = s.lex;
  if (g_shown.lineStart == l.lineStart && g_shown.line == l.line) return;
  const ParserSymbol *fn = s.fn.func;
  const int mode = s.opt.msgMode;
  if (!s.opt.echo && (g_shown.file != l.file || g_shown.func != fn)) {
    if (mode >= 2) std::fputc('F', stderr);
    std::fputs(l.file, stderr);
    std::fputc(':', stderr);
    if (fn) std::fprintf(stderr, " %s()", fn->sy_name);
    std::fputc('\n', stderr);
    g_shown.file = l.file;
    g_shown.func = fn;
  }
  const std::string text = currentLine(l);
  if (mode >= 2) std::fputc('L', stderr);
  std::fprintf(stderr, mode >= 1 ? "%u:%s\n" : "%6u:\t%s\n", static_cast<unsigned>(l.line), text.c_str());
  std::fflush(stderr);
  g_shown.lineStart = l.lineStart;
  g_shown.line = l.line;
}

void display_install(Syn &s) {
  if (s.opt.msgMode != 0) return;
  g_run = &s;
  g_shown = Shown();
  msg_useFormats(0);
  msg_setCaretHook(caretHook);
}

}  // namespace syn

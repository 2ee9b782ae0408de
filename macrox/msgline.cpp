// Message lines of the preprocessor: where in the source a message belongs,
// and the default display, which shows the offending source line once and a
// caret under the place of the error.  The support library's printer builds
// the line; this module gives it the position and the caret column.
#include <cstdio>

#include "macrox/macrox.h"

namespace macrox {

namespace {

// The message printer's hooks are plain functions; they see the one run.
Macrox *g_run = nullptr;
FILE *g_messageFile = nullptr;
uint32_t g_baseColumn = 0;
uint32_t g_column = 0;

void to_message_file(const char *line) {
  std::fputs(line, g_messageFile);
}

// Shows the current source line (once per line, after a header naming its
// source when that changed) and returns the caret column, or -1 when the
// read position does not lie in the line.
int caret_column() {
  if (!g_run) return -1;
  Macrox &m = *g_run;
  InputSource *s = m.cur;
  if (!s || m.noPosition || !m.inputStarted) return -1;
  if (!(s->pos > 0 && s->pos <= s->len)) return -1;
  if (m.posName != m.lastHeader) {
    std::fprintf(stderr, "%s:\n", m.posName.c_str());
    m.lastHeader = m.posName;
  }
  if (!s->linePrinted) {
    std::string text = wide_to_narrow(s->text.data(), s->len);
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < s->len; ++i)
      if (s->text[i] < 0x7F00 && s->text[i] != '\r') clean.push_back(text[i]);
    if (clean.empty() || clean.back() != '\n') clean.push_back('\n');
    std::fprintf(stderr, "%6lld:\t%s", static_cast<long long>(m.posLine), clean.c_str());
    s->linePrinted = true;
  }
  int col = 0;
  for (size_t i = 0; i < s->pos; ++i) col = s->text[i] == '\t' ? (col / 8 + 1) * 8 : col + 1;
  return col;
}

}  // namespace

void msgline_install(Macrox &m) {
  g_run = &m;
  msg_setFormats("%f: %l: (%n) %s (error)", "%f: %l: (%n) %s (warning)", "%f: %l: %s");
  msg_useFormats(0);
  msg_setCaretHook(caret_column);
}

void msgline_release(Macrox &m) {
  if (g_run == &m) g_run = nullptr;
  msg_setCaretHook(nullptr);
  msg_setPosition("", nullptr);
}

void msgline_useFile(FILE *fp) {
  g_messageFile = fp;
  msg_setOutputHook(fp ? to_message_file : nullptr);
}

void report_position(Macrox &m) {
  if (m.noPosition) return;
  InputSource *s = m.cur;
  if (!s || !m.inputStarted) {
    msg_setPosition("", nullptr);
    return;
  }
  if (s->kind == SRC_FILE) m.posName = file_display_name(*s);
  else m.posName = s->name;
  m.posLine = m.line;
  g_column = static_cast<uint32_t>(s->pos);
  msg_setPosition(m.posName.c_str(), &m.posLine, &g_baseColumn, &g_column);
}

void set_position(Macrox &m, const std::string &name, int64_t line) {
  m.noPosition = true;
  m.posName = name;
  m.posLine = line;
  msg_setPosition(m.posName.c_str(), &m.posLine, nullptr, nullptr);
}

}  // namespace macrox

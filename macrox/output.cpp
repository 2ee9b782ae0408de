// The output loop of the preprocessor: one source line at a time, text lines
// copied token by token through macro expansion, runs of empty or skipped
// lines kept as newlines or folded into a line marker, and the markers that
// tell the parser where each output line came from.
#include <cstring>

#include "macrox/macrox.h"

namespace macrox {

namespace {

constexpr size_t OUT_FLUSH = 1 << 16;

void maybe_flush(Macrox &m) {
  if (m.out.size() >= OUT_FLUSH) out_flush(m);
}

struct LineWriter {
  Macrox &m;
  void token() {
    if (m.blankPending) {
      m.out.push_back(' ');
      m.blankPending = false;
    }
  }
};

void sink_out(Macrox &m, Ch c, void *) {
  if (c < 0x7F00) m.out.push_back(static_cast<char>(c));
}

void sink_str(Macrox &, Ch c, void *ctx) { static_cast<Str32 *>(ctx)->push_back(c); }

void write_name(Macrox &m, const Str32 &name) {
  for (Ch c : name)
    if (c < 0x7F00) m.out.push_back(static_cast<char>(c));
}

// mode vnasm: "ifdef NAME" and "ifndef NAME" at the start of a line become "if 1" or "if 0".
void asm_ifdef_rewrite(Macrox &m) {
  Ch c = get_char(m);
  if (!isNameStart(c)) {
    push_back_char(m, c);
    return;
  }
  scan_name(m, c);
  Str32 word = m.nameBuf;
  Str32 lower = word;
  for (Ch &ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
  Ch after = get_char(m);
  bool isIfdef = lower == U"ifdef", isIfndef = lower == U"ifndef";
  if ((isIfdef || isIfndef) && charClass(after) == CC_BLANK) {
    Ch n = skip_blanks(m);
    bool defined = false;
    if (isNameStart(n)) {
      scan_name(m, n);
      defined = lookup_macro(m, m.nameBuf) != nullptr;
    } else {
      push_back_char(m, n);
    }
    bool one = isIfdef ? defined : !defined;
    Str32 text = one ? U"if 1" : U"if 0";
    push_text(m, text.data(), text.size(), SRC_TEXT);
    return;
  }
  push_back_char(m, after);
  push_text(m, word.data(), word.size(), SRC_TEXT);
}

// Copies the rest of a text line, token by token.
void copy_line(Macrox &m) {
  LineWriter w{m};
  Str32 tok;
  for (;;) {
    Ch c = get_char(m);
    if (c == '\n' || c == 0) {
      m.blankPending = false;
      m.out.push_back('\n');
      if (!cur_is_file(m)) m.markerNeeded = true;
      if (c == 0) push_back_char(m, c);
      maybe_flush(m);
      return;
    }
    uint8_t k = charClass(c);
    if (k == CC_LETTER) {
      Ch r = expand_name(m, c);
      if (r != CH_NAME_READY) {
        push_back_char(m, r);
        continue;
      }
      if (m.cur->nunget && m.cur->unget[m.cur->nunget - 1] == CH_PASTE) {
        tok = m.nameBuf;
        if (paste_tokens(m, tok)) continue;
        w.token();
        write_name(m, tok);
        continue;
      }
      w.token();
      write_name(m, m.nameBuf);
      continue;
    }
    if (k == CC_BLANK || c == CH_SEP) {
      if (c < 256) m.blankPending = true;
      continue;
    }
    if (k == CC_DIGIT || k == CC_DOT) {
      tok.clear();
      copy_number(m, c, sink_str, &tok);
      if (paste_tokens(m, tok)) continue;
      w.token();
      write_name(m, tok);
      continue;
    }
    if (k == CC_QUOTE) {
      w.token();
      copy_literal(m, c, sink_out, nullptr);
      continue;
    }
    if (paste_class(c)) {
      tok.assign(1, c);
      if (paste_tokens(m, tok)) continue;
    }
    if (c >= 0x7F00) continue;
    w.token();
    m.out.push_back(static_cast<char>(c));
  }
}

}  // namespace

void OutBuffer::grow(size_t n) {
  const size_t used = size(), cap = static_cast<size_t>(end_ - buf_.get());
  size_t want = cap ? 2 * cap : 16384;
  while (want - used < n) want *= 2;
  std::unique_ptr<char[]> b(new char[want]);
  if (used) std::memcpy(b.get(), buf_.get(), used);
  buf_ = std::move(b);
  cur_ = buf_.get() + used;
  end_ = buf_.get() + want;
}

void out_char(Macrox &m, char c) { m.out.push_back(c); }
void out_text(Macrox &m, const char *s, size_t n) { m.out.append(s, n); }

void out_flush(Macrox &m) {
  if (m.out.empty()) return;
  charge_work(m, m.out.size() / 16);
  if (!m.discardOutput && m.depMode == DEP_NONE && m.outFp) std::fwrite(m.out.data(), 1, m.out.size(), m.outFp);
  m.out.clear();
}

void write_marker(Macrox &m) {
  const InputSource *f = innermost_file(m);
  int64_t line = m.line;
  if (m.inAsm) {
    out_str(m, "\n#endasm");
    --line;
  }
  out_str(m, "\n# ");
  out_str(m, std::to_string(line));
  if (cur_is_file(m) && f) {
    const std::string &name = file_display_name(*f);
    if (name != m.lastMarkerName) {
      out_str(m, " \"");
      out_str(m, name);
      out_char(m, '"');
      m.lastMarkerName = name;
    }
  }
  if (m.inAsm) out_str(m, "\n#asm");
  out_char(m, '\n');
}

// Resolves the pending newlines before text: newlines, or a line marker
// when the correspondence with the source was lost or the run is long.
void flush_pending(Macrox &m, uint64_t &pending) {
  bool marker;
  if (m.markerNeeded) marker = pending > 4 || cur_is_file(m);
  else marker = pending > 4;
  if (marker) write_marker(m);
  else m.out.append(pending, '\n');
  pending = 0;
  m.markerNeeded = false;
}

void output_loop(Macrox &m) {
  uint64_t &pending = m.pending;
  const bool deps = m.depMode != DEP_NONE;
  for (;;) {
    uint32_t lead = 0;
    Ch c;
    m.lineStart = true;
    m.blankPending = false;
    for (;;) {
      c = get_char(m);
      if (c == CH_SEP || charClass(c) == CC_BLANK) {
        if (m.inAsm && c < 256) ++lead;
        // After a kept comment that began the line, a blank stays.
        if (!m.lineStart && c < 256) m.blankPending = true;
        // The blanks that follow do the same; in an asm block each counts.
        if (c < 256 && !m.inAsm) skip_blank_run(m);
        continue;
      }
      break;
    }
    m.lineStart = false;
    if (c == '#') {
      pending = do_directive(m, pending);
      if (m.copyRest) {
        m.copyRest = false;
        push_back_char(m, skip_blanks(m));
        copy_line(m);
      }
      if (deps) {
        m.out.clear();
        pending = 0;
      }
      continue;
    }
    if (c == '\n') {
      ++pending;
      continue;
    }
    if (c == 0) break;
    if (!m.active) {
      if (c != '\n') skip_line(m);
      ++pending;
      continue;
    }
    if (deps) {
      // Nothing is written; macros and directives still run.
      push_back_char(m, c);
      copy_line(m);
      m.out.clear();
      continue;
    }
    flush_pending(m, pending);
    push_back_char(m, c);
    if (m.asmComments) asm_ifdef_rewrite(m);
    if (lead) m.out.append(lead, ' ');
    copy_line(m);
  }
  if (pending && !deps) m.out.push_back('\n');
  if (m.condTop > 0) {
    set_position(m, m.mainName, m.cond[1].line);
    msg(100, m.cond[1].line);
  }
}

}  // namespace macrox

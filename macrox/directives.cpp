// Directive lines: conditional groups, macro definition and removal, file
// inclusion, line control, diagnostics, #asm blocks passed to the assembler
// and #pragma lines passed on to the parser.  The conditional stack and the
// active flag (whether text is copied) live in the run's context.
#include <cctype>
#include <cstring>

#include "c/common/cmode.h"
#include "macrox/macrox.h"

namespace macrox {

namespace {

enum Directive {
  D_UNKNOWN, D_ENDASM, D_ENDIF, D_INCLUDE, D_DEFINE, D_IFDEF, D_PRAGMA, D_IDENT, D_INFO, D_ELIF,
  D_ASM, D_UNDEF, D_IFNDEF, D_ASSERT, D_LINE, D_ERROR, D_ELSE, D_ADVISORY, D_WARNING, D_IF,
};

const struct {
  const char32_t *name;
  Directive id;
} kDirectives[] = {
    {U"endasm", D_ENDASM}, {U"endif", D_ENDIF},   {U"include", D_INCLUDE}, {U"define", D_DEFINE},
    {U"ifdef", D_IFDEF},   {U"pragma", D_PRAGMA}, {U"ident", D_IDENT},     {U"info", D_INFO},
    {U"elif", D_ELIF},     {U"asm", D_ASM},       {U"undef", D_UNDEF},     {U"ifndef", D_IFNDEF},
    {U"assert", D_ASSERT}, {U"line", D_LINE},     {U"error", D_ERROR},     {U"else", D_ELSE},
    {U"advisory", D_ADVISORY}, {U"warning", D_WARNING}, {U"if", D_IF},
};

// The name is taken by value because CM_VNLINK folds it to lower case; the caller still shows the
// spelling from the source in its messages. That mode also accepts "fi" for endif, and CM_VNASM
// accepts "undefine".
Directive recognise(Macrox &m, Str32 name) {
  const uint32_t mode = get_cmode();
  if (mode & CM_VNLINK) {
    for (Ch &c : name)
      if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (name == U"fi") return D_ENDIF;
  }
  if ((mode & CM_VNASM) && name == U"undefine") return D_UNDEF;
  for (const auto &d : kDirectives)
    if (name == d.name) return d.id;
  (void)m;
  return D_UNKNOWN;
}

// The rest of a directive line must be empty; returns the pending count
// with the line's newline added.
uint64_t end_of_line(Macrox &m, uint64_t pending) {
  Ch c = skip_blanks(m);
  if (c != '\n' && c != 0) {
    pmsg(m, 163);
    skip_line(m);
    return pending + 1;
  }
  return pending + (c == '\n');
}

uint64_t drop_line(Macrox &m, uint64_t pending) {
  Ch c = get_char(m);
  if (c == 0) return pending;
  // The first character is tested because it may be the newline itself; skipping from there would
  // lose the following line as well. At the end of input no newline is counted.
  if (c != '\n') skip_line(m);
  return pending + 1;
}

// The rest of the line from its first non-blank character, without macro
// expansion; the newline is left to be read.
std::string collect_line(Macrox &m) {
  std::string text;
  Ch c = skip_blanks(m);
  while (c != '\n' && c != 0) {
    if (c < 0x7F00 && c != '\r') text.push_back(static_cast<char>(c));
    c = get_char(m);
  }
  push_back_char(m, c);
  return text;
}

// Flag 1 says that the enclosing text is active, 2 that #else was seen, 4 that a group was taken.
// For #if 0, #elif 1, #else the level goes 1, 5, 7, and only the #elif text is copied. Levels
// count from 1, since condTop 0 means that no conditional is open.
void push_cond(Macrox &m, uint8_t flags) {
  if (m.condTop >= 31) pfatal(m, 144);
  ++m.condTop;
  m.cond[m.condTop].flags = flags;
  m.cond[m.condTop].line = m.line;
}

// Enters the group of a condition: its text is active when the condition
// holds, and the level then remembers that one of its groups was taken.
void enter_group(Macrox &m, bool holds) {
  m.active = holds;
  if (holds) m.cond[m.condTop].flags |= 4;
}

// The first character of a condition; at the end of the line (no
// condition) it is 108 and false.
bool condition_follows(Macrox &m, Ch &c) {
  c = skip_blanks(m);
  if (c != '\n' && c != 0) return true;
  push_back_char(m, c);
  pmsg(m, 108);
  return false;
}

// if-group: ("if" expression | "ifdef" name | "ifndef" name) end-of-line
uint64_t open_group(Macrox &m, Directive d, uint64_t pending) {
  // The level is pushed before the condition is checked, so the matching #endif finds it even when
  // the condition is missing or malformed.
  push_cond(m, 1);
  Ch c;
  if (!condition_follows(m, c)) return drop_line(m, pending);
  bool holds;
  if (d == D_IF) {
    push_back_char(m, c);
    holds = eval_condition(m);
  } else {
    if (!isNameStart(c)) {
      pmsg(m, 108);
      push_back_char(m, c);
      return drop_line(m, pending);
    }
    scan_name(m, c);
    bool defined = lookup_macro(m, m.nameBuf) != nullptr;
    holds = d == D_IFDEF ? defined : !defined;
  }
  enter_group(m, holds);
  return end_of_line(m, pending);
}

uint64_t do_elif(Macrox &m, uint64_t pending) {
  if (m.condTop == 0) {
    pmsg(m, 102, "elif");
    return drop_line(m, pending);
  }
  CondLevel &lv = m.cond[m.condTop];
  if (lv.flags & 2) {
    pmsg(m, 101, "elif");
    return drop_line(m, pending);
  }
  // The expression is read only if the enclosing text is active and no group was taken yet.
  // Otherwise the line is dropped unevaluated and can cause no messages about its expression.
  if ((lv.flags & 5) != 1) {
    m.active = false;
    return drop_line(m, pending);
  }
  m.active = true;  // the expression is read as active text
  Ch c;
  if (!condition_follows(m, c)) return drop_line(m, pending);
  push_back_char(m, c);
  enter_group(m, eval_condition(m));
  return end_of_line(m, pending);
}

uint64_t do_else(Macrox &m, uint64_t pending) {
  if (m.condTop == 0) {
    pmsg(m, 102, "else");
    return drop_line(m, pending);
  }
  CondLevel &lv = m.cond[m.condTop];
  if (lv.flags & 2) {
    pmsg(m, 101, "else");
    return drop_line(m, pending);
  }
  lv.flags |= 2;
  if (!(lv.flags & 1)) {
    // The enclosing text is inactive: nothing changes.
  } else if (!(lv.flags & 4) && !m.active) {
    m.active = true;
  } else {
    m.active = false;
  }
  if (!m.active) return drop_line(m, pending);
  return end_of_line(m, pending);
}

uint64_t do_endif(Macrox &m, uint64_t pending) {
  if (m.condTop == 0) {
    pmsg(m, 102, "endif");
    return drop_line(m, pending);
  }
  bool was = m.active;
  // Flag 1 of the level being closed holds the state of the text around it, so it is read before
  // the level is popped.
  m.active = (m.cond[m.condTop].flags & 1) != 0;
  if (!was && m.active) m.markerNeeded = true;
  --m.condTop;
  if (!m.active) return drop_line(m, pending);
  return end_of_line(m, pending);
}

// include-line: "include" ( '"' chars '"' | "<" chars ">" ), the name possibly from a macro
bool do_include(Macrox &m, uint64_t &pending) {
  Ch c = skip_blanks(m);
  while (isNameStart(c)) {
    Ch r = expand_name(m, c);
    // A name that does not expand cannot lead to a quote or "<", so it is an error. Otherwise the
    // loop goes on with the first character that came out of the expansion.
    if (r == CH_NAME_READY) {
      pmsg(m, 109);
      pending = drop_line(m, pending);
      return false;
    }
    c = r;
    while (c == CH_SEP || charClass(c) == CC_BLANK) c = get_char(m);
  }
  Ch close;
  if (c == '"') close = '"';
  else if (c == '<') close = '>';
  else {
    pmsg(m, 109);
    push_back_char(m, c);
    pending = drop_line(m, pending);
    return false;
  }
  std::string name;
  // Raw reading covers just the name; each way out of the loop switches it off again before
  // anything is reported.
  m.raw = true;
  for (;;) {
    Ch d = get_char(m);
    if (d == close) break;
    if (d == '\n' || d == 0) {
      m.raw = false;
      push_back_char(m, d);
      pmsg(m, 109);
      pending = drop_line(m, pending);
      return false;
    }
    if (name.size() >= WORK_BUFFER) {
      m.raw = false;
      pfatal(m, 156, "include");
    }
    if (d < 0x7F00 && d != '\r') name.push_back(static_cast<char>(d));
  }
  m.raw = false;
  if ((get_cmode() & CM_ZOT) && name.find_first_of("\\/") != std::string::npos) {
    report_position(m);
    msg_once(1427);
  }
  bool quoted = close == '"';
  // The name is tried as written first, and only then with backslashes turned into slashes:
  // sub\a.h is looked for as sub/a.h. On success nothing after the closing delimiter is read here,
  // so pending is unchanged.
  if (include_search(m, name, quoted)) return true;
  if (name.find('\\') != std::string::npos) {
    std::string slashed = name;
    for (char &ch : slashed)
      if (ch == '\\') ch = '/';
    if (include_search(m, slashed, quoted)) return true;
  }
  pfatal(m, 141, "include", name);
}

// line-line: "line" digits [ '"' name '"' | name ]
uint64_t do_line(Macrox &m, uint64_t pending) {
  std::string text = collect_line(m);
  size_t i = 0;
  uint64_t value = 0;
  bool big = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > (uint64_t{1} << 62)) {
      value = uint64_t{1} << 62;
      big = true;
    }
    ++i;
  }
  if (big) pmsg(m, 2101, text.substr(0, i));
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string rest = text.substr(i);
  bool named = !rest.empty();
  if (named && rest[0] == '"') {
    // The name runs to the last quote of the line. A single quote with no partner is kept as part
    // of the name.
    size_t last = rest.rfind('"');
    if (last > 0) rest = rest.substr(1, last - 1);
  }
  // Read before m.line is set, so the directive's own line is finished and the given number
  // applies to the line after it.
  Ch c = get_char(m);  // the newline
  m.line = static_cast<int64_t>(value);
  if (named) {
    // The search goes from the top of the stack down to the innermost file, passing over sources
    // of other kinds.
    for (size_t k = m.stack.size(); k-- > 0;)
      if (m.stack[k]->kind == SRC_FILE) {
        m.stack[k]->lineName = rest;
        m.stack[k]->hasLineName = true;
        break;
      }
  }
  m.markerNeeded = true;
  return pending + (c == '\n');
}

}  // namespace

// directive: "#" [ name rest-of-line ]
uint64_t do_directive(Macrox &m, uint64_t pending) {
  m.inDirective = true;
  // The destructor clears inDirective on every return path of this long function.
  struct Leave {
    Macrox &m;
    ~Leave() { m.inDirective = false; }
  } leave{m};
  Ch c = skip_blanks(m);
  if (c == '\n' || c == 0) return pending + (c == '\n');
  Str32 name;
  // A line such as # 12 "x.c" is treated as #line. The digit is put back so that do_line reads the
  // whole number.
  if (c >= '0' && c <= '9') {
    push_back_char(m, c);
    name = U"line";
  } else if (isNameStart(c)) {
    scan_name(m, c);
    name = m.nameBuf;
  } else {
    push_back_char(m, c);
  }
  Directive d = recognise(m, name);
  std::string narrow = wide_to_narrow(name);
  if (!cur_is_file(m)) pmsg(m, 161, narrow);

  if (!m.active) {
    switch (d) {
    case D_IF: case D_IFDEF: case D_IFNDEF:
      // Flags 0 record that the surrounding text is inactive. The #elif, #else and #endif of this
      // level then leave it so, and its condition is never evaluated.
      push_cond(m, 0);
      return drop_line(m, pending);
    case D_ELSE: return do_else(m, pending);
    case D_ELIF: return do_elif(m, pending);
    case D_ENDIF: return do_endif(m, pending);
    case D_UNKNOWN: {
      Ch e = skip_blanks(m);
      if (e != '\n' && e != 0) {
        pmsg(m, 163);
        skip_line(m);
        return pending + 1;
      }
      return pending + (e == '\n');
    }
    default: return drop_line(m, pending);
    }
  }

  const bool deps = m.depMode != DEP_NONE;
  // These directives may write output of their own, so one owed newline goes out first. It is
  // taken off the count so that it is not written twice.
  if ((d == D_ENDASM || d == D_PRAGMA || d == D_ASM || d == D_LINE) && pending && !deps) {
    out_char(m, '\n');
    --pending;
  }
  switch (d) {
  case D_IF: case D_IFDEF: case D_IFNDEF: return open_group(m, d, pending);
  case D_ELIF: return do_elif(m, pending);
  case D_ELSE: return do_else(m, pending);
  case D_ENDIF: return do_endif(m, pending);
  case D_DEFINE:
    parse_define(m);
    return end_of_line(m, pending);
  case D_UNDEF:
    parse_undef(m);
    return end_of_line(m, pending);
  case D_INCLUDE:
    // The result is not needed: on a malformed line do_include has already updated pending through
    // the reference, and a file that is not found is fatal.
    do_include(m, pending);
    return pending;
  case D_LINE: return do_line(m, pending);
  case D_ERROR: case D_WARNING: case D_INFO: case D_ADVISORY: {
    std::string text = collect_line(m);
    // collect_line leaves the newline unread, and drop_line then takes and counts it.
    pmsg(m, d == D_ERROR ? 103u : d == D_WARNING ? 162u : d == D_INFO ? 1446u : 1445u, text);
    return drop_line(m, pending);
  }
  case D_ASSERT:
    if (!eval_condition(m)) pmsg(m, 104);
    return end_of_line(m, pending);
  case D_IDENT: {
    Ch e = skip_blanks(m);
    if (e != '\n' && e != 0) {
      pmsg(m, 163);
      skip_line(m);
      return pending + 1;
    }
    return pending + (e == '\n');
  }
  case D_PRAGMA:
    if (deps) return drop_line(m, pending);
    flush_pending(m, pending);
    out_str(m, "#pragma ");
    m.copyRest = true;
    // flush_pending has been given the owed newlines, so the count starts again at 0; copyRest
    // leaves the rest of the line to be copied by the caller.
    return 0;
  case D_ASM:
    if (m.inAsm) {
      pmsg(m, 106);
      return drop_line(m, pending);
    }
    if (!deps) write_marker(m);
    // The marker has just been written, so a second one is not asked for. The owed newlines are
    // given up: 0 is returned without a flush.
    m.markerNeeded = false;
    skip_line(m);
    if (!deps) out_str(m, "#asm\n");
    // Set in dependency mode too, where nothing is written, so that the matching #endasm is not
    // reported as stray.
    m.inAsm = true;
    return 0;
  case D_ENDASM: {
    if (!m.inAsm) {
      pmsg(m, 105);
      return drop_line(m, pending);
    }
    m.inAsm = false;
    if (deps) return drop_line(m, pending);
    flush_pending(m, pending);
    out_str(m, "#endasm ");
    // Leading blanks are dropped, since "#endasm " already ends in one. The rest of the line is
    // then copied with its newline.
    push_back_char(m, skip_blanks(m));
    for (;;) {
      Ch e = get_char(m);
      if (e == 0) {
        // Input that ends without a newline gets one here, so the #endasm line is complete in the
        // output.
        out_char(m, '\n');
        break;
      }
      if (e < 0x7F00) out_char(m, static_cast<char>(e));
      if (e == '\n') break;
    }
    return 0;
  }
  case D_UNKNOWN: {
    pmsg(m, 107, narrow);
    Ch e = skip_blanks(m);
    if (e != '\n' && e != 0) {
      pmsg(m, 163);
      skip_line(m);
      return pending + 1;
    }
    return pending + (e == '\n');
  }
  }
  return pending;
}

}  // namespace macrox

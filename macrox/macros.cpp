// The macro table, #define and #undef, the predefined macros, and the
// expansion of macro calls with argument collection, stringizing and pasting.
//
// An expansion pushes the replacement text as a new input source, so the
// ordinary reader rescans it; marker characters in the text carry parameter
// references, paste operators and do-not-expand marks.  The table has 8192
// chains keyed by the sum of a name's characters plus its length; within a
// chain names of one hash stand in ascending order, and chain order is the
// order of the macro dump and of the HTML report.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "c/common/cmode.h"
#include "macrox/macrox.h"

namespace macrox {

namespace {

// The chain number is the hash modulo this size, and dump_macros walks the chains by number, so
// another size would change the order of the dump.
constexpr uint32_t TABLE_SIZE = 8192;

// The sum ignores the order of the characters: "AB" and "BA" both give 2 + 65 + 66 = 133. Such
// names share a hash and are told apart by insert_macro's ordering.
uint32_t name_hash(const Str32 &name) {
  uint32_t h = static_cast<uint32_t>(name.size());
  for (Ch c : name) h += static_cast<uint32_t>(c);
  return h;
}

// A multiply-and-xor hash for lookups, apart from name_hash so that lookup speed does not depend
// on the dump order. The last step folds high bits into the low ones, which are the bits the index
// mask keeps.
uint64_t index_hash(const Ch *p, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint64_t>(p[i])) * 0x100000001b3ull;
  return h ^ (h >> 29);
}

// Marks an index slot whose macro was removed. It is not a real record, so compare a slot with it
// before following its pointer.
MacroDef *const kTombstone = reinterpret_cast<MacroDef *>(uintptr_t{1});

// The index starts at one page (the first lookups of a larger one each
// fault in a page of its own) and doubles at half full.
void index_grow(Macrox &m) {
  // Live entries are hashed anew into the larger table and the marks of removed ones are dropped,
  // so macroIndexUsed restarts as a count of live entries. The size must stay a power of two
  // because the mask is size - 1.
  ZeroedVector<Macrox::IndexSlot> old = std::move(m.macroIndex);
  m.macroIndex = ZeroedVector<Macrox::IndexSlot>(old.empty() ? 256 : old.size() * 2);
  m.macroIndexUsed = 0;
  const size_t mask = m.macroIndex.size() - 1;
  for (const auto &s : old) {
    if (!s.def || s.def == kTombstone) continue;
    size_t i = s.hash & mask;
    while (m.macroIndex[i].def) i = (i + 1) & mask;
    m.macroIndex[i] = s;
    ++m.macroIndexUsed;
  }
}

// The caller makes sure the name is not in the index; no duplicate is looked for here. The use
// count includes removal marks, so at least half the slots stay null, which is what ends every
// probe loop. With 256 slots, the insertion that finds 128 in use tests 129 * 2 = 258 > 256 and
// grows first.
void index_insert(Macrox &m, MacroDef *d) {
  if ((m.macroIndexUsed + 1) * 2 > m.macroIndex.size()) index_grow(m);
  const size_t mask = m.macroIndex.size() - 1;
  size_t i = d->fullHash & mask;
  while (m.macroIndex[i].def && m.macroIndex[i].def != kTombstone) i = (i + 1) & mask;
  // A slot taken over from a removed macro was counted when it was first filled.
  if (!m.macroIndex[i].def) ++m.macroIndexUsed;
  m.macroIndex[i] = Macrox::IndexSlot{d->fullHash, d};
}

void index_remove(Macrox &m, MacroDef *d) {
  const size_t mask = m.macroIndex.size() - 1;
  for (size_t i = d->fullHash & mask; m.macroIndex[i].def; i = (i + 1) & mask)
    if (m.macroIndex[i].def == d) {
      // A null here would end the probe for entries stored further along the same run, and they
      // would no longer be found.
      m.macroIndex[i].def = kTombstone;
      return;
    }
}

// Takes the record out of the index, the ordered set and its chain, but does not free it; that is
// left to the caller. It must run before the name changes, since the set finds its place by hash
// and name.
void unlink_macro(Macrox &m, MacroDef *d) {
  index_remove(m, d);
  m.macroOrder.erase(d);
  const uint32_t b = d->hash % TABLE_SIZE;
  if (d->prev) d->prev->next = d->next;
  else m.macroTable[b].head = d->next;
  if (d->next) d->next->prev = d->prev;
  else m.macroTable[b].tail = d->prev;
  d->next = d->prev = nullptr;
}

// Before the first record of the chain with the same hash whose name is not
// less than the new name, else at the chain's end.
void insert_macro(Macrox &m, MacroDef *d) {
  const uint32_t b = d->hash % TABLE_SIZE;
  // The set is ordered by hash and then name, so this finds the neighbour without walking the
  // chain. The result may have a larger hash and belong to another chain, hence the test of the
  // hash. With "BA" present, "AB" goes in before it; "CA" has a different hash and goes to the end
  // of its own chain.
  auto it = m.macroOrder.lower_bound(Macrox::OrderLess::Key{d->hash, &d->name});
  MacroDef *before = it != m.macroOrder.end() && (*it)->hash == d->hash ? *it : nullptr;
  if (before) {
    d->next = before;
    d->prev = before->prev;
    if (before->prev) before->prev->next = d;
    else m.macroTable[b].head = d;
    before->prev = d;
  } else {
    d->prev = m.macroTable[b].tail;
    d->next = nullptr;
    if (d->prev) d->prev->next = d;
    else m.macroTable[b].head = d;
    m.macroTable[b].tail = d;
  }
  m.macroOrder.insert(it, d);
  index_insert(m, d);
}

// Clearing fromStart marks the text as final, so macro_body returns it as it stands from now on.
void set_body(MacroDef *d, const std::string &text) {
  d->body = narrow_to_wide(text);
  d->hasBody = true;
  d->fromStart = 0;
}

// The enclosing macro source of a pushed-back text, whose macro that text may see.
const MacroDef *enclosing_macro(const Macrox &m) {
  // Looks from the top of the stack down past argument and pasted texts. A file met first means
  // that no macro body encloses the text.
  for (size_t i = m.stack.size(); i-- > 0;) {
    const InputSource *s = m.stack[i];
    if (s->kind == SRC_MACRO) return s->macro;
    if (s->kind == SRC_FILE) return nullptr;
  }
  return nullptr;
}

// Raw mode keeps the reader from acting on comment openers and trigraphs inside the literal; the
// former mode is restored on the way out. A line end or end of input is pushed back for the
// caller's loop, and *terminated then stays false.
void append_literal(Macrox &m, Str32 &t, Ch quote, bool *terminated) {
  bool wasRaw = m.raw;
  m.raw = true;
  t.push_back(quote);
  *terminated = false;
  for (;;) {
    Ch c = get_char(m);
    if (c == 0 || c == '\n') {
      push_back_char(m, c);
      break;
    }
    if (c == '\r') continue;
    t.push_back(c);
    if (c == quote) {
      *terminated = true;
      break;
    }
    // The character after a backslash is taken along unexamined, so \" does not end the literal.
    if (c == '\\') {
      Ch d = get_char(m);
      if (d == 0 || d == '\n') {
        push_back_char(m, d);
        break;
      }
      t.push_back(d);
    }
  }
  m.raw = wasRaw;
}

// Discards every text above the innermost file after a runaway expansion.
void discard_expansions(Macrox &m) {
  while (m.stack.size() > 1 && m.cur->kind != SRC_FILE) {
    InputSource *s = m.stack.back();
    m.stack.pop_back();
    m.cur = m.stack.back();
    m.line = s->savedLine;
    // Each dropped source must pass through here, or the macros it held disabled would stay hidden
    // for the rest of the run.
    source_ended(m, s);
    s->args.clear();
    m.freeSources.push_back(s);
  }
}

// Leaves the rest of a directive line unread but its newline.
void skip_to_eol(Macrox &m) {
  for (;;) {
    Ch c = get_char(m);
    if (c == '\n' || c == 0) {
      push_back_char(m, c);
      return;
    }
  }
}

}  // namespace

void macros_init(Macrox &m) {
  // Zeroed blocks: a run touches only the chains its names use.
  m.macroTable = ZeroedVector<Macrox::Chain>(TABLE_SIZE);
  // On an empty index this makes the first 256 slots. It has to happen before any lookup, because
  // the mask of an empty index would not limit the slot number.
  index_grow(m);
}

// h must be index_hash of the same name. The full hashes are compared first, so names are compared
// only on a likely match.
MacroDef *lookup_hashed(Macrox &m, const Str32 &name, uint64_t h) {
  const size_t mask = m.macroIndex.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const Macrox::IndexSlot &s = m.macroIndex[i];
    if (!s.def) return nullptr;
    if (s.hash == h && s.def != kTombstone && s.def->name == name) return s.def;
  }
}

MacroDef *lookup_macro(Macrox &m, const Str32 &name) {
  return lookup_hashed(m, name, index_hash(name.data(), name.size()));
}

// The scanned name stays in m.nameBuf, where callers take it from when the result is null. A macro
// whose text is being read is hidden by its disable count, which stops self-reference; the one
// exception is a pasted text read directly inside that macro's own body.
MacroDef *find_macro(Macrox &m, Ch first) {
  scan_name(m, first);
  MacroDef *d = lookup_macro(m, m.nameBuf);
  if (!d || d->disable <= 0) return d;
  if (m.cur && m.cur->kind == SRC_TEXT && enclosing_macro(m) == d) return d;
  return nullptr;
}

// Replaces any earlier record of the name with a fresh one, or with remove set only takes it out;
// an unknown name is then no error. The returned record belongs to the table, and a later
// definition through here may free it.
MacroDef *define_macro(Macrox &m, const Str32 &name, bool remove, bool *existed) {
  const uint64_t h = index_hash(name.data(), name.size());
  MacroDef *old = lookup_hashed(m, name, h);
  if (existed) *existed = old != nullptr;
  if (old) {
    unlink_macro(m, old);
    if (old->disable > 0) {
      // Its text is still being read: keep the record alive but out of the table.
      old->name.push_back(CH_NOEXPAND);
      m.retired.push_back(old);
    } else {
      delete old;
    }
  }
  if (remove) return nullptr;
  MacroDef *d = new MacroDef;
  d->name = name;
  d->hash = name_hash(name);
  d->fullHash = h;
  insert_macro(m, d);
  return d;
}

void predefine_macros(Macrox &m) {
  // __LINE__ and __FILE__ get a negative params code instead of a text, because expand_macro must
  // build theirs at each use.
  set_body(define_macro(m, U"__STDC__", false), "1");
  define_macro(m, U"__LINE__", false)->params = -2;
  define_macro(m, U"__FILE__", false)->params = -3;
  // The time is taken now; converting it to local time reads the time
  // zone's files, which a unit that never names these macros need not pay.
  m.startTime = static_cast<int64_t>(std::time(nullptr));
  MacroDef *dateDef = define_macro(m, U"__DATE__", false);
  dateDef->hasBody = true;
  dateDef->fromStart = 1;
  MacroDef *timeDef = define_macro(m, U"__TIME__", false);
  timeDef->hasBody = true;
  timeDef->fromStart = 2;
}

// Readers of a body go through here rather than d.body, since the date and time texts are built on
// first use. Both are cut from one startText, so they always describe the same moment.
const Str32 &macro_body(Macrox &m, MacroDef &d) {
  if (d.fromStart) {
    if (m.startText.empty()) {
      const std::time_t now = static_cast<std::time_t>(m.startTime);
      char buf[32] = "Thu Jan  1 00:00:00 1970";
      if (const std::tm *tm = std::localtime(&now)) {
        char made[32];
        if (std::strftime(made, sizeof made, "%a %b %e %H:%M:%S %Y", tm) >= 24) std::memcpy(buf, made, sizeof buf);
      }
      m.startText = buf;
    }
    // "Mmm dd yyyy" and "hh:mm:ss", in double quotes.
    const std::string &text = m.startText;
    std::string body(1, '"');
    // From "Thu Jan  1 00:00:00 1970", offset 4 for 7 characters gives "Jan  1 " and offset 20
    // gives "1970"; the time is the 8 characters from offset 11.
    if (d.fromStart == 1) body.append(text, 4, 7).append(text, 20, 4);
    else body.append(text, 11, 8);
    body += '"';
    set_body(&d, body);
  }
  return d.body;
}

void define_from_option(Macrox &m, const std::string &text) {
  // NAME or NAME=TEXT; the name is cut to the significant length, the
  // body is "1" without a text.  Both are widened in place.
  const size_t eq = text.find('=');
  const size_t given = eq == std::string::npos ? text.size() : eq;
  // The cut matches the one scan_name makes; a longer name in the table would never be found. Only
  // the first '=' divides, so "A=B=C" defines A as "B=C", and "A=" gives an empty body.
  Str32 wname(std::min<size_t>(given, m.sigLen), 0);
  for (size_t i = 0; i < wname.size(); ++i) wname[i] = static_cast<unsigned char>(text[i]);
  MacroDef *d = define_macro(m, wname, false);
  if (eq == std::string::npos) {
    d->body.assign(1, '1');
  } else {
    d->body.resize(text.size() - eq - 1);
    for (size_t i = eq + 1; i < text.size(); ++i) d->body[i - eq - 1] = static_cast<unsigned char>(text[i]);
  }
  d->hasBody = true;
  d->fromStart = 0;
  if (m.html) report_macro_row(m, *d);
}

// define-line: name [ "(" [ name { "," name } ] ")" ] body
void parse_define(Macrox &m) {
  Ch c = skip_blanks(m);
  if (!isNameStart(c)) {
    push_back_char(m, c);
    pmsg(m, 112);
    skip_to_eol(m);
    return;
  }
  scan_name(m, c);
  // A copy is needed because each later scan_name overwrites m.nameBuf.
  Str32 name = m.nameBuf;
  std::vector<Str32> params;
  // -1 means no parameter list, so expand_macro looks for no call; 0 means an empty list "()",
  // which still needs one.
  int32_t count = -1;
  // Blanks are not skipped here: "(" opens a parameter list only when it touches the name.
  // "#define F (x)" thus gives F the body "(x)".
  c = get_char(m);
  if (c == '(') {
    count = 0;
    c = skip_blanks(m);
    if (c != ')') {
      for (;;) {
        if (!isNameStart(c)) {
          push_back_char(m, c);
          pmsg(m, 112);
          skip_to_eol(m);
          return;
        }
        scan_name(m, c);
        params.push_back(m.nameBuf);
        c = skip_blanks(m);
        if (c == ')') break;
        if (c != ',') {
          push_back_char(m, c);
          pmsg(m, 112);
          skip_to_eol(m);
          return;
        }
        if (params.size() >= static_cast<size_t>(MAX_PARAMS)) pfatal(m, 148);
        c = skip_blanks(m);
      }
      count = static_cast<int32_t>(params.size());
    }
    c = get_char(m);
  }
  // The body, to the end of the line.
  Str32 body;
  bool unterminated = false;
  auto trimBlank = [&] {
    while (!body.empty() && body.back() == ' ') body.pop_back();
  };
  for (;; c = get_char(m)) {
    if (c == '\n' || c == 0) break;
    if (body.size() >= WORK_BUFFER) pfatal(m, 156, "define");
    uint8_t k = charClass(c);
    if (c == CH_SEP) continue;
    // A run of blanks becomes one space, and none is kept at the start of the body or after a
    // paste or stringize marker. This lets bodies that differ only in spacing compare equal below.
    if (k == CC_BLANK && c != CH_PASTE) {
      if (!body.empty() && body.back() != ' ' && body.back() != CH_PASTE && body.back() != CH_STRINGIZE)
        body.push_back(' ');
      continue;
    }
    if (k == CC_LETTER) {
      scan_name(m, c);
      size_t i = 0;
      for (; i < params.size(); ++i)
        if (params[i] == m.nameBuf) break;
      // A parameter is stored as one character that holds its position: for F(a,b) the body "b-a"
      // becomes CH_PARAM+1, '-', CH_PARAM+0.
      if (i < params.size()) {
        body.push_back(CH_PARAM + static_cast<Ch>(i));
      } else {
        if (m.nameBuf == name) body.push_back(CH_NOEXPAND);
        body += m.nameBuf;
      }
      continue;
    }
    if (c == '#') {
      Ch d = get_char(m);
      if (d == '#') {
        trimBlank();
        body.push_back(CH_PASTE);
        Ch e = skip_blanks(m);
        if (charClass(e) == CC_DIGIT) {
          while (charClass(e) == CC_DIGIT) {
            body.push_back(e);
            e = get_char(m);
          }
          body.push_back(CH_PASTE);
        } else if (charClass(e) != CC_LETTER) {
          if (e >= 0x20 && e < 0x7F) pmsg(m, 137, static_cast<char>(e));
          else pmsg(m, 138, static_cast<int>(e));
        }
        c = e;
        // Re-examine e as the next body character.
        push_back_char(m, c);
        continue;
      }
      // Blanks after '#' are dropped so that the parameter directly follows the marker, the only
      // place where expand_macro looks for it.
      body.push_back(CH_STRINGIZE);
      push_back_char(m, d);
      Ch e = skip_blanks(m);
      push_back_char(m, e);
      continue;
    }
    if (k == CC_QUOTE) {
      bool ok;
      // The literal is copied whole, so a parameter name inside quotes is not replaced.
      append_literal(m, body, c, &ok);
      if (!ok) unterminated = true;
      continue;
    }
    if (c == '\\') {
      // The escaped character is stored here as well, so that it cannot start a literal, a name or
      // a '#' operator.
      body.push_back(c);
      Ch d = get_char(m);
      if (d == '\n' || d == 0) {
        push_back_char(m, d);
        continue;
      }
      body.push_back(d);
      continue;
    }
    body.push_back(c);
  }
  // The newline goes back so that the reader of the directive still finds the end of the line.
  push_back_char(m, c);
  trimBlank();
  if (unterminated) pmsg(m, 113);

  MacroDef *d = lookup_macro(m, name);
  if (d) {
    // macro_body is called so that a date or time text not yet built is compared by its real
    // content.
    bool same = d->hasBody && macro_body(m, *d) == body;
    if (!same) {
      std::string n = wide_to_narrow(name);
      if (d->defFile.empty()) pmsg(m, 111, n, "<command line>", 0);
      else pmsg(m, 111, n, d->defFile, d->defLine);
    }
  } else {
    d = define_macro(m, name, false);
    if (const InputSource *f = innermost_file(m)) d->defFile = file_display_name(*f);
    d->defLine = m.line;
  }
  // A redefined macro keeps its record and its place in the chain, and defFile and defLine still
  // name the first definition. Replacing the text does not disturb an expansion being read,
  // because push_text gave that source its own copy.
  d->body = std::move(body);
  d->hasBody = true;
  d->fromStart = 0;
  d->params = count;
  if (m.html) report_macro_row(m, *d);
}

void parse_undef(Macrox &m) {
  Ch c = skip_blanks(m);
  if (!isNameStart(c)) {
    push_back_char(m, c);
    pmsg(m, 114);
    return;
  }
  scan_name(m, c);
  define_macro(m, m.nameBuf, true);
}

// expansion: name [ "(" arguments ")" ]; the first name of each new text is
// looked up at once.
Ch expand_name(Macrox &m, Ch first) {
  // Returns CH_NAME_READY when the name in m.nameBuf is to be used as it stands, else the first
  // character of the expansion, already consumed. With A defined as B and B as 1, A pushes "B", B
  // is looked up and pushes "1", and '1' is returned.
  if (cur_is_file(m)) m.expansionDepth = 0;
  if (!isNameStart(first)) return first;
  Ch c = first;
  for (;;) {
    MacroDef *d = find_macro(m, c);
    if (!d) return CH_NAME_READY;
    // A name that stands left of a paste must reach paste_tokens unexpanded, so the next character
    // is looked at first.
    Ch nx = get_char(m);
    push_back_char(m, nx);
    if (nx == CH_PASTE) return CH_NAME_READY;
    if (!expand_macro(m, d)) return CH_NAME_READY;
    c = get_char(m);
    if (!isNameStart(c)) return c;
  }
}

// Collects the arguments, builds the replacement text and pushes it as a source; true means it was
// pushed. On false the name is still in m.nameBuf for the caller to use as plain text.
bool expand_macro(Macrox &m, MacroDef *d) {
  charge_work(m, 1);
  if (m.html) report_macro_row(m, *d);
  if (m.expansionDepth == 0) m.firstExpansion = d;
  // The depth counts macro sources still open. Reaching the limit drops all texts down to the file
  // and reports both this macro and the one that began the chain.
  if (m.expansionDepth + 1 >= MAX_EXPANSION_DEPTH) {
    std::string a = wide_to_narrow(d->name);
    std::string b = m.firstExpansion ? wide_to_narrow(m.firstExpansion->name) : a;
    pmsg(m, 115, a, b);
    discard_expansions(m);
    m.expansionDepth = 0;
    return false;
  }
  Str32 t;
  if (d->params == -3) {
    t.push_back('"');
    const InputSource *f = innermost_file(m);
    if (f)
      for (char ch : file_display_name(*f)) {
        // The file name becomes a string literal, so its backslashes are doubled: a\b.c gives
        // "a\\b.c".
        if (ch == '\\') t.push_back('\\');
        t.push_back(static_cast<unsigned char>(ch));
      }
    t.push_back('"');
  } else if (d->params == -2) {
    t = narrow_to_wide(std::to_string(m.line));
  } else if (d->params < -1) {
    pfatal(m, 150, wide_to_narrow(d->name));
  }
  std::vector<Str32> args;
  if (d->params >= 0) {
    // The call: blanks and newlines may stand between the name and "(".
    bool blanks = false;
    int newlines = 0;
    Ch c;
    for (;;) {
      c = get_char(m);
      if (c == '\n') {
        ++newlines;
        continue;
      }
      if (c == CH_SEP || charClass(c) == CC_BLANK) {
        blanks = true;
        continue;
      }
      break;
    }
    if (c != '(') {
      // Pushed-back characters are read last in, first out, so they go back in reverse: the reader
      // then meets the blank, one newline and the character. Further newlines are not given back,
      // which is why a marker is asked for.
      push_back_char(m, c);
      if (newlines) push_back_char(m, '\n');
      if (blanks) push_back_char(m, ' ');
      if (newlines > 1) m.markerNeeded = true;
      return false;
    }
    if (newlines) m.markerNeeded = true;
    // Kept for the message about an unclosed call, since m.line has moved on by the time the input
    // ends.
    int64_t callLine = m.line;
    Str32 arg;
    // Commas split arguments only at depth 0, so F((a,b),c) has the two arguments "(a,b)" and "c".
    int depth = 0;
    bool pendingBlank = false, anyComma = false;
    // A paste of the calling macro's body inside the argument: the tokens
    // on both sides join with no blank between them.
    bool pasting = false;
    size_t work = 0;
    auto finish = [&] {
      if (args.size() >= static_cast<size_t>(MAX_PARAMS)) pfatal(m, 151);
      work += arg.size() + 1;
      if (work > WORK_AREA) pfatal(m, 149);
      args.push_back(std::move(arg));
      arg.clear();
      pendingBlank = false;
    };
    for (;;) {
      c = get_char(m);
      if (c == 0) {
        pmsg(m, 116, callLine);
        // The expansion still goes on, with no arguments.
        args.clear();
        arg.clear();
        push_back_char(m, c);
        break;
      }
      if (c == CH_PASTE && !arg.empty()) {
        pasting = true;
        pendingBlank = false;
        continue;
      }
      if (c == '\n' || c == CH_SEP || c == CH_PASTE || charClass(c) == CC_BLANK) {
        if (c == '\n') m.markerNeeded = true;
        if (!arg.empty() && !pasting) pendingBlank = true;
        continue;
      }
      pasting = false;
      if (depth == 0 && (c == ')' || c == ',')) {
        if (c == ',') anyComma = true;
        // F() has no arguments at all, while F(,) has two empty ones.
        if (c == ')' && !anyComma && args.empty() && arg.empty()) break;
        finish();
        if (c == ')') break;
        continue;
      }
      // A blank is written only once more text follows, so runs shrink to one space and blanks at
      // either end of an argument vanish.
      if (pendingBlank) {
        arg.push_back(' ');
        pendingBlank = false;
      }
      if (arg.size() > WORK_AREA) pfatal(m, 149);
      if (c == '(') ++depth;
      else if (c == ')') --depth;
      if (charClass(c) == CC_QUOTE) {
        bool ok;
        append_literal(m, arg, c, &ok);
        continue;
      }
      if (c == '\\') {
        arg.push_back(c);
        Ch e = get_char(m);
        if (e == 0) {
          push_back_char(m, e);
          continue;
        }
        arg.push_back(e);
        continue;
      }
      if (isNameStart(c)) {
        // In an argument or pasted text the name is expanded now. The first character of the
        // result goes back to the reader, so a comma or parenthesis there counts like any other in
        // the call.
        if (m.cur->kind == SRC_ARG || m.cur->kind == SRC_TEXT) {
          Ch r = expand_name(m, c);
          if (r != CH_NAME_READY) {
            push_back_char(m, r);
            continue;
          }
          Str32 left = m.nameBuf;
          if (paste_tokens(m, left)) continue;
          arg += left;
        } else {
          // A name equal to the called macro is stored unmarked: its own
          // disable count is lowered while the argument is read, so a
          // nested call such as F(F(1)) expands.
          scan_name(m, c);
          arg += m.nameBuf;
        }
        continue;
      }
      arg.push_back(c);
    }
    // A wrong count is only reported. Extra arguments are never referred to, and a parameter
    // without one reads as nothing.
    if (static_cast<int32_t>(args.size()) != d->params && !(get_cmode() & CM_ZOT) &&
        d->name != U"__interrupt")
      pmsg(m, 171, wide_to_narrow(d->name), static_cast<int>(args.size()), static_cast<int>(d->params));
  }
  // Only the operands of stringizing and pasting are replaced here, with the argument as
  // collected. Other parameters stay as markers, and the reader calls push_argument when it
  // reaches them.
  if (d->params >= -1) {
    const Str32 &b = macro_body(m, *d);
    t.reserve(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
      Ch c = b[i];
      if (c == CH_STRINGIZE) {
        if (i + 1 < b.size() && isParamChar(b[i + 1])) {
          uint32_t k = b[++i] - CH_PARAM;
          t.push_back('"');
          if (k < args.size())
            for (Ch a : args[k]) {
              // Quotes and backslashes are escaped to keep the result one literal: the argument a
              // "b" becomes "a \"b\"".
              if (a == '\\' || a == '"') t.push_back('\\');
              t.push_back(a);
            }
          t.push_back('"');
        } else {
          pmsg(m, 172);
          t.push_back('#');
          if (i + 1 < b.size()) t.push_back(b[++i]);
        }
      } else if (c == CH_PASTE) {
        // The left operand was already copied to t as a parameter marker, so it is taken back off
        // and replaced by its argument.
        if (!t.empty() && isParamChar(t.back()) && t.back() - CH_PARAM < args.size()) {
          uint32_t k = t.back() - CH_PARAM;
          t.pop_back();
          t += args[k];
        }
        t.push_back(CH_PASTE);
        if (i + 1 < b.size() && isParamChar(b[i + 1]) && b[i + 1] - CH_PARAM < args.size()) {
          const Str32 &a = args[b[++i] - CH_PARAM];
          // The mark gives paste_tokens something to accept even when the argument is empty; it is
          // dropped from the joined token. Without it, an empty operand followed by ';' would be
          // reported as a bad paste.
          if (a.empty() || a[0] != CH_NOEXPAND) t.push_back(CH_NOEXPAND);
          t += a;
        }
      } else {
        t.push_back(c);
      }
      if (t.size() > EXPANSION_CAP) pfatal(m, 153, wide_to_narrow(d->name));
    }
  }
  // Hides the macro's name while its text is read; source_ended undoes both counts when the source
  // is popped.
  ++d->disable;
  ++m.expansionDepth;
  InputSource *s = push_text(m, t.data(), t.size(), SRC_MACRO);
  s->macro = d;
  s->name = wide_to_narrow(d->name);
  // The source owns the arguments because the parameter markers in its text are resolved only as
  // they are read.
  if (!args.empty()) s->args = std::move(args);
  return true;
}

void push_argument(Macrox &m, uint32_t i) {
  InputSource *s = m.cur;
  if (s->kind != SRC_MACRO || !s->macro || static_cast<int32_t>(i) >= s->macro->params)
    pfatal(m, 152, static_cast<unsigned>(CH_PARAM + i));
  if (i >= s->args.size()) return;
  MacroDef *d = s->macro;
  // Copy out first: pushing may recycle storage of the source list.
  const Str32 &a = s->args[i];
  InputSource *n = push_text(m, a.data(), a.size(), SRC_ARG);
  n->reenabled = d;
  n->name = s->name;
  // The macro may be called again inside its own argument. For F(F(1)) the count is 1 in the outer
  // body, 0 while the argument is read, so that the inner F is found, and 1 again when
  // source_ended closes the argument.
  --d->disable;
}

// The callers take the source off the stack first, then this reverses what expand_macro or
// push_argument did to the counts. The pointers are cleared because the source will be reused.
void source_ended(Macrox &m, InputSource *s) {
  if (s->kind == SRC_MACRO && s->macro) {
    if (--s->macro->disable < 0) pfatal(m, 158, wide_to_narrow(s->macro->name));
    if (m.expansionDepth) --m.expansionDepth;
  } else if (s->kind == SRC_ARG && s->reenabled) {
    ++s->reenabled->disable;
  }
  s->macro = nullptr;
  s->reenabled = nullptr;
}

bool paste_class(Ch c) {
  switch (charClass(c)) {
  case CC_DIGIT: case CC_LETTER: case CC_PLUS: case CC_MINUS: case CC_STAR: case CC_SLASH:
  case CC_PERCENT: case CC_AMP: case CC_BAR: case CC_CARET: case CC_LT: case CC_GT: case CC_NOT:
    return true;
  default:
    return false;
  }
}

// paste: left-token PASTE right-token, read as one new token.
bool paste_tokens(Macrox &m, const Str32 &left) {
  Ch c = get_char(m);
  if (c != CH_PASTE) {
    push_back_char(m, c);
    return false;
  }
  // The paste marker is used up by now. If the right side cannot be joined, its character goes
  // back and the false result leaves the left token to stand alone.
  Ch d = get_char(m);
  bool op = d == '+' || d == '-' || d == '&' || d == '|' || d == '<' || d == '>';
  if (!op && d != CH_NOEXPAND && charClass(d) != CC_LETTER && charClass(d) != CC_DIGIT) {
    pmsg(m, 169, static_cast<int>(d));
    push_back_char(m, d);
    return false;
  }
  // Leading marks are dropped so that the joined name can match a table entry: in the body of F,
  // F##1 must become plain F1.
  size_t i = 0;
  while (i < left.size() && left[i] == CH_NOEXPAND) ++i;
  Str32 joined(left.begin() + static_cast<std::ptrdiff_t>(i), left.end());
  if (op) {
    // One operator character is enough, as '+' pasted to '+' gives "++"; what follows stays in the
    // source and is read after the joined token.
    joined.push_back(d);
  } else {
    for (;;) {
      if (d != CH_NOEXPAND) joined.push_back(d);
      if (joined.size() >= WORK_BUFFER) pfatal(m, 155, wide_to_narrow(left));
      d = get_char(m);
      if (!isNameChar(d)) break;
    }
    push_back_char(m, d);
  }
  // The joined token is read again as a text of its own, so a name made by pasting can itself be
  // expanded.
  push_text(m, joined.data(), joined.size(), SRC_TEXT);
  return true;
}

void dump_macros(Macrox &m, FILE *fp) {
  std::string line;
  for (const Macrox::Chain &chain : m.macroTable)
    for (MacroDef *d = chain.head; d; d = d->next) {
      // Leaves out macros without a stored text, such as __LINE__ and __FILE__.
      if (!d->hasBody || d->params < -1) continue;
      line = "#define ";
      line += wide_to_narrow(d->name);
      if (d->params > 0) {
        line += '(';
        for (int32_t i = 0; i < d->params; ++i) {
          if (i) line += ',';
          // Parameter names are not kept after the definition, so they are made up from positions:
          // F(a,b) with body a+b prints as "#define F(val0,val1) val0+val1".
          line += "val" + std::to_string(i);
        }
        line += ')';
      }
      line += ' ';
      for (Ch c : macro_body(m, *d)) {
        if (isParamChar(c)) line += "val" + std::to_string(c - CH_PARAM);
        else if (c == CH_PASTE) line += " ##";
        else if (c == '\t' || c == '\n') line += static_cast<char>(c);
        else if (c < 32) {
          // Other control characters print in caret form: 1 becomes ^A, as 1 + 64 is 'A'.
          line += '^';
          line += static_cast<char>(c + 64);
        } else if (c < 127) line += static_cast<char>(c);
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), fp);
    }
}

}  // namespace macrox

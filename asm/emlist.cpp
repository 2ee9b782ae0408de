// The listing and the relocatable listing.
#include "asm/emlist.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "asm/device.h"
#include "asm/emasm.h"
#include "asm/emit.h"
#include "asm/emobj.h"
#include "asm/symtab.h"
#include "asm/target.h"
#include "common/alert.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "objfmt/objfile.h"
#include "objfmt/records.h"

namespace {

// Column where source text starts on lines that are not plain comments. The line number takes 7
// columns and the address 7 more, which leaves 18 for encoded words before the text is pushed
// right.
constexpr size_t kTextColumn = 32;

// Builds both listings in one pass. Text goes through put() into both, and fixup() is the one
// place where they differ. The plain listing stays in memory until the end, while the relocatable
// one is written record by record, so its pending text must be flushed before any other record.
struct Listing {
  explicit Listing(AsmContext &c) : ctx(c) {}
  AsmContext &ctx;
  std::string lst;                 // the listing text
  ObjFileWriter *rlf = nullptr;    // the relocatable listing
  std::string lrText;              // pending LR_TEXT bytes
  // Sticky result of the record writes. Each write stands before `&& ok`, so it still runs after
  // an earlier failure, and write_listing commits nothing once this is false.
  bool ok = true;
  int64_t lineNumber = 0;
  // Zero means that the next line() call prints a page header first.
  int64_t linesOnPage = 0;
  int64_t page = 0;
  int64_t width = 132, length = 0;
  std::string time;                // ctime text, with its newline
  uint32_t wordDigits = 4;
  bool symbolHeader = false;

  // Text into both files.
  void put(const std::string &s) {
    lst += s;
    lrText += s;
    // Full records leave at once, so less than OBJ_MAX_BODY bytes stay pending between calls.
    while (lrText.size() >= OBJ_MAX_BODY) {
      ok = rlf->record(REC_LR_TEXT, std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(lrText.data()), OBJ_MAX_BODY)) && ok;
      lrText.erase(0, OBJ_MAX_BODY);
    }
  }
  void flushText() {
    if (lrText.empty()) return;
    ok = rlf->record(REC_LR_TEXT, std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(lrText.data()), lrText.size())) && ok;
    lrText.clear();
  }
  // A relocatable field: `shown` in the listing; `before`, a fix-up and
  // `after` in the relocatable listing.
  void fixup(const std::string &shown, const ExprValue &e, uint32_t value, uint8_t kindSize, uint32_t digits,
             const std::string &before, const std::string &after) {
    lst += shown;
    lrText += before;
    // Text records and fix-ups are read in file order, so the text in front of the field has to be
    // written before the fix-up record.
    flushText();
    std::vector<uint8_t> code;
    if (!emit_exprCode(e, code)) code = {0x03, 0, 0, 0, 0, 0x12};
    ObjBody b;
    obj_putLrReloc(b, ObjLrReloc{value, 0, kindSize, static_cast<uint8_t>(digits & 15), code});
    ok = rlf->record(REC_LR_RELOC, b) && ok;
    // Callers choose `before` and `after` so that both listings keep the same columns: " 0012' "
    // takes 7 columns, as do one space, 4 digits and two spaces.
    lrText += after;
  }

  void header() {
    char buf[512];
    const std::string version = ctx.opt.version;
    const char *banner = symbolHeader ? "Quorvane Technology VYK Macro Assembler" : "Quorvane Vantrel KV8 Assembler";
    ++page;
    if (length) {
      const int pad = static_cast<int>(width - 40 - static_cast<int64_t>(version.size()));
      std::snprintf(buf, sizeof buf, "\n\n%s %s%*s %lld\n", banner, version.c_str(), std::max(pad, 0), "Page",
                    static_cast<long long>(page));
    } else {
      std::snprintf(buf, sizeof buf, "\n\n%s %s\n", banner, version.c_str());
    }
    put(buf);
    // The time text is 24 characters and a newline. With a width of 132 the title gets 106
    // columns, then a space and the time, 131 in all. That newline also ends the title line.
    const int w = static_cast<int>(std::max<int64_t>(width - 26, 0));
    const char *title = symbolHeader ? "Symbol Table" : (ctx.title ? ctx.title : "");
    std::snprintf(buf, sizeof buf, "%-*.*s %s", w, w, title, time.c_str());
    put(buf);
    if (!symbolHeader) put(std::string(ctx.subtitle ? ctx.subtitle : "") + "\n");
    // Two blank lines, the banner, the title and the subtitle. Being nonzero, the count also keeps
    // an unpaged listing to a single header before the symbol table.
    linesOnPage = 5;
  }
  void endLine() {
    ++linesOnPage;
    // With a length of 66 the break comes when the count reaches 62, so 57 lines follow the 5 of
    // the header. The header itself waits for the next line, so a page that gets no text gets no
    // header.
    if (length && linesOnPage >= length - 4) {
      put("\f");
      linesOnPage = 0;
    }
  }

  // One listing line: `value` (an address or a symbol's value) and the
  // encoded fields go with the first physical line.
  void line(const std::string &textIn, const ExprValue *value, bool valueRelocatable, std::vector<ListFixup> *fixups) {
    std::string text = textIn;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    size_t first = text.find_first_not_of(" \t");
    // A line starting with a single ';' is listed without address or fields, its text directly
    // after the line number. One starting with ";;" is laid out like a statement.
    const bool comment = first != std::string::npos && text[first] == ';' && (first + 1 >= text.size() || text[first + 1] != ';');
    bool continuation = false;
    // Counts calls, not physical lines: continuation lines show "+" in place of a number.
    ++lineNumber;
    for (;;) {
      if (linesOnPage == 0) header();
      char buf[64];
      if (continuation) put("      +");
      else {
        std::snprintf(buf, sizeof buf, "%6lld ", static_cast<long long>(lineNumber));
        put(buf);
      }
      size_t column = 7;
      if (!continuation && !comment) {
        if (value && valueRelocatable) {
          std::snprintf(buf, sizeof buf, " %4.4llX' ", static_cast<unsigned long long>(value->v_offs));
          fixup(buf, *value, static_cast<uint32_t>(value->v_offs), 0x34, wordDigits, " ", "  ");
          column += 7;
        } else if (value) {
          std::snprintf(buf, sizeof buf, " %4.4llX  ", static_cast<unsigned long long>(value->v_offs));
          put(buf);
          column += 7;
        } else {
          put("       ");
          column += 7;
        }
        if (fixups) {
          for (const ListFixup &f : *fixups) {
            uint32_t d;
            // Digits to show. Without a width, two per byte of the unit; in units of 2 bytes,
            // whole 16-bit words, so 8 bits give 4 digits and 24 bits give 8; otherwise one per 4
            // bits. The result is then raised to at least wordDigits.
            if (f.bits == 0) d = 2 * f.delta;
            else if (f.delta == 2) d = 4 * ((f.bits + 15) / 16);
            else d = f.bits / 4;
            d = std::max(d, wordDigits);
            // Cuts a negative value to its field before it is added to the base: base 0x3000 with
            // 8 bits and value -1 gives 0x30FF. Widths of 0 and 64 or more take the full mask,
            // since shifting by 64 is undefined.
            const uint64_t mask = f.bits == 0 || f.bits >= 64 ? ~0ull : (1ull << f.bits) - 1;
            const uint64_t word = f.base + (static_cast<uint64_t>(f.value.v_offs) & mask);
            std::snprintf(buf, sizeof buf, "%*.*llX", static_cast<int>(d), static_cast<int>(d),
                          static_cast<unsigned long long>(word));
            if (f.value.isConst()) {
              put(std::string(buf) + " ");
              column += d + 1;
            } else {
              // The low four bits hold the field's size, in bytes when it is a whole number of
              // them and in bits otherwise: 16 bits give 0x32, 14 bits give 0xFE.
              const uint8_t kb = f.bits % 8 ? static_cast<uint8_t>(0xF0 | (f.bits & 15)) : static_cast<uint8_t>(0x30 | (f.bits / 8));
              fixup(std::string(buf) + "' ", f.value, static_cast<uint32_t>(word), kb, d, "", "  ");
              column += d + 2;
            }
          }
          fixups->clear();
        }
      }
      if (!comment && column < kTextColumn) {
        put(std::string(kTextColumn - column, ' '));
        column = kTextColumn;
      }
      // At least one character is taken per turn, so the loop ends even when the fields fill the
      // width. At width 132 and column 32, a text of 250 characters is listed as 100, 100 and 50.
      const size_t room = width > static_cast<int64_t>(column) ? static_cast<size_t>(width) - column : 1;
      if (text.size() > room) {
        put(text.substr(0, room) + "\n");
        text.erase(0, room);
        // This may end the page in the middle of a long line; the header then comes at the top of
        // the loop, ahead of the continuation.
        endLine();
        continuation = true;
        continue;
      }
      put(text + "\n");
      endLine();
      break;
    }
  }
};

// The listed value of a symbol: a label's address in units, or a value.
bool symbolValue(AsmContext &ctx, Symbol *s, ExprValue &v) {
  if (s->labelNode) {
    // The node's own psect comes first, because splitting a psect moves nodes into a new one.
    Symbol *lp = s->labelNode->op_psect ? s->labelNode->op_psect : s->labelPsect;
    v = ExprValue{};
    v.kind = EK_PSECTREL;
    v.symbol = lp;
    v.v_offs = static_cast<int64_t>(s->labelNode->address / psect_delta(lp));
    return true;
  }
  // A symbol whose value is only itself has nothing to list.
  if (s->value.kind == EK_SYMREF && s->value.symbol == s) return false;
  v = resolve_value(ctx, s->value, nullptr);
  return true;
}

bool relocatable(const ExprValue &v) {
  if (v.isConst()) return false;
  // An offset in an absolute psect is already final. Whatever else did not reduce to a constant,
  // unresolved expressions included, needs a fix-up.
  return !(v.kind == EK_PSECTREL && v.symbol && (v.symbol->flags & SF_ABS));
}

void listSymbols(Listing &L) {
  AsmContext &ctx = L.ctx;
  std::vector<Symbol *> syms;
  size_t longest = 0;
  for (Symbol *s : sym_walk(ctx)) {
    if (s->flags & (SF_PSECT | SF_CLASS | SF_MACRO | SF_PARAM)) continue;
    // The flag is set while references are marked and resolved for the object, so this table
    // depends on the object having been written first.
    if (!(s->flags & SF_REFERENCED)) continue;
    syms.push_back(s);
    longest = std::max(longest, std::strlen(s->s_name));
  }
  // At a count of zero endLine() has just written the form feed, and a second one would give an
  // empty page.
  if (L.length && L.linesOnPage) L.put("\f");
  L.symbolHeader = true;
  L.linesOnPage = 0;
  L.header();
  size_t column = 0;
  for (Symbol *s : syms) {
    // A cell is the name padded to the longest, a space, 4 digits and 2 more columns. With a
    // longest name of 10 a cell takes 17, so 7 cells fit in a width of 132.
    if (column && column + longest + 7 > static_cast<size_t>(L.width)) {
      L.put("\n");
      column = 0;
    }
    ExprValue v;
    // Undefined symbols are not evaluated; they are listed as 0000 with a '*'.
    const bool known = !(s->flags & SF_UNDEF) && symbolValue(ctx, s, v);
    char buf[600];
    std::snprintf(buf, sizeof buf, "%*.*s ", static_cast<int>(longest), static_cast<int>(longest), s->s_name);
    if (known && relocatable(v)) {
      char val[16];
      std::snprintf(val, sizeof val, "%4.4llX  ", static_cast<unsigned long long>(v.v_offs));
      L.fixup(std::string(buf) + val, v, static_cast<uint32_t>(v.v_offs), 0x34, 4, buf, "  ");
    } else {
      std::snprintf(buf + std::strlen(buf), sizeof buf - std::strlen(buf), "%4.4llX%c ",
                    static_cast<unsigned long long>(known ? v.v_offs : 0), (s->flags & SF_UNDEF) ? '*' : ' ');
      L.put(buf);
    }
    column += longest + 7;
  }
  L.put("\n");
  if (L.length) L.put("\f");
}

}  // namespace

bool write_listing(AsmContext &ctx) {
  OutputFile rlfFile;
  if (!outfile_open(rlfFile, ctx.rlfName)) {
    msg(461, "relocatable list", ctx.rlfName);
    return false;
  }
  ObjFileWriter rlf(rlfFile.fp);
  Listing L(ctx);
  L.rlf = &rlf;
  // A width set in the context wins over the option, and 132 applies when both are zero. The
  // length has no such default: zero turns paging off.
  L.width = ctx.listPageWidth ? ctx.listPageWidth : (ctx.opt.pageWidth ? ctx.opt.pageWidth : 132);
  L.length = ctx.listPageLength ? ctx.listPageLength : ctx.opt.pageLength;
  L.wordDigits = is_vyk12_family(ctx) ? 3 : 4;
  const time_t now = osdep_time(nullptr);
  // Copied into a string because ctime returns a static buffer that a later call may overwrite.
  L.time = std::ctime(&now);
  {
    ObjBody b;
    obj_buildIdent(b, ByteOrder{}, target_machineName(), true, 3, 11);
    L.ok = rlf.record(REC_IDENT, b) && L.ok;
  }
  // The header directives and psect declarations, as the text writer
  // gives them, then every psect's nodes with their encoded fields.
  std::vector<ListFixup> fixups;
  ObjWriter w;
  // With a fix-up list set, emit_node neither flushes object records nor repeats the source's own
  // messages.
  w.fixups = &fixups;
  // The object pass has reported every warning of the encoder already.
  const int32_t warningLevel = msg_setWarningLevel(INT32_MAX);
  L.line("\tprocessor\t" + (ctx.opt.device.empty() ? std::string("none") : ctx.opt.device), nullptr, false, nullptr);
  for (Symbol *s : ctx.psects) {
    NodeList &l = s->s_psect->p_node;
    if (!l.head || l.head->next == l.tail) continue;
    // The object pass left this counter at the psect's end. Addresses below are taken from it, so
    // it has to restart at zero.
    s->s_psect->p_curr = 0;
    if (s->s_name[0]) L.line(std::string("\tpsect\t") + s->s_name, nullptr, false, nullptr);
    const uint32_t delta = psect_delta(s);
    for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
      if (n->op_flags & NF_NOEMIT) continue;
      std::string text = emasm_node(ctx, n, false);
      fixups.clear();
      // Byte offset ahead of the node. If emit_node moves the counter or adds fields, this is the
      // address listed, in units: offset 6 with a delta of 2 shows as 3.
      const uint64_t before = s->s_psect->p_curr;
      emit_node(ctx, w, s, n);
      ExprValue value;
      bool haveValue = false;
      // An equ or set lists its symbol's value, as its place in the psect says nothing about it.
      if ((n->op_type == TK_EQU || n->op_type == TK_SET) && n->label) {
        haveValue = symbolValue(ctx, n->label, value);
      } else if (n->op_type == TK_NAME || s->s_psect->p_curr != before || !fixups.empty()) {
        value.kind = EK_PSECTREL;
        value.symbol = s;
        value.v_offs = static_cast<int64_t>((n->op_type == TK_NAME ? n->address : before) / delta);
        haveValue = true;
      }
      // A node without text still yields one line, so its address and words are listed.
      if (text.empty()) text.assign(1, '\n');
      // Attached comment lines first, the statement itself last.
      size_t start = 0;
      std::vector<std::string> lines;
      while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
      }
      if (lines.empty()) lines.push_back("");
      for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // Only the last line gets the value and the fields; the comment lines before it pass null
        // for both.
        L.line(lines[i], last && haveValue ? &value : nullptr, haveValue && relocatable(value), last ? &fixups : nullptr);
      }
    }
  }
  msg_setWarningLevel(warningLevel);
  listSymbols(L);
  // Text still pending has to be written before end() closes the record stream.
  L.flushText();
  L.ok = rlf.end() && L.ok;
  OutputFile lstFile;
  if (!outfile_open(lstFile, ctx.listName)) {
    // Without the plain listing the relocatable one is dropped as well.
    outfile_abandon(rlfFile);
    msg(461, "list", ctx.listName);
    return false;
  }
  std::fwrite(L.lst.data(), 1, L.lst.size(), lstFile.fp);
  // The plain listing is committed only after the relocatable one was, and a failed record stops
  // both.
  if (!L.ok || !outfile_commit(rlfFile) || !outfile_commit(lstFile)) {
    outfile_abandon(rlfFile);
    outfile_abandon(lstFile);
    msg(461, "list", ctx.listName);
    return false;
  }
  return true;
}

// The intermediate-code writer (see icwriter.h).  Record texts come from
// the format table of icformat.h.
#include "syntan/icwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <stdio_ext.h>
#include <sys/types.h>

#include "common/alert.h"
#include "syntan/context.h"
#include "syntan/expr.h"
#include "syntan/icformat.h"
#include "syntan/icput.h"
#include "syntan/optab.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"
#include "syntan/typestr.h"

namespace syn {

using namespace icfmt;

namespace {

// A file name as a library build writes it: relative to the installation
// when it lies inside it.
const char *relocated(Syn &s, const char *file) {
  // Names are left alone outside a library build and when they are relative. With instDir
  // "/opt/cc", the file "/opt/cc/include/a.h" becomes "include/a.h": the prefix and the character
  // after it are dropped. The result points into file, so nothing is allocated.
  if (!s.opt.lib || file[0] != '/') return file;
  if (s.instDir && *s.instDir) {
    const size_t n = std::strlen(s.instDir);
    if (std::strncmp(file, s.instDir, n) == 0 && file[n] != '\0') return file + n + 1;
  }
  // Reached for an absolute name outside the installation, and also when instDir is null or empty.
  // The name is still written, in full.
  msg(2121, file);
  return file;
}

// A record whose format holds one %s for a symbol's name: the name is
// written in place, not formatted into a text first.
void putNamed(Syn &s, FILE *f, const char *format, const ParserSymbol *sym) {
  // The text before %s is copied as plain characters, so any other conversion in the format would
  // come out literally. A format without %s is written whole and the name is left out.
  const char *p = format;
  for (; *p && !(p[0] == '%' && p[1] == 's'); ++p) ic_putc(*p, f);
  if (!*p) return;
  symWriteIcName(s, sym, f);
  ic_puts(p + 2, f);
}

// A typedef counts as defined without SY_DEFINED. ic_var relies on this: a file-scope typedef goes
// to the stream it was given, not to the front with the undefined symbols.
bool definedHere(const ParserSymbol *p) {
  return (p->sy_flags & SY_DEFINED) || p->sy_sclass == SC_TYPEDEF;
}

// The extent field of a declaration record.
void writeExtent(Syn &s, ParserSymbol *p, FILE *f) {
  const ParserType &t = p->sy_type;
  // For a defined symbol only an array with a dimension expression gets a real extent; an array
  // without one is written as "1", like a scalar. For an undefined symbol the dimension is not
  // looked at.
  if (definedHere(p)) {
    if (t.ty_modif == MARRAY && t.ty_dimexpr) ic_expr(s, t.ty_dimexpr, f);
    else ic_puts("1", f);
  } else {
    ic_puts(isaray(t) ? kMissingArrayExtent : "0", f);
  }
}

// The class word: storage letter, function marks, placement, parameter types.
void writeClass(Syn &s, ParserSymbol *p, FILE *f) {
  // A register variable has the same letter in upper case: 'a' - 'a' + 'A' gives 'A'. Only the
  // letter changes, not the marks after it.
  const bool reg = (p->sy_flags & SY_REGVAR) != 0;
  auto letter = [&](char c) { ic_putc(reg ? c - 'a' + 'A' : c, f); };
  switch (p->sy_sclass) {
    case SC_PARAM:
      // A VARARG parameter is written as the letter and its index. Index 0 falls through to the
      // plain parameter letter, so an "r0" never appears.
      if ((p->sy_flags & VARARG) && p->sy_index) {
        letter('r');
        ic_printf(f, "%u", p->sy_index);
      } else {
        letter('p');
      }
      break;
    case SC_AUTO: letter('a'); break;
    case SC_STATIC: letter('s'); break;
    case SC_TYPEDEF: letter('t'); break;
    default: letter('e'); break;
  }
  const ParserType &t = p->sy_type;
  const bool written = t.ty_modif == MFUNC;  // not through a typedef name
  // proto stays null when the function type is reached through a typedef name, so neither the
  // count nor the parameter types are written below.
  const ProtoList *proto = written ? t.ty_proto : nullptr;
  if (written) {
    // count() is tested before back(), which needs a list that is not empty.
    const bool variadic = proto && proto->count() && proto->entries.back().ty_basic == TDOTS;
    bool regargs = p->sy_regargs != 0;
    // A function without a prototype that is not defined here gets the question mark, and regargs
    // is cleared so that no 'f' or 'v' follows it.
    if (!proto && !(t.ty_fnflags & 1u) && !definedHere(p) && !s.opt.noProtoIsVoid) {
      ic_putc('?', f);
      regargs = false;
    }
    if (regargs && !variadic) ic_putc('f', f);
    uint32_t fixed = 0;
    // Three plain parameters give 3 and a (void) list gives 0. A variadic list leaves out two
    // entries, the dots and one more, so three entries give 1 and two give 0; the test keeps the
    // unsigned subtraction from wrapping. A count of 0 is not written.
    if (proto && !protoIsVoid(proto)) fixed = variadic ? (proto->count() >= 2 ? proto->count() - 2 : 0) : proto->count();
    if (fixed) ic_printf(f, "%u", fixed);
    if (regargs && variadic) ic_putc('v', f);
  }
  if (p->sy_flags & SY_ABSOLUTE) ic_printf(f, "@%u", p->sy_address);
  if (proto && !protoIsVoid(proto))
    for (const ParserType &e : proto->entries)
      if (e.ty_basic != TDOTS) write_type(s, e, kSemanticType, f);
}

// Writes the first count bytes only; ic_write_strings passes fewer than all of them when the next
// record supplies the tail. Each byte passes through unsigned char first, so 0xE9 is printed as
// 233 and not as a sign-extended number.
void writeByteRecord(Syn &s, const StringRec &r, size_t count, FILE *f) {
  ic_printf(f, kStringOpen, static_cast<int>(r.label));
  ic_puts(qual_letters(s, r.quals).c_str(), f);
  for (size_t i = 0; i < count; ++i) ic_printf(f, kStringByte, static_cast<unsigned>(static_cast<unsigned char>(r.bytes[i])));
  ic_puts(kClose, f);
}

// Order of the string records: qualifiers larger first; bytes compared from
// the end as signed characters, larger first, a record whose tail is the
// other record coming first; then the smaller label.
bool stringBefore(const StringRec &a, const StringRec &b) {
  if (a.quals != b.quals) return a.quals > b.quals;
  size_t i = a.bytes.size(), j = b.bytes.size();
  while (i > 0 && j > 0) {
    const signed char x = static_cast<signed char>(a.bytes[--i]), y = static_cast<signed char>(b.bytes[--j]);
    if (x != y) return x > y;
  }
  // One text is the tail of the other here. Putting the longer first leaves "hello" ahead of "lo"
  // with only other texts ending in "lo" between them, which is what lets ic_write_strings share
  // tails by looking at the next record alone.
  if (a.bytes.size() != b.bytes.size()) return a.bytes.size() > b.bytes.size();
  // The label settles equal texts, so the order does not depend on how std::sort treats ties.
  return a.label < b.label;
}

// Shifting instead of copying memory gives the low byte first on any host: 258 is written as 2, 1
// and six zeros.
void putWord(FILE *f, int64_t v) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
  std::fwrite(b, 1, 8, f);
}

}  // namespace

void ic_header(Syn &, FILE *f) {
  ic_printf(f, kHeader, kVersionMajor, kVersionMinor);
  ic_putc('\n', f);
}

// A line marker when the position differs from the last one written to the
// stream.  Lines are compared in full (no 16-bit truncation), so a marker
// is never lost past line 65535.
void ic_line(Syn &s, const char *file, uint32_t line, FILE *f) {
  if (!file || !f) return;
  if (s.opt.shroud) {
    if (f != s.ic.code) return;
    line = 1;
  }
  // Every stream other than the code stream shares the front's tracker.
  LineTracker &tr = f == s.ic.code ? s.ic.codeTracker : s.ic.frontTracker;
  // Names are compared by their text, since equal names may come through different pointers.
  const bool sameFile = tr.file && std::strcmp(tr.file, file) == 0;
  if (sameFile && tr.line == line) return;
  if (s.opt.lib) ic_putc(kMarker, f);
  ic_printf(f, "%c%u", kMarker, line);
  if (f == s.ic.code) s.ic.lastCodeLine = line;
  if (sameFile) {
    ic_putc('\n', f);
  } else {
    // The tracker keeps the pointer and not a copy, so the name must outlive the stream's later
    // markers. It is the name before relocation, which is the form that the comparison above sees
    // next time.
    tr.file = file;
    ic_printf(f, " %s\n", relocated(s, file));
  }
  tr.line = line;
}

// The symbol's own position is preferred and the place of its reference is the fallback. With
// neither, no marker is written.
void ic_sympos(Syn &s, FILE *f, const ParserSymbol *sym) {
  if (sym->sy_file) ic_line(s, sym->sy_file, sym->sy_line, f);
  else if (sym->sy_reffile) ic_line(s, sym->sy_reffile, sym->sy_refline, f);
}

void ic_scope(Syn &s, int tok) {
  FILE *f = s.ic.code;
  ic_line(s, s.lex.file, s.lex.line, f);
  ic_puts(tok == T_RBRACE ? kScopeClose : tok == T_LBRACE ? kScopeOpen : "\n", f);
}

// srcline_flush also queues the line being read, so the source text of the function's opening
// stands ahead of the marker and the record.
void ic_funcstart(Syn &s, const ParserSymbol *fn) {
  FILE *f = s.ic.code;
  srcline_flush(s, f);
  ic_line(s, s.lex.file, s.lex.line, f);
  putNamed(s, f, kFuncStart, fn);
}

void ic_label(Syn &s, int32_t label) {
  FILE *f = s.ic.code;
  ic_line(s, s.lex.file, s.lex.line, f);
  ic_printf(f, kLabelRecord, static_cast<int>(label));
}

void ic_funcend(Syn &s, int32_t label) {
  FILE *f = s.ic.code;
  srcline_flush(s, f);
  ic_line(s, s.lex.file, s.lex.line, f);
  ic_printf(f, kFuncEnd, static_cast<int>(label));
}

void ic_bodystart(Syn &s) {
  FILE *f = s.ic.code;
  srcline_flush(s, f);
  ic_line(s, s.lex.file, s.lex.line, f);
  ic_puts(kBodyRecord, f);
}

// Only the code stream gets a position marker. The text goes out as plain characters, so a percent
// sign in it has no effect.
void ic_pragma(Syn &s, FILE *f, const std::string &text) {
  if (f == s.ic.code) ic_line(s, s.lex.file, s.lex.line, f);
  ic_puts(kPragmaOpen, f);
  ic_puts(text.c_str(), f);
  ic_puts(kClose, f);
}

void ic_var(Syn &s, ParserSymbol *p, FILE *f) {
  // Symbols already written are passed over, so the walkers can offer a symbol at every use and
  // still get one record.
  if (!p || (p->sy_flags & SY_WRITTEN)) return;
  const bool fileScope = p->sy_lev == 0;
  const bool defined = definedHere(p);
  FILE *dst;
  if (f) {
    dst = fileScope && !defined ? s.ic.out : f;
  } else {
    // Returning before SY_WRITTEN is set leaves the typedef open: it is written later if
    // ic_typedecls or ic_exprdecls meets it and passes a stream.
    if (fileScope && p->sy_sclass == SC_TYPEDEF) return;
    if (fileScope && !defined) {
      // In the same way an undefined symbol left out here can still be written when a later
      // reference brings a stream.
      if (s.opt.lean) return;
      dst = s.ic.out;
    } else {
      dst = s.ic.code;
    }
  }
  // The flag must be set before the types are walked. A type that leads back to this symbol then
  // stops at the test above instead of recursing without end.
  p->sy_flags |= SY_WRITTEN;
  // The records that this one depends on are written first, because they are whole records and
  // cannot stand inside the "[v" record opened below.
  ic_typedecls(s, p->sy_type, dst);
  if (s.opt.lexTypes && p->sy_lextype && p->sy_lextype != &p->sy_type) ic_typedecls(s, *p->sy_lextype, dst);
  if (p->sy_type.ty_modif == MARRAY) ic_exprdecls(s, p->sy_type.ty_dimexpr, dst);
  uint32_t section = 0;
  // A section's number is its position plus one, so 0 is free to mean none. The first symbol in a
  // new section writes the section's record to the front; later ones find the name by its text and
  // reuse the number.
  if (p->sy_section) {
    auto &secs = s.ic.sections;
    auto it = std::find_if(secs.begin(), secs.end(), [&](const char *n) { return std::strcmp(n, p->sy_section) == 0; });
    if (it == secs.end()) {
      secs.push_back(p->sy_section);
      section = static_cast<uint32_t>(secs.size());
      ic_printf(s.ic.out, kSectionRecord, section, p->sy_section);
    } else {
      section = static_cast<uint32_t>(it - secs.begin()) + 1u;
    }
  }
  // The call is given dst, so anything it writes there lands ahead of this record; the word itself
  // is held until its field is reached.
  const std::string attrWord = attr_icWord(s, p, dst);
  if (symIsRootFunc(s, p)) putNamed(s, dst, kRootRecord, p);
  ic_sympos(s, dst, p);
  ic_puts("[v ", dst);
  symWriteIcName(s, p, dst);
  ic_putc(' ', dst);
  write_type(s, p->sy_type, kSemanticType, dst);
  if (s.opt.lexTypes && p->sy_lextype) {
    ic_putc(' ', dst);
    write_type(s, *p->sy_lextype, kLexicalType, dst);
  }
  ic_putc(' ', dst);
  ic_puts(attrWord.c_str(), dst);
  ic_putc(' ', dst);
  if (section) ic_printf(dst, kSectionWord, section);
  else ic_puts(kNoSection, dst);
  ic_putc(' ', dst);
  writeExtent(s, p, dst);
  ic_putc(' ', dst);
  writeClass(s, p, dst);
  if ((p->sy_flags & SY_LOCALNAME) && !s.opt.shroud && p->sy_name[0]) ic_printf(dst, " %s", p->sy_name);
  ic_puts(kClose, dst);
  if (p->sy_flags & SY_OWNNAME) ic_pragma(s, dst, std::string("i _") + p->sy_name);
}

void ic_struct(Syn &s, ParserSymbol *tag, FILE *f) {
  if (!tag || (tag->sy_flags & SY_WRITTEN)) return;
  const bool fileScope = tag->sy_lev == 0;
  // A file-scope tag goes to the front when a stream is given and is put off, still unmarked, when
  // none is. An inner tag goes to f or, without one, to the code stream.
  FILE *dst = f ? (fileScope ? s.ic.out : f) : (fileScope ? nullptr : s.ic.code);
  if (!dst) return;
  // Marked before the members are walked, so a structure holding a pointer to itself does not
  // recurse for ever. The members form a ring that ends at the tag, and they are walked twice
  // because the records of their types must be complete before this one opens.
  tag->sy_flags |= SY_WRITTEN;
  for (ParserSymbol *m = tag->sy_next; m && m != tag; m = m->sy_next) {
    ic_typedecls(s, m->sy_type, dst);
    if (s.opt.lexTypes && m->sy_lextype && m->sy_lextype != &m->sy_type) ic_typedecls(s, *m->sy_lextype, dst);
  }
  ic_sympos(s, dst, tag);
  ic_printf(dst, tag->sy_sclass == SC_UNTAG ? kUnionOpen : kStructOpen, static_cast<int>(tag->sy_serial));
  for (ParserSymbol *m = tag->sy_next; m && m != tag; m = m->sy_next) {
    if (m->sy_flags & SY_BITFIELD) ic_printf(dst, kBitWidth, static_cast<int>(m->sy_width));
    ic_putc(' ', dst);
    write_type(s, m->sy_type, kSemanticType, dst);
    if (s.opt.lexTypes && m->sy_lextype) {
      ic_putc(' ', dst);
      write_type(s, *m->sy_lextype, kLexicalType, dst);
    }
    ic_putc(' ', dst);
    if (m->sy_type.ty_modif == MARRAY && m->sy_type.ty_dimexpr) ic_expr(s, m->sy_type.ty_dimexpr, dst);
    else ic_puts("1", dst);
  }
  ic_puts(kClose, dst);
  if (s.opt.shroud) return;
  // The names form a second record in the same order as the members above. An unnamed member gets
  // kAnonName, so the positions in the two records still agree.
  ic_printf(dst, kNamesTag, static_cast<int>(tag->sy_serial));
  ic_printf(dst, "%s ", tag->sy_name[0] ? tag->sy_name : kAnonName);
  for (ParserSymbol *m = tag->sy_next; m && m != tag; m = m->sy_next)
    ic_printf(dst, "%s ", m->sy_name[0] ? m->sy_name : kAnonName);
  ic_puts(kNamesClose, dst);
}

void ic_enum(Syn &s, ParserSymbol *tag, FILE *f) {
  if (!tag || (tag->sy_flags & SY_WRITTEN)) return;
  const bool fileScope = tag->sy_lev == 0;
  FILE *dst = f ? (fileScope ? s.ic.out : f) : (fileScope ? nullptr : s.ic.code);
  if (!dst) return;
  tag->sy_flags |= SY_WRITTEN;
  // The marker comes from the lexer's current position, whereas ic_struct uses the tag's own.
  ic_line(s, s.lex.file, s.lex.line, dst);
  ic_printf(dst, kEnumOpen, static_cast<int>(tag->sy_number));
  for (ParserSymbol *c = tag->sy_next; c && c != tag; c = c->sy_next) ic_printf(dst, " %lld", static_cast<long long>(c->sy_value));
  ic_puts(kEnumClose, dst);
  if (s.opt.shroud) return;
  ic_printf(dst, kNamesEnum, static_cast<int>(tag->sy_number));
  ic_printf(dst, "%s ", tag->sy_name[0] ? tag->sy_name : kAnonName);
  for (ParserSymbol *c = tag->sy_next; c && c != tag; c = c->sy_next) ic_printf(dst, "%s ", c->sy_name);
  ic_puts(kEnumNamesClose, dst);
}

void ic_typedecls(Syn &s, const ParserType &t, FILE *f) {
  const ParserType *p = &t;
  // Parameter types are declared in the front whatever f is; the function's result type, handled
  // by the switch below, still goes to f.
  if (p->ty_modif == MFUNC && p->ty_proto)
    for (const ParserType &e : p->ty_proto->entries) ic_typedecls(s, e, s.ic.out);
  if (p->ty_modif == MARRAY) ic_exprdecls(s, p->ty_dimexpr, f);
  switch (p->ty_basic) {
    case TENUM: ic_enum(s, p->ty_link, f); break;
    case TLINK: ic_var(s, p->ty_link, f); break;
    case TSTRUCT:
    case TUNION: ic_struct(s, p->ty_tag, f); break;
    default: break;
  }
}

void ic_exprdecls(Syn &s, const ExprNode *e, FILE *f) {
  // Right operands are followed by the loop and left ones by recursion, so a long right-hand chain
  // uses no extra stack.
  for (; e; e = e->right) {
    if (e->op == OP_IDENT && e->sym) {
      // Automatic variables and parameters are not declared from here. An enumerator brings in its
      // whole enumeration through sy_owner.
      const uint32_t c = e->sym->sy_sclass;
      if (c == SC_EXTERN || c == SC_STATIC || c == SC_TYPEDEF) ic_var(s, e->sym, f);
      else if (c == SC_ENCONST) ic_enum(s, e->sym->sy_owner, f);
    }
    if (e->op == OP_TYPE || e->op == OP_CONV) ic_typedecls(s, e->type, f);
    if (e->left) ic_exprdecls(s, e->left, f);
  }
}

// The prefix form of an expression.
void ic_expr(Syn &s, const ExprNode *e, FILE *f) {
  if (!e) {
    ic_puts("1", f);
    return;
  }
  switch (e->op) {
    case OP_IDENT:
      if (e->sym && e->sym->sy_sclass == SC_ENCONST) {
        // An enumerator is written as its enumeration's number and its index there, not as its
        // value, so ic_enum must have given the enumeration a record; ic_exprdecls sees to that.
        ic_printf(f, ". `E%u %u", e->sym->sy_owner ? e->sym->sy_owner->sy_number : 0u, e->sym->sy_index);
      } else {
        symWriteIcName(s, e->sym, f);
      }
      return;
    case OP_ICONST:
      // A constant of type void is written bare, as "5 "; any other takes the conversion form, "->
      // 5 " and then the type.
      if (typeIsBasic(e->type, TVOID)) {
        ic_printf(f, "%lld ", static_cast<long long>(e->value));
      } else {
        ic_printf(f, "-> %lld ", static_cast<long long>(e->value));
        write_type(s, e->type, kSemanticType, f);
      }
      return;
    case OP_FCONST:
      if (typeIsBasic(e->type, TDOUBLE)) {
        ic_printf(f, ".%s", e->text);
      } else {
        ic_printf(f, "-> .%s ", e->text);
        write_type(s, e->type, kSemanticType, f);
      }
      return;
    case OP_STRING:
      ic_printf(f, ":s %d%s", static_cast<int>(e->value), qual_letters(s, e->type.ty_qualif).c_str());
      // Writing the reference is what keeps the string: ic_write_strings drops unmarked labels
      // when there are several records.
      mark_string_used(s, static_cast<int32_t>(e->value));
      return;
    case OP_TYPE: write_type(s, e->type, kSemanticType, f); return;
    case OP_CONV:
      ic_puts("-> ", f);
      ic_expr(s, e->left, f);
      ic_putc(' ', f);
      write_type(s, e->type, kSemanticType, f);
      return;
    case OP_NOARGS: ic_puts(optab(OP_NOARGS).op_code, f); return;
    case OP_MEMBER: ic_printf(f, "%d", static_cast<int>(e->value)); return;
    case OP_CALL: {
      // The callee, the count of its fixed parameters, the arguments.
      ic_puts("( ", f);
      ic_expr(s, e->left, f);
      // Typedef links are stripped so that a callee declared through a typedef still shows its
      // parameter list.
      const ParserType &ct = typeStripLinks(e->left ? e->left->type : e->type);
      const ProtoList *proto = ct.ty_modif == MFUNC ? ct.ty_proto : nullptr;
      if (proto && !protoIsVoid(proto)) {
        // The dots are not counted and the number is capped at 4: (char *, ...) has two entries
        // and gives 1, six plain parameters give 4. An empty or (void) list writes no count.
        uint32_t fixed = proto->count();
        if (fixed && proto->entries.back().ty_basic == TDOTS) --fixed;
        if (fixed) ic_printf(f, " (%u", fixed > 4 ? 4u : fixed);
      }
      ic_putc(' ', f);
      ic_expr(s, e->right, f);
      return;
    }
    case OP_SIZEOF:
      ic_puts("-> # ", f);
      // An identifier without SY_DEFINED is written as its type, the same as a type operand; other
      // operands are written as expressions.
      if (!e->left || e->left->op == OP_TYPE || (e->left->op == OP_IDENT && e->left->sym && !(e->left->sym->sy_flags & SY_DEFINED)))
        write_type(s, e->left ? e->left->type : e->type, kSemanticType, f);
      else
        ic_expr(s, e->left, f);
      ic_putc(' ', f);
      write_type(s, e->type, kSemanticType, f);
      return;
    default: break;
  }
  ic_puts(optab(e->op).op_code, f);
  ic_putc(' ', f);
  ic_expr(s, e->left, f);
  if (e->right) {
    ic_putc(' ', f);
    ic_expr(s, e->right, f);
  }
}

void ic_asm(Syn &s, const std::string &text, const char *operands) {
  FILE *f = s.ic.code;
  // Text made up only of line ends writes nothing, not even a marker.
  if (text.find_first_not_of("\r\n") == std::string::npos) return;
  ic_line(s, s.lex.file, s.lex.line, f);
  srcline_flush(s, f);
  size_t b = 0;
  // Each line becomes its own record with the same operands. "nop\r\nret" gives "nop", an empty
  // piece between the two line-end characters that is skipped, and "ret". The last piece sets b
  // past the size, which ends the loop.
  while (b <= text.size()) {
    size_t e = text.find_first_of("\r\n", b);
    if (e == std::string::npos) e = text.size();
    if (e > b) ic_printf(f, kAsmLine, text.substr(b, e - b).c_str(), operands ? operands : "");
    b = e + 1;
  }
}

void ic_xasm(Syn &s, const std::string &text, const std::vector<AsmOperand> &operands,
             const std::vector<std::string> &clobbers) {
  // An output x with constraint =r and expression _x adds ' o[x]"=r"(_x)', and a clobber r0 adds "
  // !r0". ic_asm repeats the whole text on every line of the statement.
  std::string ops;
  for (const AsmOperand &o : operands)
    ops += " " + std::string(o.output ? "o" : "i") + "[" + o.name + "]\"" + o.constraint + "\"(" + o.expression + ")";
  for (const std::string &c : clobbers) ops += " !" + c;
  ic_asm(s, text, ops.c_str());
}

void ic_asm_label(Syn &s, const char *prefix, long long number) {
  FILE *f = s.ic.code;
  ic_line(s, s.lex.file, s.lex.line, f);
  srcline_flush(s, f);
  ic_printf(f, kAsmGlobalLabel, prefix, number);
  ic_printf(f, kAsmLabel, prefix, number);
}

void ic_expr_stmt(Syn &s, const ExprNode *e, FILE *f) {
  while (e && e->op == OP_CONV) e = e->left;
  // Declarations needed by the expression go out before its record opens. e may be null by now:
  // nothing is declared and ic_expr writes "1".
  ic_exprdecls(s, e, f);
  srcline_flush(s, f);
  ic_line(s, s.lex.file, s.lex.line, f);
  ic_puts(kExprOpen, f);
  ic_expr(s, e, f);
  ic_puts(kClose, f);
}

// "[e [\ <expression>", one " , $ <value> <label>" line per case, then
// " <default> ]"; a switch without cases is one line.
void ic_switch(Syn &s, const ExprNode *e, const std::vector<SwitchCase> &cases, int32_t defaultLabel) {
  FILE *f = s.ic.code;
  srcline_flush(s, f);
  ic_line(s, s.lex.file, s.lex.line, f);
  ic_exprdecls(s, e, f);
  // The case values are walked now because the switch record stays open from here to the default
  // label.
  for (const SwitchCase &c : cases) ic_exprdecls(s, c.value, f);
  ic_puts(kSwitchOpen, f);
  ic_expr(s, e, f);
  for (const SwitchCase &c : cases) {
    ic_puts(kSwitchCase, f);
    ic_expr(s, c.value, f);
    ic_printf(f, " %d\n", static_cast<int>(c.label));
  }
  ic_printf(f, kSwitchEnd, static_cast<int>(defaultLabel));
}

void ic_init_open(Syn &s, ParserSymbol *sym, FILE *f) {
  ic_sympos(s, f, sym);
  ic_puts(kInitOpen, f);
  symWriteIcName(s, sym, f);
  ic_putc('\n', f);
}

void ic_init_level(Syn &, bool open, FILE *f) { ic_puts(open ? kInitLevelOpen : kInitLevelClose, f); }

void ic_init_elem(Syn &s, const ExprNode *e, FILE *f) {
  ic_line(s, s.lex.file, s.lex.line, f);
  ic_exprdecls(s, e, f);
  ic_expr(s, e, f);
  ic_putc('\n', f);
}

void ic_init_close(Syn &, FILE *f) { ic_puts(kInitClose, f); }

void symWritePrintfMasks(Syn &s) {
  SymTab &t = s.syms;
  for (int h = t.lowChain; h < t.highChain; ++h)
    for (ParserSymbol *p = t.chains[h]; p; p = p->sy_hnext)
      if (p->sy_pfmask) {
        char text[600];
        std::snprintf(text, sizeof text, kPrintfMask, p->sy_name, p->sy_pfmask);
        ic_pragma(s, s.ic.code, text);
      }
}

void ic_put_string(Syn &s, int32_t label, const std::string &bytes, uint64_t quals) {
  StringRec r;
  r.label = label;
  r.quals = quals;
  // The closing zero is stored as part of the bytes. Inner zeros are kept, and a shared tail has
  // to reach the real end of both texts.
  r.bytes.reserve(bytes.size() + 1);
  r.bytes.assign(bytes).push_back('\0');
  s.ic.strings.push_back(std::move(r));
}

void mark_string_used(Syn &s, int32_t label) {
  if (label < 0) return;
  auto &u = s.ic.stringUsed;
  // Label 5 on an empty table makes 12 entries. Growing to twice the label keeps rising labels
  // from resizing the table each time.
  if (static_cast<size_t>(label) >= u.size()) u.resize(2 * static_cast<size_t>(label) + 2, 0);
  u[static_cast<size_t>(label)] = 1;
}

void ic_write_strings(Syn &s, std::vector<StringRec> recs, FILE *f) {
  // A lone record is written whole without a look at the used marks.
  if (recs.size() == 1) {
    writeByteRecord(s, recs[0], recs[0].bytes.size(), f);
    return;
  }
  const auto &used = s.ic.stringUsed;
  recs.erase(std::remove_if(recs.begin(), recs.end(),
                            [&](const StringRec &r) {
                              return r.label < 0 || static_cast<size_t>(r.label) >= used.size() || !used[static_cast<size_t>(r.label)];
                            }),
             recs.end());
  std::sort(recs.begin(), recs.end(), stringBefore);
  for (size_t i = 0; i < recs.size(); ++i) {
    const StringRec &r = recs[i];
    size_t count = r.bytes.size();
    // "hello" has 6 bytes with its zero and "lo" has 3, so only the 3 bytes "hel" are written and
    // the next record supplies the rest. Equal texts leave a count of 0. The records must
    // therefore stay adjacent and in this order.
    if (!s.opt.noShare && i + 1 < recs.size()) {
      const StringRec &n = recs[i + 1];
      if (n.bytes.size() <= r.bytes.size() && r.bytes.compare(r.bytes.size() - n.bytes.size(), n.bytes.size(), n.bytes) == 0)
        count = r.bytes.size() - n.bytes.size();
    }
    writeByteRecord(s, r, count, f);
  }
}

namespace {

ssize_t appendCode(void *cookie, const char *data, size_t size) {
  IcWriter &w = *static_cast<IcWriter *>(cookie);
  for (size_t left = size; left > 0;) {
    // Also true at the start, when both are 0, which is how the first block comes to be made.
    if (w.codeFill == w.codeRoom) {
      // Left unfilled: a block's pages are touched only as the text reaches them.
      const size_t room = w.codeBlocks.empty() ? IcWriter::kFirstCodeBlock : IcWriter::kCodeBlock;
      char *block = new (std::nothrow) char[room];
      if (!block) {
        errno = ENOMEM;
        return -1;
      }
      w.codeBlocks.emplace_back(block);
      w.codeFill = 0;
      w.codeRoom = room;
    }
    // A write may span blocks: 5000 bytes into an empty writer put 4096 in the first block and 904
    // in the second.
    const size_t n = std::min(left, w.codeRoom - w.codeFill);
    std::memcpy(w.codeBlocks.back().get() + w.codeFill, data, n);
    w.codeFill += n;
    data += n;
    left -= n;
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

FILE *ic_open_code(Syn &s) {
  // The cookie is the address of s.ic, so the Syn object must not move or be destroyed while the
  // stream is open.
  cookie_io_functions_t io{};
  io.write = appendCode;
  FILE *f = fopencookie(&s.ic, "w", io);
  // The parser has one thread: the stream's calls need not lock it (as a
  // stream of fopen's does not while the program has one thread).
  if (f) __fsetlocking(f, FSETLOCKING_BYCALLER);
  return f;
}

void ic_assemble(Syn &s) {
  IcWriter &w = s.ic;
  if (w.code) {
    // Closing the stream leaves all its text in the blocks; a write that
    // failed (no memory) must not give a shortened output.
    bool failed = std::fflush(w.code) != 0 || std::ferror(w.code);
    failed = std::fclose(w.code) != 0 || failed;
    w.code = nullptr;
    if (failed) msg_fatal(296);
    for (size_t i = 0; i < w.codeBlocks.size(); ++i) {
      // appendCode starts a block only when the one before is full, so all but the last are
      // written at their whole size: 10000 bytes of code are 4096 and then 5904 from codeFill.
      const size_t full = i == 0 ? IcWriter::kFirstCodeBlock : IcWriter::kCodeBlock;
      std::fwrite(w.codeBlocks[i].get(), 1, i + 1 < w.codeBlocks.size() ? full : w.codeFill, w.out);
    }
    w.codeBlocks.clear();
    w.codeFill = w.codeRoom = 0;
  }
  // This has to follow the code, because the strings are marked as used while the expressions are
  // being written. With no mark at all there are no string records.
  if (w.strings.empty() || w.stringUsed.empty()) return;
  // A debug package's copy is written at the end of the run: keep the records.
  if (w.stringFile) ic_write_strings(s, w.strings, w.out);
  else ic_write_strings(s, std::move(w.strings), w.out);
}

bool ic_save_strings(const Syn &s, FILE *f) {
  for (const StringRec &r : s.ic.strings) {
    putWord(f, r.label);
    putWord(f, static_cast<int64_t>(r.bytes.size()));
    putWord(f, static_cast<int64_t>(r.quals));
    std::fwrite(r.bytes.data(), 1, r.bytes.size(), f);
  }
  return std::fflush(f) == 0 && !std::ferror(f);
}

}  // namespace syn

// The template expander: turns the code, post and operand texts of the
// selected patterns into assembly lines.  A text is plain assembly with
// escapes: a letter, an optional modifier, an optional "/n" divisor and a
// side (L, R, N or a J path) naming the subject node.  Operand references
// expand the subject's own operand templates recursively; E<n> escapes go
// to the target; register, prefix, mnemonic and size spellings come from
// target hooks.  The byte offset and base that select one part of a
// multi-byte value live in the run's TemplateState across the recursion.
#include "codegen/template.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "codegen/asmtext.h"
#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/whole.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"

namespace {

// The letters that open an operand escape, as a table of the 256 byte values.
constexpr auto kEscapeLetters = [] {
  // F and J are not in the table, so in running text they are copied as they are. L and R are left
  // out because escape() tests for them first and treats them as operand references.
  std::array<bool, 256> t{};
  for (const char *p = "ABCDEGHIKMNOPQSTUVWXYZ"; *p; ++p) t[static_cast<unsigned char>(*p)] = true;
  return t;
}();
bool isEscapeLetter(char c) { return kEscapeLetters[static_cast<unsigned char>(c)]; }
// The characters the expander copies as they are: none of the escape
// letters nor of those it reads apart (the end of the text, ';', line ends,
// the blank, '`', the operand references L and R, '~').
constexpr auto kPlain = [] {
  // The loop that fills the table starts at 1, so the entry for the terminating zero stays false.
  // run() relies on that: its scan for the end of a plain run has no other stop at the end of the
  // text.
  std::array<bool, 256> t{};
  for (size_t c = 1; c < t.size(); ++c) t[c] = !kEscapeLetters[c];
  for (const char *p = ";\n\r `LR~"; *p; ++p) t[static_cast<unsigned char>(*p)] = false;
  return t;
}();
bool isPlain(char c) { return kPlain[static_cast<unsigned char>(c)]; }

// Expansions nest through operand templates; a table whose templates
// name each other without end stops here.
constexpr uint32_t kMaxDepth = 64;
// The most lines one repeated template line becomes.
constexpr long kMaxRepeat = 4096;

// ---- output -------------------------------------------------------------------
void outc(CodeGen &cg, char c) { asm_putc(cg, c); }


// ---- node facts ----------------------------------------------------------------
uint32_t sizeOf(const TreeNode *t) { return t && t->t_type ? typeSizeof(t->t_type) : 0; }

bool isUnsigned(const TreeNode *t) { return t && t->t_type && typeArith(t->t_type) == ARITH_UNSIGNED; }

bool isSigned(const TreeNode *t) { return t && t->t_type && typeArith(t->t_type) == ARITH_SIGNED; }

// t_nlevel is a count and levels are numbered from 0, so the last one is count minus 1. A null
// node or one without levels gives 0, so the result can be used without a test.
uint32_t lastLevel(const TreeNode *t) { return t && t->t_nlevel ? t->t_nlevel - 1u : 0u; }

// The size of what the subject's pointer type points to (0 for other types).
uint64_t pointerScale(const TreeNode *t) {
  const TypeRecord *ty = t && t->t_type ? typeUnqual(t->t_type) : nullptr;
  if (!ty || ty->t_item != T_PTR || !ty->t_next) return 0;
  return typeSizeof(ty->t_next);
}

bool isBinary(const TreeNode *t) { return (kOperators[t->t_op].props & ARITY) == BINARY; }

const PatternRecord *recordAt(CodeGen &cg, const TreeNode *t, uint32_t level) {
  // t_pat is read only below level 9. An entry of 0 or less means that no pattern was chosen at
  // that level, so record 0 is never returned.
  if (!cg.patterns || !t || level >= 9) return nullptr;
  const int16_t p = t->t_pat[level];
  if (p <= 0 || static_cast<uint32_t>(p) >= cg.patterns->recordCount) return nullptr;
  return &cg.patterns->records[p];
}

// The value of a constant masked to the subject's size for unsigned types.
uint64_t maskedValue(const TreeNode *t, int64_t v) {
  const uint32_t size = sizeOf(t);
  uint64_t u = static_cast<uint64_t>(v);
  // An 8-byte value needs no mask, and shifting a 64-bit one by 64 is undefined, so only sizes 1
  // to 7 are cut. For a 1-byte unsigned type, -1 becomes 0xFF.
  if (isUnsigned(t) && size > 0 && size < 8) u &= (uint64_t{1} << (8 * size)) - 1;
  return u;
}

// The arithmetic-class letter of helper-routine names.
const char *arithLetter(const TreeNode *t) {
  const uint8_t cls = t && t->t_type ? typeArith(t->t_type) : uint8_t{ARITH_NONE};
  switch (cls) {
    case ARITH_SIGNED: return "a";
    case ARITH_UNSIGNED: return "l";
    case ARITH_FLOAT: return "f";
    case ARITH_BIT: return "l";
    default: return "";
  }
}

// The operator pieces of helper names and labels.
const char *operatorPiece(uint32_t op) {
  // An operator beyond the table gets an empty spelling. It matches no row, because the loop below
  // skips the empty filler entries, and the result is "".
  const char *w = op < OP_COUNT ? kOperators[op].spelling : "";
  // Texts held in the rows ("" for no operator), so the table needs no
  // relocation at start.
  struct Piece {
    char ops[3][5];
    char piece[5];
  };
  static constexpr Piece kPieces[] = {
      {{"!=", "<", ""}, "n"},    {{"==", ">=", ""}, ""},     {{"%", "=%", ""}, "mod"},  {{"&", "=&", ""}, "and"},
      {{"*", "=*", ""}, "mul"},  {{"+", "=+", ""}, "add"},   {{"++", "", ""}, "incf"},  {{"-", "=-", ""}, "sub"},
      {{"--", "", ""}, "decf"},  {{"/", "=/", ""}, "div"},   {{"<<", "=<<", "<<>="}, "l"}, {{">>", "=>>", ">><="}, "r"},
      {{"^", "=^", ""}, "xor"},  {{"|", "=|", ""}, "ior"},   {{"~", "", ""}, "com"},
  };
  for (const Piece &p : kPieces)
    for (const char *o : p.ops)
      if (o[0] && std::strcmp(o, w) == 0) return p.piece;
  return "";
}

// The number of the single set bit of v, or of its single clear bit.
int constLog2(uint64_t v, uint32_t size) {
  // The mask comes first because the clear-bit test needs to know how wide the value is. With size
  // 1, 0x10 has one set bit and gives 4. 0xFB has several, but its complement within the byte is
  // 0x04, so it gives 2. A value with neither property gives -1.
  const uint64_t mask = size >= 8 || size == 0 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
  v &= mask;
  // v & (v - 1) removes the lowest set bit, so the result is zero exactly when one bit was set.
  // The test for v itself keeps zero out, for which __builtin_ctzll is undefined.
  if (v && !(v & (v - 1))) return __builtin_ctzll(v);
  const uint64_t c = ~v & mask;
  if (c && !(c & (c - 1))) return __builtin_ctzll(c);
  return -1;
}

// ---- escapes --------------------------------------------------------------------
struct Escape {
  char letter = 0;
  char sign = 0;        // '+', '-', '=', '<', '>' or 0
  bool hasNumber = false;
  bool hasModifier = false;
  bool keep = false;    // '!'
  // The number with its sign applied, or the length of a run of '<' or '>' (">>>" gives 3). It is
  // 0 both for "+0" and for a bare "+"; hasNumber tells the two apart.
  int k = 0;
  int divisor = 0;
  char side = 'N';      // L, R, N, J (a path) or S
  TreeNode *subject = nullptr;
  uint32_t level = 0;
  std::string path;     // register component digits
};

int readNumber(const char *&p) {
  // Numbers in templates are small; longer digit runs saturate.
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    // Digits are accepted while the value is below 10000, so the result stays at or below 99999.
    // The remaining digits are still consumed and do not leak into the output. Without any digit
    // the result is 0.
    if (v < 10000) v = v * 10 + (*p - '0');
    ++p;
  }
  return static_cast<int>(v);
}

// Reads at most one modifier and leaves p on the first character after it. "+2" gives k = 2, "-2"
// gives k = -2, "+!" sets keep with no number, "=-1" gives sign '=' and k = -1, and a plain "3"
// has no sign. With no modifier p and e stay unchanged.
void readModifier(const char *&p, Escape &e) {
  if (*p == '+' || *p == '-') {
    e.hasModifier = true;
    e.sign = *p++;
    if (*p >= '0' && *p <= '9') {
      e.hasNumber = true;
      e.k = readNumber(p);
      if (e.sign == '-') e.k = -e.k;
    } else if (*p == '!') {
      e.keep = true;
      ++p;
    }
  } else if (*p == '=') {
    e.hasModifier = true;
    e.sign = *p++;
    bool neg = false;
    if (*p == '-') {
      neg = true;
      ++p;
    }
    // Set even when no digit follows '=', so a bare "=" reads as "=0".
    e.hasNumber = true;
    e.k = readNumber(p);
    if (neg) e.k = -e.k;
  } else if (*p == '!') {
    e.hasModifier = true;
    e.keep = true;
    ++p;
  } else if (*p == '<' || *p == '>') {
    e.hasModifier = true;
    e.sign = *p;
    const char c = *p;
    while (*p == c) {
      ++e.k;
      ++p;
    }
  } else if (*p >= '0' && *p <= '9') {
    e.hasModifier = true;
    e.hasNumber = true;
    e.k = readNumber(p);
  }
}

// Reads the side and resolves the subject node and level.
void readSide(CodeGen &cg, const char *&p, Escape &e, TreeNode *node, uint32_t level, bool typeSide = false) {
  e.subject = node;
  e.level = level;
  switch (*p) {
    case 'L':
      ++p;
      e.side = 'L';
      // A node can carry several pattern levels, one on top of the other. Above level 0 the left
      // side is therefore the same node one level down; only at level 0 does it mean the left
      // child, entered at that child's last level. The right side has no such step.
      if (level > 0) {
        e.level = level - 1;
      } else {
        e.subject = node->t_left;
        e.level = lastLevel(e.subject);
      }
      return;
    case 'R':
      ++p;
      e.side = 'R';
      e.subject = node->t_right;
      e.level = lastLevel(e.subject);
      return;
    case 'N':
      ++p;
      e.side = 'N';
      return;
    case 'S':
      // Except after a Z escape, an S here is not a side but the letter of the next escape, so it
      // must stay unread.
      if (!typeSide) return;
      ++p;
      e.side = 'S';
      return;
    case 'J': {
      ++p;
      e.side = 'J';
      // Each digit is one step down: 1 goes to the right child, 0 to the left by the same rule as
      // side L. From level 1, "J01N" first drops to level 0 of the same node and then takes its
      // right child at that child's last level.
      TreeNode *t = node;
      uint32_t l = level;
      while (*p == '0' || *p == '1') {
        // A path that leaves the tree ends with a null subject, which the users of the escape test
        // for before they read the node.
        if (!t) break;
        if (*p == '1') {
          t = t->t_right;
          l = lastLevel(t);
        } else if (l > 0) {
          --l;
        } else {
          t = t->t_left;
          l = lastLevel(t);
        }
        ++p;
      }
      if (*p == 'N') ++p;
      else DB_CHECK_TEXT(false, "J path ends in N");
      e.subject = t;
      e.level = l;
      return;
    }
    default:
      // No side letter: the node itself.
      (void)cg;
      return;
  }
}

// The expansion of one text for one node at one level.
struct Expansion {
  CodeGen &cg;
  TreeNode *node;
  uint32_t level;
  const char *text;
  // Where a repetition starts reading again. It moves on after each line end, and also when a Z
  // escape skips a block, so that a repeat covers only its own line.
  const char *lineStart;
  int repeatLeft = -1;  // -1: this line is not repeated; > 0: repetitions still to write
  int repeatStep = 0;   // +1 counting up (V+), -1 counting down

  TemplateState &st() { return cg.tmpl; }
  void run();
  bool escape(const char *&p);
  void operandRef(const char *&p, bool tilde);
  void regLetter(Escape &e, bool full);
  void startRepeat(long count);
  void nameOf(const Escape &e);
  void constPart(const Escape &e);
  void zEscape(const char *&p, Escape &e);
};

void Expansion::startRepeat(long count) {
  // Each repetition expands the same text again, including the escape that started it. Without
  // this test that escape would renew the count each time and the line would never end.
  if (repeatLeft >= 0) return;  // a repeated line does not start again
  // Counts are shift and step counts; a count beyond any operand width
  // comes from a bad tree and is cut.
  DB_CHECK_TEXT(count <= kMaxRepeat, "repeat count");
  if (count > kMaxRepeat) count = kMaxRepeat;
  // The pass that is under way counts as the first, so a count of 4 leaves 3. A count of 1 or less
  // stores 0, which still marks the line as started but writes it no further time.
  repeatLeft = count > 1 ? static_cast<int>(count - 1) : 0;
}

// The main loop: copies plain runs, lays out lines and blanks, and hands the rest to escape(). The
// end of the text and a line end both check for pending repetitions first, and only then finish
// the line.
void Expansion::run() {
  const char *p = text;
  lineStart = p;
  for (;;) {
    const char c = *p;
    // A run of plain characters goes out at once (it holds no line end).
    if (isPlain(c)) {
      const char *end = p + 1;
      while (isPlain(*end)) ++end;
      asm_write(cg, p, static_cast<size_t>(end - p));
      p = end;
      continue;
    }
    // A single ';' ends the text just as the final zero does, while ";;" writes one ';' and then
    // ends it.
    if (c == 0 || (c == ';' && p[1] != ';')) {
      if (repeatLeft > 0) {
        --repeatLeft;
        outc(cg, '\n');
        outc(cg, '\t');
        // The flag belongs to the shared state, so operand texts expanded inside a line see it
        // too. Resetting it makes the first blank of the new line a tab again.
        st().firstBlank = false;
        p = lineStart;
        continue;
      }
      return;
    }
    if (c == ';') {  // ";;"
      outc(cg, ';');
      return;
    }
    if (c == '\n' || c == '\r') {
      if (repeatLeft > 0) {
        --repeatLeft;
        outc(cg, '\n');
        outc(cg, '\t');
        st().firstBlank = false;
        // The line end is left unread, so it is met again after each repetition. Once the count
        // has run out it is handled below as an ordinary line end.
        p = lineStart;
        continue;
      }
      // Back to "not repeated", so that the next line may start a repeat of its own.
      repeatLeft = -1;
      // A pending comment goes at the end of the first line that is finished, and is cleared so
      // that it appears once.
      if (!st().comment.empty()) {
        asm_printf(cg, "\t;%s", st().comment.c_str());
        st().comment.clear();
      }
      outc(cg, c);
      st().firstBlank = false;
      ++p;
      // A backspace after the line end suppresses the indenting tab, so the next line starts in
      // the first column. A line end that closes the text adds no tab either.
      if (*p == '\b') {
        ++p;
      } else if (*p) {
        outc(cg, '\t');
      }
      lineStart = p;
      continue;
    }
    if (c == ' ') {
      // The first blank of a line separates the mnemonic from its operands and becomes a tab;
      // later blanks stay blanks.
      outc(cg, st().firstBlank ? ' ' : '\t');
      st().firstBlank = true;
      ++p;
      continue;
    }
    if (c == '`') {
      // The way for a template to write a ';' and go on, since a ';' in the text would end it.
      outc(cg, ';');
      ++p;
      continue;
    }
    if (escape(p)) continue;
    outc(cg, c);
    ++p;
  }
}

// Resolves the side, adjusts the pending part selection for the subject, picks one of the
// subject's operand texts and expands it. The selection is a pair in the shared state: offset is
// the part number and base the number of parts, with base 0 meaning that no split is pending.
void Expansion::operandRef(const char *&p, bool tilde) {
  TemplateState &s = st();
  Escape e;
  e.letter = '~';
  if (tilde) {
    readModifier(p, e);
    if (*p == '/') {
      ++p;
      e.divisor = readNumber(p);
    }
  }
  readSide(cg, p, e, node, level);
  // A plain "~9" asks for the whole operand: the pending selection is set aside for this reference
  // and put back afterwards.
  const bool whole = e.hasNumber && e.k == 9 && e.sign == 0 && e.divisor == 0;
  const int16_t savedOffset = s.offset, savedBase = s.base;
  if (whole) {
    s.offset = s.base = 0;
  } else {
    // Inside an indirection a pending part selection becomes a byte offset.
    if (node->t_op == OP_STAR && s.base != 0) {
      // A function reached through a pointer: its parts are the pointer's
      // (the function type has the size of its value).
      const bool function = node->t_type && typeIsFunction(node->t_type) && node->t_left;
      // The selection is turned from parts into bytes, because the operand of an indirection is an
      // address and not the value being split. For a 4-byte value, part 1 of 2 becomes byte offset
      // 2 with no base.
      const uint32_t size = function ? sizeOf(node->t_left) : sizeOf(node);
      DB_CHECK_TEXT(size % static_cast<uint32_t>(s.base) == 0, "base divides the size");
      if (s.base > 0 && size % static_cast<uint32_t>(s.base) == 0)
        s.offset = static_cast<int16_t>(s.offset * static_cast<int>(size / static_cast<uint32_t>(s.base)));
      s.base = 0;
    }
    long k = e.k;
    // This node is part k of the subject's divisor parts, and a part of this node may already be
    // asked for. "~1/2" with nothing pending gives part 1 of 2. With part 1 of 2 pending, k
    // becomes 1 * 2 and base 2 * 2, so the offset is 1 + 2 = 3: part 3 of 4 of the subject.
    if (e.divisor > 0) {
      if (s.base == 0) {
        s.base = static_cast<int16_t>(e.divisor);
      } else {
        k *= s.base;
        s.base = static_cast<int16_t>(s.base * e.divisor);
      }
    }
    s.offset = static_cast<int16_t>(s.offset + k);
  }
  // Taken before the nested expansion. If this reference altered the selection, the old one is
  // restored below. If not, what the nested text leaves behind, such as an offset added by a C
  // escape, stays for the escapes that follow.
  const bool changed = s.offset != savedOffset || s.base != savedBase;
  if (!e.subject) {
    DB_CHECK_TEXT(false, "operand subject");
    return;
  }
  const PatternRecord *rec = recordAt(cg, e.subject, e.level);
  const char *tmpl = nullptr;
  if (rec && rec->p_nopnd > 0) {
    const PatternTable &tab = *cg.patterns;
    const int count = static_cast<int>(rec->p_nopnd);
    // A single operand text serves each part and sees the selection unchanged.
    if (count == 1) {
      tmpl = tab.operand(*rec, 0);
    } else if (s.base > 0 && count <= s.base) {
      // With several texts, each covers an equal share of the parts. For part 3 of 4 and two
      // texts, per is 2, so the second text is taken and sees part 1 of 2. When each text covers
      // just one part, base drops to 0 because nothing is left to split.
      const int per = s.base / count;
      int index = s.offset / per;
      if (index < 0) index = 0;
      if (index >= count) index = count - 1;
      s.offset = static_cast<int16_t>(s.offset - index * per);
      s.base = static_cast<int16_t>(per > 1 ? per : 0);
      tmpl = tab.operand(*rec, static_cast<uint32_t>(index));
    } else {
      // Without enough parts to divide among the texts, the escape's own number picks the text,
      // clamped to the ones that exist.
      int index = e.k < 0 ? 0 : e.k;
      if (index >= count) index = count - 1;
      s.offset = s.base = 0;
      tmpl = tab.operand(*rec, static_cast<uint32_t>(index));
    }
  }
  // A subject without a pattern record or without operand texts writes nothing.
  if (tmpl) expand_template(cg, e.subject, tmpl, e.level);
  if (e.keep || changed || whole) {
    s.offset = savedOffset;
    s.base = savedBase;
  }
}

// Finds the register recorded for the subject, narrows it to the wanted component and writes it.
// Numbers below 100 are registers; 100 and up are temporaries, written as an address plus a byte
// offset.
void Expansion::regLetter(Escape &e, bool full) {
  TemplateState &s = st();
  TreeNode *t = e.subject;
  if (!t) return;
  // The three register arrays are read with levels 0 to 8 only, so a higher level is cut to 8.
  const uint32_t l = e.level < 9 ? e.level : 8;
  uint32_t reg = 0;
  if (e.letter == 'G') {
    if (e.side == 'N') {
      // GN on the node itself: its own register.
      if (t->t_op == OP_REG) {
        reg = static_cast<uint32_t>(t->t_val);
      } else {
        msg(703);
        return;
      }
    } else {
      reg = t->t_ret[l];
    }
  } else {
    reg = e.letter == 'X' ? t->t_xreg[l] : t->t_yreg[l];
  }
  const uint32_t size = sizeOf(t);
  int digitBytes = 0;
  bool digits = false;
  // Explicit digits take precedence over the pending part selection. Each digit halves the size
  // and picks a component: for a 4-byte value "10" takes component 1, then component 0 of that,
  // and digitBytes becomes 2. A leading 9 stops at once, which names the whole register even while
  // a part is pending.
  if (!e.path.empty()) {
    uint32_t half = size;
    for (char d : e.path) {
      if (d == '9') break;
      digits = true;
      half /= 2;
      digitBytes += (d - '0') * static_cast<int>(half);
      if (reg < 100) {
        const std::vector<uint32_t> &parts = mach_regComponents(cg, reg);
        const uint32_t i = static_cast<uint32_t>(d - '0');
        if (i < parts.size()) reg = parts[i];
      }
    }
  } else if (s.base > 1 && reg < 100) {
    // Works on copies, so the selection stays pending for later escapes. Example: part 3 of 4 of a
    // register with two components of two each. per is 2, so component 1 is taken with part 1 of 2
    // left, and the next round takes its component 1.
    int base = s.base, offset = s.offset;
    // Each step goes one level down the component lists.
    while (base > 1) {
      const std::vector<uint32_t> &parts = mach_regComponents(cg, reg);
      if (parts.empty()) break;
      const int count = static_cast<int>(parts.size());
      if (count == base) {
        if (offset >= 0 && offset < count) reg = parts[static_cast<size_t>(offset)];
        break;
      }
      const int per = base / count;
      if (per <= 0) break;
      const int i = offset / per;
      if (i < 0 || i >= count) break;
      reg = parts[static_cast<size_t>(i)];
      offset %= per;
      base = per;
    }
  }
  // Register 0 stands for none, and nothing is written for it.
  if (reg == 0) return;
  if (reg < 100) {
    emit_reg_operand(cg, t, reg, full);
    // Keeps the set of registers that the expanded text names; temporaries are not entered.
    s.regs.add(reg);
    return;
  }
  emit_addr_operand(cg, t, reg);
  int off = s.offset;
  // The part number becomes a byte distance: part 1 of 2 of a 4-byte value is written as +2. The
  // "%+d" below also writes "+0", so the operand always carries an explicit sign.
  if (s.base > 0 && size) off = off * static_cast<int>(size / static_cast<uint32_t>(s.base));
  asm_printf(cg, "%+d", off);
  if (digits) asm_printf(cg, "+%d", digitBytes);
}

// Writes the subject's name or value, then the distance of the selected part. Cases that break get
// that distance; inline assembly and floating constants return early, as an offset after them has
// no meaning.
void Expansion::nameOf(const Escape &e) {
  TemplateState &s = st();
  TreeNode *t = e.subject;
  if (!t) return;
  switch (t->t_op) {
    case OP_ASM:
      if (t->t_text) asm_printf(cg, "%s", t->t_text);
      return;
    case OP_ID: {
      SymbolRecord *sym = t->t_sym;
      if (!sym) return;
      const bool automatic = sym->s_storage == STOR_AUTO || sym->s_storage == STOR_PARAM;
      // In a reentrant function a local has no fixed address that a name could stand for, so
      // message 707 is given and no operand is written.
      if (automatic && s.func && (s.func->s_track & TR_REENTRANT)) {
        msg(707);
        return;
      }
      // An object the tree passes made for a constant address has no name
      // of its own: it is written as that address.
      if ((sym->s_flags & SF_FAKE) && (sym->s_flags & SF_ABSADDR) && std::strcmp(sym->s_basename, "Fake") == 0)
        asm_printf(cg, "0%llXh", static_cast<unsigned long long>(sym->s_address));
      else
        asm_printf(cg, "%s", symCallName(sym));
      break;
    }
    case OP_CONST:
      asm_printf(cg, "%lld", static_cast<long long>(t->t_val));
      break;
    case OP_FCONST:
      // With number 1 the constant is written as the label "e<n>". The number comes from
      // node_label, so each reference to the same node agrees.
      if (e.k == 1) asm_printf(cg, "e%llu", static_cast<unsigned long long>(node_label(cg, t)));
      else asm_printf(cg, "%#.17g", t->t_fval);
      return;
    case OP_REG:
      asm_printf(cg, "%s", mach_regName(cg, static_cast<uint32_t>(t->t_val)));
      break;
    case OP_CALL:
    case tmplop::CALLZAP:
      if (t->t_funptr) asm_printf(cg, "%s", symCallName(t->t_funptr));
      else if (t->t_left && t->t_left->t_sym) asm_printf(cg, "%s", symCallName(t->t_left->t_sym));
      break;
    case tmplop::LITERAL:
      if (t->t_text) asm_printf(cg, "%s", t->t_text);
      break;
    default:
      break;
  }
  int off = e.k + s.offset;
  const uint32_t size = sizeOf(t);
  if (s.base > 0 && size) off = off * static_cast<int>(size / static_cast<uint32_t>(s.base));
  // A zero distance writes nothing, and a negative one brings its own minus sign.
  if (off > 0) asm_printf(cg, "+%d", off);
  else if (off < 0) asm_printf(cg, "%d", off);
}

void Expansion::constPart(const Escape &e) {
  TemplateState &s = st();
  TreeNode *t = e.subject;
  if (!t) return;
  const uint32_t size = sizeOf(t);
  if (t->t_op == OP_FCONST) {
    if (size <= 4 && s.base > 0 && size) {
      // One part of the constant's bit image, as a part of an integer; a
      // constant read as parts of another float size (a double constant
      // stored into a 3-byte float) takes that size's image.
      const uint32_t base = static_cast<uint32_t>(s.base);
      const uint32_t imageSize = size % base == 0 || (base != 3 && base != 4) ? size : base;
      const uint32_t image = float_image(imageSize, false, t->t_fval);
      const int byte = e.k + s.offset;
      const uint32_t bytes = std::max<uint32_t>(1, imageSize / base);
      uint64_t v = byte >= 0 && byte < 4 ? uint64_t{image} >> (8 * byte) : 0;
      v &= (uint64_t{1} << (8 * bytes)) - 1;
      // The leading 0 keeps a value such as 3Fh or FFh from being read as a name when its first
      // digit is a letter. For 1.0 in 4 bytes the image is 0x3F800000, so byte 3 of 4 is written
      // as 03Fh.
      if (v) asm_printf(cg, "0%llXh", static_cast<unsigned long long>(v));
      else asm_printf(cg, "0");
    } else if (size <= 4) {
      asm_printf(cg, "0x%llx", static_cast<unsigned long long>(float_image(size ? size : 4, false, t->t_fval)));
    } else {
      const int byte = e.k + s.offset;
      const uint32_t bytes = s.base > 0 ? size / static_cast<uint32_t>(s.base) : 1;
      // A full 8-byte part needs -1 as its mask, since shifting by 64 is undefined. The shift and
      // the mask are written as an expression for the assembler to work out.
      const long long mask = bytes >= 8 ? -1ll : (1ll << (8 * bytes)) - 1;
      asm_printf(cg, "(%.17e >> %d) & %lld", t->t_fval, 8 * byte, mask);
    }
    return;
  }
  const int byte = e.k + s.offset;
  uint64_t v = static_cast<uint64_t>(t->t_val);
  // A byte number outside 0 to 7 gives 0; shifting by a negative count or by 64 and more would be
  // undefined.
  v = byte >= 0 && byte < 8 ? v >> (8 * byte) : 0;
  int64_t r = static_cast<int64_t>(v);
  if (s.base > 0 && size) {
    // A part is at least one byte.
    const uint32_t bytes = std::max<uint32_t>(1, size / static_cast<uint32_t>(s.base));
    if (bytes < 8) {
      const uint64_t mask = (uint64_t{1} << (8 * bytes)) - 1;
      v &= mask;
      r = static_cast<int64_t>(v);
      // The selected part is sign-extended from its own top bit. For a signed 2-byte -1, byte 1 of
      // 2 is 0xFF and is written as -1, not as 0FFh.
      if (isSigned(t) && (v >> (8 * bytes - 1)) & 1) r = static_cast<int64_t>(v | ~mask);
    }
  } else if (isSigned(t) && size > 0 && size < 8) {
    const uint32_t bits = 8 * size;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    v &= mask;
    r = (v >> (bits - 1)) & 1 ? static_cast<int64_t>(v | ~mask) : static_cast<int64_t>(v);
  }
  if (r > 0) asm_printf(cg, "0%llXh", static_cast<unsigned long long>(r));
  else asm_printf(cg, "%lld", static_cast<long long>(r));
}

void Expansion::zEscape(const char *&p, Escape &e) {
  TemplateState &s = st();
  // "Z=k" makes the following block conditional on the pending offset, so a template can hold one
  // line for each part. A negative k tests nothing and clears the selection instead.
  if (e.sign == '=') {
    if (e.k < 0) {
      s.offset = s.base = 0;
      return;
    }
    if (s.offset == e.k) return;
    // Skip the rest of the block: to a newline (consumed), ';' or the end.
    while (*p && *p != '\n' && *p != ';') ++p;
    if (*p == '\n') ++p;
    // The skipped line must not be the place to which a repeat of the next line returns.
    lineStart = p;
    return;
  }
  if (e.sign == '+') {
    const char *end = p;
    while (*end && *end != '\n' && *end != '\r' && *end != ';') ++end;
    // "Z+" stores the rest of the line with its subject and level and writes nothing. "Z-" expands
    // the stored text later, with the selection in force at that time.
    s.savedLine.assign(p, static_cast<size_t>(end - p));
    s.savedNode = e.subject;
    s.savedLevel = e.level;
    p = end;
    return;
  }
  if (e.sign == '-') {
    if (!s.savedNode) return;
    // A copy, because the nested expansion may meet a "Z+" of its own, which would overwrite the
    // saved text while it is being read.
    const std::string line = s.savedLine;
    const int16_t o = s.offset, b = s.base;
    expand_template(cg, s.savedNode, line.c_str(), s.savedLevel);
    if (e.keep) {
      s.offset = o;
      s.base = b;
    }
    return;
  }
  TreeNode *t = e.subject;
  if (!t) return;
  asm_printf(cg, "%llu", static_cast<unsigned long long>(sizeOf(t)));
}

// Handles an escape at p; false when the character is plain text.
bool Expansion::escape(const char *&p) {
  TemplateState &s = st();
  const char c = *p;
  if (c == 'L' || c == 'R') {
    operandRef(p, false);
    return true;
  }
  if (c == '~') {
    const char n = p[1];
    // A doubled tilde writes one '~'.
    if (n == '~') {
      outc(cg, '~');
      p += 2;
      return true;
    }
    // After a tilde the register letters use the indirect-access form of the operand; without it,
    // the short form.
    if (n == 'G' || n == 'X' || n == 'Y') {
      p += 2;
      Escape e;
      e.letter = n;
      while (*p >= '0' && *p <= '9') e.path += *p++;
      readSide(cg, p, e, node, level);
      regLetter(e, true);
      return true;
    }
    ++p;
    operandRef(p, true);
    return true;
  }
  if (!isEscapeLetter(c)) return false;
  Escape e;
  e.letter = c;
  ++p;
  bool noWrite = false;
  // "DD" has the effect of D on the pending selection but writes no number.
  if (c == 'D' && *p == 'D') {
    noWrite = true;
    ++p;
  }
  // For the register letters, digits after the letter are a component path and not a number, so
  // they are kept as text.
  if (c == 'G' || c == 'X' || c == 'Y') {
    while (*p >= '0' && *p <= '9') e.path += *p++;
  } else {
    readModifier(p, e);
  }
  // Only a '/' followed by a digit is a divisor. Any other is left for run() to copy.
  if (*p == '/' && p[1] >= '0' && p[1] <= '9') {
    ++p;
    e.divisor = readNumber(p);
    long k = e.k;
    // The same sum as in operandRef, except that the scaled number goes into e.k and not into the
    // pending offset, while the new base is stored in the shared state.
    if (s.base == 0) {
      s.base = static_cast<int16_t>(e.divisor);
    } else {
      k *= s.base;
      s.base = static_cast<int16_t>(s.base * e.divisor);
    }
    // An escape number is not a part number.
    if (c != 'E') e.k = static_cast<int>(k);
  }
  readSide(cg, p, e, node, level, c == 'Z');
  TreeNode *t = e.subject;
  // Only Z may go on without a subject: its conditional, reset and replay forms do not need one.
  if (!t && c != 'Z') {
    DB_CHECK_TEXT(false, "escape subject");
    return true;
  }
  const uint32_t size = sizeOf(t);
  switch (c) {
    case 'A':
      asm_printf(cg, "%s", arithLetter(t));
      break;
    case 'B':
      if (e.sign == '-') {
        // "B-" repeats the line once for each byte of the pointed-to type, plus the pending
        // offset, which is used up here.
        uint64_t count = pointerScale(t) + static_cast<uint64_t>(static_cast<int64_t>(s.offset));
        s.offset = 0;
        if (isUnsigned(t) && size > 0 && size < 8) count &= (uint64_t{1} << (8 * size)) - 1;
        startRepeat(static_cast<long>(count));
      } else {
        asm_printf(cg, "%llu", static_cast<unsigned long long>(pointerScale(t)));
      }
      break;
    case 'C':
      // A local or parameter that has no register at this level is written relative to the stack,
      // with the bytes pushed so far taken off. For any other subject but a bit-field, C writes
      // nothing and adds the constant to the pending offset for a later escape to use.
      if (t->t_op == OP_ID && t->t_sym &&
          (t->t_sym->s_storage == STOR_AUTO || t->t_sym->s_storage == STOR_PARAM) && t->t_ret[e.level % 9] == 0) {
        asm_printf(cg, "(%d)+%u", -static_cast<int>(s.stackAdj), t->t_sym->s_offset);
      } else if (t->t_op == tmplop::BITFIELD) {
        asm_printf(cg, "%u", t->t_sym ? t->t_sym->s_bitoff : 0u);
      } else {
        s.offset = static_cast<int16_t>(s.offset + t->t_val);
        // Without a pending split the offset counts single bytes, so the number of parts is the
        // subject's size.
        if (s.base == 0) s.base = static_cast<int16_t>(size);
      }
      break;
    case 'D':
      if (s.base > 0 && size)
        s.offset = static_cast<int16_t>(s.offset * static_cast<int>(size / static_cast<uint32_t>(s.base)));
      if (!noWrite) asm_printf(cg, "%d", s.offset);
      // The offset has now been written, so it is cleared to keep a later escape from applying it
      // twice. '!' keeps it.
      if (!e.keep) s.offset = s.base = 0;
      break;
    case 'E': {
      const int r = emit_extraspecial(cg, t, static_cast<uint32_t>(e.k), s.offset, e.level);
      // The target returns the offset that is still to be applied. With 0 nothing is pending any
      // more, so the base is dropped as well.
      s.offset = static_cast<int16_t>(r);
      if (r == 0) s.base = 0;
      break;
    }
    case 'G':
    case 'X':
    case 'Y':
      regLetter(e, false);
      break;
    case 'H':
      if (s.base > 0) asm_printf(cg, "%s", byte_prefix(static_cast<uint32_t>(e.k + s.offset), static_cast<uint32_t>(s.base)));
      else asm_printf(cg, "%s", byte_prefix(0, 1));
      // The prefix has taken the part selection, so the operand that follows must be written
      // without an offset.
      s.offset = s.base = 0;
      break;
    case 'I':
      if (e.side != 'N') {
        msg(705, e.side);
        break;
      }
      if (e.sign == '+' || e.sign == '-') {
        // Without a number the subject's own size is used, so that a push template need not know
        // it.
        const int by = e.hasNumber ? (e.k < 0 ? -e.k : e.k) : static_cast<int>(size);
        s.stackAdj = static_cast<int16_t>(s.stackAdj + (e.sign == '+' ? by : -by));
        // stackMax records the deepest adjustment reached, while stackAdj falls again as values
        // are popped.
        if (s.stackAdj > s.stackMax) s.stackMax = s.stackAdj;
      } else {
        const bool reentrant = s.func && (s.func->s_track & TR_REENTRANT);
        if (!reentrant && s.func) asm_printf(cg, "??%s+", symCallName(s.func));
        const int areas = s.func ? static_cast<int>(s.func->s_autosize + s.func->s_parsize) : 0;
        asm_printf(cg, "%d", s.stackAdj + areas);
      }
      break;
    case 'K':
    // These letters, with their modifier and side, are consumed and write nothing.
    case 'M':
      break;
    case 'N': {
      const uint64_t n = node_label(cg, t);
      // The mask is added from 2 up, so the same node written under different masks gets different
      // labels.
      if (s.levelMask >= 2) asm_printf(cg, "%llu_%d", static_cast<unsigned long long>(n), static_cast<int>(s.levelMask));
      else asm_printf(cg, "%llu", static_cast<unsigned long long>(n));
      break;
    }
    case 'O':
      // The switch node's code comes from the switch planner, which
      // writes it itself.
      if (t->t_op == OP_SWITCH) genSwitch(cg, t);
      else asm_printf(cg, "%s", operatorPiece(t->t_op));
      break;
    case 'P':
      asm_printf(cg, "%s", putwsize(static_cast<uint32_t>(pointerScale(t)), static_cast<uint32_t>(e.k)));
      break;
    case 'Q': {
      // For a binary operator the left operand decides whether the unsigned mnemonic is asked for;
      // for other operators it is not.
      const bool uns = isBinary(t) && t->t_left && t->t_left->t_type && typeArith(t->t_left->t_type) == ARITH_UNSIGNED;
      const char *m = op_mnemonic(cg, t->t_op, static_cast<uint32_t>(e.k), uns);
      asm_printf(cg, "%s", m ? m : operatorPiece(t->t_op));
      break;
    }
    case 'S':
      nameOf(e);
      break;
    case 'T':
      if (t->t_op == tmplop::BITFIELD) {
        asm_printf(cg, "%u", t->t_sym ? t->t_sym->s_bitwidth : 0u);
      } else {
        asm_printf(cg, "%d", constLog2(maskedValue(t, t->t_val), size));
      }
      break;
    case 'U': {
      int v = static_cast<int>(s.condIndex) + e.k;
      if ((kOperators[t->t_op].props & 0x200) && e.hasModifier) --v;
      asm_printf(cg, "%d", v);
      break;
    }
    case 'V':
      if ((t->t_op == OP_CALL || t->t_op == tmplop::CALLZAP) && (e.sign == '+' || e.sign == '-')) {
        // On a call node the constant holds a byte count, of which only the magnitude is used; the
        // escape's sign gives the direction.
        const int by = static_cast<int>(t->t_val < 0 ? -t->t_val : t->t_val);
        s.stackAdj = static_cast<int16_t>(s.stackAdj + (e.sign == '+' ? by : -by));
        if (s.stackAdj > s.stackMax) s.stackMax = s.stackAdj;
      } else if (e.sign == '-' || e.sign == '+') {
        const int64_t base = t->t_op == tmplop::BITFIELD && t->t_sym ? t->t_sym->s_bitwidth : t->t_val;
        // "V-" repeats the line for a positive count and "V+" for a negative one. The constant 3
        // with "V-" writes the line three times, and so does -3 with "V+".
        const int64_t count = base + s.offset;
        s.offset = 0;
        if (e.sign == '-') startRepeat(static_cast<long>(count));
        else if (count < 0) startRepeat(static_cast<long>(-count));
      } else {
        constPart(e);
      }
      break;
    case 'W':
      asm_printf(cg, "%s", putwsize(size, static_cast<uint32_t>(e.k)));
      break;
    case 'Z':
      if (e.side == 'S' && t && t->t_type && e.sign == 0) {
        asm_printf(cg, "%u", typeSizeof(t->t_type));
        break;
      }
      zEscape(p, e);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

uint64_t node_label(CodeGen &cg, const TreeNode *node) {
  // Looked up by the node's serial, and 0 means not numbered yet. The first use assigns the number
  // and later uses return the same one, which is how a jump and its target agree whichever is
  // written first.
  uint64_t &n = cg.tmpl.labels[node->t_serial];
  if (n == 0) n = ++cg.tmpl.labelCounter;
  return n;
}

// The entry for each text, nested or not. Every call gets its own read position and repeat count,
// while the selection, stack adjustment and blank flag are shared through cg.tmpl. At the nesting
// limit the text is dropped and nothing is written.
void expand_template(CodeGen &cg, TreeNode *node, const char *text, uint32_t level) {
  DB_CHECK_TEXT(node != nullptr, "tp != NULL");
  if (!node || !text) return;
  TemplateState &s = cg.tmpl;
  if (s.depth >= kMaxDepth) {
    DB_CHECK_TEXT(false, "template nesting");
    return;
  }
  ++s.depth;
  Expansion x{cg, node, level, text, text};
  x.run();
  --s.depth;
}

void print_reg_operand(CodeGen &cg, TreeNode *, uint32_t reg, bool full) {
  asm_printf(cg, "%s", full ? reg_operand_name(cg, reg) : mach_regName(cg, reg));
}

void print_temp_reg(CodeGen &cg, uint32_t reg) {
  const SymbolRecord *f = cg.tmpl.func;
  const int off = static_cast<int>(reg) - 100;
  if (f && !(f->s_track & TR_REENTRANT)) asm_printf(cg, "??%s+", symCallName(f));
  asm_printf(cg, "%d", off);
}

uint32_t float_image(uint32_t size, bool keepNegativeZero, double value) {
  DB_CHECK_TEXT(size <= 4, "size <= 4");
  const float f = static_cast<float>(value);
  uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  const uint32_t exponent = (b >> 23) & 0xFF;
  // Must precede the two tests below, which turn every value with a zero exponent into plain 0 for
  // this size.
  if (size == 4 && keepNegativeZero && (b & 0x80000000u) && exponent == 0) return 0x80000000u;
  if ((b & 0x7FFFFF80u) == 0) return 0;  // exponent and the upper 16 fraction bits all clear
  if (size == 4 && exponent == 0) return 0;
  if (size != 3) return b;
  const uint32_t sign = (b >> 31) & 1;
  uint32_t e = exponent;
  // Puts back the leading 1 that the float format leaves out, so that a carry from rounding shows
  // up as bit 24.
  uint32_t m = (b & 0x7FFFFFu) | (e ? 0x800000u : 0);
  // The 3-byte form drops the low 8 fraction bits; adding half of that unit rounds to nearest.
  m += 128;
  if (m >= (1u << 24)) {
    // A carry out of the fraction moves into the exponent: 0xFFFFFF + 128 passes 2^24, so it is
    // halved and e grows by 1. At exponent 255 there is no room to grow, so the fraction is held
    // at its largest value.
    if (e == 255) {
      m = 0xFFFFFF;
    } else {
      m >>= 1;
      ++e;
    }
  }
  // Sign in bit 23, exponent in bits 22 to 15 and 15 fraction bits; the mask removes the leading 1
  // again. 1.0 has exponent 127 and an empty fraction, which gives 0x3F8000.
  return (sign << 23) | (e << 15) | ((m >> 8) & 0x7FFF);
}

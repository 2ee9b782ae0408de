// Comparisons against constants, written byte by byte.  The operand V is
// the side that is not the constant; its bytes are reached by the access
// kind of the pattern chosen for it (a file register, an indirection
// register at an offset, or one that steps through the bytes).  Each piece
// of text is a template fragment expanded on the comparison node, so V is
// named by its operand letter and banks are selected as V's template says.
#include "codegen/vyk/compare.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "codegen/template.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/kvdebug.h"

namespace {

// One fragment, formatted and expanded on the comparison node.
[[gnu::format(printf, 3, 4)]] void frag(CodeGen &cg, TreeNode *node, const char *fmt, ...) {
  char buf[128];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  expand_template(cg, node, buf, 0);
}

bool isOp(const TreeNode *t, const char *spelling) {
  return t && t->t_op == static_cast<uint32_t>(icodeKeyword(spelling));
}

// The variable side, the constant side and the letter that names V.
struct Sides {
  TreeNode *v = nullptr, *c = nullptr;
  char letter = 'L';
};

Sides sidesOf(TreeNode *node) {
  Sides s;
  const TreeNode *r = node->t_right;
  if (r && (r->t_op == OP_CONST || r->t_op == OP_FCONST)) {
    s.v = node->t_left;
    s.c = node->t_right;
    s.letter = 'L';
  } else {
    s.v = node->t_right;
    s.c = node->t_left;
    s.letter = 'R';
  }
  return s;
}

// The C99 library's floating comparisons treat minus zero as zero.
bool c99Library(const CodeGen &cg) { return cg.opt.stdlibGiven ? !cg.opt.c90lib : !cg.opt.c90; }

bool isFloatOperand(const TreeNode *v) { return v && v->t_type && typeArith(v->t_type) == ARITH_FLOAT; }

uint32_t byteOf(uint64_t value, uint32_t k) { return k < 8 ? static_cast<uint32_t>((value >> (8 * k)) & 0xFF) : 0; }

// Whether the loads of kinds 2 to 4 read the operand through an
// indirection register (the access kind says how).
bool indirect(Access k) { return k == Access::indexed || k == Access::pointed || k == Access::pointed2; }

}  // namespace

void cmp_equality(CodeGen &cg, TreeNode *node) {
  const Sides s = sidesOf(node);
  if (!s.v || !s.c) return;
  const char l = s.letter;
  const bool ne = isOp(node, "!=");
  const uint32_t n = tree_size(s.v);
  uint64_t value = 0;
  if (s.c->t_op == OP_CONST) {
    value = static_cast<uint64_t>(s.c->t_val);
  } else if (s.c->t_op == OP_FCONST) {
    // The image in the compared operand's format: a double constant
    // compared with a 24-bit value is a 24-bit constant.
    value = float_image(n == 3 || n == 4 ? n : tree_size(s.c), false, s.c->t_fval);
  } else {
    DB_CHECK_TEXT(false, "cnp->t_op == CONST || cnp->t_op == FCONST");
  }
  const Access kind = access_kind(cg, s.v);
  const bool floatZero = value == 0 && c99Library(cg) && isFloatOperand(s.v);
  const char *sense = ne ? "s" : "c";

  if (kind == Access::pointed && n == 2 && value == 0) {
    frag(cg, node, "\tmoviw G%c++\n", l);
    frag(cg, node, "\tiorwf ~G%c,w\n", l);
    frag(cg, node, "\tbtfs%s status,2\n", sense);
    frag(cg, node, "\tgoto uNN1\ngoto uNN0");
    return;
  }

  if (kind == Access::direct) {
    bool emitted = false;
    std::vector<bool> done(n, false);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t b = byteOf(value, k);
      if (b == 0xFF || b == 0x01) {
        // W becomes zero exactly when the byte equals b.
        if (emitted && k > 0) frag(cg, node, "\tskipz\ngoto uNN%d\n", ne ? 1 : 0);
        frag(cg, node, "\t%s (~%u/%u%c),w\n", b == 0xFF ? "incf" : "decf", k, n, l);
        emitted = done[k] = true;
      } else if (b != 0) {
        frag(cg, node, "\tmovlw %u\n", b);
        // A difference already found keeps W non-zero: the movlw leaves Z.
        if (emitted && k > 0) frag(cg, node, "\tskipnz\n");
        frag(cg, node, "\txorwf (~%u/%u%c),w\n", k, n, l);
        emitted = done[k] = true;
      } else if (floatZero && k == n - 1) {
        // Minus zero equals zero: the top byte without its sign bit.
        if (emitted) frag(cg, node, "\tskipz\ngoto uNN%d\n", ne ? 1 : 0);
        frag(cg, node, "\tmovlw 07fh\nandwf (~%u/%u%c),w\n", n - 1, n, l);
        emitted = done[k] = true;
      }
    }
    // The zero bytes are OR-ed into what the first pass left in W.
    for (uint32_t k = 0; k < n; ++k) {
      if (byteOf(value, k) != 0 || done[k]) continue;
      frag(cg, node, "\t%s (~%u/%u%c),w\n", emitted ? "iorwf" : "movf", k, n, l);
      emitted = true;
    }
  } else {
    for (uint32_t k = 0; k < n; ++k) {
      if (!indirect(kind)) continue;
      if (kind == Access::indexed) frag(cg, node, "\tmoviw [%c+%u]G%c\n", l, k, l);
      else frag(cg, node, "\tmoviw G%c++\n", l);
      const uint32_t b = byteOf(value, k);
      if (b != 0) frag(cg, node, "\txorlw %u\n", b);
      else if (floatZero && k == n - 1) frag(cg, node, "\tandlw 07fh\n");
      // The differences of all bytes gather in V's temporary.
      if (n != 1) frag(cg, node, "\t%s X%c\n", k == 0 ? "movwf" : "iorwf", l);
    }
  }
  frag(cg, node, "\tbtfs%s status,2\n", sense);
  frag(cg, node, "\tgoto uNN1\ngoto uNN0");
}

void cmp_order(CodeGen &cg, TreeNode *node) {
  const Sides s = sidesOf(node);
  if (!s.v || !s.c) return;
  const char l = s.letter;
  const int ge = isOp(node, "<") ? 0 : 1;
  const uint32_t n = tree_size(s.v);
  DB_CHECK_TEXT(s.c->t_op == OP_CONST, "cnp->t_op == CONST");
  int64_t value = s.c->t_val;
  const bool isSigned = s.v->t_type && typeArith(s.v->t_type) == ARITH_SIGNED;
  const bool isVolatile = s.v->t_type && (typeQuals(s.v->t_type) & Q_VOLATILE);
  const Access kind = access_kind(cg, s.v);
  const bool enhanced = bank_arch(cg) == BankArch::vyk14e;

  // A constant outside V's range decides the comparison without a look at
  // V: a byte-wise test of its low bytes would compare another value.
  if (n >= 1 && n < 8) {
    const int64_t lo = isSigned ? -(int64_t{1} << (8 * n - 1)) : 0;
    const int64_t hi = isSigned ? (int64_t{1} << (8 * n - 1)) - 1 : (int64_t{1} << (8 * n)) - 1;
    if (value < lo || value > hi) {
      // Above the range V is less; below it V is greater or equal.
      frag(cg, node, "\tgoto uNN%d\n", value > hi ? 1 - ge : ge);
      return;
    }
  }
  const int nn = value >= 0 ? 1 : 0;

  auto loadByte = [&](uint32_t k) {
    switch (kind) {
      case Access::direct: frag(cg, node, "\tmovf ~%u/%u%c,w\n", k, n, l); break;
      case Access::indexed: frag(cg, node, "\tmoviw [%c+%u]G%c\n", l, k, l); break;
      case Access::pointed: case Access::pointed2: frag(cg, node, "\tmoviw [%u]G%c\n", k, l); break;
      default: break;
    }
  };

  if (isSigned) {
    // A sign that differs from the constant's decides.
    const char bit = nn ? 'c' : 's';
    switch (kind) {
      case Access::direct: frag(cg, node, "\tbtfs%c ~%u/%u%c,7\n", bit, n - 1, n, l); break;
      case Access::indexed:
        frag(cg, node, "\tmoviw [%c+%u]G%c\n", l, n - 1, l);
        frag(cg, node, "\tbtfs%c wreg,7\n", bit);
        break;
      case Access::pointed: case Access::pointed2:
        frag(cg, node, "\tmoviw [%u]G%c\n", n - 1, l);
        frag(cg, node, "\tbtfs%c wreg,7\n", bit);
        break;
      default: break;
    }
    frag(cg, node, "\tgoto uNN%d\n", ge ^ nn);
  }
  if (value == 0) {
    frag(cg, node, "\tgoto uNN%d\n", ge);
    return;
  }
  const uint64_t u = static_cast<uint64_t>(value);
  // A non-zero byte of V where the constant's leading bytes are zero makes
  // V the greater.
  uint32_t m = n;
  for (uint32_t k = n; k-- > 0;) {
    if (byteOf(u, k) != 0) {
      m = k;
      break;
    }
    loadByte(k);
    frag(cg, node, "\tbtfss status,2\n");
    frag(cg, node, "\tgoto uNN%d\n", ge);
  }
  if (m == n) {
    // Unreachable for a constant in range; all of V was zero.
    frag(cg, node, "\tgoto uNN%d\n", 1 - ge);
    return;
  }
  if (!enhanced) {
    // From the top byte down; the first byte that differs leaves the carry.
    for (uint32_t j = m + 1; j-- > 0;) {
      frag(cg, node, "\tmovlw %u\n", byteOf(u, j));
      frag(cg, node, "\tsubwf ~%u/%u%c,w\n", j, n, l);
      frag(cg, node, "\tskipz\n");
      frag(cg, node, "\tgoto uNN3\n");
    }
    frag(cg, node, "uNN3:\n");
  } else {
    // One subtraction with borrow from the low byte up.
    bool started = false;
    for (uint32_t j = 0; j <= m; ++j) {
      const uint32_t b = byteOf(u, j);
      if (!isVolatile && b == 0 && !started) continue;
      const char with = started ? 'b' : ' ';
      switch (kind) {
        case Access::pointed: case Access::pointed2:
          frag(cg, node, "\tmoviw [%u]G%c\nmovwf X%c\n", j, l, l);
          frag(cg, node, "\tmovlw %u\n", b);
          frag(cg, node, "\tsubwf%c X%c,w\n", with, l);
          break;
        case Access::indexed:
          frag(cg, node, "\tmoviw [%c+%u]G%c\nmovwf X%c\n", l, j, l, l);
          frag(cg, node, "\tmovlw %u\n", b);
          frag(cg, node, "\tsubwf%c X%c,w\n", with, l);
          break;
        case Access::direct:
          frag(cg, node, "\tmovlw %u\n", b);
          frag(cg, node, "\tsubwf%c ~%u/%u%c,w\n", with, j, n, l);
          break;
        default: break;
      }
      started = true;
    }
  }
  frag(cg, node, "\tbtfs%c status,0\n", ge ? 'c' : 's');
  frag(cg, node, "\tgoto uNN1\ngoto uNN0\n");
}

// The 12/14-bit target's shift, carry and bit-position escapes.  The
// mid-range and baseline cores rotate only through the carry, so a byte
// shift is a run of rotates, a swap of the nibbles and a mask; a signed
// right shift first copies the sign into the carry.
#include "codegen/vyk/shifts.h"

#include <cstdio>

#include "codegen/core.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "common/kvdebug.h"

namespace {

void fragment(CodeGen &cg, TreeNode *node, const char *text) { expand_template(cg, node, text, 0); }

// A fragment that is a whole instruction line: the indent, then the
// mnemonic whose first blank the expander turns into the tab before the
// operands.
void line(CodeGen &cg, TreeNode *node, const char *text) {
  asm_printf(cg, "\t");
  cg.tmpl.firstBlank = false;
  fragment(cg, node, text);
}

// "\t<rotate>\t" and the operand with ",f": one rotate in place.  The
// last line of the sequence is left open: the emitter ends it.
void rotate(CodeGen &cg, TreeNode *node, const char *op, bool last = false) {
  asm_printf(cg, "\t%s\t", op);
  fragment(cg, node, last ? "L,f" : "L,f\n");
}

void maskStep(CodeGen &cg, TreeNode *node, bool right, bool isSigned, uint32_t c) {
  const unsigned mask = right ? 0xFFu >> c : (0xFFu << c) & 0xFFu;
  asm_printf(cg, "\tmovlw\t%u\n\tandwf\t", mask);
  const bool sign = right && isSigned;
  fragment(cg, node, sign ? "L,f\n" : "L,f");
  if (!sign) return;
  // The sign bit of the shifted value spreads into the vacated bits.
  const unsigned fill = static_cast<unsigned>((-256 >> c) & 0xFF);
  asm_printf(cg, "\tmovlw\t%u\n\tbtfsc\t", fill);
  fragment(cg, node, "L");
  asm_printf(cg, ",%u\n\tiorwf\t", 7 - c);
  fragment(cg, node, "L,f");
}

// The number of the one set bit of v (the sign bit alone counts), or -1.
int singleBit(int64_t v) {
  const uint64_t u = static_cast<uint64_t>(v);
  if (u == 0 || (u & (u - 1)) != 0) return -1;
  int n = 0;
  while (!(u >> n & 1)) ++n;
  return n;
}

}  // namespace

void shift_byteInPlace(CodeGen &cg, TreeNode *node) {
  static const uint32_t kShrAssign = static_cast<uint32_t>(icodeKeyword("=>>"));
  const bool right = node->t_op == kShrAssign;
  const char *rot = right ? "rrf" : "rlf";
  const char *opposite = right ? "rlf" : "rrf";
  const TreeNode *l = node->t_left;
  const bool isSigned = right && l && l->t_type && typeArith(l->t_type) == ARITH_SIGNED;
  const TreeNode *r = node->t_right;
  const uint32_t c = r ? static_cast<uint32_t>(static_cast<uint64_t>(r->t_val) % 8) : 0;
  switch (c) {
    case 0: return;
    case 1: case 2: case 3:
      for (uint32_t i = 0; i < c; ++i) {
        if (isSigned) {
          line(cg, node, "rlf L,w\n");
          rotate(cg, node, "rrf", i + 1 == c);
        } else {
          asm_printf(cg, "\tclrc\n");
          rotate(cg, node, rot, i + 1 == c);
        }
      }
      return;
    case 4:
      line(cg, node, "swapf L,f\n");
      break;
    case 5:
      line(cg, node, "swapf L,f\n");
      asm_printf(cg, "\t%s", rot);
      fragment(cg, node, " L,f\n");
      break;
    case 6:
      line(cg, node, "swapf L,f\n");
      rotate(cg, node, rot);
      rotate(cg, node, rot);
      break;
    default:  // 7
      if (!isSigned) {
        // The one surviving bit goes through the carry.
        rotate(cg, node, opposite);
        line(cg, node, "clrf L\n");
        rotate(cg, node, opposite, true);
        return;
      }
      asm_printf(cg, "\t%s\t", "rlf");
      fragment(cg, node, "L,w\n");
      rotate(cg, node, "rlf");
      break;
  }
  maskStep(cg, node, right, isSigned, c);
}

void shift_carryStep(CodeGen &cg, TreeNode *constant, uint32_t escape) {
  const bool add = escape <= 23;
  const uint32_t k = add ? escape - 20 : escape - 24;
  const uint32_t b = static_cast<uint32_t>(static_cast<uint64_t>(constant->t_val) >> (8 * k) & 0xFF);
  if (b == 0xFF) asm_printf(cg, "%s", add ? "skipc" : "skipnc");
  else asm_printf(cg, add ? "skipnc\nmovlw %d" : "skipc\nmovlw %d", static_cast<int>(b + 1));
}

void shift_bitPosition(CodeGen &cg, TreeNode *constant, uint32_t escape) {
  DB_CHECK_TEXT(constant->t_op == OP_CONST, "tp->t_op == CONST");
  const int n = singleBit(constant->t_val);
  if (n < 0) {
    DB_CHECK_TEXT(false, "0");
    return;
  }
  asm_printf(cg, "%u", static_cast<unsigned>(escape == 58 ? n / 8 : n % 8));
}

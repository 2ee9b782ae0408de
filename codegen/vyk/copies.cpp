// Byte copies and copy loops of the 12/14-bit target.  Every text is a
// template fragment expanded on a tree: L and R name the node's operands,
// G their indirection registers, X a temporary; the bracketed offsets are
// the indexed forms of the enhanced mid-range moviw and movwi.
#include "codegen/vyk/copies.h"

#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "codegen/template.h"
#include "codegen/vyk/state.h"
#include "codegen/whole.h"
#include "common/stringcache.h"

namespace {

CopyState &cs(CodeGen &cg) { return cg.target->copy; }

void frag(CodeGen &cg, TreeNode *t, const char *text) {
  if (t) expand_template(cg, t, text, 0);
}

// Byte k of the node, written by a fragment with one or two byte numbers.
enum class Order { down, up };

void unrolled(CodeGen &cg, TreeNode *node, const char *comment, Order order, const char *format, bool twice) {
  const int n = static_cast<int>(tree_size(node));
  if (comment) asm_printf(cg, comment, n);
  for (int i = 0; i < n; ++i) {
    const int k = order == Order::down ? n - 1 - i : i;
    frag(cg, node, twice ? cache_sprintf(format, k, k) : cache_sprintf(format, k));
  }
}

bool stackBasedFunction(CodeGen &cg) { return cg.tmpl.func && (cg.tmpl.func->s_track & TR_STACKED); }

void loopLabel(CodeGen &cg) {
  if (stackBasedFunction(cg)) asm_printf(cg, "mcp%u", cs(cg).loopNumber);
  else asm_printf(cg, "%smcp%u", int_currentLevelName(cg).c_str(), cs(cg).loopNumber);
}

// The loop body of a counted copy: one byte from the source to the
// destination through their indirection registers, then the count down.
void loopBody(CodeGen &cg, TreeNode *node, bool wordCount) {
  if (cs(cg).suppressed) return;
  CopyState &c = cs(cg);
  frag(cg, node, "uNNm0:\n");
  frag(cg, c.source, "\tmoviw GR++\n");
  frag(cg, c.destination, "\tmovwi GR++\n");
  if (!wordCount) {
    frag(cg, c.count, "\tdecfsz GR,f\n");
    frag(cg, node, "\tgoto uNNm0\n");
    return;
  }
  frag(cg, c.count, "\tmovlw 1\nsubwf G0R,f\nmovlw 0\nsubwfb G1R,f\n");
  frag(cg, c.count, "\tmovf G1R,w\niorwf G0R,w\nbtfss status,2\n");
  frag(cg, node, "goto uNNm0");
}

}  // namespace

void emit_fsr_copy_loop(CodeGen &cg, TreeNode *t0, TreeNode *t1, TreeNode *t2, TreeNode *t3, uint32_t width) {
  if (cs(cg).suppressed) return;
  frag(cg, t0, "movf fsr1l,w\nmovwf XN\n");
  frag(cg, t2, "\tmovf G0L,w\nmovwf fsr1l\n");
  frag(cg, t0, "\tmovf XN,w\n");
  frag(cg, t2, "\tmovwf G0L\n");
  frag(cg, t0, "\tmovf fsr1h,w\nmovwf XN\n");
  frag(cg, t2, "\tmovf G1L,w\nmovwf fsr1h\n");
  frag(cg, t0, "\tmovf XN,w\n");
  frag(cg, t2, "\tmovwf G1L\n");
  asm_printf(cg, "\tgoto mcp%u\nmcp%ub:\n", cs(cg).loopNumber, cs(cg).loopNumber);
  frag(cg, t0, "uNNm0:\n");
  frag(cg, t1, "\tmoviw XN++\n");
  frag(cg, t0, "\tmovwi fsr1++\n");
  if (width != 1) {
    frag(cg, t3, "\tmovlw 1\nsubwf G0L,f\nmovlw 0\nsubwfb G1L,f\n");
    frag(cg, t3, "\tmovf G1L,w\niorwf G0L,w\nbtfss status,2\n");
    frag(cg, t0, "goto uNNm0\n");
  } else {
    frag(cg, t3, "\tdecfsz XN,f\n");
    frag(cg, t0, "\tgoto uNNm0\n");
  }
  frag(cg, t2, "\tmovf G0L,w\nmovwf fsr1l\nmovf G1L,w\nmovwf fsr1h\n");
}

bool copy_escape(CodeGen &cg, TreeNode *node, uint32_t escape) {
  CopyState &c = cs(cg);
  switch (escape) {
    case 98:
      unrolled(cg, node, ";copy %d bytes from retv on stack\n", Order::down, "\tmoviw --fsr1\nmovwi [L+%d]GL\n", false);
      break;
    case 99: unrolled(cg, node, ";copy %d bytes\n", Order::down, "\tmoviw [R+%d]GR\nmovwi [L+%d]GL\n", true); break;
    case 100: unrolled(cg, node, nullptr, Order::up, "\tmoviw [L+%d]GL\npushwI+1N\n", false); break;
    case 101: unrolled(cg, node, nullptr, Order::up, "\tmovf R+%d,w\nmovwi [%d]GL\n", true); break;
    case 102: unrolled(cg, node, nullptr, Order::up, "\tmoviw [R+%d]GR\nmovwi [%d]GL\n", true); break;
    case 103: unrolled(cg, node, nullptr, Order::up, "\tmoviw [%d]GR\nmovwi [%d+L]GL\n", true); break;
    case 104: unrolled(cg, node, nullptr, Order::up, "\tmoviw [%d]GR\nmovwf L+%d\n", true); break;
    case 105: unrolled(cg, node, nullptr, Order::up, "\tmovf R+%d,w\nmovwf L+%d\n", true); break;
    case 110: loopBody(cg, node, false); break;
    case 111: loopBody(cg, node, true); break;
    case 112: c.source = node; break;
    case 113: c.destination = node; break;
    case 114: c.count = node; break;
    case 115:
      if (!cg.suppressOutput) ++c.loopNumber;
      break;
    case 116: loopLabel(cg); break;
    case 117: emit_fsr_copy_loop(cg, node, c.source, c.destination, c.count, 1); break;
    case 118: emit_fsr_copy_loop(cg, node, c.source, c.destination, c.count, 2); break;
    case 121: c.suppressed = true; break;
    case 122: c.suppressed = false; break;
    default: return false;
  }
  return true;
}

// Selected-tree emission: after the selector has covered a statement tree,
// its operands are written in the order the selector recorded, then the
// code template of every level of every node, then the post templates of
// the operands.  Temporaries are allocated in the statement's temporary
// area, value registers that must survive later call arguments are pushed
// around them, and the bank and register facts of the two arms of a
// conditional are met.  Also the "file" and "line" directives that tie the
// assembly to source positions.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/facts.h"
#include "codegen/progdata.h"
#include "codegen/select.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/kvdebug.h"

namespace {

// t_flag bits read and written here.
enum : uint32_t {
  TN_PUSHVALUE = 0x1000,    // the value registers must be saved across the following arguments
  TN_NOLINE = 0x100000,     // inline assembly without a line record
  TN_REENTERS = 0x400000,   // a call in the subtree may re-enter the current function
};

// Operator dope bit of operators whose operands run conditionally.
constexpr uint32_t kCondOp = 0x200;
// Operators without a name in the core's list.
constexpr uint32_t kOpAndAnd = 10, kOpOrOr = 76, kOpCallArgs = 87;
// Register numbers from here up are temporaries.
constexpr uint32_t kFirstTemp = 100;

uint32_t arity(const TreeNode *n) { return kOperators[n->t_op].props & ARITY; }

const PatternRecord *patternOf(CodeGen &cg, const TreeNode *n, uint32_t level) {
  const int16_t k = n->t_pat[level];
  if (k <= 0 || static_cast<uint32_t>(k) >= cg.patterns->recordCount) return nullptr;
  return &cg.patterns->records[k];
}

void pushValue(CodeGen &cg, TreeNode *n, std::vector<RegisterSet> &pushed) {
  if (!(n->t_flag & TN_PUSHVALUE)) return;
  emit_pushreg(cg, n->t_value);
  pushed.push_back(n->t_value);
}

void popAll(CodeGen &cg, std::vector<RegisterSet> &pushed) {
  while (!pushed.empty()) {
    emit_popreg(cg, pushed.back());
    pushed.pop_back();
  }
}

bool reenterable(const SymbolRecord *f) { return f && (f->s_track & (TR_STACKED | TR_REENTRANT)); }

// Whether a call of `callee` may come back to `func` (the callee is the
// function or reaches it through the call graph).
bool mayReenter(const SymbolRecord *callee, const SymbolRecord *func) {
  if (!callee || !func) return false;
  if (callee == func) return true;
  if (!callee->s_calls || !func->s_calls) return false;
  std::vector<const CallRecord *> work{callee->s_calls};
  std::unordered_set<const CallRecord *> seen{callee->s_calls};
  while (!work.empty()) {
    const CallRecord *c = work.back();
    work.pop_back();
    for (const CallRecord *d : c->c_callees) {
      if (d == func->s_calls) return true;
      if (seen.insert(d).second) work.push_back(d);
    }
  }
  return false;
}

// Bottom-up: marks subtrees holding a call that may re-enter the current
// function, and warns when such a call runs while another operand's value
// waits in a register.
void staticRegisterCheck(CodeGen &cg, TreeNode *n, uint32_t depth) {
  if (!n || depth > 4000) return;
  const uint32_t a = arity(n);
  if (a == UNARY || a == BINARY) staticRegisterCheck(cg, n->t_left, depth + 1);
  if (a == BINARY) staticRegisterCheck(cg, n->t_right, depth + 1);
  for (TreeNode *arg : n->t_args) staticRegisterCheck(cg, arg, depth + 1);
  if (n->t_op == OP_CALL && n->t_left && n->t_left->t_op == OP_ID &&
      mayReenter(n->t_left->t_sym, cg.emit.curFunc))
    n->t_flag |= TN_REENTERS;
  if ((a == UNARY || a == BINARY) && n->t_left) n->t_flag |= n->t_left->t_flag & TN_REENTERS;
  if (a == BINARY && n->t_right) n->t_flag |= n->t_right->t_flag & TN_REENTERS;
  for (TreeNode *arg : n->t_args) n->t_flag |= arg->t_flag & TN_REENTERS;
  if (a == BINARY && n->t_left && n->t_right && !n->t_left->t_value.empty() && !n->t_right->t_value.empty()) {
    const TreeNode *second = (n->t_flag & TN_LEFTFIRST) ? n->t_right : n->t_left;
    if (second->t_flag & TN_REENTERS) msg_once(2033);
  }
}

// Writes one template line group: a tab unless the text starts with a
// backspace, the expansion, a pending comment, a newline.
void writeTemplate(CodeGen &cg, TreeNode *node, const char *text, uint32_t level) {
  TemplateState &t = cg.tmpl;
  if (text[0] == '\b') ++text;
  else asm_putc(cg, '\t');
  expand_template(cg, node, text, level);
  if (!t.comment.empty()) {
    asm_printf(cg, "\t;%s", t.comment.c_str());
    t.comment.clear();
  }
  asm_putc(cg, '\n');
  t.firstBlank = false;
}

// The expander's byte selection must be spent when a node's code is done.
void checkByteSelection(CodeGen &cg) {
  DB_CHECK_TEXT(cg.tmpl.offset == 0 && cg.tmpl.base == 0, "zero == 0 && base == 0");
  cg.tmpl.offset = cg.tmpl.base = 0;
}

KnownFacts currentFacts(CodeGen &cg) { return {cg.tmpl.facts.known, cg.tmpl.facts.values}; }
void setFacts(CodeGen &cg, const KnownFacts &f) {
  cg.tmpl.facts.known = f.mask;
  cg.tmpl.facts.values = f.values;
}

// A call through a function pointer that the pointer graph never gave a
// target.
void warnUnassignedPointer(CodeGen &cg, const TreeNode *call) {
  const TreeNode *star = call->t_left;
  if (!star || star->t_op != OP_STAR || !star->t_left || star->t_left->t_op != OP_ID || !star->t_left->t_sym) return;
  const SymbolRecord *ptr = star->t_left->t_sym;
  auto it = cg.data.syms.find(ptr);
  if (it == cg.data.syms.end() || !it->second.point) return;
  if (it->second.point->targets.empty()) msg_once(1088, symSrcName(ptr));
}

}  // namespace

void emitFileLine(CodeGen &cg, uint32_t line, const char *file, bool force) {
  EmitState &e = cg.emit;
  if (cg.suppressOutput || !file) return;
  if (e.fileLineActive) {
    DB_CHECK_TEXT(false, "!active");
    return;
  }
  e.fileLineActive = true;
  bool fileWritten = false;
  if (force || !e.lastFile || std::strcmp(e.lastFile, file) != 0) {
    emit_psect(cg, false);
    asm_printf(cg, "\tfile\t\"%s\"\n", file);
    e.lastFile = nullptr;
    fileWritten = true;
  }
  if (!cg.opt.outName.empty() && cg.opt.outName == file) {
    asm_printf(cg, "\tline\t#\n");
    e.lastFile = file;
  } else if (fileWritten || static_cast<int64_t>(line) != e.lastLine) {
    emit_psect(cg, false);
    asm_printf(cg, "\tline\t%u\n", line);
    e.lastFile = file;
    e.lastLine = line;
  } else {
    e.lastFile = file;
  }
  e.fileLineActive = false;
}

void emit_tree(CodeGen &cg, TreeNode *tree) {
  EmitState &e = cg.emit;
  if (!tree) return;
  temp_reset(cg);
  if (!cg.suppressOutput) {
    if (reenterable(e.curFunc)) staticRegisterCheck(cg, tree, 0);
    // A pending psect switch comes out before the statement's first line.
    if (e.psectPending && tree->t_op != OP_ASM) e.psectPending = false;
    emit_psect(cg, false);
    const bool fnLabel = tree->t_op == OP_LABEL && tree->t_left && tree->t_left->t_op == OP_ID &&
                         typeIsFunction(tree->t_left->t_type);
    if (fnLabel) emitFileLine(cg, tree->t_line, tree->t_file, false);
    else if ((e.lineEveryStmt || e.forceFileLine) && !(tree->t_op == OP_ASM && (tree->t_flag & TN_NOLINE)))
      emitFileLine(cg, tree->t_line, tree->t_file, false);
    if (tree->t_note && *tree->t_note) {
      asm_printf(cg, "%s", tree->t_note);
      if (tree->t_note[std::strlen(tree->t_note) - 1] != '\n') asm_putc(cg, '\n');
    }
    tree->t_note = nullptr;
  }
  emit_tree_node(cg, tree);
  cg.sel.tempMax = std::max(cg.sel.tempMax, cg.sel.tempOffset);
  temp_reset(cg);
  cg.sel.funcUsed |= tree->t_used;
  if (e.curFunc && e.curFunc->s_func) func_blocks(cg, e.curFunc->s_func).usedRegs |= tree->t_used;
}

void emit_tree_node(CodeGen &cg, TreeNode *node) {
  TemplateState &t = cg.tmpl;
  if (!node) return;
  const uint32_t props = kOperators[node->t_op].props;
  const uint32_t a = props & ARITY;
  if (props & kCondOp) t.condIndex++;
  if (node->t_op == OP_CALL) node->t_val = t.stackAdj;

  // Operands in evaluation order.
  std::vector<RegisterSet> pushed;
  const bool leftFirst = (node->t_flag & TN_LEFTFIRST) != 0;
  if (node->t_op == kOpCallArgs) {
    for (TreeNode *arg : node->t_args) {
      emit_tree_node(cg, arg);
      pushValue(cg, arg, pushed);
    }
    popAll(cg, pushed);
    emit_tree_node(cg, node->t_left);
  } else if (a == UNARY) {
    emit_tree_node(cg, node->t_left);
  } else if (a == BINARY && leftFirst) {
    emit_tree_node(cg, node->t_left);
    pushValue(cg, node->t_left, pushed);
    const KnownFacts before = currentFacts(cg);
    emit_tree_node(cg, node->t_right);
    popAll(cg, pushed);
    if (node->t_op == kOpAndAnd || node->t_op == kOpOrOr)  // the right operand may not run
      setFacts(cg, meet_facts(before, currentFacts(cg)));
  } else if (a == BINARY) {
    const uint32_t offset = cg.sel.tempOffset;
    const KnownFacts before = currentFacts(cg);
    emit_tree_node(cg, node->t_right);
    pushValue(cg, node->t_right, pushed);
    const KnownFacts rightArm = currentFacts(cg);
    if (node->t_op == OP_COLON) {
      // Both arms of a conditional deliver into the same temporary.
      if (node->t_xreg[0] == kFirstTemp) cg.sel.tempOffset = offset;
      setFacts(cg, before);
    }
    emit_tree_node(cg, node->t_left);
    popAll(cg, pushed);
    if (node->t_op == OP_COLON) setFacts(cg, meet_facts(rightArm, currentFacts(cg)));
  }

  t.offset = t.base = 0;
  if (node->t_op == OP_ASM) emit_inline_asm(cg, node);
  if (node->t_op == OP_CALL) node->t_val = t.stackAdj - node->t_val;
  if (node->t_op == OP_CALL && !cg.suppressOutput) warnUnassignedPointer(cg, node);

  // The code of each level, the base pattern first.
  const uint8_t levels = node->t_nlevel;
  for (uint32_t k = 0; k < levels && k < 9; ++k) {
    node->t_nlevel = static_cast<uint8_t>(k + 1);
    if (node->t_xreg[k] >= kFirstTemp) {
      const uint32_t temp = alloc_temp(cg, node, node->t_xreg[k]);
      if (!cg.suppressOutput) {
        node->t_xreg[k] = temp;
        if (node->t_ret[k] >= kFirstTemp) node->t_ret[k] = result_reg(cg, node);
      }
    }
    // A scratch temporary of the pattern (its Y register) takes room in the
    // same area.
    if (node->t_yreg[k] >= kFirstTemp) {
      const uint32_t temp = alloc_temp(cg, node, node->t_yreg[k]);
      if (!cg.suppressOutput) node->t_yreg[k] = temp;
    }
    const PatternRecord *p = patternOf(cg, node, k);
    const char *code = p ? cg.patterns->code(*p) : "";
    if (!*code) continue;
    if (p->p_bits & (uint64_t{1} << 17)) msg_once(1395, static_cast<uint32_t>(node->t_pat[k]));
    if (k == 0) facts_to_callees(cg, node);
    if (text_hasPrefix(code, "#error")) {
      if (!cg.suppressOutput) msg_fatal(1137, code);
      continue;
    }
    writeTemplate(cg, node, code, k);
    if (k == 0) facts_from_callees(cg, node);
  }
  checkByteSelection(cg);
  node->t_nlevel = levels;

  // Post templates of the operands.
  if (a == UNARY) {
    emit_post(cg, node->t_left);
  } else if (a == BINARY && leftFirst) {
    emit_post(cg, node->t_right);
    emit_post(cg, node->t_left);
  } else if (a == BINARY) {
    emit_post(cg, node->t_left);
    emit_post(cg, node->t_right);
  }
  if (props & kCondOp) {
    DB_CHECK_TEXT(t.condIndex != 0, "uindex != 0");
    if (t.condIndex) t.condIndex--;
  }
}

void emit_post(CodeGen &cg, TreeNode *node) {
  if (!node) return;
  cg.tmpl.offset = cg.tmpl.base = 0;
  for (uint32_t k = std::min<uint32_t>(node->t_nlevel, 9); k-- > 0;) {
    const PatternRecord *p = patternOf(cg, node, k);
    const char *post = p ? cg.patterns->post(*p) : "";
    if (!*post) continue;
    writeTemplate(cg, node, post, k);
  }
  checkByteSelection(cg);
}

// The state and operations of the template expander: pending offset and byte count, line comment, incstack.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/facts.h"
#include "codegen/model.h"

struct CodeGen;

// Operators the expander and the targets name that have no word in the
// intermediate code.
namespace tmplop {
constexpr uint32_t BITFIELD = 86, CALLZAP = 88, LITERAL = 91, PUSHSP = 95;
}

// Held by the run's context as CodeGen::tmpl.
struct TemplateState {
  int16_t offset = 0;        // which byte (or part) the next operand reference means
  int16_t base = 0;          // into how many parts the current value is divided (0: not divided)
  bool firstBlank = false;   // the current line's first blank became a tab (the emitter clears it at its newlines)
  std::string comment;       // written as "\t;%s" at the end of the current line (escape 12 sets it)
  // Running offset of pushed arguments (the targets' incstack: their
  // stack escapes and the I and V escapes move it) and its maximum.
  int16_t stackAdj = 0, stackMax = 0;
  uint32_t condIndex = 0;    // enclosing conditional operators (kept by the emitter)
  std::string savedLine;     // the rest of a line after Z+, with its node and level
  TreeNode *savedNode = nullptr;
  uint32_t savedLevel = 0;
  uint64_t labelCounter = 0;                       // last local-label number given out
  std::unordered_map<uint64_t, uint64_t> labels;   // node serial -> local-label number
  RegisterSet regs;          // real registers the expanded text names
  // The function being written and its interrupt-level mask (set by the
  // function writer).
  SymbolRecord *func = nullptr;
  uint32_t levelMask = 1;
  KnownState facts;          // known-state facts of the code being written
  uint32_t depth = 0;        // nesting of expansions
};

// ---- operations used by other areas (defined in the expander) -----------------
// Expands a template text for a node at a level and writes it through the
// line writer (asm_putc).  The emitter writes the tab before a code
// template and the newline after it; the text's inner newlines end lines
// and indent the next.
void expand_template(CodeGen &cg, TreeNode *node, const char *text, uint32_t level);
// A register operand: the target's register name, or its full operand name.
void print_reg_operand(CodeGen &cg, TreeNode *node, uint32_t reg, bool full);
// A temporary (100 + offset) in the current function's temporary area.
void print_temp_reg(CodeGen &cg, uint32_t reg);
// The bit image of a floating constant in the target format of `size` bytes (at most 4).
uint32_t float_image(uint32_t size, bool keepNegativeZero, double value);
// The local-label number of a node, given out on first use.
uint64_t node_label(CodeGen &cg, const TreeNode *node);

// The 12/14-bit target's byte copies and copy loops: multi-byte values
// moved byte by byte between operands reached in different ways, and
// block copies whose length is known only at run time, run through the
// indirection registers.
#pragma once

#include <cstdint>

#include "codegen/model.h"

struct CodeGen;

// What the copy-loop escapes keep between calls, one member of TargetState.
struct CopyState {
  TreeNode *source = nullptr;       // the loop's three trees, as saved last
  TreeNode *destination = nullptr;
  TreeNode *count = nullptr;
  uint32_t loopNumber = 0;          // grows once per loop, never in a dry pass
  bool suppressed = false;          // loop bodies are not written while set
};

// The copy escapes 98 to 105, 110 to 118, 121 and 122.  Returns false for
// a number that is not one of them.
bool copy_escape(CodeGen &cg, TreeNode *node, uint32_t escape);

// The enhanced mid-range block copy through FSR1 (count width 1 or 2).
void emit_fsr_copy_loop(CodeGen &cg, TreeNode *self, TreeNode *source, TreeNode *destination,
                        TreeNode *count, uint32_t width);

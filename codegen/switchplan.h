// The records of switch planning: the cases of one switch (or sub-switch),
// and the code strategies a device line offers for it.  The core's planner
// prices every strategy on a copy of the switch and has the chosen one
// write the code.
#pragma once

#include <cstdint>
#include <vector>

struct CodeGen;
struct TreeNode;
struct SwitchStrategy;

struct SwitchCase {
  uint64_t value = 0;  // masked to the case's size
  uint32_t label = 0;
  uint32_t size = 0;
};

struct SwitchInfo {
  const SwitchStrategy *strategy = nullptr;  // the strategy of a priced copy
  TreeNode *tree = nullptr;
  std::vector<SwitchCase> cases;             // sorted by value
  uint32_t size = 1;                         // bytes of the selector this switch decides on
  uint32_t offset = 0;                       // index of that unit within the selector
  uint32_t base = 1;                         // units in the selector
  uint32_t requested = 0;                    // requested strategy kind
  uint32_t defaultLabel = 0;
  uint64_t max = 0, min = 0;                 // last and first case value
  uint32_t instructions = 0, cycles = 0;     // set by a cost operation
  uint32_t label = 0;                        // label of a sub-switch (0 at the top)
  uint32_t number = 0;
  std::vector<SwitchInfo> subs;
  const char *comment = nullptr;
};

struct SwitchStrategy {
  const char *name;
  uint32_t widths;    // bit n-1 for n-byte selectors
  uint32_t bit;       // 1 << the requested kind that names it
  bool fixed;         // cycles do not depend on the selector value
  bool lastResort;
  // Sets instructions and cycles; false when the strategy cannot be used.
  bool (*cost)(CodeGen &cg, SwitchInfo &info);
  void (*emit)(CodeGen &cg, SwitchInfo &info);
  bool listed;        // shown in the strategy comment
  bool inlinable;     // using it leaves the function inlinable
};

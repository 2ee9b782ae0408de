// The records of switch planning: the cases of one switch (or sub-switch),
// and the code strategies a device line offers for it.  The core's planner
// prices every strategy on a copy of the switch and has the chosen one
// write the code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CodeGen;
struct TreeNode;
struct SwitchInfo;

struct SwitchStrategy {
  const char *name;
  uint32_t widths;       // bit n-1: handles n-byte selectors
  uint32_t bit;          // 1 << requested kind
  bool fixed, lastResort, listed, inlinable;
  // Prices a copy (sets instructions and cycles); false when it cannot be used.
  bool (*cost)(CodeGen &, SwitchInfo &);
  void (*emit)(CodeGen &, SwitchInfo &);
};
struct SwitchCase {
  uint64_t value = 0;  // masked to the case's size
  uint32_t label = 0, size = 0;
};
struct SwitchInfo {
  const SwitchStrategy *strategy = nullptr;  // the strategy of a priced copy
  TreeNode *tree = nullptr;
  std::vector<SwitchCase> cases;             // sorted by value
  uint32_t size = 0, offset = 0, base = 1, requested = 0, defLabel = 0;
  uint64_t max = 0, min = 0;                 // last and first case value
  uint32_t instructions = 0, cycles = 0, label = 0, number = 0;
  std::vector<SwitchInfo> subs;
  std::string comment;
  uint32_t strategyIndex = 0;
};

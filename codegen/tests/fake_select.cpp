// The fake target's registers and predicates: a small register file (an
// accumulator, an index pair, four scratch bytes and their pairs) with
// classes that end in temporaries or do not, and one predicate of its own.
#include "codegen/select.h"
#include "codegen/target.h"

namespace {
constexpr uint16_t kX[] = {2, 3, 0};
constexpr uint16_t kTw0[] = {4, 5, 0};
constexpr uint16_t kTw1[] = {6, 7, 0};
constexpr uint16_t kAll[] = {1, 8, 4, 5, 6, 7, 0};
constexpr RegisterRow kRegRows[] = {
    {nullptr, 0, 0, nullptr}, {"acc", 0, 1u << 0, nullptr}, {"xl", 0, 1u << 1, nullptr},
    {"xh", 0, 1u << 2, nullptr}, {"t0", 1, 1u << 3, nullptr}, {"t1", 1, 1u << 4, nullptr},
    {"t2", 1, 1u << 5, nullptr}, {"t3", 1, 1u << 6, nullptr}, {"x", 0, 0, kX},
    {"tw0", 2, 0, kTw0}, {"tw1", 2, 0, kTw1}, {"all", 200, 0, kAll},
};
constexpr uint16_t kBytes[] = {4, 5, 6, 7, 101, 0};   // 89
constexpr uint16_t kPairs[] = {9, 10, 102, 0};        // 90
constexpr uint16_t kScratch[] = {4, 5, 6, 7, 0};      // 91
constexpr uint16_t kIndex[] = {8, 0};                 // 92
constexpr const uint16_t *kClasses[] = {kBytes, kPairs, kScratch, kIndex};
constexpr size_t kRegCount = sizeof kRegRows / sizeof kRegRows[0];
constexpr auto kRegData = register_data<kRegCount, register_partWords(kRegRows, kRegCount)>(kRegRows);
constexpr RegisterTables kTables = {11, 89, 92, 100, 11, kRegData.regs, kClasses, kRegData.parts};
}  // namespace

const RegisterTables &target_reg_tables() { return kTables; }
// Only HASWREG (192): a REG node of the accumulator.
bool target_pred(CodeGen &, TreeNode *node, uint32_t id) { return id == 192 && node->t_op == 84 && node->t_val == 1; }

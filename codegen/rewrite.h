// The state and operations of the tree passes: transformation, the rewriter and its rule families, rewrite by pattern, delays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// Held by the run's context as CodeGen::rw.
struct RewriteState {
  uint32_t pending = 0;              // message number a rule left for the driver (0: none)
  uint32_t depth = 0;                // active rewrite_tree calls
  SymbolRecord *func = nullptr;      // the function being compiled (null outside one)
  bool ptrSizeCheck = false;         // pointer sizes are final: the closing check runs
  bool inRewrite = false;            // rewrite_until_stable is running
  uint32_t sumSequence = 0;          // creation numbers of sum terms; only grows
  uint32_t tempSerial = 0;           // numbers of the temporaries the lowerings make
  // The temporaries each function's lowerings made, in order, so that a
  // function generated again takes the same ones (its frame then stays
  // as it was); tempNext counts the ones taken in the current generation.
  std::unordered_map<const SymbolRecord *, std::vector<SymbolRecord *>> funcTemps;
  size_t tempNext = 0;
};

// ---- tree walking ----------------------------------------------------------------
// What a walk tells its visitor about the node's position.
struct WalkFlags {
  bool conditional = false;  // below the right operand of &&, || or ?
  bool control = false;      // below a return-value store or in the left operand of a control operator
  bool used = true;          // the node's value is used
};
using WalkVisitor = TreeNode *(*)(CodeGen &cg, void *ctx, TreeNode *node, WalkFlags flags);
// Walk orders: three bits per step, lowest first (4 visit, 2 arguments and
// right operand, 1 left operand).
enum : uint32_t { WALK_POST = 266, WALK_PRE = 84 };
// Walks the tree calling the visitor; the visitor's result replaces the
// node (a null result stops the walk below it).  At a ';' the left operand
// is walked before the right one.
TreeNode *walk_tree(CodeGen &cg, uint32_t order, void *ctx, TreeNode *tree, WalkVisitor visit,
                    WalkFlags flags = WalkFlags{});

// ---- tree queries and constants (shared by every rule family) -----------------------
uint32_t tree_size(const TreeNode *t);
uint8_t tree_arith(const TreeNode *t);
bool tree_is_ptr(const TreeNode *t);
bool type_is_bool(const TypeRecord *t);   // boolean class with a size
bool type_is_bit(const TypeRecord *t);    // the bit type "b"
bool type_same(const TypeRecord *a, const TypeRecord *b);
TreeNode *skip_conv(TreeNode *t);
bool tree_is_const(const TreeNode *t);
bool tree_is_zero(const TreeNode *t);
// 1 assigns, calls or jumps; 2 volatile access; 4 a label; 0 none.
uint32_t tree_effects(CodeGen &cg, const TreeNode *t);
bool tree_equal(const TreeNode *a, const TreeNode *b);
uint64_t size_mask(uint32_t bytes);
uint64_t tree_value_mask(CodeGen &cg, const TreeNode *t);
TreeNode *skip_null_conv(TreeNode *t);
// The word width of the widest integer: 64 when long long is 64 bits wide, else 32.
uint32_t word_bits(CodeGen &cg);
// A node of a unary or binary operator over operands, typed as the builder types it.
TreeNode *make_node(CodeGen &cg, uint32_t op, TreeNode *left, TreeNode *right = nullptr);
TreeNode *new_const(CodeGen &cg, int64_t value, TypeRecord *type);
// Cuts a constant to a type's width (sign-extended for signed types); 751
// when the value does not fit.
TreeNode *const_truncate(CodeGen &cg, TypeRecord *type, TreeNode *c);
// Converts a tree to a type: strips class-keeping conversions, retypes
// in place, truncates constants, or wraps a CONV.
TreeNode *tree_convert(CodeGen &cg, TreeNode *tree, TypeRecord *type);
TreeNode *const_of_type(CodeGen &cg, int64_t value, TypeRecord *type);
// The text of a tree in the intermediate-code notation, call arguments in brackets.
std::string rw_text(const TreeNode *t);
// A fresh temporary of the current function typed as `type`, and an ID of it.
SymbolRecord *rw_temp(CodeGen &cg, TypeRecord *type);
TreeNode *new_id_node(CodeGen &cg, SymbolRecord *sym);
int64_t new_label(CodeGen &cg);

// ---- transformation before selection ---------------------------------------------
TreeNode *optimise_tree(CodeGen &cg, TreeNode *tree);
TreeNode *prepass_tree(CodeGen &cg, TreeNode *tree);
TreeNode *rewrite_tree(CodeGen &cg, TreeNode *tree);
TreeNode *lower_conv(CodeGen &cg, TreeNode *conv);
TreeNode *fold_tree(CodeGen &cg, TreeNode *tree);  // the constant folder walked post-order
TreeNode *order_commutative(CodeGen &cg, TreeNode *node);
bool readable_at_size(const TreeNode *tree, uint32_t size);
// Appends the lowered statements of one tree; true when a part of it was
// dropped for having no effect.
bool transform_tree(CodeGen &cg, TreeNode *tree, std::vector<TreeNode *> &list);
bool tree_to_list(CodeGen &cg, TreeNode *tree, std::vector<TreeNode *> &list);

// ---- the rewriter -------------------------------------------------------------------
TreeNode *rewrite_node(CodeGen &cg, TreeNode *node);
bool optimising_context(CodeGen &cg);
bool tuned_context(CodeGen &cg);
TreeNode *keep_side_effects(CodeGen &cg, TreeNode *node, int64_t value);
uint32_t assign_op_of(uint32_t op);
TreeNode *mul_to_shift(CodeGen &cg, TreeNode *node);
bool const_fits(CodeGen &cg, const TreeNode *c, const TreeNode *n);
// Whether every value of a node divided by the constant is 0 (|c| above every |x|).
bool divisor_exceeds(CodeGen &cg, const TreeNode *c, const TreeNode *n);
TreeNode *negate_condition(CodeGen &cg, TreeNode *node);
uint8_t narrow_source_sign(const TreeNode *t);
TreeNode *lower_bool_expr(CodeGen &cg, TreeNode *node);

// ---- narrowing queries ----------------------------------------------------------------
TreeNode *zext_narrow_source(CodeGen &cg, TreeNode *t);
TreeNode *trunc_narrow_source(CodeGen &cg, TreeNode *t);
bool narrow_operand(CodeGen &cg, TreeNode *n, TreeNode *c, uint32_t op);
// The values [lo, hi) a widened operand can have; false when not known.
bool narrow_range(CodeGen &cg, TreeNode *n, int64_t &lo, int64_t &hi);
TypeRecord *ptr_target_size(CodeGen &cg, TreeNode *ptr, uint8_t cls);

// ---- lowering of values, updates and arguments -------------------------------------------
TreeNode *lower_value_visit(CodeGen &cg, void *list, TreeNode *node, WalkFlags flags);
TreeNode *lower_conditional(CodeGen &cg, uint32_t op, TreeNode *dest, TreeNode *c, TreeNode *a, TreeNode *b,
                            std::vector<TreeNode *> &list);
TreeNode *lower_logical(CodeGen &cg, uint32_t op, TreeNode *dest, TreeNode *e, std::vector<TreeNode *> &list);
int arg_assign_order(const TreeNode *a, const TreeNode *b);

// ---- rewrite by pattern ------------------------------------------------------------------
// Alternates the optimiser with rewriting by pattern until neither changes
// the tree; 30 successive pattern rewrites end the run with fatal 1059.
TreeNode *rewrite_until_stable(CodeGen &cg, TreeNode *tree);
// One rewrite somewhere in the tree (right subtrees first): the new tree,
// or null when no rewrite pattern covers any part of it.
TreeNode *rewrite_by_pattern(CodeGen &cg, TreeNode *tree);
// A rewrite text with its macros expanded for a node ("" when it aborts).
std::string expand_rewrite(CodeGen &cg, TreeNode *node, const char *text);

// ---- delay loops ------------------------------------------------------------------------
// What the device tells the delay writer.
struct DelayParams {
  bool wdt = false;          // __delaywdt: every filler is a clrwdt
  bool enhanced = false;     // enhanced mid-range: the innermost counter stays in W
  uint32_t bankCost = 0;     // cycles of a bank selection for the counter
  bool errataNop = false;    // an errata nop in every loop iteration
};
// The largest delay accepted.
constexpr uint64_t kMaxDelay = 50463240;
// The cycle count of a delay argument: its right, else its left CONST operand; 1387 and 0 otherwise.
uint64_t delay_arg(CodeGen &cg, const TreeNode *arg, bool *ok = nullptr);
// The text of a delay of n cycles; `expand` expands the counter operands
// (XN) and the unique label digits (NN) of the lines.
std::string delay_text(CodeGen &cg, uint64_t n, const DelayParams &p,
                       const std::function<std::string(const std::string &)> &expand);
// Writes the delay for a call's argument (nothing while output is suppressed).
// A caller whose counter needs a bank selection (bankCost above 0) forgets
// the bank and register facts afterwards.
void gen_delay(CodeGen &cg, TreeNode *arg, const DelayParams &p,
               const std::function<std::string(const std::string &)> &expand);

// The operations of a device line's target, called by the code-generator
// core by these fixed names, and the table of the line's facts.
//
// Every device line (codegen/vyk/ for the 12/14-bit devices, later the
// 18-series line) defines each of these once; the core is linked against
// exactly one of them (or the fake target of the core's unit tests) and
// never asks which line it is.  The target keeps its own state in a
// TargetState that it makes in target_new and that the run's context holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;
struct LinkerClass;
struct TargetState;

// Facts of the device line, as data.
struct TargetFacts {
  const char *programName;   // the program, also the argument reader's prompt ("GENCODE")
  const char *appName;       // the message printer's application name
  const char *buildStamp;    // written in the assembly head's subtitle
  const char *cgenIncSuffix; // ".cgen.inc"
  uint32_t codePtrSize;      // bytes of a pointer to a function
  uint32_t widestInt;        // bytes of the widest integer type
};
const TargetFacts &target_facts();

// ---- state -------------------------------------------------------------------
TargetState *target_new();
void target_delete(TargetState *state);

// ---- set-up --------------------------------------------------------------------
// Once the device is known.
void target_chip_setup(CodeGen &cg);
// The items of -P that do not name the device.
void parse_chip_suboptions(CodeGen &cg, const std::vector<std::string> &fields);
// Whether a linker class becomes a RAM space, and whether it also gets a bit space.
bool mach_classIsRam(CodeGen &cg, const LinkerClass *cls, uint32_t spaceNumber);
bool mach_classIsBanked(CodeGen &cg, const LinkerClass *cls, uint32_t spaceNumber);
// Adjusts a new storage space for its class; false drops the space.
bool setup_classes(CodeGen &cg, VarSpace *space, const LinkerClass *cls, uint32_t spaceNumber);
// After the standard spaces exist.
void target_init(CodeGen &cg);
// The register sets code selection may use.
void init_reg_sets(CodeGen &cg);
// The assembler macro definitions of the assembly head.
void emit_macro_header(CodeGen &cg);

// ---- whole-program pass ----------------------------------------------------------
void int_buildVectors(CodeGen &cg);
int mach_int_numLevels(CodeGen &cg);
// The end of the module (second run only).
void module_end(CodeGen &cg);

// ---- operands, registers and mnemonics ---------------------------------------------
// The assembler name of a register ("" for a number without one).
const char *mach_regName(CodeGen &cg, uint32_t reg);
// The operand prefix that selects byte `part` of a value of `parts` bytes.
const char *byte_prefix(uint32_t part, uint32_t parts);
// The size letter of an operand in a form; message 685 and "" for sizes
// without one.
const char *putwsize(uint32_t size, uint32_t form);
// The mnemonic of an operator in a form (1 to 5; 0 and 6 up share one
// column), or null when the operator has none there.
const char *op_mnemonic(CodeGen &cg, uint32_t op, uint32_t form, bool unsignedLeft);

// ---- feature list ----------------------------------------------------------------
// Records the use of a run-time name the feature list reports (nothing for
// null or another name).
void note_runtime_use(CodeGen &cg, const SymbolRecord *sym);
// The target's lines of the feature list.
void dump_runtime_use(CodeGen &cg);

// ---- reports -------------------------------------------------------------------
// Lines describing the target's state for the model dump.
void target_dump(CodeGen &cg, std::vector<std::string> &lines);

// ---- psects and data output ----------------------------------------------------
// (program data)
// Writes the psect line of the current psect if it changed or when forced.
void emit_psect(CodeGen &cg, bool force);

// ---- template escapes, operand forms and bank tracking ------------------------------
// (code selection: templates)
// Writes the text of template escape `escape` for a node at a level and
// returns the new byte offset (0 when the escape consumed it).
int emit_extraspecial(CodeGen &cg, TreeNode *node, uint32_t escape, int offset, uint32_t level);
// Every tracked register and bank fact unknown (before inline assembly);
// only the bank (at the start of a basic block).
void asm_forgetState(CodeGen &cg);
void forget_bank(CodeGen &cg);

// ---- code selection: target predicates -------------------------------------------
// (code selection: selector)
// The predicates the core's evaluator does not answer.
bool target_pred(CodeGen &cg, TreeNode *node, uint32_t id);
// The line's register and class tables (the class lists as shipped; the
// core copies them and init_reg_sets edits the copy).
struct RegisterTables;
const RegisterTables &target_reg_tables();

// ---- emission, blocks and the function writer --------------------------------------
// (code selection: emission)

// ---- tree passes -----------------------------------------------------------------
// (tree passes)
// Whether the rewriter may split an assignment along its right side.
bool mach_assignHook(CodeGen &cg, const TreeNode *node);
// A ">" node becomes "<" and a "<=" node ">=" with the operands exchanged;
// other nodes are returned unchanged.
TreeNode *swap_compare(CodeGen &cg, TreeNode *node);
// The evaluation rank of an operand: the higher-ranked operand is evaluated first.
uint32_t mach_operandRank(CodeGen &cg, const TreeNode *tree);
// Whether a postfix "++"/"--" is expanded by the update lowering.
bool mach_allowIncDec(CodeGen &cg, const TreeNode *node);
// Whether the operand of a postfix "++"/"--" is floating or boolean.
bool mach_leftFloatOrBool(CodeGen &cg, const TreeNode *node);
// Whether a parameter (position 0 for the first) is passed in W.
bool mach_paramInW(CodeGen &cg, const SymbolRecord *param, uint32_t position);
// The register a function's return value travels in (W), or 0.
uint32_t mach_retvInW(CodeGen &cg, const SymbolRecord *func);
// The register the target chooses for a value (0: none).
uint32_t mach_chooseReg(CodeGen &cg, const TreeNode *value, const RegisterSet &set);
// Whether a tree is a simple operand.
bool mach_isSimpleOperand(CodeGen &cg, const TreeNode *tree);

// ---- placement, frames and call-graph facts ----------------------------------------
// (whole-program pass)

// ---- object placement, pointers, start-up, functions, interrupts, switches ------------
// (target functions and start-up)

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
// Whether reentrant functions keep a working frame at fixed addresses and
// save it on the software stack for each activation (TR_FRAMESAVE), instead
// of being stack-based.
bool mach_savesFrames(CodeGen &cg);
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
struct PointRecord;
// Makes a psect current for an object (or none) and returns its kind.
uint32_t psect_select(CodeGen &cg, SymbolRecord *object, PsectDesc *desc);
// Writes the psect line of the current psect if it changed or when forced.
void emit_psect(CodeGen &cg, bool force);
// The psect of an object's storage, or none.
PsectDesc *sym_psectDesc(CodeGen &cg, const SymbolRecord *object);
// The label of an object ("name:"); in code only for objects of an eeprom space.
void emit_label(CodeGen &cg, SymbolRecord *object);
void emit_label_in_code(CodeGen &cg, SymbolRecord *object);
// Reserves n bytes in the current psect.
void emit_space(CodeGen &cg, uint32_t n);
// Label and reservation of an uninitialised or absolute object.
void emit_object_storage(CodeGen &cg, SymbolRecord *object);
// The global and equate lines of a symbol that must be global.
void emit_abs_symbol(CodeGen &cg, SymbolRecord *sym);
// A table of constant bytes in program memory.
void emit_const_bytes(CodeGen &cg, const uint8_t *bytes, size_t n);
// One data word of `size` bytes: an expression text (a number or a symbol
// address), written in the current psect.
void emit_data_value(CodeGen &cg, const std::string &value, uint32_t size);
// A floating constant of the pool ("e<n>").
void emit_fcf(CodeGen &cg, uint32_t number, const char *value);
// The psect flags of a named section's space.
void space_flags(CodeGen &cg, Section *section);
// The general data spaces.
const std::vector<VarSpace *> &globSpaces_get(CodeGen &cg);
void globSpaces_add(CodeGen &cg, VarSpace *present, VarSpace *added);
void globSpaces_remove(CodeGen &cg, VarSpace *space);
// Whether string pointers are 1 byte.
bool strtab_isSmall(CodeGen &cg);
// The number of bits of a value, 0 for 0.
uint32_t bit_length(uint64_t value);

// ---- pointer sizes and classes ---------------------------------------------------
// (program data)
// The pseudo-symbol for an integer converted to a pointer.
SymbolRecord *space_symbol(CodeGen &cg, TypeRecord *target, TypeRecord *source, uint64_t value, bool given);
SymbolRecord *null_space_sym(CodeGen &cg);
// A pointer's size in bytes from its targets (1 or 2); sets its flags.
uint32_t ptr_sizeFromTargets(CodeGen &cg, PointRecord *point);
// The pointer class id for the debug-symbol writer.
uint32_t check_ptr_class(CodeGen &cg, PointRecord *point);
// The __ram / __rom check of a pointer's targets.
void check_ptr_space(CodeGen &cg, PointRecord *point);
uint32_t mach_codePtrSize(CodeGen &cg);
uint32_t adjust_ptr_size(CodeGen &cg, uint32_t size, TreeNode *tree, PointRecord *point);
bool ptr_isByteRamPtr(CodeGen &cg, TreeNode *tree, PointRecord *point);

// ---- template escapes, operand forms and bank tracking ------------------------------
// (code selection: templates)
// Writes the text of template escape `escape` for a node at a level and
// returns the new byte offset (0 when the escape consumed it).
int emit_extraspecial(CodeGen &cg, TreeNode *node, uint32_t escape, int offset, uint32_t level);
// Every tracked register and bank fact unknown (before inline assembly);
// only the bank (at the start of a basic block).
void asm_forgetState(CodeGen &cg);
void forget_bank(CodeGen &cg);
// The components of a composite register, part 0 (the least significant
// byte) first; empty for a single register.
const std::vector<uint32_t> &mach_regComponents(CodeGen &cg, uint32_t reg);
// The indirect-access name of a register ("indf0" for fsr0 ...).
const char *reg_operand_name(CodeGen &cg, uint32_t reg);
// Writes a register operand (selecting its bank where it has one), in
// the short form or the indirect-access form.
void emit_reg_operand(CodeGen &cg, TreeNode *node, uint32_t reg, bool indirect);
// Writes a temporary (100 + offset) of the current function's local area.
void emit_addr_operand(CodeGen &cg, TreeNode *node, uint32_t temp);
// Writes the bank bits of an operand in a bank (its low 8 bits when asked).
void emit_bank_suffix(CodeGen &cg, int32_t bank, bool low);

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
// Saves the value registers of a call argument across the following
// arguments, and restores them after the last one.
void emit_pushreg(CodeGen &cg, const RegisterSet &regs);
void emit_popreg(CodeGen &cg, const RegisterSet &regs);
// Makes the text psect of the function being written current and writes
// its psect line.
void psect_selectFunction(CodeGen &cg, SymbolRecord *func);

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
// The register a parameter (position 0 for the first) is passed in (W),
// or 0 when it travels in memory.
uint32_t mach_paramInW(CodeGen &cg, const SymbolRecord *param, uint32_t position);
// The register a function's return value travels in (W), or 0.
uint32_t mach_retvInW(CodeGen &cg, const SymbolRecord *func);
// The register the target chooses for a value (0: none).
uint32_t mach_chooseReg(CodeGen &cg, const TreeNode *value, const RegisterSet &set);
// Whether a tree is a simple operand.
bool mach_isSimpleOperand(CodeGen &cg, const TreeNode *tree);

// ---- placement, frames and call-graph facts ----------------------------------------
// (whole-program pass)
// Whether a function's autos or statics may use an automatic space.
bool mach_canPlaceIn(CodeGen &cg, const VarSpace *space, const SymbolRecord *object);
// Whether a global object may go into a space; may give messages.
bool mach_checkPlacement(CodeGen &cg, VarSpace *space, SymbolRecord *object);
// Applies a complete declaration's qualifiers and absolute address.
void apply_qualifiers(CodeGen &cg, SymbolRecord *sym);
// Places the objects the target positions itself, before ordinary placement.
void place_ram_objects(CodeGen &cg);
// Whether an object may skip a space it is too big for.
bool mach_tooBigFor(CodeGen &cg, const SymbolRecord *object, const VarSpace *space);
// Marks eeprom accesses in a tree before a rewrite by pattern; false stops it.
bool mark_eeprom_access(CodeGen &cg, TreeNode *tree);
// Whether the unused-object check may set an unreferenced object aside.
bool mach_keepUnused(CodeGen &cg, SymbolRecord *object);
// False for a byte-temporary register the program does not use.
bool btemp_isFree(CodeGen &cg, const SymbolRecord *object);
// Whether a member object's owner is absolute.
bool sym_inAbsoluteOwner(const SymbolRecord *sym);
// The automatic space that must hold every compiled-stack frame's
// temporaries (the target's templates name them without selecting a
// bank), or null when they may go anywhere.
VarSpace *mach_tempSpace(CodeGen &cg);
// Whether a linker class is linear memory, one storage space over its
// adjacent ranges.
bool mach_classIsLinear(CodeGen &cg, const LinkerClass *cls);

// ---- object placement, pointers, start-up, functions, interrupts, switches ------------
// (target functions and start-up)
struct SwitchStrategy;
struct IcodeStream;
// Start-up code: opens and closes the cinit psect in which the core's data
// writer places the clearing and the copying of RAM for its spaces.
void emit_cinit_start(CodeGen &cg);
void emit_clear_ram(CodeGen &cg, const std::vector<VarSpace *> &spaces);
void emit_init_ram(CodeGen &cg, const std::vector<VarSpace *> &spaces);
void emit_cinit_end(CodeGen &cg);
// The target's word of the intermediate code's pragma records.
void runtime_use_option(CodeGen &cg, IcodeStream &st);
// Per function, in the call-graph pass before frames are laid out: hardware
// stack levels, the table-call mark and room for a returned value.
void func_frameNeeds(CodeGen &cg, SymbolRecord *func);
// Before the first block of a function (frame comment, stack levels, local
// bank, entry code); after its last block (restore and return).
void startfun(CodeGen &cg, SymbolRecord *func);
void emit_func_exit(CodeGen &cg, SymbolRecord *func);
// Parameter and return-value conventions.
int mach_retvOffset(CodeGen &cg, const SymbolRecord *func);
int stack_frameBase(CodeGen &cg, const SymbolRecord *sym);
bool mach_paramNotInW(CodeGen &cg, const TypeRecord *type, const SymbolRecord *func);
uint32_t call_retvExtra(CodeGen &cg, const TreeNode *call);
int retv_stackSize(CodeGen &cg, const SymbolRecord *func);
int func_popSize(CodeGen &cg, const SymbolRecord *func, bool atExit);
void emit_stack_adjust(CodeGen &cg, int bytes);
void check_frame_offset(CodeGen &cg);
// The letter of an arithmetic class in the names of the support routines.
const char *arith_name(CodeGen &cg, const TreeNode *node);
void emit_byte_macros(CodeGen &cg);
bool mach_longLongIs64(CodeGen &cg);
uint32_t fsr1_address(CodeGen &cg);
void check_abs_init(CodeGen &cg, const SymbolRecord *sym);
// Interrupt levels: the mask of an interrupt function, its recording at a
// level, its qualifiers, and the vector-table base set-up.
uint32_t int_funcLevelMask(CodeGen &cg, const SymbolRecord *func);
void int_addLevelFunc(CodeGen &cg, SymbolRecord *func, uint32_t level);
void int_applySpec(CodeGen &cg, SymbolRecord *func);
void int_setupIvtBase(CodeGen &cg);
// The line's switch strategies in registration order.
std::vector<const SwitchStrategy *> switch_strategies(CodeGen &cg);
// ---- pointer values in initialisers ------------------------------------------------
// (indexing and pointers)
// The text of an initialised pointer of `size` bytes that holds the address
// `text` of `sym` (its offset included), as the target's pointers hold it.
std::string ptr_initText(CodeGen &cg, const SymbolRecord *sym, const std::string &text, uint32_t size);

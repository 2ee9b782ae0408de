// The device-line interface of the assembler core: what differs between the
// 12/14-bit line and the 18-series line.  The core calls these operations
// by fixed names; each line implements them in its own folder (asm/vyk/ for
// the 12/14-bit line), and the core's unit tests link a fake target.
//
// The device line gives its main keyword table (mnemonics with their
// instruction-set masks and operand shapes, register and operator words,
// directives) as data, checks and completes the operands of an instruction
// node after the parser has read them, and will encode nodes for the object
// writer.
#pragma once

#include <cstddef>
#include <cstdint>

struct AsmContext;
struct OpNode;
struct Symbol;

// Operand shape of an instruction keyword: how the parser reads its
// operands.  Directives and other words have SHAPE_NONE.
enum OperandShape : uint8_t {
  SHAPE_NONE = 0,     // not an instruction
  SHAPE_FD,           // f [, d]
  SHAPE_FREG,         // f [, d] with d the register only
  SHAPE_FDW,          // f [, d], d = W turns it into another instruction
  SHAPE_F,            // f (or an address that selects a bank)
  SHAPE_FB,           // f, b
  SHAPE_BARE,         // no operand
  SHAPE_K,            // k
  SHAPE_A,            // a jump or call target
  SHAPE_FSRK,         // n, k
  SHAPE_FSRMOV,       // ++n, --n, n++, n--, k[n], [k]n
  SHAPE_K3,           // k1, k2, k3
};

// One keyword of a table.  The mask is the set of architecture bits of the
// devices that have the instruction (0xFFFFFFFF every device, 0 for words
// that are not instructions).
// The name is held in the entry, not pointed to: a table of pointers in a
// position-independent program is written by the loader at every start (a
// page of its own each time), while a table of characters is read from the
// file only when a lookup reads it.  A longer word does not build.
constexpr size_t kKeywordNameSize = 14;
struct KeywordEntry {
  char name[kKeywordNameSize];  // lower case, ended by a zero byte
  uint16_t token;
  int16_t value;
  int16_t status;
  uint32_t mask;
  uint8_t shape;
};

// The device line's main keyword table, in table order.
const KeywordEntry *target_keywords(size_t *count);

// Whether a register word of the main table (token TK_FSR) counts as a
// keyword on the current device; otherwise it is read as a name.
bool target_registerWordsAllowed(AsmContext &ctx);

// Called when an instruction node's operands are in place and before the
// node is linked: the line's operand checks and rewrites (destination
// rules, operand ranges, marks that later stages read).
void target_checkInstruction(AsmContext &ctx, OpNode *node, const KeywordEntry &keyword);

// The mask of an instruction word on the current device.
uint32_t target_wordMask(AsmContext &ctx);

// The machine name the relocatable listing's IDENT record carries.
const char *target_machineName();

struct ObjWriter;

// The optimiser hook: one pass of the line's peephole rules over a code
// psect; true when a rule changed something.
bool target_peephole(AsmContext &ctx, Symbol *psect);
// The register knowledge pass of the optimiser: one walk over a code
// psect that drops or shortens instructions made redundant by what is
// known of W and by what later code still needs; true when it changed
// something.
bool target_registerPass(AsmContext &ctx, Symbol *psect);
// The bank rules of the optimiser's pass loop (a function that clears the
// bank bits one by one at its entry, or before a return where the carry is
// unused, clears STATUS instead; a bank selection overwritten by the next
// instruction goes); true when one changed the psect.
bool target_bankRules(AsmContext &ctx, Symbol *psect);
// The start-up psect's fetches of initial values from an idata table
// become literal loads where the whole table is read by them alone; true
// when one changed.
bool target_optimiseCinit(AsmContext &ctx, Symbol *cinit);
// Page selections of a text psect that nothing after them reads are
// dropped (the enhanced core); true when one went.
bool target_removePagesels(AsmContext &ctx, Symbol *psect);
// Calls of functions whose psect carries the "inline" flag become copies
// of their bodies; bodies nothing refers to any more are dropped.
void target_inlineFunctions(AsmContext &ctx);
// Procedural abstraction (--opt=space): runs of instructions repeated in
// the code psects become calls of one routine where that saves words; true
// when it changed something.
bool target_abstract(AsmContext &ctx);

// The sizing hook: decides the page-select marks of an instruction node
// (and of the skip `prevInsn` before it, when that skip must select the
// jump's page first) and returns the node's size in instruction words.  It
// asks for the psect of an operand through operand_psect only, and sets
// ctx.sizingReported when it reports a message: such a walk never settles
// a layout, so every walk that reports the message is still made.
uint64_t target_size(AsmContext &ctx, OpNode *node, OpNode *prevInsn);
// The page splitter's view of an instruction node.
enum SplitKind : int {
  SPLIT_NONE = 0,  // an instruction the flow goes on past
  SPLIT_RETURN,    // return, retlw, retfie: the flow ends
  SPLIT_JUMP,      // an unconditional absolute jump to its first operand
  SPLIT_RELJUMP,   // a relative jump (it cannot leave its psect)
  SPLIT_SKIP,      // a skip of the next instruction
  SPLIT_FIXEDJUMP, // an absolute jump that selects no page when it leaves its
                   // psect (jumps kept as written): it must not cross a cut
  SPLIT_LONGCALL,  // a call that selects its target's page itself
  SPLIT_CALL,      // any other call
};
SplitKind target_splitKind(AsmContext &ctx, const OpNode *node);
// A new jump node to a label that selects the label's page when it leaves
// its psect (the page splitter places one where the flow must go on in
// the next piece).
OpNode *target_newJump(AsmContext &ctx, Symbol *label);
// Words of such a jump with its page selection.
uint64_t target_longJumpWords(AsmContext &ctx);
// The encoder hook of the object writer: the words of one instruction node
// at the current location, with their relocations, through emit_value.
void target_emit(AsmContext &ctx, ObjWriter &w, OpNode *node);

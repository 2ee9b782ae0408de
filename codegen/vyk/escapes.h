// The 12/14-bit target's template escapes and bank tracking: the escape
// emitter's state kept between calls, the bank queries and bank_select,
// and the bank-selection writers of each architecture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "codegen/model.h"

struct CodeGen;

// Bank request codes.
enum : int32_t {
  BANK_NONE = -1,        // no selection needed
  BANK_UNKNOWN = -3,     // no bank known; a symbol gets a banksel
  BANK_REMEMBERED = -5,  // the enhanced-baseline selector's remembered bank
  BANK_OPERAND = -6,     // the operand's own bank
  BANK_ZERO = -7,        // bank 0, the tracked object unchanged
  BANK_LOCAL = -8,       // the current function's local-area bank
};

// Known-state bits that banking owns (BSR_BITS is per device).
constexpr uint64_t KS_BANK0 = 0x100, KS_BANK1 = 0x200, KS_BANK2 = 0x400, KS_IRP = 0x800;
constexpr uint64_t KS_BANKBITS = KS_BANK0 | KS_BANK1 | KS_BANK2;
constexpr uint64_t KS_BANKSEL_ID = ~uint64_t{0} << 20;  // the symbol a banksel last named
constexpr uint64_t KS_KEEP = 0xFF000;                   // what a merge point keeps

struct BankState {
  int32_t localBank = BANK_UNKNOWN;  // the current function's local area
  int32_t trackedBank = BANK_UNKNOWN;
  const void *trackedObject = nullptr;
  int32_t remembered = 0;            // enhanced baseline: last selected bank at or below the common top bank
};

// The known state recorded where a label was written.
struct LabelFacts {
  TreeNode *node = nullptr;
  uint64_t mask = 0, values = 0;
};

// The escape emitter's state, one member of TargetState.
struct EscapeState {
  BankState bank;
  int32_t lastSuffixBank = BANK_UNKNOWN;
  // (label number, level key) -> the label as last written.
  std::map<std::pair<int64_t, uint32_t>, LabelFacts> labelFacts;
};

// The device architectures whose banking differs.
enum class BankArch { vyk12, vyk12e, vyk14, vyk14e, other };
BankArch bank_arch(const CodeGen &cg);
// The BSR value bits of the devices that select banks with movlb.
uint64_t bsr_bits(const CodeGen &cg);

// Bank queries and selection.
void bank_reset(CodeGen &cg);
void bank_select(CodeGen &cg, TreeNode *tree, uint32_t level, int32_t request);
std::pair<const void *, int32_t> bank_ofTree(CodeGen &cg, TreeNode *tree);
int32_t bank_ofOperand(CodeGen &cg, TreeNode *tree, uint32_t level);
int32_t bank_current(CodeGen &cg);
// The bank of the object an address expression points to (indirect access).
int32_t bank_ofPointee(CodeGen &cg, TreeNode *tree);
// The bank of an absolutely placed symbol.
int32_t bank_ofSymbol(CodeGen &cg, const SymbolRecord *sym);
// Trace text of the known bank bits, and the apbank macro.
std::string bank_printState(CodeGen &cg);
void bank_writeApbank(CodeGen &cg, int32_t bank);
// The bank of the function's local area, recorded at every function start.
void mach_setKnownBank(CodeGen &cg, int32_t bank);

// The architecture writers (bank_select is the only caller of the selectors).
void vyk12_selectBank(CodeGen &cg, TreeNode *tree, int32_t bank);
void vyk12e_selectBank(CodeGen &cg, TreeNode *tree, int32_t bank);
void vyk14_selectBank(CodeGen &cg, TreeNode *tree, int32_t bank);
void vyk14e_selectBank(CodeGen &cg, TreeNode *tree, int32_t bank, bool force);
int32_t vyk12_currentBank(CodeGen &cg);
int32_t vyk14_currentBank(CodeGen &cg);
int32_t vyk14e_currentBank(CodeGen &cg);
bool vyk14_isCoreSfr(CodeGen &cg, const TreeNode *tree);
bool vyk14e_isCoreSfr(CodeGen &cg, const TreeNode *tree);
void vyk14_selectIrp(CodeGen &cg, int32_t bank);
// Enhanced mid-range indirect access: the high byte of a bank pair into W,
// and the high byte of the indirection register.
void vyk14e_loadBankPair(CodeGen &cg, int32_t bank);
void vyk14e_loadFsrHigh(CodeGen &cg, const TreeNode *tree, uint32_t level, int32_t bank);
bool vyk14_isNotGpr(CodeGen &cg, const TreeNode *tree);
bool vyk14e_isSfr(CodeGen &cg, const TreeNode *tree);

// How the bytes of an operand are reached, from the operator of the
// pattern chosen at its last level (for an assignment's destination, the
// left goal of the assignment's pattern).
enum class Access { unknown = 0, direct = 1, indexed = 2, pointed = 3, pointed2 = 4 };
Access access_kind(CodeGen &cg, const TreeNode *operand);
Access access_kindOfDest(CodeGen &cg, const TreeNode *assign);

// Whether an operand is a literal: a constant or a symbol's address.
bool tree_isConstAddr(CodeGen &cg, const TreeNode *tree, uint32_t level);

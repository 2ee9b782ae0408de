// A fake device line for the core's unit tests: a handful of instructions
// of each operand shape, with masks on two made-up architecture bits, so
// the core runs without either real line.
#include <iterator>

#include "asm/context.h"
#include "asm/device.h"
#include "asm/emobj.h"
#include "asm/keywords.h"
#include "asm/records.h"
#include "asm/target.h"

namespace {

// Token and value together identify a row: the test dump looks a mnemonic up by that pair, so two
// instructions must not share it. "db" and "dw" share TK_DB and differ by their values 1 and 2,
// and the radix words carry the radix itself. The fifth column is the architecture mask:
// 0xFFFFFFFF admits a word everywhere, while "fnew" has the single bit 0x20 and so exists only
// where that bit is set.
constexpr KeywordEntry kKeywords[] = {
    {"low", TK_UNOP, OP_LOW, 0, 0, SHAPE_NONE},       {"high", TK_UNOP, OP_HIGH, 0, 0, SHAPE_NONE},
    {"highword", TK_UNOP, OP_HIGHWORD, 0, 0, SHAPE_NONE}, {"float24", TK_UNOP, OP_FLOAT24, 0, 0, SHAPE_NONE},
    {"seg", TK_UNOP, OP_SEG, 0, 0, SHAPE_NONE},       {"defined", TK_DEFINED, 0, 0, 0, SHAPE_NONE},
    {"mod", TK_DIVOP, OP_MOD, 0, 0, SHAPE_NONE},      {"shl", TK_SHIFTOP, OP_SHL, 0, 0, SHAPE_NONE},
    {"shr", TK_SHIFTOP, OP_SHR, 0, 0, SHAPE_NONE},    {"rol", TK_SHIFTOP, OP_ROL, 0, 0, SHAPE_NONE},
    {"eq", TK_RELOP, OP_EQ, 0, 0, SHAPE_NONE},        {"lt", TK_RELOP, OP_LT, 0, 0, SHAPE_NONE},
    {"not", TK_NOTOP, OP_NOT, 0, 0, SHAPE_NONE},      {"and", TK_ANDOP, OP_AND, 0, 0, SHAPE_NONE},
    {"hex", TK_RADIXWORD, 16, 0, 0, SHAPE_NONE},      {"dec", TK_RADIXWORD, 10, 0, 0, SHAPE_NONE},
    {"oct", TK_RADIXWORD, 8, 0, 0, SHAPE_NONE},       {"w", TK_W, 0, 0, 0, SHAPE_NONE},
    {"f", TK_F, 0, 0, 0, SHAPE_NONE},
    {"fadd", 271, 14, 0, 0xFFFFFFFFu, SHAPE_FD},      {"fclr", 356, 3, 0, 0xFFFFFFFFu, SHAPE_FREG},
    {"fbit", 259, 4, 0, 0xFFFFFFFFu, SHAPE_FB},       {"fnop", 320, 2, 0, 0xFFFFFFFFu, SHAPE_BARE},
    {"fload", 317, 11, 0, 0xFFFFFFFFu, SHAPE_K},      {"fjump", 311, 0, 0, 0xFFFFFFFFu, SHAPE_A},
    {"fnew", 312, 7, 0, 0x20, SHAPE_K},
    {"global", TK_GLOBAL, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"extrn", TK_EXTRN, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"public", TK_PUBLIC, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"end", TK_END, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"equ", TK_EQU, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},   {"set", TK_SET, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"db", TK_DB, 1, 0, 0xFFFFFFFFu, SHAPE_NONE},     {"dw", TK_DB, 2, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"ds", TK_DS, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},     {"org", TK_ORG, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"psect", TK_PSECT, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"radix", TK_RADIX, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"macro", TK_MACRO, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"endm", TK_ENDM, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"local", TK_LOCAL, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"rept", TK_REPT, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"irp", TK_IRP, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},   {"irpc", TK_IRPC, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"include", TK_INCLUDE, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"if", TK_IF, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"endif", TK_ENDIF, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"config", TK_CONFIG, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"asmopt", TK_ASMOPT, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"fnsize", TK_FNSIZE, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"fncall", TK_FNCALL, 0, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"fnroot", TK_FNROOT, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"signat", TK_SIGNAT, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
    {"list", TK_LIST, 1, 0, 0xFFFFFFFFu, SHAPE_NONE}, {"opt", TK_OPT, 0, 0, 0xFFFFFFFFu, SHAPE_NONE},
};

// Worked out from the table at compile time, so an added row is taken in by the next build. The
// flag `true` is given again in target_keywordTable, and the two have to agree because they
// describe the same table.
constexpr auto kKeywordLayout = keyword_layout<331>(kKeywords, true);

}  // namespace

// With constinit the build fails unless the array can be computed at compile time. It is therefore
// filled before any constructor of a static object runs, whatever the order of the source files.
// Which kinds count as instructions follows from the rows above, so a new mnemonic needs no second
// list.
constinit const std::array<bool, kInsnKindCount> kInsnKinds = insn_kinds(kKeywords);

// The table object is built anew on each call, over arrays with static storage that stay valid for
// the whole run.
KeywordTable target_keywordTable() { return KeywordTable(kKeywords, std::size(kKeywords), kKeywordLayout, true); }

// `count` is written without a test, so it must not be null. The rows belong to this file and are
// not to be freed.
const KeywordEntry *target_keywords(size_t *count) {
  *count = sizeof kKeywords / sizeof kKeywords[0];
  return kKeywords;
}

bool target_registerWordsAllowed(AsmContext &) { return false; }
// Accepts every instruction as it stands, so a test sees no complaint from the device's side.
void target_checkInstruction(AsmContext &, OpNode *, const KeywordEntry &) {}
// Twelve one bits.
uint32_t target_wordMask(AsmContext &) { return 0xFFF; }
const char *target_machineName() { return "fake"; }
// Each node counts as one unit whatever its operands, so sizes in the tests can be worked out by
// counting.
uint64_t target_size(AsmContext &, OpNode *, OpNode *) { return 1; }
// Writes nothing to the object file; the emission tests call emit_value themselves.
void target_emit(AsmContext &, ObjWriter &, OpNode *) {}
SplitKind target_splitKind(AsmContext &, const OpNode *) { return SPLIT_NONE; }
// This pass and the ones below report false, meaning no change, and leave the node list alone. A
// dump thus shows what the core itself did, such as the removal of unused labels.
bool target_peephole(AsmContext &, Symbol *) { return false; }
bool target_registerPass(AsmContext &, Symbol *) { return false; }
bool target_bankRules(AsmContext &, Symbol *) { return false; }
bool target_optimiseCinit(AsmContext &, Symbol *) { return false; }
bool target_removePagesels(AsmContext &, Symbol *) { return false; }
void target_inlineFunctions(AsmContext &) {}
bool target_abstract(AsmContext &) { return false; }
// No jump node is ever made here, so a caller gets null and must not follow it.
OpNode *target_newJump(AsmContext &, Symbol *) { return nullptr; }
// One word per long jump. The abstraction pass of the real line reckons a call as 2 * words - 1,
// which would be 1 with this value; the fake's own pass returns before any such sum.
uint64_t target_longJumpWords(AsmContext &) { return 1; }

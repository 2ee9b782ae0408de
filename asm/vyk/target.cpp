// The 12/14-bit device line of the assembler: its keyword table (generated
// from keywords.txt), the register words that only the enhanced mid-range
// devices have, and the operand rules of its instruction set.
#include "asm/target.h"

#include <iterator>

#include "asm/emobj.h"
#include "asm/keywords.h"

#include "asm/context.h"
#include "asm/device.h"

namespace {

constexpr KeywordEntry kKeywords[] = {
#include "keywords.inc"
};

// The program counter's low byte is register 2 on every device of the line:
// an instruction that writes it is a computed jump.
constexpr int64_t kPclAddress = 2;

// The main table's layout: 331 slots, with the character filter.
constexpr auto kKeywordLayout = keyword_layout<331>(kKeywords, true);

}  // namespace

constinit const std::array<bool, kInsnKindCount> kInsnKinds = insn_kinds(kKeywords);

KeywordTable target_keywordTable() { return KeywordTable(kKeywords, std::size(kKeywords), kKeywordLayout, true); }

const KeywordEntry *target_keywords(size_t *count) {
  *count = sizeof kKeywords / sizeof kKeywords[0];
  return kKeywords;
}

bool target_registerWordsAllowed(AsmContext &ctx) { return is_emidrange(ctx); }

void target_checkInstruction(AsmContext &ctx, OpNode *node, const KeywordEntry &k) {
  const bool writesRegister = (k.shape == SHAPE_FD || k.shape == SHAPE_FREG || k.shape == SHAPE_FDW) && node->dest == TK_F;
  if (writesRegister && node->op1.isConst() && node->op1.v_offs == kPclAddress) {
    node->op_flags |= NF_COMPJUMP;
    ctx.lineFlags |= NF_COMPJUMP;
  }
}

uint32_t target_wordMask(AsmContext &ctx) { return word_mask(ctx); }

const char *target_machineName() { return "Quorvane VYK"; }


// The 12/14-bit line: every mnemonic is accepted on the architectures of
// its device mask and refused (message 849, node kept) on the others; the
// operand rules of the line's instructions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/device.h"
#include "asm/nodes.h"
#include "asm/tests/support/asmtest.h"

using asmtest::assemble;
using asmtest::dump;

namespace {

struct Mnemonic {
  const char *word;
  const char *operands;
  uint32_t mask;
};

constexpr uint32_t kAll = 0x3F;

const Mnemonic kMnemonics[] = {
    {"addwf", "5,f", kAll},    {"addwfc", "5,f", 0x30},   {"andwf", "5,w", kAll},    {"iorwf", "5", kAll},
    {"xorwf", "5,1", kAll},    {"comf", "5,0", kAll},     {"decf", "5", kAll},       {"incf", "5", kAll},
    {"decfsz", "5", kAll},     {"incfsz", "5", kAll},     {"movf", "5,w", kAll},     {"rlf", "5", kAll},
    {"rlcf", "5", kAll},       {"rrf", "5", kAll},        {"rrcf", "5", kAll},       {"subwf", "5", kAll},
    {"subwfb", "5", 0x30},     {"swapf", "5", kAll},      {"asrf", "5", 0x30},       {"lslf", "5", 0x30},
    {"lsrf", "5", 0x30},       {"clrf", "5", kAll},       {"movwf", "5", kAll},      {"tris", "6", 0x7},
    {"bcf", "5,1", kAll},      {"bsf", "5,1", kAll},      {"btfsc", "5,1", kAll},    {"btfss", "5,7", kAll},
    {"clrw", "", kAll},        {"clrwdt", "", kAll},      {"nop", "", kAll},         {"nop2", "", kAll},
    {"sleep", "", kAll},       {"option", "", 0x7},       {"reset", "", 0x30},       {"trap", "", 0x38},
    {"retfie", "", 0x3C},      {"return", "", 0x3C},      {"addlw", "1", 0x38},      {"sublw", "1", 0x38},
    {"andlw", "1", kAll},      {"iorlw", "1", kAll},      {"xorlw", "1", kAll},      {"movlw", "1", kAll},
    {"retlw", "1", kAll},      {"setcnt", "1", 0x38},     {"movlb", "1", 0x36},      {"movlp", "1", 0x30},
    {"call", "0", kAll},       {"lcall", "0", kAll},      {"fcall", "0", kAll},      {"goto", "0", kAll},
    {"bra", "0", 0x30},        {"ljmp", "0", kAll},       {"brw", "", 0x30},         {"callw", "", 0x30},
    {"addfsr", "1,3", 0x30},   {"moviw", "++1", 0x30},    {"movwi", "0[1]", 0x30},   {"movi_op", "1,2,3", 0x30},
    {"movi_off", "0,2,3", 0x30}, {"qdx_ret", "", 0x30},   {"qdx_push", "", 0x30},    {"qdx_pop", "", 0x30},
    {"qdx_irq", "1", 0x30},    {"pagesel", "0", kAll},    {"banksel", "5", kAll},
};

const uint32_t kArchitectures[] = {ARCH_VYK12, ARCH_VYK12E, ARCH_VYK12IE, ARCH_VYK14, ARCH_VYK14E, ARCH_VYK14EX};

TEST(InstructionSet, EveryMnemonicByItsMask) {
  for (uint32_t arch : kArchitectures)
    for (const Mnemonic &m : kMnemonics) {
      std::string line = std::string(" ") + m.word + " " + m.operands + "\n";
      asmtest::Result r = assemble(line, arch);
      const bool has = (m.mask & arch) != 0;
      EXPECT_EQ(r.numbers(), has ? "" : "849") << line << "arch 0x" << std::hex << arch;
      // The node is kept either way.
      const NodeList &l = r.ctx->defaultPsect->s_psect->p_node;
      EXPECT_FALSE(l.empty()) << line;
    }
}

TEST(InstructionSet, UppercaseAndMixedCaseMnemonics) {
  EXPECT_EQ(dump(*assemble(" MOVLW 1\n MovLw 2\n movlw 3\n").ctx), "movlw 1\nmovlw 2\nmovlw 3\n");
}

TEST(Operands, RulesOfTheLine) {
  struct Case {
    const char *source;
    uint32_t arch;
    const char *nodes;
    const char *numbers;
  } cases[] = {
      {" movwf 5, w\n", ARCH_VYK14, "movf 5,w\n", ""},
      {" movwf 5\n", ARCH_VYK14, "movwf 5,f\n", ""},
      {" clrf 5, w\n", ARCH_VYK14, "clrf 5,f\n", "851"},
      {" addwf 5, 2\n", ARCH_VYK14, "addwf 5,f\n", "876"},
      {" movlw 'ab'\n", ARCH_VYK14, "movlw 97\n", "875"},
      {"_movlw equ 4\n movlw _movlw\n", ARCH_VYK14, "_movlw equ 4\nmovlw 4\n", ""},
      {"fsr0 equ 4\n movlw fsr0\n", ARCH_VYK14, "fsr0 equ 4\nmovlw 4\n", ""},
      {" addfsr fsr1, 3\n", ARCH_VYK14E, "addfsr 1,3\n", ""},
      {" addfsr 2, 3\n", ARCH_VYK14E, "addfsr 0,3\n", "847"},
      {" moviw ++fsr0\n moviw --fsr1\n movwi fsr0++\n movwi 1--\n", ARCH_VYK14E,
       "moviw 0,0,w\nmoviw 1,1,w\nmovwi 2,0\nmovwi 3,1\n", ""},
      {" movi_op 2,1,1\n", ARCH_VYK14E, "movi_op 1,1\n", "1338"},
      {" bsf 3, 5\n btfss 3, 2\n", ARCH_VYK14, "bsf 3,5\nbtfss 3,2\n", ""},
      {"lab1: lab2: nop\n", ARCH_VYK14, "lab1:\nlab2:\nnop\n", ""},
      {" df 1.0\n", ARCH_VYK14, "", "876"},
      {" movlw 1+2*3-4\n movlw 2+3<<1\n movlw 1<<2*3\n", ARCH_VYK14, "movlw 3\nmovlw 10\nmovlw 12\n", ""},
  };
  for (const Case &c : cases) {
    asmtest::Result r = assemble(c.source, c.arch);
    EXPECT_EQ(dump(*r.ctx), c.nodes) << c.source;
    EXPECT_EQ(r.numbers(), c.numbers) << c.source;
  }
}

TEST(Operands, IndexedIndirectForms) {
  asmtest::Result r = assemble(" moviw 5[fsr1]\n movwi [6]fsr0\n", ARCH_VYK14E);
  EXPECT_EQ(r.numbers(), "");
  OpNode *a = r.ctx->defaultPsect->s_psect->p_node.head->next;
  OpNode *b = a->next;
  EXPECT_EQ(a->form, FORM_REGISTER);
  EXPECT_EQ(a->op1.v_offs, 5);
  EXPECT_EQ(a->op2.v_offs, 1);
  EXPECT_EQ(a->dest, TK_W);
  EXPECT_EQ(b->op1.v_offs, 6);
  EXPECT_EQ(b->op2.v_offs, 0);
}

// An instruction that writes PCL (register 2) is a computed jump: its node
// and every later one carry the mark until a label that does not begin
// with "_", "F" or "S" and a digit.
TEST(Operands, ComputedJumpMarkLastsUntilALabel) {
  asmtest::Result r = assemble(
      " nop\n"
      " movwf 2\n"
      " nop\n"
      "_l1: nop\n"
      "F1: nop\n"
      "S1: nop\n"
      "l1: nop\n"
      " addwf 2, w\n"
      " addwf 2, f\n");
  EXPECT_EQ(dump(*r.ctx),
            "nop\nmovwf 2,f [cj]\nnop [cj]\n_l1: [cj]\nnop [cj]\nF1: [cj]\nnop [cj]\nS1: [cj]\nnop [cj]\n"
            "l1:\nnop\naddwf 2,w\naddwf 2,f [cj]\n");
}

}  // namespace

namespace {

TEST(DeviceQueries, PagesWordsPsectsAndOptWords) {
  AsmContext ctx;
  ChipInfo *chip = asmtest::fakeChip(ARCH_VYK14);
  chip->c_romsize = 0x800;
  chip->c_pagesize = 0x800;
  ctx.chip = chip;
  EXPECT_EQ(page_bits(ctx), 0u);
  ctx.opt.minRom = 0x1000;  // -R1000
  EXPECT_EQ(page_bits(ctx), 1u);
  EXPECT_EQ(word_mask(ctx), 0x3FFFu);
  ctx.chip = asmtest::fakeChip(ARCH_VYK12);
  EXPECT_EQ(word_mask(ctx), 0xFFFu);

  parse_opt_level(ctx, "speed,debug");
  EXPECT_TRUE(ctx.opt.optSpeed);
  EXPECT_TRUE(ctx.opt.optDebug);
  EXPECT_FALSE(ctx.opt.optSpace);

  sym_init(ctx);
  Symbol *sw = sym_lookup(ctx, "swtext1", NS_PSECT);
  Symbol *text = sym_lookup(ctx, "maintext", NS_PSECT);
  Symbol *ie = sym_lookup(ctx, "intentry", NS_PSECT);
  EXPECT_FALSE(is_text_psect(ctx, sw));
  EXPECT_TRUE(is_text_psect(ctx, text));
  EXPECT_FALSE(is_text_psect(ctx, ie));
  ctx.chip = asmtest::fakeChip(ARCH_VYK14E);
  EXPECT_TRUE(is_text_psect(ctx, ie));

  OpNode probe;
  probe.op_type = 317;
  probe.subop = 11;
  EXPECT_STREQ(token_name(ctx, &probe), "movlw");
}

TEST(DeviceQueries, DebuggerReserve) {
  AsmContext ctx;
  ChipInfo *chip = asmtest::fakeChip(ARCH_VYK14E);
  chip->c_pagesize = 0x800;
  ctx.chip = chip;
  EXPECT_EQ(qdx_rom_reserve(ctx), 0x1000u);  // no debugger, no ranges: two pages
  ctx.opt.qdx = true;
  EXPECT_EQ(qdx_rom_reserve(ctx), 0x1000u - 512);
  set_prog_ranges(ctx, "--prog=00h-07FFhx4");
  EXPECT_EQ(qdx_rom_reserve(ctx), 0x1000u);  // a range of 0x1000 bytes is at least 512
}

}  // namespace

namespace {

TEST(Controls, OptControlsActAsTheirDirectives) {
  asmtest::Result r = assemble(" opt list c=80 title \"a\"\n $ nolist\n opt asmopt_push asmopt_off\n nop\n");
  EXPECT_EQ(r.numbers(), "2068 2068 2068 2068 2068");
  EXPECT_EQ(r.ctx->listPageWidth, 80);
  EXPECT_STREQ(r.ctx->title, "a");
  EXPECT_FALSE(r.ctx->listOn);
  EXPECT_EQ(r.ctx->asmoptStack.size(), 1u);
  EXPECT_TRUE(r.ctx->defaultPsect->s_psect->p_node.head->next->op_flags & NF_NOOPT);
}

}  // namespace

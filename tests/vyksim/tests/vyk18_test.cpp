// The VYK18 core (VYK18A45: access RAM 00-7F, 31-level stack): one row a
// case of (state before, instruction words, state after, cycles).  PC is a
// byte address.  STATUS bits: C 01, DC 02, Z 04, OV 08, N 10.
// Registers: FSR0 FE9/FEA, FSR1 FE1/FE2, FSR2 FD9/FDA, BSR FE0, PRODL FF3,
// PRODH FF4, TABLAT FF5, TBLPTRL FF6, PCLATH FFA.
#include "tests/vyksim/tests/simtest.h"

namespace {

using namespace simtest;

// After the cycle count a row may give the number of instructions to run and the stack expected
// afterwards. Rows that run one instruction leave the number out, except where a stack has to
// follow it, as in "push". The last stack entry is the top: with {0x44, 0x66} the read of TOSL
// gives 0x66. Flags add up in the status byte: 7F + 01 = 80 sets DC, OV and N, so 02 + 08 + 10 =
// 0x1A. After a subtraction C set means no borrow, so 5 - 3 ends with 0x03. Words behind the
// executed ones can be data, as for tblrd+*, which reads 0x12 from byte 0x12.
const Case kCases[] = {
  // what                                 pc     words                    W     ST    before                     stack         W'    ST'   after                       PC'    cyc
  {"addwf: digit carry",                  0x10, {0x2620},                0x0F, 0x00, {{0x20, 0x01}},            {},           0x0F, 0x02, {{0x20, 0x10}},             0x12,  1},
  {"addwf: overflow and negative",        0x10, {0x2420},                0x7F, 0x00, {{0x20, 0x01}},            {},           0x80, 0x1A, {},                         0x12,  1},
  {"incf FF: C, DC, Z",                   0x10, {0x2A20},                0x00, 0x00, {{0x20, 0xFF}},            {},           0x00, 0x07, {{0x20, 0x00}},             0x12,  1},
  {"decf 00: N, borrow",                  0x10, {0x0620},                0x00, 0x01, {{0x20, 0x00}},            {},           0x00, 0x10, {{0x20, 0xFF}},             0x12,  1},
  {"decf 80: overflow",                   0x10, {0x0620},                0x00, 0x00, {{0x20, 0x80}},            {},           0x00, 0x09, {{0x20, 0x7F}},             0x12,  1},
  {"negf 80",                             0x10, {0x6C20},                0x00, 0x00, {{0x20, 0x80}},            {},           0x00, 0x1A, {{0x20, 0x80}},             0x12,  1},
  {"negf 0",                              0x10, {0x6C20},                0x00, 0x00, {{0x20, 0x00}},            {},           0x00, 0x07, {{0x20, 0x00}},             0x12,  1},
  {"subwf 5-3",                           0x10, {0x5E20},                0x03, 0x00, {{0x20, 0x05}},            {},           0x03, 0x03, {{0x20, 0x02}},             0x12,  1},
  {"subwfb with borrow in",               0x10, {0x5A20},                0x03, 0x00, {{0x20, 0x05}},            {},           0x03, 0x03, {{0x20, 0x01}},             0x12,  1},
  {"subfwb is W - F",                     0x10, {0x5420},                0x05, 0x01, {{0x20, 0x03}},            {},           0x02, 0x03, {},                         0x12,  1},
  {"sublw is k - W",                      0x10, {0x0810},                0x01, 0x00, {},                        {},           0x0F, 0x01, {},                         0x12,  1},
  {"rlcf through carry",                  0x10, {0x3620},                0x00, 0x01, {{0x20, 0x80}},            {},           0x00, 0x01, {{0x20, 0x01}},             0x12,  1},
  {"rrncf sets N",                        0x10, {0x4220},                0x00, 0x00, {{0x20, 0x01}},            {},           0x00, 0x10, {{0x20, 0x80}},             0x12,  1},
  {"movf to W sets Z",                    0x10, {0x5020},                0x33, 0x00, {{0x20, 0x00}},            {},           0x00, 0x04, {},                         0x12,  1},
  {"clrf WREG clears W",                  0x10, {0x6AE8},                0x12, 0x00, {},                        {},           0x00, 0x04, {},                         0x12,  1},
  {"the assembler's clrw clears PRODL",   0x10, {0x6AF3},                0x12, 0x00, {{0xFF3, 0x55}},           {},           0x12, 0x04, {{0xFF3, 0x00}},            0x12,  1},
  {"movwf STATUS: bits 7:5 stay 0",       0x10, {0x6ED8},                0xFF, 0x00, {},                        {},           0xFF, 0x1F, {},                         0x12,  1},
  {"clrf STATUS keeps the other flags",   0x10, {0x6AD8},                0x00, 0x1B, {},                        {},           0x00, 0x1F, {},                         0x12,  1},
  {"setf",                                0x10, {0x6820},                0x00, 0x00, {{0x20, 0x00}},            {},           0x00, 0x00, {{0x20, 0xFF}},             0x12,  1},
  {"mulwf",                               0x10, {0x0220},                0x10, 0x00, {{0x20, 0x20}},            {},           0x10, 0x00, {{0xFF4, 0x02}, {0xFF3, 0x00}}, 0x12, 1},
  {"mullw",                               0x10, {0x0DFF},                0xFF, 0x00, {},                        {},           0xFF, 0x00, {{0xFF4, 0xFE}, {0xFF3, 0x01}}, 0x12, 1},
  {"movlb then a banked access",          0x10, {0x0101, 0x6F20},        0x66, 0x00, {},                        {},           0x66, 0x00, {{0x120, 0x66}, {0xFE0, 0x01}}, 0x14, 2, 2},
  {"a = 0 below the split: access RAM",   0x10, {0x6E20},                0x67, 0x00, {{0xFE0, 0x01}},           {},           0x67, 0x00, {{0x020, 0x67}},            0x12,  1},
  {"a = 0 from the split up: SFRs",       0x10, {0x6E8A},                0x68, 0x00, {{0xFE0, 0x01}},           {},           0x68, 0x00, {{0xF8A, 0x68}},            0x12,  1},
  {"movff: full addresses, 2 words",      0x10, {0xC020, 0xF121},        0x00, 0x00, {{0x20, 0x5A}},            {},           0x00, 0x00, {{0x121, 0x5A}},            0x14,  2},
  {"lfsr",                                0x10, {0xEE01, 0xF023},        0x00, 0x00, {},                        {},           0x00, 0x00, {{0xFE9, 0x23}, {0xFEA, 0x01}}, 0x14, 2},
  {"POSTINC0",                            0x10, {0x50EE},                0x00, 0x00, {{0xFE9, 0x20}, {0xFEA, 0}, {0x20, 5}}, {}, 0x05, 0x00, {{0xFE9, 0x21}},    0x12,  1},
  {"PREINC1",                             0x10, {0x50E4},                0x00, 0x00, {{0xFE1, 0x20}, {0xFE2, 0}, {0x21, 6}}, {}, 0x06, 0x00, {{0xFE1, 0x21}},    0x12,  1},
  {"PLUSW2: W signed, FSR2 kept",         0x10, {0x50DB},                0xFE, 0x00, {{0xFD9, 0x30}, {0xFDA, 0}, {0x2E, 7}}, {}, 0x07, 0x00, {{0xFD9, 0x30}},    0x12,  1},
  {"incf POSTINC0,f: one address, one step", 0x10, {0x2AEE},             0x00, 0x00, {{0xFE9, 0x20}, {0xFEA, 0}, {0x20, 1}}, {}, 0x00, 0x00, {{0x20, 2}, {0xFE9, 0x21}}, 0x12, 1},
  {"POSTDEC0 borrows from FSR0H",         0x10, {0x50ED},                0x00, 0x00, {{0xFE9, 0x00}, {0xFEA, 1}, {0x100, 9}}, {}, 0x09, 0x00, {{0xFE9, 0xFF}, {0xFEA, 0x00}}, 0x12, 1},
  {"INDF0 at INDF0 reads 0",              0x10, {0x50EF},                0x12, 0x00, {{0xFE9, 0xEF}, {0xFEA, 0x0F}}, {},       0x00, 0x04, {},                         0x12,  1},
  {"skip over a 2-word instruction",      0x10, {0xA020, 0xC020, 0xF121}, 0x00, 0x00, {{0x20, 0x01}},           {},           0x00, 0x00, {{0x121, kPoison}},         0x16,  3},
  {"no skip",                             0x10, {0xA020, 0xC020, 0xF121}, 0x00, 0x00, {{0x20, 0x00}},           {},           0x00, 0x00, {},                         0x12,  1},
  {"cpfsgt unsigned",                     0x10, {0x6420},                0x03, 0x00, {{0x20, 0x85}},            {},           0x03, 0x00, {},                         0x14,  2},
  {"cpfslt",                              0x10, {0x6020},                0x05, 0x00, {{0x20, 0x03}},            {},           0x05, 0x00, {},                         0x14,  2},
  {"tstfsz",                              0x10, {0x6620},                0x05, 0x00, {{0x20, 0x00}},            {},           0x05, 0x00, {},                         0x14,  2},
  {"dcfsnz skips when not zero",          0x10, {0x4E20},                0x00, 0x00, {{0x20, 0x02}},            {},           0x00, 0x00, {{0x20, 0x01}},             0x14,  2},
  {"bra back to itself",                  0x10, {0xD7FF},                0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x10,  2},
  {"bz taken",                            0x10, {0xE002},                0x00, 0x04, {},                        {},           0x00, 0x04, {},                         0x16,  2},
  {"bz not taken",                        0x10, {0xE002},                0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x12,  1},
  {"bnc back",                            0x10, {0xE3FE},                0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x0E,  2},
  {"rcall",                               0x10, {0xD802},                0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x16,  2, 1, {0x12}},
  {"call: 2 words, pushes PC+4",          0x10, {0xEC80, 0xF000},        0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x100, 2, 1, {0x14}},
  {"goto",                                0x10, {0xEF34, 0xF012},        0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x2468, 2},
  {"return",                              0x10, {0x0012},                0x00, 0x00, {},                        {0x44},       0x00, 0x00, {},                         0x44,  2},
  {"retlw",                               0x10, {0x0C41},                0x00, 0x00, {},                        {0x44},       0x41, 0x00, {},                         0x44,  2},
  {"push",                                0x10, {0x0005},                0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x12,  1, 1, {0x12}},
  {"pop",                                 0x10, {0x0006},                0x00, 0x00, {},                        {0x44},       0x00, 0x00, {},                         0x12,  1},
  {"second word of a 2-word instruction", 0x10, {0xF123},                0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x12,  1},
  {"nop 0000",                            0x10, {0x0000},                0x00, 0x00, {},                        {},           0x00, 0x00, {},                         0x12,  1},
  {"tblrd*+",                             0x00, {0x0009},                0x00, 0x00, {{0xFF6, 0}, {0xFF7, 0}, {0xFF8, 0}}, {}, 0x00, 0x00, {{0xFF5, 0x09}, {0xFF6, 0x01}}, 0x02, 2},
  {"tblrd+*",                             0x10, {0x000B, 0x3412},        0x00, 0x00, {{0xFF6, 0x11}, {0xFF7, 0}, {0xFF8, 0}}, {}, 0x00, 0x00, {{0xFF5, 0x12}, {0xFF6, 0x12}}, 0x12, 2},
  {"reading PCL loads PCLATH",            0x100, {0x50F9},               0x00, 0x00, {},                        {},           0x02, 0x00, {{0xFFA, 0x01}},            0x102, 1},
  {"movwf PCL: PCLATH:W",                 0x10, {0x6EF9},                0x11, 0x00, {{0xFFA, 0x02}},           {},           0x11, 0x00, {},                         0x210, 2},
  {"daw",                                 0x10, {0x0007},                0xA5, 0x00, {},                        {},           0x05, 0x01, {},                         0x12,  1},
  {"daw after 99+99",                     0x10, {0x0007},                0x32, 0x03, {},                        {},           0x98, 0x03, {},                         0x12,  1},
  {"call k,1 ... return 1 restores W, STATUS, BSR", 0x00, {0xED03, 0xF000, 0x0003, 0x0E77, 0x0103, 0x0013}, 0x12, 0x01, {}, {}, 0x12, 0x01, {{0xFE0, 0x00}}, 0x04, 6, 4},
  {"STKPTR and TOSL",                     0x10, {0x50FC, 0x50FD},        0x00, 0x00, {},                        {0x44, 0x66}, 0x66, 0x00, {},                         0x14,  2, 2, {0x44, 0x66}},
  {"FSR0H keeps 4 bits, BSR 4",           0x10, {0x6EEA, 0x6EE0},        0xFF, 0x00, {},                        {},           0xFF, 0x00, {{0xFEA, 0x0F}, {0xFE0, 0x0F}}, 0x14, 2, 2},
};

// The fixture needs no members or set-up, because a Case carries the whole starting state and the
// whole expected result. Rows therefore do not depend on each other and can be reordered or run
// singly with a test filter.
class Vyk18 : public ::testing::TestWithParam<Case> {};

// Runs once for each row of kCases. Branch rows are easiest to check by hand from the address
// after the instruction: "bz taken" at 0x10 has offset 2, counted in words, so the target is 0x12
// + 4 = 0x16, while "bnc back" has offset -2 and lands on 0x12 - 4 = 0x0E. A conditional branch
// costs 2 cycles when taken and 1 when not.
TEST_P(Vyk18, Instruction) {
  // The static makes the device description once, when the first row runs, and the later rows in
  // the same process share it. It is const, so one row cannot change what the next one sees.
  static const Device dev = device("VYK18A45");
  // Some rows show that something did not happen. In "skip over a 2-word instruction" the skipped
  // movff would have stored to 0x121, so the row expects kPoison there, and it expects 3 cycles
  // and PC 0x16, because both words of the movff are passed over.
  run18(dev, GetParam());
}
// Without this line the parameterised test above would have no rows to run. GoogleTest numbers the
// instances by position in kCases, so a row inserted in the middle shifts the numbers of those
// after it; adding at the end keeps the existing test names stable.
INSTANTIATE_TEST_SUITE_P(Table, Vyk18, ::testing::ValuesIn(kCases));

// Covers programs that the core must refuse or stop with a stated reason instead of running on
// with a made-up result. These outcomes have no final state to compare, which is why they stand
// apart from the table of cases.
TEST(Vyk18Stops, UndefinedWordsStackAndTraps) {
  const Device dev = device("VYK18A45");
  // A row is a label, the program words and the text expected in the failure. Several programs
  // depend on how their words decode: 0xDFFF is an rcall with offset -1, which targets itself and
  // pushes one more return address on each pass until the 31 levels are used up. The last program
  // needs three words, since movlw 5 and movwf PCLATH must run before addwf PCL,f can meet a
  // PCLATH that was set by hand.
  const Failure cases[] = {
      {"lfsr 3", {0xEE30, 0xF000}, "lfsr with FSR 3"},
      {"movff to PCL", {0xC020, 0xFFF9}, "movff to PCL"},
      {"the debugger's halt", {0x0001}, "undefined instruction 0x0001"},
      {"the extended set is not simulated", {0xE801}, "undefined instruction 0xE801"},
      {"table writes are not simulated", {0x000C}, "table write"},
      {"trap", {0x00E0}, "trap at PC 0x000000"},
      {"return with an empty stack", {0x0012}, "stack underflow"},
      {"rcall to itself until the stack is full", {0xDFFF}, "stack overflow (depth 31)"},
      {"addwf PCL,f with a stale PCLATH", {0x0E05, 0x6EFA, 0x26F9}, "read-modify-write of PCL"},
  };
  // The template argument selects the core under test. One device serves all rows, and a row that
  // fails its expectation does not keep the later ones from being tried.
  for (const Failure &f : cases) expectFailure<Core18>(dev, f, 2);
}

// An interrupt at the vector 08h writes the fast-return shadow; retfie 1
// restores W, STATUS and BSR.
TEST(Vyk18Interrupt, FastReturnShadow) {
  // The main program and the handler load different values into W and BSR: 42h and 3 against 99h
  // and 7. Without that difference the checks at the end could not tell a restored register from
  // one the handler left behind.
  const Device dev = device("VYK18A45");
  Options opt;
  // Together with the program below, 5 places the interrupt after movlb 3 and before the nop. By
  // then bsf INTCON,7 has run and both registers hold the values to be saved. Adding or removing
  // an instruction ahead of the nop moves this point and calls for a new number.
  opt.interrupts = {5};
  Core18 m(dev, opt);
  // Each pair is a word address and the word stored there, while the notes beside them use byte
  // addresses, which are twice as large: word 0x04 is the vector at 08h, and word 0x08 is 10h. The
  // goto operand is a word address too, so 0xEF08 jumps to 10h and keeps the main program clear of
  // the handler.
  m.load({
      {0x00, 0xEF08}, {0x01, 0xF000},  // goto 10h
      {0x04, 0x0E99},                  // 08h: movlw 99h
      {0x05, 0x0107},                  // movlb 7
      {0x06, 0x0011},                  // retfie 1
      {0x08, 0x8EF2},                  // 10h: bsf INTCON,7
      {0x09, 0x0E42},                  // movlw 42h
      {0x0A, 0x0103},                  // movlb 3
      {0x0B, 0x0000},                  // nop  <- the interrupt comes before it
      {0x0C, 0x0003},                  // sleep
  });
  m.run();
  // This has to be a fatal assertion. If the run ended for another reason, the registers would
  // come from some halfway point and the checks below would only add noise; the simulator's own
  // reason is printed instead.
  ASSERT_EQ(m.res.stop, Stop::Sleep) << m.res.why;
  EXPECT_EQ(m.W, 0x42);
  EXPECT_EQ(m.peek(Core18::BSR), 3);
  // The program makes no calls, as goto pushes nothing, so the one level is the return address
  // pushed when the interrupt was taken.
  EXPECT_EQ(m.res.deepestStack, 1u);
  // Four instructions run before the interrupt (goto, bsf, movlw, movlb), three in the handler
  // (movlw, movlb, retfie) and two after it (nop, sleep). The total of 9 shows that the handler
  // ran exactly once and that the nop was not lost on return; the two-word goto counts as one
  // instruction.
  EXPECT_EQ(m.res.instructions, 9u);
}

}  // namespace

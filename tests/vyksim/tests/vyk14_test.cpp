// The VYK14 core (VYK16A87: four banks, four pages, common RAM 70-7F):
// one row a case of (state before, instruction, state after, cycles).
// STATUS bits: C 01, DC 02, Z 04, PD 08, TO 10, RP0 20, RP1 40, IRP 80.
#include "tests/vyksim/tests/simtest.h"

namespace {

using namespace simtest;

// run1x turns each row into a fresh machine. The numbers after the cycle count are optional: first
// the steps to run, then the stack expected afterwards, so "2, 1, {0x11}" means two cycles, one
// step and one pushed address. The stack is compared only if a row names one before or after, so
// the return rows demand that their address is popped. In the addwf PCL row at 0x1FF, PC+1 is
// 0x200, its low byte 00 plus W 02 gives 02 and PCLATH 01 makes 0x102. In the addwf STATUS row
// 0x1B+1 is 0x1C, but the sum's own clear flags replace the low three bits, leaving 0x18.
const Case kCases[] = {
  // what                                   pc     words            W     STATUS before           stack   W'    STATUS' after                 PC'    cyc
  {"addwf: digit carry 0F+01",              0x10, {0x07A0},        0x0F, 0x18, {{0x20, 0x01}}, {},    0x0F, 0x1A, {{0x20, 0x10}},            0x11,  1},
  {"addwf to W: carry and zero",            0x10, {0x0720},        0xFF, 0x18, {{0x20, 0x01}}, {},    0x00, 0x1F, {{0x20, 0x01}},            0x11,  1},
  {"subwf 5-3: no borrow",                  0x10, {0x0220},        0x03, 0x18, {{0x20, 0x05}}, {},    0x02, 0x1B, {},                        0x11,  1},
  {"subwf 3-5: borrow",                     0x10, {0x0220},        0x05, 0x18, {{0x20, 0x03}}, {},    0xFE, 0x18, {},                        0x11,  1},
  {"subwf equal: zero, no borrow",          0x10, {0x0220},        0x07, 0x18, {{0x20, 0x07}}, {},    0x00, 0x1F, {},                        0x11,  1},
  {"sublw 0 negates W",                     0x10, {0x3C00},        0x01, 0x18, {},             {},    0xFF, 0x18, {},                        0x11,  1},
  {"sublw 0 of 0",                          0x10, {0x3C00},        0x00, 0x18, {},             {},    0x00, 0x1F, {},                        0x11,  1},
  {"sublw is k - W",                        0x10, {0x3C10},        0x01, 0x18, {},             {},    0x0F, 0x19, {},                        0x11,  1},
  {"addlw digit carry",                     0x10, {0x3E0F},        0x01, 0x18, {},             {},    0x10, 0x1A, {},                        0x11,  1},
  {"incf FF: zero, C unchanged",            0x10, {0x0AA0},        0x00, 0x19, {{0x20, 0xFF}}, {},    0x00, 0x1D, {{0x20, 0x00}},            0x11,  1},
  {"decf 00 wraps",                         0x10, {0x03A0},        0x00, 0x18, {{0x20, 0x00}}, {},    0x00, 0x18, {{0x20, 0xFF}},            0x11,  1},
  {"decfsz to zero skips",                  0x10, {0x0BA0},        0x00, 0x18, {{0x20, 0x01}}, {},    0x00, 0x18, {{0x20, 0x00}},            0x12,  2},
  {"decfsz not zero",                       0x10, {0x0BA0},        0x00, 0x18, {{0x20, 0x02}}, {},    0x00, 0x18, {{0x20, 0x01}},            0x11,  1},
  {"decfsz to W leaves f",                  0x10, {0x0B20},        0x55, 0x18, {{0x20, 0x01}}, {},    0x00, 0x18, {{0x20, 0x01}},            0x12,  2},
  {"incfsz FF skips, no flags",             0x10, {0x0FA0},        0x00, 0x18, {{0x20, 0xFF}}, {},    0x00, 0x18, {{0x20, 0x00}},            0x12,  2},
  {"rlf through carry",                     0x10, {0x0DA0},        0x00, 0x19, {{0x20, 0x80}}, {},    0x00, 0x19, {{0x20, 0x01}},            0x11,  1},
  {"rlf carry out, Z unchanged",            0x10, {0x0DA0},        0x00, 0x18, {{0x20, 0x80}}, {},    0x00, 0x19, {{0x20, 0x00}},            0x11,  1},
  {"rrf through carry",                     0x10, {0x0CA0},        0x00, 0x19, {{0x20, 0x02}}, {},    0x00, 0x18, {{0x20, 0x81}},            0x11,  1},
  {"swapf sets no flag",                    0x10, {0x0EA0},        0x00, 0x18, {{0x20, 0x00}}, {},    0x00, 0x18, {{0x20, 0x00}},            0x11,  1},
  {"swapf nibbles",                         0x10, {0x0EA0},        0x00, 0x1C, {{0x20, 0x12}}, {},    0x00, 0x1C, {{0x20, 0x21}},            0x11,  1},
  {"movf f,f tests",                        0x10, {0x08A0},        0x33, 0x18, {{0x20, 0x00}}, {},    0x33, 0x1C, {{0x20, 0x00}},            0x11,  1},
  {"comf to W",                             0x10, {0x0920},        0x00, 0x18, {{0x20, 0xFF}}, {},    0x00, 0x1C, {},                        0x11,  1},
  {"andlw / zero",                          0x10, {0x390F},        0xF0, 0x18, {},             {},    0x00, 0x1C, {},                        0x11,  1},
  {"iorlw",                                 0x10, {0x3801},        0xF0, 0x1C, {},             {},    0xF1, 0x18, {},                        0x11,  1},
  {"xorlw",                                 0x10, {0x3AFF},        0xFF, 0x18, {},             {},    0x00, 0x1C, {},                        0x11,  1},
  {"clrw",                                  0x10, {0x0103},        0x12, 0x18, {},             {},    0x00, 0x1C, {},                        0x11,  1},
  {"clrf STATUS: 000u u1uu",                0x10, {0x0183},        0x00, 0xFB, {},             {},    0x00, 0x1F, {},                        0x11,  1},
  {"movwf STATUS writes flags, not TO/PD",  0x10, {0x0083},        0x07, 0x00, {},             {},    0x07, 0x07, {},                        0x11,  1},
  {"movwf STATUS bank bits",                0x10, {0x0083},        0xE0, 0x18, {},             {},    0xE0, 0xF8, {},                        0x11,  1},
  {"addwf STATUS,f: flags from the logic",  0x10, {0x0783},        0x01, 0x1B, {},             {},    0x01, 0x18, {},                        0x11,  1},
  {"bsf RP0 then bank 1 at once",           0x10, {0x1683, 0x00A0}, 0x55, 0x18, {},            {},    0x55, 0x38, {{0xA0, 0x55}, {0x20, kPoison}}, 0x12, 2, 2},
  {"bank 3 through RP1:RP0",                0x10, {0x00A0},        0x66, 0x78, {},             {},    0x66, 0x78, {{0x1A0, 0x66}},           0x11,  1},
  {"common RAM is the same in every bank",  0x10, {0x00F0},        0x42, 0x38, {},             {},    0x42, 0x38, {{0x70, 0x42}, {0xF0, 0x42}, {0x1F0, 0x42}}, 0x11, 1},
  {"STATUS mirrored in bank 1",             0x10, {0x0803},        0x00, 0x39, {},             {},    0x39, 0x39, {},                        0x11,  1},
  {"indirect read",                         0x10, {0x0800},        0x00, 0x18, {{0x04, 0x20}, {0x20, 0x99}}, {}, 0x99, 0x18, {},       0x11,  1},
  {"indirect uses IRP, not RP1",            0x10, {0x0080},        0x77, 0x98, {{0x04, 0x10}}, {},    0x77, 0x98, {{0x110, 0x77}, {0x10, 0x00}}, 0x11, 1},
  {"INDF at INDF: write lost, Z set",       0x10, {0x0180},        0x00, 0x18, {{0x04, 0x00}}, {},    0x00, 0x1C, {},                        0x11,  1},
  {"INDF at INDF reads 0",                  0x10, {0x0800},        0x12, 0x18, {{0x04, 0x80}}, {},    0x00, 0x1C, {},                        0x11,  1},
  {"movwf PCL: PCLATH high bits",           0x05, {0x0082},        0x10, 0x18, {{0x0A, 0x02}}, {},    0x10, 0x18, {},                        0x210, 2},
  {"addwf PCL,f reads PC+1, carry lost",    0x1FF, {0x0782},       0x02, 0x18, {{0x0A, 0x01}}, {},    0x02, 0x18, {},                        0x102, 2},
  {"bsf PCL,1 is a jump too",               0x10, {0x1482},        0x00, 0x18, {{0x0A, 0x00}}, {},    0x00, 0x18, {},                        0x13,  2},
  {"goto takes PCLATH<4:3>",                0x10, {0x2923},        0x00, 0x18, {{0x0A, 0x18}}, {},    0x00, 0x18, {},                        0x1923, 2},
  {"goto ignores the current page",         0x1810, {0x2823},      0x00, 0x18, {{0x0A, 0x00}}, {},    0x00, 0x18, {},                        0x0023, 2},
  {"call pushes PC+1",                      0x10, {0x2050},        0x00, 0x18, {{0x0A, 0x08}}, {},    0x00, 0x18, {},                        0x850, 2, 1, {0x11}},
  {"return leaves PCLATH",                  0x50, {0x0008},        0x00, 0x18, {{0x0A, 0x18}}, {0x11}, 0x00, 0x18, {{0x0A, 0x18}},         0x11,  2},
  {"retlw loads W",                         0x50, {0x3441},        0x00, 0x18, {},             {0x33}, 0x41, 0x18, {},                       0x33,  2},
  {"retfie sets GIE",                       0x04, {0x0009},        0x00, 0x18, {{0x0B, 0x00}}, {0x33}, 0x00, 0x18, {{0x0B, 0x80}},         0x33,  2},
  {"btfsc clear: skip",                     0x10, {0x19A0},        0x00, 0x18, {{0x20, 0x00}}, {},    0x00, 0x18, {},                        0x12,  2},
  {"btfsc set: no skip",                    0x10, {0x19A0},        0x00, 0x18, {{0x20, 0x08}}, {},    0x00, 0x18, {},                        0x11,  1},
  {"btfss set: skip",                       0x10, {0x1FA0},        0x00, 0x18, {{0x20, 0x80}}, {},    0x00, 0x18, {},                        0x12,  2},
  {"bcf",                                   0x10, {0x13A0},        0x00, 0x18, {{0x20, 0xFF}}, {},    0x00, 0x18, {{0x20, 0x7F}},            0x11,  1},
  {"PCLATH keeps 5 bits",                   0x10, {0x008A},        0xFF, 0x18, {},             {},    0xFF, 0x18, {{0x0A, 0x1F}},            0x11,  1},
  {"sleep",                                 0x10, {0x0063},        0x00, 0x18, {},             {},    0x00, 0x10, {},                        0x10,  1},
};

// The fixture holds no state; it only ties the suite name to the row type, so that GetParam()
// returns a Case.
class Vyk14 : public ::testing::TestWithParam<Case> {};

TEST_P(Vyk14, Instruction) {
  // Being static, the device description is loaded once, when the first row runs, and then shared.
  // That is sound because run1x takes it by const reference and builds a new Core1x for every row,
  // so no register or stack content passes from one row to the next.
  static const Device dev = device("VYK16A87");
  run1x(dev, GetParam());
}
// A row added to kCases becomes a test without further changes. The generated test names end in
// the row's index, so a row inserted in the middle renumbers those after it; a failure report also
// prints the row's text through Case's operator<<.
INSTANTIATE_TEST_SUITE_P(Table, Vyk14, ::testing::ValuesIn(kCases));

// Here the stop reason is the result under test. expectFailure puts the words at address 0, starts
// there with the stack the row gives (empty in these rows) and runs until the machine stops by
// itself.
TEST(Vyk14Stops, UndefinedWordsStackAndTraps) {
  const Device dev = device("VYK16A87");
  // The last string of a row need only occur somewhere in the reported reason. Three rows are tiny
  // programs: 0x2000 calls address 0, which is itself, so eight calls fill the stack and the ninth
  // fails; 0x2805 jumps to word 5, where nothing was loaded, so the reason names PC 5 and not the
  // jump; 0x2800 jumps to itself and can end only through the limit of 10000 cycles that
  // expectFailure sets.
  const Failure cases[] = {
      {"option is not a 14-bit instruction", {0x0062}, "undefined instruction 0x0062"},
      {"a clrw form other than the canonical word", {0x0100}, "undefined instruction 0x0100"},
      {"the debugger's trap", {0x0003}, "trap at PC 0x0000"},
      {"return with an empty stack", {0x0008}, "stack underflow"},
      {"ninth call", {0x2000}, "stack overflow (depth 8)"},
      {"a jump into erased memory", {0x2805}, "unprogrammed word at PC 0x0005"},
      {"a loop past the cycle limit", {0x2800}, "cycle limit of 10000"},
  };
  // Failure words sit at consecutive word addresses from 0; the final argument has no effect on
  // that, as expectFailure ignores it.
  for (const Failure &f : cases) expectFailure<Core1x>(dev, f, 1);
}

TEST(Vyk14Stops, DeviceFacts) {
  const Device n84 = device("VYK16N84");
  // The depth is a count of return addresses, the same measure that the stack overflow message
  // reports.
  EXPECT_EQ(n84.stackDepth, 8u);
  EXPECT_EQ(n84.banks, 2u);
  // bank 1's 8C-CF is bank 0's 0C-4F on this device
  Options opt;
  Core1x m(n84, opt);
  // No program is needed, since the test only pokes and peeks and never steps the machine.
  m.load({});
  // The write goes through the bank 1 address and the read through the bank 0 one, so the value is
  // found only if both lead to the same cell.
  m.poke(0x8C, 0x5A);
  EXPECT_EQ(m.peek(0x0C), 0x5A);
  // canonical() reduces a mirrored address to the one that stands for the cell: 0xCF less the bank
  // offset 0x80 is 0x4F, the top end of the shared range.
  EXPECT_EQ(m.canonical(0xCF), 0x4Fu);
}

}  // namespace

namespace {

using namespace simtest;

// VYK14 has no automatic context save: what the handler changes stays.
TEST(Vyk14Interrupt, EntryClearsGieAndSavesNothing) {
  const Device dev = device("VYK16A87");
  Options opt;
  // The 4 counts cycles, not instructions: goto takes 2, bsf and movlw 1 each. A change to the
  // code before the nop moves the point of interruption, and an interrupt before the bsf would
  // find GIE still clear.
  opt.interrupts = {4};  // after goto, bsf, movlw
  Core1x m(dev, opt);
  // The path is 0, 8, 9, then the interrupt with 0x00A as return address, 4 to 6, and back to
  // 0x00A. The goto keeps normal execution out of the handler at word 4. The handler copies INTCON
  // to 70h through W, so it records GIE as it stood inside the handler and at the same time
  // destroys the 42h that the main code had loaded.
  m.load({
      {0x000, 0x2808},  // goto 8
      {0x004, 0x080B},  // movf INTCON,w (handler)
      {0x005, 0x00F0},  // movwf 70h
      {0x006, 0x0009},  // retfie
      {0x008, 0x178B},  // bsf INTCON,7
      {0x009, 0x3042},  // movlw 42h
      {0x00A, 0x0000},  // nop  <- the interrupt comes before it
      {0x00B, 0x0063},  // sleep
  });
  m.run();
  // The checks below mean something only if the program reached its sleep, so any other stop ends
  // the test here and prints the reason.
  ASSERT_EQ(m.res.stop, Stop::Sleep) << m.res.why;
  // With GIE still set, the handler would have stored 0x80.
  EXPECT_EQ(m.peek(0x70), 0x00);  // GIE was clear in the handler
  EXPECT_EQ(m.W, 0x00);           // and W is not restored
  // Entry cleared the bit that bsf had set, so finding it set again shows that retfie did its
  // part.
  EXPECT_EQ(m.ram[Core1x::INTCON] & 0x80, 0x80);
  // PC stays on the sleep word itself instead of moving past it, as in the table's sleep row.
  EXPECT_EQ(m.res.pc, 0x00Bu);
  // The program makes no call, so the one level used is the return address pushed on interrupt
  // entry.
  EXPECT_EQ(m.res.deepestStack, 1u);
}

}  // namespace

namespace {

using namespace simtest;

// The data EEPROM: loaded from the image's low bytes at its word
// addresses, read by RD, written by WR with WREN only after the unlock
// sequence, on both 14-bit cores' devices.
TEST(Vyk14Eeprom, ImageReadAndUnlockedWrite) {
  for (const char *name : {"VYK16A87", "VYK16E82"}) {
    // Both devices go through identical checks, so the trace is what tells in a failure message
    // which one was running.
    SCOPED_TRACE(name);
    const Device dev = device(name);
    ASSERT_EQ(dev.eeSize, 256u);
    // Image addresses count bytes, two to a word, while eeWordLo counts words. EEPROM byte n
    // therefore comes from at + 2n: the 0x22 at at + 4 lands in ee[2], and the 0x77 at at + 1 is
    // dropped.
    const uint32_t at = dev.eeWordLo * 2;
    const std::vector<uint8_t> ee = imageEeprom(dev, {{at, 0x11}, {at + 1, 0x77}, {at + 4, 0x22}});
    EXPECT_EQ(ee[0], 0x11);
    EXPECT_EQ(ee[1], 0xFF);  // not in the image; the high byte of word 0 is not data
    EXPECT_EQ(ee[2], 0x22);
    Options opt;
    Core1x m(dev, opt);
    m.load({});
    m.eeprom = ee;
    // The address must be set before RD. The poke of 0x01 performs the read at once, so the data
    // register holds byte 2 without a single step of the machine.
    m.poke(dev.eeAdr, 2);
    m.poke(dev.eeCon1, 0x01);
    EXPECT_EQ(m.peek(dev.eeData), 0x22);
    EXPECT_EQ(m.peek(dev.eeCon1), 0x00);  // RD reads back clear
    // Byte 1 is still 0xFF, so a write that wrongly went through would show as 0x5A.
    m.poke(dev.eeAdr, 1);
    m.poke(dev.eeData, 0x5A);
    m.poke(dev.eeCon1, 0x06);  // WREN and WR without the sequence: lost
    EXPECT_EQ(m.eeprom[1], 0xFF);
    // The two key values must arrive in this order before WR. The control value that follows is
    // the same 0x06 (WREN 04 plus WR 02) that was just ignored, so only the sequence makes the
    // difference.
    m.poke(dev.eeCon2, 0x55);
    m.poke(dev.eeCon2, 0xAA);
    m.poke(dev.eeCon1, 0x06);
    EXPECT_EQ(m.eeprom[1], 0x5A);
    EXPECT_EQ(m.peek(dev.eeCon1), 0x04);  // WR done, WREN kept
    // The address register still selects byte 1 and WREN is still set. Only the used-up unlock
    // stands in the way, so the byte must stay 0x5A and not become 0x33.
    m.poke(dev.eeData, 0x33);
    m.poke(dev.eeCon1, 0x06);  // the sequence unlocks one write only
    EXPECT_EQ(m.eeprom[1], 0x5A);
  }
}

}  // namespace

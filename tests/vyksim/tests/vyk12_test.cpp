// The VYK12 core (VYK16B50: four banks of 20h selected by FSR<6:5>, two
// pages, common RAM 08-0F; VYK12A50: one bank and page): one row a case of
// (state before, instruction, state after, cycles).
// STATUS bits: C 01, DC 02, Z 04, PD 08, TO 10, PA0 20.
#include "tests/vyksim/tests/simtest.h"

namespace {

using namespace simtest;

const Case kCases[] = {
  // what                                   pc     words           W     STATUS before           stack   W'    STATUS' after              PC'    cyc
  {"addwf: carry, digit carry, zero",       0x10, {0x1F0},        0x01, 0x18, {{0x10, 0xFF}}, {},    0x01, 0x1F, {{0x10, 0x00}},         0x11,  1},
  {"subwf 3-5 to W: borrow",                0x10, {0x090},        0x05, 0x18, {{0x10, 0x03}}, {},    0xFE, 0x18, {},                     0x11,  1},
  {"subwf 5-3: no borrow",                  0x10, {0x090},        0x03, 0x18, {{0x10, 0x05}}, {},    0x02, 0x1B, {},                     0x11,  1},
  {"rlf through carry",                     0x10, {0x370},        0x00, 0x19, {{0x10, 0x40}}, {},    0x00, 0x18, {{0x10, 0x81}},         0x11,  1},
  {"rrf through carry",                     0x10, {0x330},        0x00, 0x18, {{0x10, 0x01}}, {},    0x00, 0x19, {{0x10, 0x00}},         0x11,  1},
  {"incfsz wraps and skips",                0x10, {0x3F0},        0x00, 0x18, {{0x10, 0xFF}}, {},    0x00, 0x18, {{0x10, 0x00}},         0x12,  2},
  {"clrw",                                  0x10, {0x040},        0x12, 0x18, {},             {},    0x00, 0x1C, {},                     0x11,  1},
  {"movlw / xorlw",                         0x10, {0xC0F, 0xF0F}, 0x00, 0x18, {},             {},    0x00, 0x1C, {},                     0x12,  2, 2},
  {"bank through FSR<6:5>",                 0x10, {0x030},        0x5A, 0x18, {{0x04, 0x40}}, {},    0x5A, 0x18, {{0x50, 0x5A}, {0x10, kPoison}}, 0x11, 1},
  {"common RAM from bank 3",                0x10, {0x028},        0x77, 0x18, {{0x04, 0x60}}, {},    0x77, 0x18, {{0x08, 0x77}, {0x68, 0x77}}, 0x11, 1},
  {"core registers in every bank",          0x10, {0x203},        0x00, 0x19, {{0x04, 0x60}}, {},    0x19, 0x19, {},                     0x11,  1},
  {"FSR unimplemented bit 7 reads 1",       0x10, {0x204},        0x00, 0x18, {{0x04, 0x25}}, {},    0xA5, 0x18, {},                     0x11,  1},
  {"indirect through FSR with bank bits",   0x10, {0x200},        0x00, 0x18, {{0x04, 0x75}, {0x75, 0x3C}}, {}, 0x3C, 0x18, {},     0x11,  1},
  {"INDF at INDF reads 0",                  0x10, {0x200},        0x09, 0x18, {{0x04, 0x20}}, {},    0x00, 0x1C, {},                     0x11,  1},
  {"goto takes PA0",                        0x10, {0xA23},        0x00, 0x38, {},             {},    0x00, 0x38, {},                     0x223, 2},
  {"call clears PC<8>",                     0x10, {0x9FF},        0x00, 0x18, {},             {},    0x00, 0x18, {},                     0x0FF, 2, 1, {0x11}},
  {"call into page 1",                      0x10, {0x920},        0x00, 0x38, {},             {},    0x00, 0x38, {},                     0x220, 2, 1, {0x11}},
  {"write to PCL: PC<8> = 0, PA0",          0x150, {0x022},       0x40, 0x38, {},             {},    0x40, 0x38, {},                     0x240, 2},
  {"addwf PCL,f: a computed jump",          0x0F0, {0x1E2},       0x02, 0x18, {},             {},    0x02, 0x18, {},                     0x0F3, 2},
  {"retlw: full PC, PA bits kept",          0x220, {0x841},       0x00, 0x38, {},             {0x011}, 0x41, 0x38, {},                   0x011, 2},
  {"tris and option write hidden registers", 0x10, {0x006, 0x002}, 0x00, 0x18, {},            {},    0x00, 0x18, {},                     0x12,  2, 2},
};

class Vyk12 : public ::testing::TestWithParam<Case> {};

TEST_P(Vyk12, Instruction) {
  static const Device dev = device("VYK16B50");
  run1x(dev, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Table, Vyk12, ::testing::ValuesIn(kCases));

TEST(Vyk12Stops, UndefinedWordsAndStack) {
  const Device dev = device("VYK16B50");
  const Failure cases[] = {
      {"return is not a VYK12 instruction", {0x01E}, "undefined instruction 0x001E"},
      {"movlb is not a VYK12 instruction", {0x011}, "undefined instruction 0x0011"},
      {"tris of a port that does not exist", {0x001}, "tris"},
      {"third call on a two-level stack", {0x900}, "stack overflow (depth 2)"},
      {"retlw with an empty stack", {0x800}, "stack underflow"},
  };
  for (const Failure &f : cases) expectFailure<Core1x>(dev, f, 1);
}

TEST(Vyk12Stops, ResetWordWrapsToZero) {
  // The last word is the reset vector; erased, it runs as a no-op and PC
  // wraps to the start-up code at 0.
  const Device dev = device("VYK12A50");
  Options opt;
  Core1x m(dev, opt);
  m.load({{0x000, 0xC2A}, {0x001, 0x003}});  // movlw 2Ah; sleep
  EXPECT_EQ(m.pc, 0x1FFu);
  m.run();
  EXPECT_EQ(m.res.stop, Stop::Sleep);
  EXPECT_EQ(m.W, 0x2A);
  EXPECT_EQ(m.res.cycles, 3u);
}

}  // namespace

namespace {

using namespace simtest;

// VYK12E: no bundled device has the core, so a description like the
// VYK16B50's with the core changed: the bank comes from BSR (movlb), not
// from FSR, and BSR is not a file register.
TEST(Vyk12E, MovlbSelectsTheBank) {
  Device dev = device("VYK16B50");
  dev.core = Core::VYK12E;
  const Case c = {"movlb 2, then a bank-2 access; FSR bits do not select", 0x10, {0x012, 0x030}, 0x5A, 0x18,
                  {{0x04, 0x60}, {0x08, 0x11}}, {}, 0x5A, 0x18, {{0x50, 0x5A}, {0x08, 0x11}}, 0x12, 2, 2};
  run1x(dev, c);
  const Failure f = {"return is a VYK12IE instruction", {0x01E}, "undefined instruction 0x001E"};
  expectFailure<Core1x>(dev, f, 1);
}

}  // namespace

// The register and class tables of the 12/14-bit line: the registers the
// code selector allocates (W, the FSR pairs, the status flags, the btemp
// scratch bytes and the temporaries made of them), the pseudo registers
// that name several at once, and the classes patterns ask for, each in
// preference order.  The core copies the class lists for each run, and
// init_reg_sets edits that copy for the device and stack model.
#include "codegen/select.h"
#include "codegen/target.h"

namespace {

// Describes the registers as constant tables that refer to each other by number. A register's
// number is its row in kRegRows, and the number in a parts or class list's name is the register or
// class it belongs to. Each list ends with 0, which is free for this because row 0 is an empty
// placeholder. register_data turns the rows into the final register and parts arrays at compile
// time, and target_reg_tables hands them out with the class lists.
constexpr uint16_t kParts57[] = {10, 9, 0};
constexpr uint16_t kParts58[] = {11, 12, 0};
constexpr uint16_t kParts59[] = {13, 14, 0};
constexpr uint16_t kParts60[] = {15, 16, 0};
constexpr uint16_t kParts61[] = {17, 18, 0};
constexpr uint16_t kParts62[] = {19, 20, 0};
constexpr uint16_t kParts63[] = {21, 22, 0};
// btemp+1 and btemp+2, so wtemp6 overlaps both wtemp0 and wtemp1; taking it blocks either pair.
constexpr uint16_t kParts64[] = {12, 13, 0};
constexpr uint16_t kParts65[] = {11, 12, 13, 0};
constexpr uint16_t kParts66[] = {14, 15, 16, 0};
constexpr uint16_t kParts67[] = {17, 18, 19, 0};
constexpr uint16_t kParts68[] = {20, 21, 22, 0};
constexpr uint16_t kParts69[] = {12, 13, 14, 0};
constexpr uint16_t kParts70[] = {11, 12, 13, 14, 0};
constexpr uint16_t kParts71[] = {15, 16, 17, 18, 0};
constexpr uint16_t kParts72[] = {19, 20, 21, 22, 0};
// btemp+2 to btemp+5, the upper half of ltemp0 and the lower half of ltemp1.
constexpr uint16_t kParts73[] = {13, 14, 15, 16, 0};
constexpr uint16_t kParts74[] = {23, 24, 25, 26, 27, 28, 29, 30, 0};
constexpr uint16_t kParts75[] = {31, 32, 33, 34, 35, 36, 37, 38, 0};
constexpr uint16_t kParts76[] = {39, 40, 41, 42, 43, 44, 45, 46, 0};
constexpr uint16_t kParts77[] = {47, 48, 49, 50, 51, 52, 53, 54, 0};
constexpr uint16_t kParts78[] = {2, 3, 0};
constexpr uint16_t kParts79[] = {4, 5, 0};
// A second pair with the same assembler names as registers 4 and 5 but bits of its own, so the
// tables treat the two as different registers.
constexpr uint16_t kParts80[] = {6, 7, 0};
// Parts may be compound themselves: 78 is fsr0, which stands for registers 2 and 3.
constexpr uint16_t kParts81[] = {1, 78, 0};
constexpr uint16_t kParts82[] = {1, 79, 0};
constexpr uint16_t kParts83[] = {78, 12, 0};
constexpr uint16_t kParts84[] = {1, 11, 0};
constexpr uint16_t kParts85[] = {56, 1, 0};
// Reaches, directly or through compounds, every single register but bsr (8) and pc (55). A new
// register has to be added here to count as part of allreg.
constexpr uint16_t kParts87[] = {1, 78, 79, 57, 56, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 86, 80, 0};

// Position is identity: inserting a row renumbers all that follow and breaks the lists here as
// well as the R_ constants in program.h. Both btemp+n and ___BTEMPn sit at row 11 + n, so btemp+5
// is 16 and ___BTEMP20 is 31. After row 0, a row has either one bit of its own or a parts list;
// the bit must be unique, and bits 0 to 56 are taken.
constexpr RegisterRow kRegRows[] = {
    {nullptr, 0, 0, nullptr},
    {"wreg", 0, 1ull << 0, nullptr},  // 1
    {"fsr0l", 0, 1ull << 1, nullptr},  // 2
    {"fsr0h", 0, 1ull << 2, nullptr},  // 3
    {"fsr1l", 0, 1ull << 3, nullptr},  // 4
    {"fsr1h", 0, 1ull << 4, nullptr},  // 5
    {"fsr1l", 0, 1ull << 5, nullptr},  // 6
    {"fsr1h", 0, 1ull << 6, nullptr},  // 7
    {"bsr", 0, 1ull << 7, nullptr},  // 8
    {"status,2", 0, 1ull << 8, nullptr},  // 9
    {"status,0", 0, 1ull << 9, nullptr},  // 10
    {"btemp+0", 1, 1ull << 10, nullptr},  // 11
    {"btemp+1", 1, 1ull << 11, nullptr},  // 12
    {"btemp+2", 1, 1ull << 12, nullptr},  // 13
    {"btemp+3", 1, 1ull << 13, nullptr},  // 14
    {"btemp+4", 1, 1ull << 14, nullptr},  // 15
    {"btemp+5", 1, 1ull << 15, nullptr},  // 16
    {"btemp+6", 1, 1ull << 16, nullptr},  // 17
    {"btemp+7", 1, 1ull << 17, nullptr},  // 18
    {"btemp+8", 1, 1ull << 18, nullptr},  // 19
    {"btemp+9", 1, 1ull << 19, nullptr},  // 20
    {"btemp+10", 1, 1ull << 20, nullptr},  // 21
    {"btemp+11", 1, 1ull << 21, nullptr},  // 22
    {"___BTEMP12", 2, 1ull << 22, nullptr},  // 23
    {"___BTEMP13", 2, 1ull << 23, nullptr},  // 24
    {"___BTEMP14", 2, 1ull << 24, nullptr},  // 25
    {"___BTEMP15", 2, 1ull << 25, nullptr},  // 26
    {"___BTEMP16", 2, 1ull << 26, nullptr},  // 27
    {"___BTEMP17", 2, 1ull << 27, nullptr},  // 28
    {"___BTEMP18", 2, 1ull << 28, nullptr},  // 29
    {"___BTEMP19", 2, 1ull << 29, nullptr},  // 30
    {"___BTEMP20", 2, 1ull << 30, nullptr},  // 31
    {"___BTEMP21", 2, 1ull << 31, nullptr},  // 32
    {"___BTEMP22", 2, 1ull << 32, nullptr},  // 33
    {"___BTEMP23", 2, 1ull << 33, nullptr},  // 34
    {"___BTEMP24", 2, 1ull << 34, nullptr},  // 35
    {"___BTEMP25", 2, 1ull << 35, nullptr},  // 36
    {"___BTEMP26", 2, 1ull << 36, nullptr},  // 37
    {"___BTEMP27", 2, 1ull << 37, nullptr},  // 38
    {"___BTEMP28", 2, 1ull << 38, nullptr},  // 39
    {"___BTEMP29", 2, 1ull << 39, nullptr},  // 40
    {"___BTEMP30", 2, 1ull << 40, nullptr},  // 41
    {"___BTEMP31", 2, 1ull << 41, nullptr},  // 42
    {"___BTEMP32", 2, 1ull << 42, nullptr},  // 43
    {"___BTEMP33", 2, 1ull << 43, nullptr},  // 44
    {"___BTEMP34", 2, 1ull << 44, nullptr},  // 45
    {"___BTEMP35", 2, 1ull << 45, nullptr},  // 46
    {"___BTEMP36", 2, 1ull << 46, nullptr},  // 47
    {"___BTEMP37", 2, 1ull << 47, nullptr},  // 48
    {"___BTEMP38", 2, 1ull << 48, nullptr},  // 49
    {"___BTEMP39", 2, 1ull << 49, nullptr},  // 50
    {"___BTEMP40", 2, 1ull << 50, nullptr},  // 51
    {"___BTEMP41", 2, 1ull << 51, nullptr},  // 52
    {"___BTEMP42", 2, 1ull << 52, nullptr},  // 53
    {"___BTEMP43", 2, 1ull << 53, nullptr},  // 54
    {"pc", 0, 1ull << 54, nullptr},  // 55
    {"pclath", 0, 1ull << 55, nullptr},  // 56
    {"status", 0, 0, kParts57},  // 57
    {"wtemp0", 2, 0, kParts58},  // 58
    {"wtemp1", 2, 0, kParts59},  // 59
    {"wtemp2", 2, 0, kParts60},  // 60
    {"wtemp3", 2, 0, kParts61},  // 61
    {"wtemp4", 2, 0, kParts62},  // 62
    {"wtemp5", 2, 0, kParts63},  // 63
    {"wtemp6", 2, 0, kParts64},  // 64
    {"ttemp0", 3, 0, kParts65},  // 65
    {"ttemp1", 3, 0, kParts66},  // 66
    {"ttemp2", 3, 0, kParts67},  // 67
    {"ttemp3", 3, 0, kParts68},  // 68
    {"ttemp4", 3, 0, kParts69},  // 69
    {"ltemp0", 4, 0, kParts70},  // 70
    {"ltemp1", 4, 0, kParts71},  // 71
    {"ltemp2", 4, 0, kParts72},  // 72
    {"ltemp3", 4, 0, kParts73},  // 73
    {"lltemp0", 16, 0, kParts74},  // 74
    {"lltemp1", 16, 0, kParts75},  // 75
    {"lltemp2", 16, 0, kParts76},  // 76
    {"lltemp3", 16, 0, kParts77},  // 77
    {"fsr0", 0, 0, kParts78},  // 78
    {"fsr1", 0, 0, kParts79},  // 79
    {"fsr1", 0, 0, kParts80},  // 80
    {"wregfsr0", 128, 0, kParts81},  // 81
    {"wregfsr1", 128, 0, kParts82},  // 82
    {"fsr0btemp1", 129, 0, kParts83},  // 83
    {"wregbtemp0", 129, 0, kParts84},  // 84
    {"pclathwreg", 128, 0, kParts85},  // 85
    {"cstack", 128, 1ull << 56, nullptr},  // 86
    {"allreg", 204, 0, kParts87},  // 87
};

constexpr uint16_t kClass89[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 101, 0};
// wtemp1 and wtemp2 are preferred to wtemp0, which holds btemp+0 and btemp+1. The overlapping
// wtemp6 is not offered.
constexpr uint16_t kClass90[] = {59, 60, 58, 61, 62, 63, 102, 0};
// The four triples offered are disjoint; ttemp4, which overlaps the first two, is left out.
constexpr uint16_t kClass91[] = {65, 66, 67, 68, 103, 0};
// The overlapping ltemp3 is offered after the three disjoint ones. It still fits when, say,
// btemp+1 and btemp+6 are in use, which rules out both ltemp0 and ltemp1.
constexpr uint16_t kClass92[] = {70, 71, 72, 73, 104, 0};
constexpr uint16_t kClass93[] = {74, 75, 76, 77, 108, 0};
constexpr uint16_t kClass94[] = {108, 0};
constexpr uint16_t kClass95[] = {78, 0};
constexpr uint16_t kClass96[] = {78, 79, 0};
// The same two pairs as the class before, with fsr1 tried first.
constexpr uint16_t kClass97[] = {79, 78, 0};
constexpr uint16_t kClass98[] = {81, 82, 0};
// The byte registers of class 89 without its closing entry 101.
constexpr uint16_t kClass99[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 0};
// Entry i is class 89 + i, so the order must follow the class numbers without a gap.
constexpr const uint16_t *kClasses[] = {kClass89, kClass90, kClass91, kClass92, kClass93, kClass94, kClass95, kClass96, kClass97, kClass98, kClass99};

constexpr size_t kRegCount = sizeof kRegRows / sizeof kRegRows[0];
// The number of part words is counted from the rows at compile time, so a longer parts list needs
// no size changed by hand.
constexpr auto kRegData = register_data<kRegCount, register_partWords(kRegRows, kRegCount)>(kRegRows);
// These bounds are written by hand: 87 is the last register row, and 89 and 99 are the first and
// last class lists. They must be changed along with the tables.
constexpr RegisterTables kTables = {87, 89, 99, 100, 87, kRegData.regs, kClasses, kRegData.parts};

}  // namespace

// The reference is to constant static data, valid for the whole program and shared by all callers.
const RegisterTables &target_reg_tables() { return kTables; }

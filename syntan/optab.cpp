// The operator table (see optab.h).  Codes 78..81 and 106/108 share rows
// with their partners; the table is written out row by row so that a code's
// row is found by subtraction.
#include "syntan/optab.h"

namespace syn {
namespace {

const OpRow kRows[OP_LAST - OP_FIRST + 1] = {
    {"", 6, 0x00, 0x0200, 7},      // 63 end of expression
    {"(", 30, 0x02, 0x0200, 3},    // 64 call
    {"", 31, 0x00, 0, 0},          // 65 "("
    {"", 2, 0x00, 0, 0},           // 66 ")"
    {"", 30, 0x02, 0, 0},          // 67 subscript
    {"", 30, 0x00, 0, 0},          // 68 "[" as read
    {"", 2, 0x00, 0, 0},           // 69 "]"
    {".", 30, 0x02, 0x0a00, 2},    // 70 "."
    {"", 30, 0x02, 0, 0},          // 71 "->"
    {"*U", 28, 0x1c, 0x3200, 3},   // 72 unary *
    {"&U", 28, 0x1c, 0x2200, 4},   // 73 unary &
    {"-U", 28, 0x1c, 0x4030, 1},   // 74 unary -
    {"+U", 28, 0x1c, 0x4030, 1},   // 75 unary +
    {"!", 28, 0x98, 0x0002, 6},    // 76 !
    {"~", 28, 0x18, 0x4020, 1},    // 77 ~
    {"", 28, 0x08, 0, 0},          // 78 prefix ++
    {"", 28, 0x08, 0, 0},          // 79 postfix ++
    {"", 28, 0x08, 0, 0},          // 80 prefix --
    {"", 28, 0x08, 0, 0},          // 81 postfix --
    {"#", 28, 0x18, 0x0300, 8},    // 82 sizeof
    {"()", 28, 0x0a, 0, 0},        // 83 cast
    {"*", 26, 0x16, 0x0070, 1},    // 84 *
    {"&", 17, 0x96, 0x0060, 1},    // 85 &
    {"-", 24, 0x16, 0x007c, 1},    // 86 -
    {"+", 24, 0x16, 0x0074, 1},    // 87 +
    {"/", 26, 0x52, 0x0070, 1},    // 88 /
    {"%", 26, 0x52, 0x0060, 1},    // 89 %
    {">>", 22, 0x32, 0x4020, 1},   // 90 >>
    {"<<", 22, 0x32, 0x4020, 1},   // 91 <<
    {"<", 20, 0x52, 0x10f8, 6},    // 92
    {">", 20, 0x52, 0x10f8, 6},    // 93
    {"<=", 20, 0x52, 0x10f8, 6},   // 94
    {">=", 20, 0x52, 0x10f8, 6},   // 95
    {"==", 18, 0x92, 0x90f8, 6},   // 96
    {"!=", 18, 0x92, 0x90f8, 6},   // 97
    {"^", 16, 0x92, 0x0060, 1},    // 98
    {"|", 15, 0x92, 0x0060, 1},    // 99
    {"&&", 14, 0x92, 0x0003, 6},   // 100
    {"||", 13, 0x92, 0x0003, 6},   // 101
    {"?", 12, 0x1a, 0x0002, 2},    // 102
    {":", 6, 0x1a, 0x92f8, 9},     // 103
    {"=", 10, 0x8a, 0x2600, 1},    // 104
    {"=+", 10, 0x0a, 0x2434, 1},   // 105 +=
    {"++", 0, 0x0a, 0x2434, 1},    // 106 postfix increment (built)
    {"=-", 10, 0x0a, 0x2434, 1},   // 107 -=
    {"--", 0, 0x0a, 0x2434, 1},    // 108 postfix decrement (built)
    {"=*", 10, 0x0a, 0x2430, 1},   // 109
    {"=/", 10, 0x4a, 0x2030, 1},   // 110
    {"=%", 10, 0x4a, 0x2020, 1},   // 111
    {"=>>", 10, 0x0a, 0x2020, 1},  // 112
    {"=<<", 10, 0x0a, 0x2020, 1},  // 113
    {"=&", 10, 0x8a, 0x2420, 1},   // 114
    {"=^", 10, 0x8a, 0x2420, 1},   // 115
    {"=|", 10, 0x8a, 0x2420, 1},   // 116
    {",", 7, 0x02, 0x0200, 7},     // 117 "," / argument separator
    {";", 7, 0x02, 0x0200, 2},     // 118 comma operator
    {"", 0, 0x01, 0, 0},           // 119 identifier
    {"", 0, 0x11, 0, 0},           // 120 integer constant
    {"", 0, 0x11, 0, 0},           // 121 reserved
    {"", 0, 0x11, 0, 0},           // 122 string
    {"", 0, 0x11, 0, 0},           // 123 type
    {"..", 0, 0x00, 0, 0},         // 124 empty argument list
    {")", 0, 0x00, 0x0200, 7},     // 125 return
    {"$U", 0, 0x00, 0x0200, 7},    // 126 jump
    {"$", 0, 0x02, 0x0002, 7},     // 127 conditional jump
    {"->", 0, 0x12, 0x0880, 2},    // 128 conversion
    {"@", 0, 0x02, 0x0480, 7},     // 129 absolute address
    {"", 0, 0x01, 0, 0},           // 130 member
    {"", 0, 0x11, 0, 0},           // 131 floating constant
    {"(.", 0, 0x00, 0x0200, 3},    // 132 start of variable arguments
    {"(1", 30, 0x00, 0x0200, 3},   // 133
    {"(2", 30, 0x00, 0x0200, 3},   // 134
    {"(3", 30, 0x00, 0x0200, 3},   // 135
    {"(4", 30, 0x00, 0x0200, 3},   // 136
    {"$UE", 0, 0x00, 0x0200, 7},   // 137 jump to the return point
    {":=", 10, 0x8a, 0x0f00, 1},   // 138 initialising array copy
    {"#T", 28, 0x18, 0x0300, 8},   // 139 __builtin_ittype
    {"", 0, 0x11, 0, 0},           // 140 __builtin_unique_id
    {"", 0, 0x11, 0, 0},           // 141 __builtin_enum_label
    {"", 0, 0x00, 0, 0},           // 142 attribute token
};

const OpRow kNone = {"", 0, 0, 0, 0};

}  // namespace

const OpRow &optab(int code) {
  if (code < OP_FIRST || code > OP_LAST) return kNone;
  return kRows[code - OP_FIRST];
}

}  // namespace syn

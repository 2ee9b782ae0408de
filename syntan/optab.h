// The operator table `optab`: one row per token and tree-operator code
// 63..142, shared by the lexer (operator codes it returns), the expression
// parser (precedence, flags), the tree builder (rules, result classes) and
// the intermediate-code writer (operator words).  The token codes below 63
// (end of file, punctuation, keywords) are named here too, so that the one
// numbering lives in one header.
#pragma once

#include <cstdint>

namespace syn {

// Token codes below the operator table.
enum : int {
  T_EOF = 1,
  T_SEMI = 2,
  T_RBRACE = 3,
  T_LBRACE = 4,
  T_SCLASS = 5,  // value: the storage-class keyword code
  T_DOTS = 13,
  T_QUAL = 16,   // value: the qualifier bits
  // Keyword codes: 19 plus the position in the byte-ordered keyword list.
  K_PRAGMA = 19, K_ASM, K_AUTO, K_BREAK, K_CASE, K_CHAR, K_CONTINUE, K_DEFAULT, K_DO, K_DOUBLE,
  K_ELSE, K_ENUM, K_EXTERN, K_FLOAT, K_FOR, K_GOTO, K_IF, K_INT, K_LONG, K_REGISTER, K_RETURN,
  K_SHORT, K_SIGNED, K_SIZEOF, K_STATIC, K_STRUCT, K_SWITCH, K_TYPEDEF, K_UNION, K_UNSIGNED,
  K_VOID, K_WHILE,
  W_BIT = 51,  // value of the type words "bit" and "__bit"
  T_SBIT = 52,
  T_SFR = 53,
  T_SFR16 = 54,
  T_CONFIG = 55,
  T_ASMBLOCK = 56,  // "_asm"
  T_ENDASM = 57,    // "_endasm"
  T_EXTENSION = 58,
  T_SECTION = 59,
  W_BOOL = 60,    // value of "_Bool"
  W_INT24 = 61,   // value of "__int24"
  W_UINT24 = 62,  // value of "__uint24"
};

// Operator and operand codes (the rows of optab).
enum : int {
  OP_END = 63,
  OP_CALL = 64,
  OP_LPAREN = 65,
  OP_RPAREN = 66,
  OP_SUBSCRIPT = 67,
  OP_LBRACKET = 68,
  OP_RBRACKET = 69,
  OP_DOT = 70,
  OP_ARROW = 71,
  OP_DEREF = 72,
  OP_ADDR = 73,
  OP_NEG = 74,
  OP_UPLUS = 75,
  OP_NOT = 76,
  OP_COMPL = 77,
  OP_PREINC = 78,
  OP_POSTINC = 79,
  OP_PREDEC = 80,
  OP_POSTDEC = 81,
  OP_SIZEOF = 82,
  OP_CAST = 83,
  OP_MUL = 84,
  OP_AND = 85,
  OP_SUB = 86,
  OP_ADD = 87,
  OP_DIV = 88,
  OP_MOD = 89,
  OP_SHR = 90,
  OP_SHL = 91,
  OP_LT = 92,
  OP_GT = 93,
  OP_LE = 94,
  OP_GE = 95,
  OP_EQ = 96,
  OP_NE = 97,
  OP_XOR = 98,
  OP_OR = 99,
  OP_ANDAND = 100,
  OP_OROR = 101,
  OP_QUEST = 102,
  OP_COLON = 103,
  OP_ASSIGN = 104,
  OP_ADDEQ = 105,
  OP_POSTINCB = 106,
  OP_SUBEQ = 107,
  OP_POSTDECB = 108,
  OP_MULEQ = 109,
  OP_DIVEQ = 110,
  OP_MODEQ = 111,
  OP_SHREQ = 112,
  OP_SHLEQ = 113,
  OP_ANDEQ = 114,
  OP_XOREQ = 115,
  OP_OREQ = 116,
  OP_COMMA = 117,
  OP_SEQ = 118,
  OP_IDENT = 119,
  OP_ICONST = 120,
  OP_RESERVED = 121,
  OP_STRING = 122,
  OP_TYPE = 123,
  OP_NOARGS = 124,
  OP_RETURN = 125,
  OP_JUMP = 126,
  OP_CJUMP = 127,
  OP_CONV = 128,
  OP_AT = 129,
  OP_MEMBER = 130,
  OP_FCONST = 131,
  OP_VARARGS = 132,
  OP_ARGC1 = 133,
  OP_ARGC4 = 136,
  OP_RETJUMP = 137,
  OP_ARRAYCOPY = 138,
  OP_ITTYPE = 139,
  OP_UNIQUEID = 140,
  OP_ENUMLABEL = 141,
  OP_ATTR = 142,
  OP_FIRST = 63,
  OP_LAST = 142,
};

// op_attrs bits.
enum : uint8_t {
  OPA_LEAF = 0x01,
  OPA_BINARY = 0x02,
  OPA_HASUNARY = 0x04,  // the unary form's code is 12 lower
  OPA_RIGHT = 0x08,
  OPA_CONST = 0x10,     // allowed in constant expressions
  OPA_SHIFT = 0x20,
  OPA_SIGNMIX = 0x40,
  OPA_BITOK = 0x80,
};

struct OpRow {
  char op_code[4];  // text in the intermediate code ("" when it never gets there)
  uint8_t op_prec;
  uint8_t op_attrs;
  uint16_t op_rules;
  uint8_t op_result;
};

// The row of a code 63..142 (a harmless empty row for any other code).
const OpRow &optab(int code);

}  // namespace syn

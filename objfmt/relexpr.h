// Relocation expressions: the postfix byte code of COMPLEX relocations,
// COND_EXPR records and LR_RELOC entries.
//
// Operands are pushed, operators pop theirs and push the result; a binary
// operator's code is the right operand, the left operand, then the operator
// byte, so "a - b" is code(b) code(a) 0x05.  The value is the single entry
// left on a stack of unsigned 32-bit values.  An expression ends with 0x00,
// or with the range-check operator 0x12 (no 0x00 after it).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "objfmt/objfile.h"

enum ExprCode : uint8_t {
  EX_END = 0x00,
  EX_LOW = 0x01,
  EX_HIGH = 0x02,
  EX_CONST = 0x03,  // inline 32-bit constant
  EX_ADD = 0x04,
  EX_SUB = 0x05,
  EX_MUL = 0x06,
  EX_DIV = 0x07,
  EX_SHL = 0x08,
  EX_SHR = 0x09,
  EX_AND = 0x0A,
  EX_OR = 0x0B,
  EX_XOR = 0x0C,
  EX_NOT = 0x0D,
  EX_NEG = 0x0E,
  EX_BIT = 0x0F,
  EX_PSECT = 0x10,    // inline name
  EX_MOD = 0x11,
  EX_RANGE = 0x12,    // ends the expression
  EX_KEY = 0x13,      // inline text, pushes nothing
  EX_DEFINED = 0x14,  // inline name
  EX_ARM8R = 0x15,
  EX_ASHR = 0x16,
  EX_ABS = 0x17,
  EX_SYM = 0x20,      // inline name
  EX_RELPSECT = 0x50, // inline name
  EX_RELSYM = 0x60,   // inline name
  EX_SEGPSECT = 0x90, // inline name
  EX_SEGSYM = 0xA0,   // inline name
};

// How many stack values an operator byte takes (0 for operands), or -1 for
// a byte that is no operator or operand of the format.
int expr_arity(uint8_t code);
// True for the codes followed by an inline NUL-terminated name or text.
bool expr_hasName(uint8_t code);

// One element of a decoded expression.
struct ExprItem {
  uint8_t code = 0;
  uint32_t value = 0;     // EX_CONST
  std::string_view name;  // codes with an inline name (EX_KEY: the key text)
};

enum class ExprScan {
  Ok,         // ended by 0x00 or 0x12
  Truncated,  // the body ended first (or an inline name had no NUL)
  Unknown,    // a byte that is not part of the format (only when not allowed)
  TooLong,    // more items than the caller's limit
};

// Decodes one expression at the cursor into items (the closing 0x00 is not
// an item; a closing 0x12 is).  With allowUnknown, unknown bytes become items
// of their own instead of stopping the scan.
ExprScan expr_decode(ObjCursor &c, std::vector<ExprItem> &items, bool allowUnknown = false,
                     size_t maxItems = 65536);
// The same scan without keeping the items: the cursor ends where
// expr_decode leaves it, with the same result.
ExprScan expr_skip(ObjCursor &c, bool allowUnknown = false, size_t maxItems = 65536);
// obj_readReloc, with a complex entry's expression also decoded into
// `items` (for a reader that evaluates it: one scan instead of two).  The
// items of any other entry are left as they were.
ObjRelocRead expr_readRelocChecked(ObjCursor &c, ObjRelocEntry &e, bool allowUnknown,
                                   std::vector<ExprItem> &items);
inline ObjRelocRead expr_readReloc(ObjCursor &c, ObjRelocEntry &e, bool allowUnknown,
                                   std::vector<ExprItem> &items) {
  return obj_plainReloc(c, e) ? ObjRelocRead::Entry : expr_readRelocChecked(c, e, allowUnknown, items);
}

// Builds expression code into a byte vector; put it into a record with
// ObjBody::bytes.  Constants are laid out by the given byte order.
class ExprBuilder {
 public:
  explicit ExprBuilder(const ByteOrder &order = ByteOrder{}) : order_(order) {}
  // Room for n bytes of code, so that a short expression grows its buffer once.
  void reserve(size_t n) { code_.reserve(n); }
  // Starts a new expression in the room of the last one, so a writer that
  // builds many keeps one builder.
  void clear() { code_.clear(); }
  ExprBuilder &constant(uint32_t v);
  ExprBuilder &name(uint8_t code, std::string_view name);  // EX_PSECT, EX_SYM, ...
  ExprBuilder &psect(std::string_view n) { return name(EX_PSECT, n); }
  ExprBuilder &symbol(std::string_view n) { return name(EX_SYM, n); }
  ExprBuilder &key(std::string_view text) { return name(EX_KEY, text); }
  ExprBuilder &op(uint8_t code);
  // Closes the expression with 0x00 (not after a range check).
  const std::vector<uint8_t> &end();
  const std::vector<uint8_t> &code() const { return code_; }

 private:
  ByteOrder order_;
  std::vector<uint8_t> code_;
};

// What an expression needs from its user (the linker): values of names and
// the address of the relocated field.
struct ExprEnv {
  std::function<uint32_t(std::string_view)> psect;    // 0x10
  std::function<uint32_t(std::string_view)> symbol;   // 0x20
  std::function<bool(std::string_view)> defined;      // 0x14
  std::function<uint32_t(std::string_view)> segPsect; // 0x90
  std::function<uint32_t(std::string_view)> segSym;   // 0xA0
  uint32_t fieldAddress = 0;                          // for 0x50 and 0x60
  unsigned rangeBits = 0;  // width to sign-extend range-check values from; 0 = 32
};

enum class ExprEval {
  Ok,
  Underflow,    // an operator without its operands, or no single result (513)
  Unknown,      // an undefined operator byte (512)
  DivideByZero, // 0x07 or 0x11 with a zero divisor
  BadRange,     // a range check without exactly two values (511)
  RangeFailed,  // a range check whose value exceeds its limit (478)
};

struct ExprResult {
  uint32_t value = 0;
  bool isRangeCheck = false;
  std::string_view key;    // the key text of a range check
  uint32_t rangeValue = 0, rangeLimit = 0;
  uint8_t badCode = 0;     // for Unknown
};

ExprEval expr_evaluate(const std::vector<ExprItem> &items, const ExprEnv &env, ExprResult &r);

// The rotated 8-bit immediate form of a value (operator arm8r).
uint32_t expr_arm8r(uint32_t v);

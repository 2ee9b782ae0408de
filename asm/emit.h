// Value emission: one operand value into the current TEXT record, least
// significant byte first, with a RELOC entry when the linker must finish
// it; the empty TEXT record that tells the linker a psect's full size.
//
// The object writer owns the buffers and the file: it hands each finished
// record to `sink` (type and body), which writes it through objfmt.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "asm/context.h"
#include "objfmt/relexpr.h"

constexpr size_t kRecordBuffer = 512;  // a record's header and body

// One encoded field of a listing line: the opcode bits, the operand and
// the field width in bits.
struct ListFixup {
  uint64_t base = 0;
  ExprValue value;
  uint32_t bits = 0;
  uint32_t delta = 1;  // bytes per addressing unit of the psect
};

struct ObjWriter {
  Symbol *psect = nullptr;      // the psect of the TEXT record being filled
  uint32_t textOffset = 0;      // byte offset of its first data byte
  std::vector<uint8_t> data;    // its data bytes
  std::vector<uint8_t> relocs;  // the RELOC entries for it
  std::vector<uint8_t> entry;   // scratch: the RELOC entry being made
  ExprBuilder expr;             // scratch: the entry's expression code
  // The length of the name of the psect last written to, so that each
  // value does not measure it again.
  const char *lengthOf = nullptr;
  size_t nameLength = 0;
  // Receives each finished record; false after a write error.
  std::function<bool(uint8_t type, std::span<const uint8_t> body)> sink;
  // In listing mode every value goes here instead of a record (the
  // location still advances).
  std::vector<ListFixup> *fixups = nullptr;
};

// The relocation-expression code of an operand (end byte included); false
// for a value that has none.  The constant part of the outermost node is
// left out (it goes into the field) unless `withOffset`.
bool emit_exprCode(const ExprValue &e, std::vector<uint8_t> &code, bool withOffset = false);

// Puts base plus the expression's constant part, cut to `bits` bits, into
// the psect's TEXT record, and a relocation when the expression is not a
// constant.  `bits` 0 is one addressing unit.
void emit_value(AsmContext &ctx, ObjWriter &w, Symbol *psect, uint64_t base, const ExprValue &e, uint32_t bits);
// Writes out the TEXT record being filled and its RELOC record.
void emit_flush(AsmContext &ctx, ObjWriter &w);
// The psect's padded size as an empty TEXT record, when less was emitted.
void emit_psect_size(AsmContext &ctx, ObjWriter &w, Symbol *psect);

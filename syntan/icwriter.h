// The writer of the intermediate code: the header, line markers, scope
// lines and the records of declarations, tags, labels, function frames,
// pragmas, assembler lines and string constants.  The record texts come
// from the format table (icformat.h); the writer never fails, output errors
// are found when the files are closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace syn {

struct Syn;
struct ParserSymbol;
struct ParserType;
struct ExprNode;

struct LineTracker {
  const char *file = nullptr;
  uint32_t line = 0;
};

struct StringRec {
  int32_t label;
  uint64_t quals;
  std::string bytes;
};

struct IcWriter {
  FILE *out = nullptr;    // the front: header and file-scope declarations
  // The code stream, appended to the front at the end.  A run keeps it in
  // memory: ic_open_code gives a stream whose text collects in blocks
  // (never moved, so a long stream is not copied as it grows), the last
  // one, of codeRoom bytes, filled to codeFill.  The first block is small
  // (a one-function unit writes a few hundred bytes), the others are
  // kCodeBlock bytes.
  static constexpr size_t kFirstCodeBlock = 4 * 1024;
  static constexpr size_t kCodeBlock = 64 * 1024;
  FILE *code = nullptr;
  std::vector<std::unique_ptr<char[]>> codeBlocks;
  size_t codeFill = 0, codeRoom = 0;
  std::vector<StringRec> strings;  // the string constants as they were made
  FILE *stringFile = nullptr;      // a debug package's copy of them (ic_save_strings)
  LineTracker codeTracker, frontTracker;
  uint32_t lastCodeLine = 0;
  std::vector<uint8_t> stringUsed;  // by label
  std::vector<const char *> sections;  // numbered from 1
};

void ic_header(Syn &s, FILE *f);
void ic_line(Syn &s, const char *file, uint32_t line, FILE *f);
void ic_sympos(Syn &s, FILE *f, const ParserSymbol *sym);
void ic_scope(Syn &s, int tok);
void ic_funcstart(Syn &s, const ParserSymbol *fn);
void ic_label(Syn &s, int32_t label);
void ic_funcend(Syn &s, int32_t label);
void ic_bodystart(Syn &s);
void ic_pragma(Syn &s, FILE *f, const std::string &text);
void ic_var(Syn &s, ParserSymbol *sym, FILE *f);
void ic_struct(Syn &s, ParserSymbol *tag, FILE *f);
void ic_enum(Syn &s, ParserSymbol *tag, FILE *f);
void ic_typedecls(Syn &s, const ParserType &t, FILE *f);
void ic_exprdecls(Syn &s, const ExprNode *e, FILE *f);
void ic_expr(Syn &s, const ExprNode *e, FILE *f);
void ic_asm(Syn &s, const std::string &text, const char *operands);
// One operand of an extended asm statement.
struct AsmOperand {
  bool output;
  std::string name, constraint, expression;
};
void ic_xasm(Syn &s, const std::string &text, const std::vector<AsmOperand> &operands,
             const std::vector<std::string> &clobbers);
void ic_asm_label(Syn &s, const char *prefix, long long number);
// An expression statement ("1" for an absent expression; conversions at
// the top of the tree are not written).
void ic_expr_stmt(Syn &s, const ExprNode *e, FILE *f);
struct SwitchCase {
  const ExprNode *value;
  int32_t label;
};
void ic_switch(Syn &s, const ExprNode *e, const std::vector<SwitchCase> &cases, int32_t defaultLabel);
// The opening and closing lines of an initialiser record, its aggregate
// level lines, and one element.
void ic_init_open(Syn &s, ParserSymbol *sym, FILE *f);
void ic_init_level(Syn &s, bool open, FILE *f);
void ic_init_elem(Syn &s, const ExprNode *e, FILE *f);
void ic_init_close(Syn &s, FILE *f);
// "[p f _name mask ]" for every symbol in the chains with a usage mask (-fp).
void symWritePrintfMasks(Syn &s);
void ic_put_string(Syn &s, int32_t label, const std::string &bytes, uint64_t quals);
void mark_string_used(Syn &s, int32_t label);
// Opens the code stream on the code blocks; null when no stream can be made.
FILE *ic_open_code(Syn &s);
// Appends the code stream and the string records to the output.
void ic_assemble(Syn &s);
// Writes the string records of `recs` in the order and with the tail
// sharing of the output (exposed for the tests).
void ic_write_strings(Syn &s, std::vector<StringRec> recs, FILE *f);
// The string constants in the string file's form: for each one its label,
// its length with the closing zero and its qualifiers (eight bytes each,
// least significant first), then its bytes and the zero.  Only a debug
// package asks for the file.  False when a write failed.
bool ic_save_strings(const Syn &s, FILE *f);

}  // namespace syn

// The lexer of syntan: turns the preprocessed source into tokens.  It reads
// the source line by line from one buffer, follows the line markers the
// preprocessor leaves ("# <line> "<file>""), passes #asm blocks and #pragma
// lines on, recognises keywords, dialect words, qualifier names,
// identifiers, numbers, character constants and strings, and queues the C
// source lines that -S turns into source-line records.
//
// Token values live in the lexer state and are overwritten by the next
// token; the string accumulator and the identifier buffer are reused, so
// reading a token allocates nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace syn {

struct Syn;
struct ParserSymbol;

struct QueuedLine {
  std::string text;
  const char *base;
  uint32_t line;
};

struct Lexer {
  // The source and the current line within it.
  std::string src;
  size_t lineStart = 0, lineEnd = 0;  // [lineStart, lineEnd) holds the line and its newline
  size_t pos = 0;                     // read position
  size_t nextLine = 0;                // where the next line starts
  bool atEof = false;
  bool started = false;
  uint32_t line = 0;
  const char *file = "";      // interned
  const char *inputName = "";  // interned
  uint32_t column = 0;        // token position in the line, for messages
  int pushedChar = -1;
  // One-token push-back.
  int pushedTok = 0;
  bool pushedMember = false;
  bool symCreated = false;  // the last identifier's symbol was made by its lookup
  // Per-line flags.
  bool lineQueued = false;
  uint32_t onceLine1499 = 0, onceLine1516 = 0, onceLine228 = 0;
  bool inAsm = false;
  bool jis = false;
  // Token values.
  char ident[256];
  size_t identLen = 0;
  ParserSymbol *sym = nullptr;
  uint64_t ival = 0;
  uint32_t itype = 0;
  std::string ftext;
  uint32_t ftype = 0;
  std::string str;
  int sclass = 0;
  int typeword = 0;
  uint64_t qual = 0;
  std::string section;  // the pending section of a __section specifier
  std::string attrText; // the text of an attribute list, for the attribute parser
  int lastTok = 0;
  // -S queue.
  std::vector<QueuedLine> queue;
};

// Makes `text` the source; `name` is the input file's name.
void lex_setSource(Syn &s, std::string text, const char *name);
int lex_next(Syn &s);
void lex_pushBack(Syn &s, int tok);
void lex_expect(Syn &s, int tok, const char *text);
void lex_recover(Syn &s);
void lex_skipStatement(Syn &s);
int lex_nextNonBlank(Syn &s);
std::string lex_tokenText(Syn &s, int tok);
void srcline_queue(Syn &s);
void srcline_flush(Syn &s, FILE *f);
// The inline assembler block of the older 18-series dialect, after its
// "_asm": every line up to the word "_endasm" becomes an assembler line.
void lex_asmBlock(Syn &s);
// Reads the escape after a backslash from the current line.
int lex_escape(Syn &s, int c);

}  // namespace syn

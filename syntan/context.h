// The one context object of a syntan run: options, the basic sizes, the
// qualifier table, the symbol table, the lexer, the expression pool and the
// intermediate-code writer.  `main` owns it and every module takes it by
// reference, so a run leaves nothing behind in module globals.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "syntan/attr.h"
#include "syntan/basicsize.h"
#include "syntan/config.h"
#include "syntan/expr.h"
#include "syntan/icwriter.h"
#include "syntan/lexer.h"
#include "syntan/pragma.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"

namespace syn {

struct Options {
  bool bitType = false;        // -B
  std::string xrefName;        // -C
  bool xref = false;
  int msgMode = 0;             // -E
  bool featurePragmas = false; // -fp
  bool persistentFar = false;  // -F
  std::vector<std::string> pragmas;  // -G
  bool initCopy = false;       // -I=
  bool shortLong = false;      // -J
  bool echo = false;           // -L
  bool mainExit = false;       // -M
  uint32_t identLength = 31;   // -N
  bool longLong = false;       // -O, --longlong=
  std::string protoFile;       // -P / -p
  bool protoVoid = false;      // -p
  bool constautoR = false;     // -R
  bool builtins = false;       // -RI
  bool srcLines = false;       // -S
  bool strict = false;         // -strict
  std::vector<std::string> attrs;  // -T
  bool unsignedChar = false;   // -U
  bool noShare = false;        // -V
  int warnLevel = 0;           // -W
  bool warnFail = false;
  int bitfieldMode = 0;        // -Y count
  bool lean = true;            // --leansyntan / --richsyntan
  bool constauto = false;      // --constauto
  bool shroud = false;         // --shroud
  std::string udf;             // --udf=
  std::string fipath;          // --fipath=
  std::string cmode;           // --cmode=
  uint32_t cmodeBits = 0;      // its bit in the compatibility-mode table
  std::string cfgdata;         // --cfgdata=
  std::string cfgmap;          // --cfgmap=
  bool cfgDisabled = false;
  bool lib = false;            // --lib
  bool wholeProgram = true;    // --mintzl turns it off
  bool boolType = false;       // --bool=
  bool legacyConfig = true;    // --legacy_config=
  bool noProtoIsVoid = true;   // --no-prototype-is-void=
  bool lexTypes = false;       // --lextypes=on
  std::vector<std::pair<int, std::string>> irqs;  // --irq=
  int64_t ivtbase = -1;        // --ivtbase=
  std::vector<std::string> positional;
};

// The function being defined and the state of its body.
struct FuncState {
  ParserSymbol *func = nullptr;
  int32_t endLabel = 0;
  bool mayEndNoValue = false;  // the function may end without a value
  bool unreachable = false;    // the current point cannot be reached
  bool stop = false;           // the body ends early
  uint32_t startLine = 0;
};

struct Syn {
  Options opt;
  BasicSizes sizes;
  QualTable quals;
  SymTab syms;
  Lexer lex;
  AttrState attrs;
  ConfigState cfg;
  PragmaState prag;
  ExprPool exprs;
  FuncState fn;
  uint64_t stringQuals = 0;      // qualifiers of string constants (#pragma strings)
  size_t lastStringLength = 0;   // of the last string constant read
  bool underAddr = false;        // the operand of a unary & is being read
  std::vector<std::string> fiNames;  // function-information files written this run
  IcWriter ic;
  bool regargs = true;           // #pragma regarg / noregarg
  bool atWarned = false;         // "@" in the IAR mode was reported
  bool mintzlMode = false;
  const char *instDir = nullptr;  // for --lib relocation
  std::string stringFileName;  // the string file a debug package holds
  std::vector<ParserSymbol *> pending;  // file-scope declarations for --richsyntan
  int32_t nextString = 0;
  std::deque<ProtoList> protos;  // every prototype list of the run
  std::deque<ParserType> lexTypes;  // the lexical types of --lextypes=on
  // Nesting of the recursive parse routines: declarators, parameter lists
  // and struct bodies; constant expressions.  Bounded so that no input can
  // exhaust the stack.
  uint32_t declNesting = 0, exprNesting = 0, stmtNesting = 0;
  uint32_t exprSyntaxErrors = 0;  // expression syntax errors reported so far
  uint32_t paramLists = 0;  // parameter lists being read (each opens a level)
  static constexpr uint32_t kMaxNesting = 100;
  // Receives the text of every #pragma line and _Pragma string.
  void (*pragmaHandler)(Syn &, const std::string &) = nullptr;
};

void syn_init(Syn &s);
// Frees what the run allocated outside its containers (symbol blocks and
// their member tables), for a harness or test that runs many times.
void syn_release(Syn &s);
// A new empty prototype list, owned by the run.
ProtoList *proto_new(Syn &s);

}  // namespace syn

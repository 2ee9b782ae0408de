// The run of the assembler: one context object that `main` owns and hands
// by reference to every stage (options, device, keyword tables, symbol
// table and psects with their node lists, input stack, lexer, parser and
// macro state).  The output half (optimiser, encoder, object writer and
// listings) reads the same object after the parse.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "asm/keywords.h"
#include "asm/pool.h"
#include "asm/records.h"
#include "asm/symindex.h"
#include "common/zeroed.h"

struct ChipInfo;
struct MemorySpace;
struct LinkerClass;

// Options of the command line (fixed after option parsing, except the
// listing settings that the source's directives change).
struct AsmOptions {
  bool asmOutput = false;       // -A: optimised assembly text
  bool autoInline = false;      // -auto_inline
  std::vector<std::string> keepInline;  // -B
  bool crossRef = false;        // -C alone
  std::string chipInfoFile;     // -C<file> / -C <file>
  bool hexNumbers = false;      // -H
  bool infiniStack = false;     // -InfiniStack
  bool qdx = false;             // -qdx
  bool listAll = false;         // -I
  bool listing = false;         // -L
  std::string listName;         // -L<file>
  bool noMerge = false, noBankop = false, noGotobits = false, noBra = false, noInline = false,
       noPa = false, noSplit = false, noTrans = false;
  bool optimise = false;        // -O
  std::string outName;          // -O<file>, or "-o <file>" as the driver writes it
  bool ignorePositions = false; // -Q
  uint64_t minRom = 0;          // -R<hex>
  int64_t pageLength = 0;       // -F
  int64_t pageWidth = 0;        // -T
  std::string version;          // -ver=
  bool asmPositions = false;    // -V
  bool omitLocals = false;      // -X
  std::string device;           // -mcpu= / --chip=
  std::string udfFile;          // --udf=
  bool optDebug = false, optSpeed = false, optSpace = false;  // --opt=
  std::string progRanges;       // --prog=
  MemorySpace *progSpace = nullptr;  // space 3 with the class "program" of those ranges
  LinkerClass *progClass = nullptr;
  bool libPaths = false;        // --lib
  bool maxivyk = false;         // --maxivyk
  std::string cfgData;          // --cfgdata=
  bool cfgDisabled = false;
  std::vector<std::string> sources;
};

// One element of the input stack.
enum : uint32_t { IE_FILE = 0, IE_MACRO = 1, IE_ARG = 2 };
struct InputEntry {
  uint32_t kind = IE_FILE;
  FILE *file = nullptr;
  std::string text;             // the whole text (a file's with each line ended by one "\n")
  size_t pos = 0;               // the end of the line being read: the next line's start
  int64_t savedLine = 0;        // physical line, saved when something is pushed above
  int64_t savedCLine = 0;
  bool savedList = true;
  const char *name = nullptr;   // file name
  size_t linePos = 0;           // next unread character of that line, an index of the text
  bool plainText = false;       // a file's text holds no NUL and no 0x7F byte
  bool newlineAdded = false;    // a file's last line had no line end; the text has one
  // The ';' of the next special comment (volatile, volsfr, #) at or after
  // the line it was searched from, or the text's end; known once searched.
  size_t specialAt = 0;
  bool specialKnown = false;
};

// A macro or repetition record.
enum : uint32_t { MK_MACRO = 0x1000, MK_REPT = 4, MK_IRP = 5, MK_IRPC = 6 };
struct MacroRecord {
  uint32_t kind = MK_MACRO;
  Symbol *symbol = nullptr;     // the macro's name (MACRO)
  uint32_t params = 0;
  uint32_t locals = 0;
  int64_t repetition = 0;       // REPT: repetitions left; IRP/IRPC: current index
  std::string_view body;        // encoded body text, kept in the context's macroText
  bool hasBody = false;
  std::vector<std::string> items;  // IRP
  std::string chars;               // IRPC
};

struct MacroFrame {
  MacroRecord *record = nullptr;
  std::vector<std::string> args;
  std::vector<std::string> labels;
};

struct NumberLabel {
  uint32_t number = 0;
  int64_t position = 0;
  OpNode *node = nullptr;       // the temporary-label node
};

struct DabsRecord {
  uint32_t space = 0;
  uint64_t address = 0;
  uint64_t size = 0;
  const char *name = nullptr;   // empty without a symbol
};

// What the CONFIG directives of the source chose.
struct ConfigOptions {
  int defaultConfigs = 0;  // 0 auto, 1 always, 2 off
  int defaultIdlocs = 2;
  bool ignoreCmsgs = true;
  bool padPunits = false;
  bool applyMask = true;
  bool syntaxReported = false;
  bool configNamed = false;  // a configuration register was named
  bool idlocNamed = false;
};

// Lexer modes.
enum : int {
  LM_NORMAL = 0, LM_OPT = 3, LM_LIST = 4, LM_DEVICE = 5, LM_WORDS = 6, LM_FORMS = 7,
  LM_CONFIG = 10, LM_ASMOPT = 11,
};

constexpr uint32_t kSymbolBuckets = 60493;
constexpr uint32_t kMaxMacroDepth = 29;   // nested expansions open at once
constexpr uint32_t kMaxIncludeDepth = 64; // nested include files

struct AsmContext {
  AsmContext();
  ~AsmContext();
  AsmContext(const AsmContext &) = delete;
  AsmContext &operator=(const AsmContext &) = delete;

  AsmOptions opt;
  KeywordTables keywords;
  ChipInfo *chip = nullptr;
  bool ownsChip = false;      // the device record was read for this run
  bool noDeviceReported = false;
  int64_t noDeviceLine = -1;

  // ---- symbols and psects
  // Every symbol entered in the table, in the order of entry; a symbol
  // taken out and entered again is listed again, and only the listing at
  // its own tableSeq counts.  The table's own order (by bucket, the newest
  // entry first within one) is made from this list at the first walk after
  // a change, so entering a symbol costs one append.
  std::vector<Symbol *> entered;
  std::vector<Symbol *> tableOrder;
  bool tableOrderKnown = false;
  // The symbols by name, one index per name space: the index answers a
  // lookup at once.
  SymbolIndex symIndex[3] = {SymbolIndex(256), SymbolIndex(16), SymbolIndex(16)};
  uint32_t symbolCount = 0;
  uint32_t nextSerial = 0;
  uint16_t nextPsectNumber = 0;
  uint32_t nextLabelNumber = 0;
  size_t longestName = 0;
  std::vector<Symbol *> psects;        // every psect, in creation order
  Symbol *defaultPsect = nullptr;
  Symbol *currentPsect = nullptr;
  FILE *crossRef = nullptr;

  // ---- nodes
  uint32_t nextNodeSerial = 0;
  std::vector<OpNode *> freeNodes;
  std::vector<const char *> pendingComments;
  uint32_t deletedLabels = 0;          // for the optimiser's report
  FILE *summaryFile = nullptr;
  std::vector<CLineRecord *> clines;
  uint64_t inputSequence = 0;

  // ---- input
  std::vector<InputEntry> inputs;
  bool inputStarted = false;
  size_t nextSource = 0;
  int ungot = -2;             // a character given back (-2: none)
  bool eolTaken = false;      // the current line's end has been read
  const char *fileName = "";  // current file name
  int64_t physLine = 0;
  int64_t cLine = 0;
  const char *cFile = nullptr;
  bool cLineMode = false;
  bool listFlag = true;
  bool lineVolatile = false, lineVolsfr = false, lineCPos = false;
  int radix = 10;
  int radixStack = 0;
  std::vector<std::string> includeDirs;
  uint32_t includeDepth = 0;
  bool atEnd = false;
  // inputStarted and not atEnd: the one test the reader's fast paths make
  // of the two.
  bool inputLive = false;

  // ---- lexer
  int pushedToken = 0;
  bool havePushed = false;
  int lexMode = LM_NORMAL;
  NameSpace nameSpace = NS_ORDINARY;
  // The current token's value.
  int64_t tokInt = 0;
  double tokFloat = 0;
  const char *tokText = nullptr;
  Symbol *tokSymbol = nullptr;
  const KeywordEntry *tokKeyword = nullptr;
  struct SavedValue {
    int64_t i = 0;
    double f = 0;
    const char *t = nullptr;
    Symbol *s = nullptr;
    const KeywordEntry *k = nullptr;
  } pushedValue;
  std::string lexText;               // the word, comment or string being read
  uint32_t insnMask = 0xFFFFFFFFu;   // the last keyword's device mask
  const char *deviceName = nullptr;  // the last CHIPNAME

  // ---- parser
  uint32_t lineFlags = 0;
  uint32_t callDepth = 0;
  OpNode *lastNode = nullptr;
  std::vector<uint32_t> asmoptStack;
  ExprValue *startAddress = nullptr;
  bool sawEnd = false;
  const char *fnconfPsect = nullptr, *fnconfLocal = nullptr, *fnconfArg = nullptr;
  int64_t fnconfNumber = 0;
  std::vector<std::vector<Symbol *>> fnalign;
  const char *title = nullptr, *subtitle = nullptr;
  bool listOn = true, listCond = true, listExpand = true, truncateLines = false;
  int64_t listPageLength = 0, listPageWidth = 0;
  int defaultRadix = 10;
  std::vector<DabsRecord> dabs;

  // ---- macros
  std::vector<MacroFrame> frames;
  MacroRecord *currentMacro = nullptr;
  uint32_t localLabelCounter = 0;
  std::vector<Symbol *> macroParams;  // parameter and LOCAL symbols while a body is read
  // The body being read and the header's names with their numbers, kept
  // from one definition to the next so that their room is made once.
  std::string macroBody;
  std::vector<std::pair<std::string, unsigned>> macroNames;
  uint64_t expansionLimit = 0;        // repetitions allowed in one run (0: no limit)
  uint64_t expansions = 0;

  // ---- temporary labels
  std::vector<NumberLabel> tlabels;
  std::unordered_map<uint32_t, std::vector<uint32_t>> tlabByNumber;  // number -> indexes into tlabels
  size_t tlabWalk = 0;
  bool tlabFirstPass = true;
  bool tlabReferenced = false;  // a temporary label was named: the parse's end checks the references

  // ---- configuration words
  ConfigOptions cfg;

  // ---- layout (see size_psect)
  // A psect's sizing record holds while this is the epoch it was made in:
  // the layout moves it at its start (the optimiser edited psects after
  // sizing them) and whenever a sizing finds a node that had moved into
  // its psect (a psect sized before may have read the node's old psect).
  uint64_t sizingEpoch = 1;
  // Operands whose psect was found by resolving them in full (such an
  // answer may depend on the addresses of other psects).
  uint64_t sizingResolutions = 0;
  // Set by a message reported while a psect is sized (a walk that is
  // repeated reports it again).
  bool sizingReported = false;

  // ---- what the driver hands the output half
  std::string outName, listName, rlfName;   // the output, listing and relocatable listing
  std::vector<Symbol *> codePsects;         // code psects in creation order
  std::vector<std::pair<uint32_t, std::vector<Symbol *>>> mintzlGroups;  // code psects with "mintzl", by group
  bool paAllowed = false;                   // procedural abstraction may run
  // Labels that something other than a jump or call of their own psect
  // names (an expression, data, a node of another psect): the optimiser
  // never deletes them.  Filled once, on the first question.
  std::unordered_set<const Symbol *> namedLabels;
  bool namedLabelsKnown = false;
  // Psects holding a label that a short call of this assembly reaches: such
  // a call leaves the page register to the callee, so a function there must
  // return with its own page still selected.  Filled once, on the first
  // question.
  std::unordered_set<const Symbol *> shortCalled;
  bool shortCalledKnown = false;

  // ---- storage of the run: records live until the context goes
  RecordPool<ExprValue> exprPool;
  RecordPool<OpNode> nodePool;
  RecordPool<Symbol> symbolPool;
  RecordPool<PsectPart> psectPool;
  RecordPool<MacroRecord> macroPool;
  TextPool macroText;
  RecordPool<CLineRecord> clinePool;

  ExprValue *newExpr();
  ExprValue *newExpr(const ExprValue &v);
};

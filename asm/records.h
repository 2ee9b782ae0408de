// The records of the assembler's reading half: token codes, operand values
// (`ExprValue`), symbols and psects (`Symbol`), instruction nodes (`OpNode`)
// and their per-psect lists (`NodeList`).  The optimiser, encoder and object
// writer work on the same records, so node kinds are the token codes of the
// statements' keywords and the field meanings below are fixed.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct Symbol;
struct OpNode;
struct MacroRecord;

// ---- token codes ---------------------------------------------------------------
// Directive and punctuation tokens shared by every device line.  The
// instruction tokens are the device line's own (its keyword table).
enum Token : int {
  TK_EOF = -1,
  TK_COND = 260,
  TK_DB = 261,
  TK_DF = 262,
  TK_COMMA = 263,
  TK_MOVF = 264,
  TK_DS = 281,
  TK_ELSE = 282,
  TK_ENDIF = 283,
  TK_ENDM = 284,
  TK_END = 285,
  TK_ELSIF = 286,
  TK_EQU = 287,
  TK_EXITM = 288,
  TK_EXTRN = 289,
  TK_FILE = 290,
  TK_FNADDR = 291,
  TK_FNARG = 292,
  TK_FNCALL = 293,
  TK_FNCONF = 294,
  TK_FNINDIR = 295,
  TK_FNROOT = 296,
  TK_FNSIZE = 297,
  TK_F = 298,
  TK_FNBREAK = 299,
  TK_FNALIGN = 300,
  TK_EXPAND = 301,
  TK_IF = 302,
  TK_INCLUDE = 303,
  TK_IRP = 304,
  TK_IRPC = 307,
  TK_LINE = 308,
  TK_LIST = 309,
  TK_MESSG = 310,
  TK_LOCAL = 313,
  TK_MACRO = 319,
  TK_NUL = 321,
  TK_ORG = 327,
  TK_PAGELENGTH = 328,
  TK_PAGEWIDTH = 329,
  TK_PSECT = 330,
  TK_PSECTFLAG = 331,
  TK_ALIGN = 332,
  TK_CONFIG = 333,
  TK_PUBLIC = 334,
  TK_REPT = 335,
  TK_SET = 337,
  TK_SIGNAT = 338,
  TK_SUBTITLE = 339,
  TK_TITLE = 340,
  TK_W = 341,
  TK_DABS = 348,
  TK_DLABS = 349,
  TK_CALLSTACK = 350,
  TK_EOL = 351,
  TK_PROCESSOR = 352,
  TK_GLOBAL = 361,
  TK_COLON = 362,
  TK_RADIX = 363,
  TK_RADIXWORD = 364,
  TK_CHIPNAME = 365,
  TK_LIST_C = 366,
  TK_LIST_T = 367,
  TK_LIST_R = 368,
  TK_LIST_N = 369,
  TK_LIST_X = 370,
  TK_LIST_P = 371,
  TK_LIST_ON = 372,
  TK_LIST_OFF = 373,
  TK_ASMOPT = 375,
  TK_HASH = 387,
  TK_DOLLAR = 388,
  TK_OPT = 389,
  TK_INCR = 390,
  TK_DECR = 391,
  TK_FSR = 392,
  TK_ASMOPT_ONOFF = 394,
  TK_ASMOPT_PUSHPOP = 395,
  TK_ASMOPT_ON = 396,
  TK_ASMOPT_OFF = 397,
  TK_ASMOPT_PUSH = 398,
  TK_ASMOPT_POP = 399,
  TK_STRING = 400,
  TK_COMMENT = 401,
  TK_ANDOP = 402,
  TK_OROP = 403,
  TK_NOTOP = 404,
  TK_EQUALS = 405,
  TK_RELOP = 406,
  TK_MINUS = 407,
  TK_PLUS = 408,
  TK_SHIFTOP = 409,
  TK_STAR = 410,
  TK_DIVOP = 411,
  TK_DEFINED = 413,
  TK_UNOP = 414,
  TK_FWDREF = 415,
  TK_BACKREF = 416,
  TK_NUMBER = 417,
  TK_LBRACKET = 418,
  TK_RBRACKET = 419,
  TK_LPAREN = 420,
  TK_RPAREN = 421,
  TK_NAME = 422,
  TK_FLOATNUM = 423,
  // Psect flags with an argument or of their own meaning.
  TK_PF_RELOC = 424,
  TK_PF_SIZE = 425,
  TK_PF_CLASS = 426,
  TK_PF_SPACE = 427,
  TK_PF_DELTA = 428,
  TK_PF_WITH = 429,
  TK_PF_PAD = 430,
  TK_PF_MERGE = 431,
  TK_PF_SPLIT = 432,
  TK_PF_INLINE = 433,
  TK_PF_KEEP = 434,
  TK_PF_PA = 435,
  TK_PF_OPTIM = 436,
  TK_PF_JUMP = 437,
  TK_PF_PEEP = 438,
  TK_PF_REMOVE = 439,
  TK_PF_GROUP = 440,
  TK_PF_NOEXEC = 441,
  TK_PF_MINTZL = 442,
  TK_PF_CODECOV = 443,
};

// Operator numbers carried by operator tokens.
enum : int {
  OP_AND = 1, OP_DIV = 2, OP_EQ = 3, OP_GE = 5, OP_GT = 6, OP_LE = 7, OP_LT = 8,
  OP_MINUS = 9, OP_MOD = 10, OP_MUL = 11, OP_NE = 12, OP_PLUS = 13, OP_SEG = 14,
  OP_SHL = 15, OP_SHR = 16, OP_ASR = 17, OP_XOR = 18, OP_NOT = 19, OP_LOW = 20,
  OP_HIGH = 21, OP_HIGHWORD = 22, OP_ROR = 23, OP_ROL = 24, OP_OR = 25,
  OP_FLOAT24 = 26, OP_NORMALIZE32 = 27,
};

// ---- operand values -----------------------------------------------------------
// Kinds of an ExprValue: the operator kinds are those of the object file's
// relocation expressions.
enum : uint8_t {
  EK_CONST = 0,
  EK_LOW = 1, EK_HIGH = 2, EK_PLUS = 4, EK_MINUS = 5, EK_TIMES = 6, EK_DIVIDE = 7,
  EK_SHL = 8, EK_SHR = 9, EK_AND = 10, EK_OR = 11, EK_XOR = 12, EK_COMPL = 13,
  EK_NEG = 14, EK_MOD = 17, EK_NORM32 = 21, EK_ASR = 22, EK_ABS = 23,
  EK_CONSTLEAF = 3, EK_PSECTREL = 16, EK_DEFINED = 20, EK_SYMREF = 32,
  EK_FLOAT = 33, EK_STRING = 34, EK_FWDLABEL = 35, EK_BACKLABEL = 36, EK_HERE = 37,
  EK_SEGOF = 0x80,  // added to a reference kind
};

struct ExprValue {
  int64_t v_offs = 0;       // constant, or offset added to the rest
  uint8_t kind = EK_CONST;
  uint8_t flags = 0;        // ORed together when values are added
  uint8_t extra = 0;        // kept unchanged by simplification
  Symbol *symbol = nullptr; // the symbol or psect referred to
  ExprValue *left = nullptr;
  ExprValue *right = nullptr;
  double fvalue = 0;
  const char *text = nullptr;  // kinds 33, 34 and 20 (interned)
  uint32_t tlabNumber = 0;     // kinds 35 and 36: the temporary label's number
  uint32_t tlabWalk = 0;       // and the count of its definitions before the reference

  bool isConst() const { return kind == EK_CONST || kind == EK_CONSTLEAF; }
};

bool expr_isUnaryKind(uint8_t kind);
bool expr_isBinaryKind(uint8_t kind);

// ---- symbols ------------------------------------------------------------------
enum : uint64_t {
  SF_GLOBAL = 0x10, SF_PURE = 0x20, SF_OVRLD = 0x40, SF_ABS = 0x80, SF_PSECT = 0x100,
  SF_UNDEF = 0x200, SF_BIT = 0x400, SF_LOCAL = 0x800, SF_MACRO = 0x1000, SF_NOTE = 0x1000,
  SF_PARAM = 0x2000, SF_CLASS = 0x8000, SF_EXTERN = 0x10000, SF_REFERENCED = 0x20000,
  SF_EQU = 0x40000, SF_ADDRTAKEN = 0x80000, SF_ROOT = 0x100000, SF_SIGNAT = 0x200000,
  SF_SET = 0x400000, SF_SIZED = 0x2000000, SF_RTS = 0x10000000, SF_DABS = 0x40000000,
  SF_SPACEMASK = 0x8100,
};

// Name spaces of a lookup (the space bits of the flags).
enum NameSpace : uint64_t { NS_ORDINARY = 0, NS_PSECT = SF_PSECT, NS_CLASS = SF_CLASS };

struct NodeList {
  Symbol *psect = nullptr;
  OpNode *head = nullptr;  // sentinels, kind 0
  OpNode *tail = nullptr;
  bool empty() const;
};

// The psect part of a Symbol.
struct PsectPart {
  uint64_t size = 0;       // laid-out size
  uint64_t lowerBound = 0; // lowest byte offset of a psect that has an org (0 without one)
  uint64_t p_curr = 0;     // current offset while emitting
  uint64_t p_top = 0;      // end of what has been emitted
  uint64_t declSize = 0;   // "size="
  bool declSizeSet = false;
  uint64_t reloc = 0;      // "reloc="
  bool relocSet = false;
  Symbol *cls = nullptr;   // "class="
  Symbol *with = nullptr;  // "with="
  NodeList p_node;
  uint32_t depth = 0;      // depth in its "with" chain
  uint16_t number = 0;     // in order of creation
  int64_t resumeLine = 0;  // C-source line when another psect became current
  uint8_t p_space = 0;
  bool spaceSet = false;
  uint8_t p_delta = 0;
  bool deltaSet = false;
  uint8_t pad = 0;
  bool padSet = false;
  uint8_t merge = 0;       // 0 unset, 1 on, 2 off
  uint32_t split = 0;      // 0 unset, 1 allowed, 2 forbidden
  uint32_t group = 0;
  bool groupSet = false;
  uint8_t inlineMark = 0, keep = 0, noexec = 0;
  uint32_t optim = 0;      // 1 given, 2 merge, 4 split, 8 inline, 16 pa, 32 jump, 64 peep, 128 remove, 0x100 mintzl, 0x200 codecov
  // The psects this one's jumps and calls reach, with the page selections
  // they cost, from the last sizing (psect merging reads it).
  std::vector<std::pair<Symbol *, uint32_t>> affinity;
  uint64_t chained = 0;    // own size plus the chained size of its "with" psect
  // The sizing epoch in which the last sizing settled: its layout came
  // from a walk that another walk would only repeat (0: it did not).
  uint64_t settledEpoch = 0;
  bool merged = false;     // merged into another psect; empty and out of the list
};

// Optimisation bits of PsectPart::optim.
enum : uint32_t {
  PO_GIVEN = 1, PO_MERGE = 2, PO_SPLIT = 4, PO_INLINE = 8, PO_PA = 16, PO_JUMP = 32,
  PO_PEEP = 64, PO_REMOVE = 128, PO_MINTZL = 0x100, PO_CODECOV = 0x200,
};

struct SymbolOrder {
  bool operator()(const Symbol *a, const Symbol *b) const;
};

// A function's call-graph facts (FNCALL, FNARG, FNBREAK, FNINDIR).
struct CallArcs {
  std::set<Symbol *, SymbolOrder> callees, argArcs, brokenArcs;
  std::set<int64_t> indirSignatures;
};

struct Symbol {
  // Every member has its first value here, so a new record is made without
  // clearing its storage first (as value-initialising a record without a
  // constructor of its own would).
  Symbol() {}

  const char *s_name = nullptr;   // interned
  ExprValue value;                // a new ordinary symbol refers to itself
  PsectPart *s_psect = nullptr;   // when a psect
  const char *defFile = nullptr;
  int64_t defLine = 0;
  uint32_t tableSeq = 0;          // its place in the context's list of entries
  uint32_t paramNumber = 0;       // macro parameter or LOCAL name while a body is read
  Symbol *labelPsect = nullptr;   // psect of a label
  // Made by the first call-graph fact about the symbol: few symbols have
  // any, so the others carry one pointer instead of four empty sets.
  std::unique_ptr<CallArcs> arcs;
  OpNode *labelNode = nullptr;
  uint64_t flags = 0;
  uint32_t labelNumber = 0;     // made-up labels; 32 bits, so "L%u" never repeats
  uint16_t signature = 0;
  uint16_t refCount = 0;
  uint16_t fnsizeArgs = 0, fnsizeAutos = 0;  // FNSIZE: the second operand, then the first
  uint32_t serial = 0;
  MacroRecord *macro = nullptr;   // a macro name's definition
  Symbol *hidden = nullptr;       // the symbol a macro parameter hides
  bool inTable = false;

  CallArcs &callArcs() {
    if (!arcs) arcs = std::make_unique<CallArcs>();
    return *arcs;
  }
};

// ---- instruction nodes ---------------------------------------------------------
// Operand forms of a node.
enum : uint32_t { FORM_LITERAL = 1, FORM_REGISTER = 2, FORM_TARGET = 3, FORM_FSRINC = 5 };

// Node flags.
enum : uint32_t {
  NF_NOLIST = 1, NF_VOLATILE = 2, NF_COMPJUMP = 4, NF_NOTASSEMBLED = 16, NF_CPOS = 32,
  NF_NOOPT = 0x1000,
  // Marks of the sizing pass that the encoder follows.
  NF_OWNPAGE = 0x0040,    // a pagesel before it was dropped: it selects its page itself
  NF_CJMP = 0x0080,       // a jump that follows a skip
  NF_NOEMIT = 0x0100,     // left out of the object (conditional assembly)
  NF_SELAFTER = 0x0400,   // a select sequence for the current location after it
  NF_SELBEFORE = 0x0800,  // a select sequence for the target before it
  NF_KEEPPAGE = 0x2000,   // the page register already selects the target
};

struct DataItem {
  ExprValue value;
};

struct CLineRecord {
  const char *file = nullptr;
  uint32_t line = 0;
  OpNode *node = nullptr;
  uint64_t sequence = 0;
};

struct OpNode {
  // Every member has its first value here: see Symbol().
  OpNode() {}

  int32_t op_type = 0;            // node kind: the token code of its keyword
  int32_t dest = 0;               // TK_W, TK_F or 0
  const char *srcFile = nullptr;
  int64_t srcLine = 0;
  const char *cFile = nullptr;
  int64_t cLine = 0;
  int64_t orgValue = 0;           // ORG or ALIGN value
  // The 32-bit members stand in pairs, so that no padding follows them: a
  // large source has hundreds of thousands of nodes.
  uint32_t form = 0;
  uint32_t op2Kind = 0;
  ExprValue op1;
  ExprValue op2;
  Symbol *label = nullptr;        // label, EQU and SET nodes
  const char *text = nullptr;     // TITLE, SUBTITLE, INCLUDE, MESSG, ERROR
  uint32_t tempLabel = 0;
  uint32_t callDepth = 0;
  std::vector<ExprValue *> data;  // DB/DW/DDW elements in source order
  std::vector<const char *> *op_comment = nullptr;  // never empty when present
  const char *trailingComment = nullptr;
  OpNode *next = nullptr;
  OpNode *prev = nullptr;
  Symbol *op_psect = nullptr;
  uint64_t address = 0;           // set when the psect is laid out
  uint32_t op_flags = 0;
  uint32_t serial = 0;            // 0 marks a free node
  CLineRecord *cline = nullptr;
  MacroRecord *macro = nullptr;   // bit instructions: the macro being expanded
  std::vector<OpNode *> *refs = nullptr;  // nodes that jump to or call this label
  OpNode *skipJump = nullptr;     // a skip whose jump needs a select first: that jump
  uint16_t subop = 0;
};

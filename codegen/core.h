// The operations of the code-generator core, by module.  Every operation
// takes the run's context (codegen/context.h); the target's operations are
// in codegen/target.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/context.h"

// ---- options.cpp: the option scan --------------------------------------------
void gencode_parseOptions(CodeGen &cg, int argc, char **argv);
void setAddrqual(CodeGen &cg, const char *word);
void parseTestOpts(Settings &s, const char *list);
void readNameAddrFile(const char *path, NameAddrTable &table, const char *kind);
// "O%s%u%s%s%s": the optimisation summary of the assembly head.
std::string optimisationSummary(const Settings &s);
[[noreturn]] void cg_versionExit();

// ---- asmout.cpp: the assembly output writer -----------------------------------------
// Line-buffered: a line goes out when its newline arrives.
void asm_putc(CodeGen &cg, char c);
void asm_printf(CodeGen &cg, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Written at once (whole lines only), ahead of a line still being built.
void asm_puts(CodeGen &cg, const char *text);
// Formatted text written at once, ahead of the line being built.
void asm_putsf(CodeGen &cg, const char *format, ...) __attribute__((format(printf, 2, 3)));

// ---- gencode.cpp: program entry and phase order ----------------------------------------
// The whole run after the arguments were read; returns the exit status.
int gencode_run(CodeGen &cg, int argc, char **argv);
// The assembly head (subtitle, pagewidth, processor, include, macros, equates).
void write_head(CodeGen &cg);
// Undoes the run's outputs after a fatal message.
void gencode_abandon(CodeGen &cg);

// ---- types.cpp: types and type strings ----------------------------------------------
void types_init(CodeGen &cg);
TypeRecord *typeNew(CodeGen &cg, uint32_t item);
TypeRecord *typeDerive(CodeGen &cg, TypeRecord *base, uint32_t item);
TypeRecord *typeQualify(CodeGen &cg, TypeRecord *type, uint64_t bits);
TypeRecord *typeUnqual(TypeRecord *type);
uint64_t typeQuals(const TypeRecord *type);
uint32_t typeSizeof(const TypeRecord *type);
uint8_t typeArith(const TypeRecord *type);
bool typeIsFunction(const TypeRecord *type);
TypeRecord *typeBasic(CodeGen &cg, uint32_t size, uint8_t arith);
TypeRecord *typeParse(CodeGen &cg, const char *text);
uint64_t qualBits(char letter);
bool typeCompare(CodeGen &cg, const TypeRecord *a, const TypeRecord *b, bool strict);
bool typeLayoutStruct(CodeGen &cg, TypeRecord *type);
// The type written back as a type string ("*uc", "(i", "S3").
std::string typeString(const TypeRecord *type);

// ---- symbols.cpp: the symbol table and scopes ------------------------------------------
void symbols_init(CodeGen &cg);
SymbolRecord *symNew(CodeGen &cg, const char *name);
SymbolRecord *symFake(CodeGen &cg);
SymbolRecord *symFind(CodeGen &cg, const char *name);
SymbolRecord *symLookup(CodeGen &cg, const char *name);
SymbolRecord *symEnter(CodeGen &cg, const char *name);  // a name the table does not hold
SymbolRecord *symInstall(CodeGen &cg, SymbolRecord *sym);
const char *symSrcName(const SymbolRecord *sym);
const char *symCallName(const SymbolRecord *sym);
void blockEnter(CodeGen &cg);
void blockExit(CodeGen &cg);

// ---- spaces.cpp: storage spaces and psects ---------------------------------------------
VarSpace *varspaceFind(CodeGen &cg, const char *name);
VarSpace *varspaceNew(CodeGen &cg, const char *name, uint32_t width, VarSpace *parent, int32_t spaceno,
                      uint32_t flags);
PsectDesc *psectNew(CodeGen &cg, const char *name, uint32_t unit, uint32_t kind, const char *flags);
uint32_t varspaceUsed(const VarSpace *space);
void varspaceGroupByQual(CodeGen &cg);
void symInitSpaces(CodeGen &cg);
VarSpace *symPlace(CodeGen &cg, SymbolRecord *sym);

// ---- lex.cpp: intermediate-code streams and the tokenizer --------------------------------
struct IcodeStream {
  const char *name = nullptr;  // file or module name, for messages
  std::string text;            // the whole input (descrambled)
  size_t pos = 0;
  bool isFile = true;          // has a header line
  bool library = false;
  // The last word returned is cut in place: the byte after it is replaced
  // by a NUL (kept in `cut`) until the next read of the stream.
  size_t cutAt = std::string::npos;
  char cut = 0;
  std::string pushedBack;
  std::string word;        // a pushed-back word once it is read again
  bool hasPushedBack = false;
  bool atEnd = false;
  // Reused by the expression reader from one statement to the next.
  std::vector<TreeNode *> exprWords;
  std::vector<std::pair<TreeNode *, uint32_t>> exprFrames;
};
// Reads a file into a stream; false when it cannot be opened.
bool icode_openFile(IcodeStream &st, const char *path);
// The whole of a file in one buffer; false when it cannot be opened.
bool readWholeFile(const char *path, std::vector<uint8_t> &out);
void icode_openText(IcodeStream &st, const char *name, std::string text, bool isFile);
// The next word, or null at the end of the input.
const char *getToken(CodeGen &cg, IcodeStream &st);
void pushBackToken(IcodeStream &st, const char *word);
std::string streamGetLine(IcodeStream &st);
const char *escapeName(const char *word);
void setSrcFile(CodeGen &cg, const char *name);
void icodeError(CodeGen &cg);

// ---- trees.cpp: the operator list and expression trees -----------------------------------
enum OpClassBits : uint32_t {
  ARITY = 0xC, NULLARY = 0, UNARY = 4, BINARY = 8, RESW = 0xC,
  DOPTYPE = 0x30, DT_LEFT = 0, DT_LONG = 0x10, DT_BOOL = 0x20, DT_VOID = 0x30,
  CTLOP = 0x4000, SIDEFX = 0x8000,
};
enum OpNumber : uint32_t {
  OP_CBRANCH = 5, OP_JUMP = 6, OP_JUMPEND = 7, OP_ANDAND = 10, OP_ADDR = 11, OP_CALL = 12, OP_FORCE = 18,
  OP_STAR = 20, OP_INCR = 22, OP_COMMA = 24, OP_DECR = 26, OP_CONV = 27, OP_MEMBER = 29, OP_EMPTY = 30,
  OP_COLON = 32, OP_CALLASSIGN = 33, OP_LABEL = 34, OP_ENDLABEL = 35, OP_STRING = 36, OP_ASSIGN = 42,
  OP_EQUAL = 50, OP_ASSIGNOR = 53, OP_QUEST = 57, OP_INITOP = 58, OP_ASM = 59, OP_SWITCH = 60, OP_OROR = 76,
  OP_LASTWORD = 78, OP_TYPE = 80, OP_ID = 81, OP_CONST = 82, OP_FCONST = 83, OP_REG = 84, OP_BITFIELD = 86,
  OP_COUNT = 96,
};
// The spelling is held in the entry (the longest, "CALLRESULT", fits), so
// the table has no pointers for the loader to relocate at every start.
struct OperatorEntry {
  char spelling[12];
  uint32_t props;
};
extern const OperatorEntry kOperators[OP_COUNT];
// Index of a word among the sorted entries 0 to 78, or -1.
int icodeKeyword(const char *word);
TreeNode *new_node(CodeGen &cg, uint32_t op);
TreeNode *new_type_node(CodeGen &cg, TypeRecord *type);
void free_node(CodeGen &cg, TreeNode *node);
void free_tree(CodeGen &cg, TreeNode *tree);
TreeNode *copy_tree(CodeGen &cg, const TreeNode *tree);
// Builds one tree from the nodes of a prefix-order list (the list's nodes
// are copied); null for a malformed list.
TreeNode *buildtree(CodeGen &cg, const std::vector<TreeNode *> &list);
// Whether buildtree makes a tree of the list: its operators' arities and
// the height limit alone decide.
bool buildtree_isTree(const std::vector<TreeNode *> &list);
// Calls `visit` for every node of the tree, parents first.
template <class F> void tree_walk(TreeNode *t, F &&visit, uint32_t depth = 0) {
  // Bounded by the tree height, which buildtree limits.
  if (!t) return;
  visit(t);
  if ((kOperators[t->t_op].props & ARITY) != NULLARY) tree_walk(t->t_left, visit, depth + 1);
  if ((kOperators[t->t_op].props & ARITY) == BINARY) tree_walk(t->t_right, visit, depth + 1);
  for (TreeNode *a : t->t_args) tree_walk(a, visit, depth + 1);
}
// The tree in prefix words, for the model dump.
std::string tree_text(const TreeNode *tree);

// ---- reader.cpp: reading the inputs ---------------------------------------------------
void readInputs(CodeGen &cg);
void parseIcode(CodeGen &cg, IcodeStream &st);
// Reads the nodes of one prefix expression; false at a malformed word.
bool readExprWords(CodeGen &cg, IcodeStream &st, std::vector<TreeNode *> &out);
// Reads a whole library file and the modules the program needs.
void libScan(CodeGen &cg, const std::vector<std::string> &libraries);

// ---- decl.cpp: declaration and tag records -------------------------------------------
void readVarRecord(CodeGen &cg, IcodeStream &st);
void readStructRecord(CodeGen &cg, IcodeStream &st, bool isUnion);
void readEnumRecord(CodeGen &cg, IcodeStream &st);
void readNamesRecord(CodeGen &cg, IcodeStream &st);

// ---- funcs.cpp: function records and the call graph ------------------------------------
FuncRecord *new_func(CodeGen &cg, SymbolRecord *sym);
CallRecord *new_callrec(CodeGen &cg, SymbolRecord *sym);
bool call_addArc(CodeGen &cg, SymbolRecord *caller, SymbolRecord *callee, bool resultUsed);
void add_func_tree(CodeGen &cg, FuncRecord *func, std::vector<TreeNode *> &list);
// Visits every function reachable from the roots (main line, then each
// interrupt level) in caller-first order with its depth.
void callgraph_walkLevels(CodeGen &cg, void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *), void *ctx);
void callgraph_walk(CodeGen &cg, SymbolRecord *root, void (*visit)(CodeGen &, SymbolRecord *, uint32_t, void *),
                    void *ctx);

// ---- program.cpp: the whole-program driver -------------------------------------------
void gen_program(CodeGen &cg);
// Per-function generation: the trees rebuilt, selected, cut into blocks and measured.
void gen_function(CodeGen &cg, SymbolRecord *func);

// ---- dump.cpp: the model dump ---------------------------------------------------------
// The model as text lines: spaces, types, symbols, functions, call graph.
std::vector<std::string> model_dump(CodeGen &cg);
// Writes the model dump into the trace when tracing is on.
void model_trace(CodeGen &cg);

// ---- feature list of the first run --------------------------------------------------
// One formatted line and a newline on the output.
void pfLine(CodeGen &cg, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The whole feature list: usage lines, feature lines, the target's lines.
void pfDump(CodeGen &cg);

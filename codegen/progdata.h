// The state and operations of program data: compiler-made symbols, label
// numbers, function areas and parameter layout, struct equivalence, pragma
// records with psect renames and configuration settings, strings and
// initialised data with the four variable lists, and the pointer graph.
//
// The facts these areas keep about a symbol live in one side record per
// symbol (SymData, reached by symData), so the shared SymbolRecord keeps
// its shape.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codegen/model.h"

struct CodeGen;
struct IcodeStream;

// ---- pointer graph ------------------------------------------------------------
struct PointRecord;

// Node sets ordered by serial, newest first.
struct PointNewestFirst {
  bool operator()(const PointRecord *a, const PointRecord *b) const;
};
using PointSet = std::set<PointRecord *, PointNewestFirst>;

// Pointer flags (bit n for flag n; banks from bit 16 on).
enum : uint32_t {
  PF_ANYBANK = 1, PF_CODEM = 2, PF_EEPROM = 3, PF_WARNED = 4, PF_NULL = 5, PF_ABSCONST = 6, PF_SECCONST = 7,
  PF_STACKVAR = 8, PF_FUNC = 10, PF_COMMON = 12, PF_LINEAR = 13, PF_ROMTARGET = 14, PF_RAMTARGET = 15,
  PF_BANK0 = 16,
};
inline constexpr uint64_t pflag(uint32_t f) { return f < 64 ? uint64_t(1) << f : 0; }
inline constexpr uint64_t kAllBankFlags = ~((uint64_t(1) << PF_BANK0) - 1);

struct PointRecord {
  SymbolRecord *p_sym = nullptr;
  PointSet self, targets;
  PointRecord *addr = nullptr, *deref = nullptr;
  uint64_t p_flags = 0, p_flags2 = 0;
  bool hasTargets = false;
  uint32_t size = 0;
  uint32_t serial = 0;
};

struct PointArc {
  PointRecord *src = nullptr, *dst = nullptr;
  uint32_t sdeg = 0, ddeg = 1, serial = 0;
};

// ---- strings and initialisers -------------------------------------------------
struct StringRec {
  SymbolRecord *symbol = nullptr;
  StringRec *basis = nullptr;
  std::vector<uint8_t> bytes;
  uint32_t offset = 0;
  uint32_t number = 0;
  uint32_t serial = 0;
  uint64_t quals = 0;
};

// Which of the four lists holds an object.
enum : uint8_t { Q_NONE = 0, Q_CONSTLIST = 1, Q_INITLIST = 2, Q_UNINITLIST = 3, Q_NVLIST = 4 };

// What the program-data areas know of one symbol.
struct SymData {
  PointRecord *point = nullptr, *addrpoint = nullptr;
  SymbolRecord *area = nullptr, *autoarea = nullptr;
  std::vector<SymbolRecord *> gentemps;
  uint32_t fakecount = 0;
  uint8_t queue = Q_NONE;
  bool queued = false;         // on the allocation queue
  bool addrTaken = false;      // T_ADDR: a pointer may point to it
  bool defined = false;        // its label was written
  bool tied = false;           // the -B parameter tie was made
  std::vector<std::vector<TreeNode *>> init;  // initialiser records
  const char *initFile = nullptr;
  uint32_t initLine = 0;
  const char *textPsect = nullptr;            // the text rename in force at its definition
  // Member instances: per struct tag, the object's copies of its members.
  std::vector<std::pair<SymbolRecord *, std::vector<SymbolRecord *>>> parts;
  uint32_t memblevel = 0;
  StringRec *string = nullptr;                // STR_<n> symbols
  // A function pointer's own parameters: the arguments of the calls through it.
  std::vector<SymbolRecord *> ptrParams;
  SymbolRecord *ptrReturn = nullptr;  // what calls through a function pointer return
};

struct FloatConst {
  double value = 0;
  uint32_t size = 0;
  uint64_t quals = 0;
};

// ---- the area's state ---------------------------------------------------------
struct DataState {
  std::unordered_map<const SymbolRecord *, SymData> syms;

  // Compiler-made symbols and labels.
  std::map<std::pair<const SymbolRecord *, uint32_t>, SymbolRecord *> recycled;
  std::unordered_map<uint32_t, SymbolRecord *> strSyms;
  std::map<std::pair<const void *, int64_t>, int64_t> labels;

  // Strings.
  std::vector<StringRec *> strings, sharedStrings;
  std::vector<std::unique_ptr<StringRec>> stringRecs;
  uint32_t stringSerial = 0;

  // The four lists and their totals.
  std::vector<SymbolRecord *> constList, initList, uninitList, nvList;
  uint32_t stringBytes = 0, constBytes = 0, initBytes = 0, uninitBytes = 0, nvBytes = 0;
  std::vector<FloatConst> floats;
  std::unordered_set<std::string> endLabels;
  // Per space: the initialised and uninitialised objects to lay out.
  std::unordered_map<const VarSpace *, std::vector<SymbolRecord *>> spaceInit, spaceUninit;

  // Pragmas.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> renames;  // file -> old -> new
  std::unordered_set<std::string> renamedAnywhere;
  const char *textPsect = nullptr;
  uint32_t pendingSwitch = 0;
  uint32_t levelMask = 1;
  int64_t libnum = -1;
  uint32_t mintzlSubsets = 0, subsetCycle = 0;
  bool mainExit = false, dumpQuals = false, stackModeSeen = false;
  uint8_t returnOffset = 4;
  bool stackSizeUsr = false, stackSizeSys = false;
  uint32_t currentLibrary = 0, libraryCount = 0;
  // The function whose trees the pointer graph is reading (va_start there
  // is the address of its own parameter area).
  SymbolRecord *pointFunc = nullptr;
  // Pointers passed as variable arguments, by the kind of object they
  // point to: what va_arg reads as a pointer to that kind.
  std::map<std::string, SymbolRecord *> vaClasses;

  // Library scan.
  std::set<std::string> wanted, roots;

  // Pointer graph.
  std::deque<PointRecord> pointRecs;
  std::deque<PointArc> arcRecs;
  uint32_t pointSerial = 0, arcSerial = 0;
  PointSet pointers;
  struct ArcKey {
    uint32_t s, d, sdeg, ddeg;
    bool operator<(const ArcKey &o) const {
      return s != o.s ? s < o.s : d != o.d ? d < o.d : sdeg != o.sdeg ? sdeg < o.sdeg : ddeg < o.ddeg;
    }
  };
  std::map<ArcKey, PointArc *> arcs;
  std::vector<TypeRecord *> ptrStructs;
  std::unordered_map<uint32_t, std::vector<SymbolRecord *>> structTags;  // by structHash
  SymbolRecord *nullFunc = nullptr;  // the absolute function at address 0
};

// ---- symbols' side records ------------------------------------------------------
SymData &symData(CodeGen &cg, const SymbolRecord *sym);

// ---- compiler-made symbols and label numbers --------------------------------------
SymbolRecord *symNewBlank(CodeGen &cg);
SymbolRecord *symNewFake(CodeGen &cg);
SymbolRecord *symNewTemp(CodeGen &cg, SymbolRecord *func, TreeNode *node);
SymbolRecord *symFakeFor(CodeGen &cg, SymbolRecord *sym, TreeNode *node);
// Drops the temporaries of a function's last generation and restarts its
// recycled ones.
void symResetTemps(CodeGen &cg, SymbolRecord *func);
SymbolRecord *symAbsArray(CodeGen &cg, const char *name, uint64_t quals, uint32_t count, uint64_t address);
SymbolRecord *absFuncSym(CodeGen &cg, uint64_t address, TypeRecord *type);
SymbolRecord *symForAbsAddr(CodeGen &cg, uint64_t address, TypeRecord *type, TypeRecord *type2, bool flag);
SymbolRecord *strSym(CodeGen &cg, uint32_t n);
int64_t labelFor(CodeGen &cg, const void *scope, int64_t n);
int64_t newLabel(CodeGen &cg);

// ---- function areas, parameter layout and local names ------------------------------
void funcMakeAreaSyms(CodeGen &cg, SymbolRecord *func);
SymbolRecord *funcParamAreaSym(CodeGen &cg, SymbolRecord *func);
SymbolRecord *funcAutoAreaSym(CodeGen &cg, SymbolRecord *func);
SymbolRecord *funcParamSym(CodeGen &cg, SymbolRecord *func, size_t i);
uint32_t funcLayoutParams(CodeGen &cg, SymbolRecord *func);
void funcDeclParamSyms(CodeGen &cg, SymbolRecord *func);
void funcLocalName(CodeGen &cg, SymbolRecord *func, SymbolRecord *sym);
// A unique assembly name for a symbol whose name is taken (its C name, the
// base name of its source file and its serial number).
const char *symClashName(const SymbolRecord *sym);

// ---- struct equivalence -------------------------------------------------------------
uint32_t structHash(const SymbolRecord *tag);
bool structEquiv(CodeGen &cg, const SymbolRecord *a, const SymbolRecord *b);
// Enters a named struct tag in the equivalence table, or points it at an
// equivalent earlier tag (s_real).
void structMatchTag(CodeGen &cg, SymbolRecord *tag);

// ---- pragma records, renames and configuration ---------------------------------------
void readPragmaRecord(CodeGen &cg, IcodeStream &st);
const char *psectRename(CodeGen &cg, const char *name);
bool psectIsUnrenamed(CodeGen &cg, const char *name);
bool psectIsRenamedAnywhere(CodeGen &cg, const char *name);
uint32_t nextLibnum(CodeGen &cg);
void writeConfigSettings(CodeGen &cg);

// ---- strings, initialisers and the variable lists --------------------------------------
void readStringRecord(CodeGen &cg, IcodeStream &st);
void readInitRecord(CodeGen &cg, IcodeStream &st);
void shareStringTails(CodeGen &cg);
void allocQueueAdd(CodeGen &cg, SymbolRecord *sym);
void prepareAllocation(CodeGen &cg);
uint32_t initStart(CodeGen &cg, SymbolRecord *sym, bool emit);
uint32_t fconstLabel(CodeGen &cg, double value, uint32_t size, uint64_t quals);
void emitEndLabel(CodeGen &cg, const SymbolRecord *sym);
void emitInitialisers(CodeGen &cg);

// ---- library scan ------------------------------------------------------------------------
void addWantedName(CodeGen &cg, const char *name);
bool libSymWanted(CodeGen &cg, const char *name);

// ---- pointer graph -------------------------------------------------------------------------
PointRecord *pointNew(CodeGen &cg);
PointRecord *symPoint(CodeGen &cg, SymbolRecord *sym);
PointRecord *symAddrPoint(CodeGen &cg, SymbolRecord *sym);
// The object's own copy of member `index` of struct type `st` (made for
// every member at the first use), or null.
SymbolRecord *symMemberInstance(CodeGen &cg, SymbolRecord *object, const TypeRecord *st, size_t index);
PointRecord *pointDeref(CodeGen &cg, PointRecord *node, uint32_t level, bool refresh);
bool pointAddArc(CodeGen &cg, PointRecord *dst, uint32_t dstLevel, PointRecord *src, uint32_t srcLevel);
bool pointAddTarget(CodeGen &cg, PointRecord *node, PointRecord *target);
void pointAddTargets(CodeGen &cg, PointRecord *node, const PointSet &set);
SymbolRecord *pointSymbol(const PointRecord *node);
bool pointIsFuncPtr(const PointRecord *node);
bool symIsNullAddr(const SymbolRecord *sym);
void pointPruneFuncTargets(CodeGen &cg, PointRecord *node, bool restricted);
std::string pointName(const PointRecord *node);
// Records the pointer assignments of a statement tree (arcs before
// completion, targets after it).
void pointCollectTree(CodeGen &cg, TreeNode *tree, SymbolRecord *func);
bool pointGraphComplete(CodeGen &cg);
// Prunes, sizes and checks every pointer once the graph has settled and
// sets the completed flag.
void pointGraphFinish(CodeGen &cg);
std::vector<SymbolRecord *> pointResizePtrs(CodeGen &cg);
// Works the flags of every pointer out again from where its targets are
// placed now (sizes stay); returns the pointers whose flags changed.
std::vector<SymbolRecord *> pointRefreshFlags(CodeGen &cg);
// The pointer variables whose targets the placement spread over more than
// their size reaches (a one-byte pointer holds an offset in one bank pair).
std::vector<SymbolRecord *> pointSpreadPtrs(CodeGen &cg);
// The size the address of an object of more than 256 bytes in program
// memory takes once the pointers are sized (what a pointer reaching only
// that object needs), or 0 for any other object.
uint32_t pointAddrSize(CodeGen &cg, SymbolRecord *sym);
SymbolRecord *callTarget(CodeGen &cg, TreeNode *call);
// The call arcs of the calls through pointers of one function, once the
// graph is complete: one arc to every function the pointer may reach.
void pointAddIndirectCallArcs(CodeGen &cg, SymbolRecord *func);
// The pointer graph's lines of the model dump.
void pointDump(CodeGen &cg, std::vector<std::string> &lines);

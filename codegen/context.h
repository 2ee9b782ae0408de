// The run of the code generator: one CodeGen object that main owns and
// hands by reference to every phase.  It holds the settings of the option
// scan, the device, the assembly output, the whole model (types, symbols,
// spaces, functions, call graph) with the arenas that own its records, the
// intermediate-code reader's state and the target's own state (opaque here,
// defined by the device line's target).
//
// Nothing of a run lives in module globals, so a test or a fuzz harness
// makes a fresh CodeGen per run.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "codegen/emit.h"
#include "codegen/model.h"
#include "codegen/patterns.h"
#include "codegen/progdata.h"
#include "codegen/rewrite.h"
#include "codegen/select.h"
#include "codegen/template.h"
#include "codegen/trial.h"
#include "codegen/whole.h"
#include "common/outfile.h"

struct ChipInfo;
struct MemorySpace;
struct TargetState;

// Mode-word bits named by -M.
enum : uint32_t {
  M_GLOBOPT = 1u << 3,
  M_AUTOSTATIC = 1u << 4,
  M_IEEE_DBL = 1u << 5,
  M_IEEE_FLT = 1u << 6,
  M_FORCEBANK = 1u << 7,
  M_VYK12 = 1u << 8,
  M_VYK14 = 1u << 9,
  M_VYK14E = 1u << 10,
  M_VYKREGULAR = 1u << 11,
  M_VYKMID = 1u << 12,
  M_SPEEDOPT = 1u << 13,
  M_SPACEOPT = 1u << 14,
  M_VYK12E = 1u << 15,
  M_VYK12IE = 1u << 16,
  M_VYK12COM = 1u << 17,
};

// data_stack_model bits.
enum : uint32_t { STACK_COMPILED = 1, STACK_HYBRID = 2, STACK_REENTRANT = 4, STACK_AUTOHYBRID = 8 };

// Runtime flags of --runtime=.
enum : uint32_t { RT_KEEP = 1, RT_INIT = 2, RT_CLEAR = 4, RT_FLP = 8, RT_CONFIG = 16, RT_STACKCALL = 32 };

// Address-qualifier modes.
enum : uint32_t { AQ_IGNORE = 1, AQ_REQUEST = 2, AQ_REQUIRE = 4, AQ_REJECT = 8 };

struct NameAddr {
  const char *name;
  uint64_t address;
};

// A name-to-address table (--sfrs=, --intfuncs=): 67 buckets by the string
// hash of the name, each a chain in insertion order.  A name already in
// the table keeps its first address; walks go bucket by bucket, so the
// order is that of the table, not of the file.  The buckets are made by the
// first insertion: most runs give neither option.
struct NameAddrTable {
  static constexpr uint32_t kBuckets = 67;
  std::vector<std::vector<NameAddr>> buckets;
  size_t count = 0;
  // False (and no change) when the name is present.
  bool insert(const char *name, uint64_t address);
  const NameAddr *find(const char *name) const;
  void clear();
  template <typename F>
  void forEach(F &&visit) const {
    for (const std::vector<NameAddr> &chain : buckets)
      for (const NameAddr &e : chain) visit(e);
  }
};

struct NameSizes {
  const char *name;
  uint32_t autos, params;
};

struct CallPair {
  const char *caller, *callee;
};

// The settings of the option scan, read by every later phase.
struct Settings {
  uint32_t mode = 0;
  int8_t optLevel = 0;
  int64_t passMask = -1;
  uint8_t stackCheck = 0;
  int8_t warnLevel = 0;
  uint8_t msgFormat = 0;
  uint32_t errorLimit = 10;
  bool firstRun = false;
  bool regRemarks = false;
  bool multiInput = false;
  std::string outName;      // -A: "" for none, "-" for standard output
  bool sdb = false;
  std::string sdbFile;
  uint32_t addrqual = AQ_REQUIRE;
  uint32_t addrqualMax = 0;
  uint32_t stackModel = 0;
  uint32_t runtime = 0;
  uint32_t pragmaconfig = 0;
  bool codecov = false;
  bool c90 = true, c90lib = true, stdlibGiven = false;
  uint32_t longlong = 0;
  uint32_t mintzl = 0;
  bool duplicates = false;
  bool legacyConfig = false;
  std::string cfgprefix;
  bool debugflp = false;
  bool decimalConsts = false;
  bool maxivyk = false;
  bool indirCalls = false;
  uint32_t interruptLevels = 0;
  std::string undefints, ivtinit;
  std::string chipFile;     // -C
  std::string chipName;     // -PVYK<name>: the text after "VYK"
  std::string chipArg;      // the -P argument that named it
  std::vector<std::string> subOptions;
  std::vector<std::string> memorySpaces;  // -PMS texts
  std::string cgenInc;      // --cgen_inc=
  std::string funcdat, udf, cfgdata, cmode, stdlib;
  std::vector<std::pair<const char *, uint32_t>> bTable;  // -B name, count
  std::vector<NameSizes> nTable;
  std::vector<CallPair> qTable;
  std::vector<const char *> wanted;      // names the library scan must load
  NameAddrTable sfrs, intfuncs;  // --sfrs=, --intfuncs=
  std::vector<std::pair<uint32_t, uint32_t>> volsfrs;
  struct TestOpt {
    const char *name;
    bool enabled = false;
    std::string value;
  } testOpts[4] = {{"stack", false, ""}, {"banks", false, ""}, {"nowreg", false, ""}, {"oldbanking", false, ""}};
  std::vector<std::string> positional;
  std::string commandFile;  // the @file the arguments came from, if any
};

// The basic types by their letters, one slot per row of the basic-type
// table (types.cpp, in its order).  A lookup compares the letters' few bytes
// with each row's instead of making and hashing a string, and the set-up
// makes no entry per type.  Letters of no basic type read as null, as a
// map's new entry would; find gives a row (its type in `second`) or end().
class BasicTypeTable {
 public:
  static constexpr size_t kRows = 21;
  struct Row {
    TypeRecord *second = nullptr;
  };
  // The row of `letters`, or kRows when they name no basic type.
  static size_t rowOf(const char *letters);

  TypeRecord *&operator[](const char *letters) {
    const size_t r = rowOf(letters);
    if (r < kRows) return rows_[r].second;
    none_.second = nullptr;
    return none_.second;
  }
  Row *find(const char *letters) {
    const size_t r = rowOf(letters);
    return r < kRows ? &rows_[r] : end();
  }
  Row *end() { return nullptr; }
  TypeRecord *&at(size_t row) { return rows_[row].second; }

 private:
  Row rows_[kRows];
  Row none_;
};

// How many records an arena's first block holds.  A small unit makes a
// few functions, call records and psects and about ten spaces: their first
// blocks are cut to that, so that the records made after them lie close
// instead of beyond a block's unused kilobytes (each such gap spreads the
// heap's written bytes over one more page).
template <class T> inline constexpr size_t kFirstRecords = 32;
template <> inline constexpr size_t kFirstRecords<FuncRecord> = 8;
template <> inline constexpr size_t kFirstRecords<CallRecord> = 8;
template <> inline constexpr size_t kFirstRecords<PsectDesc> = 16;
template <> inline constexpr size_t kFirstRecords<VarSpace> = 16;

// The records of one arena, oldest first: cut from blocks that grow from
// kFirstRecords<T> records to 1,024, so that a record costs no allocation
// of its own (a deque gives a symbol record a block to itself) and never
// moves.  Records sit a power of two of bytes apart: the tables keyed by a
// record's address hash it by its value into a prime number of buckets, and
// a stride with an odd factor would put every record of a block into one
// bucket whenever the bucket count is that factor.
template <class T> class RecordBlocks {
  static constexpr size_t kStride = std::bit_ceil(sizeof(T));
  struct Block {
    unsigned char *bytes;
    size_t size;
  };

 public:
  RecordBlocks() = default;
  RecordBlocks(const RecordBlocks &) = delete;
  RecordBlocks &operator=(const RecordBlocks &) = delete;
  ~RecordBlocks() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      for (size_t i = 0, n = made(b); i < n; ++i) at(b, i)->~T();
      ::operator delete(static_cast<void *>(blocks_[b].bytes));
    }
  }
  // A new value-initialised (zeroed, then given its members' defaults) record.
  T &emplace_back() {
    if (blocks_.empty() || used_ == blocks_.back().size) {
      const size_t size = blocks_.empty() ? kFirstRecords<T> : std::min<size_t>(blocks_.back().size * 2, 1024);
      blocks_.push_back({static_cast<unsigned char *>(::operator new(size * kStride)), size});
      used_ = 0;
    }
    T *p = ::new (static_cast<void *>(blocks_.back().bytes + used_ * kStride)) T();
    ++used_;
    ++count_;
    return *p;
  }
  size_t size() const { return count_; }

  class iterator {
   public:
    iterator(const RecordBlocks *owner, size_t block, size_t index) : owner_(owner), block_(block), index_(index) {}
    T &operator*() const { return *owner_->at(block_, index_); }
    T *operator->() const { return owner_->at(block_, index_); }
    iterator &operator++() {
      if (++index_ == owner_->made(block_)) ++block_, index_ = 0;
      return *this;
    }
    bool operator==(const iterator &o) const { return block_ == o.block_ && index_ == o.index_; }
    bool operator!=(const iterator &o) const { return !(*this == o); }

   private:
    const RecordBlocks *owner_;
    size_t block_, index_;
  };
  iterator begin() const { return {this, count_ ? 0 : blocks_.size(), 0}; }
  iterator end() const { return {this, blocks_.size(), 0}; }

 private:
  std::vector<Block> blocks_;
  size_t used_ = 0;   // records made in the last block
  size_t count_ = 0;  // records made in all

  size_t made(size_t b) const { return b + 1 == blocks_.size() ? used_ : blocks_[b].size; }
  T *at(size_t b, size_t i) const { return std::launder(reinterpret_cast<T *>(blocks_[b].bytes + i * kStride)); }
};

// Storage for the model's records: each arena hands out zeroed records
// whose addresses never change.
template <class T> struct Arena {
  RecordBlocks<T> items;
  T *make() { return &items.emplace_back(); }
  size_t size() const { return items.size(); }
};

// Storage for the tree nodes: blocks of nodes made in place as they are
// handed out (a node is too large for the arena's deque to hold more than
// one per block), so that a node's address never changes.  Released nodes
// wait on CodeGen::freeNodes for reuse.
class NodePool {
 public:
  static constexpr size_t kBlock = 128;
  NodePool() = default;
  NodePool(const NodePool &) = delete;
  NodePool &operator=(const NodePool &) = delete;
  ~NodePool() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      const size_t made = b + 1 == blocks_.size() ? used_ : kBlock;
      for (size_t i = 0; i < made; ++i) blocks_[b][i].~TreeNode();
      ::operator delete(blocks_[b]);
    }
  }
  // A new node made from the arguments (none: a zeroed node; a node: its copy).
  template <class... A> TreeNode *make(A &&...args) {
    if (used_ == kBlock) {
      blocks_.push_back(static_cast<TreeNode *>(::operator new(kBlock * sizeof(TreeNode))));
      used_ = 0;
    }
    TreeNode *n = new (blocks_.back() + used_) TreeNode(static_cast<A &&>(args)...);
    ++used_;
    return n;
  }
  size_t size() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlock + used_; }

 private:
  std::vector<TreeNode *> blocks_;
  size_t used_ = kBlock;  // nodes made in the last block
};

// The intermediate-code reader's state: version, scopes, the current
// function, input and module counters, string numbering, attribute kinds
// and sets, sections, the label map and the current source position.
struct ReaderState {
  uint32_t versionMajor = 0, versionMinor = 0;
  std::vector<uint32_t> autmark;  // one entry per open scope
  SymbolRecord *curFunc = nullptr;
  uint16_t curFuncLevel = 0;
  bool bodyOpen = false;
  uint32_t inputCounter = 0;
  uint32_t moduleNumber = 0;
  uint32_t stringBase = 0, stringHigh = 0;
  bool libraryCode = false;
  bool inInit = false;
  uint16_t curIntLevel = 1, pragmaLevel = 1;
  std::unordered_map<std::string, AttrDef *> attrDefs;
  std::unordered_map<std::string, AttrSet *> attrSets;  // emptied per stream
  std::unordered_map<std::string, Section *> sections;
  std::unordered_map<uint32_t, Section *> sectionByNumber;
  // (module, label) -> program label; only looked up, never walked.
  struct LabelKeyHash {
    size_t operator()(const std::pair<uint32_t, int64_t> &k) const {
      uint64_t h = (static_cast<uint64_t>(k.second) ^ (static_cast<uint64_t>(k.first) << 48)) * 0x9E3779B97F4A7C15ull;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  std::unordered_map<std::pair<uint32_t, int64_t>, int64_t, LabelKeyHash> labelMap;
  int64_t nextLabel = 0;
  uint32_t nextBlock = 0;
  std::vector<uint32_t> blocks;  // block number of each open level
  const char *srcFile = nullptr;
  uint32_t srcLine = 0;
};

struct CodeGen {
  Settings opt;
  ChipInfo *chip = nullptr;
  MemorySpace *memorySpaces = nullptr;

  // The assembly output: written to a temporary beside its target and
  // renamed at the end of a successful run (or standard output).
  OutputFile out;
  FILE *asmOut = nullptr;
  std::string asmLine;  // the line asm_putc is building
  bool suppressOutput = false;
  bool outputIsStdout = true;

  // Arenas.
  Arena<TypeRecord> types;
  Arena<SymbolRecord> symbols;
  Arena<VarSpace> spaces;
  Arena<PsectDesc> psects;
  Arena<FuncRecord> funcs;
  Arena<CallRecord> calls;
  Arena<Section> sectionRecs;
  Arena<AttrDef> attrDefRecs;
  Arena<AttrSet> attrSetRecs;
  NodePool nodes;
  TreeNode *freeNodes = nullptr;
  uint64_t nodeSerial = 0;
  bool treeChanged = false;

  // Types: the basic-type table's types by letters, and shortcuts.
  BasicTypeTable basicTypes;
  TypeRecord *tyVoid = nullptr, *tyInt = nullptr, *tyLong = nullptr, *tyUInt = nullptr, *tyBit = nullptr,
             *tyDouble = nullptr, *tyStringLit = nullptr;
  TypeRecord *tyLongLong = nullptr, *tyULongLong = nullptr;  // the basic types "o" and "uo"
  bool pointGraphComplete = false;

  // Symbols: the global table by lexical name (innermost declaration), and
  // every symbol in creation order.
  // Looked up by a name's bytes without making a string; the hash is the
  // standard string hash, so the buckets are the same as a plain string map's.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, SymbolRecord *, NameHash, std::equal_to<>> symtab;
  std::vector<SymbolRecord *> allSymbols;
  // Assembly names taken by statics, externs and typedefs, with their holder.
  std::unordered_map<std::string, SymbolRecord *> staticNames;
  uint32_t symSerial = 0;

  // Spaces.
  std::vector<VarSpace *> spaceList, sectionSpaces, stackSpaces, bitSpaces;
  VarSpace *spCode = nullptr, *spData = nullptr, *spAbs = nullptr, *spNull = nullptr, *spStack = nullptr;
  uint32_t addrQualMask = 0;

  // Reading.
  ReaderState rd;
  std::vector<StringConst> strings;
  std::vector<SymbolRecord *> allocList;  // globals queued for allocation

  // Functions and the call graph.
  std::vector<SymbolRecord *> funcList;    // functions with a body, reading order
  std::vector<SymbolRecord *> calleeList;  // called functions without a body
  std::vector<CallRecord *> callRecords;
  std::vector<SymbolRecord *> genList;     // functions handed to generation
  uint32_t phase = 0;
  uint32_t allocPasses = 0;
  uint32_t pointGraphPasses = 0;
  // Notes of the feature list: a function became reentrant or stack-based,
  // and the mask of the interrupt levels in use.
  bool anyReentrant = false;
  uint32_t intlevelMask = 0;
  std::vector<const char *> wantedNames;   // library routine names of the target (static texts)

  // The line's code-selection tables (pattern_table(); a test may point it
  // at a fixture).
  const PatternTable *patterns = nullptr;

  // The state of the later phases, one member per area (each defined in
  // its area's header).
  DataState data;
  RewriteState rw;
  WholeState whole;
  SelectState sel;
  TemplateState tmpl;
  EmitState emit;
  TrialState trial;

  // The target's own state (defined by the device line).
  TargetState *target = nullptr;

  CodeGen();
  ~CodeGen();
  CodeGen(const CodeGen &) = delete;
  CodeGen &operator=(const CodeGen &) = delete;
};

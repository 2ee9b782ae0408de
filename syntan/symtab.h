// The symbol table of the parser: every identifier in one 256-chain hash
// whose chains hold all scope levels innermost first; scopes close by
// popping their symbols off the chain heads.  Records come from blocks of
// 1024 through a free list and are reclaimed by mark and sweep.  The module
// also writes the cross-reference and prototype files and decides the name
// of every symbol in the intermediate code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "syntan/types.h"

namespace syn {

// Storage classes; the keyword classes equal their keyword codes.
enum : uint32_t {
  SC_NONE = 0,
  SC_PARAM = 6,
  LABEL = 7,
  SC_STRTAG = 8,
  SC_UNTAG = 9,
  SUMEM = 10,
  SC_ENTAG = 11,
  SC_ENCONST = 12,
  SC_AUTO = 21,
  SC_EXTERN = 31,
  SC_REGISTER = 38,
  SC_STATIC = 43,
  SC_TYPEDEF = 46,
};

// Flag bits.
enum : uint32_t {
  SY_DEFINED = 0x1,
  SY_USED = 0x2,
  SY_REGVAR = 0x4,
  SY_TYPED = 0x8,
  SY_OBJECT = 0x10,
  SY_ISPARAM = 0x20,
  SY_PROTO = 0x40,
  FAKE = 0x80,
  SY_WRITTEN = 0x100,
  VARARG = 0x200,
  SY_BITFIELD = 0x400,
  SY_INITED = 0x800,
  SY_ABSOLUTE = 0x1000,
  SY_PFCHECK = 0x2000,
  SY_OWNNAME = 0x4000,
  SY_LOCALNAME = 0x8000,
  SY_MERGED = 0x10000,
  SY_HASCLASS = 0x20000,
};

// Counters and positions are 32 bits wide, so a long source or a large
// program never wraps them silently.
struct ParserSymbol {
  const char *sy_name = nullptr;  // interned
  ParserSymbol *sy_hnext = nullptr;
  ParserSymbol *sy_next = nullptr;
  ParserSymbol *sy_sfr = nullptr;
  uint32_t sy_address = 0;
  ParserType *sy_lextype = nullptr;
  ParserType sy_type;
  int32_t sy_serial = 0;
  ParserSymbol *sy_owner = nullptr;
  uint32_t sy_width = 0;
  int64_t sy_value = 0;
  uint32_t sy_number = 0;
  uint32_t sy_index = 0;
  uint32_t sy_flags = 0;
  uint32_t sy_line = 0;
  const char *sy_file = nullptr;
  uint32_t sy_refline = 0;
  const char *sy_reffile = nullptr;
  uint8_t sy_declared = 0;
  uint32_t sy_pfmask = 0;
  uint64_t sy_pfquals = 0;
  std::unordered_map<std::string, ParserSymbol *> *sy_members = nullptr;
  uint32_t sy_offset = 0;
  uint32_t sy_sclass = SC_NONE;
  uint8_t sy_lev = 0;
  uint8_t sy_mark = 0;
  uint8_t sy_regargs = 0;  // declared while register arguments were on
  uint32_t sy_hash = 0;    // the name's hash before it is reduced to a chain
  ParserSymbol *sy_nnext = nullptr;  // next symbol of the same name in the chains
  bool sy_free = false;    // on the free list
  const char *sy_section = nullptr;
  uint32_t sy_attrs = 0;  // index + 1 of its attribute list in the run, 0 for none
};

// The chains decide the order of scopes and of the reports at scope exit;
// lookups go through an index by name whose lists hold the symbols of one
// name in chain order, so a lookup never walks past other names.
struct SymTab {
  static constexpr int kChains = 256;
  // The index by name: open addressing over a power of two of slots, each
  // the head of one name's list (a name keeps its slot for the run, its
  // list empty when no symbol of it is in the chains).
  struct NameSlot {
    uint32_t hash;  // nameHash of the name
    uint32_t length;
    const char *name;  // none: a free slot
    ParserSymbol *head;
  };
  std::vector<NameSlot> byName;
  size_t namesUsed = 0;
  // Chains that may hold a symbol of a level above 0 at their head: a
  // scope closing above level 0 looks only at these (every other chain is
  // empty or begins with a file-scope symbol).
  uint64_t deepChains[kChains / 64] = {};
  static constexpr uint32_t kBlockSize = 1024;
  static constexpr uint32_t kMaxBlocks = 30;
  ParserSymbol *chains[kChains] = {};
  int lowChain = kChains, highChain = 0;  // chains in use: [lowChain, highChain)
  uint32_t level = 0;
  uint32_t highLevel = 0;  // one past the highest level holding symbols
  ParserSymbol *freeList = nullptr;
  // Blocks are raw storage whose symbols are made as they are first handed
  // out, so a small unit touches only the symbols it uses: the last block's
  // symbols from bumpNext on are not made yet (every earlier block is).
  std::vector<ParserSymbol *> blocks;
  uint32_t bumpNext = kBlockSize;
  uint32_t capacity = 0, live = 0, recent = 0;
  int32_t serialCounter = 0;
  uint32_t numberCounter = 0;
  // Name-space switches.
  bool tagSwitch = false, memberSwitch = false, labelSwitch = false;
  FILE *xref = nullptr;
  FILE *proto = nullptr;
  bool protoVoid = false;  // -p: an empty parameter list is written "(void)"
};

// The full 32-bit hash of a name; its chain is the hash mod 256.
uint32_t sym_fullHash(const char *name);
uint32_t sym_hash(const char *name);
// The name index's slot list of a name, made empty when the name is new
// (`make`), else none for a name never indexed.
ParserSymbol **symNameList(SymTab &t, const char *name, size_t length, bool make);
void symClearNames(SymTab &t);
void symInit(Syn &s);
ParserSymbol *symLookupName(Syn &s, const char *name, bool *created = nullptr);
ParserSymbol *symFindName(Syn &s, const char *name);
ParserSymbol *symAlloc(Syn &s, const char *name);
ParserSymbol *symNewAnon(Syn &s);
ParserSymbol *symDeclare(Syn &s, ParserSymbol *sym, uint32_t sclass, const ParserType *type, ParserSymbol *owner);
void symRelevel(Syn &s, ParserSymbol *sym, uint32_t level);
void symUnlink(Syn &s, ParserSymbol *sym);
void symEnterBlock(Syn &s);
void symExitBlock(Syn &s);
void symCloseScope(Syn &s);
int symMarkDefined(Syn &s, ParserSymbol *sym);
void symAddMember(Syn &s, ParserSymbol *tag, ParserSymbol *member, const char *name);
ParserSymbol *symFindMember(Syn &s, ParserSymbol *tag, const char *name);
int32_t symNewLabelNumber(Syn &s);
void symBeginFunction(Syn &s, ParserSymbol *fn, ParserSymbol *params);
const char *symIcName(Syn &s, const ParserSymbol *sym);
void symWriteIcName(Syn &s, const ParserSymbol *sym, FILE *f);
bool symIsRootFunc(Syn &s, const ParserSymbol *sym);
void symCheckLocalQuals(Syn &s, ParserSymbol *sym, ParserType &t, bool isStatic);
void symReportConflict(Syn &s, const ParserSymbol *sym);
// Runs mark and sweep over the record blocks.
void symReclaim(Syn &s);
inline bool symIsTag(const ParserSymbol *p) {
  return p->sy_sclass == SC_STRTAG || p->sy_sclass == SC_UNTAG || p->sy_sclass == SC_ENTAG;
}

}  // namespace syn

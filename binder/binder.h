// binder: the linker's shared model and the entry points of its modules.
// One link is one Link object (below), owned by main and passed to every
// module by reference.
//
// options.cpp reads the command line; driver.cpp runs the three passes
// over the inputs; io.cpp reads object files and libraries and writes the
// output object; sym.cpp keeps the symbol table, psects and classes and
// handles the records that define them; placement.cpp parses -P and
// place.cpp gives every psect its addresses;
// ranges.cpp keeps the free memory of the classes and allocates psects in
// it; reloc.cpp patches the code; call.cpp keeps the call-graph records.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "binder/options.h"
#include "objfmt/byteorder.h"
#include "objfmt/objfile.h"

namespace binder {

// ---- symbol flags (beyond the object file's) ----------------------------
enum : uint32_t {
  SF_TYPE = 0x0F,
  SF_GLOBAL = 0x10,
  SF_SIGNATURE = 0x800,   // ordinary symbols: a signature is recorded
  SF_RANGES = 0x1000,     // classes: ranges were given with -A
  SF_LOCALCOPY = 0x2000,  // psect made by placement for a module-local psect
  SF_ISGROUP = 0x4000,    // a class
  SF_PSECT = 0x8000,      // a psect
  SF_BOUND = 0x10000,     // bounds from a PSECTBOUND record
  SF_KIND = 0xC000,
};
// sy_state bits.
enum : uint8_t { ST_DEFINED1 = 2, ST_ALLOCFAIL = 4, ST_SEPLOAD = 8 };

struct Psect;
struct ClassRange;
struct Link;

// The members are ordered so that the record has no holes (72 bytes: a
// large link keeps hundreds of thousands of them).
struct LinkSymbol {
  std::string sy_name;
  uint32_t sy_value = 0;
  uint32_t sy_flags = 0;
  LinkSymbol *sy_psect = nullptr;
  Psect *ps = nullptr;     // psect and class symbols
  uint32_t sy_serial = 0;
  uint32_t slot = 0;       // position in the symbol table's slot order
  uint16_t sy_signature = 0;
  uint16_t sy_file = 0;
  uint16_t sy_module = 0;
  uint8_t sy_state = 0;
  bool libmark = false;    // a selected library module defines it

  unsigned type() const { return sy_flags & SF_TYPE; }
  uint32_t kind() const { return sy_flags & SF_KIND; }
};

struct ClassRange {
  uint32_t lo = 0, len = 0, load = 0, overrun = 0;
  Psect *cls = nullptr;
  uint32_t flags = 0;  // bit 0: TOP
};
using RangeList = std::vector<ClassRange>;

struct Psect {
  uint32_t ps_link = 0, ps_load = 0, ps_maxsize = 0, ps_limit = 0, ps_reloc = 0;
  uint32_t ps_size = 0, ps_pending = 0, ps_words = 0, ps_common = 0, ps_selector = 0;
  uint32_t ps_lowbound = 0, ps_highbound = 0;
  LinkSymbol *ps_symbol = nullptr;
  std::vector<LinkSymbol *> ps_withs;
  uint32_t ps_withtotal = 0;
  LinkSymbol *ps_class = nullptr;
  RangeList ps_ranges;
  uint32_t ps_classtotal = 0;
  uint8_t ps_type = 0, ps_space = 0, ps_loadspace = 0, ps_scale = 1, ps_delta = 0;
  uint8_t ps_state = 0, ps_withchild = 0;
  bool loadspaceSet = false;
  bool touched = false;  // in the list of psects with a pending contribution
  std::vector<LinkSymbol *> members;  // classes: psects of the class, in psect-list order
  uint8_t delta() const { return ps_delta ? ps_delta : 1; }
};

struct Segment {
  uint32_t sg_size = 0, sg_load = 0, sg_link = 0;
  std::string sg_name;
  uint32_t sg_selector = 0;
  std::string sg_class;
  uint8_t sg_space = 0, sg_delta = 1;
  uint32_t sg_serial = 0;
};

// Whether two names are the same: their lengths, then their bytes eight at
// a time, the last word overlapping the one before it; a name shorter than
// eight bytes by its first and last four (or two) bytes, which cover it.
// Names are short, and the symbol table compares one on every lookup that
// finds it: a call to the C library would cost more.
inline bool sameName(std::string_view a, std::string_view b) {
  size_t n = a.size();
  if (n != b.size()) return false;
  const char *p = a.data(), *q = b.data();
  auto same = [&](size_t at, auto word) {
    decltype(word) x, y;
    std::memcpy(&x, p + at, sizeof x);
    std::memcpy(&y, q + at, sizeof y);
    return x == y;
  };
  if (n >= 8) {
    for (size_t i = 0; n - i > 8; i += 8)
      if (!same(i, uint64_t{})) return false;
    return same(n - 8, uint64_t{});
  }
  if (n >= 4) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
  if (n >= 2) return same(0, uint16_t{}) && same(n - 2, uint16_t{});
  return n == 0 || *p == *q;
}

// Maps keyed by name that are searched with a view of the name (no key
// string is built for a lookup).  The hash is the standard string hash, so
// the maps keep the order of plain string maps.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V> using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

// The names one module keeps to itself (its own psects, its local
// symbols), each symbol keyed by its own name: a short list is searched by
// length and bytes, a long one through an index of views of the names
// (records never move and their names never change).
class LocalNames {
 public:
  // Most modules keep no local symbols: an empty list is answered here,
  // without a call.
  LinkSymbol *find(std::string_view name) const { return list_.empty() ? nullptr : search(name); }
  // Adds s unless a symbol of its name is there already.
  void add(LinkSymbol *s);
  bool empty() const { return list_.empty(); }

 private:
  LinkSymbol *search(std::string_view name) const;
  std::vector<LinkSymbol *> list_;
  // Made once the list is long (most modules never need one).
  std::unique_ptr<std::unordered_map<std::string_view, LinkSymbol *>> index_;
};

// One object file or library module: its own psects and symbols.
struct Module {
  std::string name;
  uint16_t file = 0, index = 0;
  uint8_t verMajor = 0, verMinor = 0;  // of the module's IDENT record (pass 0)
  LocalNames psects, syms;
  std::vector<LinkSymbol *> symList;  // module-local symbols in creation order
  // The global symbols pass 0 found for names in the module's records
  // (sym.cpp), for the later passes: a range of the table's list.
  uint32_t memoBegin = 0, memoEnd = 0;
  // Whether pass 0 read every record of the module (no condition skipped
  // its rest), and whether a symbol entry of it is one pass 2 copies to the
  // output (a local stack, register, line or file entry): when pass 0 read
  // them all and found none, pass 2 has no symbol record of the module to
  // walk.
  bool allRead0 = false, copiedSyms = false;
};

// A file as the system names it: whether it was there, whether it is a
// regular file, its device and inode.
struct FileId {
  bool exists = false, regular = false;
  uint64_t dev = 0, ino = 0;
};

struct Input {
  std::string name;
  const std::vector<uint8_t> *memory = nullptr;  // read from memory instead of the file
  std::vector<uint8_t> image;          // the file as read before pass 0, for every pass
  bool read = false, readOk = false;   // read before pass 0, and whether that worked
  int readErrno = 0;                   // why it did not
  FileId id;                           // of the file read
  bool imageRead = false;              // taken by pass 0
  bool isLib = false, isSyf = false;
  Module *object = nullptr;            // an object file
  std::vector<Module *> modules;       // a library: one per directory entry
  std::vector<uint32_t> selected;      // a library: selection bit map
};

struct DabsEntry {
  uint8_t space = 0;
  uint32_t address = 0, size = 0;
  std::string name;
};

struct LineRecord {
  uint32_t line = 0;
  LinkSymbol *psect = nullptr;
  uint32_t address = 0;
  std::string source, object;
};

// ---- current position (driver.cpp) ---------------------------------------
struct Position {
  int pass = 0;
  size_t input = 0;
  int moduleIndex = -1;
  std::string file;     // current file name (object, or library module)
  std::string library;  // set while a library is read
  uint32_t record = 0;
  Module *module = nullptr;  // the module being read, or none
  bool skip = false;         // COND_EXPR was false
  // The bytes of the module whose records are being read (memoModule), for
  // the global names pass 0 found in them; memoAt walks its range.
  std::span<const uint8_t> image;
  Module *memoModule = nullptr;
  uint32_t memoAt = 0;
};

// ---- the link ----------------------------------------------------------------
// The current TEXT image of pass 2.
struct TextImage {
  bool current = false;
  uint8_t buf[OBJ_BUFFER_SIZE];
  size_t nameLen = 0;        // psect name length
  size_t start = 0, length = 0;  // image start (index into buf) and byte count
  size_t tfirst = 0, tnext = 0;  // indexes into buf
  uint32_t written = 0;
  uint32_t link = 0;         // current link address
  uint32_t delta = 1;
  LinkSymbol *psect = nullptr;
};

// The private working state of the modules, each defined in its own source
// and owned by the link.
struct OutputState;  // io.cpp: the output object being written
struct SymTable;     // sym.cpp: lookup tables, slot order, record pools
struct RangeWork;    // ranges.cpp: allocation depth and the free-memory snapshot
struct PlaceCursor;  // place.cpp: the link and load cursors of placement
struct RelocWork;    // reloc.cpp: the relocation entry being applied
struct CallGraph;    // call.cpp: call graph and compiled stack
struct Reports;      // map.cpp: map, symbol file, LKM and HTML reports
OutputState *state_new(OutputState *);
SymTable *state_new(SymTable *);
RangeWork *state_new(RangeWork *);
PlaceCursor *state_new(PlaceCursor *);
RelocWork *state_new(RelocWork *);
CallGraph *state_new(CallGraph *);
Reports *state_new(Reports *);
void state_free(OutputState *);
void state_free(SymTable *);
void state_free(RangeWork *);
void state_free(PlaceCursor *);
void state_free(RelocWork *);
void state_free(CallGraph *);
void state_free(Reports *);
// A module's state, made when the link is made and freed with it.
template <class T> class ModuleState {
 public:
  ModuleState() : p_(state_new(static_cast<T *>(nullptr))) {}
  ~ModuleState() { state_free(p_); }
  ModuleState(const ModuleState &) = delete;
  ModuleState &operator=(const ModuleState &) = delete;
  T *operator->() const { return p_; }
  T &operator*() const { return *p_; }

 private:
  T *p_;
};

// One run of the linker: its options, inputs, symbols, psects, classes,
// memory and segments, and every module's working state.  main owns it and
// passes it by reference; a second link is a new Link.
struct Link {
  Options opt;
  Position pos;
  std::vector<Input> inputs;

  // Input (io.cpp): the byte order and version of the objects, the current
  // TEXT image of pass 2.
  ByteOrder byteOrder;
  uint8_t identBytes[6] = {0, 1, 2, 3, 0, 1};
  bool identSeen = false;
  uint8_t verMajor = 0, verMinor = 0;
  std::string machine;
  TextImage text;
  bool startSeen = false;

  // The model (sym.cpp).
  std::vector<Psect *> psects;  // psect list, in creation order
  std::vector<LinkSymbol *> classesWithRanges;
  std::vector<DabsEntry> dabs;
  std::vector<std::pair<uint8_t, uint32_t>> spaceLimits;
  std::vector<LineRecord> lines;
  int32_t nundef = 0;
  LinkSymbol *defaultPsect = nullptr;
  uint32_t serial = 0;
  std::vector<std::string> pNames;  // sorted names used in -P options
  const LineRecord *lineNow = nullptr;
  std::vector<LinkSymbol *> ordinary;  // every ordinary symbol, global or module-local

  // Memory (ranges.cpp): the master range list of free memory, segments.
  RangeList master;
  std::vector<Segment> segments;
  std::vector<std::pair<uint8_t, uint32_t>> spaceEnds;
  uint32_t largestFree = 0;

  // Whether the output is open and the reports complete, for the exit.
  bool outputOpen = false;
  bool reportsComplete = false;

  // The position the message hook last reported (driver.cpp).
  std::string posText;
  uint32_t posLine = 0;

  ModuleState<OutputState> out;
  ModuleState<SymTable> table;
  ModuleState<RangeWork> rangeWork;
  ModuleState<PlaceCursor> cursor;
  ModuleState<RelocWork> reloc;
  ModuleState<CallGraph> call;
  ModuleState<Reports> reports;
};

// ---- io.cpp: input ---------------------------------------------------------
bool io_readFile(const std::string &name, std::vector<uint8_t> &out, FileId *id = nullptr);
// Every input file read once, before the output is opened (when an output
// is there already: the output check compares the files read).
void io_readInputs(Link &lk);
void io_readObject(Link &lk, std::span<const uint8_t> image, bool symfile);
void io_readLibrary(Link &lk, std::span<const uint8_t> image);
void io_identPass0(Link &lk, std::span<const uint8_t> body);

// ---- io.cpp: output --------------------------------------------------------
void out_open(Link &lk);
void out_finish(Link &lk, bool keep);
void out_write(Link &lk, uint8_t type, std::span<const uint8_t> body);
uint8_t *out_begin(Link &lk, uint8_t type, size_t need);  // returns where to store `need` bytes
void out_flush(Link &lk);
void out_stop(Link &lk);
bool out_stopped(Link &lk);
void text_write(Link &lk);  // twrite
void text_flush(Link &lk);
void text_pass1(Link &lk, std::span<const uint8_t> body);
void text_pass2(Link &lk, std::span<const uint8_t> body);
void start_pass2(Link &lk, std::span<const uint8_t> body);
void segstart_pass2(Link &lk, std::span<const uint8_t> body);
void out_end(Link &lk);

// ---- sym.cpp ---------------------------------------------------------------

void sym_init(Link &lk);
// Around the record loop of a module: pass 0 starts and ends the module's
// range of found names, the later passes walk it.
void memo_begin(Link &lk, Module *m, std::span<const uint8_t> image);
void memo_end(Link &lk);
// Pass 0, RELOC: the global symbols its entries name, found (never made)
// now while the module's names are in the caches.
void rec_reloc0(Link &lk, std::span<const uint8_t> body);
void sym_expect(Link &lk, size_t inputs);  // before the first symbol of the inputs
LinkSymbol *sym_lookup(Link &lk, std::string_view name, uint32_t kind);
LinkSymbol *sym_lookupGlobal(Link &lk, std::string_view name, uint32_t kind);
LinkSymbol *sym_enter(Link &lk, std::string_view name, uint32_t flags);
// A psect as named in the current module, not followed into the psect it was
// joined into (entered like sym_enter when absent).
LinkSymbol *sym_psectOwn(Link &lk, std::string_view name);
// Where a psect's code lies once psects are joined: the record that collects
// its size, the psect it finally belongs to, and its offset in that psect.
struct PartRef {
  Psect *rec = nullptr;
  LinkSymbol *root = nullptr;
  uint32_t flags = 0;
  uint32_t offset = 0;
  uint32_t link() const;  // link address of the psect (not of a module's part)
  uint32_t load() const;
};
PartRef psect_part(LinkSymbol *own);
// The symbol entered (with no current module: the global symbol of the name).
LinkSymbol *sym_define(Link &lk, std::string_view name, LinkSymbol *psect, uint32_t value, uint32_t flags);
// Every symbol of the global table in slot order.
const std::vector<LinkSymbol *> &sym_slotOrder(Link &lk);
LinkSymbol *sym_new(Link &lk, std::string_view name, uint32_t flags);  // not entered anywhere
bool get_number(const char *&cursor, uint32_t &result);
uint32_t space_limit(Link &lk, uint8_t space);
void class_ranges(Link &lk, const std::string &arg);
void class_of_psect(Link &lk, const std::string &arg);
void class_delta(Link &lk, const std::string &arg);
void class_size(Link &lk, const std::string &arg);
void sym_undefine(Link &lk, const std::string &name);
const std::string &sym_fileName(Link &lk, const LinkSymbol *s);
void rec_psect(Link &lk, std::span<const uint8_t> body);
void rec_xpsect(Link &lk, std::span<const uint8_t> body);
void rec_psectbound(Link &lk, std::span<const uint8_t> body);
void rec_psectlim(Link &lk, std::span<const uint8_t> body);
void rec_spacelim(Link &lk, std::span<const uint8_t> body);
void rec_signat(Link &lk, std::span<const uint8_t> body);
void rec_dabs(Link &lk, std::span<const uint8_t> body, int pass);
void rec_sym(Link &lk, std::span<const uint8_t> body, int pass);
void rec_end(Link &lk, int pass);
void module_start2(Link &lk);
void fold_pending(Link &lk);
// Notes that a psect's ps_pending may be non-zero, for the next fold.
void pending_touch(Link &lk, Psect *p);
// The psects noted by pending_touch since the last fold.
const std::vector<Psect *> &pending_list(Link &lk);
void write_symbol(Link &lk, LinkSymbol *s);
void line_at(Link &lk, uint32_t offset);
void lines_sort(Link &lk);

// ---- ranges.cpp ------------------------------------------------------------
// With `maxEnd` (the highest end of the list's ranges of class `cls`, kept
// by the caller from an empty or measured list), a range that ends above
// it cannot be held by one of them and is added without comparing.
void Addrange(Link &lk, RangeList &list, Psect *cls, uint32_t lo, uint32_t len, uint32_t overrun,
              uint32_t load, bool no_check, ClassRange *before = nullptr, size_t beforeIndex = 0,
              uint64_t *maxEnd = nullptr);
void Subrange(Link &lk, RangeList &list, uint32_t from, uint32_t to, uint8_t space);
uint32_t MapLink2Load(Link &lk, uint32_t address, uint8_t space);
void build_master_list(Link &lk);
bool chain_alloc(Link &lk, RangeList &list, LinkSymbol *p, uint32_t lo_bound, uint32_t hi_bound,
                 bool force_top);
bool alloc_in_class(Link &lk, LinkSymbol *cls, LinkSymbol *p, uint32_t min, uint32_t &link,
                    uint32_t &load, bool force_top);
void finalise_psect(Link &lk, LinkSymbol *p);
uint32_t select_segment(Link &lk, uint32_t n, Psect *p, uint32_t load, uint32_t link);
void unroll(Link &lk, LinkSymbol *p);
void acfsm_issue(Link &lk, const Psect *p);
Segment &new_segment(Link &lk, const Psect *p, uint32_t size, uint32_t load, uint32_t link,
                     const std::string &name, const std::string &cls, uint8_t space,
                     uint8_t delta);

// ---- place.cpp -------------------------------------------------------------
void place_psects(Link &lk);

// ---- reloc.cpp -------------------------------------------------------------
void rec_reloc2(Link &lk, std::span<const uint8_t> body);
void rec_condexpr(Link &lk, std::span<const uint8_t> body);
void rec_listreloc2(Link &lk, std::span<const uint8_t> body);

// ---- call.cpp --------------------------------------------------------------
void rec_fninfo(Link &lk, std::span<const uint8_t> body);
void rec_fnconf(Link &lk, std::span<const uint8_t> body);
void rec_fnalign(Link &lk, std::span<const uint8_t> body);
// End of pass 1, before placement: lays out the compiled stack (or with -R
// writes the graph out); true when it added to a psect's size.
bool call_build(Link &lk);
// With -R: the call graph as FNCONF and FNINFO records (after the symbols).
void call_writeRelocatable(Link &lk);

// ---- driver.cpp ------------------------------------------------------------
// Runs passes 0, 1 and 2 over `inputs` (opt set, output open).
void link_passes(Link &lk);
void module_begin(Link &lk);
void dispatch(Link &lk, uint8_t type, std::span<const uint8_t> body);
// Messages report the position of this link from now on (none: no position).
void position_attach(Link *lk);
// The message printer's alert hook: sets the position of the attached link.
void position_hook();
// Records owned by the link.
LinkSymbol *pool_symbol(Link &lk);
Psect *pool_psect(Link &lk);
Module *pool_module(Link &lk);

// Debug output of -Debug levels (standard error).
void dbg(Link &lk, int level, const char *format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace binder

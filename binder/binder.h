// binder: the linker's shared model and the entry points of its modules.
//
// main.cpp reads the options and runs the three passes over the inputs;
// io.cpp reads object files and libraries and writes the output object;
// sym.cpp keeps the symbol table, psects and classes and handles the
// records that define them; place.cpp gives every psect its addresses;
// ranges.cpp keeps the free memory of the classes and allocates psects in
// it; reloc.cpp patches the code; call.cpp keeps the call-graph records.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

struct LinkSymbol {
  std::string sy_name;
  uint32_t sy_value = 0;
  LinkSymbol *sy_psect = nullptr;
  uint32_t sy_flags = 0;
  uint16_t sy_signature = 0;
  uint16_t sy_file = 0;
  uint16_t sy_module = 0;
  uint8_t sy_state = 0;
  uint32_t sy_serial = 0;
  Psect *ps = nullptr;     // psect and class symbols
  bool libmark = false;    // a selected library module defines it
  uint32_t slot = 0;       // position in the symbol table's slot order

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

// One object file or library module: its own psects and symbols.
struct Module {
  std::string name;
  uint16_t file = 0, index = 0;
  uint8_t verMajor = 0, verMinor = 0;  // of the module's IDENT record (pass 0)
  std::unordered_map<std::string, LinkSymbol *> psects, syms;
  std::vector<LinkSymbol *> symList;  // module-local symbols in creation order
};

struct Input {
  std::string name;
  const std::vector<uint8_t> *memory = nullptr;  // read from memory instead of the file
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

// ---- options (main.cpp) ---------------------------------------------------
struct Options {
  bool R = false, L = false, LM = false, F = false, I = false, S = false, X = false,
       Z = false, K = false, eight = false, norlf = false;
  int debug = 0;
  bool binary = false;
  uint32_t binBase = 0;
  std::string outName;
  bool map = false;
  std::string mapName;
  std::string symName;
  int symForm = 0;  // 0 none, 1 plain (-D), 2 extended (-H), 3 extended with segments (-H+)
  std::vector<std::string> P;
  bool hasG = false;
  std::string G;
  std::string machineQ;
  int acfsm = 0;
  bool wordMode = false;
  std::string lkmName, udfName, avmapName;
  std::vector<std::string> ms;
  int callgraph = 1;  // 0 none (-Cn), 1 short (-Cs), 2 full (-Cf), 3 critical (-Cc)
  int mapWidth = 80;  // -W with 10 or more
  int symSort = 0;    // map symbol table: 1 -N, 2 -Nc, 3 -Ns
  std::string verField[3];  // -VER= product name, parenthesised detail, version
  bool verSet[3] = {false, false, false};
};
extern Options opt;

// ---- current position (main.cpp) -----------------------------------------
struct Position {
  int pass = 0;
  size_t input = 0;
  int moduleIndex = -1;
  std::string file;     // current file name (object, or library module)
  std::string library;  // set while a library is read
  uint32_t record = 0;
  Module *module = nullptr;  // the module being read, or none
  bool skip = false;         // COND_EXPR was false
};
extern Position pos;
extern std::vector<Input> inputs;

// ---- io.cpp: input ---------------------------------------------------------
extern ByteOrder g_order;
extern uint8_t g_identBytes[6];
extern bool g_identSeen;
extern uint8_t g_verMajor, g_verMinor;
extern std::string g_machine;
bool io_readFile(const std::string &name, std::vector<uint8_t> &out);
void io_readObject(std::span<const uint8_t> image, bool symfile);
void io_readLibrary(std::span<const uint8_t> image);
void io_identPass0(std::span<const uint8_t> body);

// ---- io.cpp: output --------------------------------------------------------
void out_open();
void out_finish(bool keep);
void out_write(uint8_t type, std::span<const uint8_t> body);
uint8_t *out_begin(uint8_t type, size_t need);  // returns where to store `need` bytes
void out_flush();
void out_stop();
bool out_stopped();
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
extern TextImage g_text;
void text_write();  // twrite
void text_flush();
void text_pass1(std::span<const uint8_t> body);
void text_pass2(std::span<const uint8_t> body);
void start_pass2(std::span<const uint8_t> body);
void segstart_pass2(std::span<const uint8_t> body);
void out_end();
extern bool g_startSeen;

// ---- sym.cpp ---------------------------------------------------------------
extern std::vector<Psect *> g_psects;      // psect list, in creation order
extern std::vector<LinkSymbol *> g_classesWithRanges;
extern std::vector<DabsEntry> g_dabs;
extern std::vector<std::pair<uint8_t, uint32_t>> g_spaceLimits;
extern std::vector<LineRecord> g_lines;
extern int32_t g_nundef;
extern LinkSymbol *g_defaultPsect;
extern uint32_t g_serial;
extern std::vector<std::string> g_pNames;  // sorted names used in -P options

void sym_init();
LinkSymbol *sym_lookup(std::string_view name, uint32_t kind);
LinkSymbol *sym_lookupGlobal(std::string_view name, uint32_t kind);
LinkSymbol *sym_enter(std::string_view name, uint32_t flags);
// A psect as named in the current module, not followed into the psect it was
// joined into (entered like sym_enter when absent).
LinkSymbol *sym_psectOwn(std::string_view name);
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
void sym_define(std::string_view name, LinkSymbol *psect, uint32_t value, uint32_t flags);
// Every symbol of the global table in slot order.
const std::vector<LinkSymbol *> &sym_slotOrder();
LinkSymbol *sym_new(std::string_view name, uint32_t flags);  // not entered anywhere
bool get_number(const char *&cursor, uint32_t &result);
uint32_t space_limit(uint8_t space);
void class_ranges(const std::string &arg);
void class_of_psect(const std::string &arg);
void class_delta(const std::string &arg);
void class_size(const std::string &arg);
void sym_undefine(const std::string &name);
std::string sym_fileName(const LinkSymbol *s);
void rec_psect(std::span<const uint8_t> body);
void rec_xpsect(std::span<const uint8_t> body);
void rec_psectbound(std::span<const uint8_t> body);
void rec_psectlim(std::span<const uint8_t> body);
void rec_spacelim(std::span<const uint8_t> body);
void rec_signat(std::span<const uint8_t> body);
void rec_dabs(std::span<const uint8_t> body, int pass);
void rec_sym(std::span<const uint8_t> body, int pass);
void rec_end(int pass);
void module_start2();
void fold_pending();
// Notes that a psect's ps_pending may be non-zero, for the next fold.
void pending_touch(Psect *p);
// The psects noted by pending_touch since the last fold.
const std::vector<Psect *> &pending_list();
void write_symbol(LinkSymbol *s);
void line_at(uint32_t offset);
void lines_sort();
extern const LineRecord *g_lineNow;

// ---- ranges.cpp ------------------------------------------------------------
extern RangeList g_master;
void Addrange(RangeList &list, Psect *cls, uint32_t lo, uint32_t len, uint32_t overrun,
              uint32_t load, bool no_check, ClassRange *before = nullptr, size_t beforeIndex = 0);
void Subrange(RangeList &list, uint32_t from, uint32_t to, uint8_t space);
uint32_t MapLink2Load(uint32_t address, uint8_t space);
void build_master_list();
bool chain_alloc(RangeList &list, LinkSymbol *p, uint32_t lo_bound, uint32_t hi_bound,
                 bool force_top);
bool alloc_in_class(LinkSymbol *cls, LinkSymbol *p, uint32_t min, uint32_t &link,
                    uint32_t &load, bool force_top);
void finalise_psect(LinkSymbol *p);
uint32_t select_segment(uint32_t n, Psect *p, uint32_t load, uint32_t link);
void unroll(LinkSymbol *p);
extern std::vector<Segment> g_segments;
extern std::vector<std::pair<uint8_t, uint32_t>> g_spaceEnds;
extern uint32_t g_largestFree;
void acfsm_issue(const Psect *p);
Segment &new_segment(const Psect *p, uint32_t size, uint32_t load, uint32_t link,
                     const std::string &name, const std::string &cls, uint8_t space,
                     uint8_t delta);

// ---- place.cpp -------------------------------------------------------------
void place_psects();

// ---- reloc.cpp -------------------------------------------------------------
void rec_reloc2(std::span<const uint8_t> body);
void rec_condexpr(std::span<const uint8_t> body);
void rec_listreloc2(std::span<const uint8_t> body);

// ---- call.cpp --------------------------------------------------------------
void rec_fninfo(std::span<const uint8_t> body);
void rec_fnconf(std::span<const uint8_t> body);
void rec_fnalign(std::span<const uint8_t> body);
// End of pass 1, before placement: lays out the compiled stack (or with -R
// writes the graph out); true when it added to a psect's size.
bool call_build();
// With -R: the call graph as FNCONF and FNINFO records (after the symbols).
void call_writeRelocatable();

// ---- driver.cpp ------------------------------------------------------------
// Runs passes 0, 1 and 2 over `inputs` (opt set, output open).
void link_passes();
void module_begin();
void dispatch(uint8_t type, std::span<const uint8_t> body);
void position_hook();
// Forgets every input, record and setting, so that a new link can start in
// the same process (the fuzz harness links many inputs in one run).
void binder_reset();
void sym_reset();
void ranges_reset();
void io_reset();
void call_reset();
void reloc_reset();
// Records owned by the link.
LinkSymbol *pool_symbol();
Psect *pool_psect();
Module *pool_module();

// Debug output of -Debug levels (standard error).
void dbg(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace binder

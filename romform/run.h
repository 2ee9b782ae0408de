// romform's run state: the options of the command line, everything the
// record loop collects for the image writers, and the working state of
// every module.  main owns one and passes it by reference; a second
// conversion (the fuzz harness converts many objects in one process) is a
// new RunState.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/outfile.h"
#include "objfmt/byteorder.h"
#include "romform/image.h"
#include "romform/outbuf.h"

// The symbols whose values the executable headers are built from, in the
// order of the table.
enum SpecialIndex {
  SP_Htext, SP_Hdata, SP_Hbss, SP_Ldata, SP_Hstack, SP_Bstack, SP_Bdata, SP_H_TEXT,
  SP_Bbss, SP_Ltext, SP_Lbss, SP_Btext, SP_large_code, SP_large_data, SP_is386,
  SP_atxsegadr_, SP_L_TEXT, SP_B_TEXT, SP_COUNT
};

struct SegmentEntry {
  uint32_t size = 0;
  uint32_t base = 0;
  uint32_t second = 0;  // second address
  uint16_t selector = 0;
  uint16_t kind = 0;    // 1 code, 2 data, 3 partly or wholly beyond the image
  uint16_t flags = 0;
  std::vector<uint32_t> relocs;  // offsets from the segment base
};

struct ChecksumSpec {
  uint32_t first = 0, last = 0, destFirst = 0, destLast = 0, initial = 0;
};

// One recorded relocation (the "relocation-word file"): the segment word
// (only with -8 and -L) and the full address of the relocated field.
struct RelocItem {
  uint16_t segWord = 0;
  uint32_t address = 0;
};

// A symbol as the structured formats keep it until the end.
struct KeptSymbol {
  uint32_t value = 0;
  uint16_t flags = 0;
  uint16_t selector = 0;
  std::string psect;
  std::string name;
};

constexpr uint32_t NO_START = 0xFFFFFFFFu;
constexpr unsigned MAX_SEGMENTS = 128;
constexpr unsigned MAX_CHECKSUMS = 256;

// The data records of the output (hexout.cpp).
enum class HexFormat { Ubrof, Binary, TekExt, Motorola, Tekhex, Intel };

struct RunState {
  RunState() {
    out.name = &outName;
    sym.name = &symFile;
  }
  RunState(const RunState &) = delete;
  RunState &operator=(const RunState &) = delete;

  // ---- names ----
  std::string inName = "l.obj";
  std::string outName = "l.hex";
  bool outNamed = false;
  std::string relocSym = "__Lbss";
  std::string symFile;  // -S<file>
  std::string checksumFile;  // -C<file>; empty: standard input
  bool checksumStdin = false;

  // ---- format flags ----
  bool cpm86 = false;      // -8
  bool segExe = false;     // -A
  bool binary = false;     // -B / -D
  bool binBaseSet = false; // -B<base>
  uint32_t binBase = 0;
  bool checksums = false;  // -C
  bool dosExe = false;     // -E
  bool fillGiven = false;  // -F
  uint32_t fill = 0;
  uint32_t fillEnd = 0;
  bool intelLinear = false;  // -I
  bool large = false;        // -L
  bool motorola = false;     // -M
  bool motorolaSyms = false; // -MA
  bool progN = false;        // -N
  bool progP = false;        // -P (also set by -N)
  bool reloc = false;        // -R (also set by -L)
  bool progSyms = false;     // -S after -P without -N
  bool tekhex = false;       // -T
  bool tekhexExt = false;    // -TE
  bool coff = false;         // -U
  bool coffT = false;        // -UT
  uint16_t coffMagic = 336;
  bool ubrof = false;        // -UB
  bool reverse = false;      // -V
  bool segTable = false;     // -g, -A, -x
  bool xout = false;         // -x
  std::string xoutText;
  uint32_t maxRecord = 0;    // 0: the format's default
  uint32_t rounding = 0;
  uint32_t exeParam = 0;     // -A, -E, -N, -P
  uint32_t errorLimit = 3;

  // ---- collected from the object ----
  ByteOrder order;  // from IDENT
  std::string machine;
  uint32_t start = NO_START;
  uint32_t startSeg = 0;
  uint16_t relocCount = 0;
  uint32_t special[SP_COUNT] = {};
  uint32_t relocSymValue = 0;
  std::vector<SegmentEntry> segments;
  std::vector<ChecksumSpec> checks;
  std::unordered_set<std::string> notePsects;
  std::vector<RelocItem> relocs;
  std::vector<KeptSymbol> symbols;   // COFF, program image, JR and x.out symbols
  uint32_t coffStrOffset = 4;
  uint16_t ubrofCheck = 0;

  // ---- outputs (written to files only when the run succeeds) ----
  OutBuf out;
  OutBuf sym;        // the -S<file> symbol file
  bool symOpen = false;
  OutputFile outPending, symPending;  // their files beside the targets

  // ---- the command line (options.cpp) ----
  std::string commandFile;                        // the @file the arguments came from
  const std::vector<std::string> *args = nullptr;  // for the --kvdebug trace

  // ---- working state of the modules ----
  struct ImageStore {  // image.cpp: the pages of the image
    std::vector<std::unique_ptr<ImagePage>> pages;
    std::unordered_map<uint32_t, ImagePage *> byNumber;
    std::vector<ImagePage *> sorted;
    ImagePage *current = nullptr;
  } image;
  struct HexWriter {  // hexout.cpp: the data format and where its records stand
    HexFormat format = HexFormat::Intel;
    std::string line;
    uint32_t lastUpper = 0;    // Intel HEX: the upper address last given
    int64_t binDelta = 0;      // binary: file position = address + delta
    bool binAny = false;
    uint64_t binLastEnd = 0;   // binary: address after the last run
  } hex;
  struct CoffWriter {  // coff.cpp
    uint32_t symOffset = 0;
    std::string strings;
  } coffOut;
  struct ProgImage {  // progimg.cpp: the relocation table
    uint32_t relocPos = 0;      // where the relocation table goes
    bool relocPosSet = false;   // replaced by a program-image header
    bool dosTable = false;      // the table went into the DOS header
  } prog;
  struct SegSymbols {  // segexe.cpp: the symbol table of the segmented formats
    std::vector<std::vector<uint8_t>> entries;  // the 8-byte entries, in reading order
    std::vector<std::string> names;
    uint64_t symbolBytes = 0;
    uint32_t symbolPos = 0;  // x.out: file position of the symbols
  } seg;
  uint32_t textAddress = 0;  // reader.cpp: address of the current TEXT record

  // derived
  bool dosMode() const { return dosExe || cpm86; }
  bool needSymbols() const {
    return symOpen || ubrof || reloc || dosMode() || motorolaSyms || (progP && progSyms) || coff ||
           segTable || xout;
  }
};


// The output byte order of structured headers: the object's, reversed by -V.
ByteOrder romform_headerOrder(RunState &run);

// fettle: the hex-file utility.  It reads up to five Intel HEX files into one
// sparse memory image, changes the image (find and replace, serial numbers,
// strings, fills, checksums and hashes) and writes it as one Intel HEX file
// with an optional log.
//
// The image has two layers.  Cells stored one at a time (input data, serials,
// strings, reservations, find results, checksum results) live in 64-byte
// blocks; fills live as address ranges with a generator, so a fill over the
// whole 32-bit space costs a handful of records, and only writing the image
// out is proportional to its size.  A fill only ever takes cells that are
// unused, so a cell's value is its block cell when that one is used, else the
// fill covering it.  The blocks of the image are those of the first layer,
// every block that a fill range touches, and always the block at address 0.
//
// First-layer blocks are kept in chunks and found through 4 KB pages of 64
// block numbers each.  A block whose stored cells all have one attribute
// (the usual case: data of one input) keeps that attribute once and a bit
// per cell, so the image takes about 1.3 bytes per byte of data.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/outfile.h"

namespace fettle {

struct Run;

// Cell kinds (low four bits of a cell's attribute byte).
enum : uint8_t {
  K_UNUSED = 0,
  K_FILL = 1,
  K_SERIAL = 2,
  K_STRING = 3,
  K_RESERVED = 4,
  K_CHECKSUM = 5,
  K_TRAILING = 6,
  K_REPLACE = 7,
  K_DELETE = 8,
  K_INPUT = 9,  // 9 .. 13: first .. fifth input file
};
constexpr uint8_t FORCED = 0x80;
constexpr int MAX_INPUTS = 5;
constexpr uint32_t BLOCK = 64;

inline uint8_t kind_of(uint8_t attr) { return attr & 0x0F; }
inline bool kind_empty(uint8_t attr) {
  return kind_of(attr) == K_UNUSED || kind_of(attr) == K_DELETE;
}

constexpr uint32_t PAGE = 4096;
constexpr uint32_t PAGE_BLOCKS = PAGE / BLOCK;

// 64 cells of the first layer.  The cells stored so far are the bits of
// `used`; while they all have one attribute it is `attr`, otherwise
// `mixed` is one more than the index of the block's attribute array.
struct HexBlock {
  uint8_t data[BLOCK];
  uint64_t used;
  uint32_t mixed;
  uint8_t attr;
};

struct MaskSpec {
  uint32_t start, end;
  uint32_t n;
  uint8_t m[32];
};

// One fill: its pattern, and the increment applied after each use of the
// pattern's last byte.
struct FillGen {
  uint8_t pattern[32];
  uint32_t len;
  bool hasInc;
  int64_t inc;
  unsigned __int128 base;  // the pattern as a little-endian number
};

// A range of the fill layer.  The increment count at address a is
// cntOff + a / len - anchor / len (the uses of the last pattern byte between
// the address where this stretch of stores began and a).
struct FillRun {
  uint64_t end;  // inclusive
  const FillGen *gen;
  uint64_t anchor;
  uint64_t cntOff;
};

struct InputFile {
  std::string arg;   // command-line argument (the legend name)
  std::string name;  // file name
  uint32_t records = 0;
  uint32_t cur = 0;
  FILE *fp = nullptr;
  uint8_t forced = 0;
  uint32_t shift = 0;
  uint32_t rstart = 0, rend = 0xFFFFFFFFu;
};

struct FindSpec {
  uint32_t width;
  uint64_t code, mask;
  uint32_t start, end;
  uint32_t align;
  bool warn;
  std::string title;
  uint64_t rcode, rmask;
  bool del;
  uint32_t matches;
};

struct SerialSpec {
  uint32_t addr, value, bytes;
  int32_t incr, interval;
  uint32_t reps;
  uint8_t forced;
};

struct StringSpec {
  uint32_t addr;
  std::string text;
  uint32_t tcode, tbytes;
  bool packed;
  uint8_t forced;
};

struct FillSpec {
  uint32_t start, end;
  FillGen gen;
  bool dataOnly;
};

struct ChecksumSpec {
  uint32_t dest, start, end;
  uint32_t offset;
  uint32_t width;
  bool bigEndian;
  int status;  // 1 pending, 2 scanned, 3 done
  int algorithm;
  uint32_t tcode, tlen, perCode;
  uint8_t forced;
  uint32_t poly;
  uint32_t revWidth;
  uint32_t skipWidth, skipBytes;
  std::vector<uint8_t> result;
};

// The memory image.
class Image {
  struct Page {
    uint32_t slot[PAGE_BLOCKS] = {};  // block number + 1, 0 where no block exists
  };
  using PageMap = std::map<uint32_t, Page>;

public:
  Image();
  void store(const Run &run, uint8_t data, uint32_t addr, uint8_t kind);
  // Stores n bytes at addr .. addr + n - 1 (no wrap past the top of the
  // address space) as store() would one by one; the bytes of a block whose
  // cells there hold nothing yet are copied in at once.
  void storeRun(const Run &run, const uint8_t *data, uint32_t addr, uint32_t n, uint8_t kind);
  // Adds [start, end] to the fill layer where no earlier fill lies.
  void addFill(uint64_t start, uint64_t end, const FillGen *gen, uint64_t anchor,
               uint64_t cntOff);
  // The smallest base of an existing block at or above `from` (a multiple of
  // 64); false when there is none.
  bool nextBlock(uint64_t from, uint32_t &base) const;
  // The 64 cells of an existing block, both layers merged.
  void view(const Run &run, uint32_t base, uint8_t data[BLOCK], uint8_t attr[BLOCK]) const;

  // The existing blocks in ascending order from an address on, each as
  // view() gives it: the two layers are walked side by side, so a whole-image
  // pass does no lookup per block.
  class Walker {
  public:
    Walker(const Run &run, uint64_t from);
    // The next block at or above the last one plus 64 (or `from`); false
    // when there is none.
    bool next(uint32_t &base, uint8_t data[BLOCK], uint8_t attr[BLOCK]);

  private:
    const Run &run_;
    const Image &image_;
    uint64_t at_;
    PageMap::const_iterator page_;
    std::map<uint64_t, FillRun>::const_iterator fill_;
  };

  // The first layer only (used before any fill exists): the cell at `addr`,
  // false when its block does not exist.
  bool cell(uint32_t addr, uint8_t &data, uint8_t &attr) const;
  // The first existing first-layer block at or above `from`, its cells
  // copied out; false when there is none.
  bool nextStored(uint64_t from, uint32_t &base, uint8_t data[BLOCK], uint8_t attr[BLOCK]) const;
  uint32_t lastBase() const;

private:
  static constexpr uint32_t CHUNK = 2048;  // blocks per chunk
  struct FreeChunk {
    void operator()(HexBlock *chunk) const { std::free(chunk); }
  };

  HexBlock &block(uint32_t base);
  const HexBlock &at(uint32_t slot) const { return chunks_[(slot - 1) / CHUNK].get()[(slot - 1) % CHUNK]; }
  HexBlock &at(uint32_t slot) { return chunks_[(slot - 1) / CHUNK].get()[(slot - 1) % CHUNK]; }
  uint8_t attrOf(const HexBlock &b, uint32_t i) const {
    if (b.mixed) return mixed_[b.mixed - 1][i];
    return (b.used >> i) & 1 ? b.attr : 0;
  }
  void setAttr(HexBlock &b, uint32_t i, uint8_t attr) {
    uint64_t bit = (uint64_t)1 << i;
    if (!b.mixed) {
      if (attr == 0) {
        b.used &= ~bit;
        return;
      }
      if (b.used == 0 || b.attr == attr) {
        b.attr = attr;
        b.used |= bit;
        return;
      }
      mix(b);  // a second attribute in the block: one per cell from now on
    }
    mixed_[b.mixed - 1][i] = attr;
  }
  void mix(HexBlock &b);
  void copyOut(const HexBlock &b, uint8_t data[BLOCK], uint8_t attr[BLOCK]) const;
  // The first block at or above `from` from page `p` on (which must not lie
  // past from's page); advances `p` to the page holding it.
  const HexBlock *firstFrom(PageMap::const_iterator &p, uint64_t from, uint32_t &base) const;

  PageMap pages_;
  std::vector<std::unique_ptr<HexBlock, FreeChunk>> chunks_;
  uint32_t count_ = 0;
  std::deque<std::array<uint8_t, BLOCK>> mixed_;
  PageMap::iterator last_;
  HexBlock *lastBlock_ = nullptr;  // the block last found by block()
  uint32_t lastBlockBase_ = 1;     // never a block's base until then
  std::map<uint64_t, FillRun> fills_;
};

uint8_t fill_byte(const FillGen &gen, const FillRun &fill, uint64_t addr);

// All state of one run: main owns it and passes it by reference (a second
// run is a new Run).
struct Run {
  std::string progName = "fettle";
  uint32_t unit = 1;
  bool addressingSeen = false;
  std::vector<InputFile> inputs;
  std::vector<MaskSpec> masks;
  std::vector<FindSpec> finds;
  std::vector<SerialSpec> serials;
  std::vector<StringSpec> strings;
  std::vector<std::unique_ptr<FillSpec>> fills;
  std::vector<ChecksumSpec> checksums;
  bool haveStartSeg = false;
  uint16_t cs = 0, ip = 0;
  bool haveSla = false;
  uint32_t sla = 0;
  std::vector<uint32_t> breaks;
  enum Format { INHX8M, INHX32, INHX032 } format = INHX32;
  uint32_t recordLength = 16;
  bool outputGiven = false;  // "-O..." seen
  std::string output;        // empty with -O alone: no hex output
  std::string logFile;
  bool sizeFlag = false;
  uint32_t sizeTotal = 0;
  uint32_t badChecksums = 0;  // input records whose checksum failed
  std::string log;            // log text, written out at the end
  Image image;
  // Output files not yet renamed into place, removed by the exit hook.
  std::vector<OutputFile *> pending;
  OutputFile hexPending, logPending;
};


// Legend of the cell kinds.
char kind_letter(uint8_t kind);
const char *kind_name(const Run &run, uint8_t kind);  // null for a kind without a name

// The byte used for a store of `data` at `addr` after every mask.
uint8_t apply_masks(const Run &run, uint32_t addr, uint8_t data);
void store_byte(Run &run, uint8_t data, uint32_t addr, uint8_t kind);
// store_byte for the n bytes at addr .. addr + n - 1 (no wrap past the top
// of the address space), in address order.
void store_run(Run &run, const uint8_t *data, uint32_t addr, uint32_t n, uint8_t kind);

// Command line (options.cpp).
void scan_args(Run &run, int argc, char **argv);
void apply_args(Run &run, int argc, char **argv);

// Input (hexin.cpp): reads one Intel HEX text into the image.
void read_hex(Run &run, InputFile &in, int index, const uint8_t *text, size_t length);
void read_inputs(Run &run);

// Operations (ops.cpp).
void run_operations(Run &run);

// Files written through a temporary beside the target (output.cpp).
using PendingFile = OutputFile;
bool pending_open(Run &run, PendingFile &f, const std::string &target);
bool pending_commit(Run &run, PendingFile &f);
void pending_discard(Run &run, PendingFile &f);
void discard_all_pending(Run &run);

// Output (output.cpp).
void hex_records(Run &run, FILE *fp);
void log_memory_report(Run &run, FILE *fp);
void write_outputs(Run &run, PendingFile *log);

}  // namespace fettle

// The 18-series core (VYK18): byte-addressed program memory with one- and
// two-word instructions, the access bank and BSR, W as the file register
// WREG, FSR0-2 with INDF/POSTINC/POSTDEC/PREINC/PLUSW, PRODH:PRODL, table
// reads, the hardware stack with its top-of-stack registers, and the fast
// return shadow of W, STATUS and BSR.  The extended instruction set is not
// simulated (its words stop the run as undefined).
//
// What each instruction does is the table in core18.cpp, one row an
// instruction; every program word is decoded once.
#pragma once

#include "tests/vyksim/sim.h"

namespace vyksim {

class Core18;
struct Dec18;
using Exec18 = void (*)(Core18 &, const Dec18 &);
using Op18 = uint8_t (*)(Core18 &, uint8_t F);

// STATUS flag bits, also the "flags" column of the table.
enum : uint8_t { F18_C = 0x01, F18_DC = 0x02, F18_Z = 0x04, F18_OV = 0x08, F18_N = 0x10 };

enum class Fmt18 : uint8_t { None, FDA, FA, FBA, K, N8, N11, Call, Goto, Lfsr, Movff, S, Tbl, Movlb };

struct Row18 {
  uint16_t mask, match;
  const char *name;
  Fmt18 fmt;
  Exec18 exec;
  Op18 op;
  uint8_t flags;
  uint8_t cycles;  // base cycles (taken branches and skips add theirs)
  uint8_t words;
};

struct Dec18 {
  Exec18 exec;
  Op18 op;
  uint32_t k;   // literal, target, second address
  uint16_t f;   // file field; with a = 0 already the access-bank address
  uint8_t a, d, b;
  uint8_t flags, cycles, words;
  uint16_t row;
  uint16_t word;
};

class Core18 : public Machine {
public:
  Core18(const Device &dev, const Options &opt);
  void load(const std::vector<std::pair<uint32_t, uint16_t>> &words) override;
  void reset() override;
  const Result &run() override;
  uint32_t step() override;

  uint8_t W = kPoison;
  uint32_t pc = 0;  // byte address
  uint32_t nextPc = 0;
  uint32_t extra = 0;
  uint8_t fc = 0, fdc = 0, fov = 0;
  uint32_t bsrBase = 0;
  uint8_t ws = 0, statuss = 0, bsrs = 0;  // fast-return shadow

  static constexpr uint32_t STATUS = 0xFD8, FSR2L = 0xFD9, FSR2H = 0xFDA, BSR = 0xFE0, FSR1L = 0xFE1, FSR1H = 0xFE2,
                            WREG = 0xFE8, FSR0L = 0xFE9, FSR0H = 0xFEA, INTCON = 0xFF2, PRODL = 0xFF3,
                            PRODH = 0xFF4, TABLAT = 0xFF5, TBLPTRL = 0xFF6, TBLPTRH = 0xFF7, TBLPTRU = 0xFF8,
                            PCL = 0xFF9, PCLATH = 0xFFA, PCLATU = 0xFFB, STKPTR = 0xFFC, TOSL = 0xFFD, TOSH = 0xFFE,
                            TOSU = 0xFFF, NULL_BYTE = 0x1000;

  uint32_t addr(const Dec18 &d) const { return d.a ? (bsrBase | d.f) : d.f; }
  // The byte an access reaches: a virtual indirect register becomes the
  // address its FSR gives (and the FSR moves, once per instruction).
  uint32_t resolve(uint32_t a);
  uint8_t readAt(uint32_t a) {
    uint8_t k = kind[a];
    return k == KIND_PLAIN ? ram[a] : readSlow(a, k);
  }
  void writeAt(uint32_t a, uint8_t v, uint8_t flags) {
    uint8_t k = kind[a];
    if (k == KIND_PLAIN)
      ram[a] = v;
    else
      writeSlow(a, k, v, flags);
  }
  uint8_t peek(uint32_t a) const { return ram[a]; }
  void poke(uint32_t a, uint8_t v) { writeAt(a, v, 0); }

  void skipNext();
  void branch(uint32_t n, uint32_t bits);  // PC = PC + 2 + 2 * sext(n)
  void setFlags(uint8_t which, uint8_t r) {
    uint8_t v = static_cast<uint8_t>(fc | fdc << 1 | (r == 0 ? F18_Z : 0) | fov << 3 | (r >> 7) << 4);
    ram[STATUS] = static_cast<uint8_t>((ram[STATUS] & ~which) | (v & which));
  }
  uint8_t add(uint8_t x, uint8_t y, uint8_t cin) {
    uint32_t s = x + y + cin;
    uint8_t r = static_cast<uint8_t>(s);
    fc = static_cast<uint8_t>(s >> 8 & 1);
    fdc = static_cast<uint8_t>(((x & 0xF) + (y & 0xF) + cin) >> 4 & 1);
    fov = static_cast<uint8_t>((~(x ^ y) & (x ^ r)) >> 7 & 1);
    return r;
  }
  uint8_t sub(uint8_t x, uint8_t y, uint8_t cin) { return add(x, static_cast<uint8_t>(~y), cin); }
  uint8_t carry() const { return ram[STATUS] & F18_C; }
  uint32_t fsr(uint32_t n) const;
  void setFsr(uint32_t n, uint32_t v);
  uint8_t pmByte(uint32_t address);
  void fastSave();
  void fastRestore();
  void updateBank() { bsrBase = (ram[BSR] & 0xFu) << 8; }
  uint32_t pcMask() const { return pcMask_; }
  std::string disassemble(uint32_t address) const;
  static const Row18 *table(size_t &count);

private:
  std::vector<Dec18> dec_;
  uint32_t pcMask_ = 0;
  Dec18 decode(uint32_t index) const;
  uint8_t readSlow(uint32_t a, uint8_t k);
  void writeSlow(uint32_t a, uint8_t k, uint8_t v, uint8_t flags);
  void interrupt();
};

}  // namespace vyksim

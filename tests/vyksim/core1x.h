// The 12-bit and 14-bit cores (VYK12, VYK12E, VYK12IE, VYK14, VYK14E,
// VYK14EX): W, STATUS, FSR/INDF (FSR0/FSR1 and every moviw/movwi form on
// the enhanced core), PCL/PCLATH and the page bits, banked RAM with common
// RAM and the mirrored core registers, the enhanced core's automatic
// context save on interrupt and its program-memory reads through the FSRs.
//
// What each instruction does is the table in core1x.cpp (one row an
// instruction: pattern, operation, flags, cycles).  Every program word is
// decoded once, into the handler and the fields it needs.
#pragma once

#include "tests/vyksim/sim.h"

namespace vyksim {

class Core1x;
struct Dec1x;
using Exec1x = void (*)(Core1x &, const Dec1x &);
// The data operation of a row: the result from the operand F (and W, C);
// carry and digit carry go to Core1x::fc / fdc.
using Op1x = uint8_t (*)(Core1x &, uint8_t F);

// STATUS flag bits, also the "flags" column of the tables.
enum : uint8_t { FL_C = 0x01, FL_DC = 0x02, FL_Z = 0x04 };

// Operand layouts (decoding and disassembly).
enum class Fmt1x : uint8_t { None, FD, F, FB, K, Addr, Tris, MovI, MovIK, FsrK, Bra, Bad };

struct Row1x {
  uint16_t mask, match;
  const char *name;
  Fmt1x fmt;
  Exec1x exec;
  Op1x op;
  uint8_t flags;   // FL_* the instruction writes
  uint8_t cycles;  // base cycles (a skip, a PCL write or a program-memory read adds one)
  uint8_t cores;   // which cores have it (CORE_* bits below)
};

struct Dec1x {
  Exec1x exec;
  Op1x op;
  uint16_t f;   // file field, tris port
  uint16_t k;   // literal, address, offset
  uint8_t b;    // bit number, moviw/movwi mode
  uint8_t n;    // destination bit d, or FSR number
  uint8_t flags, cycles;
  uint16_t row;  // index into the table (disassembly); 0xFFFF for none
  uint16_t word;
};

class Core1x : public Machine {
public:
  Core1x(const Device &dev, const Options &opt);
  void load(const std::vector<std::pair<uint32_t, uint16_t>> &words) override;
  void reset() override;
  const Result &run() override;
  uint32_t step() override;

  // Architectural state (public for the handlers and the unit tests).
  uint8_t W = kPoison;
  uint32_t pc = 0;
  uint32_t nextPc = 0;
  uint32_t extra = 0;     // cycles beyond the row's count for this instruction
  uint8_t fc = 0, fdc = 0;  // carry / digit carry computed by the last operation
  uint32_t bankBase = 0;  // bank part of direct addresses
  uint8_t bsr12 = 0;      // VYK12E/VYK12IE: the bank register, written only by movlb

  // Core register addresses (bank 0).
  static constexpr uint32_t INDF = 0x00, INDF1 = 0x01, PCL = 0x02, STATUS = 0x03, FSR = 0x04, FSR0L = 0x04,
                            FSR0H = 0x05, FSR1L = 0x06, FSR1H = 0x07, BSR = 0x08, WREG = 0x09, PCLATH = 0x0A,
                            INTCON = 0x0B;

  // Data access by direct file field, by canonical address, and the
  // test helpers by data address (banked, before mirroring).
  uint32_t direct(uint32_t f) const { return map_[bankBase | f]; }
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
  uint8_t peek(uint32_t address) { return ram[map_[address]]; }
  void poke(uint32_t address, uint8_t v) { writeAt(map_[address], v, 0); }
  uint32_t canonical(uint32_t address) const { return map_[address]; }

  // Control flow helpers.
  void skipNext() {
    nextPc = (nextPc + 1) & pcMask_;
    ++extra;
  }
  void jumpPaged(uint32_t k, bool isCall);  // goto / call
  void jumpPcl(uint8_t low);                // a write to PCL
  void setFlags(uint8_t which, uint8_t r) {
    uint8_t v = static_cast<uint8_t>(fc | fdc << 1 | (r == 0 ? FL_Z : 0));
    ram[STATUS] = static_cast<uint8_t>((ram[STATUS] & ~which) | (v & which));
  }
  uint8_t add(uint8_t x, uint8_t y, uint8_t cin) {
    uint32_t s = x + y + cin;
    fc = static_cast<uint8_t>(s >> 8 & 1);
    fdc = static_cast<uint8_t>(((x & 0xF) + (y & 0xF) + cin) >> 4 & 1);
    return static_cast<uint8_t>(s);
  }
  uint8_t sub(uint8_t x, uint8_t y, uint8_t cin) { return add(x, static_cast<uint8_t>(~y), cin); }
  uint8_t carry() const { return ram[STATUS] & FL_C; }

  // Indirect access through FSR (12/14-bit) or FSRn / FSRn + k (VYK14E).
  uint8_t indRead(uint32_t address);
  void indWrite(uint32_t address, uint8_t v, uint8_t flags);
  uint32_t fsrValue(uint32_t n) const { return ram[FSR0L + 2 * n] | ram[FSR0H + 2 * n] << 8; }
  void setFsr(uint32_t n, uint32_t v) {
    ram[FSR0L + 2 * n] = static_cast<uint8_t>(v);
    ram[FSR0H + 2 * n] = static_cast<uint8_t>(v >> 8);
  }
  uint32_t indfAddress() const;  // 12/14-bit: what INDF points at

  bool enhanced() const { return is14E(dev.core); }
  bool twelve() const { return is12(dev.core); }
  void updateBank();
  void softReset();
  void retfie();
  uint32_t pcMask() const { return pcMask_; }
  std::string disassemble(uint32_t address) const;

  static const Row1x *table(Core c, size_t &count);

private:
  std::vector<uint32_t> map_;  // data address -> canonical address (mirrors, common RAM)
  std::vector<uint8_t> isGpr_;
  std::vector<Dec1x> dec_;
  uint32_t pcMask_ = 0;
  uint32_t dataSize_ = 0;
  uint32_t lastBank_ = 0;  // the bank of the enhanced core's shadow and stack registers
  Dec1x decode(uint16_t word, bool isProgrammed, bool isResetWord) const;
  uint8_t readSlow(uint32_t a, uint8_t k);
  void writeSlow(uint32_t a, uint8_t k, uint8_t v, uint8_t flags);
  uint32_t linearToData(uint32_t address) const;
  void interrupt();
  void traceLine();
  void eeControl(uint32_t a, uint8_t v);
  uint8_t eeUnlock_ = 0;  // how far the EEPROM unlock sequence has come
};

}  // namespace vyksim

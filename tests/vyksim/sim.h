// vyksim: the instruction-set simulator the tests run the toolchain's hex
// images on.  This header holds what every core shares: the run options,
// the device facts the cores need (read from the device database), the
// data memory with its per-byte kind (plain, never written, special
// register), the hardware return stack that stops the run on overflow and
// underflow, the two test I/O addresses, and the result of a run.
//
// The cores themselves (core1x.h: VYK12/VYK14/VYK14E, core18.h: VYK18) are
// tables of instructions, one row each, decoded once per program word.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vyksim {

enum class Core : uint8_t { VYK12, VYK12E, VYK12IE, VYK14, VYK14E, VYK14EX, VYK18, VYK18X };

const char *coreName(Core c);
inline bool is12(Core c) { return c <= Core::VYK12IE; }
inline bool is14(Core c) { return c >= Core::VYK14 && c <= Core::VYK14EX; }
inline bool is14E(Core c) { return c == Core::VYK14E || c == Core::VYK14EX; }
inline bool is18(Core c) { return c >= Core::VYK18; }

// How general-purpose RAM starts out.
enum class RamInit : uint8_t { Poison, Zero, Random };
// What a read of a never-written RAM byte does.
enum class Uninit : uint8_t { Ignore, Report, Fail };

inline constexpr uint8_t kPoison = 0xA5;
inline constexpr int32_t kNoAddress = -1;

struct Options {
  uint64_t maxCycles = 100000000;
  RamInit ramInit = RamInit::Poison;
  uint32_t seed = 1;
  Uninit uninit = Uninit::Ignore;
  bool trace = false;
  int32_t ioOut = kNoAddress;   // data address: a byte written here is printed
  int32_t ioExit = kNoAddress;  // data address: a write ends the run with the byte as status
  std::vector<uint64_t> interrupts;  // cycles at which an interrupt is requested
  FILE *out = stdout;  // the program's output bytes
  FILE *err = stderr;  // trace, reports
};

// A range of data addresses, both ends included.
struct Span {
  uint32_t lo, hi;
};

// What a core needs to know about the device.
struct Device {
  std::string name;
  Core core = Core::VYK14;
  uint32_t romWords = 0;     // 12/14-bit: words; VYK18: words too (bytes / 2)
  uint32_t stackDepth = 8;
  uint32_t banks = 1;        // 12/14-bit
  uint32_t bankSize = 0x80;  // 12/14-bit
  std::vector<Span> gpr;     // general-purpose RAM, as data addresses (banked)
  std::vector<Span> common;  // 12/14-bit: ranges that are one and the same memory (the first is canonical)
  std::vector<uint32_t> sfrs;  // addresses of the device's registers (mirrored on 12-bit devices)
  uint32_t linearBase = 0;   // VYK14E: start of the linear GPR view (0: none)
  uint32_t accessSplit = 0x80;  // VYK18: access-bank offsets below it are RAM
  uint32_t bsrBits = 4;         // VYK18
  uint32_t ramSize = 0;         // VYK18: implemented GPR bytes
  // 14-bit data EEPROM: its place in the hex image (program-word
  // addresses, one byte a word) and the data addresses of its registers.
  uint32_t eeWordLo = 0, eeSize = 0;
  uint32_t eeAdr = 0, eeData = 0, eeCon1 = 0, eeCon2 = 0;
};

enum class Stop : uint8_t { Running, Exit, Sleep, Fail };

struct Result {
  Stop stop = Stop::Running;
  int exitByte = 0;
  std::string why;  // for a failure: what stopped the run
  uint32_t pc = 0;
  uint64_t cycles = 0;
  uint64_t instructions = 0;
  uint32_t deepestStack = 0;
};

// Kinds of data bytes.  Plain bytes are read and written directly; the
// others go through the core's special-register handler.
enum : uint8_t {
  KIND_PLAIN = 0,
  KIND_UNWRITTEN = 1,  // general-purpose RAM never written since reset
  KIND_IO_OUT = 2,
  KIND_IO_EXIT = 3,
  KIND_CORE = 4,  // first kind a core defines for its own registers
};

// State and services every core shares.
class Machine {
public:
  Machine(const Device &dev, const Options &opt) : dev(dev), opt(opt) {}
  virtual ~Machine() = default;

  const Device &dev;
  const Options &opt;
  Result res;

  // Program memory (one entry a word) and which words the image programmed.
  std::vector<uint16_t> rom;
  std::vector<uint8_t> programmed;

  // Data memory and the kind of every byte.
  std::vector<uint8_t> ram;
  std::vector<uint8_t> kind;

  std::vector<uint32_t> stack;

  // The data EEPROM (erased bytes read 0xFF), loaded from the image.
  std::vector<uint8_t> eeprom;

  // Loads program words (from the hex image) and resets the machine.
  virtual void load(const std::vector<std::pair<uint32_t, uint16_t>> &words) = 0;
  virtual void reset() = 0;
  // Runs until the program exits, sleeps or fails (or the cycle limit).
  virtual const Result &run() = 0;
  // Executes one instruction (tests); returns the cycles it took.
  virtual uint32_t step() = 0;

  bool stopped() const { return res.stop != Stop::Running; }
  void fail(uint32_t pc, const std::string &why);
  void push(uint32_t pc, uint32_t ret);
  // Pops a return address; on an empty stack the run fails and 0 comes back.
  uint32_t pop(uint32_t pc);
  // Fills RAM and marks the kinds of the I/O addresses and GPR.
  void initData(uint32_t size);
  void uninitRead(uint32_t pc, uint32_t address);
  void ioWrite(uint8_t k, uint8_t value);
  // The call chain for a failure report: "0x12 <- 0x34 ...".
  std::string callChain() const;

protected:
  // The run loop of every core: steps until the program stops, and fails
  // the run at the cycle limit (the PC shown in pcDigits hex digits).  The
  // step is called without virtual dispatch.
  template <class Core> static const Result &runCore(Core &c, int pcDigits) {
    while (!c.stopped()) {
      c.Core::step();
      if (!c.stopped() && c.res.cycles >= c.opt.maxCycles) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "cycle limit of %" PRIu64 " reached at PC 0x%0*X", c.opt.maxCycles,
                      pcDigits, static_cast<unsigned>(c.pc));
        c.fail(c.pc, buf);
      }
    }
    return c.res;
  }

  uint64_t nextInterrupt_ = UINT64_MAX;
  size_t interruptIndex_ = 0;
  void armInterrupts();
  void takeNextInterrupt();
  std::vector<uint8_t> reported_;
};

// Builds the device facts from the device database (fatal message when the
// device is unknown or its data is bad).
Device loadDevice(const char *name);

// The Intel HEX image: (byte address, byte) pairs, in file order.  Returns
// false with `error` set for a malformed file.
bool readHex(const std::string &text, std::vector<std::pair<uint32_t, uint8_t>> &bytes, std::string &error);

// Makes the core for the device.
Machine *makeMachine(const Device &dev, const Options &opt);

// Program words from image bytes: two bytes a word, little-endian, the word
// at byte address 2 * word (on VYK18 PC is that byte address).  Bytes past
// program memory (configuration, ID, EEPROM) are left out.
std::vector<std::pair<uint32_t, uint16_t>> imageWords(const Device &dev,
                                                      const std::vector<std::pair<uint32_t, uint8_t>> &bytes);
// The data EEPROM's contents from image bytes: the low byte of each word
// at the EEPROM's addresses; bytes the image leaves out read 0xFF.
std::vector<uint8_t> imageEeprom(const Device &dev, const std::vector<std::pair<uint32_t, uint8_t>> &bytes);

}  // namespace vyksim

namespace vyksim {

// The test I/O addresses a core uses unless --io names others; the same
// values are in include/vyksim.h and include/vyksim.inc.
struct IoAddresses {
  uint32_t out, exit;
};
inline IoAddresses defaultIo(Core c) {
  if (is12(c)) return {0x06, 0x01};  // the port register, TMR0
  if (c == Core::VYK14) return {0x06, 0x01};
  if (is14E(c)) return {0x0C, 0x0D};  // bank 0 registers the enhanced devices leave free
  return {0xF83, 0xF84};              // access-bank registers the 18-series devices leave free
}

}  // namespace vyksim

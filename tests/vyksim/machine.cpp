// The services every core shares: the return stack with its overflow and
// underflow stops, the data memory's start-up fill and kinds, the test I/O
// addresses, the interrupt requests of the command line, and the words of
// a hex image.
#include <algorithm>
#include <cinttypes>
#include <random>

#include "tests/vyksim/core18.h"
#include "tests/vyksim/core1x.h"
#include "tests/vyksim/sim.h"

namespace vyksim {

// The names follow the order of the Core enumerators, because the enum value is the index; a core
// added in the middle of the enum needs its name at the same place here.
const char *coreName(Core c) {
  static const char *const names[] = {"VYK12", "VYK12E", "VYK12IE", "VYK14", "VYK14E", "VYK14EX", "VYK18", "VYK18X"};
  return names[static_cast<int>(c)];
}

// The first stop wins: once the run has exited, slept or failed, a later failure changes nothing,
// so the report names the original cause.
void Machine::fail(uint32_t pc, const std::string &why) {
  if (stopped()) return;
  res.stop = Stop::Fail;
  res.why = why;
  res.pc = pc;
}

// The depth is checked before the push, so with a depth of 8 the ninth nested call fails the run
// and leaves the eight addresses in place for the call chain.
void Machine::push(uint32_t pc, uint32_t ret) {
  if (stack.size() >= dev.stackDepth) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "stack overflow (depth %u) at PC 0x%04X", dev.stackDepth, pc);
    fail(pc, buf + std::string(", call chain ") + callChain());
    return;
  }
  stack.push_back(ret);
  res.deepestStack = std::max<uint32_t>(res.deepestStack, static_cast<uint32_t>(stack.size()));
}

uint32_t Machine::pop(uint32_t pc) {
  if (stack.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "stack underflow at PC 0x%04X", pc);
    fail(pc, buf);
    return 0;
  }
  uint32_t r = stack.back();
  stack.pop_back();
  return r;
}

// Lists the innermost return address first: after pushes of 0x10 and 0x20 the text is "0x0020 <-
// 0x0010".
std::string Machine::callChain() const {
  std::string s;
  char buf[16];
  for (size_t i = stack.size(); i-- > 0;) {
    std::snprintf(buf, sizeof buf, "%s0x%04X", s.empty() ? "" : " <- ", stack[i]);
    s += buf;
  }
  return s.empty() ? "(empty)" : s;
}

void Machine::initData(uint32_t size) {
  ram.assign(size, 0);
  kind.assign(size, KIND_PLAIN);
  reported_.assign(size, 0);
  // The generator is seeded anew on each call, so the same seed and device give the same random
  // RAM after every reset.
  std::mt19937 rng(opt.seed);
  for (const Span &s : dev.gpr) {
    for (uint32_t a = s.lo; a <= s.hi && a < size; ++a) {
      kind[a] = KIND_UNWRITTEN;
      switch (opt.ramInit) {
        case RamInit::Poison: ram[a] = kPoison; break;
        case RamInit::Zero: ram[a] = 0; break;
        case RamInit::Random: ram[a] = static_cast<uint8_t>(rng()); break;
      }
    }
  }
  // Marked after the RAM loop, so that an I/O address inside general-purpose RAM keeps its I/O
  // kind. The sign test comes before the cast because kNoAddress is -1.
  if (opt.ioOut >= 0 && static_cast<uint32_t>(opt.ioOut) < size) kind[opt.ioOut] = KIND_IO_OUT;
  if (opt.ioExit >= 0 && static_cast<uint32_t>(opt.ioExit) < size) kind[opt.ioExit] = KIND_IO_EXIT;
}

void Machine::uninitRead(uint32_t pc, uint32_t address) {
  if (opt.uninit == Uninit::Ignore) return;
  char buf[96];
  std::snprintf(buf, sizeof buf, "read of never-written RAM 0x%03X at PC 0x%04X", address, pc);
  if (opt.uninit == Uninit::Fail) {
    fail(pc, buf);
    return;
  }
  // In report mode each address is reported once, however often it is read; initData clears these
  // marks.
  if (reported_[address]) return;
  reported_[address] = 1;
  std::fprintf(opt.err, "vyksim: %s\n", buf);
}

void Machine::ioWrite(uint8_t k, uint8_t value) {
  if (k == KIND_IO_OUT) {
    std::fputc(value, opt.out);
    return;
  }
  if (stopped()) return;
  res.stop = Stop::Exit;
  res.exitByte = value;
}

// UINT64_MAX stands for "no request left".
void Machine::armInterrupts() {
  interruptIndex_ = 0;
  nextInterrupt_ = opt.interrupts.empty() ? UINT64_MAX : opt.interrupts[0];
}

void Machine::takeNextInterrupt() {
  ++interruptIndex_;
  nextInterrupt_ = interruptIndex_ < opt.interrupts.size() ? opt.interrupts[interruptIndex_] : UINT64_MAX;
}

// The caller owns the returned machine. It keeps references to dev and opt, so both must outlive
// it.
Machine *makeMachine(const Device &dev, const Options &opt) {
  if (is18(dev.core)) return new Core18(dev, opt);
  return new Core1x(dev, opt);
}

std::vector<std::pair<uint32_t, uint16_t>> imageWords(const Device &dev,
                                                      const std::vector<std::pair<uint32_t, uint8_t>> &bytes) {
  // Two bytes a word; a word of which only one byte is given keeps the
  // erased value in the other byte.
  std::vector<std::pair<uint32_t, uint16_t>> words;
  // Maps a word address to its index in words, -1 while unseen, so both bytes of a word meet in
  // one entry even when they are far apart in the file.
  std::vector<int32_t> slot(dev.romWords, -1);
  for (const auto &[addr, byte] : bytes) {
    uint32_t w = addr >> 1;
    if (w >= dev.romWords) continue;
    if (slot[w] < 0) {
      slot[w] = static_cast<int32_t>(words.size());
      words.push_back({w, 0xFFFF});
    }
    uint16_t &v = words[static_cast<size_t>(slot[w])].second;
    // Bytes 0x34 at 0x10 and 0x12 at 0x11 both belong to word 8, which goes from 0xFFFF to 0xFF34
    // to 0x1234. A repeated address takes the later byte.
    v = (addr & 1) ? static_cast<uint16_t>((v & 0x00FF) | (byte << 8)) : static_cast<uint16_t>((v & 0xFF00) | byte);
  }
  return words;
}

std::vector<uint8_t> imageEeprom(const Device &dev, const std::vector<std::pair<uint32_t, uint8_t>> &bytes) {
  std::vector<uint8_t> ee(dev.eeSize, 0xFF);
  for (const auto &[addr, byte] : bytes) {
    uint32_t w = addr >> 1;
    // The lower bound is tested first because the unsigned subtraction would wrap below it. With
    // eeWordLo 0x2100, byte address 0x4206 is word 0x2103 and fills ee[3]; odd addresses are
    // skipped.
    if (!(addr & 1) && w >= dev.eeWordLo && w - dev.eeWordLo < dev.eeSize) ee[w - dev.eeWordLo] = byte;
  }
  return ee;
}

}  // namespace vyksim

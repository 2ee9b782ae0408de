// Shared fixture of the simulator's unit tests: a device from the bundled
// database, a machine with instruction words placed at a PC, and one table
// row a case: (state before, instruction words, state after, cycles).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/registry.h"
#include "tests/vyksim/core18.h"
#include "tests/vyksim/core1x.h"
#include "tests/vyksim/sim.h"

namespace simtest {

using namespace vyksim;

// The repository's data directory (this file is tests/vyksim/tests/simtest.h).
inline std::string sourceData() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../../../data";
}

inline Device device(const char *name) {
  reg_set_path(REG_DAT, sourceData().c_str());
  return loadDevice(name);
}

struct Reg {
  uint32_t addr;
  uint8_t value;
};

// One instruction (or a few, `steps` of them) from a given state.
struct Case {
  const char *what;
  uint32_t pc;                  // where the words go and where execution starts
  std::vector<uint16_t> words;
  uint8_t w, status;            // before
  std::vector<Reg> before;      // data bytes before (data addresses)
  std::vector<uint32_t> stack;  // return stack before (bottom first)
  uint8_t wAfter, statusAfter;
  std::vector<Reg> after;
  uint32_t pcAfter;
  uint32_t cycles;
  int steps = 1;
  std::vector<uint32_t> stackAfter = {};
};

inline std::ostream &operator<<(std::ostream &os, const Case &c) { return os << c.what; }

template <class M> std::vector<std::pair<uint32_t, uint16_t>> placed(const Case &c, uint32_t unit) {
  std::vector<std::pair<uint32_t, uint16_t>> words;
  for (size_t i = 0; i < c.words.size(); ++i) words.push_back({c.pc / unit + static_cast<uint32_t>(i), c.words[i]});
  return words;
}

// Runs one case on a 12/14-bit machine.
inline void run1x(const Device &dev, const Case &c) {
  Options opt;
  opt.ioOut = opt.ioExit = kNoAddress;
  Core1x m(dev, opt);
  m.load(placed<Core1x>(c, 1));
  m.pc = c.pc;
  m.W = c.w;
  m.ram[Core1x::STATUS] = c.status;
  m.updateBank();
  for (const Reg &r : c.before) m.poke(r.addr, r.value);
  m.stack = c.stack;
  uint32_t cycles = 0;
  for (int i = 0; i < c.steps && !m.stopped(); ++i) cycles += m.step();
  ASSERT_FALSE(m.res.stop == Stop::Fail) << c.what << ": " << m.res.why;
  EXPECT_EQ(m.W, c.wAfter) << c.what << ": W";
  EXPECT_EQ(m.ram[Core1x::STATUS], c.statusAfter) << c.what << ": STATUS";
  for (const Reg &r : c.after) EXPECT_EQ(m.peek(r.addr), r.value) << c.what << ": byte 0x" << std::hex << r.addr;
  EXPECT_EQ(m.pc, c.pcAfter) << c.what << ": PC";
  EXPECT_EQ(cycles, c.cycles) << c.what << ": cycles";
  if (!c.stackAfter.empty() || !c.stack.empty()) {
    EXPECT_EQ(m.stack, c.stackAfter) << c.what << ": stack";
  }
}

inline void run18(const Device &dev, const Case &c) {
  Options opt;
  opt.ioOut = opt.ioExit = kNoAddress;
  Core18 m(dev, opt);
  m.load(placed<Core18>(c, 2));
  m.pc = c.pc;
  m.W = c.w;
  m.ram[Core18::STATUS] = c.status;
  for (const Reg &r : c.before) m.poke(r.addr, r.value);
  m.stack = c.stack;
  uint32_t cycles = 0;
  for (int i = 0; i < c.steps && !m.stopped(); ++i) cycles += m.step();
  ASSERT_FALSE(m.res.stop == Stop::Fail) << c.what << ": " << m.res.why;
  EXPECT_EQ(m.W, c.wAfter) << c.what << ": W";
  EXPECT_EQ(m.ram[Core18::STATUS], c.statusAfter) << c.what << ": STATUS";
  for (const Reg &r : c.after) EXPECT_EQ(m.peek(r.addr), r.value) << c.what << ": byte 0x" << std::hex << r.addr;
  EXPECT_EQ(m.pc, c.pcAfter) << c.what << ": PC";
  EXPECT_EQ(cycles, c.cycles) << c.what << ": cycles";
  if (!c.stackAfter.empty() || !c.stack.empty()) {
    EXPECT_EQ(m.stack, c.stackAfter) << c.what << ": stack";
  }
}

// A word (or words at 0) that must stop the run as a failure whose reason
// contains `why`.
struct Failure {
  const char *what;
  std::vector<uint16_t> words;
  const char *why;
  std::vector<uint32_t> stack = {};
};

template <class M> void expectFailure(const Device &dev, const Failure &f, uint32_t unit) {
  Options opt;
  opt.ioOut = opt.ioExit = kNoAddress;
  opt.maxCycles = 10000;
  M m(dev, opt);
  std::vector<std::pair<uint32_t, uint16_t>> words;
  for (size_t i = 0; i < f.words.size(); ++i) words.push_back({static_cast<uint32_t>(i), f.words[i]});
  m.load(words);
  m.pc = 0;
  m.stack = f.stack;
  m.run();
  EXPECT_EQ(m.res.stop, Stop::Fail) << f.what;
  EXPECT_NE(m.res.why.find(f.why), std::string::npos) << f.what << ": " << m.res.why;
  (void)unit;
}

}  // namespace simtest

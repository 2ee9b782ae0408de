// A fake device back end for the unit tests of drover's core: every
// operation of drover/backend.h does the least it can and notes the calls
// the tests look at, so the core's tests run without either device line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fakebackend {

// One noted call: the operation's name and its numbers.
struct Call {
  std::string op;
  uint64_t a = 0, b = 0;
};
extern std::vector<Call> calls;

}  // namespace fakebackend

// Fuzz harness of fettle's option parser: the input is one option word
// (a "-" is put in front when it lacks one), parsed into the run's
// specifications.  Options that print and end the run (-HELP, --ver) or
// open files are left out.  Fatal messages throw back here.
#include <cstdint>
#include <memory>
#include <string>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "fettle/fettle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce();
  std::string word(reinterpret_cast<const char *>(data), size);
  word = word.substr(0, word.find('\0'));
  size_t at = word[0] == '+' ? 1 : 0;
  if (word.size() <= at || word[at] != '-') word.insert(at, "-");
  char c = word.size() > at + 1 ? (char)(word[at + 1] | 0x20) : 0;
  if (c == 'h' || c == '-') return 0;
  auto run = std::make_unique<fettle::Run>();
  char *argv[] = {const_cast<char *>("fettle"), word.data(), nullptr};
  try {
    fettle::scan_args(*run, 2, argv);
    fettle::apply_args(*run, 2, argv);
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

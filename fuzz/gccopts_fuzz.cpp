// Fuzz harness of the GCC-style option translation: the first byte picks
// the device class and the table (kv8-cc's or vyk-as's rows), the rest is
// the command line, one argument a line, translated as kv8-cc and vyk-as
// translate theirs.  Handlers that end the program (help, listings,
// malformed values) unwind back here through the message printer's exit
// hook; what they print goes nowhere.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kv8-cc/gccdrv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(0);
  static const bool quietStdout = [] {
    int fd = open("/dev/null", O_WRONLY);
    if (fd >= 0) dup2(fd, 1);
    return true;
  }();
  (void)quietStdout;
  if (size == 0) return 0;
  static const uint32_t kClasses[] = {DEV_UNKNOWN, DEV_VYK1X, DEV_VYK18, DEV_WEQ};
  GccDriver d;
  d.deviceClass = kClasses[data[0] & 3];
  uint32_t mask = (data[0] & 4) ? OPT_AS : OPT_CC;
  Args args;
  std::string cur;
  for (size_t i = 1; i < size; i++) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') {
      args.push_back(cur);
      cur.clear();
    } else if (c != '\0') {
      cur += c;
    }
  }
  if (!cur.empty()) args.push_back(cur);
  try {
    options_initialize(d, mask, nullptr);
    Args out = options_handler(d, args, nullptr, true, option_noteInput);
    (void)out;
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

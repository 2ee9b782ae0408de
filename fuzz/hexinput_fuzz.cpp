// Fuzz harness of fettle's Intel HEX reader: the input is one hex file read
// into a fresh image.  Fatal messages (bad record type, non-hex characters,
// data conflicts) reach the exit hook, which throws back here.  After the
// read, the image is written out once to exercise the writer on it.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "fettle/fettle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce();
  static FILE *sink = fopen("/dev/null", "w");
  auto run = std::make_unique<fettle::Run>();
  fettle::InputFile in;
  in.arg = in.name = "fuzz.hex";
  // The second input of the run is forced, so both store paths are taken.
  run->inputs.push_back(in);
  in.forced = fettle::FORCED;
  run->inputs.push_back(in);
  try {
    size_t half = size / 2;
    fettle::read_hex(*run, run->inputs[0], 0, data, half);
    fettle::read_hex(*run, run->inputs[1], 1, data + half, size - half);
    if (sink) fettle::hex_records(*run, sink);
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

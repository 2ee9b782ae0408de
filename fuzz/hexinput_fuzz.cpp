// Fuzz harness of fettle's Intel HEX reader: the input is one hex file read
// into a fresh image.  Fatal messages (bad record type, non-hex characters,
// data conflicts) reach the exit hook, which throws back here.  After the
// read, the image is written out once to exercise the writer on it.
//
// The same text is read a second time with a mask that keeps every bit:
// a masked store goes byte by byte, so the two images (their hex output and
// size total) and the way both runs end must agree with the stores that
// copy a record's bytes into a block at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "fettle/fettle.h"

namespace {

struct Outcome {
  bool exited = false;
  uint32_t size = 0;
  std::string hex;
};

Outcome read_and_write(const uint8_t *data, size_t size, bool byteByByte) {
  Outcome o;
  auto run = std::make_unique<fettle::Run>();
  run->sizeFlag = true;
  if (byteByByte) run->masks.push_back(fettle::MaskSpec{0, 0xFFFFFFFFu, 1, {0xFF}});
  fettle::InputFile in;
  in.arg = in.name = "fuzz.hex";
  // The second input of the run is forced, so both store paths are taken.
  run->inputs.push_back(in);
  in.forced = fettle::FORCED;
  run->inputs.push_back(in);
  char *text = nullptr;
  size_t length = 0;
  FILE *sink = open_memstream(&text, &length);
  try {
    size_t half = size / 2;
    fettle::read_hex(*run, run->inputs[0], 0, data, half);
    fettle::read_hex(*run, run->inputs[1], 1, data + half, size - half);
    if (sink) fettle::hex_records(*run, sink);
  } catch (const fuzz::Exited &) {
    o.exited = true;
  }
  if (sink) fclose(sink);
  if (text) o.hex.assign(text, length);
  free(text);
  o.size = run->sizeTotal;
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Errors add up over the whole fuzzing run: no limit, so that both reads
  // of one input end the same way.
  fuzz::setUpOnce(0xFFFFFFFFu);
  const Outcome fast = read_and_write(data, size, false);
  const Outcome slow = read_and_write(data, size, true);
  // (A run that ended early has a partial size total and no output.)
  if (fast.exited != slow.exited) __builtin_trap();
  if (!fast.exited && (fast.size != slow.size || fast.hex != slow.hex)) __builtin_trap();
  return 0;
}

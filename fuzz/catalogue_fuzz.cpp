// Fuzzes the message-catalogue reader: the input is written to a temporary
// file and parsed as a catalogue, and every text read is expanded with a few
// typed arguments, as the printer would.  Reports of malformed lines are
// discarded; a path that would end the program returns here instead.
#include "common/alert.h"
#include "common/vector.h"
#include "fuzz/fuzz_support.h"

#include <csetjmp>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 65536) return 0;
  msg_setOutputHook(fuzz::quiet);
  msg_setExitHook(fuzz::jumpingExit);
  const char *path = fuzz::scratchFile("kvfuzzcat");
  if (!fuzz::writeInput(path, data, size)) return 0;
  if (setjmp(fuzz::back) == 0) {
    uint32_t highest = 0;
    if (Vector *v = msg_parseCatalogue(path, &highest)) {
      const MsgArg args[] = {MsgArg("text"), MsgArg(-7), MsgArg(3.5), MsgArg(42u)};
      for (uint32_t i = 0; i < vec_size(v); ++i)
        if (auto *r = static_cast<const MessageRecord *>(vec_elementAt(v, i)))
          (void)msg_formatArgs(r->text, args, i % 5);
      msg_freeCatalogue(v);
    }
  }
  return 0;
}

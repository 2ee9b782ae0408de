// Fuzzes the message-catalogue reader: the input is written to a temporary
// file and parsed as a catalogue, and every text read is expanded with a few
// typed arguments, as the printer would.  Reports of malformed lines are
// discarded; a path that would end the program returns here instead.
#include "common/alert.h"
#include "common/vector.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>

namespace {

std::jmp_buf back;
void discard(const char *) {}
void noExit(int) { std::longjmp(back, 1); }

const char *inputFile() {
  static char name[] = "/tmp/kvfuzzcatXXXXXX";
  static bool made = false;
  if (!made) {
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    made = true;
    std::atexit([] { unlink(name); });
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 65536) return 0;
  msg_setOutputHook(discard);
  msg_setExitHook(noExit);
  const char *path = inputFile();
  int fd = open(path, O_WRONLY | O_TRUNC);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    ssize_t w = write(fd, data + done, size - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  close(fd);
  if (setjmp(back) == 0) {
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

// Fuzz harness of file identification's content readers: the input is
// tried as an object, intermediate code, a library and an ELF image, through
// memory streams and through a file under each content-tested extension.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/fileutils.h"

namespace {

void viaStream(const uint8_t *data, size_t size, int (*test)(FILE *)) {
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  if (in == nullptr) return;
  test(in);
  fclose(in);
}

int elfTest(FILE *fp) { return which_elf_fp(fp) != 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  viaStream(data, size, fileid_is_obj_fp);
  viaStream(data, size, fileid_is_syntan_fp);
  viaStream(data, size, fileid_is_library_fp);
  viaStream(data, size, elfTest);
  // Whole-path identification under the extensions that look at content.
  static const std::string base = "fileident_fuzz_" + std::to_string(getpid());
  static const char *const exts[] = {".o", ".obj", ".a", ".lib", ".lpp", ".syntan", ".elf", ""};
  for (const char *ext : exts) {
    std::string path = base + ext;
    FILE *out = fopen(path.c_str(), "wb");
    if (out == nullptr) continue;
    fwrite(data, 1, size, out);
    fclose(out);
    fileid(path.c_str());
    unlink(path.c_str());
  }
  return 0;
}

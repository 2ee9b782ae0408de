// Fuzz harness of the object and library scanner.  The first byte of the
// input chooses the file's name (even: an object "x.obj", odd: a library
// "x.lib"); the rest is written to that file and scanned twice, the second
// scan against the tables and byte orders the first one left.  A fatal
// message throws back to the harness instead of ending the process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "c/common/lkm/obj.h"
#include "common/alert.h"
#include "common/vector.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce(1u << 30);
  static const std::string base = "/tmp/kv8_objscan_fuzz_" + std::to_string(getpid());
  if (size == 0) return 0;
  std::string path = base + ((data[0] & 1) ? ".lib" : ".obj");
  FILE *fp = fopen(path.c_str(), "wb");
  if (fp == nullptr) return 0;
  fwrite(data + 1, 1, size - 1, fp);
  fclose(fp);
  static const ObjScanHooks hooks = {[](ObjPsectEntry *) {}, [](const char *, Vector *) {}};
  for (int pass = 0; pass < 2; pass++) {
    Vector *paths = vec_new();
    vec_add(paths, path.c_str());
    try {
      obj_scan(paths, &hooks);
    } catch (const fuzz::Exited &) {
    }
    vec_destroy(paths);
  }
  Vector *syms = obj_symbols();
  vec_destroy(syms);
  obj_free();
  unlink(path.c_str());
  return 0;
}

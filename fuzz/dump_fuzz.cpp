// Fuzz harness of the dumper's record printer: every record the reader
// accepts is printed (to /dev/null) with the byte orders and versions that
// earlier records set.  The printer is part of the dump program rather than
// a library, so its source is compiled in here.  A fatal message throws back
// to the harness instead of ending the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/alert.h"
#include "fuzz/fuzz_support.h"
#include "dump/records.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::setUpOnce();
  static FILE *sink = std::fopen("/dev/null", "w");
  DumpState st;
  st.out = sink;
  st.verbose = size & 1;
  ObjReader r(data, size, OBJ_BUFFER_SIZE);
  ObjRecord rec;
  try {
    while (r.next(rec) == ObjRead::Record) {
      dump_record(st, rec);
      if (rec.type == REC_END) break;
    }
  } catch (const fuzz::Exited &) {
  }
  return 0;
}

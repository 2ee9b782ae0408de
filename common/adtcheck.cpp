// The report of a failed container precondition (see adtcheck.h).
#include "common/adtcheck.h"

#include <cstdio>
#include <cstdlib>

void adt_checkFailed(const char *expr, const char *operation, const char *file,
                     int line) {
  fflush(stdout);
  fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, operation,
          expr);
  fflush(stderr);
  abort();
}

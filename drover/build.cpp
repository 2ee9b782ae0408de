// The hooks of the build stages that follow option processing: the
// classification of the file arguments into the input lists, and the build
// itself.  Until the passes are driven from here, every file argument is
// kept in the input list and the build runs no pass.
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/options.h"
#include "drover/spine.h"

void classify_input(const char *file) { vec_add(opts.inputs, cache_string(file)); }

void run_build() {}

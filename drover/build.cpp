// The build that follows option processing: the C sources are preprocessed
// and parsed, the assembler sources assembled, each pass through run_pass.
// Code generation, linking and the output passes follow the compilation
// once they are driven from here.
#include <unistd.h>

#include <cstdio>

#include "common/alert.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/inputs.h"
#include "drover/options.h"
#include "drover/spine.h"

namespace {

const char *at(const Vector *v, uint32_t i) { return static_cast<const char *>(vec_elementAt(v, i)); }

// One C source: preprocessing, then (unless --pre) the parser.
bool compile_c_source(const char *path) {
  const char *base = source_base(path);
  if (!run_preprocessor(path, base, DEPRUN_NONE)) return false;
  if (opts.preOnly || (opts.dep & DEP_STOP)) return true;
  return run_parser(path, base);
}

bool assemble_source(const char *path, int kind) {
  if (opts.dep & DEP_STOP) return true;
  const char *base = source_base(path);
  const char *output = cache_concat(base, opts.asmOnly ? (drv.gccStyle ? "s" : "as") : (drv.gccStyle ? "o" : "obj"));
  if (opts.preOnly || opts.preprocessAsm) {
    if (!run_preprocessor(path, base, DEPRUN_NONE)) return false;
    if (opts.preOnly) return true;
    return run_assembler(cache_concat(base, drv.gccStyle ? "i" : "pre"), base, output, kind);
  }
  return run_assembler(path, base, output, kind);
}

}  // namespace

void run_build() {
  if (opts.identLength <= 30) opts.identLength = 255;
  if (!inputs.cSources && !inputs.asmSources && !inputs.syntanFiles && !inputs.objects && !inputs.hexInputs)
    msg(836);
  // From here on the passes and the driver share one stream.
  std::fflush(stderr);
  dup2(opts.errFile ? fileno(opts.errFile) : STDOUT_FILENO, STDERR_FILENO);
  if (drv.msgFormatFlag) {
    static char outBuf[1024], errBuf[1024];
    std::setvbuf(stdout, outBuf, _IOLBF, sizeof outBuf);
    std::setvbuf(stderr, errBuf, _IOLBF, sizeof errBuf);
  }
  if (build_failed()) return;
  bool echo = !opts.quiet && !drv.msgFormatFlag && vec_size(inputs.cSources) + vec_size(inputs.asmSources) >= 2;
  for (uint32_t i = 0; i < vec_size(inputs.cSources); ++i) {
    if (echo) msg_print("%s", at(inputs.cSources, i));
    compile_c_source(at(inputs.cSources, i));
  }
  if (!opts.asmOnly)
    for (uint32_t i = 0; i < vec_size(inputs.asmSources); ++i) {
      if (echo) msg_print("%s", at(inputs.asmSources, i));
      assemble_source(at(inputs.asmSources, i), ASM_USER);
    }
}

// The road of one drover build (run_build): after option processing and the
// classification of the file arguments, the passes run in a fixed order
// (compilation of every C source, assembly of every assembler source, the
// runtime support modules, the object scan, the two code-generator runs,
// the prelink and the final link with their start-up modules, the hex
// image, the debug outputs, the output libraries), and after each stage the
// build goes on only while it is clean: no pass failed and no error was
// reported.  Every stop option (-E, -S, -C, --pre, --pass1, --dep=stop, the
// library outputs) ends the road at its own place.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "c/common/lkm/obj.h"
#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/backend.h"
#include "drover/build.h"
#include "drover/compile.h"
#include "drover/inputs.h"
#include "drover/link.h"
#include "drover/memxml.h"
#include "drover/options.h"
#include "drover/spine.h"
#include "drover/usbconfig.h"
#include "drover/util.h"

namespace {

bool clean() { return !build_failed(); }
bool libraryOutput() { return (opts.output & (OUT_LPP | OUT_A | OUT_LIB)) != 0; }

// The output base: the output name without its extension and with a dot,
// in the output directory.
const char *gOutBase;

const char *outBase() {
  if (!gOutBase) {
    char *stem = osdep_stem(opts.outputBase ? opts.outputBase : "a");
    const char *name = cache_sprintf("%s.", stem);
    std::free(stem);
    gOutBase = opts.outputDir ? cache_pathJoin(opts.outputDir, name) : name;
  }
  return gOutBase;
}

// The temporary library that runtime modules and the formatted-print
// routine join: every module travels in an archive of its own.
bool add_to_temp_library(const char *module) {
  const char *archive = new_temp_name("a");
  // The reserved name is an empty file, which the librarian rightly reads
  // as a truncated library: it makes a new one in its place (written
  // beside and renamed), and the name stays registered for removal.
  std::remove(archive);
  Vector *members = vec_new();
  vec_add(members, module);
  bool ok = run_librarian(archive, members, 0);
  vec_destroy(members);
  if (ok) classify_input(archive);
  return ok;
}

// C90: macrox writes the preprocessed file, then one run per requested
// dependency kind; C99: the front end's preprocessing run writes the
// dependency files itself.  --scandep makes only the dependency runs.
bool preprocess_source(const char *base, const char *source) {
  const bool c99 = opts.std == STD_C99;
  if (!opts.scandep) {
    if (c99) {
      int kind = opts.preOnly ? DEPRUN_NONE
                 : (opts.dep & DEP_GCC) ? DEPRUN_GCC
                 : (opts.dep & DEP_LIST) ? DEPRUN_LIST : DEPRUN_NONE;
      return run_c99_preprocessor(source, base, kind);
    }
    if (!run_preprocessor(source, base, DEPRUN_NONE)) return false;
  }
  for (int kind : {DEPRUN_LIST, DEPRUN_GCC}) {
    if (!(opts.dep & (kind == DEPRUN_LIST ? DEP_LIST : DEP_GCC))) continue;
    bool ok = c99 ? run_c99_preprocessor(source, base, kind) : run_preprocessor(source, base, kind);
    if (!ok) return false;
  }
  return true;
}

bool compile_c_source(const char *path) {
  const char *source = path;
  if (cache_hasSuffixNoCase(path, ".usb")) {
    source = new_temp_name("c");
    if (!compile_usb(path, source)) return false;
  } else if (opts.weaverListing && !opts.asmlist) {
    if (!run_weaver(path, intermediate_name(path, "lst"))) return false;
  }
  const char *base = source_base(path);
  const bool c99 = opts.std == STD_C99;
  if (!c99 || opts.preOnly || opts.asmlist || (opts.dep & DEP_STOP) || opts.scandep) {
    if (!preprocess_source(base, source)) return false;
    if (opts.preOnly || (opts.dep & DEP_STOP)) return true;
    if (!c99) return run_parser(source, base);
  }
  return run_c99_front_end(source, base);
}

bool assemble_source(const char *path, int kind) {
  const char *base = source_base(path);
  const char *output = cache_concat(base, opts.asmOnly ? output_ext("as", "s") : output_ext("obj", "o"));
  if (opts.preOnly || opts.preprocessAsm) {
    if (!run_preprocessor(path, base, DEPRUN_NONE)) return false;
    if (opts.preOnly || (opts.dep & DEP_STOP)) return true;
    return run_assembler(cache_concat(base, output_ext("pre", "i")), base, output, kind);
  }
  if (opts.dep & DEP_STOP) return true;
  return run_assembler(path, base, output, kind);
}

bool build_runtime_modules(int stage) {
  Vector *sources = runtime_support_sources(stage);
  const bool onlyLibraries = opts.output && !(opts.output & ~static_cast<uint64_t>(OUT_LPP | OUT_A | OUT_LIB));
  if (count_of(sources) == 0 || onlyLibraries || opts.preOnly || (opts.dep & DEP_STOP) ||
      count_of(inputs.syntanFiles) == 0 || opts.pass1Only) {
    vec_destroy(sources);
    return true;
  }
  const uint64_t opt = opts.opt;
  opts.opt &= ~static_cast<uint64_t>(OPT_LOCAL);
  for (uint32_t i = 0; i < count_of(sources); ++i) {
    const char *src = text_at(sources, i);
    // Every runtime support source is an ordinary input (none is flagged
    // for the temporary library).
    classify_input(src);
    if (cache_hasSuffixNoCase(src, ".c"))
      compile_c_source(src);
    else
      assemble_source(src, ASM_RUNTIME);
  }
  opts.opt = opt;
  vec_destroy(sources);
  return clean();
}

bool build_output_library(bool intermediate) {
  const char *libExt = intermediate ? "lpp" : ((opts.output & OUT_A) || drv.gccStyle ? "a" : "lib");
  if (!intermediate && (opts.output & OUT_A)) libExt = "a";
  if (intermediate && (opts.output & OUT_A) && !(opts.output & OUT_LPP)) libExt = "a";
  Vector *members = vec_new();
  if (intermediate || (opts.output & OUT_A))
    for (uint32_t i = 0; i < count_of(inputs.syntanFiles); ++i) vec_add(members, text_at(inputs.syntanFiles, i));
  if (!intermediate || (opts.output & OUT_A))
    for (uint32_t i = 0; i < count_of(inputs.objects); ++i) vec_add(members, text_at(inputs.objects, i));
  bool ok = run_librarian(cache_concat(outBase(), libExt), members, 1);
  vec_destroy(members);
  return ok;
}

// Both code-generator runs; false when the program was not compiled.
bool generate_code() {
  Vector *input = vec_new();
  for (uint32_t i = 0; i < count_of(inputs.syntanFiles); ++i) vec_add(input, text_at(inputs.syntanFiles, i));
  for (uint32_t i = 0; i < count_of(inputs.syntanLibs); ++i) vec_add(input, text_at(inputs.syntanLibs, i));
  bool go = true;
  if (!opts.pass1Only && (opts.runtime & (RT_CLIB | RT_C90LIB))) {
    const char *featureFile = new_temp_name("fea");
    go = run_code_generator(1, featureFile, input, outBase()) != nullptr;
    if (go) {
      read_feature_list(featureFile);
      go = build_runtime_modules(1);
    }
    if (go && features.printfMask != 0) {
      add_printf_feature_macros();
      const char *doprnt = reg_mkpath(REG_SOURCES, "common/doprnt.c");
      go = compile_c_source(doprnt) && clean() && add_to_temp_library(intermediate_name(doprnt, "syntan"));
    }
    if (go) {
      // The temporary libraries joined the library list: the final run reads them too.
      vec_removeAll(input);
      for (uint32_t i = 0; i < count_of(inputs.syntanFiles); ++i) vec_add(input, text_at(inputs.syntanFiles, i));
      for (uint32_t i = 0; i < count_of(inputs.syntanLibs); ++i) vec_add(input, text_at(inputs.syntanLibs, i));
    }
  }
  if (go) {
    const char *assembly = run_code_generator(0, nullptr, input, outBase());
    const bool keepAsm = opts.asmOnly && !(opts.opt & OPT_ASM);
    if (assembly && !libraryOutput() && !keepAsm) {
      // With -S the assembler writes optimised assembly in place of an object.
      const char *output = cache_concat(outBase(), opts.asmOnly ? output_ext("as", "s") : output_ext("obj", "o"));
      run_assembler(assembly, outBase(), output, ASM_COMPILER);
    }
  }
  vec_destroy(input);
  return go;
}

bool link_program(const LinkFiles &files) {
  const char *startupBase = (opts.runtime & RT_KEEP) ? intermediate_name("startup", "") : new_temp_name("");
  if (!(opts.runtime & RT_NO_STARTUP) && !run_link(STAGE_PRELINK, startupBase, files)) return false;
  if (!run_link(STAGE_FINAL, startupBase, files)) return false;
  symt_init();
  symt_read(files.symFile);
  return true;
}

// The hex image, then each debug output, then the other hex kinds.
void write_outputs(const LinkFiles &files) {
  const char *hex = cache_concat(outBase(), "hex");
  if (!run_hex_converter(files.absFile, hex, OUT_INTEL)) return;
  const uint64_t debugKinds = 0x400 | 0x800 | 0x1000 | 0x4000 | 0x8000 | 0x10000;
  for (uint64_t bit = 1; bit && bit <= debugKinds; bit <<= 1)
    if ((opts.output & debugKinds & bit)) run_converter(hex, files.lkmFile, bit);
  const uint64_t hexKinds = opts.output & ~(debugKinds | OUT_INTEL | OUT_LIB | OUT_LPP | OUT_A);
  for (uint64_t bit = 1; bit; bit <<= 1) {
    if (!(hexKinds & bit)) continue;
    const char *kindExt = bit == OUT_MOT ? "s19" : bit == OUT_BIN ? "bin" : "hex";
    run_hex_converter(files.absFile, cache_concat(outBase(), kindExt), bit);
  }
}

// The object scan hands over every psect: those at an absolute address in a
// data class are taken out of that memory (a relocatable psect has no
// address of its own yet and reserves nothing).
void scanReserve(ObjPsectEntry *psect) {
  if (!psect || !psect->cls || !(psect->flags & 0x80) || psect->start > UINT32_MAX || psect->size > UINT32_MAX) return;
  reserve_absolute_psect(psect->cls, static_cast<uint32_t>(psect->start), static_cast<uint32_t>(psect->size));
}

// The librarian rewrites a library with its members in the scan's order.
void scanReorder(const char *library, Vector *members) {
  stage_time("Library builder");
  ArgList *args = arglist_new(PASS_SHELVER);
  arglist_add(args, "o");
  arglist_add(args, library);
  for (uint32_t i = 0; i < vec_size(members); ++i) arglist_add(args, text_at(members, i));
  run_pass(args);
}

const ObjScanHooks kScanHooks = {scanReserve, scanReorder};

}  // namespace

void run_build() {
  // Identifier length.
  if (opts.identLength <= 30) opts.identLength = 255;
  // The output name.
  if (!opts.outputGiven || !opts.outputBase) {
    const Vector *lists[] = {inputs.cSources, inputs.asmSources, inputs.syntanFiles, inputs.objects,
                             inputs.hexInputs};
    const char *first = nullptr;
    for (const Vector *l : lists)
      if (count_of(l)) {
        first = text_at(l, 0);
        break;
      }
    if (!first) msg_fatal(836);
    if (first) opts.outputBase = cache_replaceExtension(osdep_basename(first), opts.compileOnly ? output_ext("obj", "o") : "hex");
  }
  // Configuration data.
  config_select_device();
  // From here on the passes and the driver share one stream.
  std::fflush(stderr);
  dup2(opts.errFile ? fileno(opts.errFile) : STDOUT_FILENO, STDERR_FILENO);
  if (drv.msgFormatFlag) {
    static char outBuf[1024], errBuf[1024];
    std::setvbuf(stdout, outBuf, _IOLBF, sizeof outBuf);
    std::setvbuf(stderr, errBuf, _IOLBF, sizeof errBuf);
  }
  // Nothing more after a failure.
  if (!clean()) return;
  // The standard include options follow the -D, -I and -U options in
  // every preprocessing run (app.cpp).
  // The C sources.
  const bool echo = !opts.quiet && !drv.msgFormatFlag && count_of(inputs.cSources) + count_of(inputs.asmSources) >= 2;
  const uint32_t sourceCount = count_of(inputs.cSources) + count_of(inputs.asmSources);
  // Sources classified later (runtime modules) join the lists; the user's
  // are the ones there now.
  const uint32_t cCount = count_of(inputs.cSources), asmCount = count_of(inputs.asmSources);
  for (uint32_t i = 0; i < cCount; ++i) {
    if (echo) msg_print("%s", text_at(inputs.cSources, i));
    compile_c_source(text_at(inputs.cSources, i));
  }
  // The assembler sources.
  if (!opts.asmOnly)
    for (uint32_t i = 0; i < asmCount; ++i) {
      if (echo) msg_print("%s", text_at(inputs.asmSources, i));
      assemble_source(text_at(inputs.asmSources, i), ASM_USER);
    }
  // The rest only on a clean build whose stage-0 runtime modules built.
  if (!clean() || !build_runtime_modules(0)) return;
  if ((opts.output & (OUT_LPP | OUT_A)) && count_of(inputs.syntanFiles)) {
    build_output_library(true);
    return;
  }
  if (!opts.preOnly && count_of(inputs.objects)) obj_scan(inputs.objects, &kScanHooks);
  // Code generation.
  bool programCompiled = false;
  // --pass1 stops after the intermediate files.
  if (clean() && !opts.preOnly && !(opts.dep & DEP_STOP) && count_of(inputs.syntanFiles) && !opts.pass1Only) {
    programCompiled = generate_code();
    if (!opts.pass1Only && programCompiled) {
      if (!inputs.objects) inputs.objects = vec_new();
      vec_insert(inputs.objects, cache_concat(outBase(), output_ext("obj", "o")), 0);
    }
  }
  // The device's per-bank classes take the psects the memory report
  // names (and the software stack its placeholder range), before either
  // link step.
  register_psects();
  // The link.
  const bool linkable = clean() && (!(opts.output & OUT_A) || count_of(inputs.syntanFiles)) && !opts.compileOnly &&
                        !opts.asmOnly && !opts.preOnly && !opts.pass1Only && !(opts.dep & DEP_STOP) &&
                        !(opts.output & OUT_LIB);
  if (linkable) {
    LinkFiles files;
    files.symFile = opts.symFile ? opts.symFile : cache_concat(outBase(), "sym");
    files.lkmFile = cache_concat(outBase(), "lkm");
    files.mapFile = opts.mapGiven ? (opts.mapFile && *opts.mapFile ? opts.mapFile : cache_concat(outBase(), "map"))
                                  : new_temp_name("map");
    files.absFile = new_temp_name(output_ext("obj", "o"));
    const bool linked = link_program(files);
    if (linked) write_outputs(files);
    if (sourceCount == 1 && vec_size(drv.fileArgs) == 1 && count_of(inputs.objects) == 1 && !opts.nodel)
      std::remove(text_at(inputs.objects, 0));
    if (!linked || opts.getoption) return;
    // The memory summary, from the map read back.
    drop_transient_classes();
    FILE *map = std::fopen(files.mapFile, "r");
    if (!map) msg_fatal(141, "map", files.mapFile);
    MemorySpace *spaces = driver_spaces();
    read_map_file(map, &spaces);
    std::fclose(map);
    print_summaries(spaces, (opts.summary & (SUM_FILE | SUM_XML | SUM_XMLFULL)) != 0);
    // The code generator's function information joins the map.
    map = std::fopen(files.mapFile, "a");
    if (!map) msg_fatal(141, "map", files.mapFile);
    append_function_info(map, funcdat_file());
  }
  // The object library.
  if ((opts.output & (OUT_LIB | OUT_A)) && count_of(inputs.objects) && clean()) build_output_library(false);
}

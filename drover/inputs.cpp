// Input classification: each file argument goes into the input list of its
// kind (see inputs.h).  The kind comes from the common file identification;
// the driver only tests the word against its kind masks.
#include "drover/inputs.h"

#include "common/alert.h"
#include "common/fileutils.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/options.h"
#include "drover/spine.h"

InputLists inputs;

namespace {

// Kind masks of the file-identification word.
constexpr FileId KIND_PREPROCESSED = 0x100205;
constexpr FileId KIND_SYNTAN = 0x40;
constexpr FileId KIND_SYNTAN_LIB = 0x2010;
constexpr FileId KIND_OBJECT = 0x20;
constexpr FileId KIND_OBJECT_LIB = 0x4010;
constexpr FileId KIND_MIXED_LIB = 0x6010;
constexpr FileId KIND_HEX = 0x1000280;
constexpr FileId KIND_XML = 0x100000000200ull;
constexpr FileId KIND_TEXT = 0x200;
constexpr FileId KIND_OUTPUT = 0x100000000000ull;

Vector *&list(Vector *&v) {
  if (!v) v = vec_new();
  return v;
}

bool missing(FileId word) {
  return (word & FID_MISSING) && !(word & KIND_TEXT) && !(word & KIND_OUTPUT);
}

}  // namespace

const char *intermediate_name(const char *source, const char *ext) {
  char *stem = osdep_stem(osdep_basename(source));
  const char *name = cache_sprintf("%s.%s", stem, ext);
  free(stem);
  return opts.objDir ? cache_pathJoin(opts.objDir, name) : name;
}

void classify_input(const char *file) {
  const char *path = cache_string(file);
  inputs.fileCount++;
  FileId word = fileid(path);
  if (missing(word)) msg_fatal(141, "intput", path);
  if (fileid_is_asm_fid(word)) {
    vec_add(list(inputs.asmSources), path);
    vec_add(list(inputs.objects), intermediate_name(path, drv.gccStyle ? "o" : "obj"));
    return;
  }
  if (fileid_is_c_fid(word) || fileid_is_kind(word, KIND_PREPROCESSED)) {
    vec_add(list(inputs.cSources), path);
    vec_add(list(inputs.syntanFiles), intermediate_name(path, "syntan"));
    return;
  }
  // A library holding both objects and intermediate code carries the bits of
  // both single kinds, so it is recognised before either: its objects must
  // reach the linker as well as its intermediate code the code generator.
  if (fileid_is_kind(word, KIND_MIXED_LIB)) {
    vec_add(list(inputs.syntanLibs), path);
    vec_add(list(inputs.objects), path);
  } else if (fileid_is_kind(word, KIND_SYNTAN)) {
    vec_add(list(inputs.syntanFiles), path);
  } else if (fileid_is_kind(word, KIND_SYNTAN_LIB)) {
    vec_add(list(inputs.syntanLibs), path);
  } else if (fileid_is_kind(word, KIND_OBJECT) || fileid_is_kind(word, KIND_OBJECT_LIB)) {
    vec_add(list(inputs.objects), path);
  } else if (fileid_is_kind(word, KIND_HEX)) {
    vec_add(list(inputs.hexInputs), path);
  } else if (fileid_is_kind(word, KIND_XML)) {
    char *norm = osdep_normalizePath(path);
    inputs.summaryXml = cache_string(norm);
    free(norm);
    opts.summaryDir = inputs.summaryXml;
  } else {
    // Linker scripts of the older toolchain are not supported by this
    // device back end, so they end here too.
    msg(894, path);
  }
}

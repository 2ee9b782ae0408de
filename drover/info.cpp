// The compiler information listing (see info.h).
#include "drover/info.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>
#include <cstdlib>

#include "c/common/chipinfo.h"
#include "common/alert.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/outfile.h"
#include "common/registry.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/options.h"

namespace {

// Collects built-in function names and predefined macros while the driver runs, then prints them
// sorted, with the device names if asked. Both tables are created on the first addition, and the
// sorted helpers accept them unset. info_closeListing shuts out later macros for good but does not
// affect built-ins, so macros meant for the listing must be added before it is called.
struct MacroEntry {
  const char *name;
  const char *value;  // none for a macro without value
};

Vector *gBuiltins = nullptr;
HashTable *gMacros = nullptr;
bool gListingClosed = false;

const char *skipUnderscores(const char *s) {
  while (*s == '_') ++s;
  return s;
}

bool lessName(const char *a, const char *b) { return info_compareNames(a, b) < 0; }

std::vector<const char *> sortedBuiltins() {
  std::vector<const char *> names;
  for (uint32_t i = 0; gBuiltins && i < vec_size(gBuiltins); ++i)
    names.push_back(static_cast<const char *>(vec_elementAt(gBuiltins, i)));
  std::stable_sort(names.begin(), names.end(), lessName);
  return names;
}

std::vector<MacroEntry *> sortedMacros() {
  std::vector<MacroEntry *> macros;
  if (gMacros) {
    Vector *values = hash_values(gMacros);
    for (uint32_t i = 0; i < vec_size(values); ++i)
      macros.push_back(static_cast<MacroEntry *>(vec_elementAt(values, i)));
    // Only the temporary vector is released; the entries still belong to gMacros, so the returned
    // pointers stay usable.
    vec_destroy(values);
  }
  std::stable_sort(macros.begin(), macros.end(), [](const MacroEntry *a, const MacroEntry *b) {
    return info_compareNames(a->name, b->name) < 0;
  });
  return macros;
}

}  // namespace

int info_compareNames(const char *a, const char *b) {
  // "A" sorts before "__A": they tie once the underscores are skipped, and the full compare
  // decides. Identical names return 1, never 0, so test the result only for being negative and not
  // for equality.
  int c = std::strcmp(skipUnderscores(a), skipUnderscores(b));
  if (c == 0) c = std::strcmp(a, b);
  return c == 0 ? 1 : c;
}

void info_add_builtin(const char *name) {
  if (!gBuiltins) gBuiltins = vec_new();
  vec_addNotPresent(gBuiltins, name);
}

void info_closeListing() { gListingClosed = true; }

void info_add_macro(const char *name, const char *value) {
  DB_CHECK(name != nullptr);
  if (!name || gListingClosed) return;
  if (!gMacros) gMacros = hash_new(127, hash_strHash, hash_strCompare);
  auto *e = static_cast<MacroEntry *>(hash_lookup(gMacros, name));
  if (!e) {
    e = static_cast<MacroEntry *>(safe_calloc(sizeof(MacroEntry)));
    e->name = cache_string(name);
    hash_insert(gMacros, e->name, e);
  }
  // A redefinition reuses the entry, so the name is listed once; a null value clears an earlier
  // one.
  e->value = value ? cache_string(value) : nullptr;
}

// Where the listing goes while it is printed.
FILE *gInfoOut = nullptr;

// The device walk is given no context, so the destination comes from gInfoOut, with standard
// output as the fallback.
int print_device_name(void *, ChipInfo *ci) {
  if (!ci || !ci->c_name) return 0;
  std::fprintf(gInfoOut ? gInfoOut : stdout, "%s\n", ci->c_name);
  return 0;
}

// The --infofile file is written under a temporary name beside it and
// renamed when the whole listing is in it, device names included.
void print_compiler_info() {
  uint64_t bits = opts.info;
  FILE *out = stdout;
  OutputFile file;
  if (opts.infoFile) {
    if (!outfile_open(file, opts.infoFile)) {
      msg(461, "compiler info", opts.infoFile);
      return;
    }
    out = file.fp;
  }
  gInfoOut = out;
  if (bits & INFO_BUILTINS)
    for (const char *name : sortedBuiltins()) std::fprintf(out, "%s\n", name);
  if (bits & (INFO_DEFINES | INFO_DEFVALS)) {
    for (const MacroEntry *m : sortedMacros()) {
      // INFO_DEFINES wins when both bits are set: with bits 0x6 a macro X of value 5 prints as
      // "#define X", with 0x4 alone as "#define X 5".
      if (!m->value || (bits & INFO_DEFINES)) std::fprintf(out, "#define %s\n", m->name);
      else std::fprintf(out, "#define %s %s\n", m->name, m->value);
    }
  }
  if (bits & INFO_CONF) {
    for (const MacroEntry *m : sortedMacros()) std::fprintf(out, "#define %s\n", m->name);
    std::vector<const char *> builtins = sortedBuiltins();
    if (!builtins.empty()) {
      std::fputc('\n', out);
      for (const char *name : builtins) std::fprintf(out, "#function %s\n", name);
    }
  }
  if (bits & INFO_DEVICES) chipinfo_forEach(reg_mkpath(REG_DAT, "ini"), nullptr, print_device_name);
  gInfoOut = nullptr;
  // Standard output has no temporary file to commit, so it is only flushed.
  if (out == stdout) {
    std::fflush(stdout);
    return;
  }
  if (!outfile_commit(file)) msg(461, "compiler info", opts.infoFile);
}

// Paths of the installation's sub-directories, with the driver's overrides
// and the C standard library selection.
#include "common/registry.h"

#include <cstdlib>
#include <string>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/stringcache.h"

namespace {

const char *const kSubdirNames[] = {nullptr,     "bin",       "lib",  "help",  "include", "dat",
                                    "sources",   "resources", "docs", "const", "include"};
constexpr int kLastKind = REG_STDLIB_INCLUDE;

// Overrides, indexed by kind; only bin, lib, include, dat and sources.
const char *gOverride[kLastKind + 1] = {};
const char *gStdlib = nullptr;
// How the traces name the overrides.
const char *const kOverrideNames[] = {"", "bin", "lib", "", "inc", "dat", "src", "", "", "", ""};

bool overridable(int kind) {
  return kind == REG_BIN || kind == REG_LIB || kind == REG_INCLUDE || kind == REG_DAT ||
         kind == REG_SOURCES;
}

// reg_path_mods: the override that serves the kind, or none.
const char *overrideFor(int kind) {
  if (kind == REG_STDLIB_INCLUDE) return gOverride[REG_INCLUDE];
  return overridable(kind) ? gOverride[kind] : nullptr;
}

}  // namespace

const char *reg_create_path(const char *base, int kind) {
  if (!base || kind < 0 || kind > kLastKind) return nullptr;
  if (kind == REG_BASE) return cache_string(base);
  std::string p = std::string(base) + "/" + kSubdirNames[kind];
  if (gStdlib && (kind == REG_LIB || kind == REG_SOURCES || kind == REG_STDLIB_INCLUDE))
    p += std::string("/") + gStdlib;
  return cache_string(p.c_str());
}

const char *reg_instdir(int kind) {
  if (kind < 0 || kind > kLastKind) return nullptr;
  if (kind == REG_STDLIB_INCLUDE && !gStdlib) kind = REG_INCLUDE;
  if (const char *o = overrideFor(kind)) return reg_create_path(o, kind);
  const char *base = kvinstdir(KVINSTDIR_FAMILY);
  if (!base || !kvinstdir_familyIsDirectory()) base = kvinstdir(KVINSTDIR_VERSION);
  if (!base) {
    TRACE("Could not locate installation directory");
    return nullptr;
  }
  return reg_create_path(base, kind);
}

const char *reg_mkpath(int kind, const char *name) {
  if (!name) return nullptr;
  if (osdep_isAbsolute(name)) return cache_string(name);
  const char *dir = reg_instdir(kind);
  if (!dir) return nullptr;
  char *joined = osdep_pathJoin(dir, name);
  const char *r = cache_string(joined);
  free(joined);
  return r;
}

int reg_set_path(int kind, const char *dir) {
  if (!overridable(kind)) return 0;
  // The message catalogue lies in the data directory: it stays the one found
  // before the override.
  if (kind == REG_DAT) msg_settleCatalogue();
  if (dir) {
    if (!osdep_exists(dir)) {
      TRACEF("Path does not exist: \"%s\"", dir);
      return 0;
    }
    if (!osdep_isDirectory(dir)) {
      TRACEF("Path is not a directory: \"%s\"", dir);
      return 0;
    }
  }
  gOverride[kind] = cache_string(dir);
  TRACEF("%s path now set to: \"%s\"", kOverrideNames[kind], dir ? dir : "");
  return 1;
}

int reg_clear_path(int kind) { return reg_set_path(kind, nullptr); }

void reg_set_c_stdlib(const char *name) { gStdlib = cache_string(name); }

const char *reg_get_c_stdlib() { return gStdlib; }

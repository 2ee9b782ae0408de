// The installation directory: where the version and installation
// directories lie, derived once from the running program's own path, and
// the version banner.
#include "common/kvinstdir.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/stringcache.h"

namespace {

const char *gVersionDir = nullptr;  // kvinstall_ver
const char *gInstallDir = nullptr;  // kvinstall_dir
// The sub-directories made from gVersionDir, each once (reset with it).
const char *gKindDirs[KVINSTDIR_LAST + 1] = {};
// Whether the family directory is a directory: -1 not looked at yet.  The
// derivation learns it from the stat it needs anyway.
int gFamilyIsDir = -1;

void forgetKindDirs() {
  for (const char *&d : gKindDirs) d = nullptr;
  gFamilyIsDir = -1;
}

const char *const kKindNames[] = {nullptr, nullptr, "bin",   "docs",   "include",
                                  "etc",   "vyk",   "weq",   "vnasmx", "vyk-as"};

constexpr char kRelease[] = "2.31";

// The text before the last '/', as osdep_dirname, in a std::string.
bool dirPart(const std::string &path, std::string *out) {
  size_t s = path.rfind('/');
  if (s == std::string::npos) return false;
  *out = path.substr(0, s);
  return true;
}

std::string lastComponent(const std::string &path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

}  // namespace

int set_kvinstall_paths(const char *progPath) {
  // Another program path may give another installation: the message
  // catalogue stays the one found from the program's own.
  if (progPath) msg_settleCatalogue();
  char *own = nullptr;
  if (!progPath) progPath = own = osdep_progPath();
  std::string prog = progPath;
  free(own);
  // The program's directory, without trailing '.' and '/'.
  std::string dir;
  if (!dirPart(prog, &dir)) {
    TRACE("ERROR - couldn't get a path based on progname");
    return 0;
  }
  while (!dir.empty() && (dir.back() == '.' || dir.back() == '/')) dir.pop_back();
  TRACEF("Application appears to be running from directory: \"%s\"", dir.c_str());
  // It must be a "bin" directory.
  std::string base = lastComponent(dir);
  if (base.empty()) {
    TRACEF("ERROR - couldn't get a basename from the path: \"%s\"", dir.c_str());
    return 0;
  }
  if (strcasecmp(base.c_str(), "bin") != 0) {
    TRACE("ERROR - the application is not running from a 'bin' directory");
    return 0;
  }
  // Up to its parent; a family directory "vyk" or "vyk-as" is skipped.
  std::string up;
  if (!dirPart(dir, &up)) {
    TRACE("ERROR - path not deep enough?");
    return 0;
  }
  std::string family = lastComponent(up);
  bool vyk = strcasecmp(family.c_str(), "vyk") == 0;
  if (vyk || strcasecmp(family.c_str(), "vyk-as") == 0) {
    if (vyk)
      TRACEF("Identified as running from the 'vyk' directory: \"%s\"", up.c_str());
    else
      TRACEF("Identified as running from the 'vyk-as' directory: \"%s\"", up.c_str());
    std::string above;
    if (!dirPart(up, &above)) {
      TRACE("ERROR - path not deep enough?");
      return 0;
    }
    up = above;
  }
  // The candidate version directory must hold "vyk".
  std::string familyDir = up + "/vyk";
  struct stat sb;
  if (::stat(familyDir.c_str(), &sb) != 0) {
    TRACEF("The 'vyk' directory could not be found: \"%s\"", familyDir.c_str());
    return 0;
  }
  bool familyIsDir = S_ISDIR(sb.st_mode);
  TRACEF("Identified 'vyk' directory: \"%s\"", familyDir.c_str());
  // The installation directory lies above it.
  std::string inst;
  if (!dirPart(up, &inst)) return 0;
  gVersionDir = cache_string(up.c_str());
  gInstallDir = cache_string(inst.c_str());
  forgetKindDirs();
  gFamilyIsDir = familyIsDir ? 1 : 0;
  TRACEF("kvinstall_ver has been set to: \"%s\"", gVersionDir);
  TRACEF("kvinstall_dir has been set to: \"%s\"", gInstallDir);
  return 1;
}

void kvinstdir_reset() {
  msg_settleCatalogue();
  gVersionDir = nullptr;
  gInstallDir = nullptr;
  forgetKindDirs();
}

const char *kvinstdir(int kind) {
  if (kind < KVINSTDIR_FIRST || kind > KVINSTDIR_LAST) {
    if (kvdebug_assertLevel() != 0)
      db_assert("kind >= KVINSTDIR_FIRST && kind <= KVINSTDIR_LAST", __FILE__, __LINE__);
    return nullptr;
  }
  if (!gVersionDir || !gInstallDir) {
    if (!set_kvinstall_paths(nullptr)) return nullptr;
  }
  if (kind == KVINSTDIR_INSTALL) return gInstallDir;
  if (kind == KVINSTDIR_VERSION) return gVersionDir;
  if (!gKindDirs[kind]) {
    std::string p = std::string(gVersionDir) + "/" + kKindNames[kind];
    gKindDirs[kind] = cache_string(p.c_str());
  }
  return gKindDirs[kind];
}

int kvinstdir_familyIsDirectory() {
  const char *family = kvinstdir(KVINSTDIR_FAMILY);
  if (!family) return 0;
  if (gFamilyIsDir < 0) gFamilyIsDir = osdep_isDirectory(family) ? 1 : 0;
  return gFamilyIsDir;
}

int kvinstdir_set(const char *path) {
  if (!path) return 1;
  msg_settleCatalogue();
  gVersionDir = cache_string(path);
  forgetKindDirs();
  char *d = osdep_dirname(path);
  gInstallDir = d ? cache_string(d) : nullptr;
  int rc = 0;
  if (!osdep_exists(path)) {
    TRACEF("Path doesn't exist: \"%s\"", path);
    rc = 1;
  } else if (!d || !osdep_exists(*d ? d : "/")) {
    TRACEF("Path doesn't exist: \"%s\"", d ? d : "");
    rc = 1;
  }
  TRACEF("Install dir set to: \"%s\"", gVersionDir);
  free(d);
  return rc;
}

const char *version_string() { return cache_string(kRelease); }

void version_print() {
  const char *app = msg_appName();
  printf("\n");
  printf("Product:\t%s\n", "KV8");
  printf("Component:\t%s\n", app ? app : "");
  printf("Version:\t%s%c\n", kRelease, ' ');
  printf("Build date:\tOct 12 2020\n");
  printf("Release:\t%s\n", "");
  printf("Build number:\t%s\n", "20201012212115");
  printf("Copyright (C) %s Quorvane. All rights reserved.\n", "2020");
}

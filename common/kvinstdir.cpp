// The installation directory: where the version and installation
// directories lie, derived once from the running program's own path, and
// the version banner.
#include "common/kvinstdir.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/osdep_internal.h"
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

// The last component of the `len` bytes at path (all of them when there is
// no '/'), and in *slash the '/' before it (none: null).
const char *lastComponent(char *path, size_t len, char **slash) {
  size_t i = len;
  while (i && path[i - 1] != '/') i--;
  *slash = i ? path + i - 1 : nullptr;
  return path + i;
}

}  // namespace

int set_kvinstall_paths(const char *progPath) {
  // Another program path may give another installation: the message
  // catalogue stays the one found from the program's own.
  if (progPath) msg_settleCatalogue();
  // One copy of the path, cut shorter in place as the derivation climbs:
  // every directory it looks at is a prefix of the one before.
  char *buf = progPath ? osdep_strdup(progPath) : osdep_progPath();
  std::unique_ptr<char, decltype(&free)> owner(buf, &free);
  // The program's directory, without trailing '.' and '/'.
  char *slash = strrchr(buf, '/');
  if (!slash) {
    TRACE("ERROR - couldn't get a path based on progname");
    return 0;
  }
  size_t len = static_cast<size_t>(slash - buf);
  while (len && (buf[len - 1] == '.' || buf[len - 1] == '/')) len--;
  buf[len] = '\0';
  TRACEF("Application appears to be running from directory: \"%s\"", buf);
  // It must be a "bin" directory.
  const char *base = lastComponent(buf, len, &slash);
  if (!*base) {
    TRACEF("ERROR - couldn't get a basename from the path: \"%s\"", buf);
    return 0;
  }
  if (!cache_sameNoCase(base, "bin")) {
    TRACE("ERROR - the application is not running from a 'bin' directory");
    return 0;
  }
  // Up to its parent; a family directory "vyk" or "vyk-as" is skipped.
  if (!slash) {
    TRACE("ERROR - path not deep enough?");
    return 0;
  }
  len = static_cast<size_t>(slash - buf);
  buf[len] = '\0';
  const char *family = lastComponent(buf, len, &slash);
  bool vyk = cache_sameNoCase(family, "vyk");
  if (vyk || cache_sameNoCase(family, "vyk-as")) {
    if (vyk)
      TRACEF("Identified as running from the 'vyk' directory: \"%s\"", buf);
    else
      TRACEF("Identified as running from the 'vyk-as' directory: \"%s\"", buf);
    if (!slash) {
      TRACE("ERROR - path not deep enough?");
      return 0;
    }
    len = static_cast<size_t>(slash - buf);
    buf[len] = '\0';
  }
  // The candidate version directory must hold "vyk".  Its path is written
  // after the version directory's in the same buffer, which held at least
  // "/bin" and its terminator there, and cut back after the look.
  memcpy(buf + len, "/vyk", 5);
  struct stat sb;
  if (::stat(buf, &sb) != 0) {
    TRACEF("The 'vyk' directory could not be found: \"%s\"", buf);
    return 0;
  }
  bool familyIsDir = S_ISDIR(sb.st_mode);
  TRACEF("Identified 'vyk' directory: \"%s\"", buf);
  buf[len] = '\0';
  // The installation directory lies above it.
  lastComponent(buf, len, &slash);
  if (!slash) return 0;
  gVersionDir = cache_view(buf, len);
  gInstallDir = cache_view(buf, static_cast<size_t>(slash - buf));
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

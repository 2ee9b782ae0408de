// The installation directory: where the version and installation
// directories lie, derived once from the running program's own path, and
// the version banner.
#include "common/kvinstdir.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "common/osdep.h"
#include "common/osdep_internal.h"

namespace {

const char *gVersionDir = nullptr;  // kvinstall_ver
const char *gInstallDir = nullptr;  // kvinstall_dir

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
  char *own = nullptr;
  if (!progPath) progPath = own = osdep_progPath();
  std::string prog = progPath;
  free(own);
  // 1. The program's directory, without trailing '.' and '/'.
  std::string dir;
  if (!dirPart(prog, &dir)) return 0;
  while (!dir.empty() && (dir.back() == '.' || dir.back() == '/')) dir.pop_back();
  // 2. It must be a "bin" directory.
  std::string base = lastComponent(dir);
  if (base.empty() || strcasecmp(base.c_str(), "bin") != 0) return 0;
  // 3. Up to its parent; a family directory "vyk" or "vyk-as" is skipped.
  std::string up;
  if (!dirPart(dir, &up)) return 0;
  std::string family = lastComponent(up);
  if (strcasecmp(family.c_str(), "vyk") == 0 || strcasecmp(family.c_str(), "vyk-as") == 0) {
    std::string above;
    if (!dirPart(up, &above)) return 0;
    up = above;
  }
  // 4. The candidate version directory must hold "vyk".
  std::string vyk = up + "/vyk";
  if (!osdep_exists(vyk.c_str())) return 0;
  // 5. The installation directory lies above it.
  std::string inst;
  if (!dirPart(up, &inst)) return 0;
  gVersionDir = osdep_intern(up.c_str());
  gInstallDir = osdep_intern(inst.c_str());
  return 1;
}

void kvinstdir_reset() {
  gVersionDir = nullptr;
  gInstallDir = nullptr;
}

const char *kvinstdir(int kind) {
  if (kind < KVINSTDIR_FIRST || kind > KVINSTDIR_LAST) return nullptr;
  if (!gVersionDir || !gInstallDir) {
    if (!set_kvinstall_paths(nullptr)) return nullptr;
  }
  if (kind == KVINSTDIR_INSTALL) return gInstallDir;
  if (kind == KVINSTDIR_VERSION) return gVersionDir;
  std::string p = std::string(gVersionDir) + "/" + kKindNames[kind];
  return osdep_intern(p.c_str());
}

int kvinstdir_set(const char *path) {
  if (!path) return 1;
  gVersionDir = osdep_intern(path);
  char *d = osdep_dirname(path);
  gInstallDir = d ? osdep_intern(d) : nullptr;
  int rc = (osdep_exists(path) && d && osdep_exists(*d ? d : "/")) ? 0 : 1;
  free(d);
  return rc;
}

const char *version_string() { return osdep_intern(kRelease); }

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

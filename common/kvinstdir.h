// The installation directory, derived from where the running program lies.
//
// Accepted layouts for the program's directory:
//   <installation>/<version>/bin
//   <installation>/<version>/vyk/bin
//   <installation>/<version>/vyk-as/bin
// always with <installation>/<version>/vyk present.  Once derived (or set
// with kvinstdir_set) the directories are not derived again.  Results are
// interned strings; none (null) when the installation cannot be found.
#pragma once

enum KvInstDirKind : int {
  KVINSTDIR_INSTALL = 0,  // the installation directory
  KVINSTDIR_VERSION = 1,  // the version directory
  KVINSTDIR_BIN = 2,
  KVINSTDIR_DOCS = 3,
  KVINSTDIR_INCLUDE = 4,
  KVINSTDIR_ETC = 5,
  KVINSTDIR_FAMILY = 6,  // "vyk"
  KVINSTDIR_WEQ = 7,
  KVINSTDIR_VNASMX = 8,
  KVINSTDIR_VYKAS = 9,
  KVINSTDIR_FIRST = KVINSTDIR_INSTALL,
  KVINSTDIR_LAST = KVINSTDIR_VYKAS,
};

const char *kvinstdir(int kind);
// 0 when the version directory and its directory part both exist; 1 when
// either does not (the version directory is set all the same).
int kvinstdir_set(const char *path);

// 1 when the family directory is a directory, looked at once per derivation
// (the derivation's own look is reused); 0 also without an installation.
int kvinstdir_familyIsDirectory();

// Runs the derivation from the given program path (the program's own path
// when none) and stores the directories when it succeeds; 1 on success.
int set_kvinstall_paths(const char *progPath);
// Forgets the derived directories (tests derive again from other paths).
void kvinstdir_reset();

// The release text "2.31" (interned) and the version banner on stdout.
const char *version_string();
void version_print();

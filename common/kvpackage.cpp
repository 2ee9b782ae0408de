// The diagnostic package, the exit step of tracing and the debugger launch
// (see kvdebug.h).
//
// Every program of a build adds its files to one zip archive, each addition
// a complete open-add-close cycle, so the package is a finished archive after
// every file and the next program can add to it.  The archive library writes
// the new archive beside the old one and renames it, so an interrupted run
// never leaves a broken package.
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/contrack.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/kvdebug_state.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "common/vector.h"

const char *const kvdebug_debuggerPath = "/usr/bin/lldb";

namespace {

bool fileExists(const char *path) {
  struct stat st;
  return path != nullptr && stat(path, &st) == 0;
}

// The debugger's start-up commands: stop at every failed consistency check
// and at the entry, where the program learns that it runs under the debugger.
const char kDebuggerCommands[] =
    "break set --name db_assert\n"
    "break set --name main\n"
    "break command add 2\n"
    "expr gInDebugger=1\n"
    "DONE\n"
    "run";

void listWriter(const char *, int, const char *text) { kvdebug_puts(text); }

}  // namespace

const char *kvdebug_zipEntryName(const char *file) {
  std::string name = file ? file : "";
  for (char &c : name)
    if (c == '\\') c = '/';
  if (!name.empty() && name[0] == '/') name = "SYSTEM_ROOT/" + name.substr(1);
  return cache_string(name.c_str());
}

void kvdebug_zipAdd(const char *file, const char *comment) {
  const char *package = gKvdebug.packagePath;
  if (package == nullptr) return;
  DB_CHECK(file != NULL);
  if (file == nullptr || !fileExists(file)) return;
  const char *entry = kvdebug_zipEntryName(file);

  bool existed = fileExists(package);
  int error = 0;
  zip_t *za = zip_open(package, existed ? 0 : ZIP_CREATE, &error);
  if (za == nullptr) {
    if (existed)
      kvdebug_warning("Unable to open package zip file (%s) for reading to append \"%s\"", package, file);
    else
      kvdebug_warning("Unable to init package zip file (%s) to add \"%s\"", package, file);
    return;
  }
  zip_source_t *src = zip_source_file(za, file, 0, -1);
  zip_int64_t index = -1;
  // A file added again replaces its earlier entry (the newest contents win).
  if (src) index = zip_file_add(za, entry, src, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
  if (index < 0) {
    if (src) zip_source_free(src);
    kvdebug_warning("Unable to add archive \"%s\" (from \"%s\") to package zip (%s)", entry, file, package);
  } else {
    zip_uint64_t i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 6);
    if (comment) {
      size_t len = strlen(comment) & 0xFFFF;  // the length field has 16 bits
      zip_file_set_comment(za, i, comment, static_cast<zip_uint16_t>(len), ZIP_FL_ENC_GUESS);
    }
  }
  if (zip_close(za) != 0) {
    kvdebug_warning("Unable to finalize package zip (%s) after adding \"%s\"", package, file);
    zip_discard(za);
  }
}

void kvdebug_zipAddFile(const char *file) { kvdebug_zipAdd(file, nullptr); }

void kvdebug_finish() {
  // The container lists go into the trace before the trace is packaged, so
  // the package holds the complete trace.
  if (gKvdebug.flags & KVDEBUG_ADT) {
    // The lists are plain lines of the trace, without the source prefix.
    contrack_setTraceWriter(listWriter);
    hash_printMasterList();
    skiplist_printMasterList();
    vec_printMasterList();
    contrack_setTraceWriter(kvdebug_containerTrace);
  }
  if (gKvdebug.filePath) {
    bool top = strcmp(kvdebug_programLabel(), kvdebug_appName()) == 0;
    if (top || !gKvdebug.outGiven) {
      DB_CHECK_TEXT(gKvdebug.file != nullptr, "gFile != NULL");
      if (gKvdebug.file) fflush(gKvdebug.file);
      kvdebug_zipAdd(gKvdebug.filePath, nullptr);
    }
  }
}

int kvdebug_runDebugger(const char *program, Vector *argv, int force) {
  DB_CHECK_TEXT(program != nullptr, "app != NULL");
  if (program == nullptr) return -1;
  bool ownVector = argv == nullptr;
  if (ownVector) argv = vec_new_func(__FILE__, __LINE__);
  const char *runPath = program;
  char *cmdfile = nullptr;

  bool underDebugger = false;
  if (force || gKvdebug.debugSet != nullptr) {
    if (gKvdebug.debugger == DEBUGGER_UNTESTED) {
      gKvdebug.debugger = fileExists(kvdebug_debuggerPath) ? DEBUGGER_PRESENT : DEBUGGER_MISSING;
      if (gKvdebug.debugger == DEBUGGER_MISSING)
        kvdebug_warning("Debugger \"%s\" is not available", kvdebug_debuggerPath);
    }
    if (gKvdebug.debugger == DEBUGGER_PRESENT) {
      // The name in the debug set: last component without its extension.
      std::string name = program;
      size_t slash = name.rfind('/');
      if (slash != std::string::npos) name = name.substr(slash + 1);
      size_t dot = name.rfind('.');
      if (dot != std::string::npos) name = name.substr(0, dot);
      underDebugger = force || (gKvdebug.debugSet && hash_haskey(gKvdebug.debugSet, name.c_str()));
    }
  }

  if (underDebugger) {
    cmdfile = osdep_tmpFile();
    DB_CHECK(cmdfile != NULL);
    FILE *fp = cmdfile ? fopen(cmdfile, "w") : nullptr;
    DB_CHECK(fp != NULL);
    if (fp) {
      fputs(kDebuggerCommands, fp);
      fclose(fp);
      // program, "-s", command file, "--", program, the program's arguments.
      Vector *args = vec_new_func(__FILE__, __LINE__);
      vec_add(args, program);
      vec_add(args, "-s");
      vec_add(args, cmdfile);
      vec_add(args, "--");
      vec_add(args, program);
      for (uint32_t i = 1; i < vec_size(argv); i++) vec_add(args, vec_elementAt(argv, i));
      vec_removeAll(argv);
      vec_addAll(argv, args);
      vec_destroy(args);
      runPath = kvdebug_debuggerPath;
    }
  }
  if (vec_size(argv) == 0) vec_add(argv, program);
  vec_add(argv, nullptr);
  std::vector<char *> args;
  for (uint32_t i = 0; i < vec_size(argv); i++) args.push_back(static_cast<char *>(vec_elementAt(argv, i)));
  int status = osdep_run(runPath, args.data());
  if (ownVector) vec_destroy(argv);
  if (cmdfile) {
    remove(cmdfile);
    free(cmdfile);
  }
  return status;
}

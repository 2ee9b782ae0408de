// The diagnostic package, the exit step of tracing and the debugger launch
// (see kvdebug.h).
//
// Every program of a build adds its files to one zip archive, each addition
// a complete open-add-close cycle, so the package is a finished archive after
// every file and the next program can add to it.  The archive library writes
// the new archive beside the old one and renames it, so an interrupted run
// never leaves a broken package.
//
// The archive library (and the compression and crypto libraries it pulls
// in) is loaded only when a file is first added to the package: relocating
// it costs every program about a millisecond and a half at start, and only
// --kvdebug=zip needs it.  The header gives the types and constants; the
// functions are looked up in the shared object at that moment.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/alert.h"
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

// The archive library's shared object (the run-time package's name, not the
// development link) and the functions the package writer calls.
const char kZipLibrary[] = "libzip.so.4";

struct ZipApi {
  decltype(&zip_open) open = nullptr;
  decltype(&zip_source_file) sourceFile = nullptr;
  decltype(&zip_file_add) fileAdd = nullptr;
  decltype(&zip_source_free) sourceFree = nullptr;
  decltype(&zip_set_file_compression) setCompression = nullptr;
  decltype(&zip_file_set_comment) setComment = nullptr;
  decltype(&zip_close) close = nullptr;
  decltype(&zip_discard) discard = nullptr;
};

template <typename F> bool bind(void *lib, const char *name, F &fn) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}

// The library's functions, loaded on the first call; null (with message
// 2260 once) when the library or one of its functions is missing.
const ZipApi *zipApi() {
  static std::string tried;  // the library last tried
  static ZipApi api;
  static bool ok = false;
  const char *library = gKvdebug.zipLibrary ? gKvdebug.zipLibrary : kZipLibrary;
  if (!tried.empty() && tried == library) return ok ? &api : nullptr;
  tried = library;
  api = ZipApi{};
  ok = false;
  void *lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (lib) {
    ok = bind(lib, "zip_open", api.open) && bind(lib, "zip_source_file", api.sourceFile) &&
         bind(lib, "zip_file_add", api.fileAdd) && bind(lib, "zip_source_free", api.sourceFree) &&
         bind(lib, "zip_set_file_compression", api.setCompression) &&
         bind(lib, "zip_file_set_comment", api.setComment) && bind(lib, "zip_close", api.close) &&
         bind(lib, "zip_discard", api.discard);
  }
  if (!ok) {
    const char *why = dlerror();
    msg_noline(2260, library, why ? why : "not found", gKvdebug.packagePath ? gKvdebug.packagePath : "");
  }
  return ok ? &api : nullptr;
}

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
  const ZipApi *zip = zipApi();
  if (zip == nullptr) return;

  bool existed = fileExists(package);
  int error = 0;
  zip_t *za = zip->open(package, existed ? 0 : ZIP_CREATE, &error);
  if (za == nullptr) {
    if (existed)
      kvdebug_warning("Unable to open package zip file (%s) for reading to append \"%s\"", package, file);
    else
      kvdebug_warning("Unable to init package zip file (%s) to add \"%s\"", package, file);
    return;
  }
  zip_source_t *src = zip->sourceFile(za, file, 0, -1);
  zip_int64_t index = -1;
  // A file added again replaces its earlier entry (the newest contents win).
  if (src) index = zip->fileAdd(za, entry, src, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
  if (index < 0) {
    if (src) zip->sourceFree(src);
    kvdebug_warning("Unable to add archive \"%s\" (from \"%s\") to package zip (%s)", entry, file, package);
  } else {
    zip_uint64_t i = static_cast<zip_uint64_t>(index);
    zip->setCompression(za, i, ZIP_CM_DEFLATE, 6);
    if (comment) {
      size_t len = strlen(comment) & 0xFFFF;  // the length field has 16 bits
      zip->setComment(za, i, comment, static_cast<zip_uint16_t>(len), ZIP_FL_ENC_GUESS);
    }
  }
  if (zip->close(za) != 0) {
    kvdebug_warning("Unable to finalize package zip (%s) after adding \"%s\"", package, file);
    zip->discard(za);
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

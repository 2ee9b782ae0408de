// shelver: the librarian.  Creates and maintains libraries of object and
// intermediate-code modules.
//
//   shelver [-w][-pwidth] key [subkeys symbol] file.lib [modules ...]
//
// Options come first, then the key word (its first letter selects the
// operation, the rest are subkeys), the symbol argument when there are
// subkeys, the library and the module names.  Exit statuses: 0 success,
// 1 errors counted, 2 a file could not be opened, 3 seek error, 4 ended by
// a signal, 5 errors in pass 1 of a rewriting key, 6 bad usage or input.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <unistd.h>

#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "shelver/io.h"
#include "shelver/keys.h"

namespace {

// The arguments as read, and the command-file argument, for the trace.
int g_argc;
char **g_argv;
std::string g_commandFile;

void cleanup(int status) {
  std::fflush(stdout);
  lib_removeTemporaries();
  kvdebug_finish();
  std::exit(status);
}

void onSignal(int) {
  lib_removeTemporaries();
  _exit(LIB_SIGNAL);
}

void catchSignals() {
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

[[noreturn]] void usage() { lib_fail(LIB_BAD, "%s", LIB_USAGE); }

// The compatibility modes every pass accepts with --cmode=; the librarian
// only checks the word.
unsigned setCmode(const char *word) {
  static const char *const kModes[] = {"jrn", "ulm", "ulme", "vnasm", "vnlink", "vnlib", "zot", "iar"};
  for (unsigned i = 0; i < sizeof kModes / sizeof kModes[0]; i++)
    if (std::strcmp(word, kModes[i]) == 0) return 1u << i;
  std::fflush(stdout);
  std::fprintf(stderr, "Unknown cmode (%s)\n", word);
  return 0;
}

bool startsNoCase(const char *s, const char *prefix) {
  return strncasecmp(s, prefix, std::strlen(prefix)) == 0;
}

void optionLetters(LibRun &run, const char *p);

// A word after "--".
void longOption(LibRun &run, const char *w) {
  if (strcasecmp(w, "ver") == 0) {
    version_print();
    cleanup(LIB_OK);
  }
  if (startsNoCase(w, "edf=") || startsNoCase(w, "emax=") || startsNoCase(w, "msgdisable="))
    return;
  if (startsNoCase(w, "kvdebug=")) {
    kvdebug_parse(w);
    if (kvdebug_flags()) {
      if (!g_commandFile.empty()) kvdebug_printLine("%s", g_commandFile.c_str());
      kvdebug_printArgv(g_argc - 1, g_argv + 1);
    }
    return;
  }
  if (startsNoCase(w, "cmode=")) {
    setCmode(w + 6);
    return;
  }
  optionLetters(run, w);
}

void optionLetters(LibRun &run, const char *p) {
  for (; *p; p++) {
    switch (std::tolower(static_cast<unsigned char>(*p))) {
      case 'i': run.lastComponent = true; break;
      case 'p': {
        if (!std::isdigit(static_cast<unsigned char>(p[1]))) usage();
        long w = std::strtol(p + 1, nullptr, 10);
        run.width = static_cast<int>(w > 32767 ? 32767 : w);
        return;
      }
      case 'q': lib_settings.quiet = true; break;
      case 'u': run.unscramble = !run.unscramble; break;
      case 'w': lib_settings.noWarnings = true; return;
      case '-': longOption(run, p + 1); return;
      default: usage();
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("librarian");
  msg_setExitHook(cleanup);
  kvdebug_setProgramLabel("librarian");
  if (argc == 2 && argv[1][0] == '@') g_commandFile = argv[1];
  catchSignals();
  osdep_passArgs(&argc, &argv, "shelver");
  g_argc = argc;
  g_argv = argv;
  std::fclose(stdin);

  LibRun run;
  for (int i = 1; i < argc; i++)
    if (argv[i][0] != '-' && lib_isSyntanName(argv[i])) run.syntanInputs = true;

  int i = 1;
  for (; i < argc && argv[i][0] == '-'; i++) optionLetters(run, argv[i] + 1);
  if (argc - i < 2) usage();
  std::string keyWord = argv[i++];
  if (keyWord.size() > 1) {
    run.hasSubkeys = true;
    run.symbol = argv[i++];
    if (i >= argc) usage();
  }
  run.libName = argv[i++];
  for (; i < argc; i++) run.modules.push_back(ModuleName{argv[i], false});

  char key = static_cast<char>(std::tolower(static_cast<unsigned char>(keyWord.empty() ? 0 : keyWord[0])));
  if (!key || !std::strchr("rdxmso", key)) lib_fail(LIB_BAD, "%s", LIB_KEYS);
  if (key == 'm') {
    for (size_t k = 1; k < keyWord.size(); k++) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(keyWord[k])));
      if (c == 'd')
        run.subDefined = true;
      else if (c == 'u')
        run.subUndefined = true;
      else
        lib_fail(LIB_BAD, "%s", LIB_SUBKEYS);
    }
  }
  if (key != 'r') run.lastComponent = false;
  if (key == 'd' && run.modules.empty()) lib_fail(LIB_BAD, "delete what ?");

  lib_open(run, key);
  switch (key) {
    case 'r': key_replace(run); break;
    case 'd': key_delete(run); break;
    case 'o': key_reorder(run); break;
    case 'x': key_extract(run); break;
    case 'm': key_modules(run); break;
    case 's': key_symbols(run); break;
  }
  // A listing cut off by a full disk or a closed pipe is a failure.
  if (!osdep_flushStdout()) lib_fail(LIB_BAD, "Write error on %s file", "output");
  cleanup(lib_errorCount() ? LIB_ERRORS : LIB_OK);
}

// binder: the linker.
//
//   binder [-options] files.obj files.lib
//
// Reads the options, opens the output, then runs three passes over the
// inputs in command-line order (driver.cpp): pass 0 collects definitions and
// selects library modules, pass 1 sizes the psects and ends in placement,
// pass 2 relocates the code and writes the output object.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "objfmt/library.h"

using namespace binder;

namespace {

bool g_outputOpen = false;
bool g_reportsComplete = false;

void cleanup(int status) {
  reports_close(g_reportsComplete);
  std::fflush(stdout);
  if (g_outputOpen) {
    g_outputOpen = false;
    out_finish(false);
  }
  kvdebug_finish();
  std::exit(status);
}

// ---- options ---------------------------------------------------------------------
bool g_hasO = false;

void symbolFile(const std::string &name, int form) {
  std::string n = name.empty() ? std::string("l.sym") : name;
  if (!opt.symName.empty() && opt.symName != "l.sym") {
    if (!name.empty()) msg(394);
  } else if (opt.symName.empty() || !name.empty()) {
    opt.symName = n;
  }
  if (form > opt.symForm) opt.symForm = form;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void parseLetters(const std::string &arg) {
  const char *p = arg.c_str() + 1;
  while (*p) {
    char c = *p++;
    std::string rest(p);
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case '8': opt.eight = true; break;
      case 'A': class_ranges(rest); return;
      case 'B':
        if (c == 'B') return;
        msg(168, std::string(p - 1));
        break;
      case 'C': {
        if (rest.size() == 1 && std::strchr("nNcCfFsS", rest[0])) {
          switch (std::tolower(static_cast<unsigned char>(rest[0]))) {
            case 'n': opt.callgraph = 0; break;
            case 'c': opt.callgraph = 3; break;
            case 'f': opt.callgraph = 2; break;
            default: opt.callgraph = 1; break;
          }
          return;
        }
        if (rest.find('=') != std::string::npos) {
          class_of_psect(rest);
          return;
        }
        opt.binary = true;
        uint32_t v = 0;
        if (get_number(p, v)) opt.binBase = v;
        break;
      }
      case 'D':
        if (strcasecmp(p, "ebug") == 0) {
          opt.debug++;
          return;
        }
        if (rest.find('=') != std::string::npos) class_delta(rest);
        else symbolFile(rest, 1);
        return;
      case 'E':
        if (rest.empty()) msg_useFormats(1);
        else if (rest.size() == 1 && isDigit(rest[0])) msg_useFormats(rest[0] - '0');
        else if (!std::freopen(rest.c_str(), "a", stderr)) msg(141, "error", rest);
        else {
          static char ebuf[1024];
          std::setvbuf(stderr, ebuf, _IOLBF, sizeof ebuf);
        }
        return;
      case 'F': opt.F = true; break;
      case 'G':
        if (opt.hasG || rest.empty()) msg(387);
        opt.hasG = true;
        opt.G = rest;
        return;
      case 'H':
        if (!rest.empty() && rest[0] == '+') symbolFile(rest.substr(1), 3);
        else symbolFile(rest, 2);
        return;
      case 'I': opt.I = true; break;
      case 'J':
        if (!isDigit(*p)) msg(395);
        msg_setErrorLimit(static_cast<uint32_t>(std::strtoul(p, nullptr, 10)));
        return;
      case 'K': opt.K = true; break;
      case 'L':
        if (*p == 'M' || *p == 'm') {
          opt.LM = true;
          p++;
        } else {
          opt.L = true;
        }
        break;
      case 'M':
        if (opt.map) {
          if (!rest.empty()) msg(388);
          return;
        }
        opt.map = true;
        opt.mapName = rest;
        return;
      case 'N':
        opt.symSort = *p == 'c' ? 2 : *p == 's' ? 3 : 1;
        return;
      case 'O':
        if (g_hasO || rest.empty()) msg(389);
        g_hasO = true;
        opt.outName = rest;
        return;
      case 'P':
        if (rest.empty()) msg(390);
        opt.P.push_back(rest);
        return;
      case 'Q':
        if (rest.empty()) msg(391);
        opt.machineQ = rest;
        return;
      case 'R': opt.R = true; break;
      case 'S':
        if (rest.find('=') != std::string::npos) {
          class_size(rest);
          return;
        }
        opt.S = true;
        break;
      case 'U':
        if (rest.empty()) msg(392);
        sym_undefine(rest);
        return;
      case 'V':
        if (strncasecmp(p, "ER=", 3) == 0) {  // banner fields of the map
          std::string t(p + 3);
          std::replace(t.begin(), t.end(), '^', ' ');
          std::vector<std::string> f;
          size_t a = 0;
          for (size_t b; (b = t.find('#', a)) != std::string::npos; a = b + 1) f.push_back(t.substr(a, b - a));
          f.push_back(t.substr(a));
          const int slot[4] = {0, -1, 1, 2};  // f1 product, f2 unused, f3 detail, f4 version
          for (size_t k = 0; k < f.size() && k < 4; k++)
            if (slot[k] >= 0) {
              opt.verField[slot[k]] = f[k];
              opt.verSet[slot[k]] = true;
            }
          return;
        }
        opt.avmapName = rest;
        return;
      case 'W': {
        if (!isDigit(*p) && *p != '-') msg(393);
        long n = std::strtol(p, nullptr, 10);
        if (n >= 10) {
          opt.mapWidth = n > 100000 ? 100000 : static_cast<int>(n);
        } else if (n >= -9) {
          msg_setWarningLevel(static_cast<int32_t>(n));
        } else {
          msg(523, static_cast<int>(n));
        }
        if (rest.find('!') != std::string::npos) msg_setFailOnWarnings(1);
        return;
      }
      case 'X': opt.X = opt.Z = true; break;
      case 'Z': opt.Z = true; break;
      default: msg(168, std::string(p - 1)); break;
    }
  }
}

void parseLong(const std::string &a) {
  auto val = [&](const char *key) -> const char * {
    size_t n = std::strlen(key);
    return strncasecmp(a.c_str(), key, n) == 0 ? a.c_str() + n : nullptr;
  };
  const char *v;
  if ((v = val("--edf="))) {
    if (!msg_loadFile(v)) std::printf("Could not open error description file %s\n", v);
  } else if ((v = val("--udf="))) {
    opt.udfName = v;
  } else if ((v = val("--disl=")) || (v = val("--msgdisable="))) {
    msg_disable_list(v);
  } else if ((v = val("--emax="))) {
    msg_setErrorLimit(static_cast<uint32_t>(std::strtoul(v, nullptr, 10)));
  } else if (strcasecmp(a.c_str(), "--ver") == 0) {
    version_print();
    cleanup(0);
  } else if (strcasecmp(a.c_str(), "--norlf") == 0) {
    opt.norlf = true;
  } else if ((v = val("--ms="))) {
    opt.ms.push_back(v);
  } else if ((v = val("--lkm="))) {
    if (!*v) msg_typedText("F", "Missing argument to --lkm option");
    opt.lkmName = v;
  } else if ((v = val("--kvdebug="))) {
    kvdebug_parse(a.c_str());
  } else if ((v = val("--acfsm="))) {
    opt.acfsm = std::atoi(v);
  }
}

bool extIs(const std::string &name, const char *ext, bool nocase) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string e = name.substr(dot);
  return nocase ? strcasecmp(e.c_str(), ext) == 0 : e == ext;
}

bool isLibraryName(const std::string &n) { return extIs(n, ".lib", true) || extIs(n, ".a", true); }

}  // namespace

int main(int argc, char **argv) {
  msg_setAppName("linker");
  msg_setExitHook(cleanup);
  kvdebug_setProgramLabel("linker");
  osdep_passArgs(&argc, &argv, "binder");
  std::vector<std::string> args(argv + 1, argv + argc);

  msg_setErrorLimit(30);
  msg_setAlertHook(position_hook);

  size_t i = 0;
  for (; i < args.size(); i++) {
    const std::string &a = args[i];
    if (a.empty() || a[0] != '-') break;
    if (a == "-") continue;
    if (a.size() > 1 && a[1] == '-') parseLong(a);
    else parseLetters(a);
  }
  kvdebug_printArgv(argc - 1, argv + 1);
  std::vector<std::string> names(args.begin() + static_cast<long>(i), args.end());
  if (opt.binary && (opt.L || opt.R)) msg(616);
  if (names.empty()) msg(397);
  if (opt.outName.empty()) opt.outName = opt.binary ? "l.bin" : "l.obj";

  // The map, symbol file, LKM file and HTML report are written by the report
  // writers; the options naming them are accepted here.
  out_open();
  g_outputOpen = true;
  reports_open(argc, argv);

  sym_init();
  for (const std::string &t : opt.P) {
    size_t s = 0;
    while (s <= t.size()) {
      size_t e = t.find_first_of("+,=", s);
      if (e == std::string::npos) e = t.size();
      std::string piece = t.substr(s, e - s);
      if (!piece.empty() && !isDigit(piece[0])) {
        size_t n = 0;
        while (n < piece.size() && (std::isalnum(static_cast<unsigned char>(piece[n])) || piece[n] == '_')) n++;
        if (n) g_pNames.push_back(piece.substr(0, n));
      }
      s = e + 1;
    }
  }
  std::sort(g_pNames.begin(), g_pNames.end());

  for (const std::string &n : names) {
    if (n == opt.outName) msg(398);
    Input in;
    in.name = n;
    in.isLib = isLibraryName(n);
    in.isSyf = !in.isLib && (extIs(n, ".syf", false) || extIs(n, ".SYF", false));
    inputs.push_back(std::move(in));
  }

  link_passes();
  g_reportsComplete = true;

  bool failed = msg_hasErrors() != 0 || out_stopped();
  g_outputOpen = false;
  out_finish(!failed);
  if (!failed) kvdebug_zipAddFile(opt.outName.c_str());
  cleanup(failed || msg_hasErrors() ? 1 : 0);
}

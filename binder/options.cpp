// binder's command line: the option letters and --words, read into the
// link's options (and, for the class options -A, -C, -D, -S and -U, into its
// model of classes and symbols).
//
// Letters are case-insensitive unless noted; several may share one argument
// (as in -XZ); a letter that takes a value consumes the rest of the argument;
// an unknown letter is error 168 and parsing goes on with the next letter.
#include "binder/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "binder/binder.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"

namespace binder {

namespace {


void symbolFile(Link &lk, const std::string &name, int form) {
  std::string n = name.empty() ? std::string("l.sym") : name;
  if (!lk.opt.symbolName.empty() && lk.opt.symbolName != "l.sym") {
    if (!name.empty()) msg_fatal(394);
  } else if (lk.opt.symbolName.empty() || !name.empty()) {
    lk.opt.symbolName = n;
  }
  if (form > lk.opt.symbolForm) lk.opt.symbolForm = form;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The letters of the command line in ASCII (the programs run in the C
// locale), without a call into the C library for each.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isAlnum(char c) { return isDigit(c) || upper(c) != lower(c); }

void parseLetters(Link &lk, const std::string &arg) {
  const char *p = arg.c_str() + 1;
  while (*p) {
    char c = *p++;
    std::string rest(p);
    switch (upper(c)) {
      case '8': lk.opt.selectorAddresses = true; break;
      case 'A': class_ranges(lk, rest); return;
      case 'B':
        if (c == 'B') return;
        msg(168, std::string(p - 1));
        break;
      case 'C': {
        if (rest.size() == 1 && std::strchr("nNcCfFsS", rest[0])) {
          switch (lower(rest[0])) {
            case 'n': lk.opt.callGraphForm = 0; break;
            case 'c': lk.opt.callGraphForm = 3; break;
            case 'f': lk.opt.callGraphForm = 2; break;
            default: lk.opt.callGraphForm = 1; break;
          }
          return;
        }
        if (rest.find('=') != std::string::npos) {
          class_of_psect(lk, rest);
          return;
        }
        lk.opt.binaryOutput = true;
        uint32_t v = 0;
        if (get_number(p, v)) lk.opt.binaryBase = v;
        break;
      }
      case 'D':
        if (strcasecmp(p, "ebug") == 0) {
          lk.opt.debugLevel++;
          return;
        }
        if (rest.find('=') != std::string::npos) class_delta(lk, rest);
        else symbolFile(lk, rest, 1);
        return;
      case 'E':
        if (rest.empty()) msg_useFormats(1);
        else if (rest.size() == 1 && isDigit(rest[0])) msg_useFormats(rest[0] - '0');
        else if (!std::freopen(rest.c_str(), "a", stderr)) msg_fatal(141, "error", rest);
        else {
          static char ebuf[1024];
          std::setvbuf(stderr, ebuf, _IOLBF, sizeof ebuf);
        }
        return;
      case 'F': lk.opt.noCode = true; break;
      case 'G':
        if (lk.opt.selectorGiven || rest.empty()) msg_fatal(387);
        lk.opt.selectorGiven = true;
        lk.opt.selector = rest;
        return;
      case 'H':
        if (!rest.empty() && rest[0] == '+') symbolFile(lk, rest.substr(1), 3);
        else symbolFile(lk, rest, 2);
        return;
      case 'I': lk.opt.undefinedWarns = true; break;
      case 'J':
        if (!isDigit(*p)) msg_fatal(395);
        msg_setErrorLimit(static_cast<uint32_t>(std::strtoul(p, nullptr, 10)));
        return;
      case 'K': lk.opt.noStackSharing = true; break;
      case 'L':
        if (*p == 'M' || *p == 'm') {
          lk.opt.keepSegmentRelocations = true;
          p++;
        } else {
          lk.opt.keepRelocations = true;
        }
        break;
      case 'M':
        if (lk.opt.mapWanted) {
          if (!rest.empty()) msg_fatal(388);
          return;
        }
        lk.opt.mapWanted = true;
        lk.opt.mapName = rest;
        return;
      case 'N':
        lk.opt.mapSortOrder = *p == 'c' ? 2 : *p == 's' ? 3 : 1;
        return;
      case 'O':
        if (lk.opt.outNameGiven || rest.empty()) msg_fatal(389);
        lk.opt.outNameGiven = true;
        lk.opt.outName = rest;
        return;
      case 'P':
        if (rest.empty()) msg_fatal(390);
        lk.opt.placements.push_back(rest);
        return;
      case 'Q':
        if (rest.empty()) msg_fatal(391);
        lk.opt.machineName = rest;
        return;
      case 'R': lk.opt.relocatable = true; break;
      case 'S':
        if (rest.find('=') != std::string::npos) {
          class_size(lk, rest);
          return;
        }
        lk.opt.noSymbols = true;
        break;
      case 'U':
        if (rest.empty()) msg_fatal(392);
        sym_undefine(lk, rest);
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
              lk.opt.verField[slot[k]] = f[k];
              lk.opt.verSet[slot[k]] = true;
            }
          return;
        }
        lk.opt.avmapName = rest;
        return;
      case 'W': {
        if (!isDigit(*p) && *p != '-') msg_fatal(393);
        long n = std::strtol(p, nullptr, 10);
        if (n >= 10) {
          lk.opt.mapWidth = n > 100000 ? 100000 : static_cast<int>(n);
        } else if (n >= -9) {
          msg_setWarningLevel(static_cast<int32_t>(n));
        } else {
          msg(523, static_cast<int>(n));
        }
        if (rest.find('!') != std::string::npos) msg_setFailOnWarnings(1);
        return;
      }
      case 'X': lk.opt.noLocals = lk.opt.noCompilerSymbols = true; break;
      case 'Z': lk.opt.noCompilerSymbols = true; break;
      default: msg(168, std::string(p - 1)); break;
    }
  }
}

// --option=value words; unknown ones are ignored.
void parseLong(Link &lk, const std::string &a) {
  auto val = [&](const char *key) -> const char * {
    size_t n = std::strlen(key);
    return strncasecmp(a.c_str(), key, n) == 0 ? a.c_str() + n : nullptr;
  };
  const char *v;
  if ((v = val("--edf="))) {
    // The linker says so on standard output, where its map goes.
    if (!msg_loadFile(v)) std::printf("Could not open error description file %s\n", v);
  } else if ((v = val("--disl="))) {
    msg_disable_list(v);
  } else if (msg_passOption(a.c_str())) {
    // --emax= and --msgdisable=, applied
  } else if ((v = val("--udf="))) {
    lk.opt.htmlName = v;
  } else if (strcasecmp(a.c_str(), "--ver") == 0) {
    version_print();
    msg_exit(0);
  } else if (strcasecmp(a.c_str(), "--norlf") == 0) {
    lk.opt.noListingRewrite = true;
  } else if ((v = val("--ms="))) {
    lk.opt.memorySpaces.push_back(v);
  } else if ((v = val("--lkm="))) {
    if (!*v) msg_typedText("F", "Missing argument to --lkm option");
    lk.opt.lkmName = v;
  } else if ((v = val("--kvdebug="))) {
    kvdebug_parse(a.c_str());
  } else if ((v = val("--acfsm="))) {
    lk.opt.acfsmMessage = std::atoi(v);
  }
}

}  // namespace

size_t options_parse(Link &lk, const std::vector<std::string> &args) {
  size_t i = 0;
  for (; i < args.size(); i++) {
    const std::string &a = args[i];
    if (a.empty() || a[0] != '-') break;
    if (a == "-") continue;
    if (a.size() > 1 && a[1] == '-') parseLong(lk, a);
    else parseLetters(lk, a);
  }
  return i;
}

// The names the -P options mention (psects, classes, "with" targets), sorted:
// a module-local psect whose name is among them is placed by name.
void options_placementNames(Link &lk) {
  for (const std::string &t : lk.opt.placements) {
    size_t s = 0;
    while (s <= t.size()) {
      size_t e = t.find_first_of("+,=", s);
      if (e == std::string::npos) e = t.size();
      std::string piece = t.substr(s, e - s);
      if (!piece.empty() && !isDigit(piece[0])) {
        size_t n = 0;
        while (n < piece.size() && (isAlnum(piece[n]) || piece[n] == '_')) n++;
        if (n) lk.pNames.push_back(piece.substr(0, n));
      }
      s = e + 1;
    }
  }
  std::sort(lk.pNames.begin(), lk.pNames.end());
}

}  // namespace binder

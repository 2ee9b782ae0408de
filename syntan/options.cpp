// The options of syntan.  Letters are case-insensitive except -p, and the
// lists that name qualifiers (-A, -H, -I) and the size list (-Z) are applied
// after every option has been read, since the driver may give -Q and -J
// after them.
#include <cstdlib>
#include <cstring>
#include "common/stringcache.h"

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "c/common/cmode.h"
#include "c/common/intspec.h"
#include "syntan/context.h"
#include "syntan/driver.h"

namespace syn {
namespace {

// Returns the text after the prefix, or null when the prefix does not match. The pointer lies
// inside the argument string, so it is good only as long as that string. An option with nothing
// after the equals sign gives a pointer to an empty text, not null, so the caller still takes its
// branch.
const char *value(const std::string &a, const char *name) {
  const size_t n = std::strlen(name);
  return cache_startsNoCase(a.c_str(), name, n) ? a.c_str() + n : nullptr;
}

// Only the exact text 0 switches an option off; an empty value or a word such as "off" switches it
// on.
bool on(const char *v) { return std::strcmp(v, "0") != 0; }

[[noreturn]] void unknown(const std::string &a) {
  msg(168, a.c_str());
  msg_exit(255);
}

}  // namespace

void parse_options(Syn &s, const std::vector<std::string> &args) {
  Options &o = s.opt;
  std::string autoList, staticList, initList, sizeList;
  bool haveAuto = false, haveStatic = false, haveInit = false, haveSizes = false;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string &a = args[i];
    // The first argument that is empty or lacks a dash ends the options. For -B in.i -J both in.i
    // and -J become positional.
    if (a.empty() || a[0] != '-') break;
    if (a.size() >= 2 && a[1] == '-') {
      const char *v;
      if (msg_passOption(a.c_str())) continue;
      if (cache_sameNoCase(a.c_str(), "--leansyntan")) o.lean = true;
      else if (cache_sameNoCase(a.c_str(), "--richsyntan")) o.lean = false;
      else if (cache_sameNoCase(a.c_str(), "--constauto")) o.constauto = true;
      else if (cache_sameNoCase(a.c_str(), "--shroud")) o.shroud = true;
      else if (cache_sameNoCase(a.c_str(), "--lib")) o.lib = true;
      else if (cache_sameNoCase(a.c_str(), "--mintzl")) o.wholeProgram = false;
      else if (cache_sameNoCase(a.c_str(), "--ver")) {
        version_print();
        msg_exit(0);
      } else if ((v = value(a, "--udf="))) o.udf = v;
      else if ((v = value(a, "--disl="))) {
        // Text that is not a number converts to 0 and is skipped, and so is an empty entry:
        // "350,,9" overrides 350 and 9.
        for (const char *p = v; *p;) {
          const unsigned long n = std::strtoul(p, nullptr, 10);
          if (n) msg_override(static_cast<uint32_t>(n), 1);
          p = std::strchr(p, ',');
          if (!p) break;
          ++p;
        }
      } else if ((v = value(a, "--fipath="))) o.fipath = v;
      else if ((v = value(a, "--cmode="))) {
        o.cmode = v;
        o.cmodeBits = set_cmode(v);
      }
      else if ((v = value(a, "--cfgdata="))) {
        o.cfgdata = v;
        // Either of the two options can set this flag. The word is compared with its case, unlike
        // the option names.
        if (o.cfgdata == "disabled") o.cfgDisabled = true;
      } else if ((v = value(a, "--cfgmap="))) {
        o.cfgmap = v;
        if (o.cfgmap == "disabled") o.cfgDisabled = true;
      } else if ((v = value(a, "--bool="))) o.boolType = on(v);
      else if ((v = value(a, "--longlong="))) o.longLong = on(v);
      else if ((v = value(a, "--legacy_config="))) o.legacyConfig = on(v);
      else if ((v = value(a, "--no-prototype-is-void="))) o.noProtoIsVoid = on(v);
      else if ((v = value(a, "--lextypes="))) {
        if (cache_sameNoCase(v, "on")) o.lexTypes = true;
      } else if ((v = value(a, "--kvdebug="))) {
        kvdebug_parse(v);
      } else if ((v = value(a, "--irq="))) {
        const char *comma = std::strchr(v, ',');
        // Both parts must be present: a comma in first place or nothing after it is refused. Later
        // commas stay in the name.
        if (comma && comma[1] && comma != v) {
          o.irqs.emplace_back(std::atoi(v), comma + 1);
          isp_addINTSRC(static_cast<uint32_t>(std::strtoul(v, nullptr, 0)), comma + 1);
        } else {
          msg(2123, a.c_str());
        }
      } else if ((v = value(a, "--ivtbase="))) {
        o.ivtbase = std::strtoll(v, nullptr, 0);
        isp_setDefaultBase(static_cast<uint32_t>(o.ivtbase));
      }
      else unknown(a);
      continue;
    }
    // A lone dash stops here. As unknown() does not return, the reads of a[1] and of the text from
    // position 2 below are within the string.
    if (a.size() < 2) unknown(a);
    const char letter = a[1];
    const char *rest = a.c_str() + 2;
    if (letter < '-' || letter > 'z') unknown(a);
    // Tested before the case is folded, because -P means something else: both set the file, but -p
    // sets protoVoid and -P clears it, so the last one given wins.
    if (letter == 'p') {
      o.protoFile = rest;
      o.protoVoid = true;
      continue;
    }
    // Clearing bit 0x20 turns a small letter into its capital: 'b' 0x62 becomes 0x42. Digits fall
    // to the default case.
    switch (letter & ~0x20) {
      case 'A': autoList = rest; haveAuto = true; break;
      case 'B': o.bitType = true; break;
      case 'C': o.xref = true; o.xrefName = rest; break;
      case 'D': break;
      case 'E':
        // Nothing after the letter means mode 1 and a single digit is the mode itself. Longer text
        // is a file to append stderr to, so -E12 names a file "12".
        if (!*rest) o.msgMode = 1;
        else if (rest[0] >= '0' && rest[0] <= '9' && !rest[1]) o.msgMode = rest[0] - '0';
        else if (FILE *f = std::freopen(rest, "a", stderr)) {
          // The stream goes on using this buffer after the function returns, hence static.
          static char buf[1024];
          std::setvbuf(f, buf, _IOLBF, sizeof buf);
        }
        break;
      case 'F':
        if (cache_sameNoCase(a.c_str() + 1, "fp")) o.featurePragmas = true;
        else o.persistentFar = true;
        break;
      case 'G': o.pragmas.emplace_back(rest); break;
      case 'H': staticList = rest; haveStatic = true; break;
      case 'I':
        // A leading equals sign is a switch of its own and is removed before the rest is kept as
        // the list.
        if (*rest == '=') {
          o.initCopy = true;
          ++rest;
        }
        initList = rest;
        haveInit = true;
        break;
      case 'J': o.shortLong = true; break;
      case 'L': o.echo = true; break;
      case 'M': o.mainExit = true; break;
      case 'N': {
        const long n = std::strtol(rest, nullptr, 10);
        // Clamped to 31..255: -N10 gives 31, -N300 gives 255, and -N without digits converts to 0
        // and also gives 31.
        o.identLength = static_cast<uint32_t>(n < 31 ? 31 : n > 255 ? 255 : n);
        break;
      }
      case 'O': o.longLong = true; break;
      case 'P': o.protoFile = rest; o.protoVoid = false; break;
      case 'Q': {
        const char *c1 = std::strchr(rest, ',');
        const char *c2 = c1 ? std::strchr(c1 + 1, ',') : nullptr;
        // Two commas with something after the second are required. The first part is passed uncut,
        // so qual_define receives the text from there to the end of the argument.
        if (!c2 || !c2[1]) {
          msg(233, a.c_str());
          break;
        }
        qual_define(s, c2 + 1, rest);
        break;
      }
      case 'R':
        if ((rest[0] & ~0x20) == 'I') o.builtins = true;
        else o.constautoR = true;
        break;
      case 'S':
        if (cache_sameNoCase(a.c_str(), "-strict")) o.strict = true;
        else o.srcLines = true;
        break;
      case 'T': o.attrs.emplace_back(rest); break;
      case 'U': o.unsignedChar = true; break;
      case 'V': o.noShare = true; break;
      case 'W':
        // atoi stops at the exclamation mark, so -W-3! gives level -3 and also makes warnings
        // count as failures.
        o.warnLevel = std::atoi(rest);
        if (std::strchr(rest, '!')) o.warnFail = true;
        msg_setWarningLevel(o.warnLevel);
        if (o.warnFail) msg_setFailOnWarnings(1);
        break;
      case 'Y': ++o.bitfieldMode; break;
      case 'Z': sizeList = rest; haveSizes = true; break;
      default: unknown(a);
    }
  }
  for (; i < args.size(); ++i) o.positional.push_back(args[i]);
  // The flag tells an -A with no list, which is reported, from no -A at all. When -A is repeated
  // only the last list counts, and its bits are added to those already allowed.
  if (haveAuto) {
    if (autoList.empty()) msg(230);
    else s.quals.autoAllowed |= qual_list(s, autoList.c_str(), 229, "-A");
  }
  if (haveStatic) {
    if (staticList.empty()) msg(230);
    else s.quals.staticAllowed |= qual_list(s, staticList.c_str(), 229, "-H");
  }
  if (haveInit) {
    if (initList.empty()) msg(232);
    else s.quals.initQuals |= qual_list(s, initList.c_str(), 231, "-I");
  }
  if (haveSizes) sizes_set(s, sizeList.c_str());
  attr_init(s);
  // Derived after the loop, so --mintzl has its effect wherever it stands among the options.
  s.mintzlMode = !o.wholeProgram;
}

}  // namespace syn

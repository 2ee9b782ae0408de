// The option scan of gencode: single-letter options, the "--" words and
// the positional arguments, into the run's Settings.
//
// The driver writes the file of -C and of a bare -A as the next argument,
// the feature run's warning level as "-w9" and its feature mode as "-fp";
// all of these are taken here as their documented forms.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "c/common/cfgdata.h"
#include "c/common/classes.h"
#include "c/common/cmode.h"
#include "codegen/core.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/registry.h"
#include "common/stringcache.h"

namespace {

// The "C" locale's lower case (the program never changes its locale),
// without a library call per character.
constexpr unsigned char lower(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// The loop stops at the end of the shorter text, and the last comparison holds only when both
// ended together, so "vyk" does not equal "vyk12".
bool iequal(const char *a, const char *b) {
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

// True when text begins with prefix in any letter case. An empty prefix matches every text, so a
// caller for whom that is wrong must test for it first, as parseTestOpts does.
bool iprefix(const char *text, const char *prefix) {
  for (; *prefix; ++text, ++prefix)
    if (!*text || lower(*text) != lower(*prefix)) return false;
  return true;
}

// The mode-word bits by name.
struct ModeName {
  const char *name;
  // A bit number, not a mask: SPEEDOPT is 13 and sets 1u << 13.
  uint32_t bit;
};
constexpr ModeName kModeNames[] = {
    {"GLOBOPT", 3},  {"AUTOSTATIC", 4}, {"IEEE_DBL", 5},    {"IEEE_FLT", 6},  {"FORCEBANK", 7},
    {"VYK12", 8},    {"VYK14", 9},      {"VYK14E", 10},     {"VYKREGULAR", 11}, {"VYKMID", 12},
    {"SPEEDOPT", 13}, {"SPACEOPT", 14}, {"VYK12E", 15},     {"VYK12IE", 16},  {"VYK12COM", 17},
};

// Sets one bit of the mode word by number or by name: "-M13" and "-Mspeedopt" both set bit 13.
// Bits from earlier options stay, since the word is only ORed into. A number above 17 or an
// unknown name gets message 716 and changes nothing.
void modeOption(Settings &s, const char *arg, const char *text) {
  if (std::isdigit(static_cast<unsigned char>(*text))) {
    char *end = nullptr;
    unsigned long n = std::strtoul(text, &end, 10);
    // *end refuses text behind the digits, so "-M12x" is an error and not 12; the upper bound also
    // keeps the shift below within the word.
    if (*end || n > 17) {
      msg(716, arg);
      return;
    }
    s.mode |= 1u << n;
    return;
  }
  for (const ModeName &m : kModeNames)
    if (iequal(text, m.name)) {
      s.mode |= 1u << m.bit;
      return;
    }
  msg(716, arg);
}

// -O and -Z letters, from the third character on.
void optimiseOption(Settings &s, const char *text) {
  // Within one argument the first positive number on g or u fixes the level, so "-Og9u1" leaves 9.
  // A further -O argument starts with the flag clear and can set the level again.
  bool levelSet = false;
  // Each round takes one letter and the number directly behind it, or 0 when there is none: "g9s"
  // is g with 9, then s with 0.
  while (*text) {
    const char letter = *text++;
    long long n = 0;
    if (std::isdigit(static_cast<unsigned char>(*text))) {
      int base = 10;
      // The prefix is stepped over and the rest read in base 16, so "v0x1F" gives v the number 31.
      if (text[1] == 'x' || text[1] == 'X') base = 16, text += 2;
      char *end = nullptr;
      n = std::strtoll(text, &end, base);
      text = end;
    }
    switch (std::tolower(static_cast<unsigned char>(letter))) {
      case 'a': s.mode |= M_AUTOSTATIC; break;
      case 'f': s.mode |= M_SPEEDOPT; break;
      case 'g':
      case 'u':
        s.mode |= M_GLOBOPT;
        if (n > 0 && !levelSet) {
          s.optLevel = static_cast<int8_t>(n);
          levelSet = true;
        }
        break;
      case 'k': s.stackCheck = 1; break;
      // Accepted without effect; the case only keeps the letter away from message 747.
      case 'l': break;
      case 's': s.mode |= M_SPACEOPT; break;
      case 'v':
        // A number of 0, written or left out, keeps the mask as it was.
        if (n) s.passMask = static_cast<int8_t>(n);
        break;
      default: msg(747, letter); break;
    }
  }
}

// The -P list: the device, memory spaces and target sub-options.
void chipOption(Settings &s, const char *arg) {
  const char *text = arg + 2;
  // Tested before the list is split: the whole rest of a -PMS argument is one entry, commas
  // included.
  if (text_hasPrefix(text, "MS")) {
    s.memorySpaces.emplace_back(text + 2);
    return;
  }
  std::string list(text);
  size_t start = 0;
  // With <= the piece after the last comma is read too, and the empty test drops it if nothing is
  // there. "VYK16,a,,b" gives the device "16" and the sub-options "a" and "b".
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string item = list.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) continue;
    if (item.compare(0, 3, "VYK") == 0) {
      // The name is kept in the Settings, so a second device is noticed even when it comes in
      // another -P argument.
      if (!s.chipName.empty()) msg_fatal(2211, s.chipName, arg);
      s.chipName = item.substr(3);
      s.chipArg = arg;
    } else {
      s.subOptions.push_back(item);
    }
  }
}

// The callers hand in the buffer of a std::string that ends with their case, so the name goes
// through the string cache before it is kept.
void addWanted(Settings &s, const char *name) { s.wanted.push_back(cache_string(name)); }


// One "--" word; false when it is not one of ours.
bool longOption(CodeGen &cg, const char *arg) {
  Settings &s = cg.opt;
  const char *w = arg + 2;
  // Gives the text behind a "name=" that matches in any letter case, else null. The result points
  // into arg, and an empty value is still a non-null pointer, so "--udf=" takes its branch with
  // "".
  auto value = [&](const char *name) -> const char * {
    size_t n = std::strlen(name);
    return iprefix(w, name) ? w + n : nullptr;
  };
  const char *v;
  // The message module sees the argument first; a word it accepts is not compared with the names
  // below.
  if (msg_passOption(arg)) return true;
  if ((v = value("codecov="))) s.codecov = iequal(v, "ram");
  else if ((v = value("udf="))) s.udf = v;
  else if ((v = value("stdlib="))) {
    s.stdlib = v;
    s.stdlibGiven = true;
    reg_set_c_stdlib(v);
    if (iequal(v, "c99")) s.c90lib = false;
  } else if ((v = value("std="))) {
    if (iequal(v, "c99")) s.c90 = false;
  } else if ((v = value("addrqual="))) setAddrqual(cg, v);
  else if ((v = value("cfgprefix="))) s.cfgprefix = v;
  else if ((v = value("runtime="))) {
    // Unlike the option names these words are compared with exact case. One option carries one
    // word, and repeated options add up their bits.
    static constexpr struct { const char *w; uint32_t bit; } kRt[] = {
        {"keep", RT_KEEP}, {"init", RT_INIT}, {"clear", RT_CLEAR}, {"flp", RT_FLP}, {"config", RT_CONFIG},
        {"stackcall", RT_STACKCALL}};
    bool found = false;
    for (const auto &r : kRt)
      if (std::strcmp(v, r.w) == 0) s.runtime |= r.bit, found = true;
    if (!found) msg_print("Unknown runtime option \"%s\"\n", v);
  } else if ((v = value("pragmaconfig="))) {
    if (std::strcmp(v, "driver") == 0) s.pragmaconfig = 1;
    else if (std::strcmp(v, "as") == 0) s.pragmaconfig = 2;
    else msg_print("Unknown --pragmaconfig option \"%s\"\n", v);
  } else if (iequal(w, "ver")) {
    cg_versionExit();
  } else if ((v = value("test="))) parseTestOpts(s, v);
  else if ((v = value("sfrs="))) readNameAddrFile(v, s.sfrs, "sfr addresses file");
  else if ((v = value("intfuncs="))) readNameAddrFile(v, s.intfuncs, "interrupt functions file");
  else if ((v = value("funcdat="))) s.funcdat = v;
  else if ((v = value("cfgdata="))) {
    // The word is kept in the Settings in either case; "disabled" switches the configuration data
    // off instead of naming a file.
    s.cfgdata = v;
    if (std::strcmp(v, "disabled") == 0) cfg_disable();
    else cfg_set_filename(v);
  } else if ((v = value("cmode="))) {
    s.cmode = v;
    set_cmode(v);
  } else if ((v = value("stack="))) {
    // "auto" is the hybrid model with a further flag, not a model of its own. A word other than
    // these four keeps the model set before.
    if (iequal(v, "compiled")) s.stackModel = STACK_COMPILED;
    else if (iequal(v, "hybrid")) s.stackModel = STACK_HYBRID;
    else if (iequal(v, "reentrant")) s.stackModel = STACK_REENTRANT;
    else if (iequal(v, "auto")) s.stackModel = STACK_HYBRID | STACK_AUTOHYBRID;
  } else if (iequal(w, "debugflp")) s.debugflp = true;
  else if ((v = value("volsfrs="))) {
    // Pairs of numbers; a list of an odd count keeps its complete pairs.
    std::vector<uint32_t> nums;
    const char *p = v;
    while (*p) {
      uint32_t n = 0;
      const char *before = p;
      getnum(&p, &n);
      // An unmoved pointer means that no number could be read here; without this exit the loop
      // would never advance.
      if (p == before) break;
      nums.push_back(n);
      while (*p == ',' || *p == '-') ++p;
    }
    for (size_t i = 0; i + 1 < nums.size(); i += 2) s.volsfrs.emplace_back(nums[i], nums[i + 1]);
  } else if (iprefix(w, "mintzl")) {
    // Only the prefix was tested, so any ending but "=all" counts as the plain word. The two forms
    // set different bits and can be combined.
    if (iequal(w, "mintzl=all")) s.mintzl |= 2;
    else s.mintzl |= 1;
  } else if (iequal(w, "maxivyk")) s.maxivyk = true;
  else if (iequal(w, "duplicates")) s.duplicates = true;
  else if (iequal(w, "indir_calls")) s.indirCalls = true;
  else if ((v = value("interrupts="))) {
    // One digit per option: "--interrupts=1" and "--interrupts=2" set the bits 2 and 4, together
    // 6.
    if (std::isdigit(static_cast<unsigned char>(*v))) s.interruptLevels |= 1u << (*v - '0');
  } else if ((v = value("kvdebug="))) {
    kvdebug_parse(cache_concat("kvdebug=", v));
  } else if ((v = value("undefints="))) s.undefints = v;
  else if ((v = value("ivtinit="))) s.ivtinit = v;
  else if ((v = value("ll="))) {
    if (std::isdigit(static_cast<unsigned char>(*v))) s.longlong = static_cast<uint32_t>(*v - '0');
  } else if ((v = value("legacy_config="))) s.legacyConfig = std::strcmp(v, "0") != 0;
  else if ((v = value("cgen_inc="))) s.cgenInc = v;
  else return false;
  return true;
}

}  // namespace

// Sets the address-qualifier mode from a word in any letter case; an unknown word gets message 923
// and leaves the mode alone.
void setAddrqual(CodeGen &cg, const char *word) {
  static constexpr struct { const char *w; uint32_t mode; } kModes[] = {
      {"require", AQ_REQUIRE}, {"ignore", AQ_IGNORE}, {"request", AQ_REQUEST}, {"reject", AQ_REJECT}};
  bool found = false;
  for (const auto &m : kModes)
    if (iequal(word, m.w)) cg.opt.addrqual = m.mode, found = true;
  if (!found) msg(923, word);
  // The maximum keeps the numerically highest mode seen; a later, lower mode replaces addrqual but
  // does not bring it down.
  if (cg.opt.addrqual > cg.opt.addrqualMax) cg.opt.addrqualMax = cg.opt.addrqual;
}

// Enables the options named in a comma list of "name" or "name=value" items. A name may be
// shortened, as it is matched as a prefix of the table's names, and the first entry in table order
// wins. An item that matches nothing changes nothing.
void parseTestOpts(Settings &s, const char *list) {
  std::string text(list);
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) continue;
    std::string name = item.substr(0, item.find('='));
    for (Settings::TestOpt &t : s.testOpts)
      if (!name.empty() && iprefix(t.name, name.c_str())) {
        t.enabled = true;
        size_t eq = item.find('=');
        // An item that ends in '=' enables the option but keeps the value it had.
        if (eq != std::string::npos && eq + 1 < item.size()) t.value = item.substr(eq + 1);
        break;
      }
  }
}

// Returns false for a name already present and keeps its first address. The entry stores the
// pointer, not the text, so the name must outlive the table; readNameAddrFile passes cached
// strings for this reason.
bool NameAddrTable::insert(const char *name, uint64_t address) {
  if (buckets.empty()) buckets.resize(kBuckets);
  std::vector<NameAddr> &chain = buckets[hash_strHash(name) % kBuckets];
  for (const NameAddr &e : chain)
    if (std::strcmp(e.name, name) == 0) return false;
  chain.push_back({name, address});
  ++count;
  return true;
}

// The result points into a bucket's vector, so a later insert or clear can invalidate it.
const NameAddr *NameAddrTable::find(const char *name) const {
  // The buckets are made by the first insert; without this test a table that never had one would
  // be indexed while it has no buckets.
  if (!count) return nullptr;
  for (const NameAddr &e : buckets[hash_strHash(name) % kBuckets])
    if (std::strcmp(e.name, name) == 0) return &e;
  return nullptr;
}

void NameAddrTable::clear() {
  for (std::vector<NameAddr> &chain : buckets) chain.clear();
  count = 0;
}

// Replaces the table's content. The table is cleared before the file is opened, so a file that
// cannot be opened leaves it empty after message 141. Reading ends at the first entry that is not
// a word and a hexadecimal number, and the pairs before it stay.
void readNameAddrFile(const char *path, NameAddrTable &table, const char *kind) {
  table.clear();
  FILE *f = std::fopen(path, "r");
  if (!f) {
    msg(141, kind, path);
    return;
  }
  // Name and hexadecimal address pairs; a name given twice keeps its first
  // address.
  char name[256];
  unsigned long long address;
  while (std::fscanf(f, "%255s %llx", name, &address) == 2) table.insert(cache_string(name), address);
  std::fclose(f);
}

// Scans from argv[1] while the arguments begin with '-'. The first one that does not ends the
// scan, and it and everything behind it become positional, whatever they begin with.
void gencode_parseOptions(CodeGen &cg, int argc, char **argv) {
  Settings &s = cg.opt;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const char *arg = argv[i];
    // The next argument as the file of an option written apart from it.
    auto separate = [&]() -> const char * {
      // Another option or an empty argument is not taken as the file, so "-A -S" sets the output
      // name to "-" and still reads -S. Advancing i keeps the scan from meeting the file again.
      if (i + 1 < argc && argv[i + 1][0] && argv[i + 1][0] != '-') return argv[++i];
      return nullptr;
    };
    switch (arg[1]) {
      case 'A':
        s.multiInput = true;
        if (std::strcmp(arg, "-A-") == 0) s.outName.assign(1, '-');
        else if (arg[2]) s.outName = arg + 2;
        else if (const char *f = separate()) s.outName = f;
        else s.outName = "-";
        break;
      case 'B':
        // The form is name[:count]. A missing count or one that reads as 0 becomes 1: "-Bf:3"
        // records f with 3, "-Bf" and "-Bf:x" record f with 1.
        if (arg[2]) {
          std::string name(arg + 2);
          uint32_t count = 1;
          size_t colon = name.find(':');
          if (colon != std::string::npos) {
            count = static_cast<uint32_t>(std::strtoul(name.c_str() + colon + 1, nullptr, 10));
            if (!count) count = 1;
            name.resize(colon);
          }
          s.bTable.emplace_back(cache_string(name.c_str()), count);
          addWanted(s, name.c_str());
        }
        break;
      case 'C':
        if (arg[2]) s.chipFile = arg + 2;
        else if (const char *f = separate()) s.chipFile = f;
        break;
      case 'D':
        s.sdb = true;
        s.sdbFile = arg + 2;
        break;
      case 'E':
        // Alone it selects format 1, and a single digit selects that format. Any other text names
        // a file that stderr is appended to: "-E2" is format 2, "-E22" the file "22".
        if (!arg[2]) s.msgFormat = 1;
        else if (std::isdigit(static_cast<unsigned char>(arg[2])) && !arg[3]) s.msgFormat = static_cast<uint8_t>(arg[2] - '0');
        else if (std::freopen(arg + 2, "a", stderr)) {
          // Static because the stream goes on using the buffer after this function has returned.
          static char buffer[1024];
          std::setvbuf(stderr, buffer, _IOLBF, sizeof buffer);
        }
        break;
      case 'F': s.firstRun = true; break;
      case 'f':
        // The driver's feature-run word.
        if (std::strcmp(arg, "-fp") == 0) s.firstRun = true;
        else msg(717, arg[1]);
        break;
      case 'M': modeOption(s, arg, arg + 2); break;
      case 'N': {
        std::string text(arg + 2);
        size_t c1 = text.find(':');
        // Without a first colon c1 + 1 would wrap to 0 and search from the start, so c2 takes the
        // not-found value directly.
        size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
        if (c1 == std::string::npos || c2 == std::string::npos) {
          msg(717, arg[1]);
          break;
        }
        std::string name = text.substr(0, c1);
        // strtoul stops at the second colon by itself, so "f:2:10" gives f, 2 and 10.
        s.nTable.push_back({cache_string(name.c_str()),
                            static_cast<uint32_t>(std::strtoul(text.c_str() + c1 + 1, nullptr, 10)),
                            static_cast<uint32_t>(std::strtoul(text.c_str() + c2 + 1, nullptr, 10))});
        addWanted(s, name.c_str());
        break;
      }
      case 'O':
      case 'Z': optimiseOption(s, arg + 2); break;
      case 'P': chipOption(s, arg); break;
      case 'Q': {
        std::string text(arg + 2);
        // The split is at the first colon; later colons belong to the second name. Only the first
        // name joins the wanted list.
        size_t colon = text.find(':');
        if (colon == std::string::npos) {
          msg(717, arg[1]);
          break;
        }
        std::string caller = text.substr(0, colon);
        s.qTable.push_back({cache_string(caller.c_str()), cache_string(text.c_str() + colon + 1)});
        addWanted(s, caller.c_str());
        break;
      }
      case 'R':
        if (std::strcmp(arg, "-RD") == 0) s.decimalConsts = true;
        break;
      case 'S': s.regRemarks = true; break;
      case 'W':
      case 'w':
        // "-w<n>" is the driver's spelling of the warning level.
        s.warnLevel = static_cast<int8_t>(std::atoi(arg + 2));
        msg_setWarningLevel(s.warnLevel);
        // atoi stopped at the '!', so "-w3!" sets level 3 and the mark is looked for separately.
        if (std::strchr(arg, '!')) msg_setFailOnWarnings(1);
        break;
      // Takes back the speed and space bits set so far; a later -Of or -Os sets them again.
      case 'q': s.mode &= ~(M_SPEEDOPT | M_SPACEOPT); break;
      case '-':
        if (!longOption(cg, arg)) msg(717, '-');
        break;
      default: msg(717, arg[1]); break;
    }
  }
  for (; i < argc; ++i) s.positional.emplace_back(argv[i]);

  // The optimisation level settles after the scan.
  if (s.optLevel != 1 && s.optLevel != 9) s.optLevel = s.optLevel == 0 ? 1 : 9;
  // The level is 1 or 9 here, and a speed or space bit raises it to 9, so "-Og1s" ends at 9. It
  // has to wait for the end of the scan because a later -q or -M can still change the bits.
  if (s.mode & (M_SPEEDOPT | M_SPACEOPT)) s.optLevel = 9;
}

std::string optimisationSummary(const Settings &s) {
  // "O", "g" for global optimisation, the level, then "s", "f", "k".
  std::string out = "O";
  // Global optimisation at level 9 with the space bit gives "Og9s".
  if (s.mode & M_GLOBOPT) out += 'g';
  out += std::to_string(static_cast<unsigned>(s.optLevel));
  if (s.mode & M_SPACEOPT) out += 's';
  if (s.mode & M_SPEEDOPT) out += 'f';
  if (s.stackCheck) out += 'k';
  return out;
}

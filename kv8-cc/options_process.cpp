// The option framework of the GCC-style drivers: the index over the option
// table, matching, the per-argument loop, the end-of-line additions, the -l
// search, the device classifier and the help listing.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "c/common/cmdline.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "kv8-cc/gccdrv.h"

namespace {

std::string lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool startsNoCase(const std::string &s, const char *prefix) {
  return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The pieces of a sub-option list (empty pieces dropped).
Args splitList(const std::string &text, const std::string &seps) {
  Args out;
  std::string cur;
  for (char c : text) {
    if (seps.find(c) != std::string::npos) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The tag of a list row up to its colon, and the separator characters after it.
bool splitTag(const char *tag, std::string *name, std::string *seps) {
  const char *colon = tag ? std::strchr(tag, ':') : nullptr;
  if (!colon || !colon[1]) return false;
  *name = std::string(tag, colon);
  *seps = colon + 1;
  return true;
}

[[noreturn]] void badSyntax(const char *text) {
  msg(1195, text ? text : "unknown");
  msg_exit(1);
}

// The library named `name`, searched along the -L directories.
std::string resolveLibrary(const TranslationState &ts, const std::string &name) {
  if (!ts.searchGiven || osdep_isAbsolute(name.c_str())) return name;
  std::vector<std::string> candidates;
  const char *ext = osdep_extension(name.c_str());
  if (!ext || !*ext) {
    for (const char *f : {"%s.a", "lib%s.a", "%s.lpp", "lib%s.lpp", "%s.lib", "lib%s.lib"}) {
      std::string c = f;
      c.replace(c.find("%s"), 2, name);
      candidates.push_back(c);
    }
  } else {
    candidates.push_back("lib" + name);
  }
  for (const std::string &dir : ts.librarySearchPath) {
    std::vector<std::string> tries{name};
    tries.insert(tries.end(), candidates.begin(), candidates.end());
    for (const std::string &t : tries) {
      std::string path = dir.empty() ? t : dir + "/" + t;
      char *abs = osdep_absolutePath(path.c_str());
      if (abs && osdep_exists(abs) && !osdep_isDirectory(abs)) {
        std::string r = abs;
        free(abs);
        return r;
      }
      free(abs);
    }
  }
  return name;
}

// The additions at the end of the line.
void endOfLine(GccDriver &d, Args &out) {
  TranslationState &ts = d.ts;
  if (d.deviceClass & DEV_VYK) {
    if (ts.compileOnly && ts.asmInputSeen) out.push_back("-c");
    if (ts.compileOnly && ts.cInputSeen) out.push_back("--pass1");
    if (ts.preprocAsmInputSeen) out.push_back("-P");
    if (!ts.stdGiven) out.push_back("--std=c99");
    if (!ts.callgraphGiven) out.push_back("--callgraph=none");
    if (!ts.warnGiven) out.push_back("--warn=-3");
    if (ts.noWarnings && !ts.c90) out.push_back("-R-w");
    for (const std::string &lib : ts.libraries) out.push_back(resolveLibrary(ts, lib));
  } else if (d.deviceClass == DEV_WEQ) {
    out.push_back("-Wl,--info-linker");
    if (!ts.weqDeviceOption.empty() && !ts.deviceOptionGiven) out.push_back(ts.weqDeviceOption);
    if (!ts.constDataGiven) out.push_back("-mconst-data-in-progmem");
    if (!ts.dfpGiven) {
      if (const char *v = kvinstdir(KVINSTDIR_VERSION)) {
        std::string dfp = std::string(v) + "/dfp/kv8";
        if (osdep_isDirectory(dfp.c_str())) out.push_back("-mdfp=" + dfp);
      }
    }
  }
}

}  // namespace

void cleanup(int status) {
  std::fflush(stdout);
  kvdebug_finish();
  std::exit(status);
}

std::string skipTo(const std::string &text, char c) {
  size_t at = text.find(c);
  if (at == std::string::npos || at + 1 >= text.size()) badSyntax(text.c_str());
  return text.substr(at);
}

namespace {

// The keys a row is indexed under depend on these only.
bool sameKeys(const OptionEntry &a, const OptionEntry &b, uint32_t mask) {
  constexpr uint32_t kKeyed = OPT_SUBTOOL | OPT_ANYCASE;
  if (((a.flags & mask) != 0) != ((b.flags & mask) != 0) || (a.flags & kKeyed) != (b.flags & kKeyed)) return false;
  if (std::strcmp(a.name, b.name) != 0) return false;
  if (!(a.flags & OPT_SUBTOOL)) return true;
  return std::strcmp(a.tag ? a.tag : "", b.tag ? b.tag : "") == 0;
}

// Appends the key of `row` (case: 0 as written, 1 lower, 2 upper).
void addKey(GccDriver &d, const OptionEntry &row, size_t r, int mode) {
  OptionKey k{};
  std::string text;
  if (row.flags & OPT_SUBTOOL) text = std::string("<") + (row.tag ? row.tag : "") + ">";
  std::string name = row.name;
  text += mode == 1 ? lower(name) : mode == 2 ? upper(name) : name;
  if (text.size() > sizeof k.text) badSyntax(row.name);
  std::memcpy(k.text, text.data(), text.size());
  k.len = static_cast<uint8_t>(text.size());
  k.row = static_cast<uint16_t>(r);
  d.ownKeys.push_back(k);
}

// The index made at start: the same keys and order as one made when the
// program is compiled (optindex.h).
void buildIndex(GccDriver &d) {
  d.ownKeys.clear();
  for (size_t r = 0; r < d.rowCount; r++) {
    const OptionEntry &row = d.rows[r];
    if (!(row.flags & d.mask)) continue;
    if (row.flags & OPT_ANYCASE) {
      addKey(d, row, r, 1);
      addKey(d, row, r, 2);
    } else {
      addKey(d, row, r, 0);
    }
  }
  std::stable_sort(d.ownKeys.begin(), d.ownKeys.end(), [](const OptionKey &a, const OptionKey &b) {
    return option_keyCompare(a, std::string_view(b.text, b.len)) < 0;
  });
  size_t out = 0;
  for (size_t i = 0; i < d.ownKeys.size(); i++)
    if (out == 0 || option_keyCompare(d.ownKeys[out - 1], std::string_view(d.ownKeys[i].text, d.ownKeys[i].len)) != 0)
      d.ownKeys[out++] = d.ownKeys[i];
  d.ownKeys.resize(out);
  d.index = OptionIndex{d.ownKeys.data(), d.ownKeys.size()};
}

// The row whose key is `tag` in angle brackets (when given) and `text`.
const OptionEntry *findKey(const GccDriver &d, const char *tag, std::string_view text) {
  char buf[sizeof(OptionKey::text)];
  size_t n = 0;
  if (tag) {
    size_t t = std::strlen(tag);
    if (t + 2 + text.size() > sizeof buf) return nullptr;
    buf[n++] = '<';
    std::memcpy(buf + n, tag, t);
    n += t;
    buf[n++] = '>';
  } else if (text.size() > sizeof buf) {
    return nullptr;
  }
  std::memcpy(buf + n, text.data(), text.size());
  std::string_view key(buf, n + text.size());
  size_t lo = 0, hi = d.index.count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int c = option_keyCompare(d.index.keys[mid], key);
    if (c == 0) return &d.rows[d.index.keys[mid].row];
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

}  // namespace

void options_initialize(GccDriver &d, uint32_t mask, const std::vector<OptionEntry> *overrides,
                        const OptionEntry *base, size_t baseCount, const OptionIndex *prebuilt) {
  if (d.rows) return;
  d.mask = mask;
  OptionIndex index;
  const OptionEntry *rows = base;
  size_t n = baseCount;
  if (base) {
    if (prebuilt) index = *prebuilt;
  } else {
    rows = kv8cc_optionRows(&n);
    index = kv8cc_optionIndex(mask);
  }
  bool keysKept = index.keys != nullptr;
  // The table is used as it is unless an override replaces a row.
  if (overrides && !overrides->empty()) {
    d.ownRows.assign(rows, rows + n);
    for (OptionEntry &row : d.ownRows)
      for (const OptionEntry &o : *overrides)
        if (std::strcmp(o.name, row.name) == 0) {
          if (!sameKeys(row, o, mask)) keysKept = false;
          row = o;
        }
    rows = d.ownRows.data();
  }
  d.rows = rows;
  d.rowCount = n;
  d.separators.assign(1, '=');
  for (size_t r = 0; r < n; r++) {
    const OptionEntry &row = rows[r];
    if (!(row.flags & mask) || !(row.flags & OPT_SUBLIST)) continue;
    std::string name, seps;
    if (!splitTag(row.tag, &name, &seps)) badSyntax(row.tag);
    for (char c : seps)
      if (d.separators.find(c) == std::string::npos) d.separators += c;
  }
  if (keysKept)
    d.index = index;
  else
    buildIndex(d);
}

const OptionEntry *option_lookup(const GccDriver &d, const std::string &argument, const char *tag) {
  std::string_view arg = argument;
  if (const OptionEntry *e = findKey(d, tag, arg)) return e;
  if (arg.size() > 2) {
    size_t sep = arg.find_first_of(d.separators);
    if (sep != std::string_view::npos)
      if (const OptionEntry *e = findKey(d, tag, arg.substr(0, sep))) return e;
  }
  if (arg.size() >= 2) return findKey(d, tag, arg.substr(0, 2));
  return nullptr;
}

Args options_handler(GccDriver &d, const Args &args, const OptionEntry *parent, bool final,
                     UnmatchedCallback callback) {
  std::string tag, tagSeps;
  if (parent && !splitTag(parent->tag, &tag, &tagSeps)) badSyntax(parent->tag);
  Args result;
  int skip = 0;
  for (size_t i = 0; i < args.size(); i++) {
    if (skip > 0) {
      skip--;
      continue;
    }
    const std::string &arg = args[i];
    Args out;
    const OptionEntry *row = option_lookup(d, arg, parent ? tag.c_str() : nullptr);
    if (row && row->handler) {
      if (row->flags & OPT_SUBLIST) {
        std::string name, seps;
        splitTag(row->tag, &name, &seps);
        size_t from = std::strlen(row->name) + 1;
        Args pieces = splitList(from < arg.size() ? arg.substr(from) : std::string(), seps);
        Args sub = options_handler(d, pieces, row, false, callback);
        if (!sub.empty())
          out = sub;
        else
          skip = row->handler(d, *row, arg, out, args, i);
      } else {
        skip = row->handler(d, *row, arg, out, args, i);
      }
    } else if (d.archiver) {
      out.push_back(arg);
    } else {
      int consumed = callback ? callback(d, arg, args, i) : 0;
      if (parent) {
        skip = parent->handler(d, *parent, arg, out, args, i);
      } else {
        skip = consumed;
        if ((d.deviceClass & DEV_VYK) && !arg.empty() && arg[0] == '-') msg(2044, arg.c_str());
        out.push_back(arg);
      }
    }
    result.insert(result.end(), out.begin(), out.end());
  }
  if (final && !parent && !d.archiver) endOfLine(d, result);
  return result;
}

uint32_t option_DeviceType(const std::string &argument) {
  size_t eq = argument.find('=');
  std::string text = eq == std::string::npos ? argument : argument.substr(eq + 1);
  uint32_t cls = DEV_UNKNOWN;
  if (startsNoCase(text, WEQ_PART_PREFIX) || startsNoCase(text, "weq")) {
    cls = DEV_WEQ;
  } else if (startsNoCase(text, "jx") || startsNoCase(text, "vqd") || startsNoCase(text, "vqw")) {
    cls = DEV_VYK1X;
  } else {
    std::string rest = startsNoCase(text, "vyk") ? text.substr(3) : text;
    if (rest.compare(0, 2, "18") == 0)
      cls = DEV_VYK18;
    else if (rest.compare(0, 2, "10") == 0 || rest.compare(0, 2, "12") == 0 ||
             rest.compare(0, 2, "14") == 0 || rest.compare(0, 2, "16") == 0)
      cls = DEV_VYK1X;
  }
  switch (cls) {
    case DEV_VYK1X: TRACE("device identified as a VYK10/12/14/16"); break;
    case DEV_VYK18: TRACE("device identified as a VYK18\n"); break;
    case DEV_WEQ: TRACE("device identified as an WEQ"); break;
    default: TRACE("device was not identified\n"); break;
  }
  return cls;
}

bool option_isOneOf(const std::string &arg, std::initializer_list<const char *> names) {
  if (arg.empty() || arg[0] != '-') return false;
  for (const char *n : names)
    if (*n && arg.compare(0, std::strlen(n), n) == 0) return true;
  return false;
}

uint32_t option_helpClasses(const std::string &text) {
  static const struct {
    const char *name;
    uint32_t bit;
  } kClasses[] = {{"common", OPT_COMMON},     {"optimizers", OPT_OPTIMIZERS}, {"params", OPT_PARAMS},
                  {"target", OPT_TARGET},     {"warnings", OPT_WARNINGS},     {"joined", OPT_JOINED},
                  {"separate", OPT_SEPARATE}, {"undocumented", OPT_UNDOCUMENTED}};
  uint32_t mask = 0;
  for (const std::string &w : splitList(text, ","))
    for (const auto &c : kClasses)
      if (w == c.name) mask |= c.bit;
  return mask;
}

void option_printRows(const GccDriver &d, uint32_t classes) {
  for (size_t r = 0; r < d.rowCount; r++) {
    const OptionEntry &row = d.rows[r];
    if (!row.handler || !(row.flags & d.mask) || !(row.flags & classes)) continue;
    if (row.flags & (OPT_HIDDEN | OPT_SUBTOOL)) continue;
    if (!(row.flags & (OPT_CC | OPT_AS))) continue;
    if (std::strlen(row.name) > 25)
      std::printf("  %s\n  %-25s %s\n", row.name, "", row.description);
    else
      std::printf("  %-25s %s\n", row.name, row.description);
  }
}

void option_printHelp(GccDriver &d, uint32_t classes) {
  const char *prog = cmdline_programName();
  std::printf("Usage: %s [options] file...\nOptions:\n", prog ? prog : "");
  option_printRows(d, classes);
  msg_exit(0);
}

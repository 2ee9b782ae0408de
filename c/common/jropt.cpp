// The option engine (see jropt.h).
#include "c/common/jropt.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "c/common/chipinfo.h"
#include "common/alert.h"
#include "common/args.h"
#include "common/stringcache.h"

namespace {

void (*gAfterOption)(int id) = nullptr;
void (*gHelpHook)(OptionRecord *table, const char *optionText) = nullptr;

// The options file contributes at most this much.
constexpr size_t kOptionsFileMax = 16383;

// ASCII letters in lower case, as the case-blind compares of names fold them.
unsigned char lowerLetter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// A set of bytes, ASCII letters in either case counted as one.
struct LetterSet {
  uint64_t bits[4] = {0, 0, 0, 0};
  void add(char c) {
    unsigned char u = lowerLetter(c);
    bits[u >> 6] |= uint64_t{1} << (u & 63);
  }
  bool has(char c) const {
    unsigned char u = lowerLetter(c);
    return (bits[u >> 6] >> (u & 63)) & 1;
  }
};

bool isEnd(const OptionRecord &r) { return r.priority == 0; }

// Appends the words of option text (the reader's first slot is its prompt
// name, not an argument).  The reader makes an empty word of every further
// blank; an empty word is neither an option nor a file, so it is dropped.
void appendWords(std::vector<std::string> &out, const char *text) {
  char **words = osdep_getArgs(text, "");
  for (int i = 1; words[i]; ++i)
    if (*words[i]) out.emplace_back(words[i]);
}

bool endsWithNoCase(const std::string &s, const char *suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// The directory part ("" for none) and the last component up to and
// including its last '.' (the whole component when it has none).
void splitName(const std::string &path, std::string &dir, std::string &stem) {
  size_t slash = path.rfind('/');
  dir = slash == std::string::npos ? "" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.rfind('.');
  stem = dot == std::string::npos ? base : base.substr(0, dot + 1);
}

// Two file arguments that would make the same outputs.
bool conflicts(const std::string &a, const std::string &b) {
  if (endsWithNoCase(a, ".xml") || endsWithNoCase(b, ".xml")) return false;
  std::string da, sa, db, sb;
  splitName(a, da, sa);
  splitName(b, db, sb);
  if (strcasecmp(sa.c_str(), sb.c_str()) != 0) return false;
  bool ca = endsWithNoCase(a, ".c"), cb = endsWithNoCase(b, ".c");
  if (ca && cb) return true;
  if ((ca && db.empty()) || (cb && da.empty())) return true;
  if (endsWithNoCase(a, ".syntan") && endsWithNoCase(b, ".syntan") && da == db) return true;
  return false;
}

// Whether `item` is one of the ';'-separated spellings (any letter case).
bool spelledAs(const char *names, const char *item, size_t itemLen) {
  for (const char *p = names; p && *p;) {
    const char *end = std::strchr(p, ';');
    size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n > 0 && p[n - 1] == ':') --n;  // "elf:" takes a sub-argument
    if (n == itemLen && strncasecmp(p, item, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

void copySubArgument(OptionValue *v, const char *sub) {
  size_t n = std::strlen(sub);
  if (n >= v->textSize) n = v->textSize - 1;
  std::memcpy(v->text, sub, n);
  v->text[n] = '\0';
}

// Kinds 1 to 3: the sub-option list.
void suboptions(OptionRecord *rec, const char *arg) {
  uint64_t &target = *rec->bits;
  if (rec->useCount == 1) {
    if (!arg) {
      target = 0;
      return;
    }
    if (*arg != '+' && *arg != ',' && *arg != '-') target = 0;
  } else if (!arg) {
    return;
  }
  bool isSet = rec->kind != OPTK_CHOICE;
  const char *p = arg;
  for (;;) {
    size_t n = std::strcspn(p, ",\n");
    std::string item(p, n);
    const char *next = p[n] ? p + n + 1 : nullptr;
    p = next;
    if (!item.empty() || isSet) {
      char sign = 0;
      if (isSet && !item.empty() && (item[0] == '+' || item[0] == '-')) {
        sign = item[0];
        item.erase(0, 1);
      }
      const char *sub = nullptr;
      size_t colon = item.find(':');
      std::string name = colon == std::string::npos ? item : item.substr(0, colon);
      if (colon != std::string::npos) sub = item.c_str() + colon + 1;
      if (!name.empty() || sub) {
        uint64_t bits = 0;
        bool found = false;
        for (OptionValue *v = rec->values; v && v->names; ++v) {
          if (!spelledAs(v->names, name.c_str(), name.size())) continue;
          found = true;
          bits = v->value;
          if (sub) {
            if (v->text && v->textSize) copySubArgument(v, sub);
            else msg(1313, name, sub);
          }
          break;
        }
        if (!found) {
          if (strcasecmp(name.c_str(), "default") == 0) bits = jropt_defaultBits(rec);
          else if (isSet && strcasecmp(name.c_str(), "all") == 0) bits = jropt_allBits(rec);
          else if (isSet && strcasecmp(name.c_str(), "none") == 0) bits = 0;
          else msg_fatal(923, item);
        }
        if (sign == '-') target &= ~bits;
        else if (sign == '+' || isSet) target |= bits;
        else target = bits;
        if (!isSet) return;
      } else if (!isSet) {
        return;
      }
    }
    if (!next) break;
  }
}

void keyword(OptionRecord *rec, const char *arg) {
  if (!arg) {
    *rec->bits = 0;
    return;
  }
  for (OptionValue *v = rec->values; v && v->names; ++v) {
    if (spelledAs(v->names, arg, std::strlen(arg))) {
      *rec->bits = v->value;
      return;
    }
  }
  msg_fatal(923, arg);
}

void rangeEditAdd(void *context, uint64_t lo, uint64_t hi) {
  auto *rec = static_cast<OptionRecord *>(context);
  if (rec->add) rec->add(rec, lo, hi);
}

void rangeEditRemove(void *context, uint64_t lo, uint64_t hi) {
  auto *rec = static_cast<OptionRecord *>(context);
  if (rec->remove) rec->remove(rec, lo, hi);
}

// The argument of `arg` for the record, and whether the record matches.
bool matches(const OptionRecord &rec, const std::string &arg, const char **value) {
  const char *name = rec.name;
  if (name[0] && !name[1]) {
    if (arg.size() < 2 || arg[1] == '-') return false;
    if (std::tolower(static_cast<unsigned char>(arg[1])) !=
        std::tolower(static_cast<unsigned char>(name[0])))
      return false;
    *value = arg.size() > 2 ? arg.c_str() + 2 : nullptr;
    return true;
  }
  if (arg.size() < 2 || arg[0] != '-' || arg[1] != '-') return false;
  // Most records fail at the first letter; arg[2] is its terminating NUL
  // when the argument is "--".
  if (name[0] && lowerLetter(arg[2]) != lowerLetter(name[0])) return false;
  size_t eq = arg.find('=');
  size_t len = (eq == std::string::npos ? arg.size() : eq) - 2;
  // The name is the len letters before '=' or the end, and no more (an
  // argument holds no NUL, so a shorter name fails the compare first).
  if (!cache_startsNoCase(arg.c_str() + 2, name, len) || name[len] != '\0') return false;
  *value = eq != std::string::npos && eq + 1 < arg.size() ? arg.c_str() + eq + 1 : nullptr;
  return true;
}

}  // namespace

void jropt_setAfterOptionHook(void (*hook)(int id)) { gAfterOption = hook; }

void jropt_setHelpHook(void (*hook)(OptionRecord *table, const char *optionText)) {
  gHelpHook = hook;
}

size_t jropt_count(const OptionRecord *table) {
  size_t n = 0;
  while (!isEnd(table[n])) ++n;
  return n;
}

const char *jropt_displayName(const OptionRecord *rec) {
  if (!rec->name) return cache_string("");
  std::string s = std::strlen(rec->name) == 1 ? "-" : "--";
  s += rec->name;
  if (s.size() > 255) s.resize(255);
  return cache_string(s.c_str());
}

OptionRecord *jropt_lookup(OptionRecord *table, const char *name) {
  if (!name) return nullptr;
  for (OptionRecord *r = table; !isEnd(*r); ++r)
    if (r->name && strcasecmp(r->name, name) == 0) return r;
  return nullptr;
}

OptionRecord *jropt_findId(OptionRecord *table, int id) {
  for (OptionRecord *r = table; !isEnd(*r); ++r)
    if (r->id == id) return r;
  return nullptr;
}

OptionValue *jropt_findValue(OptionValue *values, uint64_t value) {
  for (OptionValue *v = values; v && v->names; ++v)
    if (v->value == value) return v;
  return nullptr;
}

uint64_t jropt_defaultBits(const OptionRecord *rec) {
  uint64_t bits = 0;
  for (const OptionValue *v = rec->values; v && v->names; ++v)
    if (v->marks & OPTV_DEFAULT) bits |= v->value;
  return bits;
}

uint64_t jropt_allBits(const OptionRecord *rec) {
  uint64_t bits = 0;
  for (const OptionValue *v = rec->values; v && v->names; ++v)
    if (!(v->marks & OPTV_NOTALL)) bits |= v->value;
  return bits;
}

void jropt_initDefaults(OptionRecord *rec) {
  if (rec->kind >= OPTK_SUBOPTS && rec->kind <= OPTK_SUBOPTS2 && rec->bits)
    *rec->bits = jropt_defaultBits(rec);
}

void jropt_setDefault(OptionRecord *rec, uint64_t value) {
  if (rec->bits) *rec->bits = value;
  // Each value of a single bit is marked by its own bit of the default.
  for (OptionValue *v = rec->values; v && v->names; ++v) {
    uint64_t b = v->value;
    if (b == 0 || (b & (b - 1)) != 0) continue;
    if (value & b) v->marks |= OPTV_DEFAULT;
    else v->marks &= ~OPTV_DEFAULT;
  }
}

int jropt_apply(OptionRecord *rec, const char *arg) {
  // The name as the user writes it is made only for a message.
  auto display = [rec] { return jropt_displayName(rec); };
  if (rec->flags & OPT_DEFUNCT) msg(1414, display());
  if ((rec->flags & OPT_ARG) && !arg) msg_fatal(924, display());
  if (!(rec->flags & (OPT_ARG | OPT_OPTARG)) && arg) msg_fatal(925, display());
  if ((rec->flags & OPT_ONCE) && rec->useCount > 0) msg_fatal(926, display());
  rec->useCount++;
  switch (rec->kind) {
  case OPTK_HANDLER:
    if (rec->handler) rec->handler(rec, arg);
    break;
  case OPTK_SUBOPTS:
  case OPTK_CHOICE:
  case OPTK_SUBOPTS2:
    suboptions(rec, arg);
    break;
  case OPTK_KEYWORD:
    keyword(rec, arg);
    break;
  case OPTK_FLAG:
    *rec->number = 1;
    break;
  case OPTK_COUNTER:
    ++*rec->number;
    break;
  case OPTK_INTEGER:
    *rec->number = arg ? std::strtol(arg, nullptr, 10) : 0;
    break;
  case OPTK_HEX: {
    uint64_t v = 0;
    if (!chipinfo_scanHex(arg, &v)) msg_fatal(928, display());
    if (rec->hex) rec->hex(rec, v);
    break;
  }
  case OPTK_RANGES: {
    const char *cursor = arg;
    while (cursor && *cursor) {
      uint64_t lo = 0, hi = 0;
      if (!chipinfo_scanRange(&cursor, &lo, &hi)) msg_fatal(929, display());
      if (rec->ranges) rec->ranges(rec, lo, hi);
    }
    break;
  }
  case OPTK_RANGEEDIT:
    if (!parse_range_edits(arg, rec, rangeEditAdd, rangeEditRemove)) msg_fatal(930, display());
    break;
  default:
    break;
  }
  if (gAfterOption) gAfterOption(rec->id);
  return (rec->flags & OPT_ACTION) ? 1 : 0;
}

int jropt_process(OptionRecord *table, int argc, char **argv, OptionFileCallback files,
                  const char *prefix) {
  std::vector<std::string> args;

  // The options variable.
  std::string var = std::string(prefix) + "_OPTIONS";
  if (const char *env = std::getenv(var.c_str())) appendWords(args, env);

  // The options file in the current directory.
  std::string optFile = "." + var;
  if (FILE *f = std::fopen(optFile.c_str(), "r")) {
    std::string text(kOptionsFileMax, '\0');
    size_t got = std::fread(text.data(), 1, kOptionsFileMax, f);
    std::fclose(f);
    text.resize(got);
    for (char &c : text)
      if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    appendWords(args, text.c_str());
  }

  // The command line, a command file, or standard input.
  if (argc <= 1) {
    appendWords(args, nullptr);
  } else {
    int at = 0;
    for (int i = 1; i < argc; ++i)
      if (argv[i][0] == '@') {
        at = i;
        break;
      }
    if (at) {
      const char *file = argv[at] + 1;
      if (*file == '\0') msg_fatal(931);
      if (!std::freopen(file, "r", stdin)) msg_fatal(141, "command", file);
      appendWords(args, nullptr);
    } else {
      for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    }
  }

  // File arguments leave the list.
  // Only names with the same last component (up to its last '.') can
  // conflict, so earlier files are found by that stem, not by a scan.
  std::vector<std::string> fileArgs, options;
  std::unordered_map<std::string, std::vector<size_t>> byStem;
  for (std::string &a : args) {
    if (!a.empty() && a[0] == '-') {
      options.push_back(std::move(a));
      continue;
    }
    std::string dir, stem;
    splitName(a, dir, stem);
    for (char &c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<size_t> &same = byStem[stem];
    for (size_t i : same)
      if (conflicts(a, fileArgs[i])) msg_fatal(1296, a, fileArgs[i]);
    same.push_back(fileArgs.size());
    fileArgs.push_back(std::move(a));
  }

  // "--name=help" prints that option's help and nothing else happens.
  if (!options.empty()) {
    size_t eq = options[0].find('=');
    if (eq != std::string::npos && strcasecmp(options[0].c_str() + eq + 1, "help") == 0) {
      if (gHelpHook) gHelpHook(table, options[0].substr(0, eq).c_str());
      return 1;
    }
  }

  // Records in priority order: highest first as unsigned numbers, table
  // order among equals.  A named record that matches no argument does
  // nothing below, so only the nameless actions and the records some
  // argument matches are ordered: a short command line sorts a few records,
  // not the table.  The first letters the arguments give one-letter names
  // (-X...) and longer names (--name...) pass over most records without a
  // compare.  Each ordered record keeps the first argument it matches, where
  // its application below starts looking.
  LetterSet shortFirst, longFirst;
  for (const std::string &o : options) {
    if (o.size() < 2) continue;
    if (o[1] != '-') shortFirst.add(o[1]);
    else longFirst.add(o[2]);
  }
  struct Ordered {
    OptionRecord *rec;
    size_t first;  // no argument before this one matches the record
  };
  std::vector<Ordered> order;
  for (OptionRecord *r = table; !isEnd(*r); ++r) {
    size_t first = 0;
    if (const char *name = r->name) {
      if (name[0] && !(name[1] ? longFirst : shortFirst).has(name[0])) continue;
      const char *value = nullptr;
      while (first < options.size() && !matches(*r, options[first], &value)) ++first;
      if (first == options.size()) continue;
    }
    order.push_back({r, first});
  }
  std::stable_sort(order.begin(), order.end(), [](const Ordered &a, const Ordered &b) {
    return static_cast<uint64_t>(a.rec->priority) > static_cast<uint64_t>(b.rec->priority);
  });

  // Applied arguments are marked, not erased, so that many arguments stay
  // cheap: each record looks at each argument once.
  std::vector<bool> taken(options.size(), false);
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i] == "-" || options[i] == "--") taken[i] = true;
  for (const Ordered &o : order) {
    OptionRecord *rec = o.rec;
    if (!rec->name) {
      if (jropt_apply(rec, nullptr)) return 1;
      continue;
    }
    for (size_t i = o.first; i < options.size(); ++i) {
      if (taken[i]) continue;
      const char *value = nullptr;
      if (!matches(*rec, options[i], &value)) continue;
      taken[i] = true;
      // The argument text must outlive the list.
      if (jropt_apply(rec, value ? cache_string(value) : nullptr)) return 1;
    }
  }

  for (size_t i = 0; i < options.size(); ++i)
    if (!taken[i]) msg(168, options[i]);

  if (files)
    for (const std::string &f : fileArgs) files(f.c_str());
  return 0;
}

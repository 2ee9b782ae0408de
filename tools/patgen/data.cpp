// The line's data files and fixed numbers, and the operator list.
//
//   <line>.regs     reg NUMBER NAME KIND ["SPELLING"] [bit K] [= PART...]
//                   class NUMBER NAME = MEMBER...      (members: registers or tmpK)
//   <line>.preds    ID NAME generic|target
//   <line>.escapes  NUMBER SIDES [bank] [access=cmp|assign]   (SIDES: letters of L R N, or -)
//
// '#' starts a comment.  A single register numbered 1 to 56 has class-mask
// bit number-1; another register may name its bit; a composite register's
// mask is the union of its parts' and a class's the union of its members'.
#include <cctype>
#include <cstring>
#include <fstream>

#include "tools/patgen/patgen.h"

namespace patgen {

namespace {

// Splits a line into blank-separated words; "..." is one word (quotes kept).
std::vector<std::string> splitLine(const std::string &line) {
  // A '#' ends the line except inside a quoted word. In an unquoted word it ends the word as well,
  // so r0#x yields just r0.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '#') break;
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::string w;
    // The quotes stay in the word so that read_regs can tell a spelling from a keyword. A word
    // whose quote is not closed runs to the end of the line, blanks included.
    if (line[i] == '"') {
      w += line[i++];
      while (i < line.size() && line[i] != '"') w += line[i++];
      if (i < line.size()) w += line[i++];
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') w += line[i++];
    }
    out.push_back(w);
  }
  return out;
}

// Accepts one to nine decimal digits, so the value stays below 10^9 and cannot overflow 32 bits.
// out is written only on success; on failure the caller's value stays.
bool readNumber(const std::string &s, uint32_t &out) {
  if (s.empty() || s.size() > 9) return false;
  uint32_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  out = v;
  return true;
}

// Calls fn with the words and position of each line that has any words, so a callback may read
// w[0] without a test. The result is false only when the file cannot be opened; what fn finds
// wrong shows in diag.errors alone, which is why the readers also compare that count.
template <class F>
bool eachLine(const std::string &path, LineData &data, Diag &diag, F &&fn) {
  std::ifstream in(path);
  if (!in) {
    diag.error(Where{path, 0}, "cannot read the data file");
    return false;
  }
  data.files.push_back(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the reported number matches the file.
    ++n;
    const std::vector<std::string> w = splitLine(line);
    if (!w.empty()) fn(w, Where{path, n});
  }
  return true;
}

}  // namespace

// Reads registers and classes in one pass: a part or member must stand on an earlier line than the
// entry using it, because its mask is looked up at once. Some errors drop the line, others are
// reported and the entry is still stored, so later lines can refer to it.
bool read_regs(const std::string &path, LineData &data, Diag &diag) {
  const int before = diag.errors;
  bool ok = eachLine(path, data, diag, [&](const std::vector<std::string> &w, const Where &where) {
    RegEntry r;
    r.where = where;
    // The size test comes before w[1] is read. Numbers run from 1 to 127, and registers and
    // classes draw on the same range.
    if ((w[0] != "reg" && w[0] != "class") || w.size() < 3 || !readNumber(w[1], r.number) || r.number == 0 ||
        r.number > 127) {
      diag.error(where, "expected 'reg NUMBER NAME KIND ...' or 'class NUMBER NAME = MEMBER...'");
      return;
    }
    r.isClass = w[0] == "class";
    r.name = w[2];
    r.spelling = r.name;
    size_t k = 3;
    // -1 means that no bit was named, since 0 is a valid bit.
    int bit = -1;
    if (!r.isClass) {
      if (w.size() < 4 || !readNumber(w[3], r.kind)) {
        diag.error(where, "a register needs its kind");
        return;
      }
      k = 4;
      // Strips the two quotes: a word of four characters, "r0" with its quotes, gives the
      // two-character spelling r0. Without this word the spelling remains the name.
      if (k < w.size() && w[k].size() >= 2 && w[k][0] == '"') {
        r.spelling = w[k].substr(1, w[k].size() - 2);
        ++k;
      }
      if (k + 1 < w.size() && w[k] == "bit") {
        uint32_t b = 0;
        if (!readNumber(w[k + 1], b) || b > 63) diag.error(where, "bad mask bit");
        bit = static_cast<int>(b);
        k += 2;
      }
    }
    if (k < w.size()) {
      if (w[k] != "=") {
        diag.error(where, "unexpected '" + w[k] + "'");
        return;
      }
      for (++k; k < w.size(); ++k) r.parts.push_back(w[k]);
    }
    if (r.isClass && r.parts.empty()) diag.error(where, "a class needs members");
    if (data.regByName.count(r.name)) diag.error(where, "register name '" + r.name + "' given twice");
    if (data.regByNumber.count(r.number)) diag.error(where, "register number " + std::to_string(r.number) + " given twice");
    // The mask from the parts read so far.
    if (!r.isClass && r.parts.empty()) {
      if (bit >= 0) r.mask = uint64_t(1) << bit;
      else if (r.number <= 56) r.mask = uint64_t(1) << (r.number - 1);
    }
    for (const std::string &p : r.parts) {
      // tmp1 to tmp8 are accepted as class members without a lookup and add nothing to the mask,
      // though they stay in parts.
      if (p.size() == 4 && p.compare(0, 3, "tmp") == 0 && p[3] >= '1' && p[3] <= '8') {
        if (!r.isClass) diag.error(where, "a register's part cannot be a temporary");
        continue;
      }
      auto it = data.regByName.find(p);
      if (it == data.regByName.end()) {
        diag.error(where, "unknown register '" + p + "'");
        continue;
      }
      if (data.regs[it->second].isClass) diag.error(where, "'" + p + "' is a class, not a register");
      // Parts with masks 0x1 and 0x2 give 0x3; a bit shared by two parts counts once.
      r.mask |= data.regs[it->second].mask;
    }
    // The size before push_back is the index the new entry will get, so both maps must be set
    // first.
    data.regByName[r.name] = data.regs.size();
    data.regByNumber[r.number] = data.regs.size();
    data.regs.push_back(r);
  });
  // Comparing with the count at entry means that errors of an earlier reader do not make this one
  // fail.
  return ok && diag.errors == before;
}

// Stores each predicate at the index equal to its id, so ids need not be in order or without gaps.
bool read_preds(const std::string &path, LineData &data, Diag &diag) {
  const int before = diag.errors;
  bool ok = eachLine(path, data, diag, [&](const std::vector<std::string> &w, const Where &where) {
    uint32_t id = 0;
    if (w.size() != 3 || !readNumber(w[0], id) || id == 0 || id >= 0x2000 || (w[2] != "generic" && w[2] != "target")) {
      diag.error(where, "expected 'ID NAME generic|target'");
      return;
    }
    // Id 5 in an empty table grows it to six entries; those skipped keep an empty name, which is
    // how the next test tells a free slot from a used one.
    if (data.preds.size() <= id) data.preds.resize(id + 1);
    if (!data.preds[id].name.empty()) diag.error(where, "predicate id " + w[0] + " given twice");
    if (data.predByName.count(w[1])) diag.error(where, "predicate name '" + w[1] + "' given twice");
    data.preds[id] = PredEntry{id, w[1], w[2] == "generic"};
    data.predByName[w[1]] = id;
  });
  return ok && diag.errors == before;
}

bool read_escapes(const std::string &path, LineData &data, Diag &diag) {
  const int before = diag.errors;
  bool ok = eachLine(path, data, diag, [&](const std::vector<std::string> &w, const Where &where) {
    EscapeEntry e;
    if (w.size() < 2 || !readNumber(w[0], e.number) || e.number == 0) {
      diag.error(where, "expected 'NUMBER SIDES [bank] [access=KIND]'");
      return;
    }
    // A lone - leaves sides at its default; otherwise the letters are kept in the order written.
    if (w[1] != "-") {
      for (char c : w[1])
        if (c != 'L' && c != 'R' && c != 'N') diag.error(where, "sides are the letters L, R and N, or -");
      e.sides = w[1];
    }
    // Properties may come in any order, and if access is given more than once the last one holds.
    for (size_t k = 2; k < w.size(); ++k) {
      if (w[k] == "bank") e.bankSelect = true;
      else if (w[k] == "access=cmp") e.access = "cmp";
      else if (w[k] == "access=assign") e.access = "assign";
      else diag.error(where, "unknown escape property '" + w[k] + "'");
    }
    if (data.escapes.count(e.number)) diag.error(where, "escape " + w[0] + " given twice");
    data.escapes[e.number] = e;
  });
  return ok && diag.errors == before;
}

// Knows two lines. For vyk14 the defaults of LineNumbers are the answer; for vyk18 just the listed
// fields are set, so the caller must pass a fresh object. An unknown name returns false and leaves
// out alone.
bool line_numbers(const std::string &line, LineNumbers &out) {
  if (line == "vyk14") {
    out = LineNumbers{};
    return true;
  }
  if (line == "vyk18") {
    out.firstGoal = 96;
    out.lastGoal = 454;
    out.exactBase = 455;
    out.predicateWords = 3;
    out.maxPred = 291;
    out.defaultSlots = 13796;
    // A role may have several goals, as Direct does here, so this is a list of pairs and not a map
    // by role.
    out.accessGoals = {{Role::Direct, 108},   {Role::Direct, 127},  {Role::Direct, 170}, {Role::Direct, 204},
                       {Role::Indexed, 114},  {Role::Indirect, 150}, {Role::Progmem, 129}};
    out.codeGoal = 96;
    out.rewriteGoal = 0;
    return true;
  }
  return false;
}

// ---- operators ---------------------------------------------------------------------------
//
// The operator list of the code-generator core (spelling and arity): the
// numbers the automaton's inputs use.  The generator is a host tool that
// does not link the core; a unit test compares this list with the core's.

namespace {
struct OpEntry {
  const char *spelling;
  uint8_t arity;  // 0, 1, 2; 3 a record keyword
};
// The index of an entry is its operator number: "=" is entry 42 and "~" is entry 78. Inserting or
// moving an entry renumbers those after it, and kLastWord and kSystemNames must follow.
const OpEntry kOps[kOperatorCount] = {
    {"", 3},       {"!", 1},       {"!=", 2},      {"#", 1},       {"#T", 1},      {"$", 2},
    {"$U", 1},     {"$UE", 1},     {"%", 2},       {"&", 2},       {"&&", 2},      {"&U", 1},
    {"(", 2},      {"(.", 1},      {"(1", 1},      {"(2", 1},      {"(3", 1},      {"(4", 1},
    {")", 1},      {"*", 2},       {"*U", 1},      {"+", 2},       {"++", 2},      {"+U", 1},
    {",", 2},      {"-", 2},       {"--", 2},      {"->", 2},      {"-U", 1},      {".", 2},
    {"..", 0},     {"/", 2},       {":", 2},       {":=", 2},      {":U", 1},      {":UE", 1},
    {":s", 1},     {";", 2},       {";;", 3},      {"<", 2},       {"<<", 2},      {"<=", 2},
    {"=", 2},      {"=%", 2},      {"=&", 2},      {"=*", 2},      {"=+", 2},      {"=-", 2},
    {"=/", 2},     {"=<<", 2},     {"==", 2},      {"=>>", 2},     {"=^", 2},      {"=|", 2},
    {">", 2},      {">=", 2},      {">>", 2},      {"?", 2},       {"@", 1},       {"[;", 0},
    {"[\\", 2},   {"[a", 3},      {"[c", 3},      {"[e", 3},      {"[f", 3},      {"[i", 3},
    {"[n", 3},     {"[p", 3},      {"[s", 3},      {"[t", 3},      {"[u", 3},      {"[v", 3},
    {"[x", 3},     {"^", 2},       {"{", 3},       {"|", 2},       {"||", 2},      {"}", 3},
    {"~", 1},      {"RECIP", 1},   {"TYPE", 0},    {"ID", 0},      {"CONST", 0},   {"FCONST", 0},
    {"REG", 0},    {"INAREG", 1},  {"BITFIELD", 1}, {"CALLARGS", 1}, {"CALLZAP", 1}, {"CALLRESULT", 0},
    {";(", 2},     {"Literal", 0}, {"<<>=", 2},    {">><=", 2},    {"Push", 1},    {"Pushsp", 0},
};
constexpr uint32_t kLastWord = 78;  // entries 0 to 78 are the words of the intermediate code

// System names of the operators whose spelling is not a name.
const struct {
  const char *name;
  uint32_t op;
} kSystemNames[] = {
    {"CBRANCH", 5}, {"CALL", 12},  {"ARGRV", 13}, {"FORCE", 18}, {"STAR", 20},   {"COMMA", 24},
    {"CONV", 27},   {"MEMBER", 29}, {"EMPTY", 30}, {"COLON", 32}, {"LABEL", 34},  {"ASSIGN", 42},
    {"ASAND", 44},  {"ASOR", 53},  {"INITOP", 58}, {"ASRROTATE", 93},
};
}  // namespace

// Quoted names are compared with the spellings, bare names with the system names and then the
// internal operators. Both '=' quoted and ASSIGN bare give 42, while a bare = gives -1. The quoted
// search starts at 1, so it cannot return entry 0.
int operator_number(const std::string &name, bool quoted) {
  if (quoted) {
    for (uint32_t i = 1; i < kOperatorCount; ++i)
      if (name == kOps[i].spelling) return static_cast<int>(i);
    return -1;
  }
  for (const auto &s : kSystemNames)
    if (name == s.name) return static_cast<int>(s.op);
  // The internal operators are spelled by their names.
  for (uint32_t i = kLastWord + 1; i < kOperatorCount; ++i)
    if (name == kOps[i].spelling) return static_cast<int>(i);
  return -1;
}

// Unlike operator_number, this includes entry 0 and stops at kLastWord, so RECIP, entry 79, gives
// -1.
int operator_word(const std::string &word) {
  for (uint32_t i = 0; i <= kLastWord; ++i)
    if (word == kOps[i].spelling) return static_cast<int>(i);
  return -1;
}

// The "?" for a number out of range is also the spelling of entry 57, so the result alone does not
// prove that op was valid.
const char *operator_spelling(uint32_t op) { return op < kOperatorCount ? kOps[op].spelling : "?"; }

// The record mark 3 is not a child count, so keywords such as "[a" report 0, as do numbers out of
// range.
uint32_t operator_arity(uint32_t op) { return op < kOperatorCount && kOps[op].arity < 3 ? kOps[op].arity : 0; }

// A number out of range counts as a keyword, so a caller that excludes keywords excludes it too.
bool operator_isKeyword(uint32_t op) { return op >= kOperatorCount || kOps[op].arity == 3; }

}  // namespace patgen

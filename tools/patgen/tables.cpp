// The automaton: keys (goal, operator) with their candidate lists, chain
// rules closed over the operators their source goals cover, the open hash
// table (home slot (input x state) mod slots, probing forward with wrap,
// Robin-Hood placement so no key sits far from home), and the candidate
// array (a list is a run of pattern numbers whose last one is negated; a
// single candidate is stored negated in the slot itself).  Then the
// generated files: the C++ header and tables, a listing and the goal x
// operator coverage table.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/patgen/patgen.h"

namespace patgen {

namespace {

bool isPrime(uint32_t n) {
  if (n < 2) return false;
  for (uint32_t d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// Places the keys; the largest distance from home, or -1 when full.
long placeKeys(const std::vector<Key> &keys, uint32_t slots, std::vector<int> &slotKey) {
  slotKey.assign(slots, -1);
  if (keys.size() >= slots) return -1;
  auto home = [&](const Key &k) { return static_cast<uint32_t>(k.input * k.state) % slots; };
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const uint32_t ha = home(keys[a]), hb = home(keys[b]);
    if (ha != hb) return ha < hb;
    if (keys[a].state != keys[b].state) return keys[a].state < keys[b].state;
    return keys[a].input < keys[b].input;
  });
  for (size_t idx : order) {
    int cur = static_cast<int>(idx);
    uint32_t pos = home(keys[idx]);
    uint32_t dist = 0;
    for (;;) {
      if (slotKey[pos] < 0) {
        slotKey[pos] = cur;
        break;
      }
      const uint32_t other = (pos + slots - home(keys[static_cast<size_t>(slotKey[pos])])) % slots;
      if (other < dist) {
        std::swap(cur, slotKey[pos]);
        dist = other;
      }
      pos = pos + 1 == slots ? 0 : pos + 1;
      ++dist;
    }
  }
  long worst = 0;
  for (uint32_t s = 0; s < slots; ++s)
    if (slotKey[s] >= 0)
      worst = std::max<long>(worst, (s + slots - home(keys[static_cast<size_t>(slotKey[s])])) % slots);
  return worst;
}

}  // namespace

bool build_tables(const Description &desc, const LineNumbers &nums, const Options &opt, Tables &t, Diag &diag) {
  std::map<std::pair<uint32_t, uint32_t>, std::set<uint32_t>> lists;
  for (size_t k = 1; k < desc.patterns.size(); ++k) {
    const PatternDecl &p = desc.patterns[k];
    if (p.a.chain) continue;
    for (uint32_t g : p.goalNumbers)
      for (uint32_t op : p.ops) lists[{g, op}].insert(p.number);
  }
  // Chain closure: G <- H is listed under (G, X) for every X that H covers.
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t k = 1; k < desc.patterns.size(); ++k) {
      const PatternDecl &p = desc.patterns[k];
      if (!p.a.chain) continue;
      std::vector<uint32_t> covered;
      for (auto it = lists.lower_bound({p.p_op, 0}); it != lists.end() && it->first.first == p.p_op; ++it)
        covered.push_back(it->first.second);
      for (uint32_t g : p.goalNumbers)
        for (uint32_t x : covered)
          if (lists[{g, x}].insert(p.number).second) changed = true;
    }
  }
  for (auto &kv : lists) {
    Key key;
    key.state = kv.first.first;
    key.input = kv.first.second;
    key.list.assign(kv.second.begin(), kv.second.end());
    std::stable_sort(key.list.begin(), key.list.end(), [&](uint32_t a, uint32_t b) {
      return desc.patterns[a].a.prio > desc.patterns[b].a.prio;
    });
    t.keys.push_back(key);
  }
  // The hash table; on a probe beyond the bound, the next prime.
  uint32_t slots = opt.slots ? opt.slots : nums.defaultSlots;
  std::vector<int> slotKey;
  for (int tries = 0;; ++tries) {
    const long worst = placeKeys(t.keys, slots, slotKey);
    if (worst >= 0 && static_cast<uint32_t>(worst) <= opt.maxProbe) {
      t.maxProbe = static_cast<uint32_t>(worst);
      break;
    }
    if (tries > 100000 || slots >= 32767) {
      diag.error(desc.lineWhere, "no slot count up to 32767 keeps every key within " + std::to_string(opt.maxProbe) +
                                     " slots of its home");
      return false;
    }
    do ++slots;
    while (!isPrime(slots));
  }
  t.slotCount = slots;
  t.slotState.assign(slots, 0);
  t.slotInput.assign(slots, 0);
  t.slotNext.assign(slots, 0);
  t.candidates.assign(1, 0);
  std::vector<int16_t> nextOfKey(t.keys.size(), 0);
  for (size_t i = 0; i < t.keys.size(); ++i) {
    const Key &k = t.keys[i];
    if (k.list.size() == 1) {
      nextOfKey[i] = static_cast<int16_t>(-static_cast<int>(k.list[0]));
      continue;
    }
    if (t.candidates.size() + k.list.size() > 32767) {
      diag.error(desc.lineWhere, "the candidate lists outgrow 16-bit indexes");
      return false;
    }
    nextOfKey[i] = static_cast<int16_t>(t.candidates.size());
    for (size_t j = 0; j < k.list.size(); ++j) {
      const int v = static_cast<int>(k.list[j]);
      t.candidates.push_back(static_cast<int16_t>(j + 1 == k.list.size() ? -v : v));
    }
  }
  for (uint32_t s = 0; s < slots; ++s) {
    if (slotKey[s] < 0) continue;
    const size_t i = static_cast<size_t>(slotKey[s]);
    t.slotState[s] = static_cast<int16_t>(t.keys[i].state);
    t.slotInput[s] = static_cast<int16_t>(t.keys[i].input);
    t.slotNext[s] = nextOfKey[i];
  }
  return true;
}

// ---- output ----------------------------------------------------------------------------

namespace {

std::string cString(const std::string &s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string hex(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

std::string i64(int64_t v) {
  if (v == INT64_MIN) return "(-9223372036854775807LL - 1)";
  return std::to_string(v) + "LL";
}

std::string baseName(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Written beside the target and renamed when complete.
bool writeFile(const std::string &path, const std::string &text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

struct Names {
  std::map<uint32_t, std::string> goal;
  std::string child(uint32_t v, const Description &d, const LineNumbers &nums) const {
    if (v == 0) return "_";
    if (v >= nums.exactBase) {
      const uint32_t k = v - nums.exactBase;
      return "=" + (k < d.patterns.size() ? d.patterns[k].name : std::to_string(k));
    }
    auto it = goal.find(v);
    return it == goal.end() ? std::to_string(v) : it->second;
  }
};

std::string opName(uint32_t op) { return std::string("'") + operator_spelling(op) + "'"; }

// The line's character pool: every text once, each ending in a zero byte;
// offset 0 is the empty text.
struct TextPool {
  std::vector<std::string> texts{std::string()};
  std::map<std::string, uint32_t> offsetOf{{std::string(), 0}};
  uint32_t size = 1;
  uint32_t add(const std::string &s) {
    auto it = offsetOf.find(s);
    if (it != offsetOf.end()) return it->second;
    const uint32_t at = size;
    offsetOf.emplace(s, at);
    texts.push_back(s);
    size += static_cast<uint32_t>(s.size()) + 1;
    return at;
  }
};

}  // namespace

bool write_outputs(const Description &desc, const LineData &data, const LineNumbers &nums, const Options &opt,
                   const Tables &t) {
  const std::string &line = desc.line;
  const std::string source = baseName(opt.input);
  const std::string stem = opt.outDir + "/" + line + "_patterns";
  Names names;
  for (const GoalDecl &g : desc.goals) names.goal[g.number] = g.name;
  const size_t records = desc.patterns.size();

  // The header.
  std::ostringstream h;
  h << "// Generated by patgen from " << source << ": the code-selection tables of line " << line
    << ".  Do not edit.\n#pragma once\n\n#include <cstdint>\n\n#include \"codegen/patterns.h\"\n\nnamespace " << line
    << " {\n\n";
  h << "inline constexpr uint32_t kSlotCount = " << t.slotCount << ";\n";
  h << "inline constexpr uint32_t kMaxProbe = " << t.maxProbe << ";\n";
  h << "inline constexpr uint32_t kFirstGoal = " << nums.firstGoal << ";\n";
  h << "inline constexpr uint32_t kExactBase = " << nums.exactBase << ";\n";
  uint32_t code = 0, rewrite = 0;
  for (const GoalDecl &g : desc.goals) {
    if (g.role == Role::Code) code = g.number;
    if (g.role == Role::Rewrite) rewrite = g.number;
  }
  h << "inline constexpr uint32_t kGoalCode = " << code << ";\n";
  h << "inline constexpr uint32_t kGoalRewrite = " << rewrite << ";\n";
  h << "inline constexpr uint32_t kPatternCount = " << records - 1 << ";  // records 1 to kPatternCount\n\n";
  std::vector<const GoalDecl *> goals;
  for (const GoalDecl &g : desc.goals) goals.push_back(&g);
  std::sort(goals.begin(), goals.end(), [](const GoalDecl *a, const GoalDecl *b) { return a->number < b->number; });
  h << "// Goals by name.\nenum class Goal : uint32_t {\n";
  for (const GoalDecl *g : goals) {
    h << "  " << g->name << " = " << g->number << ",";
    if (!g->doc.empty()) h << "  // " << g->doc;
    h << "\n";
  }
  h << "};\n\n// Patterns by name (the record numbers).\nenum PatternId : uint32_t {\n";
  for (size_t k = 1; k < records; ++k) h << "  P_" << desc.patterns[k].name << " = " << k << ",\n";
  h << "};\n\n// Predicate ids by name.\nenum class Pred : uint32_t {\n";
  for (const PredEntry &p : data.preds)
    if (!p.name.empty()) h << "  " << p.name << " = " << p.id << ",\n";
  h << "};\n\n// Registers and classes by name (the numbers of " << line << ".regs).\nenum class Reg : uint32_t {\n";
  for (const RegEntry &r : data.regs) h << "  " << r.name << " = " << r.number << ",\n";
  h << "};\n\n// The character pool of the texts below (offset 0: the empty text).\nextern const char kText[];\n\n"
       "// The register and class table: parts are a register's components or a\n"
       "// class's members in order (100 + k: a temporary of k bytes), names and\n"
       "// spellings offsets into kText.\n"
       "struct RegisterEntry {\n  uint32_t number;\n  uint32_t name;\n  uint32_t spelling;\n"
       "  uint32_t kind;\n  bool isClass;\n  uint64_t mask;\n  uint32_t parts;  // kRegisterParts[parts .. parts + partCount - 1]\n"
       "  uint32_t partCount;\n};\n"
    << "extern const RegisterEntry kRegisters[" << data.regs.size() << "];\n"
    << "inline constexpr uint32_t kRegisterCount = " << data.regs.size() << ";\n"
    << "extern const uint32_t kRegisterParts[];\n"
       "inline const char *register_name(const RegisterEntry &r) { return kText + r.name; }\n"
       "inline const char *register_spelling(const RegisterEntry &r) { return kText + r.spelling; }\n"
       "inline uint32_t register_part(const RegisterEntry &r, uint32_t i) { return kRegisterParts[r.parts + i]; }\n\n";
  h << "// Predicate names indexed by id (0 empty), offsets into kText.\nextern const uint32_t kPredicateNames["
    << data.preds.size() << "];\ninline constexpr uint32_t kPredicateNameCount = " << data.preds.size()
    << ";\ninline const char *predicate_name(uint32_t id) {\n  return id < kPredicateNameCount ? kText + "
       "kPredicateNames[id] : nullptr;\n}\n\n";
  h << "// Every key of the automaton with its candidate list in trial order:\n"
       "// kDeclaredLists[first .. first + count - 1].\n"
       "struct DeclaredKey {\n  uint32_t state, input, first, count;\n};\n"
    << "extern const DeclaredKey kDeclaredKeys[" << t.keys.size() << "];\n"
    << "inline constexpr uint32_t kDeclaredKeyCount = " << t.keys.size() << ";\n"
    << "extern const uint16_t kDeclaredLists[];\n\n}  // namespace " << line << "\n";

  // The tables.  The texts go into one pool in the order a run reads
  // them (each record's templates and operands together, then the names),
  // and the records, lists and name tables hold offsets into it.
  TextPool pool;
  std::vector<uint32_t> codeAt(records, 0), postAt(records, 0), opndAt(records, 0);
  std::vector<uint32_t> operandTexts{0};
  for (size_t k = 1; k < records; ++k) {
    const PatternDecl &p = desc.patterns[k];
    codeAt[k] = pool.add(p.code);
    postAt[k] = pool.add(p.post);
    if (p.opnd.empty()) continue;
    opndAt[k] = static_cast<uint32_t>(operandTexts.size());
    for (const std::string &o : p.opnd) operandTexts.push_back(pool.add(o));
  }
  std::vector<uint32_t> patternNameAt(records, 0);
  for (size_t k = 1; k < records; ++k) patternNameAt[k] = pool.add(desc.patterns[k].name);
  std::vector<uint32_t> goalNameAt(nums.exactBase - nums.firstGoal, 0);
  for (uint32_t g = nums.firstGoal; g < nums.exactBase; ++g) {
    auto it = names.goal.find(g);
    if (it != names.goal.end()) goalNameAt[g - nums.firstGoal] = pool.add(it->second);
  }
  std::vector<uint32_t> predNameAt(data.preds.size(), 0);
  for (size_t i = 1; i < data.preds.size(); ++i) predNameAt[i] = pool.add(data.preds[i].name);
  std::vector<uint32_t> regNameAt, regSpellingAt, regPartsAt;
  std::vector<uint32_t> registerParts{0};
  for (const RegEntry &r : data.regs) {
    regNameAt.push_back(pool.add(r.name));
    regSpellingAt.push_back(pool.add(r.spelling));
    regPartsAt.push_back(r.parts.empty() ? 0 : static_cast<uint32_t>(registerParts.size()));
    for (const std::string &part : r.parts) {
      uint32_t v = 0;
      if (part.size() == 4 && part.compare(0, 3, "tmp") == 0) v = 100 + static_cast<uint32_t>(part[3] - '0');
      else if (data.regByName.count(part)) v = data.regs[data.regByName.at(part)].number;
      registerParts.push_back(v);
    }
  }
  auto offsets = [](std::ostringstream &out, const std::vector<uint32_t> &v) {
    out << "   ";
    for (size_t i = 0; i < v.size(); ++i) {
      out << " " << v[i] << ",";
      if (i % 16 == 15 && i + 1 < v.size()) out << "\n   ";
    }
    out << "\n";
  };

  std::ostringstream c;
  c << "// Generated by patgen from " << source << ": the code-selection tables of line " << line
    << ".  Do not edit.\n#include \"" << line << "_patterns.h\"\n\nnamespace " << line << " {\n\n";
  c << "// " << pool.size << " bytes: each text with its offset.\nconst char kText[] =\n";
  uint32_t at = 0;
  for (const std::string &text : pool.texts) {
    c << "    " << cString(text + std::string(1, '\0')) << "  // " << at << "\n";
    at += static_cast<uint32_t>(text.size()) + 1;
  }
  c << "    ;\n\nnamespace {\n\nconst uint32_t kOperandTexts[" << operandTexts.size() << "] = {\n";
  offsets(c, operandTexts);
  c << "};\n\nconst PatternRecord kRecords[" << records << "] = {\n    {},\n";
  for (size_t k = 1; k < records; ++k) {
    const PatternDecl &p = desc.patterns[k];
    c << "    // " << k << " " << p.name << "\n    {" << hex(p.p_cond) << ", {" << hex(p.p_pred[0]) << ", "
      << hex(p.p_pred[1]) << ", " << hex(p.p_pred[2]) << ", " << hex(p.p_pred[3]) << "}, " << p.p_lreg << ", "
      << p.p_rreg << ", " << i64(p.p_lo) << ", " << i64(p.p_hi) << ", " << p.p_need << ", " << p.p_extra << ", "
      << hex(p.p_clobber) << "ULL, " << p.p_op << ", " << p.p_left << ", " << p.p_right << ", " << codeAt[k] << ", "
      << postAt[k] << ", " << p.opnd.size() << ", " << opndAt[k] << ", " << hex(p.p_bits) << "ULL},\n";
  }
  c << "};\n\nconst PatternSlot kSlots[" << t.slotCount << "] = {\n";
  // Empty slots in runs, one entry per line otherwise, so the file stays readable.
  for (uint32_t s = 0; s < t.slotCount; ++s) {
    if (t.slotNext[s] == 0) {
      uint32_t e = s;
      while (e + 1 < t.slotCount && t.slotNext[e + 1] == 0) ++e;
      c << "   ";
      for (uint32_t i = s; i <= e; ++i) {
        c << " {}";
        if (i + 1 < t.slotCount) c << ",";
        if ((i - s) % 16 == 15 && i != e) c << "\n   ";
      }
      c << "  // " << s << (e > s ? "-" + std::to_string(e) : "") << "\n";
      s = e;
      continue;
    }
    c << "    {" << t.slotState[s] << ", " << t.slotInput[s] << ", " << t.slotNext[s] << "},  // " << s << ": "
      << names.child(static_cast<uint32_t>(t.slotState[s]), desc, nums) << " "
      << opName(static_cast<uint32_t>(t.slotInput[s])) << "\n";
  }
  c << "};\n\nconst int16_t kCandidates[" << t.candidates.size() << "] = {\n   ";
  for (size_t i = 0; i < t.candidates.size(); ++i) {
    c << " " << t.candidates[i] << ",";
    if (i % 16 == 15) c << "\n   ";
  }
  c << "\n};\n\nconst uint32_t kPatternNames[" << records << "] = {\n";
  offsets(c, patternNameAt);
  c << "};\n\n// Per goal number from kFirstGoal.\nconst uint32_t kGoalNames[" << goalNameAt.size() << "] = {\n";
  offsets(c, goalNameAt);
  c << "};\n\n}  // namespace\n\nconst uint32_t kPredicateNames[" << data.preds.size() << "] = {\n";
  offsets(c, predNameAt);
  c << "};\n\nconst uint32_t kRegisterParts[" << registerParts.size() << "] = {\n";
  offsets(c, registerParts);
  c << "};\n\nconst RegisterEntry kRegisters[" << data.regs.size() << "] = {\n";
  for (size_t i = 0; i < data.regs.size(); ++i) {
    const RegEntry &r = data.regs[i];
    c << "    {" << r.number << ", " << regNameAt[i] << ", " << regSpellingAt[i] << ", " << r.kind << ", "
      << (r.isClass ? "true" : "false") << ", " << hex(r.mask) << "ULL, " << regPartsAt[i] << ", " << r.parts.size()
      << "},  // " << r.name << "\n";
  }
  c << "};\n\nconst DeclaredKey kDeclaredKeys[" << t.keys.size() << "] = {\n";
  uint32_t first = 0;
  for (const Key &k : t.keys) {
    c << "    {" << k.state << ", " << k.input << ", " << first << ", " << k.list.size() << "},  // "
      << names.child(k.state, desc, nums) << " " << opName(k.input) << "\n";
    first += static_cast<uint32_t>(k.list.size());
  }
  c << "};\n\nconst uint16_t kDeclaredLists[" << std::max<uint32_t>(first, 1) << "] = {\n   ";
  size_t n = 0;
  for (const Key &k : t.keys)
    for (uint32_t v : k.list) {
      c << " " << v << ",";
      if (++n % 16 == 0) c << "\n   ";
    }
  if (n == 0) c << " 0";
  c << "\n};\n\n}  // namespace " << line << "\n\n";
  c << "const PatternTable &pattern_table() {\n  static const PatternTable table = {\n      " << cString(line)
    << ", " << line << "::kRecords, " << records << ", " << line << "::kSlots, " << line << "::kSlotCount, " << line
    << "::kCandidates, " << t.candidates.size() << ",\n      " << line << "::kFirstGoal, " << line << "::kGoalCode, "
    << line << "::kGoalRewrite, " << line << "::kExactBase, " << nums.predicateWords << ",\n      " << line
    << "::kPatternNames, " << line << "::kGoalNames, " << line << "::kText, " << pool.size << ", " << line
    << "::kOperandTexts, " << operandTexts.size() << "};\n"
    << "  return table;\n}\n";

  // The listing.
  std::ostringstream l;
  l << "patgen listing of " << source << " (line " << line << ")\n\n";
  l << "patterns " << records - 1 << ", goals " << desc.goals.size() << ", keys " << t.keys.size() << ", slots "
    << t.slotCount << ", longest probe " << t.maxProbe << ", candidate entries " << t.candidates.size() << "\n\n";
  l << "Goals\n";
  for (const GoalDecl *g : goals) {
    static const char *roles[] = {"", "code", "rewrite", "direct", "indexed", "pointed", "indirect", "progmem"};
    l << "  " << g->number << " " << g->name;
    if (g->role != Role::None) l << " role " << roles[static_cast<int>(g->role)];
    if (!g->doc.empty()) l << "  \"" << g->doc << "\"";
    l << "\n";
  }
  l << "\nPatterns\n";
  for (size_t k = 1; k < records; ++k) {
    const PatternDecl &p = desc.patterns[k];
    l << "  " << k << " " << p.name << "  (" << baseName(p.a.where.file) << ":" << p.a.where.line << ")\n    is";
    for (uint32_t g : p.goalNumbers) l << " " << names.child(g, desc, nums);
    if (p.a.chain) {
      l << "  chain from " << names.child(p.p_op, desc, nums);
    } else {
      l << "  match " << opName(p.p_op);
      const uint32_t arity = operator_arity(p.p_op);
      if (arity) l << "(" << names.child(p.p_left, desc, nums);
      if (arity == 2) l << ", " << names.child(p.p_right, desc, nums);
      if (arity) l << ")";
      for (size_t i = 1; i < p.ops.size(); ++i) l << (i == 1 ? " also " : " ") << opName(p.ops[i]);
    }
    l << "\n    cond " << hex(p.p_cond) << " pred " << hex(p.p_pred[0]) << " " << hex(p.p_pred[1]) << " "
      << hex(p.p_pred[2]) << " " << hex(p.p_pred[3]) << " lreg " << p.p_lreg << " rreg " << p.p_rreg << " need "
      << p.p_need << " extra " << p.p_extra << " clobber " << hex(p.p_clobber) << " bits " << hex(p.p_bits);
    if (p.p_bits & (uint64_t(1) << 16)) l << " range " << p.p_lo << ".." << p.p_hi;
    if (p.a.hasPrio) l << " prio " << p.a.prio;
    l << "\n";
    if (!p.a.note.empty()) l << "    note " << p.a.note << "\n";
    if (!p.code.empty()) l << "    code " << cString(p.code) << "\n";
    if (!p.post.empty()) l << "    post " << cString(p.post) << "\n";
    for (const std::string &o : p.opnd) l << "    opnd " << cString(o) << "\n";
  }
  l << "\nKeys (goal, operator: candidates in trial order; slot)\n";
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> slotOf;
  for (uint32_t s = 0; s < t.slotCount; ++s)
    if (t.slotNext[s]) slotOf[{static_cast<uint32_t>(t.slotState[s]), static_cast<uint32_t>(t.slotInput[s])}] = s;
  for (const Key &k : t.keys) {
    l << "  " << names.child(k.state, desc, nums) << " " << opName(k.input) << ":";
    for (uint32_t v : k.list) l << " " << desc.patterns[v].name;
    const uint32_t s = slotOf[{k.state, k.input}];
    l << "  (slot " << s << ", home " << static_cast<uint32_t>(k.input * k.state) % t.slotCount << ")\n";
  }

  // The coverage table: goals by row, the operators any key names by column.
  std::ostringstream v;
  std::set<uint32_t> ops;
  std::map<std::pair<uint32_t, uint32_t>, size_t> count;
  for (const Key &k : t.keys) {
    ops.insert(k.input);
    count[{k.state, k.input}] = k.list.size();
  }
  v << "goal x operator coverage of " << source << ": candidates per key; '.' none; '!' an operator of the goal's "
       "domain that nothing covers\n\n";
  size_t width = 4;
  for (const GoalDecl *g : goals) width = std::max(width, g->name.size());
  v << std::string(width, ' ');
  std::map<uint32_t, size_t> colWidth;
  for (uint32_t op : ops) {
    const std::string s = operator_spelling(op);
    colWidth[op] = std::max<size_t>(3, s.size());
    v << " " << std::string(colWidth[op] - s.size(), ' ') << s;
  }
  v << "\n";
  for (const GoalDecl *g : goals) {
    std::set<uint32_t> domain;
    for (const std::string &d : g->domain) {
      const bool q = !d.empty() && d[0] == '\'';
      const int op = operator_number(q ? d.substr(1) : d, q);
      if (op > 0) domain.insert(static_cast<uint32_t>(op));
    }
    v << g->name << std::string(width - g->name.size(), ' ');
    for (uint32_t op : ops) {
      auto it = count.find({g->number, op});
      const std::string cell = it != count.end() ? std::to_string(it->second) : domain.count(op) ? "!" : ".";
      v << " " << std::string(colWidth[op] - std::min(colWidth[op], cell.size()), ' ') << cell;
    }
    bool missing = false;
    for (uint32_t op : domain)
      if (!count.count({g->number, op}) && !ops.count(op)) missing = true;
    if (missing) {
      v << "   missing:";
      for (uint32_t op : domain)
        if (!count.count({g->number, op}) && !ops.count(op)) v << " " << opName(op);
    }
    v << "\n";
  }

  // The second table: for each operator a pattern matches, whether one
  // applies at each size of 1 to 4 bytes on each architecture.  A pattern
  // applies on an architecture when its mode bits (other than the speed
  // and space options) are all in the architecture's mode word, and at a
  // size when its size predicates allow that size (no size predicate: any).
  struct Arch {
    const char *name;
    uint32_t mode;
  };
  static const Arch kArchs[] = {{"VYK12", (1u << 8) | (1u << 11) | (1u << 17)},
                                {"VYK12E", (1u << 8) | (1u << 11) | (1u << 15)},
                                {"VYK14", (1u << 9) | (1u << 11) | (1u << 12)},
                                {"VYK14E", (1u << 9) | (1u << 10)}};
  constexpr uint32_t kOptionBits = (1u << 13) | (1u << 14);
  auto sizesOf = [](const PatternDecl &p) {
    uint32_t allowed = 0xF;  // bit k-1: size k
    for (const std::string &raw : p.a.preds) {
      const bool neg = !raw.empty() && raw[0] == '!';
      const std::string name = neg ? raw.substr(1) : raw;
      if (name.size() > 2 && name[1] == '.') continue;  // a child's predicate
      uint32_t set = 0;
      if (name == "ISBYTE") set = 1;
      else if (name == "WORD") set = 2;
      else if (name == "TRIWORD") set = 4;
      else if (name == "DWORD") set = 8;
      else if (name.rfind("OBJ_LESSTHAN_", 0) == 0 && name.size() > 13 && std::isdigit(static_cast<unsigned char>(name[13])))
        set = (1u << (std::min(name[13] - '0', 5) - 1)) - 1;
      else if (name.rfind("OBJ_", 0) == 0 && name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[4])))
        set = name[4] >= '1' && name[4] <= '4' ? 1u << (name[4] - '1') : 0;
      else
        continue;
      allowed &= neg ? ~set & 0xF : set;
    }
    return allowed;
  };
  std::map<uint32_t, std::vector<uint32_t>> cover;  // operator: per architecture, the sizes
  for (size_t k = 1; k < records; ++k) {
    const PatternDecl &p = desc.patterns[k];
    if (p.a.chain) continue;
    const uint32_t sizes = sizesOf(p);
    for (uint32_t op : p.ops) {
      std::vector<uint32_t> &row = cover[op];
      row.resize(std::size(kArchs));
      for (size_t a = 0; a < std::size(kArchs); ++a)
        if ((p.p_cond & ~kOptionBits & kArchs[a].mode) == (p.p_cond & ~kOptionBits)) row[a] |= sizes;
    }
  }
  size_t opWidth = 4;
  for (const auto &entry : cover) opWidth = std::max(opWidth, opName(entry.first).size());
  v << "\noperator x architecture and size: 'x' a pattern matches the operator at that size (bytes) on that "
       "architecture; '.' none\n\n"
    << std::string(opWidth, ' ');
  for (const Arch &a : kArchs) v << "  " << a.name << std::string(8 - std::strlen(a.name), ' ');
  v << "\n" << std::string(opWidth, ' ');
  for (size_t a = 0; a < std::size(kArchs); ++a) v << "  1 2 3 4 ";
  v << "\n";
  for (const auto &[op, row] : cover) {
    const std::string name = opName(op);
    v << name << std::string(opWidth - name.size(), ' ');
    for (uint32_t sizes : row) {
      v << " ";
      for (int k = 0; k < 4; ++k) v << " " << ((sizes >> k) & 1 ? 'x' : '.');
      v << " ";
    }
    v << "\n";
  }

  bool ok = writeFile(stem + ".h", h.str()) && writeFile(stem + ".cpp", c.str()) &&
            writeFile(stem + ".lst", l.str()) && writeFile(opt.outDir + "/" + line + "_coverage.txt", v.str());
  if (ok && !opt.depfile.empty()) {
    std::string dep = stem + ".cpp:";
    std::vector<std::string> files = desc.files;
    for (const std::string &f : data.files) files.push_back(f);
    for (std::string f : files) {
      std::string esc;
      for (char ch : f) {
        if (ch == ' ' || ch == '#') esc += '\\';
        if (ch == '$') esc += '$';
        esc += ch;
      }
      dep += " \\\n  " + esc;
    }
    ok = writeFile(opt.depfile, dep + "\n");
  }
  return ok;
}

}  // namespace patgen

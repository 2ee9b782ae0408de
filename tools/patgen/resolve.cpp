// Resolution of a parsed description: goal numbers (pins first, then the
// free numbers in declaration order), presets merged into patterns, and
// every name of a pattern turned into the record's numbers.
#include <algorithm>
#include <cctype>

#include "tools/patgen/patgen.h"

namespace patgen {

namespace {

// These words pass isIdentifier but cannot be enumerator names in the generated C++, so resolve
// tests goal names against this set as well.
const std::set<std::string> kCppKeywords = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};

// An empty name is refused before s[0] is judged. The casts to unsigned char are needed because
// the std::isalpha family is undefined for negative char values, which bytes above 127 can be.
bool isIdentifier(const std::string &s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The values are bit positions, not masks: resolve shifts 1 by them into the 32-bit p_cond, so
// GLOBOPT sets 0x8. A new entry must stay below 32.
const std::map<std::string, uint32_t> kModeBits = {
    {"GLOBOPT", 3},  {"AUTOSTATIC", 4}, {"IEEE_DBL", 5},   {"IEEE_FLT", 6}, {"FORCEBANK", 7},
    {"VYK12", 8},    {"VYK14", 9},      {"VYK14E", 10},    {"VYKREGULAR", 11}, {"VYKMID", 12},
    {"SPEEDOPT", 13}, {"SPACEOPT", 14}, {"VYK12E", 15},    {"VYK12IE", 16}, {"VYK12COM", 17}};

// Unlike the flag table below, these are plain numbers stored whole in the low three bits of
// p_bits, so no value may exceed 7.
const std::map<std::string, uint32_t> kResults = {{"opnd", 0}, {"left", 1}, {"right", 2}, {"x", 3},
                                                  {"own", 5},  {"none", 6}, {"y", 7}};

// Bit positions in p_bits. They start at 3 because bits 0 to 2 hold the result kind, and they step
// over 16, which resolve sets for a range pattern.
const std::map<std::string, uint32_t> kFlagBits = {
    {"share", 3},  {"call", 4},   {"xl", 5},    {"xr", 6},    {"yclob", 7},  {"opregs", 8}, {"lsets", 9},
    {"rsets", 10}, {"lres", 11},  {"rres", 12}, {"xval", 13}, {"ownval", 14}, {"advisory", 17}};

// Presets merged into a pattern's attributes: the pattern's own scalar
// attributes win, lists add up (the preset's entries first).
void mergePreset(Attrs &into, const Attrs &p) {
  // Empty means unset here, so a pattern cannot use an empty value to cancel what its preset
  // gives.
  auto scalar = [](std::string &a, const std::string &b) {
    if (a.empty()) a = b;
  };
  scalar(into.lreg, p.lreg);
  scalar(into.rreg, p.rreg);
  scalar(into.need, p.need);
  scalar(into.extra, p.extra);
  scalar(into.result, p.result);
  // Entries of the pattern that the preset already has are dropped: preset {A, B} with pattern {B,
  // C} gives {A, B, C}. Order counts for predicates, since resolve fills p_pred in list order.
  auto prepend = [](std::vector<std::string> &a, const std::vector<std::string> &b) {
    std::vector<std::string> out = b;
    for (auto &x : a)
      if (std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    a = out;
  };
  prepend(into.when, p.when);
  prepend(into.preds, p.preds);
  prepend(into.clobber, p.clobber);
  prepend(into.flags, p.flags);
  // Templates are judged by their set flag rather than by emptiness, so a template that is set but
  // empty still overrides the preset's.
  if (!into.code.set) into.code = p.code;
  if (!into.post.set) into.post = p.post;
  // Operand templates are taken as a whole list or not at all; a pattern that writes one of them
  // inherits none.
  if (into.opnd.empty()) into.opnd = p.opnd;
  // The bounds travel together with hasRange, so a pattern never ends up with one bound of its own
  // and one from a preset.
  if (!into.hasRange && p.hasRange) {
    into.hasRange = true;
    into.lo = p.lo;
    into.hi = p.hi;
  }
  if (!into.hasPrio && p.hasPrio) {
    into.prio = p.prio;
    into.hasPrio = true;
  }
  // An inherited attribute is given the place of the pattern, so a later message about its value
  // points to the user of the preset, not to the preset's own line.
  for (auto &kv : p.attrWhere)
    if (!into.attrWhere.count(kv.first)) into.attrWhere[kv.first] = into.where;
}

// Each preset is completed with its own presets before it is merged into the user. As merging only
// fills gaps, the first preset listed wins a scalar, while for lists a later preset's entries land
// in front of an earlier one's. The depth limit is what ends a cycle: the pattern is depth 0, so
// eight nested presets are followed and a ninth level is an error.
bool applyPresets(const Description &desc, Attrs &a, Diag &diag, int depth) {
  if (depth > 8) {
    diag.error(a.where, "presets use each other in a cycle");
    return false;
  }
  const std::vector<std::string> uses = a.uses;
  for (const std::string &u : uses) {
    auto it = desc.presets.find(u);
    if (it == desc.presets.end()) {
      diag.error(a.attrWhere.count("use") ? a.attrWhere.at("use") : a.where, "unknown preset '" + u + "'");
      // The remaining presets are still merged; the failure is carried by the error count, not by
      // the return value.
      continue;
    }
    // The merge works on a copy, since other patterns may use the same preset and need it
    // unexpanded.
    Attrs p = it->second;
    p.where = a.where;
    if (!applyPresets(desc, p, diag, depth + 1)) return false;
    mergePreset(a, p);
  }
  return true;
}

// Only one newline goes: "a\n\n" becomes "a\n", so a deliberate blank last line survives.
std::string dropOneNewline(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace

// Works in order: pinned goals, free goals, then patterns, whose lookups need every goal numbered.
// A failed lookup leaves 0 and the run goes on to report more, so the resolved fields mean nothing
// once this returns false.
bool resolve(Description &desc, const LineData &data, const LineNumbers &nums, Diag &diag) {
  const int before = diag.errors;
  // Goals: the roles first, then the pins, then the free numbers.
  std::map<uint32_t, std::string> used;
  bool haveCode = false, haveRewrite = false;
  for (GoalDecl &g : desc.goals) {
    if (!isIdentifier(g.name) || kCppKeywords.count(g.name))
      diag.error(g.where, "goal name '" + g.name + "' is not usable as a C++ name");
    if (g.role == Role::Code) {
      if (haveCode) diag.error(g.where, "a second code goal");
      haveCode = true;
      if (g.pinned && g.pinned != nums.codeGoal)
        diag.error(g.where, "the code goal is number " + std::to_string(nums.codeGoal));
      // The code goal is treated as pinned from here on, so it goes through the same range and
      // duplicate checks as a written pin.
      g.pinned = nums.codeGoal;
    } else if (g.role == Role::Rewrite) {
      if (haveRewrite) diag.error(g.where, "a second rewrite goal");
      haveRewrite = true;
      if (nums.rewriteGoal && g.pinned && g.pinned != nums.rewriteGoal)
        diag.error(g.where, "the rewrite goal is number " + std::to_string(nums.rewriteGoal));
      // With rewriteGoal 0 the goal keeps its own pin, or gets a free number in the second pass.
      if (nums.rewriteGoal) g.pinned = nums.rewriteGoal;
    } else if (g.role != Role::None) {
      bool ok = false;
      // Role and number must match as a pair: with the default table Direct at 114 passes, Direct
      // at 160 fails, and an unpinned goal fails because its pin is 0.
      for (auto &rg : nums.accessGoals) ok |= rg.first == g.role && rg.second == g.pinned;
      if (!ok) diag.error(g.where, "goal '" + g.name + "' with an access role must be pinned to that role's number");
    }
    if (g.role != Role::Code && g.pinned == nums.codeGoal) diag.error(g.where, "number " + std::to_string(g.pinned) + " is the code goal's");
    // The reverse check: a goal without a role may not be pinned to a number that the target reads
    // as an access kind.
    if (g.role == Role::None)
      for (auto &rg : nums.accessGoals)
        if (rg.second == g.pinned) diag.error(g.where, "number " + std::to_string(g.pinned) + " is an access-kind goal: give it its role");
    if (g.pinned) {
      if (g.pinned < nums.firstGoal || g.pinned > nums.lastGoal)
        diag.error(g.where, "goal number " + std::to_string(g.pinned) + " outside " + std::to_string(nums.firstGoal) +
                                " to " + std::to_string(nums.lastGoal));
      else if (used.count(g.pinned))
        diag.error(g.where, "goal number " + std::to_string(g.pinned) + " already taken by '" + used[g.pinned] + "'");
      else used[g.pinned] = g.name;
      // Set even after an error, so that the second pass does not also hand this goal a free
      // number.
      g.number = g.pinned;
    }
  }
  if (!haveCode) diag.error(desc.lineWhere, "no goal has the role code");
  if (!haveRewrite) diag.error(desc.lineWhere, "no goal has the role rewrite");
  // Never moves back, so free goals get rising numbers in declaration order. With 97 and 98
  // pinned, the first free goal becomes 99. Declaring a new free goal shifts the free ones after
  // it.
  uint32_t next = nums.firstGoal;
  for (GoalDecl &g : desc.goals) {
    if (g.number) continue;
    while (next <= nums.lastGoal && used.count(next)) ++next;
    if (next > nums.lastGoal) {
      diag.error(g.where, "more goals than the line's goal numbers");
      // Stopping here gives one message instead of one for each goal left over.
      break;
    }
    g.number = next;
    used[next] = g.name;
  }
  auto goalNumber = [&](const std::string &name, const Where &w) -> uint32_t {
    auto it = desc.goalByName.find(name);
    if (it == desc.goalByName.end()) {
      diag.error(w, "unknown goal '" + name + "'");
      return 0;
    }
    return desc.goals[it->second].number;
  };
  // An absent attribute gives 0, meaning no register. The temporaries are matched before the data
  // file's names and so win over them: tmp is 100, and tmp1 to tmp8 are 101 to 108. A name such as
  // tmp9 goes to the ordinary lookup.
  auto regNumber = [&](const std::string &name, const Where &w) -> uint32_t {
    if (name.empty()) return 0;
    if (name == "tmp") return 100;
    if (name.size() == 4 && name.compare(0, 3, "tmp") == 0 && name[3] >= '1' && name[3] <= '8')
      return 100 + static_cast<uint32_t>(name[3] - '0');
    auto it = data.regByName.find(name);
    if (it == data.regByName.end()) {
      diag.error(w, "unknown register or class '" + name + "'");
      return 0;
    }
    return data.regs[it->second].number;
  };

  for (size_t k = 1; k < desc.patterns.size(); ++k) {
    PatternDecl &p = desc.patterns[k];
    Attrs &a = p.a;
    // Finds the best place for a message: the attribute's own, or the pattern's when the attribute
    // was not written.
    auto at = [&](const char *attr) -> Where { return a.attrWhere.count(attr) ? a.attrWhere.at(attr) : a.where; };
    if (!isIdentifier(p.name)) diag.error(a.where, "pattern name '" + p.name + "' is not usable as a C++ name");
    // Must come before anything below reads the attributes. Goals, match and family are not
    // merged, so the pattern has to state those itself. The return value can be ignored because
    // errors are counted in diag.
    applyPresets(desc, a, diag, 0);
    if (a.goals.empty()) diag.error(a.where, "pattern '" + p.name + "' has no goal (is GOAL)");
    for (const std::string &g : a.goals) {
      const uint32_t n = goalNumber(g, at("is"));
      if (n) p.goalNumbers.push_back(n);
    }
    if (!a.hasMatch) {
      diag.error(a.where, "pattern '" + p.name + "' has no match");
    } else if (a.chain) {
      // For a chain rule p_op holds the number of the source goal, not of an operator, and ops
      // stays empty.
      p.p_op = goalNumber(a.op, at("match"));
      if (!a.also.empty()) diag.error(at("also"), "a chain rule has no family");
    } else {
      // A leading apostrophe marks a quoted spelling; it is cut off, and the lookup is told which
      // kind of name it has.
      const bool quoted = !a.op.empty() && a.op[0] == '\'';
      const std::string name = quoted ? a.op.substr(1) : a.op;
      const int op = operator_number(name, quoted);
      // The sign is tested first, because -1 cast to unsigned would be taken for a huge operator
      // number.
      if (op < 0 || operator_isKeyword(static_cast<uint32_t>(op))) {
        diag.error(at("match"), "unknown operator '" + name + "'");
      } else {
        p.p_op = static_cast<uint32_t>(op);
        p.ops.push_back(p.p_op);
        const uint32_t arity = operator_arity(p.p_op);
        if (a.children.size() != arity)
          diag.error(at("match"), "operator '" + name + "' takes " + std::to_string(arity) + " operand(s), the match gives " +
                                      std::to_string(a.children.size()));
        // The bound of 2 matters even after the arity error above, as the loop still runs and the
        // record has just two child fields.
        for (size_t c = 0; c < a.children.size() && c < 2; ++c) {
          const ChildRef &ch = a.children[c];
          uint32_t v = 0;
          if (ch.text == "_") {
            v = 0;
          } else if (ch.text[0] == '=') {
            auto it = desc.patternByName.find(ch.text.substr(1));
            // Exact patterns share the child fields with goals and are told apart by range: with
            // exactBase 382, pattern 5 becomes 387, above the last goal 381. The pattern may be
            // declared later, so its number must be set before this loop starts.
            if (it == desc.patternByName.end()) diag.error(ch.where, "unknown pattern '" + ch.text.substr(1) + "'");
            else v = nums.exactBase + desc.patterns[it->second].number;
          } else {
            v = goalNumber(ch.text, ch.where);
          }
          (c == 0 ? p.p_left : p.p_right) = v;
        }
        // Family members share the representative's child fields and must therefore have its
        // arity. The duplicate test also catches the representative itself, since it is already in
        // ops.
        for (const std::string &f : a.also) {
          const bool q = !f.empty() && f[0] == '\'';
          const std::string fn = q ? f.substr(1) : f;
          const int fo = operator_number(fn, q);
          if (fo < 0 || operator_isKeyword(static_cast<uint32_t>(fo))) {
            diag.error(at("also"), "unknown operator '" + fn + "'");
          } else if (operator_arity(static_cast<uint32_t>(fo)) != arity) {
            diag.error(at("also"), "family member '" + fn + "' does not take the operands of '" + name + "'");
          } else if (std::find(p.ops.begin(), p.ops.end(), static_cast<uint32_t>(fo)) != p.ops.end()) {
            diag.error(at("also"), "operator '" + fn + "' listed twice");
          } else {
            p.ops.push_back(static_cast<uint32_t>(fo));
          }
        }
      }
    }
    for (const std::string &m : a.when) {
      auto it = kModeBits.find(m);
      if (it == kModeBits.end()) diag.error(at("when"), "unknown mode bit '" + m + "'");
      else p.p_cond |= uint32_t(1) << it->second;
    }
    if (a.preds.size() > nums.predicateWords)
      diag.error(at("pred"), "more than " + std::to_string(nums.predicateWords) + " predicates");
    // The id sits in the low bits under the marks: 0x2000 negates, 0x4000 asks the left child,
    // 0x8000 the right. With id 5, "!L.name" gives 0x6005. The prefixes are taken in that order,
    // so "L.!name" is looked up as "!name" and fails.
    for (size_t i = 0; i < a.preds.size() && i < nums.predicateWords; ++i) {
      std::string s = a.preds[i];
      uint32_t word = 0;
      if (!s.empty() && s[0] == '!') {
        word |= 0x2000;
        s.erase(0, 1);
      }
      if (s.compare(0, 2, "L.") == 0) {
        word |= 0x4000;
        s.erase(0, 2);
      } else if (s.compare(0, 2, "R.") == 0) {
        word |= 0x8000;
        s.erase(0, 2);
      }
      auto it = data.predByName.find(s);
      if (it == data.predByName.end()) {
        diag.error(at("pred"), "unknown predicate '" + s + "'");
        continue;
      }
      if (it->second > nums.maxPred) diag.error(at("pred"), "predicate '" + s + "' is not one of the line's");
      p.p_pred[i] = word | it->second;
    }
    // Bit 16 marks a range pattern. Equal bounds are allowed and match one value. Chain rules are
    // exempt from the CONST test because their p_op is a goal number.
    if (a.hasRange) {
      if (!a.preds.empty()) diag.error(at("range"), "a range pattern has no predicates (the range replaces them)");
      if (!a.chain && p.p_op != kOpConst) diag.error(at("range"), "a range pattern matches CONST");
      if (a.lo > a.hi) diag.error(at("range"), "the range is empty");
      p.p_bits |= uint64_t(1) << 16;
    }
    p.p_lreg = regNumber(a.lreg, at("lreg"));
    p.p_rreg = regNumber(a.rreg, at("rreg"));
    p.p_need = regNumber(a.need, at("need"));
    p.p_extra = regNumber(a.extra, at("extra"));
    // A pattern may name several registers and classes; their masks are united.
    for (const std::string &c : a.clobber) {
      auto it = data.regByName.find(c);
      if (it == data.regByName.end()) diag.error(at("clobber"), "unknown register or class '" + c + "'");
      else p.p_clobber |= data.regs[it->second].mask;
    }
    // An omitted result stays 0, the same as writing opnd.
    uint32_t result = 0;
    if (!a.result.empty()) {
      auto it = kResults.find(a.result);
      if (it == kResults.end()) diag.error(at("result"), "unknown result kind '" + a.result + "'");
      else result = it->second;
    }
    // These checks read the resolved numbers, so they must follow the register lookups above; a
    // misspelled register therefore also brings this message. A chain rule may use left without
    // children.
    if (result == 3 && !p.p_need) diag.error(at("result"), "result x needs an X register (need)");
    if (result == 7 && !p.p_extra) diag.error(at("result"), "result y needs a Y register (extra)");
    if (result == 1 && !a.chain && a.children.empty()) diag.error(at("result"), "result left needs a left operand");
    if (result == 2 && a.children.size() < 2) diag.error(at("result"), "result right needs a right operand");
    p.p_bits |= result;
    for (const std::string &f : a.flags) {
      auto it = kFlagBits.find(f);
      if (it == kFlagBits.end()) diag.error(at("flags"), "unknown flag '" + f + "'");
      else p.p_bits |= uint64_t(1) << it->second;
    }
    p.code = dropOneNewline(a.code.value);
    p.post = dropOneNewline(a.post.value);
    // No operand template at all is accepted too; three are not.
    if (!(a.opnd.size() <= 2 || a.opnd.size() == 4)) diag.error(at("opnd"), "1, 2 or 4 operand templates");
    // Unlike code and post, operand templates are copied without dropping a newline.
    for (const Text &t : a.opnd) p.opnd.push_back(t.value);
  }
  // Range bounds are kept apart from p_bits above; copy them now.
  for (size_t k = 1; k < desc.patterns.size(); ++k) {
    PatternDecl &p = desc.patterns[k];
    p.p_lo = p.a.hasRange ? p.a.lo : 0;
    p.p_hi = p.a.hasRange ? p.a.hi : 0;
  }
  // The size includes the unused entry 0, so at most 32765 real patterns pass. The automaton's
  // candidate lists are arrays of int16_t.
  if (desc.patterns.size() > 32767 - 1) diag.error(desc.lineWhere, "more patterns than 16-bit pattern numbers allow");
  // Compared with the count at entry, so errors from earlier steps do not make this one fail.
  return diag.errors == before;
}

}  // namespace patgen

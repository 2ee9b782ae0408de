// The generator's checks on a resolved description: chain rules are
// acyclic; every template letter and escape exists for the line and side;
// escapes that read operands by access kind see only chain rules from
// access-kind goals; the instruction after a skip needs no bank selection;
// the registers an instruction writes are clobbered or hold the result;
// rewrite texts read as one intermediate-code expression.
#include <algorithm>
#include <cctype>

#include "tools/patgen/patgen.h"

namespace patgen {

// ---- template scanning ----------------------------------------------------------------------
//
// The expander's grammar: an escape is a letter, an optional modifier (+k,
// -k, +!, -!, =k, =-k, !, a run of < or >, or a number), an optional /n
// divisor and a side (L, R, N or J[01]*N).  L and R alone are operand
// references, ~ starts one with a modifier (~~ is a tilde).  E takes its
// number, G, X and Y their component digits.  ';' ends the text (";;" is
// one ';'), '`' writes ';'.  In the skeleton lines kept for the checks an
// operand reference is \1 and its side, any other escape \4.

TemplateScan scan_template(const std::string &text) {
  // Reads the text once from left to right, with i as the position shared by the helper lambdas
  // below. Each helper starts at i and leaves it behind what it consumed, so their order of calls
  // is the order of the parts in the grammar: digits or modifier first, then the side.
  TemplateScan out;
  std::string cur;
  size_t i = 0;
  const size_t n = text.size();
  // Keeps the first message, since later ones are often consequences of the same slip. Scanning
  // goes on regardless, so a caller has to look at error before it relies on the other fields.
  auto fail = [&](const std::string &e) {
    if (out.error.empty()) out.error = e;
  };
  // Returns the side letter, or 0 after recording an error. A J path comes back as plain 'J': its
  // digits are consumed but not kept, so later checks cannot tell which node it names. The S side
  // is accepted just where the caller allows it, which is for Z.
  auto side = [&](char letter, bool allowS) -> char {
    if (i >= n) {
      fail(std::string("escape ") + letter + " has no side");
      return 0;
    }
    const char c = text[i];
    if (c == 'L' || c == 'R' || c == 'N' || (allowS && c == 'S')) {
      ++i;
      return c;
    }
    if (c == 'J') {
      ++i;
      while (i < n && (text[i] == '0' || text[i] == '1')) ++i;
      if (i < n && text[i] == 'N') {
        ++i;
        return 'J';
      }
      fail(std::string("the J path of escape ") + letter + " does not end in N");
      return 0;
    }
    fail(std::string("escape ") + letter + " has no side (L, R, N or J...N)");
    return 0;
  };
  // The modifier is optional. With none present the last branch reads zero digits and i stays put,
  // so this may be called for an escape that goes straight on to its side. A divisor can follow
  // any form: in "+2/8L" the call consumes "+2/8" and leaves L for side().
  auto modifier = [&]() {
    if (i >= n) return;
    const char c = text[i];
    if (c == '+' || c == '-') {
      ++i;
      if (i < n && text[i] == '!') ++i;
      else
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    } else if (c == '=') {
      ++i;
      if (i < n && text[i] == '-') ++i;
      while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    } else if (c == '!') {
      ++i;
    } else if (c == '<' || c == '>') {
      while (i < n && text[i] == c) ++i;
    } else {
      while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
    if (i < n && text[i] == '/') {
      ++i;
      if (!(i < n && std::isdigit(static_cast<unsigned char>(text[i])))) fail("a divisor needs a number");
      while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
  };
  // The line index is the number of lines finished so far, which is the index the line now in cur
  // will get once it is pushed. Escapes are recorded in the same way, and skipGuard() and
  // registerEffects() rely on it to match uses with skeleton lines.
  auto operandRef = [&](char s) {
    out.operands.push_back({s, out.lines.size()});
    cur += '\1';
    cur += s;
  };
  while (i < n) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      out.lines.push_back(cur);
      cur.clear();
      ++i;
      continue;
    }
    if (c == ';') {
      if (i + 1 < n && text[i + 1] == ';') cur += ';';
      break;
    }
    if (c == '`') {
      cur += ';';
      ++i;
      continue;
    }
    if (c == '~') {
      ++i;
      if (i < n && text[i] == '~') {
        cur += '~';
        ++i;
        continue;
      }
      if (i < n && (text[i] == 'G' || text[i] == 'X' || text[i] == 'Y')) {
        const char letter = text[i++];
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        side(letter, false);
        cur += '\4';
        continue;
      }
      modifier();
      // The side may be N or J here as well as L or R, so operands can hold all four letters.
      // childOf() returns 0 for the first two.
      const char s = side('~', false);
      if (s) operandRef(s);
      continue;
    }
    // Upper case is reserved for escapes, while mnemonics and other literal text in lower case
    // fall through to the plain copy at the end of the loop.
    if (std::isupper(static_cast<unsigned char>(c))) {
      ++i;
      if (c == 'L' || c == 'R') {
        operandRef(c);
        continue;
      }
      if (c == 'E') {
        uint32_t num = 0;
        size_t digits = 0;
        // Six digits at most keep num below 1000000, well within 32 bits. A seventh digit is left
        // in place and is then reported as a missing side.
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 6) {
          num = num * 10 + static_cast<uint32_t>(text[i++] - '0');
          ++digits;
        }
        if (!digits) fail("escape E needs its number");
        const char s = side('E', false);
        // A use is recorded only when both its number and its side were read, so the checks never
        // look up a half-read escape. The marker goes into the skeleton either way, which keeps
        // the text around it apart.
        if (digits && s) out.escapes.push_back({num, s, out.lines.size()});
        cur += '\4';
        continue;
      }
      if (c == 'G' || c == 'X' || c == 'Y') {
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        side(c, false);
        cur += '\4';
        continue;
      }
      if (std::string("ABCDHIKMNOPQSTUVWZ").find(c) != std::string::npos) {
        if (c == 'D' && i < n && text[i] == 'D') ++i;
        modifier();
        side(c, c == 'Z');
        cur += '\4';
        continue;
      }
      fail(std::string("unknown template letter ") + c);
      continue;
    }
    cur += c;
    ++i;
  }
  out.lines.push_back(cur);
  return out;
}

namespace {

// The first word of a skeleton line that is not a label, with escapes in
// front of it dropped; "" when it has none or is made up by escapes.
std::string mnemonic(const std::string &line, std::string *rest = nullptr) {
  size_t i = 0;
  // Each pass drops blanks and escape markers and takes the next word; a label such as "loop:" is
  // passed over and the search continues behind it. For the skeleton "\4movf \1L,w" the result is
  // "movf" and rest becomes " \1L,w".
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\b' || line[i] == '\4')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    std::string w = line.substr(start, i - start);
    if (w.empty()) return "";
    if (w.back() == ':') continue;  // a label
    // A marker inside the word means that part of the name comes from an escape or an operand, so
    // the instruction cannot be known here. The empty result makes callers treat the line as
    // unknown, and rest is left untouched.
    for (char c : w)
      if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) return "";
    if (rest) *rest = line.substr(i);
    return w;
  }
}

// The list is closed: a mnemonic not named here counts as an ordinary instruction in skipGuard()
// and computeGoalFacts(), so a new skipping instruction has to be added.
bool isSkipMnemonic(const std::string &m) {
  return m == "skipz" || m == "skipnz" || m == "skipc" || m == "skipnc" || m == "btfss" || m == "btfsc" ||
         m == "decfsz" || m == "incfsz";
}

// What an instruction writes: W always, W when its destination is w, and
// the zero and carry flags.
struct Effect {
  // IfW stands for instructions whose last operand chooses between W and the file register. The
  // flags have no such choice: addwf with destination f leaves W alone but still changes zero and
  // carry.
  enum { Never, Always, IfW } w;
  bool z, c;
};
// A mnemonic without an entry is passed over by registerEffects(), so this table sets the reach of
// that check. The entries with no effect at all, such as nop or goto, behave the same as missing
// ones and record that the instruction was considered.
const std::map<std::string, Effect> kEffects = {
    {"movlw", {Effect::Always, false, false}}, {"addlw", {Effect::Always, true, true}},
    {"sublw", {Effect::Always, true, true}},   {"andlw", {Effect::Always, true, false}},
    {"iorlw", {Effect::Always, true, false}},  {"xorlw", {Effect::Always, true, false}},
    {"retlw", {Effect::Always, false, false}}, {"clrw", {Effect::Always, true, false}},
    {"moviw", {Effect::Always, true, false}},  {"movf", {Effect::IfW, true, false}},
    {"addwf", {Effect::IfW, true, true}},      {"subwf", {Effect::IfW, true, true}},
    {"addwfc", {Effect::IfW, true, true}},     {"subwfb", {Effect::IfW, true, true}},
    {"andwf", {Effect::IfW, true, false}},     {"iorwf", {Effect::IfW, true, false}},
    {"xorwf", {Effect::IfW, true, false}},     {"comf", {Effect::IfW, true, false}},
    {"incf", {Effect::IfW, true, false}},      {"decf", {Effect::IfW, true, false}},
    {"rlf", {Effect::IfW, false, true}},       {"rrf", {Effect::IfW, false, true}},
    {"lslf", {Effect::IfW, true, true}},       {"lsrf", {Effect::IfW, true, true}},
    {"asrf", {Effect::IfW, true, true}},       {"swapf", {Effect::IfW, false, false}},
    {"incfsz", {Effect::IfW, false, false}},   {"decfsz", {Effect::IfW, false, false}},
    {"clrf", {Effect::Never, true, false}},    {"clrz", {Effect::Never, true, false}},
    {"setz", {Effect::Never, true, false}},    {"clrc", {Effect::Never, false, true}},
    {"setc", {Effect::Never, false, true}},    {"movwf", {Effect::Never, false, false}},
    {"movwi", {Effect::Never, false, false}},  {"nop", {Effect::Never, false, false}},
    {"goto", {Effect::Never, false, false}},   {"bsf", {Effect::Never, false, false}},
    {"bcf", {Effect::Never, false, false}},    {"btfss", {Effect::Never, false, false}},
    {"btfsc", {Effect::Never, false, false}},  {"skipz", {Effect::Never, false, false}},
    {"skipnz", {Effect::Never, false, false}}, {"skipc", {Effect::Never, false, false}},
    {"skipnc", {Effect::Never, false, false}}, {"return", {Effect::Never, false, false}},
};

// Holds references to the caller's data, so it must not outlive them. The maps built from the
// description are keyed by goal number or by pattern index, and pattern indices start at 1
// throughout. Findings go to diag_; the description itself is never changed.
class Checker {
 public:
  Checker(const Description &d, const LineData &data, const LineNumbers &nums, Diag &diag)
      : d_(d), data_(data), nums_(nums), diag_(diag) {
    // A pattern with several goals is listed under each of them, so a lookup by one goal finds all
    // patterns that can produce it.
    for (size_t k = 1; k < d_.patterns.size(); ++k)
      for (uint32_t g : d_.patterns[k].goalNumbers) byGoal_[g].push_back(k);
    for (const GoalDecl &g : d_.goals) {
      goalName_[g.number] = g.name;
      goalRole_[g.number] = g.role;
    }
  }

  // The order matters. scanPattern() fills scans_, computeGoalFacts() derives the bank and skip
  // facts from all scans, and the per-pattern checks then use both. The facts must be complete
  // before the second loop, because a pattern may depend on one with a higher index.
  void run() {
    chains();
    for (size_t k = 1; k < d_.patterns.size(); ++k) scanPattern(k);
    if (diag_.errors) return;  // the rest relies on well-formed templates
    computeGoalFacts();
    for (size_t k = 1; k < d_.patterns.size(); ++k) {
      // The operand text of a rewrite pattern is intermediate code, not assembler, so the checks
      // on instructions, skips and registers do not apply to it.
      if (isRewrite(k)) {
        rewriteText(k);
        continue;
      }
      accessKinds(k);
      skipGuard(k);
      registerEffects(k);
    }
  }

 private:
  const Description &d_;
  const LineData &data_;
  const LineNumbers &nums_;
  Diag &diag_;
  std::map<uint32_t, std::vector<size_t>> byGoal_;
  std::map<uint32_t, std::string> goalName_;
  std::map<uint32_t, Role> goalRole_;
  // The position in the vector carries meaning: 0 is the code template, 1 the post template and 2
  // onwards the operand templates. The checks below depend on this, with t < 2 for emitted
  // instructions and t >= 2 for operand text.
  std::map<size_t, std::vector<TemplateScan>> scans_;  // code, post, opnd...
  std::set<uint32_t> bankGoals_, skipGoals_;
  std::set<size_t> bankPatterns_, skipPatterns_;

  // Points a message at the attribute that caused it, or at the pattern as a whole when that
  // attribute has no recorded position.
  Where at(size_t k, const char *attr) const {
    const Attrs &a = d_.patterns[k].a;
    return a.attrWhere.count(attr) ? a.attrWhere.at(attr) : a.where;
  }
  bool isChain(size_t k) const { return d_.patterns[k].a.chain; }
  // One goal with the rewrite role is enough. Goal numbers without a declaration are ignored here.
  bool isRewrite(size_t k) const {
    for (uint32_t g : d_.patterns[k].goalNumbers)
      if (goalRole_.count(g) && goalRole_.at(g) == Role::Rewrite) return true;
    return false;
  }
  std::string goalName(uint32_t g) const { return goalName_.count(g) ? goalName_.at(g) : std::to_string(g); }

  // Chain rules G <- H form a graph over goals that must have no cycle.
  void chains() {
    // An edge runs from the goal a rule produces to its source goal and keeps the pattern index
    // for the message. A rule with two goals adds two edges.
    std::map<uint32_t, std::vector<std::pair<uint32_t, size_t>>> edges;
    for (size_t k = 1; k < d_.patterns.size(); ++k)
      if (isChain(k) && d_.patterns[k].p_op)
        for (uint32_t g : d_.patterns[k].goalNumbers) edges[g].push_back({d_.patterns[k].p_op, k});
    std::map<uint32_t, int> state;  // 1 on the path, 2 done
    std::set<size_t> reported;
    // Iterative depth-first search from every goal in number order.
    for (auto &root : edges) {
      if (state[root.first]) continue;
      std::vector<std::pair<uint32_t, size_t>> stack{{root.first, 0}};
      state[root.first] = 1;
      while (!stack.empty()) {
        // These names refer into the stack vector, and push_back further down may move its
        // elements. For that reason idx is advanced before the push and neither name is used after
        // it; likewise state[g] is set before pop_back destroys the entry.
        auto &[g, idx] = stack.back();
        auto &out = edges[g];
        if (idx >= out.size()) {
          state[g] = 2;
          stack.pop_back();
          continue;
        }
        const auto [h, pat] = out[idx++];
        // A goal still on the path has been reached again, which is a cycle. With rules A <- B and
        // B <- A the search goes from A to B, finds A marked 1 and reports the second rule; a rule
        // G <- G is caught by its own edge. A goal marked 2 has been fully explored and is not
        // entered again.
        if (state[h] == 1) {
          // A pattern can own several edges and close more than one cycle, yet it is reported
          // once.
          if (reported.insert(pat).second)
            diag_.error(at(pat, "match"), "chain rule '" + d_.patterns[pat].name + "' closes a cycle of chain rules through goal '" +
                                              goalName(h) + "'");
        } else if (!state[h]) {
          state[h] = 1;
          stack.push_back({h, 0});
        }
      }
    }
  }

  void scanPattern(size_t k) {
    const PatternDecl &p = d_.patterns[k];
    std::vector<TemplateScan> &s = scans_[k];
    const bool rewrite = isRewrite(k);
    auto one = [&](const std::string &text, const char *attr) {
      // A rewrite pattern gets empty scans instead of none, so that the positions in scans_ mean
      // the same for all patterns.
      s.push_back(rewrite ? TemplateScan{} : scan_template(text));
      if (rewrite) return;
      const TemplateScan &ts = s.back();
      if (!ts.error.empty()) diag_.error(at(k, attr), "in the " + std::string(attr) + " template: " + ts.error);
      for (const EscapeUse &e : ts.escapes) {
        auto it = data_.escapes.find(e.number);
        if (it == data_.escapes.end()) {
          diag_.error(at(k, attr), "escape E" + std::to_string(e.number) + " does not exist on line " + d_.line);
          continue;
        }
        // A J side is let through because its path is not resolved here, and an escape with an
        // empty list of sides accepts any.
        if (e.side != 'J' && !it->second.sides.empty() && it->second.sides.find(e.side) == std::string::npos)
          diag_.error(at(k, attr), "escape E" + std::to_string(e.number) + " does not take side " + std::string(1, e.side));
      }
      for (const OperandUse &o : ts.operands) {
        // A chain rule has its source in p_op, not in p_left, so L is legal there although p_left
        // may be 0. There is no such exception for R.
        if (o.side == 'L' && !p.p_left && !p.a.chain)
          diag_.error(at(k, attr), "the template names L, but the pattern does not cover its left operand");
        if (o.side == 'R' && !p.p_right)
          diag_.error(at(k, attr), "the template names R, but the pattern does not cover its right operand");
      }
    };
    one(p.code, "code");
    one(p.post, "post");
    for (const std::string &o : p.opnd) one(o, "opnd");
  }

  // The candidates of a child: the patterns of its goal, or the one pattern
  // of an exact reference.
  std::vector<size_t> candidates(uint32_t child) const {
    // Child numbers share one range: below exactBase they are goals, from exactBase up they name a
    // pattern. If exactBase were 1000, child 1007 would mean pattern 7 alone. An index beyond the
    // table gives no candidates.
    if (child >= nums_.exactBase) {
      const size_t k = child - nums_.exactBase;
      return k < d_.patterns.size() ? std::vector<size_t>{k} : std::vector<size_t>{};
    }
    auto it = byGoal_.find(child);
    return it == byGoal_.end() ? std::vector<size_t>{} : it->second;
  }
  // The child an operand letter names in pattern k (a chain rule's L is
  // its source goal at the level below).
  uint32_t childOf(size_t k, char side) const {
    const PatternDecl &p = d_.patterns[k];
    if (side == 'L') return p.a.chain ? p.p_op : p.p_left;
    if (side == 'R') return p.p_right;
    return 0;
  }

  // Which goals' operand templates may select a bank or start with a skip.
  void computeGoalFacts() {
    // Seeds the facts from what a pattern's own operand templates say; rewrites are left out. The
    // code and post templates are not read, since a parent that names an operand pulls in the
    // operand text and nothing else.
    for (size_t k = 1; k < d_.patterns.size(); ++k) {
      if (isRewrite(k)) continue;
      const std::vector<TemplateScan> &s = scans_[k];
      for (size_t t = 2; t < s.size(); ++t) {
        for (const EscapeUse &e : s[t].escapes) {
          auto it = data_.escapes.find(e.number);
          if (it != data_.escapes.end() && it->second.bankSelect) bankPatterns_.insert(k);
        }
        // A skip counts just on the first line of the first operand template, whereas a bank
        // selection counts in any of them.
        if (t == 2 && !s[t].lines.empty() && isSkipMnemonic(mnemonic(s[t].lines[0]))) skipPatterns_.insert(k);
      }
    }
    // Operand templates that name a child carry the child's facts.
    bool changed = true;
    // Repeats until a full pass adds nothing. One pass is not enough, because a fact may have to
    // travel up through several patterns: if C names B and B names A, a bank selection in A marks
    // B first and C after it. The sets only grow and are bounded by the number of patterns and
    // goals, so the loop ends.
    while (changed) {
      changed = false;
      for (auto &g : byGoal_)
        for (size_t k : g.second) {
          if (bankPatterns_.count(k) && bankGoals_.insert(g.first).second) changed = true;
          if (skipPatterns_.count(k) && skipGoals_.insert(g.first).second) changed = true;
        }
      for (size_t k = 1; k < d_.patterns.size(); ++k) {
        if (isRewrite(k)) continue;
        const std::vector<TemplateScan> &s = scans_[k];
        for (size_t t = 2; t < s.size(); ++t)
          for (const OperandUse &o : s[t].operands) {
            const uint32_t c = childOf(k, o.side);
            if (!c) continue;
            for (size_t cand : candidates(c)) {
              if (bankPatterns_.count(cand) && bankPatterns_.insert(k).second) changed = true;
              if (t == 2 && o.line == 0 && skipPatterns_.count(cand) && skipPatterns_.insert(k).second) changed = true;
            }
          }
      }
    }
  }

  // N asks about the pattern's own operand templates; L and R ask about the child. One candidate
  // that may select a bank is enough, because which candidate will match is not known at this
  // point.
  bool childMayBank(size_t k, char side) const {
    if (side == 'N') return bankPatterns_.count(k) > 0;
    const uint32_t c = childOf(k, side);
    for (size_t cand : candidates(c))
      if (bankPatterns_.count(cand)) return true;
    return false;
  }
  bool childIsSkip(size_t k, char side) const {
    const uint32_t c = childOf(k, side);
    if (!c) return false;
    for (size_t cand : candidates(c))
      if (skipPatterns_.count(cand)) return true;
    return false;
  }

  bool isAccessGoal(uint32_t g) const {
    for (auto &rg : nums_.accessGoals)
      if (rg.second == g) return true;
    return false;
  }
  // Every candidate of the child is a chain rule from an access-kind goal.
  bool accessOnly(uint32_t child) const {
    // A goal with no candidates at all must not pass, so the empty list is refused before the
    // loop, which would otherwise accept it. One candidate of another kind is enough to fail.
    if (!child) return false;
    const std::vector<size_t> c = candidates(child);
    if (c.empty()) return false;
    for (size_t k : c)
      if (!isChain(k) || !isAccessGoal(d_.patterns[k].p_op)) return false;
    return true;
  }
  bool constOnly(uint32_t child) const {
    if (!child) return false;
    const std::vector<size_t> c = candidates(child);
    if (c.empty()) return false;
    // A chain rule is refused even if it might lead to a constant, since its source is not
    // followed here.
    for (size_t k : c) {
      const PatternDecl &p = d_.patterns[k];
      if (isChain(k)) return false;
      for (uint32_t op : p.ops)
        if (op != kOpConst && op != kOpFconst) return false;
    }
    return true;
  }

  void accessKinds(size_t k) {
    const PatternDecl &p = d_.patterns[k];
    const std::vector<TemplateScan> &s = scans_[k];
    static const char *attrs[] = {"code", "post"};
    for (size_t t = 0; t < s.size(); ++t) {
      const char *attr = t < 2 ? attrs[t] : "opnd";
      for (const EscapeUse &e : s[t].escapes) {
        auto it = data_.escapes.find(e.number);
        if (it == data_.escapes.end() || it->second.access.empty()) continue;
        const std::string esc = "escape E" + std::to_string(e.number);
        // Reports the operand unless every candidate of the child is acceptable. The wording
        // depends on whether the child is a goal or an exact pattern, as an exact reference has no
        // goal name to print.
        auto need = [&](uint32_t child, const char *which) {
          if (accessOnly(child)) return;
          diag_.error(at(k, attr), esc + " reads the " + which + " operand by its access kind, but " +
                                       (child >= nums_.exactBase ? std::string("the pattern it names")
                                                                 : "goal '" + goalName(child) + "'") +
                                       " has candidates that are not chain rules from an access-kind goal");
        };
        if (e.side == 'L' || e.side == 'R') {
          need(childOf(k, e.side), e.side == 'L' ? "left" : "right");
          continue;
        }
        if (e.side != 'N') continue;
        // The two sides are tested differently for an assignment: the left goal must itself be an
        // access-kind goal, while the right is judged by its candidates through need().
        if (it->second.access == "assign") {
          if (!isAccessGoal(p.p_left))
            diag_.error(at(k, attr), esc + " reads the destination's access kind from the left goal, which must be an "
                                           "access-kind goal");
          need(p.p_right, "right");
          continue;
        }
        // A comparison with a constant: the constant may stand on either side.
        const bool lc = constOnly(p.p_left), rc = constOnly(p.p_right);
        if (!rc || lc) need(p.p_right, "right");
        if (!lc || rc) need(p.p_left, "left");
      }
    }
  }

  void skipGuard(size_t k) {
    const std::vector<TemplateScan> &s = scans_[k];
    // Code and post are examined separately, and operand templates are not examined at all; their
    // skips count through the line that names them.
    for (size_t t = 0; t < 2 && t < s.size(); ++t) {
      const TemplateScan &ts = s[t];
      for (size_t line = 0; line + 1 < ts.lines.size(); ++line) {
        // A skip passes over a single instruction. If the next line expands to a bank selection
        // plus the intended instruction, the skip would jump over the selection and the
        // instruction would run every time. The skip can be written out on the line or come from
        // an operand whose candidates may start with one.
        bool skip = isSkipMnemonic(mnemonic(ts.lines[line]));
        for (const OperandUse &o : ts.operands)
          if (o.line == line && childIsSkip(k, o.side)) skip = true;
        if (!skip) continue;
        const size_t next = line + 1;
        bool bank = false;
        for (const EscapeUse &e : ts.escapes) {
          auto it = data_.escapes.find(e.number);
          if (e.line == next && it != data_.escapes.end() && it->second.bankSelect) bank = true;
        }
        for (const OperandUse &o : ts.operands)
          if (o.line == next && childMayBank(k, o.side)) bank = true;
        if (bank)
          diag_.error(at(k, t == 0 ? "code" : "post"),
                      "the instruction guarded by the skip on template line " + std::to_string(line + 1) +
                          " may need a bank selection, which the skip would guard instead");
      }
    }
  }

  // Register 0, numbers from 100 up and numbers the line does not define give an empty mask, which
  // adds nothing to the allowed set.
  uint64_t maskOf(uint32_t reg) const {
    if (!reg || reg >= 100) return 0;
    auto it = data_.regByNumber.find(reg);
    return it == data_.regByNumber.end() ? 0 : data_.regs[it->second].mask;
  }
  uint64_t maskBySpelling(const std::string &s) const {
    for (const RegEntry &r : data_.regs)
      if (!r.isClass && r.spelling == s) return r.mask;
    return 0;
  }

  void registerEffects(size_t k) {
    const PatternDecl &p = d_.patterns[k];
    if (p.p_bits & (uint64_t(1) << 4)) return;  // a call: the callee's registers are the call's
    const uint32_t kind = p.p_bits & 7;
    // The allowed set starts from the declared clobbers and gains the register that holds the
    // result, which the low three bits of p_bits select: kind 1 takes p_lreg, 2 p_rreg, 3 p_need
    // and 7 p_extra. Writing any of these is expected.
    uint64_t allowed = p.p_clobber;
    if (kind == 3) allowed |= maskOf(p.p_need);
    if (kind == 1) allowed |= maskOf(p.p_lreg);
    if (kind == 2) allowed |= maskOf(p.p_rreg);
    if (kind == 7) allowed |= maskOf(p.p_extra);
    // A name the line does not define gives mask 0, and the loop over writes passes over such
    // entries, so nothing is reported for a flag or register that has no entry.
    const uint64_t w = maskBySpelling("wreg"), z = maskBySpelling("status,2"), c = maskBySpelling("status,0");
    if (kind == 0 || kind == 4 || kind == 5) allowed |= w;
    const std::vector<TemplateScan> &s = scans_[k];
    for (size_t t = 0; t < 2 && t < s.size(); ++t) {
      const TemplateScan &ts = s[t];
      for (size_t line = 0; line < ts.lines.size(); ++line) {
        bool dynamic = false;
        for (const EscapeUse &e : ts.escapes)
          if (e.line == line && (e.number == 32 || e.number == 33 || e.number == 34 || e.number == 35 ||
                                 e.number == 37 || e.number == 38))
            dynamic = true;
        // Lines that use one of the escape numbers above are left out, because the effect table is
        // not applied to them.
        if (dynamic) continue;
        std::string rest;
        const std::string m = mnemonic(ts.lines[line], &rest);
        auto it = kEffects.find(m);
        if (it == kEffects.end()) continue;
        const Effect &ef = it->second;
        std::string dest;
        // The destination is whatever follows the last comma, without blanks: "addwf \1L, w" gives
        // "w" and counts as a write of W, "addwf \1L,f" gives "f" and does not. With no comma dest
        // stays empty, which also means W is not written.
        const size_t comma = rest.rfind(',');
        if (comma != std::string::npos) {
          dest = rest.substr(comma + 1);
          dest.erase(std::remove_if(dest.begin(), dest.end(), [](char ch) { return ch == ' ' || ch == '\t'; }),
                     dest.end());
        }
        std::vector<std::pair<uint64_t, const char *>> writes;
        if (ef.w == Effect::Always || (ef.w == Effect::IfW && dest == "w")) writes.push_back({w, "wreg"});
        if (ef.z) writes.push_back({z, "the zero flag"});
        if (ef.c) writes.push_back({c, "the carry flag"});
        for (auto &[mask, name] : writes)
          if (mask && (allowed & mask) != mask)
            diag_.error(at(k, t == 0 ? "code" : "post"), "'" + m + "' on template line " + std::to_string(line + 1) +
                                                             " writes " + name +
                                                             ", which the pattern neither clobbers nor returns");
      }
    }
  }

  // The first operand template of a rewrite pattern is read back as one
  // expression of the intermediate code, after its macros are expanded.
  void rewriteText(size_t k) {
    const PatternDecl &p = d_.patterns[k];
    if (p.opnd.empty() || p.opnd[0].empty()) return;
    const std::string &text = p.opnd[0];
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
      size_t start = i;
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
      if (i > start) words.push_back(text.substr(start, i - start));
    }
    // A macro is one of the listed letters, at most one digit and a closing side, with nothing
    // behind it: "C1L" and "TN" match, "C12L" does not.
    auto isMacro = [](const std::string &w, char &letter) {
      if (w.size() < 2 || std::string("ACNOQTWZ").find(w[0]) == std::string::npos) return false;
      size_t j = 1;
      if (std::isdigit(static_cast<unsigned char>(w[j]))) ++j;
      if (j + 1 != w.size() || std::string("LRN").find(w[j]) == std::string::npos) return false;
      letter = w[0];
      return true;
    };
    // The text is in prefix order, and owed counts the operands still expected. Each word uses up
    // one and an operator adds its arity. For a two-operand operator and two leaves the count goes
    // 1, 2, 1, 0, and 0 means the expression is complete.
    long owed = 1;
    bool exact = true;  // false once an operator comes from a macro
    bool closed = false;
    for (size_t n = 0; n < words.size(); ++n) {
      std::string w = words[n];
      if (closed) {
        diag_.error(at(k, "opnd"), "rewrite text: '" + w + "' after the expression");
        return;
      }
      // The closing bracket is tested before the check for a complete expression, since that is
      // just where it is expected; any word behind it is an error.
      if (w == "]") {
        closed = true;
        continue;
      }
      if (owed == 0) {
        diag_.error(at(k, "opnd"), "rewrite text: '" + w + "' after a complete expression");
        return;
      }
      --owed;
      char letter = 0;
      if (isMacro(w, letter)) {
        if (letter == 'O' || letter == 'Q') {
          exact = false;
          owed = std::max<long>(owed, 0);
        }
        continue;  // A, C, N, T, W and Z give names or numbers: leaves
      }
      const unsigned char c0 = static_cast<unsigned char>(w[0]);
      // Numbers are taken out before the operator lookup, so "-5" is a leaf while a lone "-" goes
      // on to be looked up as an operator.
      if (std::isdigit(c0) || (c0 == '-' && w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1])))) continue;
      if (c0 == '.' && w.size() > 1 && w[1] != '.') continue;
      if (c0 == '`' || c0 == '\'') continue;
      bool lrn = true;
      for (char ch : w) lrn &= ch == 'L' || ch == 'R' || ch == 'N';
      if (lrn) continue;
      if (w[0] == 'J') {
        size_t j = 1;
        while (j < w.size() && (w[j] == '0' || w[j] == '1')) ++j;
        if (j + 1 == w.size() && w[j] == 'N') continue;
      }
      // Words that begin with a letter or underscore end here as names, so nothing but words
      // starting with punctuation reaches operator_word().
      if (c0 == '_' || std::isalpha(c0)) continue;
      // An operator word; "&u" is read as "&U" and ",," as ";".
      if (w == ",,") w = ";";
      if (w.size() >= 2 && std::string("$&*-:").find(w[0]) != std::string::npos && std::islower(static_cast<unsigned char>(w[1])))
        w[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[1])));
      const int op = operator_word(w);
      if (op < 0 || operator_isKeyword(static_cast<uint32_t>(op)) || op == kOpAsm) {
        // Prints the word as written, because w may have been changed by the two spelling
        // substitutions above.
        diag_.error(at(k, "opnd"), "rewrite text: '" + words[n] + "' is not an intermediate-code word");
        return;
      }
      owed += operator_arity(static_cast<uint32_t>(op));
    }
    if (exact && owed != 0)
      diag_.error(at(k, "opnd"), "rewrite text: the expression lacks " + std::to_string(owed) + " operand(s)");
  }
};

}  // namespace

// The entry point. The checker is a temporary that lives for this one call, and its result is the
// set of errors added to diag, so the caller has to look there to learn whether the description
// passed.
void check_description(const Description &desc, const LineData &data, const LineNumbers &nums, Diag &diag) {
  Checker(desc, data, nums, diag).run();
}

}  // namespace patgen

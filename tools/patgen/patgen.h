// patgen: the table generator of code selection.  It reads a device line's
// pattern description (a top-level .pat file and its includes) and the
// line's data files (<line>.regs, <line>.preds, <line>.escapes), checks
// the description, and writes the C++ tables that codegen/patterns.h
// describes: pattern records, the automaton's slots and candidate lists,
// named enums of goals, patterns and predicates, plus a listing and a
// goal x operator coverage table.
//
// The model below is what the parser builds and the table builder reads.
// Every error is reported as "file:line: error: text" on standard error;
// the run goes on to find more and ends with a non-zero status before any
// output is written.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace patgen {

// A place in the description, for messages.
struct Where {
  std::string file;
  int line = 0;
};

// The error collector of a run.
struct Diag {
  int errors = 0;
  void error(const Where &w, const std::string &text);
};

// ---- data files of the line ------------------------------------------------------------

struct RegEntry {
  uint32_t number = 0;
  std::string name;      // the name the description uses
  std::string spelling;  // the assembler spelling
  uint32_t kind = 0;
  bool isClass = false;
  std::vector<std::string> parts;  // components (registers) or members (classes)
  uint64_t mask = 0;               // class mask, computed
  Where where;
};

struct PredEntry {
  uint32_t id = 0;
  std::string name;
  bool generic = false;  // answered by the core's evaluator (else by the target)
};

struct EscapeEntry {
  uint32_t number = 0;
  std::string sides;      // letters L, R, N the escape accepts ("" : any)
  bool bankSelect = false;  // may write a bank or IRP selection instruction
  std::string access;     // "" , "cmp" (operands read by access kind) or "assign"
};

struct LineData {
  std::vector<RegEntry> regs;               // in file order
  std::map<std::string, size_t> regByName;  // name -> index into regs
  std::map<uint32_t, size_t> regByNumber;
  std::vector<PredEntry> preds;             // index = id (0 empty)
  std::map<std::string, uint32_t> predByName;
  std::map<uint32_t, EscapeEntry> escapes;
  std::vector<std::string> files;           // for the depfile
};

bool read_regs(const std::string &path, LineData &data, Diag &diag);
bool read_preds(const std::string &path, LineData &data, Diag &diag);
bool read_escapes(const std::string &path, LineData &data, Diag &diag);

// ---- the description ---------------------------------------------------------------------

enum class Role { None, Code, Rewrite, Direct, Indexed, Pointed, Indirect, Progmem };

struct GoalDecl {
  std::string name;
  uint32_t pinned = 0;  // @NUM, 0 when free
  uint32_t number = 0;  // assigned
  Role role = Role::None;
  std::string doc;
  std::vector<std::string> domain;  // operators the goal is meant to cover
  Where where;
};

// A child of a match: a goal name, "=pattern" or "_".
struct ChildRef {
  std::string text;
  Where where;
};

// One text attribute: a code, post or operand template.
struct Text {
  bool set = false;
  std::string value;
  Where where;
};

// The attributes a pattern or preset carries.
struct Attrs {
  std::vector<std::string> goals;  // is
  bool hasMatch = false;
  bool chain = false;
  std::string op;                  // operator spelling or system name (or the chain's source goal)
  std::vector<ChildRef> children;
  bool hasChildren = false;        // match OP(...) written with parentheses
  std::vector<std::string> also;
  std::vector<std::string> when;
  std::vector<std::string> preds;
  bool hasRange = false;
  int64_t lo = 0, hi = 0;
  std::string lreg, rreg, need, extra, result;
  std::vector<std::string> clobber;
  std::vector<std::string> flags;
  Text code, post;
  std::vector<Text> opnd;  // 0, 1, 2 or 4
  bool opndList = false;   // written as [..]
  std::vector<std::string> uses;
  int prio = 0;
  bool hasPrio = false;
  std::string note;
  Where where;
  std::map<std::string, Where> attrWhere;  // first place of each attribute keyword
};

struct PatternDecl {
  std::string name;
  Attrs a;
  uint32_t number = 0;
  // Resolved fields.
  std::vector<uint32_t> goalNumbers;
  std::vector<uint32_t> ops;  // the representative first, then the family
  uint32_t p_cond = 0;
  uint32_t p_pred[4] = {0, 0, 0, 0};
  uint32_t p_lreg = 0, p_rreg = 0, p_need = 0, p_extra = 0;
  uint64_t p_clobber = 0;
  uint32_t p_op = 0, p_left = 0, p_right = 0;
  int64_t p_lo = 0, p_hi = 0;
  uint64_t p_bits = 0;
  std::string code, post;
  std::vector<std::string> opnd;
};

struct Description {
  std::string line;
  Where lineWhere;
  std::vector<GoalDecl> goals;
  std::map<std::string, size_t> goalByName;
  std::vector<PatternDecl> patterns;  // index 0 unused (record 0)
  std::map<std::string, size_t> patternByName;
  std::map<std::string, Attrs> presets;
  std::vector<std::string> files;     // every file read
};

// Reads the top-level file and its includes.
bool parse_description(const std::string &path, Description &desc, Diag &diag);

// ---- the line's fixed numbers ------------------------------------------------------------

struct LineNumbers {
  uint32_t firstGoal = 97, lastGoal = 381, exactBase = 382;
  uint32_t predicateWords = 4, maxPred = 225;
  uint32_t defaultSlots = 13237;
  // The goal numbers the target reads as access kinds, by role.
  std::vector<std::pair<Role, uint32_t>> accessGoals = {{Role::Direct, 114},  {Role::Direct, 135},
                                                        {Role::Direct, 212},  {Role::Indexed, 160},
                                                        {Role::Pointed, 162}, {Role::Pointed, 179}};
  uint32_t codeGoal = 97, rewriteGoal = 370;  // rewriteGoal 0: free
};
bool line_numbers(const std::string &line, LineNumbers &out);

// ---- the operator list -------------------------------------------------------------------

constexpr uint32_t kOperatorCount = 96;
// The operator's number for a quoted spelling or a system name, or -1.
int operator_number(const std::string &name, bool quoted);
// The operator of an intermediate-code word (entries 0 to 78), or -1.
int operator_word(const std::string &word);
const char *operator_spelling(uint32_t op);
uint32_t operator_arity(uint32_t op);  // 0, 1 or 2 (record keywords 0)
bool operator_isKeyword(uint32_t op);  // record keywords are never nodes
constexpr uint32_t kOpConst = 82, kOpFconst = 83, kOpAsm = 59;

// ---- resolution, checks and tables -------------------------------------------------------

struct Options {
  uint32_t slots = 0;  // 0: the line's default
  uint32_t maxProbe = 14;
  std::string outDir = ".";
  std::string dataDir;  // "" : beside the top-level file
  std::string depfile;
  std::string input;
};

struct Key {
  uint32_t state = 0, input = 0;
  std::vector<uint32_t> list;  // trial order
};

struct Tables {
  std::vector<Key> keys;  // sorted by (state, input)
  uint32_t slotCount = 0;
  uint32_t maxProbe = 0;
  std::vector<int16_t> slotState, slotInput, slotNext;
  std::vector<int16_t> candidates;  // entry 0 is 0
};

// Resolves names, numbers goals and patterns; false after errors.
bool resolve(Description &desc, const LineData &data, const LineNumbers &nums, Diag &diag);
// The checks on templates, chains, access kinds, skips and register effects.
void check_description(const Description &desc, const LineData &data, const LineNumbers &nums, Diag &diag);
// Keys with chain closure, the hash table and the candidate array.
bool build_tables(const Description &desc, const LineNumbers &nums, const Options &opt, Tables &t, Diag &diag);
// The generated files; false when one cannot be written.
bool write_outputs(const Description &desc, const LineData &data, const LineNumbers &nums, const Options &opt,
                   const Tables &t);

// Template scanning shared by the checks.
struct EscapeUse {
  uint32_t number = 0;
  char side = 0;  // L, R, N or J
  size_t line = 0;  // template line index
};
struct OperandUse {
  char side = 0;  // L, R or N
  size_t line = 0;
};
struct TemplateScan {
  std::vector<std::string> lines;  // instruction lines with escapes and references removed, raw text kept
  std::vector<EscapeUse> escapes;
  std::vector<OperandUse> operands;
  std::string error;  // the first malformed escape, if any
};
TemplateScan scan_template(const std::string &text);

}  // namespace patgen

// The code-selection tables of a device line: pattern records, the pattern
// automaton (an open hash table keyed on goal and operator) and the
// candidate lists.  The tables are generated at build time by patgen from
// the line's pattern description and compiled into the line's program; the
// core reaches them only through pattern_table(), which the line's
// generated table library (or a test's fixture) defines.
//
// The tables hold no pointers: every text is a 32-bit offset into the
// line's one character pool (offset 0 is the empty text), so the tables
// stay in read-only memory that the loader neither relocates nor copies,
// and a run reads only the pages of the records it uses.
#pragma once

#include <cstdint>

// One way of covering a tree node.  Record 0 is all zero and never used.
struct PatternRecord {
  uint32_t p_cond;        // mode-word bits that must all be set (0: always usable)
  uint32_t p_pred[4];     // predicate words, the rest 0
  uint32_t p_lreg;        // register or class wanted for the left operand's result
  uint32_t p_rreg;        // the same for the right operand
  int64_t p_lo, p_hi;     // constant range (p_bits bit 16)
  uint32_t p_need;        // the X register: register, class or 100 + size
  uint32_t p_extra;       // the Y register
  uint64_t p_clobber;     // class mask of the registers the code destroys
  uint32_t p_op;          // operator (below the first goal) or the chain rule's source goal
  uint32_t p_left;        // goal, exactBase + k, or 0
  uint32_t p_right;
  uint32_t p_code;        // code template (rewrites: lines read before the replacement): text offset
  uint32_t p_post;        // post template: text offset
  uint32_t p_nopnd;       // 0, 1, 2 or 4
  uint32_t p_opnd;        // operandTexts[p_opnd .. p_opnd + p_nopnd - 1]: the operand texts' offsets
  uint64_t p_bits;        // result kind and flag bits
};

// One slot of the automaton: next 0 is empty, > 0 a candidate-list index,
// < 0 the only candidate negated.
struct PatternSlot {
  int16_t state, input, next;
};

// The tables of one line with the numbers the generator chose.
struct PatternTable {
  const char *line;               // "vyk14"
  const PatternRecord *records;   // records[0 .. recordCount-1]
  uint32_t recordCount;
  const PatternSlot *slots;
  uint32_t slotCount;
  const int16_t *candidates;      // entry 0 is 0
  uint32_t candidateCount;
  uint32_t firstGoal;             // 97 on the 12/14-bit line
  uint32_t goalCode;              // the goal statements are selected towards
  uint32_t goalRewrite;           // the goal of rewrite by pattern
  uint32_t exactBase;             // exactBase + k: exactly pattern k
  uint32_t predicateWords;        // predicate words a record uses (4, or 3 on the 18-series)
  const uint32_t *patternNames;   // per record, text offsets for listings and traces (null: none)
  const uint32_t *goalNames;      // per goal number from firstGoal, text offsets (null: none)
  const char *text;               // the character pool; text[0] is 0
  uint32_t textSize;
  const uint32_t *operandTexts;   // the records' operand lists
  uint32_t operandTextCount;

  const char *code(const PatternRecord &r) const { return text + r.p_code; }
  const char *post(const PatternRecord &r) const { return text + r.p_post; }
  // Operand text i (below r.p_nopnd) of a record.
  const char *operand(const PatternRecord &r, uint32_t i) const { return text + operandTexts[r.p_opnd + i]; }
  // A record's or a goal's name; null when the table has none or the
  // number is out of range, "" for a number without a name.
  const char *patternName(uint32_t k) const {
    return patternNames && k < recordCount ? text + patternNames[k] : nullptr;
  }
  const char *goalName(uint32_t goal) const {
    return goalNames && goal >= firstGoal && goal < exactBase ? text + goalNames[goal - firstGoal] : nullptr;
  }
};

// The line's tables: defined by the generated table library of the line
// the program is linked with.
const PatternTable &pattern_table();

// The automaton's answer for a goal (or exactBase + k) and an operator: 0
// when nothing covers it, a positive candidate-list index, or the negated
// number of the only candidate.
int pattern_lookup(const PatternTable &table, uint32_t state, uint32_t input);

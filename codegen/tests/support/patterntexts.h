// The character pool of a pattern table made by hand in a test: texts are
// added to the pool and the records hold their offsets, as in a generated
// table.  Point the table at the pool (attach) once every text is added:
// adding moves the pool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/patterns.h"

struct PatternTexts {
  std::string pool = std::string(1, '\0');
  std::vector<uint32_t> operandList{0};

  // The offset of a text (0 for null or empty).
  uint32_t text(const char *s) {
    if (!s || !*s) return 0;
    const uint32_t at = static_cast<uint32_t>(pool.size());
    pool += s;
    pool += '\0';
    return at;
  }
  // A record's n operand texts.
  void setOperands(PatternRecord &r, uint32_t n, const char *const *texts) {
    r.p_nopnd = n;
    r.p_opnd = n ? static_cast<uint32_t>(operandList.size()) : 0;
    for (uint32_t i = 0; i < n; ++i) operandList.push_back(text(texts[i]));
  }
  void attach(PatternTable &t) const {
    t.text = pool.data();
    t.textSize = static_cast<uint32_t>(pool.size());
    t.operandTexts = operandList.data();
    t.operandTextCount = static_cast<uint32_t>(operandList.size());
  }
  // The texts of a complete table, to patch a copy of it.
  static PatternTexts of(const PatternTable &t) {
    PatternTexts texts;
    texts.pool.assign(t.text, t.textSize);
    texts.operandList.assign(t.operandTexts, t.operandTexts + t.operandTextCount);
    return texts;
  }
};

// The 12/14-bit target's shift, carry and bit-position escapes, expanded
// on hand-built nodes through the core's template expander: a byte shifted
// in place by every count, signed and unsigned; the carry steps between
// the bytes of an addition or subtraction of a constant; the byte and bit
// of a one-bit constant.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/target.h"
#include "codegen/tests/support/patterntexts.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/state.h"
#include "common/tests/support/testmsg.h"

namespace {

const char *const kName[] = {"SN"};
const char *const kValue[] = {"VN"};
PatternTexts fixtureTexts;  // filled by the records below before the table is made
PatternRecord makeRecord(uint32_t op, const char *const *opnd) {
  PatternRecord r{};
  r.p_op = op;
  fixtureTexts.setOperands(r, 1, opnd);
  return r;
}
const PatternRecord kRecords[] = {PatternRecord{}, makeRecord(114, kName), makeRecord(82, kValue)};
const PatternSlot kSlots[1] = {};
const int16_t kCandidates[1] = {0};
const PatternTable kTable = {"fixture", kRecords, 3, kSlots, 1, kCandidates, 1, 97, 97, 370, 382, 3, nullptr, nullptr,
                             fixtureTexts.pool.data(), static_cast<uint32_t>(fixtureTexts.pool.size()),
                             fixtureTexts.operandList.data(), static_cast<uint32_t>(fixtureTexts.operandList.size())};

struct Shifts : ::testing::Test {
  CodeGen cg;
  char *buf = nullptr;
  size_t len = 0;

  void SetUp() override {
    testmsg::captureMessages();
    const char *src = std::getenv("KV8_TEST_SRCDIR");
    cg.chip = chipinfo_load((std::string(src ? src : ".") + "/../../data/dat/ini/vyk16a87.ini").c_str(), "VYK16A87");
    symInitSpaces(cg);
    cg.patterns = &kTable;
    cg.asmOut = open_memstream(&buf, &len);
  }
  void TearDown() override {
    if (cg.asmOut) std::fclose(cg.asmOut);
    std::free(buf);
  }
  // The text an escape writes; the line writer passes on whole lines, so
  // a text that does not end its line is ended here.
  std::string out(TreeNode *node, uint32_t escape, bool endLine = false) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    EXPECT_EQ(emit_extraspecial(cg, node, escape, 0, 0), 0);
    if (endLine) asm_putc(cg, '\n');
    std::fflush(cg.asmOut);
    std::string text(buf + start, len - start);
    if (endLine && !text.empty()) text.pop_back();
    return text;
  }
  TreeNode *leaf(uint32_t op, const char *type, int64_t v, int16_t pat) {
    TreeNode *t = new_node(cg, op);
    t->t_type = typeParse(cg, type);
    t->t_val = v;
    t->t_nlevel = 1;
    t->t_pat[0] = pat;
    return t;
  }
  TreeNode *shift(const char *op, const char *type, int64_t count) {
    TreeNode *x = leaf(OP_ID, type, 0, 1);
    x->t_sym = symNew(cg, "x");
    x->t_sym->s_type = x->t_type;
    TreeNode *t = new_node(cg, static_cast<uint32_t>(icodeKeyword(op)));
    t->t_left = x;
    t->t_right = leaf(OP_CONST, "uc", count, 2);
    t->t_type = x->t_type;
    t->t_nlevel = 1;
    return t;
  }
};

TEST_F(Shifts, ByteInPlaceByEveryCount) {
  struct Case {
    const char *op, *type;
    int64_t count;
    const char *text;
  } cases[] = {
      {"=>>", "uc", 3, "\tclrc\n\trrf\tx,f\n\tclrc\n\trrf\tx,f\n\tclrc\n\trrf\tx,f\n"},
      {"=>>", "c", 2, "\trlf\tx,w\n\trrf\tx,f\n\trlf\tx,w\n\trrf\tx,f\n"},
      {"=<<", "uc", 4, "\tswapf\tx,f\n\tmovlw\t240\n\tandwf\tx,f\n"},
      {"=>>", "c", 5,
       "\tswapf\tx,f\n\trrf\tx,f\n\tmovlw\t7\n\tandwf\tx,f\n\tmovlw\t248\n\tbtfsc\tx,2\n\tiorwf\tx,f\n"},
      {"=<<", "c", 6, "\tswapf\tx,f\n\trlf\tx,f\n\trlf\tx,f\n\tmovlw\t192\n\tandwf\tx,f\n"},
      {"=>>", "uc", 7, "\trlf\tx,f\n\tclrf\tx\n\trlf\tx,f\n"},
      {"=<<", "uc", 7, "\trrf\tx,f\n\tclrf\tx\n\trrf\tx,f\n"},
      {"=>>", "c", 7,
       "\trlf\tx,w\n\trlf\tx,f\n\tmovlw\t1\n\tandwf\tx,f\n\tmovlw\t254\n\tbtfsc\tx,0\n\tiorwf\tx,f\n"},
      // A signed left shift is not arithmetic.
      {"=<<", "c", 1, "\tclrc\n\trlf\tx,f\n"},
      // Counts are taken modulo 8.
      {"=<<", "uc", 8, ""},
      {"=>>", "uc", 16, ""},
      {"=>>", "uc", 9, "\tclrc\n\trrf\tx,f\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(out(shift(c.op, c.type, c.count), 16, true) + (*c.text ? "\n" : ""), c.text) << c.op << c.type << c.count;
}

TEST_F(Shifts, CarryStepsAndBitPositions) {
  struct Case {
    int64_t value;
    uint32_t escape;
    const char *text;
  } cases[] = {
      {0x1FF00, 21, "skipc"},
      {0x123456, 22, "skipnc\nmovlw 19"},
      {0x1FF00, 25, "skipnc"},
      {0x123456, 26, "skipc\nmovlw 19"},
      {0xFF, 20, "skipc"},
      {0, 23, "skipnc\nmovlw 1"},
      {0x800, 58, "1"},
      {0x800, 59, "3"},
      {0x80000000, 58, "3"},
      {0x80000000, 59, "7"},
      {0x0C, 58, ""},
      {0, 59, ""},
  };
  for (const Case &c : cases) {
    TreeNode *k = leaf(OP_CONST, "ul", c.value, 2);
    EXPECT_EQ(out(k, c.escape, true), c.text) << c.value << " " << c.escape;
  }
  EXPECT_EQ(testmsg::out, "");
}

}  // namespace

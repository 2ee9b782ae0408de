// Value emission: bytes of constants with their truncation warning, name
// and expression relocations, record flushing, the psect size record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/emit.h"
#include "asm/expr.h"
#include "asm/symtab.h"
#include "asm/tests/support/asmtest.h"
#include "objfmt/objfile.h"

namespace {

// Every record the writer hands to its sink is kept as a type and a body, so a test can emit first
// and compare afterwards. The body is copied because a span only views the writer's bytes. The
// sink holds this object's address: it must outlive the writer, and must not be copied or moved in
// between.
struct Captured {
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> records;
  ObjWriter writer() {
    ObjWriter w;
    w.sink = [this](uint8_t type, std::span<const uint8_t> body) {
      records.emplace_back(type, std::vector<uint8_t>(body.begin(), body.end()));
      return true;
    };
    return w;
  }
};

// Takes ints so that numbers and character literals can stand in one expected list; each is
// narrowed to a byte.
std::vector<uint8_t> bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

struct EmitTest : ::testing::Test {
  AsmContext ctx;
  Symbol *text = nullptr;
  Symbol *code = nullptr;
  // The hooks and the captured text are shared by the whole program, so they are set again before
  // each test. The member `text` is the psect named "data", which is why the expected bodies spell
  // that name. Its p_delta is 1 and that of `code` is 2.
  void SetUp() override {
    testmsg::out.clear();
    msg_setOutputHook(testmsg::capture);
    msg_setExitHook(testmsg::throwingExit);
    msg_setErrorLimit(UINT32_MAX);
    sym_init(ctx);
    text = sym_lookup(ctx, "data", NS_PSECT);
    text->s_psect->p_delta = 1;
    code = sym_lookup(ctx, "code", NS_PSECT);
    code->s_psect->p_delta = 2;
  }
};

TEST_F(EmitTest, ConstantsAreCutToTheirFieldWithOneWarning) {
  Captured cap;
  ObjWriter w = cap.writer();
  ExprValue v;
  // 0x1FF needs nine bits, so the 8-bit field keeps 0xFF and warns. The -1 after it is stored as
  // 0xFF too, but without a warning.
  expr_setConst(v, 0x1FF);
  emit_value(ctx, w, text, 0, v, 8);
  expr_setConst(v, -1);
  emit_value(ctx, w, text, 0, v, 8);
  expr_setConst(v, 0x2A);
  // The base 0x3000 and the value 0x2A combine to 0x302A, stored low byte first as 0x2A, 0x30.
  emit_value(ctx, w, code, 0x3000, v, 14);  // one 14-bit word: two bytes
  emit_flush(ctx, w);
  EXPECT_NE(testmsg::out.find("(1352)"), std::string::npos);
  EXPECT_EQ(testmsg::out.find("(1352)"), testmsg::out.rfind("(1352)"));
  // Going from one psect to the other starts a new record, as a body names a single psect: a
  // four-byte offset, the name with its zero, then the data.
  ASSERT_EQ(cap.records.size(), 2u);
  EXPECT_EQ(cap.records[0].first, REC_TEXT);
  EXPECT_EQ(cap.records[0].second, bytes({0, 0, 0, 0, 'd', 'a', 't', 'a', 0, 0xFF, 0xFF}));
  EXPECT_EQ(cap.records[1].second, bytes({0, 0, 0, 0, 'c', 'o', 'd', 'e', 0, 0x2A, 0x30}));
  EXPECT_EQ(text->s_psect->p_curr, 2u);
  // One word was emitted, yet p_top is 2: it counts bytes.
  EXPECT_EQ(code->s_psect->p_top, 2u);
}

TEST_F(EmitTest, RelocationsByName_AndByExpression) {
  Captured cap;
  ObjWriter w = cap.writer();
  Symbol *ext = sym_lookup(ctx, "ext", NS_ORDINARY);
  ext->flags |= SF_GLOBAL | SF_EXTERN;
  Symbol *undef = sym_lookup(ctx, "nowhere", NS_ORDINARY);
  ExprValue v;
  expr_setSymRef(v, ext);
  v.v_offs = 3;
  emit_value(ctx, w, text, 0, v, 8);  // name entry, offset in the byte
  // Works on a copy, since expr_unop changes its operand in place and `v` has already been emitted
  // as it was.
  ExprValue low = v;
  expr_unop(ctx, OP_LOW, low);
  emit_value(ctx, w, text, 0, low, 12);  // expression entry of 12 bits
  ExprValue u;
  expr_setSymRef(u, undef);
  emit_value(ctx, w, text, 0, u, 8);
  emit_value(ctx, w, text, 0, u, 8);
  emit_flush(ctx, w);
  // One undefined-symbol message, and the symbol is global from then on.
  EXPECT_NE(testmsg::out.find("(800) undefined symbol \"nowhere\""), std::string::npos);
  EXPECT_EQ(testmsg::out.find("(800)"), testmsg::out.rfind("(800)"));
  EXPECT_TRUE(undef->flags & SF_GLOBAL);
  ASSERT_EQ(cap.records.size(), 2u);
  // After the name come five data bytes: 3 from the offset, two zeros for the 12-bit field, and
  // one zero for each use of "nowhere".
  EXPECT_EQ(cap.records[0].second, bytes({0, 0, 0, 0, 'd', 'a', 't', 'a', 0, 3, 0, 0, 0, 0}));
  EXPECT_EQ(cap.records[1].first, REC_RELOC);
  // Each entry opens with the two-byte offset of its field in the text record. The fields start at
  // 0, 1, 3 and 4, because the 12-bit one takes two bytes.
  std::vector<uint8_t> expect = bytes({0, 0, 0x21, 'e', 'x', 't', 0});
  // low(ext+3): the symbol, 3, add, low, end.
  for (uint8_t b : bytes({1, 0, 0xFC, 0x20, 'e', 'x', 't', 0, 0x03, 3, 0, 0, 0, 0x04, 0x01, 0x00})) expect.push_back(b);
  for (uint8_t b : bytes({3, 0, 0x21, 'n', 'o', 'w', 'h', 'e', 'r', 'e', 0, 4, 0, 0x21, 'n', 'o', 'w', 'h', 'e', 'r', 'e', 0}))
    expect.push_back(b);
  EXPECT_EQ(cap.records[1].second, expect);
}

TEST_F(EmitTest, AFullRecordIsFlushedAndTheSizeRecordFollows) {
  Captured cap;
  ObjWriter w = cap.writer();
  ExprValue v;
  expr_setConst(v, 7);
  for (int i = 0; i < 600; ++i) emit_value(ctx, w, text, 0, v, 8);
  emit_flush(ctx, w);
  ASSERT_EQ(cap.records.size(), 2u);
  // The 9 bytes taken off are the four of the offset and the five of "data" with its zero.
  const size_t firstData = cap.records[0].second.size() - 9;
  EXPECT_LE(cap.records[0].second.size() + 3, kRecordBuffer);
  ObjCursor c(cap.records[1].second);
  EXPECT_EQ(c.u32(), firstData);  // the second record starts where the first ended
  // 1000 is 0x3E8, hence E8 03 00 00 in the record. It is more than the 600 bytes emitted, so the
  // size has to be recorded; with 600 there is nothing left to tell.
  text->s_psect->size = 1000;
  emit_psect_size(ctx, w, text);
  ASSERT_EQ(cap.records.size(), 3u);
  EXPECT_EQ(cap.records[2].second, bytes({0xE8, 0x03, 0, 0, 'd', 'a', 't', 'a', 0}));
  text->s_psect->size = 600;
  emit_psect_size(ctx, w, text);
  EXPECT_EQ(cap.records.size(), 3u);  // everything was emitted already
}

TEST_F(EmitTest, FieldsOfSixteenOrMoreUnitsAreRefused) {
  Captured cap;
  ObjWriter w = cap.writer();
  ExprValue v;
  expr_setSymRef(v, sym_lookup(ctx, "x", NS_ORDINARY));
  v.symbol->flags |= SF_GLOBAL;
  // 128 bits are sixteen units of the one-byte psect, the first width refused. No flush is needed,
  // as only the message is checked.
  emit_value(ctx, w, text, 0, v, 16 * 8);
  EXPECT_NE(testmsg::out.find("(808)"), std::string::npos);
}

}  // namespace

// The call escapes of the 12/14-bit target on hand-made call nodes: the
// software-stack accounting around calls of stack-based functions
// (variadic callees, values returned on the stack, unknown callees), the
// parameter-area operand of the called function and the level prefixes of
// main-line code.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/template.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/state.h"
#include "common/stringcache.h"
#include "common/tests/support/testmsg.h"

namespace {

std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

struct Calls : ::testing::Test {
  CodeGen cg;
  char *buf = nullptr;
  size_t len = 0;

  void SetUp() override {
    testmsg::captureMessages();
    cg.chip = chipinfo_load(iniPath("VYK16E82").c_str(), "VYK16E82");
    symInitSpaces(cg);
    cg.asmOut = open_memstream(&buf, &len);
    SymbolRecord *m = symNew(cg, "_main");
    m->s_type = typeParse(cg, "(v");
    cg.tmpl.func = m;
  }
  void TearDown() override {
    if (cg.asmOut) std::fclose(cg.asmOut);
    std::free(buf);
  }
  // An 8-byte object type.
  TypeRecord *eight() {
    TypeRecord *a = typeDerive(cg, typeParse(cg, "uc"), T_ARRAY);
    a->t_dim = 8;
    return a;
  }
  // What one escape writes.
  std::string run(TreeNode *node, uint32_t escape) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    EXPECT_EQ(emit_extraspecial(cg, node, escape, 7, 0), 7);
    std::fflush(cg.asmOut);
    // Text of an unfinished line is still held by the line writer.
    std::string out(buf + start, len - start);
    out.append(cg.asmLine.begin(), cg.asmLine.end());
    cg.asmLine.clear();
    return out;
  }
  // A stack-based callee; `retBytes` of 5 or more are returned on the stack.
  SymbolRecord *callee(const char *name, bool variadic, uint32_t retBytes, uint32_t argfudge = 0) {
    SymbolRecord *f = symNew(cg, name);
    f->s_type = typeParse(cg, "(l");
    f->s_track |= TR_STACKED;
    f->s_vastart = variadic ? 1 : 0;
    f->s_argfudge = argfudge;
    if (retBytes >= 5) {
      f->s_flags |= 0x20;
      f->s_retsym = symNew(cg, cache_sprintf("sp_%s", name));
      f->s_retsym->s_type = eight();
    }
    return f;
  }
  // A call of f (or, without f, of a constant address) whose arguments
  // pushed `pushed` bytes, with a value of `size` bytes.
  TreeNode *call(SymbolRecord *f, int64_t pushed, const char *type = "l") {
    TreeNode *c = callOf(f, pushed);
    c->t_type = typeParse(cg, type);
    return c;
  }
  TreeNode *call8(SymbolRecord *f, int64_t pushed) {
    TreeNode *c = callOf(f, pushed);
    c->t_type = eight();
    return c;
  }
  TreeNode *callOf(SymbolRecord *f, int64_t pushed) {
    TreeNode *id = new_node(cg, OP_ID);
    id->t_sym = f;
    if (f) id->t_type = f->s_type;
    TreeNode *c = new_node(cg, OP_CALL);
    c->t_left = id;
    c->t_val = -pushed;
    return c;
  }
};

TEST_F(Calls, VariadicCalleesDropWhatTheArgumentsLeft) {
  // Six argument bytes, a 4-byte value in the parameter area: the extra
  // bytes come off the stack after the call.
  TreeNode *c = call(callee("_v6", true, 4), 6);
  cg.tmpl.stackAdj = 6;
  EXPECT_EQ(run(c, 82), "");
  EXPECT_EQ(cg.tmpl.stackAdj, 6);
  EXPECT_EQ(run(c, 83), ";remove extra space pushed: -6\n\taddfsr fsr1,-6\n");
  EXPECT_EQ(run(c, 69), "movlw 6\n\tpushw\n");

  // An 8-byte value on the stack after 3 argument bytes: no count is pushed,
  // the stacked value beyond the arguments comes off the count, and the
  // value stays for the pattern to pop.
  TreeNode *d = call8(callee("_v8", true, 8), 3);
  cg.tmpl.stackAdj = 10;
  EXPECT_EQ(run(d, 69), "movlw 0\n\tpushw\n");
  EXPECT_EQ(run(d, 82), "");
  EXPECT_EQ(cg.tmpl.stackAdj, 5);
  EXPECT_EQ(run(d, 83), "");
}

TEST_F(Calls, FixedCalleesAndUnusedValues) {
  SymbolRecord *f = callee("_f", false, 8, 2);
  f->s_parmin = 10;
  TreeNode *c = call8(f, 4);
  cg.tmpl.stackAdj = 0;
  EXPECT_EQ(run(c, 81), "");
  EXPECT_EQ(cg.tmpl.stackAdj, 2);
  EXPECT_EQ(run(c, 82), "");
  EXPECT_EQ(cg.tmpl.stackAdj, 0);
  // A value smaller than the callee's parameter block leaves the rest.
  EXPECT_EQ(run(c, 83), "\taddfsr fsr1,-2\n");
  // Unused: the larger of the value and the parameters is dropped.
  cg.tmpl.stackAdj = 6;
  EXPECT_EQ(run(c, 85), ";remove unused return value\n\taddfsr fsr1,-10\n");
  EXPECT_EQ(cg.tmpl.stackAdj, 0);
  // A value of 4 bytes or less is never on the stack.
  EXPECT_EQ(run(call(f, 4, "l"), 85), "");
}

TEST_F(Calls, UnknownCalleesAndStackPointerMoves) {
  TreeNode *c = call8(nullptr, 3);
  cg.tmpl.stackAdj = 3;
  EXPECT_EQ(run(c, 81) + run(c, 82) + run(c, 83), "");
  EXPECT_EQ(cg.tmpl.stackAdj, 3);
  EXPECT_EQ(run(c, 85), ";remove unused return value\n");
  // After the value was read: the arguments and the value are dropped.
  EXPECT_EQ(run(c, 89), "\taddfsr fsr1,-8\n");
  EXPECT_EQ(cg.tmpl.stackAdj, 0);

  TreeNode *sp = new_node(cg, tmplop::PUSHSP);
  sp->t_val = 3;
  EXPECT_EQ(run(sp, 84), "\taddfsr fsr1,3\n");
  EXPECT_EQ(cg.tmpl.stackAdj, 3);
  sp->t_val = 0;
  EXPECT_EQ(run(sp, 84), "");
  TreeNode *other = call(nullptr, 2);
  other->t_val = 5;
  EXPECT_EQ(run(other, 84), "");
  EXPECT_EQ(cg.tmpl.stackAdj, 3);
}

TEST_F(Calls, ParameterAreaAndMainLinePrefixes) {
  SymbolRecord *f = symNew(cg, "_g");
  f->s_type = typeParse(cg, "(uc");
  TreeNode *c = call(f, 0, "uc");
  SymbolRecord *area = funcParamAreaSym(cg, f);
  VarSpace *b2 = cg.spaces.make();
  b2->v_name = "BANK2";
  b2->v_bank = 2;
  area->s_space = b2;
  EXPECT_EQ(run(c, 6), "?_g");
  EXPECT_EQ(run(c, 7), "^0100h");
  VarSpace *b0 = cg.spaces.make();
  b0->v_name = "BANK0";
  b0->v_bank = 0;
  area->s_space = b0;
  EXPECT_EQ(run(c, 7), "");
  // Main-line code has no level prefix.
  EXPECT_EQ(run(c, 18), "");
  EXPECT_EQ(run(c, 92), "");
  EXPECT_EQ(testmsg::out, "");
}

}  // namespace

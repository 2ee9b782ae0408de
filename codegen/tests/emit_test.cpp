// Tests of emission on the fake target with a small hand-made pattern
// table: a whole function (blocks, labels, a call, the header comment
// block, the size symbol and the end label), inline assembly and source
// lines passing through, selected-tree emission order, basic blocks and
// their links, reference records and the function information file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/emit.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// Goals of the fixture.
enum : uint32_t { G_CODE = 97, G_COND = 98, G_FN = 99, G_K = 100, G_MEM = 101 };

struct Key {
  uint32_t goal, op;
  std::vector<int16_t> list;
};

// A pattern table built the way the generator lays it out: records, a
// candidate array of negated-last runs and an open hash table.
struct Fixture {
  std::vector<PatternRecord> records{PatternRecord{}};
  std::vector<int16_t> cands{0};
  std::vector<PatternSlot> slots;
  PatternTable table{};

  int16_t add(uint32_t op, uint32_t left, uint32_t right, const char *code, const char *post = nullptr) {
    PatternRecord r{};
    r.p_op = op;
    r.p_left = left;
    r.p_right = right;
    r.p_code = code;
    r.p_post = post;
    r.p_bits = 6;
    records.push_back(r);
    return static_cast<int16_t>(records.size() - 1);
  }
  void build(const std::vector<Key> &keys) {
    slots.assign(61, PatternSlot{0, 0, 0});
    for (const Key &k : keys) {
      int16_t next;
      if (k.list.size() == 1) {
        next = static_cast<int16_t>(-k.list[0]);
      } else {
        next = static_cast<int16_t>(cands.size());
        for (size_t i = 0; i < k.list.size(); ++i)
          cands.push_back(i + 1 == k.list.size() ? static_cast<int16_t>(-k.list[i]) : k.list[i]);
      }
      uint32_t h = (k.op * k.goal) % slots.size();
      while (slots[h].next != 0) h = (h + 1) % slots.size();
      slots[h] = {static_cast<int16_t>(k.goal), static_cast<int16_t>(k.op), next};
    }
    table = {"fixture", records.data(), static_cast<uint32_t>(records.size()), slots.data(),
             static_cast<uint32_t>(slots.size()), cands.data(), static_cast<uint32_t>(cands.size()),
             97, G_CODE, 370, 382, 4, nullptr, nullptr};
  }
};

// The patterns of a tiny line: labels, jumps, a byte compare-and-branch,
// a call, a constant store and sequences.
const Fixture &lineFixture() {
  static Fixture f = [] {
    Fixture x;
    const int16_t fnLabel = x.add(OP_LABEL, G_FN, 0, "\bSL:");
    const int16_t kLabel = x.add(OP_LABEL, G_K, 0, "\blSL:");
    const int16_t jump = x.add(OP_JUMP, 0, 0, "goto lSL");
    const int16_t ne = x.add(2, G_MEM, G_K, "movf SL,w\nbtfss 3,2");
    const int16_t br = x.add(OP_CBRANCH, G_COND, G_K, "goto lSR");
    const int16_t call = x.add(OP_CALL, G_FN, 0, "fcall SL");
    const int16_t store = x.add(OP_ASSIGN, G_MEM, G_K, "movlw SR\nmovwf SL");
    const int16_t addto = x.add(46, G_MEM, G_K, "movlw SR\naddwf SL,f");
    const int16_t id = x.add(OP_ID, 0, 0, nullptr);
    const int16_t mem = x.add(OP_ID, 0, 0, nullptr);
    const int16_t k = x.add(OP_CONST, 0, 0, nullptr);
    x.build({{G_CODE, OP_LABEL, {fnLabel, kLabel}},
             {G_CODE, OP_JUMP, {jump}},
             {G_COND, 2, {ne}},
             {G_CODE, OP_CBRANCH, {br}},
             {G_CODE, OP_CALL, {call}},
             {G_CODE, OP_ASSIGN, {store}},
             {G_CODE, 46, {addto}},
             {G_FN, OP_ID, {id}},
             {G_MEM, OP_ID, {mem}},
             {G_K, OP_CONST, {k}}});
    return x;
  }();
  return f;
}

const char *kHead = "Version 3.2 Tandrel Software Intermediate Code\n\"1 t.c\n";

struct Emit : ::testing::Test {
  CodeGen cg;
  char *buf = nullptr;
  size_t len = 0;
  void SetUp() override {
    testmsg::captureMessages();
    symInitSpaces(cg);
    cg.patterns = &lineFixture().table;
    cg.asmOut = open_memstream(&buf, &len);
  }
  void TearDown() override {
    msg_setPosition(nullptr, nullptr);
    if (cg.asmOut) std::fclose(cg.asmOut);
    std::free(buf);
  }
  std::string output() {
    std::fflush(cg.asmOut);
    std::string s(buf, len);
    std::fclose(cg.asmOut);
    std::free(buf);
    buf = nullptr;
    cg.asmOut = open_memstream(&buf, &len);
    return s;
  }
  void read(const std::string &body) {
    IcodeStream st;
    icode_openText(st, "t", kHead + body, true);
    blockEnter(cg);
    parseIcode(cg, st);
  }
  // Rebuilds the trees of every function and records their calls.
  SymbolRecord *prepare(const char *name) {
    for (SymbolRecord *s : cg.funcList) {
      FuncRecord *f = s->s_func;
      for (const auto &list : f->f_lists) f->f_trees.push_back(buildtree(cg, list));
      for (TreeNode *t : f->f_trees)
        tree_walk(t, [&](TreeNode *n) {
          if (n->t_op == OP_CALL && n->t_left && n->t_left->t_op == OP_ID) call_addArc(cg, s, n->t_left->t_sym, false);
        });
    }
    return symFind(cg, name);
  }
};

constexpr const char *kTwoBlocks =
    "[v _g `uc ~T0 @X0 1 e ]\n"
    "[v _h `(v ~T0 @X0 0 e ]\n"
    "[v _main `(v ~T0 @X0 1 ef ]\n"
    "\"3\n"
    "[e :U _main ]\n"
    "[f ]\n"
    "{\n"
    "\"4\n"
    "[; ;t.c: 4: if (g == 0) h();\n"
    "[e $ != _g 0 1 ]\n"
    "[e ( _h .. ]\n"
    "\"5\n"
    "[e :U 1 ]\n"
    "[e = _g 5 ]\n"
    "\"6\n"
    "[e :UE 2 ]\n"
    "}\n";

TEST_F(Emit, FunctionWithTwoBlocksAndACall) {
  read(kTwoBlocks);
  SymbolRecord *m = prepare("_main");
  ASSERT_NE(m, nullptr);
  func_generate(cg, m);
  EXPECT_EQ(output(), "");  // the dry run writes nothing
  write_functions(cg);
  EXPECT_EQ(output(),
            "\n"
            ";; *************** function _main *****************\n"
            ";; Defined at:\n"
            ";;\t\tline 1 in file \"t.c\"\n"
            ";; Parameters:    Size  Location     Type\n"
            ";;\t\tNone\n"
            ";; Auto vars:     Size  Location     Type\n"
            ";;\t\tNone\n"
            ";; Return value:  Size  Location     Type\n"
            ";;\t\tNone               void\n"
            ";; Registers used:\n"
            ";;\t\tNone\n"
            ";; Tracked objects:\n"
            ";;\t\tOn entry : 0/0\n"
            ";;\t\tOn exit  : 0/0\n"
            ";;\t\tUnchanged: 0/0\n"
            ";; This function calls:\n"
            ";;\t\t_h\n"
            ";; This function is called by:\n"
            ";;\t\tStartup code after reset\n"
            ";; This function uses a non-reentrant model\n"
            ";;\n"
            "\tpsect\ttext0\n"
            "\tfile\t\"t.c\"\n"
            "\tline\t1\n"
            "\tglobal\t__size_of_main\n"
            "\t__size_of_main\tequ\t__end_of_main-_main\n"
            "_main:\n"
            ";start _main\n"
            "l6:\n"
            ";t.c: 4: if (g == 0) h();\n"
            "\tmovf\t_g,w\n"
            "\tbtfss\t3,2\n"
            "\tgoto\tl4\n"
            "l7:\n"
            "\tfcall\t_h\n"
            "l4:\n"
            "\tmovlw\t5\n"
            "\tmovwf\t_g\n"
            "l5:\n"
            "\treturn\n"
            "\tline\t6\n"
            "GLOBAL\t__end_of_main\n"
            "\t__end_of_main:\n"
            "\tsignat\t_main,24\n");
  EXPECT_EQ(testmsg::out, "");
}
// 
}  // namespace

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
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/tests/support/patterntexts.h"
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
  PatternTexts texts;
  PatternTable table{};

  int16_t add(uint32_t op, uint32_t left, uint32_t right, const char *code, const char *post = nullptr) {
    PatternRecord r{};
    r.p_op = op;
    r.p_left = left;
    r.p_right = right;
    r.p_code = texts.text(code);
    r.p_post = texts.text(post);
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
             97, G_CODE, 370, 382, 4, nullptr, nullptr, nullptr, 0, nullptr, 0};
    texts.attach(table);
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
            "\tglobal\t_main\n"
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
            "psect\ttext\n"
            "\tfile\t\"t.c\"\n"
            "\tline\t1\n"
            "\tglobal\t__size_of_main\n"
            "\t__size_of_main\tequ\t__end_of_main-_main\n"
            "_main:\n"
            "\tline\t4\n"
            "l6:\n"
            ";t.c: 4: if (g == 0) h();\n"
            "\tmovf\t_g,w\n"
            "\tbtfss\t3,2\n"
            "\tgoto\tl4\n"
            "l7:\n"
            "\tfcall\t_h\n"
            "\tline\t5\n"
            "l4:\n"
            "\tmovlw\t5\n"
            "\tmovwf\t_g\n"
            "\tline\t6\n"
            "l5:\n"
            "GLOBAL\t__end_of_main\n"
            "\t__end_of_main:\n"
            "\tsignat\t_main,24\n"
            "\tglobal\t_h\n");  // the callee, declared only
  EXPECT_EQ(testmsg::out, "");
}

// Parameters and autos with their sizes, places and types; a result in
// memory; a function called by another.
TEST_F(Emit, HeaderOfAFunctionWithParametersAndAutos) {
  read("[v _f `(uc ~T0 @X0 1 ef1`uc ]\n"
       "[e :U _f ]\n"
       "[v _n `uc ~T0 @X0 1 r1 ]\n"
       "[f ]\n"
       "{\n"
       "[v _a `i ~T0 @X0 1 a ]\n"
       "[v _p `*uc ~T0 @X0 1 a ]\n"
       "\"2\n"
       "[e = _a 5 ]\n"
       "[e :UE 1 ]\n"
       "}\n"
       "[v _main `(v ~T0 @X0 1 ef ]\n"
       "[e :U _main ]\n"
       "[f ]\n"
       "{\n"
       "\"9\n"
       "[e ( _f 3 ]\n"
       "[e :UE 2 ]\n"
       "}\n");
  SymbolRecord *f = prepare("_f");
  func_generate(cg, f);
  write_functions(cg);
  const std::string out = output();
  EXPECT_NE(out.find(";; Parameters:    Size  Location     Type\n"
                     ";;  n               1    0[DATA  ] unsigned char \n"
                     ";; Auto vars:     Size  Location     Type\n"
                     ";;  a               2    0[DATA  ] int \n"
                     ";;  p               2    0[DATA  ] PTR unsigned char \n"
                     ";; Return value:  Size  Location     Type\n"
                     ";;                  1    1[None  ] unsigned char \n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(";; This function calls:\n;;\t\tNothing\n;; This function is called by:\n;;\t\t_main\n"),
            std::string::npos)
      << out;
}

// The signature word: return size, class bits, counted prototype, the
// parameter count, and the variadic bit only with AUTOSTATIC.
TEST_F(Emit, SignatureValues) {
  TypeRecord *ft = typeDerive(cg, cg.tyInt, T_FTN);
  ft->t_nparams = 2;
  ft->t_flags |= TF_COUNTED;
  SymbolRecord *f = symNew(cg, "_f");
  f->s_type = ft;
  EXPECT_EQ(signat_value(cg, f), 0x203A);
  ft->t_flags |= TF_VARIADIC;
  EXPECT_EQ(signat_value(cg, f), 0x203A);
  cg.opt.mode |= M_AUTOSTATIC;
  EXPECT_EQ(signat_value(cg, f), 0x203A | 0x40 | 0x200);
  TypeRecord *fv = typeDerive(cg, cg.tyVoid, T_FTN);
  f->s_type = fv;
  cg.opt.mode = 0;
  EXPECT_EQ(signat_value(cg, f), 0x18);  // no result, no parameters
}

// The records of inline assembly: the node's text, the names it counts and
// the malformed forms.
TEST_F(Emit, InlineAssemblyRecords) {
  struct Case {
    const char *line;
    const char *text;  // null: no node
    bool bad;
  } cases[] = {
      {" <\" movlw 5 \">", "movlw 5 \n", false},
      {" <\" movwf _x+1 ;# \"> o[r]\"=w\"(x) !w", "movwf _x+1 ;# \n", false},
      {" movlw 5 \">", "movlw 5 \n", true},
      {" <\" movlw 5", "movlw 5 \n", true},
      {" <\" nop \"> o[r]", "nop \n", true},
      {" <\" nop \"> !", "nop \n", true},
  };
  uint32_t line = 100;
  for (const Case &c : cases) {
    IcodeStream st;
    icode_openText(st, "t", c.line, false);
    testmsg::out.clear();
    ++line;
    msg_setPosition("asm.c", &line, nullptr, nullptr);
    TreeNode *n = read_inline_asm(cg, st);
    ASSERT_NE(n, nullptr) << c.line;
    EXPECT_EQ(n->t_op, static_cast<uint32_t>(OP_ASM));
    EXPECT_STREQ(n->t_text, c.text) << c.line;
    EXPECT_EQ(testmsg::out.find("(714)") != std::string::npos, c.bad) << c.line << testmsg::out;
  }
  // Names: "_x" of "_x+1" counted once per use, "a_x" and "_main" never.
  IcodeStream st;
  icode_openText(st, "t", " <\" movf _y+1,w a_x _main _y \">", false);
  read_inline_asm(cg, st);
  ASSERT_EQ(cg.emit.refNames.count("_y"), 1u);
  EXPECT_EQ(cg.emit.refNames["_y"].count, 2u);
  EXPECT_EQ(cg.emit.refNames.count("_x"), 1u);  // from the earlier "_x+1"
  EXPECT_EQ(cg.emit.refNames.count("_main"), 0u);
  EXPECT_EQ(cg.emit.refNames.size(), 2u);
}

TEST_F(Emit, SourceLinesOutsideAndInsideFunctions) {
  read("[; ;t.c: 1: int g;\n"
       "[v _main `(v ~T0 @X0 1 ef ]\n"
       "[e :U _main ]\n"
       "[f ]\n"
       "{\n"
       "[; ;t.c: 3: asm(\"nop\");\n"
       "[; ;t.c: 4: g;\n"
       "\"3\n"
       "[; <\" nop \">\n"
       "[e :UE 1 ]\n"
       "}\n");
  EXPECT_EQ(output(), ";t.c: 1: int g;\n");
  SymbolRecord *m = prepare("_main");
  ASSERT_EQ(m->s_func->f_trees.size(), 3u);
  EXPECT_STREQ(m->s_func->f_trees[1]->t_note, ";t.c: 3: asm(\"nop\");\n;t.c: 4: g;");
  func_generate(cg, m);
  write_functions(cg);
  const std::string out = output();
  // The joined note, the line marker and the text as it stands.
  EXPECT_NE(out.find("\tline\t3\n"
                     "l3:\n"
                     ";t.c: 3: asm(\"nop\");\n;t.c: 4: g;\n"
                     "# 3 \"t.c\"\n"
                     "nop \n"
                     "l2:\n"),
            std::string::npos)
      << out;
}

TEST_F(Emit, SourceLinesDroppedInTheFirstRun) {
  cg.opt.firstRun = true;
  read("[; ;t.c: 1: int g;\n");
  EXPECT_EQ(output(), "");
  EXPECT_FALSE(cg.emit.sourceSeen);
}

// Selected-tree emission on hand-selected trees: levels in order, post
// templates after the parent, backspace lines, pushes around arguments and
// one temporary for both arms of a conditional.
TEST_F(Emit, TreeEmissionOrder) {
  Fixture f = lineFixture();
  const size_t base = f.records.size();
  f.add(OP_ID, 0, 0, "load SN", "post SN");
  f.add(OP_ID, 0, 0, "\bchain1 SN");
  f.add(OP_ID, 0, 0, "chain2 SN");
  f.add(OP_CONST, 0, 0, "k SN");
  f.add(21, 0, 0, "add");  // "+"
  f.build({});
  cg.patterns = &f.table;
  auto id = [&](const char *name) {
    TreeNode *n = new_node(cg, OP_ID);
    n->t_sym = symLookup(cg, name);
    n->t_type = cg.tyInt;
    return n;
  };
  TreeNode *a = id("_a");
  a->t_nlevel = 3;
  a->t_pat[0] = static_cast<int16_t>(base);
  a->t_pat[1] = static_cast<int16_t>(base + 1);
  a->t_pat[2] = static_cast<int16_t>(base + 2);
  TreeNode *k = new_node(cg, OP_CONST);
  k->t_val = 7;
  k->t_type = cg.tyInt;
  k->t_nlevel = 1;
  k->t_pat[0] = static_cast<int16_t>(base + 3);
  TreeNode *plus = new_node(cg, 21);
  plus->t_left = a;
  plus->t_right = k;
  plus->t_type = cg.tyInt;
  plus->t_nlevel = 1;
  plus->t_pat[0] = static_cast<int16_t>(base + 4);
  // Right operand first (no 0x80000): the constant, then the name.
  emit_tree(cg, plus);
  EXPECT_EQ(output(), "\tk\t7\n\tload\t_a\nchain1\t_a\n\tchain2\t_a\n\tadd\n\tpost\t_a\n");
  plus->t_flag |= 0x80000;
  k->t_flag |= 0x1000;
  a->t_flag |= 0x1000;
  a->t_value.add(3);
  emit_tree(cg, plus);
  EXPECT_EQ(output(), "\tload\t_a\nchain1\t_a\n\tchain2\t_a\n\tpush 3\n\tk\t7\n\tpop 3\n\tadd\n\tpost\t_a\n");

  // Arguments in order, each pushed value popped in reverse after the last.
  TreeNode *args = new_node(cg, 87);
  TreeNode *a1 = id("_p"), *a2 = id("_q"), *a3 = id("_r");
  for (TreeNode *n : {a1, a2, a3}) {
    n->t_nlevel = 1;
    n->t_pat[0] = static_cast<int16_t>(base + 2);
    args->t_args.push_back(n);
  }
  a1->t_flag |= 0x1000;
  a1->t_value.add(4);
  a2->t_flag |= 0x1000;
  a2->t_value.add(5);
  emit_tree(cg, args);
  EXPECT_EQ(output(), "\tchain2\t_p\n\tpush 4\n\tchain2\t_q\n\tpush 5\n\tchain2\t_r\n\tpop 5\n\tpop 4\n");

  // Both arms of a conditional that deliver into a whole-type temporary
  // take the same temporary.
  TreeNode *colon = new_node(cg, OP_COLON);
  TreeNode *l = id("_l"), *r = id("_r");
  for (TreeNode *n : {l, r}) {
    n->t_nlevel = 1;
    n->t_xreg[0] = 100;
  }
  colon->t_left = l;
  colon->t_right = r;
  colon->t_xreg[0] = 100;
  emit_tree(cg, colon);
  EXPECT_EQ(l->t_xreg[0], r->t_xreg[0]);
  EXPECT_EQ(cg.sel.tempMax, 2u);
  colon->t_xreg[0] = 0;
  l->t_xreg[0] = r->t_xreg[0] = 100;
  emit_tree(cg, colon);
  EXPECT_NE(l->t_xreg[0], r->t_xreg[0]);
  EXPECT_EQ(cg.sel.tempMax, 4u);
  output();
}

// A call through a pointer that never receives a target is reported once
// when it is written, not while it is measured.
TEST_F(Emit, CallThroughAPointerWithoutTargets) {
  Fixture f = lineFixture();
  const int16_t call = f.add(OP_CALL, 0, 0, "fcall indirect");
  f.build({});
  cg.patterns = &f.table;
  SymbolRecord *fp = symLookup(cg, "_fp");
  fp->s_type = typeDerive(cg, typeDerive(cg, cg.tyVoid, T_FTN), T_PTR);
  symPoint(cg, fp);
  TreeNode *id = new_node(cg, OP_ID);
  id->t_sym = fp;
  id->t_type = fp->s_type;
  TreeNode *star = new_node(cg, OP_STAR);
  star->t_left = id;
  TreeNode *n = new_node(cg, OP_CALL);
  n->t_left = star;
  n->t_right = new_node(cg, OP_EMPTY);
  n->t_nlevel = 1;
  n->t_pat[0] = call;
  uint32_t line = 40;
  msg_setPosition("p.c", &line, nullptr, nullptr);
  cg.suppressOutput = true;
  emit_tree(cg, n);
  EXPECT_EQ(testmsg::out.find("(1088)"), std::string::npos);
  cg.suppressOutput = false;
  emit_tree(cg, n);
  EXPECT_NE(testmsg::out.find("(1088) function pointer \"fp\" is never assigned a valid pointer"), std::string::npos)
      << testmsg::out;
  EXPECT_EQ(output(), "\tfcall\tindirect\n");
}

TEST_F(Emit, ErrorTemplateIsFatal) {
  Fixture f = lineFixture();
  const int16_t p = f.add(OP_ID, 0, 0, "#error no such access");
  f.build({});
  cg.patterns = &f.table;
  TreeNode *n = new_node(cg, OP_ID);
  n->t_sym = symLookup(cg, "_a");
  n->t_nlevel = 1;
  n->t_pat[0] = p;
  cg.suppressOutput = true;
  emit_tree(cg, n);  // measured only: not reported
  cg.suppressOutput = false;
  EXPECT_NE(testmsg::fatalOf([&] { emit_tree(cg, n); }).find("(1137) match() error: #error no such access"),
            std::string::npos);
}

// Blocks: a label after a label leaves an empty block whose label is
// forwarded; a branch to the following block leaves only its condition's
// effects; a block nothing reaches goes at level 1.
TEST_F(Emit, BlocksLinksAndForwarding) {
  read("[v _g `uc ~T0 @X0 1 e ]\n"
       "[v _main `(v ~T0 @X0 1 ef ]\n"
       "[e :U _main ]\n"
       "[f ]\n"
       "{\n"
       "\"2\n"
       "[e $ != _g 0 1 ]\n"
       "\"3\n"
       "[e :U 1 ]\n"
       "[e :U 2 ]\n"
       "[e = _g 5 ]\n"
       "[e $U 3 ]\n"
       "\"4\n"
       "[e = _g 6 ]\n"
       "\"5\n"
       "[e :U 3 ]\n"
       "[e $U 1 ]\n"
       "\"6\n"
       "[e :UE 4 ]\n"
       "}\n");
  cg.opt.optLevel = 1;
  SymbolRecord *m = prepare("_main");
  // Read by nothing but main, the store in the endless loop would be dead:
  // as if volatile, it stays.
  symFind(cg, "_g")->s_track |= TR_VOLATILE;
  func_generate(cg, m);
  FuncBlocks &fb = func_blocks(cg, m->s_func);
  // The branch went to label 1, which leads straight to label 2: its
  // condition had no effect, so its block is empty and runs into label 2's
  // block.  The jump to label 3 leads on to label 1 and so to label 2: the
  // block loops on itself.  Labels 1 and 3, the store of 6 and the end
  // label are never reached.
  ASSERT_EQ(fb.f_blocks.size(), 2u);
  BasicBlock *b0 = fb.f_blocks[0], *b2 = fb.f_blocks[1];
  EXPECT_TRUE(b0->b_trees.empty());
  EXPECT_EQ(b0->b_next, b2);
  EXPECT_EQ(b2->b_trees.size(), 1u);
  EXPECT_EQ(b2->b_next, b2);
  EXPECT_EQ(b2->b_succ, std::vector<BasicBlock *>{b2});
  EXPECT_EQ(b2->b_pred, (std::vector<BasicBlock *>{b0, b2}));
  write_functions(cg);
  const std::string l2 = "l" + std::to_string(b2->b_label);
  const std::string out = output();
  EXPECT_EQ(out.find("movlw\t6"), std::string::npos) << out;
  EXPECT_NE(out.find(l2 + ":\n\tmovlw\t5\n\tmovwf\t_g\n\tgoto\t" + l2 + "\n\tline\t6\nGLOBAL"), std::string::npos) << out;
}

TEST_F(Emit, ReferenceRecords) {
  read("[v _main `(v ~T0 @X0 1 ef ]\n"
       "[e :U _main ]\n"
       "[f ]\n"
       "{\n"
       "[v _a `uc ~T0 @X0 1 a ]\n"
       "[v _b `uc ~T0 @X0 1 a ]\n"
       "\"2\n"
       "[e = _a 5 ]\n"
       "[e =+ _b 5 ]\n"
       "[e = _b _a ]\n"
       "[e :UE 1 ]\n"
       "}\n");
  SymbolRecord *m = prepare("_main");
  func_generate(cg, m);
  FuncBlocks &fb = func_blocks(cg, m->s_func);
  ASSERT_FALSE(fb.f_blocks.empty());
  BasicBlock *b = fb.f_blocks[0];
  ASSERT_EQ(b->b_refs.size(), 2u);
  const VarRef *a = b->b_refs[0], *bb = b->b_refs[1];
  EXPECT_STREQ(a->v_sym->s_basename, "main@a");
  EXPECT_EQ(a->v_refflags, VR_KILL | VR_SET | VR_READ);
  EXPECT_EQ(a->v_exitflags, VR_OUTCONST);
  EXPECT_EQ(a->v_outconst, 5);
  EXPECT_EQ(a->v_count, 2u);
  EXPECT_EQ(a->v_first, 0);
  EXPECT_EQ(a->v_last, 2);
  EXPECT_EQ(bb->v_refflags, VR_SET | VR_READ);
  EXPECT_EQ(bb->v_exitflags, 0u);  // the last set is not a constant
  EXPECT_EQ(bb->v_firstset, 1);
  EXPECT_EQ(bb->v_lastset, 2);
}

// A block's table of records by variable, filled one by one from empty
// and after a reservation, past several resizes: every variable finds its
// own record, a second insertion keeps the first record, and variables
// never inserted (neighbours in memory among them) find none.
TEST(VarRefTableTest, FindsEachRecordThroughResizes) {
  std::vector<SymbolRecord> syms(600);
  std::vector<VarRef> refs(syms.size());
  for (const size_t reserved : {size_t{0}, size_t{300}}) {
    VarRefTable tab;
    tab.reserve(reserved);
    EXPECT_EQ(tab.find(&syms[0]), nullptr);
    // Every other variable: the ones between stay absent.
    for (size_t i = 0; i < syms.size(); i += 2) {
      const auto [held, fresh] = tab.try_emplace(&syms[i], &refs[i]);
      EXPECT_TRUE(fresh);
      EXPECT_EQ(held, &refs[i]);
    }
    EXPECT_EQ(tab.size(), syms.size() / 2);
    for (size_t i = 0; i < syms.size(); ++i)
      EXPECT_EQ(tab.find(&syms[i]), i % 2 ? nullptr : &refs[i]) << i;
    const auto [held, fresh] = tab.try_emplace(&syms[4], &refs[5]);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(held, &refs[4]);
    EXPECT_EQ(tab.size(), syms.size() / 2);
  }
}

// The function information file holds the header blocks and nothing else;
// the tracked-objects labels come without their values.
TEST_F(Emit, FunctionInformationFile) {
  const std::string dir = testmsg::makeTempDir("funcdat");
  cg.opt.funcdat = dir + "/f.dat";
  funcinfo_open(cg);
  read(kTwoBlocks);
  SymbolRecord *m = prepare("_main");
  func_generate(cg, m);
  write_functions(cg);
  funcinfo_close(cg);
  const std::string asmText = output();
  const std::string file = testmsg::slurp(cg.opt.funcdat);
  // The assembly has the global declaration of the function first.
  EXPECT_EQ(asmText.compare(0, 200, "\tglobal\t_main\n" + file.substr(0, 200 - 14)), 0);
  EXPECT_NE(file.find(";; Tracked objects:\n;;\t\tOn entry : \n;;\t\tOn exit  : \n;;\t\tUnchanged: \n"),
            std::string::npos);
  EXPECT_EQ(file.find("psect"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 47), ";; This function uses a non-reentrant model\n;;\n");
  testmsg::removeTree(dir);
}

}  // namespace

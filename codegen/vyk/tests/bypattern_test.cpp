// Rewrite by pattern with the 12/14-bit pattern tables: products and
// quotients become calls of the runtime's arithmetic helpers, right
// subtrees first, the rewrite texts' macros expanded for the node, and a
// rewrite that never settles ends the run.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "codegen/target.h"
#include "codegen/tests/support/exprtree.h"
#include "codegen/tests/support/patterntexts.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

struct ByPattern : ::testing::Test {
  std::unique_ptr<CodeGen> cg = std::make_unique<CodeGen>();
  void SetUp() override {
    testmsg::captureMessages();
    try {
      start();
    } catch (const testmsg::Exited &) {
      FAIL() << testmsg::out;
    }
  }
  void start() {
    cg->chip = chipinfo_load(iniPath("VYK16A87").c_str(), "VYK16A87");
    cg->opt.stackModel = STACK_COMPILED;
    target_chip_setup(*cg);
    parse_memory_space("1:data:0@COMMON=070h-07Fh", &cg->memorySpaces);
    parse_memory_space("1:data:0@BANK0=020h-06Fh", &cg->memorySpaces);
    symInitSpaces(*cg);
    IcodeStream st;
    icode_openText(st, "t",
                   "Version 3.2 x\n[v _a `uc ~T0 @X0 1 e ]\n[v _b `uc ~T0 @X0 1 e ]\n[v _i `ui ~T0 @X0 1 e ]\n"
                   "[v _j `ui ~T0 @X0 1 e ]\n[v _k `i ~T0 @X0 1 e ]\n[v _main `(i ~T0 @X0 1 ef ]\n",
                   true);
    blockEnter(*cg);
    parseIcode(*cg, st);
    cg->rw.func = symFind(*cg, "_main");
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  TreeNode *parse(const std::string &expr) {
    TreeNode *t = expr_fromText(*cg, expr);
    EXPECT_NE(t, nullptr) << expr;
    return t;
  }
};

TEST_F(ByPattern, ProductsBecomeHelperCalls) {
  const std::string once = rw_text(rewrite_until_stable(*cg, parse("= _i * _i _j")));
  EXPECT_EQ(once, "= _i ( ___wmul CALLARGS [ Push _i | Push _j ] ..");
  // Two products: both rewritten (the right one in the first round).
  const std::string twice = rw_text(rewrite_until_stable(*cg, parse("= _i + * _i _j * _j _j")));
  size_t calls = 0;
  for (size_t at = 0; (at = twice.find("( ___", at)) != std::string::npos; ++at) ++calls;
  EXPECT_EQ(calls, 2u) << twice;
}

TEST_F(ByPattern, MacrosOfRewriteTexts) {
  TreeNode *n = parse("* _k _j");
  EXPECT_EQ(expand_rewrite(*cg, n, "( ___ANON (2 , R L ]"), "( ___amul (2 , R L ]");
  EXPECT_EQ(expand_rewrite(*cg, n, "-> -u L `*uc ,, O9N ZN ZL"), "-> -U L `*uc ; * 2 2");
  EXPECT_EQ(expand_rewrite(*cg, n, "`W9N `W9R"), "`i `ui");
}

// The driver as it was before it learnt to tell a settled statement: the
// optimiser always runs once more after a round the patterns left alone.
TreeNode *settleByRunningAgain(CodeGen &cg, TreeNode *t) {
  cg.rw.inRewrite = cg.sel.inRewrite = true;
  for (int round = 0; round < 30; ++round) {
    t = optimise_tree(cg, t);
    if (TreeNode *r = rewrite_by_pattern(cg, t)) {
      t = r;
      continue;
    }
    t = optimise_tree(cg, t);
    break;
  }
  cg.rw.inRewrite = cg.sel.inRewrite = false;
  return t;
}

TEST_F(ByPattern, ASettledStatementEndsAsWhenTheOptimiserRanAgain) {
  // Statements the optimiser leaves alone, ones it changes once, ones it
  // changes again in its second run (a narrowed shift loses its operand's
  // conversion, a read at offset 0 becomes the object), and ones the
  // patterns rewrite, and one of more nodes than the driver keeps words
  // of: the same trees, labels, temporaries and position.
  const char *const cases[] = {"= _a _b", "= _i _j", "= _a + _b 1", "= _i + _j 0", "= _a & _b 255",
                               "= _k - _k _k", "= _a -> << -> _a `i -> 1 `i `uc", "= _a *U + &U _b 0",
                               "= _i * _i _j", "= _i / _j _i", "=+ _a _b",
                               "= _i + _i + _j + _i + _j + _i + _j + _i + _j + _i _j"};
  for (const char *text : cases) {
    struct End {
      std::string tree;
      uint64_t labels;
      size_t temps;
      const char *file;
      uint32_t line;
    };
    auto run = [&](TreeNode *(*settle)(CodeGen &, TreeNode *)) {
      TreeNode *t = parse(text);
      t->t_file = "f.c";
      t->t_line = 7;
      const uint64_t labels = cg->tmpl.labelCounter;
      const size_t temps = cg->rw.tempNext;
      const std::string tree = rw_text(settle(*cg, t));
      return End{tree, cg->tmpl.labelCounter - labels, cg->rw.tempNext - temps, cg->rd.srcFile, cg->rd.srcLine};
    };
    const End fast = run(rewrite_until_stable), slow = run(settleByRunningAgain);
    EXPECT_EQ(fast.tree, slow.tree) << text;
    EXPECT_EQ(fast.labels, slow.labels) << text;
    EXPECT_EQ(fast.temps, slow.temps) << text;
    EXPECT_EQ(fast.file, slow.file) << text;
    EXPECT_EQ(fast.line, slow.line) << text;
  }
}

TEST_F(ByPattern, ARewriteThatNeverSettlesIsFatal) {
  // A patched table whose product rewrite writes another product.
  const PatternTable &real = pattern_table();
  std::vector<PatternRecord> recs(real.records, real.records + real.recordCount);
  PatternTexts texts = PatternTexts::of(real);
  static const char *const again[] = {"* R L"};
  bool found = false;
  for (uint32_t k = 1; k < real.recordCount; ++k)
    if (std::string(real.patternName(k)) == "rw_mul") {
      texts.setOperands(recs[k], 1, again);
      found = true;
    }
  ASSERT_TRUE(found);
  PatternTable patched = real;
  patched.records = recs.data();
  texts.attach(patched);
  cg->patterns = &patched;
  const std::string fatal = testmsg::fatalOf([&] { rewrite_until_stable(*cg, parse("= _i * _i _j")); });
  EXPECT_NE(fatal.find("(1059)"), std::string::npos) << fatal;
  cg->patterns = &real;
}


}  // namespace

// The command line as the classic driver writes it and as people type it,
// the output names, and the node pool and pending comments.
#include <gtest/gtest.h>

#include "asm/driver.h"
#include "asm/nodes.h"
#include "asm/symtab.h"
#include "asm/tests/support/asmtest.h"

namespace {

TEST(Options, TheDriversPairsAndTheLetters) {
  AsmContext ctx;
  asm_parseOptions(ctx, {"-v", "-a", "-o", "--opt=", "-C", "dev.ini", "-Afoo.s", "-auto_inline", "-no_splitting",
                         "-nothing", "-NO_MERGE", "-Bkeep_me", "-l/x/base.lst", "-R2000", "-Q_f:_g", "-N_f:2:3",
                         "-o", "out.obj", "first.as", "second.as"});
  const AsmOptions &o = ctx.opt;
  EXPECT_TRUE(o.asmPositions);
  EXPECT_TRUE(o.asmOutput);
  EXPECT_TRUE(o.optimise);
  EXPECT_EQ(o.chipInfoFile, "dev.ini");
  EXPECT_TRUE(o.autoInline);
  EXPECT_TRUE(o.noSplit);
  EXPECT_FALSE(o.noTrans);
  EXPECT_TRUE(o.noMerge);
  EXPECT_EQ(o.keepInline, std::vector<std::string>{"keep_me"});
  EXPECT_TRUE(o.listing);
  EXPECT_EQ(o.listName, "/x/base.lst");
  EXPECT_EQ(o.minRom, 0x2000u);
  EXPECT_FALSE(o.ignorePositions);  // "-Q" with text is the driver's call-graph hint
  EXPECT_EQ(o.outName, "out.obj");
  EXPECT_EQ(o.sources, (std::vector<std::string>{"first.as", "second.as"}));

  // "-C" and "-o" alone: cross-reference and optimisation; the first
  // source names the outputs.
  AsmContext hand;
  asm_parseOptions(hand, {"-o", "-I", "-Iinc", "-C", "a.as", "b.as"});
  EXPECT_TRUE(hand.opt.crossRef);
  EXPECT_TRUE(hand.opt.chipInfoFile.empty());
  EXPECT_TRUE(hand.opt.optimise);
  EXPECT_TRUE(hand.opt.listAll);
  EXPECT_EQ(hand.includeDirs, std::vector<std::string>{"inc"});
  EXPECT_EQ(hand.opt.sources, (std::vector<std::string>{"a.as", "b.as"}));
  asm_outputNames(hand);
  EXPECT_EQ(hand.outName, "a.obj");
  EXPECT_EQ(hand.listName, "a.lst");
  EXPECT_EQ(hand.rlfName, "a.rlf");
}

TEST(Nodes, FreeingTwiceAndPendingComments) {
  AsmOptions o;
  o.listing = true;
  asmtest::Result r = asmtest::assemble("; first\n; second\n psect p\n fnop\n fnop\n", ARCH_VYK14, {}, o);
  Symbol *p = sym_findIn(*r.ctx, "p", NS_PSECT);
  ASSERT_TRUE(p);
  OpNode *first = p->s_psect->p_node.head->next;
  ASSERT_TRUE(node_has_comments(first));
  std::string text;
  for (const char *c : *first->op_comment) text += c;
  EXPECT_EQ(text, "\n; first\n; second\n");
  EXPECT_FALSE(node_has_comments(first->next));

  OpNode *second = first->next;
  EXPECT_EQ(node_free(*r.ctx, first), 1);
  EXPECT_EQ(node_free(*r.ctx, first), 0);
  // The comments of a freed node go on to the next one.
  EXPECT_TRUE(node_has_comments(second));
  EXPECT_EQ(p->s_psect->p_node.head->next, second);
}

}  // namespace

namespace {

// A jump's target: the label node of the symbol its operand names.
OpNode *targetOf(AsmContext &, const OpNode *n) {
  if (n->form != FORM_TARGET || n->op1.kind != EK_SYMREF || !n->op1.symbol) return nullptr;
  return n->op1.symbol->labelNode;
}

TEST(Nodes, UnreferencedLabelsAreDeleted) {
  asmtest::Result r = asmtest::assemble(
      " psect p\n"
      "used: fnop\n"
      "unused: fnop\n"
      "__end_of_f: fnop\n"
      " global pub\n"
      "pub: fnop\n"
      " fjump used\n");
  AsmContext &ctx = *r.ctx;
  Symbol *p = sym_findIn(ctx, "p", NS_PSECT);
  psect_collect_refs(ctx, p, targetOf);
  EXPECT_TRUE(sym_find(ctx, "pub")->flags & SF_REFERENCED);
  ASSERT_TRUE(sym_find(ctx, "used")->labelNode->refs);
  EXPECT_EQ(psect_del_unused_labels(ctx, p), 2u);  // "unused", and "__end_of_f" counted but kept
  EXPECT_EQ(asmtest::dump(ctx, "p"), "used:\nfnop\nfnop\n__end_of_f:\nfnop\npub:\nfnop\nfjump used\n");
  EXPECT_TRUE(sym_find(ctx, "unused")->flags & SF_UNDEF);
  EXPECT_EQ(ctx.deletedLabels, 2u);
  psect_clear_refs(ctx, p);
  EXPECT_FALSE(sym_find(ctx, "used")->labelNode->refs);
}

}  // namespace

// The graph: arc identity, ordering (topological, reversed, by kind, with
// cycles), reachability, cycle search and cache invalidation.
#include "common/dag.h"

#include <gtest/gtest.h>

#include <string>

#include "common/vector.h"

namespace {

// Joins the node names in vector order and destroys the vector. Pass it only results the caller
// owns, as from dag_reachable or dag_successors, not the universe's own list from dag_nodes.
std::string names(Vector *v) {
  std::string s;
  for (uint32_t i = 0; i < vec_size(v); i++)
    s += static_cast<const char *>(static_cast<DagNode *>(vec_elementAt(v, i))->data);
  vec_destroy(v);
  return s;
}

struct Graph : ::testing::Test {
  Dag *u = dag_newUniverse(nullptr);
  DagNode *node(const char *name) { return dag_newNode(u, const_cast<char *>(name)); }
  void TearDown() override {
    // dag_nodes gives the live list, which shrinks with each destroyed node; that is what ends the
    // loop. The nodes go before their universe.
    Vector *nodes = dag_nodes(u);
    while (vec_size(nodes)) dag_destroyNode(static_cast<DagNode *>(vec_top(nodes)));
    dag_destroyUniverse(u);
  }
};

TEST_F(Graph, SameArcTwiceKeepsOneWithFlagsOred) {
  DagNode *a = node("A"), *b = node("B");
  EXPECT_EQ(dag_addArc(a, b, 0, 1, 0x1), 1);
  // Source, target, label and kind all match, so no arc is added and the call returns 0. The flags
  // merge to 0x1 | 0x4 = 0x5.
  EXPECT_EQ(dag_addArc(a, b, 0, 1, 0x4), 0);
  EXPECT_EQ(b->inArcs, 1u);
  ASSERT_EQ(vec_size(a->arcs), 1u);
  EXPECT_EQ(static_cast<DagArc *>(vec_elementAt(a->arcs, 0))->flags, 0x5u);
  EXPECT_EQ(dag_addArc(a, b, 1, 1, 0), 1);  // another label is another arc
  EXPECT_EQ(dag_removeArc(a, b, 1, 1), 1);
  EXPECT_EQ(dag_removeArc(a, b, 1, 1), 0);
  EXPECT_EQ(b->inArcs, 1u);
}

TEST_F(Graph, ReachableInOrderByDirectionAndKind) {
  DagNode *a = node("A"), *b = node("B"), *c = node("C");
  // The direct arc to C is added first, yet C must come after B because it waits for all its
  // incoming arcs.
  dag_addArc(a, c, 0, 1, 0);
  dag_addArc(a, b, 0, 1, 0);
  dag_addArc(b, c, 0, 1, 0);
  EXPECT_EQ(names(dag_reachable(a, 1, 1)), "ABC");
  EXPECT_EQ(names(dag_reachable(a, 0, 1)), "CBA");
  EXPECT_EQ(names(dag_reachable(a, 1, 2)), "A");
  // The path A, B, C gives level 3, where the direct arc alone would give 2.
  EXPECT_EQ(c->level, 3u);  // longest path
  EXPECT_EQ(dag_reaches(a, c, 1), 1);
  EXPECT_EQ(dag_reaches(c, a, 1), 0);
  // A node reaches itself even without an arc.
  EXPECT_EQ(dag_reaches(c, c, 1), 1);
  // The kind mask must be contained in the arc's kind.
  DagNode *d = node("D");
  // Kind 3 contains mask 2, so D is found from C. The arcs leaving A have kind 1, which lacks that
  // bit, so the walk from A stops at once.
  dag_addArc(c, d, 0, 3, 0);
  EXPECT_EQ(names(dag_reachable(a, 1, 2)), "A");
  EXPECT_EQ(names(dag_reachable(c, 1, 2)), "CD");
}

TEST_F(Graph, NodesReleasedTogetherTakeTheLastArcFirst) {
  DagNode *s = node("S"), *x = node("X"), *y = node("Y");
  dag_addArc(s, x, 0, 1, 0);
  dag_addArc(s, y, 0, 1, 0);
  EXPECT_EQ(names(dag_reachable(s, 1, 1)), "SYX");
}

// Once B is placed, its arcs release both A and C. The last arc goes first, which puts C ahead of
// A.
TEST_F(Graph, CycleStillYieldsEveryNodeOnce) {
  DagNode *s = node("S"), *a = node("A"), *b = node("B"), *c = node("C");
  dag_addArc(s, a, 0, 1, 0);
  dag_addArc(a, b, 0, 1, 0);
  dag_addArc(b, a, 0, 1, 0);
  dag_addArc(b, c, 0, 1, 0);
  // A waits for B and B for A: the fallback places the remaining node of
  // the lowest level (B, never reached by a released arc), oldest first.
  EXPECT_EQ(names(dag_reachable(s, 1, 1)), "SBCA");
  EXPECT_EQ(dag_reaches(s, c, 1), 1);
}

TEST_F(Graph, FindCycleListsTheArcsInPathOrder) {
  DagNode *a = node("A"), *b = node("B");
  dag_addArc(a, b, 0, 1, 0);
  dag_addArc(b, a, 0, 1, 0);
  Vector *arcs = vec_new();
  // The caller supplies the vector and still owns it afterwards. The search leaves its mark on the
  // start node only, and null is accepted when the arcs are not wanted.
  EXPECT_EQ(dag_findCycle(a, 1, arcs), 1);
  ASSERT_EQ(vec_size(arcs), 2u);
  EXPECT_EQ(static_cast<DagArc *>(vec_elementAt(arcs, 0))->source, a);
  EXPECT_EQ(static_cast<DagArc *>(vec_elementAt(arcs, 1))->source, b);
  EXPECT_TRUE(a->marks & DAG_CYCLE_MARK);
  EXPECT_FALSE(b->marks & DAG_CYCLE_MARK);
  EXPECT_EQ(dag_findCycle(a, 2, nullptr), 0);
  vec_destroy(arcs);
}

TEST_F(Graph, CachedOrderIsRecomputedAfterAChange) {
  DagNode *a = node("A"), *b = node("B"), *c = node("C");
  dag_addArc(a, b, 0, 1, 0);
  // This call fills the cache. Adding or removing an arc afterwards must drop it, or the later
  // calls would still return "AB".
  EXPECT_EQ(names(dag_reachable(a, 1, 1)), "AB");
  dag_addArc(b, c, 0, 1, 0);
  EXPECT_EQ(names(dag_reachable(a, 1, 1)), "ABC");
  dag_removeArc(a, b, 0, 1);
  EXPECT_EQ(names(dag_reachable(a, 1, 1)), "A");
  EXPECT_EQ(names(dag_successors(b, 1)), "C");
}

TEST_F(Graph, ArcOrderFunctionDecidesFirst) {
  // The negated comparison sorts names in descending order, so the successors are Y, X. The
  // ordering takes the last arc first and therefore yields X before Y.
  Dag *v = dag_newUniverse([](const DagNode *l, const DagNode *r) {
    return -std::string(static_cast<const char *>(l->data)).compare(static_cast<const char *>(r->data));
  });
  // The node helper is tied to u, so nodes of v are made directly and also destroyed here, since
  // TearDown only handles u.
  DagNode *s = dag_newNode(v, const_cast<char *>("S"));
  DagNode *x = dag_newNode(v, const_cast<char *>("X"));
  DagNode *y = dag_newNode(v, const_cast<char *>("Y"));
  dag_addArc(s, x, 0, 1, 0);
  dag_addArc(s, y, 0, 1, 0);
  EXPECT_EQ(names(dag_successors(s, 1)), "YX");
  EXPECT_EQ(names(dag_reachable(s, 1, 1)), "SXY");
  dag_destroyNode(y);
  dag_destroyNode(x);
  dag_destroyNode(s);
  dag_destroyUniverse(v);
}

// A walk that recursed once per arc would go 20000 calls deep on this chain.
TEST_F(Graph, LongChainOrders) {
  DagNode *first = node("n"), *prev = first;
  for (int i = 0; i < 20000; i++) {
    DagNode *n = node("n");
    dag_addArc(prev, n, 0, 1, 0);
    prev = n;
  }
  Vector *order = dag_reachable(first, 1, 1);
  EXPECT_EQ(vec_size(order), 20001u);
  EXPECT_EQ(vec_top(order), prev);
  vec_destroy(order);
}

}  // namespace

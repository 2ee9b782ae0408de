// The call-graph walk's order (callers before callees, so that frames
// placed in the reverse order sit above everything they call), on graphs
// with recursion: a part of functions that call each other is taken whole
// before anything it calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/core.h"
#include "codegen/target.h"

namespace {

SymbolRecord *func(CodeGen &cg, const char *name) {
  SymbolRecord *s = symNew(cg, name);
  s->s_basename = s->s_callname = s->s_lexname;
  s->s_type = typeDerive(cg, cg.tyInt, T_FTN);
  new_callrec(cg, s);
  return s;
}

std::vector<std::string> walk(CodeGen &cg, SymbolRecord *root) {
  std::vector<std::string> order;
  callgraph_walk(
      cg, root,
      [](CodeGen &, SymbolRecord *s, uint32_t, void *ctx) {
        static_cast<std::vector<std::string> *>(ctx)->push_back(s->s_basename);
      },
      &order);
  return order;
}

size_t at(const std::vector<std::string> &v, const char *name) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == name) return i;
  return v.size();
}

TEST(CallOrder, RecursivePartComesBeforeWhatItCalls) {
  CodeGen cg;
  symInitSpaces(cg);
  // main -> x; x -> h, y; y -> x, y (itself), h.  h is found before y.
  SymbolRecord *m = func(cg, "_main"), *x = func(cg, "_x"), *y = func(cg, "_y"), *h = func(cg, "_h");
  call_addArc(cg, m, x, false);
  call_addArc(cg, x, h, false);
  call_addArc(cg, x, y, false);
  call_addArc(cg, y, x, false);
  call_addArc(cg, y, y, false);
  call_addArc(cg, y, h, false);
  const std::vector<std::string> order = walk(cg, m);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order.front(), "_main");
  EXPECT_LT(at(order, "_x"), at(order, "_h"));
  EXPECT_LT(at(order, "_y"), at(order, "_h"));
  EXPECT_EQ(order.back(), "_h");
}

TEST(CallOrder, AcyclicGraphKeepsCallersFirst) {
  CodeGen cg;
  symInitSpaces(cg);
  // A diamond: main -> a, b; a -> c; b -> c.
  SymbolRecord *m = func(cg, "_main"), *a = func(cg, "_a"), *b = func(cg, "_b"), *c = func(cg, "_c");
  call_addArc(cg, m, a, false);
  call_addArc(cg, m, b, false);
  call_addArc(cg, a, c, false);
  call_addArc(cg, b, c, false);
  EXPECT_EQ(walk(cg, m), (std::vector<std::string>{"_main", "_a", "_b", "_c"}));
}

}  // namespace

// The -P parser: how the text splits into entries, joins, link and load
// parts, and where it stops at a syntax error (kept for placement to report).
#include "binder/placement.h"

#include <gtest/gtest.h>

namespace {

using binder::PlaceFrom;
using binder::PlacementEntry;
using binder::PlacementOption;
using binder::placement_parse;

TEST(PlacementParse, EntriesAndParts) {
  PlacementOption o = placement_parse("text+init=-100h+20%8/200h+40h,data=RAM,bss/.,far=text/%4,x=.");
  ASSERT_FALSE(o.trailingComma);
  ASSERT_EQ(o.entries.size(), 5u);

  const PlacementEntry &t = o.entries[0];
  EXPECT_EQ(t.name, "text");
  EXPECT_EQ(t.joined, std::vector<std::string>{"init"});
  EXPECT_EQ(t.link, PlaceFrom::Word);
  EXPECT_TRUE(t.downward);
  EXPECT_EQ(t.linkWord, "100h");
  EXPECT_EQ(t.linkWordAt, 11u);
  EXPECT_TRUE(t.hasMin);
  EXPECT_EQ(t.min, 20u);
  EXPECT_TRUE(t.hasAlign);
  EXPECT_EQ(t.align, 8u);
  EXPECT_TRUE(t.hasLoad);
  EXPECT_TRUE(t.slash);
  EXPECT_EQ(t.load, PlaceFrom::Word);
  EXPECT_EQ(t.loadWord, "200h");
  EXPECT_TRUE(t.hasLoadMin);
  EXPECT_EQ(t.loadMin, 0x40u);
  EXPECT_EQ(t.error, 0u);

  const PlacementEntry &d = o.entries[1];
  EXPECT_EQ(d.at, 30u);
  EXPECT_EQ(d.name, "data");
  EXPECT_EQ(d.linkWord, "RAM");
  EXPECT_FALSE(d.hasLoad);
  EXPECT_FALSE(d.slash);

  EXPECT_EQ(o.entries[2].link, PlaceFrom::None);
  EXPECT_EQ(o.entries[2].load, PlaceFrom::Dot);
  EXPECT_EQ(o.entries[3].load, PlaceFrom::Align);
  EXPECT_EQ(o.entries[3].loadAlign, 4u);
  EXPECT_EQ(o.entries[4].link, PlaceFrom::Dot);
}

TEST(PlacementParse, SyntaxErrorsStopWhereTheyAre) {
  struct Case {
    const char *text;
    size_t entries;  // entries parsed, the last one holding the error
    uint32_t error;
    size_t errorAt;
  } cases[] = {
      {"text=0,data=1x2", 2, 0, 0},  // "1x2" is one word: placement decides what it is
      {"text=0+text", 1, 452, 7},
      {"text=0%", 1, 453, 7},
      {"text=0/%z", 1, 453, 8},
      {"text/0+q", 1, 452, 7},
      {"text=0+4%2+1", 1, 494, 10},  // parts come in a fixed order
      {"text=.x", 1, 494, 6},
      {"a,b,c", 3, 0, 0},
  };
  for (const Case &c : cases) {
    PlacementOption o = placement_parse(c.text);
    ASSERT_EQ(o.entries.size(), c.entries) << c.text;
    EXPECT_EQ(o.entries.back().error, c.error) << c.text;
    if (c.error) {
      EXPECT_EQ(o.entries.back().errorAt, c.errorAt) << c.text;
    }
  }
  EXPECT_TRUE(placement_parse("").trailingComma);
  EXPECT_TRUE(placement_parse("text=0,").trailingComma);
  // A "+" and a letter right after the name joins; after an address it is a minimum.
  PlacementOption o = placement_parse("a+b+c=0+1");
  EXPECT_EQ(o.entries[0].joined, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(o.entries[0].min, 1u);
  // A "/" anywhere in the rest of the entry keeps the link address from the load address.
  EXPECT_TRUE(placement_parse("a=0+q/1").entries[0].slash);
}

}  // namespace

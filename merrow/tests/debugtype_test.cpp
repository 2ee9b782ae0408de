// Structural equality and hashing of debug types, and the TypeMap built on
// them; the types come from SDB type strings as the reader builds them.
#include "merrow/debugtype.h"

#include <gtest/gtest.h>

#include "common/alert.h"
#include "common/stringcache.h"
#include "common/tests/support/testmsg.h"
#include "merrow/merrow.h"

namespace {

// Tests when two debug types count as the same. The fixture captures messages and selects a device
// before each test; t() parses a type string, and record() makes a structure symbol with a fixed
// tag and size, so two records differ in name and members alone. The tests set type_equal against
// type_hash, then look types up through TypeMap, where equal types share one entry.
struct Types : ::testing::Test {
  MerrowContext cx;
  void SetUp() override {
    msg_setOutputHook(testmsg::capture);
    testmsg::out.clear();
    cx.opt.opt_processor = "VYK16A87";
    ASSERT_TRUE(machine_select(cx, {}));
  }
  DebugType t(const char *s) { return parse_type_string(cx, s); }
  SdbSymbol *record(const char *name, std::vector<SdbMember> members) {
    SdbSymbol *s = sdb_new(cx, sc_struct, name);
    s->st_tag = "point";
    s->st_size = 4;
    s->st_members = std::move(members);
    return s;
  }
};

TEST_F(Types, QualifiersAndDimensionsTellTypesApart) {
  EXPECT_FALSE(type_equal(t("i"), t("Ci")));
  EXPECT_NE(type_hash(t("i")), type_hash(t("Ci")));
  EXPECT_TRUE(type_equal(t("*.2i"), t("*i")));  // pointer classes do not count
  // These two collide, and type_equal has to tell them apart. That is allowed: equal types must
  // hash alike, but not the reverse.
  EXPECT_EQ(type_hash(t("[3]i")), type_hash(t("[4]i")));
  EXPECT_FALSE(type_equal(t("[3]i"), t("[4]i")));
  EXPECT_TRUE(type_equal(t("[3]i"), t("[3]i")));
  EXPECT_FALSE(type_equal(t("i"), t("ui")));
  EXPECT_TRUE(isfunc(t("C(i")));
  EXPECT_FALSE(isfunc(t("*(i")));
  const DebugType vol = t("Vi");
  EXPECT_TRUE(type_hasQual(&vol, 0x2));
  EXPECT_FALSE(type_hasQual(nullptr, 0x2));
}

TEST_F(Types, BitTypesKeepTheirBitButCompareAlike) {
  DebugType a = t("b"), b = t("Vb");
  ASSERT_TRUE(isBitType(a));
  EXPECT_TRUE(isBitType(b));
  EXPECT_FALSE(isByteBitType(a));
  EXPECT_TRUE(isByteBitType(t("a")));
  a.ty_mods[0].tm_bitpos = 3;
  EXPECT_TRUE(type_equal(a, t("b")));
}

TEST_F(Types, StructuresCompareByContentUnlessTheyReferToThemselves) {
  SdbMember x{cache_string("x"), t("i"), 2, 0, 0, 0}, y{cache_string("y"), t("i"), 2, 2, 0, 0};
  SdbSymbol *s1 = record("S1", {x, y}), *s2 = record("S2", {x, y});
  DebugType a, b;
  TypeMod m;
  m.tm_class = TC_STRUCT;
  m.tm_tag = s1;
  a.ty_mods.push_back(m);
  // From here a and b differ in nothing but the symbol they point to.
  m.tm_tag = s2;
  b.ty_mods.push_back(m);
  EXPECT_TRUE(type_equal(a, b));
  EXPECT_EQ(type_hash(a), type_hash(b));
  // A member pointing back to its own structure: two such copies differ.
  DebugType selfA = a, selfB = b;
  TypeMod ptr;
  ptr.tm_class = TC_PTR;
  // The modifier added last is the outermost, so selfA is a pointer to the structure s1.
  selfA.ty_mods.push_back(ptr);
  selfB.ty_mods.push_back(ptr);
  // a and b reach the structures through tm_tag, so they see the new member without being rebuilt.
  s1->st_members.push_back({cache_string("next"), selfA, 2, 4, 0, 0});
  s2->st_members.push_back({cache_string("next"), selfB, 2, 4, 0, 0});
  EXPECT_FALSE(type_equal(a, b));
  EXPECT_TRUE(type_equal(a, a));
}

TEST_F(Types, TypeMapFindsStructurallyEqualTypes) {
  TypeMap map;
  EXPECT_TRUE(typemap_add(map, t("*Ci"), 7));
  // The type differs from the first in pointer class alone, so it is refused and the stored value
  // stays 7.
  EXPECT_FALSE(typemap_add(map, t("*.3Ci"), 8));
  ASSERT_TRUE(typemap_find(map, t("*.1Ci")).has_value());
  EXPECT_EQ(*typemap_find(map, t("*.1Ci")), 7u);
  EXPECT_FALSE(typemap_find(map, t("*i")).has_value());
  TypeMap copy = map;
  EXPECT_EQ(*typemap_find(copy, t("*Ci")), 7u);
}

TEST_F(Types, BadModifierClassesEndTheProgram) {
  // The hook throws in place of ending the process, which lets the test go on after the fatal
  // message.
  msg_setExitHook(testmsg::throwingExit);
  DebugType bad;
  TypeMod m;
  m.tm_class = 9;
  bad.ty_mods.push_back(m);
  EXPECT_THROW(type_hash(bad), testmsg::Exited);
  EXPECT_NE(testmsg::out.find("(623)"), std::string::npos);
  const DebugType other = bad;
  EXPECT_THROW(type_equal(bad, other), testmsg::Exited);
  EXPECT_NE(testmsg::out.find("(624)"), std::string::npos);
}

}  // namespace

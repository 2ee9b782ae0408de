// The option framework: the three matching steps, the device classifier and
// the help classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv8-cc/gccdrv.h"

namespace {

TEST(OptionLookup, WholeArgumentThenUpToASeparatorThenTwoCharacters) {
  GccDriver d;
  options_initialize(d, OPT_CC, nullptr);
  EXPECT_EQ(d.separators, "=,");
  struct Case {
    const char *arg;
    const char *tag;
    const char *row;  // null: no row
  };
  const Case cases[] = {
      {"-mcpu=16x1", nullptr, "-mcpu"}, {"-Wl,-Map=x", nullptr, "-Wl"}, {"-DNAME", nullptr, "-D"},
      {"-lm", nullptr, "-l"},           {"-xnone", nullptr, "-x"},      {"-O", nullptr, nullptr},
      {"-g", nullptr, nullptr},         {"-V", nullptr, "-v"},          {"-v", nullptr, "-v"},
      {"-Map=x", "LKR", "-Map"},        {"-Map=x", nullptr, "-M"},      {"-a", "ASM", "-a"},
      {"-a", nullptr, nullptr},         {"-misa=x", nullptr, nullptr},  {"-O2", nullptr, "-O2"},
      {"-nostdlib", "LKR", "-nostdlib"}};
  for (const Case &c : cases) {
    const OptionEntry *e = option_lookup(d, c.arg, c.tag);
    if (!c.row) {
      EXPECT_TRUE(!e || !e->handler) << c.arg;
    } else {
      ASSERT_NE(e, nullptr) << c.arg;
      EXPECT_STREQ(e->name, c.row) << c.arg;
    }
  }
}

TEST(OptionLookup, AssemblerMaskIndexesItsOwnRows) {
  GccDriver d;
  options_initialize(d, OPT_AS, nullptr);
  const OptionEntry *isa = option_lookup(d, "-misa=x", nullptr);
  ASSERT_NE(isa, nullptr);
  EXPECT_NE(isa->handler, nullptr);
  const OptionEntry *o2 = option_lookup(d, "-O2", nullptr);
  EXPECT_TRUE(!o2 || !o2->handler);
}

// The index made when the program is compiled must be the one made at start
// from the same rows: same keys, same order, same first row of a key.
TEST(OptionIndex, CompiledIndexMatchesTheOneMadeAtStart) {
  size_t n = 0;
  const OptionEntry *rows = kv8cc_optionRows(&n);
  for (uint32_t mask : {OPT_CC, OPT_AS}) {
    GccDriver compiled, made;
    options_initialize(compiled, mask, nullptr);
    options_initialize(made, mask, nullptr, rows, n);
    ASSERT_FALSE(made.ownKeys.empty());
    EXPECT_TRUE(compiled.ownKeys.empty());  // the compiled index was used
    ASSERT_EQ(compiled.index.count, made.index.count) << mask;
    for (size_t i = 0; i < made.index.count; i++) {
      const OptionKey &a = compiled.index.keys[i], &b = made.index.keys[i];
      EXPECT_EQ(std::string(a.text, a.len), std::string(b.text, b.len)) << i;
      EXPECT_EQ(a.row, b.row) << i;
    }
  }
}

// An override that changes what a row is indexed under is honoured; one that
// only replaces the handler keeps the compiled index.
TEST(OptionIndex, OverridesThatChangeKeys) {
  auto handler = [](GccDriver &, const OptionEntry &, const std::string &, Args &, const Args &, size_t) {
    return 0;
  };
  GccDriver same;
  std::vector<OptionEntry> sameRows{{OPT_COMMON | OPT_AS, "--version", nullptr, "v", handler}};
  options_initialize(same, OPT_AS, &sameRows);
  EXPECT_TRUE(same.ownKeys.empty());
  const OptionEntry *v = option_lookup(same, "--version", nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->handler, +handler);

  GccDriver changed;
  std::vector<OptionEntry> changedRows{{OPT_CC, "-v", nullptr, "v", handler},           // no longer any case
                                       {OPT_AS, "-mcpu", nullptr, "c", handler},        // outside the mask
                                       {OPT_CC | OPT_SUBTOOL, "-o", "LKR", "o", handler}};  // a sub-tool row
  options_initialize(changed, OPT_CC, &changedRows);
  EXPECT_FALSE(changed.ownKeys.empty());
  EXPECT_NE(option_lookup(changed, "-v", nullptr), nullptr);
  EXPECT_EQ(option_lookup(changed, "-V", nullptr), nullptr);
  EXPECT_EQ(option_lookup(changed, "-mcpu=16x1", nullptr), nullptr);
  EXPECT_EQ(option_lookup(changed, "-ofile", nullptr), nullptr);
  const OptionEntry *o = option_lookup(changed, "-ofile", "LKR");
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->name, "-o");
  const OptionEntry *d = option_lookup(changed, "-DX", nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "-D");
}

TEST(DeviceType, Classes) {
  struct Case {
    const char *text;
    uint32_t cls;
  };
  const Case cases[] = {{"-mcpu=16a87", DEV_VYK1X}, {"VYK12A50", DEV_VYK1X}, {"vyk10x", DEV_VYK1X},
                        {"14x", DEV_VYK1X},         {"-mcpu=18a45", DEV_VYK18}, {"vyk18x52", DEV_VYK18},
                        {"wq128a1", DEV_WEQ},       {"-mmcu=WEQ2", DEV_WEQ},    {"jx1", DEV_VYK1X},
                        {"VQD5", DEV_VYK1X},        {"vqw", DEV_VYK1X},         {"zz99", DEV_UNKNOWN},
                        {"-mcpu=", DEV_UNKNOWN},    {"vyk", DEV_UNKNOWN},       {"17a", DEV_UNKNOWN}};
  for (const Case &c : cases) EXPECT_EQ(option_DeviceType(c.text), c.cls) << c.text;
}

TEST(HelpClasses, NamedClassesOnly) {
  EXPECT_EQ(option_helpClasses("target,warnings"), OPT_TARGET | OPT_WARNINGS);
  EXPECT_EQ(option_helpClasses("joined,,separate,bogus"), OPT_JOINED | OPT_SEPARATE);
  EXPECT_EQ(option_helpClasses("Target"), 0u);
}

TEST(IsOneOf, PrefixesOfDashedArguments) {
  EXPECT_TRUE(option_isOneOf("-mcpu=x", {"-mmcu", "-mcpu"}));
  EXPECT_FALSE(option_isOneOf("mcpu=x", {"mcpu"}));
  EXPECT_FALSE(option_isOneOf("-m", {"", "-mcpu"}));
}

}  // namespace

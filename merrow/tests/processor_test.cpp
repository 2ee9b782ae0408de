// The choice of a device line for the run and what the two descriptions
// answer: device names, prefixes, registers, location checks, type sizes.
#include "merrow/processor.h"

#include <gtest/gtest.h>

#include "common/alert.h"
#include "common/stringcache.h"
#include "common/tests/support/testmsg.h"
#include "merrow/merrow.h"

namespace {

// Tests how a run settles on one of two processor descriptions and what these then answer. The
// fixture redirects messages into a string and leaves the selection to each test, since
// machine_select keeps its first success for the life of the context. A device name in the options
// decides by itself; otherwise the prefixes must point to a single line. The later tests pass
// descriptions explicitly, so one context can serve to compare both.
struct Selection : ::testing::Test {
  MerrowContext cx;
  void SetUp() override {
    msg_setOutputHook(testmsg::capture);
    testmsg::out.clear();
  }
};

TEST_F(Selection, ADeviceNameDecidesWithoutThePrefixes) {
  cx.opt.opt_processor = "vyk18a45";
  // The lower-case device name matches, and the unknown prefix is not held against it.
  EXPECT_TRUE(machine_select(cx, {"NOSUCH"}));
  EXPECT_EQ(cx.proc.current_processor, &vyk18_description);
  ASSERT_NE(cx.debug.sdb_global, nullptr);
  // Later requests change nothing.
  EXPECT_TRUE(machine_select(cx, {"VYK14"}));
  EXPECT_EQ(cx.proc.current_processor, &vyk18_description);
}

TEST_F(Selection, PrefixesChooseOneLineOrReport) {
  EXPECT_TRUE(machine_select(cx, {"VYK14", "ieee_flt"}));
  // VYK14 settles the choice; the other prefix alone does not, as the failure below shows.
  EXPECT_EQ(cx.proc.current_processor, &vyk_description);
  EXPECT_TRUE(machine_add_prefix(cx, "VYK14"));
  EXPECT_FALSE(machine_add_prefix(cx, "vyk14"));  // exact comparison here
  EXPECT_TRUE(machine_has_prefix(cx, "VYK14"));

  // Fresh contexts are needed, as cx has already made its choice.
  MerrowContext both, none;
  EXPECT_FALSE(machine_select(both, {"IEEE_FLT"}));
  EXPECT_NE(testmsg::out.find("(669)"), std::string::npos);
  EXPECT_FALSE(both.proc.done);
  EXPECT_FALSE(machine_select(none, {"NOSUCH"}));
  EXPECT_NE(testmsg::out.find("(668)"), std::string::npos);
  // A failed attempt leaves the next file to try again.
  EXPECT_TRUE(machine_select(none, {"LFSROK"}));
  EXPECT_EQ(none.proc.current_processor, &vyk18_description);
}

TEST_F(Selection, RegistersAndSubstrings) {
  cx.opt.opt_processor = "VYK16A87";
  ASSERT_TRUE(machine_select(cx, {}));
  EXPECT_EQ(machine_register_index(cx, "wreg"), 0);
  EXPECT_EQ(machine_register_index(cx, "ltemp0"), 20);
  EXPECT_EQ(machine_register_index(cx, "WREG"), -1);
  EXPECT_EQ(machine_register_index(cx, ""), -1);
  EXPECT_EQ(machine_register_index(cx, nullptr), -1);
  const char *text = "abcDEF";
  EXPECT_EQ(find_nocase(text, "cde"), text + 2);
  EXPECT_EQ(find_nocase("", "a"), nullptr);
  // An empty search text matches at the start.
  EXPECT_EQ(find_nocase(text, ""), text);
}

TEST_F(Selection, LocationChecks) {
  cx.opt.opt_processor = "VYK16A87";
  ASSERT_TRUE(machine_select(cx, {}));
  SdbSymbol *fn = sdb_new(cx, sc_extern, "_f");
  fn->va_type = parse_type_string(cx, "(v");
  SdbSymbol *body = sdb_new(cx, sc_func, "_f");
  // The chain block, body, fn gives the scope a function: sdb_parent leads to the body and bl_func
  // to the symbol that carries the type.
  body->bl_func = fn;
  SdbSymbol *block = sdb_new(cx, sc_block, nullptr);
  block->sdb_parent = body;
  SdbSymbol *local = sdb_new(cx, sc_auto, "x");
  SdbSymbol *global = sdb_new(cx, sc_extern, "_g");

  SdbLocation reg;
  reg.lo_kind = LOC_REG;
  reg.lo_value = 20;
  // Index 20, ltemp0 in the test above, is accepted for a local; 18 is refused under the other
  // description.
  EXPECT_TRUE(pd_check_location(cx, vyk_description, local, &reg, block));
  reg.lo_value = 18;
  EXPECT_FALSE(pd_check_location(cx, vyk18_description, local, &reg, block));

  // A frame location of a non-reentrant function naming a program symbol
  // becomes the symbol's address.
  ProgramSymbol s;
  s.sy_name = cache_string("x@_f");
  s.sy_value = 0x45;
  s.sy_seg = 3;
  add_symbol(cx, s);
  SdbLocation frame;
  frame.lo_kind = LOC_FRAME;
  frame.lo_name = "x@_f";
  EXPECT_TRUE(pd_check_location(cx, vyk_description, local, &frame, block));
  EXPECT_EQ(frame.lo_kind, LOC_ADDR);
  EXPECT_EQ(frame.lo_value, 0x45u);
  // lo_space takes the symbol's segment number, 3, and not its sy_space.
  EXPECT_EQ(frame.lo_space, 3u);
  // ... but stays a frame location in a reentrant one.
  fn->va_type = parse_type_string(cx, "R(v");
  ASSERT_TRUE(isreentrant(fn));
  // The copy keeps the name x@_f, so the function's type is what differs from the case above.
  SdbLocation frame2 = frame;
  frame2.lo_kind = LOC_FRAME;
  EXPECT_TRUE(pd_check_location(cx, vyk_description, local, &frame2, block));
  EXPECT_EQ(frame2.lo_kind, LOC_FRAME);
  // A frame location outside a function, and a symbol location, are refused.
  EXPECT_FALSE(pd_check_location(cx, vyk_description, global, &frame2, cx.debug.sdb_global));
  SdbLocation sym;
  sym.lo_kind = LOC_SYMBOL;
  EXPECT_FALSE(pd_check_location(cx, vyk_description, global, &sym, cx.debug.sdb_global));
  EXPECT_FALSE(pd_check_location(cx, vyk_description, nullptr, &sym, nullptr));
}

TEST_F(Selection, TypeSizesAndEnumerations) {
  cx.opt.opt_processor = "VYK16A87";
  ASSERT_TRUE(machine_select(cx, {}));
  auto size = [this](const ProcessorDescription &pd, const char *text) {
    const DebugType t = parse_type_string(cx, text);
    // The outermost modifier is the last in ty_mods: for "[3]i" that is the array.
    return pd.pd_type_size(t, t.ty_mods.size() - 1);
  };
  EXPECT_EQ(size(vyk_description, "*c"), 1u);
  EXPECT_EQ(size(vyk_description, "*Dc"), 2u);
  EXPECT_EQ(size(vyk_description, "*Fc"), 2u);
  EXPECT_EQ(size(vyk18_description, "*c"), 2u);
  // Three elements of 2 bytes each: 3 * 2 = 6.
  EXPECT_EQ(size(vyk_description, "[3]i"), 6u);
  EXPECT_EQ(size(vyk18_description, "[3]i"), 6u);
  EXPECT_EQ(size(vyk_description, "(i"), 0u);

  SdbSymbol *e = sdb_new(cx, sc_enum, "E1");
  e->en_values = {{"a", -1}, {"b", 127}};
  pd_size_enum(e);
  // The range -1 to 127 just fits a signed byte.
  EXPECT_EQ(e->en_size, 1u);
  EXPECT_EQ(e->en_base, BT_INT);
  e->en_values = {{"a", 0}, {"b", 200}};
  pd_size_enum(e);
  // Without negative values, 200 still fits an unsigned byte.
  EXPECT_EQ(e->en_size, 1u);
  EXPECT_EQ(e->en_base, BT_UNSIGNED);
  e->en_values = {{"a", -1}, {"b", 128}};
  pd_size_enum(e);
  // -1 calls for a signed type and 128 is past a signed byte's 127, so two bytes are needed.
  EXPECT_EQ(e->en_size, 2u);
}

TEST_F(Selection, ElfRecordsAcceptTheirOsAbiValues) {
  EXPECT_TRUE(elf_records[0]->er_accepts(0x80));
  EXPECT_TRUE(elf_records[0]->er_accepts(0x02));
  EXPECT_FALSE(elf_records[0]->er_accepts(0x20));
  EXPECT_TRUE(elf_records[1]->er_accepts(0x40));
  EXPECT_TRUE(elf_records[2]->er_accepts(0));
  // A null pointer ends the table, so it can be walked without a count.
  EXPECT_EQ(elf_records[3], nullptr);
}

}  // namespace

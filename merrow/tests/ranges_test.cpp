// Module raising (one module per source file, following the file marks)
// and the address ranges of modules, functions, blocks and the spans of
// locals with several locations, from the line table and the map file's
// function ranges.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "c/common/lkm/lkm.h"
#include "common/alert.h"
#include "common/stringcache.h"
#include "common/tests/support/testmsg.h"
#include "merrow/merrow.h"

namespace {

// Builds small programs in memory and checks how merrow divides them into source modules and
// address ranges. A test that needs addresses first puts psects and function symbols into the map
// store, then adds program symbols and line records to cx, calls complete_model, reads SDB text,
// raises the modules and calculates the ranges. The map store is not part of cx, so SetUp starts
// it and TearDown frees it around each test.
struct Ranges : ::testing::Test {
  MerrowContext cx;
  void SetUp() override {
    msg_setOutputHook(testmsg::capture);
    msg_setExitHook(testmsg::throwingExit);
    testmsg::out.clear();
    cx.opt.opt_processor = "VYK16A87";
    lkm_init();
  }
  void TearDown() override { lkm_free(); }
  void read(const char *name, const std::string &text) {
    // The stream reads straight from the bytes of text, which must outlive it; mode "r" does not
    // write to the buffer, so the const_cast does no harm.
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    sdb_read_stream(cx, fp, name, name);
    std::fclose(fp);
  }
  void symbol(const char *name, uint64_t value) {
    ProgramSymbol s;
    s.sy_name = cache_string(name);
    s.sy_value = value;
    add_symbol(cx, s);
  }
  void line(const char *file, uint64_t n, uint64_t addr) {
    LineRecord l;
    l.ln_file = add_file(cx, cache_absolutePath(file));
    l.ln_line = n;
    l.ln_addr = addr;
    add_line(cx, l);
  }
  // A raised module carries the absolute path of its source file as its name, so the lookup
  // compares that form. Returns null when no module matches.
  SdbSymbol *module(const char *file) {
    for (SdbSymbol *m : cx.debug.sdb_global->bl_members)
      if (m->sdb_name && std::strcmp(m->sdb_name, cache_absolutePath(file)) == 0) return m;
    return nullptr;
  }
  // hi is the last address inside a range, not the one after it. Each entry ends with a space, so
  // the expected strings do too.
  static std::string spans(const std::vector<SdbRange> &rs) {
    std::string s;
    for (const SdbRange &r : rs) s += cache_sprintf("%X-%X ", r.lo, r.hi);
    return s;
  }
};

TEST_F(Ranges, ModulesFollowTheFileMarks) {
  read("m1.obj", "[p VYK14 ]\n\"1 a.c\n[v _a a `i 1 e 2 @1 ]\n\"1 common.h\n[v _c c `i 1 e 2 @2 ]\n");
  read("m2.obj", "[p VYK14 ]\n\"1 b.c\n[v _b b `i 1 e 2 @3 ]\n\"1 common.h\n[v _d d `i 1 e 2 @4 ]\n"
                 "\"1 x.as\n[v _x x `i 1 e 2 @5 ]\n");
  sdb_raise_all_files(cx);
  SdbSymbol *common = module("common.h");
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->sdb_sclass, sc_module);
  // The file mark and the variable of each object module.
  ASSERT_EQ(common->bl_count(), 4u);
  // Reading order is kept: index 0 is the mark from m1.obj, 1 is _c, 2 is the mark from m2.obj and
  // 3 is _d.
  EXPECT_STREQ(common->bl_members[1]->sdb_name, "_c");
  EXPECT_STREQ(common->bl_members[3]->sdb_name, "_d");
  EXPECT_EQ(common->bl_members[3]->sdb_parent, common);
  ASSERT_NE(module("a.c"), nullptr);
  ASSERT_NE(module("b.c"), nullptr);
  ASSERT_NE(module("x.as"), nullptr);
  EXPECT_EQ(module("x.as")->sdb_sclass, sc_asmodule);
  // The two old modules' places went to new modules; the rest follow.
  size_t modules = 0;
  for (SdbSymbol *m : cx.debug.sdb_global->bl_members)
    if (m->sdb_sclass == sc_module || m->sdb_sclass == sc_asmodule) {
      ++modules;
      EXPECT_EQ(m->sdb_parent, cx.debug.sdb_global);
      // sdb_index has to name the symbol's own slot in its parent's list, also after raising has
      // rearranged that list.
      EXPECT_EQ(cx.debug.sdb_global->bl_members[m->sdb_index], m);
    }
  // Five file marks give four modules, because both object files share common.h.
  EXPECT_EQ(modules, 4u);
}

// _f lies in two psects joined by a split; a block spans the split; its
// parameter has two locations.
TEST_F(Ranges, FunctionsBlocksAndLocationSpans) {
  lkm_add_psect("m.obj", "text0", "CODE", 0, 0x100, 0x100, 0x10, 1);
  lkm_add_psect("m.obj", "text0_split", "CODE", 0, 0x300, 0x300, 0x8, 1);
  lkm_add_split("text0", "text0_split");
  lkm_add_symbol("_f", 0x100, 0, "CODE", 0, "text0", "m.obj");
  // An end symbol names the first address after the function, so _f ends at 0x307, the last
  // address of the split part.
  lkm_add_symbol("__end_of_f", 0x308, 0, "CODE", 0, "text0_split", "m.obj");
  lkm_add_symbol("_g", 0x108, 0, "CODE", 0, "text0", "m.obj");
  lkm_add_symbol("__end_of_g", 0x10C, 0, "CODE", 0, "text0", "m.obj");
  symbol("_f", 0x100);
  symbol("_g", 0x108);
  // Makes _g count as inlined, so no range is expected for it although its start and end symbols
  // are there.
  symbol("_inlined$_g", 1);
  line("a.c", 10, 0x100);
  line("a.c", 12, 0x104);
  line("a.c", 14, 0x300);
  line("a.c", 16, 0x304);
  complete_model(cx);
  // Mode 2 keeps both locations of p; the next test leaves the mode alone and gets a single
  // location.
  cx.opt.loclists_mode = 2;
  read("m.obj",
       "[p VYK14 ]\n\"1 a.c\n[v _f f `(v 1 e 0 _f ]\n\"10 a.c\n{\n[v p p `i 1 p 2 1 ]\n"
       "\"12 a.c\n{\n\"16 a.c\n}\n\"14 a.c\n[v p p `i 1 p 2 3 ]\n\"16 a.c\n}\n16\n"
       "[v _g g `(v 1 e 0 _g ]\n{\n[v q q `i 1 a 2 1 ]\n}\n");
  sdb_raise_all_files(cx);
  sdb_calc_ranges(cx);
  SdbSymbol *m = module("a.c");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(spans(m->bl_ranges), "100-10F 300-307 ");
  SdbSymbol *f = nullptr, *g = nullptr;
  for (SdbSymbol *s : m->bl_members)
    if (s->sdb_sclass == sc_func) (std::strcmp(s->bl_func->sdb_name, "_f") == 0 ? f : g) = s;
  ASSERT_NE(f, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(spans(f->bl_ranges), "100-10F 300-307 ");
  EXPECT_EQ(f->bl_nranges, 2u);
  EXPECT_EQ(spans(g->bl_ranges), "");  // an inlined instance gets none
  SdbSymbol *block = nullptr, *p = nullptr;
  for (SdbSymbol *s : f->bl_members) {
    if (s->sdb_sclass == sc_block) block = s;
    if (s->sdb_sclass == sc_param) p = s;
  }
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(spans(block->bl_ranges), "104-10F 300-304 ");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->va_locations.size(), 2u);
  EXPECT_EQ(p->va_locations[0].lo_lopc, 0x100u);
  EXPECT_EQ(p->va_locations[0].lo_hipc, 0x10Fu);
  EXPECT_EQ(p->va_locations[1].lo_lopc, 0x300u);
  EXPECT_EQ(p->va_locations[1].lo_hipc, 0x307u);
}

TEST_F(Ranges, WithoutLocationListsALocalKeepsItsFirstMemoryLocation) {
  lkm_add_psect("m.obj", "text0", "CODE", 0, 0x100, 0x100, 0x10, 1);
  lkm_add_symbol("_f", 0x100, 0, "CODE", 0, "text0", "m.obj");
  lkm_add_symbol("__end_of_f", 0x110, 0, "CODE", 0, "text0", "m.obj");
  symbol("_f", 0x100);
  line("a.c", 10, 0x100);
  line("a.c", 12, 0x108);
  complete_model(cx);
  read("m.obj",
       "[p VYK14 ]\n\"1 a.c\n[v _f f `(v 1 e 0 _f ]\n\"10 a.c\n{\n[v x x `i 1 a 2 wreg ]\n"
       "\"12 a.c\n[v x x `i 1 a 2 4 ]\n}\n");
  sdb_raise_all_files(cx);
  sdb_calc_ranges(cx);
  SdbSymbol *f = module("a.c")->bl_members.back();
  ASSERT_EQ(f->sdb_sclass, sc_func);
  SdbSymbol *x = f->bl_members[0];
  ASSERT_EQ(x->va_locations.size(), 1u);
  EXPECT_EQ(x->va_locations[0].lo_kind, LOC_FRAME);
  EXPECT_EQ(spans(f->bl_ranges), "100-10F ");
}

}  // namespace

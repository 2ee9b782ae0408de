// The SDB reader on small files: type strings, redeclarations, locations
// over line spans, faked blocks, tags used before their records, line
// marks, trailing numbers and missing files.
#include "merrow/sdb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "common/alert.h"
#include "common/stringcache.h"
#include "common/stringcache.h"
#include "common/tests/support/testmsg.h"
#include "merrow/merrow.h"

namespace {

// Feeds short SDB texts to the reader and checks the symbol tree that comes back. read parses a
// text into a module held by cx; the tests then walk its members and pass the same context on to
// type parsing, dumping and scope queries, which see what earlier reads left there, such as the
// float sizes. Messages are captured in testmsg::out, which outlives a test and so is cleared in
// SetUp.
struct Reader : ::testing::Test {
  MerrowContext cx;
  void SetUp() override {
    msg_setOutputHook(testmsg::capture);
    msg_setExitHook(testmsg::throwingExit);
    testmsg::out.clear();
    cx.opt.opt_processor = "VYK16A87";
  }
  SdbSymbol *read(const std::string &text, const char *name = "m.obj") {
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    SdbSymbol *mod = sdb_read_stream(cx, fp, "m.sdb", name);
    std::fclose(fp);
    return mod;
  }
  // Searches the direct members of scope and returns the first match; names inside nested blocks
  // are not found. Symbols without a name are passed over, since strcmp needs a string.
  SdbSymbol *member(SdbSymbol *scope, const char *name) {
    for (SdbSymbol *m : scope->bl_members)
      if (m->sdb_name && std::strcmp(m->sdb_name, name) == 0) return m;
    return nullptr;
  }
};

TEST_F(Reader, TypeStrings) {
  read("[p VYK14 ]\n");
  const DebugType f = parse_type_string(cx, "*.2(i");
  ASSERT_EQ(f.ty_cnt(), 3u);
  // The modifiers are stored from the inside out, the reverse of the text: the base type comes
  // first and the outermost operator last. "*.2(i" therefore gives base, function, pointer.
  EXPECT_EQ(f.ty_mods[0].tm_class, TC_BASE);
  EXPECT_EQ(f.ty_mods[1].tm_class, TC_FUNC);
  EXPECT_EQ(f.ty_mods[2].tm_class, TC_PTR);
  EXPECT_EQ(f.ty_mods[2].tm_ptrclass, 2u);
  EXPECT_STREQ(f.ty_mods[2].tm_name, "*.2");
  const DebugType cv = parse_type_string(cx, "`CV*c");
  ASSERT_EQ(cv.ty_cnt(), 3u);
  EXPECT_EQ(cv.ty_mods[1].tm_class, TC_PTR);
  EXPECT_EQ(cv.ty_mods[2].tm_class, TC_QUAL);
  EXPECT_STREQ(cv.ty_mods[2].tm_name, "CV");
  // Both qualifiers share one modifier, with their bits combined in tm_quals. It comes after the
  // pointer because it qualifies the pointer and not the char.
  EXPECT_EQ(cv.ty_mods[2].tm_quals, 0x400000u | 0x2u);
  const DebugType arr = parse_type_string(cx, "[12]uc");
  ASSERT_EQ(arr.ty_cnt(), 2u);
  EXPECT_EQ(arr.ty_mods[1].tm_dim, 12u);
  EXPECT_STREQ(arr.ty_mods[1].tm_name, "[12]");
  EXPECT_TRUE(parse_type_string(cx, "nosuchtype").empty());
  // An operator whose rest gives no type forms the type alone.
  EXPECT_EQ(parse_type_string(cx, "*?").ty_cnt(), 1u);
  // The printed form is not the input form: the pointer class ".2" is left out and the base type
  // gains its size in bytes.
  EXPECT_EQ(type_text(cx, parse_type_string(cx, "*.2(i")), "*(i2");
}

TEST_F(Reader, AnEmptyPrefixListAndTheFloatSizes) {
  read("[p ]\n");
  EXPECT_EQ(cx.proc.current_processor, &vyk_description);
  // Without the IEEE words in the prefix list, both floating types take three bytes; each word
  // raises its own type to four.
  EXPECT_EQ(parse_type_string(cx, "f").ty_mods[0].tm_size, 3u);
  EXPECT_EQ(parse_type_string(cx, "d").ty_mods[0].tm_size, 3u);
  read("[p IEEE_FLT IEEE_DBL ]\n", "n.obj");
  EXPECT_EQ(parse_type_string(cx, "f").ty_mods[0].tm_size, 4u);
  EXPECT_EQ(parse_type_string(cx, "d").ty_mods[0].tm_size, 4u);
}

TEST_F(Reader, RedeclarationsAndLocations) {
  SdbSymbol *mod = read(
      "[p VYK14 ]\n\"1 m.c\n"
      "[v _e e `c 1 e 0 @16 ]\n"
      "[v _e e `l 1 e 4 @16 ]\n"
      "[v _s s `l 1 s 4 @20 ]\n"
      "[v _s s `i 1 s 2 @20 ]\n"
      "[v _f f `(v 1 e 0 _f ]\n"
      "\"5 m.c\n{\n"
      "[v x x `i 1 a 2 3 ]\n"
      "[v x x `i 1 a 2 3 ]\n"
      "\"7 m.c\n"
      "[v x x `i 1 a 2 wreg ]\n"
      "\"9\n}\n17 1 2 3 4 5\n"
      "[v y y `i 1 a 2 3 ]\n");
  SdbSymbol *e = member(mod, "_e");
  ASSERT_NE(e, nullptr);
  // The first record of _e gives size 0, which counts as unknown, so the second record supplies
  // the size and the type without a conflict.
  EXPECT_EQ(e->va_size, 4u);
  EXPECT_EQ(type_text(cx, e->va_type), "i4");
  SdbSymbol *s = member(mod, "_s");
  // Here both records give a size. The first one, 4, is kept and the mismatch with 2 is reported.
  EXPECT_EQ(s->va_size, 4u);
  EXPECT_NE(testmsg::out.find("(1306) inconsistent size (4 vs 2) for variable: \"_s\""), std::string::npos);
  SdbSymbol *body = nullptr;
  for (SdbSymbol *m : mod->bl_members)
    if (m->sdb_sclass == sc_func) body = m;
  ASSERT_NE(body, nullptr);
  // A function has two symbols in the module: the variable from its own record and the body, which
  // points back to that variable.
  EXPECT_EQ(body->bl_func, member(mod, "_f"));
  EXPECT_EQ(member(mod, "_f")->va_size, 17u);  // the number after the body
  // The line after the body reads 17 1 2 3 4 5, so bl_extra holds 17, 1, 2 and 3.
  EXPECT_EQ(body->bl_extra[0], 17u);
  EXPECT_EQ(body->bl_extra[3], 3u);  // numbers beyond the fourth are dropped
  SdbSymbol *x = member(body, "x");
  ASSERT_NE(x, nullptr);
  // The identical record adds nothing; the next location closes the first.
  ASSERT_EQ(x->va_locations.size(), 2u);
  EXPECT_EQ(x->va_locations[0].lo_endline, 7u);
  EXPECT_EQ(x->va_locations[1].lo_kind, LOC_REG);
  EXPECT_EQ(body->bl_start, 5u);
  EXPECT_EQ(body->bl_end, 9u);
  // An automatic variable directly in a module is dropped.
  EXPECT_EQ(member(mod, "y"), nullptr);
}

TEST_F(Reader, FakedBlocksForRedefinitions) {
  cx.opt.opt_fake_redef = true;
  SdbSymbol *mod = read(
      "[p VYK14 ]\n\"1 m.c\n[v _f f `(v 1 e 0 _f ]\n{\n"
      "[v x x `i 1 a 2 3 ]\n\"4 m.c\n[v x x `i 1 a 2 5 ]\n[v z z `x 1 a 2 7 ]\n\"6 m.c\n}\n");
  SdbSymbol *body = mod->bl_members.back();
  ASSERT_EQ(body->sdb_sclass, sc_func);
  ASSERT_EQ(body->bl_count(), 2u);
  SdbSymbol *faked = body->bl_members[1];
  EXPECT_EQ(faked->sdb_sclass, sc_block);
  EXPECT_TRUE(faked->sdb_flags & SDB_FAKED);
  EXPECT_EQ(faked->bl_start, 4u);
  EXPECT_EQ(faked->bl_end, 6u);
  ASSERT_EQ(faked->bl_count(), 2u);
  EXPECT_STREQ(faked->bl_members[0]->sdb_name, "x");
  EXPECT_STREQ(faked->bl_members[1]->sdb_name, "z");
  std::string dump;
  char *buf = nullptr;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  sdb_dump(cx, out);
  // open_memstream sets buf and len when the stream is flushed or closed, so the close must come
  // before they are read. The buffer then belongs to the caller, who frees it.
  std::fclose(out);
  dump.assign(buf, len);
  std::free(buf);
  EXPECT_NE(dump.find("block: 4-6 (faked) ranges: None"), std::string::npos) << dump;
}

TEST_F(Reader, TagsBeforeTheirRecordsAndBitVariables) {
  SdbSymbol *mod = read(
      "[p VYK14 ]\n\"1 m.c\n[v _p p `*S5 1 e 2 @40 ]\n[s S5 0 node 2 `*S5 next 2 0 ]\n"
      "[v _b b `b 1 e 0 @43 ]\n[e E2 . `uc a 0 b 1 ]\n");
  SdbSymbol *p = member(mod, "_p");
  ASSERT_NE(p, nullptr);
  SdbSymbol *rec = p->va_type.ty_mods[0].tm_tag;
  ASSERT_NE(rec, nullptr);
  // _p refers to S5 before its record appears. The record must fill in the symbol made for that
  // first use, or the type of _p would point to an empty tag.
  EXPECT_EQ(rec, member(mod, "S5"));
  EXPECT_EQ(rec->st_nmembers(), 1u);
  EXPECT_STREQ(rec->st_tag, "node");
  // A bit variable's address counts bits: 43 is 5 * 8 + 3, which gives bit 3.
  EXPECT_EQ(member(mod, "_b")->va_type.ty_mods[0].tm_bitpos, 3u);
  SdbSymbol *en = member(mod, "E2");
  // A dot in the tag position stands for no tag and is stored as null.
  EXPECT_EQ(en->en_tag, nullptr);
  EXPECT_EQ(en->en_size, 1u);
  EXPECT_EQ(en->en_count(), 2u);
}

TEST_F(Reader, LineMarksMakeFileMarksOnlyWhenTheFileChanges) {
  SdbSymbol *mod = read("[p VYK14 ]\n\"1 m.c\n\"2\n\"3 m.c\n\"4 h.h\n");
  // The mark "2 has no file name and "3 repeats m.c, so neither adds a member; the first m.c and
  // h.h do.
  ASSERT_EQ(mod->bl_count(), 2u);
  EXPECT_EQ(mod->bl_members[0]->sdb_sclass, sc_filename);
  EXPECT_STREQ(mod->bl_members[0]->sdb_name, cache_absolutePath("m.c"));
  EXPECT_STREQ(mod->bl_members[1]->sdb_name, cache_absolutePath("h.h"));
  EXPECT_EQ(mod->bl_members[1]->sdb_line, 4u);
}

TEST_F(Reader, AMissingFileIsAnEmptyAssemblyModuleReadOnce) {
  SdbSymbol *a = sdb_read_module(cx, "/nonexistent/dir/x.obj");
  SdbSymbol *b = sdb_read_module(cx, "/nonexistent/dir/x.obj");
  // The second call must return the same symbol, not build another module for the same path.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->sdb_sclass, sc_asmodule);
  EXPECT_EQ(a->bl_count(), 0u);
  EXPECT_STREQ(a->sdb_name, "/nonexistent/dir/x.obj");
  ASSERT_NE(cx.debug.sdb_global, nullptr);
  EXPECT_EQ(cx.debug.sdb_global->bl_members.back(), a);
}

TEST_F(Reader, DefinesAndTheFramePointer) {
  read("[p VYK14 ]\n[d frameptr 0x40 ]\n[d frameptr 9 ]\n[d version 2 ]\n"
       "[a r Red green=5 blue top=9223372036854775807 over ]\n");
  EXPECT_EQ(cx.debug.almanacR["red"], 0);
  // Names are stored in lower case, and a name without a value gets the previous value plus one:
  // red is 0, green is set to 5, blue becomes 6.
  EXPECT_EQ(cx.debug.almanacR["blue"], 6);
  EXPECT_EQ(cx.debug.almanacR["over"], INT64_MIN);  // the counter wraps
  EXPECT_TRUE(sdb_has_framptr(cx));
  // The first definition of frameptr wins; the later 9 is ignored.
  EXPECT_EQ(sdb_frameptr(cx), 0x40);
  EXPECT_STREQ(sdb_define(cx, "version"), "2");
}

TEST_F(Reader, ScopeQueries) {
  SdbSymbol *mod = read(
      "[p VYK14 IEEE_DBL ]\n\"1 m.c\n[v _f f `(v 1 e 0 _f ]\n\"10 m.c\n{\n[v x x `CVi 1 a 2 3 ]\n"
      "\"12 m.c\n{\n[v y y `*Ci 1 a 2 5 ]\n\"14 m.c\n}\n\"16 m.c\n}\n");
  const char *file = cache_absolutePath("m.c");
  SdbSymbol *body = mod->bl_members.back();
  ASSERT_EQ(body->sdb_sclass, sc_func);
  EXPECT_EQ(sdb_innermost_block(cx, file, 11), body);
  EXPECT_EQ(sdb_innermost_block(cx, file, 13), body->bl_members[1]);
  EXPECT_EQ(sdb_innermost_block(cx, file, 20), nullptr);
  EXPECT_EQ(sdb_float_size(cx), 3u);
  EXPECT_EQ(sdb_double_size(cx), 4u);
  EXPECT_TRUE(type_has_all_quals(body->bl_members[0]->va_type, 0x400000 | 0x2));
  EXPECT_FALSE(type_has_all_quals(body->bl_members[1]->bl_members[0]->va_type, 0x400000));
  char *buf = nullptr;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  sdb_print_locals(cx, body, out);
  std::fclose(out);
  // Just the scope's own locals are printed: y, which lives in the nested block, does not appear.
  EXPECT_EQ(std::string(buf, len), "x volatile const i2 = ; ");
  std::free(buf);
}

}  // namespace

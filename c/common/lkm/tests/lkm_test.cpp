// The LKM model and its map file: the adders' checks, the queries and their
// order, function ranges across split chains, and files written and read
// back field for field and byte for byte, with the reader's messages for
// malformed rows.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "c/common/lkm/fieldtext.h"
#include "c/common/lkm/lkm.h"
#include "c/common/lkm/tests/lkmtest.h"
#include "common/hash.h"
#include "common/vector.h"

namespace {

using lkmtest::out;

// Consumes the list: the element pointers are copied out and the vector destroyed, while the
// elements stay with their owner. A vector that belongs to the model must therefore be passed
// through vec_copy first, as the tests do with lkmun_ranges.
template <class T> std::vector<T *> items(Vector *v) {
  std::vector<T *> r;
  for (uint32_t i = 0; i < vec_size(v); i++) r.push_back(static_cast<T *>(vec_elementAt(v, i)));
  vec_destroy(v);
  return r;
}

// The bounds are copied out as plain pairs because the ranges are released before the return.
std::vector<std::pair<uint64_t, uint64_t>> ranges(const char *label) {
  Vector *v = lkm_function_ranges(label);
  std::vector<std::pair<uint64_t, uint64_t>> r;
  for (uint32_t i = 0; i < vec_size(v); i++) {
    auto *a = static_cast<AddressRange *>(vec_elementAt(v, i));
    r.push_back({a->lo, a->hi});
  }
  lkm_free_ranges(v);
  return r;
}

// Names in the model's order: string hash, then strcmp.
std::vector<std::string> hashOrder(std::vector<std::string> names) {
  // For names without a NUL, std::string's comparison gives the same order as strcmp, so it can
  // settle names of equal hash.
  std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
    uint32_t ha = hash_strHash(a.c_str()), hb = hash_strHash(b.c_str());
    return ha != hb ? ha < hb : a < b;
  });
  return names;
}

// The eight section headers and nothing else.
const char kEmptyFile[] =
    "%LKM\n%PSECTS\n%UNUSED\n%LINETAB\n%SYMTAB\n%SPLITSTAB\n%DABS\n%SEGMENTS\n%NOTES\n";

// The model is module state shared by all tests, so each one starts with a new model and drops it
// at the end. A test may free the model itself, since a second lkm_free does no harm.
class Lkm : public lkmtest::Test {
protected:
  void SetUp() override {
    Test::SetUp();
    lkm_init();
  }
  void TearDown() override {
    lkm_free();
    Test::TearDown();
  }
  // Reads `text` as an LKM file; the result of lkm_load.
  bool load(const std::string &text, const char *name = "t.lkm") {
    std::string path = write(name, text);
    // Earlier messages are dropped after the file is written and before it is read, so that out
    // then holds what the load reported and nothing else.
    out.clear();
    return lkm_load(path.c_str());
  }
  // A file with `rows` in section `section` (others empty).
  static std::string withSection(const std::string &section, const std::string &rows) {
    std::string f = kEmptyFile;
    std::string hdr = "%" + section + "\n";
    f.insert(f.find(hdr) + hdr.size(), rows);
    return f;
  }
  // Fills the model with a bit of everything.
  static void fill() {
    lkm_add_psect("main.obj", "text0", "CODE", 0, 0x100, 0x100, 0x20, 2);
    lkm_add_psect("main.obj", "bssCOMMON", "COMMON", 1, 0x70, 0x70, 4, 1);
    // The blank in the object name, the absent class and a load address unlike the link address
    // each test a separate detail of the written row.
    lkm_add_psect("lib dir/x.obj", "text1", nullptr, 0, 0x200, 0x800, 0x10, 2);
    lkm_add_unused("CODE", 2, 0x120, 0x1FF);
    lkm_add_unused("CODE", 2, 0x300, 0x7FF);
    lkm_add_unused("BANK0", 1, 0x20, 0x6F);
    // Added at 0x104 before 0x100, so the lines are out of address order until lkm_sort_lines is
    // called.
    lkm_add_line("main.obj", "main.c", 12, 0x104, "text0", "CODE");
    lkm_add_line("main.obj", "C:\\src\\main.c", 10, 0x100, "text0", "CODE");
    lkm_add_line("lib dir/x.obj", "x.c", 3, 0x200, "text1", "CODE");
    lkm_add_symbol("_main", 0x200, -4, "CODE", 0, "text0", "main.obj");
    lkm_add_symbol("__end_of_main", 0x240, 0, "CODE", 0, "text0", "main.obj");
    lkm_add_symbol("_abs", 0x7F, 0x600, nullptr, 1, nullptr, nullptr);
    lkm_add_split("text0", "text0_split");
    lkm_add_dabs("_port", 1, 0x6, 1);
    lkm_add_dabs(nullptr, 1, 0x7E, 2);
    lkm_add_segment("text0", 0, 0x100, 0x200, 0x20, 2);
    std::vector<uint8_t> note(20);
    // The pattern makes each byte differ from its neighbours; the last is 19 * 13 = 247, or F7, so
    // none wraps.
    for (size_t i = 0; i < note.size(); i++) note[i] = static_cast<uint8_t>(i * 13);
    // Two appends to one name, 16 and then 4 bytes, must end as a single note of 20 bytes.
    lkm_append_note("codecov_info_hdr", 16, note.data());
    lkm_append_note("codecov_info_hdr", 4, note.data() + 16);
    lkm_append_note("x", 1, note.data() + 1);
  }
};

TEST_F(Lkm, PsectChecksKeepOrRefuse) {
  ASSERT_NE(lkm_add_psect("a.obj", "text", "CODE", 0, 0, 0, 4, 2), nullptr);
  // A psect is identified by object file and name together, so "text" may appear again in another
  // object file.
  ASSERT_NE(lkm_add_psect("b.obj", "text", "CODE", 0, 8, 8, 4, 2), nullptr);
  EXPECT_EQ(out, "");
  EXPECT_EQ(lkm_add_psect("a.obj", "text", "DATA", 1, 0, 0, 4, 2), nullptr);
  EXPECT_EQ(out, "(1437) LKM error: psect (text) from object file \"a.obj\" already defined\n");
  // The refused entry, whose class was DATA, has not replaced the first.
  EXPECT_STREQ(lkm_find_psect("a.obj", "text")->lkmps_class, "CODE");

  out.clear();
  // Unlike a duplicate, a psect with faulty fields is reported once for each fault and still
  // added.
  LkmPsect *p = lkm_add_psect("", "", "", 0, 0, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(out,
            "(1437) LKM error: psect name is NULL or an empty string\n"
            "(1437) LKM error: psect object file name is NULL or an empty string\n"
            "(1437) LKM error: psect's class name is an empty string\n"
            "(1437) LKM error: psect with a zero length\n"
            "(1437) LKM error: psect with a zero delta\n");
  EXPECT_STREQ(p->lkmps_class, "");
  // A null class means "no class" and is stored as "-", whereas the empty string above was
  // reported and kept as it was.
  EXPECT_STREQ(lkm_add_psect("c.obj", "data", nullptr, 1, 0, 0, 1, 1)->lkmps_class, "-");
}

TEST_F(Lkm, UnusedKeepsFirstDeltaAndEveryRange) {
  lkm_add_unused("RAM", 2, 0x10, 0x1F);
  // A zero delta is reported, but the range is still added; the class keeps the delta 2 of its
  // first range.
  lkm_add_unused("RAM", 0, 0x30, 0x3F);
  // A range with its bounds reversed is also reported and kept, so three ranges are expected
  // below.
  lkm_add_unused("RAM", 4, 0x50, 0x40);
  EXPECT_EQ(out,
            "(1437) LKM error: unused memory range with a delta of 0\n"
            "(1437) LKM error: unused memory low address (0x50) is > high address (0x40)\n");
  LkmUnused *u = lkm_find_unused("RAM");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->lkmun_delta, 2u);
  // The ranges belong to the model and items destroys the vector it is given, so it gets a copy.
  auto rs = items<AddressRange>(vec_copy(u->lkmun_ranges));
  ASSERT_EQ(rs.size(), 3u);
  EXPECT_EQ(rs[0]->lo, 0x10u);
  EXPECT_EQ(rs[1]->lo, 0x30u);
  EXPECT_EQ(rs[2]->lo, 0x50u);
  out.clear();
  // Without a class name there is no record to attach the range to, so this call is refused
  // outright.
  EXPECT_EQ(lkm_add_unused("", 1, 0, 1), nullptr);
  EXPECT_EQ(out, "(1437) LKM error: unused memory in a class with a NULL name or empty string\n");
}

TEST_F(Lkm, LineChecksReportTheFirstFailure) {
  struct Case {
    const char *obj, *file, *psect, *cls;
    uint64_t line;
    const char *text;
  } cases[] = {
      {"", "", "", "", 0, "no object file defined for the line"},
      {"a.obj", nullptr, "", "", 0, "no source file defined for the line"},
      {"a.obj", "a.c", "", "", 0, "no psect defined for the line"},
      {"a.obj", "a.c", "text", nullptr, 0, "no class defined for the line"},
      {"a.obj", "a.c", "text", "CODE", 0, "zero line number"},
  };
  // Each row corrects one more field than the row before and leaves the later ones wrong. The
  // single message therefore shows the order of the checks: object, source file, psect, class,
  // line number. Unlike a faulty psect, a faulty line is never added.
  for (const Case &c : cases) {
    out.clear();
    EXPECT_EQ(lkm_add_line(c.obj, c.file, c.line, 0, c.psect, c.cls), nullptr);
    EXPECT_EQ(out, std::string("(1437) LKM error: ") + c.text + "\n");
  }
  // Refused lines must not leave an object file without lines in the list.
  Vector *objs = lkm_line_objects();
  EXPECT_EQ(vec_size(objs), 0u);
  vec_destroy(objs);
}

TEST_F(Lkm, LinesOfAnObjectAreSortedByAddressFileLinePsect) {
  lkm_add_line("a.obj", "b.c", 5, 0x10, "text", "CODE");
  lkm_add_line("a.obj", "a.c", 9, 0x10, "text", "CODE");
  lkm_add_line("a.obj", "a.c", 2, 0x10, "text", "CODE");
  lkm_add_line("a.obj", "a.c", 1, 0x08, "text", "CODE");
  auto ls = items<LkmLine>(lkm_lines_of_object("a.obj"));
  ASSERT_EQ(ls.size(), 4u);
  EXPECT_EQ(ls[0]->lkmln_line, 1u);
  EXPECT_STREQ(ls[1]->lkmln_file, "a.c");
  EXPECT_EQ(ls[1]->lkmln_line, 2u);
  EXPECT_EQ(ls[2]->lkmln_line, 9u);
  EXPECT_STREQ(ls[3]->lkmln_file, "b.c");
  // An unknown object file gives an empty vector, not null, so callers can walk and destroy it
  // without a check.
  EXPECT_EQ(items<LkmLine>(lkm_lines_of_object("none.obj")).size(), 0u);
}

TEST_F(Lkm, SymbolsSplitsDabsSegments) {
  // Null names for class, psect and object file are accepted silently and stored as "-"; the empty
  // strings given for "t" below are reported one by one, but the symbol is still added.
  ASSERT_NE(lkm_add_symbol("s", 1, 0, nullptr, 0, nullptr, nullptr), nullptr);
  EXPECT_STREQ(lkm_find_symbol("s")->lkmsym_psect, "-");
  EXPECT_EQ(lkm_add_symbol("s", 2, 0, "", 0, "", ""), nullptr);
  EXPECT_EQ(lkm_add_symbol("", 2, 0, "", 0, "", ""), nullptr);
  ASSERT_NE(lkm_add_symbol("t", 2, 0, "", 0, "", ""), nullptr);
  EXPECT_EQ(out,
            "(1437) LKM error: symbol with the same name (s) already in the table\n"
            "(1437) LKM error: symbol name is NULL or an empty string\n"
            "(1437) LKM error: symbol's (t) linker class is an empty string\n"
            "(1437) LKM error: symbol's (t) psect is an empty string\n"
            "(1437) LKM error: symbol's (t) object file name is an empty string\n");
  // The first definition stands: the refused one would have set the value to 2.
  EXPECT_EQ(lkm_find_symbol("s")->lkmsym_value, 1u);

  out.clear();
  lkm_add_split("", "c");
  lkm_add_split("p", nullptr);
  // The only split with both names, and so the only one kept.
  lkm_add_split("p", "c");
  EXPECT_EQ(out,
            "(1437) LKM error: parent of a psect split is NULL or an empty string\n"
            "(1437) LKM error: child of a psect split is NULL or an empty string\n");
  EXPECT_EQ(items<LkmSplit>(lkm_splits()).size(), 1u);

  out.clear();
  lkm_add_dabs("b", 1, 2, 3);
  lkm_add_dabs("b", 1, 9, 9);  // dropped without a message
  lkm_add_dabs(nullptr, 0, 4, 1);
  // A null name and "-" both mean nameless. Nameless records are not duplicates of one another, so
  // both are kept, and they are listed ahead of the named ones here.
  lkm_add_dabs("-", 0, 5, 1);
  lkm_add_dabs("a", 1, 6, 1);
  EXPECT_EQ(out, "");
  auto ds = items<LkmDabs>(lkm_dabs());
  ASSERT_EQ(ds.size(), 4u);
  EXPECT_EQ(ds[0]->lkmdabs_addr, 4u);
  EXPECT_EQ(ds[1]->lkmdabs_addr, 5u);
  // The order of "a" and "b" depends on their hashes, so it is computed rather than written down.
  auto named = hashOrder({"a", "b"});
  EXPECT_EQ(ds[2]->lkmdabs_name, std::string(named[0]));
  // The first "b" stays, with address 2 and not 9.
  EXPECT_EQ(lkm_find_dabs("b")->lkmdabs_addr, 2u);

  out.clear();
  // A zero delta is only reported. The segment is in the table afterwards, which is why the next
  // call fails as a duplicate.
  ASSERT_NE(lkm_add_segment("seg", 0, 0, 0, 1, 0), nullptr);
  EXPECT_EQ(lkm_add_segment("seg", 0, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(lkm_add_segment("", 0, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(out,
            "(1437) LKM error: segment (seg) has a zero delta\n"
            "(1437) LKM error: segment (seg) already defined\n"
            "(1437) LKM error: segment name is NULL or an empty string\n");
}

TEST_F(Lkm, QueriesFollowHashOrder) {
  std::vector<std::string> names = {"zeta", "alpha", "text", "bss", "init", "cinit", "maintext"};
  // Values and owners are the same throughout, so only the labels can decide the order.
  for (const auto &n : names) lkm_add_symbol(n.c_str(), 0, 0, "C", 0, "p", "o");
  auto syms = items<LkmSymbol>(lkm_symbols());
  auto want = hashOrder(names);
  ASSERT_EQ(syms.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(syms[i]->lkmsym_label, want[i]);
}

// Symbols added after the table was listed are listed in their place; a
// label is found by its text, and a second symbol of a label is refused.
TEST_F(Lkm, SymbolsAddedAfterAListingKeepTheOrder) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) {
    // 7919 and 1000 have no common factor, so the 300 labels are all different, yet they arrive in
    // no sorted order: 0, 919, 838 and so on.
    names.push_back(std::string("sym") + std::to_string(i * 7919 % 1000));
    lkm_add_symbol(names.back().c_str(), static_cast<uint64_t>(i), 0, "C", 0, "p", "o");
    // Listing after 11 and after 151 symbols makes the table deliver its order while additions are
    // still to come; a table that sorted only once would put the later symbols in the wrong place.
    if (i == 10 || i == 150) {
      EXPECT_EQ(items<LkmSymbol>(lkm_symbols()).size(), names.size());
    }
  }
  auto syms = items<LkmSymbol>(lkm_symbols());
  auto want = hashOrder(names);
  ASSERT_EQ(syms.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(syms[i]->lkmsym_label, want[i]);
  // The label added last: 299 * 7919 = 2367781, which leaves "sym781" with value 299.
  std::string probe = std::string("sym") + std::to_string(299 * 7919 % 1000);
  ASSERT_NE(lkm_find_symbol(probe.c_str()), nullptr);
  EXPECT_EQ(lkm_find_symbol(probe.c_str())->lkmsym_value, 299u);
  // "sym" begins every label but is none of them, so a lookup has to compare the whole text.
  EXPECT_EQ(lkm_find_symbol("sym"), nullptr);
  // A label added after the last intermediate listing must be recognised as a duplicate too.
  EXPECT_EQ(lkm_add_symbol(probe.c_str(), 1, 0, "C", 0, "p", "o"), nullptr);
  EXPECT_NE(out.find("already in the table"), std::string::npos) << out;
  EXPECT_EQ(items<LkmSymbol>(lkm_symbols()).size(), want.size());
}

TEST_F(Lkm, FunctionRangesInOnePsect) {
  lkm_add_psect("a.obj", "text", "CODE", 0, 0, 0, 0x20, 2);
  lkm_add_symbol("_f", 0x10, 0, "CODE", 0, "text", "a.obj");
  lkm_add_symbol("__end_of_f", 0x20, 0, "CODE", 0, "text", "a.obj");
  // Symbol values are divided by the psect's delta: 0x10 / 2 = 8 is the first unit and 0x20 / 2 =
  // 16 is one past the last, which gives 8 to 15 and a size of 8.
  EXPECT_EQ(ranges("_f"), (std::vector<std::pair<uint64_t, uint64_t>>{{8, 15}}));
  EXPECT_EQ(lkm_function_size("_f"), 8u);

  lkm_add_symbol("_g", 0x10, 0, "CODE", 0, "text", "a.obj");
  lkm_add_symbol("__end_of_g", 0x10, 0, "CODE", 0, "text", "a.obj");
  // When the end equals the start, the range is still one unit, 8 to 8, and not empty.
  EXPECT_EQ(ranges("_g"), (std::vector<std::pair<uint64_t, uint64_t>>{{8, 8}}));

  // The last unit of a psect (value / delta == link + length) still lies in it.
  lkm_add_symbol("_h", 0x3E, 0, "CODE", 0, "text", "a.obj");
  // 0x40 / 2 = 0x20 equals link plus length. The end symbol marks the place after the function, so
  // it must be accepted here although no unit of the psect has that address.
  lkm_add_symbol("__end_of_h", 0x40, 0, "CODE", 0, "text", "a.obj");
  EXPECT_EQ(ranges("_h"), (std::vector<std::pair<uint64_t, uint64_t>>{{0x1F, 0x1F}}));

  lkm_add_symbol("_nopsect", 0x10, 0, "CODE", 0, "other", "a.obj");
  // A symbol whose psect is not in the model gives the placeholder range 0 to 0, which counts as
  // size 1 because both bounds are included. Callers cannot take a size above 0 as proof that the
  // function was located.
  EXPECT_EQ(ranges("_nopsect"), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));
  EXPECT_EQ(lkm_function_size("_nopsect"), 1u);
  lkm_add_symbol("_noend", 0x10, 0, "CODE", 0, "text", "a.obj");
  // Without its "__end_of" symbol a function has no ranges at all and size 0, the same answer as
  // for an unknown or null name.
  EXPECT_TRUE(ranges("_noend").empty());
  EXPECT_EQ(lkm_function_size("_noend"), 0u);
  EXPECT_EQ(lkm_function_size("_missing"), 0u);
  EXPECT_EQ(lkm_function_size(nullptr), 0u);
}

TEST_F(Lkm, FunctionRangesFollowTheSplitChain) {
  // text was split twice: text_1 first, then text_2, which therefore stands
  // directly after text.  The function runs from text into text_1.
  lkm_add_psect("a.obj", "text", "CODE", 0, 0x100, 0x100, 0x10, 2);
  lkm_add_psect("a.obj", "text_1", "CODE", 0, 0x400, 0x400, 0x8, 2);
  lkm_add_psect("a.obj", "text_2", "CODE", 0, 0x300, 0x300, 0x4, 2);
  // The same psect name in another object file. The chain must use the psects of the function's
  // own object file, so no range at 0x900 may appear.
  lkm_add_psect("b.obj", "text", "CODE", 0, 0x900, 0x900, 0x10, 2);
  lkm_add_split("text", "text_1");
  // Each split puts the child directly after its parent: text, text_1 becomes text, text_2,
  // text_1.
  lkm_add_split("text", "text_2");
  lkm_add_symbol("_f", 0x208, 0, "CODE", 0, "text", "a.obj");
  lkm_add_symbol("__end_of_f", 0x806, 0, "CODE", 0, "text_1", "a.obj");
  // The start is 0x208 / 2 = 0x104 and the end 0x806 / 2 = 0x403. The function takes the rest of
  // text (0x104 to 0x10F), all of text_2 (0x300 to 0x303) and text_1 up to 0x402, in chain order
  // and not in address order.
  EXPECT_EQ(ranges("_f"),
            (std::vector<std::pair<uint64_t, uint64_t>>{{0x104, 0x10F}, {0x300, 0x303}, {0x400, 0x402}}));
  EXPECT_EQ(lkm_function_size("_f"), 12u + 4u + 3u);
  // Splits repeated or turned back on themselves cannot make a chain a
  // cycle: text_1 keeps its place, text moves behind text_2, and the walk
  // from text ends at text_1.
  lkm_add_split("text", "text_1");
  lkm_add_split("text_2", "text");
  lkm_add_split("text_1", "text_1");
  // The chain is now text_2, text, text_1. Starting from text, the walk no longer meets text_2, so
  // its four units disappear from the result.
  EXPECT_EQ(ranges("_f"), (std::vector<std::pair<uint64_t, uint64_t>>{{0x104, 0x10F}, {0x400, 0x402}}));
}

TEST_F(Lkm, NotesAppendBytes) {
  uint8_t b[3] = {1, 2, 3};
  lkm_append_note("n", 2, b);
  lkm_append_note("n", 1, b + 2);
  LkmNote *n = lkm_find_note("n");
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->lkmnp_length, 3u);
  // The second append continues after the first two bytes and neither replaces them nor starts a
  // new note.
  EXPECT_EQ(std::memcmp(n->lkmnp_data, b, 3), 0);
}

TEST_F(Lkm, NoModelMeansEmptyAnswers) {
  fill();
  // Without a model the list queries still return a vector that items can destroy, lookups return
  // null, sizes are 0 and adders refuse. Callers therefore need not ask lkm_initialised first.
  lkm_free();
  EXPECT_EQ(lkm_initialised(), 0);
  EXPECT_EQ(items<LkmPsect>(lkm_psects()).size(), 0u);
  EXPECT_EQ(lkm_find_symbol("_main"), nullptr);
  EXPECT_EQ(lkm_add_symbol("s", 1, 0, "C", 0, "p", "o"), nullptr);
  EXPECT_EQ(lkm_function_size("_main"), 0u);
  lkm_free();  // twice is harmless
}

// ---- the map file -------------------------------------------------------------------

TEST_F(Lkm, WrittenFileReadsBackFieldForFieldAndByteForByte) {
  fill();
  // Puts the lines in the address order in which their rows are looked for below, 100 before 104.
  lkm_sort_lines();
  std::string first = dir + "/first.lkm", second = dir + "/second.lkm";
  ASSERT_EQ(lkm_write(first.c_str()), 0);
  std::string text = slurp(first);
  // rfind from position 0 can match only at the start, so this tests the beginning of the file.
  EXPECT_EQ(text.rfind("%LKM\n# %PSECTS Section\n# For each object file", 0), 0u);
  EXPECT_NE(text.find("\n$lib dir/x.obj\ntext1 - 0 200 800 10 2\n"), std::string::npos);
  // Each range has a row of its own, repeating the class and its one delta.
  EXPECT_NE(text.find("\nCODE 120-1FF 2\nCODE 300-7FF 2\n"), std::string::npos);
  EXPECT_NE(text.find("\n100 text0 CODE >10:C:\\src\\main.c\n104 text0 CODE >12:main.c\n"),
            std::string::npos);
  // An adjustment is written as a sign and a hexadecimal magnitude, not in two's complement.
  EXPECT_NE(text.find("\n_main 200 -4 CODE 0 text0 main.obj\n"), std::string::npos);
  EXPECT_NE(text.find("\n_abs 7F 600 - 1 - -\n"), std::string::npos);
  // A nameless record is written with "-" in place of the name, and here it follows the named one.
  EXPECT_NE(text.find("\n_port 1 6 1\n- 1 7E 2\n"), std::string::npos);
  EXPECT_NE(text.find("\ntext0 0 100 200 20 2\n"), std::string::npos);
  EXPECT_NE(text.find("# The address is absolute and given given in unqualified hex \n"),
            std::string::npos);
  EXPECT_NE(text.find("#    <address> <psect name> <class name> ><line number>:<file name>\n"),
            std::string::npos);
  // The note's length is decimal and its bytes are hexadecimal, 16 to a row with a blank after
  // each, so the 20 bytes fill one row and put four in the next, from 16 * 13 = D0 on.
  EXPECT_NE(text.find("\n$codecov_info_hdr 20\n00 0D 1A 27 34 41 4E 5B 68 75 82 8F 9C A9 B6 C3 \n"
                      "D0 DD EA F7 \n"),
            std::string::npos);
  EXPECT_NE(text.find("\n$x 1\n0D \n"), std::string::npos);

  // The filled model is still present, yet no duplicates are reported: loading replaces the model,
  // and everything checked below comes from the file.
  ASSERT_TRUE(lkm_load(first.c_str()));
  EXPECT_EQ(out, "");
  ASSERT_EQ(lkm_write(second.c_str()), 0);
  // Comparing the second file with the first also covers fields and orders that have no check of
  // their own here.
  EXPECT_EQ(slurp(second), text);
  LkmPsect *p = lkm_find_psect("lib dir/x.obj", "text1");
  ASSERT_NE(p, nullptr);
  // Added with a null class; the "-" read from the file is the same value the adder had stored.
  EXPECT_STREQ(p->lkmps_class, "-");
  EXPECT_EQ(p->lkmps_load, 0x800u);
  EXPECT_EQ(p->lkmps_delta, 2u);
  LkmSymbol *s = lkm_find_symbol("_main");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lkmsym_adjust, -4);
  EXPECT_EQ(s->lkmsym_value, 0x200u);
  EXPECT_STREQ(s->lkmsym_obj, "main.obj");
  auto ls = items<LkmLine>(lkm_lines_of_object("main.obj"));
  ASSERT_EQ(ls.size(), 2u);
  EXPECT_STREQ(ls[0]->lkmln_file, "C:\\src\\main.c");
  EXPECT_EQ(ls[0]->lkmln_line, 10u);
  EXPECT_EQ(lkm_find_unused("CODE")->lkmun_delta, 2u);
  EXPECT_EQ(lkm_find_segment("text0")->lkmseg_file, 0x200u);
  EXPECT_EQ(lkm_find_dabs("_port")->lkmdabs_size, 1u);
  // The record read back under the name "-" is still there as a nameless one.
  EXPECT_EQ(items<LkmDabs>(lkm_dabs()).size(), 2u);
  LkmNote *n = lkm_find_note("codecov_info_hdr");
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->lkmnp_length, 20u);
  EXPECT_EQ(n->lkmnp_data[19], static_cast<uint8_t>(19 * 13));
  EXPECT_EQ(items<LkmSplit>(lkm_splits()).size(), 1u);
}

// A load of some sections gives those sections' records as a whole load
// does and none of the others: the model written back is the whole file
// without the rows of the sections passed over.
TEST_F(Lkm, SectionsChosenReadAsAWholeLoadReadsThem) {
  fill();
  lkm_sort_lines();
  std::string whole = dir + "/whole.lkm", part = dir + "/part.lkm";
  ASSERT_EQ(lkm_write(whole.c_str()), 0);
  const std::string text = slurp(whole);
  // Each section alone, then several together, then none and all.
  const unsigned choices[] = {LKM_PSECTS, LKM_UNUSED,   LKM_LINETAB, LKM_SYMTAB,
                              LKM_SPLITSTAB, LKM_DABS, LKM_SEGMENTS, LKM_NOTES,
                              LKM_PSECTS | LKM_SYMTAB | LKM_SPLITSTAB, 0, LKM_ALL_SECTIONS};
  for (unsigned chosen : choices) {
    // The whole file's lines, the rows of the sections not chosen left out.
    std::string want;
    // Counts the section headers from PSECTS = 0; "%LKM" is not one of them. The count is used as
    // a bit number below, so the flags must be single bits in the order of the sections in the
    // file.
    int section = -1;
    for (size_t b = 0; b < text.size();) {
      // At the last line this relies on the file ending in a newline: npos + 1 would be 0 and the
      // loop would start again.
      size_t e = text.find('\n', b) + 1;
      std::string line = text.substr(b, e - b);
      b = e;
      if (line[0] == '%' && line != "%LKM\n") section++;
      // The "$" lines that name an object file or a note count as rows and go with their section.
      // Headers and comments are written even for a section without records, so they are always
      // expected.
      bool row = line[0] != '%' && line[0] != '#';
      if (!row || (chosen & (1u << section)) != 0) want += line;
    }
    ASSERT_TRUE(lkm_load_sections(whole.c_str(), chosen)) << chosen;
    EXPECT_EQ(out, "");
    ASSERT_EQ(lkm_write(part.c_str()), 0);
    EXPECT_EQ(slurp(part), want) << chosen;
  }

  // Malformed rows of a section passed over are not looked at; those of a
  // chosen one are reported at their line, counted across the others.
  std::string bad = withSection("PSECTS", "text CODE 0 0 0 1 1\n$\n");
  bad.insert(bad.find("%LINETAB\n"), "RAM 2G-6H 1\n");
  bad.insert(bad.find("%SPLITSTAB\n"), "s 1 x C 0 p a.obj\n");
  std::string path = write("bad.lkm", bad);
  out.clear();
  ASSERT_TRUE(lkm_load_sections(path.c_str(), LKM_PSECTS | LKM_SYMTAB));
  EXPECT_EQ(out, path + ": 3: (1437) LKM error: psect defined outside of an object file\n" +
                     path + ": 4: (1437) LKM error: Nameless object file\n" +
                     path + ": 9: (1437) LKM error: token 2 is not unsigned long of base 16\n");
  out.clear();
  ASSERT_TRUE(lkm_load_sections(path.c_str(), LKM_UNUSED));
  EXPECT_EQ(out, path + ": 6: (1437) LKM error: low address of token 1 is not an unsigned long of base 16\n" +
                     path + ": 6: (1437) LKM error: high address of token 1 is not an unsigned long of base 16\n");

  // A missing section is found missing whatever is chosen.
  std::string cut = write("cut.lkm", "%LKM\n%PSECTS\n$a.obj\np C 0 0 0 1 1\n%UNUSED\n%LINETAB\n%SYMTAB\n");
  for (unsigned chosen : {0u, unsigned{LKM_UNUSED}, unsigned{LKM_ALL_SECTIONS}}) {
    out.clear();
    EXPECT_FALSE(lkm_load_sections(cut.c_str(), chosen));
    EXPECT_EQ(out, cut + ": 7: (1437) LKM error: Did not find section %SPLITSTAB\n");
    EXPECT_EQ(lkm_initialised(), 0);
  }
}

// The number fields are written directly: each must give what printf's
// formats of the file give.
TEST(LkmFieldText, WritersMatchPrintfAtEdgeValues) {
  const uint64_t values[] = {0,    1,          0xF,           0x10,           9,         10,
                             99,   100,        0xFF,          0x100,          UINT32_MAX,
                             uint64_t{UINT32_MAX} + 1,        INT64_MAX,      UINT64_MAX};
  // The longest text is UINT64_MAX in decimal, 20 digits, so 32 bytes are enough for every value.
  char want[32], got[32];
  for (uint64_t v : values) {
    snprintf(want, sizeof want, "%" PRIX64, v);
    // What the writer returns tells where its text stops, so got needs no terminating NUL.
    EXPECT_EQ(std::string(got, lkm_putHex(got, v)), want) << v;
    snprintf(want, sizeof want, "%" PRIu64, v);
    EXPECT_EQ(std::string(got, lkm_putDecimal(got, v)), want) << v;
  }
  for (unsigned b = 0; b < 256; b++) {
    snprintf(want, sizeof want, "%02X", b);
    // A byte always has two digits, with a leading zero below 0x10.
    EXPECT_EQ(std::string(got, lkm_putByte(got, static_cast<uint8_t>(b))), want) << b;
  }
}

// Rows at the fields' edge values, more rows than the writer's buffer holds
// and a field longer than it: the file is what the formats make of them.
TEST_F(Lkm, EdgeValuesAndLongRowsAreWrittenAsTheFormatsGiveThem) {
  std::string longName(20000, 'n');
  // The space and the delta of a psect row are decimal, the addresses and the length hexadecimal,
  // so the two UINT32_MAX fields appear as 4294967295 in the row expected below.
  lkm_add_psect("a.obj", longName.c_str(), "CODE", UINT32_MAX, UINT64_MAX, 0, 0x10, UINT32_MAX);
  lkm_add_segment("seg", 0, 0xF, UINT64_MAX, UINT32_MAX, 1);
  lkm_add_dabs("d", 1, 0, UINT32_MAX);
  lkm_add_unused("CODE", 1, 0, UINT64_MAX);
  lkm_add_line("a.obj", "a.c", UINT64_MAX, 0x10, "text", "CODE");
  // INT64_MIN has no positive counterpart in int64_t, so its magnitude can only be formed in
  // unsigned arithmetic.
  lkm_add_symbol("min", 0, INT64_MIN, "CODE", 0, "text", "a.obj");
  lkm_add_symbol(longName.c_str(), UINT64_MAX, INT64_MAX, "CODE", UINT32_MAX, "text", "a.obj");
  char label[16];
  for (int i = 0; i < 3000; i++) {
    snprintf(label, sizeof label, "s%d", i);
    lkm_add_symbol(label, static_cast<uint64_t>(i) * 0x1111, -i, "CODE", 1, "text", "a.obj");
  }
  std::string path = dir + "/edge.lkm";
  ASSERT_EQ(lkm_write(path.c_str()), 0);
  std::string text = slurp(path);
  EXPECT_NE(text.find("\n$a.obj\n" + longName + " CODE 4294967295 FFFFFFFFFFFFFFFF 0 10 4294967295\n"),
            std::string::npos);
  // The size given as UINT32_MAX is hexadecimal in segment and absolute-data rows: FFFFFFFF here,
  // where the psect row has 4294967295.
  EXPECT_NE(text.find("\nseg 0 F FFFFFFFFFFFFFFFF FFFFFFFF 1\n"), std::string::npos);
  EXPECT_NE(text.find("\nd 1 0 FFFFFFFF\n"), std::string::npos);
  EXPECT_NE(text.find("\nCODE 0-FFFFFFFFFFFFFFFF 1\n"), std::string::npos);
  EXPECT_NE(text.find("\n10 text CODE >18446744073709551615:a.c\n"), std::string::npos);

  std::string rows;
  char row[128];
  for (LkmSymbol *s : items<LkmSymbol>(lkm_symbols())) {
    // Subtracting from 0 in uint64_t gives the magnitude without signed overflow: for INT64_MIN, m
    // and 0 - m are both 0x8000000000000000.
    uint64_t m = static_cast<uint64_t>(s->lkmsym_adjust);
    snprintf(row, sizeof row, " %" PRIX64 " %s%" PRIX64 " %s %u %s %s\n", s->lkmsym_value,
             s->lkmsym_adjust < 0 ? "-" : "", s->lkmsym_adjust < 0 ? 0 - m : m, s->lkmsym_class,
             s->lkmsym_space, s->lkmsym_psect, s->lkmsym_obj);
    // The label is joined outside the 128-byte buffer because one label has 20000 characters and
    // snprintf would cut the row short.
    rows += s->lkmsym_label + std::string(row);
  }
  size_t at = text.find("\n%SYMTAB\n");
  ASSERT_NE(at, std::string::npos);
  // The 9 is the length of "\n%SYMTAB\n", so the comparison starts at the first symbol row and
  // covers the whole section at once.
  EXPECT_EQ(text.substr(at + 9, rows.size()), rows);
  // The comment of the next section follows immediately, so the table has no rows beyond those
  // expected.
  EXPECT_EQ(text.compare(at + 9 + rows.size(), 13, "# %SPLITSTAB "), 0);
  EXPECT_NE(rows.find("\nmin 0 -8000000000000000 CODE 0 text a.obj\n"), std::string::npos);
  // And it reads back to the same file.
  ASSERT_TRUE(lkm_load(path.c_str()));
  std::string again = dir + "/again.lkm";
  ASSERT_EQ(lkm_write(again.c_str()), 0);
  EXPECT_EQ(slurp(again), text);
}

TEST_F(Lkm, EmptyModelFileAndMissingSections) {
  std::string path = dir + "/empty.lkm";
  lkm_load(nullptr);
  // A model without records must still write every section header, since the load that follows
  // fails when one is missing.
  ASSERT_EQ(lkm_write(path.c_str()), 0);
  ASSERT_TRUE(lkm_load(path.c_str()));
  // This text has headers but no comment lines, which shows that the reader does not depend on the
  // comments the writer adds.
  EXPECT_TRUE(load(kEmptyFile));
  EXPECT_EQ(out, "");
  EXPECT_EQ(lkm_initialised(), 1);

  // The file ends after the SYMTAB rows.
  std::string cut = "%LKM\n%PSECTS\n$a.obj\np C 0 0 0 1 1\n%UNUSED\n%LINETAB\n%SYMTAB\ns 1 0 C 0 p a.obj\n";
  EXPECT_FALSE(load(cut));
  EXPECT_EQ(out, dir + "/t.lkm: 8: (1437) LKM error: Did not find section %SPLITSTAB\n");
  EXPECT_EQ(lkm_initialised(), 0);
  // The symbol row and the psect had been read before the missing section was noticed; none of it
  // stays available after the failure.
  EXPECT_EQ(lkm_find_symbol("s"), nullptr);
  EXPECT_EQ(items<LkmPsect>(lkm_psects()).size(), 0u);

  // Sections out of order.
  EXPECT_FALSE(load("%LKM\n%UNUSED\n"));
  EXPECT_EQ(out, dir + "/t.lkm: 2: (1437) LKM error: Did not find section %PSECTS\n");
  // A message after the read names no LKM file.
  lkm_init();
  out.clear();
  lkm_add_split("", "");
  // Both names are empty but only the parent is reported, as the check ends at the first fault.
  EXPECT_EQ(out, "(1437) LKM error: parent of a psect split is NULL or an empty string\n");
}

TEST_F(Lkm, IsLkmLooksAtTheFirstRealLine) {
  struct Case {
    const char *text;
    bool is;
  } cases[] = {
      {"%LKM\n", true},    {"# comment\n\n%LKM extra\n", true}, {"\r\n%LKM\r\n", true},
      {"%LK\n", false},    {"x\n%LKM\n", false},                 {"", false},
      {"%LKM", false},  // a last line without a newline is not read
  };
  // Comments and blank lines, with either line ending, are passed over before the decision, and
  // text after "%LKM" is allowed. Any other first line decides against the file, even when "%LKM"
  // follows it.
  for (const Case &c : cases) {
    std::string path = write("is.lkm", c.text);
    FILE *fp = fopen(path.c_str(), "r");
    EXPECT_EQ(lkm_isLKM(fp), c.is) << c.text;
    // lkm_isLKM leaves the stream open, so the caller closes it.
    fclose(fp);
  }
  EXPECT_FALSE(lkm_isLKM(nullptr));
}

TEST_F(Lkm, RowsReadAsTheFileSays) {
  std::string f = kEmptyFile;
  // Works like withSection but on one text, so rows for several sections can be collected. Each
  // call searches for its header anew, and earlier insertions do not disturb it.
  auto put = [&f](const char *section, const std::string &rows) {
    std::string hdr = std::string("%") + section + "\n";
    f.insert(f.find(hdr) + hdr.size(), rows);
  };
  // Carriage returns are not part of the fields, and comments and blank lines may stand between
  // rows. The name after "$" is taken to the end of the line, blanks included.
  put("PSECTS", "# comment inside\r\n$my dir/a b.obj\r\ntext CODE 0 10 10 8 2\r\n\r\n");
  // The second range has no low address. It is reported and yet added as 0 to 0, so two ranges are
  // found below.
  put("UNUSED", "RAM 20-6F 1\nRAM -6F 1\n");
  put("LINETAB", "$a.obj\n10 text CODE >12:C:\\dir\\a.c\n");
  // With "tabbed\t1" as token 0, every later field moves one place: 0 is the value, C the
  // adjustment, 0 the class, "p" stands where the decimal space belongs, "o" becomes the psect and
  // token 6 is missing. The row still yields a symbol.
  put("SYMTAB", "neg 10 -4 CODE 0 text a.obj\ntabbed\t1 0 C 0 p o\nsp 1 0 C 0 p my dir/a b.obj\n");
  put("NOTES", "$n 20\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
  EXPECT_TRUE(load(f));
  EXPECT_EQ(out,
            dir + "/t.lkm: 9: (1437) LKM error: token 1 is not a valid range token\n" +
                // A tab separates no fields: "tabbed\t1" is the label.
                dir + "/t.lkm: 15: (1437) LKM error: token 4 is not unsigned long of base 10\n" +
                dir + "/t.lkm: 15: (1437) LKM error: no token at index 6\n" +
                dir + "/t.lkm: 15: (1437) LKM error: symbol's (tabbed\t1) object file name is an empty string\n" +
                dir + "/t.lkm: 22: (1437) LKM error: note-psect \"n\" has length 20, but read only 16 bytes\n");
  ASSERT_NE(lkm_find_psect("my dir/a b.obj", "text"), nullptr);
  auto us = items<AddressRange>(vec_copy(lkm_find_unused("RAM")->lkmun_ranges));
  ASSERT_EQ(us.size(), 2u);
  EXPECT_EQ(us[0]->lo, 0x20u);
  EXPECT_EQ(us[0]->hi, 0x6Fu);
  EXPECT_EQ(us[1]->lo, 0u);
  EXPECT_EQ(us[1]->hi, 0u);
  auto ls = items<LkmLine>(lkm_lines_of_object("a.obj"));
  ASSERT_EQ(ls.size(), 1u);
  EXPECT_EQ(ls[0]->lkmln_line, 12u);
  // Only the first colon separates the line number from the file name; the one after the drive
  // letter belongs to the name.
  EXPECT_STREQ(ls[0]->lkmln_file, "C:\\dir\\a.c");
  EXPECT_EQ(lkm_find_symbol("neg")->lkmsym_adjust, -4);
  // In a symbol row the object name is an ordinary token that stops at the first blank, unlike the
  // name on a "$" line.
  EXPECT_STREQ(lkm_find_symbol("sp")->lkmsym_obj, "my");
  EXPECT_NE(lkm_find_symbol("tabbed\t1"), nullptr);

  // The same note followed by a line beginning with "%": no length message.
  std::string g = withSection("NOTES", "$n 20\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n%END\n");
  EXPECT_TRUE(load(g));
  EXPECT_EQ(out, "");

  // Written back, the negative adjustment keeps its form.
  std::string path = dir + "/back.lkm";
  ASSERT_TRUE(load(withSection("SYMTAB", "neg 10 -4 CODE 0 text a.obj\n")));
  ASSERT_EQ(lkm_write(path.c_str()), 0);
  EXPECT_NE(slurp(path).find("\nneg 10 -4 CODE 0 text a.obj\n"), std::string::npos);
}

// The file is cut into lines in place: a NUL ends a line's text, and a
// last line without its newline is not read.
TEST_F(Lkm, LineEndsNulsAndAnUnfinishedLastLine) {
  const char kRows[] = "a 1 0 CODE 0 text a.obj\nb\0 2 0 CODE 0 text a.obj\n";
  // The explicit length is needed because the text contains a NUL, at which a plain conversion
  // from a C string would stop; the 1 leaves out the literal's own terminator.
  std::string rows(kRows, sizeof kRows - 1);
  EXPECT_TRUE(load(withSection("SYMTAB", rows) + "$n 1\n01"));
  std::string expected;
  auto at = [&](int line, const std::string &text) {
    expected += dir + "/t.lkm: " + std::to_string(line) + ": (1437) LKM error: " + text + "\n";
  };
  for (int i = 1; i <= 6; i++) at(7, "no token at index " + std::to_string(i));
  at(7, "symbol's (b) linker class is an empty string");
  at(7, "symbol's (b) psect is an empty string");
  at(7, "symbol's (b) object file name is an empty string");
  at(12, "note-psect \"n\" has length 1, but read only 0 bytes");
  EXPECT_EQ(out, expected);
  EXPECT_EQ(lkm_find_symbol("a")->lkmsym_value, 1u);
  // Despite the nine messages the symbol was added, with an empty psect and not the "-" that a
  // null would give.
  EXPECT_STREQ(lkm_find_symbol("b")->lkmsym_psect, "");
  EXPECT_EQ(lkm_find_note("n"), nullptr);  // no byte of it was read
}

TEST_F(Lkm, MalformedRowsAreReportedAtTheirLine) {
  struct Case {
    const char *section;
    const char *rows;
    const char *messages;  // each "LINE: text", joined by '|'
  } cases[] = {
      {"PSECTS", "text CODE 0 0 0 1 1\n", "3: psect defined outside of an object file"},
      {"PSECTS", "$\n", "3: Nameless object file"},
      {"PSECTS", "$a\np C 0 0 0 1 1\np C 0 0 0 1 1\n",
       "5: psect (p) from object file \"a\" already defined|5: duplicate psect entry"},
      {"PSECTS", "$a\np C 4294967296 0 0 1 99999999999\n",
       "4: value of token 2 (base 10) is wider than unsigned int|"
       "4: value of token 6 (base 10) is wider than unsigned int"},
      {"PSECTS", "$a\np C 0 0x10 0 1\n",
       "4: token 3 is not unsigned long of base 16|4: no token at index 6|4: psect with a zero delta"},
      {"UNUSED", "RAM 2G-6H 1\n",
       "4: low address of token 1 is not an unsigned long of base 16|"
       "4: high address of token 1 is not an unsigned long of base 16"},
      {"LINETAB", "$a\n10 text CODE 12:a.c\n", "6: missing line:file token"},
      {"LINETAB", "$a\n10 text CODE >\n", "6: missing line:file token"},
      {"LINETAB", "$a\n10 text CODE >12\n", "6: Invalid line:file token|6: no source file defined for the line"},
      {"LINETAB", "$a\n10 text CODE >1x:a.c\n", "6: line number (1x) is not an unsigned long of base 10"},
      {"LINETAB", "10 text CODE >1:a.c\n", "5: no object file defined for the line"},
      {"SEGMENTS", "s 0 0 0 100000000 0\n", "9: segment (s) has a zero delta"},
      {"DABS", "d 0 10 1FFFFFFFF\n", ""},
      {"NOTES", "01\n", "10: missing note-psect name and length"},
      {"NOTES", "$ 4\n", "10: missing note-psect name"},
      {"NOTES", "$n 0\n", "10: note-psect cannot have zero length"},
      {"NOTES", "$n 1\n100\n", "11: value of token 0 (base 16) is wider than unsigned char"},
      {"NOTES", "$n 17\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\n",
       "11: line must contain (0,16] bytes of data|"
       "11: note-psect \"n\" has length 17, but read only 16 bytes"},
      {"NOTES", "$n 1\n   \n",
       "11: line must contain (0,16] bytes of data|11: note-psect \"n\" has length 1, but read only 0 bytes"},
  };
  for (const Case &c : cases) {
    // A malformed row never makes the load fail: it is reported, and reading goes on with the next
    // row. Callers who need a faultless file cannot rely on the result alone.
    bool ok = load(withSection(c.section, c.rows));
    EXPECT_TRUE(ok) << c.rows;
    std::string want;
    std::string m = c.messages;
    // Splits the expected messages at "|". For the last one e is the length of the text, so b
    // moves one past it and ends the loop; an empty text expects no message at all.
    for (size_t b = 0; !m.empty() && b <= m.size();) {
      size_t e = m.find('|', b);
      if (e == std::string::npos) e = m.size();
      std::string item = m.substr(b, e - b);
      size_t colon = item.find(": ");
      want += dir + "/t.lkm: " + item.substr(0, colon) + ": (1437) LKM error: " + item.substr(colon + 2) + "\n";
      b = e + 1;
    }
    EXPECT_EQ(out, want) << c.rows;
  }
  // The DABS size keeps its low 32 bits without a message.
  ASSERT_TRUE(load(withSection("DABS", "d 0 10 1FFFFFFFF\n")));
  EXPECT_EQ(lkm_find_dabs("d")->lkmdabs_size, 0xFFFFFFFFu);
}

TEST_F(Lkm, UnopenableAndUncreatableFilesAreFatal) {
  std::string missing = dir + "/none.lkm";
  // The message for a file that cannot be opened ends with the system's reason; the one for a file
  // that cannot be created, below, has none.
  EXPECT_EQ(fatalOf([&] { lkm_load(missing.c_str()); }),
            "(141) can't open LKM file \"" + missing + "\": No such file or directory\n");
  // The parent directories do not exist, so opening the file for writing must fail.
  std::string bad = dir + "/no/such/dir/x.lkm";
  lkm_init();
  EXPECT_EQ(fatalOf([&] { lkm_write(bad.c_str()); }), "(378) can't create LKM file \"" + bad + "\"\n");
}

TEST_F(Lkm, LongLinesAndManyRowsReadInLinearTime) {
  // 100000 symbols and one 1 MB object-file name.
  std::string rows;
  for (int i = 0; i < 100000; i++) {
    std::string n = std::to_string(i);
    rows += 's';
    rows += n;
    rows += ' ';
    // The value column is hexadecimal, but a decimal number has only digits valid there, so no row
    // is reported.
    rows += n;
    rows += " 0 C 0 p o\n";
  }
  std::string f = withSection("SYMTAB", rows);
  std::string longName(1 << 20, 'n');
  // The 8 is the length of "%PSECTS\n"; the object file and its psect go in as the first rows of
  // that section.
  f.insert(f.find("%PSECTS\n") + 8, "$" + longName + "\np C 0 0 0 1 1\n");
  ASSERT_TRUE(load(f));
  EXPECT_EQ(out, "");
  EXPECT_EQ(items<LkmSymbol>(lkm_symbols()).size(), 100000u);
  // Finding the psect by the full name of 1048576 characters shows that neither the reader nor the
  // table has cut it.
  EXPECT_NE(lkm_find_psect(longName.c_str(), "p"), nullptr);
}

}  // namespace

// The symbol-file reader: symbols with and without adjustments, psect bounds
// in either order, segments, functions, the ignored locals, the iterators
// and filters, the vector queries and the printed error texts.
#include <set>
#include <string>

#include "c/common/lkm/sym_table.h"
#include "c/common/lkm/tests/lkmtest.h"
#include "common/hash.h"
#include "common/vector.h"

namespace {

using lkmtest::out;

const char kSymbols[] =
    "_main 200 text 0\n"
    "_abs\t10\tABS\t0\n"
    "__Ltext 100 text 0\n"
    "__Htext 300 text 0\n"
    "__Btext 80 text 0\n"
    "__Hdata 500 data 1\n"
    "__Ldata 400 data 1\n"
    "__Hbss 40 bss 1\n"
    "_edge 300 text 0\n"
    "_f 120 -8 text 0\n"
    "__end_of_f 130 text 0\n"
    "__end_of_g 50 text 0\n"
    "cafe_sym 10 cafe data 1\n"
    "_d 480 data 1\n"
    "vector_4 4 ABS 0\n"
    "vector_10 10 ABS 0\n"
    "vector_010 10 ABS 0\n"
    "_main 999 text 0\n"
    "   \n"
    "%segments\n"
    "text 100 2FF CODE 0 0\n"
    "bank1 A0 EF BANK1 1 1\n"
    "%locals\n"
    "__Lfake 10 text 0\n"
    "_local 20 text 0\n";

class SymTable : public lkmtest::Test {
protected:
  void SetUp() override {
    Test::SetUp();
    symt_init();
  }
  void TearDown() override {
    symt_free();
    Test::TearDown();
  }
  std::set<std::string> iterate() {
    std::set<std::string> names;
    symt_symbol_iter(0);
    while (const char *n = symt_symbol_iter(1)) names.insert(n);
    return names;
  }
};

TEST_F(SymTable, ReadsSymbolsPsectsSegmentsAndFunctions) {
  ASSERT_EQ(symt_read(write("a.sym", kSymbols).c_str()), 1);
  EXPECT_EQ(out, "Error (process_line): symbol (_main) redefined in file\n");
  EXPECT_EQ(symt_value("_main"), 0x200u);
  EXPECT_STREQ(symt_psect_field("_abs"), "ABS");
  EXPECT_EQ(symt_adjust("_f"), static_cast<uint64_t>(-8));
  EXPECT_EQ(symt_adjust("_main"), 0u);
  // A psect field of hexadecimal digits alone is an adjustment.
  EXPECT_EQ(symt_adjust("cafe_sym"), 0xCAFEu);
  EXPECT_STREQ(symt_psect_field("cafe_sym"), "data");
  EXPECT_EQ(symt_value("_missing"), 0u);
  EXPECT_FALSE(symt_has_symbol("__Lfake"));
  EXPECT_FALSE(symt_has_symbol("_local"));
  EXPECT_EQ(symt_symbol_count(), 17u);

  EXPECT_EQ(symt_psect_low("text"), 0x100u);
  EXPECT_EQ(symt_psect_length("text"), 0x200u);
  EXPECT_EQ(symt_psect_base("text"), 0x80u);
  EXPECT_EQ(symt_psect_low("data"), 0x400u);
  EXPECT_EQ(symt_psect_length("data"), 0x100u);
  EXPECT_EQ(symt_psect_low("bss"), 0u);
  EXPECT_EQ(symt_psect_length("bss"), 0x40u);
  EXPECT_STREQ(symt_psect_bound_field("bss"), "bss");
  EXPECT_EQ(symt_psect_count(), 3u);
  EXPECT_EQ(symt_psect_length("none"), 0u);

  // The end of a psect belongs to it for the symbols, not for contains.
  EXPECT_STREQ(symt_psect_name_of("_edge"), "text");
  EXPECT_FALSE(symt_psect_contains(0x300, "text"));
  EXPECT_TRUE(symt_psect_contains(0x2FF, "text"));
  EXPECT_FALSE(symt_psect_contains(0x10, "none"));
  EXPECT_STREQ(symt_psect_name_of("__Hdata"), "data");
  EXPECT_STREQ(symt_psect_name_of("_d"), "data");
  EXPECT_STREQ(symt_psect_name_of("_abs"), "bss");  // by its value, whatever its field
  EXPECT_EQ(symt_compare_psect("_main", "text"), 0);
  EXPECT_LT(symt_compare_psect("_main", "a"), 0);
  EXPECT_EQ(symt_compare_psect("_missing", "a"), 0);

  Vector *segs = symt_segments();
  ASSERT_EQ(vec_size(segs), 2u);
  auto *s0 = static_cast<SymtSegment *>(vec_elementAt(segs, 0));
  EXPECT_STREQ(s0->name, "text");
  EXPECT_EQ(s0->length, 0x200u);
  auto *s1 = static_cast<SymtSegment *>(vec_elementAt(segs, 1));
  EXPECT_STREQ(s1->cls, "BANK1");
  EXPECT_EQ(s1->selector, 1u);
  EXPECT_EQ(s1->space, 1u);

  ASSERT_EQ(symt_function_count(), 2u);
  auto *f = static_cast<SymtFunction *>(vec_elementAt(symt_functions(), 0));
  EXPECT_STREQ(f->name, "_f");
  EXPECT_EQ(f->start, 0x120u);
  EXPECT_EQ(f->size, 0x10u);
  EXPECT_EQ(f->adjust, static_cast<uint64_t>(-8));
  auto *g = static_cast<SymtFunction *>(vec_elementAt(symt_functions(), 1));
  EXPECT_EQ(g->start, 0u);
  EXPECT_EQ(g->size, 0x50u);
  EXPECT_EQ(symt_functions_size(), 0x60u);
}

TEST_F(SymTable, IteratorsAndFilters) {
  ASSERT_EQ(symt_read(write("a.sym", kSymbols).c_str()), 1);
  EXPECT_EQ(iterate().size(), 17u);
  EXPECT_EQ(symt_symbol_iter_state(), 2);
  EXPECT_EQ(symt_symbol_iter(1), nullptr);  // done until a reset

  symt_set_psect_filter("data");
  EXPECT_EQ(symt_get_filter(), symt_in_filter_psect);
  EXPECT_STREQ(symt_psect_filter(), "data");
  EXPECT_EQ(iterate(), (std::set<std::string>{"__Hdata", "__Ldata", "_d"}));
  symt_set_psect_filter(nullptr);
  EXPECT_EQ(symt_get_filter(), nullptr);
  EXPECT_EQ(symt_psect_filter(), nullptr);

  symt_set_filter([](const char *name, uint32_t) { return name[0] == 'v' ? 1 : 0; });
  EXPECT_EQ(iterate(), (std::set<std::string>{"vector_4", "vector_10", "vector_010"}));
  symt_set_filter(nullptr);

  std::set<std::string> psects;
  symt_psect_iter(0);
  while (const SymtPsect *p = symt_psect_iter(1)) psects.insert(p->name);
  EXPECT_EQ(psects, (std::set<std::string>{"text", "data", "bss"}));
  EXPECT_EQ(symt_psect_iter_state(), 2);

  out.clear();
  EXPECT_EQ(symt_symbol_iter(7), nullptr);
  EXPECT_EQ(symt_psect_iter(-1), nullptr);
  EXPECT_EQ(out, "Unknown iterator command (7)\nUnknown iterator command (-1)\n");
}

TEST_F(SymTable, NamesComeInTheOrderOfTheSymbolHashTable) {
  std::string text;
  std::vector<std::string> names;
  for (int i = 0; i < 6000; i++) names.push_back("_sym" + std::to_string(i * 7919 % 6000));
  // Bytes above 0x7F count as the hash takes them (signed).
  for (int i = 0; i < 40; i++) names.push_back("_\xE9t\xFF" + std::to_string(i));
  for (const auto &n : names) text += n + " 1 text 0\n";
  ASSERT_EQ(symt_read(write("a.sym", text).c_str()), 1);
  HashTable *t = hash_new(2777, hash_strHash, hash_strCompare);
  for (const auto &n : names) hash_insert(t, n.c_str(), nullptr);
  Vector *keys = hash_keys(t);
  symt_symbol_iter(0);
  for (uint32_t i = 0; i < vec_size(keys); i++) {
    const char *n = symt_symbol_iter(1);
    ASSERT_NE(n, nullptr);
    ASSERT_STREQ(n, static_cast<const char *>(vec_elementAt(keys, i)));
  }
  EXPECT_EQ(symt_symbol_iter(1), nullptr);
  vec_destroy(keys);
  hash_destroy(t);
}

TEST_F(SymTable, VectorQueries) {
  ASSERT_EQ(symt_read(write("a.sym", kSymbols).c_str()), 1);
  EXPECT_TRUE(symt_has_vector(4));
  EXPECT_TRUE(symt_has_vector(0x10));
  EXPECT_FALSE(symt_has_vector(8));
  EXPECT_TRUE(symt_has_any_vector_in(5, 0x10));
  EXPECT_FALSE(symt_has_any_vector_in(5, 0xF));
  EXPECT_TRUE(symt_has_any_vector_in(0, UINT64_MAX));
  out.clear();
  EXPECT_FALSE(symt_has_any_vector_in(8, 4));
  EXPECT_EQ(out, "Error (symt_has_any_vector_in): lo (8) must be <= hi (4)\n");
}

TEST_F(SymTable, MissingFileAndRereading) {
  EXPECT_EQ(symt_read((dir + "/none.sym").c_str()), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(symt_symbol_count(), 0u);
  EXPECT_EQ(symt_value("x"), 0u);
  ASSERT_EQ(symt_read(write("a.sym", "a 1 t 0\n").c_str()), 1);
  ASSERT_EQ(symt_read(write("b.sym", "a 2 t 0\nb 3 t 0\n").c_str()), 1);
  EXPECT_EQ(out, "Error (process_line): symbol (a) redefined in file\n");
  EXPECT_EQ(symt_value("a"), 1u);
  EXPECT_EQ(symt_symbol_count(), 2u);
  // The texts handed out outlive the tables, as interned texts do: a caller
  // may keep them across a fresh start and another read.
  const SymtSymbol *b = symt_symbol("b");
  ASSERT_NE(b, nullptr);
  const char *name = b->name, *field = b->psectField;
  symt_init();
  EXPECT_EQ(symt_symbol_count(), 0u);
  EXPECT_EQ(symt_function_count(), 0u);
  // A name and value only: the other fields read as none and 0.
  ASSERT_EQ(symt_read(write("c.sym", "lonely 2A\nnovalue\n").c_str()), 1);
  EXPECT_STREQ(name, "b");
  EXPECT_STREQ(field, "t");
  EXPECT_EQ(symt_value("lonely"), 0x2Au);
  EXPECT_EQ(symt_psect_field("lonely"), nullptr);
  EXPECT_TRUE(symt_has_symbol("novalue"));
}

TEST_F(SymTable, ManySymbolsAndPsectsReadWithoutTheirProduct) {
  // 20000 psects of 0x10 units and 100000 symbols, one in every other slot.
  std::string text;
  for (int i = 0; i < 20000; i++) {
    char line[96];
    snprintf(line, sizeof line, "__Lp%d %X p%d 0\n__Hp%d %X p%d 0\n", i, i * 0x20, i, i, i * 0x20 + 0x10, i);
    text += line;
  }
  for (int i = 0; i < 100000; i++) {
    char line[64];
    snprintf(line, sizeof line, "s%d %X x 0\n", i, i * 4);
    text += line;
  }
  ASSERT_EQ(symt_read(write("big.sym", text).c_str()), 1);
  EXPECT_EQ(symt_symbol_count(), 140000u);
  EXPECT_STREQ(symt_psect_name_of("s8"), "p1");      // 0x20
  EXPECT_STREQ(symt_psect_name_of("s12"), "p1");     // 0x30, the inclusive end
  EXPECT_EQ(symt_psect_name_of("s13"), nullptr);     // 0x34, between psects
}

}  // namespace

// Lines are taken as a 1024-byte line buffer gives them: a longer line in
// pieces of 1023 characters, each read as a line of its own; a NUL ends a
// line's text; a last line without its newline is still read.
TEST_F(SymTable, LinesAreCutAsTheLineBufferCutsThem) {
  const std::string longName = "n" + std::string(1019, 'a');
  std::string text = longName + " 5 text 0\n";  // 1031 bytes: "text 0\n" is a piece of its own
  text += std::string("nul\0junk 9 p 0\n", 15);
  text += " \t\r\n";
  text += "last 7 p 1";
  ASSERT_EQ(symt_read(write("p.sym", text).c_str()), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(symt_value(longName.c_str()), 5u);
  EXPECT_EQ(symt_psect_field(longName.c_str()), nullptr);
  EXPECT_TRUE(symt_has_symbol("text"));
  EXPECT_EQ(symt_value("text"), 0u);
  EXPECT_TRUE(symt_has_symbol("nul"));
  EXPECT_FALSE(symt_has_symbol("junk"));
  EXPECT_EQ(symt_value("last"), 7u);
  EXPECT_STREQ(symt_psect_field("last"), "p");
  EXPECT_EQ(symt_symbol_count(), 4u);
}

// The string records at the end of the intermediate code: which are
// written, their order, and the sharing of common tails.
#include <gtest/gtest.h>

#include "syntan/tests/support.h"

using syntest::SynRun;

namespace {

std::string written(std::vector<std::string> options, std::vector<syn::StringRec> recs, std::vector<int> used) {
  SynRun r(options);
  for (int u : used) syn::mark_string_used(*r.s, u);
  FILE *f = std::tmpfile();
  syn::ic_write_strings(*r.s, std::move(recs), f);
  std::string out = syntest::readAll(f);
  std::fclose(f);
  return out;
}

syn::StringRec rec(int label, const std::string &text, uint64_t quals = 0) {
  return syn::StringRec{label, quals, text + std::string(1, '\0')};
}

TEST(StringRecords, TailSharing) {
  // "hello" and "llo": the longer lists only the bytes the shorter lacks.
  EXPECT_EQ(written({}, {rec(1, "hello"), rec(2, "llo")}, {1, 2}), "[a 1 104 101 ]\n[a 2 108 108 111 0 ]\n");
  // With -V every record is whole.
  EXPECT_EQ(written({"-V"}, {rec(1, "hello"), rec(2, "llo")}, {1, 2}),
            "[a 1 104 101 108 108 111 0 ]\n[a 2 108 108 111 0 ]\n");
  // Two equal strings: the first record has no bytes at all.
  EXPECT_EQ(written({}, {rec(2, "ab"), rec(1, "ab")}, {1, 2}), "[a 1 ]\n[a 2 97 98 0 ]\n");
}

TEST(StringRecords, OrderAndUse) {
  // Qualifier bits first (larger first), then bytes from the end.
  EXPECT_EQ(written({}, {rec(1, "a"), rec(2, "b", 0x1)}, {1, 2}), "[a 2C 98 0 ]\n[a 1 97 0 ]\n");
  EXPECT_EQ(written({}, {rec(1, "xa"), rec(2, "xb")}, {1, 2}), "[a 2 120 98 0 ]\n[a 1 120 97 0 ]\n");
  // A record never referred to is dropped when there are several.
  EXPECT_EQ(written({}, {rec(1, "a"), rec(2, "b")}, {2}), "[a 2 98 0 ]\n");
  // A single record is written whether or not it was referred to.
  EXPECT_EQ(written({}, {rec(5, "z")}, {}), "[a 5 122 0 ]\n");
  // Bytes compare as signed characters: 0x80 sorts below 'a'.
  EXPECT_EQ(written({}, {rec(1, "\x80"), rec(2, "a")}, {1, 2}), "[a 2 97 0 ]\n[a 1 128 0 ]\n");
}

}  // namespace

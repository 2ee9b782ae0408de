// String cache: interning identity and limits, the string builders and the
// path helpers.
#include "common/stringcache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include "common/vector.h"

namespace {

TEST(StringCache, EqualTextsAreOneObject) {
  std::string a = "alpha", b = "alpha";
  const char *x = cache_string(a.c_str());
  EXPECT_NE(x, a.c_str());
  EXPECT_EQ(cache_string(b.c_str()), x);
  EXPECT_EQ(cache_sprintf("%s%c", "alph", 'a'), x);
  EXPECT_EQ(cache_string(nullptr), nullptr);

  char *mine = strdup("adopted text");
  EXPECT_EQ(cache_adopt(mine), mine);  // owned by the cache from now on
  EXPECT_EQ(cache_string("adopted text"), mine);
  char *again = strdup("adopted text");
  EXPECT_EQ(cache_adopt(again), mine);  // stays the caller's
  free(again);
}

// A view is interned by its bytes alone: the text after it, a prefix or an
// extension of it, and the length that crosses the hash's eight-byte words
// make other strings; the hash a caller gives is the cache's own.
TEST(StringCache, ViewsAreTheirBytes) {
  const char line[] = "movwf\t_counter_of_things,f";
  const char *name = cache_view(line + 6, 18);
  EXPECT_STREQ(name, "_counter_of_things");
  EXPECT_EQ(cache_string("_counter_of_things"), name);
  EXPECT_NE(cache_view(line + 6, 17), name);
  EXPECT_STREQ(cache_view(line + 6, 8), "_counter");
  EXPECT_NE(cache_view(line + 6, 8), cache_view(line + 6, 9));
  EXPECT_STREQ(cache_view(line, 0), "");
  EXPECT_EQ(cache_viewHashed(line + 6, 18, cache_hash(line + 6, 18)), name);
  std::string big(5000, 'x');  // longer than a block's share: a copy of its own
  EXPECT_EQ(cache_view(big.data(), big.size()), cache_string(big.c_str()));
}

// The hash reads a text's last few bytes in overlapping pieces: every byte
// of every length counts, the bytes after the text do not, and neither
// does where the text lies.
TEST(StringCache, HashTakesEveryByteAndNoMore) {
  for (size_t len = 1; len <= 23; len++) {
    std::string buf(len + 16, 'q');
    for (size_t i = 0; i < buf.size(); i++) buf[i] = static_cast<char>('a' + (i * 7) % 26);
    const char *text = buf.data() + 1;
    const uint32_t h = cache_hash(text, len);
    std::string moved = "..." + std::string(text, len) + "ZZZZZZZZ";
    EXPECT_EQ(cache_hash(moved.data() + 3, len), h) << len;
    for (size_t k = 0; k < len; k++) {
      std::string changed(text, len);
      changed[k] ^= 0x20;
      EXPECT_NE(cache_hash(changed.data(), len), h) << len << " " << k;
    }
  }
}

// The cache grows from a page of slots: every text entered before and
// after each growth is still found, as is a prefix of a longer text.
TEST(StringCache, ManyTextsStayOneObjectEach) {
  std::vector<const char *> first;
  for (int i = 0; i < 5000; i++) first.push_back(cache_string(("grow-" + std::to_string(i)).c_str()));
  for (int i = 0; i < 5000; i++) {
    std::string t = "grow-" + std::to_string(i);
    ASSERT_EQ(cache_string(t.c_str()), first[i]) << t;
    ASSERT_STREQ(first[i], t.c_str());
  }
  EXPECT_EQ(cache_stringN("grow-12345", 7), first[12]);
  EXPECT_NE(first[1], first[10]);
}

TEST(StringCache, ConcatKeepsANullOperandsPartner) {
  std::string s = "tail";
  EXPECT_EQ(cache_concat(nullptr, s.c_str()), s.c_str());
  EXPECT_EQ(cache_concat(s.c_str(), nullptr), s.c_str());
  EXPECT_EQ(cache_concat("a", "b"), cache_string("ab"));
}

TEST(StringCache, Formatting) {
  std::string big(10000, 'x');
  const char *r = cache_sprintf("<%s>", big.c_str());
  EXPECT_EQ(strlen(r), 10002u);
  EXPECT_EQ(cache_sprintfTabs("%d\t%s", 1, "b"), cache_string("1    b"));
  EXPECT_STREQ(cache_expandTabs("a\tb"), "a    b");
}

TEST(StringCache, Builders) {
  struct Case {
    const char *got, *want;
  } cases[] = {
      {cache_trim("xxaxx", "x"), "a"},
      {cache_trim("xxx", "x"), ""},
      {cache_trimSpace(" \t a b \n"), "a b"},
      {cache_chomp("line\r\n\n"), "line"},
      {cache_firstLine("one\rtwo\nthree"), "one"},
      {cache_toLower("MiXed1"), "mixed1"},
      {cache_toUpper("MiXed1"), "MIXED1"},
      {cache_translate("a-b_c", "-_-", "./+"), "a+b/c"},  // the later pair wins
      {cache_translate("abc", "abc", "x"), "xbc"},        // pairs end with the shorter set
      {cache_stringN("abcdef", 3), "abc"},
      {cache_stringN("ab", 9), "ab"},
      {cache_escape("a b*c", " *", 0), "a\\ b\\*c"},
      {cache_escape("abc", "*", '%'), "abc"},
      {cache_escape("a*", "*", '%'), "a%*"},
      {cache_quote("a\"b", '"'), "\"a\\\"b\""},
      {cache_quote("a\\b", '\''), "'a\\b'"},
  };
  for (const Case &c : cases) EXPECT_STREQ(c.got, c.want);
  EXPECT_EQ(strlen(cache_quote("a\"b", '"')), 6u);
  EXPECT_EQ(cache_firstLine(nullptr), nullptr);
  EXPECT_EQ(cache_stringN(nullptr, 2), nullptr);

  Vector *chars = vec_new();
  for (char c : std::string("hi!")) vec_add(chars, (void *)(uintptr_t)(0x100 | (unsigned char)c));
  EXPECT_STREQ(cache_fromChars(chars), "hi!");
  EXPECT_EQ(cache_fromChars(nullptr), nullptr);
  vec_destroy(chars);
}

TEST(StringCache, Delimited) {
  const char *s = "f(a(b)c)";
  const char *o = s, *c = s;
  EXPECT_STREQ(cache_delimited(s, '(', ')', &o, &c), "a(b");
  EXPECT_EQ(o, s + 1);
  EXPECT_EQ(c, s + 5);
  EXPECT_EQ(cache_delimited("a)b(c", '(', ')', &o, &c), nullptr);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(cache_delimited("abc", '(', ')', nullptr, nullptr), nullptr);
  EXPECT_EQ(cache_delimited(nullptr, '(', ')', &o, nullptr), nullptr);
  EXPECT_STREQ(cache_delimited("<>", '<', '>', nullptr, nullptr), "");
}

TEST(StringCache, Split) {
  Vector *v = cache_split("  a,, b ", " ,");
  ASSERT_EQ(vec_size(v), 2u);
  EXPECT_EQ(vec_elementAt(v, 0), cache_string("a"));
  EXPECT_EQ(vec_elementAt(v, 1), cache_string("b"));
  vec_destroy(v);
  v = cache_split("", " ");
  EXPECT_EQ(vec_size(v), 0u);
  vec_destroy(v);
}

TEST(StringCache, ReadLineOfAnyLength) {
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  std::string longLine(3000, 'q');
  fprintf(f, "%s\nshort\nlast", longLine.c_str());
  rewind(f);
  const char *l = cache_readLine(f);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(strlen(l), 3001u);
  EXPECT_EQ(std::string(l), longLine + "\n");
  EXPECT_STREQ(cache_readLine(f), "short\n");
  EXPECT_STREQ(cache_readLine(f), "last");
  EXPECT_EQ(cache_readLine(f), nullptr);
  fclose(f);
}

// The case-blind compares answer as the C library's do in the C locale:
// every pair of bytes around the letters' ranges, a text shorter or longer
// than the other, a byte above 127 and a prefix length past both ends.
TEST(StringCache, CaseBlindComparesAgreeWithTheCLibrary) {
  std::vector<std::string> texts = {"", "a", "A", "--ver", "--VER", "--Ver=1", "--ve", "--verbose", "\xc4x", "\xe4x"};
  for (int c = 1; c < 256; c++) texts.push_back(std::string(1, static_cast<char>(c)) + "q");
  for (const std::string &a : texts)
    for (const std::string &b : texts) {
      EXPECT_EQ(cache_sameNoCase(a.c_str(), b.c_str()), strcasecmp(a.c_str(), b.c_str()) == 0) << a << " " << b;
      for (size_t n : {size_t{0}, size_t{1}, size_t{2}, b.size(), b.size() + 3})
        EXPECT_EQ(cache_startsNoCase(a.c_str(), b.c_str(), n), strncasecmp(a.c_str(), b.c_str(), n) == 0)
            << a << " " << b << " " << n;
    }
}

TEST(StringCache, Paths) {
  struct Case {
    const char *got, *want;
  } cases[] = {
      {cache_basename("a/b/c.x"), "c.x"},
      {cache_basename("c.x"), "c.x"},
      {cache_dirname("a/b/c.x"), "a/b"},
      {cache_dirname("/name"), ""},
      {cache_pathJoin("dir", "/file"), "dir/file"},
      {cache_pathJoin("dir/", "file"), "dir/file"},
      {cache_slashPath("a\\b\\c"), "a/b/c"},
      {cache_slashPath("c:\\x\\y"), "c:\\x\\y"},
      {cache_slashPathJoin("a\\b", "c\\d"), "a/b/c/d"},
      {cache_replaceExtension("dir.d/file", ".o"), "dir.o"},
      {cache_replaceExtension("x.c", "o"), "x.o"},
      {cache_replaceExtension("x", ".o"), "x.o"},
      {cache_stripExtension("dir.d/file"), "dir.d/file"},
      {cache_stripExtension("x.c"), "x"},
      {cache_stripExtension("dir/.hidden"), "dir/"},
      {cache_addExtension("x.c", ".o"), "x.c.o"},
      {cache_endsWith("main.C", ".C"), ".C"},
      {cache_endsWithNoCase("main.C", ".c"), ".C"},
      {cache_afterPrefix("--chip=x", "--chip="), "x"},
      {cache_afterPrefixNoCase("--CHIP=x", "--chip="), "x"},
  };
  for (const Case &c : cases) EXPECT_STREQ(c.got, c.want);
  EXPECT_EQ(cache_dirname("plain"), nullptr);
  EXPECT_EQ(cache_basename(nullptr), nullptr);
  std::string name = "file";
  EXPECT_EQ(cache_pathJoin("", name.c_str()), name.c_str());
  EXPECT_EQ(cache_pathJoin(nullptr, name.c_str()), name.c_str());
  EXPECT_EQ(cache_pathJoin(name.c_str(), ""), name.c_str());
  EXPECT_EQ(cache_slashPath(nullptr), nullptr);
  EXPECT_EQ(cache_endsWith("a", "ab"), nullptr);
  EXPECT_EQ(cache_endsWith(nullptr, "a"), nullptr);
  EXPECT_EQ(cache_endsWith("main.C", ".c"), nullptr);
  EXPECT_EQ(cache_hasSuffix("main.c", ".c"), 1);
  EXPECT_EQ(cache_hasSuffixNoCase("main.c", ".H"), 0);
  EXPECT_EQ(cache_hasPrefix("--chip", "-"), 1);
  EXPECT_EQ(cache_hasPrefixNoCase("x", "xy"), 0);
  EXPECT_EQ(cache_afterPrefix("abc", nullptr), nullptr);
  EXPECT_STREQ(cache_absolutePath("/a/./b/../c"), "/a/c");
  const char *rel = cache_absolutePath("x.c");
  EXPECT_EQ(rel[0], '/');
  EXPECT_TRUE(cache_hasSuffix(rel, "/x.c"));
}

// Interning off and the limit act on later calls; each case runs in a child
// so the program-wide cache of the other tests is not disturbed.
void interning_off() {
  cache_setBuckets(0);
  const char *a = cache_string("same");
  const char *b = cache_string("same");
  bool ok = a != b && strcmp(a, b) == 0;
  free((void *)a);  // fresh copies: nothing else refers to them
  free((void *)b);
  exit(ok ? 0 : 1);
}

void limited() {
  cache_setLimit(2);
  const char *s[4];
  for (int i = 0; i < 4; i++) s[i] = cache_sprintf("limited-%d", i);
  // At most L + 1 strings are entered; the fourth is a fresh copy.
  const char *again = cache_sprintf("limited-%d", 3);
  bool ok = cache_sprintf("limited-%d", 2) == s[2] && again != s[3];
  free((void *)again);  // fresh copies: nothing else refers to them
  free((void *)s[3]);
  exit(ok ? 0 : 1);
}

TEST(StringCacheDeathTest, InterningOffGivesFreshCopies) {
  EXPECT_EXIT(interning_off(), testing::ExitedWithCode(0), "");
}

TEST(StringCacheDeathTest, LimitStopsEnteringNewStrings) {
  EXPECT_EXIT(limited(), testing::ExitedWithCode(0), "");
}

}  // namespace

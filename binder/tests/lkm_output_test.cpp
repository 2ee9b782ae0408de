// The linker's LKM file read back through the LKM module: a link of the
// compiled-stack fixture (main calling f and g) with --lkm and -H+, whose
// psects, symbols and segments the reader must find as the linker placed
// them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "c/common/lkm/lkm.h"

namespace {

std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

TEST(LkmOutput, LinkReadsBack) {
  std::string src = env("KV8_TEST_SRCDIR"), bin = env("KV8_INSTALL_BIN");
  ASSERT_FALSE(src.empty());
  ASSERT_FALSE(bin.empty());
  char tmpl[] = "/tmp/kv8-lkm-out-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string gen = "python3 '" + src + "/../tests/binder/Inputs/mkreports.py' stack '" + dir + "'";
  ASSERT_EQ(std::system(gen.c_str()), 0);
  std::string link = "cd '" + dir + "' && '" + bin + "/binder' -H+l.sym --lkm=l.lkm -Ptext=0,cstack=20h stack.obj";
  ASSERT_EQ(std::system(link.c_str()), 0);

  ASSERT_TRUE(lkm_load((dir + "/l.lkm").c_str()));
  LkmPsect *text = lkm_find_psect("stack.obj", "text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->lkmps_link, 0u);
  EXPECT_EQ(text->lkmps_length, 3u);
  LkmPsect *stack = lkm_find_psect("COMMON", "cstack");
  ASSERT_NE(stack, nullptr);
  EXPECT_STREQ(stack->lkmps_class, "RAM");
  EXPECT_EQ(stack->lkmps_space, 1u);
  EXPECT_EQ(stack->lkmps_link, 0x20u);
  EXPECT_EQ(stack->lkmps_length, 6u);

  // The local blocks of f and g share the bytes above main's.
  for (const char *name : {"?__f", "?__g"}) {
    LkmSymbol *s = lkm_find_symbol(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->lkmsym_value, 0x22u);
    EXPECT_STREQ(s->lkmsym_class, "RAM");
    EXPECT_STREQ(s->lkmsym_psect, "cstack");
    EXPECT_STREQ(s->lkmsym_obj, "stack.obj");
  }
  LkmSymbol *m = lkm_find_symbol("_main");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->lkmsym_value, 0u);
  EXPECT_STREQ(m->lkmsym_class, "ABS");

  LkmSegment *seg = lkm_find_segment("cstack");
  ASSERT_NE(seg, nullptr);
  EXPECT_EQ(seg->lkmseg_link, 0x20u);
  EXPECT_EQ(seg->lkmseg_size, 6u);
  EXPECT_EQ(seg->lkmseg_space, 1u);
  lkm_free();
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

// Per-pass argument lists: order at both ends, flags, raw and interned
// texts, and the macros that -D options record for --info.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "drover/arglist.h"
#include "drover/info.h"

namespace {

std::vector<std::string> texts(const ArgList *l, uint32_t flags = 0) {
  std::vector<std::string> out;
  for (ListNode *n = list_head(l->args); n; n = list_next(n)) {
    auto *a = static_cast<PassArg *>(list_data(n));
    if (!flags || (a->flags & flags)) out.emplace_back(a->text);
  }
  return out;
}

}  // namespace

TEST(ArgListTest, BuildsInOrder) {
  ArgList *l = arglist_new(5);
  EXPECT_EQ(l->passId, 5);
  EXPECT_EQ(l->debugger, 0);
  arglist_add(l, "-b");
  arglist_addf(l, "-c%d", 3);
  arglist_prepend(l, "-a");
  arglist_prependFlaggedf(l, PASSARG_CONFIGURABLE, "-p%s=0h", "reset_vec");
  arglist_addFlagged(l, PASSARG_CONFIGURABLE, "-ACODE=0-7FFh");
  arglist_addRaw(l, nullptr);
  arglist_addFlagged(l, 1, nullptr);
  static const char raw[] = "raw";
  arglist_addRaw(l, raw);
  arglist_define(l, "__DEVICE", "16");
  arglist_define(l, "__BARE", nullptr);
  EXPECT_EQ(texts(l), (std::vector<std::string>{"-preset_vec=0h", "-a", "-b", "-c3", "-ACODE=0-7FFh",
                                                "raw", "-D__DEVICE=16", "-D__BARE"}));
  EXPECT_EQ(texts(l, PASSARG_CONFIGURABLE), (std::vector<std::string>{"-preset_vec=0h", "-ACODE=0-7FFh"}));
  auto *last = static_cast<PassArg *>(list_data(list_prev(list_prev(list_tail(l->args)))));
  EXPECT_EQ(last->text, raw);  // stored as given
  EXPECT_EQ(arglist_count(l), 8u);
  arglist_free(l);
  arglist_free(nullptr);
}

TEST(InfoTest, NameOrder) {
  // Leading underscores are skipped first, then the whole names decide.
  std::vector<const char *> names = {"_delay3", "__delay3", "_delay"};
  std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return info_compareNames(a, b) < 0; });
  EXPECT_STREQ(names[0], "_delay");
  EXPECT_STREQ(names[1], "__delay3");
  EXPECT_STREQ(names[2], "_delay3");
  EXPECT_EQ(info_compareNames("x", "x"), 1);
}

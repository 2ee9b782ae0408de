// The vector-table placements of the final link: one "-pivt0x<addr>"
// option per "ivt0x<addr>_base" symbol of the prelink's symbol file, each
// through the driver-option filter, so a placement the user gave the
// linker for the same psect wins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "c/common/lkm/sym_table.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/interrupts.h"
#include "drover/llist.h"
#include "drover/options.h"

namespace {

std::vector<std::string> texts(const ArgList *list) {
  std::vector<std::string> out;
  for (ListNode *n = list_head(list->args); n; n = list_next(n)) out.emplace_back(static_cast<PassArg *>(list_data(n))->text);
  return out;
}

class IvtPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kv8ivtXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
    std::ofstream(path) << "ivt0x8_base 8 ABS 0\n_main 10 text 0\nivt0x100_base 100 ABS 0\nivt0x200 200 ABS 0\n";
    symt_init();
    ASSERT_TRUE(symt_read(path.c_str()));
    opts.linkerOptions = vec_new_func(__FILE__, __LINE__);
  }
  void TearDown() override {
    symt_free();
    std::remove(path.c_str());
  }
  std::string path;
};

TEST_F(IvtPlacementTest, EveryTableIsPlacedAtItsOwnAddress) {
  ArgList *list = arglist_new(PASS_BINDER);
  ivt_psect_options(list);
  // In the symbol table's order.
  std::vector<std::string> got = texts(list);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"-pivt0x100=0100h", "-pivt0x8=08h"}));
  arglist_free(list);
}

TEST_F(IvtPlacementTest, TheUsersPlacementOfATableWins) {
  vec_add(opts.linkerOptions, cache_string("-pivt0x8=0400h"));
  ArgList *list = arglist_new(PASS_BINDER);
  ivt_psect_options(list);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"-pivt0x100=0100h"}));
  arglist_free(list);
}

}  // namespace

// Driver utilities: the filter of the driver's linker options against the
// user's, the names of outputs, the removal of files under --nodel and the
// function information appended to the map file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/llist.h"
#include "drover/options.h"
#include "drover/util.h"

namespace {

std::string &gOut = testmsg::out;
using testmsg::capture;

// Copies the list into plain pairs of text and flags, in list order, so that a whole list can be
// compared at once.
std::vector<std::pair<std::string, uint32_t>> args(const ArgList *list) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (ListNode *n = list_head(list->args); n; n = list_next(n)) {
    auto *a = static_cast<PassArg *>(list_data(n));
    out.emplace_back(a->text, a->flags);
  }
  return out;
}

// Fixture that gives each test an empty set of user options and an empty message buffer.
class UtilTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char *bin = std::getenv("KV8_INSTALL_BIN");
    ASSERT_NE(bin, nullptr);
    set_kvinstall_paths((std::string(bin) + "/drover").c_str());
    msg_setOutputHook(capture);
  }
  void SetUp() override {
    gOut.clear();
    // opts is global, so without a new vector the user options of one test would filter the driver
    // options of the next.
    opts.linkerOptions = vec_new_func(__FILE__, __LINE__);
  }
  // Has to be called before the driver options are added, as the filter works at the moment of
  // adding.
  void user(const char *option) { vec_add(opts.linkerOptions, cache_string(option)); }
};

TEST_F(UtilTest, DriverPsectPlacementsYieldToTheUsers) {
  user("-pmytext=0100h");
  ArgList *list = arglist_new(PASS_BINDER);
  // The option is cut at the first placement the user has too, and what follows goes with it: only
  // reset_vec=0h remains, and init is lost along with mytext.
  add_driver_option(list, "-preset_vec=0h,mytext=0200h,init");
  // Here the user's name comes first, so nothing is left to add and other=0h doesn't appear
  // either.
  add_driver_option(list, "-pmytext=0300h,other=0h");
  add_driver_option(list, "-pMYTEXT=0300h");           // case is ignored
  add_driver_option(list, "-pmytext2=0h,x=1h");        // names must be of equal length
  add_driver_option_text(list, "-z");                  // no '=': kept as it is
  add_driver_optionf(list, "-ACODE=%Xh-%Xh", 0, 0x7FF);  // another letter: no user -A option
  using V = std::vector<std::pair<std::string, uint32_t>>;
  EXPECT_EQ(args(list), (V{{"-preset_vec=0h", 1}, {"-pmytext2=0h,x=1h", 1}, {"-z", 1}, {"-ACODE=0h-7FFh", 1}}));
  arglist_free(list);
}

// For -A options the class name decides, not the range: the user's CODE removes both driver
// options for that class, though their ranges differ. The user's -p option has no effect on them.
TEST_F(UtilTest, DriverClassOptionsYieldToTheUsers) {
  user("-ACODE=0-7FFh");
  user("-pfoo=10h");
  ArgList *list = arglist_new(PASS_BINDER);
  add_driver_option(list, "-ACODE=0h-0FFFh");
  add_driver_option(list, "-ASTRING=0h-0FFh");
  add_driver_option(list, "-Acode=0h-0FFh");  // the same class in another case
  using V = std::vector<std::pair<std::string, uint32_t>>;
  EXPECT_EQ(args(list), (V{{"-ASTRING=0h-0FFh", 1}}));
  arglist_free(list);
}

TEST_F(UtilTest, WithoutUserOptionsEverythingPasses) {
  ArgList *list = arglist_new(PASS_BINDER);
  add_driver_option(list, "-pmytext=0100h");
  EXPECT_EQ(args(list).size(), 1u);
  arglist_free(list);
}

TEST_F(UtilTest, OutputNames) {
  char *cwd = osdep_getcwd();
  // The directories are set as absolute paths below the working directory, while the expected
  // names are relative: the working directory is taken off the front.
  std::string out = std::string(cwd) + "/out";
  free(cwd);
  // These options are global and are put back below. The checks between are EXPECTs, which don't
  // return early, so the restoring line is reached even when one fails.
  const char *savedDir = opts.outputDir, *savedBase = opts.outputBase, *savedObj = opts.objDir;
  opts.outputDir = cache_string(out.c_str());
  opts.outputBase = "build/prog.elf";
  // Only the middle of build/prog.elf is used: its directory gives way to outputDir and its
  // extension to the one asked for.
  EXPECT_STREQ(output_path("hex"), "out/prog.hex");
  opts.objDir = cache_string((out + "/obj").c_str());
  EXPECT_STREQ(intermediate_path("src/main.c", "syntan"), "out/obj/main.syntan");
  EXPECT_STREQ(listing_path("src/main.c", "lst", "out", "lists"), "out/lists/main.lst");
  EXPECT_STREQ(listing_path("src/main.c", nullptr, nullptr, nullptr), "main.c");
  // Only the last extension is replaced, so x.y.c keeps its inner dot.
  EXPECT_STREQ(output_name("a/b/x.y.c", "obj"), "x.y.obj");
  EXPECT_STREQ(replace_extension("noext", "hex"), "noext.hex");
  opts.outputDir = savedDir, opts.outputBase = savedBase, opts.objDir = savedObj;
  // Case doesn't matter, but the extension must match in full and need its dot: b.asx and a bare s
  // are refused.
  for (const char *yes : {"a.as", "b.ASM", "c.s", "d.Sx"}) EXPECT_TRUE(is_assembly_name(yes)) << yes;
  for (const char *no : {"a.c", "b.asx", "s", "x.obj"}) EXPECT_FALSE(is_assembly_name(no)) << no;
}

TEST_F(UtilTest, RemoveFileKeepsFilesUnderNodel) {
  char name[] = "/tmp/kv8utilXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // mkstemp both creates and opens the file; only its existence matters here.
  close(fd);
  opts.nodel = 1;
  remove_file(name);
  EXPECT_TRUE(osdep_exists(name));
  opts.nodel = 0;
  // Verbose is on for the second call only, so exactly one rm line is expected.
  opts.verbose = 1;
  remove_file(name);
  opts.verbose = 0;
  EXPECT_FALSE(osdep_exists(name));
  EXPECT_EQ(gOut, std::string("rm ") + name + "\n");
}

// Joins two sources: the function data names the source file of each function, the symbols give
// its address and size. _main runs from 10h to 20h, hence size 16. _orphan has symbols but no
// function data, so it is listed under "shared".
TEST_F(UtilTest, FunctionInformationAppendedToTheMap) {
  char dir[] = "/tmp/kv8funcXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir;
  {
    // The inner blocks close the streams, so the files are complete before they are read.
    std::ofstream f(d + "/prog.funcdat");
    f << ";; *** function _main *****\n"
         ";; Defined at line 3 in file \"main.c\"\n"
         ";; *** function _helper *****\n"
         ";; Defined at line 9 in file \"lib/util.c\"\n"
         "plain line\n";
  }
  {
    std::ofstream s(d + "/prog.sym");
    s << "_main 10 text 0\n__end_of_main 20 text 0\n"
         "_helper 30 text 0\n__end_of_helper 38 text 0\n"
         "_orphan 40 text 0\n__end_of_orphan 41 text 0\n";
  }
  symt_init();
  ASSERT_TRUE(symt_read((d + "/prog.sym").c_str()));
  FILE *map = std::fopen((d + "/prog.map").c_str(), "w");
  std::fputs("MAP\n", map);
  append_function_info(map, (d + "/prog.funcdat").c_str());
  // The map is read back with no fclose in this test, so append_function_info must have written
  // everything out by the time it returns.
  std::ifstream in(d + "/prog.map");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // rfind with position 0 tests for a prefix: the block has to follow the existing text directly.
  EXPECT_EQ(text.rfind("MAP\n\n\nFUNCTION INFORMATION:\n *** function _main *****\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nplain line\n"), std::string::npos);
  EXPECT_NE(text.find("MODULE INFORMATION\n\nModule\t\tFunction\t\tClass\t\tLink\tLoad\tSize\n"), std::string::npos);
  EXPECT_NE(text.find("main.c\n\t\t_main          \t\t               \t0010\t0010\t16\n\nmain.c estimated size: 16\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("lib/util.c\n\t\t_helper        "), std::string::npos);
  EXPECT_NE(text.find("shared\n\t\t_orphan        "), std::string::npos);
  symt_free();
  osdep_removeTree(dir);

  // Long lines, a NUL byte and a last line without its newline are copied as
  // reading the data a line at a time into a buffer of 1048 bytes copies
  // them: ";;" is dropped at the start of each piece, a piece's text ends at
  // a NUL.  A wide value takes more than four hexadecimal digits.
  char dir2[] = "/tmp/kv8funcXXXXXX";
  ASSERT_NE(mkdtemp(dir2), nullptr);
  d = dir2;
  // fgets takes at most 1047 characters into 1048 bytes, so the first piece of the long line is
  // ";;" and 1045 x. The next begins with the last x, which is why the ";;" before tail is kept.
  std::string data = ";; *** function _big\n;;" + std::string(1046, 'x') + ";;tail in file \"big.c\"\n";
  // The explicit length keeps the NUL inside the literal. 20 also takes in the literal's closing
  // NUL, so the following piece begins with a NUL and adds no text; of the 2000 y only those in
  // the piece after it, 956, are copied.
  data += std::string(";; a NUL\0 after it\n", 20) + ";;" + std::string(2000, 'y') + "\n;; no newline";
  {
    std::ofstream f(d + "/prog.funcdat", std::ios::binary);
    f << data;
  }
  {
    std::ofstream s(d + "/prog.sym");
    s << "_big 1ABCD text 0\n__end_of_big 1ABD0 text 0\n";
  }
  // Builds the expected text with the plain fgets loop itself, to compare byte for byte.
  std::string expected;
  {
    FILE *in = std::fopen((d + "/prog.funcdat").c_str(), "r");
    char piece[1048];
    while (std::fgets(piece, sizeof piece, in)) expected += std::strncmp(piece, ";;", 2) == 0 ? piece + 2 : piece;
    std::fclose(in);
  }
  symt_init();
  ASSERT_TRUE(symt_read((d + "/prog.sym").c_str()));
  map = std::fopen((d + "/prog.map").c_str(), "w");
  append_function_info(map, (d + "/prog.funcdat").c_str());
  std::ifstream in2(d + "/prog.map", std::ios::binary);
  std::stringstream ss2;
  ss2 << in2.rdbuf();
  text = ss2.str();
  // 24 is the length of the heading in front of the copied text, including its three newlines.
  EXPECT_EQ(text.substr(0, expected.size() + 24), "\n\nFUNCTION INFORMATION:\n" + expected);
  EXPECT_NE(text.find("big.c\n\t\t_big           \t\t               \t1ABCD\t1ABCD\t"), std::string::npos) << text;
  symt_free();
  osdep_removeTree(dir2);

  // A missing function data file adds nothing.
  gOut.clear();
  // A temporary file serves as the map; the check is that a missing data file causes no message.
  FILE *tmp = std::tmpfile();
  append_function_info(tmp, "/nonexistent/prog.funcdat");
  EXPECT_EQ(gOut, "");
}

}  // namespace

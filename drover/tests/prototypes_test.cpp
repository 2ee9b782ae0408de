// The prototype file of --proto: the parser's lines sorted and laid out as a
// header, extern functions first, static ones after, each with and without
// parameter lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "drover/app.h"
#include "drover/compile.h"

namespace {

// The second argument supplies only the base name in the headings, so src/main.c appears as
// main.c. main stands before add because whole lines are compared: "extern int" sorts before
// "extern long".
TEST(Prototypes, SortedAndLaidOutAsAHeader) {
  char dir[] = "/tmp/kv8protoXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/main.pro";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // file is rewritten in place.
  std::ofstream(path) << "static void tick(int (*f)(int), char c);\n"
                         "extern int main(void);\n"
                         "extern long add(long a, long b);\n";
  rewrite_prototypes(path.c_str(), "src/main.c");
  std::stringstream got;
  got << std::ifstream(path).rdbuf();
  // The parameter list of tick holds parentheses of its own; the short form cuts at the first one
  // after the name, giving tick().
  EXPECT_EQ(got.str(),
            "/* Prototypes from main.c */\n\n"
            "/* extern functions - include these in a header file */\n\n"
            "#if        PROTOTYPES\n"
            "extern int main(void);\n"
            "extern long add(long a, long b);\n"
            "#else /* PROTOTYPES */\n"
            "extern int main();\n"
            "extern long add();\n"
            "#endif /* PROTOTYPES */\n\n"
            "/* static functions - include these in main.c only */\n\n"
            "#if        PROTOTYPES\n"
            "static void tick(int (*f)(int), char c);\n"
            "#else /* PROTOTYPES */\n"
            "static void tick();\n"
            "#endif /* PROTOTYPES */\n\n");
  // The file goes first, since a directory can be removed only when empty.
  std::remove(path.c_str());
  std::remove(dir);
}

}  // namespace

// The 12/14-bit target's byte-copy and copy-loop escapes, driven through
// the core's template expander on hand-made nodes (unrolled copies in
// their byte order, the comment lines, loop bodies silenced while the
// suppression is set, numbered loop labels), and the rewrites of the
// operations the runtime's helpers do.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/rewrite.h"
#include "codegen/target.h"
#include "codegen/tests/support/exprtree.h"
#include "codegen/tests/support/patterntexts.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

// Operands are written by name.
const char *const kName[] = {"SN"};
PatternTexts fixtureTexts;  // filled by the records below before the table is made
PatternRecord nameRecord() {
  PatternRecord r{};
  r.p_op = 114;
  fixtureTexts.setOperands(r, 1, kName);
  return r;
}
const PatternRecord kRecords[] = {PatternRecord{}, nameRecord()};
const PatternSlot kSlots[1] = {};
const int16_t kCandidates[1] = {0};
const PatternTable kTable = {"fixture", kRecords, 2, kSlots, 1, kCandidates, 1, 97, 97, 370, 382, 2, nullptr, nullptr,
                             fixtureTexts.pool.data(), static_cast<uint32_t>(fixtureTexts.pool.size()),
                             fixtureTexts.operandList.data(), static_cast<uint32_t>(fixtureTexts.operandList.size())};

struct Copies : ::testing::Test {
  CodeGen cg;
  char *buf = nullptr;
  size_t len = 0;
  void SetUp() override {
    testmsg::captureMessages();
    cg.chip = chipinfo_load(iniPath("VYK16E82").c_str(), "VYK16E82");
    symInitSpaces(cg);
    cg.patterns = &kTable;
    cg.asmOut = open_memstream(&buf, &len);
    SymbolRecord *f = symNew(cg, "_main");
    f->s_type = typeParse(cg, "(v");
    cg.tmpl.func = f;
  }
  void TearDown() override {
    if (cg.asmOut) std::fclose(cg.asmOut);
    std::free(buf);
  }
  std::string run(TreeNode *node, const char *text) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    expand_template(cg, node, text, 0);
    std::fflush(cg.asmOut);
    return std::string(buf + start, len - start);
  }
  TreeNode *var(const char *name, const char *type, uint32_t reg) {
    SymbolRecord *s = symNew(cg, name);
    s->s_type = typeParse(cg, type);
    TreeNode *t = new_node(cg, OP_ID);
    t->t_sym = s;
    t->t_type = s->s_type;
    t->t_nlevel = 1;
    t->t_pat[0] = 1;
    t->t_ret[0] = reg;
    return t;
  }
  TreeNode *assign(const char *type) {
    TreeNode *t = new_node(cg, OP_ASSIGN);
    t->t_left = var("_d", type, 79);
    t->t_right = var("_s", type, 78);
    t->t_type = t->t_left->t_type;
    t->t_nlevel = 1;
    return t;
  }
};

// The texts without blanks and tabs, which the expander places.
std::string squeeze(const std::string &s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

TEST_F(Copies, UnrolledCopiesInTheirByteOrder) {
  TreeNode *a = assign("um");
  // Indexed source and destination: a comment, then the last byte first.
  EXPECT_EQ(squeeze(run(a, "E99N")),
            ";copy3bytes\nmoviw[_s+2]fsr0\nmovwi[_d+2]fsr1\nmoviw[_s+1]fsr0\nmovwi[_d+1]fsr1\n"
            "moviw[_s+0]fsr0\nmovwi[_d+0]fsr1\n");
  // A value returned on the software stack is popped last byte first.
  TreeNode *w = assign("ui");
  EXPECT_EQ(squeeze(run(w, "E98N")), ";copy2bytesfromretvonstack\nmoviw--fsr1\nmovwi[_d+1]fsr1\nmoviw--fsr1\n"
                                     "movwi[_d+0]fsr1\n");
  // File registers to file registers, first byte first.
  EXPECT_EQ(squeeze(run(w, "E105N")), "movf_s+0,w\nmovwf_d+0\nmovf_s+1,w\nmovwf_d+1\n");
  EXPECT_EQ(squeeze(run(w, "E104N")), "moviw[0]fsr0\nmovwf_d+0\nmoviw[1]fsr0\nmovwf_d+1\n");
  EXPECT_TRUE(testmsg::out.empty()) << testmsg::out;
}

TEST_F(Copies, LoopBodiesAndLabels) {
  // The saved trees hold the source, destination and count registers on
  // their right.
  TreeNode *a = assign("ui");
  TreeNode *dst = assign("ui"), *count = assign("uc");
  dst->t_right->t_ret[0] = 79;
  count->t_right->t_ret[0] = 1;
  run(a, "E112N");
  run(dst, "E113N");
  run(count, "E114N");
  const std::string body = squeeze(run(a, "E110N"));
  EXPECT_NE(body.find("moviwfsr0++\nmovwifsr1++\ndecfszwreg,f\ngotou"), std::string::npos) << body;
  // Silenced while the suppression is set; the saved trees stay.
  run(a, "E121N");
  EXPECT_EQ(run(a, "E110N"), "");
  EXPECT_EQ(run(a, "E111N"), "");
  run(a, "E122N");
  EXPECT_NE(run(a, "E110N"), "");
  // Each loop takes the next number; a dry pass counts none.
  run(a, "E115N");
  EXPECT_EQ(run(a, "E116N\n"), "mcp1\n");
  cg.suppressOutput = true;
  run(a, "E115N");
  cg.suppressOutput = false;
  run(a, "E115N");
  EXPECT_EQ(run(a, "E116N\n"), "mcp2\n");
}

// Operations the runtime's helpers do become calls of them (double is
// the 24-bit format in this configuration).
struct Helpers : ::testing::Test {
  std::unique_ptr<CodeGen> cg = std::make_unique<CodeGen>();
  void SetUp() override {
    testmsg::captureMessages();
    cg->chip = chipinfo_load(iniPath("VYK16A87").c_str(), "VYK16A87");
    cg->opt.stackModel = STACK_COMPILED;
    target_chip_setup(*cg);
    parse_memory_space("1:data:0@COMMON=070h-07Fh", &cg->memorySpaces);
    parse_memory_space("1:data:0@BANK0=020h-06Fh", &cg->memorySpaces);
    symInitSpaces(*cg);
    IcodeStream st;
    icode_openText(st, "t",
                   "Version 3.2 x\n[v _l `ul ~T0 @X0 1 e ]\n[v _m `l ~T0 @X0 1 e ]\n[v _t `um ~T0 @X0 1 e ]\n"
                   "[v _s `m ~T0 @X0 1 e ]\n[v _f `f ~T0 @X0 1 e ]\n[v _d `d ~T0 @X0 1 e ]\n"
                   "[v _w `i ~T0 @X0 1 e ]\n[v _k `ul ~T0 @X0 1 e ]\n[v _main `(i ~T0 @X0 1 ef ]\n",
                   true);
    blockEnter(*cg);
    parseIcode(*cg, st);
    cg->rw.func = symFind(*cg, "_main");
  }
  void TearDown() override { msg_setPosition(nullptr, nullptr); }
  std::string rewritten(const std::string &expr) {
    try {
      TreeNode *t = expr_fromText(*cg, expr);
      EXPECT_NE(t, nullptr) << expr;
      return rw_text(rewrite_until_stable(*cg, t));
    } catch (const testmsg::Exited &) {
      ADD_FAILURE() << expr << ": " << testmsg::out;
      return "";
    }
  }
};

TEST_F(Helpers, WideAndFloatingOperationsCallTheirHelpers) {
  const struct {
    const char *expr, *helper;
  } cases[] = {
      {"= _l * _l _l", "___lmul"},  {"= _l / _l _l", "___lldiv"}, {"= _m % _m _m", "___almod"},
      {"= _t * _t _t", "___tmul"},  {"= _s / _s _s", "___atdiv"}, {"= _t % _t _t", "___ltmod"},
      {"= _f + _f _f", "___ftadd"}, {"= _f / _f _f", "___ftdiv"}, {"= _d * _d _d", "___ftmul"},
      {"= _f -U _f", "___ftneg"},   {"= _f -> _w `f", "___awtoft"},
      {"= _f -> _l `f", "___lltoft"}, {"= _l -> _f `ul", "___fttol"}, {"= _w -> _d `i", "___fttol"},
      {"=* _w _w", "___wmul"},      {"=/ _l _k", "___lldiv"},  {"=% _t _t", "___ltmod"},
      {"=+ _f _f", "___ftadd"},
  };
  for (const auto &c : cases) {
    const std::string text = rewritten(c.expr);
    EXPECT_NE(text.find(std::string("( ") + c.helper + " "), std::string::npos) << c.expr << " -> " << text;
  }
  // Integer operations the patterns do stay as they are.
  EXPECT_EQ(rewritten("= _l + _l _k"), "= _l + _l _k");
}

}  // namespace

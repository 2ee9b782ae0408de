// The 12/14-bit line on the bundled devices: configuration words built from
// CONFIG settings, and the node lists of a start-up module as the driver
// writes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "asm/device.h"
#include "asm/tests/support/asmtest.h"
#include "c/common/cfgdata.h"

using asmtest::dump;

namespace {

std::string datDir() {
  const char *bin = std::getenv("KV8_INSTALL_BIN");
  return std::string(bin ? bin : ".") + "/../dat";
}

#define NEED_DEVICES()                                                          \
  if (testmsg::slurp(datDir() + "/ini/vyk16a87.ini").empty()) GTEST_SKIP() << "no installed device database"

TEST(ConfigWords, SettingsBecomeOrgAndWordNodes) {
  NEED_DEVICES();
  AsmContext probe;
  probe.opt.chipInfoFile = datDir() + "/ini/vyk16a87.ini";
  lookup_chip(probe, "VYK16A87");
  ASSERT_TRUE(probe.chip);

  std::string dir = testmsg::makeTempDir("asmcfg");
  testmsg::writeFile(dir + "/c.as", " CONFIG FOSC = XT, WDTE = OFF\n");
  AsmContext ctx;
  ctx.chip = probe.chip;
  ctx.opt.cfgData = datDir() + "/cfgdata/vyk16a87.cfgdata";
  ctx.opt.sources = {dir + "/c.as"};
  cfg_set_filename(ctx.opt.cfgData.c_str());
  testmsg::out.clear();
  msg_setOutputHook(testmsg::capture);
  asm_readSources(ctx);
  EXPECT_EQ(testmsg::out, "");
  // FOSC XT (1) and WDTE OFF (bit 2 clear) in the default word 3FFF.
  EXPECT_EQ(dump(ctx, "config"), "org 8199\nd2 16377\n");
  Symbol *p = sym_findIn(ctx, "config", NS_PSECT);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->s_psect->p_space, 4);
  EXPECT_EQ(p->s_psect->p_delta, 2);
  EXPECT_STREQ(p->s_psect->cls->s_name, "CONFIG");
  // The comments that describe the word go with its ORG node.
  OpNode *org = p->s_psect->p_node.head->next;
  ASSERT_TRUE(org->op_comment);
  std::string comments;
  for (const char *c : *org->op_comment) comments += c;
  EXPECT_NE(comments.find(";Config register CONFIG @ 0x2007"), std::string::npos) << comments;
  EXPECT_NE(comments.find(";\tFOSC = XT, XT crystal oscillator"), std::string::npos) << comments;
  EXPECT_EQ(sym_findIn(ctx, "idloc", NS_PSECT), nullptr);
  testmsg::removeTree(dir);
}

TEST(ConfigWords, DefaultConfigsOffMakesNoPsect) {
  NEED_DEVICES();
  AsmContext probe;
  probe.opt.chipInfoFile = datDir() + "/ini/vyk16a87.ini";
  lookup_chip(probe, "VYK16A87");
  std::string dir = testmsg::makeTempDir("asmcfg");
  testmsg::writeFile(dir + "/c.as", " CONFIG default_configs = off\n");
  AsmContext ctx;
  ctx.chip = probe.chip;
  ctx.opt.cfgData = datDir() + "/cfgdata/vyk16a87.cfgdata";
  ctx.opt.sources = {dir + "/c.as"};
  cfg_set_filename(ctx.opt.cfgData.c_str());
  asm_readSources(ctx);
  EXPECT_EQ(sym_findIn(ctx, "config", NS_PSECT), nullptr);
  testmsg::removeTree(dir);
}

TEST(StartupModule, TheDriversJumpExpressionsStayForTheLinker) {
  asmtest::Result r = asmtest::assemble(
      "\tprocessor\tVYKTEST\n"
      "\tpsect\treset_vec,class=CODE,delta=2\n"
      "reset_vec:\n"
      "\tgoto\tstart & 0x7FF | (reset_vec & not 0x7FF)\n"
      "\t___resetbits\tequ\t3\n"
      "\t___powerdown\tequ\t(___resetbits*8)+3\n"
      "\tbsf\t(0x99)&07Fh,6\n"
      "\tmovwf\t0x5 ^ 0x80\n"
      "\tend\tstart\n",
      ARCH_VYK14);
  EXPECT_EQ(r.numbers(), "");
  EXPECT_EQ(dump(*r.ctx, "reset_vec"),
            "reset_vec:\n"
            "goto (11 (10 start 2047) (10 reset_vec -2048))\n"
            "___resetbits equ 3\n"
            "___powerdown equ 27\n"
            "bsf 25,6\n"
            "movwf 133,f\n");
  ASSERT_TRUE(r.ctx->startAddress);
  EXPECT_EQ(r.ctx->startAddress->symbol, sym_find(*r.ctx, "start"));
}

}  // namespace

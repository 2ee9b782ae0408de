// Golden assembly of the 12/14-bit target's program-level code, one whole
// program per device and subject: the start-up clearing and initialisation
// of RAM in several banks, a function with parameters and its result, an
// interrupt function with its context save, a function-pointer table, and
// the switch strategies.  The programs are built on a model made by hand
// (spaces from the device's classes, function symbols with their frame
// facts); the bodies stand in for what code selection writes.  The golden
// files are assembled by tests/gencode/target-golden.test.
//
// KV8_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "c/common/intspec.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/switchplan.h"
#include "codegen/target.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

std::string srcDir() {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  return src ? src : ".";
}

struct Device {
  const char *name;
  const char *ini;  // relative to the source root
  std::vector<const char *> classes;
};

const Device kA50{"VYK12A50", "data/dat/ini/vyk12a50.ini", {"1:data:0@BANK0=07h-01Fh"}};
const Device kB50{"VYK16B50", "data/dat/ini/vyk16b50.ini",
                  {"1:data:0@COMMON=08h-0Fh", "1:data:0@BANK0=010h-01Fh", "1:data:0@BANK1=030h-03Fh",
                   "1:data:0@BANK2=050h-05Fh", "1:data:0@BANK3=070h-07Fh"}};
const Device kA87{"VYK16A87", "data/dat/ini/vyk16a87.ini",
                  {"1:data:0@COMMON=070h-07Fh", "1:data:0@BANK0=020h-06Fh", "1:data:0@BANK1=0A0h-0EFh",
                   "1:data:0@BANK2=0110h-016Fh"}};
const Device kE82{"VYK16E82", "data/dat/ini/vyk16e82.ini",
                  {"1:data:0@COMMON=070h-07Fh", "1:data:0@BANK0=020h-06Fh", "1:data:0@BANK1=0A0h-0EFh",
                   "1:data:0@BANK3=01A0h-01EFh"}};
const Device kT01{"VYK12T01", "tests/mnemo/Inputs/vyk12e.ini",
                  {"1:data:0@COMMON=08h-0Fh", "1:data:0@BANK0=010h-01Fh", "1:data:0@BANK1=030h-03Fh"}};
const Device kT02{"VYK12T02", "tests/mnemo/Inputs/vyk12ie.ini",
                  {"1:data:0@COMMON=08h-0Fh", "1:data:0@BANK0=010h-01Fh", "1:data:0@BANK1=030h-03Fh"}};
const Device kT03{"VYK16T03", "tests/mnemo/Inputs/vyk14ex.ini",
                  {"1:data:0@COMMON=070h-07Fh", "1:data:0@BANK0=020h-06Fh", "1:data:0@BANK2=0120h-016Fh"}};

struct Program : ::testing::Test {
  CodeGen cg;
  char *buf = nullptr;
  size_t len = 0;

  void SetUp() override { testmsg::captureMessages(); }
  void TearDown() override {
    if (cg.asmOut) std::fclose(cg.asmOut);
    std::free(buf);
  }

  void start(const Device &d, uint32_t stack = STACK_COMPILED) {
    cg.chip = chipinfo_load((srcDir() + "/../../" + d.ini).c_str(), d.name);
    cg.opt.stackModel = stack;
    target_chip_setup(cg);
    for (const char *c : d.classes) parse_memory_space(c, &cg.memorySpaces);
    symInitSpaces(cg);
    cg.asmOut = open_memstream(&buf, &len);
    asm_printf(cg, "\tprocessor\t%s\n", d.name);
    emit_macro_header(cg);
  }
  std::string finish() {
    module_end(cg);
    std::fclose(cg.asmOut);
    cg.asmOut = nullptr;
    return std::string(buf, len);
  }

  VarSpace *space(const char *name) { return varspaceFind(cg, name); }

  // The data psects of a space as the data writer leaves them: the
  // uninitialised bytes, the initialised bytes after them, and their
  // initial values in program memory.
  void data(VarSpace *s, uint32_t bss, uint32_t init) {
    s->v_bssbytes = bss;
    s->v_databytes = init;
    const std::string cls = std::string("class=") + s->v_name + ",space=1,delta=1";
    if (bss) {
      if (!s->v_bss->pd_flags) s->v_bss->pd_flags = cache(cls);
      vyk_spacePsect(cg, s->v_bss);
      asm_printf(cg, "\tds\t%u\n", bss);
    }
    if (init) {
      if (!s->v_data->pd_flags) s->v_data->pd_flags = cache(cls);
      vyk_spacePsect(cg, s->v_data);
      asm_printf(cg, "\tds\t%u\n", init);
      vyk_spacePsect(cg, s->v_idata);
      for (uint32_t i = 0; i < init; ++i) asm_printf(cg, "\tretlw\t%u\n", i + 1);
    }
  }

  SymbolRecord *func(const char *name, const char *ret, uint64_t quals = 0, VarSpace *area = nullptr) {
    SymbolRecord *f = symNew(cg, name);
    TypeRecord *t = typeDerive(cg, cg.basicTypes[ret], T_FTN);
    f->s_type = quals ? typeQualify(cg, t, quals) : t;
    f->s_levels = 1;
    f->s_calldepth = 1;
    if (area) {
      f->s_autoarea = symNew(cg, (std::string("??") + name).c_str());
      f->s_autoarea->s_space = area;
      f->s_area = symNew(cg, (std::string("?") + name).c_str());
      f->s_area->s_space = area;
    }
    return f;
  }

  // A function as the function writer writes it: its psect and label,
  // the start, the body code selection would write, the exit.
  void label(SymbolRecord *f) {
    vyk_textPsect(cg, f);
    asm_printf(cg, "\tglobal\t%s\n%s:\n", f->s_basename, f->s_basename);
  }
  void function(SymbolRecord *f, const std::string &body) {
    label(f);
    startfun(cg, f);
    forget_bank(cg);  // as at the start of every block
    asm_printf(cg, "%s", body.c_str());
    emit_func_exit(cg, f);
  }

  void mainFunction() {
    SymbolRecord *m = func("_main", "v");
    m->s_flags |= SF_MAIN;
    function(m, "\tnop\n");
  }

  static const char *cache(const std::string &s) {
    static std::vector<std::string> keep;
    keep.push_back(s);
    return keep.back().c_str();
  }

  void golden(const std::string &name, const std::string &text) {
    const std::string path = srcDir() + "/tests/golden/" + name + ".as";
    if (std::getenv("KV8_UPDATE_GOLDEN")) {
      std::ofstream(path) << text;
      return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(text, want.str()) << name;
  }
};

// ---- start-up clearing and initialisation ------------------------------------------
std::string startupProgram(Program &t, const Device &d, const std::function<void()> &layout) {
  t.start(d);
  layout();
  std::vector<VarSpace *> spaces;
  for (VarSpace *s : t.cg.spaceList)
    if (s->v_bssbytes || s->v_databytes) spaces.push_back(s);
  emit_cinit_start(t.cg);
  // The core's data writer copies first, then clears.
  emit_init_ram(t.cg, spaces);
  emit_clear_ram(t.cg, spaces);
  emit_cinit_end(t.cg);
  t.mainFunction();
  return t.finish();
}

TEST_F(Program, StartupBaselineOneBank) {
  golden("startup-vyk12a50", startupProgram(*this, kA50, [&] { data(space("BANK0"), 5, 3); }));
}

TEST_F(Program, StartupBaselineFourBanks) {
  // 12 banked bytes decide for the clearing routine at once; three banks
  // of 14 initialised bytes save enough for the copying routine.
  golden("startup-vyk16b50", startupProgram(*this, kB50, [&] {
           data(space("COMMON"), 2, 0);
           data(space("BANK0"), 2, 14);
           data(space("BANK1"), 1, 14);
           data(space("BANK2"), 0, 14);
           data(space("BANK3"), 12, 1);
         }));
}

TEST_F(Program, StartupMidRange) {
  golden("startup-vyk16a87", startupProgram(*this, kA87, [&] {
           data(space("COMMON"), 2, 1);
           data(space("BANK0"), 4, 2);
           data(space("BANK1"), 20, 12);
           data(space("BANK2"), 10, 0);  // above 256: IRP set for the routine
         }));
}

TEST_F(Program, StartupEnhancedMidRange) {
  golden("startup-vyk16e82", startupProgram(*this, kE82, [&] {
           data(space("COMMON"), 1, 1);
           data(space("BANK0"), 4, 3);
           data(space("BANK1"), 16, 10);
           data(space("BANK3"), 2, 0);
         }));
}

TEST_F(Program, StartupEnhancedBaseline) {
  golden("startup-vyk12t01", startupProgram(*this, kT01, [&] {
           data(space("COMMON"), 1, 0);
           data(space("BANK0"), 3, 2);
           data(space("BANK1"), 4, 1);
         }));
}

TEST_F(Program, StartupEnhancedMidRangeHybridStackAndLinearSizes) {
  // With linear objects the clearing routine takes a 16-bit size in btemp.
  golden("startup-vyk16t03", startupProgram(*this, kT03, [&] {
           cg.target->prog.linearObjects = true;
           data(space("COMMON"), 2, 0);
           data(space("BANK0"), 30, 5);  // copied through FSR0 in straight-line code
           data(space("BANK2"), 40, 0);
         }));
}

// ---- a function with parameters and a result ---------------------------------------------
std::string functionProgram(Program &t, const Device &d, bool resultInW) {
  t.start(d);
  VarSpace *bank0 = t.space("BANK0");
  SymbolRecord *f = t.func("_add", "uc", 0, bank0);
  f->s_parsize = 2;
  f->s_regsused.add(R_WREG);
  f->s_regsused.add(9);
  f->s_regsused.add(10);
  const char *area = vyk_paramAreaName(f);
  std::string body;
  if (resultInW)
    body = std::string("\tmovwf\t(") + area + "+0)\n\tmovf\t(" + area + "+1),w\n\taddwf\t(" + area + "+0),w\n";
  else
    body = std::string("\tmovf\t(") + area + "+1),w\n\taddwf\t(" + area + "+0),w\n\tmovwf\t(" + area + "+0)\n";
  t.function(f, body);
  t.mainFunction();
  return t.finish();
}

TEST_F(Program, FunctionEntryAndExit) {
  // Baseline devices return with retlw 0 and pass nothing in W.
  golden("function-vyk12a50", functionProgram(*this, kA50, false));
  EXPECT_TRUE(mach_paramNotInW(cg, cg.basicTypes["uc"], nullptr));
}

TEST_F(Program, FunctionEntryAndExitMidRange) {
  golden("function-vyk16a87", functionProgram(*this, kA87, true));
  EXPECT_FALSE(mach_paramNotInW(cg, cg.basicTypes["uc"], nullptr));
  EXPECT_TRUE(mach_paramNotInW(cg, cg.basicTypes["ui"], nullptr));
}

TEST_F(Program, FunctionEntryAndExitEnhanced) { golden("function-vyk16e82", functionProgram(*this, kE82, true)); }

// ---- interrupt functions -------------------------------------------------------------------
std::string interruptProgram(Program &t, const Device &d, uint32_t stack, std::initializer_list<uint32_t> regs) {
  t.start(d, stack);
  t.cg.intlevelMask = 3;
  SymbolRecord *isr = t.func("_isr", "v", QF_INTERRUPT, t.space("BANK0"));
  isr->s_autosize = 1;
  isr->s_levels = 2;
  for (uint32_t r : regs) isr->s_regsused.add(r);
  t.function(isr, "\tclrf\tbtemp+1\n\tincf\t(??_isr+0),f\n");
  t.mainFunction();
  return t.finish();
}

TEST_F(Program, InterruptMidRangeSavesWhatItWrites) {
  // W, status, fsr0, pclath and btemp+1 in that order; restored in reverse.
  golden("interrupt-vyk16a87", interruptProgram(*this, kA87, STACK_COMPILED, {R_WREG, R_FSR0, R_BTEMP1, 9}));
}

TEST_F(Program, InterruptEnhancedCompiledStackSetsTheLevelFlag) {
  golden("interrupt-vyk16e82", interruptProgram(*this, kE82, STACK_COMPILED, {R_WREG, 9}));
}

TEST_F(Program, InterruptEnhancedHybridStackSavesBtemp) {
  golden("interrupt-vyk16t03", interruptProgram(*this, kT03, STACK_HYBRID, {R_WREG, R_BTEMP, 58, 9}));
}

TEST_F(Program, InterruptEnhancedBaseline) {
  golden("interrupt-vyk12t02", interruptProgram(*this, kT02, STACK_COMPILED, {R_WREG, R_BTEMP1}));
}

TEST_F(Program, InterruptSaveCoversOverlaidTemporaries) {
  // wtemp1 is btemp+2 and btemp+3: both are saved, and restored in reverse.
  start(kA87, STACK_HYBRID);
  SymbolRecord *isr = func("_isr", "v", QF_INTERRUPT, space("BANK0"));
  isr->s_regsused.add(59);
  function(isr, "");
  const std::string out = finish();
  const size_t save2 = out.find("\tmovf\tbtemp+2,w\n"), save3 = out.find("\tmovf\tbtemp+3,w\n");
  const size_t back3 = out.find("\tmovwf\tbtemp+3\n"), back2 = out.find("\tmovwf\tbtemp+2\n");
  ASSERT_NE(save2, std::string::npos) << out;
  ASSERT_NE(back2, std::string::npos) << out;
  EXPECT_LT(save2, save3);
  EXPECT_LT(save3, back3);
  EXPECT_LT(back3, back2);
  EXPECT_EQ(isr->s_savesize, 4u);  // status, pclath, btemp+2, btemp+3 (W goes to saved_w)
}

TEST_F(Program, InterruptKeepsTheSavedWWhenItsCodeWritesBtemp0) {
  // On the mid-range, W is saved in btemp+0; an interrupt function whose
  // code writes btemp+0 keeps that saved W in a slot and puts it back
  // before W is restored.
  start(kA87, STACK_HYBRID);
  SymbolRecord *isr = func("_isr", "v", QF_INTERRUPT, space("BANK0"));
  isr->s_regsused.add(R_BTEMP);
  function(isr, "\tclrf\tbtemp+0\n");
  const std::string out = finish();
  const size_t keep = out.find("\tmovf\tbtemp+0,w\n"), back = out.find("\tmovwf\tbtemp+0\n");
  ASSERT_NE(keep, std::string::npos) << out;
  ASSERT_NE(back, std::string::npos) << out;
  EXPECT_LT(out.find("\tmovwf\tsaved_w\n"), keep);
  EXPECT_LT(back, out.find("\tswapf\tsaved_w,f\n"));
}

// ---- function-pointer tables -------------------------------------------------------------
std::string fptableProgram(Program &t, const Device &d) {
  t.start(d);
  SymbolRecord *cb = t.func("_cb", "v", 0, t.space("BANK0"));
  cb->s_track |= TR_ADDR;
  SymbolRecord *gone = t.func("_gone", "v", 0, t.space("BANK0"));
  gone->s_track |= static_cast<uint32_t>(TR_ADDR) | static_cast<uint32_t>(TR_UNUSED);
  t.function(cb, "\tnop\n");
  t.function(gone, "");
  t.mainFunction();
  return t.finish();
}

TEST_F(Program, FunctionPointerTableBaseline) { golden("fptable-vyk16b50", fptableProgram(*this, kB50)); }
TEST_F(Program, FunctionPointerTableMidRange) { golden("fptable-vyk16a87", fptableProgram(*this, kA87)); }
TEST_F(Program, FunctionPointerTableEnhancedHasNone) {
  const std::string out = fptableProgram(*this, kE82);
  EXPECT_EQ(out.find("fptable"), std::string::npos) << out;
}

TEST_F(Program, FunctionPointerTableLevelsAndPlaceholders) {
  // Two groups: f with its copy for level 1 (named by -B, so level 1 gets a
  // table), and g at the main line only.  The larger group comes first; g
  // has no member for level 1 and, being last, leaves no placeholder there.
  start(kA87);
  SymbolRecord *f = func("_f", "v"), *fi = func("i1_f", "v"), *g = func("_g", "v");
  f->s_copies = {f, fi};
  fi->s_copies = {f, fi};
  fi->s_levels = 2;
  for (SymbolRecord *s : {f, fi, g}) s->s_track |= TR_ADDR;
  cg.opt.bTable.push_back({"i1_f", 1});
  EXPECT_EQ(fptable_add(cg, g), 0u);
  EXPECT_EQ(fptable_add(cg, f), 0u);
  EXPECT_EQ(fptable_add(cg, fi), 2u);  // a copy adds no group of its own
  EXPECT_EQ(cg.target->prog.fpGroups.size(), 2u);
  const std::string out = finish();
  EXPECT_NE(out.find("\tglobal\tfptotal\nfptotal equ 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\tglobal\ti1fptotal\ni1fptotal equ 1\n"), std::string::npos) << out;
  EXPECT_LT(out.find("fp__f:"), out.find("fp__g:")) << out;
  EXPECT_NE(out.find("fp_i1_f:"), std::string::npos) << out;
  EXPECT_EQ(out.find("fp_i1u"), std::string::npos) << out;
  EXPECT_NE(out.find("\tmovlw high(i1fptable)\n"), std::string::npos) << out;
}

TEST_F(Program, FunctionPointerLevelWithoutEntries) {
  // The only function of level 1 is not at that level after all: the table
  // is a jump to itself with an fpbase of 0.
  start(kA87);
  SymbolRecord *f = func("i1_f", "v");
  f->s_track |= TR_ADDR;
  f->s_levels = 2;
  cg.opt.bTable.push_back({"i1_f", 1});
  fptable_add(cg, f);
  f->s_levels = 4;
  const std::string out = finish();
  EXPECT_NE(out.find("\tglobal\ti1fpbase\ni1fpbase\tequ\t0\nglobal\ti1fptable\ni1fptable:\n\tgoto i1fptable\t;no entries\n"),
            std::string::npos)
      << out;
}

TEST_F(Program, FunctionPointerPlaceholderKeepsItsSlot) {
  start(kA87);
  SymbolRecord *f = func("_f", "v"), *fi = func("i1_f", "v"), *g = func("_g", "v"), *gi = func("i1_g", "v");
  SymbolRecord *h = func("_h", "v");
  f->s_copies = fi->s_copies = {f, fi};
  g->s_copies = gi->s_copies = {g, gi};
  fi->s_levels = 2;
  gi->s_levels = 1;  // g has no copy running at level 1
  h->s_levels = 3;   // h runs at the main line and at level 1
  for (SymbolRecord *s : {f, fi, g, gi, h}) s->s_track |= TR_ADDR;
  cg.opt.bTable.push_back({"i1_f", 1});
  fptable_add(cg, h);
  fptable_add(cg, g);
  fptable_add(cg, f);
  fptable_add(cg, fi);
  const std::string out = finish();
  // Level 1: f's copy, a placeholder in g's slot, then h.
  EXPECT_NE(out.find("i1fptotal equ 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("fp_i1u1:\n\tljmp\tfp_i1u1\t; unused\n"), std::string::npos) << out;
}

// ---- switch strategies -----------------------------------------------------------------
SwitchInfo makeSwitch(std::initializer_list<std::pair<uint64_t, uint32_t>> cases, uint32_t deflt) {
  SwitchInfo s;
  s.size = 1;
  for (auto [v, l] : cases) s.cases.push_back({v, l, 1});
  s.defLabel = deflt;
  s.min = s.cases.front().value;
  s.max = s.cases.back().value;
  return s;
}

std::string switchProgram(Program &t, const Device &d) {
  t.start(d);
  SymbolRecord *f = t.func("_sw", "v", 0, t.space("BANK0"));
  t.label(f);
  startfun(t.cg, f);
  uint32_t base = 100;
  for (const SwitchStrategy *st : switch_strategies(t.cg)) {
    base += 10;
    const std::string name = st->name;
    SwitchInfo s = name.find("range") != std::string::npos ? makeSwitch({{0, base}, {1, base + 1}, {3, base + 2}}, base + 3)
                   : name == "jumptable" ? makeSwitch({{250, base}, {253, base + 1}}, base + 3)
                                         : makeSwitch({{1, base}, {3, base + 1}, {4, base + 2}}, base + 3);
    const bool usable = st->cost(t.cg, s);
    asm_printf(t.cg, "; %s: %s, %u instructions, %u cycles\n", st->name, usable ? "usable" : "not usable", s.instructions,
               s.cycles);
    if (!usable) continue;
    st->emit(t.cg, s);
    for (uint32_t l = base; l <= base + 3; ++l) asm_printf(t.cg, "l%u:\n", l);
  }
  emit_func_exit(t.cg, f);
  t.mainFunction();
  return t.finish();
}

TEST_F(Program, SwitchStrategiesBaseline) { golden("switch-vyk12a50", switchProgram(*this, kA50)); }
TEST_F(Program, SwitchStrategiesMidRange) { golden("switch-vyk16a87", switchProgram(*this, kA87)); }
TEST_F(Program, SwitchStrategiesEnhanced) { golden("switch-vyk16e82", switchProgram(*this, kE82)); }

TEST_F(Program, SimpleByteTestsEachCaseAgainstThePrevious) {
  start(kA87);
  SwitchInfo s = makeSwitch({{1, 7}, {3, 8}}, 9);
  const SwitchStrategy *simple = switch_strategies(cg).at(0);
  ASSERT_TRUE(simple->cost(cg, s));
  EXPECT_EQ(s.instructions, 7u);
  EXPECT_EQ(s.cycles, 4u);
  simple->emit(cg, s);
  const std::string out = finish();
  EXPECT_NE(out.find("\tasmopt push\n\tasmopt off\n\txorlw\t1^0\t; case 1\n\tskipnz\n\tgoto\tl7\n\txorlw\t3^1\t; case 3\n"
                     "\tskipnz\n\tgoto\tl8\n\tgoto\tl9\n\tasmopt pop\n"),
            std::string::npos)
      << out;
}

TEST_F(Program, DirectByteWithThreePagesOfTableWords) {
  // 8 K words on VYK14: two page bits, so each long jump takes 3 words and
  // the index is multiplied by 3.
  start(kA87);
  SwitchInfo s = makeSwitch({{2, 7}, {4, 8}}, 9);
  const SwitchStrategy *direct = switch_strategies(cg).at(1);
  ASSERT_TRUE(direct->cost(cg, s));
  EXPECT_EQ(s.instructions, 4u + 3 + 4 + 9);
  direct->emit(cg, s);
  const std::string out = finish();
  EXPECT_NE(out.find("\tclrc\n\trlf fsr,w\n\taddwf fsr,w\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\tljmp\tl7\n\tljmp\tl9\n\tljmp\tl8\n"), std::string::npos) << out;
}

TEST_F(Program, JumpTableRunsToTheLastByteValue) {
  start(kA87);
  SwitchInfo s = makeSwitch({{5, 7}}, 9);
  const SwitchStrategy *table = switch_strategies(cg).at(3);
  ASSERT_TRUE(table->cost(cg, s));
  EXPECT_EQ(s.instructions, 263u);
  table->emit(cg, s);
  const std::string out = finish();
  EXPECT_NE(out.find("\taddlw\t-5\n\tskipc\ngoto l9\n"), std::string::npos) << out;
  size_t gotos = 0;
  for (size_t at = out.find("\tgoto\tl"); at != std::string::npos; at = out.find("\tgoto\tl", at + 1)) ++gotos;
  EXPECT_EQ(gotos, 251u);  // 5 to 255
}

TEST_F(Program, StrategiesUnusableOnBaselineAndWithoutZeroCase) {
  start(kA50);
  auto rows = switch_strategies(cg);
  ASSERT_EQ(rows.size(), 7u);
  SwitchInfo s = makeSwitch({{0, 1}, {2, 2}}, 3);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_FALSE(rows[i]->cost(cg, s)) << rows[i]->name;
  CodeGen mid;
  mid.chip = chipinfo_load((srcDir() + "/../../" + kA87.ini).c_str(), kA87.name);
  SwitchInfo one = makeSwitch({{1, 1}, {2, 2}}, 3);
  EXPECT_FALSE(rows[4]->cost(mid, one));  // rangetable needs case 0
  EXPECT_FALSE(rows[2]->cost(mid, one));  // search_byte never
}

TEST_F(Program, WideSelectorLoadsItsByte) {
  start(kA87);
  SymbolRecord *sel = symNew(cg, "_sel");
  sel->s_type = cg.basicTypes["ui"];
  sel->s_space = space("BANK1");
  TreeNode *id = new_node(cg, OP_ID);
  id->t_sym = sel;
  id->t_type = sel->s_type;
  SwitchInfo s = makeSwitch({{1, 7}}, 9);
  s.tree = id;
  s.offset = 1;
  switch_strategies(cg).at(0)->emit(cg, s);
  const std::string out = finish();
  EXPECT_NE(out.find("\tbsf\tstatus, 5\t;RP0=1, select bank1\n\tbcf\tstatus, 6\t;RP1=0, select bank1\n\tmovf\t(_sel+1),w\n"
                     "\tasmopt push\n"), std::string::npos)
      << out;
}

// ---- decisions of the RAM writers ------------------------------------------------------------
TEST_F(Program, BaselineClearingSavingsBelowTheRoutineCost) {
  // p = 0, banked spaces of 4 and 6 bytes: savings 2 and 4, total 6, no routine.
  start(kB50);
  data(space("BANK0"), 4, 0);
  data(space("BANK1"), 6, 0);
  emit_clear_ram(cg, {space("BANK0"), space("BANK1")});
  const std::string out = finish();
  EXPECT_EQ(out.find("clear_ram"), std::string::npos) << out;
  EXPECT_NE(out.find("\tclrf\t((__pbssBANK1)+5)&01Fh\n"), std::string::npos) << out;
}

TEST_F(Program, EnhancedClearingWithLinearSizes) {
  // A linear object lies at its own address, not in a psect: it is cleared
  // through FSR0 from that address with a word count.
  start(kE82);
  cg.target->prog.linearObjects = true;
  VarSpace *b = space("BANK1");
  data(b, 0, 0);
  b->v_bssbytes = 300;
  b->v_bss->pd_written = false;
  b->v_flags |= VF_BIGRAM;  // never written, still cleared
  SymbolRecord *big = symNewFake(cg);
  big->s_basename = "_big";
  TypeRecord *a = typeDerive(cg, typeParse(cg, "uc"), T_ARRAY);
  a->t_dim = 300;
  big->s_type = a;
  big->s_space = b;
  symData(cg, big).queue = Q_UNINITLIST;
  cg.target->place.linear.push_back(big);
  emit_clear_ram(cg, {b});
  const std::string out = finish();
  EXPECT_NE(out.find("\tmovlw\tlow(_big)\n\tmovwf\tfsr0l\n\tmovlw\thigh(_big)\n\tmovwf\tfsr0h\n"
                     "\tmovlw\tlow(012Ch)\n\tmovwf\tbtemp\n\tmovlw\thigh(012Ch)\n\tmovwf\tbtemp+1\nclrlin0:\n"
                     "\tclrf\tindf0\n\taddfsr\t0,1\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("__pbss"), std::string::npos) << out;
}

TEST_F(Program, EepromSpacesAreNotClearedOnMidRange) {
  start(kA87);
  VarSpace *b = space("BANK0");
  data(b, 3, 0);
  b->v_kind = 3;
  emit_clear_ram(cg, {b});
  const std::string out = finish();
  EXPECT_EQ(out.find("Clear objects"), std::string::npos) << out;
}

TEST_F(Program, ModuleEndTemporariesOverBtemp) {
  start(kA87, STACK_HYBRID);  // 12 bytes of btemp
  cg.target->prog.bigramBss.emplace_back("bssBIGRAM", 0x2020);
  cg.target->prog.bigramData.emplace_back("dataBIGRAM", 0x2030);
  const std::string out = finish();
  for (const char *line : {"\twtemp5 set btemp+10\n", "\tttemp3 set btemp+9\n", "\tltemp2 set btemp+8\n",
                           "\tltemp3 set btemp+2\n", "___latbits\tequ\t2\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_NE(out.find("global __pbssBIGRAM\n__pbssBIGRAM\tequ\t8224\nglobal __pdataBIGRAM\n__pdataBIGRAM\tequ\t8240\n\tend\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("wtemp6"), std::string::npos);
  EXPECT_EQ(out.find("ltemp4"), std::string::npos);
}

TEST_F(Program, TableCallReturnsThroughTheSavedIndex) {
  // A function called through the jump table stores W (the return index)
  // after its parameters and returns by writing it to pc.
  start(kA87);
  SymbolRecord *f = func("_deep", "v", 0, space("BANK1"));
  f->s_track |= TR_TABLECALL;
  f->s_parsize = 2;
  function(f, "");
  const std::string out = finish();
  EXPECT_NE(out.find("_deep:\n;incstack = 0\n\tcallstack 7\n; Regs used in _deep: []\n\tbsf\tstatus, 5\t;RP0=1, select bank1\n"
                     "\tbcf\tstatus, 6\t;RP1=0, select bank1\nmovwf\t(?_deep+2)^080h\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\tmovlw\thigh __pjmp_tab__deep\n\tmovwf pclath\n\tmovf\t(?_deep+2)^080h,w\n\tmovwf\tpc\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\treturn\n"), std::string::npos) << out;
}

TEST_F(Program, BaselineEntryStub) {
  start(kB50);
  SymbolRecord *f = func("_far", "v", 0, space("BANK0"));
  f->s_track |= TR_ENTRYSTUB;
  function(f, "");
  const std::string out = finish();
  EXPECT_NE(out.find("psect\tjmp_tab,class=ENTRY,delta=2\nglobal __pjmp_tab\n__pjmp_tab:\n\tglobal\tentry__far\nentry__far:\n"
                     "\tljmp\t_far\n\n"),
            std::string::npos)
      << out;
}

TEST_F(Program, TableCallWithAddressTakenCannotBeImplemented) {
  start(kA87);
  SymbolRecord *f = func("_both", "v", 0, space("BANK0"));
  f->s_track |= static_cast<uint32_t>(TR_TABLECALL) | static_cast<uint32_t>(TR_ADDR);
  testmsg::out.clear();
  function(f, "");
  EXPECT_NE(testmsg::out.find("(1397)"), std::string::npos) << testmsg::out;
  finish();
}

// ---- start, stack levels and messages ---------------------------------------------------------
TEST_F(Program, CallstackLevels) {
  start(kA87);  // 8 levels
  struct Case {
    uint32_t depth, levels, track;
    const char *want;
  } cases[] = {
      {3, 1, 0, "\tcallstack 4\n"},
      {7, 1, 0, "\tcallstack 0\n"},
      {7, 1, TR_STRLEVEL, ";; using string table level\n\tcallstack 1\n"},
      {9, 1, 0, ";; hardware stack exceeded\n\tcallstack 0\n"},
  };
  for (const Case &c : cases) {
    SymbolRecord *f = func("_f", "v");
    f->s_calldepth = c.depth;
    f->s_stacklevels = c.levels;
    f->s_track |= c.track;
    std::fflush(cg.asmOut);
    const size_t before = len;
    startfun(cg, f);
    std::fflush(cg.asmOut);
    EXPECT_NE(std::string(buf + before, len - before).find(c.want), std::string::npos) << c.want;
  }
}

TEST_F(Program, Messages) {
  start(kA87);
  // A second interrupt function at the same level.
  SymbolRecord *a = func("_isr1", "v", QF_INTERRUPT), *b = func("_isr2", "v", QF_INTERRUPT);
  testmsg::out.clear();
  int_addLevelFunc(cg, a, 1);
  int_addLevelFunc(cg, b, 1);
  EXPECT_NE(testmsg::out.find("(1506)"), std::string::npos) << testmsg::out;
  EXPECT_NE(testmsg::out.find("isr2 and isr1"), std::string::npos) << testmsg::out;
  // low_priority on a one-level device, and reentrant on an interrupt function.
  testmsg::out.clear();
  SymbolRecord *c = func("_isr3", "v", static_cast<uint64_t>(QF_INTERRUPT) | QF_LOWPRI | Q_REENTRANT);
  int_applySpec(cg, c);
  EXPECT_NE(testmsg::out.find("(1324)"), std::string::npos) << testmsg::out;
  EXPECT_NE(testmsg::out.find("(1469)"), std::string::npos) << testmsg::out;
  EXPECT_EQ(typeQuals(c->s_type) & (static_cast<uint64_t>(QF_LOWPRI) | Q_REENTRANT), 0u);
  EXPECT_TRUE(vyk_isInterrupt(c));
  // The handler's parsed specifier gets the device's vector as its base.
  ASSERT_NE(c->s_intspec, nullptr);
  EXPECT_FALSE(numset_isEmpty(c->s_intspec->isp_baseAddrs));
  // A priority in the specifier of a one-level device is dropped too.
  testmsg::out.clear();
  IntSpec *isp = isp_new();
  isp->isp_highPriority = 1;
  SymbolRecord *d = func("_isr4", "v", QF_INTERRUPT);
  d->s_intspec = isp;
  int_applySpec(cg, d);
  EXPECT_NE(testmsg::out.find("(1421)"), std::string::npos) << testmsg::out;
  EXPECT_EQ(isp->isp_highPriority, 0);
  isp_destroy(isp);
  // Initialised absolute objects.
  testmsg::out.clear();
  SymbolRecord *x = symNew(cg, "_x");
  check_abs_init(cg, x);
  x->s_type = typeQualify(cg, cg.basicTypes["uc"], Q_EEPROM);
  check_abs_init(cg, x);
  EXPECT_NE(testmsg::out.find("(1349)"), std::string::npos) << testmsg::out;
  EXPECT_NE(testmsg::out.find("(2027)"), std::string::npos) << testmsg::out;
  // main deeper than the hardware stack.
  testmsg::out.clear();
  SymbolRecord *m = func("_main", "v");
  m->s_calldepth = 9;
  startfun(cg, m);
  EXPECT_NE(testmsg::out.find("(1393)"), std::string::npos) << testmsg::out;
  finish();
}

TEST_F(Program, InterruptOnADeviceWithoutInterrupts) {
  start(kA50);
  testmsg::out.clear();
  SymbolRecord *isr = func("_isr", "v", QF_INTERRUPT);
  int_applySpec(cg, isr);
  EXPECT_NE(testmsg::out.find("(1505)"), std::string::npos) << testmsg::out;
  EXPECT_FALSE(vyk_isInterrupt(isr));
  finish();
}

TEST_F(Program, FeatureLines) {
  start(kA87);
  SymbolRecord *rd = func("_eeprom_read", "uc");  // defined in C
  SymbolRecord *wr = func("_eeprom_write", "v");
  wr->s_flags |= SF_EXTERN;
  note_runtime_use(cg, rd);
  note_runtime_use(cg, wr);
  note_runtime_use(cg, symNew(cg, "___timeout"));
  IcodeStream st;
  icode_openText(st, "t", "STACKCALL=Off", false);
  runtime_use_option(cg, st);
  std::fclose(cg.asmOut);
  std::free(buf);
  cg.asmOut = open_memstream(&buf, &len);
  dump_runtime_use(cg);
  std::fflush(cg.asmOut);
  EXPECT_EQ(std::string(buf, len),
            "any_resetbits___ 1\nany_eeprom_write___ 1\nany_eeprom_read___ 0\nany_stackcall___ 0\n");
  std::fclose(cg.asmOut);
  cg.asmOut = nullptr;
}

TEST_F(Program, ReentrantFunctionFrameWithStackCheckAndProfiling) {
  start(kE82, STACK_REENTRANT);
  cg.opt.stackCheck = 1;
  cg.opt.runtime |= RT_FLP;
  SymbolRecord *f = func("_r", "v", 0, space("BANK0"));
  f->s_track |= TR_STACKBASED;
  f->s_autosize = 3;
  f->s_tempsize = 1;
  f->s_argsize = 2;
  function(f, "\tnop\n");
  const std::string out = finish();
  for (const char *text :
       {"; autosize = 3, savesize = 0, parsavesize = 0, tempsize = 1 parsize = 0, argsize = 2 vargsize = 0, retsize = 0 argfudge = 0\n"
        "\taddfsr fsr1,4\n;incstack = 0\n",
        "asmopt push\nasmopt off\nbtfsc\tintcon, 7\ngoto\tflp0\nbcf\t___flp_GIE_temp, 0\ngoto\tflp1\nflp0:\n",
        "global ___flp_send_entry\nfcall ___flp_send_entry\n",
        ";check for stack under/overflow\n\tglobal ___stacklo, ___stackhi\n\tpushw\n",
        "; _r: autosize = 3, savesize = 0, parsavesize = 0, tempsize = 1 parsize = 0, argsize = 2, vargsize = 0\n"
        "\taddfsr fsr1,-6\n",
        "global ___flp_send_exit\nfcall ___flp_send_exit\n", "flp2:\n", "\tDABS\t1,112,1,___flp_GIE_temp\n"})
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
}

TEST_F(Program, LevelTrampolinesOfAnAddressTakenCopy) {
  // An address-taken function running at the main line and at level 1 on
  // the enhanced mid-range: its main-line copy tests the level flag and
  // jumps to the level-1 copy.
  start(kE82);
  cg.intlevelMask = 3;
  SymbolRecord *f = func("_f", "v"), *fi = func("i1_f", "v");
  f->s_copies = {f, fi};
  f->s_levels = 3;
  f->s_track |= TR_ADDR;
  startfun(cg, f);
  const std::string out = finish();
  EXPECT_NE(out.find(";Skip over the trampoline to the duplicate function for level 1\n\tbtfss int$flags,0\n"
                     "global _f$intlevel0\n\tgoto _f$intlevel0\n\tljmp i1_f\n_f$intlevel0:\n"),
            std::string::npos)
      << out;
}

TEST_F(Program, FrameNeedsMarksDeepCallsForTheJumpTable) {
  start(kA87);  // 8 levels
  cg.opt.runtime |= RT_STACKCALL;
  SymbolRecord *deep = func("_deep", "v"), *peer = func("_peer", "v"), *shallow = func("_shallow", "v");
  deep->s_calldepth = 8;
  deep->s_indpeers = {peer};
  shallow->s_calldepth = 2;
  func_frameNeeds(cg, deep);
  func_frameNeeds(cg, shallow);
  EXPECT_TRUE(deep->s_track & TR_TABLECALL);
  EXPECT_EQ(deep->s_parsavesize, 1u);  // room for the return index
  EXPECT_EQ(deep->s_stacklevels, 0u);
  EXPECT_TRUE(peer->s_track & TR_TABLECALL);  // the frame group shares the mark
  EXPECT_FALSE(shallow->s_track & TR_TABLECALL);
  EXPECT_EQ(shallow->s_stacklevels, 1u);
  // While an interrupt level is compiled a main-line function has a level less.
  cg.target->prog.passLevelMask = 2;
  SymbolRecord *seven = func("_seven", "v");
  seven->s_calldepth = 7;
  func_frameNeeds(cg, seven);
  EXPECT_TRUE(seven->s_track & TR_TABLECALL);
  finish();
}

TEST_F(Program, ByteMacros) {
  start(kA87);
  emit_byte_macros(cg);
  const std::string out = finish();
  for (const char *text : {"getbyte\tmacro\tval,pos\n\t(((val) >> (8 * pos)) and 0xff)\nendm\n",
                           "byte7\tmacro\tval\n\t(getbyte(val,7))\nendm\n", "word3\tmacro\tval\n\t(getword(val,6))\nendm\n",
                           "tword2\tmacro\tval\n\t(gettword(val,6))\nendm\n", "dword1\tmacro\tval\n\t(getdword(val,4))\nendm\n"})
    EXPECT_NE(out.find(text), std::string::npos) << text;
}

TEST_F(Program, FrameSizes) {
  start(kE82);
  SymbolRecord *f = func("_f", "v");
  f->s_track |= TR_STACKBASED;
  f->s_autosize = 3;
  f->s_tempsize = 2;
  f->s_argsize = 4;
  EXPECT_EQ(func_popSize(cg, f, false), 5);
  EXPECT_EQ(func_popSize(cg, f, true), 9);
  f->s_flags |= SF_PTRCALLED;
  f->s_retsym = symNew(cg, "sp__f");
  f->s_retsym->s_type = cg.basicTypes["d"];  // 3 bytes: not on the stack
  EXPECT_EQ(retv_stackSize(cg, f), 0);
  f->s_vastart = 1;
  EXPECT_EQ(mach_retvOffset(cg, f), -1);
  EXPECT_TRUE(mach_paramNotInW(cg, cg.basicTypes["l"], nullptr));
  finish();
}

}  // namespace

// The runtime start-up module on the bundled devices: whole modules against
// golden files for a baseline, a mid-range and an enhanced mid-range device,
// bank selection, the division of the software stack, the configuration
// words written from the prelink's symbols, and the interrupt vector options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "c/common/cfgdata.h"
#include "c/common/jropt.h"
#include "c/common/lkm/sym_table.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "common/kvinstdir.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/arglist.h"
#include "drover/config.h"
#include "drover/driver.h"
#include "drover/interrupts.h"
#include "drover/link.h"
#include "drover/llist.h"
#include "drover/options.h"
#include "drover/startup.h"

namespace {

using Fatal = testmsg::Exited;
using testmsg::throwingExit;

// A reference, so clearing or reading gOut acts on the buffer shared with the message support
// code.
std::string &gOut = testmsg::out;
using testmsg::capture;

// Reports a fatal message as false instead of ending the test program. This depends on
// throwingExit being installed as the exit hook, which SetUpTestSuite does before the first test.
bool apply(int id, const char *arg) {
  try {
    jropt_apply(jropt_findId(option_table, id), arg);
  } catch (const Fatal &) {
    return false;
  }
  return true;
}

Vector *texts(std::initializer_list<const char *> items) {
  Vector *v = vec_new();
  for (const char *s : items) vec_add(v, s);
  return v;
}

// Loads a symbol file's text into the symbol-file model.
void symbols(const std::string &text) {
  // The model is initialised again before each load. As ASSERT_NE returns only from this helper, a
  // failure here is recorded but the calling test goes on.
  symt_init();
  // The cast is harmless because the stream is opened for reading only.
  FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  ASSERT_NE(f, nullptr);
  symt_read_fp(f);
  std::fclose(f);
}

// Runs a writer against a stream in memory and returns what it wrote, so that module text can be
// compared without files.
template <class F> std::string written(F write) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  write(f);
  // buf and len are only sure to be up to date after a flush or close, so the stream is closed
  // before the string is built. The buffer then belongs to the caller, hence the free.
  std::fclose(f);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

// Falls back to the current directory when KV8_TEST_SRCDIR is not set. A file that can't be opened
// gives an empty string, so the comparison in the test fails rather than the read.
std::string golden(const char *name) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::ifstream in(std::string(src ? src : ".") + "/tests/startup/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Fixture for the tests on a chosen device. Each test calls device() first, then applies options
// and loads symbols, and only then writes; device() resets all of these, so options applied before
// it would be lost.
class StartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char *bin = std::getenv("KV8_INSTALL_BIN");
    ASSERT_NE(bin, nullptr);
    // The function takes the path of a program inside the bin directory, not the directory itself.
    set_kvinstall_paths((std::string(bin) + "/drover").c_str());
    // The exit hook stays for the whole suite; TearDown removes only the output hook.
    msg_setExitHook(throwingExit);
  }
  // Brings options, start-up, interrupt and symbol state back to a known point, so one test can go
  // through several devices in turn.
  void device(const char *name) {
    // The table ends at the record whose priority is 0.
    for (OptionRecord *r = option_table; r->priority; ++r) r->useCount = 0;
    options_initDefaults();
    set_driver_defaults();
    ASSERT_TRUE(apply(OID_ACT_INIT, nullptr));
    ASSERT_TRUE(apply(OID_CHIP, name));
    startup_reset();
    interrupts_reset();
    symt_init();
    // Takes no device name, so it has to follow the OID_CHIP option above.
    config_select_device();
    msg_setOutputHook(capture);
    msg_useFormats(1);
    // Each message begins with its number in parentheses; the tests search for that form.
    msg_setFormats("(%n) %s (error)", "(%n) %s (warning)", "(%n) %s");
    msg_setWarningLevel(-10);
    // On a second call within a test the capture hook is already in place while the options are
    // applied, so whatever that produced is dropped here.
    gOut.clear();
  }
  void TearDown() override { msg_setOutputHook(nullptr); }
  // Zeroed for each test, because googletest builds a new fixture object every time. A test sets
  // just the fields it needs.
  StartupLayout layout{};
};

TEST_F(StartupTest, BaselineFinalLinkWithConfigWordsOscvalResetBitsAndPowerup) {
  device("VYK12A50");
  ASSERT_TRUE(apply(OID_PRAGMACONFIG, "driver"));
  ASSERT_TRUE(apply(OID_RUNTIME, "+oscval:24,+resetbits"));
  // Symbol values are hexadecimal. The __L and __H pair gives the bounds of powerup, and a __CFG_
  // name carries both setting and value, split at the $: FOSC and INTRC.
  symbols(
      "__Lpowerup 1F0 powerup 0\n__Hpowerup 1F4 powerup 0\n"
      "__CFG_FOSC$INTRC 0 ABS 0\n__CFG_WDTE$OFF 0 ABS 0\n");
  // Works from the symbols just loaded, so it must come after them and before the module is
  // written.
  apply_config_symbols();
  layout.resetStatusAddress = 7;
  layout.dataClasses = texts({"BANK0"});
  layout.driverArgs =
      texts({"--chip=12A50", "--pragmaconfig=driver", "--runtime=+oscval:24,+resetbits", "main.c"});
  EXPECT_EQ(written([&](FILE *f) { write_startup_module(f, STAGE_FINAL, layout); }), golden("vyk12a50.as"));
  EXPECT_EQ(gOut, "");
}

TEST_F(StartupTest, MidrangePrelinkWithDefaults) {
  device("VYK16A87");
  layout.dataClasses = texts({"COMMON", "BANK0", "BANK1", "BANK2", "BANK3"});
  layout.driverArgs = texts({"--chip=16A87", "main.c"});
  // No symbols are loaded here, as the prelink stage comes before there are any to read.
  EXPECT_EQ(written([&](FILE *f) { write_startup_module(f, STAGE_PRELINK, layout); }), golden("vyk16a87.as"));
  EXPECT_EQ(startup_interruptFlag(), 0);
}

TEST_F(StartupTest, EnhancedFinalLinkWithSoftwareStackAndInterruptCode) {
  device("VYK16E82");
  ASSERT_TRUE(apply(OID_STACK, "software:auto:auto"));
  ASSERT_TRUE(apply(OID_DEBUGGER, "qdx3"));
  ASSERT_TRUE(apply(OID_CHECKSUM, "0-7FF@800"));
  ASSERT_TRUE(apply(OID_RUNTIME, "+flp"));
  // An intentry range in the symbols is what makes the interrupt flag 1 at the end; the mid-range
  // test above has none and gets 0.
  symbols("__Lintentry 4 intentry 0\n__Hintentry 14 intentry 0\n");
  layout.stackBlock = 1;
  layout.stackLo = 0x2000;
  // Both ends count: 2000h to 2050h is 81 bytes, the total that StackDivision splits into 41 and
  // 40.
  layout.stackHi = 0x2050;
  layout.reentrant = 1;
  layout.dataClasses = texts({"COMMON", "BANK0"});
  layout.driverArgs = texts({"--chip=16E82", "--stack=software:auto:auto", "--debugger=qdx3",
                             "--checksum=0-7FF@800", "--runtime=+flp", "main.c"});
  EXPECT_EQ(written([&](FILE *f) { write_startup_module(f, STAGE_FINAL, layout); }), golden("vyk16e82.as"));
  EXPECT_EQ(startup_interruptFlag(), 1);
}

TEST_F(StartupTest, MidrangeDownloadJumpsToStartWithoutInterruptCode) {
  device("VYK16A87");
  ASSERT_TRUE(apply(OID_RUNTIME, "+download"));
  std::string s = written([&](FILE *f) { write_startup_body(f, layout); });
  // The jump takes its low 11 bits from start and the rest from reset_vec. With start at 1234h and
  // reset_vec at 0 the operand is 234h.
  EXPECT_NE(s.find("\t; No powerup routine\n\tglobal start\n\n; jump to start\n"
                   "\tgoto\tstart & 0x7FF | (reset_vec & not 0x7FF)\n\n\t; No interrupt routine\n"),
            std::string::npos)
      << s;
}

// select_bank remembers the bank last selected and writes only the bits that differ. Bits 5 and 6
// of STATUS hold the bank number, so going from 2 (10b) to 3 (11b) sets bit 5 alone. 240 and 242
// act on bit 7, for indirect access. A third argument of 1 writes the selection whatever is
// remembered.
TEST_F(StartupTest, BankSelectionWithBitInstructions) {
  device("VYK16A87");
  std::string s = written([&](FILE *f) {
    select_bank(f, 2, 0);  // from no bank: bcf 5 is not needed, bsf 6 is
    select_bank(f, 3, 0);  // only bit 5 changes
    select_bank(f, 3, 0);  // nothing
    select_bank(f, 1, 0);
    select_bank(f, 0, 0);
    select_bank(f, 242, 0);
    select_bank(f, 240, 0);
    select_bank(f, 240, 0);
    // Forced, so all of STATUS is cleared although bank 0 is already selected.
    select_bank(f, 0, 1);
  });
  EXPECT_EQ(s,
            "\tbsf\tSTATUS,6\t\t;select bank 2\n"
            "\tbsf\tSTATUS,5\t\t;select bank 3\n"
            "\tbcf\tSTATUS,6\t\t;select bank 1\n"
            "\tbcf\tSTATUS,5\t\t;select bank 0\n"
            "\tbsf\tSTATUS,7\t\t;select indirect bank 2/3\n"
            "\tbcf\tSTATUS,7\t\t;select indirect bank 0/1\n"
            "\tclrf\tSTATUS\t\t;select bank 0\n");
  // This device has one instruction for the whole bank number. Of the three calls the second
  // writes nothing and the forced third repeats the first.
  device("VYK16E82");
  s = written([&](FILE *f) {
    select_bank(f, 5, 0);
    select_bank(f, 5, 0);
    select_bank(f, 5, 1);
  });
  EXPECT_EQ(s, "\tmovlb\t5\t\t;select bank 5\n\tmovlb\t5\t\t;select bank 5\n");
}

// Divides 81 bytes between main code and interrupt code. With auto:auto the odd byte goes to main,
// 41 and 40; a lone "20" leaves the other 61 to the interrupt. A size that is too large (100) or
// unreadable (x) gives a message and counts as auto. Without interrupts main gets everything
// unless an interrupt size is given: auto:10 warns but still yields 71 and 10. A third field is
// reported and ignored.
TEST_F(StartupTest, StackDivision) {
  device("VYK16E82");
  struct Case {
    const char *spec;
    int interrupts;
    int main, isr;
    std::vector<int> messages;
  } cases[] = {
      {"auto:auto", 1, 41, 40, {}},
      {"20", 1, 20, 61, {}},
      {"100:auto", 1, 41, 40, {1454}},
      {"", 0, 81, 0, {}},
      {"auto", 0, 81, 0, {}},
      {"30:20", 1, 30, 20, {}},
      {"auto:10", 0, 71, 10, {1453}},
      {"x:auto", 1, 41, 40, {1455}},
      {"10:10:10", 1, 10, 10, {1456}},
  };
  for (const Case &c : cases) {
    gOut.clear();
    int sizes[2];
    split_stack_sizes(c.spec, 81, sizes, c.interrupts);
    EXPECT_EQ(sizes[0], c.main) << c.spec;
    EXPECT_EQ(sizes[1], c.isr) << c.spec;
    std::string expected;
    for (int n : c.messages) expected += "(" + std::to_string(n) + ")";
    std::string got;
    // Collects the message numbers. After the first, only a parenthesis at the start of a line
    // counts, so those inside a message's text are skipped. From the second round on, at points to
    // the newline, which is why open is one further.
    for (size_t at = gOut.find('('); at != std::string::npos; at = gOut.find("\n(", at + 1)) {
      size_t open = gOut[at] == '(' ? at : at + 1;
      got += gOut.substr(open, gOut.find(')', open) - open + 1);
    }
    // Compares numbers as one string, so a repeated, extra or misplaced message fails too.
    EXPECT_EQ(got, expected) << c.spec << ": " << gOut;
  }
}

TEST_F(StartupTest, EnhancedReentrantWithoutInterruptStack) {
  device("VYK16E82");
  ASSERT_TRUE(apply(OID_STACK, "software:20"));
  layout.stackBlock = 1;
  layout.stackLo = 0x2000;
  // 2000h to 2013h inclusive is 20 bytes, the figure in the expected ds line.
  layout.stackHi = 0x2013;
  layout.reentrant = 1;
  std::string s = written([&](FILE *f) { write_startup_body(f, layout); });
  EXPECT_NE(s.find("\t___sp:\n\tds 20\n\n\t___int_sp:\n\t;No data stack will be allocated for the "
                   "interrupt as no interrupt function was detected\n\n"),
            std::string::npos)
      << s;
}

TEST_F(StartupTest, LongOptionListsAreContinued) {
  device("VYK16A87");
  layout.driverArgs = texts({"--chip=16A87", "--opt=+speed,+asm,+asmfile,+debug", "--runtime=+download",
                             "--summary=+psect,+class,+mem,+hex", "main.c"});
  std::string s = written([&](FILE *f) { write_startup_header(f, STAGE_PRELINK, layout); });
  // The break falls between two options, never inside one, and the continued line starts with its
  // own comment sign.
  EXPECT_NE(s.find("\t; --chip=16A87 --opt=+speed,+asm,+asmfile,+debug --runtime=+download \\\n"
                   "\t; --summary=+psect,+class,+mem,+hex main.c\n\t;\n\n\n"),
            std::string::npos)
      << s;
}

TEST_F(StartupTest, EveryRegisterWithRuntimeConfig) {
  device("VYK16E82");
  ASSERT_TRUE(apply(OID_PRAGMACONFIG, "driver"));
  ASSERT_TRUE(apply(OID_RUNTIME, "+config"));
  // FOSC names a value after the $, so it is looked up and described. WDTE has no $, so the
  // symbol's own value, 0, is taken as a literal.
  symbols("__CFG_FOSC$INTOSC 0 ABS 0\n__CFG_WDTE 0 ABS 0\n");
  apply_config_symbols();
  std::string s = written([&](FILE *f) { write_config_words(f); });
  EXPECT_NE(s.find("\n; Config register CONFIG1 @ 0x8007\n;\tOscillator selection\n"
                   ";\tFOSC = INTOSC, internal oscillator, I/O function on CLKIN\n"
                   ";\tWatchdog timer enable\n;\tWDTE = 0x0, user specified literal\n"),
            std::string::npos)
      << s;
  // No symbol sets CONFIG2, so it gets its default. Its org is the distance from the first word:
  // 8008h - 8007h = 1.
  EXPECT_NE(s.find("\n; Config register CONFIG2 @ 0x8008\n;\tunspecified using default value\n\n"
                   "\tpsect\tconfig\n\t\torg 0x1\n"),
            std::string::npos)
      << s;
  // Equal first and last positions mean at most one such message; the next check makes sure there
  // is one.
  EXPECT_EQ(gOut.find("(1311)"), gOut.rfind("(1311)"));
  EXPECT_NE(gOut.find("(1311) missing configuration setting for config word 0x8008; using default"),
            std::string::npos)
      << gOut;
}

TEST_F(StartupTest, LiteralConfigSymbols) {
  device("VYK16A87");
  ASSERT_TRUE(apply(OID_PRAGMACONFIG, "driver"));
  // The address is part of the name and may be hexadecimal or decimal: 8199 is 2007h, so the first
  // two symbols set the same word and the second one met draws message 1373.
  symbols("__LITCFG_0x2007 3F32 ABS 0\n__LITCFG_8199 3F31 ABS 0\n__LITCFG_0x3000 1 ABS 0\n");
  apply_config_symbols();
  EXPECT_NE(gOut.find("(1373) reprogramming configuration register at 0x2007"), std::string::npos) << gOut;
  EXPECT_NE(gOut.find("(1354) ignoring configuration programming of unimplemented register at 0x3000"),
            std::string::npos)
      << gOut;
  // The symbol met last (in the symbol table's order) wins.
  std::string s = written([&](FILE *f) { write_config_words(f); });
  const std::string head =
      "\n; Config register CONFIG @ 0x2007\n;\tusing specified literal value\n\n"
      "\tpsect\tconfig\n\t\torg 0x0\n\t\tdw 0x";
  // Either value is accepted, since the order of the symbol table is not something this test
  // fixes.
  EXPECT_TRUE(s == head + "3F31\n\n" || s == head + "3F32\n\n") << s;
}

TEST_F(StartupTest, ConfigurationDataFiles) {
  device("VYK16A87");
  // A null name stands for the selected device, whose name appears in lower case in the path.
  const char *path = cfgdata_path(nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_NE(std::string(path).find("/dat/cfgdata/vyk16a87.cfgdata"), std::string::npos) << path;
  EXPECT_EQ(cfgmap_existing(nullptr), nullptr);
  bool ended = false;
  // An unknown device is fatal, which throwingExit turns into an exception; the message is checked
  // after the catch.
  try {
    cfgdata_path("VYK99Z99");
  } catch (const Fatal &) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_NE(gOut.find("(1364) can't open configuration registers data file "), std::string::npos) << gOut;
  EXPECT_NE(gOut.find("vyk99z99.cfgdata"), std::string::npos) << gOut;
}

// The option texts are read after check_interrupt_options, which replaces actions the device can't
// carry out. The same "reset" becomes ignore on a device without interrupts and selfjmp on one
// that has interrupts but no reset instruction.
TEST_F(StartupTest, UndefinedInterruptActions) {
  device("VYK12A50");  // no interrupts
  ASSERT_TRUE(apply(OID_UNDEFINTS, "reset"));
  check_interrupt_options();
  EXPECT_NE(gOut.find("(1313) undefints sub-options (\"reset\") ignored"), std::string::npos) << gOut;
  EXPECT_STREQ(undefints_option(), "--undefints=ignore");
  EXPECT_STREQ(ivtinit_option(), "--ivtinit=none");  // no vector table: ivt is dropped

  device("VYK16A87");  // interrupts, no reset instruction
  ASSERT_TRUE(apply(OID_UNDEFINTS, "reset"));
  check_interrupt_options();
  EXPECT_STREQ(undefints_option(), "--undefints=selfjmp");

  // With no option given the result is ignore, which also shows that the previous device's setting
  // did not carry over.
  device("VYK16A87");
  check_interrupt_options();
  EXPECT_STREQ(undefints_option(), "--undefints=ignore");

  device("VYK16E82");  // has the reset instruction
  ASSERT_TRUE(apply(OID_UNDEFINTS, "swbp"));
  check_interrupt_options();
  EXPECT_STREQ(undefints_option(), "--undefints=swbp");

  device("VYK16E82");
  ASSERT_TRUE(apply(OID_RUNTIME, "+ivt:0x1000"));
  check_interrupt_options();
  EXPECT_NE(gOut.find("(1309) ignoring invalid runtime \"ivt\" sub-option argument (0x1000) using default"),
            std::string::npos)
      << gOut;
  EXPECT_STREQ(ivtinit_option(), "--ivtinit=none");
}

TEST_F(StartupTest, VectorTablePlacements) {
  device("VYK16E82");
  // Only names of the exact form ivt, address, _base produce a placement; ivt0x8_basex and _main
  // must not.
  symbols("ivt0x8_base 8 ABS 0\nivt0x1A0_base 1A0 ABS 0\nivt0x8_basex 8 ABS 0\n_main 10 text 0\n");
  ArgList *args = arglist_new(0);
  // A fatal message is tolerated here: the test looks only at the options already added to the
  // list.
  try {
    ivt_psect_options(args);
  } catch (const Fatal &) {
  }
  std::vector<std::string> got;
  for (ListNode *n = list_head(args->args); n; n = n->next)
    got.push_back(static_cast<PassArg *>(n->data)->text);
  // Sorted because the order of the symbols is not fixed. The addresses are written with a leading
  // zero, 1A0 as 01A0h.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"-pivt0x1A0=01A0h", "-pivt0x8=08h"}));
  arglist_free(args);
}

}  // namespace

namespace {

// The value of a symbol is the key: nosup and alt symbols that both have 1 form one message. In
// the names "_" becomes a space and "$_" a real underscore, so use$_bitfield_structs reads
// "use_bitfield structs". Key 0 has no alternative and gets the general advice; key 2 has no
// feature and is counted as orphaned.
TEST_F(StartupTest, UnsupportedFeatureSymbolsPairByKey) {
  device("VYK16A87");
  symbols("nosup@@bit_fields 1 ABS 0\nalt@@use$_bitfield_structs 1 ABS 0\nnosup@@old_pragma 0 ABS 0\n"
          "alt@@orphan 2 ABS 0\n");
  process_nosup_syms();
  EXPECT_NE(gOut.find("(1374) the compiler feature \"bit fields\" is no longer supported; use_bitfield structs"),
            std::string::npos)
      << gOut;
  EXPECT_NE(gOut.find("(1374) the compiler feature \"old pragma\" is no longer supported; consult the "
                      "documentation for more details"),
            std::string::npos)
      << gOut;
  EXPECT_NE(gOut.find("(process_nosup_syms) orphaned alternative support syms (1)"), std::string::npos) << gOut;
}

}  // namespace

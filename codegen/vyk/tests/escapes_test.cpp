// The 12/14-bit target's escapes and bank tracking, driven through the
// core's template expander on hand-selected nodes: the bank-selection
// instructions of each architecture, selections written once and
// remembered across statements, forgotten at block starts and merge
// points, banksel for objects not placed yet, forced selections in
// __mintzl functions, label facts, literal operand forms, and the
// dispatch's unknown escapes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "c/common/chipinfo.h"
#include "codegen/core.h"
#include "codegen/facts.h"
#include "codegen/target.h"
#include "codegen/tests/support/patterntexts.h"
#include "codegen/vyk/escapes.h"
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

// An enhanced-baseline device with four banks of 20h whose common memory
// ends in bank 1.
std::string vyk12eIni() {
  const std::string path = ::testing::TempDir() + "vyk12e_test.ini";
  std::ofstream f(path);
  f << "[VYK12E40]\nARCH=VYK12E\nMAKE=QUORVANE\nPROCID=1E40\nROMSIZE=400\nPAGESIZE=200\nPCBITS=A\n"
       "STACKDEPTH=4\nBANKS=4\nBANKSIZE=20\nBANKSELBITS=2\nRAMBANK=10-1F,30-3F,50-5F,70-7F\n"
       "COMMON=08-0F,28-2F\nSFR=INDF,0,8\nSFR=STATUS,3,8\nSFR=FSR,4,8\n";
  return path;
}

// A baseline device with eight banks of 20h.
std::string vyk12EightIni() {
  const std::string path = ::testing::TempDir() + "vyk12_eight_test.ini";
  std::ofstream f(path);
  f << "[VYK12B80]\nARCH=VYK12\nMAKE=QUORVANE\nPROCID=1B80\nROMSIZE=800\nPAGESIZE=200\nPCBITS=B\n"
       "STACKDEPTH=2\nBANKS=8\nBANKSIZE=20\nBANKSELBITS=3\n"
       "RAMBANK=10-1F,30-3F,50-5F,70-7F,90-9F,B0-BF,D0-DF,F0-FF\nCOMMON=08-0F\nSFR=INDF,0,8\nSFR=FSR,4,8\n";
  return path;
}

// Fixture records: 1 a direct operand that selects its bank and strips the
// bank bits, 2 a literal value, 3 a value in its result register.
const char *const kDirect[] = {"E40N(SN)E45N"};
const char *const kValue[] = {"VN"};
const char *const kResult[] = {"XN"};
PatternTexts fixtureTexts;  // filled by the records below before the table is made
PatternRecord makeRecord(uint32_t op, const char *const *opnd) {
  PatternRecord r{};
  r.p_op = op;
  fixtureTexts.setOperands(r, 1, opnd);
  return r;
}
const PatternRecord kRecords[] = {PatternRecord{}, makeRecord(114, kDirect), makeRecord(82, kValue),
                                  makeRecord(135, kResult)};
const PatternSlot kSlots[1] = {};
const int16_t kCandidates[1] = {0};
const PatternTable kTable = {"fixture", kRecords, 4, kSlots, 1, kCandidates, 1, 97, 97, 370, 382, 4, nullptr, nullptr,
                             fixtureTexts.pool.data(), static_cast<uint32_t>(fixtureTexts.pool.size()),
                             fixtureTexts.operandList.data(), static_cast<uint32_t>(fixtureTexts.operandList.size())};

struct Banking : ::testing::Test {
  CodeGen cg;
  char *buf = nullptr;
  size_t len = 0;
  SymbolRecord *func = nullptr;

  void SetUp() override { testmsg::captureMessages(); }
  void TearDown() override {
    if (cg.asmOut) std::fclose(cg.asmOut);
    std::free(buf);
  }
  void device(const char *name, const std::string &path = "") {
    cg.chip = chipinfo_load(path.empty() ? iniPath(name).c_str() : path.c_str(), name);
    cg.opt.optLevel = 9;
    symInitSpaces(cg);
    cg.patterns = &kTable;
    cg.asmOut = open_memstream(&buf, &len);
    func = symNew(cg, "_main");
    func->s_type = typeParse(cg, "(v");
    cg.tmpl.func = func;
  }
  // One statement: the emitter's tab, the expansion and the line end.
  std::string stmt(TreeNode *node, const char *text) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    asm_putc(cg, '\t');
    expand_template(cg, node, text, 0);
    if (!cg.tmpl.comment.empty()) asm_printf(cg, "\t;%s", cg.tmpl.comment.c_str());
    cg.tmpl.comment.clear();
    asm_putc(cg, '\n');
    cg.tmpl.firstBlank = false;
    std::fflush(cg.asmOut);
    return std::string(buf + start, len - start);
  }
  VarSpace *bank(int32_t n) {
    VarSpace *s = cg.spaces.make();
    s->v_name = "BANKn";
    s->v_bank = n;
    return s;
  }
  TreeNode *var(const char *name, int32_t inBank, const char *type = "uc") {
    SymbolRecord *s = symNew(cg, name);
    s->s_type = typeParse(cg, type);
    s->s_space = inBank == -99 ? nullptr : bank(inBank);
    TreeNode *t = new_node(cg, OP_ID);
    t->t_sym = s;
    t->t_type = s->s_type;
    t->t_nlevel = 1;
    t->t_pat[0] = 1;
    return t;
  }
  TreeNode *constant(int64_t v) {
    TreeNode *t = new_node(cg, OP_CONST);
    t->t_val = v;
    t->t_type = typeParse(cg, "uc");
    t->t_nlevel = 1;
    t->t_pat[0] = 2;
    return t;
  }
  TreeNode *assign(TreeNode *l, TreeNode *r) {
    TreeNode *t = new_node(cg, OP_ASSIGN);
    t->t_left = l;
    t->t_right = r;
    t->t_type = l->t_type;
    t->t_nlevel = 1;
    return t;
  }
};

TEST_F(Banking, MidRangeSelectsOnceAndRemembers) {
  device("VYK16A87");
  TreeNode *x = var("_x", 1), *y = var("_y", 1), *z = var("_z", 2);
  EXPECT_EQ(stmt(x, "movf ~N,w"),
            "\tbsf\tstatus, 5\t;RP0=1, select bank1\n"
            "\tbcf\tstatus, 6\t;RP1=0, select bank1\n"
            "\tmovf\t(_x)^080h,w\n");
  // The same bank is known in the next statement.
  EXPECT_EQ(stmt(y, "movwf ~N"), "\tmovwf\t(_y)^080h\n");
  EXPECT_EQ(bank_current(cg), 1);
  EXPECT_EQ(stmt(z, "clrf ~N"),
            "\tbcf\tstatus, 5\t;RP0=0, select bank2\n"
            "\tbsf\tstatus, 6\t;RP1=1, select bank2\n"
            "\tclrf\t(_z)^0100h\n");
  // A block start forgets the tracked object but not the bank facts,
  // which are the block's entry facts.
  forget_bank(cg);
  EXPECT_EQ(bank_current(cg), 2);
  EXPECT_EQ(stmt(z, "clrf ~N"), "\tclrf\t(_z)^0100h\n");
  facts_set(cg, KS_BANK0 | KS_BANK1, KS_BANK1);  // bank 2, as a block's entry facts would say
  EXPECT_EQ(stmt(y, "movwf ~N"),
            "\tbsf\tstatus, 5\t;RP0=1, select bank1\n"
            "\tbcf\tstatus, 6\t;RP1=0, select bank1\n"
            "\tmovwf\t(_y)^080h\n");
  // After a merge point (escape 60) the bank is unknown again.
  EXPECT_EQ(stmt(x, "E60Nmovf ~N,w"),
            "\tbsf\tstatus, 5\t;RP0=1, select bank1\n"
            "\tbcf\tstatus, 6\t;RP1=0, select bank1\n"
            "\tmovf\t(_x)^080h,w\n");
}

TEST_F(Banking, MidRangeAtLowOptimisationRewritesBitsOfAnotherBank) {
  device("VYK16A87");
  cg.opt.optLevel = 1;
  facts_set(cg, KS_BANK0 | KS_BANK1, KS_BANK0 | KS_BANK1);  // bank 3
  bank_select(cg, nullptr, 0, 1);
  asm_putc(cg, '\n');
  std::fflush(cg.asmOut);
  EXPECT_EQ(std::string(buf, len),
            "\tbsf\tstatus, 5\t;RP0=1, select bank1\n\tbcf\tstatus, 6\t;RP1=0, select bank1\n\n");
  // Bank 1 known: nothing more.
  bank_select(cg, nullptr, 0, 1);
  std::fflush(cg.asmOut);
  EXPECT_EQ(std::string(buf, len),
            "\tbsf\tstatus, 5\t;RP0=1, select bank1\n\tbcf\tstatus, 6\t;RP1=0, select bank1\n\n");
  // A core register needs no bank at level 2.
  cg.opt.optLevel = 9;
  TreeNode *status = var("_STATUS", 2);
  status->t_sym->s_flags |= SF_ABSADDR;
  status->t_sym->s_address = 3;
  facts_forget(cg, ~uint64_t{0});
  EXPECT_EQ(stmt(status, "bsf ~N,0"), "\tbsf\t(_STATUS),0\n");
}

TEST_F(Banking, BaselineSelectsThroughFsrBits) {
  device("VYK16B50");
  TreeNode *x = var("_x", 1), *y = var("_y", 1), *z = var("_z", 3);
  EXPECT_EQ(stmt(x, "movf ~N,w"),
            "\tbsf\tfsr,5\t;FSR5=1, select bank1\n"
            "\tbcf\tfsr,6\t;FSR6=0, select bank1\n"
            "\tmovf\t(_x)^020h,w\n");
  EXPECT_EQ(stmt(y, "movwf ~N"), "\tmovwf\t(_y)^020h\n");
  EXPECT_EQ(stmt(z, "clrf ~N"), "\tbsf\tfsr,6\t;FSR6=1, select bank3\n\tclrf\t(_z)^060h\n");
  // Escape 62 forgets the FSR bank bits on the baseline.
  EXPECT_EQ(stmt(z, "E62Nclrf ~N"),
            "\tbsf\tfsr,5\t;FSR5=1, select bank3\n\tbsf\tfsr,6\t;FSR6=1, select bank3\n\tclrf\t(_z)^060h\n");
}

TEST_F(Banking, OneBankDeviceNeverSelects) {
  device("VYK12A50");
  TreeNode *x = var("_x", 0);
  EXPECT_EQ(stmt(x, "movf ~N,w"), "\tmovf\t(_x),w\n");
  // An object not placed yet still gets a banksel, once.
  TreeNode *e = var("_ext", -99);
  e->t_sym->s_flags |= SF_EXTERN;
  EXPECT_EQ(stmt(e, "movf ~N,w"), "\tbanksel\t_ext\n\tmovf\t(_ext)&01fh,w\n");
  EXPECT_EQ(stmt(e, "movwf ~N"), "\tmovwf\t(_ext)&01fh\n");
}

TEST_F(Banking, EnhancedMidRangeMovlbAndBanksel) {
  device("VYK16E82");
  EXPECT_EQ(bsr_bits(cg), 0x1Fu);
  TreeNode *x = var("_x", 4), *y = var("_y", 4);
  EXPECT_EQ(stmt(x, "movf ~N,w"), "\tmovlb 4\t; select bank4\n\tmovf\t(_x)^0200h,w\n");
  EXPECT_EQ(stmt(y, "movwf ~N"), "\tmovwf\t(_y)^0200h\n");
  // An extern object: banksel once, then nothing until the bank changes.
  TreeNode *e = var("_ext", -99);
  e->t_sym->s_flags |= SF_EXTERN;
  EXPECT_EQ(stmt(e, "movwf ~N"), "\tbanksel\t_ext\n\tmovwf\t(_ext)&07fh\n");
  EXPECT_EQ(stmt(e, "clrf ~N"), "\tclrf\t(_ext)&07fh\n");
  EXPECT_EQ(stmt(x, "clrf ~N"), "\tmovlb 4\t; select bank4\n\tclrf\t(_x)^0200h\n");
  EXPECT_EQ(stmt(e, "clrf ~N"), "\tbanksel\t_ext\n\tclrf\t(_ext)&07fh\n");
  // A bit object names its byte.
  TreeNode *b = var("_flag", -99, "b");
  b->t_sym->s_flags |= SF_EXTERN;
  EXPECT_EQ(stmt(b, "E40N"), "\tbanksel\t(_flag/8)&07fh\n\t\n");
  // A near-qualified extern needs no selection outside tracked mode.
  cg.addrQualMask = 0x8;
  TreeNode *n = var("_near", -99);
  n->t_sym->s_type = typeParse(cg, "Nuc");
  n->t_sym->s_flags |= SF_EXTERN;
  EXPECT_EQ(stmt(n, "clrf ~N"), "\tclrf\t(_near)\n");
}

TEST_F(Banking, TrackedFunctionsForceEveryChangeOfObject) {
  device("VYK16E82");
  func->s_type = typeQualify(cg, typeParse(cg, "(v"), Q_MINTZL);
  TreeNode *x = var("_x", 4), *y = var("_y", 4);
  const std::string forced = "asmopt push\nasmopt off\n\tmovlb 4\t; force select bank4\nasmopt pop\n";
  EXPECT_EQ(stmt(x, "movf ~N,w"), forced + "\tmovf\t(_x)^0200h,w\n");
  // The same object again: not forced, and known.
  EXPECT_EQ(stmt(x, "movwf ~N"), "\tmovwf\t(_x)^0200h\n");
  // Another object in the same bank: forced again.
  EXPECT_EQ(stmt(y, "movwf ~N"), forced + "\tmovwf\t(_y)^0200h\n");
  // A near object becomes a selection of bank 0 when the object changes.
  cg.addrQualMask = 0x8;
  TreeNode *n = var("_near", -99);
  n->t_sym->s_type = typeParse(cg, "Nuc");
  n->t_sym->s_flags |= SF_EXTERN;
  EXPECT_EQ(stmt(n, "clrf ~N"),
            "asmopt push\nasmopt off\n\tmovlb 0\t; force select bank0\nasmopt pop\n\tclrf\t(_near)\n");
  // The old bank scheme of the test option keeps the facts only.
  cg.opt.testOpts[3].enabled = true;
  EXPECT_EQ(stmt(y, "movwf ~N"), "\tmovlb 4\t; select bank4\n\tmovwf\t(_y)^0200h\n");
}

TEST_F(Banking, EnhancedBaselineRemembersItsCommonBank) {
  device("VYK12E40", vyk12eIni());
  auto select = [&](int32_t b) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    bank_select(cg, nullptr, 0, b);
    std::fflush(cg.asmOut);
    return std::string(buf + start, len - start);
  };
  EXPECT_EQ(select(3), "\tmovlb 3\t; select bank3\n");
  EXPECT_EQ(cg.target->esc.bank.remembered, 0);
  // -1 selects the remembered bank again.
  EXPECT_EQ(select(BANK_NONE), "\tmovlb 0\t; select bank0\n");
  EXPECT_EQ(select(1), "\tmovlb 1\t; select bank1\n");
  EXPECT_EQ(cg.target->esc.bank.remembered, 1);
  EXPECT_EQ(select(3), "\tmovlb 3\t; select bank3\n");
  EXPECT_EQ(select(BANK_REMEMBERED), "\tmovlb 1\t; select bank1\n");
  // Escape 63 writes nothing while the selected bank is at or below the common top.
  TreeNode *x = var("_x", 2);
  EXPECT_EQ(stmt(x, "E63N"), "\t\n");
  select(3);
  EXPECT_EQ(stmt(x, "E63N"), "\tmovlb 1\t; select bank1\n\t\n");
}

TEST_F(Banking, LabelFactsSelectTheBankOfABackwardJump) {
  device("VYK16E82");
  TreeNode *x = var("_x", 1), *z = var("_z", 0);
  TreeNode *label = new_node(cg, OP_LABEL);
  label->t_val = 7;
  stmt(x, "movf ~N,w");
  EXPECT_EQ(stmt(label, "l7:E8N"), "\tl7:\n");
  // Same bank at the jump: nothing; another bank: the label's bank first.
  EXPECT_EQ(stmt(label, "E9Ngoto l7"), "\tgoto\tl7\n");
  stmt(z, "clrf ~N");
  EXPECT_EQ(stmt(label, "E9Ngoto l7"), "\tmovlb 1\t; select bank1\n\tgoto\tl7\n");
  // A label not recorded yet changes nothing.
  TreeNode *other = new_node(cg, OP_LABEL);
  other->t_val = 8;
  stmt(z, "clrf ~N");
  EXPECT_EQ(stmt(other, "E9Ngoto l8"), "\tgoto\tl8\n");
  // Another interrupt level keeps its own record.
  cg.tmpl.levelMask = 2;
  EXPECT_EQ(stmt(label, "E9Ngoto l7"), "\tgoto\tl7\n");
  // A dry pass neither records nor selects, but the tracker still learns.
  cg.tmpl.levelMask = 1;
  cg.suppressOutput = true;
  stmt(x, "movf ~N,w");
  EXPECT_EQ(bank_current(cg), 1);
  cg.suppressOutput = false;
  EXPECT_EQ(stmt(x, "movwf ~N"), "\tmovwf\t(_x)^080h\n");
}

TEST_F(Banking, OperandTextEscapes) {
  device("VYK16A87");
  facts_set(cg, KS_BANK0 | KS_BANK1, 0);
  TreeNode *x = var("_x", 0), *k = constant(5);
  TreeNode *st = assign(x, k);
  EXPECT_EQ(stmt(st, "movE33R RE34R\nxorE32L L"), "\tmovlw\t05h\n\txorwf\t(_x)\n");
  EXPECT_EQ(stmt(st, "movE33L LE34L"), "\tmovf\t(_x),w\n");
  // A value held in a btemp register or a temporary is never a literal.
  k->t_ret[0] = 12;
  EXPECT_EQ(stmt(st, "movE33R"), "\tmovf\n");
  // Type descriptors of the left operand.
  struct Case {
    const char *type;
    const char *text;
  } cases[] = {{"ui", "011h"}, {"c", "00h"}, {"*uc", "031h"}, {"l", "03h"}};
  for (const Case &c : cases) {
    TreeNode *v = var("_v", 0, c.type);
    TreeNode *a = assign(v, constant(0));
    EXPECT_EQ(stmt(a, "E94N"), std::string("\t") + c.text + "\n") << c.type;
  }
  // A volatile operand ends its line with the comment.
  TreeNode *vol = var("_vol", 0);
  vol->t_type = typeQualify(cg, vol->t_type, Q_VOLATILE);
  EXPECT_EQ(stmt(vol, "movwf ~NE12N\nnop"), "\tmovwf\t(_vol)\t;volatile\n\tnop\n");
  EXPECT_EQ(stmt(x, "movwf ~NE12N"), "\tmovwf\t(_x)\n");
  // A register in a --volsfrs= range.
  cg.opt.volsfrs = {{0x05, 0x07}, {0x10, 0x1F}};
  TreeNode *sfr = var("_PORTB", 0);
  sfr->t_sym->s_flags |= SF_ABSADDR;
  sfr->t_sym->s_address = 0x12;
  sfr->t_sym->s_space->v_spaceno = 1;
  EXPECT_EQ(stmt(sfr, "movwf ~NE12N"), "\tmovwf\t(_PORTB)\t;volsfr\n");
  sfr->t_sym->s_address = 0x08;
  EXPECT_EQ(stmt(sfr, "movwf ~NE12N"), "\tmovwf\t(_PORTB)\n");
  EXPECT_EQ(stmt(x, "E11N E46N"), "\t_x\t&0ffh\n");
}

TEST_F(Banking, DispatchAndSuffixes) {
  device("VYK16A87");
  TreeNode *x = var("_x", 1);
  for (uint32_t n : {0u, 2u, 301u, 28u}) {
    testmsg::out.clear();
    EXPECT_EQ(emit_extraspecial(cg, x, n, 3, 0), 3);
    EXPECT_NE(testmsg::out.find("(679)"), std::string::npos) << n;
    EXPECT_NE(testmsg::out.find(std::to_string(n)), std::string::npos) << n;
  }
  testmsg::out.clear();
  for (uint32_t n : {1u, 3u, 4u, 75u, 126u}) EXPECT_EQ(emit_extraspecial(cg, x, n, 2, 0), 2);
  EXPECT_EQ(testmsg::out, "");
  // Escape 300: a 4-byte operand resets the tracker, a 2-byte one does not.
  bank_select(cg, x, 0, BANK_OPERAND);
  TreeNode *w = var("_w", 1, "i");
  emit_extraspecial(cg, w, 300, 0, 0);
  EXPECT_EQ(bank_current(cg), 1);
  TreeNode *l = var("_l", 1, "l");
  emit_extraspecial(cg, l, 300, 0, 0);
  EXPECT_EQ(bank_current(cg), BANK_UNKNOWN);
  // Bank suffixes: banked, low byte, unknown.
  EXPECT_EQ(stmt(x, "E56N"), "\t^080h\n");
  TreeNode *z = var("_z", 3);
  bank_select(cg, z, 0, BANK_OPERAND);
  EXPECT_EQ(stmt(z, "(SN)E56N"), "\t(_z)^080h\n");
  EXPECT_EQ(stmt(z, "(SN)E45N"), "\t(_z)^0180h\n");
  TreeNode *u = var("_u", -99);
  EXPECT_EQ(stmt(u, "(SN)E45N"), "\t(_u)&07fh\n");
}

TEST_F(Banking, RegistersAndTemporaryOperands) {
  device("VYK16E82");
  mach_setKnownBank(cg, 2);
  TreeNode *x = var("_x", 1);
  x->t_xreg[0] = 103;
  EXPECT_EQ(stmt(x, "movwf XN"), "\tmovlb 2\t; select bank2\n\tmovwf\t(??_main+3)^0100h+0\n");
  x->t_xreg[0] = 78;
  EXPECT_EQ(stmt(x, "movwf ~XN\nmovf XN,w"), "\tmovwf\tindf0\n\tmovf\tfsr0,w\n");
  // Parts of a composite register by digits or by the pending byte part.
  EXPECT_EQ(stmt(x, "movf X1N,w"), "\tmovf\tfsr0h,w\n");
  TreeNode *p = assign(x, constant(0));
  p->t_left->t_pat[0] = 3;
  x->t_xreg[0] = 70;  // ltemp0: btemp+0 to btemp+3
  EXPECT_EQ(stmt(p, "movwf ~3/4L\nmovwf ~2/4L"), "\tmovwf\tbtemp+3\n\tmovwf\tbtemp+2\n");
  // A register-held operand needs no bank.
  x->t_ret[0] = 1;
  EXPECT_EQ(bank_ofOperand(cg, x, 0), BANK_NONE);
  x->t_ret[0] = 101;
  EXPECT_EQ(bank_ofOperand(cg, x, 0), 2);
}

TEST_F(Banking, LocalAreaCommonAndBtempSelections) {
  device("VYK16E82");
  TreeNode *x = var("_x", 3);
  // 119 selects the local area's bank; 90 bank 0 on a device with common
  // memory; 44 only when the local area is in common memory.
  mach_setKnownBank(cg, 2);
  EXPECT_EQ(stmt(x, "E119NE90NE44L"), "\tmovlb 2\t; select bank2\n\tmovlb 0\t; select bank0\n\t\n");
  mach_setKnownBank(cg, BANK_NONE);
  EXPECT_EQ(stmt(assign(x, constant(1)), "E44L"), "\tmovlb 3\t; select bank3\n\t\n");
  // A btemp register above btemp+11 with its record selects the record's
  // bank and keeps its group of eight allocated.
  SymbolRecord *b12 = symLookup(cg, "___BTEMP12");
  SymbolRecord *b19 = symLookup(cg, "___BTEMP19");
  b12->s_space = bank(1);
  b19->s_track |= TR_UNREACHED;
  x->t_xreg[0] = 23;
  EXPECT_EQ(stmt(x, "movwf XN"), "\tmovlb 1\t; select bank1\n\tmovwf\t(___BTEMP12&7fh)\n");
  EXPECT_EQ(b19->s_track & TR_UNREACHED, 0u);
  b19->s_track |= TR_UNREACHED;
  b12->s_space = bank(2);
  EXPECT_EQ(stmt(x, "E212N"), "\tmovlb 2\t; select bank2\n\t\n");
  EXPECT_EQ(b19->s_track & TR_UNREACHED, 0u);
  // Without a record the register is written by name.
  x->t_xreg[0] = 24;
  EXPECT_EQ(stmt(x, "movwf XN"), "\tmovwf\t___BTEMP13\n");
}

TEST_F(Banking, IndirectAccessAndStateWriters) {
  device("VYK16E82");
  auto out = [&](auto &&f) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    f();
    std::fflush(cg.asmOut);
    return std::string(buf + start, len - start);
  };
  EXPECT_EQ(out([&] { vyk14e_loadBankPair(cg, 5); }), "\tmovlw 2\t; select bank5/6\n");
  EXPECT_EQ(out([&] { vyk14e_loadBankPair(cg, 1); }), "");
  TreeNode *p = var("_p", 0);
  p->t_ret[0] = 78;
  EXPECT_EQ(out([&] { vyk14e_loadFsrHigh(cg, p, 0, 1); }), "\tclrf fsr0h\t\n");
  p->t_ret[0] = 79;
  EXPECT_EQ(out([&] { vyk14e_loadFsrHigh(cg, p, 0, 4); }), "\tmovwf fsr1h\t\n");
  EXPECT_EQ(bank_printState(cg), "BSR=? ");
  bank_select(cg, nullptr, 0, 6);
  EXPECT_EQ(bank_printState(cg), "BSR=6 ");
  EXPECT_EQ(out([&] { bank_writeApbank(cg, 6); }), "apbank macro\n\tmovlb\t6\n\tendm\n");
  EXPECT_EQ(out([&] { bank_writeApbank(cg, -1); }),
            "apbank macro\n\t; no bank selection necessary for common memory\n\tendm\n");
  // Pointees: a constant address, an address-of, an array in a bank.
  EXPECT_EQ(bank_ofPointee(cg, constant(0x1A0)), 3);
  TreeNode *arr = var("_arr", 2, "uc");
  EXPECT_EQ(bank_ofPointee(cg, arr), BANK_UNKNOWN);
  arr->t_sym->s_type = typeDerive(cg, typeParse(cg, "uc"), T_ARRAY);
  EXPECT_EQ(bank_ofPointee(cg, arr), 2);
  TreeNode *addr = new_node(cg, OP_ADDR);
  addr->t_left = var("_v", 5);
  EXPECT_EQ(bank_ofPointee(cg, addr), 5);
}

TEST_F(Banking, MidRangeIrpAndStateText) {
  device("VYK16A87");
  auto out = [&](int32_t b) {
    std::fflush(cg.asmOut);
    const size_t start = len;
    vyk14_selectIrp(cg, b);
    std::fflush(cg.asmOut);
    return std::string(buf + start, len - start);
  };
  EXPECT_EQ(out(2), "\tbsf\tstatus, 7\t;select IRP bank2\n");
  EXPECT_EQ(out(3), "");
  EXPECT_EQ(out(1), "\tbcf\tstatus, 7\t;select IRP bank1\n");
  EXPECT_EQ(out(BANK_UNKNOWN), "");
  bank_select(cg, nullptr, 0, 2);
  EXPECT_EQ(bank_printState(cg), "RP0=0 RP1=1 IRP=0 \n");
  TreeNode *g = var("_g", 0);
  g->t_sym->s_address = 0x1A5;
  EXPECT_FALSE(vyk14_isNotGpr(cg, g));
  g->t_sym->s_address = 0x85;
  EXPECT_TRUE(vyk14_isNotGpr(cg, g));
}

TEST_F(Banking, AccessKindsComeFromTheOperandsLastPattern) {
  device("VYK16A87");
  TreeNode *x = var("_x", 1);
  EXPECT_EQ(access_kind(cg, x), Access::direct);
  x->t_pat[0] = 3;  // operator 135
  EXPECT_EQ(access_kind(cg, x), Access::direct);
  testmsg::out.clear();
  x->t_pat[0] = 2;  // a base pattern of CONST
  EXPECT_EQ(access_kind(cg, x), Access::unknown);
  EXPECT_NE(testmsg::out.find("Use of comparison extraspecials with unknown templates"), std::string::npos);
}

TEST_F(Banking, EightBankBaselineUsesThreeFsrBits) {
  device("VYK12B80", vyk12EightIni());
  TreeNode *x = var("_x", 5), *y = var("_y", 4);
  EXPECT_EQ(stmt(x, "clrf ~N"),
            "\tbsf\tfsr,5\t;FSR5=1, select bank5\n\tbcf\tfsr,6\t;FSR6=0, select bank5\n"
            "\tbsf\tfsr,7\t;FSR7=1, select bank5\n\tclrf\t(_x)^0A0h\n");
  EXPECT_EQ(stmt(y, "clrf ~N"), "\tbcf\tfsr,5\t;FSR5=0, select bank4\n\tclrf\t(_y)^080h\n");
}

TEST_F(Banking, OperandsThatNeedNoBank) {
  device("VYK16A87");
  // A symbol that lives in a register, the register every bank mirrors,
  // and a value held in a register other than the compiled stack.
  TreeNode *r = var("_r", 2);
  r->t_sym->s_track |= 0x6;
  TreeNode *intcon = var("_INTCON", 2);
  intcon->t_sym->s_flags |= SF_ABSADDR;
  intcon->t_sym->s_address = 11;
  TreeNode *held = var("_h", 2);
  held->t_ret[0] = 1;
  for (TreeNode *t : {r, intcon, held}) EXPECT_EQ(stmt(t, "E40N"), "\t\n") << t->t_sym->s_basename;
  held->t_ret[0] = 86;  // the compiled stack: its own bank
  EXPECT_EQ(stmt(held, "E40N"),
            "\tbcf\tstatus, 5\t;RP0=0, select bank2\n\tbsf\tstatus, 6\t;RP1=1, select bank2\n\t\n");
  // An absolute object in bank 3.
  TreeNode *a = var("_abs", 0);
  a->t_sym->s_flags |= SF_ABSADDR;
  a->t_sym->s_address = 0x1A0;
  EXPECT_EQ(bank_ofOperand(cg, a, 0), 3);
  EXPECT_EQ(bank_ofSymbol(cg, a->t_sym), 3);
}

}  // namespace

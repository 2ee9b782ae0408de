// Unit tests of the 12/14-bit target's psects and pointers: a new text
// psect per function with only the psect line when one is entered again, a
// renamed psect declared with merge=0 and without "local", return-literal
// padding in program memory, the pseudo-symbols of integer addresses and
// the pointer sizes of their targets' banks.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "c/common/chipinfo.h"
#include "c/common/classes.h"
#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "codegen/vyk/state.h"
#include "common/alert.h"
#include "common/tests/support/testmsg.h"

namespace {

// Without KV8_TEST_SRCDIR the path is relative to the working directory: "VYK16A87" gives
// "./../../data/dat/ini/vyk16a87.ini". The cast to unsigned char matters because tolower is
// undefined for negative char values.
std::string iniPath(const char *device) {
  const char *src = std::getenv("KV8_TEST_SRCDIR");
  std::string name(device);
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::string(src ? src : ".") + "/../../data/dat/ini/" + name + ".ini";
}

// A test calls start() before the other helpers, since they need the chip, the spaces and the
// temporary file it sets up in cg.
struct DataOut : ::testing::Test {
  CodeGen cg;
  FILE *out = nullptr;
  void SetUp() override { testmsg::captureMessages(); }
  // cg.asmOut is only a second pointer to the stream in out, so it is cleared once the stream is
  // closed. out stays null if start() never ran.
  void TearDown() override {
    if (out) std::fclose(out);
    cg.asmOut = nullptr;
  }
  void start(const char *device) {
    cg.chip = chipinfo_load(iniPath(device).c_str(), device);
    target_chip_setup(cg);
    // The bank ranges decide the pointer sizes tested below: BANK0 and BANK1 end by 0EFh and fit
    // 8-bit addresses, while BANK2 starts at 120h and does not.
    parse_memory_space("1:data:0@COMMON=070h-07Fh", &cg.memorySpaces);
    parse_memory_space("1:data:0@BANK0=020h-06Fh", &cg.memorySpaces);
    parse_memory_space("1:data:0@BANK1=0A0h-0EFh", &cg.memorySpaces);
    parse_memory_space("1:data:0@BANK2=120h-16Fh", &cg.memorySpaces);
    symInitSpaces(cg);
    out = std::tmpfile();
    cg.asmOut = out;
  }
  // Returns everything written since start(), not just the latest part. The last rewind leaves the
  // position at the beginning, so a second call reads the same text, but output emitted after a
  // call would overwrite the old text.
  std::string written() {
    std::fflush(out);
    std::rewind(out);
    std::string s;
    // c is an int so that a 0xFF byte is not taken for EOF.
    for (int c; (c = std::fgetc(out)) != EOF;) s.push_back(static_cast<char>(c));
    std::rewind(out);
    return s;
  }
  SymbolRecord *function(const char *name) {
    SymbolRecord *f = symNew(cg, name);
    f->s_type = typeDerive(cg, cg.tyInt, T_FTN);
    f->s_storage = STOR_EXTERN;
    return f;
  }
  // space has to name a space that exists after start(), such as "BANK0", because it is looked up
  // by name.
  SymbolRecord *object(const char *name, const char *space) {
    SymbolRecord *s = symNew(cg, name);
    s->s_type = cg.basicTypes["c"];
    s->s_storage = STOR_EXTERN;
    s->s_class = SC_VAR;
    s->s_space = varspaceFind(cg, space);
    return s;
  }
};

TEST_F(DataOut, EachFunctionGetsItsTextPsect) {
  start("VYK16A87");
  PsectDesc *desc = psectNew(cg, "text%u", 2, 1, "local,class=CODE,delta=2,merge=1");
  SymbolRecord *f = function("_f"), *g = function("_g");
  EXPECT_EQ(psect_select(cg, f, desc), 1u);
  emit_psect(cg, false);
  emit_psect(cg, false);  // unchanged: nothing
  // With this flag set the next selection takes a new number, so _g lands in text1 instead of
  // sharing text0 with _f.
  cg.target->dataout.pendingNewFunction = true;
  psect_select(cg, g, desc);
  emit_psect(cg, false);
  cg.target->dataout.funcCounter = 0;  // back in the first function's psect
  psect_select(cg, f, desc);
  emit_psect(cg, false);
  EXPECT_EQ(written(),
            "psect\ttext0,local,class=CODE,delta=2,merge=1,group=0\n"
            "global __ptext0\n__ptext0:\t;psect for function _f\n"
            "psect\ttext1,local,class=CODE,delta=2,merge=1,group=0\n"
            "global __ptext1\n__ptext1:\t;psect for function _g\n"
            "psect\ttext0\n");
}

TEST_F(DataOut, RenamedPsectIsNotMergedOrLocal) {
  start("VYK16A87");
  cg.rd.srcFile = "a.c";
  // Renames are keyed by source file, then by the psect name without its number pattern: "text",
  // not "text%u". The file key must equal cg.rd.srcFile.
  cg.data.renames["a.c"]["text"] = "mytext";
  PsectDesc *desc = psectNew(cg, "text%u", 2, 1, "local,class=CODE,delta=2,merge=1");
  psect_select(cg, function("_f"), desc);
  emit_psect(cg, false);
  EXPECT_EQ(written().substr(0, written().find('\n')), "psect\tmytext,class=CODE,delta=2,merge=0,group=0");
}

TEST_F(DataOut, PaddingInProgramMemoryIsReturnLiterals) {
  start("VYK16A87");
  psect_select(cg, nullptr, cg.spCode->v_idata);
  emit_space(cg, 2);
  psect_select(cg, nullptr, varspaceFind(cg, "BANK0")->v_bss);
  // In a data space the same request reserves room with one ds line instead of writing a retlw per
  // byte.
  emit_space(cg, 3);
  const uint8_t bytes[] = {'A', 0xFF};
  psect_select(cg, nullptr, cg.spCode->v_idata);
  cg.suppressOutput = true;  // the psect line after the bytes
  emit_psect(cg, true);
  cg.suppressOutput = false;
  emit_const_bytes(cg, bytes, 2);
  const std::string t = written();
  // rfind from position 0 compares only the start of the text, so later output is ignored. The
  // byte 0xFF appears as -1, with no character note.
  EXPECT_EQ(t.rfind("\tretlw\t0\n\tretlw\t0\n\tds\t3\n\tretlw\t65\t;'A'\n\tretlw\t-1\n", 0), 0u) << t;
  EXPECT_EQ(bit_length(0), 0u);
  EXPECT_EQ(bit_length(0x80), 8u);
}

TEST_F(DataOut, PointerSizesFollowTheBanksOfTargets) {
  start("VYK16A87");
  SymbolRecord *p = symNew(cg, "_p");
  p->s_type = typeDerive(cg, cg.basicTypes["c"], T_PTR);
  PointRecord *n = symPoint(cg, p);
  n->targets.insert(symPoint(cg, object("_a", "BANK0")));
  n->targets.insert(symPoint(cg, object("_b", "BANK1")));
  // Set once the first targets are in place and before a size is asked for.
  cg.pointGraphComplete = true;
  EXPECT_EQ(ptr_sizeFromTargets(cg, n), 1u);
  // A single target above 0FFh is enough to widen the pointer from 1 byte to 2.
  n->targets.insert(symPoint(cg, object("_c", "BANK2")));
  EXPECT_EQ(ptr_sizeFromTargets(cg, n), 2u);
  EXPECT_EQ(ptr_sizeFromTargets(cg, nullptr), 1u);
  // Integer addresses: 0 is NULL, all ones of the source DEFAULT.
  EXPECT_EQ(space_symbol(cg, cg.basicTypes["c"], cg.tyInt, 0, true), null_space_sym(cg));
  SymbolRecord *all = space_symbol(cg, cg.basicTypes["c"], cg.tyInt, 0xFFFF, true);
  EXPECT_STREQ(all->s_basename, "DEFAULT");
  PointRecord *d = symPoint(cg, symNew(cg, "_q"));
  // Ties the record to its symbol by hand, and the symbol gets its pointer type only afterwards.
  symData(cg, d->p_sym).point = d;
  d->p_sym->s_type = p->s_type;
  d->targets.insert(symPoint(cg, all));
  EXPECT_EQ(ptr_sizeFromTargets(cg, d), 2u);
}

TEST_F(DataOut, BaselineDataPointersAreOneByte) {
  start("VYK12A50");
  SymbolRecord *p = symNew(cg, "_p");
  p->s_type = typeDerive(cg, cg.basicTypes["c"], T_PTR);
  PointRecord *n = symPoint(cg, p);
  n->targets.insert(symPoint(cg, object("_a", "BANK0")));
  // The same BANK2 target that needs 2 bytes on the VYK16A87 leaves the size at 1 here.
  n->targets.insert(symPoint(cg, object("_c", "BANK2")));
  cg.pointGraphComplete = true;
  EXPECT_EQ(ptr_sizeFromTargets(cg, n), 1u);
  EXPECT_EQ(mach_codePtrSize(cg), 1u);
}

}  // namespace

// File identification by extension and content: the word table, the missing
// bit, objects, intermediate code, libraries and ELF images.
#include "common/fileutils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/tests/support/testmsg.h"

namespace {

using namespace testmsg;

// A std::string keeps its length, so it can hold zero bytes. Literals that contain them need an
// explicit length.
typedef std::string Bytes;

// Layout is a two-byte length with the low byte first, one type byte, then the body. Six bytes of
// type 7 start with 06 00 07. The length counts the body only, which must stay below 65536.
Bytes record(uint8_t type, const Bytes &body) {
  Bytes r;
  r += static_cast<char>(body.size() & 0xFF);
  r += static_cast<char>(body.size() >> 8);
  r += static_cast<char>(type);
  return r + body;
}

// Three records of 9, 7 and 5 bytes, 21 in all. The type 6 record comes last and has a body, so
// cutting off one byte leaves it incomplete.
const Bytes kObject = record(7, Bytes(6, '\0')) + record(1, "abcd") + record(6, Bytes(2, '\0'));
const Bytes kSyntan = "Version 2.31 Tandrel Software Intermediate Code\nrest of the module\n";

// Low byte first, and le32 writes the low half first: 0x12345678 becomes 78 56 34 12.
Bytes le16(unsigned v) { return Bytes{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
Bytes le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A library of the given modules (name, body), each with one symbol.
Bytes library(const std::vector<std::pair<std::string, Bytes>> &modules) {
  // Each entry has 12 fixed bytes: symbol bytes, symbol count, module length and a zero field. The
  // name and the symbols follow. The 3 + 2 covers "sym", the byte before it and its terminating
  // zero.
  Bytes dir;
  for (const auto &[name, body] : modules)
    dir += le16(3 + 2) + le16(1) + le32(static_cast<unsigned>(body.size())) + le32(0) + name + '\0' + '\x01' +
           "sym" + '\0';
  Bytes lib = le16(static_cast<unsigned>(dir.size())) + le16(static_cast<unsigned>(modules.size())) + dir;
  // The bodies follow in directory order without any offsets, so a reader finds the next one only
  // by adding up the module lengths.
  for (const auto &m : modules) lib += m.second;
  return lib;
}

// Builds just a 32-bit ELF header of 52 bytes: the magic, class 1 at offset 4 and the machine
// number at offset 18, low byte first. The rest is zero.
Bytes elf(unsigned machine) {
  Bytes h(52, '\0');
  h[0] = 0x7F;
  h[1] = 'E';
  h[2] = 'L';
  h[3] = 'F';
  h[4] = 1;
  h[18] = static_cast<char>(machine & 0xFF);
  h[19] = static_cast<char>(machine >> 8);
  return h;
}

class FileId : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = makeTempDir("fileid_test");
  }
  void TearDown() override {
    ASSERT_EQ(removeTree(dir), 0);
  }
  // The default content is a single byte that fits no format, so only the extension can decide the
  // word.
  std::string file(const std::string &name, const Bytes &content = "x") {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Only forms the path. The file is not created.
  std::string missing(const std::string &name) { return dir + "/" + name; }
};

TEST_F(FileId, WordsByExtension) {
  // Case is ignored for .c and .asm, but .s and .S give different words. The .elf row is 0 because
  // the file's content is not an ELF image.
  const std::pair<const char *, uint64_t> rows[] = {
      {"a.c", 0x1203},          {"a.C", 0x1203},         {"a.usb", 0x80000001203},  {"a.i", 0x100205},
      {"a.pre", 0x80205},       {"a.h", 0x8000000000a00}, {"a.as", 0x200209},       {"a.ASM", 0x400209},
      {"a.s", 0x800209},        {"a.S", 0x400000020d},    {"a.sx", 0x400000020d},   {"a.inc", 0x800000209},
      {"a.cof", 0x4000180},     {"a.hex", 0x1000280},     {"a.hxl", 0x2000000600},  {"a.ini", 0x10000600},
      {"a.cfgmap", 0x20000600}, {"a.cfgdata", 0x40000600}, {"a.lkm", 0x80000600},   {"a.lkr", 0x8000600},
      {"a.sym", 0x100000600},   {"a.sdb", 0x200000600},   {"a.dep", 0x400000600},   {"a.map", 0x1000000600},
      {"a.lst", 0x10000000600}, {"a.dmp", 0x40000000600}, {"a.crf", 0x8000000500},  {"a.rlf", 0x20000000500},
      {"a.xml", 0x100000000200}, {"a.kv8app", 0x200000000180}, {"a.txt", 0},        {"noext", 0},
      {"a.elf", 0},
  };
  for (const auto &[name, word] : rows) {
    EXPECT_EQ(fileid(file(name).c_str()), word) << name;
    // The two C source words stay the same when the file is missing. All other rows gain the
    // missing bit, even those whose word is 0.
    uint64_t missingWord = word | ((word == 0x1203 || word == 0x80000001203) ? uint64_t(0) : uint64_t(FID_MISSING));
    EXPECT_EQ(fileid(missing(std::string("m") + name).c_str()), missingWord) << name;
  }
}

TEST_F(FileId, Predicates) {
  EXPECT_TRUE(fileid_is_c(missing("x.c").c_str()));
  EXPECT_FALSE(fileid_is_c(file("x.h").c_str()));
  EXPECT_TRUE(fileid_is_asm(file("x.as").c_str()));
  EXPECT_TRUE(fileid_is_asm(file("x.S").c_str()));
  EXPECT_FALSE(fileid_is_asm(file("x.inc").c_str()));
  // The missing bit must not hide the kind.
  EXPECT_TRUE(fileid_is_asm_fid(0x800209 | FID_MISSING));
  // 0x1203 holds all the bits of 0x1201 and shares none with 0x10.
  EXPECT_TRUE(fileid_is_kind(0x1203, 0x1201));
  EXPECT_FALSE(fileid_is_kind(0x1203, 0x10));
}

TEST_F(FileId, ObjectsByContent) {
  EXPECT_EQ(fileid(missing("x.o").c_str()), 0x21020u);
  EXPECT_EQ(fileid(file("x.o", kObject).c_str()), 0x10020u);
  EXPECT_EQ(fileid(file("x.obj", kObject).c_str()), 0x10020u);
  EXPECT_EQ(fileid(file("y.obj", "junk").c_str()), 0x20020u);
  // The row is found without case, but the content tests need the exact case.
  EXPECT_EQ(fileid(file("prog.O", kObject).c_str()), 0x20020u);
  // The last record announces two body bytes, but only one is left.
  EXPECT_EQ(fileid(file("x.o", kObject.substr(0, kObject.size() - 1)).c_str()), 0x20020u);  // short END
  // The length bytes 00 80 announce 32768 body bytes, and none follow.
  EXPECT_EQ(fileid(file("big.o", record(1, "") + Bytes("\x00\x80\x06", 3)).c_str()), 0x20020u);
  EXPECT_EQ(fileid(file("t24.o", record(24, "") + record(6, "")).c_str()), 0x20020u);
  EXPECT_EQ(fileid(file("t0.o", record(0, "") + record(6, "")).c_str()), 0x20020u);
  // A body of 512 bytes is the longest accepted, as the 513 on the next line shows. The first
  // record need not be of type 7 either.
  EXPECT_EQ(fileid(file("max.o", record(1, Bytes(512, 'a')) + record(6, "")).c_str()), 0x10020u);
  EXPECT_EQ(fileid(file("over.o", record(1, Bytes(513, 'a')) + record(6, "")).c_str()), 0x20020u);
}

TEST_F(FileId, IntermediateCodeByItsFirstLine) {
  EXPECT_EQ(fileid(file("x.syntan", kSyntan).c_str()), 0x40240u);
  // The extension still matters: the same text gives another word under .o. Both words contain
  // 0x40, the value that scan returns for the content alone.
  EXPECT_EQ(fileid(file("x.o", kSyntan).c_str()), 0x20060u);
  EXPECT_EQ(scan(file("x.syntan", kSyntan).c_str()), 0x40u);
  EXPECT_EQ(fileid(file("y.syntan", "Version 1 Other Software Intermediate Code......\n").c_str()), 0u);
  EXPECT_EQ(fileid(file("s.syntan", "Version 1 Tandrel Software Intermediate Code").c_str()), 0x40240u);  // 44 bytes
  EXPECT_EQ(fileid(file("t.syntan", "Version 1 Tandrel Software Intermedia").c_str()), 0u);  // under 42
}

TEST_F(FileId, LibrariesByTheirModules) {
  // With both kinds of module inside, the extension decides: .a reports both, 0x4010 | 0x2010 =
  // 0x6010, while .lib and .lpp each report one. With a single kind inside, the content wins, so
  // o.lpp is 0x4010 and s.lib is 0x2010.
  Bytes both = library({{"a.obj", kObject}, {"b.syntan", kSyntan}});
  EXPECT_EQ(fileid(file("x.a", both).c_str()), 0x6010u);
  EXPECT_EQ(fileid(file("x.lib", both).c_str()), 0x4010u);
  EXPECT_EQ(fileid(file("x.lpp", both).c_str()), 0x2010u);
  EXPECT_EQ(fileid(file("o.a", library({{"a.obj", kObject}})).c_str()), 0x4010u);
  EXPECT_EQ(fileid(file("o.lpp", library({{"a.obj", kObject}})).c_str()), 0x4010u);
  EXPECT_EQ(fileid(file("s.a", library({{"b.syntan", kSyntan}})).c_str()), 0x2010u);
  EXPECT_EQ(fileid(file("s.lib", library({{"b.syntan", kSyntan}})).c_str()), 0x2010u);
  // One byte is too short even for the four-byte library header, so neither kind is found.
  EXPECT_EQ(fileid(file("n.a", "\x01").c_str()), 0x8010u);
  EXPECT_EQ(fileid(missing("m.a").c_str()), 0x8010u | FID_MISSING);
  // A directory entry cut short reads as neither kind.
  EXPECT_EQ(fileid_is_library(file("cut.a", both.substr(0, 10)).c_str()), 0);
  // A module length that points past the end finds nothing there.
  Bytes bad = library({{"a.obj", kObject}, {"b.obj", kObject}});
  // Offset 8 is the low byte of the first module's length, after the 4-byte header and two 16-bit
  // fields. It changes from 21 to 127, which puts the second module at 50 + 127 = 177 in a file of
  // 92 bytes. The first module is still recognised, hence the 1.
  bad[8] = '\x7F';
  EXPECT_EQ(fileid_is_library(file("len.a", bad).c_str()), 1);
  // Named without a library extension: only the ELF test can succeed.
  EXPECT_EQ(scan(file("x.bin", both).c_str()), 0u);
}

TEST_F(FileId, ElfImages) {
  // Every accepted image has 0x2000180 in its word. Machines 40 and 204 each add a bit of their
  // own, and the unlisted machine 3 adds none.
  EXPECT_EQ(fileid(file("noext", elf(40)).c_str()), 0x4000002000180u);
  EXPECT_EQ(fileid(file("x.elf", elf(204)).c_str()), 0x400002000180u);
  EXPECT_EQ(fileid(file("y.elf", elf(3)).c_str()), 0x2000180u);
  Bytes wide = elf(8);
  wide[4] = 2;  // 64-bit class
  EXPECT_EQ(fileid(file("w.elf", wide).c_str()), 0u);
  // One byte short of the 52-byte header.
  EXPECT_EQ(which_elf(file("short", elf(8).substr(0, 51)).c_str()), 0u);
  EXPECT_TRUE(fileid_is_elf(file("m.elf", elf(8)).c_str()));
}

TEST_F(FileId, ExtensionLists) {
  EXPECT_STREQ(valid_ext("a.lpp", "lib:lpp:a"), "lpp");
  EXPECT_STREQ(valid_ext("dir/x.o", "obj,o"), "o");
  EXPECT_EQ(valid_ext("a.O", "obj:o"), nullptr);
  EXPECT_EQ(valid_ext("a.", "obj:o"), nullptr);
  EXPECT_EQ(valid_ext("noext", "obj:o"), nullptr);
  // An extension must match a whole list item, so "ob" is not accepted as the start of "obj".
  EXPECT_EQ(valid_ext("a.ob", "obj;o"), nullptr);
}

TEST_F(FileId, StringsOfALibraryDirectory) {
  std::string path = file("s.bin", Bytes("abc\0\0", 5) + "tail");
  FILE *fp = fopen(path.c_str(), "rb");
  EXPECT_STREQ(getString(fp), "abc");
  // An empty string is a valid result and differs from the null returned on failure.
  EXPECT_STREQ(getString(fp), "");
  EXPECT_EQ(getString(fp), nullptr);  // no terminating zero before the end
  fclose(fp);
  path = file("long.bin", Bytes(40000, 'a') + Bytes(1, '\0'));
  fp = fopen(path.c_str(), "rb");
  // The terminator is there this time, but 40000 characters are more than getString takes. Null
  // can therefore mean too long as well as cut short.
  EXPECT_EQ(getString(fp), nullptr);
  fclose(fp);
}

}  // namespace

// Library format: directory layout, scrambling, and the symbols a module
// lists.
#include <gtest/gtest.h>

#include <string>

#include "objfmt/library.h"
#include "objfmt/objfile.h"

namespace {
// Builds object modules, intermediate-code texts and library directories in memory and checks what
// the library functions read back from them. The object() helper frames SYM and DABS bodies
// between an IDENT and an END record, and the symbol scans and the content check take its output.
// A LibIdentState carries byte orders from one scanned module to the next, so tests declare a new
// one wherever modules must not influence each other. The damaged inputs are mostly written out
// byte by byte, because the record builders refuse to produce some of them.
std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// An object module from SYM and DABS bodies, with the given IDENT orders.
std::vector<uint8_t> object(const ByteOrder &o, std::vector<ObjSymEntry> syms,
                            std::vector<uint8_t> dabs = {}) {
  std::vector<uint8_t> img;
  ObjBody id;
  obj_buildIdent(id, o, "VYK14A1", true, 3, 11);
  obj_appendBody(img, REC_IDENT, id);
  // Laid out in the order that IDENT announces, the only place the scan can learn it from: flags
  // 0x10 read in the other order would be 0x1000.
  ObjBody sb(o);
  for (const ObjSymEntry &e : syms) obj_putSym(sb, e);
  obj_appendBody(img, REC_SYM, sb);
  // These bytes go in as given, whatever o is; an empty vector adds no record at all.
  if (!dabs.empty()) obj_appendRecord(img, REC_DABS, dabs);
  const uint8_t end[2] = {0, 0};
  obj_appendRecord(img, REC_END, end);
  return img;
}
}  // namespace

TEST(LibScramble, RoundTripInPiecesKeepsFirstLine) {
  std::string text = "Version 3.0\n[v _a `i ~T0 @X0 1 e ]\n";
  // 7 is odd, so 600 steps pass through every byte value, further newlines included (i = 38 gives
  // 266, which is 0x0A), and carry the count beyond 256.
  for (int i = 0; i < 600; i++) text.push_back(static_cast<char>(i * 7));
  std::vector<uint8_t> body = bytesOf(text);
  std::vector<uint8_t> whole = body;
  LibScrambler a;
  a.apply(whole);
  EXPECT_EQ(std::string(whole.begin(), whole.begin() + 12), "Version 3.0\n");
  EXPECT_NE(whole, body);
  // Handed over in uneven pieces, the count runs on: same bytes.
  std::vector<uint8_t> pieces = body;
  LibScrambler b;
  for (size_t at = 0; at < pieces.size();) {
    // Piece lengths run 1, 2, 4, 3 and repeat. The piece at 11 holds both the newline and the
    // first scrambled byte; the later ones depend on the count kept in b.
    size_t n = std::min<size_t>(at % 5 + 1, pieces.size() - at);
    b.apply(pieces.data() + at, n);
    at += n;
  }
  EXPECT_EQ(pieces, whole);
  // XOR undoes itself and the first line is still readable, so a second pass restores the text,
  // but only with a new scrambler whose count starts over.
  LibScrambler c;
  c.apply(whole);
  EXPECT_EQ(whole, body);
  // The k-th byte after the newline is XORed with k and the table entry.
  std::vector<uint8_t> one = {'x', '\n', 0, 0};
  LibScrambler d;
  d.apply(one);
  EXPECT_EQ(one[2], static_cast<uint8_t>(1 ^ lib_scrambleTable[1]));
  EXPECT_EQ(one[3], static_cast<uint8_t>(2 ^ lib_scrambleTable[2]));
  // Past 256 bytes the count runs on modulo 256.
  std::vector<uint8_t> zeros(700, 0);
  zeros[0] = '\n';
  LibScrambler z;
  z.apply(zeros);
  // The newline is at index 0, so index k is also the count, and zero input leaves the bare key:
  // at k = 256 that is 0 XOR table entry 0.
  for (unsigned k = 1; k < zeros.size(); k++)
    ASSERT_EQ(zeros[k], static_cast<uint8_t>((k & 0xFF) ^ lib_scrambleTable[k & 31])) << k;
  // Without a newline nothing changes.
  std::vector<uint8_t> flat = {'a', 'b', 'c'}, copy = flat;
  LibScrambler e;
  e.apply(flat);
  EXPECT_EQ(flat, copy);
}

TEST(LibDirectory, WriteThenRead) {
  std::vector<LibSymbol> syms = {{"_a", LIBSYM_DEFINED}, {"_b", LIBSYM_UNDEFINED}};
  std::vector<uint8_t> dir;
  lib_appendEntry(dir, "a.obj", 7, 0x80000001u, syms);
  lib_appendEntry(dir, "e.obj", 0, 0, {});
  EXPECT_EQ(dir.size(), lib_entrySize("a.obj", syms) + lib_entrySize("e.obj", {}));
  EXPECT_EQ(lib_entrySize("e.obj", {}), 13u + 5u);
  std::vector<uint8_t> file(4);
  lib_putHeader(file.data(), static_cast<uint16_t>(dir.size()), 2);
  file.insert(file.end(), dir.begin(), dir.end());
  // Seven body bytes match the size 7 given for a.obj; e.obj has size 0 and adds none.
  for (int i = 0; i < 7; i++) file.push_back(static_cast<uint8_t>(i));
  LibraryImage img;
  ASSERT_EQ(lib_readDirectory(file, img), LibRead::Ok);
  ASSERT_EQ(img.entries.size(), 2u);
  EXPECT_EQ(img.dirSize, dir.size());
  EXPECT_EQ(img.entries[0].name, "a.obj");
  EXPECT_EQ(img.entries[0].stamp, 0x80000001u);
  ASSERT_EQ(img.entries[0].symbols.size(), 2u);
  EXPECT_EQ(img.entries[0].symbols[1].name, "_b");
  EXPECT_EQ(lib_symbolLetter(img.entries[0].symbols[1].type), 'U');
  EXPECT_EQ(img.entries[0].bodyOffset, 4 + dir.size());
  EXPECT_EQ(img.bodiesEnd, file.size());
  // Every cut inside the directory is reported, never read past.
  for (size_t n = 4; n < 4 + dir.size(); n++) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + n);
    EXPECT_EQ(lib_readDirectory(cut, img), LibRead::ShortDirectory) << n;
  }
  EXPECT_EQ(lib_readDirectory(std::vector<uint8_t>{0, 0, 0}, img), LibRead::ShortHeader);
  // Four zero bytes are a complete header for an empty library. The image is reused, so the
  // entries of the first read must be gone.
  ASSERT_EQ(lib_readDirectory(std::vector<uint8_t>{0, 0, 0, 0}, img), LibRead::Ok);
  EXPECT_TRUE(img.entries.empty());
  EXPECT_EQ(lib_symbolLetter(2), 'C');
  EXPECT_EQ(lib_symbolLetter(9), '?');
}

TEST(LibSymbols, ObjectModuleRules) {
  // Two entries, each nine bytes and a NUL-terminated name; the second name is empty.
  std::vector<uint8_t> dabs = {1, 0x20, 0, 0, 0, 1, 0, 0, 0, '_', 'P', 0,
                               1, 0x21, 0, 0, 0, 1, 0, 0, 0, 0};
  for (const ByteOrder &o : {ByteOrder::little(), ByteOrder::big()}) {
    std::vector<uint8_t> m = object(o,
                                    {{0, 0x10, 0, "text", "_def"},
                                     {0, 0x00, 0, "text", "notglobal"},
                                     {0, 0x16, 0, "", "_ext"},
                                     {0, 0x12, 0, "", "_comm"},
                                     {0, 0x17, 0, "text", "loc"}},
                                    dabs);
    size_t objLen = m.size();
    m.push_back(0x55);  // bytes after END are not part of the module
    LibIdentState ident;
    LibModuleScan scan;
    ASSERT_EQ(lib_scanObject(m, ident, scan), LibScan::Ok);
    EXPECT_EQ(scan.length, objLen);
    EXPECT_TRUE(scan.defines);
    // _def, _ext and _comm come from SYM, then _P from DABS. The entries with flags 0x00 and 0x17
    // add nothing.
    ASSERT_EQ(scan.symbols.size(), 4u);
    EXPECT_EQ(scan.symbols[0].name, "_def");
    EXPECT_EQ(scan.symbols[1].type, LIBSYM_UNDEFINED);
    EXPECT_EQ(scan.symbols[2].type, LIBSYM_COMMON);
    EXPECT_EQ(scan.symbols[3].name, "_P");
  }
  // Only an undefined reference: nothing defined.
  LibIdentState ident;
  LibModuleScan scan;
  ASSERT_EQ(lib_scanObject(object(ByteOrder::little(), {{0, 0x16, 0, "", "_x"}}), ident, scan),
            LibScan::Ok);
  EXPECT_FALSE(scan.defines);
  // A second module with other byte orders stops the run.
  EXPECT_EQ(lib_scanObject(object(ByteOrder::big(), {}), ident, scan), LibScan::IdentMismatch);
}

TEST(LibSymbols, DamagedObjects) {
  // END takes five bytes, three of header and two of body, so dropping five below leaves only
  // whole records.
  std::vector<uint8_t> good = object(ByteOrder::little(), {{0, 0x10, 0, "t", "_a"}});
  // Each row starts with a low-byte-first length, which excludes the three header bytes, and a
  // type. 0xFE 0x01 is 510, one over the limit. Among the SYM rows, length 4 has only three body
  // bytes, length 3 is a whole record that stops inside the 32-bit value, and length 7 lacks the
  // NUL of its psect name.
  struct Case {
    std::vector<uint8_t> bytes;
    LibScan want;
  } cases[] = {
      {{}, LibScan::NoEnd},
      {std::vector<uint8_t>(good.begin(), good.end() - 5), LibScan::NoEnd},
      {{0, 0, 0}, LibScan::UnknownType},
      {{0, 0, 24}, LibScan::UnknownType},
      {{0xFE, 0x01, 1}, LibScan::TooLong},
      {{4, 0, 4, 1, 0, 0}, LibScan::IncompleteSym},
      {{3, 0, 4, 1, 0, 0}, LibScan::IncompleteSym},
      {{7, 0, 4, 0, 0, 0, 0, 0x10, 0, 't'}, LibScan::IncompleteSym},
      {{4, 0, 20, 1, 2, 3, 4}, LibScan::IncompleteDabs},
      {{2, 0, 7, 0, 1}, LibScan::IncompleteIdent},
      {{9, 0, 1, 0}, LibScan::IncompleteRecord},
  };
  for (const Case &c : cases) {
    LibIdentState ident;
    LibModuleScan scan;
    EXPECT_EQ(lib_scanObject(c.bytes, ident, scan), c.want);
  }
  LibIdentState ident;
  LibModuleScan scan;
  ASSERT_EQ(lib_scanObject(std::vector<uint8_t>{0xFE, 0x01, 1}, ident, scan), LibScan::TooLong);
  // The numbers come from the scan result, so it must be the one the failing call filled: 3 header
  // bytes and length 510.
  EXPECT_EQ(lib_scanFailureText(LibScan::TooLong, scan), "record too long: 3+510");
}

TEST(LibSymbols, IntermediateCodeRules) {
  const char *text =
      "Version 3.0\n"
      "[v _one `i ~T0 @X0 1 e ]\n"          // defined, external: listed
      "[v _two `i ~T0 @X0 0 e ]\n"          // declared: pending
      "[i _other\n"                          // another name: still pending
      "[i _two\n"                            // now listed
      "[v _st `i ~T0 @X0 1 s ]\n"           // static: never
      "[v _k `i ~T0 @X0 -> 5 `i e ]\n"      // known value: listed
      "[v $root$_main `v ~T0 @X0 0 e ]\n"   // root marker: listed at once
      "[v _short `i ~T0 ]\n"                 // too few words: ignored
      "[v _nost `i ~T0 @X0 1\n";             // no storage word: ignored
  LibModuleScan scan;
  ASSERT_EQ(lib_scanSyntan(bytesOf(text), scan), LibScan::Ok);
  std::vector<std::string> names;
  for (const LibSymbol &s : scan.symbols) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"_one", "_two", "_k", "$root$_main"}));
  // Intermediate code has no END record; the module is as long as its text.
  EXPECT_EQ(scan.length, std::string_view(text).size());
  LibModuleScan none;
  ASSERT_EQ(lib_scanSyntan(bytesOf("Version\n[v _x `i ~T0 @X0 0 e ]\n"), none), LibScan::Ok);
  // _x is declared, but no [i line follows to list it.
  EXPECT_FALSE(none.defines);
}

TEST(LibSymbols, TooManySymbols) {
  std::string text = "V\n";
  // The bound is inclusive, giving one symbol more than the limit; the scan fails on it and keeps
  // the first LIB_MAXSYM.
  for (unsigned i = 0; i <= LIB_MAXSYM; i++) text += "[v _s" + std::to_string(i) + " `i ~T0 @X0 1 e ]\n";
  LibModuleScan scan;
  EXPECT_EQ(lib_scanSyntan(bytesOf(text), scan), LibScan::TooManySymbols);
  EXPECT_EQ(scan.symbols.size(), LIB_MAXSYM);
}

TEST(LibKinds, NamesAndContents) {
  // Case is ignored, but the suffix has to be the last one.
  EXPECT_TRUE(lib_isSyntanName("X.SYNTAN"));
  EXPECT_FALSE(lib_isSyntanName("x.syntan.obj"));
  EXPECT_TRUE(lib_readsAsObject(object(ByteOrder::little(), {})));
  EXPECT_FALSE(lib_readsAsObject(bytesOf("Version\n")));
}

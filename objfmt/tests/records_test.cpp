// Typed records: every writer's body reads back the same in both byte
// orders, and every cut of a body is refused by its reader without reading
// past it.
#include <gtest/gtest.h>

#include <functional>

#include "objfmt/records.h"
#include "objfmt/relexpr.h"

namespace {
// Both tests that walk the table use the same pair of functions, so readAndCheck has two duties:
// return true for a whole body and false for each shorter prefix of it. A new case therefore has
// to check up to the last field written, or some cut of its body will be accepted.
struct Case {
  const char *what;
  std::function<bool(ObjBody &)> write;
  std::function<bool(ObjCursor &)> readAndCheck;  // true when the fields match
};

std::vector<Case> cases() {
  // Static, so the LR_RELOC lambdas can name it without a capture and it outlives the returned
  // vector.
  static const std::vector<uint8_t> expr = ExprBuilder().psect("text").op(EX_LOW).end();
  return {
      {"PSECT", [](ObjBody &b) { return obj_putPsect(b, {0x14F0, "text"}); },
       [](ObjCursor &c) {
         ObjPsect p;
         return obj_parsePsect(c, p) && p.flags == 0x14F0 && p.name == "text";
       }},
      {"XPSECT",
       [](ObjBody &b) {
         ObjXpsect x;
         x.size = 0x12345;
         x.reloc = 0x100;
         x.selector = 7;
         x.space = 1;
         x.delta = 2;
         x.type = 3;
         x.name = "code";
         x.className = "CODE";
         x.with = "other";
         return obj_putXpsect(b, x);
       },
       [](ObjCursor &c) {
         ObjXpsect x;
         // The write half sets neither hasClass nor hasWith, so the reader has to raise them
         // itself from the names it finds.
         return obj_parseXpsect(c, x) && x.size == 0x12345 && x.reloc == 0x100 && x.selector == 7 &&
                x.space == 1 && x.delta == 2 && x.type == 3 && x.name == "code" && x.hasClass &&
                x.className == "CODE" && x.hasWith && x.with == "other";
       }},
      {"PSECTBOUND",
       [](ObjBody &b) { return obj_putPsectBound(b, {0xC0, 0x20, 0x7F, 1, 1, "abs", "RAM"}); },
       [](ObjCursor &c) {
         ObjPsectBound p;
         return obj_parsePsectBound(c, p) && p.flags == 0xC0 && p.start == 0x20 && p.end == 0x7F &&
                p.name == "abs" && p.className == "RAM";
       }},
      {"PSECTLIM", [](ObjBody &b) { return obj_putPsectLim(b, {0x7FF, "p"}); },
       [](ObjCursor &c) {
         ObjPsectLim p;
         // atEnd shows that the reader took the whole body and that the writer added nothing after
         // the name.
         return obj_parsePsectLim(c, p) && p.limit == 0x7FF && p.name == "p" && c.atEnd();
       }},
      {"21", [](ObjBody &b) { return obj_putSpaceLim(b, {1, 0xFFFF}); },
       [](ObjCursor &c) {
         ObjSpaceLim s;
         return obj_parseSpaceLim(c, s) && s.space == 1 && s.limit == 0xFFFF;
       }},
      {"START", [](ObjBody &b) { return obj_putStart(b, {0x10, "init"}); },
       [](ObjCursor &c) {
         ObjStart s;
         return obj_parseStart(c, s) && s.offset == 0x10 && s.psect == "init";
       }},
      {"SEGMENT",
       [](ObjBody &b) {
         // Two entries, so the check can see that each read leaves the cursor at the start of the
         // next one.
         return obj_putSegment(b, {0x40, 0x800, 0x900, 3, "text"}) && obj_putSegment(b, {1, 2, 3, 4, "d"});
       },
       [](ObjCursor &c) {
         ObjSegment s, t;
         // The third call must fail at the end of the body. It is handed t again, and t.name is
         // compared afterwards, so a failed read also has to leave the name already there
         // untouched.
         return obj_nextSegment(c, s) && obj_nextSegment(c, t) && !obj_nextSegment(c, t) &&
                s.size == 0x40 && s.link == 0x800 && s.load == 0x900 && s.selector == 3 &&
                t.name == "d";
       }},
      {"SIGNAT", [](ObjBody &b) { return obj_putSignat(b, {0x4E1F, "_f"}); },
       [](ObjCursor &c) {
         ObjSignat s;
         return obj_nextSignat(c, s) && s.signature == 0x4E1F && s.name == "_f";
       }},
      {"FNINFO",
       [](ObjBody &b) {
         ObjFnInfo call, size, ind;
         call.kind = FN_CALL;
         call.first = "_main";
         call.second = "_f";
         size.kind = FN_SIZE;
         size.first = "_f";
         size.localSize = 2;
         size.argSize = 3;
         ind.kind = FN_INDIR;
         ind.first = "_g";
         ind.group = 4;
         return obj_putFnInfo(b, call) && obj_putFnInfo(b, size) && obj_putFnInfo(b, ind);
       },
       [](ObjCursor &c) {
         ObjFnInfo a, s, i, end;
         // The reader's result has more than two values, so the end of the entries is compared
         // with End by name and cannot be confused with an unknown kind.
         return obj_nextFnInfo(c, a) == ObjFnRead::Entry && obj_nextFnInfo(c, s) == ObjFnRead::Entry &&
                obj_nextFnInfo(c, i) == ObjFnRead::Entry && obj_nextFnInfo(c, end) == ObjFnRead::End &&
                a.second == "_f" && s.localSize == 2 && s.argSize == 3 && i.group == 4;
       }},
      {"FNINFO every kind",
       [](ObjBody &b) {
         bool ok = true;
         // The numbers are derived from the kind, so an entry read in place of another shows up:
         // kind 7 would get group 0x107 and localSize 0x10007. The local size is above 0xFFFF on
         // purpose of the check below, which fails if its upper half is lost.
         for (uint8_t kind = FN_CALL; kind <= FN_BREAK; kind++) {
           ObjFnInfo e;
           e.kind = kind;
           e.first = "_a";
           e.second = "_b";
           e.group = static_cast<uint16_t>(0x100 + kind);
           e.group2 = 0x2345;
           e.localSize = 0x10000u + kind;
           e.argSize = kind;
           // Each entry has all its fields filled in, and the writer picks those its kind carries.
           // After a failure the && stops further writes.
           ok = ok && obj_putFnInfo(b, e);
         }
         return ok;
       },
       [](ObjCursor &c) {
         for (uint8_t kind = FN_CALL; kind <= FN_BREAK; kind++) {
           ObjFnInfo e;
           if (obj_nextFnInfo(c, e) != ObjFnRead::Entry || e.kind != kind) return false;
           // From here on, just the fields that belong to the kind are compared, since the others
           // were filled in above but need not come back.
           bool pair = kind == FN_CALL || kind == FN_ARG || kind == FN_BREAK;
           bool grouped = kind == FN_INDIR || kind == FN_INDARG;
           // FN_SIGARG is left out because its entry is checked by its two group numbers instead
           // of a name.
           if (kind != FN_SIGARG && e.first != "_a") return false;
           if (pair && e.second != "_b") return false;
           if (grouped && e.group != 0x100 + kind) return false;
           if (kind == FN_SIZE && (e.localSize != 0x10000u + kind || e.argSize != kind)) return false;
           if (kind == FN_SIGARG && (e.group != 0x100 + kind || e.group2 != 0x2345)) return false;
         }
         ObjFnInfo end;
         // Reaching End here proves that the last kind left no bytes over.
         return obj_nextFnInfo(c, end) == ObjFnRead::End;
       }},
      {"FNCONF without depth", [](ObjBody &b) { return obj_putFnConf(b, {"cstack", "??", "?_", false, 0}); },
       [](ObjCursor &c) {
         ObjFnConf f;
         // With hasDepth false the body must stop after the three names, which atEnd confirms.
         return obj_parseFnConf(c, f) && f.localPrefix == "??" && !f.hasDepth && c.atEnd();
       }},
      {"FNCONF", [](ObjBody &b) { return obj_putFnConf(b, {"cstack", "??", "?_", true, 8}); },
       [](ObjCursor &c) {
         ObjFnConf f;
         // hasDepth has to be tested: a body holding just the three names is valid, as the case
         // above shows, so a cut at that point may parse and must fail here.
         return obj_parseFnConf(c, f) && f.psect == "cstack" && f.argPrefix == "?_" && f.hasDepth &&
                f.depth == 8;
       }},
      {"DABS", [](ObjBody &b) { return obj_putDabs(b, {1, 0x70, 2, "_port"}) && obj_putDabs(b, {0, 1, 1, ""}); },
       [](ObjCursor &c) {
         ObjDabs d, e;
         // The second entry has an empty name, the same as a fresh ObjDabs, so it is the true
         // result of the second read that proves the entry was there.
         return obj_nextDabs(c, d) && obj_nextDabs(c, e) && d.address == 0x70 && d.size == 2 &&
                d.name == "_port" && e.name.empty() && c.atEnd();
       }},
      {"FNALIGN",
       [](ObjBody &b) { return obj_putFnAlignGroup(b, 9) && obj_putFnAlignName(b, "_a") && obj_putFnAlignName(b, "_b"); },
       [](ObjCursor &c) {
         ObjFnAlign f;
         // The size is tested before functions[1] is touched, so a body cut after the first name
         // fails without indexing past the vector.
         return obj_parseFnAlign(c, f) && f.group == 9 && f.functions.size() == 2 && f.functions[1] == "_b";
       }},
      {"LISTRELOC", [](ObjBody &b) { return obj_putListReloc(b, {"x.rlf", "x.lst"}); },
       [](ObjCursor &c) {
         ObjListReloc l;
         return obj_parseListReloc(c, l) && l.rlfFile == "x.rlf" && l.listFile == "x.lst";
       }},
      {"LR_RELOC", [](ObjBody &b) { return obj_putLrReloc(b, {0x1234, 0, 0x32, 4, expr}); },
       [](ObjCursor &c) {
         ObjLrReloc e;
         // The expression is copied into a vector so that it can be compared with expr byte by
         // byte.
         return obj_nextLrReloc(c, e) && e.value == 0x1234 && e.kindSize == 0x32 && e.digits == 4 &&
                std::vector<uint8_t>(e.expr.begin(), e.expr.end()) == expr && c.atEnd();
       }},
  };
}
}  // namespace

TEST(ObjRecords, RoundTripInBothOrders) {
  for (const ByteOrder &o : {ByteOrder::little(), ByteOrder::big()}) {
    for (const Case &k : cases()) {
      ObjBody b(o);
      // The assertion ends the whole test, as there is nothing to read after a failed write; the
      // expectation below lets the remaining cases run.
      ASSERT_TRUE(k.write(b)) << k.what;
      ObjCursor c(b.span(), o);
      EXPECT_TRUE(k.readAndCheck(c)) << k.what;
    }
  }
}

TEST(ObjRecords, EveryCutIsRefused) {
  for (const Case &k : cases()) {
    ObjBody b;
    ASSERT_TRUE(k.write(b));
    // The loop stops short of b.size(), because the whole body is the one length that must be
    // accepted. At n = 0 the vector is empty and its data() may be null, so the cursor must cope
    // with a null pointer and size zero.
    for (size_t n = 0; n < b.size(); n++) {
      // A fresh copy of exactly n bytes, so a read past it would be caught
      // by the sanitizers.
      std::vector<uint8_t> cut(b.data(), b.data() + n);
      ObjCursor c(cut.data(), cut.size());
      EXPECT_FALSE(k.readAndCheck(c)) << k.what << " cut at " << n;
    }
  }
}

TEST(ObjRecords, WritersLeaveAFullBodyAsItWas) {
  ObjBody b;
  std::string name(500, 'n');
  // Two bytes of signature, 500 of name and one terminator.
  ASSERT_TRUE(obj_putSignat(b, {1, name}));  // 503 bytes
  size_t before = b.size();
  // This entry needs 2 + 7 + 1 = 10 bytes, which would make 513.
  EXPECT_FALSE(obj_putSignat(b, {2, "_longer"}));
  EXPECT_EQ(b.size(), before);
  // A refused entry must not mark the body as overflowed, so the caller can still use what it
  // holds and add a smaller entry.
  EXPECT_FALSE(b.overflowed());
  // Five more bytes give 508, one below the limit, so this one fits where the longer name did not.
  EXPECT_TRUE(obj_putSignat(b, {2, "_f"}));
  EXPECT_EQ(b.size(), OBJ_MAX_BODY - 1);
}

TEST(ObjRecords, UnknownFnInfoKind) {
  // Kind 7, the name "_h" with its terminator, then a two-byte group.
  const uint8_t body[] = {7, '_', 'h', 0, 0, 0};
  ObjCursor c(body, sizeof body);
  ObjFnInfo e;
  EXPECT_EQ(obj_nextFnInfo(c, e), ObjFnRead::Entry);  // FNINDARG reads as FNINDIR does
  const uint8_t bad[] = {10, 0};
  ObjCursor d(bad, sizeof bad);
  EXPECT_EQ(obj_nextFnInfo(d, e), ObjFnRead::UnknownKind);
  // The kind is stored even when it is unknown, so a caller can report it.
  EXPECT_EQ(e.kind, 10);
}

TEST(ObjRecords, RelocFieldChecks) {
  // A field must end within the data: two bytes at 0 fit in 2, but at 1 they would end at 3. For
  // the RELBITS kind the size counts bits, rounded up to bytes, so 5 takes one byte and 9 takes
  // two. The byte count is still given for OutOfRange, but is 0 for a bad size or kind.
  struct F {
    ObjRelocEntry e;
    size_t data;
    ObjField want;
    unsigned bytes;
  } cases[] = {
      {{0, RELOC_RPSECT, 2, "t", {}}, 2, ObjField::Ok, 2},
      {{1, RELOC_RPSECT, 2, "t", {}}, 2, ObjField::OutOfRange, 2},
      {{0, RELOC_RNAME, 0, "t", {}}, 4, ObjField::BadSize, 0},
      {{0, RELOC_RNAME, 5, "t", {}}, 8, ObjField::BadSize, 0},
      {{0, RELOC_RELBITS_RNAME, 5, "b", {}}, 1, ObjField::Ok, 1},
      {{0, RELOC_RELBITS_RNAME, 9, "b", {}}, 1, ObjField::OutOfRange, 2},
      {{0, RELOC_COMPLEX, 0, {}, {}}, 0, ObjField::Ok, 0},
      {{0, RELOC_BAD11, 1, "t", {}}, 4, ObjField::BadKind, 0},
      {{0, RELOC_RELBITS_RABS, 1, "t", {}}, 4, ObjField::BadKind, 0},
  };
  for (const F &f : cases) {
    // No row expects 99, so a call that leaves bytes unset is caught.
    unsigned bytes = 99;
    EXPECT_EQ(obj_relocField(f.e, f.data, bytes), f.want);
    EXPECT_EQ(bytes, f.bytes);
  }
}

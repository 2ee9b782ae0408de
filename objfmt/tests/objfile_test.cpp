// Object-file codec: framing limits, byte orders, typed entries and the
// relocation-expression byte code.
#include <gtest/gtest.h>

#include "objfmt/library.h"
#include "objfmt/objfile.h"
#include "objfmt/relexpr.h"

namespace {
std::vector<uint8_t> record(uint8_t type, std::vector<uint8_t> body) {
  std::vector<uint8_t> img;
  EXPECT_TRUE(obj_appendRecord(img, type, body));
  return img;
}
}  // namespace

TEST(ObjFraming, BodyLimits) {
  std::vector<uint8_t> img;
  std::vector<uint8_t> body(509, 0xAA);
  EXPECT_TRUE(obj_appendRecord(img, REC_LR_TEXT, body));
  body.push_back(0);
  EXPECT_FALSE(obj_appendRecord(img, REC_LR_TEXT, body));
  EXPECT_FALSE(obj_appendRecord(img, 0, std::span<const uint8_t>()));
  EXPECT_FALSE(obj_appendRecord(img, REC_RECRANGE, std::span<const uint8_t>()));
  EXPECT_EQ(img.size(), 3u + 509u);

  // A reader with the writers' limit takes 509 and refuses 510; the
  // dumper's limit of 512 takes both.
  std::vector<uint8_t> long510 = {0xFE, 0x01, REC_LR_TEXT};
  long510.resize(3 + 510);
  ObjRecord rec;
  ObjReader r1(img);
  EXPECT_EQ(r1.next(rec), ObjRead::Record);
  EXPECT_EQ(rec.length, 509);
  EXPECT_EQ(r1.next(rec), ObjRead::Eof);
  ObjReader r2(long510);
  EXPECT_EQ(r2.next(rec), ObjRead::TooLong);
  EXPECT_EQ(rec.length, 510);
  ObjReader r3(long510, 512);
  EXPECT_EQ(r3.next(rec), ObjRead::Record);
}

// Names are found eight bytes at a time: the end of a name at every place
// within and across those eight-byte steps, among bytes next to 0 (1, 0x80,
// 0xFF, the values a word-wide test can mistake for 0), and a body with no
// end to its name at every length.
TEST(ObjFraming, NameEndsAtEveryPlace) {
  const uint8_t fill[] = {0x01, 0x80, 0xFF, 0x7F, 'a', 0x81, 0x01, 0xFE};
  for (size_t n = 0; n <= 20; n++) {
    for (size_t k = 0; k <= n; k++) {
      std::vector<uint8_t> body(n);
      for (size_t i = 0; i < n; i++) body[i] = fill[(i + k) % 8];
      if (k < n) body[k] = 0;
      for (size_t i = k + 1; i < n; i++) body[i] = (i - k) % 2 ? 0x01 : 0;  // after the end: 1, 0, 1...
      ObjCursor c(body.data(), n);
      std::string_view s = c.str();
      std::string_view want(reinterpret_cast<const char *>(body.data()), k);
      EXPECT_EQ(s, want) << n << " " << k;
      EXPECT_EQ(c.ok(), k < n) << n << " " << k;
      EXPECT_EQ(c.pos(), k < n ? k + 1 : n) << n << " " << k;
      // The builder refuses a name holding that 0 and takes it without.
      ObjBody b;
      std::string_view whole(reinterpret_cast<const char *>(body.data()), n);
      EXPECT_EQ(b.str(whole), k == n) << n << " " << k;
      ObjBody b2;
      EXPECT_TRUE(b2.str(want));
      EXPECT_EQ(b2.size(), k + 1);
    }
  }
}

TEST(ObjFraming, DamagedInput) {
  struct Case {
    std::vector<uint8_t> bytes;
    ObjRead want;
  } cases[] = {
      {{0x02}, ObjRead::ShortHeader},
      {{0x02, 0x00}, ObjRead::ShortHeader},
      {{0x00, 0x00, 0x00}, ObjRead::BadType},
      {{0x00, 0x00, 24}, ObjRead::BadType},
      {{0x05, 0x00, REC_TEXT, 1, 2}, ObjRead::ShortBody},
      {{0xFF, 0xFF, REC_TEXT}, ObjRead::TooLong},
  };
  for (const Case &c : cases) {
    ObjReader r(c.bytes);
    ObjRecord rec;
    EXPECT_EQ(r.next(rec), c.want);
  }
  // Type is checked before length (the dumper reports the type).
  const std::vector<uint8_t> bad = {0xFF, 0xFF, 0};
  ObjReader r(bad);
  ObjRecord rec;
  EXPECT_EQ(r.next(rec), ObjRead::BadType);
}

TEST(ObjFraming, StreamReaderMatchesMemoryReader) {
  std::vector<uint8_t> img = record(REC_PSECT, {0x10, 0x00, 't', 'x', 't', 0});
  auto end = record(REC_END, {0, 0});
  img.insert(img.end(), end.begin(), end.end());
  img.push_back(0x07);  // a stray byte after END
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  fwrite(img.data(), 1, img.size(), f);
  rewind(f);
  ObjStreamReader s(f);
  ObjRecord rec;
  ASSERT_EQ(s.next(rec), ObjRead::Record);
  EXPECT_EQ(rec.type, REC_PSECT);
  ASSERT_EQ(s.next(rec), ObjRead::Record);
  EXPECT_EQ(rec.type, REC_END);
  EXPECT_EQ(s.next(rec), ObjRead::ShortHeader);
  fclose(f);
}

TEST(ObjByteOrder, BigAndLittle) {
  const uint8_t f[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(ByteOrder::little().get32(f), 0x78563412u);
  EXPECT_EQ(ByteOrder::big().get32(f), 0x12345678u);
  EXPECT_EQ(ByteOrder::little().get16(f), 0x3412);
  EXPECT_EQ(ByteOrder::big().get16(f), 0x1234);
  EXPECT_EQ(ByteOrder::little().get24(f), 0x563412u);
  EXPECT_EQ(ByteOrder::big().get24(f), 0x123456u);
  uint8_t g[4];
  ByteOrder::big().put32(g, 0xCAFEBABE);
  EXPECT_EQ(ByteOrder::big().get32(g), 0xCAFEBABEu);
  // Only the plain order reads fields as whole words.
  EXPECT_TRUE(ByteOrder::little().isLittle());
  EXPECT_FALSE(ByteOrder::big().isLittle());
  ByteOrder swapped16;
  swapped16.order16[0] = 1;
  swapped16.order16[1] = 0;
  EXPECT_FALSE(swapped16.isLittle());
  // Damaged orders stay inside the field.
  ByteOrder bad;
  bad.order32[0] = 200;
  bad.order16[1] = 77;
  (void)bad.get32(f);
  (void)bad.get16(f);
  (void)bad.get24(f);
}

TEST(ObjIdentRecord, BothOrdersAndVersion) {
  ObjBody b;
  ASSERT_TRUE(obj_buildIdent(b, ByteOrder::big(), "VYK14B2", true, 3, 11));
  ObjIdent id;
  ASSERT_TRUE(obj_parseIdent(b.span(), id));
  EXPECT_EQ(id.order, ByteOrder::big());
  EXPECT_EQ(id.machine, "VYK14B2");
  EXPECT_TRUE(id.hasVersion);
  EXPECT_EQ(id.major, 3);
  EXPECT_EQ(id.minor, 11);

  ObjBody b2;
  ASSERT_TRUE(obj_buildIdent(b2, ByteOrder::little(), "none", false, 0, 0));
  ASSERT_TRUE(obj_parseIdent(b2.span(), id));
  EXPECT_FALSE(id.hasVersion);
  EXPECT_EQ(id.major, 0);
  const uint8_t cut[] = {0, 1, 2, 3, 0, 1, 'a'};
  EXPECT_FALSE(obj_parseIdent(cut, id));
}

TEST(ObjEntries, SymRoundTripInBothOrders) {
  for (const ByteOrder &o : {ByteOrder::little(), ByteOrder::big()}) {
    ObjBody b(o);
    ASSERT_TRUE(obj_putSym(b, {0x1234, 0x16, 0, "", "_ext"}));
    ASSERT_TRUE(obj_putSym(b, {0xDEADBEEF, 0x10, 0, "text", "_main"}));
    ObjCursor c(b.span(), o);
    ObjSymEntry e;
    ASSERT_TRUE(obj_nextSym(c, e));
    EXPECT_EQ(e.value, 0x1234u);
    EXPECT_EQ(e.flags, 0x16);
    EXPECT_EQ(e.name, "_ext");
    ASSERT_TRUE(obj_nextSym(c, e));
    EXPECT_EQ(e.value, 0xDEADBEEFu);
    EXPECT_EQ(e.psect, "text");
    EXPECT_FALSE(obj_nextSym(c, e));
    EXPECT_TRUE(c.ok());
  }
  // An entry cut inside its name stops the walk without reading past.
  const uint8_t cut[] = {1, 0, 0, 0, 0x10, 0, 't', 0, 'x'};
  ObjCursor c(cut, sizeof cut);
  ObjSymEntry e;
  EXPECT_FALSE(obj_nextSym(c, e));
  EXPECT_FALSE(c.ok());
}

// Every cut of a body of entries, in the plain orders and a mixed one, for
// SYM and XSYM: the entries wholly before the cut are read with their
// fields, the walk then stops at the cut, and ok() says whether the cut fell
// between entries.  Names of every length around a word (0 to 17 bytes).
TEST(ObjEntries, SymEntriesCutAtEveryByte) {
  ByteOrder mixed;
  const uint8_t m32[4] = {2, 0, 3, 1};
  for (int i = 0; i < 4; i++) mixed.order32[i] = m32[i];
  mixed.order16[0] = 1;
  mixed.order16[1] = 0;
  const std::string names = "abcdefghijklmnopq";
  for (bool xsym : {false, true}) {
    for (const ByteOrder &o : {ByteOrder::little(), ByteOrder::big(), mixed}) {
      ObjBody b(o);
      std::vector<ObjSymEntry> want;
      std::vector<size_t> ends;
      for (size_t k = 0; k <= names.size(); k += 3) {
        ObjSymEntry e{0x89ABCDEFu + static_cast<uint32_t>(k), static_cast<uint16_t>(0x1000 + k),
                      static_cast<uint16_t>(0xA500 + k), std::string_view(names).substr(k),
                      std::string_view(names).substr(0, k)};
        ASSERT_TRUE(obj_putSym(b, e, xsym));
        want.push_back(e);
        ends.push_back(b.size());
      }
      for (size_t cut = 0; cut <= b.size(); cut++) {
        std::vector<uint8_t> body(b.data(), b.data() + cut);  // nothing readable past the cut
        ObjCursor c(body.data(), body.size(), o);
        ObjSymEntry e;
        size_t i = 0;
        for (; obj_nextSym(c, e, xsym); i++) {
          ASSERT_LT(i, want.size());
          EXPECT_EQ(e.value, want[i].value);
          EXPECT_EQ(e.flags, want[i].flags);
          EXPECT_EQ(e.selector, xsym ? want[i].selector : 0);
          EXPECT_EQ(e.psect, want[i].psect);
          EXPECT_EQ(e.name, want[i].name);
          EXPECT_EQ(c.pos(), ends[i]);
        }
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut) whole++;
        EXPECT_EQ(i, whole) << xsym << " " << cut;
        bool between = cut == 0 || (whole > 0 && ends[whole - 1] == cut);
        EXPECT_EQ(c.ok(), between) << xsym << " " << cut;
        EXPECT_EQ(c.pos(), cut);
      }
    }
  }
}

TEST(ObjEntries, TextRoundTripInBothOrders) {
  const uint8_t code[] = {0x30, 0x01, 0xFF};
  for (const ByteOrder &o : {ByteOrder::little(), ByteOrder::big()}) {
    ObjBody b(o);
    ASSERT_TRUE(obj_putText(b, {0x12345678, "text", code}));
    ObjCursor c(b.span(), o);
    ObjText t;
    ASSERT_TRUE(obj_parseText(c, t));
    EXPECT_EQ(t.offset, 0x12345678u);
    EXPECT_EQ(t.psect, "text");
    EXPECT_EQ(std::vector<uint8_t>(t.data.begin(), t.data.end()), std::vector<uint8_t>(code, code + 3));
    // Every cut inside the offset or the name is refused.
    for (size_t n = 0; n < 4 + 5; n++) {
      std::vector<uint8_t> cut(b.data(), b.data() + n);
      ObjCursor d(cut.data(), cut.size());
      EXPECT_FALSE(obj_parseText(d, t)) << n;
    }
  }
  // A body that cannot take the data leaves the builder as it was.
  ObjBody full;
  std::vector<uint8_t> big(OBJ_MAX_BODY, 0);
  EXPECT_FALSE(obj_putText(full, {0, "t", big}));
  EXPECT_EQ(full.size(), 0u);
}

TEST(ObjEntries, BodyBuilderRefusesOverflow) {
  ObjBody b;
  std::string name(507, 'n');
  EXPECT_TRUE(b.str(name));  // 508 bytes
  EXPECT_TRUE(b.u8(1));      // 509
  EXPECT_FALSE(b.u8(2));
  EXPECT_TRUE(b.overflowed());
  EXPECT_EQ(b.size(), 509u);
  std::vector<uint8_t> img;
  EXPECT_FALSE(obj_appendBody(img, REC_TEXT, b));
}

TEST(RelocExpr, SymbolPlusThreeAsAssemblersWriteIt) {
  ExprBuilder x;
  x.constant(3).symbol("x").op(EX_ADD).end();
  const std::vector<uint8_t> want = {0x03, 3, 0, 0, 0, 0x20, 'x', 0, 0x04, 0x00};
  // The constant is the right operand, so it comes first.
  EXPECT_EQ(x.code(), want);

  ExprBuilder y;
  y.symbol("x").constant(3).op(EX_ADD).end();
  const std::vector<uint8_t> spec = {0x20, 'x', 0, 0x03, 3, 0, 0, 0, 0x04, 0x00};
  EXPECT_EQ(y.code(), spec);

  ObjCursor c(spec.data(), spec.size());
  std::vector<ExprItem> items;
  ASSERT_EQ(expr_decode(c, items), ExprScan::Ok);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(c.atEnd());
  ExprEnv env;
  env.symbol = [](std::string_view n) { return n == "x" ? 0x100u : 0u; };
  ExprResult r;
  ASSERT_EQ(expr_evaluate(items, env, r), ExprEval::Ok);
  EXPECT_EQ(r.value, 0x103u);
}

TEST(RelocExpr, EvaluationTable) {
  struct Case {
    std::vector<uint8_t> code;
    ExprEval want;
    uint32_t value;
  } cases[] = {
      // a - b is code(b) code(a) op
      {ExprBuilder().constant(2).constant(10).op(EX_SUB).end(), ExprEval::Ok, 8},
      {ExprBuilder().constant(0x1234).op(EX_HIGH).end(), ExprEval::Ok, 0x12},
      {ExprBuilder().constant(0x1234).op(EX_LOW).end(), ExprEval::Ok, 0x34},
      {ExprBuilder().constant(4).constant(0x80000000u).op(EX_ASHR).end(), ExprEval::Ok, 0xF8000000u},
      {ExprBuilder().constant(4).constant(0x80000000u).op(EX_SHR).end(), ExprEval::Ok, 0x08000000u},
      {ExprBuilder().constant(0).constant(7).op(EX_DIV).end(), ExprEval::DivideByZero, 0},
      {ExprBuilder().constant(0).constant(7).op(EX_MOD).end(), ExprEval::DivideByZero, 0},
      {ExprBuilder().constant(7).op(EX_ADD).end(), ExprEval::Underflow, 0},
      {ExprBuilder().constant(1).constant(2).end(), ExprEval::Underflow, 0},
      {ExprBuilder().constant(0x3FC).op(EX_ARM8R).end(), ExprEval::Ok, 0xFFu | (15u << 8)},
      {ExprBuilder().constant(1).op(EX_NEG).end(), ExprEval::Ok, 0xFFFFFFFFu},
      // Range check: key, value, limit, 0x12; a value equal to its limit passes.
      {ExprBuilder().key("bank").constant(5).constant(5).op(EX_RANGE).end(), ExprEval::Ok, 5},
      {ExprBuilder().key("bank").constant(6).constant(5).op(EX_RANGE).end(), ExprEval::RangeFailed, 6},
      {ExprBuilder().constant(6).op(EX_RANGE).end(), ExprEval::BadRange, 0},
  };
  for (const Case &k : cases) {
    ObjCursor c(k.code.data(), k.code.size());
    std::vector<ExprItem> items;
    ASSERT_EQ(expr_decode(c, items), ExprScan::Ok);
    EXPECT_TRUE(c.atEnd());
    ExprResult r;
    EXPECT_EQ(expr_evaluate(items, ExprEnv{}, r), k.want);
    if (k.want == ExprEval::Ok) {
      EXPECT_EQ(r.value, k.value);
    }
  }
}

// Expressions deep enough to hold more values at once than the evaluator
// keeps room for without the heap: n constants pushed, then summed.
TEST(RelocExpr, DeepStacks) {
  for (unsigned n : {1u, 31u, 32u, 33u, 200u}) {
    ExprBuilder b;
    uint32_t sum = 0;
    for (unsigned i = 1; i <= n; i++) {
      b.constant(i * 3);
      sum += i * 3;
    }
    for (unsigned i = 1; i < n; i++) b.op(EX_ADD);
    std::vector<uint8_t> code = b.end();
    ObjCursor c(code.data(), code.size());
    std::vector<ExprItem> items;
    ASSERT_EQ(expr_decode(c, items), ExprScan::Ok);
    ExprResult r;
    ASSERT_EQ(expr_evaluate(items, ExprEnv{}, r), ExprEval::Ok) << n;
    EXPECT_EQ(r.value, sum) << n;
    // One operator short leaves two values: no single result.
    if (n > 1) {
      items.pop_back();
      EXPECT_EQ(expr_evaluate(items, ExprEnv{}, r), ExprEval::Underflow) << n;
    }
  }
}

TEST(RelocExpr, MalformedCode) {
  const uint8_t unknown[] = {0x03, 1, 0, 0, 0, 0x61, 0};
  const uint8_t noEnd[] = {0x03, 1, 0, 0, 0};
  const uint8_t cutConst[] = {0x03, 1, 0};
  const uint8_t cutName[] = {0x20, 'a', 'b'};
  std::vector<ExprItem> items;
  {
    ObjCursor c(unknown, sizeof unknown);
    EXPECT_EQ(expr_decode(c, items), ExprScan::Unknown);
    ObjCursor c2(unknown, sizeof unknown);
    EXPECT_EQ(expr_decode(c2, items, true), ExprScan::Ok);
    ExprResult r;
    EXPECT_EQ(expr_evaluate(items, ExprEnv{}, r), ExprEval::Unknown);
    EXPECT_EQ(r.badCode, 0x61);
  }
  for (auto [p, n] : {std::pair{noEnd, sizeof noEnd}, {cutConst, sizeof cutConst},
                      {cutName, sizeof cutName}}) {
    ObjCursor c(p, n);
    EXPECT_EQ(expr_decode(c, items), ExprScan::Truncated);
  }
}

// Skipping an expression (how a reader finds where it ends) must stop where
// decoding stops and give the same verdict, valid or damaged.
TEST(RelocExpr, SkipStopsWhereDecodeStops) {
  std::vector<std::vector<uint8_t>> codes = {
      ExprBuilder().symbol("y").psect("text").op(EX_SUB).op(EX_LOW).end(),
      ExprBuilder().key("bank").constant(6).constant(5).op(EX_RANGE).end(),
      {0x03, 1, 0, 0, 0, 0x00, 0x20, 'z', 0},  // bytes after the end
      {0x12, 0x03, 1, 0, 0, 0, 0x00},          // a range code ends it at once
      {0x03, 1, 0, 0, 0, 0x61, 0},             // an unknown code
      {0x03, 1, 0, 0, 0},                      // no end
      {0x03, 1, 0},                            // a constant cut short
      {0x20, 'a', 'b'},                        // a name without its NUL
      {},
  };
  for (const auto &code : codes)
    for (bool allowUnknown : {false, true})
      for (size_t maxItems : {size_t(1), size_t(65536)}) {
        ObjCursor d(code.data(), code.size()), k(code.data(), code.size());
        std::vector<ExprItem> items;
        EXPECT_EQ(expr_skip(k, allowUnknown, maxItems), expr_decode(d, items, allowUnknown, maxItems));
        EXPECT_EQ(k.pos(), d.pos());
        EXPECT_EQ(k.ok(), d.ok());
      }
}

TEST(ObjEntries, RelocEntriesPlainAndComplex) {
  ExprBuilder x;
  x.symbol("y").psect("text").op(EX_SUB).op(EX_LOW).end();
  ObjBody b;
  ASSERT_TRUE(obj_putReloc(b, {2, RELOC_RPSECT, 2, "text", {}}));
  ASSERT_TRUE(obj_putReloc(b, {4, RELOC_COMPLEX, 1, {}, x.code()}));
  ASSERT_TRUE(obj_putReloc(b, {5, RELOC_RELBITS_RNAME, 5, "bits", {}}));
  ObjCursor c(b.span());
  ObjRelocEntry e;
  ASSERT_TRUE(obj_nextReloc(c, e));
  EXPECT_EQ(e.kind, RELOC_RPSECT);
  EXPECT_EQ(e.name, "text");
  ASSERT_TRUE(obj_nextReloc(c, e));
  EXPECT_EQ(e.kind, RELOC_COMPLEX);
  EXPECT_EQ(std::vector<uint8_t>(e.expr.begin(), e.expr.end()), x.code());
  ASSERT_TRUE(obj_nextReloc(c, e));
  EXPECT_EQ(e.size, 5);
  EXPECT_FALSE(obj_nextReloc(c, e));
  EXPECT_TRUE(c.ok());

  // Cut at every byte (nothing readable past the cut), with and without the
  // expression decoded: the whole entries before the cut come back as they
  // were written, then End at a cut between entries, else a failure.
  const size_t ends[] = {8, 8 + 3 + x.code().size(), b.size()};
  const uint16_t offsets[] = {2, 4, 5};
  const char *const names[] = {"text", "", "bits"};
  for (size_t cut = 0; cut <= b.size(); cut++) {
    std::vector<uint8_t> body(b.data(), b.data() + cut);
    for (bool decode : {false, true}) {
      ObjCursor k(body.data(), body.size());
      std::vector<ExprItem> items;
      size_t n = 0;
      ObjRelocRead r;
      while ((r = decode ? expr_readReloc(k, e, true, items) : obj_readReloc(k, e, true)) ==
             ObjRelocRead::Entry) {
        ASSERT_LT(n, 3u);
        EXPECT_EQ(k.pos(), ends[n]);
        EXPECT_EQ(e.offset, offsets[n]);
        EXPECT_EQ(e.name, names[n]);
        EXPECT_EQ(e.expr.size(), n == 1 ? x.code().size() : 0);
        n++;
      }
      size_t whole = 0;
      while (whole < 3 && ends[whole] <= cut) whole++;
      EXPECT_EQ(n, whole) << cut;
      bool between = cut == 0 || (whole > 0 && ends[whole - 1] == cut);
      EXPECT_EQ(r == ObjRelocRead::End, between) << cut;
      // (an expression cut short is BadExpression, whatever the cursor says)
      if (r != ObjRelocRead::BadExpression) {
        EXPECT_EQ(k.ok(), between) << cut;
      }
      if (decode && whole >= 2) {
        EXPECT_FALSE(items.empty()) << cut;
      }
    }
  }
}

TEST(ObjFraming, FileWriterStopsAtFirstFailure) {
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  ObjFileWriter w(f);
  ObjBody id;
  ASSERT_TRUE(obj_buildIdent(id, ByteOrder::little(), "none", true, 3, 11));
  EXPECT_TRUE(w.record(REC_IDENT, id));
  EXPECT_FALSE(w.record(REC_RECRANGE, std::span<const uint8_t>()));
  EXPECT_FALSE(w.ok());
  EXPECT_FALSE(w.end());  // nothing more after a failure
  EXPECT_EQ(w.bytesWritten(), 3u + id.size());
  rewind(f);
  ObjStreamReader r(f);
  ObjRecord rec;
  EXPECT_EQ(r.next(rec), ObjRead::Record);
  EXPECT_EQ(rec.type, REC_IDENT);
  EXPECT_EQ(r.next(rec), ObjRead::Eof);
  fclose(f);

  FILE *g = tmpfile();
  ObjFileWriter w2(g);
  EXPECT_TRUE(w2.record(REC_IDENT, id));
  EXPECT_TRUE(w2.end());
  fflush(g);
  rewind(g);
  std::vector<uint8_t> img(64);
  img.resize(fread(img.data(), 1, img.size(), g));
  EXPECT_TRUE(lib_readsAsObject(img));
  fclose(g);
}

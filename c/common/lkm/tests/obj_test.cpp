// The object and library scanner over objects and libraries written with
// the object-file codec: symbols defined and referenced, psect entries and
// their merging, FNINFO lists, byte orders, the module order for the link
// and for each library, and the messages for damaged inputs.
#include <set>
#include <string>
#include <vector>

#include "c/common/lkm/obj.h"
#include "c/common/lkm/tests/lkmtest.h"
#include "common/vector.h"
#include "objfmt/library.h"
#include "objfmt/objfile.h"
#include "objfmt/records.h"
#include "objfmt/relexpr.h"

namespace {

using lkmtest::out;

// Builds an object image record by record.
struct ObjImage {
  std::vector<uint8_t> bytes;
  ByteOrder order;

  explicit ObjImage(const ByteOrder &o = ByteOrder{}) : order(o) {
    ObjBody b;
    obj_buildIdent(b, order, "VYK14", false, 0, 0);
    add(REC_IDENT, b);
  }
  ObjImage &add(uint8_t type, const ObjBody &b) {
    EXPECT_TRUE(obj_appendBody(bytes, type, b));
    return *this;
  }
  ObjImage &sym(const char *name, uint16_t flags, uint32_t value = 0, const char *psect = "text") {
    ObjBody b(order);
    ObjSymEntry e;
    e.name = name;
    e.psect = psect;
    e.flags = flags;
    e.value = value;
    obj_putSym(b, e);
    return add(REC_SYM, b);
  }
  ObjImage &define(const char *name, uint32_t value = 0) { return sym(name, SYM_GLOBAL, value); }
  ObjImage &declare(const char *name) { return sym(name, SYM_GLOBAL | SYM_EXTERN); }
  // A complex relocation that names `name` after a key, as a call does.
  ObjImage &refer(const char *name, const char *psect = "text") {
    ObjBody b(order);
    ExprBuilder x(order);
    x.key("call").psect(psect).op(EX_HIGH).symbol(name).op(EX_ADD);
    ObjRelocEntry e;
    e.offset = 0;
    e.kind = RELOC_COMPLEX;
    e.size = 2;
    std::vector<uint8_t> code = x.end();
    e.expr = code;
    EXPECT_TRUE(obj_putReloc(b, e));
    return add(REC_RELOC, b);
  }
  ObjImage &bound(const char *psect, uint16_t flags, uint32_t start, uint32_t end, const char *cls = "ABS1") {
    ObjBody b(order);
    ObjPsectBound p;
    p.name = psect;
    p.className = cls;
    p.flags = flags;
    p.start = start;
    p.end = end;
    obj_putPsectBound(b, p);
    return add(REC_PSECTBOUND, b);
  }
  ObjImage &dabs(const char *name, uint32_t address) {
    ObjBody b(order);
    ObjDabs d;
    d.name = name;
    d.address = address;
    d.size = 1;
    obj_putDabs(b, d);
    return add(REC_DABS, b);
  }
  ObjImage &raw(uint8_t type, std::vector<uint8_t> body) {
    uint8_t h[3] = {static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8), type};
    bytes.insert(bytes.end(), h, h + 3);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return *this;
  }
  ObjImage &end() {
    ObjBody b;
    b.u16(0);
    return add(REC_END, b);
  }
};

std::vector<std::string> strings(Vector *v) {
  std::vector<std::string> r;
  for (uint32_t i = 0; i < vec_size(v); i++) r.push_back(static_cast<const char *>(vec_elementAt(v, i)));
  return r;
}

std::vector<ObjPsectEntry> g_reserved;
std::vector<std::pair<std::string, std::vector<std::string>>> g_reordered;

const ObjScanHooks kHooks = {
    [](ObjPsectEntry *p) { g_reserved.push_back(*p); },
    [](const char *lib, Vector *members) { g_reordered.push_back({lib, strings(members)}); },
};

class Obj : public lkmtest::Test {
protected:
  void SetUp() override {
    Test::SetUp();
    g_reserved.clear();
    g_reordered.clear();
  }
  void TearDown() override {
    obj_free();
    Test::TearDown();
  }
  std::string object(const std::string &name, const ObjImage &img) {
    return write(name, std::string(img.bytes.begin(), img.bytes.end()));
  }
  // A library of the members, in order.
  std::string library(const std::string &name, const std::vector<std::pair<std::string, ObjImage>> &members) {
    std::vector<uint8_t> dir;
    for (const auto &[n, img] : members) lib_appendEntry(dir, n, static_cast<uint32_t>(img.bytes.size()), 0, {});
    std::vector<uint8_t> file(LIB_HEADER_SIZE);
    lib_putHeader(file.data(), static_cast<uint16_t>(dir.size()), static_cast<uint16_t>(members.size()));
    file.insert(file.end(), dir.begin(), dir.end());
    for (const auto &m : members) file.insert(file.end(), m.second.bytes.begin(), m.second.bytes.end());
    return write(name, std::string(file.begin(), file.end()));
  }
  // Scans the paths; the resulting list.
  std::vector<std::string> scan(const std::vector<std::string> &paths) {
    struct Owned {
      Vector *v = vec_new();
      ~Owned() { vec_destroy(v); }  // also when a fatal message throws
    } list;
    for (const auto &p : paths) vec_add(list.v, p.c_str());
    out.clear();
    obj_scan(list.v, &kHooks);
    return strings(list.v);
  }
  static ObjSymbol *symbol(const char *name) {
    Vector *v = obj_symbols();
    ObjSymbol *found = nullptr;
    for (uint32_t i = 0; i < vec_size(v); i++) {
      auto *s = static_cast<ObjSymbol *>(vec_elementAt(v, i));
      if (std::string(s->name) == name) found = s;
    }
    vec_destroy(v);
    return found;
  }
  static ObjPsectEntry *psect(const char *name) {
    Vector *v = obj_psects();
    ObjPsectEntry *found = nullptr;
    for (uint32_t i = 0; i < vec_size(v); i++) {
      auto *p = static_cast<ObjPsectEntry *>(vec_elementAt(v, i));
      if (std::string(p->name) == name) found = p;
    }
    vec_destroy(v);
    return found;
  }
};

TEST_F(Obj, SymbolsAndTheOrderOfTheLink) {
  std::string a = object("a.obj", ObjImage().define("_main", 4).declare("_puts").declare("_lost").refer("_puts").end());
  std::string b = object("b.obj", ObjImage().define("_puts", 0x20).end());
  std::string c = object("c.obj", ObjImage().define("_puts", 0x99).dabs("_port", 6).end());
  EXPECT_EQ(scan({b, c, a}), (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(out, "");

  ObjSymbol *puts = symbol("_puts");
  ASSERT_NE(puts, nullptr);
  EXPECT_EQ(puts->flags & 6, 0);
  EXPECT_STREQ(puts->definer->name, b.c_str());  // the first definer in scan order
  EXPECT_EQ(puts->value, 0x20u);
  EXPECT_STREQ(puts->psect, "text");
  ObjSymbol *lost = symbol("_lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_NE(lost->flags & 6, 0);
  EXPECT_EQ(lost->definer, nullptr);
  ObjSymbol *port = symbol("_port");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->flags, 0x10);
  EXPECT_STREQ(port->psect, "");
  EXPECT_EQ(port->value, 6u);

  // The psect named in the expression carries both marks.
  ObjPsectEntry *text = psect("text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->flags, OBJ_PSECT_REFERENCED | OBJ_PSECT_HIGH_USED);
  ASSERT_EQ(g_reserved.size(), 1u);
  EXPECT_TRUE(g_reordered.empty());
}

TEST_F(Obj, ALaterScanAddsToTheTables) {
  std::string b = object("b.obj", ObjImage().define("_puts", 0x20).end());
  std::string a = object("a.obj", ObjImage().refer("_puts").declare("_new").end());
  EXPECT_EQ(scan({b}), (std::vector<std::string>{b}));
  EXPECT_EQ(scan({a}), (std::vector<std::string>{a}));
  EXPECT_EQ(out, "");
  EXPECT_STREQ(symbol("_puts")->definer->name, b.c_str());
  EXPECT_NE(symbol("_new"), nullptr);
}

TEST_F(Obj, GroupsAlternateFrontAndBack) {
  // r references x, y and z; each of x, y, z references w.  The group from
  // r, sorted by out-arcs (r 3, then x, y, z with 1 each, w 0), alternates
  // front and back: r to the front, then back, front, back, and w, the
  // fifth, to the front again.
  std::string w = object("w.obj", ObjImage().define("_w").end());
  std::string x = object("x.obj", ObjImage().define("_x").refer("_w").end());
  std::string y = object("y.obj", ObjImage().define("_y").refer("_w").end());
  std::string z = object("z.obj", ObjImage().define("_z").refer("_w").end());
  std::string r = object("r.obj", ObjImage().refer("_x").refer("_y").refer("_z").end());
  std::vector<std::string> got = scan({w, x, y, z, r});
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], w);
  EXPECT_EQ(got[2], r);
  std::set<std::string> middle = {got[1], got[3], got[4]};
  EXPECT_EQ(middle, (std::set<std::string>{x, y, z}));
}

TEST_F(Obj, PsectEntriesMerge) {
  std::string a = object("a.obj", ObjImage()
                                      .bound("absv", PSECT_ABS | PSECT_OVRLD, 0x10, 0x20)
                                      .bound("absv", PSECT_ABS | PSECT_OVRLD, 0x05, 0x08, "OTHER")
                                      .bound("code", 0, 0x100, 0x110)
                                      .bound("code", 0, 0x200, 0x204)
                                      .bound("ovr", PSECT_OVRLD, 0, 8)
                                      .bound("ovr", PSECT_OVRLD, 0, 4)
                                      .bound("back", 0, 0x20, 0x10)
                                      .end());
  scan({a});
  ObjPsectEntry *absv = psect("absv");
  ASSERT_NE(absv, nullptr);
  EXPECT_EQ(absv->start, 0x05u);
  EXPECT_EQ(absv->size, 0x1Bu);
  EXPECT_STREQ(absv->cls, "ABS1");
  EXPECT_EQ(psect("code")->size, 0x14u);
  EXPECT_EQ(psect("ovr")->size, 8u);
  EXPECT_EQ(psect("back")->size, 0u);
  EXPECT_EQ(g_reserved.size(), 4u);
}

TEST_F(Obj, FnInfoListsAndByteOrders) {
  ObjImage img(ByteOrder::big());
  ObjBody b(img.order);
  ObjFnInfo call;
  call.kind = FN_CALL;
  call.first = "_main";
  call.second = "_f";
  ObjFnInfo size;
  size.kind = FN_SIZE;
  size.first = "_f";
  size.localSize = 0x102;
  size.argSize = 3;
  ObjFnInfo arg;
  arg.kind = FN_ARG;
  arg.first = "_f";
  arg.second = "?a_f";
  ObjFnInfo indir;
  indir.kind = FN_INDIR;
  indir.first = "_g";
  indir.group = 7;
  for (const ObjFnInfo *e : {&arg, &call, &indir, &size}) obj_putFnInfo(b, *e);
  img.add(REC_FNINFO, b).define("_big", 0x12345678).end();
  scan({object("a.obj", img)});
  ASSERT_EQ(vec_size(obj_fncalls()), 1u);
  auto *c = static_cast<ObjFnCall *>(vec_elementAt(obj_fncalls(), 0));
  EXPECT_STREQ(c->caller, "_main");
  EXPECT_STREQ(c->callee, "_f");
  ASSERT_EQ(vec_size(obj_fnsizes()), 1u);
  auto *s = static_cast<ObjFnSize *>(vec_elementAt(obj_fnsizes(), 0));
  EXPECT_EQ(s->autos, 0x102u);
  EXPECT_EQ(s->args, 3u);
  EXPECT_EQ(symbol("_big")->value, 0x12345678u);

  // A later file of the other order: each differing IDENT byte is reported,
  // and its fields are still read in the first file's order (the flags
  // read the same either way).
  scan({object("b.obj", ObjImage().sym("_little", 0x1010, 0x01020304).end())});
  std::string m = "b.obj: (503) ident records do not match\n";
  EXPECT_EQ(out.size(), 6 * (dir.size() + 1 + m.size()));
  EXPECT_EQ(symbol("_little")->value, 0x04030201u);
}

TEST_F(Obj, LibrariesAndTheirMemberOrder) {
  ObjImage m1 = ObjImage().define("_m1").refer("_m2");
  m1.end();
  ObjImage m2 = ObjImage().define("_m2");
  m2.end();
  ObjImage m3 = ObjImage().define("_m3");
  m3.end();
  ObjImage syn;  // not read at all: not even its lack of an END record
  std::string lib = library("x.lib", {{"m3.obj", m3}, {"m1.obj", m1}, {"IC.SYNTAN", syn}, {"m2.obj", m2}});
  std::string quiet = library("q.lib", {{"q.obj", ObjImage().define("_q").end()}});
  std::string a = object("a.obj", ObjImage().refer("_m1").end());
  EXPECT_EQ(scan({lib, quiet, a}), (std::vector<std::string>{a, lib, quiet}));
  EXPECT_EQ(out, "");
  ASSERT_EQ(g_reordered.size(), 1u);
  EXPECT_EQ(g_reordered[0].first, lib);
  // The group from a: a to the front, m1 (tied with a) to the back, m2 to
  // the front again.
  EXPECT_EQ(g_reordered[0].second, (std::vector<std::string>{"m2.obj", "m1.obj"}));
  EXPECT_STREQ(symbol("_m2")->definer->library->name, lib.c_str());
  EXPECT_EQ(symbol("IC"), nullptr);
}

TEST_F(Obj, DamagedInputs) {
  struct Case {
    const char *what;
    ObjImage img;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({"no END", ObjImage().define("_a"), "(505) no end record found inobject file"});
  cases.push_back({"long", ObjImage().raw(REC_TEXT, std::vector<uint8_t>(600)).end(),
                   "(506) object file record too long: 3+600"});
  cases.push_back({"cut", ObjImage().raw(REC_SYM, {1, 2}).raw(REC_SYM, {}).define("_x").end(), ""});
  ObjImage cut;
  cut.bytes.insert(cut.bytes.end(), {20, 0, REC_SYM, 1, 2});
  cases.push_back({"short body", cut, "(1044) end of file encountered"});
  cases.push_back({"operator", ObjImage().raw(REC_RELOC, {0, 0, 0x30, 0x42, 0x13, 'k', 0, 0}).end(),
                   "(512) unknown complex operator 0x42"});
  for (auto &c : cases) {
    std::string path = object("d.obj", c.img);
    obj_free();
    scan({path});
    EXPECT_EQ(out, c.message.empty() ? "" : dir + "/d.obj: " + c.message + "\n") << c.what;
  }

  EXPECT_EQ(fatalOf([&] { scan({object("t.obj", ObjImage().raw(24, {}).end())}); }),
            dir + "/t.obj: (380) unknown record type (24)\n");
  EXPECT_EQ(fatalOf([&] { scan({object("t.obj", ObjImage().raw(0, {}).end())}); }),
            dir + "/t.obj: (380) unknown record type (0)\n");
  EXPECT_EQ(fatalOf([&] { scan({object("f.obj", ObjImage().raw(REC_FNINFO, {10, 'x', 0}).end())}); }),
            dir + "/f.obj: (375) unknown FNREC type \"10\"\n");
  std::string missing = dir + "/none.obj";
  EXPECT_EQ(fatalOf([&] { scan({missing}); }),
            "(141) can't open object file \"" + missing + "\": No such file or directory\n");
  // A library whose directory runs past its end.
  std::string lib = library("s.lib", {{"a.obj", ObjImage().define("_a").end()}});
  std::string bytes = slurp(lib);
  bytes[0] = static_cast<char>(0xFF);  // the directory size
  write("s.lib", bytes);
  EXPECT_EQ(fatalOf([&] { scan({lib}); }), dir + "/s.lib: (300) unexpected end of file\n");
}

}  // namespace

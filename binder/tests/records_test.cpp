// The linker's record handlers on truncated bodies: a PSECT, XPSECT, PSECTLIM
// or START record cut short names no psect (it used to make one named "",
// the default psect, and set its limit), while the whole record still does.
#include <gtest/gtest.h>

#include <memory>

#include "binder/binder.h"
#include "common/tests/support/testmsg.h"
#include "objfmt/records.h"

namespace {

using namespace binder;

TEST(BinderRecords, TruncatedBodiesNameNoPsect) {
  testmsg::captureMessages();
  auto link = std::make_unique<Link>();
  Link &lk = *link;
  sym_init(lk);
  const size_t psects = lk.psects.size();

  const uint8_t limitOnly[4] = {0x10, 0, 0, 0};
  rec_psectlim(lk, limitOnly);
  const uint8_t flagsOnly[2] = {0x10, 0};
  rec_psect(lk, flagsOnly);
  const uint8_t sizeOnly[6] = {1, 0, 0, 0, 0, 0};
  rec_xpsect(lk, sizeOnly);
  EXPECT_EQ(lk.psects.size(), psects);
  EXPECT_EQ(lk.defaultPsect->ps->ps_limit, 0u);

  ObjBody b(lk.byteOrder);
  ASSERT_TRUE(obj_putPsectLim(b, ObjPsectLim{0x7F, "text"}));
  rec_psectlim(lk, b.span());
  LinkSymbol *text = sym_lookupGlobal(lk, "text", SF_PSECT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->ps->ps_limit, 0x7Fu);
  EXPECT_EQ(testmsg::out, "");
}

}  // namespace

// Interrupt specifiers: token sequences as the parser feeds them, with the
// result codes and message numbers of every misplaced, repeated or unknown
// item, on a device with a vector table and on one without; comparison,
// merging, cloning and the printed form.
#include "c/common/intspec.h"

#include <sstream>

#include "c/common/tests/msgcapture.h"
#include "common/numset.h"

namespace {

using msgcapture::numbers;
using msgcapture::out;

class IntSpecTest : public msgcapture::MsgTest {
protected:
  void SetUp() override {
    MsgTest::SetUp();
    isp_resetRegistry();
  }
  void TearDown() override {
    isp_destroy(spec);
    isp_resetRegistry();
    MsgTest::TearDown();
  }
  // A device with a vector table: sources 3, 4, 5 (TMR0, TMR1, ADC), base 8.
  void vectoredDevice() {
    isp_addINTSRC(3, "TMR0");
    isp_addINTSRC(4, "TMR1");
    isp_addINTSRC(5, "ADC");
    isp_setDefaultBase(8);
  }
  // Feeds the blank-separated tokens; returns the codes joined by blanks,
  // with the finish code after a '|'.
  std::string feed(const std::string &tokens, bool finish = true) {
    if (!spec) spec = isp_new();
    std::istringstream in(tokens);
    std::string tok, codes;
    while (in >> tok) {
      if (tok == "<empty>") tok.clear();
      codes += std::to_string(isp_parseToken(spec, tok.c_str())) + " ";
      nextLine();
    }
    if (finish) codes += "| " + std::to_string(isp_finish(spec));
    return codes;
  }
  IntSpec *spec = nullptr;
};

TEST_F(IntSpecTest, HighPriorityWithIrqs) {
  vectoredDevice();
  EXPECT_EQ(feed("high_priority irq ( 3 5 )"), "0 0 0 0 0 0 | 0");
  EXPECT_EQ(out, "");
  EXPECT_TRUE(spec->isp_highPriority);
  EXPECT_FALSE(spec->isp_lowPriority);
  EXPECT_TRUE(numset_contains(spec->isp_irqs, 3));
  EXPECT_TRUE(numset_contains(spec->isp_irqs, 5));
  EXPECT_FALSE(numset_contains(spec->isp_irqs, 4));
  EXPECT_EQ(spec->_state, ISP_STATE_FINISHED);
  // The printed form, with the default base filled in.
  EXPECT_STREQ(isp_sprint(spec), "  high_priority irq ( 3  5 ) base ( 8 ) ");
}

// One row per token sequence on the vectored device: codes and messages.
TEST_F(IntSpecTest, TokenSequencesOnVectoredDevice) {
  struct Case {
    const char *tokens;
    const char *codes;
    std::vector<int> messages;
  } cases[] = {
      {"irq ( )", "0 0 13 | 0", {2004}},
      {"irq ( default )", "0 0 0 0 | 0", {}},
      {"irq ( default default )", "0 0 0 7 0 | 0", {2003}},
      {"low_priority high_priority", "0 17 | 0", {2002}},
      {"high_priority low_priority", "0 17 | 0", {2002}},
      {"low_priority low_priority", "0 5 | 0", {2003}},
      {"high_priority high_priority", "0 6 | 0", {2003}},
      {"base ( 4 )", "0 0 20 16 | 0", {2011, 2005}},
      {"base ( 8 16 8 )", "0 0 0 0 15 0 | 0", {2007}},
      {"base ( )", "0 0 16 | 0", {2005}},
      {"irq ( 3", "0 0 0 | 19", {194}},
      {"irq", "0 | 18", {317}},
      {"base", "0 | 18", {317}},
      {"irq 3", "0 18 | 18", {317, 317}},
      {"irq low_priority (", "0 18 0 | 19", {317, 194}},
      {"base irq ( 8 )", "0 18 0 0 0 | 0", {317}},
      {"irq base ( 3 )", "0 18 0 0 0 | 0", {317}},
      {"irq ( irq )", "0 0 8 13 | 0", {2000, 2004}},
      {"irq ( low_priority 3 )", "0 0 8 0 0 | 0", {2000}},
      {"base ( default )", "0 0 8 16 | 0", {2000, 2005}},
      {"default", "8 | 0", {2000}},
      {"( )", "9 10 | 0", {2001, 2001}},
      {"irq ( ( 3 ) )", "0 0 9 0 0 10 | 0", {2001, 2001}},
      {"3", "12 | 0", {2009}},
      {"TMR0", "11 | 0", {2010}},
      {"base ( TMR0 )", "0 0 11 16 | 0", {2010, 2005}},
      {"irq ( TMR0 3 )", "0 0 0 14 0 | 0", {2006}},
      {"irq ( 3 TMR0 )", "0 0 0 14 0 | 0", {2006}},
      {"irq ( TMR1 ADC )", "0 0 0 0 0 | 0", {}},
      {"irq ( 7 )", "0 0 4 13 | 0", {2008, 2004}},
      {"irq ( nosuch )", "0 0 3 13 | 0", {2008, 2004}},
      {"nosuch", "2 | 0", {}},
      {"base nosuch", "0 18 | 18", {317, 317}},
      {"irq ( <empty> )", "0 0 4 13 | 0", {2008, 2004}},
      {"__high_priority __irq ( __default 4 ) __base ( 9 )", "0 0 0 0 0 0 0 0 0 0 | 0", {}},
      {"IRQ", "2 | 0", {}},
  };
  vectoredDevice();
  for (const Case &c : cases) {
    out.clear();
    isp_destroy(spec);
    spec = nullptr;
    EXPECT_EQ(feed(c.tokens), c.codes) << c.tokens;
    EXPECT_EQ(numbers(), c.messages) << c.tokens << "\n" << out;
  }
}

TEST_F(IntSpecTest, ErrorsLeaveTheStateAndTheParseGoesOn) {
  vectoredDevice();
  EXPECT_EQ(feed("irq ( 3 ) ) low_priority irq ( 4 )"), "0 0 0 0 10 0 0 0 0 0 | 0");
  EXPECT_TRUE(spec->isp_lowPriority);
  EXPECT_TRUE(numset_contains(spec->isp_irqs, 3));
  EXPECT_TRUE(numset_contains(spec->isp_irqs, 4));
  EXPECT_EQ(spec->isp_irqCount, 1u);  // counted since the last irq keyword
}

TEST_F(IntSpecTest, DeviceWithoutVectorTable) {
  // irq and base are not supported: 2013 once each, the list items are
  // accepted but not recorded, and nothing is empty or unknown.
  EXPECT_EQ(feed("irq ( 3 nosuch default ) base ( 4 )"), "0 0 0 2 0 0 0 0 0 0 | 0");
  EXPECT_EQ(numbers(), (std::vector<int>{2013, 2013}));
  EXPECT_NE(out.find("argument \"irq\" used by \"__interrupt\" attribute/specifier not supported"),
            std::string::npos);
  EXPECT_TRUE(numset_isEmpty(spec->isp_irqs));
  EXPECT_TRUE(numset_isEmpty(spec->isp_baseAddrs));
  EXPECT_FALSE(spec->isp_default);
  EXPECT_TRUE(isp_isEmpty(spec));
  // Without a vector table the printed form stops after the irq list.
  isp_destroy(spec);
  spec = nullptr;
  feed("low_priority");
  EXPECT_STREQ(isp_sprint(spec), " low_priority ");
}

TEST_F(IntSpecTest, OnceOnlyMessagesPerSourceLine) {
  vectoredDevice();
  spec = isp_new();
  isp_parseToken(spec, "3");
  isp_parseToken(spec, "3");  // same line: 2009 once
  nextLine();
  isp_parseToken(spec, "3");
  EXPECT_EQ(numbers(), (std::vector<int>{2009, 2009}));
  out.clear();
  // 2008 is issued every time.
  isp_parseToken(spec, "irq");
  isp_parseToken(spec, "(");
  isp_parseToken(spec, "9");
  isp_parseToken(spec, "9");
  EXPECT_EQ(numbers(), (std::vector<int>{2008, 2008}));
}

TEST_F(IntSpecTest, MessageTexts) {
  vectoredDevice();
  feed("low_priority irq ( 3 3 ) base ( 8 8 ) 7");
  EXPECT_NE(out.find("__interrupt attribute/specifier has a duplicate \"irq\" (3)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("__interrupt attribute/specifier has a duplicate \"base\" (8)"), std::string::npos);
  EXPECT_NE(out.find("__interrupt attribute/specifier has a misplaced number (7)"), std::string::npos);
}

TEST_F(IntSpecTest, CompareMergeClone) {
  vectoredDevice();
  IntSpec *a = isp_new();
  IntSpec *b = isp_new();
  IntSpec *empty = isp_new();
  EXPECT_NE(a->isp_unique, b->isp_unique);
  for (const char *t : {"high_priority", "irq", "(", "3", ")"}) isp_parseToken(a, t);
  for (const char *t : {"low_priority", "irq", "(", "3", "4", ")"}) isp_parseToken(b, t);
  EXPECT_EQ(isp_compare(a, b), ISP_CMP_PRIORITY | ISP_CMP_IRQ | ISP_CMP_IRQ_INTR);
  EXPECT_EQ(isp_compare(a, empty), ISP_CMP_OK);
  EXPECT_EQ(isp_compare(a, a), ISP_CMP_OK);
  EXPECT_EQ(isp_compare(nullptr, a), ISP_CMP_OK);

  // b without its priority merges into a: sets united, flags OR-ed.
  isp_reset(b);
  for (const char *t : {"base", "(", "16", ")", "irq", "(", "default", ")"}) isp_parseToken(b, t);
  isp_finish(a);
  isp_finish(b);
  EXPECT_EQ(isp_compare(a, b), ISP_CMP_DEFAULT | ISP_CMP_IRQ | ISP_CMP_BASE | ISP_CMP_IRQ_INTR);
  isp_merge(a, b);
  EXPECT_TRUE(a->isp_highPriority);
  EXPECT_TRUE(a->isp_default);
  EXPECT_STREQ(isp_sprint(a), "  high_priority irq ( default  3  4 ) base ( 16 ) ");

  IntSpec *c = isp_clone(a);
  EXPECT_EQ(c->isp_unique, a->isp_unique);
  EXPECT_EQ(isp_compare(a, c), ISP_CMP_IRQ_INTR | ISP_CMP_BASE_INTR);
  numset_add(c->isp_irqs, 5);  // the clone's sets are its own
  EXPECT_FALSE(numset_contains(a->isp_irqs, 5));
  // Two bases: each wraps the text so far in blanks.
  numset_add(c->isp_baseAddrs, 32);
  EXPECT_STREQ(isp_sprint(c), "   high_priority irq ( default  3  4  5 ) base ( 16  32 ) ");
  EXPECT_TRUE(isp_isEmpty(nullptr));
  EXPECT_TRUE(isp_isEmpty(empty));
  for (IntSpec *s : {a, b, c, empty}) isp_destroy(s);
}

TEST_F(IntSpecTest, Registry) {
  EXPECT_FALSE(isp_hasINTSRC("TMR0"));
  vectoredDevice();
  EXPECT_TRUE(isp_hasINTSRC("TMR0"));
  EXPECT_FALSE(isp_hasINTSRC("tmr0"));  // case-sensitive
  EXPECT_EQ(isp_intsrcIRQ("ADC"), 5u);
  EXPECT_EQ(isp_intsrcIRQ("nosuch"), 0u);
  EXPECT_EQ(isp_parseToken(nullptr, "irq"), ISP_UPDATE_BAD_ARGS);
  spec = isp_new();
  EXPECT_EQ(isp_parseToken(spec, nullptr), ISP_UPDATE_BAD_ARGS);
  EXPECT_EQ(isp_finish(nullptr), ISP_UPDATE_BAD_ARGS);
  EXPECT_EQ(out, "");
}

TEST_F(IntSpecTest, HugeNumbersAreNotMembers) {
  vectoredDevice();
  EXPECT_EQ(feed("irq ( 18446744073709551616 ) base ( 99999999999999999999 )"), "0 0 4 13 0 0 0 0 | 0");
  EXPECT_TRUE(numset_contains(spec->isp_baseAddrs, 0xFFFFFFFFu));
}

}  // namespace

// The formatted-print format scanner: the argument code of each conversion
// in turn, the features recorded and the messages of bad formats.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "common/alert.h"
#include "common/tests/support/testmsg.h"
#include "syntan/pfscan.h"

namespace {

struct Case {
  const char *format;
  std::vector<int> codes;  // up to and including the final 0 or 127
  uint64_t features;       // bits that must be set
  const char *messages;    // the message numbers, in order
};

TEST(FormatScanner, CodesFeaturesAndErrors) {
  const Case cases[] = {
      {"%d %s", {8, 132, 0}, 0x80 | 0x40000, ""},
      {"%*.*f", {8, 8, 20, 0}, 0x8000 | 0x10000 | 0x20000 | 0x2000, ""},
      {"%lld", {14, 0}, 0x10 | 0x80, ""},
      {"%lf", {127}, 0, "(971)"},
      {"%bd", {4, 0}, 0x2000000, "(1299)"},
      {"%5", {127}, 0x8000, "(969)"},
      {"%q", {127}, 0, "(975)"},
      {"%-#08x", {8, 0}, 0x8 | 0x20 | 0x4 | 0x8000 | 0x400000, ""},
      {"100%%", {0}, 0x100000, ""},
      {"%hhd %hd %ln %p %c", {4, 6, 140, 33, 8, 0}, 0x80 | 0x200 | 0x4000 | 0x80000, ""},
      {"%hn", {127}, 0, "(973)"},
      {"%lhd", {127}, 0, "(974)"},
      {"%.%", {127}, 0, "(970)"},
  };
  msg_setOutputHook(testmsg::capture);
  msg_useFormats(1);
  msg_setFormats("(%n)", "(%n)", "%s");
  for (const Case &c : cases) {
    testmsg::out.clear();
    syn::PfScan p;
    std::vector<int> got;
    int code = syn::printf_scan_start(p, c.format);
    got.push_back(code);
    while (code != 0 && code != 127 && got.size() < 20) got.push_back(code = syn::printf_scan_next(p));
    EXPECT_EQ(got, c.codes) << c.format;
    EXPECT_EQ(p.features & c.features, c.features) << c.format;
    std::string msgs = testmsg::out;
    msgs.erase(std::remove(msgs.begin(), msgs.end(), '\n'), msgs.end());
    EXPECT_EQ(msgs, c.messages) << c.format;
  }
}

}  // namespace

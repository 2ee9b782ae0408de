// Configuration data: the reader of the cfgdata files (records, names,
// lookups, malformed lines), programming of settings and whole words with
// the reprogramming, truncation and semantics messages, the configuration
// messages of CMSG records, and the `#pragma config` parser.  Every bundled
// device's data loads, and each of its values programs the same word by
// name and by number.
#include "c/common/cfgdata.h"

#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "c/common/tests/msgcapture.h"
#include "common/vector.h"

namespace {

using msgcapture::numbers;
using msgcapture::out;

std::string sourceData() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../../../data/dat/cfgdata";
}

class CfgTest : public msgcapture::MsgTest {
protected:
  void SetUp() override {
    MsgTest::SetUp();
    char tmpl[] = "/tmp/kv8cfgXXXXXX";
    dir = mkdtemp(tmpl);
    cfg_set_ignore_cmsgs(1);
  }
  void TearDown() override {
    cfg_set_ignore_cmsgs(1);
    (void)std::system(("rm -rf '" + dir + "'").c_str());
    MsgTest::TearDown();
  }
  // Makes `text` the configuration data of the run (read at the first query).
  std::string use(const std::string &text) {
    std::string path = dir + "/t.cfgdata";
    std::ofstream(path, std::ios::binary) << text;
    cfg_set_filename(path.c_str());
    return path;
  }
  void useDevice(const std::string &device) {
    cfg_set_filename((sourceData() + "/" + device + ".cfgdata").c_str());
  }
  static uint64_t word(const char *reg) { return cfg_find_register(reg)->cr_current; }
  std::string dir;
};

// A 14-bit word with a two-bit oscillator field that has no value for 3, a
// watchdog bit, a code-protection field whose middle values have no name,
// and messages about combinations of values.
const char kData[] =
    "# test device\n"
    "\n"
    "CWORD:2007:3FFF:3FFF: CONFIG,CFG \n"
    "CSETTING:3:FOSC,OSC:Oscillator\n"
    "CVALUE:0:LP:LP oscillator\n"
    "CVALUE:1:XT,XT_OSC:XT oscillator\n"
    "CVALUE:2:HS:HS oscillator\n"
    "CSETTING:4:WDTE:Watchdog: timer enable \n"
    "CVALUE:0:OFF:disabled\n"
    "CVALUE:4:ON:enabled\n"
    "CSETTING:30:CP:Code protection\n"
    "CVALUE:0:ON:protected\n"
    "CVALUE:30:OFF:not protected\n"
    "CMSG:FOSC=HS, WDTE=ON:1311\n"
    "CMSG:WDTE=OFF:1354\n"
    "CWORD:2008:FF:0:ID\n";

TEST_F(CfgTest, ReadsRegistersSettingsValues) {
  use(kData);
  ASSERT_EQ(cfg_num_registers(), 2u);
  EXPECT_EQ(out, "");
  CfgRegister *r = cfg_find_register("CFG");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, cfg_find_register("CONFIG"));
  EXPECT_EQ(r, cfg_find_register_at(0x2007));
  EXPECT_EQ(r->cr_mask, 0x3FFFu);
  EXPECT_EQ(r->cr_current, 0x3FFFu);
  EXPECT_EQ(r->cr_state, CFG_REG_UNSET);
  EXPECT_STREQ(cfg_get_register_name(r), "CONFIG");
  EXPECT_EQ(cfg_num_settings(r), 3u);

  CfgSetting *fosc = cfg_find_setting("OSC");
  ASSERT_NE(fosc, nullptr);
  EXPECT_EQ(fosc, cfg_find_setting("FOSC"));
  EXPECT_EQ(fosc->cs_register, r);
  EXPECT_EQ(fosc->cs_state, CFG_UNSET);
  EXPECT_STREQ(cfg_get_setting_name(fosc), "FOSC");
  EXPECT_EQ(cfg_num_values(fosc), 3u);
  CfgValue *xt = cfg_find_value(fosc, "XT_OSC");
  ASSERT_NE(xt, nullptr);
  EXPECT_EQ(xt->cv_value, 1u);
  EXPECT_STREQ(cfg_get_value_name(xt), "XT");
  EXPECT_STREQ(xt->cv_description, "XT oscillator");
  EXPECT_EQ(cfg_find_value(fosc, "xt"), nullptr);  // names are case-sensitive
  // The description is the rest of the line, trimmed.
  EXPECT_STREQ(cfg_find_setting("WDTE")->cs_description, "Watchdog: timer enable");
  EXPECT_EQ(cfg_find_setting("NOSUCH"), nullptr);

  // The second register has names but no settings.
  CfgRegister *id = cfg_find_register_at(0x2008);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(cfg_num_settings(id), 0u);
  EXPECT_EQ(cfg_get_settings(id), nullptr);
  EXPECT_EQ(vec_size(cfg_messages()), 2u);

  cfg_rewind();
  EXPECT_EQ(cfg_next_register(), r);
  EXPECT_EQ(cfg_next_register(), id);
  EXPECT_EQ(cfg_next_register(), nullptr);
}

TEST_F(CfgTest, BitPositions) {
  use("CWORD:8007:3FFF:3FFF:CONFIG1\nCSETTING:3:FOSC:Oscillator\nCVALUE:1:XT:XT oscillator\n"
      "CSETTING:40:WDTE:Watchdog\nCVALUE:40:ON:enabled\n");
  CfgRegister *r = cfg_find_register("CONFIG1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->cr_address, 0x8007u);
  CfgSetting *w = cfg_find_setting("WDTE");
  EXPECT_EQ(cfg_find_value_num(w, 1), cfg_find_value(w, "ON"));
  EXPECT_EQ(cfg_find_value_num(w, 0), nullptr);
  EXPECT_EQ(cfg_value_to_word(w, 1), 0x40u);
  EXPECT_EQ(cfg_word_to_value(w, 0x40), 1u);
  EXPECT_EQ(cfg_extract_value(w, 3), 1u);
  EXPECT_EQ(cfg_get_setting_value(w), 1u);  // from the default word
  EXPECT_EQ(cfg_get_setting_value(cfg_find_setting("FOSC")), 3u);
}

TEST_F(CfgTest, MalformedLinesAreReportedAndSkipped) {
  std::string path = use(
      "FOO\n"                         // 1: no colon
      "CSETTING:3:FOSC:Oscillator\n"  // 2: before any CWORD
      "CWORD:10:FF\n"                 // 3: missing default
      "CWORD:zz:FF:FF\n"              // 4: not a number
      "CWORD:20:FF:FF:A\n"            // 5: fine
      "CVALUE:1:X:x\n"                // 6: before any CSETTING of this word
      "CSETTING:0:ZERO:no bits\n"     // 7: empty mask
      "CSETTING:3:S:setting\n"        // 8: fine
      "CVALUE:1:V\n"                  // 9: missing description
      "BOGUS:1:2\n"                   // 10: unknown keyword
      "CMSG:S=NOPE:1311\n"            // 11: undefined value
      "CMSG:T=V:1311\n"               // 12: undefined setting
      "CMSG:S:1311\n"                 // 13: no pair
      "CVALUE:1:V:value\n"            // 14: fine
      "CMSG:S=V:0\n"                  // 15: number 0: dropped quietly
      "CMSG:S=V\n"                    // 16: no number
      "   # indented comment\n");
  EXPECT_EQ(cfg_num_registers(), 1u);
  for (int line : {1, 2, 3, 4, 6, 7, 9, 10, 13, 16})
    EXPECT_NE(out.find("Syntax error in \"" + path + "\" line " + std::to_string(line) + " "), std::string::npos)
        << line << "\n" << out;
  EXPECT_NE(out.find("CMSG record (at " + path + ":11) references undefined CVALUE (NOPE)"), std::string::npos);
  EXPECT_NE(out.find("CMSG record (at " + path + ":12) references undefined CSETTING (T)"), std::string::npos);
  EXPECT_EQ(out.find("line 15"), std::string::npos);
  EXPECT_EQ(out.find(":15)"), std::string::npos);
  EXPECT_EQ(vec_size(cfg_messages()), 0u);
  CfgSetting *s = cfg_find_setting("S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(cfg_num_values(s), 1u);
  EXPECT_EQ(cfg_find_setting("ZERO"), nullptr);
  EXPECT_EQ(cfg_find_setting("FOSC"), nullptr);
}

TEST_F(CfgTest, LongLinesContinueAsNewLines) {
  // A description of 1100 characters: the rest after 1023 characters is read
  // as a line of its own, which has no colon.
  std::string longDesc(1100, 'd');
  std::string path = use("CWORD:1:FF:FF:R\nCSETTING:1:S:" + longDesc + "\n");
  EXPECT_EQ(cfg_num_registers(), 1u);
  EXPECT_NE(out.find("line 3"), std::string::npos) << out;
  EXPECT_EQ(std::string(cfg_find_setting("S")->cs_description).size(), 1023u - 13u);
}

// The fields as read: hexadecimal numbers with or without 0x and blanks
// around them, a number beyond 64 bits read as the largest one, names kept
// exactly as written (blanks too), trimmed descriptions, CRLF line ends,
// and a zero byte that ends its line's text.
TEST_F(CfgTest, FieldForms) {
  std::string text =
      "CWORD: 0x30 :0XFF:\tff\t: W ,W2\r\n"              // 1
      "CSETTING:0x3: A ,B:  spaced out  \r\n"             // 2
      "CVALUE:0x1:V1:one\r\n"                             // 3
      "CVALUE:1FFFFFFFFFFFFFFFF:BIG:too wide\n"            // 4
      "CVALUE:0x:X:no digits\n"                            // 5
      "CVALUE:2:Z:zero";                                   // 6
  text += std::string(1, '\0') + "ignored:after:zero\n";
  text += "CVALUE:1 2:Y:inner blank\n";                     // 7
  std::string path = use(text);
  CfgRegister *r = cfg_find_register("W ");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(cfg_find_register("W"), nullptr);
  EXPECT_EQ(r, cfg_find_register_at(0x30));
  EXPECT_EQ(r->cr_mask, 0xFFu);
  EXPECT_EQ(r->cr_default, 0xFFu);
  EXPECT_EQ(cfg_find_register("W2"), r);
  EXPECT_EQ(cfg_find_setting("A"), nullptr);
  CfgSetting *s = cfg_find_setting(" A ");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->cs_description, "spaced out");
  EXPECT_NE(cfg_find_value(s, "V1"), nullptr);
  ASSERT_NE(cfg_find_value(s, "BIG"), nullptr);
  EXPECT_EQ(cfg_find_value(s, "BIG")->cv_value, UINT64_MAX);
  EXPECT_STREQ(cfg_find_value(s, "Z")->cv_description, "zero");
  EXPECT_EQ(cfg_find_value(s, "X"), nullptr);
  EXPECT_EQ(cfg_find_value(s, "Y"), nullptr);
  for (int line : {5, 7})
    EXPECT_NE(out.find("Syntax error in \"" + path + "\" line " + std::to_string(line) + " "), std::string::npos)
        << line << "\n" << out;
  EXPECT_EQ(out.find("line 6 "), std::string::npos) << out;
}

TEST_F(CfgTest, FirstRegisterKeepsTheName) {
  use("CWORD:10:FF:FF:R\nCWORD:20:FF:FF:R\nCWORD:10:F:F:Q\n");
  EXPECT_EQ(cfg_num_registers(), 3u);
  EXPECT_EQ(cfg_find_register("R")->cr_address, 0x10u);
  EXPECT_EQ(cfg_find_register_at(0x10)->cr_mask, 0xFFu);
  EXPECT_EQ(cfg_find_register("NONE"), nullptr);
  // Sorting goes by address; equal addresses keep their order.
  cfg_sort_registers();
  cfg_rewind();
  EXPECT_EQ(cfg_next_register()->cr_mask, 0xFFu);
  EXPECT_EQ(cfg_next_register()->cr_mask, 0xFu);
  EXPECT_EQ(cfg_next_register()->cr_address, 0x20u);
}

TEST_F(CfgTest, NoRegisterNames) {
  use("CWORD:10:FF:FF\n");
  EXPECT_EQ(cfg_num_registers(), 1u);
  EXPECT_EQ(cfg_find_register("R"), nullptr);
  EXPECT_EQ(cfg_get_register_name(cfg_find_register_at(0x10)), nullptr);
}

TEST_F(CfgTest, MissingFileIsFatal) {
  cfg_set_filename((dir + "/none.cfgdata").c_str());
  std::string msgText = fatalOf([] { cfg_num_registers(); });
  EXPECT_NE(msgText.find("(141) can't open configuration registers data file \"" + dir + "/none.cfgdata\""),
            std::string::npos)
      << msgText;
}

TEST_F(CfgTest, DisabledDataIsNeverRead) {
  // Disabling lasts for the rest of the run, so it runs in a child process.
  EXPECT_EXIT(
      {
        cfg_set_filename("/nonexistent/x.cfgdata");
        cfg_disable();
        bool ok = cfg_is_available() == 0 && cfg_num_registers() == 0 && cfg_find_register("CONFIG") == nullptr &&
                  cfg_find_setting("FOSC") == nullptr && cfg_is_ready() == 0;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CfgTest, ParseNumber) {
  use(kData);
  struct {
    const char *text;
    int ok;
    uint64_t value;
  } cases[] = {
      {"0x1F", 1, 31}, {"037", 1, 31},  {"31", 1, 31}, {"31abc", 1, 31}, {"abc", 0, 0},
      {"0", 1, 0},     {"0x", 1, 0},    {"09", 1, 0},  {"", 0, 0},        {"18446744073709551615", 1, UINT64_MAX},
      {"18446744073709551616", 0, UINT64_MAX},         {"-1", 0, 0},
  };
  for (const auto &c : cases) {
    uint64_t v = 12345;
    EXPECT_EQ(cfg_parse_number(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  EXPECT_EQ(cfg_parse_number("7", nullptr), 1);
}

// ---- programming -------------------------------------------------------------------

TEST_F(CfgTest, SettingByValueName) {
  use(kData);
  EXPECT_NE(cfg_set_setting("FOSC", "HS"), nullptr);
  EXPECT_EQ(word("CONFIG"), 0x3FFEu);
  nextLine();
  EXPECT_NE(cfg_set_setting("FOSC", "HS"), nullptr);  // again: silent
  EXPECT_EQ(out, "");
  nextLine();
  cfg_set_setting("OSC", "XT");
  EXPECT_EQ(numbers(), std::vector<int>{1389});
  EXPECT_NE(out.find("attempt to reprogram configuration setting \"OSC\" with XT (is HS)"), std::string::npos)
      << out;
  EXPECT_EQ(word("CONFIG"), 0x3FFEu);
  CfgSetting *s = cfg_find_setting("FOSC");
  EXPECT_EQ(s->cs_state, CFG_NAME);
  EXPECT_STREQ(s->cs_currentValue->cv_description, "HS oscillator");
}

TEST_F(CfgTest, SettingByNumber) {
  use(kData);
  // 1 names XT: programmed by value.
  CfgSetting *s = cfg_set_setting("FOSC", "1");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cs_state, CFG_NAME);
  EXPECT_EQ(s->cs_currentValue, cfg_find_value(s, "XT"));
  EXPECT_EQ(out, "");

  // 7 is cut to the width 3, which has no name: the number is programmed.
  use(kData);
  s = cfg_set_setting("FOSC", "7");
  EXPECT_EQ(numbers(), (std::vector<int>{1388, 1386}));
  EXPECT_NE(out.find("configuration setting/register of \"FOSC\" with 0x7 will be truncated by 0x3"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("semantics of the configuration setting \"FOSC\" for register \"CONFIG\""), std::string::npos);
  EXPECT_EQ(s->cs_state, CFG_LITERAL);
  EXPECT_EQ(s->cs_currentNumber, 3u);
  EXPECT_EQ(word("CONFIG"), 0x3FFFu);

  // A number and then the value that stands for it: refused.
  use(kData);
  out.clear();
  cfg_set_setting("FOSC", "3");
  EXPECT_EQ(cfg_set_setting_literal(cfg_find_setting("FOSC"), 3), 1);
  out.clear();
  EXPECT_EQ(cfg_set_value_name(cfg_find_setting("FOSC"), "HS"), 1);
  EXPECT_EQ(numbers(), std::vector<int>{1389});
  EXPECT_NE(out.find("with HS (is 0x3)"), std::string::npos) << out;
  out.clear();
  EXPECT_EQ(cfg_set_setting_literal(cfg_find_setting("FOSC"), 2), 0);
  EXPECT_NE(out.find("with 0x2 (is 0x3)"), std::string::npos) << out;
  EXPECT_EQ(cfg_set_value_name(cfg_find_setting("FOSC"), "NOSUCH"), 0);
}

TEST_F(CfgTest, ValueThenNumberIsRefused) {
  use(kData);
  cfg_set_setting("WDTE", "ON");
  out.clear();
  EXPECT_EQ(cfg_set_setting_literal(cfg_find_setting("WDTE"), 1), 0);
  EXPECT_NE(out.find("attempt to reprogram configuration setting \"WDTE\" with 0x1 (is ON)"), std::string::npos)
      << out;
}

TEST_F(CfgTest, LiteralChangesOnlyItsOwnBits) {
  use(kData);
  EXPECT_EQ(cfg_set_setting_literal(cfg_find_setting("WDTE"), 0xFF), 1);
  EXPECT_EQ(word("CONFIG"), 0x3FFFu);
  use(kData);
  EXPECT_EQ(cfg_set_setting_literal(cfg_find_setting("WDTE"), 0xFE), 1);
  EXPECT_EQ(word("CONFIG"), 0x3FFBu);
}

TEST_F(CfgTest, UnknownSettingsAndValues) {
  use(kData);
  EXPECT_EQ(cfg_set_setting("NOSUCH", "ON"), nullptr);
  EXPECT_EQ(cfg_set_setting("NOSUCH", "ON"), nullptr);  // once per source line
  nextLine();
  EXPECT_EQ(cfg_set_setting("WDTE", "MAYBE"), nullptr);
  EXPECT_EQ(numbers(), (std::vector<int>{1363, 1363}));
  EXPECT_NE(out.find("unknown configuration setting/register (NOSUCH = ON) used"), std::string::npos);
  EXPECT_NE(out.find("(WDTE = MAYBE)"), std::string::npos);
  nextLine();
  EXPECT_EQ(cfg_set_register(cfg_find_register("CONFIG"), "junk"), 0);
  EXPECT_NE(out.find("(CONFIG = junk)"), std::string::npos);
}

TEST_F(CfgTest, WholeRegister) {
  use(kData);
  CfgRegister *r = cfg_find_register("CONFIG");
  // The default word: settings without a value for their default bits stay
  // unprogrammed, without message 1386.
  EXPECT_EQ(cfg_set_register(r, "0x3FFF"), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(r->cr_state, CFG_REG_PROGRAMMED);
  EXPECT_EQ(cfg_find_setting("FOSC")->cs_state, CFG_UNSET);
  EXPECT_EQ(cfg_find_setting("WDTE")->cs_state, CFG_NAME);  // ON is 4

  // Bits outside the mask: 1388 first; then CP 2 has no name (1386) and is
  // programmed as a number.
  use(kData);
  r = cfg_find_register("CONFIG");
  EXPECT_EQ(cfg_set_register_value(r, 0xFFEA), 1);
  EXPECT_EQ(numbers(), (std::vector<int>{1388, 1386}));
  EXPECT_NE(out.find("\"CONFIG\" with 0xFFEA will be truncated by 0x3FFF"), std::string::npos) << out;
  EXPECT_NE(out.find("setting \"CP\" for register \"CONFIG\""), std::string::npos) << out;
  EXPECT_EQ(r->cr_current, 0x3FEAu);
  EXPECT_EQ(cfg_find_setting("CP")->cs_state, CFG_LITERAL);
  EXPECT_EQ(cfg_find_setting("CP")->cs_currentNumber, 2u);
  EXPECT_EQ(cfg_find_setting("FOSC")->cs_currentValue, cfg_find_value(cfg_find_setting("FOSC"), "HS"));
  EXPECT_EQ(cfg_find_setting("WDTE")->cs_currentValue, cfg_find_value(cfg_find_setting("WDTE"), "OFF"));

  // A register without settings cannot be reprogrammed with another word.
  out.clear();
  CfgRegister *id = cfg_find_register("ID");
  EXPECT_EQ(cfg_set_register_value(id, 0x12), 1);
  EXPECT_EQ(cfg_set_register_value(id, 0x12), 1);
  EXPECT_EQ(cfg_set_register_value(id, 0x34), 0);
  EXPECT_EQ(numbers(), std::vector<int>{1389});
  EXPECT_NE(out.find("reprogram configuration register \"ID\" with 0x34 (is 0x12)"), std::string::npos) << out;
  EXPECT_EQ(id->cr_current, 0x12u);
}

TEST_F(CfgTest, ConfigurationMessages) {
  use(kData);
  // Suppressed at first: nothing is issued.
  cfg_set_setting("WDTE", "OFF");
  EXPECT_EQ(out, "");
  // Once cleared, records are tested again at the next programming.
  cfg_set_ignore_cmsgs(0);
  nextLine();
  cfg_set_setting("FOSC", "HS");
  EXPECT_EQ(numbers(), std::vector<int>{1354});
  // Issued once only.
  out.clear();
  nextLine();
  cfg_set_setting("FOSC", "HS");
  EXPECT_EQ(out, "");

  // The two-pair record is issued at the programming that completes it.
  use(kData);
  out.clear();
  cfg_set_setting("FOSC", "2");
  EXPECT_EQ(out, "");
  nextLine();
  cfg_set_setting_literal(cfg_find_setting("WDTE"), 1);  // ON by number
  EXPECT_EQ(numbers(), std::vector<int>{1311});
}

TEST_F(CfgTest, PragmaParsing) {
  static std::vector<std::string> calls;
  auto callback = [](const char *name, const char *value) { calls.push_back(std::string(name) + "," + value); };
  struct Case {
    std::vector<const char *> tokens;
    std::vector<std::string> calls;
    std::vector<int> messages;
  } cases[] = {
      {{"FOSC=HS"}, {"FOSC,HS"}, {}},
      {{"FOSC", "=", "HS", "WDTE", "=OFF"}, {"FOSC,HS", "WDTE,OFF"}, {}},
      {{"A=B", "C=D"}, {"A,B", "C,D"}, {}},
      {{"FOSC", "HS"}, {}, {1361, 1361}},
      {{"==B"}, {}, {1361, 1361, 1361}},
      {{"WDTE="}, {}, {1361}},
      {{"A=B=C"}, {"A,B"}, {1361, 1361}},
      {{"A", "=", "=", "B"}, {"A,B"}, {1361}},
      {{}, {}, {}},
  };
  for (const Case &c : cases) {
    Vector *v = vec_new();
    for (const char *t : c.tokens) vec_add(v, t);
    calls.clear();
    out.clear();
    cfg_parse_pragma(v, callback);
    vec_destroy(v);
    EXPECT_EQ(calls, c.calls) << (c.tokens.empty() ? "" : c.tokens[0]);
    EXPECT_EQ(numbers(), c.messages) << (c.tokens.empty() ? "" : c.tokens[0]) << "\n" << out;
  }
}

// ---- the bundled devices -------------------------------------------------------------

TEST_F(CfgTest, BundledDevicesLoad) {
  struct Device {
    const char *name;
    std::vector<uint64_t> addresses;
  } devices[] = {
      {"vyk12a50", {0xFFF}},
      {"vyk16b50", {0xFFF}},
      {"vyk16n84", {0x2007}},
      {"vyk16a87", {0x2007}},
      {"vyk16e82", {0x8007, 0x8008}},
      {"vyk18a45", {0x300001, 0x300002, 0x300003, 0x300005, 0x300006, 0x300008, 0x300009, 0x30000A, 0x30000B,
                    0x30000C, 0x30000D}},
      {"vyk18x52", {0x300001, 0x300002, 0x300003, 0x300005, 0x300006, 0x300008, 0x300009, 0x30000A, 0x30000B,
                    0x30000C, 0x30000D}},
  };
  for (const Device &d : devices) {
    useDevice(d.name);
    out.clear();
    ASSERT_EQ(cfg_num_registers(), d.addresses.size()) << d.name;
    EXPECT_EQ(out, "") << d.name;
    cfg_rewind();
    for (uint64_t a : d.addresses) {
      CfgRegister *r = cfg_next_register();
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->cr_address, a) << d.name;
      EXPECT_GT(cfg_num_settings(r), 0u) << d.name;
      EXPECT_EQ(r->cr_default & ~r->cr_mask, 0u) << d.name;
      for (uint32_t i = 0; i < cfg_num_settings(r); ++i) {
        auto *s = static_cast<CfgSetting *>(vec_elementAt(r->cr_settings, i));
        EXPECT_EQ(s->cs_mask & ~r->cr_mask, 0u) << d.name << " " << cfg_get_setting_name(s);
        EXPECT_GE(cfg_num_values(s), 2u) << d.name << " " << cfg_get_setting_name(s);
        // The default bits of every setting name one of its values.
        EXPECT_NE(cfg_find_value_num(s, cfg_get_setting_value(s)), nullptr) << d.name << " " << cfg_get_setting_name(s);
      }
    }
  }
  useDevice("vyk18x52");
  CfgSetting *xinst = cfg_find_setting("XINST");
  ASSERT_NE(xinst, nullptr);
  EXPECT_EQ(xinst->cs_register->cr_address, 0x300006u);
  useDevice("vyk18a45");
  EXPECT_EQ(cfg_find_setting("XINST"), nullptr);
  useDevice("vyk16a87");
  EXPECT_NE(cfg_find_setting("LVP"), nullptr);
  EXPECT_NE(cfg_find_setting("BOREN"), nullptr);
}

// Every value of every setting of every device programs the same word when
// it is given by name and when it is given by number.
TEST_F(CfgTest, NameAndNumberProgramTheSameWord) {
  for (const char *device : {"vyk12a50", "vyk16b50", "vyk16n84", "vyk16a87", "vyk16e82", "vyk18a45", "vyk18x52"}) {
    useDevice(device);
    // Collect (setting, value name, number) first: each programming starts afresh.
    struct Item {
      std::string setting, value;
      uint64_t number, address;
    };
    std::vector<Item> items;
    cfg_rewind();
    while (CfgRegister *r = cfg_next_register()) {
      for (uint32_t i = 0; i < cfg_num_settings(r); ++i) {
        auto *s = static_cast<CfgSetting *>(vec_elementAt(r->cr_settings, i));
        for (uint32_t k = 0; k < cfg_num_values(s); ++k) {
          auto *v = static_cast<CfgValue *>(vec_elementAt(s->cs_values, k));
          // A number that is also the name of a value means that value.
          if (cfg_find_value(s, std::to_string(cfg_word_to_value(s, v->cv_value)).c_str())) continue;
          items.push_back({cfg_get_setting_name(s), cfg_get_value_name(v), cfg_word_to_value(s, v->cv_value),
                           r->cr_address});
        }
      }
    }
    ASSERT_FALSE(items.empty());
    for (const Item &it : items) {
      useDevice(device);
      out.clear();
      ASSERT_NE(cfg_set_setting(it.setting.c_str(), it.value.c_str()), nullptr);
      uint64_t byName = cfg_find_register_at(it.address)->cr_current;
      useDevice(device);
      ASSERT_NE(cfg_set_setting(it.setting.c_str(), std::to_string(it.number).c_str()), nullptr);
      CfgSetting *s = cfg_find_setting(it.setting.c_str());
      EXPECT_EQ(s->cs_state, CFG_NAME) << device << " " << it.setting << "=" << it.value;
      EXPECT_EQ(cfg_find_register_at(it.address)->cr_current, byName)
          << device << " " << it.setting << "=" << it.value;
      EXPECT_EQ(out, "") << device;
      nextLine();
    }
  }
}

}  // namespace

// The message printer with the built-in catalogue: layouts, templates,
// thresholds, overrides, once-only messages, the fatal path and the
// argument expander.
#include "common/alert.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/tests/support/testmsg.h"

namespace {

using namespace testmsg;

// Printer state is global to the process, so SetUp puts back what earlier tests may have changed.
// Output is collected in `out`, and the exit hook throws Exited so that a fatal message returns
// control to the test. Warning and error counts are not reset; tests compare them with a value
// read beforehand.
class Alert : public ::testing::Test {
protected:
  void SetUp() override {
    msg_setOutputHook(capture);
    msg_setExitHook(throwingExit);
    // Errors add up over all tests of the process, so the default limit of 20 could end a later
    // test.
    msg_setErrorLimit(1000000);
    msg_useFormats(0);
    msg_setPosition(nullptr, nullptr, nullptr, nullptr);
    msg_setWarningLevel(0);
    // Number 0 addresses the override set as a whole: code 8 clears it, 5 pushes and 6 pops.
    msg_override(0, 8);
    // Texts with %m print the system error text, so a leftover errno would show up in the output.
    errno = 0;
    out.clear();
  }
  void TearDown() override { msg_override(0, 8); }
};

// Null formats select the default templates. With no position set, file and line expand to nothing
// but the ": " after each stays.
TEST_F(Alert, TemplatesWithoutFileOrLineKeepTheirSeparators) {
  msg_setFormats(nullptr, nullptr, nullptr);
  msg_useFormats(1);
  EXPECT_EQ(msg(917), 1);
  EXPECT_EQ(out, ": : (917) argument too long (error)\n");
  out.clear();
  msg(1501, "x > 0", "a.c", 12);
  EXPECT_EQ(out, ": : (1501) assertion failure: x > 0 (a.c:12)  (warning)\n");
  out.clear();
  msg(1, 7u);  // kind M: the message template
  EXPECT_EQ(out, ": : too many errors (7)\n");
}

TEST_F(Alert, TemplatePlaceholders) {
  uint32_t line = 42, base = 10, col = 17;
  msg_setAppName("linker");
  // %q and %z are no placeholders and print just their letter, %% prints one percent sign, and the
  // lone % at the end is dropped. The column is col minus base: 17 - 10 = 7.
  msg_setFormats("[%a] %f(%l,%c) #%n %s %q %% %z|%", nullptr, nullptr);
  msg_useFormats(1);
  msg_setPosition("m.c", &line, &base, &col);
  msg(917);
  EXPECT_EQ(out, "[linker] m.c(42,7) #917 argument too long q % z|\n");
  out.clear();
  // Without a line, the file gives way to a fixed phrase and the line is empty, yet the column is
  // still filled in.
  msg_noline(917);
  EXPECT_EQ(out, "[linker] Non line specific message(,7) #917 argument too long q % z|\n");
  msg_setFormats(nullptr, nullptr, nullptr);
}

// Unlike the default templates, this layout marks only warnings with their kind; an error has no
// suffix, and a message has no number either.
TEST_F(Alert, FixedLayout) {
  uint32_t line = 3;
  msg_setPosition("a.c", &line, nullptr, nullptr);
  msg(917);
  EXPECT_EQ(out, "a.c: 3: (917) argument too long\n");
  out.clear();
  msg(1501, "p", "q.c", 5);
  EXPECT_EQ(out, "a.c: 3: (1501) assertion failure: p (q.c:5)  (warning)\n");
  out.clear();
  msg(1, 2u);
  EXPECT_EQ(out, "a.c: 3: too many errors (2)\n");
  out.clear();
  msg_noline(917);
  EXPECT_EQ(out, "Non line specific message: (917) argument too long\n");
  out.clear();
  // This line number does not fit in 32 bits: cut to them it would print as 705032704.
  int64_t asmLine = 5000000000LL;
  msg_setPosition("x.as", &asmLine, nullptr, nullptr);
  msg(917);
  EXPECT_EQ(out, "x.as: 5000000000: (917) argument too long\n");
}

// The text of 141 ends with the system error text for errno, set here by hand. FAIL is reached
// only if msg returns instead of leaving through the hook.
TEST_F(Alert, FatalEndsThroughTheExitHookWithSystemErrorText) {
  errno = ENOENT;
  try {
    msg(141, "input", "nofile.c");
    FAIL() << "fatal message returned";
  } catch (const Exited &e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(out, "(141) can't open input file \"nofile.c\": No such file or directory\n");
}

TEST_F(Alert, WarningThresholdAndErrorToWarning) {
  uint32_t warnings = msg_warningCount();
  EXPECT_EQ(msg_typed(0, "-1", "low"), 0);
  msg_setWarningLevel(1);
  EXPECT_EQ(msg(1501, "a", "b", 1), 0);  // level 0 below threshold 1
  EXPECT_EQ(msg_warningCount(), warnings);
  EXPECT_EQ(out, "");
  msg_setWarningLevel(5);
  // Code 2 turns the error into a warning. It prints although the threshold is 5, and adds to the
  // warning count, not the error count.
  msg_override(917, 2);
  uint32_t errors = msg_errorCount();
  EXPECT_EQ(msg(917), 1);
  EXPECT_EQ(out, "(917) argument too long (warning)\n");
  EXPECT_EQ(msg_errorCount(), errors);
  EXPECT_EQ(msg_warningCount(), warnings + 1);
}

// Code 1 suppresses warnings and messages but leaves errors; 2 makes an error a warning; 3 makes a
// warning an error; 4 suppresses errors too, but not the fatal 296. The number 9999 has no
// catalogue entry and counts as an error with a general text.
TEST_F(Alert, OverrideCodesAndLevels) {
  struct Case {
    uint32_t number;
    int code;
    uint32_t kind;
  } cases[] = {
      {1501, 1, MSG_KIND_SUPPRESSED}, {917, 1, MSG_KIND_ERROR},   {1, 1, MSG_KIND_SUPPRESSED},
      {917, 2, MSG_KIND_WARNING},     {1501, 3, MSG_KIND_ERROR},  {917, 3, MSG_KIND_ERROR},
      {917, 4, MSG_KIND_SUPPRESSED},  {296, 4, MSG_KIND_FATAL},   {1, 4, MSG_KIND_SUPPRESSED},
      {9999, 2, MSG_KIND_WARNING},    {9999, 1, MSG_KIND_ERROR},  {917, 0, MSG_KIND_ERROR},
  };
  for (const Case &c : cases) {
    msg_override(c.number, c.code);
    // Each lookup returns a record of its own, which the caller must free.
    MessageRecord *r = msg_lookup(c.number);
    EXPECT_EQ(r->kind, c.kind) << c.number << " code " << c.code;
    free(r);
    msg_override(c.number, 0);
  }
  MessageRecord *r = msg_lookup(9999);
  EXPECT_STREQ(r->text, "An error, warning or message was generated, but no description is available");
  free(r);

  msg_override(917, 1);
  msg_override(0, 5);  // push
  msg_override(917, 2);
  EXPECT_EQ(msg_getOverride(917), 2);
  msg_override(0, 6);  // pop
  EXPECT_EQ(msg_getOverride(917), 1);
  msg_override(0, 6);  // the only level stays
  EXPECT_EQ(msg_getOverride(917), 1);
  msg_override(0, 8);
  EXPECT_EQ(msg_getOverride(917), 0);
}

// A bare number in the list sets code 1, and ":off" in either case sets code 4.
TEST_F(Alert, DisableLists) {
  msg_disable_list("12:OFF,34");
  EXPECT_EQ(msg_getOverride(12), 4);
  EXPECT_EQ(msg_getOverride(34), 1);
  msg_override(0, 8);
  // The entry 0 stands for all warnings and messages, and what follows it is not applied: 12 stays
  // at 0, not 4.
  msg_disable_list("0,12:off");
  EXPECT_EQ(msg_getOverride(12), 0);
  EXPECT_EQ(msg_getOverride(1501), 1);  // every warning and message
  EXPECT_EQ(msg_getOverride(1), 1);
  EXPECT_EQ(msg_getOverride(917), 0);   // errors stay
  msg_override(0, 8);
  msg_disable_list("");
  msg_disable_list(nullptr);
  msg_disable_list("7,8x,9");  // the list ends where no comma follows
  EXPECT_EQ(msg_getOverride(7), 1);
  EXPECT_EQ(msg_getOverride(8), 1);
  EXPECT_EQ(msg_getOverride(9), 0);
}

TEST_F(Alert, OnceOnly) {
  uint32_t line = 3;
  msg_setPosition("once.c", &line, nullptr, nullptr);
  EXPECT_EQ(msg_once(917), 1);
  EXPECT_EQ(msg_once(917), 0);
  // The position is held by pointer, so changing the variable moves it without another
  // msg_setPosition.
  line = 4;
  EXPECT_EQ(msg_once(917), 1);
  EXPECT_EQ(out, "once.c: 3: (917) argument too long\nonce.c: 4: (917) argument too long\n");
  out.clear();
  // A suppressed first attempt does not use up its one time.
  line = 5;
  msg_override(917, 4);
  EXPECT_EQ(msg_once(917), 0);
  msg_override(917, 0);
  EXPECT_EQ(msg_once(917), 1);
  EXPECT_EQ(msg_once_noline(917), 0);  // same number, file and line
  line = 6;
  EXPECT_EQ(msg_once_noline(917), 1);
  EXPECT_EQ(out, "once.c: 5: (917) argument too long\nNon line specific message: (917) argument too long\n");
}

TEST_F(Alert, LineLengths) {
  for (size_t n : {8189u, 8190u, 8191u, 9000u}) {
    out.clear();
    std::string text(n, 'x');
    msg_print("%s", text);
    // At most 8190 characters are kept before the newline: 8189 gives 8190 in all, while 8190,
    // 8191 and 9000 each give 8191.
    EXPECT_EQ(out.size(), std::min<size_t>(n, 8190) + 1) << n;
    EXPECT_EQ(out.back(), '\n');
  }
  // The "(n) " prefix and the text share 510 characters.
  out.clear();
  // "(917) " takes six of the 510, which leaves 504 of the 600.
  msg_typed(917, "E", "%s", std::string(600, 'y'));
  EXPECT_EQ(out, "(917) " + std::string(504, 'y') + "\n");
}

// The type string selects the kind: M a message, F a fatal, a number a warning of that level.
// Level -3 is below the threshold 0, so nothing prints and the result is 0.
TEST_F(Alert, TypedKinds) {
  EXPECT_EQ(msg_typed(0, "M", "50%"), 1);
  EXPECT_EQ(out, "50\n");
  out.clear();
  EXPECT_EQ(msg_typedText("-3", "quiet"), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(msg_typedText("2", "shown"), 1);
  EXPECT_EQ(out, "(0) shown (warning)\n");
  out.clear();
  try {
    msg_typedText("F", "stop %d", 9);
    FAIL() << "fatal typed message returned";
  } catch (const Exited &e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(out, "(0) stop 9\n");
}

int alerts;
void countAlert() { ++alerts; }

// Parts collect until a call with a nonzero first argument, which writes them as one line with a
// leading tab.
TEST_F(Alert, PartsAndAlertHook) {
  msg_printPart(0, "a=%d", 1);
  msg_printPart(0, ", b=%s", "two");
  EXPECT_EQ(out, "");
  msg_printPart(1, ".");
  EXPECT_EQ(out, "\ta=1, b=two.\n");
  alerts = 0;
  msg_setAlertHook(countAlert);
  EXPECT_EQ(msg_getAlertHook(), &countAlert);
  msg(917);
  msg_typed(0, "M", "no alert");
  msg_typedText("M", "alert");
  // SetUp does not reset this hook, so the test must remove it itself. The two alerts come from
  // msg and msg_typedText; msg_typed with kind M gives none.
  msg_setAlertHook(nullptr);
  EXPECT_EQ(alerts, 2);
}

int caretAt;
int caretCalls;
int caretColumn() {
  ++caretCalls;
  return caretAt;
}

// After the tab the caret stands behind as many characters as the column says. The text of 917 has
// 23 characters: at column 10 it follows ten blanks and the caret; at column 30 six blanks bring
// it to 29, then a blank and the caret follow.
TEST_F(Alert, CaretLayoutOfTheParserAndPreprocessor) {
  uint32_t line = 8;
  msg_setPosition("p.c", &line, nullptr, nullptr);
  msg_setCaretHook(caretColumn);
  caretAt = 10;  // the text is longer than 9: caret first
  msg(917);
  caretAt = 30;  // shorter than 29: right-aligned, caret after
  msg(917);
  msg(1501, "e", "f.c", 1);
  caretAt = -1;  // not inside the line: the fixed layout
  msg(917);
  caretCalls = 0;
  caretAt = 3;
  msg(1, 4u);  // a message never gets a caret
  EXPECT_EQ(caretCalls, 0);
  msg_useFormats(1);
  msg_setFormats(nullptr, nullptr, nullptr);
  msg(917);  // nor the template layout
  EXPECT_EQ(caretCalls, 0);
  // Also left alone by SetUp: a hook still set would change the layout in later tests.
  msg_setCaretHook(nullptr);
  EXPECT_EQ(out, std::string("\t          ^ (917) argument too long\n"
                             "\t      (917) argument too long ^\n") +
                 "\t" + std::string(30, ' ') + "^ (1501) assertion failure: e (f.c:1)  (warning)\n" +
                 "p.c: 8: (917) argument too long\n"
                 "p.c: 8: too many errors (4)\n"
                 "p.c: 8: (917) argument too long (error)\n");
}

TEST_F(Alert, HostileTextsAreSafe) {
  // The text is itself a format; conversions that find no argument print nothing.
  EXPECT_EQ(msg_typed(5, "M", "%s%s%s%n%x%p%*.*f"), 1);
  EXPECT_EQ(out, "\n");
  out.clear();
  errno = 0;
  // %m takes no argument, so "arg" is still there for %s.
  msg_typed(5, "M", "[%m] %s", "arg");
  EXPECT_EQ(out, "[] arg\n");
}

TEST(MsgFormat, Conversions) {
  // Arguments carry their own type, so a conversion that does not match still prints the value: %s
  // shows 12 and %d shows "text". Short sizes wrap: 300 - 256 = 44 and 70000 - 65536 = 4464.
  // Unknown conversions such as %y stay as written, unlike in the templates.
  struct Case {
    const char *format;
    std::vector<MsgArg> args;
    const char *expect;
  } cases[] = {
      {"%d|%i|%u", {-5, 7, 9u}, "-5|7|9"},
      {"%5d|%-5d|%05d|%+d", {42, 42, 42, 42}, "   42|42   |00042|+42"},
      {"%x %X %o %#x", {255, 255, 8, 255}, "ff FF 10 0xff"},
      {"%x %lx", {-1, -1LL}, "ffffffff ffffffffffffffff"},
      {"%hhu %hd", {300, 70000}, "44 4464"},
      {"%llu", {18446744073709551615ULL}, "18446744073709551615"},
      {"%s|%10s|%-4s|%.2s", {"ab", "ab", "ab", "abc"}, "ab|        ab|ab  |ab"},
      {"%c%c", {'h', "i"}, "hi"},
      {"%.3f %e %g", {3.14159, 1000.0, 0.5}, "3.142 1.000000e+03 0.5"},
      {"%*d|%-*d|%.*s", {4, 1, 3, 2, 2, "xyz"}, "   1|2  |xy"},
      {"%s %d", {12, "text"}, "12 text"},
      {"%% %y %", {}, "% %y "},
      {"%s%s%s%n", {}, ""},
      {"%d and %s", {1}, "1 and "},
      {"%s", {static_cast<const char *>(nullptr)}, "(null)"},
      {"%2$s %1$s|%3$d", {"a", "b"}, "b a|"},  // translations reorder; no argument 3
  };
  for (const Case &c : cases)
    EXPECT_EQ(msg_formatArgs(c.format, c.args.data(), c.args.size()), c.expect) << c.format;
  // With no argument the whole conversion vanishes, padding included; with one, the width is
  // capped.
  EXPECT_LE(msg_formatArgs("%999999999d", nullptr, 0).size(), 0u);
  MsgArg one(1);
  EXPECT_LE(msg_formatArgs("%999999999d", &one, 1).size(), 8193u);
  // A negative width from * means left alignment, so the 1 comes first. INT64_MIN is the extreme
  // case, as its negation does not fit in 64 bits.
  const MsgArg hugeWidth[] = {MsgArg(INT64_MIN), MsgArg(1)};
  std::string wide = msg_formatArgs("%*d|", hugeWidth, 2);
  EXPECT_EQ(wide.substr(0, 2), "1 ");
  EXPECT_LE(wide.size(), 8194u);
}

// Codes and names are matched without regard to case; an unknown name gives 255.
TEST(MsgLanguage, Table) {
  EXPECT_EQ(msg_languageId("de"), 7);
  EXPECT_EQ(msg_languageId("DEUTSCH"), 7);
  EXPECT_EQ(msg_languageId("english"), 9);
  EXPECT_EQ(msg_languageId("FR"), 12);
  EXPECT_EQ(msg_languageId("Francais"), 12);
  EXPECT_EQ(msg_languageId("Klingon"), 255);
  EXPECT_STREQ(msg_languageCode(7), "de");
  EXPECT_STREQ(msg_languageCode(12), "fr");
  EXPECT_STREQ(msg_languageCode(9), "en");
  EXPECT_STREQ(msg_languageCode(3), "en");
  EXPECT_EQ(msg_systemLanguage(), 9);
}

}  // namespace

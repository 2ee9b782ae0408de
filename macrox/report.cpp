// The HTML report of --udf=: the command line and a table of every macro as
// it is predefined, defined and expanded.
#include <string>

#include "common/html.h"
#include "macrox/macrox.h"

namespace macrox {

namespace {

// Macro rows are appended to one open HTML table: report_open starts the page, report_start_table
// lists the macros already in the table, and report_close ends both. While m.html is set,
// report_macro_row can add further rows in between. Names and bodies go through escape one
// character at a time, so that "<" or "&" in a macro cannot turn into markup.
std::string escape(Ch c) {
  switch (c) {
  case '<': return "&lt;";
  case '>': return "&gt;";
  case '&': return "&amp;";
  case '"': return "&quot;";
  default: return std::string(1, static_cast<char>(c));
  }
}

}  // namespace

void report_open(Macrox &m, int argc, char **argv) {
  HTML_open(m.htmlFile.c_str(), "MACROX information for ", m.mainName.c_str(), "udf_styles.css");
  HTML_useTOC(2);
  HTML_anchor("MACROX");
  HTML_commandLine(argv, argc, "MACROX");
}

void report_start_table(Macrox &m) {
  HTML_anchor("symbol_table");
  HTML_heading(2, "MACROX symbol table");
  HTML_startTable(3);
  HTML_tableCell("%s", "<b>Macro name</b>");
  HTML_tableCell("%s", "<b>Arguments</b>");
  HTML_tableCell("%s", "<b>Value</b>");
  for (const Macrox::Chain &chain : m.macroTable)
    for (MacroDef *d = chain.head; d; d = d->next) report_macro_row(m, *d);
}

void report_macro_row(Macrox &m, MacroDef &d) {
  if (!m.html) return;
  std::string name;
  for (Ch c : d.name)
    if (c < 0x7F00) name += escape(c);
  HTML_tableCell("<code>%s</code>", name.c_str());
  // Zero parameters means an empty list, as in F(), and a negative count means an object-like
  // macro.
  if (d.params == 0) HTML_tableCell("%s", "empty");
  else if (d.params < 0) HTML_tableCell("%s", "none");
  else HTML_tableCell("%d", static_cast<int>(d.params));
  if (!d.hasBody) {
    HTML_tableCell("%s", "<i>dynamic replacement</i>");
    return;
  }
  std::string body;
  char buf[32];
  for (Ch c : macro_body(m, d)) {
    if (isParamChar(c)) {
      // A parameter prints as its distance from CH_PARAM, so CH_PARAM + 2 becomes "<2>".
      std::snprintf(buf, sizeof buf, "&lt;%u&gt;", static_cast<unsigned>(c - CH_PARAM));
      body += buf;
    } else if (c == CH_STRINGIZE) {
    } else if (c < 32) {
      // Control characters print in caret form: a tab is 9, and 9 + 64 is "I", giving "<^I>".
      std::snprintf(buf, sizeof buf, "&lt;^%c&gt;", static_cast<char>(c + 64));
      body += buf;
    } else if (c >= 127) {
      std::snprintf(buf, sizeof buf, "&lt;\\0%o&gt;", static_cast<unsigned>(c));
      body += buf;
    } else {
      body += escape(c);
    }
  }
  HTML_tableCell("%s", body.c_str());
}

void report_close(Macrox &m) {
  if (!m.html) return;
  HTML_endTable();
  HTML_close();
  // Clearing the flag makes later row and close calls return at once.
  m.html = false;
}

}  // namespace macrox

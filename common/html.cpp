// HTML report writer (see html.h).
//
// Files that the writer creates are written under a temporary name beside
// their final one and renamed when the report is closed, so a run that dies
// half-way never leaves a report that looks complete.  A report reopened to
// add to it (HTML_reopen) is appended to in place.
#include "common/html.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/outfile.h"
#include "common/stringcache.h"

namespace {

// current counts the cells already started in the open row and runs from 0 to columns.
struct HtmlTable {
  unsigned columns;
  unsigned current;
};

// A stream the writer owns, with the name it gets when it is complete.
struct OutFile {
  // Set in both modes, so writing code uses fp alone; closeFile looks at beside to decide how the
  // stream ends.
  FILE *fp = nullptr;
  OutputFile beside;  // open while written beside its name; closed when written in place
};

// The single state behind all the HTML functions, so one report is written at a time. curTable is
// the innermost open table, and tableStack holds the ones around it.
struct HtmlWriter {
  // Number of the next heading anchor. HTML_close stores it in the contents file, where
  // HTML_reopen picks it up so that new anchors do not repeat old ones.
  int labelCount = 0;
  std::string outDir;  // empty when the report path has no "/"
  bool haveOutDir = false;
  OutFile report;
  std::string mainFilename;
  std::string styleSheet;
  bool haveStyle = false;
  OutFile toc;
  std::string tocFilename;
  int tocLevel = 0;
  std::string curClass;
  HtmlTable *curTable = nullptr;
  std::vector<HtmlTable *> tableStack;
  unsigned barHeight = 0;
  // True after HTML_putc has written an entity, when a space is owed before ordinary text.
  bool separator = false;
};

// Made at the first use of the writer: a run that writes no report runs no
// constructor for it at start and touches none of its memory.
HtmlWriter &writer() {
  static HtmlWriter w;
  return w;
}

// The flag is separate from outDir because a report at "/r.html" has an empty outDir and still
// needs the slash, giving "/toc_r.html".
std::string inOutDir(const std::string &name) {
  return writer().haveOutDir ? writer().outDir + "/" + name : name;
}

// Creates `path` for writing through a temporary file beside it.
bool createFile(OutFile &f, const std::string &path) {
  if (!outfile_open(f.beside, path)) return false;
  f.fp = f.beside.fp;
  return true;
}

// Clearing fp makes a second call harmless and makes out and vout drop later text.
void closeFile(OutFile &f) {
  if (f.fp == nullptr) return;
  if (f.beside.isOpen())
    outfile_commit(f.beside);
  else
    fclose(f.fp);
  f.fp = nullptr;
}

void cannotOpen(const std::string &path) { msg_typedText("0", "Could not open file %s", path.c_str()); }

void out(const char *s) {
  if (writer().report.fp) fputs(s, writer().report.fp);
}

// The 0 tells the compiler that the arguments arrive as a va_list, so it checks the format string
// alone.
void vout(const char *format, va_list ap) __attribute__((format(printf, 1, 0)));
void vout(const char *format, va_list ap) {
  if (writer().report.fp) vfprintf(writer().report.fp, format, ap);
}

void outf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void outf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vout(format, ap);
  va_end(ap);
}

const char *className() { return writer().curClass.c_str(); }

void writeHead(const char *titlePrefix, const char *title) {
  out("<HTML>\n<HEAD>\n");
  if (titlePrefix) outf("<TITLE>%s%s</TITLE>\n", titlePrefix, title ? title : "");
  if (writer().haveStyle) outf("<LINK rel=stylesheet href=\"%s\" type=\"text/css\">\n", writer().styleSheet.c_str());
  out("</HEAD>\n<BODY>\n");
}

}  // namespace

FILE *HTML_open(const char *path, const char *titlePrefix, const char *title, const char *styleSheet) {
  writer().labelCount = 0;
  std::string p = path ? path : "";
  size_t slash = p.rfind('/');
  // For "out/r.html", outDir becomes "out" and mainFilename "r.html"; without a slash the whole
  // path is the file name.
  writer().haveOutDir = slash != std::string::npos;
  writer().outDir = writer().haveOutDir ? p.substr(0, slash) : "";
  if (!createFile(writer().report, p)) {
    msg_typedText("F", "Could not open file %s", p.c_str());
    return nullptr;
  }
  writer().mainFilename = writer().haveOutDir ? p.substr(slash + 1) : p;
  writer().haveStyle = styleSheet != nullptr;
  writer().styleSheet = styleSheet ? styleSheet : "";
  writeHead(titlePrefix, title);
  return writer().report.fp;
}

// Needs a report opened by HTML_open. The file under the report's own name becomes the frameset
// page, and later output goes to a second file with the prefix "main_". Once a contents file is
// open, a further call changes only the level.
void HTML_useTOC(int level) {
  DB_CHECK(!writer().mainFilename.empty());
  writer().tocLevel = level;
  if (writer().toc.fp) return;
  writer().tocFilename = "toc_" + writer().mainFilename;
  std::string tocPath = inOutDir(writer().tocFilename);
  if (!createFile(writer().toc, tocPath)) {
    cannotOpen(tocPath);
  } else {
    // The digits start at offset 14, just after "labelCnt:", and are three characters wide.
    // HTML_close writes the final count over them, so this line's layout must match the offset
    // there and the colon search in HTML_reopen.
    fputs("<!-- labelCnt:000: -->\n", writer().toc.fp);
    fputs("<i>Table of Contents</i><br>\n", writer().toc.fp);
  }
  // Changed before the frameset is written, since the main frame refers to the new name and
  // HTML_heading later builds its link targets from it.
  writer().mainFilename = "main_" + writer().mainFilename;
  out("<frameset rows=\"15%,85%\">");
  outf("<frame name =\"toc\" src=\"%s\" />", writer().tocFilename.c_str());
  outf("<frame name =\"main\" src=\"%s\" />", writer().mainFilename.c_str());
  out("</frameset>");
  out("</HTML>\n");
  // Finishes the frameset page under the report's original name and frees the stream slot for the
  // main file.
  closeFile(writer().report);
  std::string mainPath = inOutDir(writer().mainFilename);
  if (!createFile(writer().report, mainPath)) {
    cannotOpen(mainPath);
    return;
  }
  writeHead(nullptr, nullptr);
}

// Takes the path once given to HTML_open and derives the "main_" and "toc_" names from it:
// "out/r.html" leads to "out/main_r.html" and "out/toc_r.html".
FILE *HTML_reopen(const char *path) {
  std::string p = path ? path : "";
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string mainPath = dir + "main_" + base;
  std::string tocPath = dir + "toc_" + base;
  outfile_abandon(writer().report.beside);
  writer().report.fp = fopen(mainPath.c_str(), "a");
  if (writer().report.fp == nullptr) cannotOpen(mainPath);
  outfile_abandon(writer().toc.beside);
  // Opened with "r+" rather than "a", because append mode would send the count that HTML_close
  // writes at offset 14 to the end of the file.
  writer().toc.fp = fopen(tocPath.c_str(), "r+");
  writer().mainFilename = mainPath;
  if (writer().toc.fp == nullptr) {
    cannotOpen(tocPath);
  } else {
    char line[50];
    if (fgets(line, sizeof line, writer().toc.fp)) {
      // The count stands between the first two colons; atoi skips the blanks that pad it, so "  7"
      // gives 7. A first line without both colons leaves labelCount as it was.
      char *a = strchr(line, ':');
      char *b = a ? strchr(a + 1, ':') : nullptr;
      if (a && b) {
        *b = 0;
        writer().labelCount = atoi(a + 1);
      }
    }
    // Puts new entries after the existing ones. C also requires a reposition between reading and
    // writing on an update stream.
    fseek(writer().toc.fp, 0, SEEK_END);
  }
  return writer().report.fp;
}

void HTML_close() {
  out("</BODY>\n</HTML>\n");
  closeFile(writer().report);
  if (writer().toc.fp) {
    // Padded to the three characters of the placeholder, so a count of 7 becomes two blanks and a
    // 7 and the rest of the line stays in place.
    if (fseek(writer().toc.fp, 14, SEEK_SET) == 0) fprintf(writer().toc.fp, "%3d", writer().labelCount);
    closeFile(writer().toc);
  }
  // Tables never ended by HTML_endTable are released here, which keeps them from leaking into the
  // next report.
  for (HtmlTable *t : writer().tableStack) free(t);
  writer().tableStack.clear();
  free(writer().curTable);
  writer().curTable = nullptr;
  writer().separator = false;
}

void HTML_printf(const char *format, ...) {
  if (writer().separator && format[0] != '%') out(" ");
  va_list ap;
  va_start(ap, format);
  vout(format, ap);
  va_end(ap);
}

// The entities are written without a semicolon, so ordinary text after one needs a space to end
// its name: "a b" becomes "a&nbsp b". Entities in a row get no space between them.
void HTML_putc(int c) {
  switch (c) {
    case '\n':
      out("<BR>\n");
      writer().separator = false;
      return;
    case ' ': out("&nbsp"); break;
    case '<': out("&lsaquo "); break;
    case '>': out("&rsaquo "); break;
    default:
      if (writer().separator) out(" ");
      if (writer().report.fp) fputc(c, writer().report.fp);
      writer().separator = false;
      return;
  }
  // Reached only after an entity; the other cases have returned.
  writer().separator = true;
}

// The class applies to every element written afterwards until it is set again or cleared; opening
// or closing a report does not reset it.
void HTML_setClass(const char *cssClass) { writer().curClass = cssClass ? cssClass : ""; }
void HTML_clearClass() { writer().curClass.clear(); }
void HTML_lineBreak() { out("<br>\n"); }

void HTML_startTable(unsigned columns) {
  // An enclosing table waits on the stack with its cell count intact, so its row carries on after
  // HTML_endTable restores it.
  if (writer().curTable) writer().tableStack.push_back(writer().curTable);
  writer().curTable = static_cast<HtmlTable *>(calloc(1, sizeof(HtmlTable)));
  if (writer().curTable == nullptr) {
    msg_fatal(296);
    return;
  }
  writer().curTable->columns = columns;
  writer().curTable->current = 0;
  outf("<table class=\"%s\">\n", className());
}

// Leaves the cell open, so links, images or a nested table written next land inside it; the
// following cell or HTML_endTable closes it. With two columns, cells a, b and c give
// "<tr><td>a</td><td>b</td></tr>", a line end, then "<tr><td>c".
void HTML_tableCell(const char *format, ...) {
  writer().separator = false;
  HtmlTable *t = writer().curTable;
  DB_CHECK(t != nullptr);
  if (t == nullptr) return;
  if (t->current == t->columns) {
    out("</td></tr>\n");
    t->current = 0;
  } else if (t->current != 0) {
    out("</td>");
  }
  if (t->current == 0) out("<tr>");
  out("<td>");
  va_list ap;
  va_start(ap, format);
  vout(format, ap);
  va_end(ap);
  t->current++;
}

void HTML_endTable() {
  DB_CHECK(writer().curTable);
  if (writer().curTable == nullptr) return;
  free(writer().curTable);
  writer().curTable = nullptr;
  if (!writer().tableStack.empty()) {
    writer().curTable = writer().tableStack.back();
    writer().tableStack.pop_back();
  }
  out("</td></table>\n");
}

void HTML_startBar(const char * /*name*/, int widthPercent, unsigned height) {
  // Kept for HTML_barSegment, which takes no height itself; segments therefore belong between
  // HTML_startBar and HTML_endBar.
  writer().barHeight = height;
  outf("<table border=\"0\" cellspacing=\"0\" width=\"%d%%\">\n", widthPercent);
  out("<tr>\n");
}

void HTML_barSegment(const char *colour, double widthPercent) {
  outf("<td bgcolor=\"%s\" width=\"%f%%\" height=\"%d\"></td>\n", colour, widthPercent,
       static_cast<int>(writer().barHeight));
}

void HTML_endBar() { out("</tr>\n</table>\n"); }

// Gives n - 1 entities between two spaces: 3 yields " &nbsp&nbsp ", while 0 and 1 yield just the
// two spaces. The text goes through the string cache because the local string ends with the call.
const char *HTML_indentString(unsigned n) {
  std::string s = " ";
  for (unsigned i = 1; i < n; i++) s += "&nbsp";
  s += " ";
  return cache_string(s.c_str());
}

void HTML_indent(unsigned n) {
  if (writer().separator) out(" ");
  for (unsigned i = 1; i < n; i++) out("&nbsp");
  out(" ");
  writer().separator = false;
}

void HTML_anchor(const char *name) {
  outf("<a name=\"%s\">", name);
  writer().separator = false;
}

void HTML_heading(int level, const char *text) {
  // Headings deeper than tocLevel, or written without a contents file, appear in the report alone
  // and use up no label.
  bool entered = writer().toc.fp != nullptr && level <= writer().tocLevel;
  if (entered) {
    outf("<a name=\"%d\">", writer().labelCount);
    writer().separator = false;
  }
  outf("<h%d class=\"%s\">%s</h%d>\n", level, className(), text, level);
  if (entered) {
    // Uses the same number as the anchor above, which is why labelCount advances only at the end.
    // With label 4 in "main_r.html", the contents entry points to "main_r.html#4".
    std::string target = writer().mainFilename + "#" + std::to_string(writer().labelCount);
    fputs(HTML_indentString(level > 0 ? static_cast<unsigned>(level) : 1u), writer().toc.fp);
    fprintf(writer().toc.fp, "<a class=\"%s\" HREF=\"%s\"%s>%s</A>", className(), target.c_str(),
            "target=\"main\"", text);
    fputs("<br>\n", writer().toc.fp);
    fflush(writer().toc.fp);
    writer().separator = false;
    writer().labelCount++;
  }
}

// The current class is built into the string, so a later HTML_setClass does not affect it. extra
// may be null; target and label have no such fallback.
const char *HTML_linkString(const char *target, const char *extra, const char *label) {
  writer().separator = false;
  return cache_sprintf("<a class=\"%s\" HREF=\"%s\"%s>%s</A>", className(), target, extra ? extra : "",
                       label);
}

void HTML_link(const char *target, const char *extra, const char *label) {
  out(HTML_linkString(target, extra, label));
  out("\n");
}

const char *HTML_newWindowLinkString(const char *target, const char *label) {
  writer().separator = false;
  return cache_sprintf("<a class=\"%s\" HREF=\"%s\" target=\"_blank\">%s</A>", className(), target, label);
}

void HTML_newWindowLink(const char *target, const char *label) {
  out(HTML_newWindowLinkString(target, label));
  out("\n");
}

const char *HTML_imageString(const char *path) {
  return cache_sprintf("<img class=\"%s\" src=\"file://%s\" border = \"0\">", className(), path);
}

void HTML_image(const char *path) {
  out(HTML_imageString(path));
  writer().separator = false;
}

const char *HTML_imageTitledString(const char *path, const char *title) {
  return cache_sprintf("<img class=\"%s\" src=\"file://%s\" title=\"%s\" border = \"0\">", className(), path,
                       title);
}

void HTML_imageTitled(const char *path, const char *title) {
  out(HTML_imageTitledString(path, title));
  writer().separator = false;
}

void HTML_commandLine(char *const *argv, int argc, const char *program) {
  // The fixed name lets other links reach this section as "#CLA". The heading is level 2, so it
  // enters the contents only when tocLevel is at least 2.
  HTML_anchor("CLA");
  std::string heading = std::string("Command Line Arguments for ") + (program ? program : "");
  HTML_heading(2, heading.c_str());
  for (int i = 0; i < argc; i++) outf("<code>%s</code><br>\n", argv[i] ? argv[i] : "");
}

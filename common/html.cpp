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

struct HtmlTable {
  unsigned columns;
  unsigned current;
};

// A stream the writer owns, with the name it gets when it is complete.
struct OutFile {
  FILE *fp = nullptr;
  OutputFile beside;  // open while written beside its name; closed when written in place
};

struct HtmlWriter {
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
  bool separator = false;
};

HtmlWriter W;

std::string inOutDir(const std::string &name) {
  return W.haveOutDir ? W.outDir + "/" + name : name;
}

// Creates `path` for writing through a temporary file beside it.
bool createFile(OutFile &f, const std::string &path) {
  if (!outfile_open(f.beside, path)) return false;
  f.fp = f.beside.fp;
  return true;
}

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
  if (W.report.fp) fputs(s, W.report.fp);
}

void vout(const char *format, va_list ap) __attribute__((format(printf, 1, 0)));
void vout(const char *format, va_list ap) {
  if (W.report.fp) vfprintf(W.report.fp, format, ap);
}

void outf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void outf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vout(format, ap);
  va_end(ap);
}

const char *className() { return W.curClass.c_str(); }

void writeHead(const char *titlePrefix, const char *title) {
  out("<HTML>\n<HEAD>\n");
  if (titlePrefix) outf("<TITLE>%s%s</TITLE>\n", titlePrefix, title ? title : "");
  if (W.haveStyle) outf("<LINK rel=stylesheet href=\"%s\" type=\"text/css\">\n", W.styleSheet.c_str());
  out("</HEAD>\n<BODY>\n");
}

}  // namespace

FILE *HTML_open(const char *path, const char *titlePrefix, const char *title, const char *styleSheet) {
  W.labelCount = 0;
  std::string p = path ? path : "";
  size_t slash = p.rfind('/');
  W.haveOutDir = slash != std::string::npos;
  W.outDir = W.haveOutDir ? p.substr(0, slash) : "";
  if (!createFile(W.report, p)) {
    msg_typedText("F", "Could not open file %s", p.c_str());
    return nullptr;
  }
  W.mainFilename = W.haveOutDir ? p.substr(slash + 1) : p;
  W.haveStyle = styleSheet != nullptr;
  W.styleSheet = styleSheet ? styleSheet : "";
  writeHead(titlePrefix, title);
  return W.report.fp;
}

void HTML_useTOC(int level) {
  DB_CHECK(!W.mainFilename.empty());
  W.tocLevel = level;
  if (W.toc.fp) return;
  W.tocFilename = "toc_" + W.mainFilename;
  std::string tocPath = inOutDir(W.tocFilename);
  if (!createFile(W.toc, tocPath)) {
    cannotOpen(tocPath);
  } else {
    fputs("<!-- labelCnt:000: -->\n", W.toc.fp);
    fputs("<i>Table of Contents</i><br>\n", W.toc.fp);
  }
  W.mainFilename = "main_" + W.mainFilename;
  out("<frameset rows=\"15%,85%\">");
  outf("<frame name =\"toc\" src=\"%s\" />", W.tocFilename.c_str());
  outf("<frame name =\"main\" src=\"%s\" />", W.mainFilename.c_str());
  out("</frameset>");
  out("</HTML>\n");
  closeFile(W.report);
  std::string mainPath = inOutDir(W.mainFilename);
  if (!createFile(W.report, mainPath)) {
    cannotOpen(mainPath);
    return;
  }
  writeHead(nullptr, nullptr);
}

FILE *HTML_reopen(const char *path) {
  std::string p = path ? path : "";
  size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string mainPath = dir + "main_" + base;
  std::string tocPath = dir + "toc_" + base;
  outfile_abandon(W.report.beside);
  W.report.fp = fopen(mainPath.c_str(), "a");
  if (W.report.fp == nullptr) cannotOpen(mainPath);
  outfile_abandon(W.toc.beside);
  W.toc.fp = fopen(tocPath.c_str(), "r+");
  W.mainFilename = mainPath;
  if (W.toc.fp == nullptr) {
    cannotOpen(tocPath);
  } else {
    char line[50];
    if (fgets(line, sizeof line, W.toc.fp)) {
      char *a = strchr(line, ':');
      char *b = a ? strchr(a + 1, ':') : nullptr;
      if (a && b) {
        *b = 0;
        W.labelCount = atoi(a + 1);
      }
    }
    fseek(W.toc.fp, 0, SEEK_END);
  }
  return W.report.fp;
}

void HTML_close() {
  out("</BODY>\n</HTML>\n");
  closeFile(W.report);
  if (W.toc.fp) {
    if (fseek(W.toc.fp, 14, SEEK_SET) == 0) fprintf(W.toc.fp, "%3d", W.labelCount);
    closeFile(W.toc);
  }
  for (HtmlTable *t : W.tableStack) free(t);
  W.tableStack.clear();
  free(W.curTable);
  W.curTable = nullptr;
  W.separator = false;
}

void HTML_printf(const char *format, ...) {
  if (W.separator && format[0] != '%') out(" ");
  va_list ap;
  va_start(ap, format);
  vout(format, ap);
  va_end(ap);
}

void HTML_putc(int c) {
  switch (c) {
    case '\n':
      out("<BR>\n");
      W.separator = false;
      return;
    case ' ': out("&nbsp"); break;
    case '<': out("&lsaquo "); break;
    case '>': out("&rsaquo "); break;
    default:
      if (W.separator) out(" ");
      if (W.report.fp) fputc(c, W.report.fp);
      W.separator = false;
      return;
  }
  W.separator = true;
}

void HTML_setClass(const char *cssClass) { W.curClass = cssClass ? cssClass : ""; }
void HTML_clearClass() { W.curClass.clear(); }
void HTML_lineBreak() { out("<br>\n"); }

void HTML_startTable(unsigned columns) {
  if (W.curTable) W.tableStack.push_back(W.curTable);
  W.curTable = static_cast<HtmlTable *>(calloc(1, sizeof(HtmlTable)));
  if (W.curTable == nullptr) {
    msg_fatal(296);
    return;
  }
  W.curTable->columns = columns;
  W.curTable->current = 0;
  outf("<table class=\"%s\">\n", className());
}

void HTML_tableCell(const char *format, ...) {
  W.separator = false;
  HtmlTable *t = W.curTable;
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
  DB_CHECK(W.curTable);
  if (W.curTable == nullptr) return;
  free(W.curTable);
  W.curTable = nullptr;
  if (!W.tableStack.empty()) {
    W.curTable = W.tableStack.back();
    W.tableStack.pop_back();
  }
  out("</td></table>\n");
}

void HTML_startBar(const char * /*name*/, int widthPercent, unsigned height) {
  W.barHeight = height;
  outf("<table border=\"0\" cellspacing=\"0\" width=\"%d%%\">\n", widthPercent);
  out("<tr>\n");
}

void HTML_barSegment(const char *colour, double widthPercent) {
  outf("<td bgcolor=\"%s\" width=\"%f%%\" height=\"%d\"></td>\n", colour, widthPercent,
       static_cast<int>(W.barHeight));
}

void HTML_endBar() { out("</tr>\n</table>\n"); }

const char *HTML_indentString(unsigned n) {
  std::string s = " ";
  for (unsigned i = 1; i < n; i++) s += "&nbsp";
  s += " ";
  return cache_string(s.c_str());
}

void HTML_indent(unsigned n) {
  if (W.separator) out(" ");
  for (unsigned i = 1; i < n; i++) out("&nbsp");
  out(" ");
  W.separator = false;
}

void HTML_anchor(const char *name) {
  outf("<a name=\"%s\">", name);
  W.separator = false;
}

void HTML_heading(int level, const char *text) {
  bool entered = W.toc.fp != nullptr && level <= W.tocLevel;
  if (entered) {
    outf("<a name=\"%d\">", W.labelCount);
    W.separator = false;
  }
  outf("<h%d class=\"%s\">%s</h%d>\n", level, className(), text, level);
  if (entered) {
    std::string target = W.mainFilename + "#" + std::to_string(W.labelCount);
    fputs(HTML_indentString(level > 0 ? static_cast<unsigned>(level) : 1u), W.toc.fp);
    fprintf(W.toc.fp, "<a class=\"%s\" HREF=\"%s\"%s>%s</A>", className(), target.c_str(),
            "target=\"main\"", text);
    fputs("<br>\n", W.toc.fp);
    fflush(W.toc.fp);
    W.separator = false;
    W.labelCount++;
  }
}

const char *HTML_linkString(const char *target, const char *extra, const char *label) {
  W.separator = false;
  return cache_sprintf("<a class=\"%s\" HREF=\"%s\"%s>%s</A>", className(), target, extra ? extra : "",
                       label);
}

void HTML_link(const char *target, const char *extra, const char *label) {
  out(HTML_linkString(target, extra, label));
  out("\n");
}

const char *HTML_newWindowLinkString(const char *target, const char *label) {
  W.separator = false;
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
  W.separator = false;
}

const char *HTML_imageTitledString(const char *path, const char *title) {
  return cache_sprintf("<img class=\"%s\" src=\"file://%s\" title=\"%s\" border = \"0\">", className(), path,
                       title);
}

void HTML_imageTitled(const char *path, const char *title) {
  out(HTML_imageTitledString(path, title));
  W.separator = false;
}

void HTML_commandLine(char *const *argv, int argc, const char *program) {
  HTML_anchor("CLA");
  std::string heading = std::string("Command Line Arguments for ") + (program ? program : "");
  HTML_heading(2, heading.c_str());
  for (int i = 0; i < argc; i++) outf("<code>%s</code><br>\n", argv[i] ? argv[i] : "");
}

// The HTML report writer shared by the programs that write a --udf= report
// (code generators, parser, preprocessor, assemblers, linker, driver).
//
// One report is open per process at a time.  The writer produces the page
// head, tables, headings, links, anchors, images and bar charts, and can turn
// the report into a frame set with a table of contents in one frame and the
// report in the other.  What a report says belongs to its program; this
// module fixes the markup.  Formats given to HTML_printf and HTML_tableCell
// are the program's own (never text from outside).
#pragma once

#include <cstdio>

FILE *HTML_open(const char *path, const char *titlePrefix, const char *title, const char *styleSheet);
void HTML_useTOC(int level);
FILE *HTML_reopen(const char *path);
void HTML_close();

void HTML_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void HTML_putc(int c);
void HTML_setClass(const char *cssClass);
void HTML_clearClass();
void HTML_lineBreak();

void HTML_startTable(unsigned columns);
void HTML_tableCell(const char *format, ...) __attribute__((format(printf, 1, 2)));
void HTML_endTable();

void HTML_startBar(const char *name, int widthPercent, unsigned height);
void HTML_barSegment(const char *colour, double widthPercent);
void HTML_endBar();

const char *HTML_indentString(unsigned n);
void HTML_indent(unsigned n);
void HTML_anchor(const char *name);
void HTML_heading(int level, const char *text);
const char *HTML_linkString(const char *target, const char *extra, const char *label);
void HTML_link(const char *target, const char *extra, const char *label);
const char *HTML_newWindowLinkString(const char *target, const char *label);
void HTML_newWindowLink(const char *target, const char *label);
const char *HTML_imageString(const char *path);
void HTML_image(const char *path);
const char *HTML_imageTitledString(const char *path, const char *title);
void HTML_imageTitled(const char *path, const char *title);
void HTML_commandLine(char *const *argv, int argc, const char *program);

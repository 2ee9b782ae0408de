// Help output and device listings (see help.h).
#include "drover/help.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "c/common/cfgdata.h"
#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/jropt.h"
#include "common/alert.h"
#include "common/html.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/options.h"
#include "drover/spine.h"

namespace {

// Prints help formatted from the option table, and device listings made by walking the device
// database with one callback per device. Both help entry points end in help(), which shows one
// option or the whole sorted list. list_devices picks the callback. For the HTML form,
// list_chip_html prints the plain line, collects the names and writes the device pages during the
// walk, and the index follows once the list is complete.
constexpr const char *kProductTitle = "Quorvane Vantrel KV8 C Compiler ";

bool nameChar(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

bool takesArgument(const OptionRecord *r) { return r->flags & (OPT_ARG | OPT_OPTARG); }

// Builds the usage text from the display name and the argument form. OPT_ARG wins over OPT_OPTARG,
// so the angle brackets mark options with OPT_OPTARG alone: an optional integer option with a long
// name ends in "<=number>". A one-letter name gets no equals sign, so its argument follows
// directly. The name must not be null when the option takes an argument.
std::string usage(const OptionRecord *r) {
  std::string u = jropt_displayName(r);
  if (!takesArgument(r)) return u;
  bool optional = !(r->flags & OPT_ARG);
  if (optional) u += '<';
  if (std::strlen(r->name) > 1) u += '=';
  switch (r->kind) {
  case OPTK_INTEGER: u += "number"; break;
  case OPTK_HEX: u += "value"; break;
  case OPTK_RANGES: u += "lo-hi<,lo-hi,...>"; break;
  case OPTK_RANGEEDIT: u += "<+|->lo-hi<,...>"; break;
  default: u += "argument"; break;
  }
  if (optional) u += '>';
  return u;
}

void printOne(const OptionRecord *r) {
  std::printf("%s", jropt_displayName(r));
  if (r->help.title) std::printf(": %s", r->help.title);
  std::printf("\n\n%s\n", r->help.text ? r->help.text : "");
  bool subopts = r->kind == OPTK_SUBOPTS || r->kind == OPTK_SUBOPTS2;
  bool choice = r->kind == OPTK_CHOICE, keyword = r->kind == OPTK_KEYWORD;
  if (!subopts && !choice && !keyword) return;
  if (keyword) std::printf("The argument to this option must be one of the following:\n");
  else if (choice) std::printf("This option may have one of the following arguments:\n");
  else std::printf("This option may have any of the following arguments:\n");
  std::printf("\n");
  // The array ends at the entry without names. Entries without a description stay out of the help,
  // and the asterisk marks the defaults that the closing "default" line refers to.
  for (const OptionValue *v = r->values; v && v->names; ++v) {
    if (!v->description) continue;
    std::string names = v->names;
    if (v->text) names += ":argument";
    std::printf(" %c  %-20s %s\n", (v->marks & OPTV_DEFAULT) ? '*' : ' ', names.c_str(), v->description);
  }
  if (subopts) {
    std::printf("\n");
    std::printf("    %-20s %s\n", "all", "All of the above");
    std::printf("    %-20s %s\n", "none", "None of the above");
    std::printf("    %-20s %s\n", "default", "Default values (*)");
    std::printf("\n");
  } else if (choice) {
    std::printf("\n");
    std::printf("    %-20s %s\n\n", "default", "Default value (*)");
  } else {
    std::printf("\n");
  }
}

void printList(OptionRecord *table) {
  std::vector<const OptionRecord *> records;
  for (const OptionRecord *r = table; r->priority != 0; ++r) records.push_back(r);
  // Nameless records sort together at the front, which keeps strcmp away from null names; records
  // with equal names keep their table order.
  std::stable_sort(records.begin(), records.end(), [](const OptionRecord *a, const OptionRecord *b) {
    if (!a->name || !b->name) return !a->name && b->name;
    return std::strcmp(a->name, b->name) < 0;
  });
  std::printf("\nCompiler Options:\n\n");
  for (const OptionRecord *r : records) {
    if (!r->name || !r->help.title) continue;
    std::printf(" %-2s  ", (r->flags & OPT_ACTION) ? "!" : "");
    std::printf(" %-30s %s\n", usage(r).c_str(), r->help.title);
  }
  std::printf("\n ! Compilation stops after processing this option\n\n"
              "Help for a specific option can be obtained by specifying an argument to %s.\n\n",
              "--help");
}

void help(OptionRecord *table, const char *optionText) {
  print_banner();
  std::printf("\n");
  if (optionText) {
    // Leading characters other than letters and underscores are skipped, so "--chip=x" is looked
    // up as "chip". The digit 1 may continue a name but not start one; other digits end it. An
    // unknown name is reported and the full list follows.
    const char *p = optionText;
    while (*p && !nameChar(*p)) ++p;
    const char *end = p;
    while (*end && (nameChar(*end) || *end == '1')) ++end;
    std::string name(p, static_cast<size_t>(end - p));
    if (OptionRecord *r = jropt_lookup(table, name.c_str())) {
      printOne(r);
      std::fflush(stdout);
      return;
    }
    std::printf("Bad option: %s\n", p);
  }
  printList(table);
  std::fflush(stdout);
}

// ---- device listings ---------------------------------------------------------------

const char *iniDirectory() { return reg_mkpath(REG_DAT, "ini"); }

// The null tests come first because both compares need a real string. list_chip and list_chip_html
// share this filter; the raw and dump callbacks bypass it.
bool listed(const ChipInfo *ci) {
  return ci->c_name && ci->c_make && std::strcmp(ci->c_make, "QUORVANE") == 0 &&
         std::strncmp(ci->c_name, "KRW", 3) != 0;
}

struct HtmlListing {
  std::vector<std::pair<std::string, bool>> devices;  // name, test device
  bool chipsDir = false;
};

int list_chip_html(void *context, ChipInfo *ci) {
  list_chip(nullptr, ci);
  if (!listed(ci)) return 0;
  auto *h = static_cast<HtmlListing *>(context);
  bool test = chip_isTest(ci);
  h->devices.emplace_back(ci->c_name, test);
  // A test device enters the index by name but gets no page, so the return comes before the
  // directory is made.
  if (test) return 0;
  // The directory is made for the first device that needs a page. The flag is set even when
  // creation failed, so the attempt is not repeated for each device.
  if (!h->chipsDir) {
    if (!osdep_isDirectory("chips")) osdep_mkdirs("chips");
    if (!osdep_isDirectory("chips")) msg_once(1180, "chips");
    h->chipsDir = true;
  }
  write_chip_page(ci);
  return 0;
}

// The index links and the page writer both take the file name from here, so they agree: "ABC12"
// gives "chips/abc12.html". The result comes from the string cache because the lowered copy ends
// with this call.
const char *pageName(const char *device) {
  std::string lower = device;
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return cache_sprintf("chips/%s.html", lower.c_str());
}

void writeIndex(const HtmlListing &h) {
  if (!HTML_open("chipinfo.html", kProductTitle, "Supported Devices ", nullptr)) return;
  HTML_heading(2, "Quorvane Vantrel KV8 C Compiler supported devices");
  HTML_startTable(5);
  for (const auto &[name, test] : h.devices) {
    if (test) HTML_tableCell("%s", name.c_str());
    else HTML_tableCell("%s", HTML_linkString(pageName(name.c_str()), nullptr, name.c_str()));
  }
  HTML_endTable();
  HTML_close();
}

// Every device name, one a line, into the --chipinfodump file; written under
// a temporary name and renamed when complete.
struct DumpFile {
  FILE *f = stdout;
};


// Text of the device data shown on a page, with the HTML metacharacters
// written as entities.
const char *escape(const char *text) {
  // Null text gives an empty string. Text that is already escaped must not be passed again, as its
  // ampersands would be turned into entities a second time.
  std::string out;
  for (const char *p = text ? text : ""; *p; ++p) {
    switch (*p) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += *p; break;
    }
  }
  return cache_string(out.c_str());
}

// The vector holds borrowed pointers into the register's own list. A register without settings
// gives an empty vector, so callers need no null test.
std::vector<CfgSetting *> settingsOf(const CfgRegister *r) {
  std::vector<CfgSetting *> out;
  for (uint32_t i = 0; r->cr_settings && i < vec_size(r->cr_settings); ++i)
    out.push_back(static_cast<CfgSetting *>(vec_elementAt(r->cr_settings, i)));
  return out;
}

CfgValue *firstValue(const CfgSetting *st) {
  return st->cs_values && vec_size(st->cs_values) ? static_cast<CfgValue *>(vec_elementAt(st->cs_values, 0))
                                                  : nullptr;
}

}  // namespace

// The record passed in is ignored; the lookup runs over the global option_table.
void print_help(OptionRecord *, const char *optionText) { help(option_table, optionText); }

void print_option_help(OptionRecord *table, const char *optionText) { help(table, optionText); }

// One listing line, "name:romsize:numbanks" with the sizes in upper-case
// hexadecimal, put together here: a formatted print costs more than the
// rest of the line's work.
int list_chip(void *, ChipInfo *ci) {
  if (!listed(ci)) return 0;
  // Writes the digits backwards from the lowest one and returns the new start. The do loop makes
  // zero come out as "0".
  auto hex = [](char *end, uint64_t v) {
    do {
      *--end = "0123456789ABCDEF"[v & 0xF];
      v >>= 4;
    } while (v != 0);
    return end;
  };
  // The line is filled from the end of the buffer. Two 64-bit numbers take at most 32 digits, plus
  // two colons and a newline, so 35 of the 48 bytes. A romsize of 0x2000 with 4 banks leaves
  // ":2000:4" and the newline, printed after the name.
  char sizes[48];
  char *end = sizes + sizeof sizes;
  *--end = '\n';
  char *p = hex(end, static_cast<unsigned>(ci->c_banks));
  *--p = ':';
  p = hex(p, static_cast<unsigned long long>(ci->c_romsize));
  *--p = ':';
  std::fputs(ci->c_name, stdout);
  std::fwrite(p, 1, static_cast<size_t>(end + 1 - p), stdout);
  return 0;
}

// There is no listed() filter here: a device needs only a name to be printed, whatever its maker.
int list_chip_raw(void *, ChipInfo *ci) {
  if (ci->c_name) std::printf("%s:\n", ci->c_name);
  return 0;
}

int dump_chip_name(void *context, ChipInfo *ci) {
  auto *d = static_cast<DumpFile *>(context);
  if (ci->c_name) std::fprintf(d->f, "%s\n", ci->c_name);
  return 0;
}

// Gathers the registers first, because the example, the ID locations and the settings each go over
// them. c_name must not be null, since it names the page even when an alias supplies the data.
// Without a configuration file the page is still written, with its headings but no registers.
void write_chip_page(ChipInfo *ci) {
  // The configuration data of the device, or of the device it stands for.
  std::string dataName = ci->c_alias ? ci->c_alias : ci->c_name;
  for (char &c : dataName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char *cfgPath = reg_mkpath(REG_DAT, cache_sprintf("cfgdata/%s.cfgdata", dataName.c_str()));
  std::vector<CfgRegister *> regs;
  if (cfgPath && osdep_exists(cfgPath)) {
    cfg_set_filename(cfgPath);
    cfg_rewind();
    while (CfgRegister *r = cfg_next_register()) regs.push_back(r);
  }

  const char *title = cache_sprintf("%s Support Information", ci->c_name);
  if (!HTML_open(pageName(ci->c_name), "Quorvane Vantrel KV8 C Compiler: ", title, nullptr)) return;
  HTML_anchor("top");
  HTML_heading(2, cache_sprintf("Quorvane Vantrel KV8 C Compiler: %s", escape(title)));
  HTML_heading(3, "#pragma config Usage");
  HTML_heading(4, "#pragma config &lt;setting&gt;=&lt;named value&gt;");

  // The examples use the first register with at least two settings.
  CfgRegister *example = nullptr;
  for (CfgRegister *r : regs)
    if (cfg_num_settings(r) >= 2) {
      example = r;
      break;
    }
  if (example) {
    std::vector<CfgSetting *> settings = settingsOf(example);
    HTML_printf("For example:<br>\n");
    for (CfgSetting *st : settings)
      if (st->cs_description)
        HTML_printf("// %s: %s<br>\n", escape(cfg_get_setting_name(st)), escape(st->cs_description));
    std::string named, numeric;
    // Starting from the default keeps the bits of settings without values, and bits outside the
    // settings. With default 0x3FFF, mask 0x0003 and first value 0x0002, the word becomes 0x3FFC |
    // 0x0002 = 0x3FFE.
    uint64_t word = example->cr_default;
    for (CfgSetting *st : settings) {
      CfgValue *first = firstValue(st);
      if (!first) continue;
      if (!named.empty()) {
        named += ", ";
        numeric += ", ";
      }
      named += cache_sprintf("%s = %s", cfg_get_setting_name(st), cfg_get_value_name(first));
      // cv_value has its bits in register position, as the masking below needs, so it is converted
      // to the setting's own value for the numeric form.
      numeric += cache_sprintf("%s = 0x%llX", cfg_get_setting_name(st),
                               static_cast<unsigned long long>(cfg_word_to_value(st, first->cv_value)));
      word = (word & ~st->cs_mask) | (first->cv_value & st->cs_mask);
    }
    HTML_printf("#pragma config %s<br>\n", escape(named.c_str()));
    HTML_printf("For example:<br>\n#pragma config %s<br>\n", escape(numeric.c_str()));
    HTML_printf("For example:<br>\n#pragma config %s = 0x%llX<br>\n", escape(cfg_get_register_name(example)),
                static_cast<unsigned long long>(word));
  }
  for (CfgRegister *r : regs) {
    // An ID location is shown with its whole default value, even when it has no settings and so
    // gets no table further down.
    if (!chip_inIdLoc(ci, static_cast<uint32_t>(r->cr_address))) continue;
    HTML_printf("For example:<br>\n// IDLOC @ 0x%llX<br>\n#pragma config %s = 0x%llX<br>\n",
                static_cast<unsigned long long>(r->cr_address), escape(cfg_get_register_name(r)),
                static_cast<unsigned long long>(r->cr_default));
  }

  HTML_printf("<small><a href=\"#top\">Back to top</a></small>\n");
  HTML_heading(3, "#pragma config Settings");
  for (CfgRegister *r : regs) {
    std::vector<CfgSetting *> settings = settingsOf(r);
    if (settings.empty()) continue;
    HTML_heading(4, cache_sprintf("Register: %s @ 0x%llX %s", escape(cfg_get_register_name(r)),
                                  static_cast<unsigned long long>(r->cr_address), ""));
    for (CfgSetting *st : settings) {
      HTML_startTable(3);
      HTML_tableCell("<b>%s =</b>", escape(cfg_get_setting_name(st)));
      HTML_tableCell("<b>0x%llX</b>", static_cast<unsigned long long>(st->cs_mask));
      HTML_tableCell("<b>%s</b>", escape(st->cs_description ? st->cs_description : ""));
      for (uint32_t i = 0; st->cs_values && i < vec_size(st->cs_values); ++i) {
        auto *v = static_cast<CfgValue *>(vec_elementAt(st->cs_values, i));
        HTML_tableCell("%s", escape(cfg_get_value_name(v)));
        HTML_tableCell("%s", escape(v->cv_description ? v->cv_description : ""));
        std::string aliases;
        // Aliases start at index 1, so the first name is left out: names ON, 1 and EN give
        // "(aliases: 1,EN)".
        for (uint32_t n = 1; v->cv_names && n < vec_size(v->cv_names); ++n) {
          if (n > 1) aliases += ",";
          aliases += static_cast<const char *>(vec_elementAt(v->cv_names, n));
        }
        // The cell is written even when empty, to keep three cells per value; otherwise the
        // following values would shift by a column.
        HTML_tableCell("%s", aliases.empty() ? "" : escape(cache_sprintf("(aliases: %s)", aliases.c_str())));
      }
      HTML_endTable();
    }
  }
  HTML_printf("<small><a href=\"#top\">Back to top</a></small>\n");
  HTML_close();
}

void list_devices(int optionId, const char *arg) {
  switch (optionId) {
  case OID_CHIPINFO:
    print_banner();
    std::printf(";name:romsize:numbanks\n");
    chipinfo_forEach(iniDirectory(), nullptr, list_chip);
    break;
  case OID_CHIPINFOHTML: {
    print_banner();
    std::printf(";name:romsize:numbanks\n");
    HtmlListing h;
    chipinfo_forEach(iniDirectory(), &h, list_chip_html);
    writeIndex(h);
    break;
  }
  case OID_CHIPINFORAW:
    chipinfo_forEach(iniDirectory(), nullptr, list_chip_raw);
    break;
  case OID_CHIPINFODUMP: {
    DumpFile d;
    OutputFile file;
    if (arg) {
      if (!outfile_open(file, arg)) msg_fatal(141, "error", arg);
      d.f = file.fp;
    }
    chipinfo_forEach(iniDirectory(), &d, dump_chip_name);
    if (arg && !outfile_commit(file)) msg_fatal(141, "error", arg);
    // This flush is needed because cleanup() is called before the one at the end of the function
    // is reached.
    std::fflush(stdout);
    cleanup(0);
  }
  default:
    break;
  }
  std::fflush(stdout);
}

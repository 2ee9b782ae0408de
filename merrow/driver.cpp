// merrow's run: the command line, the identification and reading of every
// input through the format table, the completion of the model and the
// writing of every requested output.
//
//   merrow [options] input_files ... -o<format> [-i<format> ...] output_file
//
// Outputs are written to a temporary file beside their final name and
// renamed when complete, so a fatal message never leaves a half-written
// output behind.  An output whose name is that of an input is refused.
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "c/common/classes.h"
#include "common/alert.h"
#include "common/args.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/outfile.h"
#include "common/stringcache.h"
#include "merrow/merrow.h"

namespace {

// One entry per printed line, without the newline, which usage() adds. An empty string prints as a
// blank line.
const char *const usageLines[] = {
    "Merrow: the symbol file reformatter",
    "Usage: merrow [options] input_files ... -o<format> [-i<format> ... ] output_file",
    "Options:",
    "                         -v: verbose",
    "                         -d: dump input file",
    "                         -c: identify input files only",
    "                         -f: fake local symbols as globals",
    "                         -k: fake variable redefinitions with inner blocks",
    "                 -o<format>: set output format",
    "                 -i<format>: set input format",
    "                         -l: list available formats",
    "                         -b: specify big-endian byte ordering",
    "                         -m: strip underscore character",
    "                         -e: strip file extensions",
    "                     -pname: set processor name",
    "           --standard-dwarf: in case of ELF output format, enforce standard DWARF debugging information (not recommended)",
    "  --dwarf-addr-size=<value>: in case of ELF output format, size of addresses in buyes",
    "            --disable-dwarf: don't include DWARF info in ELF output",
    "    --force-emachine=<num>: Write the e_machine <num> in the ELF header",
    "",
    "The output file type is required.",
    "The input file type(s) will be auto-detected if not specified.",
};

// processArguments stops with a fatal message as soon as a list reaches this size, so 127 is the
// largest count that gets through.
constexpr size_t MAX_FILES = 128;
// Counts the words after the processor name; processorOption ignores those beyond it.
constexpr size_t MAX_PROCESSOR_WORDS = 128;

[[noreturn]] void usage() {
  for (const char *l : usageLines) std::fprintf(stderr, "%s\n", l);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::exit(1);
}

// Ends the run with status 0, since the list was asked for, while usage() ends it with 1.
[[noreturn]] void list_formats() {
  std::fprintf(stderr, "Formats available are:\n\nKey        Name\n\n");
  for (const FormatDescriptor &f : format_table) std::fprintf(stderr, "%-10s %s\n", f.fd_key, f.fd_name);
  std::fprintf(stderr, "\nKeys may be unambiguously abbreviated.\n");
  std::fflush(stderr);
  std::exit(0);
}

[[noreturn]] void unrecognized(const char *arg) {
  std::fprintf(stderr, "Unrecognized option '%s'", arg);
  usage();
}

// Compares only as many characters as the prefix has. Callers then add the prefix length to reach
// the value, so the two numbers must be changed together.
bool ciPrefix(const char *text, const char *prefix) { return strncasecmp(text, prefix, std::strlen(prefix)) == 0; }

// Ignores case and needs at least four characters, so the subtraction cannot go below the start of
// the name.
bool endsInHex(const std::string &name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".hex") == 0;
}

// A decimal number that is all digits; false for anything else.
bool decimalNumber(const char *text, uint32_t &out) {
  // Without this test an empty text would pass as the number 0.
  if (!*text) return false;
  uint64_t v = 0;
  for (const char *p = text; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
    // 4294967295 is accepted and 4294967296 refused, and out is left alone on refusal.
    if (v > 0xffffffffu) return false;
  }
  out = static_cast<uint32_t>(v);
  return true;
}

// Adds the numbers of a comma-separated list to a set, where duplicates collapse. The loop also
// runs when start equals the length, so an empty list or a trailing comma yields an empty item,
// which is reported with message 1450: "1,2," adds 1 and 2 and reports the third item.
void spaceList(const char *kind, const char *list, std::set<uint32_t> &into) {
  std::string text(list);
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    uint32_t n;
    if (decimalNumber(item.c_str(), n)) into.insert(n);
    else msg(1450, kind, item);
    start = comma + 1;
  }
}

// Reads name=flags items separated by commas. An item without an equals sign is skipped, a
// repeated name takes its last flags, and the option counts as given even when the list is empty.
void psectFlags(MerrowContext &cx, const char *list) {
  cx.opt.opt_psect_flags_given = true;
  std::string text(list);
  size_t start = 0;
  // Strictly less, unlike spaceList, so a trailing comma produces no empty item.
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    const size_t eq = item.find('=');
    if (eq != std::string::npos)
      cx.model.psect_flag_map[cache_string(item.substr(0, eq).c_str())] = parse_space_flags(item.c_str() + eq + 1);
    start = comma + 1;
  }
}

void longOption(MerrowContext &cx, const char *arg) {
  const char *o = arg + 2;
  // The message module sees the whole argument first. An option it takes is not looked at again
  // here.
  if (msg_passOption(arg)) return;
  if (ciPrefix(o, "dwarf-use-ranges=")) return dwarf_parse_use_option(cx.opt.ranges_mode, o + 17);
  if (ciPrefix(o, "dwarf-use-loclists=")) return dwarf_parse_use_option(cx.opt.loclists_mode, o + 19);
  if (ciPrefix(o, "dwarf-addr-size=")) {
    // Text without leading digits gives 0, which dwarf_address_size later reports and replaces by
    // 4.
    cx.opt.opt_dwarf_addr_size = static_cast<uint8_t>(std::strtoul(o + 16, nullptr, 10));
    TRACEF("%s: \"dwarf_addr_size\" command line option is specified with value %u", "merrow",
           static_cast<unsigned>(cx.opt.opt_dwarf_addr_size));
    return;
  }
  if (ciPrefix(o, "psect-flags=")) return psectFlags(cx, o + 12);
  if (ciPrefix(o, "code-delta=")) {
    uint32_t n = 0;
    // Zero is refused like malformed text, and the earlier setting then stays in force.
    if (!decimalNumber(o + 11, n) || n == 0) msg(2183, o + 11);
    else cx.opt.opt_code_delta = n;
    return;
  }
  if (ciPrefix(o, "kvdebug=")) {
    kvdebug_parse(o + 8);
    return;
  }
  if (strcasecmp(o, "standard-dwarf") == 0) return;
  if (strcasecmp(o, "disable-dwarf") == 0) {
    cx.opt.opt_dwarf = false;
    return;
  }
  if (strcasecmp(o, "ver") == 0) {
    version_print();
    std::fflush(stdout);
    msg_exit(0);
  }
  // What is left is split at the first equals sign and the key compared in full. Without an equals
  // sign the value is empty, which spaceList reports as a bad item.
  const char *eq = std::strchr(o, '=');
  const std::string key(o, eq ? static_cast<size_t>(eq - o) : std::strlen(o));
  const char *value = eq ? eq + 1 : "";
  if (strcasecmp(key.c_str(), "code-spaces") == 0) return spaceList("code", value, cx.model.code_spaces);
  if (strcasecmp(key.c_str(), "data-spaces") == 0) return spaceList("data", value, cx.model.data_spaces);
  if (strcasecmp(key.c_str(), "eeprom-spaces") == 0) return spaceList("eeprom", value, cx.model.eeprom_spaces);
  unrecognized(arg);
}

// Takes a signed level directly after the letter, with an optional exclamation mark. For "-w2!"
// strtol stops at the mark, giving level 2, and the mark makes warnings fail the run. Levels below
// -9 are reported and not applied.
void warningOption(const char *arg) {
  const char *p = arg + 2;
  if (*p != '-' && !std::isdigit(static_cast<unsigned char>(*p))) msg_fatal(393);
  if (std::strchr(arg, '!')) msg_setFailOnWarnings(1);
  const long level = std::strtol(p, nullptr, 10);
  if (level < -9) msg(523, static_cast<int>(level));
  else msg_setWarningLevel(static_cast<int32_t>(level));
}

// The first comma-separated word is the processor name, the others are its extra words: "-px,a,b"
// gives processor x with words a and b. Empty words keep their place.
void processorOption(MerrowContext &cx, const char *text) {
  if (!*text) msg_fatal(609);
  std::vector<std::string> words;
  std::string s(text);
  size_t start = 0;
  for (;;) {
    const size_t comma = s.find(',', start);
    words.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  cx.opt.opt_processor = words[0];
  // Words replace those of an earlier option position by position and are appended past its end.
  for (size_t i = 1; i < words.size() && i - 1 < MAX_PROCESSOR_WORDS; ++i) {
    if (i - 1 < cx.opt.opt_processor_words.size()) cx.opt.opt_processor_words[i - 1] = words[i];
    else cx.opt.opt_processor_words.push_back(words[i]);
  }
}

// Three forms share the letter: nothing after it strips extensions, a single digit selects the
// message format, and any other text names a file that receives the messages. A file whose name is
// one digit therefore cannot be chosen this way.
void errorFileOption(MerrowContext &cx, const char *arg) {
  const char *rest = arg + 2;
  if (*rest == '\0') {
    cx.opt.opt_strip_ext = true;
  } else if (std::isdigit(static_cast<unsigned char>(rest[0])) && rest[1] == '\0') {
    cx.messageFormats = rest[0] != '0';
  } else {
    // Messages go to that file from here on.
    if (std::freopen(rest, "a", stderr)) {
      // The stream keeps using this buffer after the function returns, so it must be static.
      // setvbuf has to come before any output to the reopened stream.
      static char buffer[1024];
      std::setvbuf(stderr, buffer, _IOLBF, sizeof buffer);
    }
    cx.messageFormats = 1;
  }
  // Runs for all three forms; a bare option passes on the setting already in force.
  msg_useFormats(cx.messageFormats);
}

// The order of arguments matters. Plain names before the first output option are inputs; after it,
// a plain name belongs to the output slot added last.
void processArguments(MerrowContext &cx, int argc, char **argv) {
  bool sawOutput = false;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (arg[0] == '-') {
      // Folding the case makes upper and lower case option letters equivalent.
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
      switch (c) {
        case '-': longOption(cx, arg); break;
        case 'a': cx.opt.opt_fake_abs = true; break;
        case 'b': cx.opt.opt_big_endian = true; break;
        case 'c':
          // Identification results are printed through verbose_log, which is silent at level 0, so
          // the level is raised as well.
          cx.opt.opt_identify_only = true;
          ++cx.opt.opt_verbose;
          break;
        case 'd': cx.opt.opt_dump = true; break;
        case 'e': errorFileOption(cx, arg); break;
        case 'f': break;
        case 'h': usage();
        // There is one input format for the whole run: the last such option wins and applies to
        // every input, including names given before it.
        case 'i': cx.opt.opt_input_format = format_index(arg + 2); break;
        case 'k': cx.opt.opt_fake_redef = true; break;
        case 'l': list_formats();
        case 'm': cx.opt.opt_strip_underscore = true; break;
        case 'o': {
          const char *key = arg + 2;
          // Accepts the key as a separate argument too, unless the next one starts with a dash.
          // Advancing i keeps the key from being taken for a file name.
          if (*key == '\0' && i + 1 < argc && argv[i + 1][0] != '-') key = argv[++i];
          const uint32_t f = format_index(key);
          sawOutput = true;
          bool have = false;
          // A format requested twice still gets one slot, so it is written once.
          for (const OutputSlot &s : cx.output_slots) have = have || s.format == f;
          if (!have) cx.output_slots.push_back({f, ""});
          break;
        }
        case 'p': processorOption(cx, arg + 2); break;
        case 's': {
          MemorySpace *spaces = nullptr;
          parse_memory_space(arg + 2, &spaces);
          free_memory_spaces(spaces);
          break;
        }
        case 'v': ++cx.opt.opt_verbose; break;
        case 'w': warningOption(arg); break;
        default: unrecognized(arg);
      }
    } else if (!sawOutput) {
      // Hex files go to the front of the list. The first input is read first, positions the
      // messages and supplies the base name of unnamed outputs. Several hex files thus end up in
      // reverse order.
      if (endsInHex(arg)) cx.input_files.insert(cx.input_files.begin(), arg);
      else cx.input_files.push_back(arg);
    } else if (!cx.output_slots.empty()) {
      // A second name for the same slot replaces the first.
      cx.output_slots.back().name = arg;
    }
    if (cx.input_files.size() >= MAX_FILES) msg_fatal(611);
    if (cx.output_slots.size() >= MAX_FILES) msg_fatal(612);
  }
}

// True when the two names are one file: the same text, or an existing file
// reached by both.
bool sameFile(const std::string &a, const std::string &b) {
  // The device and inode comparison finds links and different spellings of one path. An output
  // that does not exist yet fails stat and counts as different.
  if (a == b) return true;
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Settles the format, then dumps, identifies or reads the file. Format numbers start at 1 so that
// 0 can mean undecided; each table access subtracts 1.
bool readInput(MerrowContext &cx, const std::string &name) {
  FILE *in = std::fopen(name.c_str(), "rb");
  if (!in) msg_fatal(141, "input", name);
  verbose_log(cx, "Checking '%s' file type ...", name.c_str());
  uint32_t format = 0;
  if (cx.opt.opt_input_format) {
    format = cx.opt.opt_input_format;
    verbose_log(cx, "Defaulting to %s", format_table[format - 1].fd_name);
  } else {
    // The first format that claims the file wins, so the order of the table decides between
    // formats that would both accept it.
    for (uint32_t f = 1; f <= FORMAT_COUNT && !format; ++f) {
      // An identifier may leave the stream anywhere, so each one starts again at the beginning.
      std::rewind(in);
      const FormatDescriptor &d = format_table[f - 1];
      if (d.fd_identify && d.fd_identify(cx, in)) {
        format = f;
        verbose_log(cx, "Confirmed as %s", d.fd_name);
      } else {
        verbose_log(cx, "Not %s", d.fd_name);
      }
    }
    if (!format) {
      std::fclose(in);
      msg_fatal(605);
    }
  }
  const FormatDescriptor &d = format_table[format - 1];
  // Probing used a binary stream. A binary format continues on it from the start, a text format
  // gets a newly opened text stream; both begin at the first byte.
  if (d.fd_binary) {
    std::rewind(in);
  } else {
    std::fclose(in);
    in = std::fopen(name.c_str(), "r");
    if (!in) msg_fatal(141, "input", name);
  }
  // Dumping takes precedence over reading and over identification, so a dumped file adds nothing
  // to the model through fd_read.
  if (cx.opt.opt_dump) {
    std::fflush(stderr);
    if (!d.fd_dump || !d.fd_dump(cx, in)) msg(634, name);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  } else if (!cx.opt.opt_identify_only) {
    verbose_log(cx, "Reading '%s' as %s", name.c_str(), d.fd_name);
    std::fflush(stderr);
    if (d.fd_read) {
      // The LKM module closes the stream it reads.
      const bool closes = d.fd_read == process_lkm_segments;
      d.fd_read(cx, in, name.c_str());
      // Clearing the pointer prevents a second fclose below.
      if (closes) in = nullptr;
    }
    std::fflush(stdout);
  }
  if (in) std::fclose(in);
  return true;
}

// The names are compared with every input before anything is opened, so a refused output leaves
// the input untouched and the run goes on to the next slot.
void writeOutput(MerrowContext &cx, const OutputSlot &slot, const std::string &name) {
  const FormatDescriptor &d = format_table[slot.format - 1];
  for (const std::string &in : cx.input_files)
    if (sameFile(in, name)) {
      msg(2180, name);
      return;
    }
  if (!outfile_open(cx.pending, name)) msg_fatal(378, "output", name);
  verbose_log(cx, "Writing '%s' as %s", name.c_str(), d.fd_name);
  std::fflush(stderr);
  if (d.fd_write) d.fd_write(cx, cx.pending.fp, name.c_str());
  std::fflush(stdout);
  if (!outfile_commit(cx.pending)) msg_fatal(378, "output", name);
  // The name is recorded only after the commit succeeded.
  cx.outputNames.push_back(name);
}

}  // namespace

void verbose_log(MerrowContext &cx, const char *format, ...) {
  if (cx.opt.opt_verbose < 1) return;
  // Flushing stdout first keeps the two streams in order when they share a terminal or file.
  std::fflush(stdout);
  std::fputs("==> ", stderr);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Returns the table position plus 1. An exact key returns at once, even when a longer key starting
// with the same text was noted earlier. Otherwise exactly one key must begin with the given text;
// none or several is fatal.
uint32_t format_index(const char *key) {
  if (!key || !*key) msg_fatal(602);
  uint32_t found = 0;
  const size_t n = std::strlen(key);
  for (uint32_t i = 0; i < FORMAT_COUNT; ++i) {
    if (std::strcmp(format_table[i].fd_key, key) == 0) return i + 1;
    if (std::strncmp(format_table[i].fd_key, key, n) == 0) {
      if (found) msg_fatal(603, key);
      found = i + 1;
    }
  }
  if (!found) msg_fatal(604, key);
  return found;
}

// The position of the word is the stored value: never 0, auto 1, always 2. The order must match
// RANGES_NEVER and RANGES_AUTO, and dwarf_version relies on never being 0.
void dwarf_parse_use_option(uint32_t &setting, const char *value) {
  static const char *const words[] = {"never", "auto", "always"};
  for (uint32_t i = 0; i < 3; ++i)
    if (strcasecmp(value, words[i]) == 0) {
      setting = i;
      return;
    }
  DB_CHECK_TEXT(false, "dwarf use option is never, auto or always");
}

// A given name without a dot gets the format's extension. With no name, the previous name has its
// extension replaced: "build/prog.a" with "b" gives "build/prog.b". A dot before the last slash
// belongs to a directory, so "x.d/prog" becomes "x.d/prog.b".
std::string output_name(const std::string &given, const std::string &previous, const char *ext) {
  if (!given.empty()) return given.find('.') != std::string::npos ? given : given + "." + ext;
  const size_t dot = previous.rfind('.');
  const size_t slash = previous.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return previous + "." + ext;
  return previous.substr(0, dot + 1) + ext;
}

int merrow_main(MerrowContext &cx, int argc, char **argv) {
  processArguments(cx, argc, argv);
  if (kvdebug_tracing()) kvdebug_printArgv(argc, argv);

  // Address spaces matter only to a conversion, so identification and dump runs skip these checks.
  if (!cx.opt.opt_identify_only && !cx.opt.opt_dump) {
    if (cx.model.code_spaces.empty()) msg(1451, "code");
    if (cx.model.data_spaces.empty()) msg(1451, "data");
    for (uint32_t s : cx.model.code_spaces)
      if (cx.model.data_spaces.count(s)) {
        msg(1452);
        // One shared space is enough for the message; further overlaps are not listed.
        break;
      }
    if (cx.opt.opt_fake_abs) {
      // The set is ordered, so this is the lowest data space, or 0 when none was given.
      const uint32_t space = cx.model.data_spaces.empty() ? 0 : *cx.model.data_spaces.begin();
      // Segment numbers start at 1, so the next one is the count plus 1, taken before the segment
      // is added.
      cx.opt.fake_abs_seg = static_cast<uint32_t>(cx.model.segments.size() + 1);
      Segment s;
      s.sg_number = cx.opt.fake_abs_seg;
      s.sg_name = cache_sprintf("$FAKE_ABS%u", space);
      s.sg_flags = PDB_WRITE | PDB_NOSPACE;
      s.sg_space = space;
      add_seg(cx, s);
    }
  }

  msg_setPosition(cx.input_files.empty() ? nullptr : cache_string(cx.input_files[0].c_str()), nullptr);
  if (cx.output_slots.empty() && !cx.opt.opt_identify_only && !cx.opt.opt_dump) msg_fatal(613);
  if (cx.input_files.empty()) msg_fatal(614);

  for (const std::string &name : cx.input_files) readInput(cx, name);
  verbose_log(cx, "Read %d input files", static_cast<int>(cx.input_files.size()));
  if (cx.opt.opt_verbose >= 1) sdb_dump(cx, stderr);
  // Leaves before the model is completed, as nothing will be written.
  if (cx.opt.opt_identify_only) return 0;

  complete_model(cx);
  std::fclose(stdin);

  // Each unnamed output takes its base name from the output before it, and the first one from the
  // first input. A named "out.a" followed by an unnamed slot with extension "b" writes "out.b".
  std::string previous = cx.input_files[0];
  for (const OutputSlot &slot : cx.output_slots) {
    const std::string name = output_name(slot.name, previous, format_table[slot.format - 1].fd_ext);
    previous = name;
    writeOutput(cx, slot, name);
  }
  if (cx.output_slots.size() != 1) verbose_log(cx, "Wrote %d output files", static_cast<int>(cx.output_slots.size()));
  // Errors that did not stop the run still show in the exit status.
  return msg_hasErrors() ? 1 : 0;
}

// The option table of drover and the handlers of its options (see
// options.h).  The engine (c/common/jropt) applies the records in priority
// order; the help printer (help.cpp) documents them from this table.
#include "drover/options.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "c/common/chip.h"
#include "c/common/chipinfo.h"
#include "c/common/cmdline.h"
#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/osdep.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/app.h"
#include "drover/backend.h"
#include "drover/help.h"
#include "drover/info.h"
#include "drover/memxml.h"
#include "drover/spine.h"

// Turns command-line options into fields of the one global `opts`, on which handlers, value tables
// and option records all work. A record of option_table either points at a field that the engine
// fills or names a handler that parses the argument and may act at once, as --chip does by loading
// the device. options_initDefaults has to run before options are applied, because it overwrites
// fields with their defaults and installs after_option. From then on priorities carry the
// dependencies: several handlers read fields that other options must already have set, such as the
// device, the fill or the compile-only flag.
DriverOptions opts;

namespace {

// ---- helpers ------------------------------------------------------------------

const char *display(const OptionRecord *rec) { return jropt_displayName(rec); }

// One-letter options take their argument right after the letter; a leading
// '=' ("-E=file") is skipped as well.
const char *skipEquals(const char *arg) {
  // Null and empty arguments both come back as null, so "-E" and "-E=" look the same to the
  // handler. One '=' is skipped, no more: "==x" yields "=x".
  if (arg && *arg == '=') ++arg;
  return arg && *arg ? arg : nullptr;
}

// The list is taken by reference so that it can be created on first use. Options applied before
// a_init may therefore add to a list as well; a_init creates just the lists that are still null.
void addTo(Vector *&list, const char *text) {
  if (!list) list = vec_new();
  vec_add(list, cache_string(text));
}

// The directory must exist already; nothing is created here. Callers store the result without a
// test, so they count on msg_fatal not returning.
const char *absoluteDir(const char *dir) {
  if (!osdep_isDirectory(dir)) msg_fatal(1180, dir);
  return cache_absolutePath(dir);
}

// The -1 for anything that is no digit, the terminating zero included, is what ends the scanning
// loops in readHex and h_serial.
int hexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal digits at *p ("0x" accepted); advances *p.  False when none.
bool readHex(const char **p, uint64_t *value) {
  // Works on a local pointer, so that on failure neither `*p` nor `*value` has changed and the
  // caller can still report the original text.
  const char *s = *p;
  // The prefix is skipped only when a digit follows it. A bare "0x" is thus read as the number 0
  // with `*p` left at the 'x', which callers that check for the end of the text then reject.
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hexDigit(s[2]) >= 0) s += 2;
  if (hexDigit(*s) < 0) return false;
  uint64_t v = 0;
  // Once v exceeds UINT64_MAX >> 4, another shift would push bits out at the top, so the value
  // sticks at UINT64_MAX. Sixteen F digits still fit, since v equals the limit before the last of
  // them; a seventeenth saturates. The remaining digits are still consumed, so `*p` ends up behind
  // the whole number.
  for (; hexDigit(*s) >= 0; ++s)
    v = v > (UINT64_MAX >> 4) ? UINT64_MAX : (v << 4) | static_cast<uint64_t>(hexDigit(*s));
  *value = v;
  *p = s;
  return true;
}

// Decimal digits at *p (a sign accepted); advances *p.  Values beyond the
// range of long saturate.  False when there is no digit.
bool readDec(const char **p, long *value) {
  // As in readHex, a local pointer keeps `*p` and `*value` unchanged on failure; a sign with no
  // digit after it fails without being consumed.
  const char *s = *p;
  bool neg = *s == '-';
  if (neg || *s == '+') ++s;
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  const uint64_t max = static_cast<uint64_t>(LONG_MAX);
  uint64_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*s)); ++s) {
    v = v * 10 + static_cast<uint64_t>(*s - '0');
    if (v > max) v = max;
  }
  *value = neg ? -static_cast<long>(v) : static_cast<long>(v);
  *p = s;
  return true;
}

// ---- build control and outputs --------------------------------------------------

int h_pre(OptionRecord *, const char *) {
  // compileOnly is set along with preOnly because other code tests it too: set_output_name, for
  // one, picks the extension by it. The record's priority of 1010 keeps this apart from -O at
  // 1000, which needs the flag already set.
  opts.preOnly = 1;
  opts.compileOnly = 1;
  return 0;
}

// Sets compileOnly for the same reason as h_pre: the choice of output extension depends on it.
int h_pass1(OptionRecord *, const char *) {
  opts.pass1Only = 1;
  opts.compileOnly = 1;
  return 0;
}

int h_O(OptionRecord *, const char *arg) {
  // set_output_name reads compileOnly and kv8cc to choose the extension, so the options that set
  // them must have been applied before this one. A directory in the name goes through
  // set_output_dir and can therefore clash with --outdir.
  set_output_name(skipEquals(arg) ? skipEquals(arg) : arg);
  opts.outputGiven = 1;
  return 0;
}

int h_outdir(OptionRecord *, const char *arg) {
  set_output_dir(arg);
  return 0;
}

int h_objdir(OptionRecord *, const char *arg) {
  opts.objDir = absoluteDir(arg);
  return 0;
}

int h_M(OptionRecord *, const char *arg) {
  // Two fields, because a map can be asked for without a name: mapGiven records the request, and a
  // null mapFile means that no file was named.
  opts.mapGiven = 1;
  opts.mapFile = skipEquals(arg);
  return 0;
}

int h_G(OptionRecord *, const char *arg) {
  const char *file = skipEquals(arg);
  opts.symGiven = 1;
  // "-Goff", in upper or lower case, and a plain "-G" both leave symFile null while symGiven is
  // set. Code that needs to know whether a name exists must test symFile, not symGiven.
  opts.symFile = file && strcasecmp(file, "off") != 0 ? file : nullptr;
  // Changes the value for unassigned vectors only when the user has not chosen one: a device with
  // a vector table gets the software breakpoint, others are left unprogrammed. The useCount test
  // works only if --undefints (1011) is applied before -G (1010), and a device must have been
  // selected by then.
  if (opts.chip && !opts.undefintsGiven) {
    OptionRecord *r = jropt_findId(option_table, OID_UNDEFINTS);
    if (r && r->useCount == 0)
      opts.undefints = chip_supportsIVT(opts.chip) ? UNDEF_SWBP : UNDEF_IGNORE;
  }
  return 0;
}

int h_html(OptionRecord *, const char *) {
  // Accepted for command lines that still carry it: message 1428 is issued and no field changes.
  msg(1428, "--html");
  return 0;
}

int h_kv8cc(OptionRecord *, const char *) {
  opts.kv8cc = 1;
  return 0;
}

// ---- language, code generation and assembly ----------------------------------------

int h_strict(OptionRecord *, const char *) {
  msg(913, "--strict");
  opts.strict = 1;
  return 0;
}

int h_N(OptionRecord *, const char *arg) {
  // The table lets -N come without an argument, so the null case has to be caught here. The next
  // line dereferences arg and relies on msg_fatal not returning.
  if (!arg) msg_fatal(2041, "-N");
  if (*arg == '=') ++arg;
  // strtol yields 0 for text that is no number, which falls under the range check below, and it
  // ignores anything after the digits, so "-N64x" means 64.
  long n = std::strtol(arg, nullptr, 10);
  // Out-of-range values in both directions become 255 rather than the nearest bound: "-N20" gives
  // 255, not 31, together with message 2046.
  if (n < 31 || n > 255) {
    msg(2046, 31, 255, 255);
    n = 255;
  }
  opts.identLength = n;
  return 0;
}

// ---- device and memory --------------------------------------------------------------

int h_chip(OptionRecord *, const char *arg) {
  select_device(arg);
  return 0;
}

int h_dfp(OptionRecord *, const char *arg) {
  // The normalized path is a heap string that this function owns. It is released with free only
  // after cache_string has read it, and opts.dfp refers to the cached string.
  char *norm = osdep_normalizePath(arg);
  opts.dfp = cache_string(norm);
  free(norm);
  // The device data is looked up in "vyk" below the given directory. When that path cannot be
  // registered, the message shows the argument as the user typed it, not the derived path.
  const char *dat = cache_pathJoin(opts.dfp, "vyk");
  if (!reg_set_path(REG_DAT, dat)) msg_fatal(1180, arg);
  return 0;
}

// Callbacks for parse_range_edits, which passes the option record through as an untyped pointer.
// Adding a range hands on the whole record, while removing one needs just its id.
void userRangeAdd(void *rec, uint64_t lo, uint64_t hi) {
  add_user_range(static_cast<OptionRecord *>(rec), lo, hi);
}

void userRangeRemove(void *rec, uint64_t lo, uint64_t hi) {
  exclude_user_range(static_cast<OptionRecord *>(rec)->id, lo, hi);
}

// --rom=spec and --ram=spec.
int h_memory(OptionRecord *rec, const char *spec) {
  // Two records share this handler, so the id decides the space. The specification is then reduced
  // step by step: an optional "default", a possible clearing of the space, the word "none", the
  // tag of another space, and last a list of range edits.
  int space = rec->id == OID_RAM ? SPACE_DATA : SPACE_CODE;
  const char *name = display(rec);
  const char *p = spec;
  // "default" keeps the device's ranges and may be followed by a comma and edits: for
  // "default,-100-1FF" p moves on to "-100-1FF" and the space is not cleared. Any other character
  // after the word is an error.
  if (strncasecmp(p, "default", 7) == 0) {
    if (p[7] == '\0') return 0;
    if (p[7] != ',') msg_fatal(906, name);
    p += 8;
  } else {
    // A leading sign means an edit of the existing ranges. Without one the specification replaces
    // them, so the space has to be emptied before new ranges are added.
    if (*p != '+' && *p != '-') space_clearRanges(space);
    // A sign on its own is an edit with nothing in it and leaves the ranges as they are.
    if ((p[0] == '+' || p[0] == '-') && p[1] == '\0') return 0;
  }
  // Needs no action of its own: a plain "none" has already had the space cleared above, and
  // "default,none" leaves the device's ranges standing.
  if (strcasecmp(p, "none") == 0) return 0;
  // With no '-' after the first character the text cannot be a lo-hi range, so it is taken as the
  // tag of another space whose ranges are to be used. The search starts at p + 1 so that a leading
  // '-', which marks a removal, is not mistaken for the dash of a range.
  if (*p && !std::strchr(p + 1, '-')) {
    bool add = *p == '+';
    const char *tag = add ? p + 1 : p;
    int other = space_byTag(tag);
    if (other < 0) msg_fatal(907, tag, name);
    // A space cannot take ranges from itself; without this test, a plain tag would refer to the
    // space that was cleared a few lines above.
    if (other == space) msg_fatal(906, name);
    // The last argument tells whether a '+' was given, that is, whether the other space's ranges
    // come in addition to those already here.
    space_takeRanges(space, other, add ? 1 : 0);
    return 0;
  }
  if (!parse_range_edits(p, rec, userRangeAdd, userRangeRemove)) msg_fatal(906, name);
  return 0;
}

void h_codeoffset(OptionRecord *rec, uint64_t value) { codeoffset_option(rec, value); }

int h_fill(OptionRecord *, const char *arg) {
  opts.fill = arg;
  return 0;
}

int h_serial(OptionRecord *rec, const char *arg) {
  opts.serial = arg;
  // Counts the hexadecimal digits at the start of the code; the count stops at the '@' or at any
  // other character that is no digit.
  size_t digits = 0;
  while (hexDigit(arg[digits]) >= 0) ++digits;
  const char *at = std::strchr(arg, '@');
  uint64_t addr = 0;
  // The option text is stored in either case; without a readable address no range is reserved and
  // no message is given here.
  if (at) {
    const char *p = at + 1;
    if (readHex(&p, &addr)) {
      // Four hexadecimal digits fill one 16-bit program word, rounded up. For "12345@100" there
      // are 5 digits, (5 + 3) / 4 = 2 words, and 0x100 to 0x101 are taken out of the free ranges.
      uint64_t words = (digits + 3) / 4;
      // With no digits the end would be addr - 1, below the start, hence the test for zero words.
      if (words) exclude_user_range(rec->id, addr, addr + words - 1);
    }
  }
  return 0;
}

int h_checksum(OptionRecord *rec, const char *arg) {
  ChecksumSpec &c = opts.checksum;
  // Each --checksum starts from a fresh specification, so nothing of an earlier one mixes into it.
  // This also clears `given`, which is set again only when the whole argument has been accepted;
  // every early return below leaves the checksum switched off.
  c = ChecksumSpec{};
  c.algorithm = 2;
  // -2 marks the width as not given. The size calculation at the end tests for it to choose a
  // default by algorithm.
  c.width = -2;
  c.codeRepeat = 1;
  c.skipCount = 1;
  const char *p = arg;
  // The fixed part "start-end@destination" is read from left to right, all three in hexadecimal,
  // with a message of its own for each piece that is missing.
  if (!readHex(&p, &c.start)) {
    msg(1241, "--checksum");
    return 0;
  }
  // The increment happens even when the character is the terminating zero, but then the comparison
  // fails first, readHex is not called and the function returns without using p again.
  if (*p++ != '-' || !readHex(&p, &c.end)) {
    msg(1242);
    return 0;
  }
  if (*p++ != '@' || !readHex(&p, &c.dest)) {
    msg(1243);
    return 0;
  }
  while (*p == ',') {
    ++p;
    size_t n = std::strcspn(p, ",");
    // The item is copied out so that it has its own terminating zero. The tests for `*v == '\0'`
    // below can then demand that a value was read to its end: "width=2x" is refused.
    std::string item(p, n);
    p += n;
    const char *v = std::strchr(item.c_str(), '=');
    // An item without '=' is an error, and so is the empty one that a trailing or doubled comma
    // produces, because strcspn returns 0 for it.
    bool ok = v != nullptr;
    std::string key = ok ? item.substr(0, static_cast<size_t>(v - item.c_str())) : item;
    if (ok) ++v;
    if (ok && key == "width") {
      ok = readDec(&v, &c.width) && *v == '\0';
    } else if (ok && key == "algorithm") {
      // The algorithm may be written in hexadecimal with a prefix or in decimal. Only the decimal
      // form takes a sign, which the negative algorithm numbers in the switch below need.
      if (v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        uint64_t h = 0;
        ok = readHex(&v, &h) && *v == '\0';
        c.algorithm = static_cast<long>(h);
      } else {
        ok = readDec(&v, &c.algorithm) && *v == '\0';
      }
    } else if (ok && key == "offset") {
      ok = readHex(&v, &c.offset) && *v == '\0';
    } else if (ok && key == "polynomial") {
      ok = readHex(&v, &c.polynomial) && *v == '\0';
      // A separate flag is needed because 0 is a value the user can write: it tells a given
      // polynomial from an absent one.
      c.hasPolynomial = ok;
    } else if (ok && key == "revword") {
      ok = readDec(&v, &c.revword) && *v == '\0';
    } else if (ok && key == "skip") {
      // The width is a single digit, optionally followed by '.' and a count: "skip=4.2" gives
      // skipWidth 4 and skipCount 2. In "skip=12" the '2' is left over and the item is rejected.
      // With no count, skipCount keeps its initial 1.
      ok = std::isdigit(static_cast<unsigned char>(v[0])) != 0;
      if (ok) {
        c.skipWidth = v[0] - '0';
        ++v;
        if (*v == '.') {
          ++v;
          ok = readDec(&v, &c.skipCount);
        }
        ok = ok && *v == '\0';
      }
    } else if (ok && key == "code") {
      const char *start = v;
      ok = readHex(&v, &c.code);
      // The digits are counted in the text and not derived from the value, so leading zeros count:
      // "code=0x0034" is 6 characters less the 2 of the prefix, so 4 digits. A bare "0x" reads one
      // character, gives -1 and is refused by the range check.
      int digits = static_cast<int>(v - start);
      if (start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) digits -= 2;
      ok = ok && digits >= 1 && digits <= 8;
      c.codeDigits = digits;
      if (ok && *v == '.') {
        ++v;
        // The repeat count is a divisor in the size calculation below, so zero and negative values
        // must be refused here.
        ok = readDec(&v, &c.codeRepeat) && c.codeRepeat > 0;
      }
      ok = ok && *v == '\0';
    } else {
      ok = false;
    }
    // One bad item drops the whole option: the function returns before `given` is set, before a
    // fill is chosen and before memory is reserved.
    if (!ok) {
      msg(1236, "--checksum", item);
      return 0;
    }
  }
  // The loop ends at the first character that is no comma, so text directly behind the
  // destination, as in "0-FF@100x", is caught here.
  if (*p != '\0') {
    msg(1236, "--checksum", p);
    return 0;
  }
  c.given = 1;
  // Unused words inside the checksummed range need a defined content, so a fill over that range is
  // made up when the user gave none: start 0 and end 7FF give "@0x0:0x7FF" behind the default
  // word. --fill must have been applied before, or this would not see it; the table has it at 1000
  // and --checksum at 999.
  if (!opts.fill)
    opts.fill = cache_sprintf("%s@0x%llX:0x%llX", default_fill_word(),
                              static_cast<unsigned long long>(c.start),
                              static_cast<unsigned long long>(c.end));
  // From here on size counts the bytes that the stored result takes up in program memory, first
  // for the bare checksum and then with the code bytes added.
  uint64_t size = 2;
  if (c.width == -2) {
    switch (c.algorithm) {
    case -9: case -7: case 7: case 9: size = 2; break;
    case -8: case 8: size = 4; break;
    case 10: size = 32; break;
    default: size = 2; break;
    }
  } else {
    // A negative width takes as much room as the positive one, so only its magnitude counts here.
    uint64_t w = static_cast<uint64_t>(c.width < 0 ? -c.width : c.width);
    // For algorithm 10 the width is given in bits: 256 / 8 = 32 bytes, the same as the default for
    // that algorithm above. For the others it is already in bytes.
    size = c.algorithm == 10 ? w / 8 : w;
  }
  // After every codeRepeat bytes of checksum come the code's own bytes, two digits each. With
  // width 4 and a two-digit code the total is 4 + (4 / 1) * 1 = 8 bytes, or 4 + (4 / 2) * 1 = 6
  // with a repeat of 2.
  if (size != 0 && c.codeDigits)
    size += (size / static_cast<uint64_t>(c.codeRepeat)) * static_cast<uint64_t>(c.codeDigits / 2);
  c.resultSize = static_cast<uint32_t>(size);
  // Addresses count 16-bit words, so the bytes are halved: 8 bytes reserve dest to dest + 3. Sizes
  // 0 and 1 reserve nothing, and the test keeps the end from falling below dest.
  if (size / 2 > 0) exclude_user_range(rec->id, c.dest, c.dest + size / 2 - 1);
  return 0;
}

// ---- preprocessor and pass options --------------------------------------------------

int h_D(OptionRecord *, const char *arg) {
  // A definition goes two ways: as text to the preprocessor's options, and split into name and
  // value to the macro list of info.h.
  addTo(opts.cppOptions, cache_concat("-D", arg));
  // The split is at the first '=', so "X=1=2" defines X as "1=2". A name without '=' is recorded
  // with a null value, which keeps it distinct from "X=", whose value is an empty string.
  const char *eq = std::strchr(arg, '=');
  if (eq) info_add_macro(cache_stringN(arg, static_cast<uint32_t>(eq - arg)), eq + 1);
  else info_add_macro(arg, nullptr);
  // Only the first seven characters are compared, so longer names that begin with __DEBUG, and
  // definitions with a value, have the same effect.
  if (std::strncmp(arg, "__DEBUG", 7) == 0) opts.keepRelocatableListings = 1;
  return 0;
}

int h_U(OptionRecord *, const char *arg) {
  addTo(opts.cppOptions, cache_concat("-U", arg));
  return 0;
}

int h_I(OptionRecord *, const char *arg) {
  addTo(opts.cppOptions, cache_concat("-I", arg));
  return 0;
}

int h_L(OptionRecord *, const char *arg) {
  // arg is what follows the letter L, so a second dash tells the two uses apart: "-L-x" hands "-x"
  // to the linker, while "-Lx" names the library "x".
  if (*arg == '-') addTo(opts.linkerOptions, arg);
  else addTo(opts.libraries, arg);
  return 0;
}

// This handler and the four below it add their text unchanged to the list of one pass, with no
// check of the option itself.
int h_A(OptionRecord *, const char *arg) { addTo(opts.asmOptions, arg); return 0; }
int h_W(OptionRecord *, const char *arg) { addTo(opts.cvtOptions, arg); return 0; }
int h_Z(OptionRecord *, const char *arg) { addTo(opts.ppPassOptions, arg); return 0; }
int h_R(OptionRecord *, const char *arg) { addTo(opts.parserOptions, arg); return 0; }
int h_T(OptionRecord *, const char *arg) { addTo(opts.libOptions, arg); return 0; }

int h_lkrmac(OptionRecord *, const char *arg) {
  // A name without a value is defined as 0: "FOO" becomes "-DFOO=0", while "FOO=3" becomes
  // "-DFOO=3".
  addTo(opts.lkrMacros, std::strchr(arg, '=') ? cache_concat("-D", arg)
                                              : cache_sprintf("-D%s=0", arg));
  return 0;
}

int h_depfile(OptionRecord *, const char *arg) {
  opts.depFile = arg;
  return 0;
}

// ---- messages, listings and reports ----------------------------------------------------

int h_E(OptionRecord *, const char *arg) {
  // The formats are switched on even when no file follows; a plain -E does nothing else.
  drv.msgFormatFlag = 1;
  msg_useFormats(1);
  const char *file = skipEquals(arg);
  if (!file) return 0;
  // A repeated -E replaces the earlier file. The pointer is cleared straight after the close,
  // because the tests below use it to see whether an open has succeeded.
  if (opts.errFile) std::fclose(opts.errFile);
  opts.errFile = nullptr;
  if (*file == '+') {
    ++file;
    // "r+" opens an existing file without truncating it, and the seek puts new messages behind the
    // old ones. A file that does not exist yet leaves the pointer null and is created by the "w"
    // open below.
    opts.errFile = std::fopen(file, "r+");
    if (opts.errFile) std::fseek(opts.errFile, 0, SEEK_END);
  }
  if (!opts.errFile) opts.errFile = std::fopen(file, "w");
  if (!opts.errFile) msg_fatal(141, "error", file);
  return 0;
}

// --errformat, --warnformat, --msgformat: the template, exported so that the
// passes inherit it.
int h_format(OptionRecord *rec, const char *arg) {
  // As with -E, naming any of the three options switches the formats on, even without a template.
  drv.msgFormatFlag = 1;
  msg_useFormats(1);
  if (!arg) return 0;
  const char *text = cache_string(arg);
  // The three records share this handler and differ by id; whatever is neither the error nor the
  // warning format is taken as the message format.
  if (rec->id == OID_ERRFORMAT) {
    opts.errFormat = text;
    osdep_setenv("JRN_ERR_FORMAT", text);
  } else if (rec->id == OID_WARNFORMAT) {
    opts.warnFormat = text;
    osdep_setenv("JRN_WARN_FORMAT", text);
  } else {
    opts.msgFormat = text;
    osdep_setenv("JRN_MSG_FORMAT", text);
  }
  // spine_setFormats takes all three templates at once, so the two that are not being changed have
  // to be passed again: the user's own if there is one, else the one the spine has at present.
  spine_setFormats(opts.errFormat ? opts.errFormat : spine_errorFormat(),
                   opts.warnFormat ? opts.warnFormat : spine_warningFormat(),
                   opts.msgFormat ? opts.msgFormat : spine_messageFormat());
  return 0;
}

int h_msgdisable(OptionRecord *rec, const char *arg) {
  if (!arg) msg_fatal(924, display(rec));
  // Repeated options add up: "520" followed by "1401" leaves "520,1401" in opts. Only the new part
  // goes to msg_disable_list, since the earlier numbers were handed over when their option was
  // applied.
  opts.msgDisable = opts.msgDisable ? cache_sprintf("%s,%s", opts.msgDisable, arg) : cache_string(arg);
  msg_disable_list(arg);
  return 0;
}

int h_lang(OptionRecord *, const char *arg) {
  if (arg) msg_setLanguage(msg_languageId(arg));
  return 0;
}

int h_kvdebug(OptionRecord *, const char *arg) {
  // A command-line --kvdebug= was parsed when the arguments were collected;
  // one from the options variable or file is parsed here.
  if (!cmdline_kvdebugGiven()) kvdebug_parse(cache_concat("--kvdebug=", arg));
  return 0;
}

int h_V(OptionRecord *, const char *) {
  // A counter and not a flag, so giving the option more than once can be told from giving it once.
  opts.verbose++;
  return 0;
}

int h_memorysummary(OptionRecord *, const char *) {
  // The bit is added to the field, so the reports chosen with --summary stay selected. An argument
  // is accepted by the table but not looked at.
  opts.summary |= SUM_XML;
  return 0;
}

int h_summarydir(OptionRecord *, const char *arg) {
  opts.summaryDir = arg;
  return 0;
}

int h_infofile(OptionRecord *, const char *arg) {
  opts.infoFile = arg;
  return 0;
}

// ---- actions and capture modes -----------------------------------------------------------

int h_help(OptionRecord *rec, const char *arg) {
  print_help(rec, arg);
  return 0;
}

int h_ver(OptionRecord *, const char *) {
  print_banner();
  return 0;
}

// Each path ends in cleanup, and no value is returned after the last call, so this function
// depends on cleanup ending the process.
int h_setup(OptionRecord *, const char *arg) {
  print_banner();
  // Without a directory the option is a query: it prints the installation directory, or an empty
  // line when there is none, and ends with status 0.
  if (!arg) {
    const char *dir = kvinstdir(KVINSTDIR_INSTALL);
    msg_print("%s", dir ? dir : "");
    cleanup(0);
  }
  if (!osdep_isDirectory(arg)) {
    // Reported, not fatal: the setup ends with its own status.
    msg_typed(1180, "E", "Directory \"%s\" does not exist.", arg);
    msg_typed(883, "M", "Setup failed.");
    cleanup(8);
  }
  // The host keeps no record of a setup: it always succeeds.
  msg_setLanguage(msg_systemLanguage());
  msg(881);
  cleanup(0);
}

int h_chipinfo(OptionRecord *rec, const char *arg) {
  // Four options lead here; the id tells list_devices which form of the list is wanted.
  list_devices(rec->id, arg);
  return 0;
}

int h_memmap(OptionRecord *, const char *arg) {
  print_banner();
  memmap_summary(arg);
  return 0;
}

// --getoption=app,file and --setoption=app,file.
int h_capture(OptionRecord *rec, const char *arg) {
  const char *comma = std::strchr(arg, ',');
  // The argument must be "app,file". The split is at the first comma, so the file name may contain
  // further commas while the program name may not.
  if (!comma) msg_fatal(904, display(rec));
  std::string app(arg, static_cast<size_t>(comma - arg));
  // Options can be read out for any pass but replaced only for those up to and including
  // PASS_SHELVER; the + 1 makes that last pass part of the loop.
  int limit = rec->id == OID_GETOPTION ? PASS_COUNT : PASS_SHELVER + 1;
  int pass = -1;
  // The name only has to occur somewhere in the program's name, and the first hit ends the loop.
  // The order of pass_programs therefore decides which pass a short, ambiguous name selects.
  for (int i = 0; i < limit && pass < 0; ++i)
    if (std::strstr(pass_programs[i], app.c_str())) pass = i;
  if (pass < 0) msg_fatal(905, display(rec));
  // There is one slot for each pass, shared by both options: a later file for the same pass
  // replaces the earlier one.
  pass_optionFile[pass] = cache_string(comma + 1);
  if (rec->id == OID_GETOPTION) {
    opts.quiet = 1;
    opts.getoption = 1;
  } else {
    opts.setoption = 1;
  }
  return 0;
}

// ---- nameless actions -----------------------------------------------------------------------

// -11: SIGINT handling and the driver's lists.
int a_init(OptionRecord *, const char *) {
  // A process started with SIGINT ignored keeps it that way; otherwise an interrupt goes to
  // cleanup with the signal number as its argument.
  if (!drv.sigintIgnored) std::signal(SIGINT, [](int sig) { cleanup(sig); });
  // Only lists that are still null are created, so entries added by options applied earlier
  // survive. Code that runs after this action can use all ten lists without testing for null.
  for (Vector **list : {&opts.cppOptions, &opts.asmOptions, &opts.cvtOptions, &opts.ppPassOptions,
                        &opts.parserOptions, &opts.libOptions, &opts.linkerOptions, &opts.libraries,
                        &opts.lkrMacros, &opts.inputs})
    if (!*list) *list = vec_new();
  // Without an installation directory nothing later can work, so this is checked before a device
  // is loaded.
  if (!kvinstdir(KVINSTDIR_INSTALL)) msg_fatal(1228);
  if (opts.std == STD_C90) opts.runtime &= ~RT_C90LIB;
  create_eeprom_space();
  return 0;
}

// --warn merely stores its choice in opts; this step passes the level on to the message printer.
// It must therefore follow --warn, which the priorities 2010 and 2009 express.
int a_warnlevel(OptionRecord *, const char *) {
  msg_setWarningLevel(static_cast<int32_t>(option_warnLevel()));
  return 0;
}

// A device must be selected; its errata become --errata's defaults.
int a_device(OptionRecord *, const char *) {
  // --info may be used without a device: the information is printed and the run ends there with
  // status 0. The message is reached only when neither was given, so --info (2000) and --chip
  // (1990) must both be applied before this action (1985).
  if (!opts.chip) {
    if (opts.info) {
      print_compiler_info();
      cleanup(0);
    }
    msg_fatal(902, "KV8");
  }
  // The device record's own list is preferred, and the "ERRATA" entry of the chip information is
  // the fallback. A device with neither leaves the defaults of --errata alone.
  const char *list = opts.chip->c_errata ? opts.chip->c_errata : chipinfo_getValue(opts.chip, "ERRATA");
  if (!list || !*list) return 0;
  OptionRecord *errata = jropt_findId(option_table, OID_ERRATA);
  // Starts from the bits already set, so the device's errata are added to them and do not replace
  // them.
  uint64_t bits = opts.errata;
  // The outer loop goes over the known errata and scans the device's whole list for each. A name
  // in the list that matches no entry is therefore passed over silently.
  for (OptionValue *v = errata->values; v && v->names; ++v) {
    for (const char *p = list; *p;) {
      size_t n = std::strcspn(p, ",;");
      // The length is compared first so that a mere beginning does not match: "bsr1" must not
      // select "bsr15". Case is ignored: the list "lfsr,RESET" adds 0x4 and 0x10, together 0x14.
      // The whole names field is compared, so entries of vErrata must not have aliases separated
      // by ';'.
      if (n == std::strlen(v->names) && strncasecmp(p, v->names, n) == 0) bits |= v->value;
      p += n;
      // Steps over the separator; without it the next strcspn would return 0 at the same place and
      // the loop would never end.
      if (*p) ++p;
    }
  }
  // Stored as the option's default and not just in opts, so this has to happen before --errata
  // itself is applied, one priority step later at 1984.
  jropt_setDefault(errata, bits);
  return 0;
}

int a_errorlimit(OptionRecord *, const char *) {
  // 0 stands for "not given" and leaves the message printer's own limit in force.
  if (opts.errors != 0) msg_setErrorLimit(static_cast<uint32_t>(opts.errors));
  return 0;
}

// After every applied option.
void after_option(int id) {
  // The text behind "elf:" lands in opts.elfSpec through the value table. It is split at ':' and
  // compared without regard to case; "elf:multilocs" sets the flag, and each unknown item gives
  // message 1468 while the rest are still read.
  if (id == OID_OUTPUT && (opts.output & OUT_ELF) && opts.elfSpec[0]) {
    for (const char *p = opts.elfSpec; *p;) {
      size_t n = std::strcspn(p, ":");
      std::string item(p, n);
      if (strcasecmp(item.c_str(), "multilocs") == 0) opts.multilocs = 1;
      else msg(1468, item);
      p += n;
      if (*p) ++p;
    }
  }
  // Both floating-point types get a 32-bit default whichever mode was chosen. These are defaults
  // only, so --ccmode has to be applied before --double and --float, as its priority of -12
  // against their 1000 provides.
  if (id == OID_CCMODE) {
    if (OptionRecord *r = jropt_findId(option_table, OID_DOUBLE)) jropt_setDefault(r, FP_32);
    if (OptionRecord *r = jropt_findId(option_table, OID_FLOAT)) jropt_setDefault(r, FP_32);
  }
}

// ---- values ---------------------------------------------------------------------------------

#define END_VALUES {0, nullptr, nullptr, nullptr, 0, 0}

// Each row of a value table holds the value, its names separated by ';', the help text, a buffer
// with its size for text after ':', and flags. The row with null names ends the table and must
// stay last. Buffers such as opts.elfSpec are arrays inside the global opts, so their addresses
// are fixed.
OptionValue vOutput[] = {
    {OUT_INTEL, "intel;inhx32", "Intel HEX file", nullptr, 0, 0},
    {OUT_MOT, "mot;motorola;s19", "Motorola S19 HEX file", nullptr, 0, 0},
    {OUT_BIN, "bin;binary", "Binary image", nullptr, 0, 0},
    {OUT_ELF, "elf", "ELF/DWARF debugging file", opts.elfSpec, OPT_SUBARG_MAX, OPTV_DEFAULT},
    {OUT_QCOF, "qcof;qcoff;vcoff", "COFF debugging file", nullptr, 0, 0},
    {OUT_LIB, "lib", "Library of object files", nullptr, 0, 0},
    {OUT_LPP, "lpp", "Library of intermediate code (p-code)", nullptr, 0, 0},
    {OUT_A, "a", nullptr, nullptr, 0, 0},
    {OUT_INHX032, "inhx032", "Intel HEX file with an initial extended address record", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vStd[] = {
    {STD_C90, "c89;c90", "ISO C90 (ANSI C89)", nullptr, 0, OPTV_DEFAULT},
    {STD_C99, "c99", "ISO C99", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vCcmode[] = {
    {CCMODE_JRN, "jrn", "Native compiler mode", nullptr, 0, OPTV_DEFAULT},
    {CCMODE_ZOT, "zot", "ZOT compatibility mode", nullptr, 0, 0},
    {CCMODE_IAR, "iar", "IAR compatibility mode", nullptr, 0, 0},
    END_VALUES,
};

// The values are bit masks that overlap on purpose. Level 2 is 0x10201, that is 0x10000, 0x200 and
// 0x1, and the speed and space values share 0x10001 and differ in 0x20000 and 0x40000. Each
// numbered level contains 0x1, the value of "asm", so a test for one level must compare more than
// that bit.
OptionValue vOpt[] = {
    {0x101, "1", "Level 1 optimizations", nullptr, 0, 0},
    {0x10201, "2", "Level 2 optimizations", nullptr, 0, OPTV_DEFAULT},
    {0x10001, "4;5;6;7;8;9", nullptr, nullptr, 0, 0},
    {0x30001, "3;speed", "Favor speed over code size", nullptr, 0, 0},
    {0x50001, "s;space", "Favor code size over speed", nullptr, 0, 0},
    {0x80000, "g;debug", "Favor accurate debugging over optimization", nullptr, 0, 0},
    {0x200000, "local", "Optimize each function on its own", nullptr, 0, 0},
    {0x100000, "stable;invariant", nullptr, nullptr, 0, OPTV_NOTALL},
    {0x1, "asm", nullptr, nullptr, 0, 0},
    {0x2, "asmfile", "Optimize assembly source files", nullptr, 0, 0},
    END_VALUES,
};

// No row here or in vFloat is flagged as the default; the 32-bit default comes from after_option
// when --ccmode is applied.
OptionValue vFpSize[] = {
    {FP_24, "24", "24-bit floating point", nullptr, 0, 0},
    {FP_32, "32", "32-bit IEEE floating point", nullptr, 0, 0},
    END_VALUES,
};

// Separate from vFpSize because float has one more choice: to follow whatever size double has.
OptionValue vFloat[] = {
    {FP_DOUBLE, "double", "The size of double", nullptr, 0, 0},
    {FP_24, "24", "24-bit floating point", nullptr, 0, 0},
    {FP_32, "32", "32-bit IEEE floating point", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vChar[] = {
    {1, "unsigned", "Plain char is unsigned", nullptr, 0, 0},
    {2, "signed", "Plain char is signed", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vAddrqual[] = {
    {1, "ignore", "Ignore address space qualifiers", nullptr, 0, OPTV_DEFAULT},
    {2, "request", "Honour qualifiers where memory allows", nullptr, 0, 0},
    {4, "require", "Honour qualifiers or report an error", nullptr, 0, 0},
    {8, "reject", "Report an error for any qualifier", nullptr, 0, 0},
    END_VALUES,
};

// Each stack model has its own buffer for the text after ':', so a size given for one model does
// not overwrite that of another.
OptionValue vStack[] = {
    {STACK_COMPILED, "compiled;nonreentrant", "Compiled (static) stack for all functions",
     opts.stackArg[0], OPT_SUBARG_MAX, OPTV_DEFAULT},
    {STACK_HYBRID, "hybrid", "Compiled stack, software stack for reentrant functions",
     opts.stackArg[1], OPT_SUBARG_MAX, 0},
    {STACK_SOFTWARE, "software;reentrant", "Software stack for all functions", opts.stackArg[2],
     OPT_SUBARG_MAX, 0},
    END_VALUES,
};

OptionValue vParser[] = {
    {1, "lean", "Standard parser output", nullptr, 0, OPTV_DEFAULT},
    {2, "rich", "Parser output with extra type information", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vPragmaconfig[] = {
    {1, "driver", "The driver programs the configuration words", nullptr, 0, 0},
    {2, "as", "The assembler programs the configuration words", nullptr, 0, OPTV_DEFAULT},
    END_VALUES,
};

// The default is "none" with value 1, while 0 selects the standard graph. A field that was merely
// zeroed would thus ask for a graph, so the default must be set explicitly, as
// options_initDefaults does.
OptionValue vCallgraph[] = {
    {0, "std", "Standard call graph", nullptr, 0, 0},
    {2, "crit", "Critical paths of the call graph", nullptr, 0, 0},
    {3, "full", "Full call graph", nullptr, 0, 0},
    {1, "none", "No call graph", nullptr, 0, OPTV_DEFAULT},
    END_VALUES,
};

OptionValue vCodecov[] = {
    {0, "none", "No code coverage", nullptr, 0, 0},
    {1, "ram", "Record code coverage in RAM", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vIsa[] = {
    {0, "std", "Standard instruction set", nullptr, 0, 0},
    {1, "xinst", "Extended instruction set", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vCp[] = {
    {1, "16", "16-bit code pointers", nullptr, 0, 0},
    {2, "24", "24-bit code pointers", nullptr, 0, 0},
    {4, "auto", "Code pointer size from the device", nullptr, 0, OPTV_DEFAULT},
    END_VALUES,
};

OptionValue vB[] = {
    {1, "s;small", "Small memory model", nullptr, 0, 0},
    {2, "l;large", "Large memory model", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vEmi[] = {
    {1, "bytewrite", "Byte write mode", nullptr, 0, 0},
    {2, "byteselect", "Byte select mode", nullptr, 0, 0},
    {4, "wordwrite", "Word write mode", nullptr, 0, 0},
    END_VALUES,
};

// One bit for each entry, so that work-arounds can be combined. The names are also what a_device
// compares with the errata list in the device data: renaming one here would silently stop devices
// from selecting it.
OptionValue vErrata[] = {
    {0x1, "4000", "Program memory access at the 4000h boundary", nullptr, 0, 0},
    {0x2, "fastints", "Fast interrupt shadow registers", nullptr, 0, 0},
    {0x4, "lfsr", "LFSR instruction", nullptr, 0, 0},
    {0x8, "minus40", "Program memory reads at -40 degrees", nullptr, 0, 0},
    {0x10, "reset", "GOTO instruction at the reset vector", nullptr, 0, 0},
    {0x20, "bsr15", "Flag BSR set to 15", nullptr, 0, 0},
    {0x40, "daw", "Broken DAW instruction", nullptr, 0, 0},
    {0x80, "eedat", "EEDAT register access", nullptr, 0, 0},
    {0x100, "eeadr", "EEADR register access", nullptr, 0, 0},
    {0x200, "eelvd", "EEPROM writes and the low-voltage detector", nullptr, 0, 0},
    {0x400, "fllvd", "Flash writes and the low-voltage detector", nullptr, 0, 0},
    {0x800, "tblwtint", "Table writes and interrupts", nullptr, 0, 0},
    {0x1000, "FW4000", "Flash writes at the 4000h boundary", nullptr, 0, 0},
    {0x2000, "resetram", "RAM contents after a reset", nullptr, 0, 0},
    {0x4000, "fetch", "Instruction fetch after a program memory read", nullptr, 0, 0},
    {0x8000, "clocksw", "Clock switching", nullptr, 0, 0},
    {0x10000, "branch", "Branches across page boundaries", nullptr, 0, 0},
    {0x20000, "brknop2", "Two NOPs after a breakpoint", nullptr, 0, 0},
    {0x40000, "nvmreg", "NVM register access", nullptr, 0, 0},
    {0x80000, "bsr63", "Flag BSR set to 63", nullptr, 0, 0},
    END_VALUES,
};

// This is a set, so several rows carry the default flag at once. "oscval" and "ivt" also take text
// after ':', each into its own buffer.
OptionValue vRuntime[] = {
    {RT_INIT, "init", "Initialize variables", nullptr, 0, OPTV_DEFAULT},
    {RT_CLEAR, "clear", "Clear uninitialized variables", nullptr, 0, OPTV_DEFAULT},
    {RT_CLIB, "clib", "Link in the C library", nullptr, 0, OPTV_DEFAULT},
    {RT_C90LIB, "c90lib", "Use the C90 libraries", nullptr, 0, 0},
    {RT_CINC, "cinc", "Search the C library's header directory", nullptr, 0, OPTV_DEFAULT},
    {RT_CLINK, "clink", "Link in the compiler's support libraries", nullptr, 0, OPTV_DEFAULT},
    {RT_CMACROS, "cmacros", "Predefine the compiler's macros", nullptr, 0, OPTV_DEFAULT},
    {RT_CONFIG, "config", "Program the device's default configuration words", nullptr, 0, 0},
    {RT_FLP, "flp", "Include floating-point support", nullptr, 0, 0},
    {RT_KEEP, "keep", "Keep the generated start-up module", nullptr, 0, OPTV_DEFAULT},
    {RT_NO_STARTUP, "no_startup", "Do not link the start-up module", nullptr, 0, 0},
    {RT_STACK_CHECK, "stack_check", nullptr, nullptr, 0, 0},
    {RT_OSCCAL, "osccal", "Calibrate the oscillator at start-up", nullptr, 0, OPTV_DEFAULT},
    {RT_RESETBITS, "resetbits", "Preserve the reset status bits", nullptr, 0, 0},
    {RT_DOWNLOAD, "download", "Condition the HEX file for a bootloader", nullptr, 0, 0},
    {RT_STACKCALL, "stackcall", "Allow calls beyond the hardware stack depth", nullptr, 0, 0},
    {RT_OSCVAL, "oscval", "Set the oscillator calibration value", opts.oscvalArg, OPT_SUBARG_MAX, 0},
    {RT_PLIB, "plib", "Link in the peripheral library", nullptr, 0, 0},
    {RT_STACKWARN, "stackwarn", nullptr, nullptr, 0, OPTV_DEFAULT},
    {RT_IVT, "ivt", "Interrupt vector table base address", opts.ivtArg, OPT_SUBARG_MAX, OPTV_DEFAULT},
    {RT_RAMTEST, "ramtest", nullptr, nullptr, 0, 0},
    END_VALUES,
};

OptionValue vUndefints[] = {
    {UNDEF_IGNORE, "ignore", "Leave unassigned vectors unprogrammed", nullptr, 0, 0},
    {UNDEF_RESET, "reset", "Program a reset instruction", nullptr, 0, 0},
    {UNDEF_SWBP, "swbp", "Program a software breakpoint", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vDebugger[] = {
    {DBG_NONE, "none", "No debugger", nullptr, 0, OPTV_DEFAULT},
    {DBG_QDX2, "qdx2", "QDX2 in-circuit debugger", nullptr, 0, 0},
    {DBG_QDX3, "qdx3", "QDX3 in-circuit debugger", nullptr, 0, 0},
    {DBG_BRANDLE2, "brandle2", "Brandle 2 emulator", nullptr, 0, 0},
    {DBG_BRANDLE3, "brandle3", "Brandle 3 emulator", nullptr, 0, 0},
    {DBG_VEMORA, "vemora", "Vemora in-circuit emulator", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vDep[] = {
    {DEP_STOP, "stop", "Stop after making the dependency files", nullptr, 0, OPTV_DEFAULT},
    {DEP_LIST, "list", "Dependency files as lists", nullptr, 0, OPTV_DEFAULT},
    {DEP_GCC, "gcc", "Dependency files in GCC style", nullptr, 0, OPTV_DEFAULT},
    {DEP_SYS, "sys", "Include system headers", nullptr, 0, OPTV_DEFAULT},
    END_VALUES,
};

// Negative levels are kept as unsigned 64-bit values: -9 is stored as 0xFFFFFFFFFFFFFFF7 and has
// to be read back as a signed number, not compared as it stands. The levels in between have an
// empty help text.
OptionValue vWarn[] = {
    {static_cast<uint64_t>(-9), "-9", "Least warnings", nullptr, 0, 0},
    {static_cast<uint64_t>(-8), "-8", "", nullptr, 0, 0},
    {static_cast<uint64_t>(-7), "-7", "", nullptr, 0, 0},
    {static_cast<uint64_t>(-6), "-6", "", nullptr, 0, 0},
    {static_cast<uint64_t>(-5), "-5", "", nullptr, 0, 0},
    {static_cast<uint64_t>(-4), "-4", "", nullptr, 0, 0},
    {static_cast<uint64_t>(-3), "-3", "", nullptr, 0, 0},
    {static_cast<uint64_t>(-2), "-2", "", nullptr, 0, 0},
    {static_cast<uint64_t>(-1), "-1", "", nullptr, 0, 0},
    {0, "0", "Default warnings", nullptr, 0, OPTV_DEFAULT},
    {1, "1", "", nullptr, 0, 0},
    {2, "2", "", nullptr, 0, 0},
    {3, "3", "", nullptr, 0, 0},
    {4, "4", "", nullptr, 0, 0},
    {5, "5", "", nullptr, 0, 0},
    {6, "6", "", nullptr, 0, 0},
    {7, "7", "", nullptr, 0, 0},
    {8, "8", "", nullptr, 0, 0},
    {9, "9", "Most warnings", nullptr, 0, 0},
    END_VALUES,
};

// "file" is no report of its own but sends the chosen ones to files, so it is useful only together
// with other values.
OptionValue vSummary[] = {
    {SUM_PSECT, "psect", "Summary of psect usage", nullptr, 0, 0},
    {SUM_CLASS, "class", "Summary of class usage", nullptr, 0, 0},
    {SUM_MEM, "mem", "Summary of memory usage", nullptr, 0, OPTV_DEFAULT},
    {SUM_HEX, "hex", "Summary of the HEX file", nullptr, 0, 0},
    {SUM_FILE, "file", "Summary written to a file", nullptr, 0, 0},
    {SUM_XML, "xml", "Memory summary in XML", nullptr, 0, 0},
    {SUM_XMLFULL, "xmlfull", "Full memory summary in XML", nullptr, 0, 0},
    {SUM_SHA1, "sha1", "SHA-1 hash of the HEX file", nullptr, 0, 0},
    {SUM_SHA256, "sha256", "SHA-256 hash of the HEX file", nullptr, 0, 0},
    END_VALUES,
};

OptionValue vInfo[] = {
    {INFO_BUILTINS, "builtins", "Built-in functions", nullptr, 0, 0},
    {INFO_DEFINES, "defines", "Predefined macros", nullptr, 0, 0},
    {INFO_DEFVALS, "defvals", "Predefined macros with their values", nullptr, 0, 0},
    {INFO_DEVICES, "devices;chips", "Supported devices", nullptr, 0, 0},
    {INFO_HEADERS, "headers", "Header files", nullptr, 0, 0},
    {INFO_CONF, "conf", "Configuration file of predefined macros and built-in functions", nullptr, 0, 0},
    END_VALUES,
};

// constexpr, so that the help texts can be part of the table's constant initialization.
constexpr OptionHelp H(const char *title, const char *text) { return OptionHelp{title, text}; }
constexpr OptionHelp kNoHelp{nullptr, nullptr};  // not listed by --help

}  // namespace

// ---- the table ----------------------------------------------------------------------------------

#define FLAG(ID, NM, PRIO, FIELD, HELP)                                                      \
  {.id = ID, .name = NM, .priority = PRIO, .flags = 0, .kind = OPTK_FLAG, .number = &opts.FIELD, \
   .help = HELP}
// Binds the record to a field of opts by address, here and in CHOICE through .bits and in FLAG
// through .number, so the field must have the type of that pointer. Members left out of the braces
// are zero or null.
#define SET(ID, NM, PRIO, FL, FIELD, VALS, HELP)                                                   \
  {.id = ID, .name = NM, .priority = PRIO, .flags = FL, .kind = OPTK_SUBOPTS, .bits = &opts.FIELD, \
   .values = VALS, .help = HELP}
// Unlike SET it takes no flags, as all choices have an optional argument. The kind also decides
// how options_initDefaults fills the field.
#define CHOICE(ID, NM, PRIO, FIELD, VALS, HELP)                                                  \
  {.id = ID, .name = NM, .priority = PRIO, .flags = OPT_OPTARG, .kind = OPTK_CHOICE,             \
   .bits = &opts.FIELD, .values = VALS, .help = HELP}
// No storage is bound: the handler alone decides what happens to opts, and the same function may
// serve several records that differ by id.
#define HANDLER(ID, NM, PRIO, FL, FN, HELP) \
  {.id = ID, .name = NM, .priority = PRIO, .flags = FL, .kind = OPTK_HANDLER, .handler = FN, .help = HELP}
// With a null name there is nothing to type on the command line; such a record exists for its
// place in the priority order.
#define ACTION(ID, PRIO, FN) \
  {.id = ID, .name = nullptr, .priority = PRIO, .flags = 0, .kind = OPTK_HANDLER, .handler = FN}

// The last record's priority of 0 ends the table, so no real record may use 0. Mind the
// dependencies when changing a priority: --maxivyk (1991) must take effect before --chip (1990),
// that before a_device (1985), and that before --errata (1984). --rom and --ram (1980) edit the
// ranges the device brought and would lose their edits if it were loaded after them.
OptionRecord option_table[] = {
    // Build control and outputs.
    FLAG(OID_C, "C", 1010, compileOnly,
         H("Compile to object file", "Compile and assemble the sources to object files; do not link.")),
    FLAG(OID_S, "S", 1010, asmOnly,
         H("Compile to assembler", "Compile the C sources to assembly files and stop.")),
    HANDLER(OID_PRE, "pre", 1010, 0, h_pre,
            H("Preprocess only", "Run the preprocessor on the sources and stop.")),
    HANDLER(OID_PASS1, "pass1", 1010, 0, h_pass1,
            H("Produce Quorvane intermediate P-code",
              "Compile the C sources to intermediate code files and stop.")),
    HANDLER(OID_O, "O", 1000, OPT_ARG, h_O,
            H("Output file", "Name the output files after this base name (and put them in its directory).")),
    HANDLER(OID_OUTDIR, "outdir", 1000, OPT_ARG, h_outdir,
            H("Output directory", "Write the output files into this directory, which must exist.")),
    HANDLER(OID_OBJDIR, "objdir", 1000, OPT_ARG, h_objdir,
            H("Object files directory", "Write intermediate and object files into this directory, which must exist.")),
    SET(OID_OUTPUT, "output", 1000, OPT_OPTARG, output, vOutput,
        H("Output formats", "Select the kinds of output file to produce.")),
    FLAG(OID_NODEL, "nodel", 1000, nodel,
         H("Do not remove temporary files", "Keep the temporary files of the build after it ends.")),
    HANDLER(OID_M, "M", 1000, OPT_OPTARG, h_M,
            H("Generate map file", "Keep a link map: in the named file, or in <output>.map.")),
    HANDLER(OID_G, "G", 1010, OPT_OPTARG, h_G, kNoHelp),
    FLAG(OID_ASMLIST, "asmlist", 1000, asmlist,
         H("Generate assembler listing", "Write an assembler listing file for each module.")),
    FLAG(OID_WEAVER, "weaver", 1000, weaverListing,
         H("Generate C listing", "Write a C listing file for each module.")),
    HANDLER(OID_HTML, "html", 9955, OPT_OPTARG, h_html, kNoHelp),
    HANDLER(OID_KV8CC, "kv8cc", -1, OPT_OPTARG, h_kv8cc, kNoHelp),

    // Language, code generation and assembly.
    CHOICE(OID_STD, "std", -3, std, vStd,
           H("C standard support", "Select the C language standard of the sources.")),
    CHOICE(OID_CCMODE, "ccmode", -12, ccmode, vCcmode, kNoHelp),
    SET(OID_OPT, "opt", -1, OPT_OPTARG, opt, vOpt,
        H("Optimization options", "Select the optimizations of the code generator and the assembler.")),
    CHOICE(OID_DOUBLE, "double", 1000, dbl, vFpSize,
           H("Size of double type", "Select the size of the double type.")),
    CHOICE(OID_FLOAT, "float", 1000, flt, vFloat,
           H("Size of float type", "Select the size of the float type.")),
    CHOICE(OID_CHAR, "char", 1000, chr, vChar,
           H("Default character type (defunct)", "Plain char is always unsigned; this option has no effect.")),
    CHOICE(OID_ADDRQUAL, "addrqual", 1000, addrqual, vAddrqual,
           H("Specify address space qualifier handling",
             "Select how address space qualifiers such as near and far are honoured.")),
    CHOICE(OID_STACK, "stack", 1000, stack, vStack,
           H("Specify default stack model and size",
             "Select the stack model of functions; a size may follow the model after ':'.")),
    CHOICE(OID_PARSER, "parser", 1000, parser, vParser,
           H("Specify parser options", "Select the kind of output the parser writes.")),
    CHOICE(OID_PRAGMACONFIG, "pragmaconfig", 1000, pragmaconfig, vPragmaconfig, kNoHelp),
    CHOICE(OID_CALLGRAPH, "callgraph", 1000, callgraph, vCallgraph, kNoHelp),
    CHOICE(OID_CODECOV, "codecov", 1000, codecov, vCodecov,
           H("Set code coverage", "Instrument the program to record which code ran.")),
    FLAG(OID_LEANSYNTAN, "leansyntan", 1000, leansyntan, kNoHelp),
    FLAG(OID_SHROUD, "shroud", 1000, shroud,
         H("Shroud (obfuscate) generated syntan files",
           "Obfuscate the intermediate code files, for libraries shipped without sources.")),
    FLAG(OID_PROTO, "proto", 1000, proto, kNoHelp),
    HANDLER(OID_STRICT, "strict", 1000, 0, h_strict,
            H("Strict ANSI keywords", "Accept only the keywords of standard C.")),
    HANDLER(OID_N, "N", 1000, OPT_OPTARG, h_N,
            H("Identifier length", "Set the number of significant characters of identifiers (31 to 255).")),
    FLAG(OID_P, "P", 1000, preprocessAsm,
         H("Preprocess assembler", "Run the preprocessor on assembly sources.")),
    FLAG(OID_DEBUGFLP, "debugflp", 1000, debugflp, kNoHelp),
    CHOICE(OID_ISA, "isa", 1000, isa, vIsa, kNoHelp),
    FLAG(OID_PTR, "ptr", 1000, ptr, kNoHelp),
    CHOICE(OID_CP, "cp", 1000, cp, vCp, kNoHelp),
    CHOICE(OID_B, "B", 1000, bmodel, vB, kNoHelp),
    CHOICE(OID_EMI, "emi", 1000, emi, vEmi,
           H("External memory interface mode", "Select the mode of the external memory interface.")),
    {.id = OID_FORCEBANK, .name = "forcebank", .priority = 1000, .flags = OPT_DEFUNCT,
     .kind = OPTK_FLAG, .number = &opts.forcebank},

    // Device and memory.
    HANDLER(OID_CHIP, "chip", 1990, OPT_ARG, h_chip,
            H("Select processor", "Select the target device; --chipinfo lists the devices.")),
    FLAG(OID_MAXIVYK, "maxivyk", 1991, maxivyk,
         H("Maximize device", "Give the device the largest memories of its architecture.")),
    HANDLER(OID_DFP, "dfp", -1, OPT_ARG, h_dfp, kNoHelp),
    HANDLER(OID_ROM, "rom", 1980, OPT_ARG, h_memory,
            H("Specify ROM ranges",
              "Set, add (+) or remove (-) program memory ranges lo-hi; default keeps the device's.")),
    HANDLER(OID_RAM, "ram", 1980, OPT_ARG, h_memory,
            H("Specify RAM ranges",
              "Set, add (+) or remove (-) data memory ranges lo-hi; default keeps the device's.")),
    {.id = OID_CODEOFFSET, .name = "codeoffset", .priority = 1000, .flags = OPT_ARG, .kind = OPTK_HEX,
     .hex = h_codeoffset,
     .help = H("Specify ROM address", "Place the reset vector and the code at this program address.")},
    SET(OID_ERRATA, "errata", 1984, OPT_OPTARG, errata, vErrata,
        H("Specify errata work-arounds", "Select the work-arounds for device errata; the device gives the defaults.")),
    SET(OID_RUNTIME, "runtime", 1000, OPT_OPTARG, runtime, vRuntime,
        H("Run-time options", "Select what the run-time start-up code and libraries do.")),
    CHOICE(OID_UNDEFINTS, "undefints", 1011, undefints, vUndefints,
           H("Program Unassigned Interrupt Vectors",
             "Select what unassigned interrupt vectors are programmed with.")),
    CHOICE(OID_DEBUGGER, "debugger", 9995, debugger, vDebugger,
           H("Set debugger environment", "Reserve the memory the selected debugger needs.")),
    HANDLER(OID_FILL, "fill", 1000, OPT_ARG, h_fill,
            H("Specify a ROM-fill value for unused memory",
              "Fill unused program memory: value[@lo:hi], more than one may be given.")),
    HANDLER(OID_SERIAL, "serial", 1000, OPT_ARG, h_serial,
            H("Insert a hexadecimal code or serial number",
              "Store the hexadecimal code at an address: code@address.")),
    HANDLER(OID_CHECKSUM, "checksum", 999, OPT_ARG, h_checksum,
            H("Calculate a checksum and store the result in program memory",
              "Checksum start-end@destination, followed by ,width=, ,algorithm=, ,offset=, "
              ",polynomial=, ,revword=, ,skip= or ,code= items.")),

    // Preprocessor and pass options.
    HANDLER(OID_D, "D", 1000, OPT_ARG, h_D,
            H("Define preprocessor symbol", "Define a macro: -Dname or -Dname=value.")),
    HANDLER(OID_U, "U", 1000, OPT_ARG, h_U, H("Undefine preprocessor symbol", "Undefine a macro: -Uname.")),
    HANDLER(OID_I, "I", 1000, OPT_ARG, h_I,
            H("Specify include path", "Search this directory for included files.")),
    HANDLER(OID_L, "L", 1000, OPT_ARG, h_L,
            H("Set linker option", "-L-option passes an option to the linker; -Lname links a library.")),
    HANDLER(OID_A, "A", 1000, OPT_ARG, h_A, kNoHelp),
    HANDLER(OID_W, "W", 1000, OPT_ARG, h_W, kNoHelp),
    HANDLER(OID_Z, "Z", 1000, OPT_ARG, h_Z, kNoHelp),
    HANDLER(OID_R, "R", 1000, OPT_ARG, h_R, kNoHelp),
    HANDLER(OID_T, "T", 1000, OPT_ARG, h_T, kNoHelp),
    HANDLER(OID_LKRMAC, "lkrmac", 1000, OPT_ARG, h_lkrmac,
            H("Define a linker script macro", "Define a macro of linker scripts: name or name=value.")),

    // Dependencies.
    SET(OID_DEP, "dep", 1000, OPT_OPTARG, dep, vDep,
        H("Dependency file options", "Select the kind of dependency files to write.")),
    HANDLER(OID_DEPFILE, "depfile", 1000, OPT_ARG, h_depfile, kNoHelp),
    FLAG(OID_SCANDEP, "scandep", 1000, scandep,
         H("Scan for dependencies", "Write the dependency files of the sources and stop.")),

    // Messages, listings and reports.
    FLAG(OID_Q, "Q", -4, quiet, H("Quiet mode", "Print no banner, no errata and no source file names.")),
    HANDLER(OID_E, "E", 9990, OPT_OPTARG, h_E,
            H("Redirect compile errors",
              "Use the message formats; with a file, write the errors to it (+file appends).")),
    HANDLER(OID_ERRFORMAT, "errformat", 9970, OPT_OPTARG, h_format,
            H("Error format", "Set the format of error messages (%f file, %l line, %n number, %s text).")),
    HANDLER(OID_WARNFORMAT, "warnformat", 9960, OPT_OPTARG, h_format,
            H("Warning format", "Set the format of warning messages (%f file, %l line, %n number, %s text).")),
    HANDLER(OID_MSGFORMAT, "msgformat", 9960, OPT_OPTARG, h_format,
            H("Message format", "Set the format of advisory messages (%f file, %l line, %n number, %s text).")),
    HANDLER(OID_MSGDISABLE, "msgdisable", 9970, OPT_OPTARG, h_msgdisable,
            H("Disable warning messages", "Do not show the messages of these numbers (a comma list).")),
    CHOICE(OID_WARN, "warn", 2010, warn, vWarn,
           H("Warning level", "Show warnings of this level and above (-9 to 9).")),
    {.id = OID_ERRORS, .name = "errors", .priority = 1980, .flags = OPT_ARG, .kind = OPTK_INTEGER,
     .number = &opts.errors,
     .help = H("Maximum number of errors", "Stop after this many errors (20 when not given).")},
    HANDLER(OID_LANG, "lang", -2, OPT_OPTARG, h_lang, kNoHelp),
    HANDLER(OID_KVDEBUG, "kvdebug", -1, OPT_ARG, h_kvdebug, kNoHelp),
    HANDLER(OID_V, "V", 9955, 0, h_V, H("Verbose mode", "Print the command line of every pass.")),
    FLAG(OID_ECHO, "echo", 1000, echo, H("Echo command line", "Print the collected arguments.")),
    FLAG(OID_TIME, "time", 1000, time,
         H("Report compilation times", "Print the time each stage of the build took.")),
    FLAG(OID_EXEFAILMSG, "exefailmsg", 1000, exefailmsg, kNoHelp),
    SET(OID_SUMMARY, "summary", 2005, OPT_OPTARG, summary, vSummary,
        H("Summary options", "Select the memory summaries printed after the link.")),
    HANDLER(OID_MEMORYSUMMARY, "memorysummary", 1000, OPT_OPTARG, h_memorysummary, kNoHelp),
    HANDLER(OID_SUMMARYDIR, "summarydir", 1000, OPT_ARG, h_summarydir, kNoHelp),
    SET(OID_INFO, "info", 2000, OPT_OPTARG, info, vInfo, kNoHelp),
    HANDLER(OID_INFOFILE, "infofile", 2000, OPT_ARG, h_infofile, kNoHelp),

    // Actions and capture modes.
    HANDLER(OID_HELP, "help", 9973, OPT_OPTARG | OPT_ACTION, h_help,
            H("Help", "Print the list of options, or the help of the named option.")),
    HANDLER(OID_VER, "ver", 2000, OPT_ACTION, h_ver,
            H("Version information", "Print the compiler's name and version.")),
    HANDLER(OID_SETUP, "setup", -5, OPT_OPTARG | OPT_ACTION, h_setup,
            H("Setup the product", "Print the installation directory, or set the product up for a directory.")),
    HANDLER(OID_CHIPINFO, "chipinfo", 2000, OPT_ACTION, h_chipinfo,
            H("Chip information", "List the supported devices with their program memory size and RAM banks.")),
    HANDLER(OID_CHIPINFOHTML, "chipinfohtml", 2000, OPT_ACTION, h_chipinfo, kNoHelp),
    HANDLER(OID_CHIPINFORAW, "chipinforaw", 2000, OPT_ACTION, h_chipinfo, kNoHelp),
    HANDLER(OID_CHIPINFODUMP, "chipinfodump", 2000, OPT_OPTARG | OPT_ACTION, h_chipinfo, kNoHelp),
    HANDLER(OID_MEMMAP, "memmap", 1985, OPT_ARG | OPT_ACTION, h_memmap,
            H("Display memory map", "Print the memory summary of a map file.")),
    HANDLER(OID_GETOPTION, "getoption", 2000, OPT_ARG, h_capture,
            H("Get advanced options", "Write a pass's options to a file: app,file.")),
    HANDLER(OID_SETOPTION, "setoption", 2000, OPT_ARG, h_capture,
            H("Set advanced options", "Replace a pass's options by those of a file: app,file.")),

    // Nameless actions at fixed points.
    ACTION(OID_ACT_INIT, -11, a_init),
    ACTION(OID_ACT_WARNLEVEL, 2009, a_warnlevel),
    ACTION(OID_ACT_DEVICE, 1985, a_device),
    ACTION(OID_ACT_ERRORLIMIT, 1975, a_errorlimit),

    {.id = OID_NONE, .name = nullptr, .priority = 0},
};

// ---- operations used by the spine -------------------------------------------------------------

void options_initDefaults() {
  // The hook goes in first, so that it is in place before the first option is applied.
  jropt_setAfterOptionHook(after_option);
  for (OptionRecord *r = option_table; r->priority != 0; ++r) {
    // A choice holds exactly one value, so its default is assigned outright; the other kinds are
    // left to the engine. Both overwrite what the fields held, which is why this must not run
    // after options have been applied.
    if (r->kind == OPTK_CHOICE) *r->bits = jropt_defaultBits(r);
    else jropt_initDefaults(r);
  }
}

uint64_t options_optAll() { return jropt_allBits(jropt_findId(option_table, OID_OPT)); }

void select_device(const char *name) {
  // The memory spaces belong to the device selected before, so they go first, then the old device
  // record, and only then is the new one loaded. A second selection thus replaces the first
  // completely, including changes made to its ranges.
  space_freeAll();
  if (opts.chip) chipinfo_free(opts.chip);
  opts.chip = chipinfo_load(nullptr, name);
  // The name from the device record is preferred over the one typed, so chipName can differ from
  // the argument. It goes through the string cache because the record itself is freed when another
  // device is selected.
  opts.chipName = cache_string(opts.chip->c_name ? opts.chip->c_name : name);
  // The memories have to be enlarged before the classes are set up from them, and --maxivyk must
  // be known by the time a device is selected.
  if (opts.maxivyk) chip_setupMemory(opts.chip);
  setup_device_classes();
}

void set_output_dir(const char *dir) {
  const char *abs = absoluteDir(dir);
  // Both --outdir and a directory in -O arrive here. The absolute paths are compared, so the same
  // directory may be given twice in different spellings, while two different ones end the run with
  // message 1255.
  if (opts.outputDir && std::strcmp(opts.outputDir, abs) != 0) msg_fatal(1255);
  opts.outputDir = abs;
}

void set_output_name(const char *path) {
  // A missing or empty name leaves the base name and directory as they were.
  if (!path || !*path) return;
  const char *slash = std::strrchr(path, '/');
  if (slash) {
    size_t n = static_cast<size_t>(slash - path);
    // The slash is not part of the directory, except for a file directly in the root: "/app" has
    // its slash at position 0 and would otherwise give an empty name. "out/app.hex" gives the
    // directory "out" and the base "app.hex".
    set_output_dir(n == 0 ? "/" : cache_stringN(path, static_cast<uint32_t>(n)));
  }
  const char *base = slash ? slash + 1 : path;
  size_t len = std::strlen(base);
  // A trailing dot means that the name is to be used as it stands, with no extension added: "app."
  // stays "app.". The length is tested first because a path ending in a slash leaves an empty
  // base.
  if (len && base[len - 1] == '.') {
    opts.outputBase = cache_string(base);
    return;
  }
  // The extension follows what the run is to produce: "app" becomes "app.hex" for a full build,
  // "app.obj" when only compiling, and "app.o" when kv8cc is set as well. An extension the user
  // typed is replaced.
  const char *ext = opts.compileOnly ? (opts.kv8cc ? "o" : "obj") : "hex";
  opts.outputBase = cache_replaceExtension(base, ext);
}

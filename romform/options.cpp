// Option parsing of romform.
//
//   romform [options] [input [output]]
//
// Options come first; the first argument that does not begin with '-' is
// the input, the next the output, and every argument after the input is a
// file name.  Option letters are case-insensitive except g, x and 8.
#include "romform/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/linknum.h"
#include "romform/run.h"

namespace {

// Turns the argument strings into fields of RunState, checks how they combine, and later reads the
// checksum list into run.checks. romform_parseArgs walks the leading dash arguments, handing
// double-dash ones to longOption and the rest to option, then takes what remains as file names.
// The handlers mostly just set flags, so the order of options matters only where one handler reads
// a flag set by another. romform_checkOptions therefore has to run after the whole line is read.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// -E<file>: messages go to the file.  The message printer's output hook is
// process-wide and takes only the line, so the file is kept here.
FILE *g_msgFile = nullptr;
void msgToFile(const char *line) {
  std::fputs(line, g_msgFile);
}

[[noreturn]] void usage() {
  msg_fatal(529);
}

// -<n>[,<m>]: maximum record length and rounding.
void recordSize(RunState &run, const std::string &a) {
  const char *p = a.c_str() + 1;
  uint32_t n = 0;
  if (!parse_number(p, n) || (*p && *p != ',')) msg_fatal(404);
  // A length of 0 selects 16, so "-0,4" means records of 16 with rounding 4.
  run.maxRecord = n == 0 ? 16 : n;
  if (*p == ',') {
    ++p;
    uint32_t m = 0;
    // m & (m - 1) clears the lowest set bit, so only powers of two give 0: 8 & 7 is 0, but 12 & 11
    // is 8 and is refused. Accepted are 0, 1, 2, 4, 8 and 16.
    if (!parse_number(p, m) || *p || (m != 0 && (m > 16 || (m & (m - 1)) != 0))) msg_fatal(405);
    run.rounding = m;
  }
}

// An optional number after an option letter: absent leaves `value` alone.
void optionalNumber(const char *text, uint32_t &value, unsigned badMessage) {
  if (!*text) return;
  if (!parse_wholeNumber(text, value)) msg(badMessage);
}

void warningLevel(const std::string &a) {
  const char *t = a.c_str() + 2;
  if (!(*t == '-' || std::isdigit(static_cast<unsigned char>(*t)))) msg_fatal(393);
  long level = std::strtol(t, nullptr, 10);
  // strtol stops at the '!', so "-W-3!" gives level -3 and also makes warnings count as failures.
  // The flag is set even when the level is then refused.
  if (std::strchr(t, '!')) msg_setFailOnWarnings(1);
  if (level < -9)
    msg(523, static_cast<int>(level));
  else
    msg_setWarningLevel(static_cast<int32_t>(level));
}

void option(RunState &run, const std::string &a) {
  const char *rest = a.c_str() + 2;
  char c = a[1];
  if (c >= '0' && c <= '9') {
    // Has to come before recordSize, which would take "-8" as a record length of 8. Only the exact
    // text matches; "-8,4" is still a record size.
    if (a == "-8") {
      run.cpm86 = true;
      return;
    }
    recordSize(run, a);
    return;
  }
  // g and x are tested before the letter is folded to upper case, so -G and -X end up as unknown
  // options.
  if (c == 'g') {
    run.segTable = true;
    return;
  }
  if (c == 'x') {
    run.xout = run.segTable = true;
    run.xoutText = rest;
    return;
  }
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'A':
      run.segExe = run.segTable = true;
      optionalNumber(rest, run.exeParam, 406);
      return;
    case 'B': {
      size_t len = a.size();
      // Looks only at the length and the two outer characters: "-B0-FFFF" returns here with
      // run.binary untouched, while "-B100" is too short and is read as a base.
      if (len >= 7 && isHex(a[2]) && isHex(a[len - 1])) return;  // ignored as a whole
      run.binary = true;
      if (!run.outNamed) run.outName = "l.com";
      if (*rest) {
        if (!parse_wholeNumber(rest, run.binBase)) msg_fatal(408);
        run.binBaseSet = true;
      }
      return;
    }
    case 'C':
      run.checksums = true;
      run.checksumFile = rest;
      run.checksumStdin = !*rest;
      return;
    case 'D':
      run.binary = true;
      return;
    case 'E': {
      uint32_t v = 0;
      // Text that is wholly a number is never a file name: "-E100" asks for a DOS executable with
      // parameter 100, "-Eerr.txt" appends messages to that file.
      if (!*rest || parse_wholeNumber(rest, v)) {
        run.dosExe = true;
        if (*rest) run.exeParam = v;
        return;
      }
      FILE *f = std::fopen(rest, "a");
      if (!f) msg_fatal(403, rest);
      // The stream keeps using this buffer after the function returns, so it must be static. Line
      // buffering passes each finished message line on at once.
      static char buffer[1024];
      std::setvbuf(f, buffer, _IOLBF, sizeof buffer);
      if (g_msgFile) std::fclose(g_msgFile);
      // Set before the hook is installed, because msgToFile writes to it without a null test.
      g_msgFile = f;
      msg_setOutputHook(msgToFile);
      return;
    }
    case 'F':
      run.fillGiven = true;
      if (!*rest) {
        run.fill = 0xFF;
        return;
      }
      {
        const char *p = rest;
        if (!parse_number(p, run.fill) || (*p && *p != ',')) msg_fatal(402);
        if (*p == ',') {
          ++p;
          uint32_t end = 0;
          if (parse_wholeNumber(p, end)) run.fillEnd = end;  // a bad end is ignored
        }
      }
      return;
    case 'H':
      return;
    case 'I':
      run.intelLinear = true;
      return;
    case 'J':
      msg_useFormats(1);
      return;
    case 'L':
      run.large = run.reloc = true;
      if (*rest) run.relocSym = rest;
      return;
    case 'M':
      run.motorola = true;
      if (std::toupper(static_cast<unsigned char>(*rest)) == 'A') run.motorolaSyms = true;
      return;
    case 'N':
      // -N sets progP as well, so code meant for -P alone must test progP && !progN.
      run.progN = run.progP = true;
      optionalNumber(rest, run.exeParam, 409);
      return;
    case 'P':
      run.progP = true;
      optionalNumber(rest, run.exeParam, 409);
      return;
    case 'R':
      run.reloc = true;
      if (*rest) run.relocSym = rest;
      return;
    case 'S':
      // The meaning depends on what came before. "-P -Sout.sym" sets progSyms and drops the name;
      // "-Sout.sym -P" keeps the file name, and romform_checkOptions then refuses the pair with
      // 410.
      if (run.progP && !run.progN) {
        run.progSyms = true;
      } else if (!*rest) {
        msg(673, "-S");
      } else {
        run.symFile = rest;
      }
      return;
    case 'T':
      if (std::toupper(static_cast<unsigned char>(*rest)) == 'E')
        run.tekhexExt = true;
      else
        run.tekhex = true;
      return;
    case 'U':
      if (strcasecmp(rest, "B") == 0) {
        run.ubrof = true;
        return;
      }
      run.coff = true;
      if (strcasecmp(rest, "T") == 0) {
        run.coffT = true;
        run.coffMagic = 408;
      } else if (*rest) {
        uint32_t v = 0;
        if (!parse_wholeNumber(rest, v)) msg_fatal(407);
        // Only the low 16 bits are kept: 0x10198 becomes 0x198.
        run.coffMagic = static_cast<uint16_t>(v);
      }
      return;
    case 'V':
      run.reverse = true;
      return;
    case 'W':
      warningLevel(a);
      return;
    default:
      break;
  }
  msg(168, a);
  usage();
}

void longOption(RunState &run, const std::string &a) {
  const char *s = a.c_str();
  if (strncasecmp(s, "--emax=", 7) == 0) {
    // Applied once every option is read, like the default limit.
    run.errorLimit = static_cast<uint32_t>(std::strtoul(s + 7, nullptr, 10));
  } else if (msg_passOption(s)) {
    // --edf= and --msgdisable=, applied
  } else if (strcasecmp(s, "--ver") == 0) {
    version_print();
    std::fflush(stdout);
    msg_exit(0);
  } else if (strncasecmp(s, "--kvdebug=", 10) == 0) {
    kvdebug_parse(s);
    // Prints the complete argument list, including options not yet handled, wherever --kvdebug=
    // stands in it.
    if (kvdebug_flags() && run.args) {
      if (!run.commandFile.empty()) kvdebug_printLine("%s", run.commandFile.c_str());
      std::vector<char *> v;
      for (const std::string &x : *run.args) v.push_back(const_cast<char *>(x.c_str()));
      kvdebug_printArgv(static_cast<int>(v.size()), v.data());
    }
  } else {
    msg(168, a);
    usage();
  }
}

}  // namespace

bool parse_number(const char *&cursor, uint32_t &value) { return linknum_read(cursor, value); }

bool parse_wholeNumber(const char *text, uint32_t &value) { return linknum_readWhole(text, value); }

// Has to be called before romform_parseArgs, since longOption prints the name while the options
// are being read.
void romform_setCommandFile(RunState &run, const char *name) { run.commandFile = name; }

void romform_parseArgs(RunState &run, const std::vector<std::string> &args) {
  // Keeps a pointer, not a copy, so it may be read only while the caller's vector lives;
  // longOption reads it within this call.
  run.args = &args;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string &a = args[i];
    if (a.empty() || a[0] != '-') break;
    // A lone "-" is refused rather than taken as a file name.
    if (a.size() == 1) {
      msg(168, a);
      usage();
    }
    if (a[1] == '-')
      longOption(run, a);
    else
      option(run, a);
  }
  if (i < args.size()) run.inName = args[i++];
  if (i < args.size()) {
    run.outName = args[i++];
    run.outNamed = true;
  }
  if (i < args.size()) usage();
}

void romform_checkOptions(RunState &run) {
  // -P or -N together with -R behaves as if -L had been given.
  if (run.progP && run.reloc) run.large = true;
  bool symFile = !run.symFile.empty();
  bool prog = run.progP;
  // Three clashes: a symbol file with -MA, -A, COFF or -P without -N; -P or -N with -A; and any of
  // the program, -A or COFF outputs with -I or a DOS mode.
  if ((symFile && (run.motorolaSyms || run.segExe || run.coff || (run.progP && !run.progN))) ||
      (prog && run.segExe) || ((prog || run.segExe || run.coff) && (run.intelLinear || run.dosMode())))
    msg_fatal(410);
}

// list   := { blank | comment | entry }
// entry  := hex "-" hex hex [ "-" hex ] [ "+" hex ]
// comment:= "/*" ... "*/"
void romform_parseChecksums(RunState &run, const std::string &text) {
  const char *p = text.c_str();
  auto skipBlank = [&] {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  };
  // Digits are hexadecimal with or without 0x, so "10" is 16. The cursor moves past the number
  // only on success, and of more than eight digits the low 32 bits remain.
  auto hex = [&](uint32_t &v) {
    skipBlank();
    const char *q = p;
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && isHex(q[2])) q += 2;
    if (!isHex(*q)) return false;
    uint32_t x = 0;
    while (isHex(*q)) x = (x << 4) | static_cast<uint32_t>(linknum_hexDigit(*q++));
    v = x;
    p = q;
    return true;
  };
  for (;;) {
    skipBlank();
    if (!*p) return;
    if (*p == '/') {
      if (p[1] != '*') msg_fatal(427);
      const char *e = std::strstr(p + 2, "*/");
      if (!e) msg_fatal(427);  // an unterminated comment ends the list
      p = e + 2;
      continue;
    }
    ChecksumSpec c;
    if (!hex(c.first)) msg_fatal(427);
    skipBlank();
    if (*p != '-') msg_fatal(427);
    ++p;
    // "0-7FFD 7FFE-7FFF+1" sums 0 to 7FFD starting from 1 and stores into two bytes, which
    // image_checksums takes as a 16-bit sum. Without the second end, destLast equals destFirst and
    // the sum is one byte.
    if (!hex(c.last) || !hex(c.destFirst)) msg_fatal(427);
    c.destLast = c.destFirst;
    skipBlank();
    if (*p == '-') {
      ++p;
      if (!hex(c.destLast)) msg_fatal(427);
      skipBlank();
    }
    if (*p == '+') {
      ++p;
      if (!hex(c.initial)) msg_fatal(427);
    }
    if (run.checks.size() >= MAX_CHECKSUMS) msg_fatal(431, static_cast<int>(MAX_CHECKSUMS));
    run.checks.push_back(c);
  }
}

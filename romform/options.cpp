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

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

FILE *g_msgFile = nullptr;
std::string g_commandFile;
const std::vector<std::string> *g_args = nullptr;
void msgToFile(const char *line) {
  std::fputs(line, g_msgFile);
}

[[noreturn]] void usage() {
  msg_fatal(529);
  std::abort();  // not reached: 529 is fatal
}

// -<n>[,<m>]: maximum record length and rounding.
void recordSize(const std::string &a) {
  const char *p = a.c_str() + 1;
  uint32_t n = 0;
  if (!parse_number(p, n) || (*p && *p != ',')) msg_fatal(404);
  g.maxRecord = n == 0 ? 16 : n;
  if (*p == ',') {
    ++p;
    uint32_t m = 0;
    if (!parse_number(p, m) || *p || (m != 0 && (m > 16 || (m & (m - 1)) != 0))) msg_fatal(405);
    g.rounding = m;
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
  if (std::strchr(t, '!')) msg_setFailOnWarnings(1);
  if (level < -9)
    msg(523, static_cast<int>(level));
  else
    msg_setWarningLevel(static_cast<int32_t>(level));
}

void option(const std::string &a) {
  const char *rest = a.c_str() + 2;
  char c = a[1];
  if (c >= '0' && c <= '9') {
    if (a == "-8") {
      g.cpm86 = true;
      return;
    }
    recordSize(a);
    return;
  }
  if (c == 'g') {
    g.segTable = true;
    return;
  }
  if (c == 'x') {
    g.xout = g.segTable = true;
    g.xoutText = rest;
    return;
  }
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'A':
      g.segExe = g.segTable = true;
      optionalNumber(rest, g.exeParam, 406);
      return;
    case 'B': {
      size_t len = a.size();
      if (len >= 7 && isHex(a[2]) && isHex(a[len - 1])) return;  // ignored as a whole
      g.binary = true;
      if (!g.outNamed) g.outName = "l.com";
      if (*rest) {
        if (!parse_wholeNumber(rest, g.binBase)) msg_fatal(408);
        g.binBaseSet = true;
      }
      return;
    }
    case 'C':
      g.checksums = true;
      g.checksumFile = rest;
      g.checksumStdin = !*rest;
      return;
    case 'D':
      g.binary = true;
      return;
    case 'E': {
      uint32_t v = 0;
      if (!*rest || parse_wholeNumber(rest, v)) {
        g.dosExe = true;
        if (*rest) g.exeParam = v;
        return;
      }
      FILE *f = std::fopen(rest, "a");
      if (!f) msg_fatal(403, rest);
      static char buffer[1024];
      std::setvbuf(f, buffer, _IOLBF, sizeof buffer);
      if (g_msgFile) std::fclose(g_msgFile);
      g_msgFile = f;
      msg_setOutputHook(msgToFile);
      return;
    }
    case 'F':
      g.fillGiven = true;
      if (!*rest) {
        g.fill = 0xFF;
        return;
      }
      {
        const char *p = rest;
        if (!parse_number(p, g.fill) || (*p && *p != ',')) msg_fatal(402);
        if (*p == ',') {
          ++p;
          uint32_t end = 0;
          if (parse_wholeNumber(p, end)) g.fillEnd = end;  // a bad end is ignored
        }
      }
      return;
    case 'H':
      return;
    case 'I':
      g.intelLinear = true;
      return;
    case 'J':
      msg_useFormats(1);
      return;
    case 'L':
      g.large = g.reloc = true;
      if (*rest) g.relocSym = rest;
      return;
    case 'M':
      g.motorola = true;
      if (std::toupper(static_cast<unsigned char>(*rest)) == 'A') g.motorolaSyms = true;
      return;
    case 'N':
      g.progN = g.progP = true;
      optionalNumber(rest, g.exeParam, 409);
      return;
    case 'P':
      g.progP = true;
      optionalNumber(rest, g.exeParam, 409);
      return;
    case 'R':
      g.reloc = true;
      if (*rest) g.relocSym = rest;
      return;
    case 'S':
      if (g.progP && !g.progN) {
        g.progSyms = true;
      } else if (!*rest) {
        msg(673, "-S");
      } else {
        g.symFile = rest;
      }
      return;
    case 'T':
      if (std::toupper(static_cast<unsigned char>(*rest)) == 'E')
        g.tekhexExt = true;
      else
        g.tekhex = true;
      return;
    case 'U':
      if (strcasecmp(rest, "B") == 0) {
        g.ubrof = true;
        return;
      }
      g.coff = true;
      if (strcasecmp(rest, "T") == 0) {
        g.coffT = true;
        g.coffMagic = 408;
      } else if (*rest) {
        uint32_t v = 0;
        if (!parse_wholeNumber(rest, v)) msg_fatal(407);
        g.coffMagic = static_cast<uint16_t>(v);
      }
      return;
    case 'V':
      g.reverse = true;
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

void longOption(const std::string &a) {
  const char *s = a.c_str();
  if (strncasecmp(s, "--emax=", 7) == 0) {
    // Applied once every option is read, like the default limit.
    g.errorLimit = static_cast<uint32_t>(std::strtoul(s + 7, nullptr, 10));
  } else if (msg_passOption(s)) {
    // --edf= and --msgdisable=, applied
  } else if (strcasecmp(s, "--ver") == 0) {
    version_print();
    std::fflush(stdout);
    msg_exit(0);
  } else if (strncasecmp(s, "--kvdebug=", 10) == 0) {
    kvdebug_parse(s);
    if (kvdebug_flags() && g_args) {
      if (!g_commandFile.empty()) kvdebug_printLine("%s", g_commandFile.c_str());
      std::vector<char *> v;
      for (const std::string &x : *g_args) v.push_back(const_cast<char *>(x.c_str()));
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

void romform_setCommandFile(const char *name) { g_commandFile = name; }

void romform_parseArgs(const std::vector<std::string> &args) {
  g_args = &args;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string &a = args[i];
    if (a.empty() || a[0] != '-') break;
    if (a.size() == 1) {
      msg(168, a);
      usage();
    }
    if (a[1] == '-')
      longOption(a);
    else
      option(a);
  }
  if (i < args.size()) g.inName = args[i++];
  if (i < args.size()) {
    g.outName = args[i++];
    g.outNamed = true;
  }
  if (i < args.size()) usage();
}

void romform_checkOptions() {
  if (g.progP && g.reloc) g.large = true;
  bool symFile = !g.symFile.empty();
  bool prog = g.progP;
  if ((symFile && (g.motorolaSyms || g.segExe || g.coff || (g.progP && !g.progN))) ||
      (prog && g.segExe) || ((prog || g.segExe || g.coff) && (g.intelLinear || g.dosMode())))
    msg_fatal(410);
}

// list   := { blank | comment | entry }
// entry  := hex "-" hex hex [ "-" hex ] [ "+" hex ]
// comment:= "/*" ... "*/"
void romform_parseChecksums(const std::string &text) {
  const char *p = text.c_str();
  auto skipBlank = [&] {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  };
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
    if (g.checks.size() >= MAX_CHECKSUMS) msg_fatal(431, static_cast<int>(MAX_CHECKSUMS));
    g.checks.push_back(c);
  }
}

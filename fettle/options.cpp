// The command line of fettle: the two scans that run before anything else
// (message catalogue, addressing unit), then every argument in order: input
// files with their range and shift controls, and the options that collect
// the specifications of the operations.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "fettle/fettle.h"
#include "fettle/usage.h"

namespace fettle {

namespace {

bool ci_prefix(const char *s, const char *prefix) {
  return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

size_t hex_run(const char *p) {
  size_t n = 0;
  while (hexval(p[n]) >= 0) n++;
  return n;
}

// A number in a default radix (16, or 10 in C style: "0x" hex, leading "0"
// octal).  It ends at the first character that cannot continue it; `p` is
// left there.  False when no digit starts it; a value above 32 bits is fatal.
bool parse_number(const char *&p, int radix, uint32_t &out) {
  const char *s = p;
  int base = radix;
  if ((s[0] == '0') && (s[1] == 'x' || s[1] == 'X') && hexval(s[2]) >= 0) {
    base = 16;
    s += 2;
  } else if (radix == 10 && s[0] == '0') {
    base = 8;
    if ((s[1] >= '8' && s[1] <= '9') || s[1] == 'b' || s[1] == 'B') return false;
  }
  int first = hexval(*s);
  if (first < 0 || first >= base) return false;
  uint64_t v = 0;
  bool over = false;
  for (;;) {
    int d = hexval(*s);
    if (d < 0 || d >= base) break;
    v = v * (uint64_t)base + (uint64_t)d;
    if (v > 0xFFFFFFFFull) {
      over = true;
      v = 0xFFFFFFFFull;
    }
    s++;
  }
  if (base == 8 && (*s == '8' || *s == '9')) return false;
  if (over) msg_fatal(2032, 32u);
  p = s;
  out = (uint32_t)v;
  return true;
}

// Signed numbers in the manner of scanf "%d", "%x" and "%i".
bool parse_signed(const char *&p, int base, int64_t &out) {
  const char *s = p;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  if (base == 0) {
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hexval(s[2]) >= 0) {
      base = 16;
      s += 2;
    } else if (s[0] == '0') {
      base = 8;
    } else {
      base = 10;
    }
  } else if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hexval(s[2]) >= 0) {
    s += 2;
  }
  int d = hexval(*s);
  if (d < 0 || d >= base) return false;
  uint64_t v = 0;
  while ((d = hexval(*s)) >= 0 && d < base) {
    if (v <= 0xFFFFFFFFull) v = v * (uint64_t)base + (uint64_t)d;
    s++;
  }
  if (v > 0xFFFFFFFFull) msg_fatal(2032, 32u);
  p = s;
  out = neg ? -(int64_t)v : (int64_t)v;
  return true;
}

bool parse_decimal(const char *&p, uint32_t &out) {
  if (*p < '0' || *p > '9') return false;
  uint64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    if (v <= 0xFFFFFFFFull) v = v * 10 + (uint64_t)(*p - '0');
    p++;
  }
  out = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)v;
  return true;
}

uint32_t need_number(const char *&p, int radix, UsageRow row) {
  uint32_t v;
  if (!parse_number(p, radix, v)) bad_assignment(row);
  return v;
}

void expect(const char *&p, char c, UsageRow row) {
  if (*p != c) bad_assignment(row);
  p++;
}

// Option addresses are in addressing units; these give byte addresses.
uint32_t unit_start(Run &run, uint32_t a) {
  uint64_t v = (uint64_t)a * run.unit;
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)v;
}
uint32_t unit_end(Run &run, uint32_t e) {
  uint64_t v = ((uint64_t)e + 1) * run.unit - 1;
  return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)v;
}

// ---- inputs ------------------------------------------------------------------

// file.hex, or [r[start]-[end]][sOffset],file.hex
void add_input(Run &run, const char *arg, uint8_t forced) {
  if (run.inputs.size() >= (size_t)MAX_INPUTS) msg_fatal(958, MAX_INPUTS);
  InputFile in;
  in.arg = arg;
  in.forced = forced;
  const char *comma = strchr(arg, ',');
  if (comma) {
    in.name = comma + 1;
    const char *p = arg;
    bool sSeen = false, rSeen = false;
    while (p < comma) {
      if ((*p == 's' || *p == 'S') && !sSeen) {
        sSeen = true;
        p++;
        uint32_t shift = need_number(p, 16, U_FILE);
        in.shift = (uint32_t)((uint64_t)shift * run.unit);
        if (p != comma && *p != 'r' && *p != 'R') bad_assignment(U_FILE);
      } else if ((*p == 'r' || *p == 'R') && !rSeen) {
        rSeen = true;
        p++;
        uint32_t start = 0, end = 0;
        if (hexval(*p) >= 0) start = need_number(p, 16, U_FILE);
        expect(p, '-', U_FILE);
        if (hexval(*p) >= 0) end = need_number(p, 16, U_FILE);
        in.rstart = unit_start(run, start);
        in.rend = end == 0 ? 0xFFFFFFFFu : unit_end(run, end);
        if (p != comma && *p != 's' && *p != 'S') bad_assignment(U_FILE);
      } else {
        bad_assignment(U_FILE);
      }
    }
  } else {
    in.name = arg;
  }
  in.fp = fopen(in.name.c_str(), "rb");
  if (!in.fp) msg_fatal(141, "input", in.name);
  run.inputs.push_back(std::move(in));
}

// ---- -CK -------------------------------------------------------------------------

// =start-end@dest[+offset][wWidth][tCode[.n]][gAlgorithm][pPoly][rWidth][sWidth[.Bytes]]
void parse_ck(Run &run, const char *p, uint8_t forced) {
  if (run.checksums.size() >= 3) msg_fatal(1198, "-CK", 3);
  ChecksumSpec ck{};
  ck.forced = forced;
  ck.algorithm = 1;
  ck.perCode = 1;
  ck.skipBytes = 1;
  ck.status = 1;
  expect(p, '=', U_CK);
  uint32_t start = need_number(p, 16, U_CK);
  expect(p, '-', U_CK);
  uint32_t end = need_number(p, 16, U_CK);
  expect(p, '@', U_CK);
  ck.dest = unit_start(run, need_number(p, 16, U_CK));
  bool widthGiven = false;
  int64_t width = 0;
  while (*p) {
    char c = *p++;
    switch (c) {
    case '+':
      ck.offset = need_number(p, 16, U_CK);
      break;
    case 'w': case 'W':
      if (!parse_signed(p, 10, width) || width == 0) bad_assignment(U_CK);
      widthGiven = true;
      break;
    case 't': case 'T': {
      size_t digits = hex_run(p);
      ck.tcode = need_number(p, 16, U_CK);
      ck.tlen = (uint32_t)(digits / 2);
      if (*p == '.') {
        p++;
        uint32_t n;
        if (!parse_decimal(p, n) || n == 0) bad_assignment(U_CK);
        ck.perCode = n > 255 ? 255 : n;
      }
      break;
    }
    case 'g': case 'G': {
      int64_t alg;
      if (!parse_signed(p, 0, alg)) bad_assignment(U_CK);
      ck.algorithm = (int)alg;
      break;
    }
    case 'p': case 'P':
      ck.poly = need_number(p, 16, U_CK);
      break;
    case 'r': case 'R': {
      uint32_t r;
      if (!parse_decimal(p, r)) {
        msg(2061);
        break;
      }
      if (r != 0 && r != 2)
        msg(2062, "0 (disabled) or 2");
      else
        ck.revWidth = r;
      break;
    }
    case 's': case 'S': {
      uint32_t s;
      const char *digits = p;
      if (!parse_decimal(p, s)) {
        msg(2075);
        break;
      }
      if (s == 1)
        msg(2074, "0 (disabled) or greater than 1");
      else
        ck.skipWidth = s;
      if (*p == '.' && p == digits + 1) {
        p++;
        uint32_t n;
        if (!parse_decimal(p, n)) {
          msg(2077);
          break;
        }
        // A skip width of 0 turns skipping off, and the count has no meaning
        // then: the driver always sends one ("s0.1").
        if (s != 0 && (n == 0 || n >= s))
          msg(2076, "non-zero and less than the skip width");
        else
          ck.skipBytes = n;
      }
      break;
    }
    default:
      bad_assignment(U_CK);
    }
  }

  int a = ck.algorithm;
  int64_t absw = width < 0 ? -width : width;
  switch (a) {
  case -9: case -7: case 7: case 9:
    ck.width = 2;
    break;
  case -8: case 8:
    ck.width = 4;
    break;
  case -5: case 5:
    if (ck.poly == 0) msg(2060);
    [[fallthrough]];
  case -4: case -3: case -2: case -1: case 1: case 2: case 3: case 4:
    if (!widthGiven || absw < 1 || absw > 4) msg_fatal(948);
    ck.width = (uint32_t)absw;
    break;
  case 10:
    if (widthGiven && absw != 256) msg(2072);
    ck.width = 32;
    break;
  default:
    msg(1240, a);
    ck.width = 2;
    break;
  }
  ck.bigEndian = widthGiven && width > 0;
  if (start > end) msg_fatal(949);
  ck.start = unit_start(run, start);
  ck.end = unit_end(run, end);
  if (ck.revWidth) {
    if (ck.start % ck.revWidth) msg(2063, "start");
    if (((uint64_t)ck.end + 1) % ck.revWidth) msg(2063, "end");
  }
  if (ck.perCode > ck.width)
    msg(2078, ck.perCode, ck.width);
  else if (ck.width % ck.perCode)
    msg(2079, ck.width, ck.perCode);
  ck.result.assign(ck.width, 0);
  run.checksums.push_back(std::move(ck));
}

// ---- -FILL -----------------------------------------------------------------------

// =[wN:]value[,value...][+=inc|-=inc]@start[:end][,data]
void parse_fill(Run &run, const char *p) {
  if (run.fills.size() >= 64) msg_fatal(1198, "-FILL", 64);
  auto fs = std::make_unique<FillSpec>();
  FillGen &gen = fs->gen;
  uint32_t width = 2;
  if (*p == 'w' || *p == 'W') {
    if (p[1] < '1' || p[1] > '9' || p[2] != ':') bad_assignment(U_FILL);
    width = (uint32_t)(p[1] - '0');
    p += 3;
  }
  uint32_t values = 0;
  for (;;) {
    uint32_t v = need_number(p, 10, U_FILL);
    if (gen.len + width > 32) msg_fatal(1204, "-FILL", 32);
    for (uint32_t i = 0; i < width; i++) gen.pattern[gen.len++] = i < 4 ? (uint8_t)(v >> (8 * i)) : 0;
    values++;
    if (*p != ',') break;
    p++;
  }
  if ((p[0] == '+' || p[0] == '-') && p[1] == '=') {
    if (values != 1) bad_assignment(U_FILL);
    bool neg = p[0] == '-';
    p += 2;
    uint32_t inc = need_number(p, 10, U_FILL);
    gen.hasInc = true;
    gen.inc = neg ? -(int64_t)inc : (int64_t)inc;
  }
  for (uint32_t i = gen.len; i-- > 0;) gen.base = gen.base << 8 | gen.pattern[i];
  expect(p, '@', U_FILL);
  uint32_t start = need_number(p, 10, U_FILL), end = start;
  if (*p == ':') {
    p++;
    end = need_number(p, 10, U_FILL);
  }
  if (*p == ',' && strcasecmp(p + 1, "data") == 0) {
    fs->dataOnly = true;
    p += 5;
  }
  if (*p) bad_assignment(U_FILL);
  if (start > end) msg_fatal(951);
  fs->start = unit_start(run, start);
  fs->end = unit_end(run, end);
  if (((uint64_t)fs->end - fs->start + 1) % gen.len) msg(2031);
  run.fills.push_back(std::move(fs));
}

// ---- -MASK -----------------------------------------------------------------------

// =hexcode@start-end
void parse_mask(Run &run, const char *p) {
  if (run.masks.size() >= 64) msg_fatal(1198, "-MASK", 64);
  expect(p, '=', U_MASK);
  MaskSpec m{};
  size_t digits = hex_run(p);
  if (digits % 2) msg(1203, "-MASK");
  if (digits / 2 < 1 || digits / 2 > 32) msg_fatal(1204, "-MASK", 32);
  m.n = (uint32_t)(digits / 2);
  for (uint32_t i = 0; i < m.n; i++) m.m[i] = (uint8_t)(hexval(p[2 * i]) << 4 | hexval(p[2 * i + 1]));
  p += digits;
  expect(p, '@', U_MASK);
  uint32_t start = need_number(p, 16, U_MASK);
  expect(p, '-', U_MASK);
  uint32_t end = need_number(p, 16, U_MASK);
  if (*p) bad_assignment(U_MASK);
  if (start > end) msg_fatal(951);
  m.start = unit_start(run, start);
  m.end = unit_end(run, end);
  run.masks.push_back(m);
}

// ---- -FIND -----------------------------------------------------------------------

uint64_t width_mask(uint32_t width) {
  return width >= 8 ? ~(uint64_t)0 : (((uint64_t)1 << (8 * width)) - 1);
}

// =code[Mmask]@start-end[/align][w][tTitle][,REPLACE=code[Mmask]|,DELETE]
void parse_find(Run &run, const char *p) {
  if (run.finds.size() >= 3) msg_fatal(1198, "-FIND", 3);
  expect(p, '=', U_FIND);
  FindSpec f{};
  size_t digits = hex_run(p);
  if (digits % 2) msg(1203, "-FIND");
  f.width = (uint32_t)(digits / 2);
  if (f.width == 0 || f.width > 8) msg_fatal(1204, "-FIND", 8);
  f.code = need_number(p, 16, U_FIND);
  f.mask = width_mask(f.width);
  f.align = 1;
  f.title = "OPCode";
  bool rangeSeen = false;
  uint32_t start = 0, end = 0;
  while (*p && *p != ',') {
    char c = *p++;
    if (c == 'M' || c == 'm') {
      if (hex_run(p) != 2 * f.width) msg_fatal(1201);
      f.mask = need_number(p, 16, U_FIND);
    } else if (c == '@') {
      start = need_number(p, 16, U_FIND);
      expect(p, '-', U_FIND);
      end = need_number(p, 16, U_FIND);
      rangeSeen = true;
    } else if (c == '/') {
      uint32_t align = need_number(p, 16, U_FIND);
      if (align == 0) msg_fatal(1245, "-FIND /align");
      f.align = (uint32_t)((uint64_t)align * run.unit);
    } else if (c == 'w' || c == 'W') {
      f.warn = true;
    } else if (c == 't' || c == 'T') {
      const char *stop = strchr(p, ',');
      size_t n = stop ? (size_t)(stop - p) : strlen(p);
      f.title.assign(p, n);
      for (char &ch : f.title)
        if (ch == '#') ch = ' ';
      if (f.title.size() >= 15) f.title.resize(14);
      p += n;
    } else {
      bad_assignment(U_FIND);
    }
  }
  if (!rangeSeen) bad_assignment(U_FIND);
  if (start > end) msg_fatal(951);
  f.start = unit_start(run, start);
  f.end = unit_end(run, end);
  if (f.start % f.align) {
    uint64_t up = ((uint64_t)f.start / f.align + 1) * f.align;
    f.start = up > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)up;
  }
  if (*p == ',') {
    p++;
    if (ci_prefix(p, "REPLACE=")) {
      p += 8;
      if (hex_run(p) != 2 * f.width) msg_fatal(1201);
      f.rcode = need_number(p, 16, U_REPLACE);
      f.rmask = width_mask(f.width);
      if (*p == 'M' || *p == 'm') {
        p++;
        if (hex_run(p) != 2 * f.width) msg_fatal(1201);
        f.rmask = need_number(p, 16, U_REPLACE);
      }
      if (*p) bad_assignment(U_REPLACE);
    } else if (ci_prefix(p, "DELETE")) {
      p += 6;
      while (*p == ' ') p++;
      if (*p) bad_assignment(U_DELETE);
      f.del = true;
    } else {
      bad_assignment(U_FIND);
    }
  }
  run.finds.push_back(std::move(f));
}

// ---- -SERIAL, -STRING, -STRPACK -----------------------------------------------------

// =value[+/-incr]@address[+/-interval][rReps]
void parse_serial(Run &run, const char *p, uint8_t forced) {
  if (run.serials.size() >= 4) msg_fatal(1198, "-SERIAL", 4);
  if (strchr(p, ',')) bad_assignment(U_SERIAL);
  expect(p, '=', U_SERIAL);
  SerialSpec s{};
  s.forced = forced;
  s.reps = 1;
  size_t digits = hex_run(p);
  s.bytes = (uint32_t)((digits + 1) / 2);
  if (s.bytes > 4) msg_fatal(956, 4);
  s.value = need_number(p, 16, U_SERIAL);
  int64_t v;
  if (*p == '+' || *p == '-') {
    if (!parse_signed(p, 16, v)) bad_assignment(U_SERIAL);
    s.incr = (int32_t)v;
  }
  expect(p, '@', U_SERIAL);
  s.addr = unit_start(run, need_number(p, 16, U_SERIAL));
  s.interval = (int32_t)s.bytes;
  while (*p) {
    if (*p == '+' || *p == '-') {
      if (!parse_signed(p, 16, v)) bad_assignment(U_SERIAL);
      s.interval = (int32_t)(v * (int64_t)run.unit);
    } else if (*p == 'r' || *p == 'R') {
      p++;
      s.reps = need_number(p, 10, U_SERIAL);
    } else {
      bad_assignment(U_SERIAL);
    }
  }
  run.serials.push_back(s);
}

// -STRING@address[tCode]=text, -STRPACK@address=text
void parse_string(Run &run, const char *p, bool packed, uint8_t forced) {
  UsageRow row = packed ? U_STRPACK : U_STRING;
  if (run.strings.size() >= 4) msg_fatal(1198, "-STRING/-STRPACK", 4);
  StringSpec s{};
  s.packed = packed;
  s.forced = forced;
  expect(p, '@', row);
  s.addr = unit_start(run, need_number(p, 16, row));
  const char *eq = strchr(p, '=');
  if (!eq) bad_assignment(row);
  if (!packed && (*p == 't' || *p == 'T')) {
    p++;
    s.tbytes = (uint32_t)((eq - p + 1) / 2);
    s.tcode = need_number(p, 16, row);
  }
  if (p != eq) bad_assignment(row);
  s.text = eq + 1;
  run.strings.push_back(std::move(s));
}

// ---- output settings -------------------------------------------------------------

void parse_format(Run &run, const char *p) {
  const char *comma = strchr(p, ',');
  std::string word = comma ? std::string(p, comma) : std::string(p);
  if (strcasecmp(word.c_str(), "INHX8M") == 0)
    run.format = Run::INHX8M;
  else if (strcasecmp(word.c_str(), "INHX32") == 0)
    run.format = Run::INHX32;
  else if (strcasecmp(word.c_str(), "INHX032") == 0)
    run.format = Run::INHX032;
  else
    msg(1202, word);
  if (comma) {
    p = comma + 1;
    uint32_t len = need_number(p, 10, U_FORMAT);
    if (*p) bad_assignment(U_FORMAT);
    run.recordLength = (len == 0 || len > 128) ? 128 : len;
  }
}

void parse_breaks(Run &run, const char *p) {
  for (;;) {
    run.breaks.push_back(unit_start(run, need_number(p, 16, U_BREAK)));
    if (*p == 0) break;
    expect(p, ',', U_BREAK);
  }
}

// ---- -HELP -----------------------------------------------------------------------

template <class... A> void out(const char *format, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  std::string text = msg_formatArgs(format, args, sizeof...(A));
  fputs(text.c_str(), stdout);
}

void help_row(int row) {
  const UsageEntry &u = kUsage[row];
  if (row == U_FILE) {
    out(" %s : %s\n  USAGE: %s%s\n", u.name, u.description, u.syntax, u.name);
    out("  Example: %s%s\n", u.example, u.name);
  } else {
    out(" %s : %s\n  USAGE: %s%s\n", u.name, u.description, u.name, u.syntax);
    out("  Example: %s%s\n", u.name, u.example);
  }
}

[[noreturn]] void help(Run &run, const char *value) {
  if (value) {
    int found = -1;
    if (value[0] == '+') {
      found = U_FILE;
    } else {
      for (int i = 0; i < U_COUNT && found < 0; i++)
        if (strcasecmp(value, kUsage[i].name) == 0 || strcasecmp(value, kUsage[i].name + 1) == 0)
          found = i;
    }
    if (found < 0) msg_fatal(953, value);
    help_row(found);
  } else {
    fflush(stdout);
    msg(1030, 80118);
    fflush(stderr);
    out("Copyright (C) 2020 Quorvane. All rights reserved.\n");
    fflush(stdout);
    msg(1031, run.progName);
    msg(1032);
    msg(1033);
    fflush(stderr);
    for (int i = 0; i < U_COUNT; i++) out("  %-*s : %s\n", 9, kUsage[i].name, kUsage[i].description);
  }
  fflush(stdout);
  msg_exit(0);
}

bool w_level_ok(const char *p) {
  if (*p == '0') return true;
  char *end;
  long v = strtol(p, &end, 10);
  return end != p && v != 0;
}

void apply_option(Run &run, const char *text, const char *arg, uint8_t forced) {
  if (text[1] == '-') {
    if (ci_prefix(text, "--edf=") || ci_prefix(text, "--kvdebug=")) return;
    if (ci_prefix(text, "--disl=")) return msg_disable_list(text + 7);
    if (ci_prefix(text, "--msgdisable=")) {
      msg_passOption(text);
      return;
    }
    if (ci_prefix(text, "--emax=")) {
      const char *p = text + 7;
      uint32_t n;
      if (!parse_decimal(p, n) || *p) bad_assignment(U_EMAX);
      msg_setErrorLimit(n);
      return;
    }
    if (strcasecmp(text, "--ver") == 0) {
      version_print();
      fflush(stdout);
      msg_exit(0);
    }
    if (ci_prefix(text, "--SLA")) {
      const char *p = text + 5;
      if (*p != '=') bad_assignment(U_SLA);
      p++;
      if (!parse_number(p, 16, run.sla) || *p) bad_assignment(U_SLA);
      run.haveSla = true;
      return;
    }
    msg(168, arg);
    return;
  }
  switch (text[1] & ~0x20) {
  case 'A':
  case 'B':
    if (ci_prefix(text, "-break=")) parse_breaks(run, text + 7);
    return;  // -addressing= was handled by the second scan; others are ignored
  case 'C':
    if (ci_prefix(text, "-CK")) return parse_ck(run, text + 3, forced);
    break;
  case 'E':
    msg_useFormats(1);
    return;
  case 'F':
    if (ci_prefix(text, "-FILL=")) return parse_fill(run, text + 6);
    if (ci_prefix(text, "-FIND")) return parse_find(run, text + 5);
    if (ci_prefix(text, "-FORMAT=")) return parse_format(run, text + 8);
    break;
  case 'H':
    if (strcasecmp(text, "-HELP") == 0) help(run, nullptr);
    if (ci_prefix(text, "-HELP=")) help(run, text + 6);
    break;
  case 'L':
    if (ci_prefix(text, "-LOGFILE=")) {
      if (!text[9]) bad_assignment(U_LOGFILE);
      run.logFile = text + 9;
      return;
    }
    break;
  case 'M':
    if (ci_prefix(text, "-MASK")) return parse_mask(run, text + 5);
    break;
  case 'O':
    run.outputGiven = true;
    run.output = text + 2;
    return;
  case 'S':
    if (ci_prefix(text, "-SERIAL")) return parse_serial(run, text + 7, forced);
    if (ci_prefix(text, "-STRPACK")) return parse_string(run, text + 8, true, forced);
    if (ci_prefix(text, "-STRING")) return parse_string(run, text + 7, false, forced);
    if (strcasecmp(text, "-SIZE") == 0) {
      run.sizeFlag = true;
      return;
    }
    break;
  case 'W':
    if (w_level_ok(text + 2)) return;
    break;
  default:
    break;
  }
  msg(168, arg);
}

}  // namespace

void scan_args(Run &run, int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i][0] == '+' ? argv[i] + 1 : argv[i];
    if (ci_prefix(a, "--edf=")) msg_passOption(a);
  }
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i][0] == '+' ? argv[i] + 1 : argv[i];
    if (ci_prefix(a, "--kvdebug=")) {
      kvdebug_parse(a);
      continue;
    }
    if (!ci_prefix(a, "-addressing=")) continue;
    if (run.addressingSeen) msg_fatal(1198, "-ADDRESSING", 1);
    const char *p = a + 12;
    uint32_t u;
    if (!parse_number(p, 16, u) || *p) bad_assignment(U_ADDRESSING);
    if (u < 1 || u > 4) msg_fatal(928, "-ADDRESSING");
    run.unit = u;
    run.addressingSeen = true;
  }
  kvdebug_printArgv(argc - 1, argv + 1);
}

void apply_args(Run &run, int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    const char *text = argv[i];
    uint8_t forced = 0;
    if (*text == '+') {
      forced = FORCED;
      text++;
    }
    if (*text == '-')
      apply_option(run, text, argv[i], forced);
    else
      add_input(run, text, forced);
  }
}

}  // namespace fettle

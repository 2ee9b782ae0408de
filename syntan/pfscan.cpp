// The formatted-print format scanner (see pfscan.h).
#include "syntan/pfscan.h"

#include "common/alert.h"

namespace syn {

namespace {

// Feature bits.
enum : uint64_t {
  PF_SPACE = 0x1, PF_PLUS = 0x2, PF_ZERO = 0x4, PF_MINUS = 0x8, PF_LONG = 0x10, PF_ALT = 0x20, PF_UPPER = 0x40,
  PF_D = 0x80, PF_O = 0x100, PF_N = 0x200, PF_U = 0x400, PF_E = 0x800, PF_G = 0x1000, PF_F = 0x2000, PF_P = 0x4000,
  PF_WIDTH = 0x8000, PF_PREC = 0x10000, PF_STAR = 0x20000, PF_S = 0x40000, PF_C = 0x80000, PF_PCT = 0x100000,
  PF_UX = 0x200000, PF_X = 0x400000, PF_B = 0x2000000,
};

// The length modifier seen so far in the current conversion; a second h or l moves it on to the
// doubled form.
enum Mod { M_NONE, M_HH, M_H, M_L, M_LL };

}  // namespace

// The format is copied, so the caller's string need not outlive the scan. The feature mask is not
// cleared here: it gathers the features of all formats scanned with the same PfScan.
int printf_scan_start(PfScan &p, const std::string &format) {
  p.text = format;
  p.pos = 0;
  p.state = 0;
  p.active = true;
  return printf_scan_next(p);
}

// One conversion: flags, width, precision, length modifier, conversion letter.
int printf_scan_next(PfScan &p) {
  if (!p.active) return 127;
  // Starting afresh on each call loses nothing: the early returns for '*' come before a length
  // modifier can have been read.
  Mod mod = M_NONE;
  // After an error the scan stays active in literal text, so the next call goes on behind the
  // offending character.
  auto fail = [&](uint32_t number) {
    msg(number);
    p.state = 0;
    return 127;
  };
  for (;;) {
    // In literal text (state 0) this is the normal end, and further calls return 0 again. Inside a
    // conversion it is an error that also ends the scan.
    if (p.pos >= p.text.size() || p.text[p.pos] == '\0') {
      if (p.state == 0) return 0;
      p.state = 0;
      p.active = false;
      msg(969);
      return 127;
    }
    const char c = p.text[p.pos++];
    if (p.state == 0) {
      if (c == '%') p.state = 1, mod = M_NONE;
      continue;
    }
    switch (c) {
      case '%':
        // Flags keep state 1, so a second percent sign is taken directly after the first or after
        // flags, but not after a width.
        if (p.state != 1) return fail(970);
        p.features |= PF_PCT;
        p.state = 0;
        continue;
      case ' ': case '#': case '+': case '-':
        if (p.state != 1) return fail(970);
        p.features |= c == ' ' ? PF_SPACE : c == '#' ? PF_ALT : c == '+' ? PF_PLUS : PF_MINUS;
        continue;
      case '*':
        // A star needs an argument of its own, so the call returns in mid-conversion and the state
        // resumes it: "%*.*f" yields 8, 8, then 20.
        if (p.state == 1) {
          p.features |= PF_WIDTH | PF_STAR;
          p.state = 2;
          return 8;
        }
        if (p.state == 3) {
          p.features |= PF_PREC | PF_STAR;
          p.state = 4;
          return 8;
        }
        return fail(970);
      case '.':
        if (p.state != 1 && p.state != 2 && p.state != 5) return fail(970);
        p.state = 3;
        continue;
      case 'h': case 'l': case 'b': case 'B': {
        const bool isL = c == 'l';
        if (c == 'b' || c == 'B') {
          if (mod != M_NONE) return fail(974);
          msg(1299, "b", "hh");
          p.features |= PF_B;
          mod = M_HH;
        } else if (mod == M_NONE) {
          mod = isL ? M_L : M_H;
        } else if (mod == M_H && !isL) {
          mod = M_HH;
        } else if (mod == M_L && isL) {
          mod = M_LL;
        } else {
          return fail(974);
        }
        // State 4 admits only further modifiers or the conversion letter; digits, flags, a point
        // or a star are now errors.
        p.state = 4;
        continue;
      }
      default: break;
    }
    if (c >= '0' && c <= '9') {
      // A zero is a flag only before the width: "%05d" sets PF_ZERO, then PF_WIDTH, while the zero
      // in "%10d" is just another digit.
      if (p.state == 1 && c == '0') {
        p.features |= PF_ZERO;
      } else if (p.state == 1) {
        p.features |= PF_WIDTH;
        p.state = 5;
      } else if (p.state == 3) {
        p.features |= PF_PREC;
        p.state = 6;
      } else if (p.state != 5 && p.state != 6) {
        return fail(975);
      }
      continue;
    }
    p.state = 0;
    switch (c) {
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        p.features |= c == 'o' ? PF_O : c == 'u' ? PF_U : c == 'x' ? PF_X : c == 'X' ? PF_UX : PF_D;
        switch (mod) {
          case M_HH: return 4;
          case M_H: return 6;
          case M_L: p.features |= PF_LONG; return 12;
          case M_LL: p.features |= PF_LONG; return 14;
          default: return 8;
        }
      case 'e': case 'E': case 'f': case 'g': case 'G':
        if (mod != M_NONE) return fail(971);
        p.features |= c == 'f' ? PF_F : (c == 'e' || c == 'E') ? PF_E : PF_G;
        if (c == 'E' || c == 'G') p.features |= PF_UPPER;
        return 20;
      case 'c': case 's':
        if (mod != M_NONE && mod != M_L) return fail(971);
        p.features |= c == 'c' ? PF_C : PF_S;
        // The modifier l is accepted but does not change the code; 132 is 128 + 4, a pointer.
        return c == 'c' ? 8 : 132;
      case 'n':
        if (mod != M_NONE && mod != M_L) return fail(973);
        p.features |= PF_N;
        return mod == M_L ? 140 : 136;
      case 'p':
        p.features |= PF_P;
        return 33;
      default: return fail(975);
    }
  }
}

}  // namespace syn

// Expansion of printf-style message texts with typed arguments.
//
// Catalogue texts and user templates are outside input, so they are never
// handed to the C library as a format.  This expander walks the text itself,
// takes one MsgArg per conversion (and per '*'), and only ever gives snprintf
// a conversion specification that it assembled from checked characters.
// A conversion without an argument prints nothing; an argument of another
// kind than the conversion expects is converted sensibly (a number for "%s"
// prints in decimal, a string for "%d" prints as text), and "%n" never writes.
#include "common/alert.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Widths and precisions above this are clamped: a text cannot ask for a
// gigabyte of padding.
constexpr long kMaxField = 8192;

struct Spec {
  char flags[8] = {};  // subset of "-+ #0", each at most once
  long width = -1;
  long prec = -1;
  int len = 0;  // 0 int, 1 char (hh), 2 short (h), 3 long or wider
};

void appendPadded(std::string &out, const Spec &sp, const char *s, size_t n) {
  if (sp.prec >= 0 && static_cast<size_t>(sp.prec) < n) n = static_cast<size_t>(sp.prec);
  size_t pad = sp.width > 0 && static_cast<size_t>(sp.width) > n ? sp.width - n : 0;
  bool left = std::strchr(sp.flags, '-') != nullptr;
  if (!left) out.append(pad, ' ');
  out.append(s, n);
  if (left) out.append(pad, ' ');
}

// Builds "%<flags><width>.<prec><lenmod><conv>" for snprintf.
std::string cspec(const Spec &sp, const char *lenmod, char conv) {
  std::string f = "%";
  f += sp.flags;
  if (sp.width >= 0) f += std::to_string(sp.width);
  if (sp.prec >= 0) f += "." + std::to_string(sp.prec);
  f += lenmod;
  f += conv;
  return f;
}

template <class T> void appendNum(std::string &out, const Spec &sp, const char *lenmod, char conv, T v) {
  std::string f = cspec(sp, lenmod, conv);
  size_t cap = static_cast<size_t>(std::max(sp.width, 0L) + std::max(sp.prec, 0L) + 400);
  std::string buf(cap, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(buf.data(), cap, f.c_str(), v);
#pragma GCC diagnostic pop
  if (n > 0) out.append(buf.data(), std::min(static_cast<size_t>(n), cap - 1));
}

long long asSigned(const MsgArg &a) {
  switch (a.kind) {
  case MsgArg::Int: return a.i;
  case MsgArg::UInt: return static_cast<long long>(a.u);
  case MsgArg::Dbl:
    if (std::isnan(a.d)) return 0;
    if (a.d >= 9.2e18) return INT64_MAX;
    if (a.d <= -9.2e18) return INT64_MIN;
    return static_cast<long long>(a.d);
  case MsgArg::Ptr: return static_cast<long long>(reinterpret_cast<uintptr_t>(a.p));
  default: return 0;
  }
}

double asDouble(const MsgArg &a) {
  switch (a.kind) {
  case MsgArg::Int: return static_cast<double>(a.i);
  case MsgArg::UInt: return static_cast<double>(a.u);
  case MsgArg::Dbl: return a.d;
  default: return 0.0;
  }
}

void appendText(std::string &out, const Spec &sp, const MsgArg &a) {
  switch (a.kind) {
  case MsgArg::Str: {
    const char *s = a.s ? a.s : "(null)";
    appendPadded(out, sp, s, std::strlen(s));
    break;
  }
  case MsgArg::Int: {
    std::string t = std::to_string(a.i);
    Spec q = sp;
    q.prec = -1;
    appendPadded(out, q, t.data(), t.size());
    break;
  }
  case MsgArg::UInt: {
    std::string t = std::to_string(a.u);
    Spec q = sp;
    q.prec = -1;
    appendPadded(out, q, t.data(), t.size());
    break;
  }
  case MsgArg::Dbl: {
    Spec q = sp;
    q.prec = -1;
    appendNum(out, q, "", 'g', a.d);
    break;
  }
  case MsgArg::Ptr: {
    Spec q = sp;
    q.prec = -1;
    appendNum(out, q, "", 'p', a.p);
    break;
  }
  case MsgArg::None: break;
  }
}

}  // namespace

std::string msg_formatArgs(const char *format, const MsgArg *args, size_t nargs) {
  std::string out;
  if (!format) return out;
  size_t next = 0;
  size_t positional = 0;  // the argument of a "%N$" conversion, else 0
  auto take = [&](MsgArg &a) {
    if (positional) {
      bool have = positional <= nargs;
      a = have ? args[positional - 1] : MsgArg();
      return have;
    }
    if (next < nargs) {
      a = args[next++];
      return true;
    }
    a = MsgArg();
    return false;
  };
  const char *p = format;
  while (*p) {
    if (*p != '%') {
      const char *q = std::strchr(p, '%');
      size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    positional = 0;
    const char *start = p++;
    if (*p == '\0') break;  // a '%' that ends the text ends it
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    // "%N$": the conversion takes argument N (translated texts reorder
    // their arguments this way).
    size_t explicitArg = 0;
    {
      const char *q = p;
      size_t n = 0;
      while (*q >= '0' && *q <= '9' && n < 100000) n = n * 10 + static_cast<size_t>(*q++ - '0');
      if (q != p && *q == '$' && n > 0) {
        explicitArg = n;
        p = q + 1;
      }
    }
    Spec sp;
    size_t nf = 0;
    while (*p && std::strchr("-+ #0'", *p)) {
      if (*p != '\'' && !std::strchr(sp.flags, *p) && nf < sizeof sp.flags - 1) sp.flags[nf++] = *p;
      ++p;
    }
    if (*p == '*') {
      MsgArg w;
      take(w);
      long long v = asSigned(w);
      if (v < 0) {
        if (!std::strchr(sp.flags, '-') && nf < sizeof sp.flags - 1) sp.flags[nf++] = '-';
        v = v == INT64_MIN ? INT64_MAX : -v;
      }
      sp.width = static_cast<long>(std::min<long long>(v, kMaxField));
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        sp.width = std::min<long>((sp.width < 0 ? 0 : sp.width) * 10 + (*p - '0'), kMaxField);
        ++p;
      }
    }
    if (*p == '.') {
      ++p;
      sp.prec = 0;
      if (*p == '*') {
        MsgArg w;
        take(w);
        long long v = asSigned(w);
        sp.prec = v < 0 ? -1 : static_cast<long>(std::min<long long>(v, kMaxField));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') {
          sp.prec = std::min<long>(sp.prec * 10 + (*p - '0'), kMaxField);
          ++p;
        }
      }
    }
    // Length modifiers: only the width they select matters here.
    for (;;) {
      if (*p == 'h') {
        sp.len = sp.len == 2 ? 1 : (sp.len == 0 ? 2 : sp.len);
      } else if (*p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't') {
        sp.len = 3;
      } else {
        break;
      }
      ++p;
    }
    char conv = *p;
    if (conv == '\0') break;
    ++p;
    MsgArg a;
    positional = explicitArg;  // only the conversion's own argument
    switch (conv) {
    case 'd':
    case 'i': {
      if (!take(a)) break;
      if (a.kind == MsgArg::Str) {
        appendText(out, sp, a);
        break;
      }
      long long v = asSigned(a);
      if (sp.len == 0) v = static_cast<int32_t>(v);
      else if (sp.len == 1) v = static_cast<signed char>(v);
      else if (sp.len == 2) v = static_cast<int16_t>(v);
      appendNum(out, sp, "ll", 'd', v);
      break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      if (!take(a)) break;
      if (a.kind == MsgArg::Str) {
        appendText(out, sp, a);
        break;
      }
      unsigned long long v = static_cast<unsigned long long>(asSigned(a));
      if (a.kind == MsgArg::UInt) v = a.u;
      if (sp.len == 0) v = static_cast<uint32_t>(v);
      else if (sp.len == 1) v = static_cast<unsigned char>(v);
      else if (sp.len == 2) v = static_cast<uint16_t>(v);
      appendNum(out, sp, "ll", conv, v);
      break;
    }
    case 'c': {
      if (!take(a)) break;
      char c = a.kind == MsgArg::Str ? (a.s ? a.s[0] : '\0') : static_cast<char>(asSigned(a));
      Spec q = sp;
      q.prec = -1;
      appendPadded(out, q, &c, 1);
      break;
    }
    case 's':
      if (!take(a)) break;
      appendText(out, sp, a);
      break;
    case 'p':
      if (!take(a)) break;
      if (a.kind == MsgArg::Str) {
        appendText(out, sp, a);
        break;
      }
      {
        Spec q = sp;
        q.prec = -1;
        appendNum(out, q, "", 'p',
                  a.kind == MsgArg::Ptr ? a.p : reinterpret_cast<const void *>(static_cast<uintptr_t>(asSigned(a))));
      }
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      if (!take(a)) break;
      if (a.kind == MsgArg::Str) {
        appendText(out, sp, a);
        break;
      }
      appendNum(out, sp, "", conv, asDouble(a));
      break;
    case 'n':
      take(a);  // consumes its argument, writes nothing
      break;
    default:
      // Not a conversion: the text stands for itself.
      out.append(start, static_cast<size_t>(p - start));
      break;
    }
  }
  return out;
}

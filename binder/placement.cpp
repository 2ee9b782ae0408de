// The -P option parsed into placement entries (see placement.h).
#include "binder/placement.h"

#include <cctype>
#include <cstring>

#include "common/linknum.h"

namespace binder {

namespace {

// The length of the name at p: up to the first of "%+,/=" or the end.
size_t nameEnd(const char *p) {
  size_t n = 0;
  for (char c; (c = p[n]) != '\0' && c != '%' && c != '+' && c != ',' && c != '/' && c != '='; n++) {
  }
  return n;
}

enum class Num { Ok, Bad, TooBig };

// A number of an entry; one that does not fit in 32 bits leaves the cursor
// at its start.
Num readNumber(const char *&p, uint32_t &v) {
  const char *at = p;
  bool fits = true;
  if (!linknum_readChecked(p, v, fits)) return Num::Bad;
  if (!fits) {
    p = at;
    return Num::TooBig;
  }
  return Num::Ok;
}

}  // namespace

PlacementOption placement_parse(const std::string &text) {
  PlacementOption option;
  option.text = text;
  if (text.empty() || text.back() == ',') {
    option.trailingComma = true;
    return option;
  }
  const char *const base = option.text.c_str();
  const char *p = base;
  auto offset = [&] { return static_cast<size_t>(p - base); };
  for (;;) {
    PlacementEntry e;
    e.at = offset();
    // Stops the option at a syntax error, kept in the entry it ends.
    auto stop = [&](uint32_t number) {
      e.error = number;
      e.errorAt = offset();
      option.entries.push_back(e);
      return option;
    };
    size_t n = nameEnd(p);
    e.name.assign(p, n);
    p += n;
    while (*p == '+' && std::isalpha(static_cast<unsigned char>(p[1]))) {
      p++;
      size_t m = nameEnd(p);
      e.joined.emplace_back(p, m);
      p += m;
    }
    const char *entryEnd = p + std::strcspn(p, ",");
    e.slash = std::memchr(p, '/', static_cast<size_t>(entryEnd - p)) != nullptr;
    if (*p == '=') {
      p++;
      if (*p == '-') {
        e.downward = true;
        p++;
      }
      if (*p == '.') {
        e.link = PlaceFrom::Dot;
        p++;
      } else {
        size_t m = nameEnd(p);
        e.link = PlaceFrom::Word;
        e.linkWord.assign(p, m);
        e.linkWordAt = offset();
        p += m;
      }
    }
    if (*p == '+') {
      p++;
      if (Num r = readNumber(p, e.min); r != Num::Ok) return stop(r == Num::Bad ? 452 : 2083);
      e.hasMin = true;
    }
    if (*p == '%') {
      p++;
      if (Num r = readNumber(p, e.align); r != Num::Ok) return stop(r == Num::Bad ? 453 : 2083);
      e.hasAlign = true;
    }
    if (*p == '/') {
      p++;
      e.hasLoad = true;
      if (*p == '.') {
        e.load = PlaceFrom::Dot;
        p++;
      } else if (*p == '%') {
        p++;
        if (Num r = readNumber(p, e.loadAlign); r != Num::Ok) return stop(r == Num::Bad ? 453 : 2083);
        e.load = PlaceFrom::Align;
      } else {
        size_t m = nameEnd(p);
        e.load = PlaceFrom::Word;
        e.loadWord.assign(p, m);
        e.loadWordAt = offset();
        p += m;
      }
      if (*p == '+') {
        p++;
        if (Num r = readNumber(p, e.loadMin); r != Num::Ok) return stop(r == Num::Bad ? 452 : 2083);
        e.hasLoadMin = true;
      }
    }
    if (*p != ',' && *p != '\0') return stop(494);
    option.entries.push_back(e);
    if (*p == '\0') break;
    p++;
  }
  return option;
}

}  // namespace binder

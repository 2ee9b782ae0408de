// A line of a report built in memory and written with one fwrite: the map
// and symbol-file writers format their fields here instead of through
// printf, which parses its format again for every field of every line.
//
// The field forms are printf's, so the bytes are the same: `str` is
// "%s" with an optional width, precision and left justification, `hex` is
// "%X" (upper-case digits) with a width and a least number of digits, `dec`
// is "%d".
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace binder {

class TextLine {
 public:
  TextLine() { b_.reserve(256); }

  // "%s" stops at a NUL byte, so a string's text is the part before one.
  TextLine &str(std::string_view s) {
    b_.append(s);
    return *this;
  }
  TextLine &str(const char *s) { return str(std::string_view(s)); }
  TextLine &str(const std::string &s) { return str(cut(s)); }
  TextLine &ch(char c) {
    b_.push_back(c);
    return *this;
  }
  TextLine &spaces(int n) {
    if (n > 0) b_.append(static_cast<size_t>(n), ' ');
    return *this;
  }
  TextLine &str(const char *s, int width, int prec = -1, bool left = false) {
    return str(std::string_view(s), width, prec, left);
  }
  TextLine &str(const std::string &s, int width, int prec = -1, bool left = false) {
    return str(cut(s), width, prec, left);
  }
  // "%*.*s" (prec < 0: no precision), "%-*.*s" with left.
  TextLine &str(std::string_view s, int width, int prec = -1, bool left = false) {
    if (prec >= 0 && s.size() > static_cast<size_t>(prec)) s = s.substr(0, static_cast<size_t>(prec));
    int pad = width - static_cast<int>(s.size());
    if (!left) spaces(pad);
    b_.append(s);
    if (left) spaces(pad);
    return *this;
  }
  // "%*.*X": at least `digits` digits, right-justified in `width`.
  TextLine &hex(uint64_t v, int width = 0, int digits = 1, bool left = false) {
    char d[24];
    int n = 0;
    do {
      d[n++] = "0123456789ABCDEF"[v & 0xF];
      v >>= 4;
    } while (v);
    return digitsOut(d, n, width, digits, left, false);
  }
  // "%*d" of a signed value.
  TextLine &dec(int64_t v, int width = 0, bool left = false) {
    char d[24];
    int n = 0;
    bool neg = v < 0;
    uint64_t u = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
      d[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    return digitsOut(d, n, width, 1, left, neg);
  }
  // "%u".
  TextLine &uns(uint64_t u) {
    char d[24];
    int n = 0;
    do {
      d[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    return digitsOut(d, n, 0, 1, false, false);
  }

  // Writes the line (whatever it holds, newline or not) and empties it.
  void put(FILE *f) {
    if (!b_.empty()) std::fwrite(b_.data(), 1, b_.size(), f);
    b_.clear();
  }
  const std::string &text() const { return b_; }

 private:
  static std::string_view cut(const std::string &s) {
    const void *nul = std::memchr(s.data(), 0, s.size());
    return std::string_view(s.data(), nul ? static_cast<size_t>(static_cast<const char *>(nul) - s.data()) : s.size());
  }
  // `d` holds n digits, lowest first.
  TextLine &digitsOut(const char *d, int n, int width, int digits, bool left, bool neg) {
    int zeros = digits > n ? digits - n : 0;
    int len = zeros + n + (neg ? 1 : 0);
    if (!left) spaces(width - len);
    if (neg) b_.push_back('-');
    if (zeros) b_.append(static_cast<size_t>(zeros), '0');
    while (n) b_.push_back(d[--n]);
    if (left) spaces(width - len);
    return *this;
  }

  std::string b_;
};

}  // namespace binder

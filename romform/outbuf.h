// An output file built in memory.  romform writes its text records at the
// end and its binary images at file positions; the whole file reaches the
// disk only when the conversion succeeded (see main.cpp), so a failed run
// never leaves a partial output behind.
//
// A binary layout computed from values inside the object (a base symbol, a
// total size, a gap) could ask for a huge file; every positioned write is
// checked against the limit of the format being written (message 426).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OutBuf {
  std::vector<uint8_t> data;
  const std::string *name = nullptr;  // for messages
  uint64_t limit = UINT64_MAX;        // largest file the format can address
  const char *format = "";

  void setLimit(const char *fmt, uint64_t bytes) {
    format = fmt;
    limit = bytes;
  }
  uint64_t size() const { return data.size(); }
  void clear() {
    data.clear();
    limit = UINT64_MAX;
    format = "";
  }
  void append(const void *p, size_t n);
  void append(const std::string &s) { append(s.data(), s.size()); }
  void appendByte(uint8_t b);
  // Writes n bytes at file position pos (negative: fatal 413, the seek of
  // a file before its start); the file grows with zero bytes as needed.
  void writeAt(int64_t pos, const void *p, size_t n);
  // Grows the file with zero bytes to at least `size` bytes.
  void extendTo(uint64_t size);
  // Fatal 426 unless a file of `bytes` bytes is within the limit.
  void checkSize(uint64_t bytes);
  uint8_t *at(uint64_t pos) { return data.data() + pos; }
};

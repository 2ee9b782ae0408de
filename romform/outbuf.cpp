// In-memory output files with positioned writes and a size limit.
#include "romform/outbuf.h"

#include <cstring>

#include "common/alert.h"

// Builds an output file in a byte vector. Appends, positioned writes and padding all pass
// checkSize before the vector changes, so an oversized request stops before memory is claimed for
// it.
void OutBuf::checkSize(uint64_t bytes) {
  if (bytes > limit)
    msg_fatal(426, format, static_cast<unsigned long long>(bytes),
        static_cast<unsigned long long>(limit));
}

void OutBuf::append(const void *p, size_t n) {
  if (!n) return;
  checkSize(data.size() + n);
  const uint8_t *b = static_cast<const uint8_t *>(p);
  data.insert(data.end(), b, b + n);
}

void OutBuf::appendByte(uint8_t b) {
  checkSize(data.size() + 1);
  data.push_back(b);
}

void OutBuf::writeAt(int64_t pos, const void *p, size_t n) {
  if (pos < 0) msg_fatal(413, name ? name->c_str() : "");
  uint64_t end = static_cast<uint64_t>(pos) + n;
  checkSize(end);
  // Growth may move the buffer, so data() is taken afterwards; writes inside the present size just
  // overwrite.
  if (end > data.size()) data.resize(end, 0);
  if (n) std::memcpy(data.data() + pos, p, n);
}

void OutBuf::extendTo(uint64_t size) {
  checkSize(size);
  if (size > data.size()) data.resize(size, 0);
}

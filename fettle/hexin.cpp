// The Intel HEX reader of fettle.  Each input is read in chunks and parsed
// record by record by the shared Intel HEX decoder: text up to a ':' is
// ignored, then come pairs of hex digits (count, address, type, data,
// checksum).  A malformed record is a numbered message, never a read past
// the end.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/alert.h"
#include "common/hexcodec.h"
#include "common/kvdebug.h"
#include "fettle/fettle.h"

namespace fettle {

namespace {

// The records of one input, from a text in memory or from a file read in
// chunks (so an input of any size costs one buffer, not its whole text).
// Before each record of a file the buffer holds the text from the record's
// ':' for as many bytes as the longest record takes (or up to the end of
// the file), so the decoder sees exactly what it would see in the whole text.
class HexSource {
 public:
  HexSource(const uint8_t *text, size_t length) : text_(text), length_(length) {}
  // The buffer is left uninitialised: only what fread wrote is ever read.
  // The stream keeps no buffer of its own (no allocation and no fstat for
  // one): each chunk is one read straight into this one.
  explicit HexSource(FILE *fp) : fp_(fp), buf_(new uint8_t[kChunk]) { std::setvbuf(fp, nullptr, _IONBF, 0); }

  HexStatus next(HexRecord &rec) {
    if (fp_) prepare();
    return hex_decodeIntel(text_, length_, pos_, rec);
  }

 private:
  // ':', then count, address, type, 255 data bytes and checksum in digits.
  static constexpr size_t kRecordMax = 1 + 2 * (4 + 255 + 1);
  static constexpr size_t kChunk = 1 << 16;

  void prepare() {
    for (;;) {
      const void *at = pos_ < length_ ? std::memchr(text_ + pos_, ':', length_ - pos_) : nullptr;
      if (at) {
        pos_ = static_cast<size_t>(static_cast<const uint8_t *>(at) - text_);
        break;
      }
      pos_ = length_;  // text before a ':' is ignored
      if (eof_) return;
      refill();
    }
    while (!eof_ && length_ - pos_ < kRecordMax) refill();
  }

  // Keeps the text from pos_ on at the start of the buffer and reads more after it.
  void refill() {
    const size_t keep = length_ - pos_;
    if (keep) std::memmove(buf_.get(), buf_.get() + pos_, keep);
    const size_t got = fread(buf_.get() + keep, 1, kChunk - keep, fp_);
    // fread stops short only at the end of the input (or an error): no
    // further read is asked for.
    if (got < kChunk - keep) eof_ = true;
    text_ = buf_.get();
    length_ = keep + got;
    pos_ = 0;
  }

  const uint8_t *text_ = nullptr;
  size_t length_ = 0, pos_ = 0;
  FILE *fp_ = nullptr;
  std::unique_ptr<uint8_t[]> buf_;
  bool eof_ = false;
};

// record: ':' count addr-hi addr-lo type data{count} checksum
void read_records(Run &run, InputFile &in, int index, HexSource &src) {
  const uint8_t kind = (uint8_t)((K_INPUT + index) | in.forced);
  HexRecord rec;
  for (;;) {
    HexStatus status = src.next(rec);
    if (status == HexStatus::NoRecord) {
      msg(966, in.name);
      return;
    }
    in.records++;
    if (status == HexStatus::Bad) {
      msg_fatal(942, in.records, in.name);
      return;
    }
    const int count = rec.count, type = rec.type;
    const uint8_t *data = rec.data;

    // The record's own shape: a known type with the length it needs.
    if (type < 0 || type > 5 || type == 2) msg_fatal(960, type, in.records, in.name);
    const int needed = type == 3 || type == 5 ? 4 : type == 4 ? 2 : -1;
    if (needed >= 0 && count != needed) msg_fatal(2082, type, count, in.records, in.name);
    // A record whose checksum fails is corrupt: its data is not stored, and
    // the run ends without output once every input has been read.  (When the
    // user disabled the message, the data is taken as it stands.)
    if (!rec.checksumOk && msg(636, in.name, in.records)) {
      run.badChecksums++;
      if (type == 1) return;
      continue;
    }

    in.cur = (in.cur & 0xFFFF0000u) | rec.address;
    switch (type) {
    case 0: {
      // A record inside the input's range whose bytes stay below the top of
      // the address space goes in as one run.
      const uint32_t first = in.cur, last = in.cur + (uint32_t)count - 1;
      const uint32_t dest = first + in.shift;
      if (count && last >= first && first >= in.rstart && last <= in.rend &&
          dest + (uint32_t)count - 1 >= dest) {
        store_run(run, data, dest, (uint32_t)count, kind);
        in.cur += (uint32_t)count;
        break;
      }
      for (int i = 0; i < count; i++) {
        if (in.cur >= in.rstart && in.cur <= in.rend)
          store_byte(run, data[i], in.cur + in.shift, kind);
        in.cur++;
      }
      break;
    }
    case 1:
      return;
    case 3: {
      uint16_t cs = (uint16_t)(data[0] << 8 | data[1]);
      uint16_t ip = (uint16_t)(data[2] << 8 | data[3]);
      if (run.haveStartSeg) {
        if (cs != run.cs) msg(2059, "CS");
        if (ip != run.ip) msg(2059, "IP");
      }
      run.haveStartSeg = true;
      run.cs = cs;
      run.ip = ip;
      break;
    }
    case 4:
      in.cur = (uint32_t)(data[0] << 8 | data[1]) << 16;
      break;
    default:  // 5: start linear address, not used
      break;
    }
  }
}

}  // namespace

void read_hex(Run &run, InputFile &in, int index, const uint8_t *text, size_t length) {
  HexSource src(text, length);
  read_records(run, in, index, src);
}

void read_inputs(Run &run) {
  for (size_t i = 0; i < run.inputs.size(); i++) {
    InputFile &in = run.inputs[i];
    HexSource src(in.fp);
    read_records(run, in, (int)i, src);
    fclose(in.fp);
    in.fp = nullptr;
    kvdebug_zipAddFile(in.name.c_str());
  }
}

}  // namespace fettle

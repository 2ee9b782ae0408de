// The Intel HEX reader of fettle.  Each input is read whole into memory and
// parsed from there, record by record, by the shared Intel HEX decoder: text
// up to a ':' is ignored, then come pairs of hex digits (count, address,
// type, data, checksum).  A malformed record is a numbered message, never a
// read past the end.
#include <cstring>
#include <vector>

#include "common/alert.h"
#include "common/hexcodec.h"
#include "common/kvdebug.h"
#include "fettle/fettle.h"

namespace fettle {

// record: ':' count addr-hi addr-lo type data{count} checksum
void read_hex(Run &run, InputFile &in, int index, const uint8_t *text, size_t length) {
  const uint8_t kind = (uint8_t)((K_INPUT + index) | in.forced);
  HexRecord rec;
  size_t pos = 0;
  for (;;) {
    HexStatus status = hex_decodeIntel(text, length, pos, rec);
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
    case 0:
      for (int i = 0; i < count; i++) {
        if (in.cur >= in.rstart && in.cur <= in.rend)
          store_byte(run, data[i], in.cur + in.shift, kind);
        in.cur++;
      }
      break;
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

void read_inputs(Run &run) {
  for (size_t i = 0; i < run.inputs.size(); i++) {
    InputFile &in = run.inputs[i];
    std::vector<uint8_t> text;
    uint8_t buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, in.fp)) > 0) text.insert(text.end(), buf, buf + got);
    read_hex(run, in, (int)i, text.data(), text.size());
    fclose(in.fp);
    in.fp = nullptr;
    kvdebug_zipAddFile(in.name.c_str());
  }
}

}  // namespace fettle

// The operations fettle applies to the image once every input is read, in
// this order: find with replace or delete, serial numbers, strings, checksum
// reservations, fills, then checksums and hashes in passes (a checksum over
// another one's result waits until that result is stored).
//
// Every loop here walks the blocks that exist, never the address range it
// was given, so a range over the whole 32-bit space costs no more than the
// data in it.
#include <algorithm>
#include <cstring>

#include "common/alert.h"
#include "common/shahash.h"
#include "fettle/fettle.h"

namespace fettle {

namespace {

template <class... A> void logf(Run &run, const char *format, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  run.log += msg_formatArgs(format, args, sizeof...(A));
}

uint64_t width_mask(uint32_t width) {
  return width >= 8 ? ~(uint64_t)0 : (((uint64_t)1 << (8 * width)) - 1);
}

// ---- find, replace, delete --------------------------------------------------------

// Up to `width` bytes of input data from `a` on, lowest address least
// significant; false when one of them is not input data.
bool read_input_value(Run &run, uint64_t a, uint32_t width, uint64_t &value) {
  value = 0;
  for (uint32_t j = 0; j < width; j++) {
    uint64_t x = a + j;
    if (x > 0xFFFFFFFFull) return false;
    uint8_t data, attr;
    if (!run.image.cell((uint32_t)x, data, attr) || kind_of(attr) < K_INPUT) return false;
    value |= (uint64_t)data << (8 * j);
  }
  return true;
}

void find_one(Run &run, FindSpec &f) {
  uint64_t wmask = width_mask(f.width);
  int digits = (int)(2 * f.width);
  logf(run, "\n Search results for %s (%0*llXh & %0*llXh):", f.title, digits,
       (unsigned long long)(f.code & wmask), digits, (unsigned long long)(f.mask & wmask));
  uint8_t cells[BLOCK], attrs[BLOCK];
  uint32_t stored;
  for (uint64_t from = f.start & ~(BLOCK - 1);
       run.image.nextStored(from, stored, cells, attrs); from = (uint64_t)stored + BLOCK) {
    uint64_t base = stored;
    if (base >= f.end) break;
    uint64_t lo = std::max<uint64_t>(base, f.start), hi = std::min<uint64_t>(base + BLOCK, f.end);
    uint64_t a = lo;
    uint64_t rem = (a - f.start) % f.align;
    if (rem) a += f.align - rem;
    for (; a < hi; a += f.align) {
      uint64_t value;
      if (!read_input_value(run, a, f.width, value)) continue;
      if ((value & f.mask) != (f.code & f.mask)) continue;
      f.matches++;
      if (f.warn) msg(1212, f.title, digits, (unsigned long long)value, (unsigned long long)a);
      logf(run, "\n  found (%0*llXh) at address %Xh", digits, (unsigned long long)value, (uint32_t)a);
      if (f.rmask) {
        uint64_t repl = ((f.rcode & f.rmask) | (value & ~f.rmask)) & wmask;
        for (uint32_t j = 0; j < f.width; j++)
          store_byte(run, (uint8_t)(repl >> (8 * j)), (uint32_t)(a + j), K_REPLACE);
        logf(run, ", replaced with (%0*llXh)", digits, (unsigned long long)repl);
      } else if (f.del) {
        for (uint32_t j = 0; j < f.width; j++) store_byte(run, 0, (uint32_t)(a + j), K_DELETE);
        logf(run, " and deleted");
      }
    }
  }
  if (f.matches == 0) logf(run, "\n  No occurances found.");
}

// ---- serials, strings, reservations -------------------------------------------------

void store_serial(Run &run, const SerialSpec &s) {
  uint32_t addr = s.addr, value = s.value;
  for (uint32_t r = 0; r < s.reps; r++) {
    for (uint32_t i = 0; i < s.bytes; i++)
      store_byte(run, (uint8_t)(value >> (8 * (s.bytes - 1 - i))), addr + i, (uint8_t)(K_SERIAL | s.forced));
    addr += (uint32_t)s.interval;
    value += (uint32_t)s.incr;
  }
}

void store_code(Run &run, uint32_t &addr, uint32_t code, uint32_t bytes, uint8_t forced) {
  for (uint32_t i = 0; i < bytes; i++)
    store_byte(run, i < 4 ? (uint8_t)(code >> (8 * (bytes - 1 - i))) : 0, addr++,
               (uint8_t)(K_TRAILING | forced));
}

void store_string(Run &run, const StringSpec &s) {
  uint32_t addr = s.addr;
  const uint8_t kind = (uint8_t)(K_STRING | s.forced);
  if (!s.packed) {
    // Every character and the terminating NUL, each followed by the code.
    for (size_t i = 0; i <= s.text.size(); i++) {
      store_byte(run, i < s.text.size() ? (uint8_t)s.text[i] : 0, addr++, kind);
      store_code(run, addr, s.tcode, s.tbytes, s.forced);
    }
    return;
  }
  // Two characters to a 14-bit word, low byte first, ending with the word
  // that holds the NUL.
  const char *t = s.text.c_str();
  for (size_t i = 0;; i += 2) {
    uint8_t c1 = (uint8_t)t[i];
    uint8_t c2 = c1 ? (uint8_t)t[i + 1] : 0;
    uint16_t word = c1 ? (uint16_t)(c1 * 128 | (c2 & 0x7F)) : 0;
    store_byte(run, (uint8_t)word, addr++, kind);
    store_byte(run, (uint8_t)(word >> 8), addr++, kind);
    if (!c1 || !c2) break;
  }
}

void reserve_checksum(Run &run, const ChecksumSpec &ck) {
  uint32_t addr = ck.dest, placed = 0;
  while (placed < ck.width) {
    for (uint32_t j = 0; j < ck.perCode && placed < ck.width; j++, placed++)
      store_byte(run, 0, addr++, (uint8_t)(K_RESERVED | ck.forced));
    store_code(run, addr, ck.tcode, ck.tlen, ck.forced);
  }
}

// ---- fills ------------------------------------------------------------------------

void add_fill_range(Run &run, const FillSpec &f, uint64_t from, uint64_t to, uint64_t cntOff) {
  run.image.addFill(from, to, &f.gen, from, cntOff);
  if (run.sizeFlag) run.sizeTotal += (uint32_t)(to - from + 1);
}

void fill_one(Run &run, const FillSpec &f) {
  if (!f.dataOnly) {
    add_fill_range(run, f, f.start, f.end, 0);
    return;
  }
  // Only the record-length pieces that hold data are completed.  The pieces
  // are aligned to the record length; the stores stay within the range.
  uint64_t len = run.recordLength;
  uint64_t first = f.start / len * len;
  std::vector<uint64_t> pieces;
  uint8_t cells[BLOCK], attrs[BLOCK];
  uint32_t base;
  for (uint64_t from = first & ~(uint64_t)(BLOCK - 1);
       run.image.nextStored(from, base, cells, attrs); from = (uint64_t)base + BLOCK) {
    if (base > f.end) break;
    for (uint32_t i = 0; i < BLOCK; i++) {
      uint64_t a = (uint64_t)base + i;
      if (a < first || a > f.end) continue;
      uint8_t k = kind_of(attrs[i]);
      if (k == K_UNUSED || k == K_FILL || k == K_DELETE) continue;
      uint64_t piece = a / len;
      if (pieces.empty() || pieces.back() != piece) pieces.push_back(piece);
    }
  }
  uint64_t count = 0;
  for (size_t i = 0; i < pieces.size();) {
    size_t j = i;
    while (j + 1 < pieces.size() && pieces[j + 1] == pieces[j] + 1) j++;
    uint64_t from = std::max<uint64_t>(pieces[i] * len, f.start);
    uint64_t to = std::min<uint64_t>(pieces[j] * len + len - 1, f.end);
    add_fill_range(run, f, from, to, count);
    count += (to + 1) / f.gen.len - from / f.gen.len;
    i = j + 1;
  }
}

// ---- checksums ------------------------------------------------------------------------

uint32_t reflect(uint32_t v, uint32_t bits) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < bits; i++)
    if (v & (1u << i)) r |= 1u << (bits - 1 - i);
  return r;
}

struct Summer {
  const ChecksumSpec &ck;
  uint32_t S, F1 = 0, F2 = 0;
  uint32_t sinceFold = 0;  // bytes (or odd-address bytes) since the last fold
  uint64_t crcMask, topBit;
  uint32_t reflected = 0;
  uint32_t crcShift = 0;     // where a byte enters a normal register
  uint32_t crcTable[256];    // the register's change for each byte

  Sha256Context sha;
  uint8_t shaBuf[4096];
  size_t shaFill = 0;

  explicit Summer(const ChecksumSpec &c) : ck(c), S(c.offset) {
    uint32_t bits = 8 * std::min<uint32_t>(c.width, 4);
    crcMask = ((uint64_t)1 << bits) - 1;
    topBit = (uint64_t)1 << (bits - 1);
    reflected = reflect(c.poly & (uint32_t)crcMask, bits);
    // A CRC register is as wide as the result: an offset wider than that
    // would otherwise shift its high bits into a reflected register.
    if (c.algorithm == 5 || c.algorithm == -5) S &= (uint32_t)crcMask;
    if (c.algorithm == 10) sha256_init(&sha);
    crcShift = bits - 8;
    // A byte's eight steps depend only on the byte XORed into the register,
    // so they are taken from a table of the 256 outcomes.
    if (c.algorithm == 5) {
      for (uint32_t v = 0; v < 256; v++) {
        uint64_t r = (uint64_t)v << crcShift;
        for (int i = 0; i < 8; i++) r = (r & topBit) ? ((r << 1) ^ c.poly) : (r << 1);
        crcTable[v] = (uint32_t)(r & crcMask);
      }
    } else if (c.algorithm == -5) {
      for (uint32_t v = 0; v < 256; v++) {
        uint32_t r = v;
        for (int i = 0; i < 8; i++) r = (r & 1) ? ((r >> 1) ^ reflected) : (r >> 1);
        crcTable[v] = r;
      }
    }
  }

  static uint32_t fold8(uint32_t x) { return ((x >> 8) & 0xFF) + (x & 0xFF); }
  static uint32_t fold16(uint32_t x) { return (x >> 16) + (x & 0xFFFF); }

  void feed(uint8_t b, uint32_t a) {
    switch (ck.algorithm) {
    case 1: S += b; break;
    case 2: S += (uint32_t)b << (8 * (a % 2)); break;
    case 3: S += (uint32_t)b << (8 * (a % 3)); break;
    case 4: S += (uint32_t)b << (8 * (a % 4)); break;
    case -1: S -= b; break;
    case -2: S -= (uint32_t)b << (8 * (a % 2)); break;
    case -3: S -= (uint32_t)b << (8 * (a % 3)); break;
    case -4: S -= (uint32_t)b << (8 * (a % 4)); break;
    case 5:
      // The register's top byte and the data byte select the table entry;
      // the other bits move up by eight.
      S = (uint32_t)((((uint64_t)S << 8) ^ crcTable[((S >> crcShift) ^ b) & 0xFF]) & crcMask);
      break;
    case -5:
      S = (S >> 8) ^ crcTable[(S ^ b) & 0xFF];
      break;
    case 7: case 9: case -7: case -9:
      F1 += b;
      F2 += F1;
      if (ck.algorithm > 0 && ++sinceFold == (ck.algorithm == 7 ? 20u : 256u)) {
        F1 = fold8(F1);
        F2 = fold8(F2);
        sinceFold = 0;
      }
      break;
    case 8: case -8:
      if (a % 2 == 0) {
        F1 += b;
      } else {
        F1 += (uint32_t)b << 8;
        F2 += F1;
        if (ck.algorithm > 0 && ++sinceFold == 256) {
          F1 = fold16(F1);
          F2 = fold16(F2);
          sinceFold = 0;
        }
      }
      break;
    case 10:
      shaBuf[shaFill++] = b;
      if (shaFill == sizeof shaBuf) {
        sha256_update(&sha, shaBuf, shaFill);
        shaFill = 0;
      }
      break;
    default:
      break;
    }
  }

  // Consecutive bytes from address `a` on: the CRCs run their table loop
  // here, the other algorithms take the bytes one by one.
  void feedRun(const uint8_t *p, size_t n, uint32_t a) {
    if (ck.algorithm == -5) {
      uint32_t r = S;
      for (size_t i = 0; i < n; i++) r = (r >> 8) ^ crcTable[(r ^ p[i]) & 0xFF];
      S = r;
    } else if (ck.algorithm == 5) {
      uint64_t r = S;
      for (size_t i = 0; i < n; i++) r = ((r << 8) ^ crcTable[((r >> crcShift) ^ p[i]) & 0xFF]) & crcMask;
      S = (uint32_t)r;
    } else {
      for (size_t i = 0; i < n; i++) feed(p[i], a + (uint32_t)i);
    }
  }

  // The result, least significant byte first (the digest in its own order).
  void finish(std::vector<uint8_t> &out) {
    uint32_t value = S;
    switch (ck.algorithm) {
    case 7: case 9:
      for (int i = 0; i < (sinceFold ? 2 : 1); i++) {
        F1 = fold8(F1);
        F2 = fold8(F2);
      }
      value = (F1 & 0xFF) | (F2 << 8);
      break;
    case -7: case -9:
      value = (F1 & 0xFF) | (F2 << 8);
      break;
    case 8:
      for (int i = 0; i < (sinceFold ? 2 : 1); i++) {
        F1 = fold16(F1);
        F2 = fold16(F2);
      }
      value = (F1 & 0xFFFF) | (F2 << 16);
      break;
    case -8:
      value = (F1 & 0xFFFF) | (F2 << 16);
      break;
    case 10: {
      sha256_update(&sha, shaBuf, shaFill);
      uint8_t digest[SHA256_DIGEST_SIZE];
      sha256_final(&sha, digest);
      out.assign(digest, digest + SHA256_DIGEST_SIZE);
      return;
    }
    default:
      break;
    }
    for (uint32_t i = 0; i < out.size(); i++) out[i] = i < 4 ? (uint8_t)(value >> (8 * i)) : 0;
  }
};

// One scan of a checksum's range; false when a cell still reserved for a
// result stops it.
bool scan_checksum(Run &run, ChecksumSpec &ck) {
  uint32_t base;
  if (!run.image.nextBlock(ck.start & ~(BLOCK - 1), base)) msg_fatal(2071, ck.start);
  Summer sum(ck);
  bool voids = false;
  uint8_t data[BLOCK], attr[BLOCK];
  Image::Walker walk(run, ck.start & ~(BLOCK - 1));
  while (walk.next(base, data, attr) && base <= ck.end) {
    uint64_t lo = std::max<uint64_t>(base, ck.start);
    uint64_t hi = std::min<uint64_t>((uint64_t)base + BLOCK - 1, ck.end);
    if (ck.revWidth != 2 && ck.skipWidth <= 1) {
      // Addresses in order, none skipped: the cells are checked, then the
      // bytes go in as one run.
      uint32_t i0 = (uint32_t)(lo - base), n = (uint32_t)(hi - lo + 1);
      if (memcmp(attr + i0, attr + i0 + 1, n - 1) == 0) {
        // One attribute over the whole range (the usual case): one test.
        if (kind_of(attr[i0]) == K_RESERVED) return false;
        if (kind_empty(attr[i0])) voids = true;
      } else {
        for (uint32_t i = i0; i < i0 + n; i++) {
          if (kind_of(attr[i]) == K_RESERVED) return false;
          if (kind_empty(attr[i])) voids = true;
        }
      }
      sum.feedRun(data + i0, n, (uint32_t)lo);
      continue;
    }
    for (uint64_t x = lo; x <= hi; x++) {
      uint64_t a = x;
      if (ck.revWidth == 2) {
        uint64_t partner = x ^ 1;  // pairs are taken high address first
        if (partner >= lo && partner <= hi) a = partner;
      }
      if (ck.skipWidth > 1 && a % ck.skipWidth >= ck.skipWidth - ck.skipBytes) continue;
      uint32_t i = (uint32_t)(a - base);
      if (kind_of(attr[i]) == K_RESERVED) return false;
      if (kind_empty(attr[i])) voids = true;
      sum.feed(data[i], (uint32_t)a);
    }
  }
  if (voids) msg(963);
  sum.finish(ck.result);
  for (uint32_t i = 0; i < ck.width; i++) {
    uint8_t byte = ck.bigEndian ? ck.result[ck.width - 1 - i] : ck.result[i];
    store_byte(run, byte, ck.dest + i + ck.tlen * (i / ck.perCode), (uint8_t)(K_CHECKSUM | ck.forced));
  }
  ck.status = 3;
  return true;
}

void run_checksums(Run &run) {
  for (;;) {
    int finished = 0;
    for (ChecksumSpec &ck : run.checksums)
      if (ck.status != 3 && scan_checksum(run, ck)) finished++;
    if (!finished) break;
  }
  for (ChecksumSpec &ck : run.checksums)
    if (ck.status != 3) msg_fatal(945, ck.start, ck.end);
}

}  // namespace

void run_operations(Run &run) {
  if (!run.finds.empty()) {
    run.log += "### OP Code find / replace / delete results ###";
    for (size_t i = run.finds.size(); i-- > 0;) find_one(run, run.finds[i]);
    run.log += "\n\n";
  }
  for (size_t i = run.serials.size(); i-- > 0;) store_serial(run, run.serials[i]);
  for (size_t i = run.strings.size(); i-- > 0;) store_string(run, run.strings[i]);
  for (const ChecksumSpec &ck : run.checksums) reserve_checksum(run, ck);
  for (const auto &f : run.fills) fill_one(run, *f);
  run_checksums(run);
}

}  // namespace fettle

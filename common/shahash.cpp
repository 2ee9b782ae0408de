// SHA-1 and SHA-256 as published in FIPS 180-4, computed incrementally: every
// full 64-byte block is compressed as soon as it is complete, so the context
// holds at most one partial block.  All arithmetic is on uint32_t words.
#include "common/shahash.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/alert.h"
#include "common/safealloc.h"
#include "common/stringcache.h"

namespace {

// Both rotations need n from 1 to 31: n = 0 would shift by 32, which is undefined for a 32-bit
// word. The callers pass only constants within that range.
inline uint32_t rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t rotr(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

// Assembling the word byte by byte gives the same value on any host byte order and lets p be
// unaligned, which matters because buffer_update hands over blocks straight from the caller's
// memory. The casts keep the top byte's shift out of signed int.
inline uint32_t load_be32(const uint8_t *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
inline void store_be32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}
inline void store_be64(uint8_t *p, uint64_t v) {
  store_be32(p, (uint32_t)(v >> 32));
  store_be32(p + 4, (uint32_t)v);
}

const uint32_t k256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Shared buffering of both algorithms: fill the block, compress when full.
template <class Ctx, void (*Transform)(Ctx *, const uint8_t *)>
void buffer_update(Ctx *ctx, const void *bytes, size_t length) {
  // With 60 bytes waiting and 100 arriving, 4 complete the stored block, the next 64 are
  // compressed in place without copying, and the last 32 are kept, so fill ends at 32.
  const uint8_t *p = static_cast<const uint8_t *>(bytes);
  ctx->bitLength += (uint64_t)length * 8;
  if (ctx->fill) {
    size_t take = 64 - ctx->fill;
    if (take > length) take = length;
    memcpy(ctx->block + ctx->fill, p, take);
    ctx->fill += (uint32_t)take;
    p += take;
    length -= take;
    // The block is still short and the input used up. Going on would reach the final memcpy and
    // reset fill to 0, losing the bytes just stored.
    if (ctx->fill < 64) return;
    Transform(ctx, ctx->block);
    ctx->fill = 0;
  }
  while (length >= 64) {
    Transform(ctx, p);
    p += 64;
    length -= 64;
  }
  memcpy(ctx->block, p, length);
  ctx->fill = (uint32_t)length;
}

// Padding: a 1 bit, zeros, and the 64-bit big-endian message length.
template <class Ctx, void (*Transform)(Ctx *, const uint8_t *)>
void buffer_pad(Ctx *ctx) {
  // Transform is called directly here, not through buffer_update, so the padding bytes are never
  // counted in bitLength.
  uint64_t bits = ctx->bitLength;
  // There is room for this byte because fill is at most 63 between calls; a block that reaches 64
  // is compressed at once.
  ctx->block[ctx->fill++] = 0x80;
  // The length needs the last 8 bytes of a block. With 55 bytes waiting the marker makes fill 56
  // and one block is enough; with 56 it becomes 57, so this block is zero-filled and compressed
  // and the length goes into a second one.
  if (ctx->fill > 56) {
    memset(ctx->block + ctx->fill, 0, 64 - ctx->fill);
    Transform(ctx, ctx->block);
    ctx->fill = 0;
  }
  memset(ctx->block + ctx->fill, 0, 56 - ctx->fill);
  store_be64(ctx->block + 56, bits);
  Transform(ctx, ctx->block);
  ctx->fill = 0;
}

const char *to_hex(const uint8_t *digest, size_t n) {
  static const char digits[] = "0123456789abcdef";
  // Two digits per byte plus the terminator. The loop never writes the last byte, so the end of
  // the string depends on the allocation being zeroed.
  char *text = static_cast<char *>(safe_calloc((uint32_t)(2 * n + 1)));
  for (size_t i = 0; i < n; i++) {
    text[2 * i] = digits[digest[i] >> 4];
    text[2 * i + 1] = digits[digest[i] & 15];
  }
  // The cache may answer with a different, equal string; then this buffer is a duplicate and is
  // freed. Otherwise the returned string is the buffer itself and must stay allocated.
  const char *interned = cache_adopt(text);
  if (interned != text) free(text);
  return interned;
}

// The low five bits of a letter are its place in the alphabet, so 'b' and 'B' both give 2 + 9 =
// 11.
uint8_t nibble(char c) {
  // Letters count from 10 whatever their case; digits are their own value.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return (uint8_t)(((c & 0x1F) + 9) & 15);
  return (uint8_t)(c & 15);
}

// Only complete pairs of digits are read: a null text yields none, an odd last digit is ignored,
// and text beyond 2 * n digits is not looked at.
uint8_t *from_hex(const char *text, size_t n) {
  uint8_t *digest = static_cast<uint8_t *>(safe_calloc((uint32_t)n));
  size_t len = text ? strlen(text) : 0;
  for (size_t i = 0; i < n && 2 * i + 1 < len; i++)
    digest[i] = (uint8_t)(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
  return digest;
}

template <class Ctx, void (*Init)(Ctx *), void (*Update)(Ctx *, const void *, size_t),
          void (*Final)(Ctx *, uint8_t *), size_t N>
uint8_t *stream_digest(FILE *stream) {
  Ctx ctx;
  Init(&ctx);
  // On the stack: a static buffer would lie in the middle of every
  // program's zero-initialised data, used or not.
  uint8_t buffer[16384];
  // Reading goes through the descriptor from its current position, so bytes already held in the
  // stream's own buffer are not hashed. The stream stays open for the caller to close.
  int fd = fileno(stream);
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    Update(&ctx, buffer, (size_t)got);
  }
  uint8_t *digest = static_cast<uint8_t *>(safe_calloc(N));
  Final(&ctx, digest);
  return digest;
}

}  // namespace

// ---- SHA-1 ---------------------------------------------------------------

void sha1_init(Sha1Context *ctx) {
  // Must run before the first update, and again before a context is reused, since final leaves the
  // padded state and the old bitLength behind.
  static const uint32_t h0[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
  memcpy(ctx->state, h0, sizeof h0);
  ctx->fill = 0;
  ctx->bitLength = 0;
}

void sha1_transform(Sha1Context *ctx, const uint8_t block[64]) {
  uint32_t w[80];
  for (int i = 0; i < 16; i++) w[i] = load_be32(block + 4 * i);
  for (int i = 16; i < 80; i++) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3],
           e = ctx->state[4];
  for (int i = 0; i < 80; i++) {
    uint32_t f, k;
    if (i < 20) {
      // Each bit of b picks the matching bit of c (1) or d (0).
      f = (b & c) | (~b & d);
      k = 0x5a827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ed9eba1;
    } else if (i < 60) {
      // Majority: a result bit is set when at least two of the three inputs have it set.
      f = (b & c) | (b & d) | (c & d);
      k = 0x8f1bbcdc;
    } else {
      f = b ^ c ^ d;
      k = 0xca62c1d6;
    }
    // Computed from all five old values before the shift below; e through a are then overwritten
    // in that order so each takes its neighbour's old value.
    uint32_t t = rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = t;
  }
  // Adding to the previous state, modulo 2^32, chains this block to all those before it.
  ctx->state[0] += a;
  ctx->state[1] += b;
  ctx->state[2] += c;
  ctx->state[3] += d;
  ctx->state[4] += e;
}

void sha1_update(Sha1Context *ctx, const void *bytes, size_t length) {
  buffer_update<Sha1Context, sha1_transform>(ctx, bytes, length);
}

void sha1_final(Sha1Context *ctx, uint8_t digest[SHA1_DIGEST_SIZE]) {
  buffer_pad<Sha1Context, sha1_transform>(ctx);
  for (int i = 0; i < 5; i++) store_be32(digest + 4 * i, ctx->state[i]);
}

// ---- SHA-256 -------------------------------------------------------------

void sha256_init(Sha256Context *ctx) {
  static const uint32_t h0[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  memcpy(ctx->state, h0, sizeof h0);
  ctx->fill = 0;
  ctx->bitLength = 0;
}

void sha256_transform(Sha256Context *ctx, const uint8_t block[64]) {
  uint32_t w[64];
  for (int i = 0; i < 16; i++) w[i] = load_be32(block + 4 * i);
  for (int i = 16; i < 64; i++) {
    // The third term is a plain shift, not a rotation, here and in s1.
    uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
  uint32_t e = ctx->state[4], f = ctx->state[5], g = ctx->state[6], h = ctx->state[7];
  for (int i = 0; i < 64; i++) {
    uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    uint32_t ch = (e & f) ^ (~e & g);
    uint32_t t1 = h + S1 + ch + k256[i] + w[i];
    uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    uint32_t t2 = S0 + maj;
    h = g;
    g = f;
    f = e;
    // Has to precede d = c, because it needs the old d.
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  ctx->state[0] += a;
  ctx->state[1] += b;
  ctx->state[2] += c;
  ctx->state[3] += d;
  ctx->state[4] += e;
  ctx->state[5] += f;
  ctx->state[6] += g;
  ctx->state[7] += h;
}

void sha256_update(Sha256Context *ctx, const void *bytes, size_t length) {
  buffer_update<Sha256Context, sha256_transform>(ctx, bytes, length);
}

// Writes 8 words of 4 bytes, so digest needs room for all 32.
void sha256_final(Sha256Context *ctx, uint8_t digest[SHA256_DIGEST_SIZE]) {
  buffer_pad<Sha256Context, sha256_transform>(ctx);
  for (int i = 0; i < 8; i++) store_be32(digest + 4 * i, ctx->state[i]);
}

// ---- text forms and files -------------------------------------------------

const char *sha1_toHex(const uint8_t digest[SHA1_DIGEST_SIZE]) {
  return to_hex(digest, SHA1_DIGEST_SIZE);
}
const char *sha256_toHex(const uint8_t digest[SHA256_DIGEST_SIZE]) {
  return to_hex(digest, SHA256_DIGEST_SIZE);
}
uint8_t *sha1_fromHex(const char *text) { return from_hex(text, SHA1_DIGEST_SIZE); }
uint8_t *sha256_fromHex(const char *text) { return from_hex(text, SHA256_DIGEST_SIZE); }

uint8_t *sha1_fileDigest(FILE *stream) {
  return stream_digest<Sha1Context, sha1_init, sha1_update, sha1_final, SHA1_DIGEST_SIZE>(stream);
}
uint8_t *sha256_fileDigest(FILE *stream) {
  return stream_digest<Sha256Context, sha256_init, sha256_update, sha256_final,
                       SHA256_DIGEST_SIZE>(stream);
}

// Declared noreturn: the path functions use the file pointer straight after this call without
// another check, so msg_exit must not come back.
void sha_cannotOpen(const char *path) {
  fprintf(stderr, "!! Cannot open file \"%s\"\n", path);
  msg_exit(1);
}

uint8_t *sha1_pathDigest(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) sha_cannotOpen(path);
  uint8_t *digest = sha1_fileDigest(f);
  fclose(f);
  return digest;
}

uint8_t *sha256_pathDigest(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) sha_cannotOpen(path);
  uint8_t *digest = sha256_fileDigest(f);
  fclose(f);
  return digest;
}

const char *sha1_file_hex(const char *path) {
  uint8_t *digest = sha1_pathDigest(path);
  const char *text = sha1_toHex(digest);
  // The text holds its own characters, so the binary digest can be released before returning.
  free(digest);
  return text;
}

const char *sha256_file_hex(const char *path) {
  uint8_t *digest = sha256_pathDigest(path);
  const char *text = sha256_toHex(digest);
  free(digest);
  return text;
}

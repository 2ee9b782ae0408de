// Message digests: SHA-1 and SHA-256 (FIPS 180-4) of memory blocks, streams
// and named files, with their lower-case hexadecimal text forms.
//
// The incremental interface (init, update, final) is what the hex-file tool
// uses to hash image data as it walks it; the file forms serve the driver's
// memory summary and the installation integrity checks.  Digests returned by
// the file and text operations are in new storage that the caller owns
// (release with free()); text forms are interned strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum : uint32_t { SHA1_DIGEST_SIZE = 20, SHA256_DIGEST_SIZE = 32 };

struct Sha1Context {
  uint32_t state[5];
  uint8_t block[64];
  uint32_t fill;        // bytes waiting in block
  uint64_t bitLength;   // message length so far, in bits
};

struct Sha256Context {
  uint32_t state[8];
  uint8_t block[64];
  uint32_t fill;
  uint64_t bitLength;
};

void sha1_init(Sha1Context *ctx);
void sha1_transform(Sha1Context *ctx, const uint8_t block[64]);
void sha1_update(Sha1Context *ctx, const void *bytes, size_t length);
void sha1_final(Sha1Context *ctx, uint8_t digest[SHA1_DIGEST_SIZE]);

void sha256_init(Sha256Context *ctx);
void sha256_transform(Sha256Context *ctx, const uint8_t block[64]);
void sha256_update(Sha256Context *ctx, const void *bytes, size_t length);
void sha256_final(Sha256Context *ctx, uint8_t digest[SHA256_DIGEST_SIZE]);

// 40 / 64 lower-case hexadecimal digits, high nibble first.
const char *sha1_toHex(const uint8_t digest[SHA1_DIGEST_SIZE]);
const char *sha256_toHex(const uint8_t digest[SHA256_DIGEST_SIZE]);

// The digest bytes of a text form (upper- or lower-case digits), in new storage.
uint8_t *sha1_fromHex(const char *text);
uint8_t *sha256_fromHex(const char *text);

// Digest of everything readable from the stream's file descriptor.
uint8_t *sha1_fileDigest(FILE *stream);
uint8_t *sha256_fileDigest(FILE *stream);

// Digest of a named file.  A file that cannot be opened ends the program with
// "!! Cannot open file "<path>"" on standard error and exit status 1.
uint8_t *sha1_pathDigest(const char *path);
uint8_t *sha256_pathDigest(const char *path);
const char *sha1_file_hex(const char *path);
const char *sha256_file_hex(const char *path);

[[noreturn]] void sha_cannotOpen(const char *path);

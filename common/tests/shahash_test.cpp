// Digests against the FIPS 180-4 example vectors, the incremental interface
// against one-shot hashing, and the file forms against sha1sum/sha256sum.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "common/shahash.h"

namespace {

// Feeds the whole message in one update, the reference the piecewise test compares with. The hex
// text is copied into a std::string, so the result does not depend on how long the buffer behind
// sha1_toHex keeps its contents.
std::string sha1_text(const std::string &message) {
  Sha1Context ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, message.data(), message.size());
  uint8_t digest[SHA1_DIGEST_SIZE];
  sha1_final(&ctx, digest);
  return sha1_toHex(digest);
}

std::string sha256_text(const std::string &message) {
  Sha256Context ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, message.data(), message.size());
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_final(&ctx, digest);
  return sha256_toHex(digest);
}

// 56 bytes, or 448 bits: with the 0x80 byte and the 8-byte length that makes 65, one more than a
// block, so the padding spills into a second block.
const std::string kLong448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

TEST(ShaHash, StandardVectors) {
  struct Case {
    std::string message, sha1, sha256;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {kLong448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Failures print the size, which tells the cases apart without dumping a million characters.
  for (const Case &c : cases) {
    EXPECT_EQ(sha1_text(c.message), c.sha1) << c.message.size();
    EXPECT_EQ(sha256_text(c.message), c.sha256) << c.message.size();
  }
}

TEST(ShaHash, PiecesGiveTheSameDigest) {
  std::string message;
  // 7 is odd, so the bytes run through all 256 values before repeating, and swapped or dropped
  // blocks change the digest.
  for (int i = 0; i < 1000; i++) message += (char)(i * 7 + 3);
  std::string whole1 = sha1_text(message), whole256 = sha256_text(message);
  // The sizes sit around the 64-byte block and the padding limit: 55 bytes are the most that fit
  // one block with their padding, 56 the first that do not.
  for (size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 200u}) {
    Sha1Context c1;
    Sha256Context c2;
    sha1_init(&c1);
    sha256_init(&c2);
    for (size_t at = 0; at < message.size(); at += piece) {
      // The last piece may be short: pieces of 65 cover 975 bytes and leave 25.
      size_t n = std::min(piece, message.size() - at);
      sha1_update(&c1, message.data() + at, n);
      sha256_update(&c2, message.data() + at, n);
    }
    uint8_t d1[SHA1_DIGEST_SIZE], d2[SHA256_DIGEST_SIZE];
    sha1_final(&c1, d1);
    sha256_final(&c2, d2);
    EXPECT_EQ(std::string(sha1_toHex(d1)), whole1) << piece;
    EXPECT_EQ(std::string(sha256_toHex(d2)), whole256) << piece;
  }
}

TEST(ShaHash, TextFormRoundTrip) {
  // Upper-case digits are accepted, but the text form comes back in lower case. The digest is heap
  // memory that the caller frees.
  const char *upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  uint8_t *digest = sha256_fromHex(upper);
  EXPECT_STREQ(sha256_toHex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  free(digest);
  digest = sha1_fromHex("a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(digest[0], 0xa9);
  EXPECT_EQ(digest[19], 0x9d);
  free(digest);
}

// Returns the first word of the output, since the tools print the digest, spaces and the path. If
// popen fails the result is empty and the caller's comparison fails.
std::string run_tool(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out.substr(0, out.find(' '));
}

TEST(ShaHash, FilesAgreeWithCoreutils) {
  char path[] = "/tmp/shahash_testXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Larger than the 16 KB read block, not a multiple of it.
  std::string content;
  // The shifted term changes the pattern every 256 bytes, so neighbouring stretches differ. 40000
  // bytes are two full 16384-byte reads and 7232 more.
  for (int i = 0; i < 40000; i++) content += (char)(i * 31 + (i >> 8));
  ASSERT_EQ(write(fd, content.data(), content.size()), (ssize_t)content.size());
  close(fd);
  EXPECT_EQ(std::string(sha1_file_hex(path)), run_tool(std::string("sha1sum ") + path));
  EXPECT_EQ(std::string(sha256_file_hex(path)), run_tool(std::string("sha256sum ") + path));

  FILE *f = fopen(path, "rb");
  ASSERT_TRUE(f);
  // The stream stays the caller's to close, and the digest the caller's to free.
  uint8_t *digest = sha256_fileDigest(f);
  fclose(f);
  EXPECT_EQ(std::string(sha256_toHex(digest)), run_tool(std::string("sha256sum ") + path));
  free(digest);
  unlink(path);

  // An empty file is the digest of the empty message.
  char empty[] = "/tmp/shahash_emptyXXXXXX";
  // Nothing is written, so the first read already meets the end of the file.
  fd = mkstemp(empty);
  close(fd);
  EXPECT_STREQ(sha1_file_hex(empty), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  unlink(empty);
}

}  // namespace

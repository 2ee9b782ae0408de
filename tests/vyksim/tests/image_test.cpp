// The simulator's input side: the Intel HEX reader (records, addresses,
// every malformed form), the words an image gives a core, and the two I/O
// headers for test programs, which must name the simulator's defaults.
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "tests/vyksim/tests/simtest.h"

namespace {

using namespace simtest;
using Bytes = std::vector<std::pair<uint32_t, uint8_t>>;

TEST(HexReader, RecordsAndAddresses) {
  Bytes b;
  std::string err;
  ASSERT_TRUE(readHex(":020000000130CD\r\n"      // 0000: 01 30 (CR LF line end)
                      ":020000021000EC\n"          // segment 1000h: base 10000h
                      ":02000400AABB95\n"          // 0004: AA BB (+10000h)
                      ":020000040001F9\n"          // linear 0001xxxx
                      ":01FFFF00CC35\n"            // 1FFFF
                      ":00000001FF\n",
                      b, err))
      << err;
  Bytes want = {{0x0000, 0x01}, {0x0001, 0x30}, {0x10004, 0xAA}, {0x10005, 0xBB}, {0x1FFFF, 0xCC}};
  EXPECT_EQ(b, want);
}

TEST(HexReader, MalformedFiles) {
  const char *const cases[][2] = {
      {"020000000130CD\n:00000001FF\n", "line 1: a record must start with ':'"},
      {":020000000130CE\n:00000001FF\n", "line 1: checksum mismatch"},
      {":030000000130CD\n:00000001FF\n", "line 1: bad record (a bad hex digit or too short)"},
      {":010000000130CD\n:00000001FF\n", "line 1: more characters than the record's byte count"},
      {":02000000013XCD\n:00000001FF\n", "line 1: bad record (a bad hex digit or too short)"},
      {":0000000\n:00000001FF\n", "line 1: bad record (a bad hex digit or too short)"},
      {":020000000130CD\n", "line 2: no end-of-file record"},
      {":00000001FF\n:020000000130CD\n", "line 2: data after the end-of-file record"},
      {":0100000401FA\n:00000001FF\n", "line 1: bad extended linear address record"},
      {":020000090130C4\n:00000001FF\n", "line 1: unknown record type"},
  };
  for (const auto &c : cases) {
    Bytes b;
    std::string err;
    EXPECT_FALSE(readHex(c[0], b, err)) << c[0];
    EXPECT_EQ(err, c[1]) << c[0];
  }
}

// Damaged copies of a good file never crash the reader, and a file it
// accepts holds only bytes of its data records.
TEST(HexReader, DamagedFilesAreRefusedOrRead) {
  const std::string good = ":100000000130FF3F0034AB12CD34EF561234785636\n:0200000401F009\n:00000001FF\n";
  std::mt19937 rng(12345);
  for (int i = 0; i < 3000; ++i) {
    std::string t = good;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % t.size();
      switch (rng() % 3) {
        case 0: t[at] = static_cast<char>(rng() % 128); break;
        case 1: t.erase(at, 1); break;
        default: t.insert(at, 1, "0123456789ABCDEF:\n"[rng() % 18]); break;
      }
    }
    Bytes b;
    std::string err;
    if (readHex(t, b, err)) {
      EXPECT_LE(b.size(), 32u) << t;
    } else {
      EXPECT_NE(err.find("line "), std::string::npos);
    }
  }
}

TEST(ImageWords, TwoBytesAWordInsideProgramMemory) {
  const Device dev = device("VYK16N84");  // 1024 words; configuration word at 2007h
  Bytes bytes = {{0x0000, 0x01}, {0x0001, 0x30}, {0x0005, 0x3F}, {0x400E, 0xFF}, {0x400F, 0x3F}};
  auto words = imageWords(dev, bytes);
  std::vector<std::pair<uint32_t, uint16_t>> want = {{0, 0x3001}, {2, 0x3FFF}};
  EXPECT_EQ(words, want);
}

// The headers for test programs name the addresses the simulator uses.
TEST(IoHeaders, NameTheSimulatorsDefaults) {
  std::string dir = std::string(__FILE__);
  dir = dir.substr(0, dir.rfind('/')) + "/../include/";
  auto read = [](const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  std::string inc = read(dir + "vyksim.inc"), h = read(dir + "vyksim.h");
  ASSERT_FALSE(inc.empty());
  ASSERT_FALSE(h.empty());
  const struct {
    const char *suffix;
    Core core;
  } cores[] = {{"12", Core::VYK12}, {"14", Core::VYK14}, {"14E", Core::VYK14E}, {"18", Core::VYK18}};
  for (const auto &c : cores) {
    IoAddresses io = defaultIo(c.core);
    for (const auto &[name, value] : {std::pair{"OUT", io.out}, std::pair{"EXIT", io.exit}}) {
      std::string sym = std::string("VYKSIM_") + name + "_" + c.suffix;
      std::smatch m;
      ASSERT_TRUE(std::regex_search(inc, m, std::regex(sym + "\\s+equ\\s+([0-9A-F]+)h"))) << sym;
      EXPECT_EQ(std::stoul(m[1], nullptr, 16), value) << sym;
      ASSERT_TRUE(std::regex_search(h, m, std::regex("#define " + sym + " 0x([0-9A-F]+)u"))) << sym;
      EXPECT_EQ(std::stoul(m[1], nullptr, 16), value) << sym;
    }
  }
}

}  // namespace

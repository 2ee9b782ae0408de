// The INI reader and the device record: finding a device's file, exact and
// tail matches, file-wide entries, listings, the numbered messages for bad
// device data, the stored fields, SFR tables and interrupt keys.
#include <cstdio>
#include <string>
#include <vector>

#include "c/common/chip.h"
#include "c/common/tests/chiptest.h"
#include "common/vector.h"

namespace {

using chiptest::out;

class ChipInfoTest : public chiptest::ChipTest {
protected:
  // The captured output with the scratch directory's path shortened.
  std::string norm(std::string s) {
    for (size_t p; (p = s.find(dat + "/")) != std::string::npos;) s.erase(p, dat.size() + 1);
    return s;
  }
};

// ---- finding the file -------------------------------------------------------

TEST_F(ChipInfoTest, IniDirectoryComesBeforeDataDirectoryThenFamilyFile) {
  mkdir(dat + "/ini");
  std::string inIni = write("ini/vykq1.ini", "[VYKQ1]\n");
  std::string inDat = write("vykq1.ini", "[VYKQ1]\n");
  EXPECT_EQ(chip_INI_path("VYKQ1"), inIni);
  std::remove(inIni.c_str());
  EXPECT_EQ(chip_INI_path("vykq1"), inDat);
  std::remove(inDat.c_str());
  EXPECT_EQ(chip_INI_path("VYKQ1"), nullptr);
  std::string fam = write("drover.ini", "");
  std::string fam18 = write("drover-18.ini", "");
  EXPECT_EQ(chip_INI_path("VYK16N84"), fam);
  EXPECT_EQ(chip_INI_path("VYK18N452"), fam18);
  EXPECT_EQ(chip_INI_path("18n452"), fam18);
  EXPECT_EQ(chip_INI_path(nullptr), nullptr);
}

TEST_F(ChipInfoTest, ExactMatchWinsOverTailMatchSeenBefore) {
  std::string body = std::string(chiptest::kMid);
  write("drover.ini", "[VYK16N84]\n" + body + "PROCID=1\n[16N84]\n" + body + "PROCID=2\n");
  ChipInfo *ci = chipinfo_load(nullptr, "16n84");
  EXPECT_STREQ(ci->c_name, "16N84");
  EXPECT_STREQ(ci->c_procid, "2");
  chipinfo_free(ci);
  // Only a tail match: read once the end of the file is reached.
  write("drover.ini", "[VYK16N84]\n" + body + "PROCID=1\n[OTHER]\n" + body);
  ci = chipinfo_load(nullptr, "16N84");
  EXPECT_STREQ(ci->c_name, "VYK16N84");
  EXPECT_STREQ(ci->c_procid, "1");
  chipinfo_free(ci);
  // Two tail matches and no exact one: no device.
  write("drover.ini", "[VYK16N84]\n" + body + "[XY16N84]\n" + body);
  EXPECT_EQ(chipinfo_get(nullptr, "16N84"), nullptr);
  EXPECT_EQ(norm(fatalOf([] { chipinfo_load(nullptr, "16N84"); })),
            "(922) chip \"16N84\" not present in chipinfo file \"drover.ini\"\n");
}

TEST_F(ChipInfoTest, DirectoryPathFindsTheDeviceFile) {
  mkdir(dat + "/ini");
  write("ini/vyka.ini", std::string("[VYKA]\n") + chiptest::kMid);
  ChipInfo *ci = chipinfo_load((dat + "/ini").c_str(), "VYKA");
  EXPECT_STREQ(ci->c_name, "VYKA");
  chipinfo_free(ci);
}

TEST_F(ChipInfoTest, UnknownAttributeNamesFileAndLineOncePerLine) {
  std::string body = std::string(chiptest::kMid);
  // FOO on line 2 is read twice (skipped past, then rewound to), reported once.
  write("drover.ini", "[VYK16N84]\nFOO=1\n" + body + "[Q]\n" + body + "FOO=2\n");
  ChipInfo *ci = chipinfo_load(nullptr, "16N84");
  EXPECT_EQ(norm(out), "(1020) unknown attribute \"FOO\" in chipinfo file \"drover.ini\" at line 2 (warning)\n");
  chipinfo_free(ci);
  out.clear();
  ci = chipinfo_load(nullptr, "Q");
  EXPECT_EQ(norm(out), "(1020) unknown attribute \"FOO\" in chipinfo file \"drover.ini\" at line 26 (warning)\n");
  EXPECT_EQ(chipinfo_getValue(ci, "FOO"), nullptr);
  chipinfo_free(ci);
}

TEST_F(ChipInfoTest, EntrySyntax) {
  ChipInfo *ci = loadText(std::string("SFRFILE:v1\nMODULE mod1 trailing\n[T]\n") + chiptest::kMid +
                          "STACKDEPTH2=8\nSFRFILE:v2\n;LIB=x\n  # comment\n\nPROCID = 84 ignored text\n"
                          "FLASH_READ=800h\nEEADRBITS=0x8\n");
  EXPECT_EQ(norm(out),
            "(1020) unknown attribute \"STACKDEPTH2\" in chipinfo file \"t.ini\" at line 15 (warning)\n"
            "(1020) unknown attribute \"SFRFILE:v2\" in chipinfo file \"t.ini\" at line 16 (warning)\n"
            "(1020) unknown attribute \";LIB\" in chipinfo file \"t.ini\" at line 17 (warning)\n");
  // Before the first section ':' ends the key; inside a section it is part of it.
  const ChipValueList *v = chipinfo_getGlobalValues(ci, "sfrfile");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->count, 1u);
  EXPECT_STREQ(v->first->text, "v1");
  EXPECT_STREQ(chipinfo_getValue(ci, "SFRFILE"), "v1");
  EXPECT_STREQ(chipinfo_getValue(ci, "module"), "mod1");
  EXPECT_STREQ(ci->c_procid, "84");
  EXPECT_EQ(ci->c_flashRead, 0x800u);
  EXPECT_EQ(ci->c_eeadrbits, 8u);
  EXPECT_EQ(ci->c_romsize, 0x800u);  // hexadecimal
  chipinfo_free(ci);
}

TEST_F(ChipInfoTest, LongLineIsReadAsTwoLines) {
  // 3071 characters per read: the rest of a 5000-character line is a line of
  // its own (an unknown key here), and every later line number is one higher.
  std::string longLine = "PROCID=" + std::string(4992, 'x') + "\n";
  std::string err = norm(fatalOf([&] { loadText("[T]\n" + longLine + "ARCH=VYK14\nFOO\n"); }));
  EXPECT_EQ(err.find("(1020) unknown attribute \"xxxxxxxxxx"), 0u) << err;
  EXPECT_NE(err.find("(1020) unknown attribute \"FOO\" in chipinfo file \"t.ini\" at line 5 (warning)\n"
                     "(1015) missing \"ROMSIZE\" specification in chipinfo file \"t.ini\" at line 5\n"),
            std::string::npos)
      << err;
}

TEST_F(ChipInfoTest, KeysAndValuesEndAtTheirDelimitersWhereverTheyFall) {
  // Keys and values longer than a 16-byte block, a carriage return kept as
  // part of a value, a range token whose trailing characters are ignored,
  // a range list ended by a comma, and a last line without its newline.
  std::string longKey = std::string(20, 'K');
  ChipInfo *ci = loadText(std::string("[T]\n") + chiptest::kMid + longKey +
                          "=1\nMAKE=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123:more\nALIAS=X\r\n"
                          "COMMON= 70x-7F,F0-FF,\nIDLOC=2000-2003");
  EXPECT_NE(norm(out).find("(1020) unknown attribute \"" + longKey + "\" in chipinfo file \"t.ini\" at line 13"),
            std::string::npos)
      << out;
  EXPECT_STREQ(ci->c_make, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_STREQ(ci->c_alias, "X\r");
  ASSERT_NE(ci->c_commons, nullptr);
  ASSERT_EQ(vec_size(ci->c_commons), 2u);
  EXPECT_EQ(static_cast<MemRange *>(vec_elementAt(ci->c_commons, 0))->lo, 0x70u);
  EXPECT_EQ(static_cast<MemRange *>(vec_elementAt(ci->c_commons, 1))->hi, 0xFFu);
  EXPECT_EQ(ci->c_idloc.lo, 0x2000u);
  EXPECT_EQ(ci->c_idloc.hi, 0x2003u);
  chipinfo_free(ci);
  // A range without its high bound, or with bounds out of order, is a fault.
  for (const char *bad : {"IDLOC=2000\n", "IDLOC=2000-\n", "IDLOC=2003-2000\n", "IDLOC=-x\n"})
    EXPECT_EQ(norm(fatalOf([&] { loadText(std::string("[T]\n") + chiptest::kMid + bad); })),
              "(1022) syntax error reading \"IDLOC\" range in chipinfo file \"t.ini\" at line 13\n")
        << bad;
}

TEST_F(ChipInfoTest, ValuesOutliveTheReadAndKeysMatchOnlyTheirOwnSpelling) {
  // A value cut at the end of a long line's first piece keeps that piece's
  // text; the rest of the line is a key of its own.
  std::string longLine = "PROCID=" + std::string(4992, 'x') + "\n";
  // Keys that only a wrong case mapping or length limit would take for
  // known ones: DEL is no '_', "{" no '[', a 16-character key is none.
  std::string odd = "FLASH\x7f" "EW=1\nSFR{=1\nSFRFILEXXXXXXXXX=1\n";
  ChipInfo *ci = loadText(std::string("[T]\n") + chiptest::kMid + odd + longLine);
  const char *procid = chipinfo_getValue(ci, "procid");
  ASSERT_NE(procid, nullptr);
  EXPECT_EQ(std::string(procid), std::string(3064, 'x'));
  EXPECT_EQ(chipinfo_getValue(ci, "FLASH_EW"), nullptr);
  EXPECT_EQ(chipinfo_getValue(ci, "ARCH"), nullptr);  // read, never stored
  const ChipValueList *sfr = chipinfo_getValues(ci, "SFR");
  ASSERT_NE(sfr, nullptr);
  EXPECT_EQ(sfr->count, 1u);
  EXPECT_STREQ(sfr->first->text, "STATUS,3,8");
  EXPECT_EQ(sfr->first->next, nullptr);
  std::string warnings = norm(out);
  for (const char *key : {"FLASH\x7f" "EW", "SFR{", "SFRFILEXXXXXXXXX"})
    EXPECT_NE(warnings.find(std::string("(1020) unknown attribute \"") + key + "\""), std::string::npos) << key;
  chipinfo_free(ci);
}

// Register and field lines are split only when their values are first
// asked for; the usual spelling of their keys is known without a split, any
// other goes through the entry splitter.  Both ways give the same values in
// file order: file-wide ones, a value ended by a delimiter, a key without
// value, a value cut at the end of a long line's first piece, a last line
// without its newline.
TEST_F(ChipInfoTest, RegisterLinesGiveTheSameValuesWhicheverWayTheyAreRead) {
  auto values = [](const ChipValueList *v) {
    std::vector<std::string> out;
    for (const ChipValue *n = v != nullptr ? v->first : nullptr; n != nullptr; n = n->next) out.push_back(n->text);
    if (v != nullptr) {
      EXPECT_EQ(v->count, out.size());
    }
    return out;
  };
  std::string mid = chiptest::kMid;
  std::string longX(4000, 'x');
  struct Seen {
    std::vector<std::string> global, sfr, fields;
    std::string messages;
  };
  auto read = [&](const std::string &sfr, const std::string &fld) {
    std::string text = sfr + "G0,1,8\n[T]\n" + mid + sfr + "A,5,8 trailing\n" + fld + "B:1\n" + sfr + "\n" + sfr +
                       longX + "\n" + sfr + "LAST,7,8";
    out.clear();
    chiptest::Owned own{loadText(text)};
    return Seen{values(chipinfo_getGlobalValues(own.ci, "SFR")), values(chipinfo_getValues(own.ci, "SFR")),
                values(chipinfo_getValues(own.ci, "SFRFLD")), norm(out)};
  };
  Seen usual = read("SFR=", "SFRFLD="), other = read("sfr=", "SfrFld=");
  const std::string cut(3067, 'x');
  EXPECT_EQ(usual.global, (std::vector<std::string>{"G0,1,8"}));
  EXPECT_EQ(usual.sfr, (std::vector<std::string>{"STATUS,3,8", "A,5,8", cut, "LAST,7,8"}));
  EXPECT_EQ(usual.fields, (std::vector<std::string>{"C,3,0,1", "B"}));
  // The rest of the long line is a line of its own (reported once a line,
  // so only by the first read).
  EXPECT_EQ(usual.messages.find("(1020) unknown attribute \"xxxx"), 0u) << usual.messages;
  EXPECT_EQ(other.global, usual.global);
  EXPECT_EQ(other.sfr, usual.sfr);
  EXPECT_EQ(other.fields, usual.fields);

  // A listing: a device whose registers nobody asked for leaves none to the
  // next; a device read after a tail match gives its own.
  std::string path = write("t.ini", "[A]\n" + mid + "SFR=PA,5,8\n[B]\n" + mid + "SFR=PB,6,8\n");
  static std::vector<std::vector<std::string>> seen;
  static std::vector<std::string> (*show)(const ChipValueList *);
  seen.clear();
  show = +values;
  chipinfo_forEach(path.c_str(), nullptr, [](void *, ChipInfo *c) {
    if (std::string(c->c_name) == "B") seen.push_back(show(chipinfo_getValues(c, "SFR")));
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"STATUS,3,8", "PB,6,8"}}));
  chiptest::Owned tail{chipinfo_load(path.c_str(), "A")};
  EXPECT_EQ(values(chipinfo_getValues(tail.ci, "SFR")), (std::vector<std::string>{"STATUS,3,8", "PA,5,8"}));
  EXPECT_NE(chip_findSFR(tail.ci, "PA"), nullptr);
}

TEST_F(ChipInfoTest, FileWideEntries) {
  std::string text = std::string("PAGESIZE=800\nCOMPILER=c1\n[A]\n") + chiptest::kMid + "COMPILER\n[B]\n" + chiptest::kMid;
  // One device: the file-wide value is visible but sets no field...
  std::string noPage = text;
  ChipInfo *ci = loadText(text, "B");
  EXPECT_STREQ(chipinfo_getValue(ci, "COMPILER"), "c1");
  EXPECT_STREQ(chipinfo_getValue(ci, "PAGESIZE"), "800");
  chipinfo_free(ci);
  // ...and a key without value in the section hides it.
  ci = loadText(text, "A");
  EXPECT_EQ(chipinfo_getValue(ci, "COMPILER"), nullptr);
  EXPECT_NE(chipinfo_getValues(ci, "COMPILER"), nullptr);
  chipinfo_checkCount(ci, 1, -1, "COMPILER", nullptr);  // present with 0 values
  EXPECT_NE(norm(fatalOf([&] { chipinfo_checkCount(ci, 1, 1, "COMPILER", nullptr); })).find("(1016) missing argument to \"COMPILER\""),
            std::string::npos);
  chipinfo_free(ci);
  // With a device hook every device gets the file-wide fields.
  std::vector<uint32_t> pages;
  chipinfo_forEach((dat + "/t.ini").c_str(), &pages, [](void *ctx, ChipInfo *c) {
    static_cast<std::vector<uint32_t> *>(ctx)->push_back(c->c_pagesize);
    return 0;
  });
  EXPECT_EQ(pages, (std::vector<uint32_t>{0x800, 0x800}));
}

TEST_F(ChipInfoTest, ListingReadsFilesInNameOrderAndCarriesNothingBetweenDevices) {
  std::string body = std::string(chiptest::kMid);
  std::string noArch = body.substr(body.find('\n') + 1);
  mkdir(dat + "/ini");
  mkdir(dat + "/ini/sub.ini");
  write("ini/b.INI", "[B1]\n" + body);
  write("ini/xini", "[X1]\n" + body);
  write("ini/a.ini", "ARCH=VYK14E\n[A1]\nMAKE=QUORVANE\nALIAS=B1\n" + body + "COMMON=70-7F\n[A2]\n" + noArch +
                         "COMMON=70-7F\nLINEARBASE=2000\n");
  write("ini/notes.txt", "[N]\n");
  struct Row {
    std::string name, make, alias, arch;
  };
  std::vector<Row> rows;
  std::string err = fatalOf([&] {
  chipinfo_forEach((dat + "/ini").c_str(), &rows, [](void *ctx, ChipInfo *c) {
    static_cast<std::vector<Row> *>(ctx)->push_back(
        {c->c_name, c->c_make ? c->c_make : "-", c->c_alias ? c->c_alias : "-", c->c_arch->name});
    return 0;
  });
  });
  EXPECT_EQ(err, "");
  ASSERT_EQ(rows.size(), 4u) << out;
  EXPECT_EQ(rows[0].name + rows[0].make + rows[0].alias + rows[0].arch, "A1QUORVANEB1VYK14");
  EXPECT_EQ(rows[1].name + rows[1].make + rows[1].alias + rows[1].arch, "A2--VYK14E");
  EXPECT_EQ(rows[2].name, "B1");
  EXPECT_EQ(rows[3].name, "X1");
  // A non-zero hook result stops the walk of that file.
  int seen = 0;
  chipinfo_forEach((dat + "/ini/a.ini").c_str(), &seen, [](void *ctx, ChipInfo *) {
    ++*static_cast<int *>(ctx);
    return 1;
  });
  EXPECT_EQ(seen, 1);
}

// A listing gives every device the record that applying the file-wide
// entries and then the section's entries, key by key, makes: also where the
// order of reading would give another one (an ARCH line after a stored key,
// FLASH_ERASE=0 after FLASH_WRITE, which sets the erase size when none is
// set), and in a plain section read once.
TEST_F(ChipInfoTest, ListingRecordsAreTheSameWhateverTheLineOrder) {
  std::string body = std::string(chiptest::kMid);
  std::string noArch = body.substr(body.find('\n') + 1);
  std::string noRom = noArch.substr(noArch.find('\n') + 1);
  mkdir(dat + "/ini");
  write("ini/c.ini", "[M1]\n" + body + "FLASH_WRITE=20\nFLASH_ERASE=0\nPROCID=1\n" +
                         "[M2]\nROMSIZE=400\nARCH=VYK14\n" + noRom + "PROCID=2\n" +
                         "[M3]\n" + body + "RAMBANK=A0-EF\nPROCID=3\n");
  struct Row {
    std::string name, procid;
    uint64_t romsize;
    uint32_t erase, banks;
    bool sfr;
  };
  std::vector<Row> rows;
  chipinfo_forEach((dat + "/ini").c_str(), &rows, [](void *ctx, ChipInfo *c) {
    static_cast<std::vector<Row> *>(ctx)->push_back({c->c_name, c->c_procid, c->c_romsize, c->c_flashErase,
                                                     c->c_rambankCount, chip_findSFR(c, "STATUS") != nullptr});
    return 0;
  });
  ASSERT_EQ(rows.size(), 3u) << out;
  const Row want[] = {{"M1", "1", 0x800, 0x20, 1, true}, {"M2", "2", 0x400, 0, 1, true},
                      {"M3", "3", 0x800, 0, 2, true}};
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(rows[i].name, want[i].name);
    EXPECT_EQ(rows[i].procid, want[i].procid);
    EXPECT_EQ(rows[i].romsize, want[i].romsize);
    EXPECT_EQ(rows[i].erase, want[i].erase);
    EXPECT_EQ(rows[i].banks, want[i].banks);
    EXPECT_EQ(rows[i].sfr, want[i].sfr);
  }
}

// ---- bad device data --------------------------------------------------------

struct BadCase {
  const char *what;
  std::string text;  // written to t.ini, device "T"
  const char *message;
};

TEST_F(ChipInfoTest, MalformedInputsGiveNumberedMessages) {
  std::string mid = chiptest::kMid;
  std::string m18 = chiptest::k18;
  auto without = [](std::string s, const std::string &line) { return s.erase(s.find(line), line.size() + 1); };
  const BadCase cases[] = {
      {"empty file", "", "(920) empty chipinfo file\n"},
      {"truncated file", "[T]\nARCH=VYK14\nROMSIZE=800\nBANKSI",
       "(1020) unknown attribute \"BANKSI\" in chipinfo file \"t.ini\" at line 4 (warning)\n"
       "(1015) missing \"BANKS\" specification in chipinfo file \"t.ini\" at line 4\n"},
      {"truncated header", "[T", "(1026) missing architecture in chipinfo file \"t.ini\" at line 1\n"},
      {"header without name", "# devices\n[]\n[T]\n" + mid, "(1024) syntax error in chipinfo file \"t.ini\" at line 2\n"},
      {"ARCH without value", "[T]\nARCH\n", "(1024) syntax error in chipinfo file \"t.ini\" at line 2\n"},
      {"unknown architecture", "[T]\nARCH=VYK99\n", "(1025) unknown architecture in chipinfo file \"t.ini\" at line 2\n"},
      {"no architecture", "[T]\nROMSIZE=800\n", "(1026) missing architecture in chipinfo file \"t.ini\" at line 2\n"},
      {"numeric syntax", "[T]\nARCH=VYK14\nROMSIZE=zz\n",
       "(1021) syntax error reading \"ROMSIZE\" value in chipinfo file \"t.ini\" at line 3\n"},
      {"reversed range", "[T]\nARCH=VYK14\nRAMBANK=7F-20\n",
       "(1022) syntax error reading \"RAMBANK\" range in chipinfo file \"t.ini\" at line 3\n"},
      {"range without end", "[T]\nARCH=VYK14\nRAMBANK=20-7F,A0\n",
       "(1022) syntax error reading \"RAMBANK\" range in chipinfo file \"t.ini\" at line 3\n"},
      {"range beyond 32 bits", "[T]\nARCH=VYK14\nEEPROM=0-100000000\n",
       "(1022) syntax error reading \"EEPROM\" range in chipinfo file \"t.ini\" at line 3\n"},
      {"missing key", "[T]\n" + without(mid, "PAGESIZE=800"),
       "(1015) missing \"PAGESIZE\" specification in chipinfo file \"t.ini\" at line 11\n"},
      {"key given twice", "[T]\n" + mid + "ROMSIZE=800\n",
       "(1019) duplicate \"ROMSIZE\" specification in chipinfo file \"t.ini\" at line 13\n"},
      {"key without value", "[T]\n" + without(mid, "BANKS=2") + "BANKS\n",
       "(1016) missing argument to \"BANKS\" specification in chipinfo file \"t.ini\" at line 12\n"},
      {"key three times", "[T]\n" + mid + "STACKDEPTH=8\nSTACKDEPTH=8\n",
       "(1018) illegal number of \"STACKDEPTH\" specifications (3 found; 1 expected) in chipinfo file \"t.ini\" at line 14\n"},
      {"LINEARBASE on VYK14", "[T]\n" + mid + "LINEARBASE=2000\n",
       "(1017) extraneous argument to \"LINEARBASE\" specification in chipinfo file \"t.ini\" at line 13\n"},
      {"no LINEARBASE on VYK14E", "[T]\nARCH=VYK14E\n" + without(mid, "ARCH=VYK14") + "COMMON=70-7F\n",
       "(1015) missing \"LINEARBASE\" specification in chipinfo file \"t.ini\" at line 13\n"},
      {"bank size 0", "[T]\n" + without(mid, "BANKSIZE=80") + "BANKSIZE=0\n",
       "(919) Invalid BANKSIZE (0) for chip T in chipinfo file \"t.ini\" at line 12\n"},
      {"linear view without common RAM", "[T]\nARCH=VYK14E\n" + without(mid, "ARCH=VYK14") + "LINEARBASE=2000\n",
       "(919) Invalid linear memory layout (first COMMON range must follow first RAMBANK range) for chip T in "
       "chipinfo file \"t.ini\" at line 13\n"},
      {"too many bank-select bits", "[T]\n" + without(mid, "BANKSELBITS=1") + "BANKSELBITS=8\n",
       "(919) Invalid BANKSELBITS (more than 128 banks) for chip T in chipinfo file \"t.ini\" at line 12\n"},
      {"unknown FLASHTYPE", "[T]\n" + mid + "FLASHTYPE=FAST\n",
       "(919) Unknown FLASHTYPE for chip T in chipinfo file \"t.ini\" at line 13\n"},
      {"unknown OSCHOW", "[T]\n" + mid + "OSCHOW=retlw\n",
       "(919) Unknown OSCHOW for chip T in chipinfo file \"t.ini\" at line 13\n"},
      {"unknown EEPROMINT", "[T]\n" + mid + "EEPROMINT=X\n",
       "(919) Unknown register interface for chip T in chipinfo file \"t.ini\" at line 13\n"},
      {"two CONFIG ranges", "[T]\n" + mid + "CONFIG=2007-2007,2008-2008\n",
       "(919) Too many CONFIG ranges defined for chip T in chipinfo file \"t.ini\" at line 13\n"},
      {"two COMMON ranges (18)", "[T]\n" + without(m18, "COMMON=0-5F") + "COMMON=0-3F,40-5F\n",
       "(919) Too many COMMON RAM ranges defined for chip T in chipinfo file \"t.ini\" at line 13\n"},
      {"EEPROM without EEADRBITS (18)", "[T]\n" + m18 + "EEPROM=F00000-F000FF\n",
       "(1015) missing \"EEADRBITS\" specification in chipinfo file \"t.ini\" at line 14\n"},
      {"FLASH_EW with one number", "[T]\n" + m18 + "FLASH_EW=40\n",
       "(1016) missing argument to \"FLASH_EW\" specification in chipinfo file \"t.ini\" at line 14\n"},
      {"device not in the file", "[U]\n" + mid, "(922) chip \"T\" not present in chipinfo file \"t.ini\"\n"},
      {"INTSRC without IRQ", "[T]\n" + mid + "INTSRC=T9\n",
       "(1016) missing argument(s) to \"INTSRC\" specification in chipinfo file \"t.ini\" at line 13\n"},
      {"INTSRC IRQ out of range", "[T]\n" + mid + "INTSRC=T9,70000\n",
       "(919) INTSRC (T9) IRQ number out of range for chip T in chipinfo file \"t.ini\" at line 13\n"},
      {"INTSTAT short", "[T]\n" + mid + "INTSTAT=FF2,1\n",
       "(1016) missing argument(s) to \"INTSTAT\" specification in chipinfo file \"t.ini\" at line 13\n"},
      {"IVTENABLE without value", "[T]\n" + mid + "IVTENABLE=VT,\n",
       "(1016) missing argument to \"IVTENABLE\" specification in chipinfo file \"t.ini\" at line 13\n"},
      {"vector table without INTSTAT", "[T]\nARCH=VYK18V\n" + without(m18, "ARCH=VYK18") +
           "INTSRC=T9,5\nIVTBASE=10,00,11,08,12,00\nIVTENABLE=IVTEN,1\n",
       "(1015) missing \"INTSTAT\" specification in chipinfo file \"t.ini\" at line 16\n"},
  };
  for (const BadCase &c : cases) {
    std::string text = c.text;
    EXPECT_EQ(norm(fatalOf([&] { chipinfo_free(loadText(text)); })), c.message) << c.what;
  }
  EXPECT_EQ(norm(fatalOf([&] { chipinfo_read((dat + "/none.ini").c_str(), "T", nullptr, nullptr); })),
            "(141) can't open chip info file \"none.ini\": No such file or directory\n");
  EXPECT_EQ(fatalOf([&] { chipinfo_read(nullptr, "T", nullptr, nullptr); }), "(2043) target device was not recognized\n");
  EXPECT_EQ(fatalOf([&] { chipinfo_load(nullptr, "VYKNONE"); }), "(2043) target device was not recognized\n");
  // Asking for a device that has no file is no error.
  EXPECT_EQ(fatalOf([&] { EXPECT_EQ(chipinfo_get(nullptr, "VYKNONE"), nullptr); }), "");
  EXPECT_EQ(fatalOf([&] { EXPECT_EQ(chipinfo_get(dat.c_str(), "VYKNONE"), nullptr); }), "");
}

TEST_F(ChipInfoTest, DuplicateArchIsAnErrorAndReadingGoesOn) {
  ChipInfo *ci = loadText(std::string("ARCH=VYK12\n[T]\n") + chiptest::kMid + "ARCH=VYK14\n");
  EXPECT_EQ(norm(out), "(816) duplicate ARCH specification in chipinfo file \"t.ini\" at line 14\n");
  EXPECT_TRUE(chip_isVYK14(ci));
  chipinfo_free(ci);
}

// ---- the stored fields ------------------------------------------------------

TEST_F(ChipInfoTest, StoredFields12And14) {
  std::string mid = chiptest::kMid;
  ChipInfo *ci = loadText("[T]\n" + mid + "FLASH_WRITE=20\nEEPROM=2100-21FF,F000-F0FF\nVOLSFRS=10-1F,20-2F\nINTSAVE=1\n");
  EXPECT_EQ(ci->c_flashWrite, 0x20u);
  EXPECT_EQ(ci->c_flashErase, 0x20u);
  EXPECT_EQ(ci->c_eeprom.lo, 0xF000u);
  EXPECT_EQ(ci->c_eeprom.hi, 0xF0FFu);
  ASSERT_NE(ci->c_volsfrs, nullptr);
  EXPECT_EQ(ci->c_volsfrs->lo, 0x10u);
  EXPECT_EQ(ci->c_volsfrs->hi, 0x2Fu);
  EXPECT_EQ(ci->c_volsfrs->next, nullptr);
  EXPECT_EQ(ci->c_flashtype, uint32_t(FLASHTYPE_NONE));
  EXPECT_NE(out.find("unknown attribute \"INTSAVE\""), std::string::npos);
  chipinfo_free(ci);
  ci = loadText("[T]\n" + mid + "FLASH_WRITE=20\nFLASH_ERASE=40\nFLASHTYPE=READWRITE_B\n");
  EXPECT_EQ(ci->c_flashErase, 0x40u);
  EXPECT_EQ(ci->c_flashtype, uint32_t(FLASHTYPE_READWRITE_B));
  chipinfo_free(ci);
  ci = loadText("[T]\n" + mid + "FLASH_ERASE=40\nFLASH_WRITE=20\n");
  EXPECT_EQ(ci->c_flashErase, 0x40u);
  chipinfo_free(ci);
}

TEST_F(ChipInfoTest, RangesReachTheHookInOrder) {
  static std::vector<std::string> seen;
  seen.clear();
  chipinfo_rangeHook = [](ChipInfo *, int key, uint64_t lo, uint64_t hi) {
    seen.push_back(std::to_string(key) + ":" + std::to_string(lo) + "-" + std::to_string(hi));
  };
  ChipInfo *ci = loadText(std::string("[T]\n") + chiptest::kMid + "QDX2RAM=70-70,71-72\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"0:32-127", "4:112-112", "4:113-114"}));
  chipinfo_free(ci);
}

// A device's range records come from blocks of the record that the next
// device of a listing uses again; the memory set-up adds records of its own
// to the same vectors.  More ranges than one block holds, then a device
// after it, then single reads: every range as given, and every record
// freed once (a record of a block handed to free() ends the program).
TEST_F(ChipInfoTest, RangeRecordsOfManyRangesAndOfTheMemorySetUp) {
  std::string many = "RAMBANK=", expectMany = "20-7F";
  for (unsigned a = 0x20; a < 0x20 + 70; ++a) {
    char r[16];
    std::snprintf(r, sizeof r, "%s%X-%X", a == 0x20 ? "" : ",", a, a);
    many += r;
    std::snprintf(r, sizeof r, " %X-%X", a, a);
    expectMany += r;
  }
  auto text = [](const Vector *v) {
    std::string t;
    for (uint32_t i = 0; v != nullptr && i < vec_size(v); ++i) {
      auto *r = static_cast<const MemRange *>(vec_elementAt(v, i));
      char buf[24];
      std::snprintf(buf, sizeof buf, "%s%X-%X", t.empty() ? "" : " ", r->lo, r->hi);
      t += buf;
    }
    return t;
  };
  std::string body = chiptest::kMid;
  std::string path = write("t.ini", "[T]\n" + body + many + "\nCOMMON=70-7F,F0-FF\n[U]\n" + body);
  static std::vector<std::string> seen;
  static std::string (*show)(const Vector *);
  seen.clear();
  show = +text;
  chipinfo_forEach(path.c_str(), nullptr, [](void *, ChipInfo *c) {
    seen.push_back(show(c->c_rambanks) + " / " + show(c->c_commons));
    chip_setupMemory(c);
    seen.push_back(show(c->c_rambanks));
    return 0;
  });
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], expectMany + " / 70-7F F0-FF");
  EXPECT_EQ(seen[1], expectMany);  // as many ranges as banks already
  EXPECT_EQ(seen[2], "20-7F / ");
  EXPECT_EQ(seen[3], "20-7F A0-FF");
  ChipInfo *ci = chipinfo_load(path.c_str(), "T");
  EXPECT_EQ(text(ci->c_rambanks), expectMany);
  chipinfo_free(ci);
  ci = chipinfo_load(path.c_str(), "U");
  chip_setupMemory(ci);
  EXPECT_EQ(text(ci->c_rambanks), "20-7F A0-FF");
  chipinfo_free(ci);
}

TEST_F(ChipInfoTest, StoredFields18) {
  ChipInfo *ci = loadText(std::string("[T]\n") + chiptest::k18 + "PLIB=1\n");
  EXPECT_EQ(ci->c_romtop, 0x7FFFu);
  EXPECT_EQ(ci->c_stackdepth, 31u);
  EXPECT_EQ(ci->c_plib, 1u);
  EXPECT_FALSE(chip_hasEEPROM(ci));
  EXPECT_EQ(chip_intVectorAddr(ci), 8u);
  chipinfo_free(ci);
}

// FLASH_EW is read as sscanf's "%x,%x" reads it, whatever its spelling: the
// usual one and every one at its edges (prefixes, nine digits, blanks,
// signs) give the erase and write sizes sscanf gives, or message 1016.
TEST_F(ChipInfoTest, FlashEraseWriteSizesAreReadAsScanfReadsThem) {
  for (const char *value : {"40,80", "0,0", "ffffffff,FFFFFFFF", "0x40,80", "40,0X80", "0x,5", "00x1,2",
                            "123456789,1", "1,123456789", "000000001,2", "+4,-8", "4,,8", "4,g", "g,4", "4",
                            "4,8,c", "4,8g", "0xg,4", "4:8"}) {
    SCOPED_TRACE(value);
    std::string file = std::string("[T]\n") + chiptest::k18 + "FLASH_EW=" + value + "\n";
    // The value the reader keeps ends at ':', '=' or a blank, as split here.
    std::string kept = std::string(value).substr(0, std::string(value).find_first_of(":= \t"));
    unsigned erase = 0, write = 0;
    if (std::sscanf(kept.c_str(), "%x,%x", &erase, &write) == 2) {
      ChipInfo *ci = loadText(file);
      EXPECT_EQ(ci->c_flashErase, erase);
      EXPECT_EQ(ci->c_flashWrite, write);
      chipinfo_free(ci);
    } else {
      EXPECT_NE(fatalOf([&] { loadText(file); }).find("(1016)"), std::string::npos);
    }
  }
}

// ---- value texts ------------------------------------------------------------

TEST_F(ChipInfoTest, ScanRangeAndRangeEdits) {
  for (const char *text : {"20-7F,A0-EF", "20 7F A0 EF", "20-7F-A0-EF"}) {
    const char *cursor = text;
    uint64_t lo, hi;
    std::vector<uint64_t> got;
    while (cursor && chipinfo_scanRange(&cursor, &lo, &hi) && cursor != text) {
      got.push_back(lo);
      got.push_back(hi);
      if (!cursor) break;
    }
    EXPECT_EQ(got, (std::vector<uint64_t>{0x20, 0x7F, 0xA0, 0xEF})) << text;
  }
  struct Log {
    std::string s;
  } log;
  auto add = [](void *c, uint64_t lo, uint64_t hi) { static_cast<Log *>(c)->s += "+" + std::to_string(lo) + "-" + std::to_string(hi); };
  auto rem = [](void *c, uint64_t lo, uint64_t hi) { static_cast<Log *>(c)->s += "-" + std::to_string(lo) + "-" + std::to_string(hi); };
  EXPECT_EQ(parse_range_edits("-100-1FF,200-2FF", &log, add, rem), 1);
  EXPECT_EQ(log.s, "-256-511-512-767");
  log.s.clear();
  EXPECT_EQ(parse_range_edits("0x10-0X1f,+20-2f", &log, add, rem), 1);
  EXPECT_EQ(log.s, "+16-31+32-47");
  for (const char *bad : {"", "10-", "10-20, 30-40", "0x-10", "20-10", "10-20,"}) {
    log.s.clear();
    EXPECT_EQ(parse_range_edits(bad, &log, add, rem), 0) << bad;
  }
  EXPECT_STREQ(skip_0x("0x1F"), "1F");
  EXPECT_STREQ(skip_0x("1F"), "1F");
  uint64_t v;
  EXPECT_EQ(chipinfo_scanHex("800h", &v), 1);
  EXPECT_EQ(v, 0x800u);
  EXPECT_EQ(chipinfo_scanHex("g1", &v), 0);
}

// The reader takes a numeric or range entry's tokens apart in one walk;
// chipinfo_scanHex and chipinfo_scanRange read the same texts on their own.
// Both must give the same numbers, and the reader a fault where they find
// none (or a bound beyond 32 bits).
TEST_F(ChipInfoTest, StoredValuesAreWhatTheScannersRead) {
  for (const char *text : {"0x10-0x1F", "0X10-1f", "70x-7F,F0-FF,", "0x-5", "00x5-6", "10-20,,30-40", "0x1g-0x2",
                           "0-FFFFFFFF", "x1-2", "1-g", "5-4", "0-100000000", "FFFFFFFFFFFFFFFFFFFF-0", "1-2,3"}) {
    SCOPED_TRACE(text);
    std::string want;
    const char *cursor = text;
    bool fault = false;
    while (cursor != nullptr) {
      uint64_t lo = 1, hi = 0;  // left as they are when no pair is left
      if (!chipinfo_scanRange(&cursor, &lo, &hi)) {
        fault = true;
        break;
      }
      if (lo > hi) break;
      fault = fault || hi > 0xFFFFFFFFu;
      want += (want.empty() ? "" : " ") + std::to_string(lo) + "-" + std::to_string(hi);
    }
    std::string got;
    std::string err = fatalOf([&] {
      chiptest::Owned own{loadText(std::string("[T]\n") + chiptest::kMid + "COMMON=" + text + "\n")};
      for (uint32_t i = 0; i < vec_size(own.ci->c_commons); ++i) {
        auto *r = static_cast<const MemRange *>(vec_elementAt(own.ci->c_commons, i));
        got += (got.empty() ? "" : " ") + std::to_string(r->lo) + "-" + std::to_string(r->hi);
      }
    });
    if (fault) {
      EXPECT_NE(err.find("(1022) syntax error reading \"COMMON\" range"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(got, want);
    }
  }
  for (const char *text : {"0x", "0x1g", "0X7f", "= 7F", "zz", "FFFFFFFFFFFFFFFFFFFF", "00x5", "-1"}) {
    SCOPED_TRACE(text);
    uint64_t want = 0, got = 0;
    bool fault = !chipinfo_scanHex(text, &want);
    std::string err = fatalOf([&] {
      chiptest::Owned own{loadText(std::string("[T]\n") + chiptest::kMid + "OSCCAL=" + text + "\n")};
      got = own.ci->c_osccal;
    });
    if (fault) {
      EXPECT_NE(err.find("(1021) syntax error reading \"OSCCAL\" value"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(got, want);
    }
  }
}

// ---- SFR tables -------------------------------------------------------------

TEST_F(ChipInfoTest, SfrTablesJoinedAliasesAndFields) {
  ChipInfo *ci = loadText(std::string("[T]\n") + chiptest::kMid +
                          "SFR=PORTQ,5,8\nSFR=PQ,5,8\nSFR=CNT,E,16\nSFR=CNTL,E,8\nSFR=CNTH,F,8\nSFR=CTRL,10,8\n"
                          "SFRFLD=Q0,5,0,1\nSFRFLD=Q0,5,0,1\nSFRFLD=EN,E,0,1\nSFRFLD=MODE,10,4,3\nSFRFLD=TOP,10,7,1\n"
                          "SFRFLD=EN,10,1,1\n");
  Sfr *cnt = chip_findSFR(ci, "CNT");
  ASSERT_NE(cnt, nullptr);
  EXPECT_TRUE(sfr_isJoined(cnt));
  EXPECT_EQ(vec_size(cnt->sfr_kids), 2u);
  Sfr *cntl = chip_findSFR(ci, "cntl");
  ASSERT_NE(cntl, nullptr);
  EXPECT_EQ(cntl->sfr_parent, cnt);
  EXPECT_TRUE(sfr_isPart(chip_findSFR(ci, "CNTH")));
  Sfr *ctrl = chip_findSFR(ci, "CTRL");
  ASSERT_NE(ctrl, nullptr);
  EXPECT_FALSE(sfr_isPart(ctrl));
  Sfr *portq = chip_findSFR(ci, "PQ");
  ASSERT_NE(portq, nullptr);
  EXPECT_STREQ(portq->sfr_name, "PORTQ");
  ASSERT_NE(portq->sfr_aliases, nullptr);
  EXPECT_STREQ(static_cast<const char *>(vec_elementAt(portq->sfr_aliases, 0)), "PQ");
  // EN of address E belongs to the first part, not to the joined register.
  EXPECT_EQ(sfr_findField(cnt, "EN"), nullptr);
  SfrField *en = sfr_findField(cntl, "EN");
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(chip_findField(ci, "EN"), en);
  EXPECT_EQ(vec_size(chip_findFields(ci, "EN")), 2u);
  EXPECT_EQ(vec_size(chip_findFields(ci, "Q0")), 1u);
  EXPECT_EQ(chip_findFields(ci, "q0"), nullptr);  // field names keep their case
  EXPECT_EQ(chip_findField(ci, "TOP")->fld_mask, 0x80u);
  EXPECT_EQ(chip_findField(ci, "MODE")->fld_mask, 0x70u);
  EXPECT_TRUE(fld_sameBits(en, nullptr));
  EXPECT_FALSE(fld_sameBits(en, chip_findFields(ci, "EN") ? static_cast<SfrField *>(vec_elementAt(chip_findFields(ci, "EN"), 1)) : nullptr));
  EXPECT_EQ(out, "");
  chipinfo_free(ci);
}

TEST_F(ChipInfoTest, SfrTableMessages) {
  std::string mid = chiptest::kMid;
  mid.erase(mid.find("SFR=STATUS"));
  const BadCase cases[] = {
      {"two fields", "[T]\n" + mid + "SFR=X,5\nSFRFLD=C,3,0,1\n",
       "(1016) missing argument(s) to \"SFR\" specification in chipinfo file \"t.ini\" at line 12\n"},
      {"bad address", "[T]\n" + mid + "SFR=X,ZZ,8\nSFRFLD=C,3,0,1\n",
       "(1021) syntax error reading \"SFR (X) address (ZZ)\" value in chipinfo file \"t.ini\" at line 12\n"},
      {"bad position", "[T]\n" + mid + "SFR=X,5,8\nSFRFLD=C,5,q,1\n",
       "(1021) syntax error reading \"SFRFLD (C) bit-position (q)\" value in chipinfo file \"t.ini\" at line 12\n"},
      {"no SFR", "[T]\n" + mid + "SFRFLD=C,3,0,1\n",
       "(1015) missing \"SFR\" specification in chipinfo file \"t.ini\" at line 11\n"},
      {"invalid duplicate field", "[T]\n" + mid + "SFR=X,5,8\nSFRFLD=Q0,5,0,1\nSFRFLD=Q0,5,1,1\n",
       "(919) invalid duplicate SFRFLD (Q0) in chipinfo file \"t.ini\" at line 13\n"},
  };
  for (const BadCase &c : cases) {
    std::string text = c.text;
    EXPECT_EQ(norm(fatalOf([&] {
                chiptest::Owned own{loadText(text)};
                chip_findSFR(own.ci, "X");
              })),
              c.message)
        << c.what;
  }
}

TEST_F(ChipInfoTest, AliasTakesTheOtherDevicesRegisters) {
  write("drover.ini", std::string("[T]\n") + chiptest::kMid + "ALIAS=U\nSFR=OWN,7,8\n[U]\n" + chiptest::kMid +
                          "SFR=PORTU,6,8\n[L]\n" + chiptest::kMid + "ALIAS=L\n");
  ChipInfo *ci = chipinfo_load(nullptr, "T");
  EXPECT_EQ(chip_findSFR(ci, "OWN"), nullptr);
  ASSERT_NE(chip_findSFR(ci, "PORTU"), nullptr);
  EXPECT_STREQ(ci->c_name, "T");
  chipinfo_free(ci);
  // An alias chain that loops is refused, not followed for ever.
  std::string err = norm(fatalOf([&] {
    chiptest::Owned own{chipinfo_load(nullptr, "L")};
    chip_findSFR(own.ci, "STATUS");
  }));
  EXPECT_NE(err.find("(919) ALIAS chain too long (L) for chip L"), std::string::npos) << err;
}

// ---- interrupt sources ------------------------------------------------------

TEST_F(ChipInfoTest, InterruptSourcesAndVectorTable) {
  std::string m18 = chiptest::k18;
  m18.erase(0, m18.find('\n') + 1);
  ChipInfo *ci = loadText("[T]\nARCH=VYK18XV\n" + m18 +
                          "INTSRC=T9,5,T9*roll*over\nINTSRC=AD,12\nINTSRC=X,3\nINTSRC=Y,0\nINTSRC=Z,5\nINTSRC=W,7\n"
                          "INTSTAT=FB0,1,2\nIVTBASE=10,00,11,08,12,00\nIVTENABLE=IVTEN,1\n");
  EXPECT_EQ(chip_intsrcMax(ci), 12);
  EXPECT_STREQ(chip_intsrcName(ci, 5), "Z");  // the later line with IRQ 5 wins
  EXPECT_STREQ(chip_intsrcName(ci, 12), "AD");
  EXPECT_FALSE(chip_hasIntsrc(ci, 4));
  EXPECT_EQ(chip_intsrcName(ci, 4), nullptr);
  EXPECT_EQ(chip_intsrcName(ci, 99), nullptr);
  EXPECT_EQ(chip_IVTBaseDefault(ci), 0x800u);
  EXPECT_EQ(chip_intVectorAddr(ci), 0x800u);
  EXPECT_EQ(ci->c_intstat->address, 0xFB0u);
  EXPECT_STREQ(ci->c_ivtenable->setting, "IVTEN");
  EXPECT_EQ(ci->c_ivtenable->value, 1u);
  chipinfo_free(ci);
  ci = loadText("[T]\nARCH=VYK18\n" + m18 + "INTSRC=T9,5,T9*roll*over\n");
  auto *src = static_cast<IntSource *>(vec_elementAt(ci->c_intsrcs->sources, 5));
  EXPECT_STREQ(src->src_description, "T9 roll over");
  chipinfo_free(ci);
  // No interrupt keys at all on a device without a vector table.
  ci = loadText(std::string("[T]\n") + chiptest::kMid);
  EXPECT_EQ(chip_intsrcMax(ci), -1);
  EXPECT_FALSE(chip_hasIntsrc(ci, 0));
  EXPECT_EQ(chip_intVectorAddr(ci), 4u);
  EXPECT_EQ(chip_intLevelCode(ci, 0), 3u);
  chipinfo_free(ci);
}

}  // namespace

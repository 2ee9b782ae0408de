// The program model: segments built from psect ranges, data blocks mapped
// onto segments (cut where they do not line up), the stray segment, line
// ends, and the symbol file written from a model.
#include "merrow/model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/alert.h"
#include "common/stringcache.h"
#include "common/stringcache.h"
#include "common/tests/support/testmsg.h"
#include "merrow/merrow.h"

namespace {

// Exercises the program model: each test fills a fresh context with segments, data, psects,
// symbols or lines, runs the step under test and compares the result. The fixture's segs() and
// blocks() flatten the model into short strings, number:name@load+size and address+length>segment,
// so one comparison covers order, numbering and placement; write() does the same for the symbol
// file. Apart from the segment numbers, the numbers in segs() and blocks() are hexadecimal.
struct Model : ::testing::Test {
  MerrowContext cx;
  void SetUp() override {
    msg_setOutputHook(testmsg::capture);
    msg_setExitHook(testmsg::throwingExit);
    testmsg::out.clear();
    cx.model.code_spaces = {0};
    cx.model.data_spaces = {1};
  }
  Segment seg(const char *name, uint64_t load, uint64_t size, uint32_t space = 0) {
    Segment s;
    // The number is the next free one at the time of the call, so a segment has to be added before
    // the next is made.
    s.sg_number = static_cast<uint32_t>(cx.model.segments.size() + 1);
    s.sg_name = name;
    s.sg_addr = s.sg_load = load;
    s.sg_size = size;
    s.sg_delta = 1;
    s.sg_space = space;
    return s;
  }
  void data(uint64_t addr, uint64_t len) {
    std::vector<uint8_t> b(len);
    for (uint64_t i = 0; i < len; ++i) b[i] = static_cast<uint8_t>(addr + i);
    add_data(cx, addr, len, b.data(), 0);
  }
  std::string segs() {
    std::string s;
    for (auto &g : cx.model.segments)
      s += cache_sprintf("%u:%s@%lx+%lx ", g->sg_number, g->sg_name, static_cast<unsigned long>(g->sg_load),
                         static_cast<unsigned long>(g->sg_size));
    return s;
  }
  std::string blocks() {
    std::string s;
    for (const DataBlock &d : cx.model.datablocks)
      s += cache_sprintf("%lx+%lx>%u ", static_cast<unsigned long>(d.da_addr), static_cast<unsigned long>(d.da_len),
                         d.da_seg);
    return s;
  }
  std::string write() {
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    symfile_write(cx, out, "x.sym");
    // Closing the stream brings buf and len up to date; the buffer then belongs to the caller, who
    // must free it.
    std::fclose(out);
    std::string s(buf, len);
    std::free(buf);
    return s;
  }
};

TEST_F(Model, ABlockOverTwoSegmentsIsCutAtTheBoundary) {
  add_seg(cx, seg("a", 0x100, 0x10));
  add_seg(cx, seg("b", 0x110, 0x20));
  data(0x108, 0x10);
  map_data_list_to_segments(cx);
  // Neither piece fills its segment, so each segment becomes its piece 0.
  EXPECT_EQ(blocks(), "108+8>1 110+8>2 ");
  EXPECT_EQ(segs(), "1:a$0@108+8 2:b$0@110+8 ");
}

TEST_F(Model, SeparateBlocksSplitASegmentAndStrayDataFormsSegments) {
  add_seg(cx, seg("a", 0x100, 0x40));
  data(0x100, 4);
  data(0x120, 4);
  data(0x800, 2);
  data(0x802, 2);   // continues the stray segment
  data(0x900, 1);   // after a gap: a second stray segment
  map_data_list_to_segments(cx);
  // The blocks at 0x800 and 0x802 touch and are joined into one of 4 bytes. The second piece of a
  // is numbered after the stray segments, hence 4.
  EXPECT_EQ(blocks(), "100+4>1 120+4>4 800+4>2 900+1>3 ");
  EXPECT_EQ(segs(), "1:a$0@100+4 2:_stray_data_0_@800+4 3:_stray_data_1_@900+1 4:a$1@120+4 ");
}

TEST_F(Model, ASingleBlockOnlyGrowsItsSegment) {
  add_seg(cx, seg("a", 0x100, 0x10));
  data(0x100, 4);
  map_data_list_to_segments(cx);
  // The block holds 4 bytes from the segment's start; the segment keeps its name and its full size
  // of 0x10.
  EXPECT_EQ(segs(), "1:a@100+10 ");
  // The mapping runs once; later blocks stay unplaced.
  data(0x104, 4);
  map_data_list_to_segments(cx);
  EXPECT_EQ(cx.model.datablocks.back().da_seg, 0u);
}

TEST_F(Model, NoSpaceSegmentsTakeNoData) {
  Segment s = seg("$FAKE_ABS1", 0, 0x1000, 1);
  s.sg_flags = PDB_WRITE | PDB_NOSPACE;
  add_seg(cx, s);
  data(0x10, 2);
  map_data_list_to_segments(cx);
  EXPECT_EQ(blocks(), "10+2>2 ");
}

TEST_F(Model, PsectFlagsSplitASegment) {
  cx.opt.opt_psect_flags_given = true;
  cx.model.psect_flag_map["b"] = PDB_WRITE | PDB_EXEC;
  Psect *a = merr_add_psect(cx, "a", 0, 1);
  Psect *b = merr_add_psect(cx, "b", 1, 1);  // the option decides, whatever the space
  b->ps_space = 0;
  EXPECT_EQ(a->ps_flags, PDB_WRITE);
  EXPECT_EQ(b->ps_flags, PDB_WRITE | PDB_EXEC);
  merr_add_psect_range(cx, a, 0x100, 0x110, 0x100, "x.obj");
  merr_add_psect_range(cx, b, 0x110, 0x120, 0x110, "x.obj");
  add_seg(cx, seg("b", 0x400, 0x10));  // takes the name b
  add_seg(cx, seg("code", 0x100, 0x20));
  // The psects differ in flags, so the segment at 0x100 is cut where they meet, at 0x110. The
  // second part is named after psect b and gets a suffix because that name is taken.
  EXPECT_EQ(segs(), "1:b@400+10 2:code@100+10 3:b_1@110+10 ");
  EXPECT_EQ(cx.model.segments[1]->sg_ranges.size(), 1u);
  EXPECT_EQ(unique_segment_name(cx, "code"), std::string("code_1"));
  EXPECT_EQ(merr_add_psect(cx, "a", 0, 1), a);
  // The last argument decides whether a range's end address counts: 0x110 is the end of a's range.
  PsectRange *r = psect_find_range(a, 0x110, true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(psect_find_range(a, 0x110, false), nullptr);
}

TEST_F(Model, LineEndsAndTheRangeLimit) {
  const uint32_t f = add_file(cx, "m.c");
  EXPECT_EQ(add_file(cx, "M.C"), f);  // names compare without case
  for (uint64_t a : {0x100, 0x200, 0x2FF}) {
    LineRecord l;
    l.ln_file = f;
    l.ln_addr = a;
    l.ln_line = a / 0x10;
    add_line(cx, l);
  }
  const int32_t level = msg_setWarningLevel(-9);  // the message is of level -9
  complete_model(cx);
  msg_setWarningLevel(level);
  const SourceFile &sf = cx.model.files[f - 1];
  ASSERT_EQ(sf.sf_lines.size(), 3u);
  EXPECT_EQ(sf.sf_lines[0].ln_end, 0x100u);  // 0x100 apart: the limit
  // One less than the next line's address, 0x2FF; the last line has no successor and ends where it
  // starts.
  EXPECT_EQ(sf.sf_lines[1].ln_end, 0x2FEu);
  EXPECT_EQ(sf.sf_lines[2].ln_end, 0x2FFu);
  EXPECT_NE(testmsg::out.find("(1289)"), std::string::npos);
  uint64_t addr = 0;
  EXPECT_EQ(line_address(cx, "m.c", 0x20, &addr, nullptr), 1);
  EXPECT_EQ(addr, 0x200u);
  EXPECT_EQ(line_address(cx, "m.c", 0x21, &addr, nullptr), -1);
  EXPECT_EQ(addr, 0x2FFu);
  EXPECT_EQ(line_address(cx, "m.c", 0x40, &addr, nullptr), 0);
  EXPECT_EQ(line_address_any(cx, "/elsewhere/m.c", 0x20, &addr, nullptr), 1);
}

TEST_F(Model, TheSymbolFileOrdersRecordsAndNamesFiles) {
  add_seg(cx, seg("text", 0, 0x100));
  ProgramSymbol abs;
  abs.sy_name = "_abs";
  abs.sy_value = 5;
  abs.sy_flags = SYM_ABS;
  add_symbol(cx, abs);
  // Symbols of file 0 only: no "%locals".
  EXPECT_EQ(write(), "_abs 5\n");
  const uint32_t f1 = add_file(cx, "a.obj"), f2 = add_file(cx, "b.c");
  ProgramSymbol s;
  s.sy_name = "_s";
  s.sy_value = 0x10;
  s.sy_seg = 1;
  s.sy_file = f2;
  add_symbol(cx, s);
  // Added in falling order, so that the expected text depends on the sort.
  for (uint64_t a : {0x10, 0xF}) {
    LineRecord l;
    l.ln_file = f2;
    l.ln_seg = 1;
    l.ln_addr = a;
    l.ln_line = 7;
    add_line(cx, l);
  }
  (void)f1;
  // Both file names come out before the first record of file 2. At address 0x10 the symbol goes
  // before the line.
  EXPECT_EQ(write(), "_abs 5\n%locals\na.obj\nb.c\n7 F 1 text\n_s 10 1 text\n7 10 1 text\n");
  // The lookup must still work after symfile_write has moved the symbols and rebuilt the indexes.
  EXPECT_EQ(find_symbol(cx, "_s")->sy_value, 0x10u);
}

}  // namespace

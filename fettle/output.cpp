// The last stage of a fettle run: the image as Intel HEX (INHX8M, INHX32 or
// INHX032), the size total and the log.  Files are written to a temporary
// name beside their target and renamed over it when complete, so a failed
// run never leaves a half-written file behind.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/alert.h"
#include "common/hexcodec.h"
#include "common/kvdebug.h"
#include "common/osdep.h"
#include "common/outfile.h"
#include "fettle/fettle.h"

namespace fettle {

// ---- files through a temporary --------------------------------------------------

bool pending_open(Run &run, PendingFile &f, const std::string &target) {
  if (!outfile_open(f, target)) return false;
  // Only a file that opened goes on the list, so discard_all_pending meets no file without a
  // temporary. The list holds a pointer, so f has to outlive its commit or discard.
  run.pending.push_back(&f);
  return true;
}

// f leaves the list before the rename is tried, so whatever outfile_commit returns,
// discard_all_pending no longer touches it.
bool pending_commit(Run &run, PendingFile &f) {
  run.pending.erase(std::remove(run.pending.begin(), run.pending.end(), &f), run.pending.end());
  return outfile_commit(f);
}

void pending_discard(Run &run, PendingFile &f) {
  outfile_abandon(f);
  run.pending.erase(std::remove(run.pending.begin(), run.pending.end(), &f), run.pending.end());
}

// Ends because pending_discard takes its file off the list, which shortens the list on each pass.
void discard_all_pending(Run &run) {
  while (!run.pending.empty()) pending_discard(run, *run.pending.back());
}

// ---- Intel HEX ---------------------------------------------------------------------

namespace {

// The log's lines are built by these appenders ("%X" and "%u" of printf)
// and written by one fwrite each.
void appendHex(std::string &t, uint32_t v) {
  // Eight digits hold any 32-bit value. They are produced lowest first and pushed in reverse:
  // 0x1F2 gives 2, F, 1 and is appended as "1F2". The do loop runs once even for 0, which gives
  // "0".
  char d[8];
  int n = 0;
  do d[n++] = "0123456789ABCDEF"[v & 15];
  while (v >>= 4);
  while (n) t.push_back(d[--n]);
}

void appendDec(std::string &t, uint32_t v) {
  char d[10];
  int n = 0;
  do d[n++] = static_cast<char>('0' + v % 10);
  while (v /= 10);
  while (n) t.push_back(d[--n]);
}

void write(FILE *fp, const std::string &t) { fwrite(t.data(), 1, t.size(), fp); }

// Joins bytes into records and collects the record text in out. Addresses must be added in
// ascending order, since breakAt only moves forward. There is no destructor to finish the work:
// the caller has to call flush() for the open record and drain() for the remaining text, or both
// are lost.
struct HexWriter {
  HexWriter(const Run &r, FILE *f) : run(r), fp(f), breaks(r.breaks) {
    std::sort(breaks.begin(), breaks.end());
    // record() drains only after appending, so out can pass kDrain by one record. A record of 128
    // bytes takes about 268 characters, so the spare 600 avoid a reallocation.
    out.reserve(kDrain + 600);
  }
  const Run &run;
  FILE *fp;
  std::vector<uint32_t> breaks;  // ascending
  size_t breakAt = 0;            // the first break not below the last address added
  uint32_t lastUpper = 0;
  bool wrote04 = false;
  uint32_t recStart = 0;
  uint8_t rec[128];
  uint32_t recLen = 0;
  std::string out;  // records not yet handed to the file

  static constexpr size_t kDrain = 1 << 16;

  void record(uint32_t count, uint32_t addr, uint8_t type, const uint8_t *bytes) {
    hex_appendIntel(out, type, (uint16_t)addr, bytes, count);
    out += '\n';
    if (out.size() >= kDrain) drain();
  }

  void drain() {
    fwrite(out.data(), 1, out.size(), fp);
    out.clear();
  }

  void flush() {
    if (!recLen) return;
    uint32_t upper = recStart >> 16;
    // lastUpper starts at 0, so data below 64 KB needs no extended address record, except in
    // INHX032, which gets one before its first data. For recStart 0x12340 the upper half is 1: the
    // bytes 00 01 go out first, then a data record at 2340.
    if (upper != lastUpper || (run.format == Run::INHX032 && !wrote04)) {
      uint8_t value[2] = {(uint8_t)(upper >> 8), (uint8_t)upper};
      record(2, 0, IHEX_EXT_LINEAR, value);
      lastUpper = upper;
      wrote04 = true;
    }
    record(recLen, recStart & 0xFFFF, IHEX_DATA, rec);
    recLen = 0;
  }

  // The n bytes at addr on.  A record ends before a byte that does not
  // follow it, at a 64 KB boundary, at a break address and at the record
  // length; each piece between those points is copied in at once.
  void add(uint32_t addr, const uint8_t *p, uint32_t n) {
    while (n) {
      while (breakAt < breaks.size() && breaks[breakAt] < addr) breakAt++;
      const bool breakHere = breakAt < breaks.size() && breaks[breakAt] == addr;
      // Closing a full record here keeps recordLength - recLen above zero below, so each pass
      // copies at least one byte. That needs a recordLength of at least 1, and at most 128, the
      // size of rec.
      if (recLen && (addr != recStart + recLen || (addr & 0xFFFF) == 0 || breakHere ||
                     recLen >= run.recordLength))
        flush();
      if (!recLen) recStart = addr;
      uint32_t k = std::min(n, run.recordLength - recLen);
      k = std::min(k, 0x10000 - (addr & 0xFFFF));
      size_t nb = breakAt + (breakHere ? 1 : 0);
      while (nb < breaks.size() && breaks[nb] <= addr) nb++;
      // Stops the piece short of the next break above addr. With length 16, a break at 4000h and
      // 32 bytes at 3FF8h, the passes copy 8, 16 and 8 bytes, starting new records at 4000h and
      // 4010h.
      if (nb < breaks.size()) k = std::min(k, breaks[nb] - addr);
      memcpy(rec + recLen, p, k);
      recLen += k;
      addr += k;
      p += k;
      n -= k;
    }
  }
};

}  // namespace

void hex_records(Run &run, FILE *fp) {
  HexWriter w{run, fp};
  uint8_t data[BLOCK], attr[BLOCK];
  uint32_t base;
  Image::Walker walk(run, 0);
  while (walk.next(base, data, attr)) {
    // INHX8M has only 16-bit addresses, so output stops at the first block from 64 KB up.
    if (run.format == Run::INHX8M && base >= 0x10000) break;
    for (uint32_t i = 0; i < BLOCK;) {
      if (kind_empty(attr[i])) {
        w.flush();
        i++;
        continue;
      }
      uint32_t j = i + 1;
      while (j < BLOCK && !kind_empty(attr[j])) j++;
      // The record stays open at the end of a block, so data that runs on into the next block
      // continues it.
      w.add(base + i, data + i, j - i);
      i = j;
    }
  }
  w.flush();
  // The start records follow the data and precede the end record, with their values high byte
  // first.
  if (run.haveSla) {
    uint8_t v[4] = {(uint8_t)(run.sla >> 24), (uint8_t)(run.sla >> 16), (uint8_t)(run.sla >> 8),
                    (uint8_t)run.sla};
    w.record(4, 0, IHEX_START_LINEAR, v);
  }
  if (run.haveStartSeg) {
    uint8_t v[4] = {(uint8_t)(run.cs >> 8), (uint8_t)run.cs, (uint8_t)(run.ip >> 8), (uint8_t)run.ip};
    w.record(4, 0, IHEX_START_SEGMENT, v);
  }
  w.record(0, 0, IHEX_END, nullptr);
  w.drain();
}

// ---- the log's memory report ------------------------------------------------------------

void log_memory_report(Run &run, FILE *fp) {
  fwrite(run.log.data(), 1, run.log.size(), fp);
  fputs("### Memory Usage ###", fp);
  // Ranges of consecutive addresses per kind; addresses between blocks are
  // unused and extend the unused ranges.
  struct Range {
    uint32_t first, last;
  };
  // Ranges are gathered first because the walk goes by address while the report is grouped by
  // kind.
  std::vector<Range> ranges[16];
  int curKind = -1;
  uint32_t curFirst = 0, curLast = 0;
  // Extends the open range when the same kind continues at the next address, otherwise stores it
  // and opens a new one. Unused 0-FF followed by unused 100-1FF becomes one range, 0-1FF.
  auto visit = [&](int kind, uint32_t first, uint32_t last) {
    if (kind == curKind && first == curLast + 1) {
      curLast = last;
      return;
    }
    if (curKind >= 0) ranges[curKind].push_back({curFirst, curLast});
    curKind = kind;
    curFirst = first;
    curLast = last;
  };
  uint8_t data[BLOCK], attr[BLOCK];
  uint32_t base;
  bool any = false;
  // 64 bits wide so that prevEnd + 1 does not wrap to 0 after a block ending at FFFFFFFFh.
  uint64_t prevEnd = 0;
  Image::Walker walk(run, 0);
  while (walk.next(base, data, attr)) {
    if (any && base > prevEnd + 1) visit(K_UNUSED, (uint32_t)(prevEnd + 1), base - 1);
    for (uint32_t i = 0; i < BLOCK;) {
      const int kind = kind_of(attr[i]);
      uint32_t j = i + 1;
      while (j < BLOCK && kind_of(attr[j]) == kind) j++;
      visit(kind, base + i, base + j - 1);
      i = j;
    }
    any = true;
    prevEnd = (uint64_t)base + BLOCK - 1;
  }
  // visit() stores a range only when another begins, so the last one is stored here.
  if (curKind >= 0) ranges[curKind].push_back({curFirst, curLast});
  std::string t;
  for (int k = 0; k < 16 && kind_name(run, (uint8_t)k); k++) {
    if (ranges[k].empty()) continue;
    t.clear();
    t.append("\n ").append(kind_name(run, (uint8_t)k)).append(" ranges:\n  ");
    for (const Range &r : ranges[k]) {
      appendHex(t, r.first);
      t.append("h - ");
      appendHex(t, r.last);
      t.append("h\n  ");
    }
    write(fp, t);
  }
  if (run.sizeFlag) {
    t = "\nTotal data: ";
    appendDec(t, run.sizeTotal);
    t.append(" (");
    appendHex(t, run.sizeTotal);
    t.append("h) bytes\n");
    write(fp, t);
  }
  if (!run.checksums.empty()) {
    fputs("\n### Checksum Reports ###\n", fp);
    for (size_t i = 0; i < run.checksums.size(); i++) {
      const ChecksumSpec &ck = run.checksums[i];
      t = " Checksum ";
      appendDec(t, static_cast<uint32_t>(i));
      t.append(" : (");
      appendHex(t, ck.start);
      t.append("h to ");
      appendHex(t, ck.end);
      t.append("h) = 0x");
      for (uint8_t b : ck.result) hex_appendDigits(t, b, 2);
      t.push_back('\n');
      write(fp, t);
    }
  }
  fputs("\n### Hex Memory Map ###\n Legend:\n", fp);
  for (int k = 0; k < 16 && kind_name(run, (uint8_t)k); k++) {
    t = "  ";
    t.push_back(kind_letter((uint8_t)k));
    t.append(" = ").append(kind_name(run, (uint8_t)k)).push_back('\n');
    write(fp, t);
  }
  char letters[256];
  for (int a = 0; a < 256; a++) letters[a] = kind_letter((uint8_t)a);
  // Eight address digits, a colon, a space, one letter per byte and the newline. There is no
  // terminating zero, so the whole array is written as it stands.
  char line[8 + 2 + BLOCK + 1];
  line[8] = ':';
  line[9] = ' ';
  Image::Walker map(run, 0);
  while (map.next(base, data, attr)) {
    for (int d = 0; d < 8; d++) line[d] = "0123456789ABCDEF"[(base >> (28 - 4 * d)) & 15];
    for (uint32_t i = 0; i < BLOCK; i++) line[10 + i] = letters[attr[i]];
    line[10 + BLOCK] = '\n';
    fwrite(line, 1, sizeof line, fp);
  }
}

// ---- the end of the run --------------------------------------------------------------

void write_outputs(Run &run, PendingFile *log) {
  // The file lives in run, not in this function, because the pending list still points to it if a
  // fatal message leaves early.
  PendingFile &hexFile = run.hexPending;
  if (!run.outputGiven) {
    hex_records(run, stdout);
  } else if (!run.output.empty()) {
    if (!pending_open(run, hexFile, run.output)) msg_fatal(378, "temporary output", run.output);
    hex_records(run, hexFile.fp);
    if (!pending_commit(run, hexFile)) msg_fatal(378, "output", run.output);
    kvdebug_zipAddFile(run.output.c_str());
  }
  if (run.sizeFlag) {
    const MsgArg args[] = {MsgArg(run.sizeTotal), MsgArg(run.sizeTotal)};
    std::string line = msg_formatArgs("Total data: %u (%Xh) bytes\n", args, 2);
    fputs(line.c_str(), stdout);
  }
  // Standard output is checked before the log is committed, so a failure there is reported before
  // the log replaces its target.
  if (!osdep_flushStdout()) msg_fatal(2080);
  if (log) {
    log_memory_report(run, log->fp);
    if (!pending_commit(run, *log)) msg_fatal(378, "logfile", run.logFile);
    kvdebug_zipAddFile(run.logFile.c_str());
  }
}

}  // namespace fettle

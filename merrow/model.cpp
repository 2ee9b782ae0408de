// The program model (see model.h): the adders the readers call, the
// mapping of data blocks onto segments, and the completion step.
#include "merrow/model.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "c/common/classes.h"
#include "common/alert.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "merrow/merrow.h"

ProgramModel::ProgramModel() : psects(hash_new(123, hash_strHash, hash_strCompare)) {
  files.reserve(25);
  symbols.reserve(100);
  lines.reserve(100);
}

// The table holds plain pointers; the Psect objects themselves belong to psectStore.
ProgramModel::~ProgramModel() { hash_destroy(psects); }

namespace {

// The program runs in the "C" locale, where tolower changes only A to Z:
// done here without a library call per character.
std::string lowerKey(const char *s) {
  // A null name gives the empty key. "Main.C" and "MAIN.c" both give "main.c", which makes file
  // lookups blind to case.
  std::string k(s ? s : "");
  for (char &c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

// The name without its extension; a "." before the last "/" does not count.
const char *stripExtension(const char *name) {
  const char *dot = std::strrchr(name, '.');
  const char *slash = std::strrchr(name, '/');
  // "src.d/main" stays whole because its dot lies before the slash; "src.d/main.c" becomes
  // "src.d/main".
  if (!dot || (slash && dot < slash)) return cache_string(name);
  return cache_stringN(name, static_cast<uint32_t>(dot - name));
}

const char *segName(const char *n) { return n ? n : "<null>"; }

// The address by which a range is matched to a segment and sorted in it: the link address for
// psects with ps_uselink, else the load address. add_seg_range and the sort in add_seg_internal
// must use the same key.
uint64_t rangeKey(const Psect *ps, const PsectRange &r) { return ps->ps_uselink ? r.pr_low : r.pr_load; }

}  // namespace

// ---- files, symbols, lines ---------------------------------------------------

uint32_t add_file(MerrowContext &cx, const char *name) {
  // Returns the 1-based index of the file, adding it when it is new. The first spelling is kept,
  // so "Main.c" followed by "MAIN.C" gives one entry and the same index twice. With extensions
  // stripped, "a.c" and "a.h" share an entry too.
  ProgramModel &m = cx.model;
  const char *n = cx.opt.opt_strip_ext ? stripExtension(name) : cache_string(name);
  auto it = m.fileByName.find(lowerKey(n));
  if (it != m.fileByName.end()) return it->second;
  SourceFile f;
  f.sf_name = n;
  // The index is the position plus one, so that 0 can stand for no file in symbols and lines.
  // Entries must not be removed or reordered, or the stored indexes would point elsewhere.
  f.sf_index = static_cast<uint32_t>(m.files.size() + 1);
  m.files.push_back(std::move(f));
  m.fileByName.emplace(lowerKey(n), m.files.back().sf_index);
  return m.files.back().sf_index;
}

SourceFile *find_file(MerrowContext &cx, const char *name) {
  ProgramModel &m = cx.model;
  std::string key = lowerKey(name);
  if (cx.opt.opt_strip_ext) {
    size_t dot = key.rfind('.');
    if (dot != std::string::npos) key.resize(dot);
  }
  auto it = m.fileByName.find(key);
  // The pointer leads into the files vector and may dangle after a later add_file.
  return it == m.fileByName.end() ? nullptr : &m.files[it->second - 1];
}

void add_symbol(MerrowContext &cx, const ProgramSymbol &sym) {
  ProgramModel &m = cx.model;
  m.symbols.push_back(sym);
  // The maps store positions and not pointers, because the symbols vector moves its elements when
  // it grows.
  const size_t at = m.symbols.size() - 1;
  if (sym.sy_name) {
    // emplace leaves an existing entry alone, so for a repeated name or value the lookups give the
    // symbol added first. Symbols without a name are in neither map.
    m.symbolByName.emplace(sym.sy_name, at);
    // Names that start with 'F' can be found by name but not by value.
    if (sym.sy_name[0] != 'F') m.symbolByValue.emplace(sym.sy_value, at);
  }
  // The count is compared in complete_model with the symbols it collects for the file.
  if (sym.sy_file != 0 && sym.sy_file <= m.files.size()) m.files[sym.sy_file - 1].sf_nsyms++;
}

ProgramSymbol *find_symbol(MerrowContext &cx, const char *name) {
  if (!name) return nullptr;
  auto it = cx.model.symbolByName.find(name);
  // The pointer leads into the symbols vector, so it should not be held across add_symbol. Writing
  // through it changes the model, as process_lkm_segments does to set SYM_DABS.
  return it == cx.model.symbolByName.end() ? nullptr : &cx.model.symbols[it->second];
}

ProgramSymbol *find_symbol_at(MerrowContext &cx, uint64_t value) {
  // Needs the exact value; an address between two symbols finds nothing.
  auto it = cx.model.symbolByValue.find(value);
  return it == cx.model.symbolByValue.end() ? nullptr : &cx.model.symbols[it->second];
}

ProgramSymbol *find_file_symbol(MerrowContext &cx, const char *file, const char *name) {
  SourceFile *f = find_file(cx, file);
  if (!f || !name) return nullptr;
  // sf_syms is filled by complete_model, so before that step nothing is found. It holds copies: a
  // change made through the returned pointer does not reach the symbols of the model.
  for (ProgramSymbol &s : f->sf_syms)
    if (s.sy_name && std::strcmp(s.sy_name, name) == 0) return &s;
  return nullptr;
}

int symbol_location(MerrowContext &cx, const char *name, uint64_t *value, uint32_t *seg) {
  ProgramSymbol *s = find_symbol(cx, name);
  // The two outputs are left untouched when the name is unknown, so the caller has to test the
  // result.
  if (!s) return 0;
  *value = s->sy_value;
  *seg = s->sy_seg;
  return 1;
}

void add_line(MerrowContext &cx, const LineRecord &line) {
  ProgramModel &m = cx.model;
  m.lines.push_back(line);
  // The end depends on the record that follows by address, which is not known yet; complete_model
  // fills it in.
  m.lines.back().ln_end = 0;
  if (line.ln_file != 0 && line.ln_file <= m.files.size()) m.files[line.ln_file - 1].sf_nlines++;
}

namespace {

// Both ends belong to a range: 0x100 to 0x1FF holds 0x1FF but not 0x200.
bool inRanges(const std::vector<AddrPair> &ranges, uint64_t a) {
  for (const AddrPair &r : ranges)
    if (r.lo <= a && a <= r.hi) return true;
  return false;
}

// The walk over one file's sorted lines; 0 when no pair qualifies.
int fileLineAddress(const SourceFile &f, uint64_t line, uint64_t *addr, const std::vector<AddrPair> *ranges) {
  for (size_t i = 0; i + 1 < f.sf_lines.size(); ++i) {
    const LineRecord &e = f.sf_lines[i], &l = f.sf_lines[i + 1];
    if (!(e.ln_line <= line && line <= l.ln_line)) continue;
    if (!ranges) {
      if (e.ln_line == line) {
        *addr = e.ln_addr;
        return 1;
      }
      *addr = l.ln_addr;
      return l.ln_line == line ? 1 : -1;
    }
    if (e.ln_line == line && inRanges(*ranges, e.ln_addr)) {
      *addr = e.ln_addr;
      return 1;
    }
    if (inRanges(*ranges, l.ln_addr)) {
      *addr = l.ln_addr;
      return l.ln_line == line ? 1 : -1;
    }
  }
  return 0;
}

}  // namespace

int line_address(MerrowContext &cx, const char *file, uint64_t line, uint64_t *addr,
                 const std::vector<AddrPair> *ranges) {
  if (!file) return 0;
  for (const SourceFile &f : cx.model.files) {
    // The name must match exactly here, case and directory included, unlike in find_file.
    if (std::strcmp(f.sf_name, file) != 0) continue;
    // A near hit of -1 ends the search just as an exact one does.
    if (int r = fileLineAddress(f, line, addr, ranges)) return r;
  }
  return 0;
}

int line_address_any(MerrowContext &cx, const char *file, uint64_t line, uint64_t *addr,
                     const std::vector<AddrPair> *ranges) {
  // A hit under the full name wins, even a near one; the comparison by base name below is the
  // fallback.
  if (int r = line_address(cx, file, line, addr, ranges)) return r;
  if (!file) return 0;
  ProgramModel &m = cx.model;
  // Built at the first lookup that gets this far, from the files known then. Where several files
  // share a base name, the first one represents it: with "a/x.c" before "b/x.c", the list holds
  // "a/x.c".
  if (!m.baseFilesBuilt) {
    HashTable *seen = hash_new(127, hash_strHash, hash_strCompare);
    for (const SourceFile &f : m.files)
      if (hash_insert(seen, cache_basename(f.sf_name), &f)) m.baseFiles.push_back(f.sf_index);
    hash_destroy(seen);
    m.baseFilesBuilt = true;
  }
  const char *base = cache_basename(file);
  for (uint32_t n : m.baseFiles) {
    const SourceFile &f = m.files[n - 1];
    if (std::strcmp(cache_basename(f.sf_name), base) != 0) continue;
    if (int r = fileLineAddress(f, line, addr, ranges)) return r;
  }
  return 0;
}

// ---- psects --------------------------------------------------------------------

Psect *merr_add_psect(MerrowContext &cx, const char *name, uint32_t space, uint32_t delta) {
  ProgramModel &m = cx.model;
  // A known name gives back the existing psect, so a psect spread over several object files
  // becomes one Psect with several ranges. Space and delta are expected to agree with the first
  // call; they are checked and not updated.
  if (Psect *pp = find_psect(cx, name)) {
    DB_CHECK(space == pp->ps_space);
    DB_CHECK(delta == pp->ps_delta);
    return pp;
  }
  auto ps = std::make_unique<Psect>();
  ps->ps_name = cache_string(name);
  ps->ps_space = space;
  ps->ps_delta = delta;
  // Psects in a data space also get PDB_NOSPACE, which makes the data mapping pass over segments
  // that take on these flags.
  ps->ps_flags = m.data_spaces.count(space) ? (PDB_WRITE | PDB_NOSPACE) : PDB_WRITE;
  if (cx.opt.opt_psect_flags_given) {
    // Flags given for this name replace the ones derived from the space altogether; they are not
    // merged with them.
    auto it = m.psect_flag_map.find(ps->ps_name);
    if (it != m.psect_flag_map.end()) ps->ps_flags = it->second;
  }
  TRACEF("%s", ps->ps_flags == PDB_WRITE ? "flags => PDB_WRITE" : "flags => PDB_WRITE|PDB_NOSPACE");
  // Taken before the move, which leaves ps empty. The object stays at its address while psectStore
  // grows, so the table, the ranges and the split links can hold plain pointers to it.
  Psect *raw = ps.get();
  m.psectStore.push_back(std::move(ps));
  hash_insert(m.psects, raw->ps_name, raw);
  // The flat list no longer matches the table; psect_list rebuilds it when it is next asked for.
  m.psectListValid = false;
  return raw;
}

Psect *find_psect(MerrowContext &cx, const char *name) {
  if (!name) return nullptr;
  return static_cast<Psect *>(hash_lookup(cx.model.psects, name));
}

// Made once after the psects were added, not once per segment: a program
// of many psects and segments would pay their product.
const std::vector<Psect *> &psect_list(MerrowContext &cx) {
  ProgramModel &m = cx.model;
  if (!m.psectListValid) {
    m.psectList.clear();
    Vector *v = hash_values(m.psects);
    for (uint32_t i = 0; i < vec_size(v); ++i) m.psectList.push_back(static_cast<Psect *>(vec_elementAt(v, i)));
    vec_destroy(v);
    m.psectListValid = true;
  }
  return m.psectList;
}

PsectRange *merr_add_psect_range(MerrowContext &, Psect *ps, uint64_t low, uint64_t end, uint64_t load,
                                 const char *file) {
  PsectRange r;
  r.pr_low = low * ps->ps_delta;
  // The end passed in is exclusive, the stored one inclusive: low 0x10, end 0x20 and delta 2 give
  // 0x20 to 0x3F. An empty range ends one below its start, and for 0 to 0 this wraps to the
  // highest value; add_seg_range computes size 0 from it and skips it.
  r.pr_high = end * ps->ps_delta - 1;
  r.pr_load = load * ps->ps_delta;
  r.pr_file = file ? cache_string(file) : nullptr;
  r.pr_psect = ps;
  ps->ps_ranges.push_back(r);
  TRACEF("merr_add_psect_range(%" PRIX64 "-%" PRIX64 ") -> psect(%s)", r.pr_low, r.pr_high, ps->ps_name);
  // Points into ps_ranges, so adding a further range to this psect may move it.
  return &ps->ps_ranges.back();
}

namespace {
PsectRange &onlyRange(MerrowContext &cx, Psect *ps) {
  const size_t num_ranges = ps->ps_ranges.size();
  DB_CHECK(num_ranges <= 1);
  // A psect without ranges first gets an empty one, so the three setters below can be called in
  // whatever order. They are meant for psects with one range at most and change the first.
  if (ps->ps_ranges.empty()) merr_add_psect_range(cx, ps, 0, 0, 0, nullptr);
  return ps->ps_ranges.front();
}
}  // namespace

// The setters store the value as given, without the scaling by ps_delta that merr_add_psect_range
// applies. The high value is therefore the last address and not the one after it.
void set_range_low(MerrowContext &cx, Psect *ps, uint64_t v) { onlyRange(cx, ps).pr_low = v; }
void set_range_high(MerrowContext &cx, Psect *ps, uint64_t v) { onlyRange(cx, ps).pr_high = v; }
void set_range_load(MerrowContext &cx, Psect *ps, uint64_t v) { onlyRange(cx, ps).pr_load = v; }

PsectRange *psect_find_range(Psect *ps, uint64_t value, bool allow_end) {
  // The value is scaled by the delta to match the stored ranges: 0x80 with delta 2 looks for
  // 0x100.
  const uint64_t a = value * ps->ps_delta;
  for (PsectRange &r : ps->ps_ranges)
    if (r.pr_low <= a && a <= r.pr_high) return &r;
  // The end address is tried after the ranges proper have failed. With 0x100 to 0x1FF and 0x200 to
  // 0x2FF, 0x200 belongs to the second range, while 0x300 finds the second one through its end.
  if (allow_end)
    for (PsectRange &r : ps->ps_ranges)
      if (r.pr_high + 1 == a) return &r;
  return nullptr;
}

// ---- segments ------------------------------------------------------------------

namespace {

void traceSegment(const Segment &s) {
  TRACEF("SEGMENT: \"%s\" @[%" PRIX64 "-%" PRIX64 "][%" PRIX64 "+%" PRIX64 "] space[%u] flags[%s] delta[%u]",
         segName(s.sg_name), s.sg_addr, s.sg_addr + s.sg_size, s.sg_load, s.sg_size, s.sg_space,
         space_flags_string(s.sg_flags), s.sg_delta);
}

// Adds the psect's ranges that lie within the segment's load span.
void add_seg_range(Segment *s, Psect *ps) {
  TRACEF("sp = [%u]\"%s\", pp = \"%s\"", s->sg_number, segName(s->sg_name), ps->ps_name);
  bool any = false;
  if (!(ps->ps_flags & PDB_FAKE) && ps->ps_space == s->sg_space) {
    for (uint32_t i = 0; i < ps->ps_ranges.size(); ++i) {
      const PsectRange &r = ps->ps_ranges[i];
      const uint64_t size = r.pr_high - r.pr_low + 1;
      if (size == 0) continue;
      const uint64_t key = rangeKey(ps, r);
      // The range must fit as a whole. In a segment loaded at 0x1000 with size 0x100, a range of
      // 0x80 at 0x1080 ends exactly at the limit and is taken; the same range at 0x1090 is not.
      if (s->sg_load <= key && key + size <= s->sg_load + s->sg_size) {
        // Stores the psect and an index, which stays valid when ps_ranges grows, where a pointer
        // to the range might not.
        s->sg_ranges.push_back({ps, i});
        any = true;
        TRACEF("  ADD RANGE: \"%s\" @[%" PRIX64 "-%" PRIX64 "][%" PRIX64 "+%" PRIX64 "]", ps->ps_name, r.pr_low,
               r.pr_high, r.pr_load, size);
      }
    }
  }
  TRACEF("%s", any ? "TRUE" : "FALSE");
}

}  // namespace

void add_seg(MerrowContext &cx, const Segment &s) { add_seg_internal(cx, true, s); }

void add_seg_internal(MerrowContext &cx, bool gather, const Segment &s) {
  ProgramModel &m = cx.model;
  // A segment whose name is taken is dropped without a message. Callers that go on to use the last
  // segment of the list, as split_segment does, must pass a name from unique_segment_name.
  if (s.sg_name && find_segment(cx, s.sg_name)) return;
  auto made = std::make_unique<Segment>(s);
  made->sg_name = cache_string(s.sg_name);
  made->sg_ranges.clear();
  Segment *seg = made.get();
  m.segments.push_back(std::move(made));
  traceSegment(*seg);
  // Such segments keep the size and flags they came with, as the absolute data objects need.
  if (seg->sg_noranges) return;
  if (gather)
    for (Psect *ps : psect_list(cx)) add_seg_range(seg, ps);
  std::stable_sort(seg->sg_ranges.begin(), seg->sg_ranges.end(), [](const SegmentRange &a, const SegmentRange &b) {
    // Address order matters for the rebuilding below, which cuts where the flags of neighbouring
    // ranges differ.
    return rangeKey(a.sr_psect, a.sr_psect->ps_ranges[a.sr_index]) <
           rangeKey(b.sr_psect, b.sr_psect->ps_ranges[b.sr_index]);
  });
  // Without ranges the segment stays as passed in. split_segment relies on this when it turns
  // gathering off and sets the ranges afterwards.
  if (seg->sg_ranges.empty()) return;
  // Rebuild from the ranges: a new segment starts wherever the psect flags change.
  std::vector<SegmentRange> ranges = std::move(seg->sg_ranges);
  seg->sg_ranges.clear();
  Segment *cur = seg;
  // From here the flags come from the psects, and the size is summed up from the ranges in place
  // of the one passed in.
  cur->sg_flags = ranges.front().sr_psect->ps_flags;
  cur->sg_size = 0;
  for (const SegmentRange &sr : ranges) {
    const Psect *ps = sr.sr_psect;
    const PsectRange &r = ps->ps_ranges[sr.sr_index];
    // With three ranges whose flags are W, W and W|N, the first two stay in the segment and the
    // third opens a new one, which gets the next free number and a name made from its psect.
    if (ps->ps_flags != cur->sg_flags) {
      auto next = std::make_unique<Segment>();
      next->sg_number = static_cast<uint32_t>(m.segments.size() + 1);
      next->sg_name = unique_segment_name(cx, ps->ps_name);
      next->sg_addr = r.pr_low;
      next->sg_load = r.pr_load;
      next->sg_flags = ps->ps_flags;
      next->sg_delta = cur->sg_delta;
      next->sg_space = cur->sg_space;
      next->sg_noranges = cur->sg_noranges;
      // The pointer is taken before the move into the list, which empties next but leaves the
      // object where it is.
      cur = next.get();
      m.segments.push_back(std::move(next));
      traceSegment(*cur);
    }
    cur->sg_ranges.push_back(sr);
    cur->sg_size += r.pr_high + 1 - r.pr_low;
  }
}

Segment *find_segment(MerrowContext &cx, const char *name) {
  if (!name) return nullptr;
  for (auto &s : cx.model.segments)
    if (s->sg_name && std::strcmp(s->sg_name, name) == 0) return s.get();
  return nullptr;
}

Segment *segment_by_number(MerrowContext &cx, uint32_t number) {
  // Works because the segment with number n sits at index n - 1. Code that adds or replaces
  // segments has to keep this; 0 and numbers beyond the list give null.
  if (number == 0 || number > cx.model.segments.size()) return nullptr;
  return cx.model.segments[number - 1].get();
}

const char *unique_segment_name(MerrowContext &cx, const char *name) {
  if (!find_segment(cx, name)) return cache_string(name);
  // With "text" and "text_1" in the list, the result is "text_2". The name is not reserved until a
  // segment with it is added, so two calls in a row can give the same answer.
  for (uint32_t n = 1;; ++n) {
    const char *candidate = cache_sprintf("%s_%u", name, n);
    if (!find_segment(cx, candidate)) return candidate;
  }
}

uint32_t segment_of_address(MerrowContext &cx, uint64_t address, uint32_t number, uint64_t scale) {
  const uint64_t a = address * scale;
  for (auto &s : cx.model.segments)
    if (s->sg_number == number && s->sg_addr <= a && a < s->sg_addr + s->sg_size) return s->sg_number;
  return number;
}

// An empty block carries no bytes and is not kept.
void add_data(MerrowContext &cx, uint64_t addr, uint64_t len, const uint8_t *bytes, uint32_t seg) {
  if (len == 0) return;
  DataBlock d;
  d.da_addr = addr;
  d.da_len = len;
  // The bytes are copied, so the caller may reuse its buffer, as the hex readers do with their
  // record. Segment 0 leaves the placing to map_data_list_to_segments.
  d.da_bytes.assign(bytes, bytes + len);
  d.da_seg = seg;
  cx.model.datablocks.push_back(std::move(d));
}

const char *unique_name(std::unordered_map<std::string, uint32_t> &table, const char *name) {
  // The first use of a name gives it unchanged and later ones add a count: "x", "x1", "x2". The
  // counts live in the table, so separate tables number independently.
  auto [it, fresh] = table.emplace(name, 0);
  if (fresh) return cache_string(name);
  return cache_sprintf("%s%u", name, ++it->second);
}

void split_data_block(MerrowContext &cx, size_t block, int64_t n) {
  std::vector<DataBlock> &blocks = cx.model.datablocks;
  DataBlock &d = blocks[block];
  // A positive n cuts bytes off the front, a negative one off the back. The block at the given
  // index keeps the remainder, and the cut piece goes to the end of the list. For 0x100 with
  // length 0x20, n = 8 cuts off 0x100 to 0x107, and n = -8 cuts off 0x118 to 0x11F.
  const uint64_t mag = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
  // Cutting nothing or the whole block leaves it as it is, and the mapping below counts on that.
  if (n == 0 || mag == d.da_len) return;
  const bool fits = mag < d.da_len;
  DB_CHECK_TEXT(fits, "split_bytes < dp->da_len");
  if (!fits) return;
  DataBlock piece;
  if (n > 0) {
    piece.da_addr = d.da_addr;
    piece.da_bytes.assign(d.da_bytes.begin(), d.da_bytes.begin() + static_cast<long>(mag));
    d.da_bytes.erase(d.da_bytes.begin(), d.da_bytes.begin() + static_cast<long>(mag));
    d.da_addr += mag;
  } else {
    // Must come before da_len is reduced, as the start of the piece is reckoned from the old end.
    piece.da_addr = d.da_addr + d.da_len - mag;
    piece.da_bytes.assign(d.da_bytes.end() - static_cast<long>(mag), d.da_bytes.end());
    d.da_bytes.resize(d.da_len - mag);
  }
  piece.da_len = mag;
  d.da_len -= mag;
  TRACEF("split off [%" PRIX64 "-%" PRIX64 "]", piece.da_addr, piece.da_addr + piece.da_len - 1);
  // Has to be the last step: the list may move its elements when it grows, and d would then refer
  // to freed memory.
  blocks.push_back(std::move(piece));
}

namespace {

// Each block of the run gets a segment of its own; the first piece takes
// the segment's place and number.
void split_segment(MerrowContext &cx, uint32_t number, std::vector<DataBlock *> &run) {
  ProgramModel &m = cx.model;
  Segment *s = segment_by_number(cx, number);
  if (!s) return;
  TRACEF("seg[%s] has these data blocks", segName(s->sg_name));
  for (size_t i = 0; i < run.size(); ++i)
    TRACEF("%-3zu) addr[%" PRIx64 "] size[%" PRIx64 "]", i, run[i]->da_addr, run[i]->da_len);
  // One block that fills the segment exactly needs no change; the segment keeps its name.
  if (run.size() == 1 && run[0]->da_len == s->sg_size) return;
  // A copy is needed because the first round replaces the segment in the list and thereby destroys
  // the object s points to.
  const Segment old = *s;
  for (size_t i = 0; i < run.size(); ++i) {
    Segment piece;
    piece.sg_name = unique_segment_name(cx, cache_sprintf("%s$%zu", segName(old.sg_name), i));
    // Keeps the distance between link and load address: a segment linked at 0x100 and loaded at
    // 0x8000 with a block at 0x8010 gives a piece linked at 0x110.
    piece.sg_addr = run[i]->da_addr + old.sg_addr - old.sg_load;
    piece.sg_load = run[i]->da_addr;
    piece.sg_size = run[i]->da_len;
    piece.sg_flags = old.sg_flags;
    piece.sg_delta = old.sg_delta;
    piece.sg_space = old.sg_space;
    piece.sg_number = static_cast<uint32_t>(m.segments.size() + 1);
    // No gathering here: matching ranges would reset the size and flags to those of the psects,
    // while the piece must be as large as its block.
    add_seg_internal(cx, false, piece);
    Segment *made = m.segments.back().get();
    made->sg_ranges = old.sg_ranges;
    TRACEF("     seg: %s", made->sg_name);
    // Moving the first piece into the old slot keeps symbols that already store this number
    // pointing at a valid segment, and keeps number and position in step. The later pieces stay at
    // the end under new numbers.
    if (i == 0) {
      made->sg_number = number;
      m.segments[number - 1] = std::move(m.segments.back());
      m.segments.pop_back();
      run[i]->da_seg = number;
    } else {
      run[i]->da_seg = made->sg_number;
    }
  }
}

}  // namespace

void map_data_list_to_segments(MerrowContext &cx) {
  ProgramModel &m = cx.model;
  // The work is done once per run: process_lkm_segments calls this early and complete_model again.
  // An empty list does not count as done, so data read later is still mapped.
  if (m.mapped || m.datablocks.empty()) return;
  m.mapped = true;
  TRACE_ENTER("ensure_contiguous_data", "datals: size[%d]", static_cast<int>(m.datablocks.size()));
  // The size is read anew in each round because the cuts below append pieces, which thus get their
  // own turn. Blocks are reached by index, as a cut may move the list in memory.
  for (size_t i = 0; i < m.datablocks.size(); ++i) {
    if (m.datablocks[i].da_seg != 0) continue;
    TRACEF("data record [%" PRIX64 "-%" PRIX64 "]", m.datablocks[i].da_addr,
           m.datablocks[i].da_addr + m.datablocks[i].da_len - 1);
    for (size_t k = 0; k < m.segments.size() && m.datablocks[i].da_seg == 0; ++k) {
      const Segment &s = *m.segments[k];
      if (s.sg_flags & PDB_NOSPACE) continue;
      auto inside = [&s](uint64_t x) { return s.sg_load <= x && x < s.sg_load + s.sg_size; };
      const uint64_t lo = m.datablocks[i].da_addr, hi = lo + m.datablocks[i].da_len - 1;
      // From here a is the start of the overlap and b its exclusive end. For a block from 0xF0 to
      // 0x11F and a segment from 0x100 to 0x10F, a is 0x100 and b 0x110: the cuts take off 0xF0 to
      // 0xFF and 0x110 to 0x11F and leave the middle. Without an overlap a stays behind the block,
      // the cut asks for its full length and split_data_block changes nothing.
      uint64_t a = hi + 1;
      if (inside(lo)) a = lo;
      else if (s.sg_size != 0 && s.sg_load > lo && s.sg_load <= hi) a = s.sg_load;
      // (A split of no bytes leaves the block as it is.)
      if (a != lo) split_data_block(cx, i, static_cast<int64_t>(a - lo));
      uint64_t b = a;
      if (a <= hi) b = std::min(s.sg_load + s.sg_size, hi + 1);
      if (b != hi + 1) split_data_block(cx, i, static_cast<int64_t>(b) - static_cast<int64_t>(hi + 1));
      // Fetched again after the cuts, which may have moved the list.
      const DataBlock &d = m.datablocks[i];
      if (inside(d.da_addr) && inside(d.da_addr + d.da_len - 1)) {
        m.datablocks[i].da_seg = s.sg_number;
        TRACEF("data [%" PRIX64 "-%" PRIX64 "] -> seg[%s,%" PRIX64 "-%" PRIX64 "]\n", d.da_addr,
               d.da_addr + d.da_len - 1, segName(s.sg_name), s.sg_load, s.sg_load + s.sg_size - 1);
      }
    }
    if (m.datablocks[i].da_seg != 0) continue;
    DataBlock &d = m.datablocks[i];
    Segment *stray = segment_by_number(cx, m.straySeg);
    // A block that starts right where the last stray segment ends extends it; otherwise a new
    // stray segment is made. Blocks at 0x500 and 0x510, both 0x10 long, share one segment of size
    // 0x20.
    if (stray && stray->sg_load + stray->sg_size == d.da_addr) {
      stray->sg_size += d.da_len;
    } else {
      auto s = std::make_unique<Segment>();
      s->sg_number = static_cast<uint32_t>(m.segments.size() + 1);
      s->sg_name = cache_sprintf("_stray_data_%u_", m.strayCount++);
      s->sg_addr = s->sg_load = d.da_addr;
      s->sg_size = d.da_len;
      s->sg_flags = PDB_WRITE;
      s->sg_delta = cx.opt.opt_code_delta;
      s->sg_space = m.code_spaces.empty() ? 0 : *m.code_spaces.begin();
      traceSegment(*s);
      m.straySeg = s->sg_number;
      m.segments.push_back(std::move(s));
    }
    d.da_seg = m.straySeg;
  }

  // Sort by segment and address, and join blocks that continue each other.
  std::stable_sort(m.datablocks.begin(), m.datablocks.end(), [](const DataBlock &a, const DataBlock &b) {
    // Brings the blocks of a segment next to each other, which both the joining and the collecting
    // of runs below need.
    return a.da_seg != b.da_seg ? a.da_seg < b.da_seg : a.da_addr < b.da_addr;
  });
  std::vector<DataBlock> merged;
  for (DataBlock &d : m.datablocks) {
    // Blocks join when one starts exactly where the other ends: 0x100 with length 0x10 and 0x110
    // become one. A gap or an overlap keeps them apart.
    if (!merged.empty() && merged.back().da_seg == d.da_seg &&
        merged.back().da_addr + merged.back().da_len == d.da_addr) {
      merged.back().da_bytes.insert(merged.back().da_bytes.end(), d.da_bytes.begin(), d.da_bytes.end());
      merged.back().da_len += d.da_len;
    } else {
      merged.push_back(std::move(d));
    }
  }
  m.datablocks = std::move(merged);
  for (size_t i = 0; i < m.datablocks.size(); ++i) TRACEF("data[%zu]: seg[%d]", i, m.datablocks[i].da_seg);

  if (m.datablocks.size() > 1) {
    size_t i = 0;
    while (i < m.datablocks.size()) {
      size_t j = i;
      // The run is collected in full before split_segment rewrites da_seg. The numbers it hands
      // out lie beyond the existing ones, so they cannot be mistaken for those of the next run.
      // The list of blocks must not grow while these pointers are in use.
      std::vector<DataBlock *> run;
      while (j < m.datablocks.size() && m.datablocks[j].da_seg == m.datablocks[i].da_seg) run.push_back(&m.datablocks[j++]);
      TRACEF("same_segs = %zu", run.size());
      split_segment(cx, m.datablocks[i].da_seg, run);
      i = j;
    }
  }

  for (auto &sp : m.segments) {
    Segment &s = *sp;
    const uint64_t end = s.sg_load + s.sg_size;
    const DataBlock *first = nullptr;
    for (const DataBlock &d : m.datablocks)
      if (d.da_seg == s.sg_number && (!first || d.da_addr < first->da_addr)) first = &d;
    if (!first) continue;
    // Widens the segment downwards to its lowest block. For a load address of 0x100 and a block at
    // 0xF8, link and load address both drop by 8; sg_addr has to be changed first, as the step is
    // computed from the old sg_load.
    if (first->da_addr < s.sg_load && first->da_len != 0) {
      s.sg_addr -= s.sg_load - first->da_addr;
      s.sg_load = first->da_addr;
    }
    // The old end is kept if it lies beyond the block, so this step does not shrink a segment.
    const uint64_t reach = std::max(end, first->da_addr + first->da_len);
    if (s.sg_load + s.sg_size < reach) s.sg_size = reach - s.sg_load;
  }
  for (const DataBlock &dp : m.datablocks) DB_CHECK_TEXT(dp.da_seg != 0, "dp->da_seg != 0");
  TRACE_EXIT("ensure_contiguous_data", "seg_list after: %zu", m.segments.size());

  if (cx.opt.opt_verbose >= 1) {
    uint64_t total = 0;
    for (const DataBlock &d : m.datablocks) total += d.da_len;
    std::fprintf(stderr, "\nData blocks: %u, total size %" PRIX64 "\n", static_cast<unsigned>(m.datablocks.size()),
                 total);
    if (cx.opt.opt_verbose >= 2) {
      for (const DataBlock &d : m.datablocks) {
        std::fprintf(stderr, "\t%" PRIX64 "-%" PRIX64, d.da_addr, d.da_addr + d.da_len - 1);
        if (const Segment *s = segment_by_number(cx, d.da_seg)) std::fprintf(stderr, " %s", segName(s->sg_name));
        else std::fprintf(stderr, " seg %d", static_cast<int>(d.da_seg) - 1);
        std::fputc('\n', stderr);
      }
    }
    std::fprintf(stderr, "\nSegments: %u\n", static_cast<unsigned>(m.segments.size()));
    for (auto &sp : m.segments) {
      std::fprintf(stderr, "\t%s %" PRIX64, segName(sp->sg_name), sp->sg_addr);
      if (sp->sg_size != 0) std::fprintf(stderr, "-%" PRIX64, sp->sg_addr + sp->sg_size - 1);
      if (sp->sg_load != sp->sg_addr) std::fprintf(stderr, " Load@%" PRIX64, sp->sg_load);
      std::fputc('\n', stderr);
    }
    std::fputc('\n', stderr);
  }
}

bool is_code_space(MerrowContext &cx, uint32_t n) { return cx.model.code_spaces.count(n) != 0; }
bool is_data_space(MerrowContext &cx, uint32_t n) { return cx.model.data_spaces.count(n) != 0; }
bool seg_is_code(MerrowContext &cx, uint32_t number) {
  const Segment *s = segment_by_number(cx, number);
  // Space 0 counts as neither code nor data, so a segment in it answers no to both questions, as
  // does an unknown number.
  return s && s->sg_space != 0 && is_code_space(cx, s->sg_space);
}
bool seg_is_data(MerrowContext &cx, uint32_t number) {
  const Segment *s = segment_by_number(cx, number);
  return s && s->sg_space != 0 && is_data_space(cx, s->sg_space);
}
bool seg_is_eeprom(MerrowContext &cx, const Segment *s) {
  return s && s->sg_space != 0 && cx.model.eeprom_spaces.count(s->sg_space) != 0;
}

// ---- completion ----------------------------------------------------------------

void complete_model(MerrowContext &cx) {
  ProgramModel &m = cx.model;
  // Comes first so that the listings below show the final segments; it returns at once if a reader
  // has already done the mapping.
  map_data_list_to_segments(cx);
  if (cx.opt.opt_verbose >= 1)
    std::fprintf(stderr, "\nFiles: %d, syms: %d, lines: %d\n", static_cast<int>(m.files.size()),
                 static_cast<int>(m.symbols.size()), static_cast<int>(m.lines.size()));

  // Each line record ends where the next one starts, unless that is far.
  std::vector<size_t> order(m.lines.size());
  // Positions are sorted in place of the records, so m.lines keeps the order in which the lines
  // were read.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&m](size_t a, size_t b) {
    const LineRecord &x = m.lines[a], &y = m.lines[b];
    if (x.ln_addr != y.ln_addr) return x.ln_addr < y.ln_addr;
    if (x.ln_line != y.ln_line) return x.ln_line < y.ln_line;
    return x.ln_file < y.ln_file;
  });
  for (size_t k = 0; k < order.size(); ++k) {
    LineRecord &l = m.lines[order[k]];
    if (k + 1 == order.size()) {
      // Nothing follows the last record, so it covers its own address alone.
      l.ln_end = l.ln_addr;
      break;
    }
    const LineRecord &n = m.lines[order[k + 1]];
    // Tested apart because the next start minus one would lie before this record's own start.
    if (n.ln_addr == l.ln_addr) {
      // The next record at 0x104 gives a record at 0x100 the end 0x103. From a distance of 256 on,
      // the record covers its own address alone, and message 1289 follows when both records are of
      // the same file.
      l.ln_end = l.ln_addr;
    } else if (n.ln_addr - l.ln_addr < 256) {
      l.ln_end = n.ln_addr - 1;
    } else {
      l.ln_end = l.ln_addr;
      if (n.ln_file == l.ln_file) msg(1289);
    }
  }

  size_t width = 0;
  for (auto &s : m.segments) width = std::max(width, std::strlen(segName(s->sg_name)));
  auto nameOf = [&cx](uint32_t n) {
    const Segment *s = segment_by_number(cx, n);
    return s ? segName(s->sg_name) : "";
  };
  for (SourceFile &f : m.files) {
    // The lists are emptied first, so a second run does not double them. They take copies, which
    // is why the line ends had to be set before this loop.
    f.sf_syms.clear();
    f.sf_lines.clear();
    for (const ProgramSymbol &s : m.symbols)
      if (s.sy_file == f.sf_index) f.sf_syms.push_back(s);
    for (const LineRecord &l : m.lines)
      if (l.ln_file == f.sf_index) f.sf_lines.push_back(l);
    // The adders counted per file; finding fewer records now than were counted means that the
    // model has lost some, and the run ends.
    if (f.sf_nsyms > f.sf_syms.size()) msg_fatal(606);
    if (f.sf_nlines > f.sf_lines.size()) msg_fatal(607);
    std::stable_sort(f.sf_lines.begin(), f.sf_lines.end(), [](const LineRecord &a, const LineRecord &b) {
      // Sorted by line and then by address, the order that fileLineAddress walks in pairs.
      if (a.ln_line != b.ln_line) return a.ln_line < b.ln_line;
      if (a.ln_addr != b.ln_addr) return a.ln_addr < b.ln_addr;
      return a.ln_end < b.ln_end;
    });
    if (cx.opt.opt_verbose >= 1) {
      std::fprintf(stderr, "\nFile: %s\n", f.sf_name);
      std::fprintf(stderr, "Symbols: %u\n", static_cast<unsigned>(f.sf_syms.size()));
      if (cx.opt.opt_verbose >= 2)
        for (const ProgramSymbol &s : f.sf_syms)
          std::fprintf(stderr, "\t%-*s %-8" PRIX64 " %s\n", static_cast<int>(width), nameOf(s.sy_seg), s.sy_value,
                       s.sy_name ? s.sy_name : "");
      std::fprintf(stderr, "Lines: %u\n", static_cast<unsigned>(f.sf_lines.size()));
      if (cx.opt.opt_verbose >= 2)
        for (const LineRecord &l : f.sf_lines)
          std::fprintf(stderr, "\t%5.5" PRIu64 ": %" PRIX64 "-%" PRIX64 " %s\n", l.ln_line, l.ln_addr, l.ln_end,
                       nameOf(l.ln_seg));
    }
  }
}

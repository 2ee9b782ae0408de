// The linker's symbol file (".sym") read into the program model and the
// model written back in the same form:
//   symbol line   name value [adjust psect-or-ABS [space]]
//   segment line  name low high class [load [space]]      (after "%segments")
//   file line     a source or object file name            (after "%locals")
//   line record   line address segment [segment-name]
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/fileutils.h"
#include "common/hash.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "merrow/merrow.h"

namespace {

// Recognises, parses and writes the line-based symbol file. symfile_read goes line by line:
// section markers change how later lines are taken, file names set the owner of the records after
// them, and the rest becomes segments, line records or symbols in cx.model. Symbols named like
// psect bounds wait in a hash table until "%segments", where resolvePending turns them into psect
// ranges or adds them as ordinary symbols. symfile_write sorts the model's symbols and lines in
// place by the same key, rebuilds the symbol indexes and merges both lists into one stream.
constexpr size_t SYM_LINE_MAX = 255;

// One line without its newline (and a carriage return before it); false at
// a line that is empty or has no newline, where reading stops.  Longer
// lines are cut to the line limit rather than read as several lines.
bool readLine(FILE *in, std::string &line) {
  line.clear();
  int c;
  bool newline = false;
  while ((c = std::fgetc(in)) != EOF) {
    if (c == '\n') {
      newline = true;
      break;
    }
    // Characters past the limit are still consumed, so the next call starts at the next line.
    if (line.size() < SYM_LINE_MAX) line.push_back(static_cast<char>(c));
  }
  if (!newline) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return !line.empty();
}

// No word in the result is empty, which lets isSignedHex and symfile_read look at a word's first
// character unchecked; a blank line gives an empty vector.
std::vector<std::string> words(const std::string &line) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) w.push_back(line.substr(start, i - start));
  }
  return w;
}

// An optional sign and hexadecimal digits only (a sign alone passes).
bool isSignedHex(const std::string &w) {
  size_t i = (w[0] == '+' || w[0] == '-') ? 1 : 0;
  for (; i < w.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(w[i]))) return false;
  return true;
}

uint64_t hexValue(const std::string &w) { return static_cast<uint64_t>(std::strtoll(w.c_str(), nullptr, 16)); }
uint32_t decValue(const std::string &w) { return static_cast<uint32_t>(std::strtoul(w.c_str(), nullptr, 10)); }

// Accepts names such as "__Ltext": two underscores, one of H, I, B or L, and at least one more
// character. The length test has to come first, because strchr also matches the terminating null
// that a shorter name could have at name[2].
bool isPsectBound(const char *name) {
  return std::strlen(name) >= 4 && name[0] == '_' && name[1] == '_' && std::strchr("HIBL", name[2]) &&
         std::strncmp(name, "__LOG", 5) != 0;
}

// A psect-bound symbol waiting for the "%segments" line.
struct Pending {
  ProgramSymbol sym;
};

void resolvePending(MerrowContext &cx, HashTable *pending) {
  Vector *keys = hash_keys(pending);
  for (uint32_t i = 0; i < vec_size(keys); ++i) {
    const char *name = static_cast<const char *>(vec_elementAt(keys, i));
    Pending *p = static_cast<Pending *>(hash_lookup(pending, name));
    const char *rest = name + 3;
    bool used;
    // Without psect flags from the options, a name counts as a bound if both ends are pending:
    // "__Itext" needs "__Ltext" and "__Htext" beside it. With them, the psect must be in
    // psect_flag_map. Names that fail become plain symbols.
    if (!cx.opt.opt_psect_flags_given)
      used = hash_haskey(pending, cache_sprintf("__%c%s", 'L', rest)) && hash_haskey(pending, cache_sprintf("__%c%s", 'H', rest));
    else
      used = cx.model.psect_flag_map.count(rest) != 0;
    if (!used) {
      add_symbol(cx, p->sym);
      continue;
    }
    Psect *ps = find_psect(cx, rest);
    if (!ps) ps = merr_add_psect(cx, rest, 0, 1);
    const uint64_t v = p->sym.sy_value;
    switch (name[2]) {
      case 'B': set_range_load(cx, ps, v); break;
      case 'H': set_range_high(cx, ps, v); break;
      case 'I': ps->ps_init = v; break;
      case 'L':
        set_range_low(cx, ps, v);
        set_range_load(cx, ps, v);
        ps->ps_space = p->sym.sy_space;
        if (p->sym.sy_flags & SYM_ABS) ps->ps_uselink = 1;
        break;
      default: break;
    }
  }
  // The table stays full during the loop above because each bound looks for its partners in it.
  // Emptying it afterwards keeps symfile_read's cleanup from deleting the same objects again.
  for (uint32_t i = 0; i < vec_size(keys); ++i) delete static_cast<Pending *>(hash_lookup(pending, vec_elementAt(keys, i)));
  vec_destroy(keys);
  hash_removeAll(pending);
}

}  // namespace

// Reads the first line and does not rewind the stream. Without a section marker, the second and
// third words must be hexadecimal, as in "_main 1F0 1".
bool symfile_identify(MerrowContext &, FILE *in) {
  std::string line;
  if (!readLine(in, line)) return false;
  if (line == "%locals" || line == "%segments") return true;
  const std::vector<std::string> w = words(line);
  return w.size() >= 3 && isSignedHex(w[1]) && isSignedHex(w[2]);
}

bool symfile_read(MerrowContext &cx, FILE *in, const char *name) {
  enum { GLOBAL, SEGMENTS, LOCALS } section = GLOBAL;
  uint32_t file = 0;
  SdbSymbol *module = nullptr;
  HashTable *pending = hash_new(127, hash_strHash, hash_strCompare);
  std::string line;
  while (readLine(in, line)) {
    if (line == "%segments") {
      resolvePending(cx, pending);
      section = SEGMENTS;
      continue;
    }
    if (line == "%locals") {
      section = LOCALS;
      continue;
    }
    const FileId id = fileid(line.c_str());
    const bool object = (id & 0x20) != 0, assembler = fileid_is_asm_fid(id) != 0, c = fileid_is_c_fid(id) != 0;
    if (object || assembler || c) {
      file = add_file(cx, line.c_str());
      if (object) module = sdb_read_module(cx, line.c_str());
      else if (module && module->sdb_sclass == sc_asmodule) sdb_add_filename(cx, module, cache_string(line.c_str()), 0);
      continue;
    }
    if (file == 0) file = add_file(cx, name);
    const std::vector<std::string> w = words(line);
    if (w.size() < 2) continue;
    const uint64_t h = w.size() > 2 ? hexValue(w[2]) : 0;
    uint32_t seg = 0;
    bool absolute = true;
    // Fewer than four words, or ABS as the fourth, means absolute: "_abs 5" has no segment.
    // Otherwise the segment is found by the fourth word, not by the number in the third.
    if (w.size() > 3 && w[3] != "ABS") {
      absolute = false;
      Segment *s = find_segment(cx, w[3].c_str());
      // Symbols can name a segment before its "%segments" line, so an unknown name gets a
      // placeholder that has the next number and no addresses yet.
      if (!s) {
        Segment n;
        n.sg_number = static_cast<uint32_t>(cx.model.segments.size() + 1);
        n.sg_name = cache_string(w[3].c_str());
        add_seg(cx, n);
        s = find_segment(cx, w[3].c_str());
      }
      seg = s ? s->sg_number : 0;
    }
    const uint64_t v = hexValue(w[1]);
    uint32_t space = 0;
    if (section == SEGMENTS) {
      Segment s;
      s.sg_number = seg;
      s.sg_name = cache_string(w[0].c_str());
      s.sg_addr = v;
      // The high address is inclusive: low 100 and high 10F (hex) give 10F + 1 - 100 = 10.
      s.sg_size = h + 1 - v;
      s.sg_load = w.size() > 4 ? hexValue(w[4]) : v;
      s.sg_space = w.size() > 5 ? decValue(w[5]) : 0;
      add_seg(cx, s);
    } else if (std::isdigit(static_cast<unsigned char>(w[0][0]))) {
      LineRecord r;
      r.ln_line = std::strtoull(w[0].c_str(), nullptr, 10);
      r.ln_addr = v;
      r.ln_seg = seg;
      r.ln_file = file;
      r.ln_kind = 2;
      add_line(cx, r);
    } else {
      if (w.size() > 4) space = decValue(w[4]);
      // The segment takes the space of the last symbol read for it, 0 if that symbol's line gives
      // none.
      if (seg != 0)
        if (Segment *s = segment_by_number(cx, seg)) s->sg_space = space;
      ProgramSymbol s;
      s.sy_name = cache_string(w[0].c_str());
      s.sy_value = v;
      s.sy_seg = seg;
      s.sy_file = file;
      s.sy_flags = (section == LOCALS ? uint32_t{SYM_LOCAL} : 0u) | (absolute ? uint32_t{SYM_ABS} : 0u);
      s.sy_space = space;
      if (isPsectBound(s.sy_name)) {
        // The first definition of a bound wins; a repeated name is dropped.
        if (!hash_haskey(pending, s.sy_name)) hash_insert(pending, s.sy_name, new Pending{s});
      } else {
        add_symbol(cx, s);
      }
    }
  }
  // Bounds that no later "%segments" line resolved are discarded here and become neither psects
  // nor symbols.
  Vector *left = hash_values(pending);
  for (uint32_t i = 0; i < vec_size(left); ++i) delete static_cast<Pending *>(vec_elementAt(left, i));
  vec_destroy(left);
  hash_destroy(pending);
  // Matching goes by address alone, with a range's end excluded. Where ranges overlap, the last
  // psect in the list wins.
  for (Psect *ps : psect_list(cx))
    for (ProgramSymbol &s : cx.model.symbols)
      if (psect_find_range(ps, s.sy_value, false)) s.sy_psect = ps;
  return true;
}

bool symfile_write(MerrowContext &cx, FILE *out, const char *) {
  ProgramModel &m = cx.model;
  // Symbols and lines are both sorted by file, segment and address, which the merge below depends
  // on. Records with equal keys keep their earlier order.
  std::stable_sort(m.symbols.begin(), m.symbols.end(), [](const ProgramSymbol &a, const ProgramSymbol &b) {
    if (a.sy_file != b.sy_file) return a.sy_file < b.sy_file;
    if (a.sy_seg != b.sy_seg) return a.sy_seg < b.sy_seg;
    return a.sy_value < b.sy_value;
  });
  std::stable_sort(m.lines.begin(), m.lines.end(), [](const LineRecord &a, const LineRecord &b) {
    if (a.ln_file != b.ln_file) return a.ln_file < b.ln_file;
    if (a.ln_seg != b.ln_seg) return a.ln_seg < b.ln_seg;
    return a.ln_addr < b.ln_addr;
  });
  // The name and value indexes follow the new order.
  m.symbolByName.clear();
  m.symbolByValue.clear();
  for (size_t i = 0; i < m.symbols.size(); ++i) {
    const ProgramSymbol &s = m.symbols[i];
    if (!s.sy_name) continue;
    m.symbolByName.emplace(s.sy_name, i);
    if (s.sy_name[0] != 'F') m.symbolByValue.emplace(s.sy_value, i);
  }

  auto segName = [&cx](uint32_t n) -> const char * {
    const Segment *s = segment_by_number(cx, n);
    return s && s->sg_name ? s->sg_name : "";
  };
  bool locals = false;
  uint32_t filesWritten = 0;
  auto fileHeader = [&](uint32_t file) {
    if (file == 0) return;
    if (!locals) {
      std::fputs("%locals\n", out);
      locals = true;
    }
    // File numbers start at 1, and files without records are named too. With nothing written yet,
    // file 2 puts out files[0] and files[1]; the last name is the record's own, which is how
    // symfile_read assigns it.
    for (; filesWritten < file && filesWritten < m.files.size(); ++filesWritten)
      std::fprintf(out, "%s\n", m.files[filesWritten].sf_name);
  };
  size_t i = 0, k = 0;
  while (i < m.symbols.size() || k < m.lines.size()) {
    bool lineFirst;
    if (i == m.symbols.size()) lineFirst = true;
    else if (k == m.lines.size()) lineFirst = false;
    else {
      const ProgramSymbol &s = m.symbols[i];
      const LineRecord &l = m.lines[k];
      // On equal file, segment and address the strict comparison puts the symbol before the line.
      if (l.ln_file != s.sy_file) lineFirst = l.ln_file < s.sy_file;
      else lineFirst = l.ln_seg < s.sy_seg || (l.ln_seg == s.sy_seg && l.ln_addr < s.sy_value);
    }
    if (lineFirst) {
      const LineRecord &l = m.lines[k++];
      fileHeader(l.ln_file);
      std::fprintf(out, "%" PRId64 " %" PRIX64 " %X", static_cast<int64_t>(l.ln_line), l.ln_addr, l.ln_seg);
      if (l.ln_seg != 0) std::fprintf(out, " %s", segName(l.ln_seg));
      std::fputc('\n', out);
    } else {
      const ProgramSymbol &s = m.symbols[i++];
      fileHeader(s.sy_file);
      const char *name = s.sy_name ? s.sy_name : "";
      // Two words are enough here, since symfile_read takes a line without a fourth word as
      // absolute.
      if (s.sy_flags & SYM_ABS) {
        std::fprintf(out, "%s %" PRIX64 "\n", name, s.sy_value);
        continue;
      }
      std::fprintf(out, "%s %" PRIX64 " %X", name, s.sy_value, s.sy_seg);
      if (s.sy_seg != 0) std::fprintf(out, " %s", segName(s.sy_seg));
      std::fputc('\n', out);
    }
  }
  return true;
}

// binder's reports: the map file, the symbol file, the HTML memory map and
// the LKM file.
//
// The map is written section by section as the passes reach them: the head
// at start-up, the object version and machine at the first IDENT record, the
// call-graph report, memory spaces and module heading at the end of pass 1,
// each module's psect lines at its END record in pass 2, and the class
// table, segments, unused ranges and symbol table at the end of pass 2.  The
// symbol file takes each symbol as the symbol writer writes it.  The LKM
// model is filled as the same points pass and written at the end.
//
// Named reports are written to a temporary name beside their final name and
// renamed when the run has completed them.
#include "binder/map.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>
#include <unordered_map>

#include "binder/binder.h"
#include "binder/textline.h"
#include "c/common/lkm/lkm.h"
#include "common/alert.h"
#include "common/html.h"
#include "common/osdep.h"
#include "common/outfile.h"

namespace binder {

namespace {

// One report's destination, either a named file or stdout. A non-null f marks it as open for named
// files, and finish clears f before it commits, so a fatal message during the commit that comes
// back through reports_close finds nothing left to do.
struct OutFile {
  std::string name;
  OutputFile out;
  FILE *f = nullptr;
  bool isStdout = false;

  void open(const std::string &path, const char *kind) {
    name = path;
    // On failure f stays null, so the writers that test f skip this report and a later finish has
    // nothing to commit or abandon.
    if (!outfile_open(out, path)) {
      msg_fatal(378, kind, path);
      return;
    }
    f = out.fp;
  }
  void finish(bool keep, const char *kind) {
    // Output already sent to stdout cannot be withdrawn, so keep has no effect here. Only the
    // flush is checked, which is where a write error would show.
    if (isStdout) {
      f = nullptr;
      isStdout = false;
      if (!osdep_flushStdout()) msg_fatal(2080);
      return;
    }
    if (!f) return;
    f = nullptr;
    if (!keep) {
      outfile_abandon(out);
      return;
    }
    if (!outfile_commit(out)) msg_fatal(378, kind, name);
  }
};

// One memory space from the options. Its position in Reports::spaces is its space number, so the
// order of the options matters. The end field is exclusive: the map prints end - 1 as the highest
// address.
struct Space {
  std::string name;
  uint32_t low = 0, end = 0, page = 0;
};

// Psects and classes mapped to memory names for the symbol file (-V).
struct AvEntry {
  LinkSymbol *rec = nullptr;  // psect or class
  std::string memory;
};

// A psect split from its parent, for the LKM file.
struct SplitNote {
  uint32_t parent, child;
};

}  // namespace

// The reports of one link: their files and what they collect on the way.
struct Reports {
  OutFile map, sym;
  bool lkm = false;
  bool html = false;
  int width = 80;
  std::vector<Space> spaces;
  // These are pointers, not copies, so the symbols must live until the table is printed, and the
  // table shows their values as they stand at the end of pass 2.
  std::vector<LinkSymbol *> mapSyms;  // ordinary symbols for the symbol table
  std::string lastFile;                // last file-name line of the symbol file
  // Set at the end of pass 1. From then on report_symbol adds nothing more to the LKM model, whose
  // splits have been resolved by that point.
  bool inPass2 = false;
  std::vector<AvEntry> avmap;
  // Index in avmap of the entry that answers for names without a mapping of their own. It is the
  // first entry until a "-" mapping selects another.
  int avDefault = 0;
  bool avmapRead = false;
  // DABS entries by name (the first of a name), built once the DABS records
  // have all been read.
  std::unordered_map<std::string, size_t> dabsByName;
  // Size of lk.dabs when dabsByName was built. A different size makes dabsNamed rebuild the index,
  // but a name changed in place would go unnoticed.
  size_t dabsIndexed = 0;
  std::map<std::string, std::map<uint32_t, std::string>> psectNumbers;  // file -> number -> psect
  std::map<std::string, std::vector<SplitNote>> splits;
  // Column widths set by computeWidths. The unused ranges and the symbol table both depend on
  // them, so it has to run before either is written.
  int valueWidth = 1, nameWidth = 0, psWidth = 0;
  TextLine line;  // the map or symbol-file line being formatted
};
// The argument's value is not used, only its type can matter, for choosing an overload. What is
// returned here is released by state_free.
Reports *state_new(Reports *) { return new Reports(); }
void state_free(Reports *s) { delete s; }

namespace {


const char *psName(const LinkSymbol *p) {
  return (!p || p->sy_name.empty()) ? "(abs)" : p->sy_name.c_str();
}

// Callers first test whether any spaces were given and print the plain number if not, so "Unknown"
// appears only for a number beyond the end of a non-empty list.
std::string spaceName(Link &lk, unsigned n) {
  return n < lk.reports->spaces.size() ? lk.reports->spaces[n].name : std::string("Unknown");
}

// Symbols with this prefix are kept out of the symbol file and the map's symbol table, but
// report_symbol still passes them to the LKM model.
bool fastInterrupt(std::string_view n) { return n.starts_with("fast_interrupt"); }

// Parsing stops at the first character that is not a hex digit, and text without any digits gives
// 0. A leading 0x is accepted.
uint32_t hexNumber(const std::string &t) { return static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 16)); }

// Splits each option at its commas into name, low, end and page, the numbers in hex.
// "ram,0,100,10" gives low 0, end 0x100 and page 0x10. Missing fields stay 0 and fields after the
// fourth are ignored. The loop pushes a field before it can stop, so f[0] exists even for an empty
// option.
void parseSpaces(Link &lk) {
  for (const std::string &m : lk.opt.memorySpaces) {
    Space s;
    std::vector<std::string> f;
    size_t a = 0;
    while (true) {
      size_t b = m.find(',', a);
      f.push_back(m.substr(a, b == std::string::npos ? std::string::npos : b - a));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    s.name = f[0];
    if (f.size() > 1) s.low = hexNumber(f[1]);
    if (f.size() > 2) s.end = hexNumber(f[2]);
    if (f.size() > 3) s.page = hexNumber(f[3]);
    lk.reports->spaces.push_back(s);
  }
}

// The psect a symbol's psect was joined into, else that psect.
LinkSymbol *joinedPsect(LinkSymbol *p) {
  // Follows a single link, not a chain. A null p comes back as null, and a parent without a Psect
  // record is passed over in favour of p itself.
  return p && p->sy_psect && p->sy_psect->ps ? p->sy_psect : p;
}

// The divisor that turns a stored value into the address units shown: with a delta of 2, value
// 0x100 prints as 80. A symbol without a psect divides by 1, so its value is unchanged.
uint32_t deltaOf(const LinkSymbol *p) { return p && p->ps ? p->ps->delta() : 1; }

// ---- avmap ----------------------------------------------------------------

std::vector<std::string> words(const std::string &line) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r')) i++;
    size_t j = i;
    while (j < line.size() && !(line[j] == ' ' || line[j] == '\t' || line[j] == '\n' || line[j] == '\r')) j++;
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

// Takes the name at w[from] and its memory at w[from + 1]. A psect is preferred to a class of the
// same name. The name is resolved before the memory word is checked, so an unknown name is dropped
// silently and message 463 is given only for a known one.
void avmapMapping(Link &lk, const std::vector<std::string> &w, size_t from) {
  if (w.size() <= from) return;
  const std::string &name = w[from];
  LinkSymbol *rec = nullptr;
  bool dash = name == "-";
  if (dash) rec = lk.defaultPsect;
  else if (!(rec = sym_lookupGlobal(lk, name, SF_PSECT))) rec = sym_lookupGlobal(lk, name, SF_ISGROUP);
  if (!rec) return;
  if (w.size() <= from + 1) {
    msg(463);
    return;
  }
  lk.reports->avmap.push_back({rec, w[from + 1]});
  if (dash) lk.reports->avDefault = static_cast<int>(lk.reports->avmap.size() - 1);
}

// The first matching entry wins, then the default entry. The static string lets an empty table
// return a reference too. Any other result refers into avmap and is valid only until an entry is
// added.
const std::string &avmapLookup(Link &lk, const std::string &name) {
  static const std::string none;
  for (const AvEntry &e : lk.reports->avmap)
    if (e.rec->sy_name == name) return e.memory;
  if (lk.reports->avmap.empty()) return none;
  return lk.reports->avmap[static_cast<size_t>(lk.reports->avDefault)].memory;
}

// ---- symbol file ----------------------------------------------------------

const DabsEntry *dabsNamed(Link &lk, const std::string &n) {
  // Returns the first record with this name, or null. Unnamed records are not indexed. The result
  // points into lk.dabs, so it should not be held while records are still being added.
  if (lk.dabs.empty()) return nullptr;
  if (lk.reports->dabsIndexed != lk.dabs.size()) {
    lk.reports->dabsByName.clear();
    for (size_t i = 0; i < lk.dabs.size(); i++)
      if (!lk.dabs[i].name.empty()) lk.reports->dabsByName.emplace(lk.dabs[i].name, i);
    lk.reports->dabsIndexed = lk.dabs.size();
  }
  auto it = lk.reports->dabsByName.find(n);
  return it == lk.reports->dabsByName.end() ? nullptr : &lk.dabs[it->second];
}

// Writes one symbol in the form the options chose. Form 1 is a bare value and name for ordinary
// and external symbols only. Once an avmap has been read, lines carry a memory name. Otherwise the
// line depends on the kind of symbol, and form 3 adds class and space.
void symfileLine(Link &lk, LinkSymbol *s) {
  FILE *f = lk.reports->sym.f;
  if (!f || fastInterrupt(s->sy_name)) return;
  LinkSymbol *P = s->sy_psect;
  uint32_t value = s->sy_value / deltaOf(P);
  unsigned t = s->type();
  TextLine &L = lk.reports->line;
  if (lk.opt.symbolForm == 1) {
    if (t == 0 || t == SYM_EXTERN) L.hex(value, 4, 4).ch(' ').str(s->sy_name).ch('\n').put(f);
    return;
  }
  if (lk.reports->avmapRead) {
    if (joinedPsect(P))
      L.str("AS ").str(s->sy_name).ch(' ').str(avmapLookup(lk, "")).ch(':').hex(value).ch('\n');
    else
      L.str("SY ").str(s->sy_name).ch(' ').str(avmapLookup(lk, s->sy_name)).ch(':').hex(s->sy_value).ch('\n');
    L.put(f);
    return;
  }
  const std::string &file = lk.pos.file;
  // A file name is written only when it differs from the last one written, so it heads the run of
  // symbols that follow it.
  if (!file.empty() && file != lk.reports->lastFile) {
    L.str(file).ch('\n');
    lk.reports->lastFile = file;
  }
  // The low 16 bits are compared as a whole, so a symbol with any further flag among them is
  // written by the general branch below.
  uint32_t fl = s->sy_flags & 0xFFFF;
  if (fl == SYM_STACK) {
    L.str(s->sy_name).str(" stk ").dec(static_cast<int>(value));
  } else if (fl == SYM_REG) {
    L.str(s->sy_name).str(" reg ").hex(value);
  } else if (fl == SYM_FILNAM) {
    L.str(s->sy_name);
  } else {
    L.str(s->sy_name).ch(' ').hex(value);
    LinkSymbol *R = joinedPsect(P);
    if (R && R->ps) {
      // Gives the distance from link to load address as signed hex, subtracting the smaller from
      // the larger so the unsigned result cannot wrap. Link 0x100 with load 0x2100 prints 2000,
      // and the reverse prints -2000.
      const Psect *rp = R->ps;
      if (rp->ps_load >= rp->ps_link) L.ch(' ').hex(rp->ps_load - rp->ps_link);
      else L.str(" -").hex(rp->ps_link - rp->ps_load);
      if (lk.opt.symbolForm == 3) {
        if (rp->ps_class) L.ch(' ').str(rp->ps_class->sy_name);
        else L.str(" ABS");
        // A DABS record of the same name decides the space in preference to the psect, as it also
        // does in lkmSymbol.
        const DabsEntry *d = dabsNamed(lk, s->sy_name);
        L.ch(' ').uns(static_cast<unsigned>(d ? d->space : rp->ps_space));
      }
    }
  }
  L.ch('\n').put(f);
}

// ---- LKM ------------------------------------------------------------------

void lkmSymbol(Link &lk, LinkSymbol *s) {
  // The class, space and load offset come from the psect this one was joined into, while the psect
  // name passed on is that of the symbol's own psect.
  LinkSymbol *P = s->sy_psect;
  LinkSymbol *R = joinedPsect(P);
  const Psect *rp = R ? R->ps : nullptr;
  const std::string &file = sym_fileName(lk, s);
  std::string_view name = s->sy_name;
  // Some symbols carry data in their names and values. "pnum$text" with value 3 says that psect
  // number 3 of this file is "text". A "psplit$" value holds two numbers: 0x00030005 means parent
  // 3 and child 5. They are only collected here, and are still added as symbols below.
  if (name.starts_with("pnum$")) lk.reports->psectNumbers[file][s->sy_value] = s->sy_name.substr(5);
  if (name.starts_with("psplit$")) {
    uint32_t parent = s->sy_value >> 16, child = s->sy_value & 0xFFFF;
    if (parent != child) lk.reports->splits[file].push_back({parent, child});
  }
  // Widened to 64 bits before subtracting, so a load address below the link address gives a
  // negative offset instead of a huge one.
  int64_t adjust = rp ? int64_t(rp->ps_load) - int64_t(rp->ps_link) : 0;
  const char *cls = rp && rp->ps_class ? rp->ps_class->sy_name.c_str() : "ABS";
  const DabsEntry *d = dabsNamed(lk, s->sy_name);
  uint32_t space = d ? d->space : rp ? rp->ps_space : 0;
  const char *psect = P && !P->sy_name.empty() ? P->sy_name.c_str() : "-";
  lkm_add_symbol(s->sy_name.c_str(), s->sy_value, adjust, cls, space, psect,
                 file.empty() ? "-" : file.c_str());
}

// Splits are resolved only after all pass 1 symbols are in, because a split can be seen before the
// symbols that name its psects. Numbers are looked up within the same file, as each file has its
// own numbering. A split with either number unnamed is left out.
void lkmAfterSymbols(Link &lk) {
  for (auto &kv : lk.reports->splits) {
    auto &v = kv.second;
    std::sort(v.begin(), v.end(), [](const SplitNote &a, const SplitNote &b) {
      return a.parent != b.parent ? a.parent < b.parent : a.child < b.child;
    });
    auto &nums = lk.reports->psectNumbers[kv.first];
    for (const SplitNote &sp : v) {
      auto p = nums.find(sp.parent), c = nums.find(sp.child);
      if (p != nums.end() && c != nums.end()) lkm_add_split(p->second.c_str(), c->second.c_str());
    }
  }
  for (const DabsEntry &d : lk.dabs)
    lkm_add_dabs(d.name.empty() ? "-" : d.name.c_str(), d.space, d.address, d.size);
}

// ---- map sections -----------------------------------------------------------------
void psectLine(Link &lk, FILE *f, const Psect *p) {
  // Link, load and length are all divided by the psect's delta, so they are in address units. In
  // relocatable output the link column is blank but keeps its width, so the columns after it stay
  // aligned.
  TextLine &L = lk.reports->line;
  L.spaces(16).str(psName(p->ps_symbol), 30, 30, true).ch(' ');
  uint32_t d = p->delta();
  if (lk.opt.relocatable) L.spaces(8);
  else L.hex(p->ps_link / d, 8);
  L.ch(' ').hex(p->ps_load / d, 8);
  L.ch(' ').hex(p->ps_size / d, 8);
  if (!lk.reports->spaces.empty()) L.spaces(4).str(spaceName(lk, p->ps_space), 10, -1, true);
  else L.ch(' ').dec(static_cast<int>(p->ps_space), 9);
  L.ch('\n').put(f);
}

// Accepts "ABS" followed by exactly one character. classTable reads that character as the space
// number, so "ABS1" stands for space 1.
bool isAbsClass(const std::string &n) { return n.size() == 4 && n.compare(0, 3, "ABS") == 0; }

// Prints the absolute data of one space, folding records that share a start or follow on directly
// into one line. The records are sorted by address through an index list, so lk.dabs keeps its
// order.
void dabsLines(Link &lk, FILE *f, unsigned space) {
  std::vector<size_t> idx;
  for (size_t i = 0; i < lk.dabs.size(); i++)
    if (lk.dabs[i].space == space) idx.push_back(i);
  std::stable_sort(idx.begin(), idx.end(),
                   [&lk](size_t a, size_t b) { return lk.dabs[a].address < lk.dabs[b].address; });
  size_t k = 0;
  while (k < idx.size()) {
    uint32_t start = lk.dabs[idx[k]].address, len = lk.dabs[idx[k]].size;
    uint32_t last = start;
    size_t j = k + 1;
    // Here last is the start of the latest block and len the extent from start. Records 100/10,
    // 100/20, 120/8 and 120/10 (hex address/size) give len 10, 20, 28, then 30, printed as one
    // line. A record at any other address, even inside the extent, ends the line and begins the
    // next.
    for (; j < idx.size(); j++) {
      const DabsEntry &e = lk.dabs[idx[j]];
      if (e.address == last) {
        if (last == start) len = std::max(len, e.size);
        else len = std::max(len, e.address - start + e.size);
      } else if (e.address == start + len) {
        last = e.address;
        len += e.size;
      } else {
        break;
      }
    }
    TextLine &L = lk.reports->line;
    L.spaces(16).str("abs_s" + std::to_string(space), 30, 30, true).ch(' ');
    L.hex(start, 8).ch(' ').hex(start, 8).ch(' ').hex(len, 8);
    if (!lk.reports->spaces.empty()) L.spaces(4).str(spaceName(lk, space), 10, -1, true);
    else L.ch(' ').dec(static_cast<int>(space), 9);
    L.ch('\n').put(f);
    k = j;
  }
}

void classTable(Link &lk, FILE *f) {
  std::fputs("\nTOTAL           Name                               Link     Load   Length     Space\n", f);
  for (Psect *c : lk.psects) {
    LinkSymbol *S = c->ps_symbol;
    // Only classes that do not themselves belong to a class get a heading.
    if (S->kind() != SF_ISGROUP || c->ps_class) continue;
    TextLine &L = lk.reports->line;
    L.str("        CLASS   ").str(S->sy_name, 15, 15, true);
    // The high bound is exclusive and printed less one. Requiring it to be nonzero keeps that
    // subtraction from wrapping to FFFFFFFF.
    if (lk.opt.debugLevel && c->ps_lowbound <= c->ps_highbound && c->ps_highbound)
      L.str(" Bounds: ").hex(c->ps_lowbound).ch('-').hex(c->ps_highbound - 1);
    L.ch('\n').put(f);
    if (isAbsClass(S->sy_name) && !lk.dabs.empty())
      dabsLines(lk, f, static_cast<unsigned>(S->sy_name[3] - '0'));
    for (Psect *p : lk.psects) {
      LinkSymbol *ps = p->ps_symbol;
      // A psect that was joined into another has sy_psect set and gets no line of its own. Empty
      // psects are listed only when a debug level is set.
      if (ps->kind() != SF_PSECT || p->ps_class != S || ps->sy_psect) continue;
      if (p->ps_size == 0 && lk.opt.debugLevel <= 0) continue;
      psectLine(lk, f, p);
    }
    std::fputc('\n', f);
  }
  std::fputs("        CLASS   UNCLASSED\n", f);
  for (Psect *p : lk.psects) {
    LinkSymbol *ps = p->ps_symbol;
    if (ps->kind() != SF_PSECT || p->ps_class || ps->sy_psect || p->ps_size == 0) continue;
    psectLine(lk, f, p);
  }
}

// Sorts pointers by load address, leaving lk.segments in its own order, with the serial number
// settling ties. Addresses are in delta units and Top is exclusive: load 0x200, size 0x80 and
// delta 2 print as 100, 40 and 140.
void segmentTable(Link &lk, FILE *f) {
  std::vector<const Segment *> segs;
  for (const Segment &s : lk.segments) segs.push_back(&s);
  std::stable_sort(segs.begin(), segs.end(), [](const Segment *a, const Segment *b) {
    return a->sg_load != b->sg_load ? a->sg_load < b->sg_load : a->sg_serial < b->sg_serial;
  });
  std::fputs("\n\nSEGMENTS        Name                           Load    Length   Top    Selector   Space  Class", f);
  if (lk.opt.wordMode) std::fputs("     Delta", f);
  std::fputs("\n\n", f);
  for (const Segment *s : segs) {
    if (!s->sg_size) continue;
    // A segment without a delta is divided by 1, which avoids a division by zero.
    uint32_t d = s->sg_delta ? s->sg_delta : 1;
    TextLine &L = lk.reports->line;
    L.spaces(16).str(s->sg_name, 30, 30, true).ch(' ').hex(s->sg_load / d, 6, 6).spaces(2);
    L.hex(s->sg_size / d, 6, 6).spaces(2).hex((s->sg_load + s->sg_size) / d, 6, 6).spaces(2).hex(s->sg_selector, 8);
    if (!lk.reports->spaces.empty())
      L.spaces(5).str(spaceName(lk, s->sg_space), 10, -1, true).spaces(2).str(s->sg_class, 8, 8, true);
    else L.spaces(5).dec(static_cast<int>(s->sg_space), 3).spaces(2).str(s->sg_class, 8, 8, true);
    if (lk.opt.wordMode) L.dec(s->sg_delta, 5);
    L.ch('\n').put(f);
  }
  std::fputc('\n', f);
}


void computeWidths(Link &lk) {
  uint32_t largest = 0;
  for (LinkSymbol *s : lk.reports->mapSyms) {
    lk.reports->nameWidth = std::max(lk.reports->nameWidth, static_cast<int>(s->sy_name.size()));
    largest = std::max(largest, s->sy_value);
  }
  for (Psect *p : lk.psects)
    lk.reports->psWidth = std::max(lk.reports->psWidth, static_cast<int>(std::strlen(psName(p->ps_symbol))));
  // Counts the hex digits of the largest value: 0x1234 needs 4. The limit of 8 is tested first, so
  // the shift never reaches 32 bits, which would be undefined. With selectors, 5 more columns hold
  // four selector digits and a colon.
  int digits = 1;
  while (digits < 8 && (largest >> (4 * digits))) digits++;
  lk.reports->valueWidth = digits + (lk.opt.selectorAddresses ? 5 : 0);
}

// Lists what is left of each class's ranges. Empty ranges and those without a class are left out,
// and so are the ABS classes when DABS records exist.
void unusedRanges(Link &lk, FILE *f) {
  if (lk.master.empty()) return;
  std::vector<const ClassRange *> v;
  for (const ClassRange &r : lk.master) {
    if (!r.len || !r.cls) continue;
    if (isAbsClass(r.cls->ps_symbol->sy_name) && !lk.dabs.empty()) continue;
    v.push_back(&r);
  }
  // By class name, then address; the ranges of one class compare their
  // addresses without comparing names.
  std::stable_sort(v.begin(), v.end(), [](const ClassRange *a, const ClassRange *b) {
    if (a->cls != b->cls) {
      int c = a->cls->ps_symbol->sy_name.compare(b->cls->ps_symbol->sy_name);
      if (c != 0) return c < 0;
    }
    return a->lo < b->lo;
  });
  std::fputs("\nUNUSED ADDRESS RANGES\n\n        Name                Unused          Largest block    Delta\n", f);
  int w = lk.reports->valueWidth;
  size_t k = 0;
  const ClassRange *prev = nullptr;
  while (k < v.size()) {
    const ClassRange *r = v[k];
    // The same range can stand in the table more than once. Sorting brings the copies together,
    // and each copy of the range printed last is skipped.
    if (prev && prev->cls == r->cls && prev->lo == r->lo && prev->len == r->len) {
      k++;
      continue;
    }
    bool first = !prev || prev->cls != r->cls;
    const std::string &cname = r->cls->ps_symbol->sy_name;
    uint32_t start = r->lo, largest = r->len;
    const ClassRange *last = r;
    size_t j = k + 1;
    // Joins ranges that touch. 0x100 of length 0x80 and 0x180 of length 0x40 print as 100-1BF with
    // largest block 80, since largest is the biggest single range and not the joined length. An
    // overrun ends the run, because it is printed after the end address.
    while (!last->overrun && j < v.size() && v[j]->cls == r->cls && v[j]->lo == last->lo + last->len) {
      last = v[j];
      largest = std::max(largest, last->len);
      j++;
    }
    uint32_t end = last->lo + last->len - 1;
    TextLine &L = lk.reports->line;
    if (first) L.spaces(8).str(cname, 16, 16, true).ch(' ');
    else L.spaces(25);
    L.hex(start, w, w).ch('-').hex(end, w, w);
    if (last->overrun) L.ch('+').hex(last->overrun, w, w);
    else L.spaces(w + 1);
    L.spaces(5).hex(largest, 6);
    uint32_t delta = r->cls->ps_delta;
    if (first && lk.opt.wordMode && delta) L.spaces(11).uns(delta);
    L.ch('\n').put(f);
    if (lk.reports->lkm) lkm_add_unused(cname.c_str(), delta ? delta : 1, start, end);
    prev = last;
    k = j;
  }
}

// Every branch must fill the same width, or the columns of symbolTable would shift: a space, the
// psect name, a space and valueWidth characters. An external symbol has no value to show, so it
// gets that many blanks.
void valuePart(Link &lk, TextLine &L, const LinkSymbol *s) {
  if (s->type() == SYM_EXTERN) {
    L.spaces(lk.reports->valueWidth + lk.reports->psWidth + 2);
    return;
  }
  const LinkSymbol *P = s->sy_psect;
  if (lk.opt.selectorAddresses) {
    uint32_t sel = P && P->ps ? P->ps->ps_selector : 0;
    int w = lk.reports->valueWidth - 5;
    L.ch(' ').str(psName(P), lk.reports->psWidth, -1, true).ch(' ').hex(sel, 4, 4).ch(':').hex(s->sy_value, w, w);
  } else {
    int w = lk.reports->valueWidth;
    L.ch(' ').str(psName(P), lk.reports->psWidth, -1, true).ch(' ').hex(s->sy_value / deltaOf(P), w, w);
  }
}

void symbolTable(Link &lk, FILE *f) {
  std::vector<LinkSymbol *> v = lk.reports->mapSyms;
  // Order 1 sorts by value first, the others by name. The serial number settles what is left, so
  // the result does not depend on how std::sort treats equal elements.
  std::sort(v.begin(), v.end(), [&lk](const LinkSymbol *a, const LinkSymbol *b) {
    if (lk.opt.mapSortOrder == 1 && a->sy_value != b->sy_value) return a->sy_value < b->sy_value;
    if (int c = a->sy_name.compare(b->sy_name)) return c < 0;
    return a->sy_serial < b->sy_serial;
  });
  TextLine &L = lk.reports->line;
  L.ch('\n');
  // Centres the 12-character title: a width of 80 gives 34 spaces. Narrower lines than 13 get no
  // indent.
  if (lk.reports->width >= 13) L.spaces((lk.reports->width - 12) / 2);
  L.str("Symbol Table\n\n").put(f);
  auto oneLine = [&](const LinkSymbol *s) {
    L.spaces(8).str(s->sy_name, lk.reports->nameWidth, -1, true);
    valuePart(lk, L, s);
    L.ch('\n').put(f);
  };
  if (lk.opt.mapSortOrder == 2) {
    // Symbols grouped by the class of their psect, and by psect, in table order.
    std::unordered_map<const LinkSymbol *, std::vector<const LinkSymbol *>> byClass, byPsect;
    // Grouping once here spares a search of all symbols for every class and psect, and keeps the
    // sorted order within each group. Symbols without a psect belong to no group and are not
    // listed in this order.
    for (const LinkSymbol *s : v) {
      if (!s->sy_psect) continue;
      byPsect[s->sy_psect].push_back(s);
      if (s->sy_psect->ps && s->sy_psect->ps->ps_class) byClass[s->sy_psect->ps->ps_class].push_back(s);
    }
    for (Psect *p : lk.psects) {
      LinkSymbol *S = p->ps_symbol;
      if (S->kind() == SF_ISGROUP && !p->ps_class) {
        L.str("\nCLASS   ").str(S->sy_name, 15, 15, true).ch('\n').put(f);
        for (const LinkSymbol *s : byClass[S]) oneLine(s);
      } else if (S->kind() == SF_PSECT && !p->ps_class && !S->sy_psect) {
        L.str("\nPSECT   ").str(psName(S), 9, 9, true).ch('\n').put(f);
        for (const LinkSymbol *s : byPsect[S]) oneLine(s);
      }
    }
    return;
  }
  if (lk.opt.mapSortOrder == 3) {
    for (unsigned sp = 0;; sp++) {
      bool any = false;
      for (const LinkSymbol *s : v)
        if (s->sy_psect && s->sy_psect->ps && s->sy_psect->ps->ps_space == sp) any = true;
      if (!any) break;
      L.str("\nSPACE   ").uns(sp).ch('\n').put(f);
      for (const LinkSymbol *s : v)
        if (s->sy_psect && s->sy_psect->ps && s->sy_psect->ps->ps_space == sp) oneLine(s);
    }
    return;
  }
  int per = (lk.reports->width - 1) / (lk.reports->nameWidth + lk.reports->psWidth + lk.reports->valueWidth + 3);
  // At least one column is needed even when a name is wider than the line: with 0, the test ++col
  // == per below could not hold and lines would not be broken.
  if (per < 1) per = 1;
  int col = 0;
  for (size_t i = 0; i < v.size(); i++) {
    if (col) L.spaces(2);
    L.str(v[i]->sy_name, lk.reports->nameWidth, -1, true);
    valuePart(lk, L, v[i]);
    if (++col == per || i + 1 == v.size()) {
      L.ch('\n').put(f);
      col = 0;
    }
  }
}

// ---- HTML memory map ---------------------------------------------------------------
void htmlMap(Link &lk) {
  if (!lk.reports->spaces.empty()) HTML_heading(2, "Graphical memory usage map");
  unsigned lastSpace = 0;
  bool any = false;
  for (Psect *p : lk.psects)
    if (p->ps_symbol->kind() == SF_PSECT && p->ps_size) {
      // The highest space number with a non-empty psect bounds the loop below. Spaces in between
      // that hold nothing are skipped there.
      lastSpace = std::max<unsigned>(lastSpace, p->ps_space);
      any = true;
    }
  if (!any) return;
  for (unsigned sp = 0; sp <= lastSpace; sp++) {
    std::vector<Psect *> ps;
    for (Psect *p : lk.psects)
      if (p->ps_symbol->kind() == SF_PSECT && p->ps_space == sp && p->ps_size && !p->ps_symbol->sy_psect)
        ps.push_back(p);
    if (ps.empty()) continue;
    // A space without an option entry gets its number as its name and zeros for its sizes, which
    // the tests on page and end below rely on to avoid dividing by zero.
    Space s = sp < lk.reports->spaces.size() ? lk.reports->spaces[sp] : Space{};
    if (s.name.empty()) s.name = std::to_string(sp);
    HTML_printf("Psects for memory space \"%s\"; total memory %lXh; page size %lXh<br>\n", s.name.c_str(),
                static_cast<unsigned long>(s.end), static_cast<unsigned long>(s.page));
    unsigned pages = s.page ? s.end / s.page : 0;
    if (s.page) {
      HTML_startBar("Pages", 100, 5);
      HTML_barSegment("black", 0);
      for (unsigned i = 0; i < pages; i++) {
        HTML_barSegment("white", pages ? 100 / pages : 0);
        HTML_barSegment("black", 0);
      }
      HTML_endBar();
    }
    // The walk below finds gaps by comparing each start with the end of the psect before it, so it
    // needs link address order.
    std::stable_sort(ps.begin(), ps.end(), [](const Psect *a, const Psect *b) { return a->ps_link < b->ps_link; });
    HTML_startBar("Memory", 100, 10);
    if (!s.end) continue;  // no size to scale the bar to (no --ms entry)
    double end = static_cast<double>(s.end);
    double at = 0;
    bool red = pages % 2 == 1;
    // Draws gaps in gray and psects in alternating colours, as percentages of the space. With end
    // 0x400, one psect at 0x100 of size 0x100 gives gray 25, colour 25, then gray 50 after the
    // loop.
    for (const Psect *p : ps) {
      double link = p->ps_link / p->delta(), size = p->ps_size / p->delta();
      if (link > at) HTML_barSegment("gray", (link - at) * 100.0 / end);
      HTML_barSegment(red ? "red" : "blue", size * 100.0 / end);
      red = !red;
      at = link + size;
    }
    if (at < end) HTML_barSegment("gray", (end - at) * 100.0 / end);
    HTML_endBar();
  }
}

}  // namespace

// Null when no map was asked for and after the map has been finished, so callers have to test it.
FILE *map_file(Link &lk) { return lk.reports->map.f; }

// Reads the mappings for the current machine. A line that starts without a tab opens a section and
// names its machine, compared without regard to case, and tabbed lines under it are mappings.
// Names are resolved at once, so lk.machine, the psects and the classes must be known before the
// call.
void avmap_read(Link &lk) {
  if (lk.opt.avmapName.empty()) return;
  FILE *f = std::fopen(lk.opt.avmapName.c_str(), "r");
  if (!f) msg_fatal(141, "avmap", lk.opt.avmapName);
  if (!f) return;
  // Set as soon as the file opens, whether or not a section matches, and it switches the symbol
  // file to lines with memory names.
  lk.reports->avmapRead = true;
  bool inSection = false, found = false;
  std::string line;
  int c = 0;
  while (c != EOF) {
    line.clear();
    // Characters beyond the 255th are read but dropped, so the rest of a long line is not mistaken
    // for a new one.
    while ((c = std::fgetc(f)) != EOF && c != '\n')
      if (line.size() < 255) line.push_back(static_cast<char>(c));
    // Stops only when nothing was read before the end, so a last line without a newline is still
    // handled.
    if (line.empty() && c == EOF) break;
    if (line[0] == '#') continue;
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    if (line[0] == '\t') {
      if (inSection) avmapMapping(lk, w, 0);
      continue;
    }
    if (inSection) break;  // the next section ends the matching one
    if (strcasecmp(w[0].c_str(), lk.machine.c_str()) == 0) {
      inSection = found = true;
      // The first mapping may stand on the section line itself, after the machine name, hence the
      // start at word 1.
      avmapMapping(lk, w, 1);
    }
  }
  std::fclose(f);
  if (!found) msg(464);
}

void reports_open(Link &lk, int argc, char **argv) {
  parseSpaces(lk);
  lk.reports->width = lk.opt.mapWidth;
  if (lk.opt.mapWanted) {
    if (lk.opt.mapName.empty()) {
      lk.reports->map.f = stdout;
      lk.reports->map.isStdout = true;
    } else {
      lk.reports->map.open(lk.opt.mapName, "map");
    }
  }
  if (lk.opt.symbolForm) lk.reports->sym.open(lk.opt.symbolName, "symbol");
  // The LKM calls elsewhere all depend on this flag, so they are made only if the load reports
  // success.
  if (!lk.opt.lkmName.empty()) lk.reports->lkm = lkm_load(nullptr);
  if (!lk.opt.htmlName.empty()) {
    if (HTML_open(lk.opt.htmlName.c_str(), "Linker information for ", lk.opt.htmlName.c_str(), "udf_styles.css")) {
      lk.reports->html = true;
      HTML_useTOC(3);
      HTML_commandLine(argv, argc, "binder");
    }
  }
  FILE *f = lk.reports->map.f;
  if (!f) return;
  TextLine &L = lk.reports->line;
  L.str("Quorvane Vantrel ");
  if (lk.opt.verSet[0]) L.str(lk.opt.verField[0].c_str()).ch(' ');
  else L.str("C Compiler ");
  if (lk.opt.verSet[2]) L.str(lk.opt.verField[2].c_str());
  if (lk.opt.verSet[1]) L.str(" (").str(lk.opt.verField[1].c_str()).ch(')');
  L.str("\n\nLinker command line:\n\n");
  int col = 0;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (std::strncmp(a, "-B", 2) == 0) continue;
    int len = static_cast<int>(std::strlen(a));
    // Breaks the line before an argument that would come within 4 columns of the width. With width
    // 80, an argument of 10 characters at column 65 gives 76 and moves to the next line. Counting
    // restarts at 2 for the indent.
    if (col + len + 1 >= lk.reports->width - 4 && col > 0) {
      L.str("\\\n  ");
      col = 2;
    }
    L.str(a).ch(' ');
    col += len + 1;
  }
  L.str("\n\n").put(f);
}

// Runs at the end of every link, including from the exit hook after a fatal message. With complete
// false the named map and symbol files are abandoned and no LKM file is written, while the HTML
// report is closed in either case.
void reports_close(Link &lk, bool complete) {
  lk.reports->map.finish(complete, "map");
  lk.reports->sym.finish(complete, "symbol");
  // Each report is marked closed before it is finished, so that a fatal
  // message while finishing it (which comes back here) does not repeat it.
  if (lk.reports->html) {
    lk.reports->html = false;
    HTML_close();
  }
  if (lk.reports->lkm) {
    lk.reports->lkm = false;
    // A file that cannot take its place (a full disk) is an error too.
    if (complete && lkm_write(lk.opt.lkmName.c_str()) != 0) msg_fatal(378, "LKM", lk.opt.lkmName);
  }
}

void map_ident(Link &lk, unsigned major, unsigned minor, const std::string &machine) {
  FILE *f = lk.reports->map.f;
  if (!f) return;
  TextLine &L = lk.reports->line;
  if (major || minor) L.str("Object code version is ").uns(major).ch('.').uns(minor).str("\n\n");
  L.str("Machine type is ").str(machine.c_str()).str("\n\n").put(f);
}

// Takes each symbol as it is written and passes it to up to three places: the list for the map's
// table, the symbol file, and during pass 1 the LKM model.
void report_symbol(Link &lk, LinkSymbol *s) {
  if (s->kind() == 0 && !fastInterrupt(s->sy_name) && lk.reports->map.f) lk.reports->mapSyms.push_back(s);
  symfileLine(lk, s);
  if (lk.reports->lkm && !lk.reports->inPass2 && s->kind() == 0) lkmSymbol(lk, s);
}

void report_note(Link &lk, const LinkSymbol *psect, const uint8_t *bytes, size_t n) {
  if (!lk.reports->lkm || !psect || !(psect->sy_flags & PSECT_NOTE)) return;
  lkm_append_note(psect->sy_name.c_str(), static_cast<uint32_t>(n), bytes);
}

void map_library(Link &lk, const std::string &name) {
  if (lk.reports->map.f) lk.reports->line.ch('\n').str(name.c_str()).ch('\n').put(lk.reports->map.f);
}

// Reports what one module adds to each psect. It takes ps_size as the total before this module and
// ps_pending as the module's share, so it must run before the pending size is added in. Sorting by
// serial number makes the order independent of the pending list.
void map_modulePsects(Link &lk, const std::string &module) {
  FILE *f = lk.reports->map.f;
  if (!f && !lk.reports->lkm) return;
  std::vector<Psect *> ps;
  for (Psect *p : pending_list(lk))
    if (p->ps_pending) ps.push_back(p);
  std::sort(ps.begin(), ps.end(),
            [](const Psect *a, const Psect *b) { return a->ps_symbol->sy_serial < b->ps_symbol->sy_serial; });
  TextLine &L = lk.reports->line;
  if (f) {
    // A name shorter than 16 characters shares its line with the first psect. A longer one gets
    // its own line, and the psect is indented below it.
    if (module.size() < 16) L.str(module, 16, 15, true);
    else L.str(module).ch('\n').spaces(16);
  }
  bool firstLine = true;
  for (Psect *p : ps) {
    LinkSymbol *S = p->ps_symbol;
    bool ovrld = S->sy_flags & PSECT_OVRLD;
    // The parts of an overlaid psect all begin at its start, so the sizes of earlier modules do
    // not move this one.
    uint32_t base = ovrld ? 0 : p->ps_size;
    uint32_t d = p->delta();
    uint32_t scale = p->ps_scale ? p->ps_scale : 1;
    uint32_t linkBase = lk.opt.relocatable ? 0 : p->ps_link, loadBase = lk.opt.relocatable ? 0 : p->ps_load;
    uint32_t link = (base + linkBase) / d;
    // The load offset is rounded up to whole scale units: base 10 with scale 8 gives 17 / 8 = 2.
    // The load base is added afterwards, as it is not scaled.
    uint32_t load = ((base + scale - 1) / scale + loadBase) / d;
    uint32_t length = p->ps_pending / d;
    if (f) {
      if (!firstLine) L.spaces(16);
      firstLine = false;
      L.str(psName(S), 30, 30, true).ch(' ').hex(link, 8).ch(' ').hex(load, 8).ch(' ').hex(length, 8);
      if (!lk.reports->spaces.empty()) L.hex(p->ps_selector, 9).spaces(3).str(spaceName(lk, p->ps_space), 10);
      else L.hex(p->ps_selector, 9).spaces(2).hex(p->ps_space, 6);
      if (scale != 1) L.ch(' ').hex(scale, 5);
      L.ch('\n').put(f);
    }
    if (lk.reports->lkm) {
      uint32_t units = p->ps_pending / scale + (p->ps_pending % scale ? d : 0);
      const char *cls = p->ps_class ? p->ps_class->sy_name.c_str() : nullptr;
      lkm_add_psect(module.c_str(), S->sy_name.empty() ? "(abs)" : S->sy_name.c_str(), cls, p->ps_space,
                    link, load, units / d, d);
    }
  }
  // A module that adds nothing to any psect still needs its name line ended.
  if (f && firstLine) L.ch('\n').put(f);
}

// The steps here follow the order of the output. The call report goes into the map before the
// memory spaces and the module heading, and the symbol file gets its segments before the symbols
// that come in pass 2.
void reports_endPass1(Link &lk) {
  call_writeRelocatable(lk);
  if (lk.reports->lkm) lkmAfterSymbols(lk);
  if (FILE *sf = lk.reports->sym.f; sf && lk.opt.symbolForm >= 2 && lk.reports->avmapRead) {
    for (const Segment &s : lk.segments)
      if (s.sg_size)
        lk.reports->line.str("SG ").str(s.sg_name.c_str()).ch(' ').str(avmapLookup(lk, s.sg_name).c_str())
            .ch(':').hex(s.sg_link).ch(' ').hex(s.sg_link + s.sg_size - 1).ch('\n').put(sf);
  } else if (sf && lk.opt.symbolForm >= 2) {
    if (lk.opt.symbolForm == 3) {
      std::fputs("%segments\n", sf);
      for (const Segment &s : lk.segments) {
        if (!s.sg_size) continue;
        lk.reports->line.str(s.sg_name.c_str()).ch(' ').hex(s.sg_link).ch(' ').hex(s.sg_link + s.sg_size - 1)
            .ch(' ').str(s.sg_class.c_str()).ch(' ').hex(s.sg_load).ch(' ').uns(s.sg_space).ch('\n').put(sf);
        if (lk.reports->lkm) {
          uint32_t d = s.sg_delta ? s.sg_delta : 1;
          lkm_add_segment(s.sg_name.c_str(), s.sg_space, s.sg_link / d, s.sg_load, s.sg_size / d, d);
        }
      }
    }
    std::fputs("%locals\n", sf);
  }
  // Must be set before the return below, because the LKM model depends on it even when there is no
  // map.
  lk.reports->inPass2 = true;
  FILE *f = lk.reports->map.f;
  if (!f) return;
  if (!lk.reports->spaces.empty()) {
    std::fputs("MEMORY SPACES\n\n", f);
    std::fputs("                Name           Low     High     Page\n", f);
    for (const Space &s : lk.reports->spaces)
      lk.reports->line.spaces(16).str(s.name.c_str(), 9, 9, true).ch(' ').hex(s.low, 8).ch(' ')
          .hex(s.end - 1, 8).ch(' ').hex(s.page, 8).ch('\n').put(f);
  }
  std::fputs("\n\n                Name                               Link     Load   Length Selector   Space", f);
  // The space column is wider when names are shown in place of numbers, so the Scale heading moves
  // with it.
  std::fputs(lk.reports->spaces.empty() ? " Scale\n" : "         Scale\n", f);
}

void reports_endPass2(Link &lk) {
  if (FILE *f = lk.reports->map.f) {
    // Comes first because the tables below are laid out with these widths.
    computeWidths(lk);
    classTable(lk, f);
    segmentTable(lk, f);
    unusedRanges(lk, f);
    symbolTable(lk, f);
  }
  if (lk.reports->html) htmlMap(lk);
  if (lk.reports->lkm) {
    for (const LineRecord &r : lk.lines) {
      std::string src = r.source;
      // A relative source name is made absolute with the current directory. Empty and absolute
      // names are kept as they are, and so is a relative one if the directory cannot be read.
      if (!src.empty() && src[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) src = std::string(cwd) + "/" + src;
      }
      const Psect *p = r.psect && r.psect->ps ? r.psect->ps : nullptr;
      const char *cls = p && p->ps_class ? p->ps_class->sy_name.c_str() : "ABS";
      lkm_add_line(r.object.c_str(), src.c_str(), r.line, r.address,
                   r.psect ? r.psect->sy_name.c_str() : "", cls);
    }
  }
}

}  // namespace binder

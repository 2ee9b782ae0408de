// The linker's LKM map file as merrow's main input: the LKM module reads
// it, and its psects, segments, symbols, splits, absolute data objects and
// line table become the program model; the SDB file of every object
// module with line entries is read on the way.
#include <cstring>
#include <string>

#include "c/common/lkm/lkm.h"
#include "common/alert.h"
#include "common/fileutils.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "merrow/merrow.h"

namespace {

// The cast is unchecked: T must be the type that the vector was filled with.
template <class T> T *item(Vector *v, uint32_t i) { return static_cast<T *>(vec_elementAt(v, i)); }

// "__" and one of H, I, B, L, at least four characters, but not "__LOG".
bool isPsectBound(const char *name) {
  // The length test has to come first: strchr also finds the terminating zero, so "__" alone would
  // pass the test of the third character. The last test looks at a prefix, so "__LOGx" is refused
  // as well.
  return std::strlen(name) >= 4 && name[0] == '_' && name[1] == '_' && std::strchr("HIBL", name[2]) &&
         std::strncmp(name, "__LOG", 5) != 0;
}

// The last segment (the $FAKE_ABS segment left out with -a) of the space
// whose load span holds the address.
uint32_t segmentSearch(MerrowContext &cx, uint32_t space, uint64_t address) {
  const auto &segs = cx.model.segments;
  const size_t stop = cx.opt.opt_fake_abs ? 1 : 0;
  // The walk runs backwards so that the segment added last wins where spans overlap. The result 0
  // means that none matched, as segment numbers start at 1.
  for (size_t i = segs.size(); i-- > stop;) {
    const Segment &s = *segs[i];
    if (s.sg_space == space && s.sg_load <= address && address < s.sg_load + s.sg_size) return s.sg_number;
  }
  return 0;
}

}  // namespace

bool lkm_identify(MerrowContext &, FILE *in) { return lkm_isLKM(in); }

bool process_lkm_segments(MerrowContext &cx, FILE *in, const char *name) {
  if (!lkm_read(in, name)) return false;

  // Psects go in before the segments, because add_seg gathers the ranges of the psects known at
  // that moment.
  Vector *psects = lkm_psects();
  for (uint32_t i = 0; i < vec_size(psects); ++i) {
    const LkmPsect *p = item<LkmPsect>(psects, i);
    Psect *ps = merr_add_psect(cx, p->lkmps_name, p->lkmps_space, p->lkmps_delta);
    if (std::strcmp(p->lkmps_class, "-") == 0) ps->ps_flags |= PDB_WRITE;
    add_file(cx, p->lkmps_obj);
    // The end passed is exclusive and counted in units of the psect's delta: link 0x100, length
    // 0x10 and delta 2 become 0x200 to 0x21F in the range.
    merr_add_psect_range(cx, ps, p->lkmps_link, p->lkmps_link + p->lkmps_length, p->lkmps_load, p->lkmps_obj);
  }
  vec_destroy(psects);

  TRACE_ENTER("process_lkm_segments", "%s", name);
  Vector *segs = lkm_segments();
  for (uint32_t i = 0; i < vec_size(segs); ++i) {
    const LkmSegment *g = item<LkmSegment>(segs, i);
    Segment s;
    // A number is the list index plus one, which segment_by_number relies on. add_seg may drop a
    // segment whose name is taken or append more than one, so the number comes from the list size
    // and not from i.
    s.sg_number = static_cast<uint32_t>(cx.model.segments.size() + 1);
    s.sg_addr = g->lkmseg_link * g->lkmseg_delta;
    s.sg_load = g->lkmseg_file;
    s.sg_size = static_cast<uint32_t>(g->lkmseg_size * g->lkmseg_delta);
    s.sg_name = g->lkmseg_name;
    s.sg_delta = g->lkmseg_delta;
    s.sg_space = g->lkmseg_space;
    add_seg(cx, s);
  }
  vec_destroy(segs);
  TRACE_EXIT("process_lkm_segments", "%zu", cx.model.segments.size());

  Vector *syms = lkm_symbols();
  // The names of a bound's two partners, made in place: a lookup needs no
  // interned key.
  std::string partner = "__L";
  for (uint32_t i = 0; i < vec_size(syms); ++i) {
    const LkmSymbol *l = item<LkmSymbol>(syms, i);
    const char *label = l->lkmsym_label;
    if (isPsectBound(label)) {
      const char *rest = label + 3;
      // Drops the rest of the previous label but keeps three characters; for "__Htext" the buffer
      // then holds "__Ltext" for the first lookup and "__Htext" for the second.
      partner.resize(3);
      partner += rest;
      partner[2] = 'L';
      const LkmSymbol *lo = lkm_find_symbol(partner.c_str());
      partner[2] = 'H';
      const LkmSymbol *hi = lkm_find_symbol(partner.c_str());
      // The bound is left out when both partners exist and either their values add up to 0 or a
      // psect bears the name after the prefix. Otherwise it goes on as an ordinary symbol.
      if (lo && hi && (lo->lkmsym_value + hi->lkmsym_value == 0 || find_psect(cx, rest))) continue;
    }
    ProgramSymbol s;
    s.sy_name = cache_string(label);
    s.sy_value = l->lkmsym_value;
    s.sy_load = l->lkmsym_value + static_cast<uint64_t>(l->lkmsym_adjust);
    s.sy_space = l->lkmsym_space;
    // "-" is the LKM file's word for no object file.
    s.sy_file = std::strcmp(l->lkmsym_obj, "-") == 0 ? 0 : add_file(cx, l->lkmsym_obj);
    if (std::strcmp(l->lkmsym_class, "ABS") == 0) {
      s.sy_flags |= SYM_ABS;
    } else if (std::strcmp(l->lkmsym_class, "-") != 0) {
      s.sy_psect = find_psect(cx, l->lkmsym_psect);
      // With delta 2 the value 0x200 becomes 0x100 here, while sy_load keeps the undivided address
      // for the segment search. The test for 0 guards the division.
      if (s.sy_psect && s.sy_psect->ps_delta != 0) s.sy_value = l->lkmsym_value / s.sy_psect->ps_delta;
    }
    // A symbol without a psect goes to the fake absolute segment unless it names an absolute data
    // object; the others are placed by their load address.
    if (!s.sy_psect && !lkm_find_dabs(label)) s.sy_seg = cx.opt.fake_abs_seg;
    else s.sy_seg = segmentSearch(cx, s.sy_space, s.sy_load);
    add_symbol(cx, s);
  }
  vec_destroy(syms);

  Vector *splits = lkm_splits();
  for (uint32_t i = 0; i < vec_size(splits); ++i) {
    const LkmSplit *sp = item<LkmSplit>(splits, i);
    Psect *parent_ps = find_psect(cx, sp->lkmsp_parent);
    Psect *child_ps = find_psect(cx, sp->lkmsp_child);
    DB_CHECK(parent_ps != NULL);
    DB_CHECK(child_ps != NULL);
    // Linking a psect behind itself would turn the list into a loop.
    if (!parent_ps || !child_ps || parent_ps == child_ps) continue;
    // Puts the child directly behind its parent: with A, B in the list and C split from A, the
    // order becomes A, C, B. The parent's old successor has to be read before ps_next is
    // overwritten below.
    child_ps->ps_next = parent_ps->ps_next;
    if (parent_ps->ps_next) parent_ps->ps_next->ps_prev = child_ps;
    parent_ps->ps_next = child_ps;
    child_ps->ps_prev = parent_ps;
  }
  vec_destroy(splits);

  Vector *dabs = lkm_dabs();
  uint32_t unnamed = 0;
  for (uint32_t i = 0; i < vec_size(dabs); ++i) {
    const LkmDabs *d = item<LkmDabs>(dabs, i);
    const bool named = std::strcmp(d->lkmdabs_name, "-") != 0;
    if (d->lkmdabs_size != 0 && is_data_space(cx, d->lkmdabs_space)) {
      Segment s;
      s.sg_number = static_cast<uint32_t>(cx.model.segments.size() + 1);
      s.sg_name = named ? cache_concat("dabs$", d->lkmdabs_name) : cache_sprintf("dabs$%u", unnamed++);
      s.sg_addr = s.sg_load = d->lkmdabs_addr;
      s.sg_size = d->lkmdabs_size;
      s.sg_delta = 1;
      s.sg_space = d->lkmdabs_space;
      // PDB_NOSPACE keeps the data mapping from placing blocks here, and sg_noranges makes add_seg
      // return before psect ranges could replace the size and flags set here.
      s.sg_flags = PDB_WRITE | PDB_NOSPACE;
      s.sg_noranges = 1;
      add_seg(cx, s);
    }
    if (named) {
      ProgramSymbol *ps = find_symbol(cx, d->lkmdabs_name);
      DB_CHECK(ps != NULL);
      if (ps) ps->sy_flags |= SYM_DABS;
    }
  }
  vec_destroy(dabs);

  // The mapping can cut, resize and add segments, so it runs before the line records look up their
  // segment numbers.
  map_data_list_to_segments(cx);

  const char *previousSource = nullptr;
  Vector *objs = lkm_line_objects();
  for (uint32_t i = 0; i < vec_size(objs); ++i) {
    const char *obj = item<const char>(objs, i);
    add_file(cx, obj);
    SdbSymbol *module = sdb_read_module(cx, obj);
    Vector *lines = lkm_lines_of_object(obj);
    for (uint32_t k = 0; k < vec_size(lines); ++k) {
      const LkmLine *e = item<LkmLine>(lines, k);
      Psect *ps = find_psect(cx, e->lkmln_psect);
      if (!ps || !is_code_space(cx, ps->ps_space)) continue;
      LineRecord r;
      r.ln_line = e->lkmln_line;
      r.ln_addr = e->lkmln_addr;
      r.ln_kind = 2;
      r.ln_file = add_file(cx, e->lkmln_file);
      r.ln_psect = ps;
      // The search needs the address scaled by the delta, while ln_addr keeps the unscaled one.
      r.ln_seg = segmentSearch(cx, ps->ps_space, e->lkmln_addr * ps->ps_delta);
      add_line(cx, r);
      const char *source = cache_string(e->lkmln_file);
      // Interned strings can be compared by pointer, so this spots a change of source, and a run
      // of lines from one file hands over its name once.
      if (module && source != previousSource) {
        if (module->sdb_sclass == sc_asmodule) {
          sdb_add_filename(cx, module, source, static_cast<uint32_t>(e->lkmln_line));
        } else if (fileid_is_asm(source)) {
          SdbSymbol *own = sdb_read_module(cx, source);
          if (own) sdb_add_filename(cx, own, source, static_cast<uint32_t>(e->lkmln_line));
        }
      }
      previousSource = source;
    }
    vec_destroy(lines);
  }
  vec_destroy(objs);
  return true;
}

// Reshaping the debug model for output: one module per source file (the
// SDB files describe one per object module), then the address ranges of C
// modules, functions and lexical blocks and the address spans of locals
// with several locations.  Addresses come from the program model's line
// table and the map file's function ranges.
#include <algorithm>
#include <cstring>
#include <set>

#include "c/common/lists.h"
#include "c/common/lkm/lkm.h"
#include "common/fileutils.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "merrow/merrow.h"

namespace {

bool endsWith(const char *s, const char *tail) {
  const size_t n = std::strlen(s), k = std::strlen(tail);
  return n >= k && std::strcmp(s + n - k, tail) == 0;
}

bool isAssemblerFile(const char *name) {
  if (fileid_is_asm(name) || endsWith(name, ".inc")) return true;
  return !endsWith(name, ".c") && !endsWith(name, ".h") && !endsWith(name, ".i");
}

}  // namespace

// Moves the members of each old module under a module for the source file named by the last file
// mark before them. Files are keyed by name, so a header used by several object modules becomes
// one module holding the declarations from all of them. The old modules leave the tree but stay in
// the debug model's store, so pointers to them don't dangle.
void sdb_raise_all_files(MerrowContext &cx) {
  SdbSymbol *global = cx.debug.sdb_global;
  if (!global) return;
  std::set<uint32_t> oldPositions;
  HashTable *modules = hash_new(127, hash_strHash, hash_strCompare);
  for (uint32_t i = 0; i < global->bl_count(); ++i) {
    SdbSymbol *old = global->bl_members[i];
    if (old->sdb_sclass != sc_module && old->sdb_sclass != sc_asmodule) continue;
    oldPositions.insert(i);
    // Starts empty for each object module, so members ahead of its first file mark aren't filed
    // under the last file of the module before.
    SdbSymbol *cur = nullptr;
    for (SdbSymbol *m : old->bl_members) {
      if (m->sdb_sclass == sc_filename) {
        cur = static_cast<SdbSymbol *>(hash_lookup(modules, m->sdb_name));
        if (!cur) {
          cur = sdb_new(cx, isAssemblerFile(m->sdb_name) ? sc_asmodule : sc_module, m->sdb_name);
          hash_insert(modules, cur->sdb_name, cur);
        }
      }
      switch (m->sdb_sclass) {
        case sc_extern: case sc_static: case sc_typedef: case sc_func: case sc_struct: case sc_enum:
        case sc_filename: break;
        default: DB_CHECK(0); continue;
      }
      if (!cur) continue;  // a member before the first file mark has nowhere to go
      if (m->sdb_sclass == sc_filename && (cur->bl_start == 0 || m->sdb_line < cur->bl_start))
        cur->bl_start = m->sdb_line;
      const uint32_t end = m->sdb_sclass == sc_func ? m->bl_end : m->sdb_line;
      cur->bl_end = std::max(cur->bl_end, end);
      m->sdb_parent = cur;
      // The index must equal the position in bl_members, because sdb_lookup uses it as the limit
      // when it steps from a scope to its parent.
      m->sdb_index = cur->bl_count();
      cur->bl_members.push_back(m);
      // Entering clears the symbol's chain link, so the old module's hash can't be relied on any
      // more. Function scopes stay out of the hash: each bears the name of its variable record,
      // and a lookup by that name reaches the record.
      if (m->sdb_sclass != sc_func) sdb_hash_enter(cur, m);
    }
  }
  DB_CHECK(hash_count(modules) >= oldPositions.size());
  Vector *values = hash_values(modules);
  uint32_t k = 0;
  for (uint32_t pos : oldPositions) {
    if (k >= vec_size(values)) break;
    SdbSymbol *mod = static_cast<SdbSymbol *>(vec_elementAt(values, k++));
    mod->sdb_parent = global;
    mod->sdb_index = pos;
    global->bl_members[pos] = mod;
  }
  // Old modules without a new one in their place are taken out.
  if (k < oldPositions.size()) {
    std::vector<SdbSymbol *> kept;
    uint32_t n = 0;
    for (uint32_t i = 0; i < global->bl_count(); ++i) {
      SdbSymbol *m = global->bl_members[i];
      // The first k old places now hold new modules, and those after them are dropped. With old
      // places 5, 6 and 7 and k = 2, n reaches 2 at place 7, and only that one goes.
      if (oldPositions.count(i) && n++ >= k) continue;
      m->sdb_index = static_cast<uint32_t>(kept.size());
      kept.push_back(m);
    }
    global->bl_members = std::move(kept);
  }
  for (; k < vec_size(values); ++k) {
    SdbSymbol *mod = static_cast<SdbSymbol *>(vec_elementAt(values, k));
    mod->sdb_parent = global;
    mod->sdb_index = global->bl_count();
    global->bl_members.push_back(mod);
  }
  vec_destroy(values);
  hash_destroy(modules);
  cx.debug.current = global;
}

namespace {

using Ranges = std::vector<AddrPair>;

const AddrPair *rangeHolding(const Ranges &rs, uint64_t a, size_t *at) {
  for (size_t i = 0; i < rs.size(); ++i)
    if (rs[i].lo <= a && a <= rs[i].hi) {
      *at = i;
      return &rs[i];
    }
  return nullptr;
}

// Each block is placed against the ranges of the whole function, not those of its parent block, so
// a nested block isn't clipped to the block around it. The function itself is only walked through,
// its ranges having been set by the caller.
void calc_block_ranges_r(MerrowContext &cx, SdbSymbol *b, const Ranges &fr) {
  // A function without ranges (no map file placed it) gives its blocks none.
  if (b->bl_ranges.empty() && b->sdb_sclass != sc_func && !fr.empty()) {
    uint64_t first = 0, last = 0;
    const int rf = line_address_any(cx, b->bl_file, b->bl_start, &first, &fr);
    DB_CHECK_TEXT(rf != 0, "find_line_address_retv != 0");
    const int rl = line_address_any(cx, b->bl_file, b->bl_end, &last, &fr);
    // A last line without an address: the block runs to the function's end.
    if (rl == 0 && !fr.empty()) last = fr.back().hi;
    size_t s = 0;
    const AddrPair *start = rf ? rangeHolding(fr, first, &s) : nullptr;
    DB_CHECK_TEXT(start != nullptr, "start_range != NULL");
    if (start) {
      size_t i = s;
      // Ranges between the one holding the first address and the one holding the last are taken
      // whole. With function ranges 100-1FF and 300-3FF, a block from 180 to 320 gets 180-1FF and
      // 300-320.
      for (; i < fr.size(); ++i) {
        const AddrPair &r = fr[i];
        if (r.lo <= last && last <= r.hi) {
          b->bl_ranges.push_back({static_cast<uint32_t>(i == s ? first : r.lo), static_cast<uint32_t>(last)});
          break;
        }
        b->bl_ranges.push_back({static_cast<uint32_t>(i == s ? first : r.lo), r.hi});
      }
      DB_CHECK_TEXT(i < fr.size() || rl == 0, "mr != NULL || find_line_address_retv == 0");
      b->bl_nranges = static_cast<uint32_t>(b->bl_ranges.size());
    }
  }
  for (SdbSymbol *m : b->bl_members)
    if (m->sdb_sclass == sc_block) calc_block_ranges_r(cx, m, fr);
}

// Turns the line-based locations of locals into address spans; a local with fewer than two
// locations is left as it is. b is the scope being walked and f the function around it.
void calc_auto_ranges(MerrowContext &cx, SdbSymbol *b, SdbSymbol *f, const Ranges &fr) {
  for (SdbSymbol *v : b->bl_members) {
    if (v->sdb_sclass == sc_block) {
      calc_auto_ranges(cx, v, f, fr);
      continue;
    }
    if ((v->sdb_sclass != sc_auto && v->sdb_sclass != sc_param) || v->va_locations.size() < 2) continue;
    std::vector<SdbLocation> &locs = v->va_locations;
    // Without location lists one place has to serve the whole scope, so the first location outside
    // a register is kept; if all are registers, the list stays as it was.
    if (cx.opt.loclists_mode == 0) {
      std::vector<SdbLocation> kept;
      for (const SdbLocation &l : locs)
        if (l.lo_kind != LOC_REG) {
          kept.push_back(l);
          break;
        }
      DB_CHECK_TEXT(kept.size() == 1, "vec_size(new_locs) == 1");
      if (!kept.empty()) locs = std::move(kept);
      continue;
    }
    if (fr.empty()) continue;
    // A location ends where the next one begins, so they must be in line order, with ties in order
    // of arrival.
    std::stable_sort(locs.begin(), locs.end(), location_compare);
    std::vector<SdbLocation> made;
    size_t n = locs.size();
    const size_t taken = n;
    for (size_t i = 0; i < n; ++i) {
      const SdbLocation &l = locs[i];
      // first keeps the function's first address for a parameter's first location and for a
      // location at or before the function's first line. x is 1 when last is the start of the next
      // location, which the span must leave out.
      uint64_t first = fr.front().lo, last = 0, x = 0;
      if (!(v->sdb_sclass == sc_param && i == 0) && l.lo_line > f->bl_start) {
        const int r = line_address_any(cx, l.lo_file, l.lo_line, &first, &fr);
        DB_CHECK_TEXT(r != 0, "find_line_address_retv != 0");
      }
      if (i + 1 < n) {
        const SdbLocation &nx = locs[i + 1];
        if (nx.lo_line <= f->bl_start) {
          // The next location also holds from the function's start, so this one gets just the
          // single address there; x stays 0 to keep its end from falling below its start.
          last = fr.front().lo;
        } else if (line_address_any(cx, nx.lo_file, nx.lo_line, &last, &fr)) {
          x = 1;
        } else {
          // The next line has no address, so this location runs to the function's end, and the cut
          // in n drops the later ones.
          last = fr.back().hi;
          n = i + 1;
        }
      } else if (f->bl_end <= b->bl_end) {
        last = fr.back().hi;
      } else {
        const int r = line_address_any(cx, l.lo_file, b->bl_end, &last, &fr);
        DB_CHECK_TEXT(r != 0, "find_line_address_retv != 0");
      }
      size_t s = 0;
      const AddrPair *start = rangeHolding(fr, first, &s);
      DB_CHECK_TEXT(start != nullptr, "start_range != NULL");
      if (!start) continue;
      auto emit = [&](uint64_t lo, uint64_t hi) {
        SdbLocation c = l;
        c.lo_serial = cx.debug.serial++;
        c.lo_lopc = static_cast<uint32_t>(lo);
        c.lo_hipc = static_cast<uint32_t>(hi);
        made.push_back(c);
      };
      size_t k = s;
      // A span that crosses gaps in the function is split into one location per range. With ranges
      // 100-1FF and 300-3FF, first 180 and the next location at 320, the result is 180-1FF and
      // 300-31F; with the next location at 300 it is 180-1FF alone.
      for (; k < fr.size(); ++k) {
        const AddrPair &r = fr[k];
        if (r.lo <= last && last <= r.hi) {
          if (k == s) emit(first, last - x);
          else if (last != r.lo) emit(r.lo, last - x);
          break;
        }
        emit(k == s ? first : r.lo, r.hi);
      }
      DB_CHECK_TEXT(k < fr.size(), "mr != NULL");
    }
    DB_CHECK_TEXT(made.size() >= taken || n < taken, "vec_size(new_locs) >= old_loc_count");
    locs = std::move(made);
  }
}

}  // namespace

// Must run after sdb_raise_all_files, which builds new modules and would leave module ranges set
// here behind on the old ones. It has to run once per model, since function ranges are appended
// while module ranges are rebuilt.
void sdb_calc_ranges(MerrowContext &cx) {
  SdbSymbol *global = cx.debug.sdb_global;
  if (!global) return;
  for (SdbSymbol *m : global->bl_members) {
    if (m->sdb_sclass != sc_module) continue;
    RangeNode *modRanges = nullptr;
    for (SdbSymbol *f : m->bl_members) {
      if (f->sdb_sclass != sc_func || !f->bl_func || f->bl_func->va_inline != 0) continue;
      const ProgramSymbol *funsym = find_symbol(cx, f->bl_func->sdb_name);
      DB_CHECK(funsym != nullptr);
      if (!funsym) continue;
      Vector *pairs = lkm_function_ranges(funsym->sy_name);
      Ranges fr;
      for (uint32_t i = 0; i < vec_size(pairs); ++i) {
        const AddressRange *r = static_cast<const AddressRange *>(vec_elementAt(pairs, i));
        DB_CHECK_TEXT(r->lo <= r->hi, "lo <= hi");
        if (r->lo > r->hi) continue;
        fr.push_back({static_cast<uint32_t>(r->lo), static_cast<uint32_t>(r->hi)});
        f->bl_ranges.push_back({static_cast<uint32_t>(r->lo), static_cast<uint32_t>(r->hi)});
        add_discrete_range(&modRanges, static_cast<uint32_t>(r->lo), static_cast<uint32_t>(r->hi), 1);
      }
      lkm_free_ranges(pairs);
      f->bl_nranges = static_cast<uint32_t>(f->bl_ranges.size());
      calc_block_ranges_r(cx, f, fr);
      calc_auto_ranges(cx, f, f, fr);
    }
    m->bl_ranges.clear();
    for (const RangeNode *r = modRanges; r; r = r->next) m->bl_ranges.push_back({r->lo, r->hi});
    free_ranges(modRanges);
    m->bl_nranges = static_cast<uint32_t>(m->bl_ranges.size());
  }
}

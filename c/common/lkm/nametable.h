// A table of records keyed by interned name that lists them in the order
// of the toolchain's chained hash table of a given bucket count: by bucket
// (string hash modulo the count), then in order of insertion.  Lookups go
// through an unordered map and the order is produced by sorting, so that a
// large input does not pay for the long chains of a fixed bucket count.
// The table owns its records (allocated with safe_calloc) and frees them,
// unless it is made as one that only refers to records kept elsewhere.
// Private to the link-results library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/hash.h"
#include "common/vector.h"

// A table keyed by name that lists its entries in hash-table order.
class NameTable {
 public:
  explicit NameTable(uint32_t buckets, bool owns = true) : buckets_(buckets), owns_(owns) {}
  ~NameTable() {
    if (owns_)
      for (void *v : inserted_) free(v);
  }
  NameTable(const NameTable &) = delete;
  NameTable &operator=(const NameTable &) = delete;
  void *lookup(const char *name) const {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second;
  }
  bool has(const char *name) const { return map_.count(name) != 0; }
  // False (and no change) when the name is present.
  bool insert(const char *name, void *value) {
    if (!map_.emplace(name, value).second) return false;
    names_.push_back(name);
    inserted_.push_back(value);
    return true;
  }
  // The slot of a name, entered empty when absent: one lookup for a
  // lookup-or-insert.  *fresh tells which; a fresh slot must be given its
  // value with enter() before the table is used again.
  void *&slot(const char *name, bool *fresh) {
    auto r = map_.try_emplace(name, nullptr);
    *fresh = r.second;
    if (r.second) names_.push_back(name);
    return r.first->second;
  }
  void enter(void *&slot, void *value) {
    slot = value;
    inserted_.push_back(value);
  }
  uint32_t count() const { return static_cast<uint32_t>(names_.size()); }
  // Positions of the entries in table order.
  std::vector<uint32_t> order() const {
    std::vector<std::pair<uint32_t, uint32_t>> keyed(names_.size());
    for (uint32_t i = 0; i < names_.size(); i++) keyed[i] = {hash_strHash(names_[i]) % buckets_, i};
    std::sort(keyed.begin(), keyed.end());
    std::vector<uint32_t> r(keyed.size());
    for (size_t i = 0; i < keyed.size(); i++) r[i] = keyed[i].second;
    return r;
  }
  Vector *keys() const {
    Vector *v = vec_newSized(count());
    for (uint32_t i : order()) vec_add(v, names_[i]);
    return v;
  }
  Vector *values() const {
    Vector *v = vec_newSized(count());
    for (uint32_t i : order()) vec_add(v, inserted_[i]);
    return v;
  }
  // keys() and values() from one ordering.
  void keysAndValues(Vector **keys, Vector **values) const {
    *keys = vec_newSized(count());
    *values = vec_newSized(count());
    for (uint32_t i : order()) {
      vec_add(*keys, names_[i]);
      vec_add(*values, inserted_[i]);
    }
  }

 private:
  uint32_t buckets_;
  bool owns_;
  std::unordered_map<std::string_view, void *> map_;
  std::vector<const char *> names_;
  std::vector<void *> inserted_;
};

// A table of records keyed by interned name that lists them in the order
// of the toolchain's chained hash table of a given bucket count: by bucket
// (string hash modulo the count), then in order of insertion.  Lookups go
// through an open-addressed table and the order is produced by sorting, so that a
// large input does not pay for the long chains of a fixed bucket count.
// The table owns its records (allocated with safe_calloc) and frees them,
// unless it is made as one that only refers to records kept elsewhere.
// Private to the link-results library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <cstring>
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
    const Entry *e = find(name);
    return e != nullptr ? e->value : nullptr;
  }
  bool has(const char *name) const { return find(name) != nullptr; }
  // False (and no change) when the name is present.
  bool insert(const char *name, void *value) {
    bool fresh;
    void *&v = slot(name, &fresh);
    if (!fresh) return false;
    enter(v, value);
    return true;
  }
  // The slot of a name, entered empty when absent: one lookup for a
  // lookup-or-insert.  *fresh tells which; a fresh slot must be given its
  // value with enter() before the table is used again.
  void *&slot(const char *name, bool *fresh) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    size_t len;
    uint32_t h = hashOf(name, &len);
    size_t i = probe(name, len, h);
    Entry &e = slots_[i];
    *fresh = e.key == nullptr;
    if (*fresh) {
      e = Entry{name, len, h, nullptr};
      ++used_;
      names_.push_back(name);
      hashes_.push_back(h);
    }
    return e.value;
  }
  void enter(void *&slot, void *value) {
    slot = value;
    inserted_.push_back(value);
  }
  uint32_t count() const { return static_cast<uint32_t>(names_.size()); }
  // Positions of the entries in table order.
  std::vector<uint32_t> order() const {
    std::vector<std::pair<uint32_t, uint32_t>> keyed(names_.size());
    for (uint32_t i = 0; i < names_.size(); i++) keyed[i] = {hashes_[i] % buckets_, i};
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
  // An open-addressed table of the names (a power of two of slots, at
  // most half full): no allocation per entry.  The hash kept is the string
  // hash that the order needs; a slot is chosen from it mixed.
  struct Entry {
    const char *key;  // none: empty
    size_t len;
    uint32_t hash;    // hash_strHash of the key
    void *value;
  };
  // hash_strHash of a name, and its length, in one pass.
  static uint32_t hashOf(const char *s, size_t *len) {
    uint32_t h = 5381;
    const char *p = s;
    for (; *p != '\0'; p++) h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    *len = static_cast<size_t>(p - s);
    return h;
  }
  static size_t home(uint32_t h) {
    uint64_t m = static_cast<uint64_t>(h) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(m ^ (m >> 32));
  }
  size_t probe(const char *name, size_t len, uint32_t h) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = home(h) & mask;; i = (i + 1) & mask) {
      const Entry &e = slots_[i];
      if (e.key == nullptr || (e.hash == h && e.len == len && std::memcmp(e.key, name, len) == 0)) return i;
    }
  }
  const Entry *find(const char *name) const {
    if (used_ == 0) return nullptr;
    size_t len;
    uint32_t h = hashOf(name, &len);
    const Entry &e = slots_[probe(name, len, h)];
    return e.key != nullptr ? &e : nullptr;
  }
  void grow() {
    std::vector<Entry> old(slots_.empty() ? 64 : slots_.size() * 2, Entry{nullptr, 0, 0, nullptr});
    old.swap(slots_);
    size_t mask = slots_.size() - 1;
    for (const Entry &e : old) {
      if (e.key == nullptr) continue;
      size_t i = home(e.hash) & mask;
      while (slots_[i].key != nullptr) i = (i + 1) & mask;
      slots_[i] = e;
    }
  }

  uint32_t buckets_;
  bool owns_;
  std::vector<Entry> slots_;
  size_t used_ = 0;
  std::vector<const char *> names_;
  std::vector<uint32_t> hashes_;  // of names_
  std::vector<void *> inserted_;
};

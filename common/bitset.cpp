// BitSet: sets of small numbers in one or two machine words (see bitset.h).
#include "common/bitset.h"

#include <cstdio>

#include "common/adtcheck.h"
#include "common/freecache.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

uint32_t member_limit = 64;  // N: members 0 to N-1
uint32_t word_count = 1;     // N / 64
uint32_t next_id = 1;
FreeCache *free_sets;
FreeCache *free_iterators;

bool empty_set(const BitSet *s) {
  if (!s) return true;
  for (uint32_t w = 0; w < word_count; w++)
    if (s->words[w]) return false;
  return true;
}

// The lowest member at or above pos; N when there is none.
uint32_t lowest_from(const BitSet *s, uint32_t pos) {
  for (uint32_t w = pos / 64; w < word_count; w++) {
    uint64_t bits = s->words[w];
    if (w == pos / 64) bits &= ~UINT64_C(0) << (pos % 64);
    if (bits) return w * 64 + (uint32_t)__builtin_ctzll(bits);
  }
  return member_limit;
}

BitSet *ensure(BitSet **h) {
  if (!*h) *h = bitset_new();
  return *h;
}

}  // namespace

void bitset_setMemberLimit(uint32_t n) {
  ADT_CHECK(n == 64 || n == 128, "n == 64 || n == 128");
  member_limit = n;
  word_count = n / 64;
}

uint32_t bitset_memberLimit() { return member_limit; }

BitSet *bitset_new() {
  if (!free_sets) free_sets = freecache_new(sizeof(BitSet), FREECACHE_DEFAULT_MAX);
  if (!free_iterators)
    free_iterators = freecache_new(sizeof(BitSetIterator), FREECACHE_DEFAULT_MAX);
  BitSet *s = (BitSet *)freecache_get(free_sets);
  s->id = next_id++;
  return s;
}

void bitset_destroy(BitSet *s) {
  if (!s) return;
  ADT_CHECK(free_sets != nullptr, "free_sets != NULL");
  while (BitSetIterator *it = s->iterator) {
    s->iterator = it->next;
    freecache_add(free_iterators, it);
  }
  freecache_add(free_sets, s);
}

int bitset_canContain(uint32_t m) { return m < member_limit; }

void bitset_add(BitSet **sp, uint32_t mp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  ADT_CHECK(bitset_canContain(mp), "bitset_canContain(mp)");
  ensure(sp)->words[mp / 64] |= UINT64_C(1) << (mp % 64);
}

void bitset_addMask(BitSet **sp, uint64_t mask) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (mask) ensure(sp)->words[0] |= mask;
}

int bitset_remove(BitSet **sp, uint32_t m) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  BitSet *s = *sp;
  if (m >= member_limit || !s) return 0;
  uint64_t bit = UINT64_C(1) << (m % 64);
  if (!(s->words[m / 64] & bit)) return 0;
  s->words[m / 64] &= ~bit;
  return 1;
}

void bitset_empty(BitSet **sp) {
  ADT_CHECK(sp != nullptr, "sp != NULL");
  if (BitSet *s = *sp)
    for (uint64_t &w : s->words) w = 0;
}

void bitset_copy(BitSet **dest, const BitSet *s) {
  ADT_CHECK(dest != nullptr, "dest != NULL");
  if (empty_set(s)) {
    if (*dest)
      for (uint64_t &w : (*dest)->words) w = 0;
    return;
  }
  ensure(dest);
  ADT_CHECK((*dest)->iterator == nullptr, "(*dest)->iterator == NULL");
  for (uint32_t w = 0; w < BITSET_MAX_WORDS; w++) (*dest)->words[w] = s->words[w];
}

BitSet *bitset_clone(const BitSet *s) {
  if (empty_set(s)) return nullptr;
  BitSet *r = bitset_new();
  for (uint32_t w = 0; w < BITSET_MAX_WORDS; w++) r->words[w] = s->words[w];
  return r;
}

void bitset_union(BitSet **sd, const BitSet *s) {
  if (empty_set(s)) return;
  ADT_CHECK(sd != nullptr, "sd != NULL");
  BitSet *d = ensure(sd);
  for (uint32_t w = 0; w < word_count; w++) d->words[w] |= s->words[w];
}

void bitset_intersect(BitSet **sd, const BitSet *s) {
  ADT_CHECK(sd != nullptr, "sd != NULL");
  BitSet *d = *sd;
  if (!d) return;
  for (uint32_t w = 0; w < BITSET_MAX_WORDS; w++) d->words[w] &= s ? s->words[w] : 0;
}

void bitset_complement(BitSet **sd, const BitSet *s) {
  ADT_CHECK(sd != nullptr, "sd != NULL");
  BitSet *d = *sd;
  if (!d || !s) return;
  for (uint32_t w = 0; w < BITSET_MAX_WORDS; w++) d->words[w] &= ~s->words[w];
}

void bitset_difference(BitSet **s1, const BitSet *s) {
  ADT_CHECK(s1 != nullptr, "s1 != NULL");
  if (empty_set(s)) return;
  BitSet *d = ensure(s1);
  for (uint32_t w = 0; w < word_count; w++) d->words[w] ^= s->words[w];
}

BitSet *bitset_unionNew(const BitSet *s, const BitSet *t) {
  BitSet *r = bitset_clone(s);
  bitset_union(&r, t);
  return r;
}

BitSet *bitset_intersectNew(const BitSet *s, const BitSet *t) {
  BitSet *r = bitset_clone(s);
  bitset_intersect(&r, t);
  return r;
}

BitSet *bitset_complementNew(const BitSet *s, const BitSet *t) {
  BitSet *r = bitset_clone(s);
  bitset_complement(&r, t);
  return r;
}

int bitset_queryComplement(const BitSet *s, const BitSet *t) {
  if (empty_set(s)) return 0;
  if (empty_set(t)) return 1;
  for (uint32_t w = 0; w < word_count; w++)
    if (s->words[w] & ~t->words[w]) return 1;
  return 0;
}

int bitset_queryIntersect(const BitSet *s, const BitSet *t) {
  if (empty_set(s) || empty_set(t)) return 0;
  for (uint32_t w = 0; w < word_count; w++)
    if (s->words[w] & t->words[w]) return 1;
  return 0;
}

int bitset_querySubset(const BitSet *s, const BitSet *t) {
  if (empty_set(t)) return 1;
  if (empty_set(s)) return 0;
  for (uint32_t w = 0; w < word_count; w++)
    if (t->words[w] & ~s->words[w]) return 0;
  return 1;
}

int bitset_queryEqual(const BitSet *s, const BitSet *t) {
  bool es = empty_set(s), et = empty_set(t);
  if (es || et) return es == et;
  for (uint32_t w = 0; w < word_count; w++)
    if (s->words[w] != t->words[w]) return 0;
  return 1;
}

int bitset_contains(const BitSet *s, uint32_t m) {
  if (!s || m >= member_limit) return 0;
  return (s->words[m / 64] >> (m % 64)) & 1;
}

int bitset_isEmpty(const BitSet *s) { return empty_set(s); }

uint32_t bitset_size(const BitSet *s) {
  if (!s) return 0;
  uint32_t n = 0;
  for (uint32_t w = 0; w < word_count; w++) n += (uint32_t)__builtin_popcountll(s->words[w]);
  return n;
}

uint32_t bitset_anyMember(const BitSet *s) {
  return s ? lowest_from(s, 0) : member_limit;
}

uint32_t bitset_hash(const BitSet *s) {
  if (empty_set(s)) return 0;
  uint64_t h = word_count == 2 ? (s->words[1] << 1) ^ s->words[0] : s->words[0];
  return (uint32_t)h;
}

Vector *bitset_vector(const BitSet *s) {
  Vector *v = vec_new();
  if (!s) return v;
  for (uint32_t m = lowest_from(s, 0); m < member_limit; m = lowest_from(s, m + 1))
    vec_add(v, (const void *)(uintptr_t)m);
  return v;
}

uint32_t bitset_id(const BitSet *s) { return s ? s->id : 0; }

const char *bitset_print(const BitSet *s) {
  if (!s) return cache_string(" empty NULL set");
  char text[128];
  int n = snprintf(text, sizeof text, "%p:", (const void *)s);
  for (uint32_t w = 0; w < word_count; w++)
    n += snprintf(text + n, sizeof text - n, " [%08llX]", (unsigned long long)s->words[w]);
  return cache_string(text);
}

void bitset_iterReset(BitSet *s) {
  if (!s) return;
  auto *it = (BitSetIterator *)freecache_get(free_iterators);
  it->next = s->iterator;
  s->iterator = it;
}

uint32_t bitset_iterFirst(BitSet *s) {
  if (!s) return member_limit;
  bitset_iterReset(s);
  return bitset_iterNext(s);
}

int bitset_iterHasNext(BitSet *sp) {
  if (!sp) return 0;
  ADT_CHECK(sp->iterator != nullptr, "sp->iterator != NULL");
  BitSetIterator *it = sp->iterator;
  if (it->position < member_limit && lowest_from(sp, it->position) < member_limit) return 1;
  it->position = member_limit;
  return 0;
}

uint32_t bitset_iterNext(BitSet *sp) {
  if (!sp) return member_limit;
  ADT_CHECK(sp->iterator != nullptr, "sp->iterator != NULL");
  BitSetIterator *it = sp->iterator;
  uint32_t m = it->position < member_limit ? lowest_from(sp, it->position) : member_limit;
  it->position = m < member_limit ? m + 1 : member_limit;
  return m;
}

uint32_t bitset_iterLook(BitSet *sp) {
  if (!sp) return member_limit;
  ADT_CHECK(sp->iterator != nullptr, "sp->iterator != NULL");
  BitSetIterator *it = sp->iterator;
  return it->position < member_limit ? lowest_from(sp, it->position) : member_limit;
}

int bitset_iterDone(BitSet *sp, int more) {
  if (!sp) return more;
  ADT_CHECK(sp->iterator != nullptr, "sp->iterator!= NULL");
  if (!more) {
    ADT_CHECK(free_iterators != nullptr, "free_iterators != NULL");
    BitSetIterator *it = sp->iterator;
    sp->iterator = it->next;
    freecache_add(free_iterators, it);
  }
  return more;
}

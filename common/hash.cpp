// Chained hash table with a fixed bucket count (see hash.h).
#include "common/hash.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/adtcheck.h"
#include "common/alert.h"
#include "common/contrack.h"
#include "common/safealloc.h"
#include "common/vector.h"

namespace {

// Released entries of every table; reused by any table, never given back.
HashEntry *free_entries;

// A reused entry needs only its next pointer cleared, because release_entry has already nulled key
// and value. Both paths therefore hand out an entry whose three fields are null.
HashEntry *new_entry() {
  HashEntry *e = free_entries;
  if (!e) return (HashEntry *)safe_calloc(sizeof(HashEntry));
  free_entries = e->next;
  e->next = nullptr;
  return e;
}

// Overwrites next with the free-list link, so a caller must unlink the entry and save its next and
// value beforehand.
void release_entry(HashEntry *e) {
  e->value = nullptr;
  e->key = nullptr;
  e->next = free_entries;
  free_entries = e;
}

// The remainder needs a non-zero size, which hash_new_func checks. A hash of 5381 in a table of
// 100 buckets selects bucket 81.
uint32_t bucket_of(const HashTable *h, const void *key) {
  return h->hash(key) % h->size;
}

// Allocation sizes are 32-bit counts: a bucket array that does not fit in
// one is exhausted memory like any other.
HashEntry **new_buckets(uint32_t size) {
  // The product is formed in 64 bits so that it cannot wrap before the test. With 8-byte pointers,
  // 536870912 buckets need 4294967296 bytes, one more than UINT32_MAX.
  uint64_t bytes = (uint64_t)size * sizeof(HashEntry *);
  if (bytes > UINT32_MAX) {
    msg_fatal(296);
    msg_exit(1);
  }
  return (HashEntry **)safe_calloc((uint32_t)bytes);
}

// Only a table with a debug record can be tested; for the rest this does nothing.
void check_alive(const HashTable *h) {
  if (h->debug) ADT_CHECK(contrack_isAlive(h->debug), "is_alive(h)");
}

// Appends copies of src's chains to the empty bucket array of dst (same size).
void copy_chains(HashTable *dst, const HashTable *src) {
  for (uint32_t b = 0; b < src->size; b++) {
    // The tail pointer starts at the bucket itself and then moves to each new entry's next, so the
    // order within a chain is kept. Entries stay in the same bucket number without rehashing,
    // which requires both tables to have the same size and hash function. Keys and values are
    // shared, not duplicated.
    HashEntry **tail = &dst->buckets[b];
    for (const HashEntry *e = src->buckets[b]; e; e = e->next) {
      HashEntry *n = new_entry();
      n->key = e->key;
      n->value = e->value;
      *tail = n;
      tail = &n->next;
    }
  }
  dst->count = src->count;
}

uint32_t used_buckets(const HashTable *h) {
  uint32_t n = 0;
  for (uint32_t b = 0; b < h->size; b++) n += h->buckets[b] != nullptr;
  return n;
}

}  // namespace

// The signed char step gives the same result whether plain char is signed or not: byte 0xE9 adds
// -23. An empty string hashes to 5381, and "a" to 5381 * 33 + 97 = 177670.
uint32_t hash_strHash(const void *key) {
  uint32_t h = 5381;
  for (const char *s = (const char *)key; *s; s++)
    h = h * 33 + (uint32_t)(int32_t)(signed char)*s;
  return h;
}

uint32_t hash_strCaseHash(const void *key) {
  uint32_t h = 5381;
  for (const char *s = (const char *)key; *s; s++) {
    // tolower is defined only for unsigned char values and EOF, hence the cast going in. The cast
    // back to signed char makes the result equal hash_strHash of the lower-case string.
    signed char c = (signed char)tolower((unsigned char)*s);
    h = h * 33 + (uint32_t)(int32_t)c;
  }
  return h;
}

int hash_strCompare(const void *a, const void *b) {
  return strcmp((const char *)a, (const char *)b);
}

int hash_strCaseCompare(const void *a, const void *b) {
  return strcasecmp((const char *)a, (const char *)b);
}

// On 64-bit systems, keys that differ only in their upper halves share a bucket;
// hash_identityCompare still tells them apart because it looks at the whole pointer.
uint32_t hash_identityHash(const void *key) { return (uint32_t)(uintptr_t)key; }

int hash_identityCompare(const void *a, const void *b) { return a == b ? 0 : 1; }

uint32_t hash_uintKey(const void *key) { return (uint32_t)(uintptr_t)key; }

int hash_uintCompare(const void *a, const void *b) {
  // Compared rather than subtracted, since a pointer-sized difference may not fit in an int.
  uintptr_t x = (uintptr_t)a, y = (uintptr_t)b;
  return x < y ? -1 : x > y ? 1 : 0;
}

HashTable *hash_new_func(uint32_t size, HashFunction hash, HashCompare compare,
                         const char *file, int line) {
  ADT_CHECK(size != 0, "size != 0");
  HashTable *h = (HashTable *)safe_calloc(sizeof(HashTable));
  h->size = size;
  h->hash = hash ? hash : hash_identityHash;
  h->compare = compare ? compare : hash_identityCompare;
  h->buckets = new_buckets(size);
  if (hash_isTracking()) {
    // The flags look at the arguments, not at h->hash and h->compare, because those already hold
    // the defaults here.
    uint32_t flags = (compare ? 0 : CDR_VOIDCMP) | (hash ? 0 : CDR_VOIDHASH);
    h->debug = contrack_newHashRecord(h, size, flags, file, line);
  }
  return h;
}

int hash_insert_func(HashTable *h, const void *key, const void *value,
                     const char *file, int line) {
  ADT_CHECK(h != nullptr, "h != NULL");
  check_alive(h);
  // link addresses the pointer that will receive the new entry: the bucket for an empty chain,
  // otherwise the last entry's next. The walk has to reach the end anyway to rule out a duplicate,
  // so appending costs nothing extra.
  HashEntry **link = &h->buckets[bucket_of(h, key)];
  bool emptyChain = *link == nullptr;
  uint32_t passed = 0;
  for (; *link; link = &(*link)->next, passed++)
    if (h->compare(key, (*link)->key) == 0) return 0;
  HashEntry *e = new_entry();
  e->key = key;
  e->value = const_cast<void *>(value);
  *link = e;
  h->count++;
  // inUse counts non-empty buckets, so it grows only when a chain starts. Otherwise clashes grows
  // by the entries walked past: a third key in one bucket adds 2.
  if (ContainerDebugRecord *r = h->debug) {
    if (emptyChain) {
      if (++r->inUse > r->maxUtil) r->maxUtil = r->inUse;
    } else {
      r->clashes += passed;
    }
    if (h->count > r->maxCount) r->maxCount = h->count;
    if (passed && contrack_hasTraceWriter()) {
      char text[512];
      snprintf(text, sizeof text,
               "HASH @ %s:%d (%u/%u) clashed %d times inserting (%p,%p)",
               r->file, (int)r->line, h->count, h->size, (int)passed, key, value);
      contrack_trace(file, line, text);
    }
  }
  return 1;
}

int hash_replace(HashTable *h, const void *key, const void *value) {
  if (hash_lookup(h, key)) hash_remove(h, key);
  return hash_insert_func(h, key, value, __FILE__, __LINE__);
}

// Null means either a missing key or a stored null value; hash_haskey tells the two apart.
void *hash_lookup(const HashTable *h, const void *key) {
  ADT_CHECK(h != nullptr, "h != NULL");
  for (HashEntry *e = h->buckets[bucket_of(h, key)]; e; e = e->next)
    if (h->compare(key, e->key) == 0) return e->value;
  return nullptr;
}

int hash_haskey(const HashTable *h, const void *key) {
  ADT_CHECK(h != nullptr, "h != NULL");
  for (HashEntry *e = h->buckets[bucket_of(h, key)]; e; e = e->next)
    if (h->compare(key, e->key) == 0) return 1;
  return 0;
}

void *hash_remove(HashTable *h, const void *key) {
  ADT_CHECK(h != nullptr, "h != NULL");
  check_alive(h);
  // head is kept so that, after the unlinking, it shows whether the bucket has become empty and
  // inUse must drop.
  HashEntry **head = &h->buckets[bucket_of(h, key)];
  for (HashEntry **link = head; *link; link = &(*link)->next) {
    HashEntry *e = *link;
    if (h->compare(key, e->key) != 0) continue;
    *link = e->next;
    // Read before release_entry clears it.
    void *value = e->value;
    release_entry(e);
    h->count--;
    if (h->debug && !*head && h->debug->inUse) h->debug->inUse--;
    return value;
  }
  return nullptr;
}

uint32_t hash_count(const HashTable *h) {
  ADT_CHECK(h != nullptr, "h != NULL");
  return h->count;
}

// Returns the visitor's non-zero result unchanged. A visitor must not remove the entry after the
// one it is given, since the walk already holds a pointer to it.
int hash_forEach(const HashTable *h, void *context, HashVisitor visit) {
  ADT_CHECK(h != nullptr, "h != NULL");
  for (uint32_t b = 0; b < h->size; b++)
    for (HashEntry *e = h->buckets[b]; e;) {
      HashEntry *next = e->next;  // the visitor may remove the entry it is given
      if (int r = visit(context, e->key, e->value)) return r;
      e = next;
    }
  return 0;
}

// Walks in the same order as hash_keys, so as long as the table is unchanged, element i of both
// vectors belongs to the same entry.
Vector *hash_values(const HashTable *h) {
  ADT_CHECK(h != nullptr, "h != NULL");
  Vector *v = vec_new();
  for (uint32_t b = 0; b < h->size; b++)
    for (HashEntry *e = h->buckets[b]; e; e = e->next) vec_add(v, e->value);
  return v;
}

Vector *hash_keys(const HashTable *h) {
  ADT_CHECK(h != nullptr, "h != NULL");
  Vector *v = vec_new();
  for (uint32_t b = 0; b < h->size; b++)
    for (HashEntry *e = h->buckets[b]; e; e = e->next) vec_add(v, e->key);
  return v;
}

void hash_removeAll(HashTable *h) {
  ADT_CHECK(h != nullptr, "h != NULL");
  for (uint32_t b = 0; b < h->size; b++) {
    HashEntry *e = h->buckets[b];
    while (e) {
      // Saved first because release_entry redirects e->next into the free list.
      HashEntry *next = e->next;
      release_entry(e);
      e = next;
    }
    h->buckets[b] = nullptr;
  }
  h->count = 0;
  if (h->debug) {
    check_alive(h);
    h->debug->inUse = 0;
  }
}

void hash_destroy(HashTable *h) {
  if (!h) return;
  check_alive(h);
  // Returns the entries to the shared free list while the bucket array still leads to them. The
  // record is buried before the table that holds its pointer is freed.
  hash_removeAll(h);
  free(h->buckets);
  contrack_bury(&h->debug);
  free(h);
}

HashTable *hash_clone(const HashTable *src, const char *file, int line) {
  ADT_CHECK(src != nullptr, "src != NULL");
  HashTable *h = (HashTable *)safe_calloc(sizeof(HashTable));
  h->size = src->size;
  h->hash = src->hash;
  h->compare = src->compare;
  h->buckets = new_buckets(src->size);
  copy_chains(h, src);
  if (src->debug)
    h->debug = contrack_copyRecord(src->debug, h, file, line, CONTRACK_HASH, 0);
  return h;
}

// The result replaces the caller's pointer: a null src destroys dest and yields null, and a null
// dest yields a new table.
HashTable *hash_copy(HashTable *dest, const HashTable *src, const char *file, int line) {
  if (!src) {
    hash_destroy(dest);
    return nullptr;
  }
  if (!dest) return hash_clone(src, file, line);
  // Copying a table onto itself must not empty it first.
  if (dest == src) return dest;
  hash_removeAll(dest);
  if (dest->size != src->size) {
    free(dest->buckets);
    dest->buckets = new_buckets(src->size);
    dest->size = src->size;
  }
  copy_chains(dest, src);
  if (ContainerDebugRecord *r = dest->debug) {
    r->capacity = dest->size;
    // Recounted because hash_removeAll zeroed inUse and copy_chains does not touch the record. The
    // two maxima only ever rise.
    r->inUse = used_buckets(dest);
    if (r->inUse > r->maxUtil) r->maxUtil = r->inUse;
    if (dest->count > r->maxCount) r->maxCount = dest->count;
  }
  return dest;
}

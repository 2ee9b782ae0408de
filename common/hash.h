// Hash table: the chained table of the whole toolchain.  The creator fixes
// the bucket count and supplies the hash and compare functions; the table
// never resizes.  Keys and values are opaque pointer-sized values that the
// table neither copies nor frees.  Inserting a key already present is
// refused, not replaced.  Within a chain entries stand in insertion order, so
// hash_forEach, hash_keys and hash_values give a stable order.
#pragma once

#include <cstdint>

struct ContainerDebugRecord;
struct Vector;

typedef uint32_t (*HashFunction)(const void *key);
// 0 when the two keys are equal.  Called as compare(key looked for, stored key).
typedef int (*HashCompare)(const void *a, const void *b);
// hash_forEach visitor: a non-zero result stops the walk.
typedef int (*HashVisitor)(void *context, const void *key, void *value);

struct HashEntry {
  void *value;
  const void *key;
  HashEntry *next;
};

struct HashTable {
  uint32_t size;   // buckets; never 0
  uint32_t count;  // entries
  HashFunction hash;
  HashCompare compare;
  HashEntry **buckets;
  ContainerDebugRecord *debug;
};

// Functions for creators to pass.
uint32_t hash_strHash(const void *key);      // h = h*33 + signed char, from 5381
uint32_t hash_strCaseHash(const void *key);  // the same over lower-case characters
int hash_strCompare(const void *a, const void *b);
int hash_strCaseCompare(const void *a, const void *b);
uint32_t hash_identityHash(const void *key);               // the key's low 32 bits
int hash_identityCompare(const void *a, const void *b);    // 0 for the same value
// For keys that are unsigned numbers stored in the key slot.
uint32_t hash_uintKey(const void *key);                    // the number's low 32 bits
int hash_uintCompare(const void *a, const void *b);        // -1, 0 or 1 by value

HashTable *hash_new_func(uint32_t size, HashFunction hash, HashCompare compare,
                         const char *file, int line);
#define hash_new(size, hash, compare) hash_new_func((size), (hash), (compare), __FILE__, __LINE__)

// 1 when the pair was added; 0 (and no change) when the key is present.
int hash_insert_func(HashTable *t, const void *key, const void *value,
                     const char *file, int line);
#define hash_insert(t, key, value) hash_insert_func((t), (key), (value), __FILE__, __LINE__)
int hash_replace(HashTable *t, const void *key, const void *value);

void *hash_lookup(const HashTable *t, const void *key);
int hash_haskey(const HashTable *t, const void *key);
void *hash_remove(HashTable *t, const void *key);
uint32_t hash_count(const HashTable *t);
int hash_forEach(const HashTable *t, void *context, HashVisitor visit);
Vector *hash_values(const HashTable *t);
Vector *hash_keys(const HashTable *t);
void hash_removeAll(HashTable *t);
void hash_destroy(HashTable *t);
HashTable *hash_clone(const HashTable *t, const char *file, int line);
HashTable *hash_copy(HashTable *dest, const HashTable *src, const char *file, int line);

// Hash table: the string hashes, chain order, refusal of present keys,
// removal, walks and copies.
#include "common/hash.h"

#include <gtest/gtest.h>

#include <string>

#include "common/vector.h"

namespace {

// Turns an integer straight into a key, so that a test can choose the bucket by arithmetic. Such a
// key must never be dereferenced, so it fits only tables whose functions treat keys as numbers.
const void *K(uintptr_t n) { return (const void *)n; }
void *V(uintptr_t n) { return (void *)n; }

TEST(Hash, StringHashValues) {
  // The hash starts at 5381 and takes h * 33 + c for each character: "a" gives 5381 * 33 + 97 =
  // 177670, and "ab" gives 177670 * 33 + 98 = 5863208.
  EXPECT_EQ(hash_strHash(""), 5381u);
  EXPECT_EQ(hash_strHash("a"), 177670u);
  EXPECT_EQ(hash_strHash("ab"), 5863208u);
  EXPECT_EQ(hash_strHash("\xE9"), 177550u);  // the byte counts as -23
  EXPECT_EQ(hash_strCaseHash("AB"), hash_strHash("ab"));
  EXPECT_EQ(hash_strCaseCompare("Ab", "aB"), 0);
  EXPECT_NE(hash_strCompare("Ab", "aB"), 0);
  // Only the low 32 bits of the pointer count, so 0x100000007 becomes 7.
  EXPECT_EQ(hash_identityHash(K(0x100000007)), 7u);
  EXPECT_EQ(hash_uintKey(K(0x100000007)), 7u);
  EXPECT_EQ(hash_uintCompare(K(3), K(3)), 0);
  EXPECT_LT(hash_uintCompare(K(2), K(3)), 0);
}

TEST(Hash, InsertRefusesPresentKeysReplaceStores) {
  HashTable *h = hash_new(17, hash_strHash, hash_strCompare);
  std::string key = "name";  // a different object with equal text finds it
  EXPECT_EQ(hash_insert(h, "name", V(1)), 1);
  // The refused insert leaves the first value in place, as the next lookup shows.
  EXPECT_EQ(hash_insert(h, key.c_str(), V(2)), 0);
  EXPECT_EQ(hash_lookup(h, key.c_str()), V(1));
  EXPECT_EQ(hash_replace(h, key.c_str(), V(2)), 1);
  EXPECT_EQ(hash_lookup(h, "name"), V(2));
  EXPECT_EQ(hash_count(h), 1u);

  // A key stored with a null value keeps its entry: replace gives 0.
  EXPECT_EQ(hash_insert(h, "nil", nullptr), 1);
  EXPECT_EQ(hash_replace(h, "nil", V(3)), 0);
  EXPECT_EQ(hash_lookup(h, "nil"), nullptr);
  // A lookup gives null both for an absent key and for a stored null value; hash_haskey tells the
  // two apart.
  EXPECT_EQ(hash_haskey(h, "nil"), 1);
  EXPECT_EQ(hash_haskey(h, "none"), 0);
  hash_destroy(h);
  hash_destroy(nullptr);
}

TEST(Hash, IdentityFunctionsAndChainOrder) {
  HashTable *h = hash_new(5, nullptr, nullptr);
  // The bucket is the key modulo 5, and a new entry goes to the end of its chain, so bucket 2
  // reads 12, 7, 2 in order of insertion.
  for (uintptr_t k : {12, 7, 2, 3})  // 12, 7 and 2 share bucket 2
    EXPECT_EQ(hash_insert(h, K(k), V(k * 10)), 1);
  EXPECT_EQ(h->buckets[2]->key, K(12));
  EXPECT_EQ(h->buckets[2]->next->key, K(7));
  EXPECT_EQ(h->buckets[3]->key, K(3));
  EXPECT_EQ(hash_lookup(h, K(7)), V(70));
  // 17 modulo 5 is also 2, so this lookup walks the full chain before it gives up.
  EXPECT_EQ(hash_lookup(h, K(17)), nullptr);

  // Both walks go through the buckets in rising order and along each chain, so index i names the
  // same entry in both vectors. The caller destroys the vectors.
  Vector *keys = hash_keys(h), *values = hash_values(h);
  std::string ks, vs;
  for (uint32_t i = 0; i < vec_size(keys); i++) {
    ks += std::to_string((uintptr_t)vec_elementAt(keys, i)) + " ";
    vs += std::to_string((uintptr_t)vec_elementAt(values, i)) + " ";
  }
  EXPECT_EQ(ks, "12 7 2 3 ");
  EXPECT_EQ(vs, "120 70 20 30 ");
  vec_destroy(keys);
  vec_destroy(values);

  // Removal keeps the order of the rest of the chain.
  EXPECT_EQ(hash_remove(h, K(7)), V(70));
  EXPECT_EQ(hash_remove(h, K(7)), nullptr);
  EXPECT_EQ(h->buckets[2]->next->key, K(2));
  EXPECT_EQ(hash_count(h), 3u);
  // The table itself stays usable after this and still needs hash_destroy.
  hash_removeAll(h);
  EXPECT_EQ(hash_count(h), 0u);
  EXPECT_EQ(hash_lookup(h, K(12)), nullptr);
  hash_destroy(h);
}

TEST(Hash, LookupStopsAtTheFirstEqualKey) {
  // Keys equal by their first character only: the earlier one wins.
  HashTable *h = hash_new(3, [](const void *) { return 0u; },
                          [](const void *a, const void *b) {
                            // With this comparison "ax", "ay" and "az" are one key, and the
                            // constant hash puts every entry into the same chain.
                            return *(const char *)a == *(const char *)b ? 0 : 1;
                          });
  EXPECT_EQ(hash_insert(h, "ax", V(1)), 1);
  EXPECT_EQ(hash_insert(h, "b", V(2)), 1);
  EXPECT_EQ(hash_insert(h, "ay", V(3)), 0);
  EXPECT_EQ(hash_lookup(h, "az"), V(1));
  hash_destroy(h);
}

TEST(Hash, ForEachStopsAtTheFirstNonZeroResult) {
  HashTable *h = hash_new(7, nullptr, nullptr);
  for (uintptr_t k = 1; k <= 5; k++) hash_insert(h, K(k), V(k));
  int calls = 0;
  EXPECT_EQ(hash_forEach(h, &calls,
                         [](void *c, const void *, void *) {
                           // The third call returns 7, which ends the walk and becomes the result
                           // of hash_forEach, so two of the five entries are not visited.
                           return ++*(int *)c == 3 ? 7 : 0;
                         }),
            7);
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_EQ(hash_forEach(h, &calls, [](void *c, const void *, void *) { return ++*(int *)c, 0; }), 0);
  EXPECT_EQ(calls, 5);
  hash_destroy(h);
}

TEST(Hash, CloneAndCopy) {
  HashTable *src = hash_new(5, nullptr, nullptr);
  // 1 and 6 share bucket 1 (6 modulo 5 is 1), so the copies must reproduce a chain of two.
  for (uintptr_t k : {1, 6, 2}) hash_insert(src, K(k), V(k + 100));
  HashTable *c = hash_clone(src, __FILE__, __LINE__);
  EXPECT_EQ(c->size, 5u);
  EXPECT_EQ(c->count, 3u);
  EXPECT_EQ(c->buckets[1]->next->key, K(6));
  // The clone has entries of its own: inserting here leaves the source at 3.
  hash_insert(c, K(3), V(0));
  EXPECT_EQ(hash_count(src), 3u);

  // Into an existing table of another size: it takes the source's size and
  // chains, but keeps its own functions.
  HashTable *d = hash_new(2, hash_strHash, hash_strCompare);
  EXPECT_EQ(hash_copy(d, src, __FILE__, __LINE__), d);
  EXPECT_EQ(d->size, 5u);
  EXPECT_EQ(d->count, 3u);
  EXPECT_EQ(d->buckets[1]->key, K(1));
  EXPECT_EQ(d->hash, hash_strHash);
  EXPECT_EQ(hash_copy(d, d, __FILE__, __LINE__), d);  // onto itself: unchanged
  EXPECT_EQ(d->count, 3u);
  EXPECT_EQ(hash_copy(d, nullptr, __FILE__, __LINE__), nullptr);  // destroys d

  // Without a destination hash_copy makes a new table, which the caller must destroy. d is not in
  // the list below because the call above has already destroyed it.
  HashTable *n = hash_copy(nullptr, src, __FILE__, __LINE__);
  EXPECT_EQ(hash_count(n), 3u);
  hash_destroy(n);
  hash_destroy(c);
  hash_destroy(src);
}

TEST(HashDeathTest, ZeroSizeIsRefused) {
  EXPECT_DEATH(hash_new(0, nullptr, nullptr), "hash_new_func: Assertion `size != 0' failed");
}

}  // namespace

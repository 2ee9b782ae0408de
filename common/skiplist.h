// Skip list: the ordered map of the toolchain.  Maps pointer-sized keys to
// pointer-sized values, ordered by a hash function (ascending, unsigned) and,
// among equal hashes, by a compare function; duplicate keys are refused.
//
// Node levels come from the C library's random generator, seeded with a
// fixed value by the first insertion of the program, so a given sequence of
// insertions builds the same structure in every run.  The pointer sets, the
// sparse matrix and the device database's name tables stand on it.
#pragma once

#include <cstdint>

struct Vector;
struct ContainerDebugRecord;

typedef uint32_t (*SkipListHashFunc)(const void *key);
typedef int (*SkipListCompareFunc)(const void *a, const void *b);
typedef const char *(*SkipListKeyTextFunc)(const void *key);
typedef int (*SkipListVisitFunc)(void *context, void *key, void *value);

enum { SKIPLIST_MAX_LEVEL = 16 };

struct SkipListNode {
  void *value;
  void *key;
  uint32_t hash;
  uint32_t level;             // number of forward links, 1 to 16
  uint32_t number;            // program-wide creation number
  SkipListNode *forward[];    // `level` links, allocated with the node
};

struct SkipList {
  SkipListNode *head;                       // room for 16 links; level = list level
  SkipListNode *path[SKIPLIST_MAX_LEVEL];   // predecessors found by the last search
  uint32_t count;
  SkipListHashFunc hash;
  SkipListCompareFunc compare;
  ContainerDebugRecord *debug;              // none unless created while tracking
};

// Functions for creators.
uint32_t skiplist_defaultHash(const void *key);
int skiplist_defaultCompare(const void *a, const void *b);
uint32_t skiplist_strHash(const void *key);
const char *skiplist_defaultKeyText(const void *key);

SkipList *skiplist_new_func(SkipListHashFunc hash, SkipListCompareFunc compare,
                            SkipListKeyTextFunc keyText, const char *file, int line);
int skiplist_insert_func(SkipList *h, void *key, void *value, const char *file, int line);
#define skiplist_new(hash, compare, keyText) \
  skiplist_new_func((hash), (compare), (keyText), __FILE__, __LINE__)
#define skiplist_insert(h, key, value) \
  skiplist_insert_func((h), (key), (value), __FILE__, __LINE__)

void *skiplist_remove(SkipList *h, const void *key);
void *skiplist_lookup(SkipList *h, const void *key);
int skiplist_haskey(SkipList *h, const void *key);
void *skiplist_lookupAtOrBefore(SkipList *h, const void *key);
void *skiplist_lookupAfter(SkipList *h, const void *key);
void *skiplist_firstValue(const SkipList *h);
uint32_t skiplist_count(const SkipList *h);
int skiplist_forEach(SkipList *h, void *context, SkipListVisitFunc fn);
Vector *skiplist_values(const SkipList *h);
Vector *skiplist_keys(const SkipList *h);
SkipList *skiplist_clone(const SkipList *h);
void skiplist_removeAll(SkipList *h);
void skiplist_destroy(SkipList *h);

// Dumps on the trace output: one node (its key, number, hash, level and the
// key of the next node at each level), and a whole list through the
// key-to-text function of its tracking record.
void print_node(const SkipListNode *node, SkipListKeyTextFunc key_tostring);
void skiplist_print(const SkipList *h);

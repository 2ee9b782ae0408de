// Counting table: counts occurrences of keys and keeps a short list of the
// keys counted most often, best first.  Keys match by identity (interned
// strings therefore match by text).  The debug option family uses one to
// number the starts of each child program.
#pragma once

#include <cstdint>

struct HashTable;
struct Vector;

typedef uint32_t (*TallyHash)(const void *key);
typedef int (*TallyCompare)(const void *a, const void *b);

struct TallyEntry {
  const void *key;
  uint32_t count;
  uint8_t inTopList;
};

struct TallyTable {
  HashTable *table;       // key -> TallyEntry
  uint32_t topListSize;
  Vector *topList;        // of TallyEntry*, count descending
  TallyCompare compare;   // orders entries of equal count; may be null
};

TallyTable *tally_new(uint32_t buckets, uint32_t topListSize, TallyHash hash, TallyCompare compare);
uint32_t tally_add(TallyTable *t, const void *key);
const void *tally_top(TallyTable *t);
Vector *tally_topList(TallyTable *t);
const void *tally_entryKey(const TallyEntry *e);
uint32_t tally_entryCount(const TallyEntry *e);
void tally_reset(TallyTable *t);
void tally_freeEntries(TallyTable *t);
void tally_destroy(TallyTable *t);

// Container tracking: a diagnostic mode for finding wasteful containers.
// While it is on, every vector, hash table and skip list created gets a
// tracking record (creation place and usage statistics) that the container
// operations keep up to date.  Each kind keeps a master list of its records,
// living and dead; the exit step prints the three lists on the trace output.
//
// The "adt" debug sub-option switches tracking on with hash_setTracking,
// skiplist_setTracking and vec_setTracking, in that order; programs never
// switch it off.
#pragma once

#include <cstdint>

struct Vector;

constexpr uint32_t CDR_ALIVE = 1;     // the container has not been destroyed
constexpr uint32_t CDR_VOIDCMP = 2;   // created without a compare function (or the default)
constexpr uint32_t CDR_VOIDHASH = 4;  // created without a hash function (or the default)
constexpr uint32_t CDR_LISTED = 0x80000000u;  // entered in a master list

// One record layout serves the three kinds; the comments say which kind uses
// a field.
struct ContainerDebugRecord {
  void *container;
  uint32_t flags;
  const char *file;  // creation place
  uint32_t line;
  uint32_t capacity;  // vector: capacity; hash table: bucket count
  uint32_t maxCount;  // vector: largest count; hash table, skip list: largest usage
  uint32_t maxUtil;   // hash table: largest number of non-empty buckets
  uint32_t inUse;     // hash table: non-empty buckets now
  uint32_t clashes;   // hash table: chain entries passed; skip list: clashes
  uint32_t inserts;   // skip list: successful insertions
  uint32_t maxChain;  // skip list: longest equal-hash chain seen
  const char *(*keyText)(const void *key);  // skip list: node dumps
};

inline bool contrack_isAlive(const ContainerDebugRecord *r) {
  return (r->flags & CDR_ALIVE) != 0;
}

// Switches.  vec_setTracking(1) starts a fresh vector master list; the other
// two lists are created by their first tracked creation.
void vec_setTracking(int on);
void hash_setTracking(int on);
void skiplist_setTracking(int on);
int vec_isTracking();
int hash_isTracking();
int skiplist_isTracking();

// New living records, entered in their kind's master list.
ContainerDebugRecord *contrack_newVectorRecord(void *vec, const char *file, int line);
ContainerDebugRecord *contrack_newHashRecord(void *table, uint32_t buckets,
                                             uint32_t flags, const char *file,
                                             int line);
ContainerDebugRecord *contrack_newSkiplistRecord(void *list, uint32_t flags,
                                                 const char *file, int line);
// A copy of a record for a copied container, with the copy's place.  Entered
// in the master list of `kind` only when `enter` is set.
enum ContrackKind { CONTRACK_VECTOR, CONTRACK_HASH, CONTRACK_SKIPLIST };
ContainerDebugRecord *contrack_copyRecord(const ContainerDebugRecord *src,
                                          void *container, const char *file,
                                          int line, ContrackKind kind, int enter);

// Marks a record dead.  A record that is in no master list (that of a hash
// table clone) has no further use and is released; `*record` becomes null.
void contrack_bury(ContainerDebugRecord **record);

// The master lists (null until created).
Vector *contrack_masterList(ContrackKind kind);

// Print the master lists, one trace line per text line.
void hash_printMasterList();
void skiplist_printMasterList();
void vec_printMasterList();

// Where tracking reports and the hash clash lines go: a writer of one trace
// line given the source place it belongs to (the debug module installs its
// trace writer).  With no writer installed the lines are dropped, as trace
// output is while no trace file is open.
typedef void (*ContrackTraceWriter)(const char *source, int line, const char *text);
void contrack_setTraceWriter(ContrackTraceWriter writer);
int contrack_hasTraceWriter();
void contrack_trace(const char *source, int line, const char *text);

// Free cache: keeps released objects of one fixed size on a free list so that
// they can be handed out again without going to the system allocator.  The
// vector, bit-set, pointer-set and set modules keep program-wide caches of
// their small objects and iterators.
#pragma once

#include <cstdint>

struct FreeCache {
  uint64_t objSize;   // bytes per object; at least a pointer
  uint32_t numFree;   // objects on the free list now
  uint32_t maxFree;   // most objects the list keeps
  void *freeList;     // each listed object holds the next in its first word
};

// The limit the support library's own caches use.
constexpr uint32_t FREECACHE_DEFAULT_MAX = 8192;

FreeCache *freecache_new(uint64_t objSize, uint32_t maxObjs);
// A zero-filled object: from the list when it has one, else newly allocated.
// Null for a null cache.
void *freecache_get(FreeCache *fc);
// Keeps the object, returning the new free count; a full cache releases it to
// the system and returns 0.
uint32_t freecache_add(FreeCache *fc, void *obj);
int freecache_destroy(FreeCache *fc);
int freecache_isFull(const FreeCache *fc);
int freecache_isEmpty(const FreeCache *fc);
uint32_t freecache_numFree(const FreeCache *fc);
uint32_t freecache_maxFree(const FreeCache *fc);
void freecache_print(const FreeCache *fc);

// Free cache of fixed-size objects (see freecache.h).
#include "common/freecache.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/adtcheck.h"
#include "common/safealloc.h"

// Recycles equal-sized heap blocks through a list threaded through the blocks themselves: the
// first pointer-sized bytes of a free block hold the link to the next. Hence the lower size limit;
// the upper one protects the 32-bit cast in freecache_get. Blocks are handed out last in, first
// out, and the cache owns only those on its list.
FreeCache *freecache_new(uint64_t obj_size, uint32_t max_objs) {
  ADT_CHECK(obj_size != 0, "obj_size != 0");
  ADT_CHECK(max_objs != 0, "max_objs != 0");
  ADT_CHECK(obj_size >= sizeof(void *), "obj_size >= sizeof (void*)");
  ADT_CHECK(obj_size <= UINT32_MAX, "obj_size <= UINT32_MAX");
  FreeCache *fc = (FreeCache *)safe_calloc(sizeof(FreeCache));
  fc->objSize = obj_size;
  fc->maxFree = max_objs;
  return fc;
}

void *freecache_get(FreeCache *fc) {
  if (!fc) return nullptr;
  void *obj = fc->freeList;
  if (!obj) return safe_calloc((uint32_t)fc->objSize);
  memcpy(&fc->freeList, obj, sizeof(void *));
  fc->numFree--;
  // Clears the link and old contents, so a recycled block looks like a fresh one.
  memset(obj, 0, fc->objSize);
  return obj;
}

// Takes ownership of a block that free can release. A full cache frees it and returns 0; otherwise
// the new count, at least 1, is returned.
uint32_t freecache_add(FreeCache *fc, void *obj) {
  ADT_CHECK(fc != nullptr, "fc != NULL");
  ADT_CHECK(obj != nullptr, "obj != NULL");
  if (fc->numFree == fc->maxFree) {
    free(obj);
    return 0;
  }
  memcpy(obj, &fc->freeList, sizeof(void *));
  fc->freeList = obj;
  return ++fc->numFree;
}

int freecache_destroy(FreeCache *fc) {
  if (!fc) return 0;
  void *obj = fc->freeList;
  while (obj) {
    void *next;
    // The link lies inside the block, so it must be read before the block is freed.
    memcpy(&next, obj, sizeof(void *));
    free(obj);
    obj = next;
  }
  free(fc);
  return 0;
}

// A null cache counts as both full and empty.
int freecache_isFull(const FreeCache *fc) { return !fc || fc->numFree == fc->maxFree; }
int freecache_isEmpty(const FreeCache *fc) { return !fc || fc->numFree == 0; }
uint32_t freecache_numFree(const FreeCache *fc) { return fc ? fc->numFree : 0; }
uint32_t freecache_maxFree(const FreeCache *fc) { return fc ? fc->maxFree : 0; }

void freecache_print(const FreeCache *fc) {
  fprintf(stderr, "Freecache: %p\n", (const void *)fc);
  if (!fc) return;
  fprintf(stderr, "\tobj_size: %ju\n", (uintmax_t)fc->objSize);
  fprintf(stderr, "\tnum_free: %u\n", fc->numFree);
  fprintf(stderr, "\tmax_free: %u\n", fc->maxFree);
  fprintf(stderr, "\tfree_list:\n");
  for (void *obj = fc->freeList; obj;) {
    fprintf(stderr, "\t\t[%p]\n", obj);
    memcpy(&obj, obj, sizeof(void *));
  }
}

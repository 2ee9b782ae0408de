// Skip list: ordered map with randomised levels drawn from a fixed seed.
//
// Every operation that takes a key starts with one search that records the
// predecessor at each level in the list's search path; insertion and removal
// then relink through that path.  The order is (hash ascending, unsigned),
// then compare ascending among equal hashes.
#include "common/skiplist.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "common/adtcheck.h"
#include "common/contrack.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"

namespace {

// Numbers nodes and heads in creation order.
uint32_t nodeCounter = 0;
bool randomSeeded = false;

SkipListNode *newNode(uint32_t level) {
  auto *n = static_cast<SkipListNode *>(
      safe_calloc(sizeof(SkipListNode) + level * sizeof(SkipListNode *)));
  n->level = level;
  n->number = nodeCounter++;
  return n;
}

// Level of a new node: each further level has probability 1/4, at most 16
// and at most one more than the list's current level.  A number is drawn in
// every pass, also in the one that stops on a bound, so the sequence of
// draws (and with it the structure) depends only on the insertions made.
uint32_t drawLevel(uint32_t listLevel) {
  if (!randomSeeded) {
    srand(0);
    (void)rand();
    randomSeeded = true;
  }
  uint32_t level = 1;
  for (;;) {
    int r = rand();
    if (r % 4 != 0 || level > 15 || level > listLevel)
      break;
    level++;
  }
  return level;
}

// True when the search for (hv, key) stops before node n.
inline bool stopsAt(const SkipList *h, const SkipListNode *n, uint32_t hv, const void *key) {
  return n->hash > hv || (n->hash == hv && h->compare(key, n->key) <= 0);
}

// Fills h->path with the predecessor at every level of the list and returns
// the candidate: the node after the level-0 predecessor (none at the end).
// *found tells whether the candidate holds the key.
// *equalCompared, when given, counts the nodes of equal hash examined at
// level 0 (the chain statistics of a tracked list).
SkipListNode *search(SkipList *h, const void *key, uint32_t hv, bool *found,
                     uint32_t *equalCompared = nullptr) {
  SkipListNode *x = h->head;
  for (uint32_t i = h->head->level; i-- > 0;) {
    for (SkipListNode *n = x->forward[i]; n; n = x->forward[i]) {
      if (i == 0 && equalCompared && n->hash == hv)
        ++*equalCompared;
      if (stopsAt(h, n, hv, key))
        break;
      x = n;
    }
    h->path[i] = x;
  }
  SkipListNode *c = x->forward[0];
  *found = c && c->hash == hv && h->compare(key, c->key) == 0;
  return c;
}

inline bool isalive(const SkipList *h) { return contrack_isAlive(h->debug); }

// One line of trace output for a tracked list.
void traceLine(const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void traceLine(const char *file, int line, const char *format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  contrack_trace(file, line, text);
}

SkipListKeyTextFunc keyTextOf(const SkipList *h) {
  return h->debug && h->debug->keyText ? h->debug->keyText : skiplist_defaultKeyText;
}

// Statistics and the order check after a successful insertion into a
// tracked list.  An out-of-order list is a broken container: dump it and stop.
void trackInsertion(SkipList *h, SkipListNode *n, const char *file, int line) {
  ContainerDebugRecord *r = h->debug;
  SkipListNode *pred = h->path[0];
  SkipListNode *succ = n->forward[0];
  int clash = (pred != h->head && pred->hash == n->hash) || (succ && succ->hash == n->hash);
  if (clash) {
    r->clashes++;
    traceLine(file, line, "SKIPLIST @ %s:%d (#%u) clashed %d times inserting (%p,%p)", r->file,
              static_cast<int>(r->line), h->count - 1, clash, n->key, n->value);
  }
  r->inserts++;
  if (h->count > r->maxCount)
    r->maxCount = h->count;
  for (uint32_t i = 0; i < h->head->level; i++) {
    for (SkipListNode *x = h->head->forward[i]; x && x->forward[i]; x = x->forward[i]) {
      if (x->hash > x->forward[i]->hash) {
        traceLine(file, line, "SKIPLIST Node out-of-order: @ %s:%d", file, line);
        print_node(x->forward[i], keyTextOf(h));
        traceLine(__FILE__, __LINE__, "List AFTER:");
        skiplist_print(h);
        ADT_CHECK(0, "0");
      }
    }
  }
}

void freeNodes(SkipList *h) {
  SkipListNode *n = h->head->forward[0];
  while (n) {
    SkipListNode *next = n->forward[0];
    free(n);
    n = next;
  }
  for (uint32_t i = 0; i < SKIPLIST_MAX_LEVEL; i++)
    h->head->forward[i] = nullptr;
  h->head->level = 1;
  h->count = 0;
}

}  // namespace

uint32_t skiplist_defaultHash(const void *key) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
}

int skiplist_defaultCompare(const void *a, const void *b) {
  uint32_t x = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a));
  uint32_t y = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b));
  return static_cast<int32_t>(x - y);
}

uint32_t skiplist_strHash(const void *key) {
  const char *s = static_cast<const char *>(key);
  uint32_t h = 0;
  for (;; s++) {
    h = 2 * h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*s)));
    if (*s == '\0')
      break;
  }
  return h;
}

const char *skiplist_defaultKeyText(const void *key) {
  if (key == nullptr)
    return "NULL";
  return cache_sprintf("%p", key);
}

SkipList *skiplist_new_func(SkipListHashFunc hash, SkipListCompareFunc compare,
                            SkipListKeyTextFunc keyText, const char *file, int line) {
  auto *h = static_cast<SkipList *>(safe_calloc(sizeof(SkipList)));
  h->head = newNode(SKIPLIST_MAX_LEVEL);
  h->head->level = 1;
  h->hash = hash ? hash : skiplist_defaultHash;
  h->compare = compare ? compare : skiplist_defaultCompare;
  if (skiplist_isTracking()) {
    uint32_t flags = 0;
    if (h->compare == skiplist_defaultCompare)
      flags |= CDR_VOIDCMP;
    if (h->hash == skiplist_defaultHash)
      flags |= CDR_VOIDHASH;
    h->debug = contrack_newSkiplistRecord(h, flags, file, line);
    h->debug->keyText = keyText ? keyText : skiplist_defaultKeyText;
  }
  return h;
}

int skiplist_insert_func(SkipList *h, void *key, void *value, const char *file, int line) {
  ADT_CHECK(h->debug == nullptr || isalive(h), "h->debug == NULL || isalive(h)");
  uint32_t hv = h->hash(key);
  bool found;
  uint32_t equalCompared = 0;
  SkipListNode *c = search(h, key, hv, &found, h->debug ? &equalCompared : nullptr);
  if (h->debug) {
    // Chain length: equal-hash nodes met at the bottom level, the equal-hash
    // run from the insertion point on, and the new node itself.
    uint32_t chain = equalCompared + 1 - (found ? 1 : 0);
    for (SkipListNode *n = c; n && n->hash == hv; n = n->forward[0])
      chain++;
    if (chain > h->debug->maxChain)
      h->debug->maxChain = chain;
  }
  if (found)
    return 0;

  uint32_t level = drawLevel(h->head->level);
  SkipListNode *n = newNode(level);
  if (level > h->head->level) {
    h->head->level = level;
    h->head->forward[level - 1] = nullptr;
    h->path[level - 1] = h->head;
  }
  n->key = key;
  n->value = value;
  n->hash = hv;
  for (uint32_t i = level; i-- > 0;) {
    SkipListNode *p = h->path[i];
    ADT_CHECK(p != nullptr, "op");
    n->forward[i] = p->forward[i];
    p->forward[i] = n;
  }
  h->count++;
  if (h->debug)
    trackInsertion(h, n, file, line);
  return 1;
}

void *skiplist_remove(SkipList *h, const void *key) {
  bool found;
  SkipListNode *n = search(h, key, h->hash(key), &found);
  if (!found)
    return nullptr;
  for (uint32_t i = 0; i < n->level; i++) {
    SkipListNode *p = h->path[i];
    ADT_CHECK(p != nullptr, "op");
    if (p->forward[i] == n)
      p->forward[i] = n->forward[i];
  }
  void *value = n->value;
  free(n);
  h->count--;
  return value;
}

void *skiplist_lookup(SkipList *h, const void *key) {
  bool found;
  SkipListNode *n = search(h, key, h->hash(key), &found);
  return found ? n->value : nullptr;
}

int skiplist_haskey(SkipList *h, const void *key) {
  if (h == nullptr)
    return 0;
  bool found;
  search(h, key, h->hash(key), &found);
  return found ? 1 : 0;
}

void *skiplist_lookupAtOrBefore(SkipList *h, const void *key) {
  bool found;
  SkipListNode *n = search(h, key, h->hash(key), &found);
  if (found)
    return n->value;
  SkipListNode *p = h->path[0];
  return p == h->head ? nullptr : p->value;
}

void *skiplist_lookupAfter(SkipList *h, const void *key) {
  bool found;
  SkipListNode *n = search(h, key, h->hash(key), &found);
  if (found)
    n = n->forward[0];
  return n ? n->value : nullptr;
}

void *skiplist_firstValue(const SkipList *h) {
  SkipListNode *n = h->head->forward[0];
  return n ? n->value : nullptr;
}

uint32_t skiplist_count(const SkipList *h) { return h->count; }

int skiplist_forEach(SkipList *h, void *context, SkipListVisitFunc fn) {
  for (SkipListNode *n = h->head->forward[0]; n;) {
    // Read the successor first so that the visitor may release the node's
    // key or value (the matrix frees its cells this way).
    SkipListNode *next = n->forward[0];
    fn(context, n->key, n->value);
    n = next;
  }
  return 0;
}

Vector *skiplist_values(const SkipList *h) {
  Vector *v = vec_newSized_func(h->count, __FILE__, __LINE__);
  for (SkipListNode *n = h->head->forward[0]; n; n = n->forward[0])
    vec_add(v, n->value);
  return v;
}

Vector *skiplist_keys(const SkipList *h) {
  Vector *v = vec_newSized_func(h->count, __FILE__, __LINE__);
  for (SkipListNode *n = h->head->forward[0]; n; n = n->forward[0])
    vec_add(v, n->key);
  return v;
}

SkipList *skiplist_clone(const SkipList *h) {
  SkipList *c = skiplist_new_func(h->hash, h->compare, nullptr, __FILE__, __LINE__);
  for (SkipListNode *n = h->head->forward[0]; n; n = n->forward[0])
    skiplist_insert_func(c, n->key, n->value, __FILE__, __LINE__);
  return c;
}

void skiplist_removeAll(SkipList *h) { freeNodes(h); }

void skiplist_destroy(SkipList *h) {
  if (h == nullptr)
    return;
  if (h->debug) {
    ADT_CHECK(isalive(h), "isalive(h)");
    h->debug->flags &= ~CDR_ALIVE;
  }
  freeNodes(h);
  free(h->head);
  free(h);
}

// The head's key is null; a caller's key-to-text function (say, of strings)
// need not cope with that, so null keys always print as the default does.
static const char *keyText(SkipListKeyTextFunc key_tostring, const void *key) {
  return key ? key_tostring(key) : skiplist_defaultKeyText(key);
}

void print_node(const SkipListNode *node, SkipListKeyTextFunc key_tostring) {
  ADT_CHECK(key_tostring != nullptr, "key_tostring != NULL");
  traceLine(__FILE__, __LINE__, "KEY: %s", keyText(key_tostring, node->key));
  traceLine(__FILE__, __LINE__, "    number: %u", node->number);
  traceLine(__FILE__, __LINE__, "    hash:   %X", node->hash);
  traceLine(__FILE__, __LINE__, "    order:  %u", node->level);
  for (uint32_t i = node->level; i-- > 0;) {
    const SkipListNode *next = node->forward[i];
    traceLine(__FILE__, __LINE__, "        %u) %s", i, next ? keyText(key_tostring, next->key) : "Nil");
  }
}

void skiplist_print(const SkipList *h) {
  SkipListKeyTextFunc keyText = keyTextOf(h);
  traceLine(__FILE__, __LINE__, "HEAD(%4d)", static_cast<int>(h->count));
  print_node(h->head, keyText);
  for (const SkipListNode *n = h->head->forward[0]; n; n = n->forward[0])
    print_node(n, keyText);
}

// String cache and the string and path helpers built on it (see
// stringcache.h).
#include "common/stringcache.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/adtcheck.h"
#include "common/alert.h"
#include "common/contrack.h"
#include "common/hash.h"
#include "common/osdep.h"
#include "common/safealloc.h"
#include "common/vector.h"

namespace {

constexpr uint32_t kDefaultBuckets = 5077;
constexpr size_t kMinScratch = 4096;

uint32_t bucket_count = kDefaultBuckets;
// While containers are tracked (--kvdebug=adt) the cache is a tracked hash
// table of bucket_count buckets, so that the tracking report shows it;
// otherwise an open-addressed table that starts with a page of slots and
// doubles at 70% full, so that a program that interns a few strings does
// not make and clear a table of thousands of buckets at start.  Which slots
// hold a text is kept in a bitmap beside them, so only the bitmap (a
// 128th of the slots' size) starts cleared and a free slot is never read.
HashTable *table;
struct Slot {
  uint32_t hash;
  uint32_t len;
  const char *text;
};
Slot *slots;
uint64_t *taken;  // bit i: slots[i] holds a text
uint32_t slot_mask, slot_used;
uint32_t grow_at;  // a new text goes in while fewer are held; else the table grows first
uint32_t limit;
uint32_t cached_count;

// The one work area shared by every builder; never shrinks.
char *scratch_buf;
size_t scratch_size;

[[noreturn]] void out_of_memory() {
  msg_fatal(296);
  msg_exit(1);
}

// Replaces the scratch buffer by one of `size` bytes (contents not kept,
// and the new bytes left unfilled: every builder writes what it reads).
void scratch_replace(size_t size) {
  if (size > UINT32_MAX) out_of_memory();
  free(scratch_buf);
  scratch_buf = static_cast<char *>(std::malloc(size));
  if (!scratch_buf) out_of_memory();
  scratch_size = size;
}

// The scratch buffer with room for `need` bytes.
char *scratch(size_t need) {
  if (scratch_size < need || !scratch_buf)
    scratch_replace(need * 2 > kMinScratch ? need * 2 : kMinScratch);
  return scratch_buf;
}

char *copy_of(const char *s, size_t len) {
  if (len >= UINT32_MAX) out_of_memory();
  char *c = (char *)safe_calloc((uint32_t)len + 1);
  memcpy(c, s, len);
  return c;
}

// A free table of `size` slots (a power of two, at least 64); the slots
// themselves are left unfilled.
void make_slots(uint32_t size) {
  slots = static_cast<Slot *>(std::malloc(size * sizeof(Slot)));
  if (!slots) out_of_memory();
  taken = static_cast<uint64_t *>(safe_calloc(size / 64 * sizeof(uint64_t)));
  slot_mask = size - 1;
  // Grows when one more would pass 70% full.
  grow_at = static_cast<uint32_t>(uint64_t{7} * size / 10);
}

bool is_taken(uint32_t i) { return (taken[i >> 6] >> (i & 63)) & 1; }

// Makes the table at the first interning; false when interning is off.
bool start_interning() {
  if (!bucket_count) return false;
  if (hash_isTracking()) {
    table = hash_new(bucket_count, hash_strHash, hash_strCompare);
  } else {
    make_slots(256);
  }
  return true;
}

// Whether interning is on: the table exists, or can be made now.  The
// test of the first case is made inline at every interning.
inline bool interning() { return table || slots || start_interning(); }

// The four bytes at p, the first lowest.
uint32_t load_le32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Eight bytes at a time, each word mixed in by a multiply and a fold.
uint32_t text_hash(const char *s, size_t len) {
  constexpr uint64_t kMul = 0xff51afd7ed558ccdull;
  uint64_t h = 0x9E3779B97F4A7C15ull ^ len;
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 32;
  }
  if (i < len) {
    // The last one to seven bytes, byte k at bits 8k: two overlapping
    // reads of four bytes, or the first, middle and last of three or fewer
    // (a byte read twice lands on the same bits).
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s + i);
    const size_t r = len - i;
    uint64_t w;
    if (r >= 4) {
      w = static_cast<uint64_t>(load_le32(p)) | static_cast<uint64_t>(load_le32(p + r - 4)) << (8 * (r - 4));
    } else {
      w = static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[r / 2]) << (8 * (r / 2)) |
          static_cast<uint64_t>(p[r - 1]) << (8 * (r - 1));
    }
    h = (h ^ w) * kMul;
    h ^= h >> 32;
  }
  h ^= h >> 29;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

void grow_slots() {
  Slot *old = slots;
  uint64_t *oldTaken = taken;
  uint32_t oldSize = slot_mask + 1;
  if (oldSize > UINT32_MAX / 2 / sizeof(Slot)) out_of_memory();
  make_slots(2 * oldSize);
  for (uint32_t i = 0; i < oldSize; i++) {
    if (!((oldTaken[i >> 6] >> (i & 63)) & 1)) continue;
    uint32_t j = old[i].hash & slot_mask;
    while (is_taken(j)) j = (j + 1) & slot_mask;
    slots[j] = old[i];
    taken[j >> 6] |= uint64_t{1} << (j & 63);
  }
  free(old);
  free(oldTaken);
}

// Interned copies live until the program exits and are never freed one by
// one, so they are cut from blocks: one allocation per block instead of
// one per string.  A long string gets a block of its own.  The first block
// is small: a short run interns a few hundred bytes, and the allocations
// after a large block would start on a page of their own.
constexpr size_t kBlock = 16384;
constexpr size_t kFirstBlock = 1024;
char *block_next;
size_t block_left;

char *entered_copy(const char *s, size_t len) {
  if (len >= UINT32_MAX) out_of_memory();
  size_t need = len + 1;
  if (need > kBlock / 4) return copy_of(s, len);
  if (need > block_left) {
    const size_t size = block_next || need > kFirstBlock ? kBlock : kFirstBlock;
    block_next = static_cast<char *>(std::malloc(size));  // each copy is written whole
    if (!block_next) out_of_memory();
    block_left = size;
  }
  char *c = block_next;
  block_next += need;
  block_left -= need;
  memcpy(c, s, len);
  c[len] = '\0';
  return c;
}

// The tracked table's entry for the len bytes at s, or none.
const char *table_lookup(const char *s, size_t len) {
  if (s[len] == '\0') return static_cast<const char *>(hash_lookup(table, s));
  char *c = copy_of(s, len);
  const char *found = static_cast<const char *>(hash_lookup(table, c));
  free(c);
  return found;
}

bool over_limit() { return limit && cached_count > limit; }

void counted() {
  if (limit) cached_count++;
}

// The slot holding the len bytes at s with hash h; when they are new, null,
// and in *at the free slot where they go (the table grown first when one
// more would make it too full).
inline __attribute__((always_inline)) Slot *slot_for(const char *s, size_t len, uint32_t h, uint32_t *at) {
  for (;;) {
    uint32_t i = h & slot_mask;
    while (is_taken(i)) {
      Slot *e = &slots[i];
      if (e->hash == h && e->len == len && std::memcmp(e->text, s, len) == 0) return e;
      i = (i + 1) & slot_mask;
    }
    if (slot_used < grow_at) {
      *at = i;
      return nullptr;
    }
    grow_slots();
  }
}

// Puts a text in free slot i.
const char *take_slot(uint32_t i, uint32_t h, size_t len, const char *text) {
  Slot &e = slots[i];
  e.hash = h;
  e.len = static_cast<uint32_t>(len);
  e.text = text;
  taken[i >> 6] |= uint64_t{1} << (i & 63);
  slot_used++;
  counted();
  return text;
}

const char *intern_hashed(const char *s, size_t len, uint32_t h);

// Interns the first len bytes of s (s need not be terminated at len; no
// NUL among them): one hash and one probe sequence, one copy when new.
const char *intern_n(const char *s, size_t len) {
  if (!interning()) return copy_of(s, len);
  return intern_hashed(s, len, table ? 0 : text_hash(s, len));
}

// intern_n with the bytes' hash (unused by the tracked table).
const char *intern_hashed(const char *s, size_t len, uint32_t h) {
  if (!interning()) return copy_of(s, len);
  if (table) {
    if (const char *c = table_lookup(s, len)) return c;
    if (over_limit()) return copy_of(s, len);
    char *c = copy_of(s, len);
    hash_insert(table, c, c);
    counted();
    return c;
  }
  uint32_t at;
  if (const Slot *e = slot_for(s, len, h, &at)) return e->text;
  if (over_limit()) return copy_of(s, len);
  return take_slot(at, h, len, entered_copy(s, len));
}

const char *stripped_ext(const char *ext) { return *ext == '.' ? ext + 1 : ext; }

// a, then b, then c, interned.
const char *join3(const char *a, size_t la, const char *b, size_t lb,
                  const char *c, size_t lc) {
  char *buf = scratch(la + lb + lc + 1);
  memcpy(buf, a, la);
  memcpy(buf + la, b, lb);
  memcpy(buf + la + lb, c, lc);
  buf[la + lb + lc] = '\0';
  return intern_n(buf, la + lb + lc);
}

}  // namespace

// ---- interning ---------------------------------------------------------

const char *cache_string(const char *s) {
  if (!s) return nullptr;
  return intern_n(s, strlen(s));
}

const char *cache_view(const char *s, size_t len) { return intern_n(s, len); }

uint32_t cache_hash(const char *s, size_t len) { return text_hash(s, len); }

const char *cache_viewHashed(const char *s, size_t len, uint32_t hash) { return intern_hashed(s, len, hash); }

const char *cache_adopt(char *s) {
  if (!s) return nullptr;
  if (!interning()) return s;
  size_t len = strlen(s);
  if (table) {
    if (const char *c = table_lookup(s, len)) return c;
    if (over_limit()) return s;
    hash_insert(table, s, s);
    counted();
    return s;
  }
  uint32_t h = text_hash(s, len);
  uint32_t at;
  if (const Slot *e = slot_for(s, len, h, &at)) return e->text;
  if (over_limit()) return s;
  return take_slot(at, h, len, s);
}

void cache_setBuckets(uint32_t count) { bucket_count = count; }
void cache_setLimit(uint32_t count) { limit = count; }

// ---- building strings --------------------------------------------------

const char *cache_vsprintf(const char *format, va_list ap) {
  size_t flen = strlen(format);
  if (scratch_size < 10 * flen || !scratch_buf)
    scratch_replace(20 * flen > kMinScratch ? 20 * flen : kMinScratch);
  va_list saved;
  va_copy(saved, ap);
  int n = vsnprintf(scratch_buf, scratch_size, format, ap);
  if (n >= 0 && (size_t)n >= scratch_size) {
    size_t want = 2 * ((size_t)n + 1);
    scratch_replace(want > kMinScratch ? want : kMinScratch);
    n = vsnprintf(scratch_buf, scratch_size, format, saved);
  }
  va_end(saved);
  if (n < 0 || (size_t)n >= scratch_size) {
    fputs("vsnprintf failed in a mysterious way\n", stderr);
    abort();
  }
  return intern_n(scratch_buf, (size_t)n);
}

const char *cache_sprintf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const char *r = cache_vsprintf(format, ap);
  va_end(ap);
  return r;
}

const char *cache_vsprintfTabs(const char *format, va_list ap) {
  return cache_expandTabs(cache_vsprintf(format, ap));
}

const char *cache_sprintfTabs(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const char *r = cache_vsprintfTabs(format, ap);
  va_end(ap);
  return r;
}

const char *cache_expandTabs(const char *s) {
  size_t len = 0, tabs = 0;
  for (; s[len]; len++) tabs += s[len] == '\t';
  if (!tabs) return intern_n(s, len);
  char *buf = scratch(len + 3 * tabs + 1);
  char *o = buf;
  for (const char *p = s; *p; p++) {
    if (*p == '\t') {
      memcpy(o, "    ", 4);
      o += 4;
    } else {
      *o++ = *p;
    }
  }
  *o = '\0';
  return intern_n(buf, (size_t)(o - buf));
}

const char *cache_concat(const char *a, const char *b) {
  if (!a) return b;
  if (!b) return a;
  return join3(a, strlen(a), b, strlen(b), "", 0);
}

const char *cache_fromChars(const Vector *chars) {
  if (!chars) return nullptr;
  uint32_t n = vec_size(chars);
  char *buf = scratch((size_t)n + 1);
  for (uint32_t i = 0; i < n; i++)
    buf[i] = (char)(unsigned char)(uintptr_t)vec_elementAt(chars, i);
  buf[n] = '\0';
  return cache_string(buf);
}

const char *cache_stringN(const char *s, uint32_t n) {
  if (!s) return nullptr;
  return join3(s, strnlen(s, n), "", 0, "", 0);
}

const char *cache_toLower(const char *s) {
  size_t len = strlen(s);
  char *buf = scratch(len + 1);
  for (size_t i = 0; i <= len; i++) buf[i] = (char)tolower((unsigned char)s[i]);
  return intern_n(buf, len);
}

const char *cache_toUpper(const char *s) {
  size_t len = strlen(s);
  char *buf = scratch(len + 1);
  for (size_t i = 0; i <= len; i++) buf[i] = (char)toupper((unsigned char)s[i]);
  return intern_n(buf, len);
}

const char *cache_translate(const char *s, const char *from, const char *to) {
  unsigned char map[256];
  for (int i = 0; i < 256; i++) map[i] = (unsigned char)i;
  for (; *from && *to; from++, to++) map[(unsigned char)*from] = (unsigned char)*to;
  size_t len = strlen(s);
  char *buf = scratch(len + 1);
  for (size_t i = 0; i < len; i++) buf[i] = (char)map[(unsigned char)s[i]];
  buf[len] = '\0';
  // A character may be translated to NUL; the result ends there.
  return cache_string(buf);
}

const char *cache_trim(const char *s, const char *set) {
  const char *b = s;
  while (*b && strchr(set, *b)) b++;
  const char *e = b + strlen(b);
  while (e > b && strchr(set, e[-1])) e--;
  return join3(b, (size_t)(e - b), "", 0, "", 0);
}

const char *cache_trimSpace(const char *s) {
  const char *b = s;
  while (*b && isspace((unsigned char)*b)) b++;
  const char *e = b + strlen(b);
  while (e > b && isspace((unsigned char)e[-1])) e--;
  return join3(b, (size_t)(e - b), "", 0, "", 0);
}

const char *cache_chomp(const char *s) {
  size_t len = strlen(s);
  while (len && (s[len - 1] == '\n' || s[len - 1] == '\r')) len--;
  return join3(s, len, "", 0, "", 0);
}

const char *cache_firstLine(const char *s) {
  if (!s) return nullptr;
  return join3(s, strcspn(s, "\r\n"), "", 0, "", 0);
}

const char *cache_escape(const char *s, const char *set, char escape) {
  if (!escape) escape = '\\';
  size_t len = 0, hits = 0;
  for (; s[len]; len++) hits += strchr(set, s[len]) != nullptr;
  if (!hits) return intern_n(s, len);
  size_t cnt = len + hits;
  char *buf = scratch(cnt + 1);
  char *xp = buf;
  for (const char *p = s; *p; p++) {
    if (strchr(set, *p)) *xp++ = escape;
    *xp++ = *p;
  }
  ADT_CHECK(xp == buf + cnt, "xp == buf+cnt");
  *xp = '\0';
  return intern_n(buf, cnt);
}

const char *cache_quote(const char *s, char quote) {
  size_t len = 0, hits = 0;
  for (; s[len]; len++) hits += s[len] == quote;
  char *buf = scratch(len + hits + 3);
  char *o = buf;
  *o++ = quote;
  for (const char *p = s; *p; p++) {
    if (*p == quote) *o++ = '\\';
    *o++ = *p;
  }
  *o++ = quote;
  *o = '\0';
  return intern_n(buf, (size_t)(o - buf));
}

const char *cache_delimited(const char *s, char open, char close,
                            const char **openAt, const char **closeAt) {
  if (openAt) *openAt = nullptr;
  if (closeAt) *closeAt = nullptr;
  if (!s) return nullptr;
  const char *o = strchr(s, open);
  if (!o || !open) return nullptr;
  const char *c = close ? strchr(o + 1, close) : nullptr;
  if (!c) return nullptr;
  if (openAt) *openAt = o;
  if (closeAt) *closeAt = c;
  return join3(o + 1, (size_t)(c - o - 1), "", 0, "", 0);
}

Vector *cache_split(const char *s, const char *delims) {
  Vector *v = vec_new();
  const char *p = s;
  for (;;) {
    p += strspn(p, delims);
    if (!*p) break;
    size_t n = strcspn(p, delims);
    vec_add(v, join3(p, n, "", 0, "", 0));
    p += n;
  }
  return v;
}

// Reads the line in chunks of the C library's line reader (1023 characters
// at most each).  A chunk that is not full, or that ends with a line end,
// ends the line.  The chunks are gathered in one buffer and interned once,
// so a long line costs linear time and one cached copy.
const char *cache_readLine(FILE *f) {
  constexpr int kChunk = 1024;
  char chunk[kChunk];
  size_t len = 0;
  bool any = false;
  char *line = nullptr;
  size_t cap = 0;
  while (fgets(chunk, kChunk, f)) {
    size_t n = strlen(chunk);
    any = true;
    if (!line && n < kChunk - 1) return intern_n(chunk, n);
    if (len + n + 1 > cap) {
      size_t ncap = cap ? cap * 2 : 4 * kChunk;
      while (ncap < len + n + 1) ncap *= 2;
      if (ncap > UINT32_MAX) out_of_memory();
      char *grown = (char *)safe_calloc((uint32_t)ncap);
      if (line) memcpy(grown, line, len);
      free(line);
      line = grown;
      cap = ncap;
    }
    memcpy(line + len, chunk, n + 1);
    len += n;
    if (n && (chunk[n - 1] == '\n' || chunk[n - 1] == '\r')) break;
  }
  if (!any) return nullptr;
  const char *r = intern_n(line, len);
  free(line);
  return r;
}

// ---- paths and names ---------------------------------------------------

const char *cache_basename(const char *path) {
  if (!path) return nullptr;
  const char *slash = strrchr(path, '/');
  return cache_string(slash ? slash + 1 : path);
}

const char *cache_dirname(const char *path) {
  if (!path) return nullptr;
  const char *slash = strrchr(path, '/');
  if (!slash) return nullptr;
  return join3(path, (size_t)(slash - path), "", 0, "", 0);
}

const char *cache_pathJoin(const char *dir, const char *name) {
  if (!dir || !*dir) return name;
  if (!name || !*name) return dir;
  size_t ld = strlen(dir);
  if (*name == '/') name++;
  return join3(dir, ld, "/", dir[ld - 1] == '/' ? 0 : 1, name, strlen(name));
}

// On a host that separates paths with '/' a path that starts with a drive
// letter and a colon is kept as it is, any other has its backslashes turned
// round; a host whose separator is the backslash keeps every path.
const char *cache_slashPath(const char *path) {
  if (!path || !*path) return path;
  size_t len = strlen(path);
  if (osdep_osCode() & OSDEP_HOST_BACKSLASH) return intern_n(path, len);
  if (isalpha((unsigned char)path[0]) && path[1] == ':') return intern_n(path, len);
  char *buf = scratch(len + 1);
  for (size_t i = 0; i <= len; i++) buf[i] = path[i] == '\\' ? '/' : path[i];
  return intern_n(buf, len);
}

const char *cache_slashPathJoin(const char *a, const char *b) {
  return cache_pathJoin(cache_slashPath(a), cache_slashPath(b));
}

const char *cache_absolutePath(const char *path) {
  char *abs = osdep_absolutePath(path);
  if (!abs) return nullptr;
  const char *r = cache_string(abs);
  free(abs);
  return r;
}

const char *cache_replaceExtension(const char *name, const char *ext) {
  const char *dot = strrchr(name, '.');
  size_t keep = dot ? (size_t)(dot - name) : strlen(name);
  ext = stripped_ext(ext);
  return join3(name, keep, ".", 1, ext, strlen(ext));
}

const char *cache_stripExtension(const char *path) {
  const char *dot = strrchr(path, '.');
  if (!dot || strchr(dot, '/')) return cache_string(path);
  return join3(path, (size_t)(dot - path), "", 0, "", 0);
}

const char *cache_addExtension(const char *name, const char *ext) {
  ext = stripped_ext(ext);
  return join3(name, strlen(name), ".", 1, ext, strlen(ext));
}

const char *cache_endsWith(const char *s, const char *suffix) {
  if (!s || !suffix) return nullptr;
  size_t ls = strlen(s), lx = strlen(suffix);
  if (lx > ls || strcmp(s + ls - lx, suffix) != 0) return nullptr;
  return cache_string(s + ls - lx);
}

const char *cache_endsWithNoCase(const char *s, const char *suffix) {
  if (!s || !suffix) return nullptr;
  size_t ls = strlen(s), lx = strlen(suffix);
  if (lx > ls || strcasecmp(s + ls - lx, suffix) != 0) return nullptr;
  return cache_string(s + ls - lx);
}

int cache_hasSuffix(const char *s, const char *suffix) {
  return cache_endsWith(s, suffix) != nullptr;
}

int cache_hasSuffixNoCase(const char *s, const char *suffix) {
  return cache_endsWithNoCase(s, suffix) != nullptr;
}

const char *cache_afterPrefix(const char *s, const char *prefix) {
  if (!s || !prefix) return nullptr;
  size_t lp = strlen(prefix);
  if (strncmp(s, prefix, lp) != 0) return nullptr;
  return cache_string(s + lp);
}

const char *cache_afterPrefixNoCase(const char *s, const char *prefix) {
  if (!s || !prefix) return nullptr;
  size_t lp = strlen(prefix);
  if (strncasecmp(s, prefix, lp) != 0) return nullptr;
  return cache_string(s + lp);
}

int cache_hasPrefix(const char *s, const char *prefix) {
  return cache_afterPrefix(s, prefix) != nullptr;
}

namespace {
unsigned char lowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }
}  // namespace

bool cache_startsNoCase(const char *s, const char *prefix, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(prefix[i]);
    if (lowerAscii(a) != lowerAscii(b)) return false;
    if (!a) return true;
  }
  return true;
}

bool cache_sameNoCase(const char *a, const char *b) { return cache_startsNoCase(a, b, SIZE_MAX); }

int cache_hasPrefixNoCase(const char *s, const char *prefix) {
  return cache_afterPrefixNoCase(s, prefix) != nullptr;
}

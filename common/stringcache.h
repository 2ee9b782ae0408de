// String cache: every program builds its strings through this module.  Each
// result is interned: stored once in a program-wide table and returned as a
// shared, read-only string that lives until the program exits.  Equal
// strings produced while the cache is on are the same object, so callers may
// keep them without copying and compare them by identity.  Callers must never
// change or free an interned string.
//
// The module also holds the string and path helpers; each returns an
// interned result unless its comment says otherwise.  All builders work in
// one shared scratch buffer, so building a string allocates nothing but the
// final cached copy.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Vector;

// ---- interning ---------------------------------------------------------
const char *cache_string(const char *s);  // null for null
// The len bytes at s (no NUL among them; s need not be terminated there),
// found with one hash and no temporary copy.
const char *cache_view(const char *s, size_t len);
// The cache's hash of the len bytes at s, and cache_view given that hash,
// for a caller that hashes a text for a table of its own as well.
uint32_t cache_hash(const char *s, size_t len);
const char *cache_viewHashed(const char *s, size_t len, uint32_t hash);
// Like cache_string, but enters the caller's own heap string instead of a
// copy; the cache owns it from then on.  When an equal string is cached
// already that one is returned and `s` stays the caller's.
const char *cache_adopt(char *s);
void cache_setBuckets(uint32_t count);  // before the first interning; 0: off
void cache_setLimit(uint32_t count);    // 0: no limit

// ---- building strings --------------------------------------------------
// Only for the program's own formats (never a text from outside).
const char *cache_sprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *cache_vsprintf(const char *format, va_list ap) __attribute__((format(printf, 1, 0)));
const char *cache_sprintfTabs(const char *format, ...) __attribute__((format(printf, 1, 2)));
const char *cache_vsprintfTabs(const char *format, va_list ap) __attribute__((format(printf, 1, 0)));
const char *cache_expandTabs(const char *s);  // each tab becomes four blanks
// a followed by b; a null operand gives the other operand itself (not interned).
const char *cache_concat(const char *a, const char *b);
const char *cache_fromChars(const Vector *chars);  // low byte of each element
const char *cache_stringN(const char *s, uint32_t n);
const char *cache_toLower(const char *s);
const char *cache_toUpper(const char *s);
const char *cache_translate(const char *s, const char *from, const char *to);
const char *cache_trim(const char *s, const char *set);
const char *cache_trimSpace(const char *s);
const char *cache_chomp(const char *s);      // without trailing CRs and LFs
const char *cache_firstLine(const char *s);  // up to the first LF or CR
// Each character of s in `set` preceded by `escape` (a backslash for 0).
const char *cache_escape(const char *s, const char *set, char escape);
// quote, s with each quote character backslash-escaped, quote.
const char *cache_quote(const char *s, char quote);
// The text strictly between the first `open` and the first `close` after it;
// null when either is missing.  *openAt and *closeAt (when given) receive
// pointers to the two characters in s, or null.
const char *cache_delimited(const char *s, char open, char close,
                            const char **openAt, const char **closeAt);
// New vector of the non-empty tokens between delimiter characters.
Vector *cache_split(const char *s, const char *delims);
// The next line of any length with its line end; null at end of file.
const char *cache_readLine(FILE *f);

// ---- paths and names ---------------------------------------------------
const char *cache_basename(const char *path);
const char *cache_dirname(const char *path);  // null when there is no '/'
// Null or empty dir gives name itself, null or empty name gives dir itself.
const char *cache_pathJoin(const char *dir, const char *name);
const char *cache_slashPath(const char *path);  // backslashes become '/'
const char *cache_slashPathJoin(const char *a, const char *b);
// The absolute, normalised form of the path (joined to the current directory
// when relative).
const char *cache_absolutePath(const char *path);
const char *cache_replaceExtension(const char *name, const char *ext);
const char *cache_stripExtension(const char *path);
const char *cache_addExtension(const char *name, const char *ext);
// The interned tail when s ends with suffix, else null.
const char *cache_endsWith(const char *s, const char *suffix);
const char *cache_endsWithNoCase(const char *s, const char *suffix);
int cache_hasSuffix(const char *s, const char *suffix);
int cache_hasSuffixNoCase(const char *s, const char *suffix);
// The interned rest when s begins with prefix, else null.
const char *cache_afterPrefix(const char *s, const char *prefix);
const char *cache_afterPrefixNoCase(const char *s, const char *prefix);
int cache_hasPrefix(const char *s, const char *prefix);
int cache_hasPrefixNoCase(const char *s, const char *prefix);
// Whether a and b are the same text, or the first n bytes of s are
// prefix's, ASCII letters in either case: what strcasecmp and strncasecmp
// answer in the C locale the programs run in, without the loader's look-up
// of those functions at their first call on a short run.
bool cache_sameNoCase(const char *a, const char *b);
bool cache_startsNoCase(const char *s, const char *prefix, size_t n);

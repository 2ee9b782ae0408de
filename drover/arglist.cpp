// Per-pass argument lists (see arglist.h).
#include "drover/arglist.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "drover/info.h"

namespace {

// Arguments come from blocks and go back to a free chain when their list
// is freed (see arglist_newArg).
struct ArgPool {
  // Records are carved from blocks of 256, so a new block is allocated only when the free chain is
  // empty and the newest block is used up.
  static constexpr size_t kBlock = 256;
  // A slot holds either a live argument or the link to the next free slot, in the same bytes.
  // Releasing a record therefore overwrites its contents, and a pointer to it must not be read
  // afterwards.
  union Slot {
    PassArg arg;
    Slot *next;
  };
  std::vector<std::unique_ptr<Slot[]>> blocks;
  Slot *freeChain = nullptr;
  // Slots of the newest block not yet handed out; older blocks have none left, because a block is
  // added only when this is 0.
  size_t left = 0;
};

// Made once and never destroyed: nodes on the free chain stay reachable
// until the program ends (a list freed during exit still has a chain).
ArgPool &pool() {
  static ArgPool *p = new ArgPool;
  return *p;
}

PassArg *newArg(uint32_t flags, const char *text) { return arglist_newArg(flags, text); }

// A null text adds no entry, so the list never gets a record without a text from here.
void append(ArgList *list, uint32_t flags, const char *text) {
  if (!text) return;
  list_push_back(list->args, newArg(flags, text));
}

// Each call goes to the very front, so successive calls end up reversed: prepending "a" and then
// "b" yields b, a.
void prepend(ArgList *list, uint32_t flags, const char *text) {
  if (!text) return;
  list_push_front(list->args, newArg(flags, text));
}

}  // namespace

PassArg *arglist_newArg(uint32_t flags, const char *text) {
  ArgPool &p = pool();
  ArgPool::Slot *slot;
  if (p.freeChain != nullptr) {
    slot = p.freeChain;
    p.freeChain = slot->next;
  } else {
    if (p.left == 0) {
      p.blocks.push_back(std::unique_ptr<ArgPool::Slot[]>(new ArgPool::Slot[ArgPool::kBlock]));
      p.left = ArgPool::kBlock;
    }
    // Slots go out in ascending order: with 256 left the index is 0 and 255 remain; with 1 left it
    // is 255 and the next request needs a new block.
    slot = &p.blocks.back()[ArgPool::kBlock - p.left--];
  }
  slot->arg = PassArg{text, flags};
  return &slot->arg;
}

void arglist_freeArg(PassArg *arg) {
  if (arg == nullptr) return;
  // The cast holds because the argument sits at the start of its slot. Only records from
  // arglist_newArg may come here, each once per hand-out.
  auto *slot = reinterpret_cast<ArgPool::Slot *>(arg);
  slot->next = pool().freeChain;
  pool().freeChain = slot;
}

ArgList *arglist_new(int passId) {
  auto *l = static_cast<ArgList *>(safe_calloc(sizeof(ArgList)));
  l->passId = passId;
  l->args = list_new();
  return l;
}

void arglist_free(ArgList *list) {
  if (!list) return;
  // Records are returned before list_free, while the nodes that lead to them can still be walked.
  for (ListNode *n = list_head(list->args); n; n = list_next(n)) arglist_freeArg(static_cast<PassArg *>(list_data(n)));
  list_free(list->args);
  free(list);
}

void arglist_add(ArgList *list, const char *text) { append(list, 0, cache_string(text)); }

void arglist_addFlagged(ArgList *list, uint32_t flags, const char *text) {
  append(list, flags, cache_string(text));
}

void arglist_addf(ArgList *list, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  append(list, 0, cache_vsprintf(format, ap));
  va_end(ap);
}

void arglist_addFlaggedf(ArgList *list, uint32_t flags, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  append(list, flags, cache_vsprintf(format, ap));
  va_end(ap);
}

// Stores the caller's pointer itself, so the text must outlive the list's use.
void arglist_addRaw(ArgList *list, const char *text) { append(list, 0, text); }

// The macro comes bare, without "-D" or "=": "SIZE" with "8" becomes "-DSIZE=8", and with a null
// value "-DSIZE".
void arglist_define(ArgList *list, const char *macro, const char *value) {
  DB_CHECK(macro != nullptr && *macro != '\0');
  DB_CHECK(macro == nullptr || std::strncmp(macro, "-D", 2) != 0);
  DB_CHECK(macro == nullptr || std::strchr(macro, '=') == nullptr);
  DB_CHECK(value == nullptr || (*value != '\0' && std::strchr(value, '=') == nullptr));
  if (!macro) return;
  // Joined in one buffer that keeps its room from one macro to the next.
  static std::string text;
  text.assign("-D", 2);
  text += macro;
  if (value) {
    text += '=';
    text += value;
  }
  // The next call overwrites the buffer, so the list gets the interned text and not a pointer into
  // it.
  append(list, 0, cache_view(text.data(), text.size()));
  info_add_macro(macro, value);
}

void arglist_prepend(ArgList *list, const char *text) { prepend(list, 0, cache_string(text)); }

void arglist_prependFlagged(ArgList *list, uint32_t flags, const char *text) {
  prepend(list, flags, cache_string(text));
}

void arglist_prependf(ArgList *list, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  prepend(list, 0, cache_vsprintf(format, ap));
  va_end(ap);
}

void arglist_prependFlaggedf(ArgList *list, uint32_t flags, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  prepend(list, flags, cache_vsprintf(format, ap));
  va_end(ap);
}

void arglist_prependRaw(ArgList *list, const char *text) { prepend(list, 0, text); }

uint32_t arglist_count(const ArgList *list) { return list_size(list->args); }

void arglist_addAll(ArgList *list, const Vector *texts) {
  for (uint32_t i = 0; texts && i < vec_size(texts); ++i)
    arglist_add(list, static_cast<const char *>(vec_elementAt(texts, i)));
}

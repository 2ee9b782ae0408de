// Interrupt specifiers (see intspec.h): the token state machine with the
// messages of every misplaced or repeated item, the registry of the device's
// interrupt-source names, comparison, merging and printing.
#include "c/common/intspec.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/alert.h"
#include "common/hash.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/stringcache.h"

namespace {

const char kAttr[] = "__interrupt";

// The registry of the device's sources, one per program.
HashTable *intsrcTab = nullptr;  // interned name -> IRQ number
NumSet *irqSet = nullptr;        // every registered IRQ
bool vectored = false;           // some source is registered: the device has a vector table
uint32_t defaultBase = 0;        // lowest base the device supports
uint32_t uniqueCounter = 0;

void makeTables() {
  if (intsrcTab == nullptr) intsrcTab = hash_new(149, hash_strHash, hash_strCompare);
  if (irqSet == nullptr) irqSet = numset_new();
}

enum TokenKind { TK_LOW, TK_HIGH, TK_IRQ, TK_BASE, TK_OPEN, TK_CLOSE, TK_DEFAULT, TK_NUMBER, TK_NAME,
                 TK_OTHER };

bool isOneOf(const char *tok, const char *a, const char *b) {
  return std::strcmp(tok, a) == 0 || std::strcmp(tok, b) == 0;
}

// A run of decimal digits only (the empty token too); *value gets the number,
// held at 0xFFFFFFFF when it does not fit 32 bits.
bool readNumber(const char *tok, uint32_t *value) {
  uint64_t v = 0;
  for (const char *p = tok; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu + 1ull;
  }
  *value = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  return true;
}

TokenKind classify(const char *tok, uint32_t *number) {
  if (isOneOf(tok, "low_priority", "__low_priority")) return TK_LOW;
  if (isOneOf(tok, "high_priority", "__high_priority")) return TK_HIGH;
  if (isOneOf(tok, "irq", "__irq")) return TK_IRQ;
  if (isOneOf(tok, "base", "__base")) return TK_BASE;
  if (std::strcmp(tok, "(") == 0) return TK_OPEN;
  if (std::strcmp(tok, ")") == 0) return TK_CLOSE;
  if (isOneOf(tok, "default", "__default")) return TK_DEFAULT;
  if (readNumber(tok, number)) return TK_NUMBER;
  if (isp_hasINTSRC(tok)) return TK_NAME;
  return TK_OTHER;
}

// "(" expected after irq or base.
int expectOpen() {
  msg(317);
  return ISP_UPDATE_EXPECT_OPEN;
}

int misplacedKeyword(const char *tok) {
  msg_once(2000, kAttr, tok);
  return ISP_UPDATE_MISPLACED_KEYWORD;
}

// low_priority or high_priority: `mine` is the flag of the token, `other`
// the flag of the opposite level.
int priority(IntSpec *is, const char *tok, uint8_t *mine, const uint8_t *other, int dupCode) {
  switch (is->_state) {
    case ISP_STATE_BASE:
    case ISP_STATE_IRQ:
      return expectOpen();
    case ISP_STATE_START:
      if (*other) {
        msg_once(2002);
        return ISP_UPDATE_CONFLICT;
      }
      if (*mine) {
        msg_once(2003, kAttr, tok);
        return dupCode;
      }
      *mine = 1;
      return ISP_UPDATE_OK;
    default:
      return misplacedKeyword(tok);
  }
}

}  // namespace

// ---- registry -------------------------------------------------------------------

void isp_addINTSRC(uint32_t irq, const char *name) {
  makeTables();
  DB_CHECK_TEXT(name != nullptr, "name != NULL");
  if (name == nullptr) return;
  const char *key = cache_string(name);
  DB_CHECK_TEXT(!hash_haskey(intsrcTab, key), "!hash_haskey(intsrcTab, name)");
  DB_CHECK_TEXT(!numset_contains(irqSet, irq), "!numset_contains(irqSet, irq)");
  hash_insert(intsrcTab, key, reinterpret_cast<void *>(static_cast<uintptr_t>(irq)));
  numset_add(irqSet, irq);
  vectored = true;
}

bool isp_hasINTSRC(const char *name) {
  return name != nullptr && intsrcTab != nullptr && hash_haskey(intsrcTab, name);
}

uint32_t isp_intsrcIRQ(const char *name) {
  DB_CHECK_TEXT(isp_hasINTSRC(name), "isp_hasINTSRC(name)");
  if (!isp_hasINTSRC(name)) return 0;
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hash_lookup(intsrcTab, name)));
}

void isp_setDefaultBase(uint32_t addr) {
  DB_CHECK_TEXT(addr != 0, "addr != 0");
  defaultBase = addr;
}

void isp_resetRegistry() {
  if (intsrcTab) hash_destroy(intsrcTab);
  if (irqSet) numset_destroy(irqSet);
  intsrcTab = nullptr;
  irqSet = nullptr;
  vectored = false;
  defaultBase = 0;
}

// ---- records ----------------------------------------------------------------------

IntSpec *isp_new() {
  makeTables();
  auto *is = static_cast<IntSpec *>(safe_calloc(sizeof(IntSpec)));
  is->isp_irqs = numset_new();
  is->isp_baseAddrs = numset_new();
  is->isp_unique = uniqueCounter++;
  is->_state = ISP_STATE_START;
  return is;
}

void isp_destroy(IntSpec *is) {
  if (is == nullptr) return;
  numset_destroy(is->isp_irqs);
  numset_destroy(is->isp_baseAddrs);
  free(is);
}

IntSpec *isp_clone(const IntSpec *is) {
  if (is == nullptr) return nullptr;
  auto *c = static_cast<IntSpec *>(safe_calloc(sizeof(IntSpec)));
  *c = *is;
  c->isp_irqs = numset_clone(is->isp_irqs);
  c->isp_baseAddrs = numset_clone(is->isp_baseAddrs);
  return c;
}

void isp_reset(IntSpec *is) {
  if (is == nullptr) return;
  is->isp_lowPriority = 0;
  is->isp_highPriority = 0;
}

bool isp_isEmpty(const IntSpec *is) {
  if (is == nullptr) return true;
  return !is->isp_lowPriority && !is->isp_highPriority && !is->isp_default &&
         numset_isEmpty(is->isp_irqs) && numset_isEmpty(is->isp_baseAddrs);
}

// ---- the token state machine ---------------------------------------------------

int isp_parseToken(IntSpec *is, const char *tok) {
  DB_CHECK_TEXT(is != nullptr, "is != NULL");
  DB_CHECK_TEXT(tok != nullptr, "tok != NULL");
  if (is == nullptr || tok == nullptr) return ISP_UPDATE_BAD_ARGS;
  DB_CHECK_TEXT(is->_state != ISP_STATE_FINISHED, "is->_state != ISP_STATE_FINISHED");

  uint32_t number = 0;
  const uint32_t state = is->_state;
  switch (classify(tok, &number)) {
    case TK_LOW:
      return priority(is, tok, &is->isp_lowPriority, &is->isp_highPriority, ISP_UPDATE_DUP_LOW);
    case TK_HIGH:
      return priority(is, tok, &is->isp_highPriority, &is->isp_lowPriority, ISP_UPDATE_DUP_HIGH);

    case TK_IRQ:
      if (state == ISP_STATE_START) {
        if (!vectored) msg(2013, "irq", kAttr);
        is->_state = ISP_STATE_IRQ;
        is->isp_irqCount = 0;
        return ISP_UPDATE_OK;
      }
      if (state == ISP_STATE_BASE) return expectOpen();
      return misplacedKeyword(tok);

    case TK_BASE:
      if (state == ISP_STATE_START) {
        if (!vectored) msg(2013, "base", kAttr);
        is->_state = ISP_STATE_BASE;
        is->isp_baseCount = 0;
        return ISP_UPDATE_OK;
      }
      if (state == ISP_STATE_IRQ) return expectOpen();
      return misplacedKeyword(tok);

    case TK_OPEN:
      if (state == ISP_STATE_BASE) {
        is->_state = ISP_STATE_BASELIST;
        return ISP_UPDATE_OK;
      }
      if (state == ISP_STATE_IRQ) {
        is->_state = ISP_STATE_IRQLIST;
        return ISP_UPDATE_OK;
      }
      msg_once(2001, kAttr);
      return ISP_UPDATE_MISPLACED_OPEN;

    case TK_CLOSE:
      if (state == ISP_STATE_BASELIST) {
        is->_state = ISP_STATE_START;
        if (is->isp_baseCount == 0 && vectored) {
          msg_once(2005);
          return ISP_UPDATE_EMPTY_BASES;
        }
        return ISP_UPDATE_OK;
      }
      if (state == ISP_STATE_IRQLIST) {
        is->_state = ISP_STATE_START;
        if (is->isp_irqCount == 0 && !is->isp_default && vectored) {
          msg_once(2004);
          return ISP_UPDATE_EMPTY_IRQS;
        }
        return ISP_UPDATE_OK;
      }
      msg_once(2001, kAttr);
      return ISP_UPDATE_MISPLACED_CLOSE;

    case TK_DEFAULT:
      if (state == ISP_STATE_BASE || state == ISP_STATE_IRQ) return expectOpen();
      if (state == ISP_STATE_IRQLIST) {
        if (!vectored) return ISP_UPDATE_OK;
        if (is->isp_default) {
          msg_once(2003, kAttr, tok);
          return ISP_UPDATE_DUP_DEFAULT;
        }
        is->isp_default = 1;
        return ISP_UPDATE_OK;
      }
      return misplacedKeyword(tok);

    case TK_NUMBER:
      if (state == ISP_STATE_BASE || state == ISP_STATE_IRQ) return expectOpen();
      if (state == ISP_STATE_BASELIST) {
        if (number < defaultBase) {
          msg_once(2011, tok);
          return ISP_UPDATE_BAD_BASE;
        }
        if (!vectored) return ISP_UPDATE_OK;
        if (numset_contains(is->isp_baseAddrs, number)) {
          msg_once(2007, tok);
          return ISP_UPDATE_DUP_BASE;
        }
        numset_add(is->isp_baseAddrs, number);
        is->isp_baseCount++;
        return ISP_UPDATE_OK;
      }
      if (state == ISP_STATE_IRQLIST) {
        if (numset_contains(is->isp_irqs, number)) {
          msg_once(2006, tok);
          return ISP_UPDATE_DUP_IRQ;
        }
        if (!vectored) return ISP_UPDATE_OK;
        if (!numset_contains(irqSet, number)) {
          msg(2008, tok);
          return ISP_UPDATE_UNKNOWN_IRQ;
        }
        numset_add(is->isp_irqs, number);
        is->isp_irqCount++;
        return ISP_UPDATE_OK;
      }
      msg_once(2009, kAttr, tok);
      return ISP_UPDATE_MISPLACED_NUMBER;

    case TK_NAME:
      if (state == ISP_STATE_BASE || state == ISP_STATE_IRQ) return expectOpen();
      if (state == ISP_STATE_IRQLIST) {
        if (!vectored) return ISP_UPDATE_OK;
        uint32_t irq = isp_intsrcIRQ(tok);
        if (numset_contains(is->isp_irqs, irq)) {
          msg_once(2006, tok);
          return ISP_UPDATE_DUP_IRQ;
        }
        numset_add(is->isp_irqs, irq);
        is->isp_irqCount++;
        return ISP_UPDATE_OK;
      }
      msg_once(2010, tok);
      return ISP_UPDATE_MISPLACED_NAME;

    case TK_OTHER:
      if (state == ISP_STATE_BASE || state == ISP_STATE_IRQ) return expectOpen();
      if (state == ISP_STATE_IRQLIST && vectored) {
        msg(2008, tok);
        return ISP_UPDATE_UNKNOWN_IRQ_TOKEN;
      }
      return ISP_UPDATE_UNKNOWN_TOKEN;
  }
  return ISP_UPDATE_UNKNOWN_TOKEN;
}

int isp_finish(IntSpec *is) {
  if (is == nullptr) return ISP_UPDATE_BAD_ARGS;
  uint32_t state = is->_state;
  is->_state = ISP_STATE_FINISHED;
  if (state == ISP_STATE_BASE || state == ISP_STATE_IRQ) return expectOpen();
  if (state == ISP_STATE_BASELIST || state == ISP_STATE_IRQLIST) {
    msg_once(194);
    return ISP_UPDATE_EXPECT_CLOSE;
  }
  return ISP_UPDATE_OK;
}

// ---- comparing and merging --------------------------------------------------------

uint32_t isp_compare(const IntSpec *a, const IntSpec *b) {
  if (a == nullptr || b == nullptr || a == b || isp_isEmpty(a) || isp_isEmpty(b)) return ISP_CMP_OK;
  uint32_t diff = ISP_CMP_OK;
  if ((a->isp_lowPriority && b->isp_highPriority) || (a->isp_highPriority && b->isp_lowPriority))
    diff |= ISP_CMP_PRIORITY;
  if ((a->isp_default != 0) != (b->isp_default != 0)) diff |= ISP_CMP_DEFAULT;
  if (!numset_queryEqual(a->isp_irqs, b->isp_irqs)) diff |= ISP_CMP_IRQ;
  if (!numset_queryEqual(a->isp_baseAddrs, b->isp_baseAddrs)) diff |= ISP_CMP_BASE;
  if (numset_queryIntersect(a->isp_irqs, b->isp_irqs)) diff |= ISP_CMP_IRQ_INTR;
  if (numset_queryIntersect(a->isp_baseAddrs, b->isp_baseAddrs)) diff |= ISP_CMP_BASE_INTR;
  return diff;
}

void isp_merge(IntSpec *l, const IntSpec *r) {
  DB_CHECK_TEXT(l != nullptr, "l != NULL");
  DB_CHECK_TEXT(r != nullptr, "r != NULL");
  if (l == nullptr || r == nullptr) return;
  DB_CHECK_TEXT((isp_compare(l, r) & ISP_CMP_PRIORITY) == ISP_CMP_OK,
                "(isp_compare(l,r) & ISP_CMP_PRIORITY) == ISP_CMP_OK");
  DB_CHECK_TEXT(l->_state == ISP_STATE_START || l->_state == ISP_STATE_FINISHED,
                "l->_state == ISP_STATE_START || l->_state == ISP_STATE_FINISHED");
  DB_CHECK_TEXT(r->_state == ISP_STATE_START || r->_state == ISP_STATE_FINISHED,
                "r->_state == ISP_STATE_START || r->_state == ISP_STATE_FINISHED");
  l->isp_lowPriority |= r->isp_lowPriority;
  l->isp_highPriority |= r->isp_highPriority;
  l->isp_default |= r->isp_default;
  numset_union(l->isp_irqs, r->isp_irqs);
  numset_union(l->isp_baseAddrs, r->isp_baseAddrs);
}

// ---- printing -----------------------------------------------------------------------

namespace {

// The members of a set in ascending order.
template <class F> void forEachMember(NumSet *s, F f) {
  numset_iterReset(s);
  int more;
  do {
    more = numset_iterHasNext(s);
    if (more) f(numset_iterNext(s));
  } while (numset_iterDone(s, more));
}

}  // namespace

const char *isp_sprint(const IntSpec *is) {
  if (is == nullptr) return cache_string("");
  std::string text = " ";
  if (is->isp_lowPriority) text += "low_priority ";
  if (is->isp_highPriority) text += "high_priority ";
  if (is->isp_default || !numset_isEmpty(is->isp_irqs)) {
    text += "irq (";
    if (is->isp_default) text += " default ";
    forEachMember(is->isp_irqs, [&](uint64_t irq) { text += " " + std::to_string(irq) + " "; });
    text += ") ";
  }
  if (!vectored) return cache_string(text.c_str());
  text += "base (";
  // Each base wraps the text so far: " %s %u ".
  auto addBase = [&](uint64_t base) { text = " " + text + " " + std::to_string(base) + " "; };
  if (numset_isEmpty(is->isp_baseAddrs))
    addBase(defaultBase);
  else
    forEachMember(is->isp_baseAddrs, addBase);
  text += ") ";
  return cache_string(text.c_str());
}

void isp_dump(const IntSpec *is, const char *file, int line) {
  if (!(kvdebug_flags() & KVDEBUG_TRACE)) return;
  tracef(file, line, "Interrupt Specifier: 0x%p", static_cast<const void *>(is));
  if (is == nullptr) return;
  tracef(file, line, "\tunique     : %u", is->isp_unique);
  tracef(file, line, "\tlo pri     : %d", is->isp_lowPriority);
  tracef(file, line, "\thi pri     : %d", is->isp_highPriority);
  tracef(file, line, "\tdefault    : %d", is->isp_default);
  std::string irqs;
  forEachMember(is->isp_irqs, [&](uint64_t irq) { irqs += " " + std::to_string(irq); });
  tracef(file, line, "\tIRQs       :%s", irqs.empty() ? " <none>" : irqs.c_str());
  std::string bases;
  forEachMember(is->isp_baseAddrs, [&](uint64_t base) {
    char buf[24];
    snprintf(buf, sizeof buf, " 0x%X", static_cast<unsigned>(base));
    bases += buf;
  });
  tracef(file, line, "\tBase Addrs :%s", bases.empty() ? " <none>" : bases.c_str());
}

// The qualifier table (see qualifiers.h).
#include "syntan/qualifiers.h"

#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "syntan/context.h"
#include "syntan/symtab.h"
#include "syntan/types.h"

namespace syn {
namespace {

// Maps qualifier words to single bits of a 64-bit set and answers questions about such sets.
// qual_init empties the table and seeds const and volatile, so it must run before qual_define adds
// the other entries. New entries go into a small hash index that qual_lookup searches, while the
// remaining functions start from bits or from the role masks that qual_define fills by name. A
// role whose qualifier has not been defined has the mask 0, which turns the tests against it into
// no-ops.
struct RoleName {
  const char *name;
  QualRole role;
};
const RoleName kRoles[] = {
    {"interrupt", QR_INTERRUPT}, {"compact", QR_COMPACT}, {"large", QR_LARGE},   {"small", QR_SMALL},
    {"far", QR_FAR},             {"near", QR_NEAR},       {"persistent", QR_PERSISTENT},
    {"using", QR_USING},         {"reentrant", QR_REENTRANT}, {"bank1", QR_BANK1}, {"bank2", QR_BANK2},
    {"bank3", QR_BANK3},         {"__sfr", QR_SFR},       {"inline", QR_INLINE}, {"rom", QR_ROM},
    {"__rom", QR_ROM},           {"__ram", QR_RAM},       {"__mintzl", QR_MINTZL}, {"__pack", QR_PACK},
};

// FNV-1a over the word, measuring its length in the same pass. The mask works as a modulo because
// kSlots is a power of two.
size_t nameSlot(const char *w, size_t *length) {
  uint32_t h = 2166136261u;
  const char *p = w;
  for (; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  *length = static_cast<size_t>(p - w);
  return h & (QualTable::kSlots - 1);
}

// The first entry from the third on named w.
const QualifierEntry *findName(const QualTable &q, const char *w) {
  size_t n;
  // The probe ends because at most 30 entries (numbers 2 to 31) are indexed in 64 slots, so a free
  // slot is always met.
  for (size_t i = nameSlot(w, &n);; i = (i + 1) & (QualTable::kSlots - 1)) {
    if (!q.byName[i]) return nullptr;
    // A slot holds the entry number plus one: the value 3 stands for entries[2].
    const QualifierEntry &e = q.entries[q.byName[i] - 1];
    if (e.name.size() == n && std::memcmp(e.name.data(), w, n) == 0) return &e;
  }
}

// Indexes a new entry unless an earlier one has its name.
void indexName(QualTable &q, int index) {
  const std::string &name = q.entries[index].name;
  size_t n;
  size_t i = nameSlot(name.c_str(), &n);
  // A name defined again under another letter gets its own entry but no slot, so lookups keep
  // finding the first one.
  for (; q.byName[i]; i = (i + 1) & (QualTable::kSlots - 1))
    if (q.entries[q.byName[i] - 1].name == name) return;
  q.byName[i] = static_cast<uint8_t>(index + 1);
}

}  // namespace

void qual_init(Syn &s) {
  QualTable &q = s.quals;
  q = QualTable();
  q.entries[0].name = "const";
  q.entries[0].letter = 'C';
  q.entries[0].flags = QF_NOMODIFY;
  q.entries[0].bit = 0x1;
  q.entries[1].name = "volatile";
  q.entries[1].letter = 'V';
  q.entries[1].bit = 0x2;
  q.used = 2;
}

// -Q<letter><flags>,<message>,<name>.
void qual_define(Syn &s, const char *name, const char *specs) {
  QualTable &q = s.quals;
  std::string full = name;
  // In strict mode a definition of "far" also matches an existing entry "__far" of the same
  // letter; the table itself stores the name as given.
  if (s.opt.strict && std::strncmp(name, "__", 2) != 0) full = "__" + full;
  const char letter = specs[0];
  QualifierEntry *e = nullptr;
  uint64_t sameLetterBit = 0;
  for (int i = 0; i < q.used; ++i) {
    if (q.entries[i].letter != letter) continue;
    if (q.entries[i].name == full || q.entries[i].name == name) {
      e = &q.entries[i];
      break;
    }
    // An entry of the same letter under another name passes its bit on, which makes the two names
    // synonyms in every qualifier set.
    sameLetterBit = q.entries[i].bit;
  }
  if (!e) {
    if (q.used >= QualTable::kEntries) msg_fatal(307);
    const int index = q.used++;
    e = &q.entries[index];
    e->name = name;
    // Without a synonym the bit follows the entry number: entry 5 gets 0x20.
    e->bit = sameLetterBit ? sameLetterBit : uint64_t{1} << index;
    indexName(q, index);
  }
  e->letter = letter;
  // Roles are matched on the name as given. Two names can fill one role ("rom" and "__rom"), and
  // the later definition then sets the mask.
  for (const RoleName &r : kRoles)
    if (std::strcmp(r.name, name) == 0) {
      q.role[r.role] = e->bit;
      if (r.role == QR_FAR) q.farIndex = static_cast<int>(e - q.entries);
    }
  if (std::strcmp(name, "__fastcall16") == 0) q.fastcall = true;
  e->flags = 0;
  e->size = 0;
  // For example, "Fi2,500" gives the letter F, the flag QF_AGREE, the size 2 and the message 500.
  const char *p = specs + 1;
  for (; *p && *p != ','; ++p) {
    switch (*p) {
      case 'i': e->flags |= QF_AGREE; break;
      case 'u': e->flags |= QF_RELAX; break;
      case 'm': e->flags |= QF_NOMODIFY; break;
      case 'r': e->flags |= QF_NOREAD; break;
      case '_': e->flags |= QF_PREFIX; break;
      case '0': e->flags |= QF_NOLETTER; break;
      case 'x': e->flags |= QF_NOWORD; break;
      case 'a': q.autoAllowed |= e->bit; break;
      case 's': q.staticAllowed |= e->bit; break;
      default:
        // A size starts with 1 to 9, since a leading 0 is the QF_NOLETTER flag: "10" is size 10,
        // but "01" is that flag and size 1.
        if (*p >= '1' && *p <= '9') {
          uint32_t n = 0;
          while (p[0] >= '0' && p[0] <= '9') n = n * 10 + static_cast<uint32_t>(*p++ - '0');
          // Steps back onto the last digit because the loop's own ++p moves past it.
          --p;
          e->size = static_cast<uint8_t>(n);
        }
        break;
    }
  }
  e->message = *p == ',' ? static_cast<uint32_t>(std::strtoul(p + 1, nullptr, 10)) : 0;
}

// Returns 0 for a word that is no qualifier. In strict mode a device qualifier must be written
// with "__"; the full spelling is tried first, then the part behind the prefix. Otherwise the
// prefixed form of a plain entry counts only if the entry has QF_PREFIX.
uint64_t qual_lookup(Syn &s, const char *w) {
  QualTable &q = s.quals;
  // The two standard qualifiers first (most identifiers start with neither letter).
  if (w[0] == 'c' && std::strcmp(w, "const") == 0) return q.entries[0].bit;
  if (w[0] == 'v' && std::strcmp(w, "volatile") == 0) return q.entries[1].bit;
  const QualifierEntry *e = nullptr;
  const bool prefixed = std::strncmp(w, "__", 2) == 0 && std::strlen(w) >= 3;
  if (s.opt.strict) {
    if (!prefixed) return 0;
    e = findName(q, w);
    if (!e) e = findName(q, w + 2);
  } else {
    e = findName(q, w);
    if (!e && prefixed) {
      e = findName(q, w + 2);
      if (e && !(e->flags & QF_PREFIX)) e = nullptr;
    }
  }
  if (!e) return 0;
  if (e->message) {
    QualifierEntry &m = q.entries[e - q.entries];
    // Limits the message to one per line and file for an entry. The line is stored plus one so
    // that the initial 0 cannot match a real line.
    if (m.messageLine != s.lex.line + 1 || m.messageFile != s.lex.file) {
      m.messageLine = s.lex.line + 1;
      m.messageFile = s.lex.file;
      if (e->message == 1324) msg(1324, e->name.c_str());
      else msg(e->message, e->name.c_str());
    }
  }
  uint64_t bit = e->bit;
  // The last test keeps a zero bit from matching an undefined persistent role, whose mask is also
  // 0.
  if (s.opt.persistentFar && bit == q.role[QR_PERSISTENT] && bit) bit |= q.role[QR_FAR];
  return bit;
}

// Expects a single bit: a set of several bits matches no entry. Among synonyms sharing a bit, the
// first entry defined is returned.
const QualifierEntry *qual_by_bit(const Syn &s, uint64_t bit) {
  for (int i = 0; i < s.quals.used; ++i)
    if (s.quals.entries[i].bit == bit) return &s.quals.entries[i];
  return nullptr;
}

uint64_t qualMintzlMask(const Syn &s) { return s.quals.role[QR_MINTZL]; }
uint64_t qualStripMintzl(const Syn &s, uint64_t set) { return set & ~s.quals.role[QR_MINTZL]; }

// Tells whether a pointer to source-qualified data may be assigned to a pointer to
// target-qualified data; t is the target's set.
bool typeQualsAssignable(Syn &s, uint64_t t, uint64_t src) {
  if (t == src) return true;
  const QualTable &q = s.quals;
  // The relaxing flag is taken from the target's qualifiers, or from the source's when the target
  // has none.
  const uint64_t looked = t ? t : src;
  bool relax = false;
  for (int i = 0; i < q.used; ++i)
    if ((q.entries[i].flags & QF_RELAX) && (looked & q.entries[i].bit)) relax = true;
  for (int i = 0; i < q.used; ++i) {
    const QualifierEntry &e = q.entries[i];
    if (!(e.flags & QF_AGREE)) continue;
    const bool inT = (t & e.bit) != 0, inS = (src & e.bit) != 0;
    if (inT == inS) continue;
    // An agreeing qualifier found only on the target always fails; one found only on the source
    // passes if a relaxing qualifier was seen.
    if (inT) return false;
    if (!relax) return false;
  }
  const uint64_t nearBit = q.role[QR_NEAR], farBit = q.role[QR_FAR];
  if (nearBit && (t & nearBit) && !(src & nearBit)) return false;
  if (farBit && (src & farBit) && !(t & farBit) && !relax) {
    // Dropping far is accepted without relaxation only when an ordinary pointer is as wide as a
    // far one, for example when both sizes are 2.
    const uint32_t farSize = q.farIndex >= 0 ? q.entries[q.farIndex].size : 0;
    if (sizes_of(s, TPOINTER) != farSize) return false;
  }
  // const (0x1) and volatile (0x2) may be gained by the target but not lost.
  if ((src & 0x1) && !(t & 0x1)) return false;
  if ((src & 0x2) && !(t & 0x2)) return false;
  const uint64_t irq = q.role[QR_INTERRUPT];
  return (t & irq) == (src & irq);
}

// Empty words are skipped, so "far,,near" gives the bits of far and near. An unknown word is
// reported and adds nothing; the rest of the list still counts.
uint64_t qual_list(Syn &s, const char *list, uint32_t unknown, const char *option) {
  uint64_t bits = 0;
  std::string word;
  for (const char *p = list;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!word.empty()) {
        const uint64_t b = qual_lookup(s, word.c_str());
        if (!b) msg(unknown, word.c_str(), option ? option : "");
        bits |= b;
      }
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return bits;
}

// The mintzl qualifier qualifies the object itself: a function or a pointer
// goes behind an anonymous typedef whose link carries only the mintzl bit;
// an array of pointers has its element type moved behind one; any other
// type takes the bit on its own level.
void apply_mintzl(Syn &s, ParserType &t) {
  const uint64_t bit = qualMintzlMask(s);
  if (!s.mintzlMode || !bit) return;
  if (t.ty_modif != MARRAY && (t.ty_modif == MFUNC || t.ty_ref)) {
    ParserSymbol *anon = symNewAnon(s);
    anon->sy_sclass = SC_TYPEDEF;
    // The complete type is copied into the typedef before t is overwritten with the link to it.
    anon->sy_type = t;
    ParserType link;
    link.ty_basic = TLINK;
    link.ty_link = anon;
    link.ty_qualif = bit;
    t = link;
  } else if (t.ty_modif == MARRAY && t.ty_ref) {
    ParserSymbol *anon = symNewAnon(s);
    anon->sy_sclass = SC_TYPEDEF;
    anon->sy_type = t;
    // Only the element type goes behind the typedef: an array of 4 pointers becomes an array of 4
    // links to the pointer type.
    anon->sy_type.ty_modif = MNORM;
    anon->sy_type.ty_dimexpr = nullptr;
    anon->sy_type.ty_dim = 0;
    ParserType arr;
    arr.ty_modif = MARRAY;
    arr.ty_dimexpr = t.ty_dimexpr;
    arr.ty_dim = t.ty_dim;
    arr.ty_basic = TLINK;
    arr.ty_link = anon;
    arr.ty_qualif = bit;
    t = arr;
  } else {
    t.ty_qualif |= bit;
  }
}

std::string qual_letters(const Syn &s, uint64_t set) {
  std::string out;
  for (int b = 0; b < 64 && set; ++b) {
    const uint64_t bit = uint64_t{1} << b;
    if (!(set & bit)) continue;
    // Clearing each bit as it is handled lets the loop end once the set is empty. The set 0x3
    // gives "CV"; a bit without an entry adds nothing.
    set &= ~bit;
    const QualifierEntry *e = qual_by_bit(s, bit);
    if (e && !(e->flags & QF_NOLETTER)) out += e->letter;
  }
  return out;
}

std::string qual_names(const Syn &s, uint64_t set, bool forDescriptions) {
  std::string out;
  for (int b = 0; b < 64 && set; ++b) {
    const uint64_t bit = uint64_t{1} << b;
    if (!(set & bit)) continue;
    set &= ~bit;
    const QualifierEntry *e = qual_by_bit(s, bit);
    // QF_NOWORD hides a name from descriptions only; other callers still get it. The set 0x3 gives
    // " const volatile".
    if (!e || (forDescriptions && (e->flags & QF_NOWORD))) continue;
    out += ' ';
    out += e->name;
  }
  return out;
}

}  // namespace syn

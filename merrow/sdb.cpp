// The SDB reader (see sdb.h): tokens, scopes, records, type strings and
// scoped name lookup.
//
// An SDB file, as the code generators write it:
//   file     = "[p" prefix* "]" item*                 (the first line)
//   item     = "{" item* "}" number*                  (a scope; the numbers follow a body)
//            | '"' line [file-name]                   (a line mark, to the end of the line)
//            | "[a" kind entry* "]" | "[d" name value "]"
//            | "[e" name tag [type] (name value)* "]"
//            | ("[s" | "[u") name union tag size member* "]"
//            | "[v" name source-name type count class size [location] "]"
//   member   = type [count] name size offset [":" width ":" position]
#include "merrow/sdb.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/stringcache.h"
#include "merrow/merrow.h"

// The model's store owns the symbol, so the raw pointer handed out stays good when the symbol is
// moved about in the tree or taken out of it. Scopes get their hash here; other kinds get one only
// when sdb_hash_enter first needs it.
SdbSymbol *sdb_new(MerrowContext &cx, uint32_t sclass, const char *name) {
  auto s = std::make_unique<SdbSymbol>();
  s->sdb_sclass = sclass;
  s->sdb_name = name ? cache_string(name) : nullptr;
  if (sclass == sc_module || sclass == sc_asmodule || sclass == sc_block || sclass == sc_func)
    s->bl_hash.assign(SDB_HASH_BUCKETS, nullptr);
  SdbSymbol *raw = s.get();
  cx.debug.store.push_back(std::move(s));
  return raw;
}

// One leading underscore is skipped, so "ab" and "_ab" fall in the same bucket, which sdb_lookup
// relies on. The rest is folded from the last character to the first: for "ab", 98 and then 98 * 4
// + 97 = 489, before the modulo. A lone "_" is hashed as it is.
uint32_t sdb_hash_index(const char *name) {
  if (!name) return 0;
  const char *p = name;
  if (p[0] == '_' && p[1]) ++p;
  uint32_t h = 0;
  for (size_t i = std::strlen(p); i-- > 0;) h = h * 4 + static_cast<uint32_t>(static_cast<signed char>(p[i]));
  return h % SDB_HASH_BUCKETS;
}

// Adds at the end of the chain, so among equal names hashFind returns the one entered first. The
// chain runs through the symbol's single sdb_next, so a symbol can be in one scope's hash at a
// time.
void sdb_hash_enter(SdbSymbol *scope, SdbSymbol *sym) {
  if (scope->bl_hash.empty()) scope->bl_hash.assign(SDB_HASH_BUCKETS, nullptr);
  sym->sdb_next = nullptr;
  SdbSymbol **p = &scope->bl_hash[sdb_hash_index(sym->sdb_name)];
  while (*p) p = &(*p)->sdb_next;
  *p = sym;
}

namespace {

void appendMember(SdbSymbol *scope, SdbSymbol *sym) {
  sym->sdb_parent = scope;
  sym->sdb_index = scope->bl_count();
  scope->bl_members.push_back(sym);
}

// The entry of a scope's hash named exactly `name`.
SdbSymbol *hashFind(const SdbSymbol *scope, const char *name) {
  if (!scope || scope->bl_hash.empty() || !name) return nullptr;
  for (SdbSymbol *s = scope->bl_hash[sdb_hash_index(name)]; s; s = s->sdb_next)
    if (s->sdb_name && std::strcmp(s->sdb_name, name) == 0) return s;
  return nullptr;
}

// A record's own lookup: the current scope, then outward while the scope
// just searched is a faked block.
SdbSymbol *recordLookup(MerrowContext &cx, const char *name) {
  for (SdbSymbol *s = cx.debug.current; s; s = s->sdb_parent) {
    if (SdbSymbol *f = hashFind(s, name)) return f;
    // Faked blocks come from redefinitions, not from braces in the file, so the scope around them
    // is searched as well; a real block stops the search and may redeclare an outer name.
    if (!(s->sdb_flags & SDB_FAKED)) break;
  }
  return nullptr;
}

}  // namespace

// Base types become typedef symbols of the global scope, where baseOf finds them by name. Without
// a chosen processor the global scope is still made, but holds no types.
void sdb_init_global(MerrowContext &cx) {
  DebugModel &d = cx.debug;
  d.sdb_global = sdb_new(cx, sc_module, nullptr);
  d.current = d.sdb_global;
  const ProcessorDescription *pd = cx.proc.current_processor;
  if (!pd) return;
  for (const BaseTypeRow *r = pd->pd_base_types; r->name; ++r) {
    SdbSymbol *t = sdb_new(cx, sc_typedef, r->name);
    TypeMod m;
    m.tm_class = TC_BASE;
    m.tm_name = cache_string(r->name);
    m.tm_base = r->kind;
    m.tm_size = r->size;
    t->va_type.ty_mods.push_back(m);
    appendMember(d.sdb_global, t);
    sdb_hash_enter(d.sdb_global, t);
  }
}

SdbSymbol *sdb_add_filename(MerrowContext &cx, SdbSymbol *scope, const char *name, uint32_t line) {
  SdbSymbol *f = sdb_new(cx, sc_filename, name);
  f->sdb_line = line;
  appendMember(scope, f);
  return f;
}

namespace {
// Depth first in file order, and a scope is tested before its own members. Names must match
// exactly, with no allowance for a leading underscore.
SdbSymbol *findIn(SdbSymbol *scope, const char *name) {
  for (SdbSymbol *m : scope->bl_members) {
    if (m->sdb_name && std::strcmp(m->sdb_name, name) == 0) return m;
    switch (m->sdb_sclass) {
      case sc_module: case sc_block: case sc_func: case sc_filename: case sc_asmodule:
        if (SdbSymbol *f = findIn(m, name)) return f;
        break;
      default: break;
    }
  }
  return nullptr;
}
}  // namespace

SdbSymbol *sdb_find_symbol(MerrowContext &cx, const char *name) {
  if (!name || !cx.debug.sdb_global) return nullptr;
  return findIn(cx.debug.sdb_global, name);
}

std::unordered_map<std::string_view, SdbSymbol *> sdb_symbol_index(MerrowContext &cx) {
  // The walk of findIn (members in order, each before the members of a
  // scope it opens), keeping the first symbol of each name.
  std::unordered_map<std::string_view, SdbSymbol *> index;
  if (!cx.debug.sdb_global) return index;
  std::vector<std::pair<SdbSymbol *, size_t>> stack{{cx.debug.sdb_global, 0}};
  while (!stack.empty()) {
    // next refers into the stack's top element, so it has to be advanced before the emplace_back
    // below, which can move the elements and leave the reference dangling.
    auto &[scope, next] = stack.back();
    if (next == scope->bl_members.size()) {
      stack.pop_back();
      continue;
    }
    SdbSymbol *m = scope->bl_members[next++];
    if (m->sdb_name) index.emplace(m->sdb_name, m);
    switch (m->sdb_sclass) {
      case sc_module: case sc_block: case sc_func: case sc_filename: case sc_asmodule:
        stack.emplace_back(m, 0);
        break;
      default: break;
    }
  }
  return index;
}

// position is how many members of scope were declared before the point of use. A name matches as
// given or with one underscore in front, and the search goes outward until a scope has a match.
SdbSymbol *sdb_lookup(MerrowContext &, const char *name, SdbSymbol *scope, uint32_t position) {
  if (!name) return nullptr;
  const std::string under = std::string("_") + name;
  for (SdbSymbol *s = scope; s; s = s->sdb_parent) {
    SdbSymbol *cand = nullptr;
    if (!s->bl_hash.empty())
      for (SdbSymbol *e = s->bl_hash[sdb_hash_index(name)]; e && !cand; e = e->sdb_next)
        if (e->sdb_name && (std::strcmp(e->sdb_name, name) == 0 || under == e->sdb_name)) cand = e;
    // For a name that already starts with an underscore the two forms hash apart: "_x" goes by
    // "x", while "__x" goes by "_x". The second bucket is searched for that case.
    if (!cand && !s->bl_hash.empty() && under.size() > 1)
      for (SdbSymbol *e = s->bl_hash[sdb_hash_index(under.c_str())]; e && !cand; e = e->sdb_next)
        if (e->sdb_name && under == e->sdb_name) cand = e;
    if (cand && (cand->sdb_sclass == sc_auto || cand->sdb_sclass == sc_param || cand->sdb_sclass == sc_reg)) {
      // A local counts only when it was declared before the position.
      const uint32_t limit = s->sdb_sclass == sc_module ? s->bl_count() : std::min(position, s->bl_count());
      // The hash gives the earliest entry, but a redeclared local resolves to the latest one
      // before the position. With x at members 0, 2 and 4 and position 3, member 2 is chosen; with
      // none before the position, the search goes on outward.
      SdbSymbol *latest = nullptr;
      for (uint32_t i = 0; i < limit; ++i) {
        SdbSymbol *m = s->bl_members[i];
        if (m->sdb_sclass != sc_module && m->sdb_sclass != sc_block && m->sdb_name &&
            std::strcmp(m->sdb_name, name) == 0)
          latest = m;
      }
      cand = latest;
    }
    if (cand) return cand;
    // In the parent, only what precedes this scope's own place counts for locals.
    position = s->sdb_index;
  }
  return nullptr;
}

// ---- type strings ------------------------------------------------------------------

namespace {

TypeMod makeMod(uint32_t cls, const char *name) {
  TypeMod m;
  m.tm_class = cls;
  m.tm_name = cache_string(name);
  return m;
}

// The type of a name or tag at the end of a type string.
DebugType baseOf(MerrowContext &cx, const char *p) {
  DebugType t;
  DebugModel &d = cx.debug;
  // Lower-case names are base types or typedefs: the global scope is tried first, then the current
  // scope outward. A name starting with an underscore skips the global step. An unknown name gives
  // an empty type.
  if (std::islower(static_cast<unsigned char>(*p)) || *p == '_') {
    SdbSymbol *s = nullptr;
    if (*p != '_' && d.sdb_global) s = sdb_lookup(cx, p, d.sdb_global, d.sdb_global->bl_count());
    if (!s && d.current) s = sdb_lookup(cx, p, d.current, d.current->bl_count());
    if (s) t = s->va_type;
    return t;
  }
  // A tag such as "S12" or "E3".
  SdbSymbol *s = d.current ? sdb_lookup(cx, p, d.current, d.current->bl_count()) : nullptr;
  if (!s || (s->sdb_sclass != sc_struct && s->sdb_sclass != sc_enum)) {
    if (!d.current) return t;
    // A tag can be used before its record. This makes an empty symbol, an enum for a leading E and
    // a struct otherwise, that enumeration() or structure() fills in when the record follows in
    // the same scope. Types hold a pointer to the symbol, so those built earlier see the result.
    s = sdb_new(cx, *p == 'E' ? sc_enum : sc_struct, p);
    s->sdb_line = d.line;
    appendMember(d.current, s);
    sdb_hash_enter(d.current, s);
  }
  TypeMod m = makeMod(s->sdb_sclass == sc_enum ? TC_ENUM : TC_STRUCT, p);
  m.tm_tag = s;
  t.ty_mods.push_back(m);
  return t;
}

}  // namespace

// The operators are collected outermost first and applied innermost first,
// so a long string costs no recursion.
DebugType parse_type_string(MerrowContext &cx, const char *text) {
  DebugType t;
  if (!text) return t;
  const char *p = text;
  if (*p == '`') ++p;
  std::vector<TypeMod> ops;  // outermost first
  const ProcessorDescription *pd = cx.proc.current_processor;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '(') {
      ops.push_back(makeMod(TC_FUNC, "("));
      ++p;
    } else if (c == '*' && p[1] == '.') {
      // "*.12i" is a pointer of class 12 named "*.12", and reading goes on at the i.
      const char *cp = p, *bp = p + 2;
      uint32_t cls = 0;
      while (std::isdigit(static_cast<unsigned char>(*bp))) cls = cls * 10 + static_cast<uint32_t>(*bp++ - '0');
      DB_CHECK(bp > cp + 2);
      DB_CHECK(*bp != '\0');
      TypeMod m = makeMod(TC_PTR, cache_stringN(cp, static_cast<uint32_t>(bp - cp)));
      m.tm_ptrclass = cls;
      ops.push_back(m);
      p = bp;
    } else if (c == '*') {
      ops.push_back(makeMod(TC_PTR, "*"));
      ++p;
    } else if (c == '[') {
      ++p;
      uint64_t dim = 0;
      while (std::isdigit(static_cast<unsigned char>(*p))) dim = dim * 10 + static_cast<uint64_t>(*p++ - '0');
      if (*p == ']') ++p;
      TypeMod m = makeMod(TC_ARRAY, cache_sprintf("[%" PRIu64 "]", dim));
      m.tm_dim = dim;
      ops.push_back(m);
    } else if (std::isupper(c) && !std::isdigit(static_cast<unsigned char>(p[1]))) {
      // A capital followed by a digit starts a tag, and one followed by something else is a
      // qualifier, so in "CS12" the C is a qualifier and S12 the tag.
      TypeMod m = makeMod(TC_QUAL, cache_stringN(p, 1));
      ops.push_back(m);
      ++p;
    } else {
      if (std::islower(c) || c == '_' || std::isupper(c)) {
        t = baseOf(cx, p);
      } else {
        std::fprintf(stderr, "Encountered type string %s\n", p);
      }
      break;
    }
  }
  // ty_mods runs from the innermost type to the outermost, so its back() is what the symbol itself
  // is: "(*i" gives base, pointer, function. The walk is backwards because ops was filled from the
  // outside in.
  for (size_t i = ops.size(); i-- > 0;) {
    TypeMod &m = ops[i];
    if (m.tm_class != TC_QUAL) {
      t.ty_mods.push_back(m);
      continue;
    }
    const char letter = m.tm_name[0];
    const QualifierRow *row = nullptr;
    if (pd)
      for (uint32_t k = 0; k < pd->pd_nqualifiers && !row; ++k)
        if (pd->pd_qualifiers[k].letter == letter && pd->pd_qualifiers[k].mask != 0) row = &pd->pd_qualifiers[k];
    // Also reached for each letter when no processor is chosen; the qualifier is dropped and the
    // rest of the type kept.
    if (!row) {
      std::fprintf(stderr, "Unknown qualifier %c\n", letter);
      continue;
    }
    // Neighbouring qualifiers share one entry. Its name is built by putting each letter in front,
    // and as the walk runs from the inside out, the letters end up in the order of the string.
    if (t.empty() || t.ty_mods.back().tm_class != TC_QUAL) {
      TypeMod q = makeMod(TC_QUAL, "");
      t.ty_mods.push_back(q);
    }
    TypeMod &q = t.ty_mods.back();
    q.tm_quals |= row->mask;
    q.tm_name = cache_concat(m.tm_name, q.tm_name);
  }
  return t;
}

// ---- defines and queries -----------------------------------------------------------------

const char *sdb_define(MerrowContext &cx, const char *name) {
  auto it = cx.debug.defines.find(name ? name : "");
  return it == cx.debug.defines.end() ? nullptr : it->second.c_str();
}

bool sdb_has_framptr(MerrowContext &cx) { return sdb_define(cx, "frameptr") != nullptr; }

// Parsed once and cached, so a define added after the first call has no effect. Base 0 lets the
// text choose the radix: "0x10" is 16 and "010" is 8.
int64_t sdb_frameptr(MerrowContext &cx) {
  DebugModel &d = cx.debug;
  if (!d.frameptrCached) {
    DB_CHECK_TEXT(sdb_has_framptr(cx), "sdb_has_framptr()");
    const char *text = sdb_define(cx, "frameptr");
    errno = 0;
    d.frameptr = text ? std::strtoll(text, nullptr, 0) : 0;
    DB_CHECK(errno == 0);
    DB_CHECK_TEXT(d.frameptr > 0, "frameptr > 0");
    d.frameptrCached = true;
  }
  return d.frameptr;
}

// Reads from the outermost part of the type inward and stops at the first pointer, so qualifiers
// on what a returned pointer points to aren't taken for the function's own.
bool isreentrant(const SdbSymbol *sym) {
  if (!sym || !isfunc(sym->va_type)) return false;
  uint64_t quals = 0;
  for (size_t i = sym->va_type.ty_mods.size(); i-- > 0;) {
    const TypeMod &m = sym->va_type.ty_mods[i];
    if (m.tm_class == TC_PTR) break;
    if (m.tm_class == TC_QUAL) quals |= m.tm_quals;
  }
  return (quals & 0x40) != 0;
}

// Takes the first location that isn't a register, of whatever kind: for LOC_FRAME the value is a
// frame offset, not an address. The outputs are left untouched when it returns false.
bool sdb_memory_location(const SdbSymbol *sym, uint64_t *value, uint32_t *seg) {
  if (!sym) return false;
  for (const SdbLocation &l : sym->va_locations)
    if (l.lo_kind != LOC_REG) {
      *value = l.lo_value;
      *seg = l.lo_space;
      return true;
    }
  return false;
}

// The address is kept on the variable record that bl_func points to, not on the function's scope;
// func must be the scope.
bool sdb_func_address(const SdbSymbol *func, uint64_t *value, uint32_t *seg) {
  DB_CHECK_TEXT(func && func->sdb_sclass == sc_func, "sp->sdb_sclass == sc_func");
  if (!func || !func->bl_func || func->bl_func->va_locations.empty()) {
    DB_CHECK_TEXT(false, "vec_size(sp->sdb_block.bl_func->sdb_var.va_locations) != 0");
    return false;
  }
  *value = func->bl_func->va_locations.front().lo_value;
  *seg = func->bl_func->va_locations.front().lo_space;
  return true;
}

// A name wins over the kind. Otherwise address 1A0 in space 2 reads " 1A0[2]", and each form has
// the leading space. A long name is cut to 62 characters by the buffer.
std::string location_text(const SdbLocation &loc) {
  char buf[64];
  if (loc.lo_name && *loc.lo_name) {
    std::snprintf(buf, sizeof buf, " %s", loc.lo_name);
  } else {
    switch (loc.lo_kind) {
      case LOC_REG: std::snprintf(buf, sizeof buf, " R%d", static_cast<int>(loc.lo_value)); break;
      case LOC_ADDR:
        std::snprintf(buf, sizeof buf, " %" PRIX64 "[%d]", loc.lo_value, static_cast<int>(loc.lo_space));
        break;
      case LOC_FRAME: std::snprintf(buf, sizeof buf, " %d", static_cast<int>(loc.lo_value)); break;
      default: std::snprintf(buf, sizeof buf, " unkown"); break;
    }
  }
  return buf;
}

bool location_compare(const SdbLocation &a, const SdbLocation &b) {
  if (a.lo_line != b.lo_line) return a.lo_line < b.lo_line;
  return a.lo_serial < b.lo_serial;
}

// The symbol's type and the current scope must be set before the call, as the check depends on
// both. It works on a copy because pd_check_location may change the location. A refused location
// is reported and left out, while the symbol stays. Functions skip the check.
void sdb_add_location(MerrowContext &cx, SdbSymbol *sym, const SdbLocation &loc) {
  SdbLocation l = loc;
  if (!isfunc(sym->va_type)) {
    const ProcessorDescription *pd = cx.proc.current_processor;
    if (!pd || !pd_check_location(cx, *pd, sym, &l, cx.debug.current)) {
      msg(1303, sym->sdb_name ? sym->sdb_name : "", location_text(l));
      return;
    }
  }
  l.lo_serial = cx.debug.serial++;
  sym->va_locations.push_back(l);
  if (cx.opt.opt_verbose >= 1)
    std::fprintf(stderr, "Added location to '%s': %s\n", sym->sdb_name ? sym->sdb_name : "", location_text(l).c_str());
}

namespace {
SdbSymbol *innermostIn(SdbSymbol *scope, const char *file, uint32_t line) {
  for (SdbSymbol *m : scope->bl_members) {
    if (m->sdb_sclass != sc_func && m->sdb_sclass != sc_block) continue;
    if (!m->bl_file || std::strcmp(m->bl_file, file) != 0 || line < m->bl_start || line > m->bl_end) continue;
    SdbSymbol *inner = innermostIn(m, file, line);
    return inner ? inner : m;
  }
  return nullptr;
}
}  // namespace

// file is compared as text with the path stored by the line marks, so it has to be in the absolute
// form cache_absolutePath gives.
SdbSymbol *sdb_innermost_block(MerrowContext &cx, const char *file, uint32_t line) {
  if (!cx.debug.sdb_global || !file) return nullptr;
  for (SdbSymbol *m : cx.debug.sdb_global->bl_members) {
    if (m->sdb_sclass != sc_module && m->sdb_sclass != sc_asmodule) continue;
    if (SdbSymbol *b = innermostIn(m, file, line)) return b;
  }
  return nullptr;
}

void sdb_print_locals(MerrowContext &cx, const SdbSymbol *scope, FILE *out) {
  for (const SdbSymbol *m : scope->bl_members) {
    if (m->sdb_sclass != sc_auto && m->sdb_sclass != sc_param && m->sdb_sclass != sc_reg &&
        m->sdb_sclass != sc_static)
      continue;
    std::fprintf(out, "%s %s = %s; ", m->sdb_name ? m->sdb_name : "", type_text(cx, m->va_type).c_str(),
                 pd_location_text(m, scope));
  }
}

// For _main the end symbol looked up is __end_of_main. Both results are null when the function has
// no named variable record.
void sdb_function_symbols(MerrowContext &cx, const SdbSymbol *func, ProgramSymbol **entry, ProgramSymbol **end) {
  *entry = *end = nullptr;
  if (!func || !func->bl_func || !func->bl_func->sdb_name) return;
  *entry = find_symbol(cx, func->bl_func->sdb_name);
  *end = find_symbol(cx, cache_concat("__end_of", func->bl_func->sdb_name));
}

uint32_t sdb_float_size(MerrowContext &cx) { return machine_has_prefix(cx, "IEEE_FLT") ? 4 : 3; }
uint32_t sdb_double_size(MerrowContext &cx) { return machine_has_prefix(cx, "IEEE_DBL") ? 4 : 3; }

bool type_has_all_quals(const DebugType &t, uint64_t mask) {
  uint64_t quals = 0;
  for (size_t i = t.ty_mods.size(); i-- > 0;) {
    if (t.ty_mods[i].tm_class == TC_PTR) break;
    if (t.ty_mods[i].tm_class == TC_QUAL) quals |= t.ty_mods[i].tm_quals;
  }
  return (quals & mask) == mask;
}

// ---- the reader -----------------------------------------------------------------------

namespace {

// Deeper nesting than any compiler writes ends the reading (the reader and
// every walk of the tree recurse once per scope).
constexpr uint32_t MAX_SCOPE_DEPTH = 256;

// One blank-separated word with its place in the SDB text. endsLine tells that a line end or the
// end of the text follows directly, which ends the prefix list and tells a bare line mark from one
// with a file name.
struct Token {
  std::string text;
  uint32_t line = 0, col = 0;
  bool endsLine = false;
};

// Reads one SDB text by recursive descent into the shared debug model. line_ and col_ are places
// in the SDB text, used for messages; d_.line and d_.file are the source position from the latest
// line mark, which new symbols and locations are stamped with.
class SdbReader {
 public:
  SdbReader(MerrowContext &cx, std::string text, const char *path) : cx_(cx), d_(cx.debug), buf_(std::move(text)), path_(path) {}

  SdbSymbol *read(const char *name);

 private:
  MerrowContext &cx_;
  DebugModel &d_;
  std::string buf_;
  size_t pos_ = 0;
  uint32_t line_ = 1, col_ = 1;
  const char *path_;

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

  void advance() {
    if (buf_[pos_] == '\n') {
      ++line_;
      col_ = 1;
    } else {
      ++col_;
    }
    ++pos_;
  }

  // On success the text is never empty, which is what lets the parsers look at text[0].
  bool next(Token &t) {
    while (pos_ < buf_.size() && isSpace(buf_[pos_])) advance();
    if (pos_ >= buf_.size()) return false;
    t.line = line_;
    t.col = col_;
    const size_t start = pos_;
    while (pos_ < buf_.size() && !isSpace(buf_[pos_])) advance();
    t.text.assign(buf_, start, pos_ - start);
    t.endsLine = pos_ >= buf_.size() || buf_[pos_] == '\n' || buf_[pos_] == '\r';
    // One blank after the token is consumed as well. If that is the line end, restOfLine() would
    // return the next line, so its caller looks at endsLine first.
    if (pos_ < buf_.size()) advance();
    d_.tokLine = t.line;
    d_.tokCol = t.col;
    return true;
  }

  // The rest of the current line after leading blanks (the line end is not taken).
  std::string restOfLine() {
    while (pos_ < buf_.size() && (buf_[pos_] == ' ' || buf_[pos_] == '\t')) advance();
    const size_t start = pos_;
    while (pos_ < buf_.size() && buf_[pos_] != '\n' && buf_[pos_] != '\r') advance();
    return buf_.substr(start, pos_ - start);
  }

  [[noreturn]] void missingClose() { msg_fatal(627, ']', path_, d_.tokLine, d_.tokCol); }

  // A field of a record; the end of the file there is a record left open.
  Token field() {
    Token t;
    if (!next(t)) missingClose();
    return t;
  }

  // Through the closing "]", wherever it is; the end of the file ends it too.
  void skipRecordLenient();

  void skipRecord() {
    Token t;
    while (next(t))
      if (t.text == "]") return;
    missingClose();
  }

  void expectClose() {
    Token t;
    if (!next(t) || t.text != "]") msg_fatal(627, ']', path_, d_.tokLine, d_.tokCol);
  }

  // Reading stops at the first character that can't belong to the number, so "10a" gives 10 and a
  // word gives 0; udecimal() turns a negative number into a huge unsigned one.
  static int64_t decimal(const std::string &s) { return std::strtoll(s.c_str(), nullptr, 10); }
  static uint64_t udecimal(const std::string &s) { return static_cast<uint64_t>(std::strtoll(s.c_str(), nullptr, 10)); }

  SdbSymbol *parseScope(uint32_t sclass, uint32_t depth);
  SdbSymbol *record(char letter, uint32_t &pending);
  void almanac();
  void define();
  void enumeration();
  void structure(bool isUnion);
  SdbSymbol *variable();

  std::vector<SdbSymbol *> *faked_ = nullptr;  // faked blocks of the scope being parsed
};

// Chooses the processor from the prefix line, then parses the rest as one module scope and adds it
// to the global scope. Null means no processor or global scope is available, and sdb_read_stream
// then makes an assembler module.
SdbSymbol *SdbReader::read(const char *name) {
  Token t;
  if (!next(t) || t.text != "[p") msg_fatal(630, path_);
  std::vector<const char *> prefixes;
  if (!t.endsLine) {
    while (next(t)) {
      if (t.text == "]") break;
      prefixes.push_back(cache_string(t.text.c_str()));
      if (t.endsLine) break;
    }
  }
  d_.prefixes = prefixes;
  machine_select(cx_, prefixes);
  const ProcessorDescription *pd = cx_.proc.current_processor;
  if (!cx_.proc.done || !pd || !d_.sdb_global) return nullptr;
  bool ieeeFlt = false, ieeeDbl = false;
  for (const char *p : prefixes) {
    if (!machine_add_prefix(cx_, p)) msg(637, p, path_);
    if (std::strcmp(p, "IEEE_FLT") == 0) ieeeFlt = true;
    if (std::strcmp(p, "IEEE_DBL") == 0) ieeeDbl = true;
  }
  // baseOf copies types out of the global symbols, so the sizes must be right before the first
  // record is parsed. They are set again for each file, as its prefixes may differ.
  if (SdbSymbol *f = hashFind(d_.sdb_global, "f"); f && !f->va_type.empty()) f->va_type.ty_mods[0].tm_size = ieeeFlt ? 4 : 3;
  if (SdbSymbol *dd = hashFind(d_.sdb_global, "d"); dd && !dd->va_type.empty()) dd->va_type.ty_mods[0].tm_size = ieeeDbl ? 4 : 3;
  d_.file = nullptr;
  d_.current = d_.sdb_global;
  SdbSymbol *mod = parseScope(sc_module, 0);
  mod->sdb_name = cache_string(name);
  d_.line = 1;
  d_.current = d_.sdb_global;
  appendMember(d_.sdb_global, mod);
  return mod;
}

// Reads items up to the closing brace or the end of the text. The new scope is made current but
// isn't a member of its parent yet; the caller appends it.
SdbSymbol *SdbReader::parseScope(uint32_t sclass, uint32_t depth) {
  if (depth > MAX_SCOPE_DEPTH) msg_fatal(2184, path_, d_.tokLine, d_.tokCol);
  SdbSymbol *parent = d_.current;
  SdbSymbol *scope = sdb_new(cx_, sclass, nullptr);
  scope->sdb_parent = parent;
  scope->sdb_index = parent ? parent->bl_count() : 0;
  scope->bl_start = d_.line;
  scope->bl_file = d_.file;
  if (sclass == sc_func) {
    DB_CHECK_TEXT(d_.lastfun != nullptr, "lastfun != NULL");
    scope->bl_func = d_.lastfun;
    if (d_.lastfun) scope->sdb_name = d_.lastfun->sdb_name;
  }
  d_.current = scope;
  std::vector<SdbSymbol *> faked;
  std::vector<SdbSymbol *> *outerFaked = faked_;
  faked_ = &faked;
  uint32_t first = d_.line, last = d_.line;
  uint32_t pending = sc_block;
  uint32_t counter = 0;
  SdbSymbol *lastClosed = nullptr;
  auto widen = [&] {
    if (d_.line > last || last == 0) last = d_.line;
    if (first == 0 || (d_.line != 0 && d_.line < first)) first = d_.line;
  };
  Token t;
  while (next(t)) {
    const std::string &s = t.text;
    if (s == "{") {
      SdbSymbol *child = parseScope(pending, depth + 1);
      child->bl_inline = d_.inlineNumber;
      appendMember(d_.current, child);
      lastClosed = child;
      if (child->sdb_sclass == sc_func) counter = 0;
      pending = sc_block;
      widen();
    } else if (s == "}") {
      if (parent == d_.sdb_global) d_.inlineNumber = 0;
      break;
    } else if (s[0] == '"') {
      d_.line = static_cast<uint32_t>(std::strtoul(s.c_str() + 1, nullptr, 10));
      if (!t.endsLine) {
        const std::string file = restOfLine();
        if (!file.empty()) {
          const char *abs = cache_absolutePath(file.c_str());
          if (!d_.file || std::strcmp(abs, d_.file) != 0) {
            d_.file = abs;
            sdb_add_filename(cx_, d_.current, abs, d_.line);
            // Lines of two files can't be compared, so the scope's line range starts anew at the
            // file change.
            first = last = d_.line;
          }
        }
      }
      widen();
    } else if (s[0] == '[' && s.size() >= 2 && s[1] >= 'a' && s[1] <= 'v') {
      if (SdbSymbol *v = record(s[1], pending)) {
        if (isfunc(v->va_type)) {
          // The "{" after this record opens the function's body: parseScope takes lastfun as its
          // bl_func, and pending makes the scope a function.
          d_.lastfun = v;
          // The value of the _inlined$ symbol becomes the inline number, 0 if there is none, and
          // is passed on to the locals and scopes that follow.
          const ProgramSymbol *ps = find_symbol(cx_, cache_concat("_inlined$", v->sdb_name));
          v->va_inline = ps ? static_cast<uint32_t>(ps->sy_value) : 0;
          d_.inlineNumber = v->va_inline;
          pending = sc_func;
        } else if (v->sdb_sclass == sc_auto || v->sdb_sclass == sc_param) {
          v->va_inline = d_.inlineNumber;
        }
      }
    } else if (s[0] == '[') {
      pending = sc_block;
    } else if (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-') {
      const int64_t n = decimal(s);
      if (d_.lastfun) {
        // For a function, "} 120 5 7" sets the size to 120 and bl_extra to 120, 5, 7. Clearing
        // lastfun keeps the later numbers from replacing the size, and numbers past the fourth are
        // only counted.
        d_.lastfun->va_size = static_cast<uint64_t>(n);
        d_.lastfun = nullptr;
      }
      if (counter < 4 && lastClosed) lastClosed->bl_extra[counter] = static_cast<uint32_t>(n);
      ++counter;
    } else {
      msg_fatal(631, s, path_, t.line, t.col);
    }
  }
  scope->bl_end = last;
  scope->bl_start = first;
  // A faked block has no brace of its own and lasts until the scope around it ends.
  for (SdbSymbol *f : faked) f->bl_end = d_.line;
  faked_ = outerFaked;
  d_.current = parent;
  return scope;
}

// The record after "[" and a letter; a variable record returns its symbol.
SdbSymbol *SdbReader::record(char letter, uint32_t &pending) {
  switch (letter) {
    case 'a': almanac(); return nullptr;
    case 'd': define(); return nullptr;
    case 'e': enumeration(); return nullptr;
    case 's': structure(false); return nullptr;
    case 'u': structure(true); return nullptr;
    case 'v': return variable();
    default: pending = sc_block; return nullptr;
  }
}

void SdbReader::almanac() {
  Token t;
  if (!next(t) || t.text[0] == ']') {
    msg(2181, path_);
    if (t.text != "]") skipRecord();
    return;
  }
  auto &table = t.text[0] == 'r' ? d_.almanacR : d_.almanacM;
  if (t.text[0] != 'r' && t.text[0] != 'm') {
    msg(2182, path_);
    skipRecord();
    return;
  }
  // An entry without a value is one more than the entry before it, and the start at -1 makes a
  // leading one 0: "A=5 B C=9 D" gives 5, 6, 9, 10.
  int64_t value = -1;
  while (true) {
    t = field();
    if (t.text == "]") return;
    std::string entry = t.text.substr(0, 64);
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) {
      value = decimal(entry.substr(eq + 1));
      entry.resize(eq);
    } else {
      value = static_cast<int64_t>(static_cast<uint64_t>(value) + 1);  // wraps, as a 64-bit counter does
    }
    for (char &c : entry) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    table[entry] = value;
  }
}

void SdbReader::define() {
  Token name = field(), value = field(), close;
  if (!next(close) || close.text != "]") {
    msg(1292, path_);
    if (close.text != "]") skipRecordLenient();
    return;
  }
  // emplace keeps the first value of a name, unlike the almanac tables, where the last one wins.
  d_.defines.emplace(name.text, value.text);
}

void SdbReader::skipRecordLenient() {
  Token t;
  while (next(t))
    if (t.text == "]") return;
}

void SdbReader::enumeration() {
  Token name = field(), tag = field();
  TRACE_ENTER("enumdecl", "%s", name.text.c_str());
  Token t = field();
  DebugType under;
  if (t.text[0] == '`') {
    under = parse_type_string(cx_, t.text.c_str());
    t = field();
  }
  std::vector<SdbEnumValue> values;
  while (t.text != "]") {
    SdbEnumValue v;
    v.name = cache_string(t.text.c_str());
    Token val = field();
    if (val.text == "]") {
      values.push_back(v);
      break;
    }
    v.value = decimal(val.text);
    values.push_back(v);
    t = field();
  }
  SdbSymbol *e = recordLookup(cx_, name.text.c_str());
  // An empty enum here is the one baseOf made for an early use and is filled in; one that has
  // values already is left alone and a new symbol is made.
  if (!e || e->sdb_sclass != sc_enum || !e->en_values.empty()) {
    e = sdb_new(cx_, sc_enum, name.text.c_str());
    e->sdb_line = d_.line;
    appendMember(d_.current, e);
    sdb_hash_enter(d_.current, e);
  }
  e->en_tag = tag.text == "." ? nullptr : cache_string(tag.text.c_str());
  e->en_size = under.empty() ? 0 : under.ty_mods[0].tm_size;
  e->en_values = std::move(values);
  TRACE_EXIT("enumdecl", "%u", static_cast<unsigned>(e->en_count()));
}

void SdbReader::structure(bool isUnion) {
  Token name = field(), uni = field(), tag = field(), size = field();
  TRACE_ENTER("structdecl", "%s %s", name.text.c_str(), tag.text.c_str());
  (void)uni;
  std::vector<SdbMember> members;
  Token t = field();
  while (t.text != "]") {
    SdbMember m;
    m.sm_type = parse_type_string(cx_, t.text.c_str());
    DB_CHECK_TEXT(!m.sm_type.empty(), "tp");
    Token n = field();
    // A count is told from a name by its leading digit; "3a" makes the member an array of 3, while
    // a plain number is read past.
    if (std::isdigit(static_cast<unsigned char>(n.text[0]))) {
      if (n.text.back() == 'a') {
        TypeMod a;
        a.tm_class = TC_ARRAY;
        a.tm_dim = udecimal(n.text);
        a.tm_name = cache_sprintf("[%" PRIu64 "]", a.tm_dim);
        m.sm_type.ty_mods.push_back(a);
      }
      n = field();
    }
    // If the record ends inside a member, that member is dropped and the complete ones are kept.
    if (n.text == "]") break;
    m.sm_name = n.text == "." ? nullptr : cache_string(n.text.c_str());
    Token sz = field();
    if (sz.text == "]") break;
    m.sm_size = udecimal(sz.text);
    Token off = field();
    if (off.text == "]") break;
    m.sm_offset = udecimal(off.text);
    t = field();
    if (t.text[0] == ':') {
      const char *p = t.text.c_str() + 1;
      char *end = nullptr;
      // ":3:5" is a bit-field 3 bits wide at bit offset 5.
      m.sm_bitwidth = static_cast<uint32_t>(std::strtoul(p, &end, 10));
      if (*end == ':') m.sm_bitoff = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10));
      t = field();
    }
    members.push_back(std::move(m));
  }
  // The lookup must follow the members. A struct that points to itself makes baseOf create its
  // symbol while the members are parsed, and this finds and fills that one; an earlier lookup
  // would miss it and leave two.
  SdbSymbol *s = recordLookup(cx_, name.text.c_str());
  if (!s || s->sdb_sclass != sc_struct || !s->st_members.empty()) {
    s = sdb_new(cx_, sc_struct, name.text.c_str());
    s->sdb_line = d_.line;
    appendMember(d_.current, s);
    sdb_hash_enter(d_.current, s);
  }
  s->st_union = isUnion ? 1 : 0;
  s->st_tag = tag.text == "." ? nullptr : cache_string(tag.text.c_str());
  s->st_size = udecimal(size.text);
  s->st_members = std::move(members);
  TRACE_EXIT("structdecl", "%" PRIu64, s->st_size);
}

// Returns the new or the earlier symbol, or null when the record is refused or is a local outside
// a function. Null makes parseScope leave the function state alone.
SdbSymbol *SdbReader::variable() {
  Token name = field(), src = field(), type = field(), count = field(), cls = field(), size = field();
  DebugType ty = parse_type_string(cx_, type.text.c_str());
  const uint64_t dim = udecimal(count.text);
  if (!count.text.empty() && count.text.back() == 'a') {
    TypeMod a;
    a.tm_class = TC_ARRAY;
    a.tm_dim = dim;
    a.tm_name = cache_sprintf("[%" PRIu64 "]", dim);
    ty.ty_mods.push_back(a);
  }
  uint32_t sclass;
  switch (cls.text[0]) {
    case 'a': sclass = sc_auto; break;
    case 'e': sclass = sc_extern; break;
    case 'p': sclass = sc_param; break;
    case 'r': sclass = sc_reg; break;
    case 's': sclass = sc_static; break;
    case 't': sclass = sc_typedef; break;
    default: msg_fatal(629, cls.text, path_, cls.line, cls.col);
  }
  if (cls.text == "]" || size.text == "]") missingClose();
  const uint64_t vsize = udecimal(size.text);
  const char *vname = cache_string(name.text.c_str());
  const char *alias = nullptr;
  SdbLocation loc;
  loc.lo_file = d_.file ? d_.file : cache_string("nofile");
  loc.lo_line = d_.line;
  if (sclass != sc_typedef) {
    Token where = field();
    if (where.text == "]") missingClose();
    const char *w = cache_string(where.text.c_str());
    // Register names are tried first for each class that has a location, so a word that names a
    // register isn't read as an offset or symbol.
    const int reg = machine_register_index(cx_, w);
    if (reg >= 0) {
      loc.lo_kind = LOC_REG;
      loc.lo_value = static_cast<uint64_t>(reg);
      loc.lo_name = w;
    } else if (sclass == sc_reg) {
      msg(1304, w);
      // The rest of the record has to be read past, or its tokens would be taken as items of the
      // scope.
      skipRecord();
      return nullptr;
    } else if (sclass == sc_auto || sclass == sc_param) {
      loc.lo_kind = LOC_FRAME;
      loc.lo_value = static_cast<uint64_t>(decimal(where.text));
      loc.lo_name = vname;
    } else {
      // With name F12 and location Acount, the alias becomes F12 and the symbol is known as
      // _count.
      if (sclass == sc_static && vname[0] == 'F' && std::isalpha(static_cast<unsigned char>(w[0]))) {
        alias = vname;
        vname = cache_concat("_", w + 1);
      }
      if (w[0] == '@') {
        loc.lo_kind = LOC_ADDR;
        loc.lo_value = udecimal(where.text.substr(1));
        loc.lo_space = cx_.opt.fake_abs_seg;
      } else {
        loc.lo_kind = LOC_SYMBOL;
        loc.lo_name = vname;
        uint64_t value = 0;
        uint32_t seg = 0;
        if (symbol_location(cx_, vname, &value, &seg)) {
          loc.lo_kind = LOC_ADDR;
          loc.lo_value = value;
          loc.lo_space = seg;
        }
      }
    }
    if (loc.lo_kind == LOC_ADDR && isBitType(ty))
      for (size_t i = ty.ty_mods.size(); i-- > 0;)
        if (ty.ty_mods[i].tm_class != TC_QUAL) {
          // The low three bits of the location's value are the bit position, so 131 gives 131 & 7
          // = 3. It goes on the outermost part of the type that isn't a qualifier.
          ty.ty_mods[i].tm_bitpos = static_cast<uint8_t>(loc.lo_value & 7);
          break;
        }
  }
  expectClose();

  SdbSymbol *cur = d_.current;
  if ((sclass == sc_auto || sclass == sc_param) && (cur->sdb_sclass == sc_module || cur == d_.sdb_global))
    return nullptr;

  if (SdbSymbol *e = recordLookup(cx_, alias ? alias : vname)) {
    if (e->sdb_sclass != sclass) {
      msg(1305, vname);
      return nullptr;
    }
    // A later extern or static record may complete an earlier one, such as size 0 followed by 20.
    // A smaller size, or a different size in another class, is reported and the earlier symbol
    // kept.
    if ((sclass == sc_extern || sclass == sc_static) && e->va_size <= vsize) {
      e->va_type = ty;
      e->va_size = vsize;
    } else if (e->va_size != vsize) {
      msg(1306, static_cast<int64_t>(e->va_size), static_cast<int64_t>(vsize), vname);
      return nullptr;
    }
    if (sclass != sc_typedef) {
      if (!isfunc(e->va_type)) {
        const ProcessorDescription *pd = cx_.proc.current_processor;
        // The check comes before the comparison because it can change loc, and the stored
        // locations have been through it too.
        if (!pd || !pd_check_location(cx_, *pd, e, &loc, cur)) {
          msg(1303, vname, location_text(loc));
          return e;
        }
      }
      for (const SdbLocation &o : e->va_locations) {
        if (o.lo_line != loc.lo_line || o.lo_endline != loc.lo_endline || o.lo_kind != loc.lo_kind) continue;
        if ((o.lo_file == nullptr) != (loc.lo_file == nullptr)) continue;
        if (o.lo_file && std::strcmp(o.lo_file, loc.lo_file) != 0) continue;
        bool same = false;
        switch (loc.lo_kind) {
          case LOC_REG: case LOC_FRAME: same = o.lo_value == loc.lo_value; break;
          case LOC_ADDR: same = o.lo_value == loc.lo_value && o.lo_space == loc.lo_space; break;
          default: same = o.lo_name && loc.lo_name && std::strcmp(o.lo_name, loc.lo_name) == 0; break;
        }
        if (same) return e;
      }
      if (!cx_.opt.opt_fake_redef) {
        if (!e->va_locations.empty()) e->va_locations.back().lo_endline = loc.lo_line;
        sdb_add_location(cx_, e, loc);
        return e;
      }
      // -k: the redefinition opens a block of its own.
      SdbSymbol *fb = sdb_new(cx_, sc_block, nullptr);
      fb->sdb_flags = SDB_FAKED;
      fb->bl_start = d_.line;
      fb->bl_file = d_.file;
      appendMember(cur, fb);
      if (faked_) faked_->push_back(fb);
      // Later declarations go into the faked block until parseScope restores the current scope.
      d_.current = fb;
      cur = fb;
    }
  }
  SdbSymbol *v = sdb_new(cx_, sclass, vname);
  v->sdb_line = d_.line;
  v->va_srcname = cache_string(src.text.c_str());
  v->va_alias = alias;
  v->va_size = vsize;
  v->va_type = std::move(ty);
  v->va_dim = dim;
  appendMember(cur, v);
  if (sclass != sc_typedef) sdb_add_location(cx_, v, loc);
  sdb_hash_enter(cur, v);
  return v;
}

}  // namespace

// Never returns null: a null fp, an empty file, or one for which read() gives null leads to an
// empty assembler module called name. For empty text machine_select still runs, with no prefixes.
SdbSymbol *sdb_read_stream(MerrowContext &cx, FILE *fp, const char *path, const char *name) {
  std::string text;
  if (fp) {
    cx.debug.sdbRead = true;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
  }
  SdbSymbol *mod = nullptr;
  if (text.empty()) {
    machine_select(cx, {});
  } else {
    SdbReader r(cx, std::move(text), path);
    mod = r.read(name);
  }
  if (!mod) {
    mod = sdb_new(cx, sc_asmodule, name);
    cx.debug.line = 1;
    if (cx.debug.sdb_global) appendMember(cx.debug.sdb_global, mod);
  }
  return mod;
}

// Modules are remembered by the absolute path of the .sdb file, so main.obj and main.asm both lead
// to main.sdb and share one module, named after the first. A file that can't be opened is
// remembered too, as an assembler module, and isn't tried again.
SdbSymbol *sdb_read_module(MerrowContext &cx, const char *name) {
  const char *path = cache_absolutePath(cache_concat(cache_stripExtension(name), ".sdb"));
  auto it = cx.debug.filesRead.find(path);
  if (it != cx.debug.filesRead.end()) return it->second;
  TRACEF("reading SDB file %s", path);
  FILE *fp = std::fopen(path, "rb");
  SdbSymbol *mod = sdb_read_stream(cx, fp, path, name);
  if (fp) std::fclose(fp);
  cx.debug.filesRead.emplace(path, mod);
  return mod;
}

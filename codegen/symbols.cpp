// Symbols and the global symbol table: one table by lexical name holding
// the innermost visible declaration; a declaration at a deeper level hides
// the outer one (s_shadow) until its scope closes.
#include <cstring>
#include <string>
#include <string_view>

#include "codegen/core.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

void stampNew(CodeGen &cg, SymbolRecord *s, const char *name) {
  s->s_serial = ++cg.symSerial;
  s->s_basename = s->s_lexname = s->s_callname = name;
  s->s_type = cg.tyVoid;
  s->s_filename = cg.rd.srcFile;
  s->s_line = cg.rd.srcLine;
  s->s_module = cg.rd.inputCounter;
  s->s_level = static_cast<uint16_t>(cg.rd.autmark.size());
  s->s_block = cg.rd.blocks.empty() ? 0 : cg.rd.blocks.back();
  cg.allSymbols.push_back(s);
}

}  // namespace

void symbols_init(CodeGen &cg) {
  cg.symtab.clear();
  cg.symtab.reserve(199);
  // Room for the basic types' symbols and a small unit's, made at once
  // rather than by six doublings; and for a few nested scopes.
  cg.allSymbols.reserve(64);
  cg.rd.autmark.reserve(8);
  cg.rd.blocks.reserve(8);
}

SymbolRecord *symNew(CodeGen &cg, const char *name) {
  SymbolRecord *s = cg.symbols.make();
  stampNew(cg, s, cache_string(name));
  return s;
}

SymbolRecord *symFake(CodeGen &cg) {
  SymbolRecord *s = cg.symbols.make();
  stampNew(cg, s, cache_string("Fake"));
  s->s_flags |= SF_FAKE;
  s->s_block = cg.rd.srcLine;
  return s;
}

SymbolRecord *symFind(CodeGen &cg, const char *name) {
  auto it = cg.symtab.find(std::string_view(name));
  return it == cg.symtab.end() ? nullptr : it->second;
}

// A name found is looked up by its bytes; only a new name makes a key.
SymbolRecord *symLookup(CodeGen &cg, const char *name) {
  auto it = cg.symtab.find(std::string_view(name));
  if (it != cg.symtab.end() && it->second) {
    SymbolRecord *s = it->second;
    return s->s_class == SC_SDECL && s->s_real ? s->s_real : s;
  }
  SymbolRecord *s = symNew(cg, name);
  if (it != cg.symtab.end()) it->second = s;
  else cg.symtab.emplace(std::string(name), s);
  s->s_installed = true;
  return s;
}

// A name the table does not hold yet (the basic types', entered first into
// the empty table): made and entered by one insertion, without the search
// symLookup makes first (which, in a table of a few names, compares the
// name with each of them).
SymbolRecord *symEnter(CodeGen &cg, const char *name) {
  SymbolRecord *s = symNew(cg, name);
  cg.symtab.emplace(std::string(name), s);
  s->s_installed = true;
  return s;
}

SymbolRecord *symInstall(CodeGen &cg, SymbolRecord *sym) {
  auto it = cg.symtab.find(std::string_view(sym->s_lexname));
  if (it == cg.symtab.end()) {
    cg.symtab[sym->s_lexname] = sym;
    sym->s_installed = true;
    return sym;
  }
  SymbolRecord *old = it->second;
  if (old->s_level != sym->s_level) {
    sym->s_shadow = old;
    it->second = sym;
    sym->s_installed = true;
    return sym;
  }
  // The same level: the existing record stays; an array declared larger
  // gives its type.
  if (typeUnqual(sym->s_type) && typeUnqual(sym->s_type)->t_item == T_ARRAY &&
      typeSizeof(sym->s_type) > typeSizeof(old->s_type))
    old->s_type = sym->s_type;
  return old;
}

const char *symCallName(const SymbolRecord *sym) {
  return typeIsFunction(sym->s_type) && sym->s_callname ? sym->s_callname : sym->s_basename;
}

const char *symSrcName(const SymbolRecord *sym) {
  if (sym->s_storage == STOR_STATIC && sym->s_level >= 2 && sym->s_realname) return sym->s_realname;
  if (sym->s_lexname && sym->s_lexname[0] == '_' && !(sym->s_flags & SF_FAKE)) return sym->s_lexname + 1;
  if (sym->s_class != SC_SDECL && sym->s_class != SC_EDECL && !sym->s_ismemb && sym->s_lexname) return sym->s_lexname;
  return sym->s_realname ? sym->s_realname : sym->s_lexname;
}

void blockEnter(CodeGen &cg) {
  cg.rd.autmark.push_back(cg.rd.srcLine);
  cg.rd.blocks.push_back(++cg.rd.nextBlock);
}

void blockExit(CodeGen &cg) {
  if (cg.rd.autmark.empty()) {
    icodeError(cg);
    return;
  }
  cg.rd.autmark.pop_back();
  if (!cg.rd.blocks.empty()) cg.rd.blocks.pop_back();
  const uint16_t level = static_cast<uint16_t>(cg.rd.autmark.size());
  // Every declaration above the new level leaves the table; an outer one it
  // hid comes back.  The shadow chains only lead to shallower levels.
  for (auto it = cg.symtab.begin(); it != cg.symtab.end();) {
    SymbolRecord *s = it->second;
    if (s->s_level <= level) {
      ++it;
      continue;
    }
    s->s_installed = false;
    SymbolRecord *outer = s->s_shadow;
    while (outer && outer->s_level > level) outer = outer->s_shadow;
    if (outer) {
      it->second = outer;
      ++it;
    } else {
      it = cg.symtab.erase(it);
    }
  }
}

// Symbols the code generator makes itself: blank and "Fake" records,
// temporaries of a function's trees ("%s$%d"), recycled temporaries,
// absolute byte arrays, the symbols of string literals ("STR_%u") and label
// numbers; and the storage of functions: the parameter area ("?" and the
// call name), the auto area ("??" and the call name), the layout of the
// parameters in the parameter area, the parameter symbols of functions that
// are only declared and the assembly names of compiled-stack locals
// ("%s@%s").  None of these symbols enters the global table.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "codegen/core.h"
#include "codegen/progdata.h"
#include "codegen/target.h"
#include "common/alert.h"
#include "common/stringcache.h"

namespace {

// s_flags bits of made symbols.
constexpr uint64_t SF_ABSMADE = 0x100000;   // made for an absolute address
constexpr uint64_t SF_STRING = 0x80000;     // a string literal's symbol
constexpr uint64_t SF_AREA = 0x8000;        // a function's parameter or auto area
constexpr uint64_t SF_PARAM = 0x40;
constexpr uint64_t SF_INMEMORY = 0x4000;

bool isPointer(const TypeRecord *t) {
  const TypeRecord *u = typeUnqual(const_cast<TypeRecord *>(t));
  return u && u->t_item == T_PTR;
}

bool isBitType(const TypeRecord *t) {
  const TypeRecord *u = typeUnqual(const_cast<TypeRecord *>(t));
  return u && u->t_item == T_BASIC && u->t_arith == ARITH_BIT && u->t_size == 0;
}

// The first function along the owner chain.
const SymbolRecord *owningFunction(const SymbolRecord *s) {
  for (size_t guard = 0; s && guard < 4096; ++guard, s = s->s_owner)
    if (typeIsFunction(s->s_type)) return s;
  return nullptr;
}

void initTemp(CodeGen &cg, SymbolRecord *t, SymbolRecord *func, TreeNode *node, bool listed) {
  t->s_basename = t->s_callname = cache_sprintf("%s$%u", func->s_basename, t->s_serial);
  t->s_storage = STOR_AUTO;
  t->s_owner = func;
  t->s_class = SC_VAR;
  t->s_type = node && node->t_type ? node->t_type : cg.tyVoid;
  if (func->s_track & TR_STACKED) t->s_space = cg.spStack;
  if (isBitType(t->s_type)) t->s_type = cg.basicTypes["uc"];
  if (isPointer(t->s_type)) symPoint(cg, t);
  if (std::find(func->s_autos.begin(), func->s_autos.end(), t) == func->s_autos.end()) func->s_autos.push_back(t);
  if (listed) {
    std::vector<SymbolRecord *> &g = symData(cg, func).gentemps;
    if (std::find(g.begin(), g.end(), t) == g.end()) g.push_back(t);
  }
  if (cg.pointGraphComplete && isPointer(t->s_type) && node) {
    PointRecord *mine = symPoint(cg, t);
    cg.data.pointers.insert(mine);
    if (node->t_sym && symData(cg, node->t_sym).point) {
      PointRecord *theirs = symData(cg, node->t_sym).point;
      mine->p_flags = theirs->p_flags;
      mine->size = theirs->size;
      pointAddTargets(cg, mine, theirs->targets);
    }
    const uint32_t size = ptr_sizeFromTargets(cg, mine);
    TypeRecord *level = typeUnqual(t->s_type);
    if (level && level->t_size != size) {
      TypeRecord *copy = typeDerive(cg, level->t_next, T_PTR);
      copy->t_size = size;
      t->s_type = typeQualify(cg, copy, typeQuals(t->s_type));
    }
  }
}

}  // namespace

SymData &symData(CodeGen &cg, const SymbolRecord *sym) { return cg.data.syms[sym]; }

SymbolRecord *symNewBlank(CodeGen &cg) {
  SymbolRecord *s = cg.symbols.make();
  s->s_serial = ++cg.symSerial;
  s->s_type = cg.tyVoid;
  s->s_filename = cg.rd.srcFile;
  s->s_line = cg.rd.srcLine;
  s->s_module = cg.rd.inputCounter;
  cg.allSymbols.push_back(s);
  return s;
}

SymbolRecord *symNewFake(CodeGen &cg) { return symFake(cg); }

SymbolRecord *symNewTemp(CodeGen &cg, SymbolRecord *func, TreeNode *node) {
  SymbolRecord *t = symNewFake(cg);
  initTemp(cg, t, func, node, true);
  return t;
}

SymbolRecord *symFakeFor(CodeGen &cg, SymbolRecord *sym, TreeNode *node) {
  SymData &d = symData(cg, sym);
  SymbolRecord *&slot = cg.data.recycled[{sym, d.fakecount}];
  if (!slot) slot = symNewFake(cg);
  d.fakecount++;
  initTemp(cg, slot, sym, node, false);
  return slot;
}

void symResetTemps(CodeGen &cg, SymbolRecord *func) {
  SymData &d = symData(cg, func);
  for (SymbolRecord *t : d.gentemps) {
    auto it = std::find(func->s_autos.begin(), func->s_autos.end(), t);
    if (it != func->s_autos.end()) func->s_autos.erase(it);
  }
  d.gentemps.clear();
  d.fakecount = 0;
}

SymbolRecord *symAbsArray(CodeGen &cg, const char *name, uint64_t quals, uint32_t count, uint64_t address) {
  SymbolRecord *s = symNewFake(cg);
  s->s_basename = s->s_lexname = s->s_callname = cache_string(name);
  s->s_storage = STOR_EXTERN;
  TypeRecord *elem = typeBasic(cg, 1, ARITH_UNSIGNED);
  TypeRecord *a = typeDerive(cg, elem, T_ARRAY);
  typeUnqual(a)->t_dim = count;
  s->s_type = typeQualify(cg, a, quals);
  s->s_flags |= SF_ABSADDR | SF_ABSMADE;
  s->s_address = address;
  return s;
}

SymbolRecord *absFuncSym(CodeGen &cg, uint64_t address, TypeRecord *type) {
  if (address == 0 && cg.data.nullFunc) return cg.data.nullFunc;
  SymbolRecord *s = symNewFake(cg);
  s->s_basename = s->s_callname = cache_sprintf("%llu", static_cast<unsigned long long>(address));
  s->s_storage = STOR_EXTERN;
  s->s_class = SC_VAR;
  s->s_type = type ? type : typeDerive(cg, cg.tyVoid, T_FTN);
  s->s_flags |= SF_ABSADDR | SF_ABSMADE;
  s->s_address = address;
  s->s_track |= TR_FUNCTION;
  if (address == 0) cg.data.nullFunc = s;
  return s;
}

SymbolRecord *symForAbsAddr(CodeGen &cg, uint64_t address, TypeRecord *type, TypeRecord *type2, bool flag) {
  if (typeIsFunction(type)) return absFuncSym(cg, address, type);
  return space_symbol(cg, type, type2, address, flag);
}

SymbolRecord *strSym(CodeGen &cg, uint32_t n) {
  SymbolRecord *&s = cg.data.strSyms[n];
  if (s) return s;
  s = symNewFake(cg);
  s->s_basename = s->s_callname = cache_sprintf("STR_%u", n);
  s->s_space = cg.spCode;
  s->s_storage = STOR_STATIC;
  s->s_class = SC_VAR;
  s->s_type = cg.tyStringLit;
  s->s_level = 0;
  s->s_flags |= SF_STRING;
  return s;
}

int64_t labelFor(CodeGen &cg, const void *scope, int64_t n) {
  if (!scope) n = ++cg.rd.nextLabel;
  auto key = std::make_pair(scope, n);
  auto it = cg.data.labels.find(key);
  if (it != cg.data.labels.end()) return it->second;
  const int64_t label = ++cg.rd.nextLabel;
  cg.data.labels.emplace(key, label);
  return label;
}

int64_t newLabel(CodeGen &cg) { return labelFor(cg, nullptr, 0); }

// ---- function areas --------------------------------------------------------------

namespace {

const char *areaName(CodeGen &cg, SymbolRecord *func, SymbolRecord *area, const char *prefix) {
  const char *call = typeIsFunction(func->s_type) && func->s_callname ? func->s_callname : func->s_basename;
  const char *name = cache_sprintf("%s%s", prefix, call);
  if (func->s_storage == STOR_EXTERN || func->s_storage == STOR_STATIC) {
    auto it = cg.staticNames.find(name);
    if (it != cg.staticNames.end() && it->second != area) {
      area->s_realname = call;
      area->s_filename = func->s_filename;
      return cache_sprintf("%s%s", prefix, symClashName(area));
    }
    cg.staticNames[name] = area;
  }
  return name;
}

}  // namespace

void funcMakeAreaSyms(CodeGen &cg, SymbolRecord *func) {
  SymData &d = symData(cg, func);
  if (d.area) return;
  const SymbolRecord *fn = owningFunction(func);
  const bool stacked = fn && (fn->s_track & TR_STACKED);
  TypeRecord *ftype = typeUnqual(func->s_type);
  TypeRecord *ret = ftype && ftype->t_item == T_FTN ? ftype->t_next : cg.tyVoid;

  SymbolRecord *a = symNewFake(cg);
  a->s_owner = func;
  a->s_storage = STOR_PARAM;
  symData(cg, func).area = a;
  a->s_level = func->s_level;
  a->s_type = ret ? ret : cg.tyVoid;
  a->s_class = SC_VAR;
  a->s_flags |= SF_AREA;
  if (func->s_flags & SF_ABSMADE) a->s_flags |= SF_ABSADDR;
  a->s_basename = a->s_callname = areaName(cg, func, a, "?");
  a->s_space = stacked ? cg.spStack : symPlace(cg, a);
  if (stacked) a->s_offset = 0 - typeSizeof(a->s_type);

  SymbolRecord *b = symNewFake(cg);
  b->s_owner = func;
  b->s_storage = STOR_AUTO;
  b->s_level = func->s_level;
  b->s_class = SC_VAR;
  b->s_flags |= SF_AREA;
  symData(cg, func).autoarea = b;
  b->s_basename = b->s_callname = areaName(cg, func, b, "??");
  b->s_space = stacked ? cg.spStack : symPlace(cg, b);
}

SymbolRecord *funcParamAreaSym(CodeGen &cg, SymbolRecord *func) {
  funcMakeAreaSyms(cg, func);
  return symData(cg, func).area;
}

SymbolRecord *funcAutoAreaSym(CodeGen &cg, SymbolRecord *func) {
  funcMakeAreaSyms(cg, func);
  return symData(cg, func).autoarea;
}

SymbolRecord *funcParamSym(CodeGen &cg, SymbolRecord *func, size_t i) {
  if (cg.pointGraphComplete && !typeIsFunction(func->s_type)) {
    const SymData &d = symData(cg, func);
    if (d.point)
      for (PointRecord *t : d.point->targets)
        if (t->p_sym && !t->p_sym->s_paramlist.empty()) {
          if (i < t->p_sym->s_paramlist.size()) return t->p_sym->s_paramlist[i];
          msg_fatal(1094);
        }
  }
  if (func->s_paramlist.empty()) return nullptr;
  if (i >= func->s_paramlist.size()) msg_fatal(1094);
  return func->s_paramlist[i];
}

uint32_t funcLayoutParams(CodeGen &cg, SymbolRecord *func) {
  SymbolRecord *area = funcParamAreaSym(cg, func);
  VarSpace *space = area->s_space;
  const bool stacked = func->s_track & TR_STACKED;
  uint32_t r = 0;
  for (SymbolRecord *p : func->s_paramlist) {
    p->s_flags = (p->s_flags | SF_PARAM | SF_INMEMORY);
    p->s_storage = STOR_PARAM;
    const uint32_t size = typeSizeof(p->s_type);
    const uint32_t a = typeUnqual(p->s_type) ? typeUnqual(p->s_type)->t_align : 0;
    // Parameters travel in memory: the register a target passes one in is
    // chosen with the function entry.
    if (stacked) {
      r = (r + size + a) & ~a;
      p->s_offset = 0 - r;
    } else {
      p->s_space = space;
      const uint32_t o = (r + a) & ~a;
      p->s_offset = area->s_offset + o;
      r = o + size;
    }
  }
  return r;
}

void funcDeclParamSyms(CodeGen &cg, SymbolRecord *func) {
  TypeRecord *f = typeUnqual(func->s_type);
  if (!f || f->t_item != T_FTN || !func->s_paramlist.empty()) return;
  for (size_t i = 0; i < f->t_params.size(); ++i) {
    SymbolRecord *p = symNewFake(cg);
    p->s_basename = p->s_callname = cache_sprintf("%s$%zu", func->s_basename, i);
    p->s_type = f->t_params[i];
    p->s_owner = func;
    p->s_class = SC_VAR;
    p->s_storage = STOR_PARAM;
    p->s_space = symPlace(cg, p);
    func->s_paramlist.push_back(p);
  }
  funcLayoutParams(cg, func);
}

void funcLocalName(CodeGen &cg, SymbolRecord *func, SymbolRecord *sym) {
  if (func->s_track & TR_STACKED) return;
  const char *fn = func->s_basename;
  if (fn[0] == '_' && std::isalpha(static_cast<unsigned char>(fn[1]))) ++fn;
  const char *real = sym->s_realname ? sym->s_realname : sym->s_basename;
  const char *n = real && *real ? real + 1 : "";
  // "<function>@<name>", joined without the formatter (a local of every
  // function of the program and its libraries passes here).
  std::string joined;
  joined.reserve(std::strlen(fn) + std::strlen(n) + 1);
  joined += fn;
  joined += '@';
  joined += n;
  const char *name = cache_view(joined.data(), joined.size());
  auto it = cg.staticNames.find(joined);
  if (it != cg.staticNames.end() && it->second != sym) name = cache_sprintf("%s@%s_%u", fn, n, sym->s_serial);
  else if (it == cg.staticNames.end()) cg.staticNames.emplace(std::move(joined), sym);
  sym->s_basename = sym->s_callname = name;
}

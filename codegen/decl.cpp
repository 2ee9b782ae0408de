// Declaration records ("[v") and the tag records of structs, unions and
// enums ("[s", "[u", "[c", "[n"): each builds its symbols, enters them in the
// global table with their scope, merges a redeclaration with the earlier one
// and gives objects their storage space.
//
//   [v <name> `<type> ['<type>] [~<attrs>] [@X<n>] <count> <storage>[<rest>] [<C name>] ]
//   [s S<n> {[:<bits>] `<type> ['<type>] <count>} ]
//   [c E<n> {<value>} .. ]
//   [n S<n>|E<n> <C name> {<member name>} ]
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codegen/core.h"
#include "codegen/icrecords.h"
#include "codegen/target.h"
#include "codegen/progdata.h"
#include "codegen/rewrite.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/stringcache.h"

// A unique assembly name for a symbol whose name is taken: the C name with
// the source file's base name and the serial number.
const char *symClashName(const SymbolRecord *sym) {
  const char *n = sym->s_realname ? sym->s_realname : sym->s_callname;
  std::string file = sym->s_filename ? sym->s_filename : "";
  size_t slash = file.rfind('/');
  if (slash != std::string::npos) file.erase(0, slash + 1);
  bool plain = !file.empty();
  for (size_t i = 0; i < file.size() && file[i] != '.'; ++i)
    if (!std::isalnum(static_cast<unsigned char>(file[i])) && file[i] != '_') plain = false;
  if (!plain) return cache_sprintf("%s$F%u", n, sym->s_serial);
  size_t dot = file.rfind('.');
  if (dot != std::string::npos) file.resize(dot);
  return cache_sprintf("%s@%s$F%u", n, file.c_str(), sym->s_serial);
}

namespace {

bool isClose(const char *w) { return w && std::strcmp(w, "]") == 0; }

// Whether a count expression is made of constants and operators without
// effects (names and dereferences only below a sizeof), so that folding
// it outside any function cannot reach a call, an assignment or a jump.
bool foldableCount(const TreeNode *t, bool underSizeof, uint32_t depth) {
  static const uint32_t kSizeof = static_cast<uint32_t>(icodeKeyword("#"));
  if (!t || depth > 2000) return false;
  const uint32_t props = kOperators[t->t_op].props;
  if (props & (SIDEFX | CTLOP)) return false;
  switch (props & ARITY) {
    case NULLARY:
      return t->t_op == OP_CONST || t->t_op == OP_FCONST || t->t_op == OP_TYPE || (underSizeof && t->t_op == OP_ID);
    case UNARY:
      if (t->t_op == OP_STAR && !underSizeof) return false;
      return foldableCount(t->t_left, underSizeof || t->t_op == kSizeof, depth + 1);
    case BINARY:
      return foldableCount(t->t_left, underSizeof, depth + 1) && foldableCount(t->t_right, underSizeof, depth + 1);
    default: return false;
  }
}

// The element count: a constant, or a constant converted to a type.
bool readCount(CodeGen &cg, IcodeStream &st, int64_t &value, TypeRecord *&type) {
  std::vector<TreeNode *> list;
  const bool ok = readExprWords(cg, st, list);
  bool good = false;
  if (ok && list.size() == 1 && list[0]->t_op == OP_CONST) {
    value = list[0]->t_val;
    type = list[0]->t_type;
    good = true;
  } else if (ok && list.size() == 3 && list[0]->t_op == OP_CONV && list[1]->t_op == OP_CONST &&
             list[2]->t_op == OP_TYPE) {
    value = list[1]->t_val;
    type = list[2]->t_type;
    good = true;
  } else if (ok) {
    // Any other expression (an enumeration constant, a sizeof, arithmetic
    // on them) is built, lowered and folded; it must end as a constant.
    TreeNode *t = buildtree(cg, list);
    if (t && t->t_op != OP_CONST && foldableCount(t, false, 0)) t = optimise_tree(cg, t);
    if (t && t->t_op == OP_CONV && t->t_left && t->t_left->t_op == OP_CONST && t->t_right) {
      value = t->t_left->t_val;
      type = t->t_right->t_type;
      good = true;
    } else if (t && t->t_op == OP_CONST) {
      value = t->t_val;
      type = t->t_type;
      good = true;
    } else {
      msg(721);
    }
    free_tree(cg, t);
  }
  for (TreeNode *n : list) free_node(cg, n);
  return good;
}

TypeRecord *readTypeWord(CodeGen &cg, const char *w) {
  if (!w || w[0] != '`') {
    icodeError(cg);
    return cg.tyVoid;
  }
  TypeRecord *t = typeParse(cg, w + 1);
  return t ? t : cg.tyVoid;
}

TypeRecord *arrayOf(CodeGen &cg, TypeRecord *elem, int64_t n) {
  TypeRecord *a = typeDerive(cg, elem, T_ARRAY);
  TypeRecord *level = typeUnqual(a);
  level->t_dim = static_cast<uint32_t>(n);
  return a;
}

TypeRecord *functionLevel(TypeRecord *t) { return typeUnqual(t) && typeUnqual(t)->t_item == T_FTN ? typeUnqual(t) : nullptr; }

void mergeInto(CodeGen &cg, SymbolRecord *old, SymbolRecord *sym, bool defines) {
  if ((sym->s_flags & SF_ABSADDR) && !(old->s_flags & SF_ABSADDR)) {
    old->s_flags |= SF_ABSADDR;
    old->s_address = sym->s_address;
    old->s_track |= TR_VOLATILE;
  }
  if ((sym->s_flags & SF_LIBRARY) && defines) old->s_flags |= SF_LIBRARY;
  if (!old->s_section) old->s_section = sym->s_section;
  TypeRecord *newType = sym->s_type;
  const bool oldDecl = old->s_flags & SF_EXTERN;
  for (uint64_t bit : {uint64_t(Q_CONST), uint64_t(Q_VOLATILE)}) {
    if (oldDecl && !(typeQuals(old->s_type) & bit) && (typeQuals(newType) & bit)) old->s_type = newType;
    if (!defines && !(typeQuals(newType) & bit) && (typeQuals(old->s_type) & bit))
      newType = typeQualify(cg, newType, bit);
  }
  if ((typeQuals(old->s_type) | typeQuals(newType)) & Q_MINTZL) {
    old->s_type = typeQualify(cg, old->s_type, Q_MINTZL);
    newType = typeQualify(cg, newType, Q_MINTZL);
  }
  // Functions declared without a prototype take the parameters of the
  // definition; their parameters are not compared.
  if (!typeCompare(cg, old->s_type, newType, true) || ((old->s_flags ^ sym->s_flags) & SF_REGPARAM))
    msg_fatal(1098, old->s_lexname, old->s_filename ? old->s_filename : "", old->s_line);
  if (defines) {
    old->s_flags &= ~SF_EXTERN;
    old->s_filename = cg.rd.srcFile;
    old->s_line = cg.rd.srcLine;
    if (TypeRecord *f = functionLevel(old->s_type)) {
      old->s_paramlist.clear();
      f->t_flags &= ~TF_NOPARAMCHECK;
    }
  }
}

}  // namespace

void readVarRecord(CodeGen &cg, IcodeStream &st) {
  const char *nameWord = getToken(cg, st);
  if (!nameWord || isClose(nameWord)) {
    icodeError(cg);
    return;
  }
  SymbolRecord *sym = symNew(cg, escapeName(nameWord));
  sym->s_realname = sym->s_basename;
  sym->s_class = SC_VAR;
  if (cg.rd.libraryCode) sym->s_flags |= SF_LIBRARY;

  sym->s_type = readTypeWord(cg, getToken(cg, st));
  const char *w = getToken(cg, st);
  if (w && w[0] == '\'') w = getToken(cg, st);
  if (w && w[0] == '~') {
    if (std::strcmp(w, "~T0") != 0) {
      // A run of T-numbers, each naming an attribute set of this stream.
      for (const char *p = w + 1; *p == 'T';) {
        const char *q = p + 1;
        while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
        auto it = cg.rd.attrSets.find(std::string(p, static_cast<size_t>(q - p)));
        if (it == cg.rd.attrSets.end()) {
          msg_once(714);
          sym->s_attrs.clear();
          break;
        }
        sym->s_attrs.push_back(it->second);
        p = q;
      }
    }
    w = getToken(cg, st);
  }
  if (w && w[0] == '@') {
    if (w[1] == 'X') {
      auto it = cg.rd.sectionByNumber.find(static_cast<uint32_t>(icrec::decimal(w + 2)));
      sym->s_section = it == cg.rd.sectionByNumber.end() ? nullptr : it->second;
    } else {
      icodeError(cg);
    }
    w = nullptr;
  }
  if (w) pushBackToken(st, w);

  int64_t count = 0;
  TypeRecord *countType = cg.tyInt;
  if (!readCount(cg, st, count, countType)) {
    // Damaged: the rest of the record goes.
    while (const char *x = getToken(cg, st))
      if (isClose(x)) break;
    return;
  }
  if (count < 0) {
    msg(740);
    count = 0;
  }
  const TypeRecord *ct = typeUnqual(countType);
  if ((ct && ct->t_name && (std::strcmp(ct->t_name, "x") == 0 || std::strcmp(ct->t_name, "ux") == 0)) || count >= 2)
    sym->s_type = arrayOf(cg, sym->s_type, count);
  const bool defines = count != 0;
  sym->s_level = static_cast<uint16_t>(cg.rd.autmark.size());

  // The storage word and what follows its letter.
  const char *storage = getToken(cg, st);
  if (!storage || isClose(storage)) msg_fatal(267);
  const char *rest = storage + 1;
  SymbolRecord *fn = cg.rd.curFunc;
  switch (icrec::toUpper(static_cast<unsigned char>(storage[0]))) {
    case 'A':
      sym->s_storage = STOR_AUTO;
      sym->s_owner = fn;
      if (fn) sym->s_track |= fn->s_track & TR_STACKED;
      break;
    case 'E':
      sym->s_storage = STOR_EXTERN;
      sym->s_level = 0;
      break;
    case 'P':
    case 'R':
      sym->s_storage = STOR_PARAM;
      sym->s_owner = fn;
      sym->s_flags |= SF_HASVALUE | (icrec::toUpper(static_cast<unsigned char>(storage[0])) == 'R' ? uint64_t(SF_REGPARAM) : uint64_t(0));
      sym->s_argno = static_cast<uint32_t>(icrec::decimal(rest, &rest));
      if (fn) sym->s_track |= fn->s_track & TR_STACKED;
      break;
    case 'S':
      sym->s_storage = STOR_STATIC;
      sym->s_owner = sym->s_level >= 2 ? fn : nullptr;
      break;
    case 'T':
      sym->s_storage = STOR_NONE;
      sym->s_class = SC_TYPE;
      break;
    default: msg_fatal(267);
  }
  if (sym->s_storage == STOR_EXTERN && !defines && !(sym->s_flags & SF_ABSADDR))
    if (const NameAddr *e = cg.opt.sfrs.find(sym->s_lexname)) {
      sym->s_flags |= SF_ABSADDR;
      sym->s_address = e->address;
      sym->s_track |= TR_VOLATILE;
    }

  if (TypeRecord *f = functionLevel(sym->s_type)) {
    sym->s_track |= TR_FUNCTION;
    if (*rest == '?') {
      ++rest;
      if (!defines) f->t_flags |= TF_NOPARAMCHECK;
    } else {
      if (*rest == 'f') ++rest, f->t_flags |= TF_COUNTED;
      uint32_t n = 0;
      while (std::isdigit(static_cast<unsigned char>(*rest)) && n < 1000) n = n * 10 + static_cast<uint32_t>(*rest++ - '0');
      f->t_nparams = static_cast<uint8_t>(n);
      if (*rest == 'v') ++rest, f->t_flags |= TF_VARIADIC;
    }
  }
  if (typeQuals(sym->s_type) & Q_VOLATILE) sym->s_track |= TR_VOLATILE;
  if (*rest == '@') {
    ++rest;
    if (std::isdigit(static_cast<unsigned char>(*rest))) {
      sym->s_flags |= SF_ABSADDR;
      sym->s_address = std::strtoull(rest, const_cast<char **>(&rest), 10);
    } else {
      const char *start = rest;
      while (std::isalnum(static_cast<unsigned char>(*rest)) || *rest == '_') ++rest;
      std::string base(start, static_cast<size_t>(rest - start));
      if (*rest == '+' && !base.empty()) {
        sym->s_base = symLookup(cg, base.c_str());
        sym->s_address = std::strtoull(rest + 1, const_cast<char **>(&rest), 10);
        sym->s_track |= sym->s_base->s_track & TR_VOLATILE;
      } else {
        icodeError(cg);
      }
    }
  }
  // Parameter types of a function, each after a back quote.
  if (*rest == '`') {
    TypeRecord *f = functionLevel(sym->s_type);
    std::string types(rest);
    size_t at = 0;
    while (at < types.size() && types[at] == '`') {
      size_t next = types.find('`', at + 1);
      std::string one = types.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      TypeRecord *pt = typeParse(cg, one.c_str());
      if (f && pt) f->t_params.push_back(pt);
      at = next == std::string::npos ? types.size() : next;
    }
  } else if (*rest) {
    icodeError(cg);
  }
  if (!defines) sym->s_flags |= SF_EXTERN;
  if (sym->s_class == SC_TYPE) {
    const char *close = getToken(cg, st);
    if (!isClose(close)) {
      icodeError(cg);
      if (close) pushBackToken(st, close);
    }
    if (cg.staticNames.count(sym->s_lexname)) sym->s_basename = sym->s_callname = symClashName(sym);
    else cg.staticNames[sym->s_lexname] = sym;
    symInstall(cg, sym);
    return;
  }
  if (sym->s_storage == STOR_EXTERN && !typeIsFunction(sym->s_type))
    for (const auto &b : cg.opt.bTable)
      if (std::strcmp(b.first, sym->s_lexname) == 0) sym->s_track |= TR_VOLATILE;
  if (sym->s_storage != STOR_PARAM && sym->s_storage != STOR_AUTO) sym->s_offset = static_cast<uint32_t>(++cg.rd.nextLabel);

  const char *close = getToken(cg, st);
  if (!isClose(close)) {
    if (sym->s_storage == STOR_STATIC && close) {
      sym->s_realname = escapeName(close);
      close = getToken(cg, st);
    }
    if (!isClose(close)) msg_fatal(722);
  }

  // A parameter or auto never merges with another function's symbol of
  // the same name and level: it hides it, as a declaration of an inner
  // scope does.
  SymbolRecord *inst = nullptr;
  if (SymbolRecord *same = symFind(cg, sym->s_lexname);
      same && same->s_level == sym->s_level && (sym->s_storage == STOR_PARAM || sym->s_storage == STOR_AUTO) &&
      same->s_owner != sym->s_owner) {
    sym->s_shadow = same;
    cg.symtab[sym->s_lexname] = sym;
    sym->s_installed = true;
    inst = sym;
  } else {
    inst = symInstall(cg, sym);
  }
  if (inst != sym && inst->s_class == 0) {
    // Only looked up before (a forward reference): the declaration fills it.
    const uint32_t serial = inst->s_serial;
    *inst = *sym;
    inst->s_serial = serial;
    inst->s_installed = true;
    sym->s_installed = false;
    sym->s_discarded = true;
    sym = inst;
    inst = sym;
  }
  if (inst == sym) {
    if (typeIsFunction(sym->s_type)) {
      // Reentrant by qualifier or by the stack model, unless qualified
      // nonreentrant: parameters and autos then live on the stack.  A
      // target that saves fixed frames instead leaves the choice to the
      // stack models.
      const uint64_t q = typeQuals(sym->s_type);
      if (!(q & Q_NONREENTRANT) && ((q & Q_REENTRANT) || cg.opt.stackModel == STACK_REENTRANT) && !mach_savesFrames(cg))
        sym->s_track |= TR_STACKED;
    } else if (sym->s_storage == STOR_PARAM && fn) {
      fn->s_paramlist.push_back(sym);
      funcLocalName(cg, fn, sym);
    } else if (sym->s_storage == STOR_AUTO && fn) {
      fn->s_autos.push_back(sym);
      funcLocalName(cg, fn, sym);
    } else if (sym->s_storage == STOR_EXTERN || sym->s_storage == STOR_STATIC) {
      if (sym->s_lexname && text_hasPrefix(sym->s_lexname, "___kv8")) sym->s_flags |= SF_LIBRARY;
      allocQueueAdd(cg, sym);
      // An extern and a static of one name in two modules: the static takes
      // a name of its own, the extern keeps the C name.
      auto taken = cg.staticNames.find(sym->s_lexname);
      if (sym->s_storage == STOR_EXTERN) {
        if (taken == cg.staticNames.end()) cg.staticNames[sym->s_lexname] = sym;
        else if (taken->second->s_storage == STOR_STATIC && defines && taken->second != sym) {
          SymbolRecord *st0 = taken->second;
          st0->s_basename = st0->s_callname = symClashName(st0);
          taken->second = sym;
        }
      } else if (sym->s_level < 2) {
        if (taken != cg.staticNames.end() && taken->second != sym) sym->s_basename = sym->s_callname = symClashName(sym);
        else cg.staticNames[sym->s_lexname] = sym;
      }
      if (sym->s_storage == STOR_STATIC && sym->s_level >= 2 && fn) {
        const char *fname = fn->s_basename;
        if (fname[0] == '_' && icrec::isAlpha(static_cast<unsigned char>(fname[1]))) ++fname;
        sym->s_basename = sym->s_callname = cache_sprintf("%s@%s", fname, sym->s_realname);
        fn->s_statics.push_back(sym);
      }
    }
  } else {
    mergeInto(cg, inst, sym, defines);
    sym->s_installed = false;
    sym->s_discarded = true;
    sym = inst;
  }
  if (sym->s_storage == STOR_AUTO || sym->s_storage == STOR_EXTERN || sym->s_storage == STOR_PARAM ||
      sym->s_storage == STOR_STATIC)
    sym->s_space = symPlace(cg, sym);
  if ((sym->s_flags & SF_ABSADDR) && sym->s_section) {
    msg(1422);
    sym->s_section = nullptr;
  }
  sym->s_block = cg.rd.blocks.empty() ? 0 : cg.rd.blocks.back();
  if (typeIsFunction(sym->s_type) && defines) {
    if (sym->s_func) msg(237, sym->s_lexname);
    sym->s_flags &= ~SF_EXTERN;
    cg.rd.curFunc = sym;
    cg.rd.curFuncLevel = sym->s_level;
    cg.rd.bodyOpen = false;
  }
}

void readStructRecord(CodeGen &cg, IcodeStream &st, bool isUnion) {
  const char *tagWord = getToken(cg, st);
  if (!tagWord || isClose(tagWord)) {
    icodeError(cg);
    return;
  }
  SymbolRecord *tag = symLookup(cg, tagWord);
  TypeRecord *type = tag->s_class == SC_SDECL && typeUnqual(tag->s_type) && typeUnqual(tag->s_type)->t_item == T_STRUCT
                         ? typeUnqual(tag->s_type)
                         : nullptr;
  if (!type) {
    type = typeNew(cg, T_STRUCT);
    type->t_tag = tag;
    tag->s_class = SC_SDECL;
    tag->s_type = type;
  }
  tag->s_basename = tag->s_callname = cache_sprintf("S%u", tag->s_serial);
  type->t_name = tag->s_basename;
  if (isUnion) {
    type->t_flags |= TF_UNION;
    tag->s_flags |= SF_UNION;
  }
  type->t_members.clear();
  // Members up to "]": each reads at least one word.
  // A struct with a volatile member is volatile as a whole.
  auto finish = [&] {
    typeLayoutStruct(cg, type);
    for (const SymbolRecord *m : type->t_members)
      if (typeQuals(m->s_type) & Q_VOLATILE) {
        tag->s_type = typeQualify(cg, tag->s_type, Q_VOLATILE);
        break;
      }
  };
  while (const char *w = getToken(cg, st)) {
    if (isClose(w)) {
      finish();
      return;
    }
    SymbolRecord *m = symFake(cg);
    m->s_flags &= ~SF_FAKE;
    m->s_ismemb = 1;
    m->s_struct = type;
    m->s_owner = tag;
    m->s_basename = m->s_lexname = m->s_callname = cache_sprintf("%s$%zu", tag->s_basename, type->t_members.size());
    m->s_realname = nullptr;
    if (w[0] == ':') {
      m->s_isbitfld = 1;
      m->s_bitwidth = static_cast<uint32_t>(std::strtoul(w + 1, nullptr, 10));
      w = getToken(cg, st);
    }
    m->s_type = readTypeWord(cg, w);
    const char *next = getToken(cg, st);
    if (next && next[0] != '\'') pushBackToken(st, next);
    int64_t count = 1;
    TypeRecord *ct = cg.tyInt;
    if (!readCount(cg, st, count, ct)) continue;
    const TypeRecord *cu = typeUnqual(ct);
    if ((cu && cu->t_name && (std::strcmp(cu->t_name, "x") == 0 || std::strcmp(cu->t_name, "ux") == 0)) || count >= 2)
      m->s_type = arrayOf(cg, m->s_type, count);
    if (typeUnqual(m->s_type) && (typeUnqual(m->s_type)->t_flags & TF_HOLDSPTR)) {
      // A struct holding pointers is laid out again once pointers are sized.
      tag->s_flags |= 0x1000000;
      type->t_flags = (type->t_flags & ~uint64_t(TF_VARIADIC)) | TF_HOLDSPTR;
      if (std::find(cg.data.ptrStructs.begin(), cg.data.ptrStructs.end(), type) == cg.data.ptrStructs.end())
        cg.data.ptrStructs.push_back(type);
    }
    type->t_members.push_back(m);
  }
  icodeError(cg);
  finish();
}

void readEnumRecord(CodeGen &cg, IcodeStream &st) {
  const char *tagWord = getToken(cg, st);
  if (!tagWord || isClose(tagWord)) {
    icodeError(cg);
    return;
  }
  SymbolRecord *tag = symLookup(cg, tagWord);
  TypeRecord *type = typeNew(cg, T_ENUM);
  type->t_name = tag->s_basename;
  type->t_tag = tag;
  tag->s_class = SC_EDECL;
  tag->s_type = type;
  int64_t lo = 32767, hi = -32768;
  bool closed = false;
  while (const char *w = getToken(cg, st)) {
    if (isClose(w)) {
      closed = true;
      break;
    }
    if (std::strcmp(w, "..") == 0) continue;
    pushBackToken(st, w);
    int64_t v = 0;
    TypeRecord *ct = nullptr;
    if (!readCount(cg, st, v, ct)) continue;
    SymbolRecord *m = symFake(cg);
    m->s_flags &= ~SF_FAKE;
    m->s_ismemb = 1;
    m->s_struct = type;
    m->s_address = static_cast<uint64_t>(v);
    m->s_type = type;
    type->t_members.push_back(m);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (!closed) icodeError(cg);
  if (type->t_members.empty()) lo = hi = 0;
  if (lo < -32768 || hi > 65535 || (lo < 0 && hi > 32767)) msg(700);
  if (lo < 0) {
    type->t_arith = ARITH_SIGNED;
    type->t_size = (lo >= -128 && hi <= 127) ? 1 : 2;
  } else {
    type->t_arith = ARITH_UNSIGNED;
    type->t_size = hi < 256 ? 1 : 2;
  }
  // The alignment of the first basic type of the same size.
  type->t_align = cg.basicTypes["l"]->t_align;
  for (const char *n : {"c", "s", "i", "d"})
    if (cg.basicTypes[n]->t_size == type->t_size) {
      type->t_align = cg.basicTypes[n]->t_align;
      break;
    }
}

void readNamesRecord(CodeGen &cg, IcodeStream &st) {
  const char *tagWord = getToken(cg, st);
  if (!tagWord || isClose(tagWord)) {
    icodeError(cg);
    return;
  }
  SymbolRecord *tag = symLookup(cg, tagWord);
  const char *cname = getToken(cg, st);
  if (!cname || isClose(cname)) {
    icodeError(cg);
    return;
  }
  tag->s_realname = cache_string(cname);
  TypeRecord *type = typeUnqual(tag->s_type);
  const bool isStruct = type && type->t_item == T_STRUCT;
  if (isStruct && cname[0] != '.') {
    tag->s_basename = tag->s_callname = cache_sprintf("S%u%s", tag->s_serial, cname);
    type->t_name = tag->s_basename;
  }
  size_t i = 0;
  while (const char *w = getToken(cg, st)) {
    if (isClose(w)) {
      if (isStruct && type->t_size) structMatchTag(cg, tag);
      return;
    }
    if (type && (type->t_item == T_STRUCT || type->t_item == T_ENUM) && i < type->t_members.size()) {
      SymbolRecord *m = type->t_members[i];
      m->s_realname = cache_string(w);
      m->s_lexname = m->s_realname;
      m->s_basename = m->s_callname = isStruct ? cache_sprintf("%s$%s", tag->s_basename, w) : m->s_realname;
    } else {
      icodeError(cg);
    }
    ++i;
  }
  icodeError(cg);
}

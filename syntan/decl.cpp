// Declarations (see decl.h).
//
// A declarator is read into a list of derivations (pointer with its
// qualifiers, array with its bound, function with its parameters) in the
// order they bind to the name; the type is then built from the specifier
// type outwards, one derivation at a time, pushing the type built so far
// into an anonymous typedef wherever one level cannot hold the next step
// (a qualified pointer, a pointer to an array or a function, an array of
// arrays).
#include "syntan/decl.h"

#include <cstring>
#include <vector>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/registry.h"
#include "common/stringcache.h"
#include "c/common/cmode.h"
#include "syntan/context.h"
#include "syntan/expr.h"
#include "syntan/icwriter.h"
#include "syntan/optab.h"
#include "syntan/qualifiers.h"
#include "syntan/stmt.h"
#include "syntan/symtab.h"
#include "syntan/typestr.h"

namespace syn {
namespace {

struct Deriv {
  enum Kind { Ptr, Array, Func } kind;
  uint64_t quals = 0;
  ExprNode *dim = nullptr;
  bool unsized = false;
  ProtoList *proto = nullptr;
  uint16_t fnflags = 0;
  ParserSymbol *params = nullptr;  // the parameter chain of a function suffix
};

// Counts one level of the recursive declaration routines; past the limit
// the construct is reported as too complex and the rest of the statement
// is skipped.
struct DeclDepth {
  Syn &s;
  bool ok;
  explicit DeclDepth(Syn &run) : s(run), ok(++run.declNesting <= Syn::kMaxNesting) {
    if (!ok && run.declNesting == Syn::kMaxNesting + 1) {
      msg(286);
      lex_skipStatement(run);
    }
  }
  ~DeclDepth() { --s.declNesting; }
};

struct Declarator {
  ParserSymbol *sym = nullptr;
  const char *file = nullptr;  // where the name was written
  uint32_t line = 0;
  std::vector<Deriv> derivs;  // in binding order, nearest the name first
  ParserSymbol *params = nullptr;  // parameters of the outermost function suffix at the name
  bool isFuncDecl = false;         // the name's own level is a function suffix
  uint64_t fnQuals = 0;            // qualifiers written after that parameter list
};

bool isTypedefName(Syn &s, int tok) {
  return tok == OP_IDENT && s.lex.sym && s.lex.sym->sy_sclass == SC_TYPEDEF;
}

// Moves the type built so far behind an anonymous typedef and returns a
// fresh level that links to it.
ParserType wrap(Syn &s, const ParserType &t) {
  ParserSymbol *anon = symNewAnon(s);
  anon->sy_sclass = SC_TYPEDEF;
  anon->sy_declared = 1;
  anon->sy_type = t;
  ParserType link;
  link.ty_basic = TLINK;
  link.ty_link = anon;
  return link;
}

void addQuals(Syn &s, uint64_t &to, uint64_t q) {
  if (to & q) msg(258);
  to |= q;
  const uint64_t nearB = s.quals.role[QR_NEAR], farB = s.quals.role[QR_FAR];
  if (nearB && farB && (to & nearB) && (to & farB)) msg(259);
}

void applyDerivs(Syn &s, ParserType &cur, const std::vector<Deriv> &d) {
  for (size_t i = d.size(); i-- > 0;) {
    const Deriv &x = d[i];
    switch (x.kind) {
      case Deriv::Ptr:
        if (cur.ty_modif != MNORM) cur = wrap(s, cur);
        typeAddPointer(s, cur);
        if (x.quals) {
          cur = wrap(s, cur);
          cur.ty_qualif = x.quals;
        }
        break;
      case Deriv::Array:
        if (cur.ty_modif == MFUNC) msg(280);
        if (cur.ty_modif != MNORM || (cur.ty_basic == TLINK && cur.ty_link && cur.ty_link->sy_type.ty_modif == MFUNC && !cur.ty_ref))
          cur = wrap(s, cur);
        cur.ty_modif = MARRAY;
        cur.ty_dimexpr = x.dim;
        cur.ty_dim = 0;
        if (x.dim) {
          int64_t v = 0;
          if (const_eval(s, x.dim, v)) cur.ty_dim = static_cast<uint64_t>(v);
        }
        break;
      case Deriv::Func:
        if (cur.ty_modif == MARRAY) msg(282);
        else if (cur.ty_modif == MFUNC) msg(281);
        if (cur.ty_modif != MNORM) cur = wrap(s, cur);
        cur.ty_modif = MFUNC;
        cur.ty_proto = x.proto;
        cur.ty_fnflags = x.fnflags;
        break;
    }
  }
}

ParserSymbol *structSpec(Syn &s, uint32_t tagClass, uint32_t offset);
ParserSymbol *enumSpec(Syn &s);
void parseDeclarator(Syn &s, Declarator &d, uint32_t context);

// parameter-list: ( [ parameter { , parameter } [ , ... ] ] ) | ( identifier-list )
// Whether `p`'s name is already on the parameter chain.  A name given twice
// is mostly one symbol, which linked again would make the chain a loop; but
// a list's first identifier is read before the list's scope opens, so a
// second one of its name is declared as a symbol of its own.
bool onChain(const ParserSymbol *chain, const ParserSymbol *p) {
  for (const ParserSymbol *q = chain; q; q = q->sy_next)
    if (q == p || std::strcmp(q->sy_name, p->sy_name) == 0) return true;
  return false;
}

ProtoList *paramList(Syn &s, uint16_t &fnflags, ParserSymbol *&chain, bool krAllowed) {
  SymTab &t = s.syms;
  chain = nullptr;
  fnflags = 0;
  DeclDepth depth(s);
  if (!depth.ok) return nullptr;
  const bool savedMember = t.memberSwitch;
  t.memberSwitch = false;
  chain = nullptr;
  ParserSymbol **tail = &chain;
  int tok = lex_next(s);
  fnflags = tok == OP_RPAREN ? 0 : 1;
  ++t.level;
  ++s.paramLists;
  std::vector<ParserType> entries;
  bool sawKr = false, sawProto = false;
  const bool chainParams = t.level == 1 && krAllowed;
  uint32_t index = 0;
  if (tok != OP_RPAREN) {
    lex_pushBack(s, tok);
    for (;;) {
      tok = lex_next(s);
      if (tok == T_DOTS) {
        if (sawKr) msg(275);
        ParserType dots;
        dots.ty_basic = TDOTS;
        entries.push_back(dots);
        tok = lex_next(s);
        break;
      }
      if (tok == OP_IDENT && !isTypedefName(s, tok)) {
        // A K&R identifier.
        if (!krAllowed) msg(276);
        if (sawProto) msg(277);
        sawKr = true;
        if (chainParams && onChain(chain, s.lex.sym)) {
          // Reported, and not declared again: the parameter of that name
          // stays the one the body and the declarations find.
          msg(278, s.lex.sym->sy_name);
        } else {
          ParserSymbol *p = symDeclare(s, s.lex.sym, SC_PARAM, nullptr, nullptr);
          p->sy_file = s.lex.file;
          p->sy_line = s.lex.line;
          p->sy_type.ty_basic = TINT;
          if (chainParams) {
            p->sy_flags |= SY_ISPARAM;
            *tail = p;
            tail = &p->sy_next;
          }
        }
      } else {
        lex_pushBack(s, tok);
        if (sawKr) msg(277);
        sawProto = true;
        DeclSpec specs;
        decl_specs(s, specs, krAllowed ? CTX_PROTO_KR : CTX_PROTO);
        if (specs.sclass && specs.sclass != SC_REGISTER) msg_fatal(267);
        Declarator d;
        parseDeclarator(s, d, CTX_PROTO);
        ParserType ty = specs.type;
        applyDerivs(s, ty, d.derivs);
        if (ty.ty_modif == MFUNC) {
          ty = wrap(s, ty);
          typeAddPointer(s, ty);
        }
        ParserType entry = ty;
        if (entry.ty_modif == MARRAY) {
          entry.ty_modif = MNORM;
          entry.ty_dimexpr = nullptr;
          entry.ty_dim = 0;
          typeAddPointer(s, entry);
        }
        typeResolveLink(s, entry);
        entries.push_back(entry);
        const bool isVoid = typeIsBasic(ty, TVOID);
        if (d.sym && !isVoid) {
          ParserSymbol *p = d.sym;
          if (p->sy_sclass != SC_NONE && p->sy_lev != t.level) p = symDeclare(s, p, SC_PARAM, &ty, nullptr);
          else if (p->sy_sclass == SC_NONE) p = symDeclare(s, p, SC_PARAM, &ty, nullptr);
          else msg(278, p->sy_name);
          p->sy_flags |= specs.flags & SY_REGVAR;
          if (s.opt.lexTypes && !p->sy_lextype) {
            ParserType lex = specs.lex;
            applyDerivs(s, lex, d.derivs);
            s.lexTypes.push_back(lex);
            p->sy_lextype = &s.lexTypes.back();
          }
          if (chainParams && !onChain(chain, p)) {
            p->sy_flags |= SY_ISPARAM | SY_TYPED | VARARG;
            p->sy_index = ++index;
            *tail = p;
            tail = &p->sy_next;
          }
        }
      }
      tok = lex_next(s);
      if (tok == OP_ASSIGN) {
        msg(279);
        msg(194);
        lex_skipStatement(s);
        tok = lex_next(s);
        break;
      }
      if (tok == OP_COMMA) continue;
      break;
    }
    if (tok != OP_RPAREN) {
      msg(194);
      lex_pushBack(s, tok);
    }
  }
  --t.level;
  --s.paramLists;
  t.memberSwitch = savedMember;
  if (entries.empty()) return nullptr;
  ProtoList *list = proto_new(s);
  list->entries = std::move(entries);
  return list;
}

// declarator: { * { qualifier } } ( identifier | ( declarator ) | <none> ) { [ [dim] ] | ( params ) }
void parseDeclarator(Syn &s, Declarator &d, uint32_t context) {
  DeclDepth depth(s);
  if (!depth.ok) return;
  std::vector<uint64_t> ptrs;
  int tok = lex_next(s);
  while (tok == OP_MUL) {
    uint64_t q = 0;
    tok = lex_next(s);
    while (tok == T_QUAL) {
      addQuals(s, q, s.lex.qual);
      tok = lex_next(s);
    }
    ptrs.push_back(q);
  }
  // In parameter and automatic contexts the pointer written just before
  // the name also takes the qualifiers of -A.
  const bool autoContext = context == CTX_PROTO || context == CTX_PROTO_KR || context == SC_PARAM || context == SC_AUTO;
  if (autoContext && tok == OP_IDENT && !ptrs.empty()) ptrs.back() |= s.quals.autoAllowed;
  Declarator inner;
  bool haveInner = false;
  if (tok == OP_IDENT && !(context == CTX_TYPENAME && isTypedefName(s, tok))) {
    d.sym = s.lex.sym;
    d.file = s.lex.file;
    d.line = s.lex.line;
    s.syms.memberSwitch = false;
  } else if (tok == OP_LPAREN) {
    const int t2 = lex_next(s);
    lex_pushBack(s, t2);
    if (t2 != OP_RPAREN && t2 != T_SCLASS && t2 != OP_TYPE && !isTypedefName(s, t2) && t2 != T_QUAL) {
      parseDeclarator(s, inner, context);
      haveInner = true;
      lex_expect(s, OP_RPAREN, ")");
    } else {
      lex_pushBack(s, tok);
    }
  } else {
    lex_pushBack(s, tok);
  }
  if (haveInner) {
    d.sym = inner.sym;
    d.file = inner.file;
    d.line = inner.line;
  }
  // Suffixes.
  std::vector<Deriv> suffixes;
  bool firstArray = true;
  for (;;) {
    tok = lex_next(s);
    if (tok == OP_LBRACKET) {
      Deriv x{Deriv::Array};
      tok = lex_next(s);
      if (tok == OP_RBRACKET) {
        if (!firstArray) msg(283);
        x.unsized = true;
        x.dim = expr_iconst(s, 0, tounsign(TINDEX));
        x.dim->op = OP_ICONST;
      } else {
        lex_pushBack(s, tok);
        x.dim = expr_const(s, EXPR_DIM);
        int64_t v = 0;
        if (!x.dim || !const_eval(s, x.dim, v)) {
          if (!x.dim) msg(188);
        } else if (v < 1) {
          msg(284);
        }
        tok = lex_next(s);
        if (tok != OP_RBRACKET) {
          msg(310);
          lex_pushBack(s, tok);
        }
      }
      firstArray = false;
      suffixes.push_back(x);
    } else if (tok == OP_LPAREN) {
      Deriv x{Deriv::Func};
      x.proto = paramList(s, x.fnflags, x.params, context != CTX_PROTO && context != CTX_PROTO_KR && context != SUMEM);
      suffixes.push_back(x);
      // "interrupt N" and "using N" after the list are trailing function
      // specifiers with a value, read after the declarator.
      const uint64_t valued = s.quals.role[QR_INTERRUPT] | s.quals.role[QR_USING];
      for (tok = lex_next(s); tok == T_QUAL && !(s.lex.qual & valued); tok = lex_next(s))
        if (suffixes.size() == 1) d.fnQuals |= s.lex.qual;
      lex_pushBack(s, tok);
    } else if (tok == OP_ATTR) {
      attr_parseList(s, s.lex.attrText);
    } else if (tok == T_SECTION) {
      continue;
    } else {
      lex_pushBack(s, tok);
      break;
    }
  }
  // Binding order: the inner declarator, the suffixes, then the pointers
  // from the last written to the first.
  if (haveInner) {
    d.derivs = inner.derivs;
    d.params = inner.params;
    d.isFuncDecl = inner.isFuncDecl;
    d.fnQuals = inner.fnQuals;
  } else if (!suffixes.empty() && suffixes[0].kind == Deriv::Func) {
    d.params = suffixes[0].params;
    d.isFuncDecl = true;
  }
  for (const Deriv &x : suffixes) d.derivs.push_back(x);
  for (size_t i = ptrs.size(); i-- > 0;) {
    Deriv x{Deriv::Ptr};
    x.quals = ptrs[i];
    d.derivs.push_back(x);
  }
}

// The two type strings of a declaration must agree: for a parameter whose
// lexical type is an array nothing is compared; for a bit-field the size of
// the semantic type must not exceed the lexical one's; otherwise the strings
// are equal.  Only typedef names may make them differ, so declarations that
// use none are checked.
void checkLexical(Syn &s, const ParserSymbol *p) {
  const ParserType &lex = *p->sy_lextype;
  if (p->sy_sclass == SC_PARAM && lex.ty_modif == MARRAY) return;
  if (p->sy_flags & SY_BITFIELD) {
    DB_CHECK_TEXT(typeSize(s, p->sy_type) <= typeSize(s, lex), "lextype bit-field size");
    return;
  }
  bool usesTypedef = false;
  for (const ParserType *t = &lex; t; t = t->ty_basic == TLINK && t->ty_link ? &t->ty_link->sy_type : nullptr)
    if (t->ty_basic == TLINK && t->ty_link && !(t->ty_link->sy_flags & FAKE)) usesTypedef = true;
  if (usesTypedef) return;
  DB_CHECK_TEXT(std::strcmp(make_type_string(s, p->sy_type, false, true, false), make_type_string(s, lex, false, true, false)) == 0,
                "lextype agrees");
}

void closeParamScope(Syn &s) {
  ++s.syms.level;
  symCloseScope(s);
  --s.syms.level;
}

// Builds the declared type and declares the symbol for one declarator.
ParserSymbol *declare(Syn &s, uint32_t context, DeclSpec &specs, Declarator &d, ParserSymbol *owner, uint32_t offset) {
  ParserType ty = specs.type;
  applyDerivs(s, ty, d.derivs);
  if (!d.sym) {
    if (context != SUMEM && context != CTX_PROTO && context != CTX_PROTO_KR && context != CTX_TYPENAME) msg(285);
    d.sym = symNewAnon(s);
  }
  if (ty.ty_basic == TBIT && (ty.ty_ref || ty.ty_modif == MARRAY)) msg(287);
  const uint32_t sclass = specs.sclass ? specs.sclass : context;
  if (typeIsBasic(ty, TVOID) && sclass != SC_TYPEDEF && context != CTX_PROTO && context != CTX_PROTO_KR) msg(288);
  if (!ty.ty_ref && ty.ty_modif != MFUNC) {
    const QualRole fnOnly[] = {QR_REENTRANT, QR_INTERRUPT, QR_LARGE, QR_COMPACT, QR_SMALL};
    for (QualRole r : fnOnly)
      if (s.quals.role[r] && (ty.ty_qualif & s.quals.role[r])) {
        const QualifierEntry *e = qual_by_bit(s, s.quals.role[r]);
        msg(1275, e ? e->name.c_str() : "");
      }
    if (s.quals.role[QR_USING] && (ty.ty_qualif & s.quals.role[QR_USING])) msg(1277);
  }
  if (specs.flags & DS_IMPLICIT_INT) {
    if (ty.ty_modif == MFUNC) msg(371);
    else msg(374);
  }
  // A function's own qualifiers go on a link to it, so that the function
  // level itself is unqualified.
  if (ty.ty_modif == MFUNC && d.fnQuals) {
    if (d.fnQuals & 0x3u) msg(290);
    ty = wrap(s, ty);
    ty.ty_qualif = d.fnQuals;
  }
  if (sclass != SC_TYPEDEF && specs.sclass != SC_EXTERN && !ty.ty_ref && ty.ty_modif == MNORM &&
      (ty.ty_basic == TSTRUCT || ty.ty_basic == TUNION) && ty.ty_tag && !(ty.ty_tag->sy_flags & SY_DEFINED))
    msg(198, ty.ty_tag->sy_name);
  uint32_t cls = sclass;
  if (cls == SC_REGISTER) cls = s.syms.level ? SC_AUTO : SC_EXTERN;
  if (cls == SC_AUTO && ty.ty_modif == MFUNC) cls = SC_EXTERN;
  ParserSymbol *p = d.sym;
  if (s.syms.level > 0 && (cls == SC_EXTERN || cls == SC_STATIC)) s.exprs.keepBody = true;
  const bool fileScope = s.syms.level == 0 && context == SC_EXTERN && p->sy_name;
  if (fileScope) pragma_applyMarks(s, p->sy_name, ty);
  const bool fresh = p->sy_sclass == SC_NONE || p->sy_lev != s.syms.level;
  p = symDeclare(s, p, cls, &ty, owner);
  if (fileScope) pragma_applyAddress(s, p);
  if (s.opt.lexTypes && !p->sy_lextype) {
    ParserType lex = specs.lex;
    applyDerivs(s, lex, d.derivs);
    s.lexTypes.push_back(lex);
    p->sy_lextype = &s.lexTypes.back();
    checkLexical(s, p);
  }
  if (fresh || !(p->sy_flags & SY_DEFINED)) {
    p->sy_file = d.file ? d.file : s.lex.file;
    p->sy_line = d.file ? d.line : s.lex.line;
  }
  p->sy_flags |= specs.flags & (SY_REGVAR | SY_HASCLASS);
  if (context == SUMEM) p->sy_offset = offset;
  if (specs.section) p->sy_section = specs.section;
  attr_take(s, p);
  return p;
}

// The integer constant of a bit-field width or an enumerator.
bool constValue(Syn &s, int ctx, int64_t &v, uint32_t err) {
  ExprNode *e = expr_const(s, ctx);
  if (!e || !const_eval(s, e, v) || !typeIsIntLike(e->type)) {
    msg(err);
    v = 0;
    return false;
  }
  return true;
}

// struct-or-union-specifier: struct [identifier] [ { member-declarations } ]
ParserSymbol *structSpec(Syn &s, uint32_t tagClass, uint32_t startOffset) {
  SymTab &t = s.syms;
  DeclDepth depth(s);
  if (!depth.ok) {
    ParserSymbol *tag = symNewAnon(s);
    tag->sy_sclass = tagClass;
    return tag;
  }
  const bool savedMember = t.memberSwitch;
  t.tagSwitch = true;
  t.memberSwitch = false;
  int tok = lex_next(s);
  t.tagSwitch = false;
  ParserSymbol *tag = nullptr;
  if (tok == OP_IDENT) {
    tag = s.lex.sym;
    tok = lex_next(s);
    if (tag->sy_sclass == SC_NONE || (tok == T_LBRACE && tag->sy_lev != t.level)) {
      tag = symDeclare(s, tag, tagClass, nullptr, nullptr);
      tag->sy_file = s.lex.file;
      tag->sy_line = s.lex.line;
      // A tag first named in a parameter list belongs to the level that
      // encloses the declarator.
      if (s.paramLists && t.level >= s.paramLists) symRelevel(s, tag, t.level - s.paramLists);
    } else if (tag->sy_sclass != tagClass) {
      msg(tag->sy_sclass == SC_ENTAG ? 978 : tag->sy_sclass == SC_STRTAG ? 979 : 980);
    }
    tag->sy_flags |= SY_USED;
  } else if (tok == T_LBRACE) {
    tag = symNewAnon(s);
    tag->sy_flags &= ~(SY_DEFINED | SY_LOCALNAME);
    tag->sy_declared = 1;
    tag->sy_sclass = tagClass;
    tag->sy_members = new std::unordered_map<std::string, ParserSymbol *>;
    tag->sy_serial = symNewLabelNumber(s);
  } else {
    msg(323);
    lex_pushBack(s, tok);
    t.memberSwitch = savedMember;
    tag = symNewAnon(s);
    tag->sy_sclass = tagClass;
    return tag;
  }
  if (tok != T_LBRACE) {
    lex_pushBack(s, tok);
    t.memberSwitch = savedMember;
    return tag;
  }
  const bool redefined = (tag->sy_flags & SY_DEFINED) && !(tag->sy_flags & FAKE);
  if (redefined) msg(262, tag->sy_name);
  ParserSymbol *first = nullptr, **tail = &first;
  uint32_t index = 0, offset = startOffset;
  for (;;) {
    // Specifiers are read in the ordinary name space (typedef names), the
    // declarators in the member name space; an identifier read in one and
    // pushed back is looked up again in the other.
    t.memberSwitch = false;
    tok = lex_next(s);
    if (tok == T_RBRACE) break;
    if (tok == T_EOF) msg_fatal(300);
    lex_pushBack(s, tok);
    DeclSpec specs;
    if (!decl_specs(s, specs, SUMEM)) {
      msg(312, "member declaration");
      lex_recover(s);
      if (lex_next(s) == T_RBRACE) break;
      continue;
    }
    for (;;) {
      t.memberSwitch = true;
      Declarator d;
      tok = lex_next(s);
      const bool unnamedField = tok == OP_COLON;
      lex_pushBack(s, tok);
      if (!unnamedField) parseDeclarator(s, d, SUMEM);
      if (d.sym && d.sym->sy_sclass == SUMEM && d.sym->sy_owner == tag && !redefined) {
        // Named twice: the second becomes an unnamed member of the layout.
        msg(261, d.sym->sy_name);
        d.sym = nullptr;
      }
      t.memberSwitch = true;
      ParserSymbol *m = declare(s, SUMEM, specs, d, tag, offset);
      t.memberSwitch = false;
      if (isftn(m->sy_type)) msg(263);
      tok = lex_next(s);
      if (tok == OP_COLON) {
        int64_t w = 0;
        constValue(s, EXPR_CONST, w, 265);
        m->sy_flags |= SY_BITFIELD;
        m->sy_width = static_cast<uint32_t>(w);
        ParserType &mt = m->sy_type;
        if (!mt.ty_ref && mt.ty_modif == MNORM && mt.ty_basic != T_BOOL && !(mt.ty_basic & 1u) && mt.ty_basic <= TINDEX) {
          if (!(m->sy_flags & FAKE)) msg(369);
          mt.ty_basic = tounsign(mt.ty_basic);
        }
        const bool smallUnsigned = typeIsBasic(mt, TINT + 1) || typeIsBasic(mt, TCHAR + 1);
        if (smallUnsigned && (s.opt.bitfieldMode == 1 || (s.opt.bitfieldMode == 2 && w <= 8))) {
          mt.ty_basic = TCHAR + 1;
        } else if (typeIsBasic(mt, T_BOOL) && s.opt.boolType) {
          if (w > 1) msg(2122);
        } else if (!typeIsBasic(mt, TINT + 1) && !typeIsBasic(mt, TCHAR + 1)) {
          msg(264);
        }
        tok = lex_next(s);
      }
      if (!redefined) {
        m->sy_index = index++;
        *tail = m;
        tail = &m->sy_next;
      }
      if (tagClass == SC_STRTAG) offset += (m->sy_flags & SY_BITFIELD) ? m->sy_width : static_cast<uint32_t>(typeSize(s, m->sy_type));
      if (tok == OP_COMMA) continue;
      if (tok != T_SEMI) {
        msg(314);
        lex_pushBack(s, tok);
        lex_recover(s);
        if (lex_next(s) != T_SEMI) lex_pushBack(s, s.lex.lastTok);
      }
      break;
    }
  }
  t.memberSwitch = savedMember;
  if (!redefined) {
    if (!first) {
      // An empty body holds one unnamed zero-width bit-field.
      ParserSymbol *m = symAlloc(s, nullptr);
      m->sy_sclass = SUMEM;
      m->sy_declared = 1;
      m->sy_type.ty_basic = TINT + 1;
      m->sy_flags |= SY_BITFIELD;
      first = m;
      tail = &m->sy_next;
    }
    *tail = tag;
    tag->sy_next = first;
  }
  symMarkDefined(s, tag);
  tag->sy_flags |= SY_DEFINED;  // an unnamed tag too, which the marking passes over
  tag->sy_flags &= ~SY_WRITTEN;
  return tag;
}

// enum-specifier: enum [identifier] [ { enumerator { , enumerator } } ]
ParserSymbol *enumSpec(Syn &s) {
  SymTab &t = s.syms;
  t.tagSwitch = true;
  int tok = lex_next(s);
  t.tagSwitch = false;
  ParserSymbol *tag = nullptr;
  if (tok == OP_IDENT) {
    tag = s.lex.sym;
    tok = lex_next(s);
    if (tok != T_LBRACE) {
      lex_pushBack(s, tok);
      if (!(tag->sy_flags & SY_DEFINED)) msg(260, tag->sy_name);
      tag->sy_flags |= SY_USED;
      if (tag->sy_sclass == SC_NONE) tag = symDeclare(s, tag, SC_ENTAG, nullptr, nullptr);
      return tag;
    }
    if (tag->sy_sclass == SC_STRTAG) msg(979);
    else if (tag->sy_sclass == SC_UNTAG) msg(980);
    else if (tag->sy_sclass == SC_ENTAG && (tag->sy_flags & SY_DEFINED) && !(tag->sy_flags & FAKE) && tag->sy_lev == t.level)
      msg(1348, tag->sy_name, tag->sy_file ? tag->sy_file : "", tag->sy_line);
    tag = symDeclare(s, tag, SC_ENTAG, nullptr, nullptr);
    tag->sy_file = s.lex.file;
    tag->sy_line = s.lex.line;
  } else if (tok == T_LBRACE) {
    tag = symNewAnon(s);
    tag->sy_flags &= ~(SY_DEFINED | SY_LOCALNAME);
    tag->sy_declared = 1;
    tag->sy_sclass = SC_ENTAG;
  } else {
    msg(322);
    lex_pushBack(s, tok);
    tag = symNewAnon(s);
    tag->sy_sclass = SC_ENTAG;
    return tag;
  }
  symMarkDefined(s, tag);
  tag->sy_flags |= SY_DEFINED;  // an unnamed tag too, which the marking passes over
  tag->sy_flags |= SY_USED;
  ParserSymbol *first = nullptr, **tail = &first;
  int64_t value = 0;
  uint32_t index = 0;
  for (;;) {
    tok = lex_next(s);
    if (tok == T_RBRACE) break;
    if (tok != OP_IDENT) {
      msg(321);
      lex_pushBack(s, tok);
      lex_recover(s);
      tok = lex_next(s);
      if (tok != T_RBRACE) lex_pushBack(s, tok);
      break;
    }
    ParserType ty;
    ty.ty_basic = TENUM;
    ty.ty_link = tag;
    ParserSymbol *c = symDeclare(s, s.lex.sym, SC_ENCONST, &ty, tag);
    c->sy_file = s.lex.file;
    c->sy_line = s.lex.line;
    tok = lex_next(s);
    if (tok == OP_ASSIGN) {
      constValue(s, EXPR_ENUM, value, 991);
      tok = lex_next(s);
    }
    c->sy_value = value;
    c->sy_index = index++;
    value = static_cast<int64_t>(static_cast<uint64_t>(value) + 1u);
    c->sy_owner = tag;
    symMarkDefined(s, c);
    *tail = c;
    tail = &c->sy_next;
    if (tok == OP_COMMA) continue;
    if (tok != T_RBRACE) {
      msg(316);
      lex_pushBack(s, tok);
    }
    break;
  }
  *tail = tag;
  tag->sy_next = first ? first : tag;
  ic_enum(s, tag, nullptr);
  return tag;
}

// Skips a balanced group of tokens up to a ',' or ';' at the outer level
// (left unread); the initialiser module takes its place.
void skipInitialiser(Syn &s) {
  int depth = 0;
  for (;;) {
    const int tok = lex_next(s);
    if (tok == T_EOF) msg_fatal(300);
    if (tok == T_LBRACE || tok == OP_LPAREN || tok == OP_LBRACKET) ++depth;
    else if (tok == T_RBRACE || tok == OP_RPAREN || tok == OP_RBRACKET) --depth;
    else if (depth <= 0 && (tok == OP_COMMA || tok == T_SEMI)) {
      lex_pushBack(s, tok);
      return;
    }
  }
}

// K&R parameter declarations between the declarator and the body.
void krParamDecls(Syn &s, ParserSymbol *params) {
  for (;;) {
    const int tok = lex_next(s);
    lex_pushBack(s, tok);
    if (!starts_decl(s, tok)) return;
    DeclSpec specs;
    decl_specs(s, specs, SC_PARAM);
    if (specs.sclass && specs.sclass != SC_REGISTER) msg(257);
    for (;;) {
      Declarator d;
      ++s.syms.level;
      parseDeclarator(s, d, SC_PARAM);
      --s.syms.level;
      ParserType ty = specs.type;
      applyDerivs(s, ty, d.derivs);
      if (d.sym) {
        ParserSymbol *p = nullptr;
        for (ParserSymbol *q = params; q; q = q->sy_next)
          if (q == d.sym) p = q;
        if (!p) {
          msg(291, d.sym->sy_name);
          symDeclare(s, d.sym, SC_EXTERN, &ty, nullptr);
        } else if (p->sy_flags & SY_TYPED) {
          msg(278, p->sy_name);
        } else {
          if (ty.ty_modif == MFUNC) msg(292);
          if (typeIsBasic(ty, TFLOAT)) {
            msg(352);
            ty.ty_basic = TDOUBLE;
          }
          typeDup(s, ty, p->sy_type);
          typeResolveLink(s, p->sy_type);
          p->sy_flags |= SY_TYPED | (specs.flags & SY_REGVAR);
        }
      }
      const int t2 = lex_next(s);
      if (t2 == OP_COMMA) continue;
      if (t2 != T_SEMI) {
        msg(314);
        lex_pushBack(s, t2);
        lex_recover(s);
      }
      break;
    }
  }
}

// function-definition: declarator [ K&R declarations ] compound-statement.
// The statements of the body belong to the statement module; the body is
// passed over as a balanced group of braces here.
void functionDef(Syn &s, ParserSymbol *fn, ParserSymbol *params) {
  krParamDecls(s, params);
  if (symMarkDefined(s, fn)) symReportConflict(s, fn);
  if (s.opt.mainExit && std::strcmp(fn->sy_name, "main") == 0) ic_pragma(s, s.ic.code, "mainexit");
  ic_var(s, fn, nullptr);
  ic_funcstart(s, fn);
  s.syms.level = 1;
  symBeginFunction(s, fn, params);
  ic_bodystart(s);
  // The body's expression nodes die with it, unless a declaration in it
  // can outlive the body (a block-scope extern or static, whose type may
  // hold a dimension expression).
  const size_t mark = s.exprs.nodes.size();
  s.exprs.keepBody = false;
  func_body(s, fn);
  symCloseScope(s);
  s.syms.level = 0;
  if (!s.exprs.keepBody) s.exprs.nodes.resize(mark);
}

// A function's own qualifiers, added on the link level that carries them.
void addFunctionQuals(Syn &s, ParserSymbol *fn, uint64_t bits) {
  if (!bits) return;
  if (fn->sy_type.ty_modif == MFUNC) fn->sy_type = wrap(s, fn->sy_type);
  fn->sy_type.ty_qualif |= bits;
}

// The constant after "interrupt" or "using"; -1 when there is none.
int64_t specifierValue(Syn &s) {
  ExprNode *e = expr_const(s, EXPR_ASSIGN);
  int64_t v = 0;
  if (!e || !const_eval(s, e, v)) {
    msg(236);
    return -1;
  }
  return v;
}

// Trailing function specifiers of the compatibility dialects:
// { compact | large | small | __ram | __rom | reentrant | interrupt N | using N }
// Returns the token after them.
int trailingSpecifiers(Syn &s, ParserSymbol *fn, int tok) {
  const uint64_t *role = s.quals.role;
  auto is = [&](QualRole r) { return role[r] && (s.lex.qual & role[r]); };
  while (tok == T_QUAL) {
    if (is(QR_COMPACT) || is(QR_LARGE) || is(QR_SMALL)) {
    } else if (is(QR_RAM)) {
      msg(1508);
    } else if (is(QR_ROM)) {
      msg(1509);
    } else if (is(QR_REENTRANT)) {
      addFunctionQuals(s, fn, role[QR_REENTRANT]);
    } else if (is(QR_INTERRUPT)) {
      const int64_t n = specifierValue(s);
      addFunctionQuals(s, fn, role[QR_INTERRUPT]);
      if (n >= 0) {
        fn->sy_address = static_cast<uint32_t>(8 * n + 3);
        fn->sy_flags |= SY_ABSOLUTE;
      }
    } else if (is(QR_USING)) {
      const int64_t n = specifierValue(s);
      if (n >= 1 && n <= 3) addFunctionQuals(s, fn, role[QR_BANK1 + static_cast<int>(n) - 1]);
      else if (n != 0 && n != -1) msg(1279, static_cast<unsigned>(n));
    } else {
      break;
    }
    tok = lex_next(s);
  }
  return tok;
}

}  // namespace

ParserType decl_wrapLink(Syn &s, const ParserType &t) { return wrap(s, t); }

bool starts_decl(Syn &s, int tok) {
  switch (tok) {
    case T_SCLASS: case OP_TYPE: case T_QUAL: case OP_ATTR: case T_SECTION: case T_SBIT: case T_SFR: case T_SFR16:
      return true;
    case OP_IDENT: return isTypedefName(s, tok);
    default: return false;
  }
}

// declaration-specifiers: { storage-class | type-word | qualifier | attribute | section | typedef-name }
bool decl_specs(Syn &s, DeclSpec &specs, uint32_t context) {
  int shorts = 0, longs = 0;
  bool isSigned = false, isUnsigned = false, any = false, basicGiven = false, qualGiven = false, classWritten = false;
  ParserSymbol *typedefName = nullptr;
  uint32_t basic = TNONE;
  ParserType &ty = specs.type;
  const bool classAllowed = context != SUMEM && context != CTX_TYPENAME;
  auto setBasic = [&](uint32_t code) {
    if (basicGiven) msg(269);
    else basic = code;
    basicGiven = true;
  };
  for (;;) {
    const int tok = lex_next(s);
    if (tok == T_SCLASS) {
      any = true;
      const uint32_t c = static_cast<uint32_t>(s.lex.sclass);
      if (!classAllowed) {
        msg(266);
        continue;
      }
      if (c == SC_AUTO && s.syms.level == 0) msg_fatal(267);
      if (c == SC_REGISTER) {
        specs.flags |= SY_REGVAR;
        if (!specs.sclass) specs.sclass = SC_REGISTER;
        continue;
      }
      classWritten = true;
      if (specs.sclass && specs.sclass != SC_REGISTER && specs.sclass != c) msg(268);
      else specs.sclass = c;
      continue;
    }
    if (tok == OP_TYPE) {
      any = true;
      switch (s.lex.typeword) {
        case K_CHAR: setBasic(TCHAR); break;
        case K_INT: setBasic(TINT); break;
        case K_FLOAT: setBasic(TFLOAT); break;
        case K_DOUBLE: setBasic(TDOUBLE); break;
        case K_VOID: setBasic(TVOID); break;
        case W_BIT: setBasic(TBIT); break;
        case W_BOOL: setBasic(T_BOOL); break;
        case W_INT24:
          if ((s.opt.cmodeBits & CMODE_ZOT)) msg(2039);
          setBasic(TSHORTLONG);
          break;
        case W_UINT24:
          if ((s.opt.cmodeBits & CMODE_ZOT)) msg(2040);
          setBasic(TSHORTLONG + 1);
          break;
        case K_SHORT: ++shorts; break;
        case K_LONG: ++longs; break;
        case K_SIGNED: isSigned = true; break;
        case K_UNSIGNED: isUnsigned = true; break;
        case K_STRUCT:
        case K_UNION: {
          ParserSymbol *tag = structSpec(s, s.lex.typeword == K_STRUCT ? SC_STRTAG : SC_UNTAG, 0);
          setBasic(tag->sy_sclass == SC_UNTAG ? TUNION : TSTRUCT);
          ty.ty_tag = tag;
          break;
        }
        case K_ENUM: {
          ParserSymbol *tag = enumSpec(s);
          setBasic(TENUM);
          ty.ty_link = tag;
          break;
        }
        default: break;
      }
      continue;
    }
    if (tok == T_SBIT || tok == T_SFR || tok == T_SFR16) {
      any = true;
      ty.ty_qualif |= s.quals.role[QR_SFR];
      setBasic(tok == T_SBIT ? TBIT : tok == T_SFR ? TCHAR + 1 : TINT + 1);
      continue;
    }
    if (tok == T_QUAL) {
      any = true;
      qualGiven = true;
      addQuals(s, ty.ty_qualif, s.lex.qual);
      continue;
    }
    if (tok == OP_ATTR) {
      any = true;
      attr_parseList(s, s.lex.attrText);
      continue;
    }
    if (tok == T_SECTION) {
      any = true;
      if (!s.lex.section.empty()) specs.section = cache_string(s.lex.section.c_str());
      continue;
    }
    if (tok == OP_IDENT && isTypedefName(s, tok) && !basicGiven && !shorts && !longs && basic == TNONE) {
      any = true;
      ParserSymbol *td = s.lex.sym;
      typedefName = td;
      td->sy_flags |= SY_USED;
      const ParserType &tt = td->sy_type;
      basicGiven = true;
      if (!tt.ty_ref && (!tt.ty_modif || !qualGiven)) {
        const uint64_t q = ty.ty_qualif;
        typeDup(s, tt, ty);
        ty.ty_qualif |= q;
        basic = ty.ty_basic;
        if (!(basic & 1u) && !isUnsigned) isSigned = true;
      } else {
        const uint64_t q = ty.ty_qualif;
        ty = ParserType();
        ty.ty_basic = TLINK;
        ty.ty_link = td;
        ty.ty_qualif = q;
        basic = TLINK;
      }
      continue;
    }
    if (tok == OP_IDENT && context == CTX_TYPENAME && (basicGiven || shorts || longs)) msg(370);
    lex_pushBack(s, tok);
    break;
  }
  if (classWritten) specs.flags |= SY_HASCLASS;
  const bool implicitInt = !basicGiven && !shorts && !longs && !isUnsigned;
  if (implicitInt && context != SC_PARAM && context != CTX_PROTO && context != CTX_PROTO_KR && any)
    specs.flags |= DS_IMPLICIT_INT;
  if (specs.sclass == SC_REGISTER && context != SC_PARAM && context != CTX_PROTO && context != CTX_PROTO_KR && context != SC_AUTO)
    msg(270);
  const uint32_t effective = specs.sclass && specs.sclass != SC_REGISTER ? specs.sclass : context;
  if (effective != SC_EXTERN || !classWritten) specs.flags |= DS_ALLOC;
  if (specs.sclass == SC_EXTERN) specs.flags &= ~DS_ALLOC;
  // Short and long.
  if (basic != TLINK) {
    if (shorts && longs) {
      if (s.opt.shortLong) {
        if ((s.opt.cmodeBits & CMODE_ZOT)) msg(2037);
        msg_once(2038);
        basic = TSHORTLONG;
      } else {
        msg(269);
      }
    } else if (longs) {
      if (basic == TFLOAT) {
        if (s.opt.strict) msg(271);
        basic = TDOUBLE;
      } else if (basic == TDOUBLE) {
      } else if (basic == TNONE || basic == TINT) {
        if (longs >= 2) {
          if (s.opt.longLong) basic = TLONGLONG;
          else {
            msg_once(1516);
            basic = TLONG;
          }
        } else {
          basic = TLONG;
        }
      } else {
        msg(271);
      }
    } else if (shorts) {
      if (basic == TNONE || basic == TINT) basic = TSHORT;
      else msg(272);
    }
    if (basic == TNONE) basic = TINT;
    if (isSigned && isUnsigned) msg(273);
    if (isUnsigned) {
      if (basic > 17 && basic != TLINK) msg(274);
      else basic = tounsign(basic);
    }
    if (basic == TCHAR && s.opt.unsignedChar && !isSigned) basic = TCHAR + 1;
    ty.ty_basic = basic;
  }
  // The type as written: a typedef name stays a link to it.
  specs.lex = ty;
  if (typedefName) {
    specs.lex = ParserType();
    specs.lex.ty_basic = TLINK;
    specs.lex.ty_link = typedefName;
    specs.lex.ty_qualif = ty.ty_qualif & ~typedefName->sy_type.ty_qualif;
  }
  typeResolveLink(s, ty);
  return any;
}

ParserSymbol *decl_declarator(Syn &s, uint32_t context, DeclSpec &specs, ParserSymbol *owner, bool closeParams,
                              uint32_t offset) {
  Declarator d;
  parseDeclarator(s, d, context);
  ParserSymbol *p = declare(s, context, specs, d, owner, offset);
  if (closeParams) closeParamScope(s);
  return p;
}

void type_name(Syn &s, ParserType &t) {
  DeclSpec specs;
  decl_specs(s, specs, CTX_TYPENAME);
  Declarator d;
  parseDeclarator(s, d, CTX_TYPENAME);
  t = specs.type;
  applyDerivs(s, t, d.derivs);
  closeParamScope(s);
}

namespace {

// "@" in the IAR mode asks for __at, once, unless the source is one of the
// installation's own.
void warnAt(Syn &s) {
  if (!(s.opt.cmodeBits & CMODE_IAR) || s.atWarned) return;
  s.atWarned = true;
  const char *inst = reg_instdir(REG_BASE);
  if (inst && s.lex.file && std::strncmp(s.lex.file, inst, std::strlen(inst)) == 0) return;
  msg(1441);
}

// The constant bit number after "^" (the context in which "^" and ","
// end it); false after error 236.
bool bitNumber(Syn &s, int64_t &bit) {
  ExprNode *e = expr_const(s, 5);
  if (e && const_eval(s, e, bit)) return true;
  msg(236);
  return false;
}

// address := constant [ "^" bit ]          (special-function-register bit)
//          | register-name "^" bit         (a bit of a declared register)
//          | constant                      (any other object)
void addressForm(Syn &s, ParserSymbol *p, bool isSfr) {
  const ParserType &t = typeStripLinks(p->sy_type);
  const bool isBit = t.ty_basic == TBIT && !t.ty_ref && t.ty_modif == MNORM;
  int tok = lex_next(s);
  if (tok == OP_IDENT && isBit && s.lex.sym && s.lex.sym->sy_sclass != SC_NONE && !isftn(s.lex.sym->sy_type)) {
    ParserSymbol *reg = s.lex.sym;
    tok = lex_next(s);
    if (tok != OP_XOR) {
      msg(236);
      lex_pushBack(s, tok);
      return;
    }
    int64_t bit = 0;
    if (!bitNumber(s, bit)) return;
    if (bit < 0 || static_cast<uint64_t>(bit) >= 8 * typeSize(s, reg->sy_type)) {
      msg(1280, "bit");
      return;
    }
    p->sy_sfr = reg;
    p->sy_address = static_cast<uint32_t>(bit);
    return;
  }
  lex_pushBack(s, tok);
  ExprNode *a = expr_const(s, isSfr && isBit ? 5 : 129);
  int64_t v = 0;
  if (!a || !const_eval(s, a, v)) {
    msg(236);
    return;
  }
  if ((p->sy_flags & SY_ABSOLUTE) && p->sy_address != static_cast<uint32_t>(v)) {
    symReportConflict(s, p);
    return;
  }
  if (isSfr) {
    const uint64_t size = isBit ? 0 : typeSize(s, p->sy_type);
    const char *kind = isBit ? "bit" : size >= 2 ? "sfr16" : "sfr";
    const bool ok = isBit ? v >= 0 && v < 0x100 : size >= 2 ? v >= 0x80 && v <= 0xFE : v >= 0x80 && v <= 0xFF;
    if (!ok) {
      msg(1280, kind);
      return;
    }
  }
  p->sy_address = static_cast<uint32_t>(v);
  p->sy_flags |= SY_ABSOLUTE;
  if (!(isSfr && isBit)) return;
  tok = lex_next(s);
  if (tok != OP_XOR) {
    lex_pushBack(s, tok);
    return;
  }
  int64_t bit = 0;
  if (!bitNumber(s, bit)) return;
  if (bit < 0 || bit > 7) {
    msg(842);
    return;
  }
  if (v >= 0x20 && v <= 0x2F) {
    p->sy_address = static_cast<uint32_t>(v * 8 - 0x100 + bit);
  } else if (v >= 0x80 && v <= 0xF8 && v % 8 == 0) {
    p->sy_address = static_cast<uint32_t>(v + bit);
  } else {
    msg(1280, "bit");
  }
}

}  // namespace

// external-declaration: declaration-specifiers [ init-declarator { , init-declarator } ] ;
//                     | declaration-specifiers declarator [ K&R declarations ] compound-statement
void external_decl(Syn &s) {
  DeclSpec specs;
  decl_specs(s, specs, SC_EXTERN);
  int tok = lex_next(s);
  if (tok == T_SEMI) {
    // No declarator takes the attributes of a declaration without one.
    attr_discard(s);
    return;
  }
  lex_pushBack(s, tok);
  for (;;) {
    Declarator d;
    parseDeclarator(s, d, SC_EXTERN);
    ParserSymbol *p = declare(s, SC_EXTERN, specs, d, nullptr, 0);
    tok = lex_next(s);
    if (isftn(p->sy_type) && p->sy_sclass != SC_TYPEDEF) tok = trailingSpecifiers(s, p, tok);
    if (d.isFuncDecl && isftn(p->sy_type) && p->sy_sclass != SC_TYPEDEF && (tok == T_LBRACE || starts_decl(s, tok))) {
      lex_pushBack(s, tok);
      functionDef(s, p, d.params);
      return;
    }
    closeParamScope(s);
    const uint64_t sfrBit = s.quals.role[QR_SFR];
    const bool isSfr = sfrBit && p->sy_sclass != SC_TYPEDEF && (typeStripLinks(p->sy_type).ty_qualif & sfrBit);
    if (tok == OP_AT || (tok == OP_ASSIGN && isSfr)) {
      if (tok == OP_AT) warnAt(s);
      addressForm(s, p, isSfr);
      tok = lex_next(s);
    }
    if (p->sy_sclass == SC_TYPEDEF) {
      symMarkDefined(s, p);
      if (tok == OP_ASSIGN) {
        msg(238);
        skipInitialiser(s);
        tok = lex_next(s);
      }
    } else if (tok == OP_ASSIGN) {
      if (isftn(p->sy_type)) {
        msg(238);
        skipInitialiser(s);
      } else {
        if (specs.sclass == SC_EXTERN) msg(339);
        if (p->sy_flags & SY_INITED) symReportConflict(s, p);
        p->sy_flags |= SY_INITED;
        symMarkDefined(s, p);
        ic_var(s, p, nullptr);
        init_decl(s, p);
      }
      tok = lex_next(s);
    } else if ((specs.flags & DS_ALLOC) && !isftn(p->sy_type)) {
      symMarkDefined(s, p);
      ic_var(s, p, nullptr);
      if (!(p->sy_flags & SY_INITED) && !isptr(p->sy_type) && (typeStripLinks(p->sy_type).ty_qualif & 0x1u)) {
        p->sy_flags |= SY_INITED;
        init_zero_record(s, p);
      }
    } else if (!(p->sy_flags & SY_DEFINED)) {
      s.pending.push_back(p);
    }
    if (tok == OP_COMMA) continue;
    if (tok != T_SEMI) {
      msg(tok == OP_MUL || tok == OP_IDENT ? 372 : 314);
      if (tok == OP_MUL || tok == OP_IDENT) {
        lex_pushBack(s, tok);
        continue;
      }
      lex_pushBack(s, tok);
      lex_recover(s);
      tok = lex_next(s);
      if (tok != T_SEMI) lex_pushBack(s, tok);
    }
    return;
  }
}

}  // namespace syn

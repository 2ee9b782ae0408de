// Function bodies, statements and initialisers (see stmt.h).
#include "syntan/stmt.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/alert.h"
#include "syntan/context.h"
#include "syntan/decl.h"
#include "syntan/expr.h"
#include "syntan/icwriter.h"
#include "syntan/optab.h"
#include "syntan/qualifiers.h"
#include "syntan/symtab.h"
#include "syntan/tree.h"
#include "syntan/typestr.h"

namespace syn {

namespace {

constexpr size_t kMaxCases = 511;
constexpr uint32_t kMaxStmtNesting = 200;
// The bit qual_init gives to const.
constexpr uint64_t kConstQual = 0x1;

// Filled by the case and default labels while the switch body is parsed and written out after it.
// A defaultLabel of 0 means no default has been seen.
struct SwitchTable {
  ExprNode *expr = nullptr;
  std::vector<SwitchCase> cases;
  int32_t defaultLabel = 0;
};

// A label of 0 means there is no enclosing statement to break or continue. Loops pass sw on
// unchanged, so a case label inside a loop still belongs to the switch around it, while brk and
// breakSeen are replaced by the innermost loop or switch.
struct Targets {
  int32_t cont = 0, brk = 0;
  SwitchTable *sw = nullptr;
  bool *breakSeen = nullptr;
};

// Bit 0 of the result says that a continue for the enclosing loop was parsed inside. Loops return
// 0, since such a continue is their own; blocks, if and switch pass it outwards.
int stmt(Syn &s, const Targets &t);

ExprNode *labelNode(Syn &s, int32_t label) { return expr_iconst(s, static_cast<uint64_t>(label), TVOID); }

void emit(Syn &s, ExprNode *e) { ic_expr_stmt(s, e, s.ic.code); }

void jump(Syn &s, int32_t label) {
  ExprNode *j = expr_new(s, OP_JUMP);
  j->left = labelNode(s, label);
  emit(s, j);
}

// "$" of a condition to a label: taken when the condition holds.
void cjump(Syn &s, ExprNode *cond, int32_t label) {
  ExprNode *j = expr_new(s, OP_CJUMP);
  j->left = tree_test(s, cond);
  j->right = labelNode(s, label);
  emit(s, j);
}

ExprNode *negate(Syn &s, ExprNode *cond) { return tree_build(s, OP_NOT, cond, nullptr); }

int32_t newLabel(Syn &s) { return symNewLabelNumber(s); }

// False for a null expression, so a condition that failed to parse is not taken for an endless
// loop.
bool isConstValue(Syn &s, const ExprNode *e, int64_t v) {
  int64_t x;
  return e && const_eval(s, e, x) && x == v && typeIsIntLike(e->type);
}

// A statement that begins while the point cannot be reached draws 345 once.
void reachable(Syn &s) {
  if (s.fn.unreachable) {
    msg(345);
    // Clearing the flag limits the message to one for each unreachable stretch.
    s.fn.unreachable = false;
  }
}

// "(" expression ")" around a condition.
ExprNode *condition(Syn &s) {
  // A missing parenthesis is reported and parsing goes on as if it were there. The result may be
  // null, which callers have to check.
  int tok = lex_next(s);
  if (tok != OP_LPAREN) {
    msg(317);
    lex_pushBack(s, tok);
  }
  ExprNode *e = expr_parse(s, EXPR_FULL);
  tok = lex_next(s);
  if (tok != OP_RPAREN) {
    msg(194);
    lex_pushBack(s, tok);
  }
  return e;
}

void expectSemi(Syn &s, uint32_t number) {
  const int tok = lex_next(s);
  if (tok == T_SEMI) return;
  // 312 takes the expected text as an argument; the other numbers are issued without one.
  if (number == 312) msg(312, ";");
  else msg(number);
  lex_pushBack(s, tok);
  lex_recover(s);
  // Takes the ";" if recovery stopped in front of one, so that it is not read again as an empty
  // statement.
  if (lex_next(s) != T_SEMI) lex_pushBack(s, s.lex.lastTok);
}

// The label symbol of a name, declared at function level when new.
ParserSymbol *labelSymbol(Syn &s, const char *name) {
  // The switch is raised around this lookup alone, so that names looked up afterwards are treated
  // as ordinary identifiers again.
  s.syms.labelSwitch = true;
  bool created = false;
  ParserSymbol *p = symLookupName(s, name, &created);
  s.syms.labelSwitch = false;
  if (p->sy_sclass != LABEL) {
    const uint32_t level = s.syms.level;
    // A label is visible in the whole function, so it is declared at level 1 whatever block it is
    // met in, and the current level is then restored. A goto ahead of its label creates the symbol
    // here; the label statement marks it defined later.
    s.syms.level = 1;
    p = symDeclare(s, p, LABEL, nullptr, nullptr);
    s.syms.level = level;
    p->sy_line = s.lex.line;
    p->sy_file = s.lex.file;
  }
  return p;
}

// init-declarator of a block: the initialiser of an automatic scalar is an
// assignment at this point; a static's is an initialiser record.
void localInit(Syn &s, ParserSymbol *p) {
  if (p->sy_sclass == SC_STATIC || p->sy_sclass == SC_EXTERN) {
    // An initialised extern in a block is reported, but its initialiser is still parsed so that
    // its tokens are consumed.
    if (p->sy_sclass == SC_EXTERN) msg(339);
    p->sy_flags |= SY_INITED;
    init_decl(s, p);
    return;
  }
  if (!typeIsScalar(p->sy_type)) {
    // An automatic aggregate takes its value from a hidden static copy.
    ParserSymbol *h = symNewAnon(s);
    ParserType t = p->sy_type;
    h->sy_lev = static_cast<uint8_t>(s.syms.level);
    symDeclare(s, h, SC_STATIC, &t, nullptr);
    h->sy_flags |= SY_DEFINED | SY_INITED;
    // The hidden copy's variable record is written before its initialiser record.
    ic_var(s, h, nullptr);
    init_decl(s, h);
    // An array without a dimension takes the one counted for the copy: int a[] = {1, 2, 3} becomes
    // an array of 3.
    if (isaray(p->sy_type) && !p->sy_type.ty_dim && h->sy_type.ty_dim) p->sy_type = h->sy_type;
    ExprNode *l = expr_new(s, OP_IDENT);
    l->sym = p;
    l->type = p->sy_type;
    ExprNode *r = expr_new(s, OP_IDENT);
    r->sym = h;
    r->type = h->sy_type;
    // An array is copied with ":=" under -I=, anything else with "=".
    ExprNode *copy = expr_new(s, isaray(p->sy_type) && s.opt.initCopy ? OP_ARRAYCOPY : OP_ASSIGN);
    copy->left = l;
    copy->right = r;
    copy->type = p->sy_type;
    emit(s, copy);
    return;
  }
  ExprNode *v = expr_const(s, EXPR_ASSIGN);
  if (!v) return;
  ExprNode *l = expr_new(s, OP_IDENT);
  l->sym = p;
  l->type = p->sy_type;
  // Decay comes before conversion so that an array value is converted as a pointer.
  ExprNode *r = tree_assign_convert(s, tree_decay(s, v), p->sy_type, true);
  ExprNode *a = expr_new(s, OP_ASSIGN);
  a->left = l;
  a->right = r;
  a->type = p->sy_type;
  emit(s, a);
}

// declaration: declaration-specifiers [ init-declarator { , init-declarator } ] ;
void localDecl(Syn &s) {
  DeclSpec specs;
  // The specifiers are read once and shared by every declarator of the list.
  decl_specs(s, specs, SC_AUTO);
  int tok = lex_next(s);
  if (tok == T_SEMI) {
    // No declarator takes the attributes of a declaration without one.
    attr_discard(s);
    return;
  }
  lex_pushBack(s, tok);
  for (;;) {
    ParserSymbol *p = decl_declarator(s, SC_AUTO, specs, nullptr, true, 0);
    tok = lex_next(s);
    if (p && p->sy_sclass != SC_TYPEDEF && !isftn(p->sy_type)) {
      // The object is marked defined and gets its variable record before the initialiser is
      // parsed, as the initialiser may already name it.
      if (p->sy_sclass != SC_EXTERN) symMarkDefined(s, p);
      ic_var(s, p, nullptr);
      if (tok == OP_ASSIGN) {
        localInit(s, p);
        // A static const object without an initialiser still gets a record, filled with zeros.
        tok = lex_next(s);
      } else if (p->sy_sclass == SC_STATIC && (typeStripLinks(p->sy_type).ty_qualif & kConstQual)) {
        init_zero_record(s, p);
      }
    } else if (p && p->sy_sclass == SC_TYPEDEF) {
      symMarkDefined(s, p);
      if (tok == OP_ASSIGN) {
        // A typedef cannot be initialised; the expression is parsed and dropped so that the list
        // can continue.
        msg(238);
        expr_const(s, EXPR_ASSIGN);
        tok = lex_next(s);
      }
    } else if (p) {
      // A function declared inside a block gets just the variable record.
      ic_var(s, p, nullptr);
    }
    if (tok == OP_COMMA) continue;
    if (tok != T_SEMI) {
      msg(314);
      lex_pushBack(s, tok);
      lex_recover(s);
      tok = lex_next(s);
      if (tok != T_SEMI) lex_pushBack(s, tok);
    }
    return;
  }
}

// compound-statement: { { declaration } { statement } }
int compound(Syn &s, const Targets &t) {
  symEnterBlock(s);
  int result = 0;
  for (;;) {
    const int tok = lex_next(s);
    if (tok == T_RBRACE) break;
    if (tok == T_EOF) msg_fatal(300);
    lex_pushBack(s, tok);
    // Tested before every item, so declarations may also follow statements within a block.
    if (starts_decl(s, tok)) {
      localDecl(s);
      continue;
    }
    result |= stmt(s, t);
    // Once stop is set, each enclosing block ends without waiting for its "}".
    if (s.fn.stop) break;
  }
  symExitBlock(s);
  return result;
}

// switch-statement: switch ( expression ) statement
int switchStmt(Syn &s, const Targets &outer) {
  // The case values are known only after the body, so the dispatch code follows it: jump to
  // dispatch, body with its case labels, jump to exit, the dispatch label with the table, then the
  // exit label.
  const uint32_t line = s.lex.line;
  ExprNode *e = condition(s);
  if (e && !typeIsIntLike(e->type)) msg(242);
  SwitchTable table;
  table.expr = e;
  const int32_t exit = newLabel(s), dispatch = newLabel(s);
  jump(s, dispatch);
  // Control enters the body only through a label, so a statement ahead of the first case is
  // reported as unreachable.
  s.fn.unreachable = true;
  bool breakSeen = false;
  // break leaves to this switch's exit, while continue still goes to the loop outside.
  Targets t{outer.cont, exit, &table, &breakSeen};
  const int result = stmt(s, t);
  const bool endUnreachable = s.fn.unreachable;
  // Noted before the exit label fills in for a missing default, because the reachability test
  // below needs to know which it was.
  const bool hadDefault = table.defaultLabel != 0;
  if (!hadDefault) table.defaultLabel = exit;
  jump(s, exit);
  const uint32_t endLine = s.lex.line;
  // Gives the dispatch code the line of the switch head rather than that of the closing brace.
  s.lex.line = line;
  ic_label(s, dispatch);
  ic_switch(s, e, table.cases, table.defaultLabel);
  s.lex.line = endLine;
  ic_label(s, exit);
  // The code after the switch cannot be reached only if the body's end cannot, a default takes all
  // other values, and no break leads here. A switch whose cases and default all return is an
  // example.
  s.fn.unreachable = endUnreachable && hadDefault && !breakSeen;
  return result;
}

// case-label: case constant-expression [ ... constant-expression ] :
void caseLabels(Syn &s, const Targets &t) {
  ExprNode *v = expr_const(s, EXPR_CONST);
  int64_t lo = 0, hi = 0;
  const bool ok = v && const_eval(s, v, lo) && typeIsIntLike(v->type);
  if (!ok) msg(188);
  // A single value is handled as a range from lo to lo.
  hi = lo;
  int tok = lex_next(s);
  if (tok == T_DOTS) {
    ExprNode *u = expr_const(s, EXPR_CONST);
    if (!u || !const_eval(s, u, hi) || hi < lo) {
      msg(1381);
      // With a bad upper bound just the lower value is kept: "case 5 ... 3" counts as "case 5".
      hi = lo;
    }
    tok = lex_next(s);
  }
  if (tok != OP_COLON) {
    msg(320);
    lex_pushBack(s, tok);
  }
  if (!t.sw) {
    msg_once(246);
    return;
  }
  // The label is placed even when the value is bad, so the statements behind it count as
  // reachable. A range shares one label: "case 1 ... 3" adds three table entries that all lead to
  // it.
  const int32_t label = newLabel(s);
  ic_label(s, label);
  s.fn.unreachable = false;
  if (!ok) return;
  // int is used when the switch expression failed to parse.
  const ParserType ct = t.sw->expr ? t.sw->expr->type : basic_type(TINT);
  // The end is tested at the bottom with x == hi, so x is not incremented past hi even when hi is
  // the largest 64-bit value.
  for (int64_t x = lo;; ++x) {
    for (const SwitchCase &c : t.sw->cases) {
      int64_t y;
      // A repeated value is reported but still added to the table.
      if (const_eval(s, c.value, y) && y == x) msg(247, "case");
    }
    // The limit also bounds ranges: "case 0 ... 1000" reaches it when the 512th value is about to
    // be added.
    if (t.sw->cases.size() >= kMaxCases) msg_fatal(308);
    ExprNode *cv = expr_iconst(s, static_cast<uint64_t>(x), TINT);
    // The first value keeps the expression as written; the others of a range are made as int
    // constants. All are converted to the type of the switch expression.
    if (x == lo) cv = v;
    cv = tree_assign_convert(s, cv, ct, true);
    t.sw->cases.push_back({cv, label});
    if (x == hi) break;
  }
}

// return-statement: return [ expression ] ;
void returnStmt(Syn &s) {
  int tok = lex_next(s);
  if (tok == T_SEMI) {
    const ParserType rt = func_return_type(s, s.fn.func->sy_type);
    // A plain return in a function with a non-void result is reported unless mayEndNoValue allows
    // it.
    if (!typeIsBasic(typeStripLinks(rt), TVOID) && !s.fn.mayEndNoValue) msg(344);
  } else {
    lex_pushBack(s, tok);
    ExprNode *v = expr_parse(s, EXPR_FULL);
    if (v) {
      ExprNode *r = tree_build(s, OP_RETURN, v, nullptr);
      if (r) emit(s, r);
    }
    // After one return with a value, func_body reports a reachable end of the function, and later
    // plain returns draw the message above.
    s.fn.mayEndNoValue = false;
    tok = lex_next(s);
    if (tok != T_SEMI) {
      msg(314);
      lex_pushBack(s, tok);
    }
  }
  // Every return jumps to the common end label, which func_body hands to ic_funcend.
  ExprNode *j = expr_new(s, OP_RETJUMP);
  j->left = labelNode(s, s.fn.endLabel);
  emit(s, j);
  s.fn.unreachable = true;
}

// statement: labelled | compound | expression | selection | iteration | jump statement
// A string of an extended asm operand goes into the assembler record as it
// stands, so one that could end the record is refused.
bool asmSafe(const std::string &text) {
  // unsigned char keeps bytes from 0x80 upwards from being read as negative and refused as control
  // characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') return false;
  return true;
}

// asm-operand: [ "[" name "]" ] constraint-string ( identifier )
// False at the ":" or ")" that ends the list (left unread).
bool asmOperand(Syn &s, bool output, std::vector<AsmOperand> &ops, bool &failed) {
  int tok = lex_next(s);
  // A comma counts as a round that adds no operand; the caller simply calls again for the next
  // one.
  if (tok == OP_COMMA) return true;
  if (tok == OP_COLON || tok == OP_RPAREN || tok == T_SEMI) {
    lex_pushBack(s, tok);
    return false;
  }
  AsmOperand o;
  o.output = output;
  if (tok == OP_LBRACKET) {
    tok = lex_next(s);
    if (tok == OP_IDENT) o.name = s.lex.ident, tok = lex_next(s);
    else msg(1383), failed = true;
    if (tok != OP_RBRACKET) msg(1383), failed = true, lex_pushBack(s, tok);
    tok = lex_next(s);
  }
  // A missing or refused constraint ends the list; failed then makes asmStmt write no record at
  // all.
  if (tok != OP_STRING || !asmSafe(s.lex.str)) {
    msg(1384);
    failed = true;
    lex_pushBack(s, tok);
    return false;
  }
  o.constraint = s.lex.str;
  tok = lex_next(s);
  if (tok != OP_LPAREN) {
    msg(1384);
    failed = true;
    lex_pushBack(s, tok);
    return false;
  }
  tok = lex_next(s);
  if (tok == OP_IDENT) {
    o.expression = s.lex.ident;
    tok = lex_next(s);
  } else {
    msg(1384);
    failed = true;
  }
  if (tok != OP_RPAREN) {
    msg(1383);
    failed = true;
    lex_pushBack(s, tok);
  }
  // The operand may be incomplete here, but in that case failed is set and asmStmt discards the
  // list.
  ops.push_back(o);
  return true;
}

// asm-statement: asm ( string [ : operands [ : operands [ : clobbers ] ] ] ) ;
void asmStmt(Syn &s) {
  int tok = lex_next(s);
  if (tok != OP_LPAREN) {
    msg(317);
    lex_pushBack(s, tok);
  }
  std::string text;
  bool haveText = false, failed = false;
  tok = lex_next(s);
  if (tok == OP_STRING) {
    text = s.lex.str;
    haveText = true;
  } else {
    msg(318);
    lex_pushBack(s, tok);
  }
  std::vector<AsmOperand> ops;
  std::vector<std::string> clobbers;
  tok = lex_next(s);
  if (tok == OP_COLON) {
    msg(1382);
    // Part 0 holds the outputs, part 1 the inputs and part 2 the clobbers. Each part leaves its
    // end token unread, and the loop goes on only if that token is another ":".
    for (int part = 0; part < 3 && tok == OP_COLON; ++part) {
      if (part < 2) {
        while (asmOperand(s, part == 0, ops, failed)) {
        }
      } else {
        for (;;) {
          tok = lex_next(s);
          // Commas between strings are passed over; any other token, a refused string included,
          // ends the list.
          if (tok == OP_STRING && asmSafe(s.lex.str)) clobbers.push_back(s.lex.str);
          else if (tok != OP_COMMA) break;
        }
        lex_pushBack(s, tok);
      }
      tok = lex_next(s);
    }
  }
  if (tok != OP_RPAREN) {
    msg(194);
    lex_pushBack(s, tok);
  }
  expectSemi(s, 312);
  // The whole statement is parsed before anything is written, so an error in an operand leaves no
  // partial record.
  if (haveText && !failed) {
    // Colons with nothing between them give the same record as the plain form.
    if (ops.empty() && clobbers.empty()) ic_asm(s, text, "");
    else ic_xasm(s, text, ops, clobbers);
  }
}

// Counts the nesting of statements, so that no input can exhaust the stack.
struct StmtDepth {
  Syn &s;
  explicit StmtDepth(Syn &run) : s(run) {
    if (++s.stmtNesting > kMaxStmtNesting) msg_fatal(2291);
  }
  // Runs on each of stmt's many return paths, which keeps the count balanced.
  ~StmtDepth() { --s.stmtNesting; }
};

// Labels are taken first, then unreachable code is reported, then the statement is chosen by its
// first token. A token that begins neither a known statement nor a declaration is pushed back and
// parsed as an expression.
int stmt(Syn &s, const Targets &t) {
  StmtDepth depth(s);
  int tok;
  // Labels are consumed in a loop rather than by recursion, so a long run such as "case 1: case 2:
  // case 3:" adds nothing to the nesting count.
  for (bool labelled = true; labelled;) {
  labelled = false;
  tok = lex_next(s);
  switch (tok) {
    // An empty statement or a block returns before the reachability check; inside a block, the
    // first real statement draws the message.
    case T_SEMI: return 0;
    case T_LBRACE: return compound(s, t);
    case K_CASE:
      caseLabels(s, t);
      labelled = true;
      continue;
    case K_DEFAULT: {
      const int t2 = lex_next(s);
      if (t2 != OP_COLON) {
        msg(320);
        lex_pushBack(s, t2);
      }
      if (!t.sw) {
        msg(245);
      } else if (t.sw->defaultLabel) {
        msg(244);
      } else {
        t.sw->defaultLabel = newLabel(s);
        ic_label(s, t.sw->defaultLabel);
        s.fn.unreachable = false;
      }
      labelled = true;
      continue;
    }
    case OP_IDENT: {
      // Looks one character ahead to tell a label from an expression that starts with a name,
      // without consuming a token.
      const int c = lex_nextNonBlank(s);
      if (c == ':') {
        // The name is copied because reading the ":" may change s.lex.
        const std::string name = s.lex.ident;
        lex_next(s);  // the ":"
        // The lexer has just entered the name as an ordinary symbol. If it has no class yet, it is
        // removed so that the label leaves no stray entry behind.
        if (s.lex.symCreated && s.lex.sym && s.lex.sym->sy_sclass == SC_NONE) symUnlink(s, s.lex.sym);
        ParserSymbol *l = labelSymbol(s, name.c_str());
        // A second definition is reported, but its label is still placed.
        if (l->sy_flags & SY_DEFINED) msg(247, name.c_str());
        l->sy_flags |= SY_DEFINED;
        ic_label(s, l->sy_serial);
        s.fn.unreachable = false;
        labelled = true;
        continue;
      }
      break;
    }
    default: break;
  }
  }
  if (tok == T_EOF) msg_fatal(300);
  // A stray else is left out because it draws its own message, 248.
  if (tok != K_ELSE) reachable(s);
  switch (tok) {
    case K_IF: {
      ExprNode *c = condition(s);
      const int32_t elseLabel = newLabel(s);
      // The negated condition jumps over the first branch. If the condition failed to parse, no
      // jump is written but the labels are still placed.
      if (c) cjump(s, negate(s, c), elseLabel);
      int result = stmt(s, t);
      const bool thenUnreachable = s.fn.unreachable;
      const int t2 = lex_next(s);
      if (t2 == K_ELSE) {
        const int32_t end = newLabel(s);
        // Carries the first branch past the else part.
        jump(s, end);
        ic_label(s, elseLabel);
        s.fn.unreachable = false;
        result |= stmt(s, t);
        const bool elseUnreachable = s.fn.unreachable;
        ic_label(s, end);
        // What follows is unreachable only if neither branch can reach its end; without an else it
        // always counts as reachable.
        s.fn.unreachable = thenUnreachable && elseUnreachable;
      } else {
        lex_pushBack(s, t2);
        ic_label(s, elseLabel);
        s.fn.unreachable = false;
      }
      return result;
    }
    case K_WHILE: {
      const uint32_t line = s.lex.line;
      ExprNode *c = condition(s);
      const int32_t test = newLabel(s), body = newLabel(s), exit = newLabel(s);
      // The test sits at the bottom: jump to test, body, test with a conditional jump back to
      // body, exit. "while (1)" leaves out the first jump and jumps back unconditionally.
      const bool forever = isConstValue(s, c, 1);
      if (!forever) jump(s, test);
      ic_label(s, body);
      s.fn.unreachable = false;
      bool breakSeen = false;
      // continue goes to the test label, which is always placed, so the result of stmt is not
      // needed here.
      stmt(s, Targets{test, exit, t.sw, &breakSeen});
      const uint32_t endLine = s.lex.line;
      // The test is written after the body but belongs to the line of the loop head, so that line
      // is put back for it.
      s.lex.line = line;
      ic_label(s, test);
      if (forever || !c) jump(s, body);
      else cjump(s, c, body);
      ic_label(s, exit);
      s.lex.line = endLine;
      // Only a break leads out of an endless loop.
      s.fn.unreachable = forever && !breakSeen;
      return 0;
    }
    case K_DO: {
      const int32_t cont = newLabel(s), exit = newLabel(s), body = newLabel(s);
      ic_label(s, body);
      bool breakSeen = false;
      const int r = stmt(s, Targets{cont, exit, t.sw, &breakSeen});
      // The label is written only if a continue jumps to it.
      if (r & 1) ic_label(s, cont);
      int t2 = lex_next(s);
      if (t2 != K_WHILE) {
        msg(319);
        // If a "(" follows, only the word while is taken as missing and the condition is still
        // parsed. Otherwise the loop is given up, but its exit label is placed for any break
        // already written.
        if (t2 != OP_LPAREN) {
          lex_pushBack(s, t2);
          lex_recover(s);
          ic_label(s, exit);
          return 0;
        }
        lex_pushBack(s, t2);
      }
      ExprNode *c = condition(s);
      // "while (0)" writes no jump back, and "while (1)" an unconditional one.
      const bool never = isConstValue(s, c, 0), forever = isConstValue(s, c, 1);
      if (!never && c) {
        if ((r & 1) == 0) s.fn.unreachable = false;
        if (forever) jump(s, body);
        else cjump(s, c, body);
      }
      ic_label(s, exit);
      s.fn.unreachable = forever && !breakSeen;
      expectSemi(s, 314);
      return 0;
    }
    case K_FOR: {
      int t2 = lex_next(s);
      if (t2 != OP_LPAREN) {
        msg(317);
        lex_pushBack(s, t2);
      }
      // The loop gets its own scope, so a variable declared in its head ends with the loop.
      symEnterBlock(s);
      bool simpleStart = false;
      t2 = lex_next(s);
      if (t2 != T_SEMI) {
        lex_pushBack(s, t2);
        if (starts_decl(s, t2)) {
          // localDecl consumes the ";" itself, while the expression branch has to ask for it.
          localDecl(s);
        } else {
          ExprNode *init = expr_parse(s, EXPR_FULL);
          if (init) {
            const ExprNode *i = init;
            // True for a start such as "i = 0", which assigns a constant to a plain variable.
            simpleStart = i->op == OP_ASSIGN && i->left && i->left->op == OP_IDENT && tree_is_const(s, i->right);
            emit(s, init);
          }
          expectSemi(s, 312);
        }
      }
      ExprNode *c = nullptr;
      t2 = lex_next(s);
      if (t2 != T_SEMI) {
        lex_pushBack(s, t2);
        c = expr_parse(s, EXPR_FULL);
        expectSemi(s, 312);
      }
      ExprNode *step = nullptr;
      t2 = lex_next(s);
      if (t2 != OP_RPAREN) {
        lex_pushBack(s, t2);
        // Parsed here but written after the body; the tree is kept until then.
        step = expr_parse(s, EXPR_FULL);
        t2 = lex_next(s);
        if (t2 != OP_RPAREN) {
          msg(194);
          lex_pushBack(s, t2);
        }
      }
      const int32_t body = newLabel(s), exit = newLabel(s), cont = newLabel(s);
      int32_t test = 0;
      if (c) {
        // Conversions around the left operand are looked through to find the variable below them.
        const ExprNode *l = c->left;
        while (l && l->op == OP_CONV) l = l->left;
        const bool logical = optab(c->op).op_result == 6 && (optab(c->op).op_attrs & 0x02);
        const bool idLeft = l && l->op == OP_IDENT && l->sym;
        // A test of a variable against a constant is written in front of the loop as well as at
        // its end. "for (i = 0; i < 10; ++i)" becomes: test to body, jump to exit, body, step,
        // test to body, exit. Other conditions are written once, at the bottom, and the loop is
        // entered by a jump to them.
        const bool enterByTest = logical && idLeft && tree_is_const(s, c->right) &&
                                 (simpleStart || (l->sym->sy_sclass != SC_STATIC && l->sym->sy_sclass != SC_EXTERN));
        if (enterByTest) {
          // The copy is needed because the same tree is written again at the bottom.
          cjump(s, expr_dup(s, c), body);
          jump(s, exit);
        } else {
          test = newLabel(s);
          jump(s, test);
        }
      }
      ic_label(s, body);
      s.fn.unreachable = false;
      bool breakSeen = false;
      const int r = stmt(s, Targets{cont, exit, t.sw, &breakSeen});
      // continue leads to the step, so its label comes before it.
      if (r & 1) ic_label(s, cont);
      if (step) emit(s, step);
      if (c) {
        if (test) ic_label(s, test);
        cjump(s, c, body);
      } else {
        jump(s, body);
      }
      ic_label(s, exit);
      symExitBlock(s);
      // Only a loop without any condition counts as endless here; a constant condition is not
      // looked at.
      s.fn.unreachable = !c && !breakSeen;
      return 0;
    }
    case K_SWITCH: return switchStmt(s, t);
    case K_GOTO: {
      // Set before the token is read because the lexer looks a name up as it reads it.
      s.syms.labelSwitch = true;
      const int t2 = lex_next(s);
      s.syms.labelSwitch = false;
      if (t2 != OP_IDENT) {
        msg(321);
        lex_pushBack(s, t2);
        lex_recover(s);
        return 0;
      }
      if (s.lex.symCreated && s.lex.sym && s.lex.sym->sy_sclass == SC_NONE) symUnlink(s, s.lex.sym);
      ParserSymbol *l = labelSymbol(s, s.lex.ident);
      l->sy_flags |= SY_USED;
      // The label may not have been placed yet; its serial number is enough for the jump.
      jump(s, l->sy_serial);
      s.fn.unreachable = true;
      expectSemi(s, 314);
      return 0;
    }
    case K_BREAK:
    case K_CONTINUE: {
      const int32_t target = tok == K_BREAK ? t.brk : t.cont;
      int result = 0;
      if (target) {
        jump(s, target);
        s.fn.unreachable = true;
        if (tok == K_BREAK && t.breakSeen) *t.breakSeen = true;
        // Tells the enclosing do or for loop to place its continue label.
        if (tok == K_CONTINUE) result = 1;
      } else {
        msg(243);
      }
      expectSemi(s, 314);
      return result;
    }
    case K_RETURN: returnStmt(s); return 0;
    case K_ASM: asmStmt(s); return 0;
    case K_ELSE: msg(248); return 0;
    default: break;
  }
  if (starts_decl(s, tok)) {
    lex_pushBack(s, tok);
    // The block loops take declarations themselves, so one gets here only behind a label or as the
    // body of another statement. At level 2 or below, the function body is given up through
    // s.fn.stop with the token unread; in deeper blocks it is reported and parsed as a local
    // declaration.
    if (s.syms.level <= 2) {
      msg(249);
      s.fn.stop = true;
      return 0;
    }
    msg(317);
    localDecl(s);
    return 0;
  }
  lex_pushBack(s, tok);
  // Compared below, so that 195 is issued only if the expression parser has not reported a syntax
  // error itself.
  const uint32_t errorsBefore = s.exprSyntaxErrors;
  ExprNode *e = expr_parse(s, EXPR_FULL);
  if (e) {
    emit(s, e);
    expectSemi(s, 312);
    return 0;
  }
  // No expression: a token that cannot begin one is passed over.
  const int t2 = lex_next(s);
  if (t2 == T_SEMI) return 0;
  if (t2 == T_RBRACE || t2 == T_EOF) {
    // The brace or end of input is left for the enclosing block to deal with.
    lex_pushBack(s, t2);
    return 0;
  }
  if (s.exprSyntaxErrors == errorsBefore) msg(195);
  lex_recover(s);
  const int t3 = lex_next(s);
  if (t3 != T_SEMI) lex_pushBack(s, t3);
  return 0;
}

// The function-information file of the current source: its name is the
// source's base name with ".fi", in the --fipath= directory.
void fiWrite(Syn &s, const std::string &line) {
  if (s.opt.fipath.empty()) return;
  std::string base = s.lex.file ? s.lex.file : "";
  // "src/main.c" is cut to "src/main" and then to "main".
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  const size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  if (base.empty()) return;
  bool seen = false;
  for (const std::string &n : s.fiNames) seen = seen || n == base;
  if (!seen) s.fiNames.push_back(base);
  const std::string path = s.opt.fipath + "/" + base + ".fi";
  // The first write for a source in this run replaces an old file; later ones append to it.
  FILE *f = std::fopen(path.c_str(), seen ? "a" : "w");
  if (!f) return;
  std::fputs(line.c_str(), f);
  std::fclose(f);
}

// The struct members in order, the tag closing the circular list.
template <class F> void forMembers(ParserSymbol *tag, F f) {
  // A null tag visits nothing, and a null link also ends the walk.
  for (ParserSymbol *m = tag ? tag->sy_next : nullptr; m && m != tag; m = m->sy_next) f(m);
}

void zeroBody(Syn &s, const ParserType &t0, bool nested, FILE *f);

// One initialiser for type `t`; the number of elements written, -1 after an error.
int initAggregate(Syn &s, ParserType &t, bool braces, FILE *f);

ExprNode *scalarValue(Syn &s, const ParserType &t) {
  ExprNode *v = expr_const(s, EXPR_ASSIGN);
  if (!v) return nullptr;
  v = tree_decay(s, v);
  // A value that is not constant is reported but still converted and returned; null is kept for a
  // failed parse.
  if (!tree_is_const(s, v)) msg(188);
  return tree_assign_convert(s, v, t, true);
}

// Braces around a single value are optional and may hold one trailing comma, as in "{5,}".
int initScalar(Syn &s, const ParserType &t, FILE *f) {
  int tok = lex_next(s);
  const bool brace = tok == T_LBRACE;
  if (!brace) lex_pushBack(s, tok);
  ExprNode *v = scalarValue(s, t);
  if (!v) return -1;
  // Kept for init_decl, which passes it on to config_object.
  s.cfg.lastScalar = v;
  ic_init_elem(s, v, f);
  if (brace) {
    tok = lex_next(s);
    if (tok == OP_COMMA) tok = lex_next(s);
    if (tok != T_RBRACE) {
      msg(316);
      lex_pushBack(s, tok);
      return -1;
    }
  }
  return 1;
}

// Recurses along the type while reading the tokens that match it. For an array without a
// dimension, the counted size is written back into t, which is why t is not const.
int initAggregate(Syn &s, ParserType &t, bool braces, FILE *f) {
  const ParserType &l = typeStripLinks(t);
  if (l.ty_modif == MFUNC) {
    msg(238);
    return -1;
  }
  if (l.ty_modif == MARRAY) {
    ParserType arr = l;
    // The element type is the array's type with the array level and its dimension taken off.
    ParserType elem = arr;
    elem.ty_modif = MNORM;
    elem.ty_dimexpr = nullptr;
    elem.ty_dim = 0;
    const bool known = arr.ty_dim != 0;
    const uint64_t dim = known ? arr.ty_dim : 32000;
    const bool isChar = !elem.ty_ref && (elem.ty_basic == TCHAR || elem.ty_basic == TCHAR + 1);
    int tok = lex_next(s);
    const bool brace = tok == T_LBRACE;
    int t2 = brace ? lex_next(s) : tok;
    if (isChar && t2 == OP_STRING) {
      ic_init_level(s, true, f);
      const std::string str = s.lex.str;
      for (unsigned char ch : str) {
        // Characters are taken as signed: the byte 0xFF is written as -1.
        ExprNode *c = expr_iconst(s, static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(ch))), TCHAR);
        ic_init_elem(s, c, f);
      }
      uint64_t count = str.size();
      if (known && dim < str.size()) msg(240);
      // With "abc", a char array of 4 gets the closing zero, while one of 3 has no room for it and
      // draws 340.
      if (known && dim <= str.size()) {
        if (str.empty() || str.back() != '\0') msg(340);
      } else {
        ic_init_elem(s, expr_iconst(s, 0, TCHAR), f);
        ++count;
      }
      ic_init_level(s, false, f);
      if (brace) {
        tok = lex_next(s);
        if (tok != T_RBRACE) {
          msg(316);
          lex_pushBack(s, tok);
          return -1;
        }
      }
      if (!known) {
        t.ty_dim = count;
        t.ty_dimexpr = expr_iconst(s, count, TINT);
      }
      return static_cast<int>(count);
    }
    // Only this token goes back; an opening brace stays consumed and is remembered in brace.
    lex_pushBack(s, t2);
    // Without a dimension or a brace, nothing would tell where the list ends.
    if (!brace && !known) {
      msg(315, "{");
      return -1;
    }
    ic_init_level(s, true, f);
    uint64_t n = 0;
    for (;;) {
      if (brace) {
        const int t3 = lex_next(s);
        lex_pushBack(s, t3);
        // Looking ahead for the brace allows both an empty list and a trailing comma.
        if (t3 == T_RBRACE) break;
      }
      if (known && n >= dim) {
        if (!brace) break;
        msg(240);
        return -1;
      }
      if (initAggregate(s, elem, elem.ty_basic == TLINK, f) < 0) return -1;
      ++n;
      // A list without its own braces stops before its next separator is read, leaving the comma
      // to the aggregate around it.
      if (!brace && n >= dim) break;
      const int t3 = lex_next(s);
      if (t3 != OP_COMMA) {
        lex_pushBack(s, t3);
        break;
      }
    }
    if (brace) {
      if (n == 0) msg(1480);
      tok = lex_next(s);
      if (tok != T_RBRACE) {
        msg(316);
        lex_pushBack(s, tok);
        return -1;
      }
    }
    ic_init_level(s, false, f);
    // The number of values becomes the dimension: "{1, 2, 3,}" gives 3.
    if (!known) {
      t.ty_dim = n;
      t.ty_dimexpr = expr_iconst(s, n, TINT);
    }
    return static_cast<int>(n);
  }
  if (!l.ty_ref && (l.ty_basic == TSTRUCT || l.ty_basic == TUNION)) {
    ParserSymbol *tag = l.ty_tag;
    if (!tag || !(tag->sy_flags & SY_DEFINED)) {
      msg(198, tag ? tag->sy_name : "");
      return -1;
    }
    const int levels = braces ? 2 : 1;
    for (int i = 0; i < levels; ++i) ic_init_level(s, true, f);
    int tok = lex_next(s);
    const bool brace = tok == T_LBRACE;
    if (!brace) lex_pushBack(s, tok);
    bool failed = false, more = true;
    forMembers(tag, [&](ParserSymbol *m) {
      // forMembers cannot be left early, so the remaining members are passed over here.
      if (failed || !more) return;
      // Such a member gets a zero without reading anything from the source.
      if (m->sy_flags & FAKE) {
        ic_init_elem(s, tree_convert(s, expr_iconst(s, 0, TINT), basic_type(TINT + 1)), f);
        return;
      }
      if (brace) {
        const int t3 = lex_next(s);
        lex_pushBack(s, t3);
        // Reached with the brace next when a struct's braces are empty, so each member is written
        // as zero. After a first value the closing brace clears more instead, and the members left
        // over get no element.
        if (t3 == T_RBRACE) {
          zeroBody(s, m->sy_type, false, f);
          return;
        }
      }
      // Works on a copy so that a counted dimension does not change the member's declared type.
      ParserType mt = m->sy_type;
      if (initAggregate(s, mt, true, f) < 0) {
        failed = true;
        return;
      }
      // A union takes a value for one member only.
      if (l.ty_basic == TUNION) more = false;
      const int t3 = lex_next(s);
      if (t3 != OP_COMMA) {
        lex_pushBack(s, t3);
        more = false;
      } else if (brace) {
        const int t4 = lex_next(s);
        lex_pushBack(s, t4);
        if (t4 == T_RBRACE) more = false;
      }
    });
    if (failed) return -1;
    if (brace) {
      tok = lex_next(s);
      if (tok != T_RBRACE) {
        msg(316);
        lex_pushBack(s, tok);
        return -1;
      }
    }
    for (int i = 0; i < levels; ++i) ic_init_level(s, false, f);
    return 1;
  }
  if (typeIsScalar(l)) return initScalar(s, t, f);
  msg(238);
  return -1;
}

void zeroBody(Syn &s, const ParserType &t0, bool nested, FILE *f) {
  const ParserType &t = typeStripLinks(t0);
  if (typeIsScalar(t)) {
    ic_init_elem(s, tree_convert(s, expr_iconst(s, 0, TINT), t0), f);
    return;
  }
  if (t.ty_modif == MARRAY) {
    ParserType elem = t;
    elem.ty_modif = MNORM;
    elem.ty_dimexpr = nullptr;
    elem.ty_dim = 0;
    ic_init_level(s, true, f);
    const uint64_t n = t.ty_dim ? t.ty_dim : 0;
    for (uint64_t i = 0; i < n && i < 32000; ++i) zeroBody(s, elem, true, f);
    ic_init_level(s, false, f);
    return;
  }
  if (!t.ty_ref && (t.ty_basic == TSTRUCT || t.ty_basic == TUNION)) {
    // An array element opens one level, any other struct or union two.
    const int levels = nested ? 1 : 2;
    for (int i = 0; i < levels; ++i) ic_init_level(s, true, f);
    bool first = true;
    forMembers(t.ty_tag, [&](ParserSymbol *m) {
      // A union is zeroed through its first member alone.
      if (t.ty_basic == TUNION && !first) return;
      first = false;
      zeroBody(s, m->sy_type, false, f);
    });
    for (int i = 0; i < levels; ++i) ic_init_level(s, false, f);
    return;
  }
  // A type of another kind gets an empty level.
  ic_init_level(s, true, f);
  ic_init_level(s, false, f);
}

}  // namespace

void fi_call(Syn &s, const char *callee) {
  // Calls are noted only inside a function; each line holds the callee's name and the source line,
  // such as "foo 12".
  if (s.opt.fipath.empty() || !s.fn.func) return;
  fiWrite(s, std::string(callee) + " " + std::to_string(s.lex.line) + "\n");
}

void init_zero_record(Syn &s, ParserSymbol *sym) {
  FILE *f = s.ic.code;
  ic_init_open(s, sym, f);
  zeroBody(s, sym->sy_type, false, f);
  ic_init_close(s, f);
}

// initializer: assignment-expression | { initializer-list [ , ] }
void init_decl(Syn &s, ParserSymbol *sym) {
  FILE *f = s.ic.code;
  if (s.quals.role[QR_PERSISTENT] && (typeStripLinks(sym->sy_type).ty_qualif & s.quals.role[QR_PERSISTENT])) {
    // A persistent object takes no initialiser; the expression is read and dropped, and no record
    // is opened.
    msg(1081, sym->sy_name);
    expr_const(s, EXPR_ASSIGN);
    return;
  }
  ic_init_open(s, sym, f);
  // A copy, so the symbol's type changes only after the whole initialiser has been accepted.
  ParserType t = sym->sy_type;
  // Cleared so that a value from an earlier object cannot reach config_object.
  s.cfg.lastScalar = nullptr;
  const int n = initAggregate(s, t, true, f);
  // An object named after a configuration register programs that register.
  if (n >= 0 && sym->sy_lev == 0 && config_available(s)) config_object(s, sym, s.cfg.lastScalar);
  if (n < 0) {
    msg(241);
    // After an error the rest of the statement is skipped, but the record opened above is still
    // closed below.
    lex_skipStatement(s);
  } else if (isaray(sym->sy_type) && !sym->sy_type.ty_dim && t.ty_dim) {
    sym->sy_type.ty_dim = t.ty_dim;
    sym->sy_type.ty_dimexpr = t.ty_dimexpr;
  }
  ic_init_close(s, f);
}

// compound-statement of a function definition, with the frame records
// around it and the end-of-function checks.
void func_body(Syn &s, ParserSymbol *fn) {
  // The previous state is put back on both ways out, including the early one when the opening
  // brace is missing.
  FuncState saved = s.fn;
  s.fn = FuncState();
  s.fn.func = fn;
  const ParserType rt = func_return_type(s, fn->sy_type);
  const ParserType &rl = typeStripLinks(rt);
  // A function returning int, void or a typedef name may end without a value at first. A char
  // function that can reach its end draws 343, while an int function does so only once it has held
  // a return with a value.
  s.fn.mayEndNoValue = !rt.ty_ref && (rl.ty_basic == TINT || rl.ty_basic == TVOID || rt.ty_basic == TLINK);
  int tok = lex_next(s);
  if (tok != T_LBRACE) {
    msg(315, "{");
    lex_pushBack(s, tok);
    lex_recover(s);
    s.fn = saved;
    return;
  }
  s.fn.startLine = s.lex.line;
  const char *interrupt = "";
  // Marks an interrupt function's name with "!" in the function-information file.
  if (s.quals.role[QR_INTERRUPT] && (fn->sy_type.ty_qualif & s.quals.role[QR_INTERRUPT])) interrupt = "!";
  // The function-information lines are put together only when a
  // directory for them was named.
  const bool fi = !s.opt.fipath.empty();
  if (s.fn.func && fi) {
    char buf[64];
    // The opening line holds the name, the starting source line and the code tracker's line; calls
    // follow it, and the closing line number ends the entry.
    std::snprintf(buf, sizeof buf, " %u %u\n", s.fn.startLine, s.ic.codeTracker.line);
    fiWrite(s, std::string(interrupt) + fn->sy_name + buf);
  }
  // Made before the body because every return in it jumps to this label.
  s.fn.endLabel = newLabel(s);
  symEnterBlock(s);
  for (;;) {
    tok = lex_next(s);
    if (tok == T_RBRACE) break;
    if (tok == T_EOF) msg_fatal(300);
    lex_pushBack(s, tok);
    if (starts_decl(s, tok)) {
      localDecl(s);
      continue;
    }
    // Empty targets make a break or continue outside a loop draw 243 and a case label outside a
    // switch draw 246.
    stmt(s, Targets{});
    if (s.fn.stop) break;
  }
  // The end can be reached only if the last statement did not leave the function or loop for ever.
  if (!s.fn.unreachable && !s.fn.mayEndNoValue) msg(343);
  ic_funcend(s, s.fn.endLabel);
  if (fi) fiWrite(s, std::to_string(s.lex.line) + "\n");
  symExitBlock(s);
  s.fn = saved;
}

}  // namespace syn

// The assembly text writer.
#include "asm/emasm.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "asm/emobj.h"
#include "asm/nodes.h"
#include "asm/symtab.h"
#include "common/alert.h"
#include "common/outfile.h"

namespace {

// Bounds the mutual recursion of symbol, value, operand and expr. Past this depth expr writes
// nothing, and symbol stops following equates and falls back to the name, so equates that refer to
// each other in a ring still end.
constexpr int kMaxDepth = 64;

// Token codes of the 12/14-bit keyword table, grouped as the text shows them.
bool isFileDest(int32_t t) { return t == 258 || t == 264 || t == 265 || t == 266 || t == 269 || t == 270 || t == 271 || t == 272; }
// These kinds print two operands, op1 then op2, with a comma between them and no destination
// suffix.
bool isBitOp(int32_t t) { return t == 259 || t == 267; }
// Kinds whose text is the mnemonic and op1. emasm_node adds a destination suffix for 268 alone.
bool isOneOperand(int32_t t) {
  switch (t) {
    case 268: case 273: case 311: case 312: case 315: case 316: case 317: case 323: case 324: case 325: case 326:
    case 353: case 354: case 355: case 356: case 359: case 382:
      return true;
    default:
      return false;
  }
}
// Kinds printed as the mnemonic by itself; their operand fields are ignored.
bool isBare(int32_t t) {
  switch (t) {
    case 274: case 275: case TK_ELSE: case TK_ENDIF: case 314: case 320: case 381: case 384: case 385: case 386:
      return true;
    default:
      return false;
  }
}

// Accumulates the text of one value or node in s. Its methods append and return nothing, and the
// nested ones pass a depth along so that kMaxDepth can stop them.
struct Text {
  AsmContext &ctx;
  std::string s;
  void num(int64_t v) {
    char buf[32];
    // Hex shows the 64-bit two's complement pattern, so -1 becomes 0xFFFFFFFFFFFFFFFF; in decimal
    // it stays -1.
    if (ctx.opt.hexNumbers) std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    else std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    s += buf;
  }
  // Replaces an equated symbol by its value: with X equated to 32, the operand X+1 prints as 32+1
  // in decimal mode. A symbol equated to a reference to itself would recurse, so that case prints
  // the name.
  void symbol(const Symbol *sym, int depth) {
    if (sym->flags & SF_EQU && depth < kMaxDepth && !(sym->value.kind == EK_SYMREF && sym->value.symbol == sym)) {
      value(sym->value, depth + 1);
      return;
    }
    if (sym->s_name && sym->s_name[0]) s += sym->s_name;
    else s += "L" + std::to_string(sym->labelNumber);
  }
  // Splits the text into quoted runs of printable characters and decimal byte values, joined by
  // commas. Quote and backslash count as unprintable, so no escapes are needed: a, quote, b,
  // newline gives "a",34,"b",10. An empty string appends nothing.
  void string(const char *t) {
    bool first = true;
    std::string run;
    auto sep = [&] {
      if (!first) s += ",";
      first = false;
    };
    // Reading through unsigned char keeps bytes above 127 in the range isprint accepts and makes
    // them print as positive numbers.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(t); *p; ++p) {
      if (std::isprint(*p) && *p != '"' && *p != '\\') {
        run += static_cast<char>(*p);
        continue;
      }
      if (!run.empty()) {
        sep();
        s += "\"" + run + "\"";
        run.clear();
      }
      sep();
      s += std::to_string(*p);
    }
    // Writes the last run, which no unprintable byte came along to close.
    if (!run.empty()) {
      sep();
      s += "\"" + run + "\"";
    }
  }
  // Entry point for a whole operand. A symbol plus offset is written bare here, as foo+4, whereas
  // expr puts it in parentheses because there it may be part of something larger.
  void value(const ExprValue &v, int depth = 0) {
    switch (v.kind) {
      case EK_CONST: case EK_CONSTLEAF: num(v.v_offs); return;
      case EK_SYMREF:
      case EK_PSECTREL:
        if (v.symbol) symbol(v.symbol, depth);
        if (v.v_offs) {
          s += "+";
          num(v.v_offs);
        }
        return;
      case EK_FLOAT: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v.fvalue);
        s += buf;
        return;
      }
      case EK_STRING: string(v.text ? v.text : ""); return;
      case EK_FWDLABEL: s += std::to_string(v.tlabNumber) + "f"; return;
      case EK_BACKLABEL: s += std::to_string(v.tlabNumber) + "b"; return;
      default: expr(v, depth); return;
    }
  }
  // Writes a child of an operator. Constants and symbol references go without parentheses, since
  // expr adds its own when a reference has an offset: low of foo+4 becomes low (foo+4). Any other
  // kind is wrapped, which keeps the tree's grouping.
  void operand(const ExprValue &v, int depth) {
    const bool plain = v.isConst() || v.kind == EK_SYMREF || v.kind == EK_PSECTREL;
    if (!plain) s += "(";
    expr(v, depth + 1);
    if (!plain) s += ")";
  }
  void expr(const ExprValue &v, int depth) {
    if (depth > kMaxDepth) return;
    // Every non-constant node can carry an added constant in v_offs. For a constant, v_offs is the
    // value itself and is printed by num, so it must not be added a second time.
    const bool offs = v.v_offs != 0 && !v.isConst();
    if (offs) s += "(";
    switch (v.kind) {
      // Returning at once is fine for constants because offs is false for them and no parenthesis
      // has been opened.
      case EK_CONST: case EK_CONSTLEAF: num(v.v_offs); return;
      case EK_SYMREF: case EK_PSECTREL:
        if (v.symbol) symbol(v.symbol, depth);
        break;
      case EK_DEFINED: s += "defined \"" + std::string(v.text ? v.text : "") + "\" "; break;
      case EK_HERE: s += "$"; break;
      case EK_FWDLABEL: s += std::to_string(v.tlabNumber) + "f"; break;
      case EK_BACKLABEL: s += std::to_string(v.tlabNumber) + "b"; break;
      case EK_LOW: s += "low "; operand(*v.left, depth); break;
      case EK_HIGH: s += "high "; operand(*v.left, depth); break;
      case EK_COMPL: s += "not "; operand(*v.left, depth); break;
      case EK_NEG: s += "-"; operand(*v.left, depth); break;
      case EK_NORM32: s += "normalize32 "; operand(*v.left, depth); break;
      case EK_ABS: s += "highword "; operand(*v.left, depth); break;
      default: {
        const char *op = nullptr;
        switch (v.kind) {
          case EK_PLUS: op = "+"; break;
          case EK_MINUS: op = "-"; break;
          case EK_TIMES: op = "*"; break;
          case EK_DIVIDE: op = "/"; break;
          case EK_SHL: op = " shl "; break;
          case EK_SHR: case EK_ASR: op = " shr "; break;
          case EK_AND: op = "& "; break;
          case EK_OR: op = "| "; break;
          case EK_XOR: op = "^"; break;
          case EK_MOD: op = "%"; break;
          default: break;
        }
        // A kind with no operator text, or a node lacking a child, adds nothing here; a non-zero
        // offset is still written below.
        if (op && v.left && v.right) {
          operand(*v.left, depth);
          s += op;
          operand(*v.right, depth);
        }
        break;
      }
    }
    if (offs) {
      s += "+";
      num(v.v_offs);
      s += ")";
    }
  }
};

// Appends the destination suffix after the file operand. A dest that is neither TK_W nor TK_F adds
// nothing.
void destination(Text &t, const OpNode *n) {
  if (n->dest == TK_W) t.s += ",w";
  else if (n->dest == TK_F && n->op_type != 356) t.s += ",f";
}

}  // namespace

std::string emasm_value(AsmContext &ctx, const ExprValue &v) {
  Text t{ctx, {}};
  t.value(v);
  return t.s;
}

// Picks the layout from the node kind by the first branch that matches, then adds the trailing
// comment. Operands go through emasm_value, so each one starts again at depth 0.
std::string emasm_node(AsmContext &ctx, const OpNode *n, bool asmFile) {
  Text t{ctx, {}};
  const int32_t k = n->op_type;
  const bool label = k == TK_NAME || k == TK_NUMBER;
  // Attached comment lines are kept with their line ends.
  if (n->op_comment)
    for (const char *c : *n->op_comment) t.s += c;
  const char *mn = "";
  // The name is looked up just for kinds whose branch prints mn; labels and most directives write
  // fixed text or none, and kind 383 does its own lookup.
  if (!label && k != TK_INCLUDE && k != TK_TITLE && k != TK_SUBTITLE && (is_insn_kind(k) || k == TK_IF || k == TK_ELSIF ||
                                                                       k == TK_ELSE || k == TK_ENDIF || k == TK_DS || k == TK_DB))
    mn = token_name(ctx, n);
  if (isFileDest(k)) {
    t.s += std::string("\t") + mn + "\t" + emasm_value(ctx, n->op1);
    destination(t, n);
  } else if (isBitOp(k)) {
    t.s += std::string("\t") + mn + "\t" + emasm_value(ctx, n->op1) + "," + emasm_value(ctx, n->op2);
  } else if (k == TK_DB) {
    t.s += std::string("\t") + mn + "\t";
    for (size_t i = 0; i < n->data.size(); ++i) t.s += (i ? "," : "") + emasm_value(ctx, *n->data[i]);
  } else if (isOneOperand(k)) {
    t.s += std::string("\t") + mn + "\t" + emasm_value(ctx, n->op1);
    if (k == 268) destination(t, n);
  } else if (isBare(k)) {
    t.s += std::string("\t") + mn;
  } else if (k == 276) {
    // The first operand is taken straight from v_offs and stays decimal even when hex numbers are
    // chosen.
    t.s += std::string("\t") + mn + " " + std::to_string(n->op1.v_offs) + "," + emasm_value(ctx, n->op2);
  } else if (k == 277 || k == 278) {
    // For these two kinds op2 holds the FSR number, and form decides what op1 means: a step mode
    // or an index.
    const long long fsr = static_cast<long long>(n->op2.v_offs);
    t.s += std::string("\t") + mn + " ";
    if (n->form == FORM_FSRINC) {
      static const char *const forms[] = {"++fsr%lld", "--fsr%lld", "fsr%lld++", "fsr%lld--"};
      char buf[32];
      // The low two bits of op1 select the form, which also keeps the index inside the table. Mode
      // 2 on FSR 1 prints fsr1++, while an index of 3 on FSR 0 takes the other branch and prints
      // [3]fsr0 in decimal mode.
      std::snprintf(buf, sizeof buf, forms[n->op1.v_offs & 3], fsr);
      t.s += buf;
    } else {
      t.s += "[" + emasm_value(ctx, n->op1) + "]fsr" + std::to_string(fsr);
    }
  } else if (k == 279 || k == 280) {
    // Here the destination comes first and as a digit, 0 for TK_W and 1 for anything else, instead
    // of a ,w or ,f suffix.
    t.s += std::string("\t") + mn + " " + (n->dest == TK_W ? "0" : "1") + ", " + emasm_value(ctx, n->op1) + ", " +
           emasm_value(ctx, n->op2);
  } else if (k == TK_DS || k == TK_IF || k == TK_ELSIF) {
    t.s += std::string("\t") + mn + "\t" + emasm_value(ctx, n->op1);
  } else if (k == TK_ENDM || k == TK_EQU || k == TK_INCLUDE || k == TK_TITLE || k == TK_SUBTITLE) {
    // nothing but the comment
  } else if (k == TK_MESSG) {
    // A non-zero subop selects the error directive; zero selects messg.
    t.s += std::string("\t") + (n->subop ? "error" : "messg") + " \"" + (n->text ? n->text : "") + "\"";
  } else if (k == TK_ORG || k == TK_ALIGN) {
    t.s += std::string(k == TK_ORG ? "\torg\t" : "\talign\t") + std::to_string(n->orgValue);
  } else if (k == TK_SET) {
    t.s += std::string(n->label ? n->label->s_name : "") + "\tset\t" + emasm_value(ctx, n->op1);
  } else if (k == 383) {
    t.s += std::string("\t") + token_name(ctx, n) + " " + emasm_value(ctx, n->op1);
  } else if (k == TK_NUMBER) {
    // Numbered temporary labels are defined as the bare number; operands refer to them as 1f or
    // 1b, which value writes.
    t.s += std::to_string(n->tempLabel) + ":";
  } else if (k == TK_NAME) {
    const Symbol *sym = n->label;
    if (sym && sym->s_name && sym->s_name[0]) t.s += std::string(sym->s_name) + ":";
    else t.s += "L" + std::to_string(sym ? sym->labelNumber : 0) + ":";
    if (asmFile && sym && (sym->flags & SF_GLOBAL)) {
      // Takes the depth from the node after the label when that node has a non-zero serial, and
      // otherwise from the label node itself.
      const OpNode *after = n->next && n->next->serial ? n->next : n;
      t.s += "\n\tcallstack " + std::to_string(after->callDepth);
    }
  } else {
    // A kind with no layout is reported, but its comments are still returned.
    msg(810, token_name(ctx, n));
  }
  if (n->trailingComment) t.s += std::string("\t") + n->trailingComment;
  // Nothing is added to empty text, because writePsects treats an empty result as a node to skip.
  if (!t.s.empty()) t.s += "\n";
  return t.s;
}

namespace {

// Writes each symbol's declaration followed by its attributes and call-graph arcs, then the
// alignment groups. Symbols that are neither global nor local by the tests below are left out
// altogether.
void writeSymbols(AsmContext &ctx, std::string &out) {
  for (Symbol *s : sym_walk(ctx)) {
    // Keeps the bits that decide the class. Global needs 0x10, 0x10000 or both; local needs 0x800
    // and at least one reference. Bit 0x200 may accompany either, and any other bit in the mask
    // disqualifies. So 0x210 is global, while 0x810 or 0x200 alone is skipped.
    const uint64_t f = s->flags & 0x19B10;
    const bool global = f == 0x10 || f == 0x210 || f == 0x10000 || f == 0x10010 || f == 0x10200 || f == 0x10210;
    const bool local = (f == 0x800 || f == 0xA00) && s->refCount;
    if (global) out += std::string("\tglobal\t") + s->s_name + "\n";
    else if (local) out += std::string("\tlocal\t") + s->s_name + "\n";
    else continue;
    // An unreferenced symbol without SF_GLOBAL stops at its declaration line.
    if (!s->refCount && !(s->flags & SF_GLOBAL)) continue;
    if (s->signature) out += std::string("\tsignat\t") + s->s_name + "," + std::to_string(s->signature) + "\n";
    if (s->fnsizeAutos || s->fnsizeArgs)
      out += std::string("\tFNSIZE\t") + s->s_name + "," + std::to_string(s->fnsizeAutos) + "," +
             std::to_string(s->fnsizeArgs) + "\n";
    // Prints the equated value itself; going through the symbol would not give its own definition.
    // Equated symbols inside that value are expanded too.
    if (s->flags & SF_EQU) out += std::string(s->s_name) + "\tequ\t" + emasm_value(ctx, s->value) + "\n";
    if (s->flags & SF_ADDRTAKEN) out += std::string("\tFNADDR\t") + s->s_name + "\n";
    if (s->flags & SF_ROOT) out += std::string("\tFNROOT\t") + s->s_name + "\n";
    if (const CallArcs *a = s->arcs.get()) {
      for (Symbol *c : a->callees) out += std::string("\tFNCALL\t") + s->s_name + "," + c->s_name + "\n";
      for (Symbol *c : a->argArcs) out += std::string("\tFNARG\t") + s->s_name + "," + c->s_name + "\n";
      for (Symbol *c : a->brokenArcs) out += std::string("\tFNBREAK\t") + s->s_name + "," + c->s_name + "\n";
      for (int64_t g : a->indirSignatures)
        out += std::string("\tFNINDIR\t") + s->s_name + "," + std::to_string(g) + "\n";
    }
  }
  for (const auto &g : ctx.fnalign) {
    out += "\tFNALIGN\t";
    for (size_t i = 0; i < g.size(); ++i) out += (i ? "," : "") + std::string(g[i]->s_name);
    out += "\n";
  }
}

// Writes the settings and full psect declarations. The attributes appear just here; writePsects
// later selects a psect by name alone.
void writeDirectives(AsmContext &ctx, std::string &out) {
  out += std::string("\tprocessor\t") + (ctx.opt.device.empty() ? "none" : ctx.opt.device.c_str()) + "\n";
  // Missing names become empty fields, so the number stays in fourth place.
  if (ctx.fnconfPsect)
    out += std::string("\tfnconf\t") + ctx.fnconfPsect + "," + (ctx.fnconfLocal ? ctx.fnconfLocal : "") + "," +
           (ctx.fnconfArg ? ctx.fnconfArg : "") + "," + std::to_string(ctx.fnconfNumber) + "\n";
  // A non-zero page size from the list settings wins over the option; if both are zero, no
  // directive is written.
  const int64_t length = ctx.listPageLength ? ctx.listPageLength : ctx.opt.pageLength;
  const int64_t width = ctx.listPageWidth ? ctx.listPageWidth : ctx.opt.pageWidth;
  if (length) out += "\tpagelength " + std::to_string(length) + "\n";
  if (width) out += "\tpagewidth " + std::to_string(width) + "\n";
  for (Symbol *s : ctx.psects) {
    if (s == ctx.defaultPsect) continue;
    const PsectPart &p = *s->s_psect;
    out += std::string("\tpsect\t") + s->s_name;
    out += (s->flags & SF_GLOBAL) ? ",global" : ",local";
    if (s->flags & SF_NOTE) out += ",note";
    if (s->flags & SF_ABS) out += ",abs";
    if (s->flags & SF_OVRLD) out += ",ovrld";
    if (s->flags & SF_BIT) out += ",bit";
    // The Set flags separate an attribute given as zero from one not given, so an explicit delta=0
    // is kept.
    if (p.declSizeSet) out += ",size=" + std::to_string(p.declSize);
    if (p.relocSet) out += ",reloc=" + std::to_string(p.reloc);
    if (p.cls) out += std::string(",class=") + p.cls->s_name;
    if (p.with) out += std::string(",with=") + p.with->s_name;
    if (p.spaceSet) out += ",space=" + std::to_string(p.p_space);
    // Zero means not given. The value 1 prints as merge=1 and any other non-zero value as merge=0;
    // split works the same way.
    if (p.merge) out += ",merge=" + std::to_string(p.merge == 1 ? 1 : 0);
    if (p.inlineMark) out += ",inline";
    if (p.split) out += p.split == 1 ? ",split=1" : ",split=0";
    if (p.deltaSet) out += ",delta=" + std::to_string(p.p_delta);
    if (p.padSet) out += ",pad=" + std::to_string(p.pad);
    if (p.groupSet) out += ",group=" + std::to_string(p.group);
    if (p.optim & PO_MINTZL) out += ",mintzl";
    if (p.optim & PO_CODECOV) out += ",codecov";
    if (p.noexec) out += ",noexec";
    // Words come out in table order joined by colons, so PO_PEEP with PO_JUMP gives
    // optim=jump:peep. With PO_GIVEN and none of these bits the list is empty, but optim= is still
    // written.
    if (p.optim & PO_GIVEN) {
      static const std::pair<uint32_t, const char *> words[] = {
          {PO_MERGE, "merge"}, {PO_SPLIT, "split"}, {PO_INLINE, "inline"}, {PO_PA, "pa"},
          {PO_JUMP, "jump"},   {PO_PEEP, "peep"},   {PO_REMOVE, "remove"}, {PO_CODECOV, "codecov"}};
      out += ",optim=";
      bool first = true;
      for (const auto &w : words)
        if (p.optim & w.first) {
          out += (first ? "" : ":") + std::string(w.second);
          first = false;
        }
    }
    out += "\n";
  }
  for (const DabsRecord &d : ctx.dabs) {
    char buf[96];
    // The address is hex and the size decimal whatever number format is chosen.
    std::snprintf(buf, sizeof buf, "\tdabs\t%u,0x%llX,%lld", d.space, static_cast<unsigned long long>(d.address),
                  static_cast<long long>(d.size));
    out += buf;
    if (d.name && d.name[0]) out += std::string(",") + d.name;
    out += "\n";
  }
}

// Prints the nodes psect by psect, adding file and line directives when the position changes. The
// last position carries over from one psect to the next, so an unchanged one is not repeated.
void writePsects(AsmContext &ctx, std::string &out) {
  const char *lastFile = nullptr;
  int64_t lastLine = -1;
  for (Symbol *s : ctx.psects) {
    const NodeList &l = s->s_psect->p_node;
    // Head and tail are end markers that hold no program text; a list with nothing between them
    // gets no psect line.
    if (!l.head || l.head->next == l.tail) continue;
    if (s->s_name[0]) out += std::string("\n\tpsect\t") + s->s_name + "\n";
    for (const OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
      if (n->op_flags & NF_NOEMIT) continue;
      // The text is made before the position is checked, so a node that prints nothing leaves no
      // stray file or line directive.
      const std::string line = emasm_node(ctx, n);
      if (line.empty()) continue;
      if (n->srcFile && (!lastFile || std::strcmp(lastFile, n->srcFile) != 0)) {
        out += std::string("\tfile\t\"") + n->srcFile + "\"\n";
        lastFile = n->srcFile;
        lastLine = -1;
      }
      if (n->srcLine != lastLine) {
        out += "\tline\t" + std::to_string(n->srcLine) + "\n";
        lastLine = n->srcLine;
      }
      out += line;
    }
  }
}

}  // namespace

// Builds the whole text in memory before opening the output, so messages about unprintable nodes
// come first. Symbols and psect declarations precede the code that uses them.
bool write_asm_output(AsmContext &ctx) {
  std::string text;
  writeSymbols(ctx, text);
  writeDirectives(ctx, text);
  writePsects(ctx, text);
  OutputFile out;
  if (!outfile_open(out, ctx.outName)) msg_fatal(378, "output", ctx.outName);
  std::fwrite(text.data(), 1, text.size(), out.fp);
  // The summary is written directly to the open file, so it must come after the text and before
  // the commit.
  print_summary_comments(ctx, false, out.fp);
  if (!outfile_commit(out)) msg_fatal(378, "output", ctx.outName);
  return true;
}

// Sizing and emission of the psects into the relocatable object.
#include "asm/emobj.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "asm/device.h"
#include "asm/emit.h"
#include "asm/expr.h"
#include "asm/nodes.h"
#include "asm/symtab.h"
#include "asm/target.h"
#include "common/alert.h"
#include "common/asciitext.h"
#include "common/kvdebug.h"
#include "common/kvinstdir.h"
#include "common/outfile.h"
#include "objfmt/objfile.h"
#include "objfmt/records.h"

namespace {

constexpr int kMaxResolveDepth = 64;
constexpr int kMaxIfDepth = 9;
constexpr uint64_t kMaxAlignFill = 0x10000;  // addressing units of zeros an align writes

// The node kinds that write no bytes, by kind (asked for every node at
// every sizing walk).
constexpr auto kProducesNothing = [] {
  std::array<bool, kInsnKindCount> t{};
  for (int k : {int{TK_NAME}, int{TK_NUMBER}, int{TK_EQU}, int{TK_SET}, int{TK_TITLE}, int{TK_SUBTITLE},
                int{TK_MESSG}, int{TK_INCLUDE}, int{TK_ENDM}, int{TK_IF}, int{TK_ELSIF}, int{TK_ELSE},
                int{TK_ENDIF}, int{TK_LIST}, int{TK_EXPAND}, int{TK_COND}, int{TK_PAGELENGTH},
                int{TK_PAGEWIDTH}, 0})
    t[static_cast<size_t>(k)] = true;
  return t;
}();

bool producesNothing(int32_t kind) {
  return static_cast<uint32_t>(kind) < kProducesNothing.size() && kProducesNothing[static_cast<size_t>(kind)];
}

ExprValue psectRel(Symbol *psect, int64_t offs) {
  ExprValue v;
  v.kind = EK_PSECTREL;
  v.symbol = psect;
  v.v_offs = offs;
  return v;
}

void resolveInto(AsmContext &ctx, ExprValue &v, Symbol *psect, int depth) {
  if (depth > kMaxResolveDepth) return;
  if (expr_isUnaryKind(v.kind)) {
    v.left = ctx.newExpr(*v.left);
    resolveInto(ctx, *v.left, psect, depth + 1);
    return;
  }
  if (expr_isBinaryKind(v.kind)) {
    v.left = ctx.newExpr(*v.left);
    v.right = ctx.newExpr(*v.right);
    resolveInto(ctx, *v.left, psect, depth + 1);
    resolveInto(ctx, *v.right, psect, depth + 1);
    return;
  }
  const int64_t offs = v.v_offs;
  switch (v.kind) {
    case EK_SYMREF: {
      Symbol *sym = v.symbol;
      if (!sym || (sym->flags & SF_UNDEF)) return;
      sym->flags |= SF_REFERENCED;
      if (sym->labelNode && sym->labelPsect) {
        Symbol *lp = sym->labelNode->op_psect ? sym->labelNode->op_psect : sym->labelPsect;
        v = psectRel(lp, static_cast<int64_t>(sym->labelNode->address / psect_delta(lp)) + offs);
        return;
      }
      const ExprValue &val = sym->value;
      if (val.kind == EK_SYMREF && val.symbol == sym) return;
      ExprValue c;
      expr_copy(ctx, c, val);
      resolveInto(ctx, c, psect, depth + 1);
      c.v_offs = static_cast<int64_t>(static_cast<uint64_t>(c.v_offs) + static_cast<uint64_t>(offs));
      v = c;
      return;
    }
    case EK_FWDLABEL:
    case EK_BACKLABEL: {
      const NumberLabel *l = tlab_lookup(ctx, v, true);
      if (!l || !l->node) {
        expr_setConst(v, 0);
        return;
      }
      Symbol *lp = l->node->op_psect;
      v = psectRel(lp, static_cast<int64_t>(l->node->address / psect_delta(lp)) + offs);
      return;
    }
    case EK_HERE:
      if (psect) v = psectRel(psect, static_cast<int64_t>(psect->s_psect->p_curr / psect_delta(psect)) + offs);
      return;
    default:
      return;
  }
}

// Marks every symbol an operand names as referenced (for the symbol table).
void markRefs(const ExprValue &v, int depth) {
  if (depth > kMaxResolveDepth) return;
  if (v.left) markRefs(*v.left, depth + 1);
  if (v.right) markRefs(*v.right, depth + 1);
  if (v.kind == EK_SYMREF && v.symbol) v.symbol->flags |= SF_REFERENCED;
}

// ---- the record writer ------------------------------------------------------

// The object's records, put together in memory and written to the file
// in one piece when complete, instead of one allocation and one write per
// record.  The first refused record sticks: later ones are refused too.
struct ObjImage {
  std::vector<uint8_t> bytes;
  bool ok = true;
  bool record(uint8_t type, std::span<const uint8_t> body) {
    if (ok && !obj_appendRecord(bytes, type, body)) ok = false;
    return ok;
  }
  bool record(uint8_t type, const ObjBody &body) {
    if (body.overflowed()) ok = false;
    return record(type, body.span());
  }
};

struct Records {
  AsmContext &ctx;
  ObjImage &fw;
  void put(uint8_t type, const ObjBody &b) {
    if (!fw.record(type, b)) msg_fatal(804);
  }
};

void writePsects(Records &r, const std::vector<Symbol *> &psects) {
  for (Symbol *s : psects) {
    PsectPart &p = *s->s_psect;
    ObjBody b;
    obj_putPsect(b, ObjPsect{static_cast<uint16_t>(s->flags & 0x14F0), s->s_name});
    r.put(REC_PSECT, b);
    if (p.declSizeSet || p.relocSet || p.cls || p.spaceSet || p.deltaSet || p.with) {
      ObjXpsect x;
      x.size = static_cast<uint32_t>(p.declSize);
      x.reloc = static_cast<uint16_t>(p.reloc);
      x.space = p.p_space;
      x.delta = p.p_delta;
      x.name = s->s_name;
      x.className = p.cls ? p.cls->s_name : "";
      x.hasClass = true;
      x.with = p.with ? p.with->s_name : "";
      x.hasWith = true;
      ObjBody xb;
      obj_putXpsect(xb, x);
      r.put(REC_XPSECT, xb);
    }
    // The linker places an absolute overlaid psect, or one whose bytes
    // start past its base, by these bounds.
    if (((s->flags & PSECT_ABS) && (s->flags & PSECT_OVRLD)) || p.lowerBound) {
      ObjPsectBound pb;
      pb.flags = static_cast<uint16_t>(s->flags & 0x04F0);
      pb.start = static_cast<uint32_t>(p.lowerBound);
      pb.end = static_cast<uint32_t>(p.size);
      pb.space = p.p_space;
      pb.delta = p.p_delta;
      pb.name = s->s_name;
      pb.className = p.cls ? p.cls->s_name : "";
      pb.hasClass = true;
      ObjBody bb;
      obj_putPsectBound(bb, pb);
      r.put(REC_PSECTBOUND, bb);
    }
  }
}

// The value of a symbol along a chain of symbol-plus-offset aliases.
ExprValue symbolValue(AsmContext &ctx, Symbol *sym) {
  if (sym->labelNode) {
    Symbol *lp = sym->labelNode->op_psect ? sym->labelNode->op_psect : sym->labelPsect;
    return psectRel(lp, static_cast<int64_t>(sym->labelNode->address / psect_delta(lp)));
  }
  ExprValue v = sym->value;
  if (v.kind == EK_SYMREF && v.symbol == sym) return v;
  return resolve_value(ctx, v, nullptr);
}

// Adds a SYM entry to the record being filled, writing the record first
// when the entry would not fit.
void putSymEntry(Records &r, ObjBody &b, const ObjSymEntry &e) {
  // Where it fits (the usual case) the entry goes straight in: the encoder
  // writes nothing when it refuses.
  if (obj_putSym(b, e)) return;
  ObjBody one;
  obj_putSym(one, e);
  if (!b.fits(one.size())) {
    r.put(REC_SYM, b);
    b.clear();
  }
  // The entry's bytes as measured, instead of writing it a second time.
  if (one.overflowed()) obj_putSym(b, e);
  else b.bytes(one.span());
}

// Whether a symbol has call-graph facts (it is then written as local at
// least).
bool hasGraphFacts(const Symbol *s) {
  return (s->flags & (SF_ADDRTAKEN | SF_ROOT)) || s->fnsizeArgs || s->fnsizeAutos ||
         (s->arcs && (!s->arcs->callees.empty() || !s->arcs->argArcs.empty()));
}

// The symbols the symbol records may write: global, local or with graph
// facts (most names of a source, the device's registers among them, are
// none of these).
bool maybeWritten(const Symbol *s) {
  return !(s->flags & (SF_PSECT | SF_CLASS | SF_MACRO | SF_PARAM | SF_DABS)) &&
         ((s->flags & (SF_GLOBAL | SF_LOCAL)) || hasGraphFacts(s));
}

void writeSymbols(Records &r) {
  AsmContext &ctx = r.ctx;
  ObjBody b;
  auto add = [&](const ObjSymEntry &e) { putSymEntry(r, b, e); };
  for (Symbol *s : sym_walkWhere(ctx, maybeWritten)) {
    const bool graph = hasGraphFacts(s);
    if (!(s->flags & SF_GLOBAL) && graph) s->flags |= SF_LOCAL;
    const bool global = s->flags & SF_GLOBAL, local = s->flags & SF_LOCAL;
    if (!global && !local) continue;
    ObjSymEntry e;
    e.name = s->s_name;
    if (s->flags & SF_UNDEF) {
      if (!(s->flags & SF_REFERENCED) && !graph && !(s->flags & SF_EXTERN)) continue;
      e.flags = local ? SYM_EXTERN : (SYM_GLOBAL | SYM_EXTERN);
      e.psect = "";
      add(e);
      continue;
    }
    ExprValue v = symbolValue(ctx, s);
    e.flags = local ? uint16_t{SYM_LOCAL} : static_cast<uint16_t>(s->flags & 0x1F);
    if (v.kind == EK_PSECTREL) {
      e.psect = v.symbol->s_name;
      e.value = static_cast<uint32_t>(v.v_offs);
    } else if (v.kind == EK_SYMREF && v.symbol && (v.symbol->flags & SF_UNDEF)) {
      if (!global) continue;  // a local alias of an undefined symbol
      e.flags = SYM_GLOBAL | SYM_REDIRECT;
      e.psect = v.symbol->s_name;
      e.value = static_cast<uint32_t>(v.v_offs);
    } else if (v.isConst()) {
      e.psect = "";
      e.value = static_cast<uint32_t>(v.v_offs);
    } else {
      continue;  // a value only the linker could compute has no symbol entry
    }
    add(e);
  }
  if (b.size()) r.put(REC_SYM, b);
}

void writeFnInfo(Records &r) {
  AsmContext &ctx = r.ctx;
  ObjBody b;
  auto add = [&](const ObjFnInfo &e) {
    ObjBody one;
    obj_putFnInfo(one, e);
    if (!b.fits(one.size())) {
      r.put(REC_FNINFO, b);
      b.clear();
    }
    obj_putFnInfo(b, e);
  };
  auto fnInfoOf = [](const Symbol *s) {
    return !(s->flags & (SF_PSECT | SF_CLASS | SF_MACRO | SF_DABS)) && (s->flags & (SF_GLOBAL | SF_LOCAL));
  };
  for (Symbol *s : sym_walkWhere(ctx, fnInfoOf)) {
    if (s->flags & SF_ADDRTAKEN) add(ObjFnInfo{FN_ADDR, s->s_name, {}, 0, 0, 0, 0});
    if (s->flags & SF_SIGNAT) {
      ObjBody sb;
      obj_putSignat(sb, ObjSignat{s->signature, s->s_name});
      r.put(REC_SIGNAT, sb);
    }
    if (s->flags & SF_ROOT) add(ObjFnInfo{FN_ROOT, s->s_name, {}, 0, 0, 0, 0});
    if (const CallArcs *a = s->arcs.get()) {
      for (Symbol *c : a->callees) add(ObjFnInfo{FN_CALL, s->s_name, c->s_name, 0, 0, 0, 0});
      for (Symbol *c : a->argArcs) add(ObjFnInfo{FN_ARG, s->s_name, c->s_name, 0, 0, 0, 0});
      for (Symbol *c : a->brokenArcs) add(ObjFnInfo{FN_BREAK, s->s_name, c->s_name, 0, 0, 0, 0});
      for (int64_t sig : a->indirSignatures)
        add(ObjFnInfo{FN_INDIR, s->s_name, {}, static_cast<uint16_t>(sig), 0, 0, 0});
    }
    if (s->fnsizeArgs || s->fnsizeAutos) add(ObjFnInfo{FN_SIZE, s->s_name, {}, 0, 0, s->fnsizeAutos, s->fnsizeArgs});
  }
  if (b.size()) r.put(REC_FNINFO, b);
  // FNALIGN groups that share a function are one group.
  std::vector<std::vector<Symbol *>> groups = ctx.fnalign;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < groups.size() && !merged; ++i)
      for (size_t j = i + 1; j < groups.size() && !merged; ++j) {
        bool share = false;
        for (Symbol *a : groups[i])
          if (std::find(groups[j].begin(), groups[j].end(), a) != groups[j].end()) share = true;
        if (!share) continue;
        for (Symbol *a : groups[j])
          if (std::find(groups[i].begin(), groups[i].end(), a) == groups[i].end()) groups[i].push_back(a);
        groups.erase(groups.begin() + static_cast<long>(j));
        merged = true;
      }
  }
  uint16_t counter = 0;
  for (const auto &g : groups) {
    ObjBody fb;
    obj_putFnAlignGroup(fb, counter);
    for (Symbol *a : g) {
      std::string_view name(a->s_name);
      if (name.size() > OBJ_MAX_BODY) name = name.substr(0, OBJ_MAX_BODY);
      if (!fb.fits(name.size() + 1)) {
        r.put(REC_FNALIGN, fb);
        fb.clear();
        obj_putFnAlignGroup(fb, counter);
      }
      obj_putFnAlignName(fb, name);
    }
    r.put(REC_FNALIGN, fb);
    ++counter;
  }
}

void writeDabs(Records &r) {
  ObjBody b;
  for (const DabsRecord &d : r.ctx.dabs) {
    ObjDabs e{static_cast<uint8_t>(d.space), static_cast<uint32_t>(d.address), static_cast<uint32_t>(d.size),
              d.name ? d.name : ""};
    if (!b.fits(e.name.size() + 10)) {
      r.put(REC_DABS, b);
      b.clear();
    }
    obj_putDabs(b, e);
  }
  if (b.size()) r.put(REC_DABS, b);
}

// Bytes of one data directive item in a psect of unit `delta`.
uint64_t itemBytes(uint32_t size, uint32_t delta) { return std::max<uint64_t>(size, delta); }

bool psectUsed(const Symbol *s) {
  const PsectPart &p = *s->s_psect;
  if (s->s_name[0] != '\0') return true;
  for (OpNode *n = p.p_node.head ? p.p_node.head->next : nullptr; n && n != p.p_node.tail; n = n->next)
    if (!producesNothing(n->op_type)) return true;
  return false;
}

}  // namespace

uint32_t psect_delta(const Symbol *psect) {
  uint8_t d = psect && psect->s_psect ? psect->s_psect->p_delta : 1;
  return d ? d : 1;
}


ExprValue resolve_value(AsmContext &ctx, const ExprValue &v, Symbol *psect) {
  ExprValue c = v;
  resolveInto(ctx, c, psect, 0);
  expr_simplify(ctx, c);
  return c;
}

Symbol *operand_psect(AsmContext &ctx, const ExprValue &v) {
  // A label named alone (the usual jump or call operand, asked at every
  // sizing pass): its psect as the full resolution below finds it, without
  // copying and resolving the operand.
  if (v.kind == EK_SYMREF && v.symbol && !(v.symbol->flags & SF_UNDEF) && v.symbol->labelNode &&
      v.symbol->labelPsect) {
    Symbol *sym = v.symbol;
    sym->flags |= SF_REFERENCED;
    return sym->labelNode->op_psect ? sym->labelNode->op_psect : sym->labelPsect;
  }
  // A name that is not defined here: the resolution below would leave it
  // as it stands, no psect.
  if (v.kind == EK_SYMREF && (!v.symbol || (v.symbol->flags & SF_UNDEF))) return nullptr;
  ++ctx.sizingResolutions;
  ExprValue r = resolve_value(ctx, v, nullptr);
  return r.kind == EK_PSECTREL ? r.symbol : nullptr;
}

void mark_conditionals(AsmContext &ctx, Symbol *psect) {
  NodeList &l = psect->s_psect->p_node;
  if (!l.head) return;
  // The state of each open conditional, the outermost level first: nesting
  // deeper than kMaxIfDepth is refused before a push, so a fixed array holds it.
  struct {
    std::array<uint8_t, kMaxIfDepth + 1> v{};
    size_t n = 0;
    size_t size() const { return n; }
    uint8_t &back() { return v[n - 1]; }
    void push_back(uint8_t x) { v[n++] = x; }
    void pop_back() { --n; }
  } stack;
  stack.push_back(1);
  for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
    switch (n->op_type) {
      case TK_IF:
      case TK_ELSIF: {
        if (n->op_type == TK_ELSIF && stack.size() > 1 && stack.back() != 255) stack.back() ^= 1;
        if (n->op_type == TK_IF) {
          if (stack.size() > kMaxIfDepth) {
            msg(1003);
            return;
          }
          ExprValue c = resolve_value(ctx, n->op1, psect);
          const uint8_t outer = stack.back();
          // A condition only the linker can decide leaves the nodes in;
          // the object carries it as a conditional expression.
          stack.push_back(outer != 1 ? 255 : (!c.isConst() || c.v_offs != 0 ? 1 : 0));
        } else if (stack.size() > 1 && stack.back() == 0) {
          ExprValue c = resolve_value(ctx, n->op1, psect);
          stack.back() = !c.isConst() || c.v_offs != 0 ? 1 : 0;
        } else if (stack.size() > 1) {
          stack.back() = 255;  // an earlier branch was taken
        }
        break;
      }
      case TK_ELSE:
        if (stack.size() > 1 && stack.back() != 255) stack.back() ^= 1;
        break;
      case TK_ENDIF:
        if (stack.size() <= 1) msg(1490);
        else stack.pop_back();
        break;
      default:
        if (n->op_type != TK_NAME && n->op_type != TK_NUMBER && stack.back() != 1) n->op_flags |= NF_NOEMIT;
        break;
    }
  }
  if (stack.size() > 1) msg(1489, psect->s_name);
}

void psect_addAffinity(Symbol *from, Symbol *to, uint32_t weight) {
  if (!from || !to || from == to || !weight) return;
  auto &table = from->s_psect->affinity;
  for (auto &e : table)
    if (e.first == to) {
      e.second += weight;
      return;
    }
  table.emplace_back(to, weight);
}

void size_psect(AsmContext &ctx, Symbol *psect) {
  PsectPart &p = *psect->s_psect;
  const uint32_t w = psect_delta(psect);
  NodeList &l = p.p_node;
  uint64_t offset = 0;
  bool settled = false, moved = false;
  if (l.head) {
    // Walks until no address changes (sizes may depend on the addresses of
    // labels), two at least, unless the first one settles the layout: a
    // walk's sizes depend on addresses only through operands resolved in
    // full, so a walk that resolved none, met no node that had moved into
    // this psect (a jump before it read the node's old psect) and reported
    // nothing would be repeated exactly by the next.
    for (int walk = 0; walk < 16; ++walk) {
      bool changed = false, walkMoved = false;
      const uint64_t resolutions = ctx.sizingResolutions;
      ctx.sizingReported = false;
      offset = 0;
      p.affinity.clear();
      bool orgSeen = false;
      uint64_t firstOrg = 0, lowest = UINT64_MAX;
      OpNode *prevInsn = nullptr;
      for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
        if (n->op_psect != psect) {
          n->op_psect = psect;
          walkMoved = true;
        }
        if (n->address != offset) changed = true;
        n->address = offset;
        if (n->op_flags & NF_NOEMIT) continue;
        n->op_flags &= ~(NF_SELBEFORE | NF_SELAFTER | NF_CJMP);
        n->skipJump = nullptr;
        const uint64_t before = offset;
        switch (n->op_type) {
          case TK_DB:
            for (const ExprValue *item : n->data) {
              const uint64_t chars = item->kind == EK_STRING && item->text ? std::strlen(item->text) : 1;
              offset += chars * itemBytes(n->subop, w);
            }
            break;
          case TK_DS: offset += w * static_cast<uint64_t>(std::max<int64_t>(n->op1.v_offs, 0)); break;
          case TK_ORG:
            offset = w * static_cast<uint64_t>(std::max<int64_t>(n->orgValue, 0));
            if (!orgSeen) firstOrg = offset;
            orgSeen = true;
            break;
          case TK_ALIGN:
            if (n->orgValue > 0) {
              const uint64_t a = static_cast<uint64_t>(n->orgValue) * w;
              offset = (offset + a - 1) / a * a;
            }
            break;
          default:
            if (producesNothing(n->op_type)) break;
            if (!is_insn_kind(n->op_type)) {
              msg(813, static_cast<unsigned>(n->op_type));
              ctx.sizingReported = true;
              break;
            }
            offset += w * target_size(ctx, n, prevInsn);
            prevInsn = n;
            break;
        }
        if (n->op_type != TK_ORG && n->op_type != TK_ALIGN && offset > before) lowest = std::min(lowest, before);
      }
      // The lower bound is where the psect's bytes begin once an org has
      // moved them away from its base.
      p.lowerBound = orgSeen ? std::min(firstOrg, lowest) : 0;
      moved = moved || walkMoved;
      settled = !walkMoved && !ctx.sizingReported && resolutions == ctx.sizingResolutions;
      if (settled || (walk >= 1 && !changed)) break;
    }
  }
  // A node that moved in: the records of psects sized before no longer hold.
  if (moved) ++ctx.sizingEpoch;
  p.settledEpoch = settled ? ctx.sizingEpoch : 0;
  p.size = offset;
  p.p_curr = 0;
  p.p_top = 0;
}

namespace {

// Sizes the psect unless its last sizing still holds: it settled in this
// epoch and the psect's nodes were not edited since (every edit here is
// followed by size_psect).  Its sizes then depend only on its own nodes and
// on whether each jump's label lies in this psect, which cutting another
// psect in two does not change; the merger's affinities it leaves are not
// read once the psects are laid out.
void resize_psect(AsmContext &ctx, Symbol *s) {
  if (s->s_psect->settledEpoch != ctx.sizingEpoch) size_psect(ctx, s);
}

// The instruction node a jump goes to, when its operand is a label of
// this psect.
OpNode *jumpTarget(const OpNode *n, Symbol *psect) {
  Symbol *t = n->op1.kind == EK_SYMREF ? n->op1.symbol : nullptr;
  if (!t || !t->labelNode || t->labelNode->op_psect != psect || n->op1.v_offs) return nullptr;
  return t->labelNode;
}

// Whether a code psect may be cut into pieces that each fit a page.
bool splittable(AsmContext &ctx, Symbol *s) {
  const PsectPart &p = *s->s_psect;
  if (s->flags & SF_NOTE) return false;
  if (p.split == 2) return false;
  if (p.split == 1) return true;
  return s->s_name && *s->s_name && !(s->flags & (SF_OVRLD | SF_ABS)) && p.reloc == 0 &&
         p.cls && std::strcmp(p.cls->s_name, "CODE") == 0 && p.merge != 2 && is_text_psect(ctx, s);
}

struct Candidate {
  OpNode *node;
  uint64_t cost;
};

// A node that a run of its own kind continues (data, or instructions of
// one kind without operands): no jump is placed inside such a run.
bool continuesRun(const OpNode *n, const OpNode *prev) {
  if (!prev || n->op_type != prev->op_type) return false;
  return n->op_type == TK_DB || n->op_type == TK_DS || (n->op1.kind == 0 && n->op2.kind == 0);
}

bool fromInlineAsm(const OpNode *n) { return n->trailingComment && text_hasPrefix(n->trailingComment, ";#"); }

// With no cut point in reach, places a jump to the next instruction at
// 7/8 of a page or later, where the flow goes on and no call or run is
// broken; the psect is cut at that jump on the next walk.  True when one
// was placed.
bool hasCoverageLabels(Symbol *psect);

bool insertSplitJump(AsmContext &ctx, Symbol *s, uint64_t P) {
  PsectPart &p = *s->s_psect;
  NodeList &l = p.p_node;
  const uint64_t start = 0, end = p.size;
  const uint64_t room = target_longJumpWords(ctx) * psect_delta(s);
  // Coverage blocks are not cut by a placed jump.
  if (hasCoverageLabels(s)) return false;
  OpNode *prev = nullptr;
  for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
    if ((n->op_flags & NF_NOEMIT) || !is_insn_kind(n->op_type)) continue;
    OpNode *before = prev;
    prev = n;
    if (!before) continue;
    const uint64_t a = n->address;
    if (a < start + 7 * P / 8 || !(a <= start + P || end - a <= P)) continue;
    if (a - start <= room || end - a <= room) continue;
    const SplitKind pk = target_splitKind(ctx, before), nk = target_splitKind(ctx, n);
    if (pk == SPLIT_RETURN || pk == SPLIT_JUMP || pk == SPLIT_FIXEDJUMP || pk == SPLIT_RELJUMP || pk == SPLIT_SKIP)
      continue;
    if (pk == SPLIT_LONGCALL || nk == SPLIT_LONGCALL || pk == SPLIT_CALL || nk == SPLIT_CALL) continue;
    if (fromInlineAsm(n) && fromInlineAsm(before)) continue;
    if (continuesRun(n, before)) continue;
    OpNode *label = node_label_before(ctx, n);
    label->op_psect = s;
    label->label->labelPsect = s;
    OpNode *j = target_newJump(ctx, label->label);
    node_insert(ctx, label->prev, j);
    j->op_psect = s;
    size_psect(ctx, s);
    return true;
  }
  return false;
}

// The kind of a label for code coverage: 4 end of a function, 1 start and
// 2 end of a coverage block ("__ccov<n>_start_blk<m>", "__ccov<n>_end_blk<m>"),
// 0 any other.
int coverageKind(const OpNode *n) {
  if (n->op_type != TK_NAME || !n->label || !n->label->s_name) return -1;
  const char *s = n->label->s_name;
  if (text_hasPrefix(s, "__end_of_")) return 4;
  if (!text_hasPrefix(s, "__ccov")) return 0;
  s += 6;
  if (!std::isdigit(static_cast<unsigned char>(*s))) return 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) ++s;
  int kind = 0;
  if (text_hasPrefix(s, "_start_blk")) {
    kind = 1;
    s += 10;
  } else if (text_hasPrefix(s, "_end_blk")) {
    kind = 2;
    s += 8;
  } else {
    return 0;
  }
  if (!std::isdigit(static_cast<unsigned char>(*s))) return 0;
  while (std::isdigit(static_cast<unsigned char>(*s))) ++s;
  return *s ? 0 : kind;
}

bool hasCoverageLabels(Symbol *psect) {
  const NodeList &l = psect->s_psect->p_node;
  for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
    const int k = coverageKind(n);
    if (k == 1 || k == 2) return true;
  }
  return false;
}

// In a run of labels, the ordinary labels before a coverage end-of-block
// label move behind it: they label the code after the block, and the end
// of the block stays with the block's code when the psect is cut there.
void arrangeCoverageLabels(Symbol *psect) {
  NodeList &l = psect->s_psect->p_node;
  std::vector<OpNode *> ordinary;
  for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
    const int k = coverageKind(n);
    if (k < 0) {
      if (!(n->op_flags & NF_NOEMIT) && !producesNothing(n->op_type)) ordinary.clear();
      continue;
    }
    if (k == 0) {
      ordinary.push_back(n);
    } else if (k == 2) {
      for (OpNode *o : ordinary) {
        node_unlink(o);
        node_link(n, o);
      }
      ordinary.clear();
    } else {
      ordinary.clear();  // a start-of-block or end-of-function label ends the run
    }
  }
}

// Whether a psect with coverage labels may be cut right after `n`: only
// where the labels that follow begin, as far as coverage labels go, with an
// end-of-block label, which stays with the block's code (and so does an
// end-of-function label after it, before any start of a block).  `*end`
// is the node the old psect then ends with.
bool coverageCut(OpNode *n, OpNode **end) {
  OpNode *last = nullptr;
  for (OpNode *m = n->next; m && m->serial && (m->op_type == TK_NAME || m->op_type == TK_NUMBER); m = m->next) {
    const int k = coverageKind(m);
    if (!last) {
      if (k == 1 || k == 4) return false;
      if (k == 2) last = m;
      continue;
    }
    if (k == 1) break;
    if (k == 4) last = m;
  }
  if (!last) return false;
  if (end) *end = last;
  return true;
}

bool plainLabel(const ExprValue &v) { return v.kind == EK_SYMREF && v.symbol && !v.left && !v.right && v.v_offs == 0; }

// The instruction at or after a label, labels and nodes without bytes
// passed over.
OpNode *instructionAt(OpNode *n) {
  for (; n && n->serial; n = n->next) {
    if ((n->op_flags & NF_NOEMIT) || producesNothing(n->op_type)) continue;
    return is_insn_kind(n->op_type) ? n : nullptr;
  }
  return nullptr;
}

// The nearest instruction before `n` (labels and nodes without bytes
// passed over).
OpNode *instructionBefore(OpNode *n) {
  for (OpNode *p = n->prev; p && p->serial; p = p->prev) {
    if ((p->op_flags & NF_NOEMIT) || producesNothing(p->op_type)) continue;
    return is_insn_kind(p->op_type) ? p : nullptr;
  }
  return nullptr;
}

}  // namespace

// A jump or call to a label that stands between a skip and its jump: the
// jump's page selection is placed before the skip, so whoever arrives at
// the label would take the jump without it.  Such a jump or call goes to
// the conditional jump's own target instead (which it reached anyway,
// unconditionally), and gets its own page selection from the sizing pass.
void fix_split_jumps(AsmContext &ctx, Symbol *psect) {
  if (!psect->s_psect || !psect->s_psect->p_node.head || page_bits(ctx) == 0) return;
  NodeList &l = psect->s_psect->p_node;
  for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
    if ((n->op_flags & NF_NOEMIT) || !is_insn_kind(n->op_type) || !plainLabel(n->op1)) continue;
    const SplitKind k = target_splitKind(ctx, n);
    if (k != SPLIT_JUMP && k != SPLIT_LONGCALL && k != SPLIT_CALL) continue;
    OpNode *label = n->op1.symbol->labelNode;
    if (!label || (label->op_type != TK_NAME && label->op_type != TK_NUMBER)) continue;
    OpNode *g = instructionAt(label);
    if (!g || g == n || target_splitKind(ctx, g) != SPLIT_JUMP || !plainLabel(g->op1)) continue;
    OpNode *skip = instructionBefore(g);
    if (!skip || target_splitKind(ctx, skip) != SPLIT_SKIP) continue;
    // Only where the label lies between the skip and its jump.
    bool between = false;
    for (OpNode *p = skip->next; p && p != g; p = p->next) between = between || p == label;
    if (!between) continue;
    const Symbol *to = g->op1.symbol->labelNode ? g->op1.symbol->labelNode->op_psect : nullptr;
    if (to == g->op_psect) continue;  // no page selection needed there
    node_del_ref(n, label);
    expr_copy(ctx, n->op1, g->op1);
  }
}

namespace {

// Cuts one oversized psect after its cheapest return or jump (or, when
// there is none, after a long call); true when it did.
bool splitOnce(AsmContext &ctx, Symbol *s, uint64_t P, uint32_t &counter) {
  PsectPart &p = *s->s_psect;
  NodeList &l = p.p_node;
  const uint32_t w = psect_delta(s);
  const uint64_t L = (is_emidrange(ctx) ? 2 : page_bits(ctx) + 1) * w;
  const uint64_t start = 0, end = p.size;
  std::vector<OpNode *> jumps;  // jumps within the psect, for the cost count
  std::vector<OpNode *> cands, callCands;
  const bool coverage = hasCoverageLabels(s);
  OpNode *prev = nullptr;
  SplitKind prevKind = SPLIT_NONE;  // the kind of prev, asked once a node
  for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
    if ((n->op_flags & NF_NOEMIT) || !is_insn_kind(n->op_type)) continue;
    const SplitKind k = target_splitKind(ctx, n);
    const bool afterSkip = prev && prevKind == SPLIT_SKIP;
    // A long call before this node: the node is where the call's cut would be.
    if (prev && prevKind == SPLIT_LONGCALL && !(prev->op_flags & NF_CJMP) && k != SPLIT_SKIP && !afterSkip &&
        callCands.size() < 11) {
      const uint64_t a = n->address;
      if (a >= start + P / 16 && a + P / 16 <= end && (a <= start + P || a + P >= end) &&
          (!coverage || coverageCut(prev, nullptr)))
        callCands.push_back(prev);
    }
    prev = n;
    prevKind = k;
    const bool jump = k == SPLIT_JUMP || k == SPLIT_FIXEDJUMP;
    if ((jump || k == SPLIT_RELJUMP) && jumpTarget(n, s)) jumps.push_back(n);
    if (afterSkip || (k != SPLIT_RETURN && !jump) || cands.size() >= 11) continue;
    // Cut after the node: its end is where the old psect stops.
    const uint64_t a = n->next ? n->next->address : end;
    const uint64_t margin = k == SPLIT_RETURN ? P / 16 : P / 8;
    if (a < start + margin || a + margin > end) continue;
    if (!(a <= start + P || a + P >= end)) continue;
    if (coverage && !coverageCut(n, nullptr)) continue;
    cands.push_back(n);
  }
  if (cands.empty()) cands = callCands;
  std::vector<Candidate> ranked;
  for (OpNode *c : cands) {
    const uint64_t a = c->next ? c->next->address : end;
    const bool afterCall = target_splitKind(ctx, c) == SPLIT_LONGCALL;
    uint64_t T = afterCall ? 2 * L : 0;
    bool broken = false;
    std::vector<OpNode *> counted;
    for (OpNode *j : jumps) {
      OpNode *t = jumpTarget(j, s);
      if ((j->address < a) == (t->address < a)) continue;
      // A relative jump cannot reach into another psect, and a jump kept as
      // written would reach its old page.
      const SplitKind jk = target_splitKind(ctx, j);
      if (jk == SPLIT_RELJUMP || jk == SPLIT_FIXEDJUMP) broken = true;
      if (std::find(counted.begin(), counted.end(), t) != counted.end()) continue;
      counted.push_back(t);
      T += (j->op_flags & NF_CJMP) ? 2 * L : L;
    }
    if (broken) continue;
    const uint64_t cost = a <= P ? P * T / a : end - a <= P ? P * T / (end - a) : T;
    ranked.push_back({c, cost});
  }
  if (ranked.empty()) return false;
  std::stable_sort(ranked.begin(), ranked.end(), [](const Candidate &x, const Candidate &y) {
    return x.cost != y.cost ? x.cost < y.cost : x.node->serial < y.node->serial;
  });
  OpNode *cut = ranked.front().node;
  const bool afterCall = target_splitKind(ctx, cut) == SPLIT_LONGCALL;
  // Labels right after the cut that lead to an end-of-function label stay
  // with the old psect.
  if (coverage) coverageCut(cut, &cut);
  else if (!afterCall)
    for (OpNode *n = cut->next; n && n != l.tail && n->op_type == TK_NAME; n = n->next)
      if (n->label && n->label->s_name && text_hasPrefix(n->label->s_name, "__end_of_")) cut = n;
  if (cut->next == l.tail) return false;
  std::string base = s->s_name;
  if (size_t at = base.find("_split_"); at != std::string::npos) base.resize(at);
  Symbol *ns = nullptr;
  do {
    const std::string name = base + "_split_" + std::to_string(++counter);
    if (!sym_findIn(ctx, name.c_str(), NS_PSECT)) ns = sym_lookup(ctx, name.c_str(), NS_PSECT);
  } while (!ns);
  make_psect(ctx, ns);
  ns->flags |= s->flags & 0x14F0;
  PsectPart &q = *ns->s_psect;
  q.declSize = p.declSize;
  q.declSizeSet = p.declSizeSet;
  q.cls = p.cls;
  q.with = p.with;
  q.p_space = p.p_space;
  q.spaceSet = p.spaceSet;
  q.p_delta = p.p_delta;
  q.deltaSet = p.deltaSet;
  q.pad = p.pad;
  q.padSet = p.padSet;
  q.merge = p.merge;
  q.split = p.split;
  q.inlineMark = p.inlineMark;
  q.optim = p.optim;

  // Everything after the cut moves to the new psect.
  OpNode *first = cut->next, *last = l.tail->prev;
  NodeList &m = q.p_node;
  cut->next = l.tail;
  l.tail->prev = cut;
  first->prev = m.head;
  m.head->next = first;
  last->next = m.tail;
  m.tail->prev = last;
  for (OpNode *n = first; n != m.tail; n = n->next) {
    n->op_psect = ns;
    if (n->op_type == TK_NAME && n->label && n->label->labelPsect == s) n->label->labelPsect = ns;
  }
  // After a long call the flow goes on in the new piece: a jump to its
  // first label (made when there is none) ends the old piece.
  if (afterCall) {
    OpNode *label = first->op_type == TK_NAME && first->label ? first : node_label_before(ctx, first);
    label->op_psect = ns;
    label->label->labelPsect = ns;
    OpNode *j = target_newJump(ctx, label->label);
    node_insert(ctx, cut, j);
    j->op_psect = s;
  }
  fix_split_jumps(ctx, s);
  fix_split_jumps(ctx, ns);
  size_psect(ctx, s);
  size_psect(ctx, ns);
  // Sizing again now that the labels of each piece know their psect:
  // jumps between the pieces get their page selects.
  resize_psect(ctx, s);
  resize_psect(ctx, ns);
  return true;
}

}  // namespace

void page_split(AsmContext &ctx) {
  if (ctx.opt.noSplit || page_bits(ctx) == 0) return;
  // The bytes of a page that code may fill: the page less what the
  // debugger keeps, or the smallest "--prog" range.
  const uint64_t P = qdx_rom_reserve(ctx);
  if (P == 0) return;
  uint32_t counter = 0;
  unsigned splits = 0;
  std::vector<Symbol *> jumpPlaced;  // psects that got a jump to cut at (once each)
  bool again = true;
  while (again) {
    again = false;
    // Indexing: a split appends its new psect, which the walk reaches too.
    for (size_t i = 0; i < ctx.psects.size(); ++i) {
      Symbol *s = ctx.psects[i];
      if (!s->s_psect || !s->s_psect->p_node.head) continue;
      resize_psect(ctx, s);
      if (s->s_psect->size <= P || !splittable(ctx, s)) continue;
      if (!splitOnce(ctx, s, P, counter)) {
        // No cut point: a jump placed to cut at on the next walk (once per
        // psect, so a psect that cannot be cut even there is left whole).
        if (std::find(jumpPlaced.begin(), jumpPlaced.end(), s) != jumpPlaced.end()) continue;
        jumpPlaced.push_back(s);
        if (!insertSplitJump(ctx, s, P)) continue;
      }
      if (++splits < 1024) {
        again = true;
        break;
      }
    }
  }
}

void size_all_psects(AsmContext &ctx) {
  for (Symbol *s : ctx.psects) mark_conditionals(ctx, s);
  for (Symbol *s : ctx.psects) fix_split_jumps(ctx, s);
  for (Symbol *s : ctx.psects)
    if (s->s_psect && s->s_psect->p_node.head && hasCoverageLabels(s)) arrangeCoverageLabels(s);
  // Sizings before the layout (the optimiser's) are not relied on.
  ++ctx.sizingEpoch;
  for (Symbol *s : ctx.psects) size_psect(ctx, s);
  page_split(ctx);
  // Labels take their final values.
  for (Symbol *s : ctx.psects) {
    NodeList &l = s->s_psect->p_node;
    if (!l.head) continue;
    for (OpNode *n = l.head->next; n && n != l.tail; n = n->next)
      if (n->op_type == TK_NAME && n->label) n->label->value = psectRel(s, static_cast<int64_t>(n->address / psect_delta(s)));
  }
}

void emit_node(AsmContext &ctx, ObjWriter &w, Symbol *psect, OpNode *n) {
  const uint32_t delta = psect_delta(psect);
  switch (n->op_type) {
    case TK_DB:
      for (const ExprValue *item : n->data) {
        if (item->kind == EK_STRING && item->text) {
          for (const char *c = item->text; *c; ++c) {
            ExprValue ch;
            expr_setConst(ch, static_cast<unsigned char>(*c));
            emit_value(ctx, w, psect, 0, ch, 8u * n->subop);
          }
          continue;
        }
        emit_value(ctx, w, psect, 0, resolve_value(ctx, *item, psect), 8u * n->subop);
      }
      break;
    case TK_DS:
    case TK_ORG:
      if (!w.fixups) emit_flush(ctx, w);
      psect->s_psect->p_curr = n->op_type == TK_DS ? psect->s_psect->p_curr + delta * static_cast<uint64_t>(std::max<int64_t>(n->op1.v_offs, 0))
                                     : delta * static_cast<uint64_t>(std::max<int64_t>(n->orgValue, 0));
      if (!w.fixups) w.textOffset = static_cast<uint32_t>(psect->s_psect->p_curr);
      break;
    case TK_ALIGN:
      if (n->orgValue > 0) {
        const uint64_t a = static_cast<uint64_t>(n->orgValue) * delta;
        const uint64_t gap = (a - psect->s_psect->p_curr % a) % a;
        ExprValue zero;
        if (gap / delta > kMaxAlignFill) {
          // A gap this large is left unfilled (like ds), so that an
          // alignment to a huge boundary does not write gigabytes of zeros.
          if (!w.fixups) emit_flush(ctx, w);
          psect->s_psect->p_curr += gap;
          if (!w.fixups) w.textOffset = static_cast<uint32_t>(psect->s_psect->p_curr);
        } else {
          while (psect->s_psect->p_curr % a) emit_value(ctx, w, psect, 0, zero, 0);
        }
      }
      break;
    case TK_IF:
    case TK_ELSIF:
      if (!w.fixups) {
        ExprValue c = resolve_value(ctx, n->op1, psect);
        std::vector<uint8_t> code;
        if (!c.isConst() && emit_exprCode(c, code, true)) {
          emit_flush(ctx, w);
          code.push_back(0);
          if (w.sink && !w.sink(REC_COND_EXPR, code)) msg_fatal(804);
        }
      }
      break;
    case TK_MESSG:
      if (n->text && !w.fixups) msg(n->subop ? 2067 : 2066, n->text);
      break;
    default:
      if (producesNothing(n->op_type)) break;
      if (!is_insn_kind(n->op_type)) {
        msg(812, static_cast<unsigned>(n->op_type));
        break;
      }
      target_emit(ctx, w, n);
      break;
  }
}

namespace {

// The line table: SYM entries that tie source lines to code addresses, a
// FILNAM entry whenever the source file changes and a LINENO entry
// whenever the line changes, written after the psects' bytes.
// A LINENO entry keeps its line as a number, written out as the entry's
// name only when the table is, so noting a line allocates nothing.
struct LineEntry {
  ObjSymEntry sym;
  int64_t line = -1;  // LINENO: the line; FILNAM: -1
};

struct LineTable {
  const char *file = nullptr;
  int64_t line = -1;
  std::vector<LineEntry> entries;
  std::string instPrefix;  // the installation directory with its separator (--lib)

  // Room for a small source's lines at the first entry, so that the table
  // does not grow through a run of small allocations.
  LineEntry &add() {
    if (entries.empty()) entries.reserve(64);
    return entries.emplace_back();
  }
};

// Whether a node takes part in the line table.
bool linedNode(const Symbol *psect, const OpNode *n) {
  switch (n->op_type) {
    case TK_DS: case TK_ENDM: case TK_EQU: case TK_SET: case TK_TITLE: case TK_NUMBER: return false;
    case TK_NAME:
      return !(n->label && n->label->s_name && text_hasPrefix(n->label->s_name, "__end_of"));
    default: return !psect->s_psect->noexec;
  }
}

void noteLine(LineTable &t, Symbol *psect, const OpNode *n) {
  // The C position; under -V a node without one carries its own.
  const char *file = n->cFile;
  const int64_t line = n->cLine;
  if (!file || !*file || line <= 0) return;
  if (!t.file || std::strcmp(t.file, file) != 0) {
    t.file = file;
    t.line = -1;
    ObjSymEntry &e = t.add().sym;
    e.flags = SYM_FILNAM;
    std::string_view name = file;
    if (!t.instPrefix.empty() && name.substr(0, t.instPrefix.size()) == t.instPrefix) {
      name.remove_prefix(t.instPrefix.size());
      e.value = 1;
    }
    e.name = name;
  }
  if (line == t.line) return;
  t.line = line;
  LineEntry &l = t.add();
  l.line = line;
  l.sym.flags = SYM_LINENO;
  l.sym.psect = psect->s_name;
  l.sym.value = static_cast<uint32_t>(psect->s_psect->p_curr / psect_delta(psect));
}

void writeLineTable(Records &r, const LineTable &t) {
  ObjBody b;
  char digits[24];
  for (const LineEntry &l : t.entries) {
    if (l.line < 0) {
      putSymEntry(r, b, l.sym);
      continue;
    }
    // A LINENO entry's name is its line in decimal.
    ObjSymEntry e = l.sym;
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, l.line);
    (void)ec;  // an int64_t always fits
    e.name = std::string_view(digits, static_cast<size_t>(end - digits));
    putSymEntry(r, b, e);
  }
  if (b.size()) r.put(REC_SYM, b);
}

}  // namespace

bool emit_object(AsmContext &ctx) {
  OutputFile out;
  if (!outfile_open(out, ctx.outName)) {
    msg(461, "object", ctx.outName);
    return false;
  }
  ObjImage fw;
  fw.bytes.reserve(4096);
  Records r{ctx, fw};

  std::vector<Symbol *> psects;
  for (Symbol *s : number_psects(ctx))
    if (psectUsed(s)) psects.push_back(s);
  // References first, so that the symbol table knows which externals are used.
  for (Symbol *s : psects) {
    NodeList &l = s->s_psect->p_node;
    if (!l.head) continue;
    for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
      markRefs(n->op1, 0);
      markRefs(n->op2, 0);
      for (const ExprValue *d : n->data) markRefs(*d, 0);
    }
  }
  if (ctx.startAddress) markRefs(*ctx.startAddress, 0);

  {
    ObjBody b;
    std::string machine = ctx.opt.device.substr(0, 33);
    obj_buildIdent(b, ByteOrder{}, machine, true, 3, 11);
    r.put(REC_IDENT, b);
  }
  if (ctx.fnconfPsect) {
    ObjFnConf f{ctx.fnconfPsect, ctx.fnconfLocal ? ctx.fnconfLocal : "", ctx.fnconfArg ? ctx.fnconfArg : "", true,
                static_cast<uint16_t>(ctx.fnconfNumber)};
    ObjBody b;
    obj_putFnConf(b, f);
    r.put(REC_FNCONF, b);
  }
  writePsects(r, psects);
  writeSymbols(r);
  writeDabs(r);

  ObjWriter w;
  w.sink = [&fw](uint8_t type, std::span<const uint8_t> body) { return fw.record(type, body); };
  LineTable lines;
  if (ctx.opt.libPaths)
    if (const char *dir = kvinstdir(0); dir && *dir) {
      lines.instPrefix = dir;
      if (lines.instPrefix.back() != '/') lines.instPrefix += '/';
    }
  // Messages about a node quote its file and line: the file is handed to
  // the message printer when it changes, the line is read from this copy.
  int64_t nodeLine = 0;
  const char *nodeFile = nullptr;
  for (Symbol *s : psects) {
    PsectPart &p = *s->s_psect;
    p.p_curr = 0;
    p.p_top = 0;
    if (w.psect != s) {
      emit_flush(ctx, w);
      w.psect = s;
      w.textOffset = 0;
    }
    NodeList &l = p.p_node;
    if (!l.head) continue;
    for (OpNode *n = l.head->next; n && n != l.tail; n = n->next) {
      if (n->op_flags & NF_NOEMIT) continue;
      nodeLine = n->srcLine;
      if (const char *file = n->srcFile ? n->srcFile : ""; file != nodeFile) {
        nodeFile = file;
        msg_setPosition(file, &nodeLine, nullptr, nullptr);
      }
      if (linedNode(s, n)) noteLine(lines, s, n);
      const uint64_t before = p.p_curr;
      emit_node(ctx, w, s, n);
      // Phase check against the sizing pass.
      if (p.p_curr != before && n->next && n->next != l.tail && n->next->op_type != TK_ORG &&
          !(n->next->op_flags & NF_NOEMIT) && p.p_curr != n->next->address)
        msg(840);
    }
  }
  emit_flush(ctx, w);
  for (Symbol *s : psects) emit_psect_size(ctx, w, s);
  msg_setPosition(nullptr, nullptr, nullptr, nullptr);
  writeLineTable(r, lines);

  if (ctx.startAddress) {
    ExprValue v = resolve_value(ctx, *ctx.startAddress, nullptr);
    if (v.kind != EK_PSECTREL) msg(802);
    ObjBody b;
    obj_putStart(b, ObjStart{static_cast<uint32_t>(v.v_offs), v.kind == EK_PSECTREL ? v.symbol->s_name : ""});
    r.put(REC_START, b);
  }
  if (ctx.opt.listing) {
    ObjBody b;
    obj_putListReloc(b, ObjListReloc{ctx.rlfName, ctx.listName});
    r.put(REC_LISTRELOC, b);
  }
  writeFnInfo(r);
  const uint8_t endBody[2] = {0, 0};
  if (!fw.record(REC_END, std::span<const uint8_t>(endBody, 2)) ||
      std::fwrite(fw.bytes.data(), 1, fw.bytes.size(), out.fp) != fw.bytes.size())
    msg_fatal(804);
  if (msg_hasErrors()) {
    outfile_abandon(out);
    return false;
  }
  if (!outfile_commit(out)) msg_fatal(804);
  return true;
}

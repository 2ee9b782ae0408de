// Procedural abstraction of the 12/14-bit optimiser (-O with --opt=space):
// a run of instructions that occurs several times in the code psects is
// kept once, as a routine that ends with a return, and every occurrence
// becomes a long call of it, when that saves words.
//
// The search: every place where a run may start gives a candidate, its
// shortest prefix longer than a call (at most 20 instructions), with the
// sum and the CRC of the instructions' keys.  Candidates sorted by length,
// key sum and key CRC bring equal prefixes together; each set of equal
// neighbours is a group.  A group's best length comes from a tally of the
// common lengths of its pairs of members; groups are rewritten in the order
// of what they save, largest first, each with the program as the groups
// before left it.  The tally walks the members as a tree of their
// instructions (at most 20 deep), so the search stays near linear in the
// program.
//
// A run qualifies only where the routine computes exactly what the run did:
// no label inside it (nothing jumps into it), no transfer, call, page or
// bank-register write, no read of PCL or PCLATH (the routine stands
// elsewhere), not after a skip (the call is more than one word), not ending
// with a skip, after no page selection in its stretch of code (the call
// selects its own page and then the current one again), and only where the
// code generator's call-stack count says a level is free for the call.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "asm/context.h"
#include "asm/device.h"
#include "asm/emobj.h"
#include "asm/expr.h"
#include "asm/nodes.h"
#include "asm/symtab.h"
#include "asm/target.h"
#include "asm/vyk/liveness.h"
#include "asm/vyk/tokens.h"
#include "common/stringcache.h"

namespace {

constexpr size_t kLongest = 20;  // instructions of one run at most

bool emitted(const OpNode *n) { return !(n->op_flags & NF_NOEMIT); }

// The psects whose code takes part: text psects of class CODE whose
// optim= list, when given, names pa.
bool takesPart(const Symbol *s) {
  const PsectPart &p = *s->s_psect;
  if ((s->flags & SF_NOTE) || ((p.optim & PO_GIVEN) && !(p.optim & PO_PA))) return false;
  return p.cls && p.cls->s_name && std::strcmp(p.cls->s_name, "CODE") == 0 && p.p_node.head;
}

// An instruction a routine may hold.
bool eligible(AsmContext &ctx, const OpNode *n) {
  if (!emitted(n) || !is_insn_kind(n->op_type) || vyk_protected(n) || (n->op_flags & (NF_OWNPAGE | NF_COMPJUMP)))
    return false;
  if (n->callDepth < 1) return false;  // no free stack level known
  switch (n->op_type) {
    case T_GOTO: case T_LJMP: case T_CALL: case T_LCALL: case T_FCALL: case T_CALLW: case T_BRW:
    case T_RETURN: case T_RETLW: case T_BARE: case T_TRAP: case T_SETCNT: case T_PAGESEL: case T_MOVLP:
    case T_BANKSEL: case T_MOVIW: case T_MOVWI: case T_ADDFSR: case T_TRIS:
      return false;
    default:
      break;
  }
  if (vyk_countsWords(n->op1) || vyk_countsWords(n->op2)) return false;
  if (n->form == FORM_REGISTER) {
    const int64_t r = vyk_register(ctx, n);
    if (r == 2 || r == 10) return false;
    if (r < 0 && !vyk_isRamOperand(ctx, n)) return false;
  }
  return true;
}

// The reflected CRC-32 (polynomial 0xEDB88320), all ones at the start and
// no final inversion, over the four bytes of a 32-bit value.
struct CrcTable {
  uint32_t t[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
  }
};
const CrcTable &crcTable() {
  static const CrcTable table;
  return table;
}
uint32_t crc32Key(uint32_t crc, uint32_t v) {
  const CrcTable &c = crcTable();
  for (int b = 0; b < 4; ++b, v >>= 8) crc = c.t[(crc ^ v) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Instructions by what they are: a 32-bit key (the CRC of the mnemonic,
// destination, form and operand values), and one number for every class
// of equal instructions, so that sequences compare number by number.
struct TextTable {
  std::unordered_map<uint32_t, std::vector<std::pair<const OpNode *, uint32_t>>> buckets;
  uint32_t next = 0;
  uint32_t lastKey = 0;
  uint32_t intern(AsmContext &ctx, const OpNode *n) {
    const uint32_t fields[] = {static_cast<uint32_t>(n->op_type),
                               n->subop,
                               static_cast<uint32_t>(n->dest),
                               static_cast<uint32_t>(n->form),
                               static_cast<uint32_t>(n->op2Kind),
                               static_cast<uint32_t>(expr_hash(ctx, n->op1)),
                               static_cast<uint32_t>(expr_hash(ctx, n->op2))};
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t f : fields) crc = crc32Key(crc, f);
    lastKey = crc;
    auto &bucket = buckets[crc];
    for (const auto &e : bucket)
      if (node_same(ctx, e.first, n)) return e.second;
    bucket.emplace_back(n, next);
    return next++;
  }
};

// A run of abstractable instructions of one stretch of code (no label
// between), with each node's class and key, whether it was abstracted
// (1; 2 while a group is being chosen), whether a sequence may start there
// (no skip guards it, no page selection before it in its stretch), and
// whether a label that a jump names follows the run.
struct Run {
  Symbol *psect = nullptr;
  std::vector<OpNode *> nodes;
  std::vector<uint32_t> ids, keys;
  std::vector<uint8_t> used;
  std::vector<bool> startOk;
  bool labelEnd = false;
};

// A candidate start: its shortest worthwhile length, key sum and key CRC.
struct Start {
  uint32_t len, sum, crc, run, at;
};

struct Member {
  uint32_t run, at;
};

struct Group {
  std::vector<Member> members;
  int64_t saving = 0;
};

// The page register after `n`, given whether a page selection stood in the
// stretch before it: a label starts a new stretch, a transfer or long call
// leaves the page known to its target, a page selection, short call or write
// of PCLATH sets it.
bool pageAfter(AsmContext &ctx, const OpNode *n, bool before) {
  if (vyk_isLabel(n)) return false;
  if (!is_insn_kind(n->op_type)) return before;
  switch (n->op_type) {
    case T_PAGESEL: case T_MOVLP: case T_CALL: case T_CALLW:
      return true;
    case T_GOTO: case T_LJMP: case T_RETURN: case T_RETLW: case T_LCALL: case T_FCALL:
      return false;
    default:
      break;
  }
  const bool fileWrite = n->op_type == T_MOVWF || n->op_type == T_CLRF || n->op_type == T_BITCLR ||
                         (n->dest == TK_F && n->op_type != T_BITTEST && n->op_type != T_SKIPDEC);
  return before || (fileWrite && vyk_register(ctx, n) == 10);
}

// Nodes not yet abstracted from `at`, at most kLongest.
size_t available(const Run &run, size_t at) {
  size_t k = 0;
  while (at + k < run.nodes.size() && run.used[at + k] == 0 && k < kLongest) ++k;
  return k;
}

// A sequence of `len` nodes from `at` may stand alone: it does not end with
// a skip (which would skip something else) and no label that a jump names
// follows it.
bool validEnd(const Run &run, size_t at, size_t len) {
  if (len == 0 || vyk_isSkip(run.nodes[at + len - 1])) return false;
  return !(at + len == run.nodes.size() && run.labelEnd);
}

bool sameIds(const Run &a, size_t ia, const Run &b, size_t ib, size_t len) {
  for (size_t k = 0; k < len; ++k)
    if (a.ids[ia + k] != b.ids[ib + k]) return false;
  return true;
}

struct Candidate {
  uint32_t run, at, avail;
  bool labelEnd;
};

// Counts, for every pair of candidates sharing the first `depth` nodes, its
// common length: the nodes equal in both, shrunk until the sequence ends
// validly for both.  A common length of at most T counts for nothing.
void tallyPairs(const std::vector<Run> &runs, std::vector<Candidate> &cs, size_t depth, size_t T,
                std::vector<uint64_t> &pairs) {
  const Run &ref = runs[cs[0].run];
  const size_t refAt = cs[0].at;
  auto shrink = [&](size_t k) {
    while (k > 0 && vyk_isSkip(ref.nodes[refAt + k - 1])) --k;
    return k;
  };
  uint64_t ending = 0, endingLabel = 0;
  std::vector<Candidate> going;
  for (const Candidate &c : cs) {
    if (c.avail == depth)
      ++(c.labelEnd ? endingLabel : ending);
    else
      going.push_back(c);
  }
  std::sort(going.begin(), going.end(), [&](const Candidate &a, const Candidate &b) {
    return runs[a.run].ids[a.at + depth] < runs[b.run].ids[b.at + depth];
  });
  const uint64_t total = cs.size();
  uint64_t here = total * (total - 1) / 2;
  std::vector<std::pair<size_t, size_t>> children;
  for (size_t i = 0; i < going.size();) {
    size_t j = i + 1;
    const uint32_t id = runs[going[i].run].ids[going[i].at + depth];
    while (j < going.size() && runs[going[j].run].ids[going[j].at + depth] == id) ++j;
    const uint64_t s = j - i;
    here -= s * (s - 1) / 2;
    if (s >= 2) children.emplace_back(i, j);
    i = j;
  }
  // Pairs of which one candidate is followed by a named label here end one
  // node earlier.
  const uint64_t early = endingLabel * (endingLabel - (endingLabel ? 1 : 0)) / 2 + endingLabel * (total - endingLabel);
  if (depth > 0) {
    const size_t full = shrink(depth), less = shrink(depth - 1);
    if (full > T) pairs[full] += here - early;
    if (less > T) pairs[less] += early;
  }
  for (const auto &ch : children) {
    std::vector<Candidate> sub(going.begin() + static_cast<ptrdiff_t>(ch.first),
                               going.begin() + static_cast<ptrdiff_t>(ch.second));
    tallyPairs(runs, sub, depth + 1, T, pairs);
  }
}

// The best common length of a group: the one whose tally of pairs saves
// most ((pairs - 1) times what one occurrence saves; of equal savings the
// longer), or 0.
size_t bestLength(const std::vector<Run> &runs, const std::vector<Member> &members, size_t T) {
  std::vector<Candidate> cs;
  for (const Member &m : members) {
    const Run &run = runs[m.run];
    const size_t a = available(run, m.at);
    if (a <= T) continue;
    cs.push_back({m.run, m.at, static_cast<uint32_t>(a), m.at + a == run.nodes.size() && run.labelEnd});
  }
  if (cs.size() < 2) return 0;
  std::vector<uint64_t> pairs(kLongest + 1, 0);
  tallyPairs(runs, cs, 0, T, pairs);
  size_t best = 0;
  int64_t bestSaving = 0;
  for (size_t c = T + 1; c <= kLongest; ++c) {
    if (pairs[c] == 0) continue;
    const int64_t saving = static_cast<int64_t>(pairs[c] - 1) * static_cast<int64_t>(c + 1 - T);
    if (best == 0 || saving >= bestSaving) {
      best = c;
      bestSaving = saving;
    }
  }
  return best;
}

// Members whose first `len` nodes equal those of the first member.
size_t countEqual(const std::vector<Run> &runs, const std::vector<Member> &members, size_t len) {
  const Member &f = members[0];
  size_t n = 0;
  for (const Member &m : members)
    if (available(runs[m.run], m.at) >= len && sameIds(runs[f.run], f.at, runs[m.run], m.at, len)) ++n;
  return n;
}

bool endsFlow(const OpNode *n) {
  return n->op_type == T_GOTO || n->op_type == T_LJMP || n->op_type == T_RETURN || n->op_type == T_RETLW;
}

// The last instruction of a psect, when the flow cannot go on past it (a
// routine may then be appended).
bool closedAtEnd(const Symbol *s) {
  for (OpNode *p = s->s_psect->p_node.tail->prev; !vyk_sentinel(p); p = p->prev) {
    if (!emitted(p) || vyk_isLabel(p) || !is_insn_kind(p->op_type)) continue;
    return endsFlow(p) && !vyk_isSkip(vyk_prevInsn(p));
  }
  return false;
}

OpNode *newLabel(AsmContext &ctx, Symbol *psect) {
  OpNode *l = node_new(ctx);
  l->op_type = TK_NAME;
  Symbol *s = sym_new_label(ctx);
  s->s_name = cache_sprintf("PL%u", s->labelNumber);
  s->labelNode = l;
  s->labelPsect = psect;
  s->flags &= ~SF_UNDEF;
  l->label = s;
  l->op_psect = psect;
  return l;
}

OpNode *newCall(AsmContext &ctx, Symbol *label, const OpNode *at) {
  OpNode *c = node_new(ctx);
  c->op_type = T_FCALL;
  c->subop = 0x900;
  c->form = FORM_TARGET;
  expr_setSymRef(c->op1, label);
  c->op_psect = at->op_psect;
  c->srcFile = at->srcFile;
  c->srcLine = at->srcLine;
  c->callDepth = at->callDepth;
  c->trailingComment = ";call to abstracted procedure";
  return c;
}

// Rewrites one group: its best common length with the program as it is now,
// the members equal to the first valid one over that length (none
// overlapping), when that saves words, kept once as a routine at the end of
// the psect holding most of them (whose flow cannot run off its end) and
// called from every place.  True when it did.
bool rewriteGroup(AsmContext &ctx, std::vector<Run> &runs, const std::vector<Member> &members, size_t T) {
  const size_t len = bestLength(runs, members, T);
  if (len == 0) return false;
  std::vector<Member> chosen;
  for (const Member &m : members) {
    Run &run = runs[m.run];
    if (!run.startOk[m.at] || available(run, m.at) < len || !validEnd(run, m.at, len)) continue;
    if (!chosen.empty() && !sameIds(runs[chosen[0].run], chosen[0].at, run, m.at, len)) continue;
    for (size_t k = 0; k < len; ++k) run.used[m.at + k] = 2;
    chosen.push_back(m);
  }
  auto release = [&]() {
    for (const Member &m : chosen)
      for (size_t k = 0; k < len; ++k) runs[m.run].used[m.at + k] = 0;
    return false;
  };
  const size_t m = chosen.size();
  // Words before: m runs; after: m calls, the routine and its return.
  if (m < 2 || m * len <= m * T + len + 1) return release();
  Symbol *home = nullptr;
  size_t homeCount = 0;
  for (const Member &c : chosen) {
    Symbol *p = runs[c.run].psect;
    if (p == home || !closedAtEnd(p)) continue;
    size_t count = 0;
    for (const Member &o : chosen) count += runs[o.run].psect == p;
    const bool better = !home || count > homeCount ||
                        (count == homeCount && (p->s_psect->size > home->s_psect->size ||
                                                (p->s_psect->size == home->s_psect->size &&
                                                 std::strcmp(p->s_name ? p->s_name : "", home->s_name ? home->s_name : "") < 0)));
    if (better) {
      home = p;
      homeCount = count;
    }
  }
  if (!home) return release();
  OpNode *label = newLabel(ctx, home);
  NodeList &hl = home->s_psect->p_node;
  node_insert(ctx, hl.tail->prev, label);
  for (size_t idx = 0; idx < m; ++idx) {
    Run &run = runs[chosen[idx].run];
    OpNode *first = run.nodes[chosen[idx].at];
    node_insert(ctx, first->prev, newCall(ctx, label->label, first));
    for (size_t k = 0; k < len; ++k) {
      OpNode *n = run.nodes[chosen[idx].at + k];
      run.used[chosen[idx].at + k] = 1;
      node_unlink(n);
      if (idx == 0) {
        // The first occurrence becomes the routine's body.
        n->op_psect = home;
        n->op_flags &= ~(NF_SELBEFORE | NF_SELAFTER | NF_CJMP);
        node_link(hl.tail->prev, n);
      } else {
        node_free(ctx, n);
      }
    }
  }
  OpNode *ret = node_new(ctx);
  ret->op_type = T_RETURN;
  ret->subop = 6;
  ret->op_psect = home;
  node_link(hl.tail->prev, ret);
  return true;
}

}  // namespace

bool target_abstract(AsmContext &ctx) {
  if (is_vyk12_family(ctx)) return false;
  // What a call costs in words: the call and its two page selections.  A
  // run must be longer than that to be worth a routine.
  const size_t T = 2 * static_cast<size_t>(target_longJumpWords(ctx)) - 1;
  std::vector<Run> runs;
  TextTable table;
  for (Symbol *s : ctx.codePsects) {
    if (!takesPart(s)) continue;
    bool psectOk = true;
    for (OpNode *n = s->s_psect->p_node.head->next; psectOk && !vyk_sentinel(n); n = n->next)
      if (vyk_countsWords(n->op1) || vyk_countsWords(n->op2)) psectOk = false;
    if (!psectOk) continue;
    Run cur;
    cur.psect = s;
    // Whether a page selection stands between the start of the stretch of
    // code and the node looked at (the call would select another page).
    bool pageSet = false;
    auto close = [&](const OpNode *after) {
      if (cur.nodes.size() > T) {
        cur.used.assign(cur.nodes.size(), 0);
        cur.labelEnd = after && vyk_isLabel(after) && after->refs && !after->refs->empty();
        runs.push_back(std::move(cur));
      }
      cur = Run{};
      cur.psect = s;
    };
    for (OpNode *n = s->s_psect->p_node.head->next; !vyk_sentinel(n); n = n->next) {
      if (!emitted(n) || n->op_type == TK_EQU || n->op_type == TK_SET) continue;
      const bool before = pageSet;
      pageSet = pageAfter(ctx, n, pageSet);
      if (!eligible(ctx, n)) {
        close(n);
        continue;
      }
      cur.nodes.push_back(n);
      cur.ids.push_back(table.intern(ctx, n));
      cur.keys.push_back(table.lastKey);
      cur.startOk.push_back(!before && !vyk_isSkip(vyk_prevInsn(n)));
    }
    close(nullptr);
  }
  // Every start of a run: the shortest valid prefix longer than T, with the
  // sum and the CRC of its keys.
  std::vector<Start> starts;
  for (uint32_t r = 0; r < runs.size(); ++r) {
    const Run &run = runs[r];
    for (uint32_t i = 0; i < run.nodes.size(); ++i) {
      if (!run.startOk[i]) continue;
      size_t len = available(run, i);
      if (len < T) continue;
      while (len > 0 && !validEnd(run, i, len)) --len;
      uint32_t sum = 0, crc = 0xFFFFFFFFu;
      for (size_t p = 1; p <= len; ++p) {
        const uint32_t key = run.keys[i + p - 1];
        sum += key;
        crc = crc32Key(crc, key);
        if (p > T && validEnd(run, i, p)) {
          starts.push_back({static_cast<uint32_t>(p), sum, crc, r, i});
          break;
        }
      }
    }
  }
  auto serialOf = [&](const Start &s) { return runs[s.run].nodes[s.at]->serial; };
  std::sort(starts.begin(), starts.end(), [&](const Start &a, const Start &b) {
    if (a.len != b.len) return a.len < b.len;
    if (a.sum != b.sum) return a.sum < b.sum;
    if (a.crc != b.crc) return a.crc < b.crc;
    if (a.run != b.run) return runs[a.run].psect->s_psect->number < runs[b.run].psect->s_psect->number ||
                               (runs[a.run].psect == runs[b.run].psect && a.run < b.run);
    return serialOf(a) < serialOf(b);
  });
  // Neighbours in that order with equal sequences form a group.
  std::vector<Group> groups;
  for (size_t k = 0; k < starts.size();) {
    const Start &first = starts[k];
    Group g;
    g.members.push_back({first.run, first.at});
    size_t j = k + 1;
    for (; j < starts.size(); ++j) {
      const Start &s = starts[j];
      if (s.len != first.len || s.sum != first.sum || s.crc != first.crc ||
          !sameIds(runs[first.run], first.at, runs[s.run], s.at, first.len))
        break;
      g.members.push_back({s.run, s.at});
    }
    k = j;
    if (g.members.size() < 2) continue;
    const size_t best = bestLength(runs, g.members, T);
    if (best == 0) continue;
    g.saving = static_cast<int64_t>(best + 1 - T) * static_cast<int64_t>(countEqual(runs, g.members, best));
    groups.push_back(std::move(g));
  }
  // Largest saving first; of equal savings the later group first.
  std::vector<size_t> order(groups.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return groups[a].saving > groups[b].saving; });
  bool changed = false;
  for (size_t gi : order)
    if (rewriteGroup(ctx, runs, groups[gi].members, T)) changed = true;
  return changed;
}

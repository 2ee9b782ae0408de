// Call graph and compiled stack.
//
// Pass 0 builds the call graph from the FNINFO, FNCONF and FNALIGN records:
// every function has a local-block node L and an argument-block node A (with
// the edge A -> L), indirect calls go through a call node and a target node
// per signature group, and the root node holds the argument nodes of the
// roots.  At the end of pass 1, before placement, call_build lays out the
// blocks in the stack psect so that blocks of functions that can never be
// active together share memory, defines the block symbols, prints the
// call-graph report into the map, and with -R writes the graph back out.
//
// The layout gives every block an offset above every caller on every path.
// Walking every path is exponential in call graphs whose functions share
// callees, so each node remembers the result of its last complete walk: a
// walk that enters a node at no higher offset, under the same root, while
// nothing below it has changed since, would change nothing and return the
// same value, and is answered from that memory.  A change of a node's offset
// or root forgets the memory of the node and of everything above it.  Nodes
// that can reach a recursion are always walked, since what happens there
// depends on the path.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "binder/binder.h"
#include "binder/map.h"
#include "common/alert.h"
#include "objfmt/records.h"

namespace binder {

namespace {

enum : uint32_t {
  N_ARG = 1,
  N_ONPATH = 2,
  N_REPORTED = 4,
  N_INDIRECT = 8,
  N_ROOT = 0x10,
  N_ALLOC = 0x20,
  N_DEFINED = 0x40,
  N_CUT = 0x80,
  N_CRITICAL = 0x100,
  N_PRINTED = 0x200,
  N_TAINTED = 0x400,  // can reach a recursion: never answered from memory
};

struct CallNode {
  int func = -1;  // index into g_funcs, -1 for group and root nodes
  std::vector<int> edges;
  std::vector<int> callers;  // reverse edges
  int parent = -1;
  uint32_t size = 0, offset = 0, extent = 0;
  uint16_t group = 0;
  int root = -1;
  uint32_t flags = 0;
  // Memory of the last complete walk.
  bool clean = false;
  int memoRoot = -1;
  uint32_t memoResult = 0;
};

struct Func {
  LinkSymbol *sym = nullptr;
  int L = -1, A = -1;
  std::vector<int> breaks;  // root indexes allowed by FNBREAK
};

struct Group {
  int T = -1, C = -1;
};

}  // namespace

// The call graph of the link and the layout of the compiled stack.
struct CallGraph {
  std::vector<CallNode> nodes;
  std::vector<Func> funcs;
  std::unordered_map<LinkSymbol *, int> funcOf;
  std::map<uint16_t, Group> groups;
  int root = -1;
  std::vector<int> rootFuncs;  // function of each root index

  bool haveConf = false;
  std::string stackPsect, localPrefix, argPrefix;
  uint32_t maxDepth = 0;
  std::map<uint16_t, std::vector<LinkSymbol *>> align;
  LinkSymbol *stackSym = nullptr;
};
CallGraph *state_new(CallGraph *) { return new CallGraph(); }
void state_free(CallGraph *s) { delete s; }

namespace {

int newNode(Link &lk, int func, uint32_t flags) {
  CallNode n;
  n.func = func;
  n.flags = flags;
  lk.call->nodes.push_back(std::move(n));
  return static_cast<int>(lk.call->nodes.size() - 1);
}

void edge(Link &lk, int from, int to) {
  auto &e = lk.call->nodes[from].edges;
  if (std::find(e.begin(), e.end(), to) != e.end()) return;
  if (e.size() == e.capacity()) e.reserve(e.size() + 32);
  e.push_back(to);
  lk.call->nodes[to].callers.push_back(from);
}

int funcOf(Link &lk, LinkSymbol *s) {
  auto it = lk.call->funcOf.find(s);
  if (it != lk.call->funcOf.end()) return it->second;
  int f = static_cast<int>(lk.call->funcs.size());
  Func fn;
  fn.sym = s;
  lk.call->funcs.push_back(fn);
  lk.call->funcs[f].L = newNode(lk, f, 0);
  lk.call->funcs[f].A = newNode(lk, f, N_ARG);
  edge(lk, lk.call->funcs[f].A, lk.call->funcs[f].L);
  lk.call->funcOf.emplace(s, f);
  return f;
}

Group &group(Link &lk, uint16_t number) {
  Group &g = lk.call->groups[number];
  if (g.T < 0) {
    g.T = newNode(lk, -1, N_INDIRECT);
    lk.call->nodes[g.T].group = number;
  }
  return g;
}

// The call node of a group: kinds indirect and argument carry the argument flag.
int groupCall(Link &lk, uint16_t number, bool arg) {
  Group &g = group(lk, number);
  if (g.C < 0) {
    int c = newNode(lk, -1, arg ? uint32_t(N_INDIRECT | N_ARG) : uint32_t(N_INDIRECT));
    lk.call->nodes[c].group = number;
    lk.call->groups[number].C = c;
    edge(lk, c, lk.call->groups[number].T);
  }
  return lk.call->groups[number].C;
}

int rootIndex(Link &lk, int f) {
  for (size_t i = 0; i < lk.call->rootFuncs.size(); i++)
    if (lk.call->rootFuncs[i] == f) return static_cast<int>(i);
  return -1;
}

int makeRoot(Link &lk, int f) {
  if (lk.call->root < 0) lk.call->root = newNode(lk, -1, N_ROOT);
  int r = rootIndex(lk, f);
  if (r >= 0) return r;
  edge(lk, lk.call->root, lk.call->funcs[f].A);
  lk.call->rootFuncs.push_back(f);
  return static_cast<int>(lk.call->rootFuncs.size() - 1);
}

LinkSymbol *lookupFunc(Link &lk, std::string_view name, uint32_t number) {
  LinkSymbol *s = sym_lookup(lk, name, 0);
  if (!s) msg(number, std::string(name));
  return s;
}

}  // namespace

// ---- pass 0 -----------------------------------------------------------------
void rec_fninfo(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjFnInfo e;
  for (;;) {
    ObjFnRead r = obj_nextFnInfo(c, e);
    if (r == ObjFnRead::End || r == ObjFnRead::Truncated) return;
    if (r == ObjFnRead::UnknownKind) msg_fatal(375, static_cast<unsigned>(e.kind));
    const uint8_t kind = e.kind;
    // With -K the graph keeps only the sizes: every sized function is a root.
    bool k = lk.opt.noStackSharing && (kind == FN_CALL || kind == FN_ARG || kind == FN_INDIR ||
                                       kind == FN_ROOT || kind == FN_INDARG);
    switch (kind) {
      case FN_CALL:
      case FN_ARG:
      case FN_BREAK: {
        if (k) break;
        std::string a(e.first), b(e.second);
        uint32_t number = kind == FN_CALL ? 468 : kind == FN_ARG ? 468 : 465;
        LinkSymbol *sa = lookupFunc(lk, a, number);
        if (!sa) break;
        LinkSymbol *sb = lookupFunc(lk, b, number);
        if (!sb) break;
        int fa = funcOf(lk, sa), fb = funcOf(lk, sb);
        if (kind == FN_CALL) edge(lk, lk.call->funcs[fa].L, lk.call->funcs[fb].A);
        else if (kind == FN_ARG) edge(lk, lk.call->funcs[fa].A, lk.call->funcs[fb].A);
        else {
          int r = makeRoot(lk, fb);
          auto &br = lk.call->funcs[fa].breaks;
          if (std::find(br.begin(), br.end(), r) == br.end()) br.push_back(r);
        }
        break;
      }
      case FN_INDIR:
      case FN_INDARG: {
        if (k) break;
        LinkSymbol *s = lookupFunc(lk, std::string(e.first), 466);
        if (!s) break;
        int f = funcOf(lk, s);
        int call = groupCall(lk, e.group, true);
        edge(lk, kind == FN_INDIR ? lk.call->funcs[f].L : lk.call->funcs[f].A, call);
        break;
      }
      case FN_ADDR: {
        LinkSymbol *s = lookupFunc(lk, std::string(e.first), 467);
        if (!s) break;
        int f = funcOf(lk, s);
        groupCall(lk, s->sy_signature, false);
        edge(lk, lk.call->groups[s->sy_signature].T, lk.call->funcs[f].A);
        break;
      }
      case FN_SIZE: {
        LinkSymbol *s = lookupFunc(lk, std::string(e.first), 470);
        if (!s) break;
        int f = funcOf(lk, s);
        CallNode &L = lk.call->nodes[lk.call->funcs[f].L];
        L.size = std::max(L.size, e.localSize);
        CallNode &A = lk.call->nodes[lk.call->funcs[f].A];
        A.size = std::max(A.size, e.argSize);
        if (lk.opt.noStackSharing) makeRoot(lk, f);
        break;
      }
      case FN_ROOT: {
        if (k) break;
        LinkSymbol *s = lookupFunc(lk, std::string(e.first), 469);
        if (s) makeRoot(lk, funcOf(lk, s));
        break;
      }
      case FN_SIGARG: {
        int c1 = groupCall(lk, e.group, true);
        int c2 = groupCall(lk, e.group2, true);
        edge(lk, c1, c2);
        break;
      }
    }
  }
}

void rec_fnconf(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  ObjFnConf rec;
  if (!obj_parseFnConf(c, rec)) return;
  std::string names[3] = {std::string(rec.psect), std::string(rec.localPrefix), std::string(rec.argPrefix)};
  // Objects before version 3.4 have no depth limit.
  bool hasDepth = (lk.verMajor > 3 || (lk.verMajor == 3 && lk.verMinor >= 4)) && rec.hasDepth;
  if (!lk.call->haveConf) {
    lk.call->haveConf = true;
    lk.call->stackPsect = names[0];
    lk.call->localPrefix = names[1];
    lk.call->argPrefix = names[2];
  } else {
    const std::string *kept[3] = {&lk.call->stackPsect, &lk.call->localPrefix, &lk.call->argPrefix};
    for (int i = 0; i < 3; i++)
      if (names[i] != *kept[i]) msg(475);
  }
  if (hasDepth) lk.call->maxDepth = rec.depth;
}

void rec_fnalign(Link &lk, std::span<const uint8_t> body) {
  ObjCursor c(body, lk.byteOrder);
  if (body.size() < 2) return;  // no group number
  ObjFnAlign rec;
  (void)obj_parseFnAlign(c, rec);  // the names before a cut one count
  auto &grp = lk.call->align[rec.group];
  for (std::string_view name : rec.functions) {
    std::string n(name);
    // The name as the module sees it, else a new global reference.
    LinkSymbol *s = sym_lookup(lk, n, 0);
    grp.push_back(s ? s : sym_enter(lk, n, uint32_t(SF_GLOBAL) | SYM_EXTERN));
  }
}

// ---- layout -------------------------------------------------------------------
namespace {

const std::string &funcName(Link &lk, int f) { return lk.call->funcs[f].sym->sy_name; }

// A node's offset or root changed: the memory of it and of every node that
// can reach it is forgotten.
void forget(Link &lk, int n) {
  std::vector<int> work{n};
  while (!work.empty()) {
    int x = work.back();
    work.pop_back();
    if (!lk.call->nodes[x].clean && x != n) continue;
    lk.call->nodes[x].clean = false;
    for (int p : lk.call->nodes[x].callers)
      if (lk.call->nodes[p].clean) work.push_back(p);
  }
}

// Marks every node that can reach a cycle (an edge back into its own
// strongly connected component).
void markTainted(Link &lk) {
  size_t n = lk.call->nodes.size();
  std::vector<int> index(n, -1), low(n, 0), comp(n, -1);
  std::vector<int> stack;
  std::vector<bool> onStack(n, false);
  int counter = 0, comps = 0;
  struct Frame {
    int v;
    size_t next;
  };
  for (size_t s = 0; s < n; s++) {
    if (index[s] >= 0) continue;
    std::vector<Frame> frames{{static_cast<int>(s), 0}};
    index[s] = low[s] = counter++;
    stack.push_back(static_cast<int>(s));
    onStack[s] = true;
    while (!frames.empty()) {
      Frame &fr = frames.back();
      int v = fr.v;
      if (fr.next < lk.call->nodes[v].edges.size()) {
        int w = lk.call->nodes[v].edges[fr.next++];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          frames.push_back({w, 0});
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      if (low[v] == index[v]) {
        int w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          comp[w] = comps;
        } while (w != v);
        comps++;
      }
      frames.pop_back();
      if (!frames.empty()) low[frames.back().v] = std::min(low[frames.back().v], low[v]);
    }
  }
  std::vector<int> work;
  for (size_t v = 0; v < n; v++)
    for (int w : lk.call->nodes[v].edges)
      if (comp[w] == comp[v] && !(lk.call->nodes[v].flags & N_TAINTED)) {
        lk.call->nodes[v].flags |= N_TAINTED;
        work.push_back(static_cast<int>(v));
      }
  while (!work.empty()) {
    int v = work.back();
    work.pop_back();
    for (int p : lk.call->nodes[v].callers)
      if (!(lk.call->nodes[p].flags & N_TAINTED)) {
        lk.call->nodes[p].flags |= N_TAINTED;
        work.push_back(p);
      }
  }
}

void reportCycle(Link &lk, int start) {
  msg(471);
  std::vector<bool> seen(lk.call->nodes.size(), false);
  int x = start;
  do {
    CallNode &n = lk.call->nodes[x];
    if (seen[x]) {
      msg_printPart(0, "...");
      break;
    }
    seen[x] = true;
    n.flags |= N_REPORTED;
    if (n.flags & N_INDIRECT) msg_printPart(0, "indirect(%d) -> ", static_cast<int>(n.group));
    else if (n.func < 0) msg_printPart(0, "ROOT -> ");
    else if (n.flags & N_ARG) msg_printPart(0, "ARG(%s) -> ", funcName(lk, n.func));
    else msg_printPart(0, "%s -> ", funcName(lk, n.func));
    x = n.parent;
  } while (x >= 0 && x != start);
  msg_printPart(1, "");
}

// A node of a function whose break list does not hold the root is not
// entered under that root.
bool brokenOff(Link &lk, const CallNode &n, int root) {
  if (n.func < 0) return false;
  const auto &br = lk.call->funcs[n.func].breaks;
  return !br.empty() && std::find(br.begin(), br.end(), root) == br.end();
}

// Lays out the blocks below node `start` entered at `startOffset` under
// `startRoot` and returns the end of the deepest block.  A walk down the
// call graph with its own stack of frames, so a call chain thousands of
// calls deep cannot overflow the program's stack: entering a node is the
// prologue below, each frame walks its callees in order, and a frame's
// epilogue hands its result to its caller's frame.
uint32_t allocate(Link &lk, int start, uint32_t startOffset, int startRoot) {
  struct Frame {
    int ni, root;
    uint32_t end, largest;
    bool isRoot;
    size_t next = 0;      // the next edge to walk
    size_t pending = 0;   // the edge whose callee is being walked
    std::vector<uint32_t> results;
    std::vector<bool> visited;
  };
  std::vector<Frame> frames;
  uint32_t result = 0;  // the result of the node last finished

  // The node's prologue: false when it is finished at once (result set),
  // true when it pushed a frame for its callees.
  auto enter = [&](int ni, uint32_t offset, int root) -> bool {
    CallNode &n = lk.call->nodes[ni];
    if (n.flags & N_CUT) {
      result = 0;
      return false;
    }
    if (brokenOff(lk, n, root)) {
      result = offset;
      return false;
    }
    if (n.flags & N_ONPATH) {
      if (n.size) {
        if (!(n.flags & N_REPORTED)) reportCycle(lk, ni);
      } else {
        n.flags |= N_CUT;
      }
      result = 0;
      return false;
    }
    if (n.clean && n.memoRoot == root && offset <= n.offset && !(n.flags & N_TAINTED)) {
      result = n.memoResult;
      return false;
    }
    uint32_t off = std::max(n.offset, offset);
    if (n.size && (n.flags & N_ALLOC) && n.root != root && n.root >= 0 && root >= 0) {
      size_t a = static_cast<size_t>(root), b = static_cast<size_t>(n.root);
      if (a < lk.call->rootFuncs.size() && b < lk.call->rootFuncs.size())
        msg(472, funcName(lk, n.func), funcName(lk, lk.call->rootFuncs[a]), funcName(lk, lk.call->rootFuncs[b]));
    }
    if (off != n.offset || n.root != root || !(n.flags & N_ALLOC)) forget(lk, ni);
    n.offset = off;
    n.clean = false;
    uint32_t end = off + n.size;
    n.root = root;
    n.flags |= N_ALLOC | N_ONPATH;
    if (n.edges.empty()) {
      n.flags |= N_CRITICAL;
      n.flags &= ~N_ONPATH;
      n.extent = end;
      n.clean = true;
      n.memoRoot = root;
      n.memoResult = end;
      result = end;
      return false;
    }
    Frame f;
    f.ni = ni;
    f.root = root;
    f.end = end;
    f.largest = end;
    f.isRoot = n.flags & N_ROOT;
    f.results.assign(n.edges.size(), 0);
    f.visited.assign(n.edges.size(), false);
    frames.push_back(std::move(f));
    return true;
  };
  auto childDone = [&](Frame &f) {
    f.results[f.pending] = result;
    f.visited[f.pending] = true;
    f.largest = std::max(f.largest, result);
  };

  if (!enter(start, startOffset, startRoot)) return result;
  while (!frames.empty()) {
    Frame &f = frames.back();
    if (f.next < lk.call->nodes[f.ni].edges.size()) {
      size_t i = f.next++;
      int c = lk.call->nodes[f.ni].edges[i];
      if (!f.isRoot && (lk.call->nodes[c].flags & N_REPORTED)) continue;
      lk.call->nodes[c].parent = f.ni;
      f.pending = i;
      uint32_t offset = f.isRoot ? f.largest : f.end;
      int root = f.isRoot ? static_cast<int>(i) : f.root;
      // A pushed frame may move `f`; one finished at once did not push.
      if (!enter(c, offset, root)) childDone(frames.back());
      continue;
    }
    // The epilogue: the extent, the critical mark and the memory.
    CallNode &m = lk.call->nodes[f.ni];
    m.extent = f.largest;
    bool allClean = true;
    for (size_t i = 0; i < m.edges.size(); i++) {
      if (!f.visited[i]) continue;
      const CallNode &c = lk.call->nodes[m.edges[i]];
      if ((c.flags & N_CRITICAL) && c.offset == f.end && f.results[i] == f.largest) m.flags |= N_CRITICAL;
      if (!c.clean && !brokenOff(lk, c, f.root)) allClean = false;
    }
    m.flags &= ~N_ONPATH;
    m.clean = allClean;
    m.memoRoot = f.root;
    m.memoResult = f.largest;
    result = f.largest;
    frames.pop_back();
    if (!frames.empty()) childDone(frames.back());
  }
  return result;
}

// ---- block symbols ------------------------------------------------------------------
Module *moduleOf(Link &lk, const LinkSymbol *s) {
  if (s->sy_file >= lk.inputs.size()) return nullptr;
  Input &in = lk.inputs[s->sy_file];
  if (in.isLib) return s->sy_module < in.modules.size() ? in.modules[s->sy_module] : nullptr;
  return in.object;
}

void defineBlock(Link &lk, int ni) {
  CallNode &n = lk.call->nodes[ni];
  if ((n.flags & N_ROOT) || (n.flags & N_DEFINED)) msg_fatal(376);
  n.flags |= N_DEFINED;
  if (n.func < 0) return;
  const LinkSymbol *f = lk.call->funcs[n.func].sym;
  std::string name = ((n.flags & N_ARG) ? lk.call->argPrefix : lk.call->localPrefix) + f->sy_name;
  if (name.size() > 513) name.resize(513);
  Position saved = lk.pos;
  lk.pos.input = f->sy_file;
  lk.pos.moduleIndex = f->sy_module;
  lk.pos.module = moduleOf(lk, f);
  lk.pos.file = lk.pos.module ? lk.pos.module->name : std::string();
  LinkSymbol *s = sym_lookup(lk, name, 0);
  if (s && s->type() == SYM_EXTERN)
    sym_define(lk, name, lk.call->stackSym, n.offset, (s->sy_flags & SF_GLOBAL) | SYM_PLAIN);
  lk.pos = saved;
}

void defineFromRoot(Link &lk) {
  std::vector<int> work{lk.call->root};
  while (!work.empty()) {
    int x = work.back();
    work.pop_back();
    if (x != lk.call->root) {
      if (lk.call->nodes[x].flags & N_DEFINED) continue;
      defineBlock(lk, x);
    }
    const auto &e = lk.call->nodes[x].edges;
    for (size_t i = e.size(); i-- > 0;) {
      const CallNode &c = lk.call->nodes[e[i]];
      if ((c.flags & N_ALLOC) && !(c.flags & N_DEFINED) && !(c.flags & N_ROOT)) work.push_back(e[i]);
    }
  }
}

// ---- report -----------------------------------------------------------------------------
struct Printer {
  Link &lk;
  FILE *f;
  int style;  // 1 short, 2 full, 3 critical only
  int level = 0, depth = 0, extra = 0, maxDepth = 0;
  bool indeterminate = false;

  uint32_t end(const CallNode &n) const { return n.offset + n.size; }

  // A node's line, then its callees' lines one level deeper.  The walk keeps
  // its own stack of frames, so a deep call chain cannot overflow the
  // program's stack.
  struct Frame {
    int ni, body;
    bool counts, crit, walking;
    size_t next;
  };
  std::vector<Frame> frames = {};

  void print(int start, bool hasLimit, uint32_t limit) {
    enter(start, hasLimit, limit);
    while (!frames.empty()) {
      Frame &fr = frames.back();
      CallNode &b = lk.call->nodes[fr.body];
      if (fr.walking && fr.next < b.edges.size()) {
        int c = b.edges[fr.next++];
        enter(c, fr.crit, limit);
        continue;
      }
      if (fr.walking) {
        lk.call->nodes[fr.ni].flags &= ~N_ONPATH;
        b.flags &= ~N_ONPATH;
      }
      level--;
      if (fr.counts) depth--;
      frames.pop_back();
    }
  }

  // The node's line and the start of its frame (none for a node not shown).
  void enter(int ni, bool hasLimit, uint32_t limit) {
    CallNode &n = lk.call->nodes[ni];
    if (n.flags & N_ONPATH) return;
    bool crit = false;
    if (hasLimit && (n.flags & N_CRITICAL)) {
      if (end(n) == limit) crit = true;
      else if (n.extent == limit) {
        crit = true;
        for (int c : n.edges)
          if (lk.call->nodes[c].offset != end(n)) crit = false;
      }
    }
    if (style == 3 && !crit) return;
    std::fputc(crit ? '*' : ' ', f);
    for (int i = 0; i < level; i++) std::fputs("    ", f);
    if (level == 0) {
      const std::string nm = n.func >= 0 ? funcName(lk, n.func) : std::string();
      extra = (nm != "_main" && nm.compare(0, 8, "intlevel") != 0) ? 1 : 0;
    }
    int body = ni;
    if (n.flags & N_ROOT) {
      std::fputs("ROOT", f);
    } else if (n.flags & N_INDIRECT) {
      std::fprintf(f, "INDIRECT %d", static_cast<int>(n.group));
      if (n.edges.empty() || (!(n.flags & N_ARG) && false)) indeterminate = true;
      if (n.edges.size() == 1 && (lk.call->nodes[n.edges[0]].flags & N_INDIRECT) &&
          lk.call->nodes[n.edges[0]].edges.empty())
        indeterminate = true;
    } else if ((n.flags & N_ARG) && n.edges.size() == 1 && n.func >= 0 &&
               n.edges[0] == lk.call->funcs[n.func].L) {
      const CallNode &L = lk.call->nodes[n.edges[0]];
      std::fprintf(f, "%s size %ld,%ld offset %ld", funcName(lk, n.func).c_str(), static_cast<long>(n.size),
                   static_cast<long>(L.size), static_cast<long>(n.offset));
      body = n.edges[0];
    } else {
      std::fprintf(f, "%s %ssize %ld offset %ld", funcName(lk, n.func).c_str(), (n.flags & N_ARG) ? "ARG " : "",
                   static_cast<long>(n.size), static_cast<long>(n.offset));
    }
    if (lk.call->maxDepth && depth > static_cast<int>(lk.call->maxDepth)) {
      std::fputs(" *** OVERDEEP ***", f);
      if (n.func >= 0) msg(521, funcName(lk, n.func));
    }
    std::fputc('\n', f);
    CallNode &b = lk.call->nodes[body];
    bool counts = !(b.flags & N_ARG) && !(b.flags & N_INDIRECT);
    level++;
    if (counts) depth++;
    maxDepth = std::max(maxDepth, extra + depth);
    bool walking = !(b.flags & N_PRINTED);
    if (walking) {
      n.flags |= N_ONPATH;
      b.flags |= N_ONPATH;
      if (style == 1) {
        b.flags |= N_PRINTED;
        n.flags |= N_PRINTED;
      }
    }
    frames.push_back({ni, body, counts, crit, walking, 0});
  }
};

void report(Link &lk, FILE *f) {
  static const char *const heads[] = {"", "Call graph: (short form)\n", "Call graph: (fully expanded)\n",
                                      "Call graph (critical paths only):\n"};
  if (lk.opt.callGraphForm == 0) return;
  Printer p{lk, f, lk.opt.callGraphForm};
  std::fputs(heads[lk.opt.callGraphForm], f);
  for (int a : lk.call->nodes[lk.call->root].edges) {
    p.level = p.depth = p.maxDepth = 0;
    p.indeterminate = false;
    p.print(a, true, lk.call->nodes[a].extent);
    std::fprintf(f, "\nEstimated maximum call depth: %d\n%s\n", p.maxDepth - 1,
                 p.indeterminate ? "\tindeterminate indirect call(s) detected -- this may increase call depth" : "");
  }
  std::fputc('\n', f);
}

// ---- relocatable output -------------------------------------------------------------------
void putEntry(Link &lk, const ObjBody &b) {
  if (uint8_t *q = out_begin(lk, REC_FNINFO, b.size())) std::memcpy(q, b.data(), b.size());
}

void writeGraph(Link &lk) {
  if (lk.call->haveConf) {
    ObjBody b(lk.byteOrder);
    ObjFnConf conf;  // the three names, no depth limit
    conf.psect = lk.call->stackPsect;
    conf.localPrefix = lk.call->localPrefix;
    conf.argPrefix = lk.call->argPrefix;
    if (obj_putFnConf(b, conf)) {
      out_flush(lk);
      out_write(lk, REC_FNCONF, b.span());
    }
  }
  for (const Func &fn : lk.call->funcs) {
    const CallNode &L = lk.call->nodes[fn.L], &A = lk.call->nodes[fn.A];
    if (L.size || A.size) {
      ObjFnInfo e;
      e.kind = FN_SIZE;
      e.first = fn.sym->sy_name;
      e.localSize = L.size;
      e.argSize = A.size;
      ObjBody b(lk.byteOrder);
      if (obj_putFnInfo(b, e)) putEntry(lk, b);
    }
    for (int from : {fn.L, fn.A}) {
      bool arg = from == fn.A;
      for (int t : lk.call->nodes[from].edges) {
        const CallNode &c = lk.call->nodes[t];
        if (c.func >= 0 && lk.call->funcs[c.func].sym == fn.sym) continue;
        ObjFnInfo e;
        e.first = fn.sym->sy_name;
        if (c.flags & N_INDIRECT) {
          e.kind = arg ? FN_INDARG : FN_INDIR;
          e.group = c.group;
        } else if (c.func >= 0) {
          e.kind = arg ? FN_ARG : FN_CALL;
          e.second = funcName(lk, c.func);
        } else {
          continue;
        }
        ObjBody b(lk.byteOrder);
        if (obj_putFnInfo(b, e)) putEntry(lk, b);
      }
    }
  }
  for (int f : lk.call->rootFuncs) {
    ObjFnInfo e;
    e.kind = FN_ROOT;
    e.first = funcName(lk, f);
    ObjBody b(lk.byteOrder);
    if (obj_putFnInfo(b, e)) putEntry(lk, b);
  }
  out_flush(lk);
}

}  // namespace

// With -R the graph goes out after the symbol records, so that a later link
// of the output knows every function its entries name when it reads them.
void call_writeRelocatable(Link &lk) {
  if (lk.opt.relocatable && (!lk.call->funcs.empty() || lk.call->haveConf)) writeGraph(lk);
}

bool call_build(Link &lk) {
  if (lk.opt.relocatable) return false;
  if (lk.call->funcs.empty()) return false;
  if (!lk.call->haveConf) {
    msg(474);
    return false;
  }
  markTainted(lk);
  uint32_t size = 0;
  if (lk.call->root >= 0) size = allocate(lk, lk.call->root, 0, 0);
  for (auto &kv : lk.call->align) {
    uint32_t top = 0;
    bool any = false;
    for (LinkSymbol *s : kv.second) {
      auto it = lk.call->funcOf.find(s);
      if (it == lk.call->funcOf.end()) continue;
      top = std::max(top, lk.call->nodes[lk.call->funcs[it->second].A].offset);
      any = true;
    }
    if (!any) continue;
    for (LinkSymbol *s : kv.second) {
      auto it = lk.call->funcOf.find(s);
      if (it == lk.call->funcOf.end()) continue;
      int a = lk.call->funcs[it->second].A;
      lk.call->nodes[a].flags |= N_ARG;
      // A block moved up may end above everything else: the stack grows to
      // hold it rather than overlap what follows the stack psect.
      size = std::max(size, allocate(lk, a, top, lk.call->nodes[a].root));
      if (lk.call->nodes[a].offset != top) msg(1238, s->sy_name);
    }
  }
  if (map_file(lk) && lk.call->root >= 0) report(lk, map_file(lk));
  lk.call->stackSym = sym_enter(lk, lk.call->stackPsect, SF_PSECT | SF_GLOBAL);
  Psect *P = lk.call->stackSym->ps;
  if (P && P->ps_reloc) P->ps_size = (P->ps_size + P->ps_reloc - 1) / P->ps_reloc * P->ps_reloc;
  if (lk.call->root >= 0) defineFromRoot(lk);
  for (Func &fn : lk.call->funcs) {
    CallNode &L = lk.call->nodes[fn.L], &A = lk.call->nodes[fn.A];
    if ((L.flags & N_ALLOC) && (A.flags & N_ALLOC)) continue;
    for (int x : {fn.A, fn.L}) {
      CallNode &n = lk.call->nodes[x];
      if ((n.flags & N_ALLOC) || !n.size) continue;
      n.offset = 0;
      defineBlock(lk, x);
      size = std::max(size, n.size);
    }
    if (fn.breaks.empty()) msg(520, fn.sym->sy_name);
    else msg(473, fn.sym->sy_name);
  }
  if (P) {
    P->ps_common += size;
    P->ps_pending = size;
    pending_touch(lk, P);
  }
  return size != 0;
}

}  // namespace binder

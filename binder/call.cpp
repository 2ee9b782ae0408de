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

std::vector<CallNode> g_nodes;
std::vector<Func> g_funcs;
std::unordered_map<LinkSymbol *, int> g_funcOf;
struct Group {
  int T = -1, C = -1;
};
std::map<uint16_t, Group> g_groups;
int g_root = -1;
std::vector<int> g_rootFuncs;  // function of each root index

bool g_haveConf = false;
std::string g_stackPsect, g_localPrefix, g_argPrefix;
uint32_t g_maxDepth = 0;
std::map<uint16_t, std::vector<LinkSymbol *>> g_align;

int newNode(int func, uint32_t flags) {
  CallNode n;
  n.func = func;
  n.flags = flags;
  g_nodes.push_back(std::move(n));
  return static_cast<int>(g_nodes.size() - 1);
}

void edge(int from, int to) {
  auto &e = g_nodes[from].edges;
  if (std::find(e.begin(), e.end(), to) != e.end()) return;
  if (e.size() == e.capacity()) e.reserve(e.size() + 32);
  e.push_back(to);
  g_nodes[to].callers.push_back(from);
}

int funcOf(LinkSymbol *s) {
  auto it = g_funcOf.find(s);
  if (it != g_funcOf.end()) return it->second;
  int f = static_cast<int>(g_funcs.size());
  Func fn;
  fn.sym = s;
  g_funcs.push_back(fn);
  g_funcs[f].L = newNode(f, 0);
  g_funcs[f].A = newNode(f, N_ARG);
  edge(g_funcs[f].A, g_funcs[f].L);
  g_funcOf.emplace(s, f);
  return f;
}

Group &group(uint16_t number) {
  Group &g = g_groups[number];
  if (g.T < 0) {
    g.T = newNode(-1, N_INDIRECT);
    g_nodes[g.T].group = number;
  }
  return g;
}

// The call node of a group: kinds indirect and argument carry the argument flag.
int groupCall(uint16_t number, bool arg) {
  Group &g = group(number);
  if (g.C < 0) {
    int c = newNode(-1, arg ? uint32_t(N_INDIRECT | N_ARG) : uint32_t(N_INDIRECT));
    g_nodes[c].group = number;
    g_groups[number].C = c;
    edge(c, g_groups[number].T);
  }
  return g_groups[number].C;
}

int rootIndex(int f) {
  for (size_t i = 0; i < g_rootFuncs.size(); i++)
    if (g_rootFuncs[i] == f) return static_cast<int>(i);
  return -1;
}

int makeRoot(int f) {
  if (g_root < 0) g_root = newNode(-1, N_ROOT);
  int r = rootIndex(f);
  if (r >= 0) return r;
  edge(g_root, g_funcs[f].A);
  g_rootFuncs.push_back(f);
  return static_cast<int>(g_rootFuncs.size() - 1);
}

LinkSymbol *lookupFunc(std::string_view name, uint32_t number) {
  LinkSymbol *s = sym_lookup(name, 0);
  if (!s) msg(number, std::string(name));
  return s;
}

}  // namespace

// ---- pass 0 -----------------------------------------------------------------
void rec_fninfo(std::span<const uint8_t> body) {
  ObjCursor c(body, g_order);
  while (!c.atEnd()) {
    uint8_t kind = c.u8();
    if (kind == 0 || kind > 9) {
      msg(375, static_cast<unsigned>(kind));
      return;
    }
    bool k = opt.K && (kind == FN_CALL || kind == FN_ARG || kind == FN_INDIR ||
                       kind == FN_ROOT || kind == FN_INDARG);
    switch (kind) {
      case FN_CALL:
      case FN_ARG:
      case FN_BREAK: {
        std::string a(c.str()), b(c.str());
        if (!c.ok() || k) break;
        uint32_t number = kind == FN_CALL ? 468 : kind == FN_ARG ? 468 : 465;
        LinkSymbol *sa = lookupFunc(a, number);
        if (!sa) break;
        LinkSymbol *sb = lookupFunc(b, number);
        if (!sb) break;
        int fa = funcOf(sa), fb = funcOf(sb);
        if (kind == FN_CALL) edge(g_funcs[fa].L, g_funcs[fb].A);
        else if (kind == FN_ARG) edge(g_funcs[fa].A, g_funcs[fb].A);
        else {
          int r = makeRoot(fb);
          auto &br = g_funcs[fa].breaks;
          if (std::find(br.begin(), br.end(), r) == br.end()) br.push_back(r);
        }
        break;
      }
      case FN_INDIR:
      case FN_INDARG: {
        std::string a(c.str());
        uint16_t grp = c.u16();
        if (!c.ok() || k) break;
        LinkSymbol *s = lookupFunc(a, 466);
        if (!s) break;
        int f = funcOf(s);
        int call = groupCall(grp, true);
        edge(kind == FN_INDIR ? g_funcs[f].L : g_funcs[f].A, call);
        break;
      }
      case FN_ADDR: {
        std::string a(c.str());
        if (!c.ok()) break;
        LinkSymbol *s = lookupFunc(a, 467);
        if (!s) break;
        int f = funcOf(s);
        groupCall(s->sy_signature, false);
        edge(g_groups[s->sy_signature].T, g_funcs[f].A);
        break;
      }
      case FN_SIZE: {
        std::string a(c.str());
        uint32_t local = c.u32(), args = c.u32();
        if (!c.ok()) break;
        LinkSymbol *s = lookupFunc(a, 470);
        if (!s) break;
        int f = funcOf(s);
        CallNode &L = g_nodes[g_funcs[f].L];
        L.size = std::max(L.size, local);
        CallNode &A = g_nodes[g_funcs[f].A];
        A.size = std::max(A.size, args);
        if (opt.K) makeRoot(f);
        break;
      }
      case FN_ROOT: {
        std::string a(c.str());
        if (!c.ok() || k) break;
        LinkSymbol *s = lookupFunc(a, 469);
        if (s) makeRoot(funcOf(s));
        break;
      }
      case FN_SIGARG: {
        uint16_t g1 = c.u16(), g2 = c.u16();
        if (!c.ok()) break;
        int c1 = groupCall(g1, true);
        int c2 = groupCall(g2, true);
        edge(c1, c2);
        break;
      }
    }
    if (!c.ok()) return;
  }
}

void rec_fnconf(std::span<const uint8_t> body) {
  ObjCursor c(body, g_order);
  std::string names[3];
  for (auto &n : names) n = std::string(c.str());
  if (!c.ok()) return;
  bool hasDepth = (g_verMajor > 3 || (g_verMajor == 3 && g_verMinor >= 4)) && c.remaining() >= 2;
  if (!g_haveConf) {
    g_haveConf = true;
    g_stackPsect = names[0];
    g_localPrefix = names[1];
    g_argPrefix = names[2];
  } else {
    const std::string *kept[3] = {&g_stackPsect, &g_localPrefix, &g_argPrefix};
    for (int i = 0; i < 3; i++)
      if (names[i] != *kept[i]) msg(475);
  }
  if (hasDepth) g_maxDepth = c.u16();
}

void rec_fnalign(std::span<const uint8_t> body) {
  ObjCursor c(body, g_order);
  uint16_t number = c.u16();
  if (!c.ok()) return;
  auto &grp = g_align[number];
  while (!c.atEnd()) {
    std::string n(c.str());
    if (!c.ok()) break;
    // The name as the module sees it, else a new global reference.
    LinkSymbol *s = sym_lookup(n, 0);
    grp.push_back(s ? s : sym_enter(n, uint32_t(SF_GLOBAL) | SYM_EXTERN));
  }
}

// ---- layout -------------------------------------------------------------------
namespace {

const std::string &funcName(int f) { return g_funcs[f].sym->sy_name; }

// A node's offset or root changed: the memory of it and of every node that
// can reach it is forgotten.
void forget(int n) {
  std::vector<int> work{n};
  while (!work.empty()) {
    int x = work.back();
    work.pop_back();
    if (!g_nodes[x].clean && x != n) continue;
    g_nodes[x].clean = false;
    for (int p : g_nodes[x].callers)
      if (g_nodes[p].clean) work.push_back(p);
  }
}

// Marks every node that can reach a cycle (an edge back into its own
// strongly connected component).
void markTainted() {
  size_t n = g_nodes.size();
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
      if (fr.next < g_nodes[v].edges.size()) {
        int w = g_nodes[v].edges[fr.next++];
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
    for (int w : g_nodes[v].edges)
      if (comp[w] == comp[v] && !(g_nodes[v].flags & N_TAINTED)) {
        g_nodes[v].flags |= N_TAINTED;
        work.push_back(static_cast<int>(v));
      }
  while (!work.empty()) {
    int v = work.back();
    work.pop_back();
    for (int p : g_nodes[v].callers)
      if (!(g_nodes[p].flags & N_TAINTED)) {
        g_nodes[p].flags |= N_TAINTED;
        work.push_back(p);
      }
  }
}

void reportCycle(int start) {
  msg(471);
  std::vector<bool> seen(g_nodes.size(), false);
  int x = start;
  do {
    CallNode &n = g_nodes[x];
    if (seen[x]) {
      msg_printPart(0, "...");
      break;
    }
    seen[x] = true;
    n.flags |= N_REPORTED;
    if (n.flags & N_INDIRECT) msg_printPart(0, "indirect(%d) -> ", static_cast<int>(n.group));
    else if (n.func < 0) msg_printPart(0, "ROOT -> ");
    else if (n.flags & N_ARG) msg_printPart(0, "ARG(%s) -> ", funcName(n.func));
    else msg_printPart(0, "%s -> ", funcName(n.func));
    x = n.parent;
  } while (x >= 0 && x != start);
  msg_printPart(1, "");
}

// A node of a function whose break list does not hold the root is not
// entered under that root.
bool brokenOff(const CallNode &n, int root) {
  if (n.func < 0) return false;
  const auto &br = g_funcs[n.func].breaks;
  return !br.empty() && std::find(br.begin(), br.end(), root) == br.end();
}

uint32_t allocate(int ni, uint32_t offset, int root) {
  CallNode &n = g_nodes[ni];
  if (n.flags & N_CUT) return 0;
  if (brokenOff(n, root)) return offset;
  if (n.flags & N_ONPATH) {
    if (n.size) {
      if (!(n.flags & N_REPORTED)) reportCycle(ni);
    } else {
      n.flags |= N_CUT;
    }
    return 0;
  }
  if (n.clean && n.memoRoot == root && offset <= n.offset && !(n.flags & N_TAINTED))
    return n.memoResult;
  uint32_t off = std::max(n.offset, offset);
  if (n.size && (n.flags & N_ALLOC) && n.root != root && n.root >= 0 && root >= 0) {
    size_t a = static_cast<size_t>(root), b = static_cast<size_t>(n.root);
    if (a < g_rootFuncs.size() && b < g_rootFuncs.size())
      msg(472, funcName(n.func), funcName(g_rootFuncs[a]), funcName(g_rootFuncs[b]));
  }
  if (off != n.offset || n.root != root || !(n.flags & N_ALLOC)) forget(ni);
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
    return end;
  }
  uint32_t largest = end;
  bool isRoot = n.flags & N_ROOT;
  std::vector<uint32_t> results(n.edges.size(), 0);
  std::vector<bool> visited(n.edges.size(), false);
  for (size_t i = 0; i < g_nodes[ni].edges.size(); i++) {
    int c = g_nodes[ni].edges[i];
    if (!isRoot && (g_nodes[c].flags & N_REPORTED)) continue;
    g_nodes[c].parent = ni;
    uint32_t r = isRoot ? allocate(c, largest, static_cast<int>(i)) : allocate(c, end, root);
    results[i] = r;
    visited[i] = true;
    largest = std::max(largest, r);
  }
  CallNode &m = g_nodes[ni];
  m.extent = largest;
  bool allClean = true;
  for (size_t i = 0; i < m.edges.size(); i++) {
    if (!visited[i]) continue;
    const CallNode &c = g_nodes[m.edges[i]];
    if ((c.flags & N_CRITICAL) && c.offset == end && results[i] == largest) m.flags |= N_CRITICAL;
    if (!c.clean && !brokenOff(c, root)) allClean = false;
  }
  m.flags &= ~N_ONPATH;
  m.clean = allClean;
  m.memoRoot = root;
  m.memoResult = largest;
  return largest;
}

// ---- block symbols ------------------------------------------------------------------
LinkSymbol *g_stackSym = nullptr;

Module *moduleOf(const LinkSymbol *s) {
  if (s->sy_file >= inputs.size()) return nullptr;
  Input &in = inputs[s->sy_file];
  if (in.isLib) return s->sy_module < in.modules.size() ? in.modules[s->sy_module] : nullptr;
  return in.object;
}

void defineBlock(int ni) {
  CallNode &n = g_nodes[ni];
  if ((n.flags & N_ROOT) || (n.flags & N_DEFINED)) msg(376);
  n.flags |= N_DEFINED;
  if (n.func < 0) return;
  const LinkSymbol *f = g_funcs[n.func].sym;
  std::string name = ((n.flags & N_ARG) ? g_argPrefix : g_localPrefix) + f->sy_name;
  if (name.size() > 513) name.resize(513);
  Position saved = pos;
  pos.input = f->sy_file;
  pos.moduleIndex = f->sy_module;
  pos.module = moduleOf(f);
  pos.file = pos.module ? pos.module->name : std::string();
  LinkSymbol *s = sym_lookup(name, 0);
  if (s && s->type() == SYM_EXTERN)
    sym_define(name, g_stackSym, n.offset, (s->sy_flags & SF_GLOBAL) | SYM_PLAIN);
  pos = saved;
}

void defineFromRoot() {
  std::vector<int> work{g_root};
  while (!work.empty()) {
    int x = work.back();
    work.pop_back();
    if (x != g_root) {
      if (g_nodes[x].flags & N_DEFINED) continue;
      defineBlock(x);
    }
    const auto &e = g_nodes[x].edges;
    for (size_t i = e.size(); i-- > 0;) {
      const CallNode &c = g_nodes[e[i]];
      if ((c.flags & N_ALLOC) && !(c.flags & N_DEFINED) && !(c.flags & N_ROOT)) work.push_back(e[i]);
    }
  }
}

// ---- report -----------------------------------------------------------------------------
struct Printer {
  FILE *f;
  int style;  // 1 short, 2 full, 3 critical only
  int level = 0, depth = 0, extra = 0, maxDepth = 0;
  bool indeterminate = false;

  uint32_t end(const CallNode &n) const { return n.offset + n.size; }

  void print(int ni, bool hasLimit, uint32_t limit) {
    CallNode &n = g_nodes[ni];
    if (n.flags & N_ONPATH) return;
    bool crit = false;
    if (hasLimit && (n.flags & N_CRITICAL)) {
      if (end(n) == limit) crit = true;
      else if (n.extent == limit) {
        crit = true;
        for (int c : n.edges)
          if (g_nodes[c].offset != end(n)) crit = false;
      }
    }
    if (style == 3 && !crit) return;
    std::fputc(crit ? '*' : ' ', f);
    for (int i = 0; i < level; i++) std::fputs("    ", f);
    if (level == 0) {
      const std::string nm = n.func >= 0 ? funcName(n.func) : std::string();
      extra = (nm != "_main" && nm.compare(0, 8, "intlevel") != 0) ? 1 : 0;
    }
    int body = ni;
    if (n.flags & N_ROOT) {
      std::fputs("ROOT", f);
    } else if (n.flags & N_INDIRECT) {
      std::fprintf(f, "INDIRECT %d", static_cast<int>(n.group));
      if (n.edges.empty() || (!(n.flags & N_ARG) && false)) indeterminate = true;
      if (n.edges.size() == 1 && (g_nodes[n.edges[0]].flags & N_INDIRECT) &&
          g_nodes[n.edges[0]].edges.empty())
        indeterminate = true;
    } else if ((n.flags & N_ARG) && n.edges.size() == 1 && n.func >= 0 &&
               n.edges[0] == g_funcs[n.func].L) {
      const CallNode &L = g_nodes[n.edges[0]];
      std::fprintf(f, "%s size %ld,%ld offset %ld", funcName(n.func).c_str(), static_cast<long>(n.size),
                   static_cast<long>(L.size), static_cast<long>(n.offset));
      body = n.edges[0];
    } else {
      std::fprintf(f, "%s %ssize %ld offset %ld", funcName(n.func).c_str(), (n.flags & N_ARG) ? "ARG " : "",
                   static_cast<long>(n.size), static_cast<long>(n.offset));
    }
    if (g_maxDepth && depth > static_cast<int>(g_maxDepth)) {
      std::fputs(" *** OVERDEEP ***", f);
      if (n.func >= 0) msg(521, funcName(n.func));
    }
    std::fputc('\n', f);
    CallNode &b = g_nodes[body];
    bool counts = !(b.flags & N_ARG) && !(b.flags & N_INDIRECT);
    level++;
    if (counts) depth++;
    maxDepth = std::max(maxDepth, extra + depth);
    if (!(b.flags & N_PRINTED)) {
      n.flags |= N_ONPATH;
      b.flags |= N_ONPATH;
      if (style == 1) {
        b.flags |= N_PRINTED;
        n.flags |= N_PRINTED;
      }
      for (size_t i = 0; i < b.edges.size(); i++) print(b.edges[i], crit, limit);
      n.flags &= ~N_ONPATH;
      b.flags &= ~N_ONPATH;
    }
    level--;
    if (counts) depth--;
  }
};

void report(FILE *f) {
  static const char *const heads[] = {"", "Call graph: (short form)\n", "Call graph: (fully expanded)\n",
                                      "Call graph (critical paths only):\n"};
  if (opt.callgraph == 0) return;
  Printer p{f, opt.callgraph};
  std::fputs(heads[opt.callgraph], f);
  for (int a : g_nodes[g_root].edges) {
    p.level = p.depth = p.maxDepth = 0;
    p.indeterminate = false;
    p.print(a, true, g_nodes[a].extent);
    std::fprintf(f, "\nEstimated maximum call depth: %d\n%s\n", p.maxDepth - 1,
                 p.indeterminate ? "\tindeterminate indirect call(s) detected -- this may increase call depth" : "");
  }
  std::fputc('\n', f);
}

// ---- relocatable output -------------------------------------------------------------------
void putEntry(const ObjBody &b) {
  if (uint8_t *q = out_begin(REC_FNINFO, b.size())) std::memcpy(q, b.data(), b.size());
}

void writeGraph() {
  if (g_haveConf) {
    ObjBody b(g_order);
    b.str(g_stackPsect);
    b.str(g_localPrefix);
    b.str(g_argPrefix);
    if (!b.overflowed()) {
      out_flush();
      out_write(REC_FNCONF, b.span());
    }
  }
  for (const Func &fn : g_funcs) {
    const CallNode &L = g_nodes[fn.L], &A = g_nodes[fn.A];
    if (L.size || A.size) {
      ObjBody b(g_order);
      b.u8(FN_SIZE);
      b.str(fn.sym->sy_name);
      b.u32(L.size);
      b.u32(A.size);
      if (!b.overflowed()) putEntry(b);
    }
    for (int from : {fn.L, fn.A}) {
      bool arg = from == fn.A;
      for (int t : g_nodes[from].edges) {
        const CallNode &c = g_nodes[t];
        if (c.func >= 0 && g_funcs[c.func].sym == fn.sym) continue;
        ObjBody b(g_order);
        if (c.flags & N_INDIRECT) {
          b.u8(arg ? FN_INDARG : FN_INDIR);
          b.str(fn.sym->sy_name);
          b.u16(c.group);
        } else if (c.func >= 0) {
          b.u8(arg ? FN_ARG : FN_CALL);
          b.str(fn.sym->sy_name);
          b.str(funcName(c.func));
        } else {
          continue;
        }
        if (!b.overflowed()) putEntry(b);
      }
    }
  }
  for (int f : g_rootFuncs) {
    ObjBody b(g_order);
    b.u8(FN_ROOT);
    b.str(funcName(f));
    if (!b.overflowed()) putEntry(b);
  }
  out_flush();
}

}  // namespace

// With -R the graph goes out after the symbol records, so that a later link
// of the output knows every function its entries name when it reads them.
void call_writeRelocatable() {
  if (opt.R && (!g_funcs.empty() || g_haveConf)) writeGraph();
}

bool call_build() {
  if (opt.R) return false;
  if (g_funcs.empty()) return false;
  if (!g_haveConf) {
    msg(474);
    return false;
  }
  markTainted();
  uint32_t size = 0;
  if (g_root >= 0) size = allocate(g_root, 0, 0);
  for (auto &kv : g_align) {
    uint32_t top = 0;
    bool any = false;
    for (LinkSymbol *s : kv.second) {
      auto it = g_funcOf.find(s);
      if (it == g_funcOf.end()) continue;
      top = std::max(top, g_nodes[g_funcs[it->second].A].offset);
      any = true;
    }
    if (!any) continue;
    for (LinkSymbol *s : kv.second) {
      auto it = g_funcOf.find(s);
      if (it == g_funcOf.end()) continue;
      int a = g_funcs[it->second].A;
      g_nodes[a].flags |= N_ARG;
      // A block moved up may end above everything else: the stack grows to
      // hold it rather than overlap what follows the stack psect.
      size = std::max(size, allocate(a, top, g_nodes[a].root));
      if (g_nodes[a].offset != top) msg(1238, s->sy_name);
    }
  }
  if (map_file() && g_root >= 0) report(map_file());
  g_stackSym = sym_enter(g_stackPsect, SF_PSECT | SF_GLOBAL);
  Psect *P = g_stackSym->ps;
  if (P && P->ps_reloc) P->ps_size = (P->ps_size + P->ps_reloc - 1) / P->ps_reloc * P->ps_reloc;
  if (g_root >= 0) defineFromRoot();
  for (Func &fn : g_funcs) {
    CallNode &L = g_nodes[fn.L], &A = g_nodes[fn.A];
    if ((L.flags & N_ALLOC) && (A.flags & N_ALLOC)) continue;
    for (int x : {fn.A, fn.L}) {
      CallNode &n = g_nodes[x];
      if ((n.flags & N_ALLOC) || !n.size) continue;
      n.offset = 0;
      defineBlock(x);
      size = std::max(size, n.size);
    }
    if (fn.breaks.empty()) msg(520, fn.sym->sy_name);
    else msg(473, fn.sym->sy_name);
  }
  if (P) {
    P->ps_common += size;
    P->ps_pending = size;
    pending_touch(P);
  }
  return size != 0;
}

void call_reset() {
  g_nodes.clear();
  g_funcs.clear();
  g_funcOf.clear();
  g_groups.clear();
  g_root = -1;
  g_rootFuncs.clear();
  g_haveConf = false;
  g_stackPsect.clear();
  g_localPrefix.clear();
  g_argPrefix.clear();
  g_maxDepth = 0;
  g_align.clear();
  g_stackSym = nullptr;
}

}  // namespace binder

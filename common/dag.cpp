// Directed graph (see dag.h).
//
// The ordering is a release-by-in-degree walk over the nodes reachable from
// a start node: a node is placed when all its matching in-arcs from the
// reachable part have been followed.  When a cycle keeps nodes from being
// released, the remaining node of the lowest level (the oldest first) is
// placed next, so every reachable node appears exactly once.
#include "common/dag.h"

#include <cstdlib>
#include <vector>

#include "common/alert.h"
#include "common/kvdebug.h"
#include "common/safealloc.h"
#include "common/vector.h"

namespace {

// One counter serves all universes. It is raised before use, so the first node gets 1, and the
// comparisons below rely on serials to break ties.
uint32_t gSerial = 0;

constexpr uint8_t kArcsSorted = 1;
constexpr uint8_t kVisited = 2;

// The arc must hold all bits of the mask: mask 3 accepts an arc of kind 7 but not one of kind 1,
// and mask 0 accepts every arc.
bool matches(const DagArc *arc, uint32_t kind) { return (arc->kind & kind) == kind; }

DagArc *arcAt(const DagNode *node, uint32_t i) { return static_cast<DagArc *>(vec_elementAt(node->arcs, i)); }

void changed(Dag *u) { u->changed = 1; }

// Arcs of one source: target order of the universe, then target serial,
// label and kind, all ascending.
int compareArcs(const void *l, const void *r) {
  const DagArc *a = *static_cast<DagArc *const *>(l);
  const DagArc *b = *static_cast<DagArc *const *>(r);
  DB_CHECK(a->source == b->source);
  int diff = 0;
  DagArcOrder order = a->source->universe->arcOrder;
  if (order) diff = order(a->target, b->target);
  // Unsigned serials are compared rather than subtracted, since a wrapped difference would give
  // the wrong sign.
  if (diff == 0 && a->target->serial != b->target->serial) diff = a->target->serial < b->target->serial ? -1 : 1;
  if (diff == 0 && a->label != b->label) diff = a->label < b->label ? -1 : 1;
  if (diff == 0 && a->kind != b->kind) diff = a->kind < b->kind ? -1 : 1;
  // dag_addArc keeps one arc per target, label and kind, so a tie can only be an arc met with
  // itself.
  DB_CHECK(diff || a == b);
  return diff;
}

// Reorders the node's own vector and remembers that in a flag bit. Code that adds or removes an
// arc must clear the bit, as dag_addArc and dag_removeArc do.
void sortArcs(DagNode *node) {
  if (node->flags & kArcsSorted) return;
  vec_sort(node->arcs, compareArcs);
  node->flags |= kArcsSorted;
}

// Descending level, then descending serial: the end of a sorted vector holds
// the remaining node of the lowest level, the oldest first.
int compareNodes(const void *l, const void *r) {
  // Nodes with (level, serial) of (1,3), (2,5) and (1,4) sort to (2,5), (1,4), (1,3), so popping
  // from the back yields serial 3 first.
  const DagNode *a = *static_cast<DagNode *const *>(l);
  const DagNode *b = *static_cast<DagNode *const *>(r);
  if (a->level != b->level) return a->level > b->level ? -1 : 1;
  if (a->serial != b->serial) return a->serial > b->serial ? -1 : 1;
  return 0;
}

void dropCaches(DagNode *node) {
  delete node->reach;
  // Null is the sign by which dag_reaches and dag_reachable know that they must compute again.
  node->reach = nullptr;
  vec_destroy(node->order);
  node->order = nullptr;
}

// Lifts b above a: with a at 3 and b at 2, b becomes 4. Before cycle mode one step is enough,
// because b's arcs are followed when b itself is placed. In cycle mode b may have been placed
// already, so a rise is passed on along its matching arcs.
void propagateLevel(DagNode *a, DagNode *b, uint32_t kind, bool cycleMode) {
  if (cycleMode) {
    // The bit marks the nodes on the current recursion path; meeting one again means the rise has
    // gone round a cycle, and going on would never end.
    if (a->flags & kVisited) return;
    a->flags |= kVisited;
  }
  if (b->level <= a->level) {
    b->level = a->level + 1;
    if (cycleMode) {
      for (uint32_t i = 0; i < vec_size(b->arcs); i++) {
        DagArc *arc = arcAt(b, i);
        if (matches(arc, kind)) propagateLevel(b, arc->target, kind, cycleMode);
      }
    }
  }
  a->flags &= static_cast<uint8_t>(~kVisited);
}

// The ordering of the nodes reachable from `start`: a new vector.
Vector *orderFrom(DagNode *start, uint32_t kind) {
  // The set doubles as the "seen" test during discovery. For arcs A-B, B-C and C-B, B waits for
  // two arcs and C for one. After A is placed B still waits for one, so the fallback decides: B
  // has level 2 and C still 1, hence the result A, C, B.
  std::unordered_set<DagNode *> remaining;  // R: reachable, not yet placed
  std::vector<DagNode *> work{start};
  std::vector<DagNode *> members{start};
  remaining.insert(start);
  while (!work.empty()) {
    DagNode *n = work.back();
    work.pop_back();
    // These fields are scratch space shared by all orderings and may hold values from an earlier
    // one.
    n->pending = 0;
    n->level = 1;
    n->searchFlags = 0;
    sortArcs(n);
    for (uint32_t i = 0; i < vec_size(n->arcs); i++) {
      DagArc *arc = arcAt(n, i);
      if (matches(arc, kind) && remaining.insert(arc->target).second) {
        work.push_back(arc->target);
        members.push_back(arc->target);
      }
    }
  }
  // Counting needs its own pass, since discovery zeroes a node's count only when it is popped.
  // Arcs from unreachable nodes are not counted; they would never be followed and would hold their
  // target back.
  for (DagNode *n : members)
    for (uint32_t i = 0; i < vec_size(n->arcs); i++) {
      DagArc *arc = arcAt(n, i);
      if (matches(arc, kind)) arc->target->pending++;
    }

  Vector *result = vec_new_func(__FILE__, __LINE__);
  std::vector<DagNode *> stack{start};
  std::vector<DagNode *> fallback;
  bool cycleMode = false;
  for (;;) {
    while (!stack.empty()) {
      DagNode *n = stack.back();
      stack.pop_back();
      // A node placed by the fallback, or the start node of a cycle, can be released later when
      // its last in-arc is followed; it must not enter the result twice.
      if (remaining.erase(n) == 0) continue;  // already placed
      vec_add(result, n);
      for (uint32_t i = 0; i < vec_size(n->arcs); i++) {
        DagArc *arc = arcAt(n, i);
        if (!matches(arc, kind) || arc->target->pending == 0) continue;
        DagNode *t = arc->target;
        t->pending--;
        propagateLevel(n, t, kind, cycleMode);
        if (t->pending == 0) stack.push_back(t);
      }
    }
    if (remaining.empty()) break;
    if (!cycleMode) {
      fallback.assign(remaining.begin(), remaining.end());
      // The set yields its nodes in no fixed order, and sorting makes the result repeatable. It is
      // done once, so later level changes do not reorder the fallback.
      qsort(fallback.data(), fallback.size(), sizeof(DagNode *), compareNodes);
      cycleMode = true;
    }
    // Every member of the fallback is in R until it is placed, so some
    // remaining node is always found here.
    while (!fallback.empty() && remaining.count(fallback.back()) == 0) fallback.pop_back();
    if (fallback.empty()) break;
    stack.push_back(fallback.back());
    fallback.pop_back();
  }
  return result;
}

void checkUniverse(const DagNode *source, const DagNode *target) {
  if (source->universe != target->universe) msg_print("attempt to mix DAG universes");
}

// Depth-first search that succeeds on meeting a node of its own path. Each caller puts its arc in
// front while unwinding, so for A-B, B-C, C-B the vector reads A-B, B-C, C-B, lead-in included,
// and B gets the mark.
int findCycle(DagNode *node, uint32_t kind, Vector *arcs) {
  if (node->searchFlags & DAG_ON_PATH) {
    node->marks |= DAG_CYCLE_MARK;
    return 1;
  }
  node->searchFlags |= DAG_ON_PATH;
  int found = 0;
  for (uint32_t i = 0; i < vec_size(node->arcs); i++) {
    DagArc *arc = arcAt(node, i);
    if (!matches(arc, kind)) continue;
    if (findCycle(arc->target, kind, arcs)) {
      if (!found && arcs) vec_insert(arcs, arc, 0);
      found = 1;
    }
  }
  // Leaving the path clears the bit, so a node reached by two separate branches is not taken for a
  // cycle.
  node->searchFlags &= ~DAG_ON_PATH;
  return found;
}

}  // namespace

Dag *dag_newUniverse(DagArcOrder order) {
  Dag *u = static_cast<Dag *>(safe_calloc(sizeof(Dag)));
  u->nodes = vec_new_func(__FILE__, __LINE__);
  u->arcOrder = order;
  return u;
}

Vector *dag_nodes(Dag *universe) { return universe->nodes; }

void dag_removeAllArcs(Dag *universe) {
  for (uint32_t i = 0; i < vec_size(universe->nodes); i++) {
    DagNode *n = static_cast<DagNode *>(vec_elementAt(universe->nodes, i));
    for (uint32_t j = 0; j < vec_size(n->arcs); j++) free(arcAt(n, j));
    vec_removeAll(n->arcs);
    n->inArcs = 0;
    n->flags = 0;
  }
  changed(universe);
}

// The nodes are detached, not freed: their owner still has to pass each one to dag_destroyNode,
// which skips the universe's list once the pointer is null.
void dag_destroyUniverse(Dag *universe) {
  if (universe == nullptr) return;
  dag_removeAllArcs(universe);
  for (uint32_t i = 0; i < vec_size(universe->nodes); i++) {
    DagNode *n = static_cast<DagNode *>(vec_elementAt(universe->nodes, i));
    n->universe = nullptr;
  }
  vec_destroy(universe->nodes);
  free(universe);
}

DagNode *dag_newNode(Dag *universe, void *data) {
  DagNode *n = static_cast<DagNode *>(safe_calloc(sizeof(DagNode)));
  n->data = data;
  n->arcs = vec_new_func(__FILE__, __LINE__);
  n->level = 1;
  n->universe = universe;
  n->serial = ++gSerial;
  vec_add(universe->nodes, n);
  changed(universe);
  return n;
}

// Arcs of other nodes that point here are left alone, so a caller that keeps using those nodes
// must remove such arcs first.
void dag_destroyNode(DagNode *node) {
  if (node == nullptr) return;
  if (node->universe) {
    vec_remove(node->universe->nodes, node);
    changed(node->universe);
  }
  // Targets are not touched: they may be gone already.
  for (uint32_t j = 0; j < vec_size(node->arcs); j++) free(arcAt(node, j));
  vec_destroy(node->arcs);
  dropCaches(node);
  free(node);
}

int dag_addArc(DagNode *source, DagNode *target, uint32_t label, uint32_t kind, uint32_t flags) {
  checkUniverse(source, target);
  for (uint32_t i = 0; i < vec_size(source->arcs); i++) {
    DagArc *arc = arcAt(source, i);
    if (arc->target == target && arc->label == label && arc->kind == kind) {
      // Adding a known arc only merges flags: 1 and 2 give 3. No query follows flags, so the
      // caches stay valid.
      arc->flags |= flags;
      return 0;
    }
  }
  DagArc *arc = static_cast<DagArc *>(safe_calloc(sizeof(DagArc)));
  arc->target = target;
  arc->source = source;
  arc->kind = kind;
  arc->label = label;
  arc->flags = flags;
  vec_add(source->arcs, arc);
  target->inArcs++;
  if (source->universe) changed(source->universe);
  source->flags &= static_cast<uint8_t>(~kArcsSorted);
  return 1;
}

int dag_removeArc(DagNode *source, DagNode *target, uint32_t label, uint32_t kind) {
  checkUniverse(source, target);
  for (uint32_t i = 0; i < vec_size(source->arcs); i++) {
    DagArc *arc = arcAt(source, i);
    // The kind must be equal here, not merely contain the mask: asking for kind 1 does not remove
    // an arc of kind 3.
    if (arc->target == target && arc->label == label && arc->kind == kind) {
      vec_removeAt(source->arcs, i);
      free(arc);
      if (target->inArcs) target->inArcs--;
      if (source->universe) changed(source->universe);
      source->flags &= static_cast<uint8_t>(~kArcsSorted);
      return 1;
    }
  }
  return 0;
}

int dag_findCycle(DagNode *node, uint32_t kind, Vector *arcs) { return findCycle(node, kind, arcs); }

Vector *dag_reachable(DagNode *node, uint32_t direction, uint32_t kind) {
  Dag *u = node->universe;
  if (u && u->changed) {
    // One flag covers the whole universe, so the caches of all nodes must go before it is cleared.
    for (uint32_t i = 0; i < vec_size(u->nodes); i++)
      dropCaches(static_cast<DagNode *>(vec_elementAt(u->nodes, i)));
    u->changed = 0;
  }
  if (node->order == nullptr || node->orderKind != kind || node->orderDirection != direction) {
    vec_destroy(node->order);
    node->order = orderFrom(node, kind);
    node->orderKind = kind;
    node->orderDirection = direction;
  }
  if (direction == 1) return vec_copy_func(node->order, __FILE__, __LINE__);
  Vector *reversed = vec_new_func(__FILE__, __LINE__);
  // The cached vector holds the forward order for either direction; only the caller's new vector
  // is reversed. The loop form also copes with an empty vector without wrapping the unsigned
  // index.
  for (uint32_t i = vec_size(node->order); i-- > 0;) vec_add(reversed, vec_elementAt(node->order, i));
  return reversed;
}

// The set comes from orderFrom, which includes its start, so a node reaches itself even without a
// cycle.
int dag_reaches(DagNode *node, DagNode *other, uint32_t kind) {
  if (node->reach == nullptr || node->reachKind != kind) {
    delete node->reach;
    node->reach = nullptr;
    Dag *u = node->universe;
    if (u) {
      for (uint32_t i = 0; i < vec_size(u->nodes); i++) {
        DagNode *n = static_cast<DagNode *>(vec_elementAt(u->nodes, i));
        n->level = 1;
        n->searchFlags = 0;
        n->pending = 0;
        // Building a set wipes the marks of dag_findCycle throughout the universe, so read them
        // before asking.
        n->marks &= ~DAG_CYCLE_MARK;
      }
    }
    Vector *order = orderFrom(node, kind);
    node->reach = new std::unordered_set<DagNode *>();
    for (uint32_t i = 0; i < vec_size(order); i++)
      node->reach->insert(static_cast<DagNode *>(vec_elementAt(order, i)));
    vec_destroy(order);
    node->reachKind = kind;
  }
  return node->reach->count(other) ? 1 : 0;
}

// A target appears once per matching arc: two arcs to B with labels 1 and 2 list B twice.
Vector *dag_successors(DagNode *node, uint32_t kind) {
  Vector *v = vec_new_func(__FILE__, __LINE__);
  sortArcs(node);
  for (uint32_t i = 0; i < vec_size(node->arcs); i++) {
    DagArc *arc = arcAt(node, i);
    if (matches(arc, kind)) vec_add(v, arc->target);
  }
  return v;
}

// Directed graph of nodes and arcs for call graphs and similar dependency
// graphs (code generators, the driver's object scanner).
//
// A universe holds nodes; a node carries the caller's datum and owns its
// outgoing arcs; an arc carries a kind bit mask, a label and flags.  Every
// query takes a kind mask and follows only arcs whose kind holds all of the
// mask's bits, so one universe can carry several overlaid graphs.  Orders and
// reachability sets are cached per node until the universe changes.
#pragma once

#include <cstdint>
#include <unordered_set>

struct Vector;
struct DagNode;

typedef int (*DagArcOrder)(const DagNode *a, const DagNode *b);

struct Dag {
  Vector *nodes;        // of DagNode*, in creation order
  uint32_t changed;     // set by every change of nodes or arcs
  DagArcOrder arcOrder; // optional order of arc targets
};

enum : uint32_t { DAG_CYCLE_MARK = 0x8000, DAG_ON_PATH = 0x8000 };

struct DagNode {
  void *data;
  Vector *arcs;          // of DagArc*
  uint32_t level;        // longest-path level of the last ordering (start 1)
  uint32_t marks;        // DAG_CYCLE_MARK: set where dag_findCycle closed a cycle
  uint32_t inArcs;
  Dag *universe;
  uint32_t searchFlags;  // DAG_ON_PATH during dag_findCycle
  std::unordered_set<DagNode *> *reach;  // cached dag_reaches result
  uint32_t reachKind;
  Vector *order;         // cached ordering for dag_reachable
  uint32_t orderKind;
  uint32_t orderDirection;
  uint32_t serial;       // creation number, from 1, program-wide
  uint32_t pending;
  uint8_t flags;         // bit 0 arcs sorted; bit 1 visited during level propagation
};

struct DagArc {
  DagNode *target;
  DagNode *source;
  uint32_t kind;
  uint32_t label;
  uint32_t flags;
};

Dag *dag_newUniverse(DagArcOrder order);
Vector *dag_nodes(Dag *universe);
void dag_destroyUniverse(Dag *universe);
void dag_removeAllArcs(Dag *universe);
DagNode *dag_newNode(Dag *universe, void *data);
void dag_destroyNode(DagNode *node);
int dag_addArc(DagNode *source, DagNode *target, uint32_t label, uint32_t kind, uint32_t flags);
int dag_removeArc(DagNode *source, DagNode *target, uint32_t label, uint32_t kind);
int dag_findCycle(DagNode *node, uint32_t kind, Vector *arcs);
// New vector (the caller's) of the nodes reachable from `node`, the node
// first, in topological order for direction 1 and reversed otherwise.
Vector *dag_reachable(DagNode *node, uint32_t direction, uint32_t kind);
int dag_reaches(DagNode *node, DagNode *other, uint32_t kind);
Vector *dag_successors(DagNode *node, uint32_t kind);

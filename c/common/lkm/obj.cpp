// Scanner of object files and libraries: reads each input through the
// object-file codec, keeps the global symbols, psects and FNINFO entries it
// finds, and orders the modules by the graph of who references whom.
#include "c/common/lkm/obj.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "c/common/lkm/nametable.h"
#include "common/alert.h"
#include "common/dag.h"
#include "common/fileutils.h"
#include "common/safealloc.h"
#include "common/stringcache.h"
#include "common/vector.h"
#include "objfmt/library.h"
#include "objfmt/objfile.h"
#include "objfmt/records.h"
#include "objfmt/relexpr.h"

namespace {

constexpr uint32_t kTableBuckets = 199;
// Bodies of 510 bytes or more are refused (the writers never make one).
constexpr unsigned kLongestBody = 509;
constexpr uint8_t kSymFlagsNew = 0x16;  // GLOBAL, EXTERN

struct State {
  NameTable *symbols = nullptr;   // name -> ObjSymbol
  NameTable *psects = nullptr;    // name -> ObjPsectEntry
  Vector *fncalls = nullptr;
  Vector *fnsizes = nullptr;
  ByteOrder order;                // fixed by the first IDENT of the run
  uint8_t identBytes[6] = {0, 1, 2, 3, 0, 1};
  bool identSeen = false;
  // The current scan.
  Dag *graph = nullptr;
  std::vector<ObjModule *> modules;    // in creation order
  std::vector<ObjModule *> libraries;  // in reading order
  std::vector<ObjModule *> allModules; // of every scan, for obj_free
  std::vector<Dag *> graphs;
};

State g;

void ensureTables() {
  if (g.symbols == nullptr) g.symbols = new NameTable(kTableBuckets);
  if (g.psects == nullptr) g.psects = new NameTable(kTableBuckets);
  if (g.fncalls == nullptr) g.fncalls = vec_new();
  if (g.fnsizes == nullptr) g.fnsizes = vec_new();
}

const char *intern(std::string_view s) {
  return s.empty() ? cache_string("") : cache_stringN(s.data(), static_cast<uint32_t>(s.size()));
}

ObjModule *newModule(const char *name, bool isLibrary) {
  auto *m = static_cast<ObjModule *>(safe_calloc(sizeof(ObjModule)));
  m->name = name;
  m->definitions = vec_new();
  m->references = vec_new();
  m->isLibrary = isLibrary ? 1 : 0;
  m->node = dag_newNode(g.graph, m);
  g.modules.push_back(m);
  g.allModules.push_back(m);
  return m;
}

// Finds or creates the entry of a global symbol.
ObjSymbol *obj_symbol(std::string_view name) {
  const char *key = intern(name);
  auto *s = static_cast<ObjSymbol *>(g.symbols->lookup(key));
  if (s == nullptr) {
    s = static_cast<ObjSymbol *>(safe_calloc(sizeof(ObjSymbol)));
    s->name = key;
    s->psect = cache_string("");
    s->flags = kSymFlagsNew;
    g.symbols->insert(key, s);
  }
  return s;
}

bool isDefined(const ObjSymbol *s) { return (s->flags & 6) == 0; }

void define(ObjSymbol *s, ObjModule *m, std::string_view psect, uint32_t value, uint8_t flags) {
  if (isDefined(s)) return;  // the first definer keeps it
  vec_add(m->definitions, s);
  s->definer = m;
  s->psect = intern(psect);
  s->value = value;
  s->flags = flags;
}

void addReference(ObjModule *m, ObjSymbol *s) {
  // A module's references are all listed while it is read, so the last
  // referrer tells whether this module has listed the symbol already.
  if (s->lastReferrer == m) return;
  s->lastReferrer = m;
  vec_add(m->references, s);
}

// Adds a psect entry or merges one into it; judged by the new flags, ABS
// with OVRLD takes the union of the ranges, OVRLD alone the larger size,
// anything else adds the sizes.
ObjPsectEntry *obj_add_psect(std::string_view name, const char *cls, uint64_t flags, uint64_t start,
                             uint64_t size) {
  const char *key = intern(name);
  auto *p = static_cast<ObjPsectEntry *>(g.psects->lookup(key));
  if (p == nullptr) {
    p = static_cast<ObjPsectEntry *>(safe_calloc(sizeof(ObjPsectEntry)));
    p->name = key;
    p->cls = cls;
    p->flags = flags;
    p->start = start;
    p->size = size;
    g.psects->insert(key, p);
    return p;
  }
  p->flags |= flags;
  bool abs = (flags & PSECT_ABS) != 0, ovrld = (flags & PSECT_OVRLD) != 0;
  if (abs && ovrld) {
    uint64_t end = std::max(p->start + p->size, start + size);
    p->start = std::min(p->start, start);
    p->size = end - p->start;
  } else if (!ovrld) {
    p->size += size;
  } else if (size > p->size) {
    p->size = size;
  }
  return p;
}

// ---- record handlers ------------------------------------------------------------

void obj_sym(std::span<const uint8_t> body, ObjModule *m) {
  ObjCursor c(body, g.order);
  ObjSymEntry e;
  while (obj_nextSym(c, e)) {
    uint8_t flags = static_cast<uint8_t>(e.flags);
    unsigned type = flags & SYM_TYPE_MASK;
    if (!(flags & SYM_GLOBAL) || (type != SYM_PLAIN && type != SYM_EXTERN)) continue;
    ObjSymbol *s = obj_symbol(e.name);
    if (type == SYM_PLAIN) define(s, m, e.psect, e.value, flags & 0x1F);
  }
}

void obj_dabs(std::span<const uint8_t> body, ObjModule *m) {
  ObjCursor c(body, g.order);
  ObjDabs d;
  while (!c.atEnd() && obj_nextDabs(c, d))
    if (!d.name.empty()) define(obj_symbol(d.name), m, "", d.address, SYM_GLOBAL);
}

void obj_ident(std::span<const uint8_t> body, ObjModule *) {
  if (!g.identSeen) {
    for (size_t i = 0; i < 6 && i < body.size(); i++) g.identBytes[i] = body[i];
    for (int i = 0; i < 4; i++) g.order.order32[i] = g.identBytes[i];
    g.order.order16[0] = g.identBytes[4];
    g.order.order16[1] = g.identBytes[5];
    g.identSeen = true;
    return;
  }
  for (size_t i = 0; i < 6 && i < body.size(); i++)
    if (body[i] != g.identBytes[i]) msg(503);
}

void obj_psectbound(std::span<const uint8_t> body, ObjModule *) {
  ObjCursor c(body, g.order);
  ObjPsectBound rec;
  if (!obj_parsePsectBound(c, rec)) return;
  const char *cls = rec.hasClass ? intern(rec.className) : nullptr;
  // A bound whose end lies below its start occupies nothing.
  obj_add_psect(rec.name, cls, rec.flags, rec.start, rec.end >= rec.start ? rec.end - rec.start : 0);
}

void obj_fninfo(std::span<const uint8_t> body, ObjModule *) {
  ObjCursor c(body, g.order);
  ObjFnInfo e;
  for (;;) {
    ObjFnRead r = obj_nextFnInfo(c, e);
    if (r == ObjFnRead::End || r == ObjFnRead::Truncated) return;
    if (r == ObjFnRead::UnknownKind) msg_fatal(375, static_cast<unsigned>(e.kind));
    if (e.kind == FN_CALL) {
      auto *f = static_cast<ObjFnCall *>(safe_calloc(sizeof(ObjFnCall)));
      f->caller = intern(e.first);
      f->callee = intern(e.second);
      vec_add(g.fncalls, f);
    } else if (e.kind == FN_SIZE) {
      auto *f = static_cast<ObjFnSize *>(safe_calloc(sizeof(ObjFnSize)));
      f->name = intern(e.first);
      f->autos = e.localSize;
      f->args = e.argSize;
      vec_add(g.fnsizes, f);
    }
  }
}

// The expression of a complex relocation: psects it names are marked, and
// after a key every symbol it names is a reference of the module.
void relocExpression(ObjCursor &c, ObjModule *m) {
  std::vector<ExprItem> items;
  if (expr_decode(c, items, true) != ExprScan::Ok) {
    c.skip(c.remaining());  // cut short: nothing more to read in the body
    return;
  }
  ObjPsectEntry *last = nullptr;
  bool keyed = false;
  for (const ExprItem &it : items) {
    switch (it.code) {
      case EX_PSECT:
        last = obj_add_psect(it.name, nullptr, OBJ_PSECT_REFERENCED, 0, 0);
        break;
      case EX_HIGH:
        if (last) last->flags |= OBJ_PSECT_HIGH_USED;
        break;
      case EX_KEY:
        keyed = true;
        break;
      case EX_SYM:
        if (keyed) addReference(m, obj_symbol(it.name));
        break;
      default:
        if (expr_arity(it.code) < 0 && !expr_hasName(it.code) && it.code != EX_CONST)
          msg(512, static_cast<unsigned>(it.code));
        break;
    }
  }
}

void obj_reloc(std::span<const uint8_t> body, ObjModule *m) {
  ObjCursor c(body, g.order);
  ObjRelocEntry e;
  // Only complex entries carry anything the scan uses: their expressions.
  while (obj_readReloc(c, e, true) == ObjRelocRead::Entry) {
    if (!obj_relocIsComplex(e.kind)) continue;
    ObjCursor x(e.expr, g.order);
    relocExpression(x, m);
  }
}

typedef void (*RecordHandler)(std::span<const uint8_t> body, ObjModule *m);

// Handlers by record type; the other types carry nothing the scan uses.
RecordHandler objtab(uint8_t type) {
  switch (type) {
    case REC_RELOC: return obj_reloc;
    case REC_SYM: return obj_sym;
    case REC_IDENT: return obj_ident;
    case REC_FNINFO: return obj_fninfo;
    case REC_DABS: return obj_dabs;
    case REC_PSECTBOUND: return obj_psectbound;
    default: return nullptr;
  }
}

// Reads one object (or library member) from `image`, up to its END record.
void obj_read_object(std::span<const uint8_t> image, const char *name, ObjModule *library) {
  ObjModule *m = newModule(name, false);
  m->library = library;
  ObjReader reader(image, 0xFFFF);
  ObjRecord rec;
  for (;;) {
    ObjRead r = reader.next(rec);
    if (r == ObjRead::Eof || r == ObjRead::ShortHeader) {
      msg(505);
      return;
    }
    if (r == ObjRead::BadType) {
      msg_fatal(380, static_cast<int>(rec.type));
    }
    if (r == ObjRead::ShortBody) {
      msg(1044);
      return;
    }
    if (rec.length > kLongestBody) {
      // The framing still holds: the record is stepped over unread.
      msg(506, 3, static_cast<int>(rec.length));
      continue;
    }
    if (RecordHandler h = objtab(rec.type)) h(rec.body, m);
    if (rec.type == REC_END) return;
  }
}

// Reads a library: its directory, then every object member at its body.
void obj_read_library(std::span<const uint8_t> file, const char *path) {
  LibraryImage lib;
  LibRead r = lib_readDirectory(file, lib);
  if (r != LibRead::Ok || file.size() < LIB_HEADER_SIZE + static_cast<size_t>(lib.headerDirSize)) {
    msg_fatal(300);
  }
  ObjModule *libm = newModule(path, true);
  g.libraries.push_back(libm);
  uint64_t body = LIB_HEADER_SIZE + static_cast<uint64_t>(lib.headerDirSize);
  for (const LibraryDirectoryEntry &e : lib.entries) {
    uint64_t at = body;
    body += e.length;
    if (lib_isSyntanName(e.name)) continue;  // intermediate code, not objects
    // Reading starts at the member's body and runs to its END record, as
    // a seek to the body would.
    std::span<const uint8_t> rest = at < file.size() ? file.subspan(static_cast<size_t>(at))
                                                     : std::span<const uint8_t>();
    obj_read_object(rest, intern(e.name), libm);
  }
}

// A library the content test cannot tell by its members, because it has no
// object or intermediate-code member (an empty library): a library name and
// a complete directory whose bodies end exactly at the end of the file.
bool isMemberlessLibrary(std::span<const uint8_t> file, const char *path) {
  if (!valid_ext(path, "lib:lpp:a")) return false;
  LibraryImage lib;
  return lib_readDirectory(file, lib) == LibRead::Ok && lib.bodiesEnd == file.size();
}

void obj_scan_file(const char *path) {
  path = cache_string(path);
  FILE *fp = fopen(path, "rb");
  if (fp == nullptr) {
    msg_fatal(141, "object", path);
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(fp);
  // Messages about the input name it.
  msg_setPosition(path, static_cast<const uint32_t *>(nullptr), nullptr, nullptr);
  struct ClearPosition {
    ~ClearPosition() { msg_setPosition(nullptr, static_cast<const uint32_t *>(nullptr), nullptr, nullptr); }
  } clear;
  if (fileid_is_library(path) != 0 || isMemberlessLibrary(bytes, path))
    obj_read_library(bytes, path);
  else
    obj_read_object(bytes, path, nullptr);
}

uint32_t outArcs(const DagNode *n) { return vec_size(n->arcs); }

// More out-arcs first; among equal counts the node created later first.
int obj_compare_nodes(const void *a, const void *b) {
  auto *x = *static_cast<DagNode *const *>(a);
  auto *y = *static_cast<DagNode *const *>(b);
  if (outArcs(x) != outArcs(y)) return outArcs(x) > outArcs(y) ? -1 : 1;
  if (x->serial != y->serial) return x->serial > y->serial ? -1 : 1;
  return 0;
}

// More out-arcs first.
int obj_compare_arcs(const void *a, const void *b) {
  auto *x = *static_cast<DagNode *const *>(a);
  auto *y = *static_cast<DagNode *const *>(b);
  if (outArcs(x) != outArcs(y)) return outArcs(x) > outArcs(y) ? -1 : 1;
  return 0;
}

ObjModule *moduleOf(const DagNode *n) { return static_cast<ObjModule *>(n->data); }

}  // namespace

void obj_scan(Vector *paths, const ObjScanHooks *hooks) {
  ensureTables();
  g.graph = dag_newUniverse(nullptr);
  g.graphs.push_back(g.graph);
  g.modules.clear();
  g.libraries.clear();
  for (uint32_t i = 0; paths && i < vec_size(paths); i++)
    obj_scan_file(static_cast<const char *>(vec_elementAt(paths, i)));

  // Every psect entry to the device back end.
  if (hooks && hooks->reserve_absolute_psect) {
    Vector *ps = g.psects->values();
    for (uint32_t i = 0; i < vec_size(ps); i++)
      hooks->reserve_absolute_psect(static_cast<ObjPsectEntry *>(vec_elementAt(ps, i)));
    vec_destroy(ps);
  }

  // An arc from each module to every other module that defines a symbol
  // it references.  A definer read by an earlier scan is not part of this
  // graph and gets no arc.
  for (ObjModule *m : g.modules) {
    std::unordered_set<ObjModule *> targets;
    for (uint32_t i = 0; !m->isLibrary && i < vec_size(m->references); i++) {
      auto *s = static_cast<ObjSymbol *>(vec_elementAt(m->references, i));
      if (s->definer && s->definer != m && s->definer->node->universe == g.graph &&
          targets.insert(s->definer).second)
        dag_addArc(m->node, s->definer->node, 0, 1, 0);
    }
  }

  // Nodes with more out-arcs first, later ones first among equals.
  Vector *sorted = vec_copy(dag_nodes(g.graph));
  vec_sort(sorted, obj_compare_nodes);

  // Groups: from each root, the modules it reaches, placed alternately
  // at the front and the back of the group.
  std::vector<ObjModule *> ordered;
  for (uint32_t i = 0; i < vec_size(sorted); i++) {
    auto *root = static_cast<DagNode *>(vec_elementAt(sorted, i));
    ObjModule *rm = moduleOf(root);
    if (rm->placed || rm->isLibrary || outArcs(root) == 0) continue;
    Vector *reach = dag_reachable(root, 0, 0);
    vec_sort(reach, obj_compare_arcs);
    std::deque<ObjModule *> group;
    bool front = true;
    for (uint32_t k = 0; k < vec_size(reach); k++) {
      ObjModule *m = moduleOf(static_cast<DagNode *>(vec_elementAt(reach, k)));
      if (m->placed) continue;
      m->placed = 1;
      if (front)
        group.push_front(m);
      else
        group.push_back(m);
      front = !front;
    }
    vec_destroy(reach);
    for (ObjModule *m : group) {
      if (m->library)
        vec_add(m->library->references, m->name);
      else if (!m->isLibrary)
        ordered.push_back(m);
    }
  }
  // Everything not reached.
  for (uint32_t i = 0; i < vec_size(sorted); i++) {
    ObjModule *m = moduleOf(static_cast<DagNode *>(vec_elementAt(sorted, i)));
    if (m->placed || m->isLibrary) continue;
    m->placed = 1;
    if (!m->library) ordered.push_back(m);
  }
  vec_destroy(sorted);

  // The ordered objects, then the libraries, each reordered first.
  if (paths) {
    vec_removeAll(paths);
    for (ObjModule *m : ordered) vec_add(paths, m->name);
    for (ObjModule *lib : g.libraries) {
      if (vec_size(lib->references) && hooks && hooks->reorder_library)
        hooks->reorder_library(lib->name, lib->references);
      vec_add(paths, lib->name);
    }
  }
}

Vector *obj_symbols() {
  ensureTables();
  return g.symbols->values();
}

Vector *obj_psects() {
  ensureTables();
  return g.psects->values();
}

Vector *obj_fncalls() {
  ensureTables();
  return g.fncalls;
}

Vector *obj_fnsizes() {
  ensureTables();
  return g.fnsizes;
}

void obj_free() {
  delete g.symbols;
  delete g.psects;
  g.symbols = g.psects = nullptr;
  for (Vector *v : {g.fncalls, g.fnsizes}) {
    for (uint32_t i = 0; v && i < vec_size(v); i++) free(vec_elementAt(v, i));
    vec_destroy(v);
  }
  g.fncalls = g.fnsizes = nullptr;
  // The universes go first, so that each node is freed without being
  // looked for in its universe's list.
  for (Dag *d : g.graphs) dag_destroyUniverse(d);
  for (ObjModule *m : g.allModules) {
    dag_destroyNode(m->node);
    vec_destroy(m->definitions);
    vec_destroy(m->references);
    free(m);
  }
  g.allModules.clear();
  g.graphs.clear();
  g.modules.clear();
  g.libraries.clear();
  g.graph = nullptr;
  g.order = ByteOrder{};
  for (int i = 0; i < 6; i++) g.identBytes[i] = static_cast<uint8_t>(i < 4 ? i : i - 4);
  g.identSeen = false;
}

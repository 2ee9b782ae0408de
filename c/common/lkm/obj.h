// Scanner of object files and object libraries: before the code generator
// runs, the driver reads every object and library of the build to learn
// which global symbols they define and which they only declare or
// reference, the function sizes and calls of their FNINFO records, and the
// psects they occupy.  It also builds a graph of the modules, each pointing
// to the modules that define the symbols it references, and from it orders
// the objects for the link and the members of each library (which the
// librarian then applies).
//
// Records are read through the shared object-file codec (objfmt/).  The
// symbol table, psect table, byte orders and FNINFO lists persist across
// scans for the rest of the run; each scan builds a new module graph.
#pragma once

#include <cstdint>

struct Vector;
struct DagNode;
struct ObjSymbol;

// One object file, library or library member.
struct ObjModule {
  const char *name;       // path of the file, or the member's name in its library
  Vector *definitions;    // of ObjSymbol*: the symbols it defines (empty for a library)
  // For an object or member: the ObjSymbol* it references, without repeats.
  // For a library: the names (const char*) of its placed members, in
  // placement order.
  Vector *references;
  DagNode *node;          // its node in the module graph; the node's data is the module
  ObjModule *library;     // the library a member belongs to
  int isLibrary;
  int placed;             // set while ordering
};

// One global symbol name.  Created GLOBAL EXTERN (0x16); a definition sets
// the defining entry's flags, so flags & 6 is 0 exactly for a defined symbol.
struct ObjSymbol {
  const char *name;
  const char *psect;      // empty for a symbol defined by a DABS entry
  uint8_t flags;
  uint32_t value;
  ObjModule *definer;
  ObjModule *lastReferrer;  // the module that last listed it as a reference
};

// Marks that relocation expressions add to a psect's flags.
enum : uint64_t {
  OBJ_PSECT_HIGH_USED = 0x100000,   // the high part of its address is taken
  OBJ_PSECT_REFERENCED = 0x200000,  // named in a relocation expression
};

// One psect name, merged over all its PSECTBOUND records and references.
struct ObjPsectEntry {
  const char *name;
  const char *cls;        // none unless its first entry gave one
  uint64_t flags;         // psect flags and the marks above, OR'ed
  uint64_t start;
  uint64_t size;
};

struct ObjFnCall {  // FNCALL
  const char *caller;
  const char *callee;
};

struct ObjFnSize {  // FNSIZE
  const char *name;
  uint32_t autos;
  uint32_t args;
};

// What the scan asks of its caller.
struct ObjScanHooks {
  // Receives every psect entry, in the psect table's order (the driver
  // reserves the absolute ones in its memory classes).
  void (*reserve_absolute_psect)(ObjPsectEntry *psect);
  // Runs the librarian's reorder command (key "o", the library, then the
  // member names) so that the library holds those members in that order.
  void (*reorder_library)(const char *library, Vector *memberNames);
};

// Scans every path of the list (objects and libraries) in order, builds the
// module graph, hands the psects to the hooks, and replaces the list's
// contents by the ordered objects followed by the libraries.
void obj_scan(Vector *paths, const ObjScanHooks *hooks = nullptr);

Vector *obj_symbols();   // new vector of ObjSymbol*, in the symbol table's order
Vector *obj_psects();    // new vector of ObjPsectEntry*, in the psect table's order
Vector *obj_fncalls();   // of ObjFnCall*; the module's
Vector *obj_fnsizes();   // of ObjFnSize*; the module's

// Releases everything the scans built (for tests and fuzzing; a program
// keeps it until it ends).
void obj_free();

// The code generator's model of the whole program: types, symbols, storage
// spaces with their psects, expression trees, functions and the call graph.
//
// Every record is allocated zeroed by its arena in the run's context
// (codegen/context.h) and lives until the run ends, so records point at one
// another freely.  Names are interned strings (common/strcache).  Field names
// follow the code generator's own vocabulary (t_ for types, s_ for symbols,
// v_ for spaces, pd_ for psects).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/regset.h"

struct IntSpec;
struct LinkerClass;

// ---- types ------------------------------------------------------------------
enum : uint32_t { T_PTR = 1, T_FTN = 2, T_ARRAY = 3, T_QUAL = 4, T_BASIC = 5, T_STRUCT = 6, T_ENUM = 7 };

// Arithmetic classes.
enum : uint8_t { ARITH_NONE = 0, ARITH_SIGNED = 1, ARITH_UNSIGNED = 2, ARITH_FLOAT = 3, ARITH_BIT = 4 };

// t_flags bits.
enum : uint64_t {
  TF_FUNCPTR = 0x2,
  TF_HOLDSPTR = 0x8,
  TF_VARIADIC = 0x10,
  TF_COUNTED = 0x40,
  TF_CMPMARK = 0x200,
  TF_UNION = 0x800,
  TF_NOPARAMCHECK = 1ull << 32,
  TF_INHERITED = 0x1E,  // carried up by every derived level
};

// Qualifier bits used by the core.
enum : uint64_t {
  Q_VOLATILE = 0x2,
  Q_REENTRANT = 0x40,
  Q_NONREENTRANT = 0x400,
  Q_MINTZL = 0x1000,
  Q_EEPROM = 0x200000,
  Q_CONST = 0x400000,
};

struct SymbolRecord;

struct TypeRecord {
  uint32_t t_item = 0;
  TypeRecord *t_next = nullptr;
  uint32_t t_dim = 0;       // T_ARRAY
  uint8_t t_nparams = 0;    // T_FTN
  uint8_t t_arith = 0;
  uint64_t t_quals = 0;     // T_QUAL
  const char *t_name = nullptr;
  SymbolRecord *t_tag = nullptr;
  uint32_t t_size = 0;
  uint32_t t_align = 0;
  uint32_t t_ptrmark = 0;
  std::vector<TypeRecord *> t_params;     // T_FTN parameter types
  std::vector<SymbolRecord *> t_members;  // T_STRUCT / T_ENUM members
  uint64_t t_flags = 0;
};

// ---- psects and storage spaces ---------------------------------------------
struct PsectDesc {
  const char *pd_name = nullptr;
  uint32_t pd_unit = 2;
  const char *pd_flags = nullptr;
  uint32_t pd_kind = 0;
  uint32_t pd_delta = 0;
  PsectDesc *pd_next = nullptr;
  bool pd_written = false;  // its psect line has been written
};

// Psect kinds made by the core.
enum : uint32_t { PK_CSTACK = 23, PK_BSS = 24, PK_DATA = 25, PK_IDATA = 26, PK_NV = 27, PK_BIT = 0x1000 };

// v_flags bits.
enum : uint32_t {
  VF_CSTACK = 0x1,
  VF_BIT = 0x2,
  VF_SFR = 0x4,
  VF_CUT = 0x8,
  VF_BIGRAM = 0x10,
  VF_SECTION = 0x20,
  VF_FIXED = 0x40,
};

struct VarSpace {
  const char *v_name = nullptr;
  VarSpace *v_parent = nullptr;
  int32_t v_bank = -3;
  uint32_t v_width = 8;
  PsectDesc *v_cstack = nullptr, *v_bss = nullptr, *v_data = nullptr, *v_idata = nullptr, *v_nv = nullptr;
  std::vector<SymbolRecord *> v_objects;
  uint32_t v_qualbits = 0;
  const LinkerClass *v_class = nullptr;
  uint32_t v_size = 0;
  uint32_t v_base = 0;
  uint32_t v_stackhigh = 0, v_bytes = 0, v_bits = 0, v_nvbits = 0, v_childused = 0;
  uint32_t v_order = 0;  // placement cost set by the target
  uint32_t v_flags = 0;
  uint32_t v_serial = 0;
  int32_t v_spaceno = -1;
  uint8_t v_kind = 1;    // 0 code, 1 data, 3 eeprom (target)
  uint8_t v_kept = 1;    // 0 once the target refused the space
  // Bytes of its uninitialised and (following them) initialised objects,
  // which the start-up code clears and copies.
  uint32_t v_bssbytes = 0, v_databytes = 0;
};

// ---- symbols ----------------------------------------------------------------
// s_class values.
enum : char { SC_VAR = 'G', SC_TYPE = 'P', SC_SDECL = 'D', SC_EDECL = '>' };

// Storage kinds (s_storage), from the declaration record's storage letter.
enum : uint8_t {
  STOR_NONE = 0,
  STOR_PARAM = 1,    // P<n>, R<n>
  STOR_AUTO = 2,     // A
  STOR_TYPEDEF = 3,  // T
  STOR_EXTERN = 4,   // E
  STOR_STATIC = 5,   // S
};

// s_flags bits used so far.
enum : uint64_t {
  SF_REGPARAM = 0x8,
  SF_RETUSED = 0x20,
  SF_HASVALUE = 0x40,
  SF_ABSADDR = 0x80,
  SF_LIBRARY = 0x100,
  SF_FAKE = 0x400,
  SF_UNION = 0x800,
  SF_BASICTYPE = 0x1000,
  SF_EXTERN = 0x10000,
  SF_INOWNER = 0x2000000,
};

// s_track bits used so far.
enum : uint32_t {
  TR_VOLATILE = 0x10,
  TR_UNREACHED = 0x20,
  TR_STACKED = 0x4000,
  TR_FUNCTION = 0x20000,
  TR_REENTRANT = 0x80000000u,
};

struct FuncRecord;
struct CallRecord;
struct Section;
struct AttrSet;

struct SymbolRecord {
  const char *s_basename = nullptr;
  const char *s_lexname = nullptr;
  const char *s_realname = nullptr;
  const char *s_callname = nullptr;
  const char *s_filename = nullptr;
  uint32_t s_line = 0;
  uint32_t s_module = 0;
  uint32_t s_serial = 0;
  TypeRecord *s_type = nullptr;
  char s_class = 0;
  uint16_t s_level = 0;
  uint32_t s_block = 0;
  uint8_t s_storage = STOR_NONE;
  uint32_t s_argno = 0;
  SymbolRecord *s_owner = nullptr;
  SymbolRecord *s_shadow = nullptr;  // the outer declaration this one hides
  SymbolRecord *s_real = nullptr;
  SymbolRecord *s_base = nullptr;
  uint64_t s_flags = 0;
  uint32_t s_track = 0;
  uint32_t s_reg = 0;    // the register holding the value while s_track's location is 6
  uint32_t s_parmreg = 0;  // the register that carries a parameter into its function (0: memory)
  uint64_t s_usage = 0;  // usage flags of the feature list, from the "f" pragmas
  uint64_t s_address = 0;
  uint32_t s_offset = 0;
  VarSpace *s_space = nullptr;
  Section *s_section = nullptr;
  std::vector<AttrSet *> s_attrs;
  std::vector<SymbolRecord *> s_paramlist, s_autos, s_statics;
  FuncRecord *s_func = nullptr;
  CallRecord *s_calls = nullptr;
  uint32_t s_refcount = 0;
  uint32_t s_autosize = 0, s_parsize = 0;  // functions: auto and parameter area sizes
  uint16_t s_deflevels = 0, s_levels = 0;
  // Members.
  uint8_t s_ismemb = 0, s_isbitfld = 0;
  uint32_t s_bitwidth = 0, s_bitoff = 0;
  TypeRecord *s_struct = nullptr;
  bool s_installed = false;  // entered in the global table
  bool s_discarded = false;  // a redeclaration merged into an earlier record
  // Functions: frame parts, call facts and level copies that the
  // whole-program pass computes and the target's entry and exit code read.
  uint32_t s_tempsize = 0, s_vargsize = 0, s_argsize = 0, s_argfudge = 0, s_savesize = 0, s_parsavesize = 0;
  int32_t s_parmin = -1;
  uint8_t s_vastart = 0;
  uint32_t s_calldepth = 0, s_stacklevels = 0;
  RegisterSet s_regsused;                 // registers the function's code writes
  std::vector<SymbolRecord *> s_copies;   // copies for other levels, by level number
  std::vector<SymbolRecord *> s_indpeers; // functions sharing its frame (called through the same pointers)
  SymbolRecord *s_area = nullptr, *s_autoarea = nullptr, *s_retsym = nullptr;
  IntSpec *s_intspec = nullptr;           // the parsed __interrupt specifier (not owned)
};

// ---- sections and attributes -------------------------------------------------
struct Section {
  const char *name = nullptr;
  VarSpace *space = nullptr;
  uint32_t kind = 0;
};

struct AttrParam {
  uint32_t kind = 0;  // 1 integer, 2 string, 3 declared symbol, 4 integer, 5 keyword
  bool repeatable = false;
  const char *name = nullptr;  // named parameters
};

struct AttrDef {
  const char *name = nullptr;
  std::vector<AttrParam> positional, named;
};

struct AttrValue {
  int64_t i = 0;
  const char *s = nullptr;
  SymbolRecord *sym = nullptr;
};

struct AttrSet {
  const AttrDef *def = nullptr;
  std::vector<std::vector<AttrValue>> positional;
  std::vector<std::pair<const char *, std::vector<AttrValue>>> named;
};

// ---- string constants ------------------------------------------------------
struct StringConst {
  uint32_t number = 0;
  uint64_t quals = 0;
  std::vector<uint8_t> bytes;
};

// ---- expression trees --------------------------------------------------------
// TreeNode t_flag bits used so far.
enum : uint32_t { TN_COMPILER = 0x40, TN_INUSE = 0x2000, TN_USED = 0x200000, TN_NOPROTO = 0x800000 };

// A node's members but its operand vector: trivially copied, so that a
// node's copy moves them as one block (laid out without gaps, the
// four-byte members in pairs).
struct TreeNode;
struct TreeNodeFields {
  uint32_t t_op = 0;
  uint32_t t_flag = 0;
  TypeRecord *t_type = nullptr;
  uint32_t t_swkind = 0;
  uint32_t t_height = 1;
  uint64_t t_serial = 0;
  int64_t t_val = 0;
  const char *t_file = nullptr;
  uint32_t t_line = 0;
  uint32_t t_goal = 0;  // goal of the last match that failed for want of registers
  const char *t_note = nullptr;
  SymbolRecord *t_funptr = nullptr;
  TreeNode *t_left = nullptr;
  TreeNode *t_right = nullptr;
  SymbolRecord *t_sym = nullptr;
  double t_fval = 0;
  const char *t_text = nullptr;
  TreeNode *t_freenext = nullptr;  // link of the node pool's free list
  // Code selection: level 0 is the base pattern matched against the
  // operator, each further level a chain rule over the level below.
  uint8_t t_nlevel = 0;
  int16_t t_pat[9] = {};
  uint32_t t_xreg[9] = {}, t_ret[9] = {}, t_yreg[9] = {};
  RegisterSet t_used, t_value, t_clobber, t_named;
};

struct TreeNode : TreeNodeFields {
  std::vector<TreeNode *> t_args;
};

// ---- functions and the call graph -------------------------------------------
struct FuncRecord {
  SymbolRecord *f_funcsym = nullptr;
  uint16_t f_levels = 1;       // interrupt-level mask at which this copy runs
  uint16_t f_pragmalevels = 1;
  std::vector<std::vector<TreeNode *>> f_lists;  // statement lists, prefix order
  std::vector<TreeNode *> f_trees;               // trees rebuilt from f_lists
  uint32_t f_endline = 0;
  uint32_t f_generations = 0;                    // times per-function generation ran
};

// c_flags bits.
enum : uint16_t { CF_OTHER = 2, CF_FUNCTION = 4, CF_RETUSED = 128 };

struct CallRecord {
  SymbolRecord *c_sym = nullptr;
  uint16_t c_flags = 0;
  std::vector<CallRecord *> c_callees;  // call arcs (kind 1), kept sorted by call name
  uint32_t c_depth = 0;                 // depth of the last level walk that reached it
};

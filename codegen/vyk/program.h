// The 12/14-bit target's program-level code: the start-up code that clears
// and initialises RAM, the feature lines and the end of the module, the
// function-pointer tables per interrupt level, interrupt levels and their
// flags, function start, entry and exit with the interrupt context save, and
// the switch strategies.  The state of one run is ProgramState, a member of
// TargetState; the operations shared by the module's files are declared here.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codegen/model.h"

struct CodeGen;

// The architectures of the line; every per-architecture difference of this
// module is a row of the traits table below or one function per row.
enum VykArch : uint8_t { VA_VYK12, VA_VYK12E, VA_VYK12IE, VA_VYK14, VA_VYK14E, VA_VYK14EX, VA_COUNT };

struct ArchTraits {
  const char *name;
  const char *codeClass;       // class of cinit and the routine psects: ENTRY or CODE
  bool baseline, midrange, enhanced;
  uint32_t pageShift;          // ___latbits: program-memory words per page as a shift
  const char *cinitBankReset;  // the line that leaves bank 0 selected at the end of cinit
  const char *returnInsn;      // the return of an ordinary function
  uint32_t intEntryKind;       // psect kind of the interrupt entry (0: no interrupts)
  bool intEntryLabel;          // "interrupt_function" label at the entry
  bool swRegisterSave;         // W, status and pclath saved in software
  bool jumpsToBody;            // the entry jumps to the body in the text psect
  const char *tableReg;        // index register of the switch tables ("" for none)
  bool hasCommonSave;          // btemp+1 saved around a bank-0 selection (devices with common memory)
  // RAM clearing and copying of the start-up code.
  void (*clearRam)(CodeGen &cg, const std::vector<VarSpace *> &spaces);
  void (*initRam)(CodeGen &cg, const std::vector<VarSpace *> &spaces);
};

struct ProgramState {
  // Psect lines written by this module.
  std::set<std::string> declaredPsects;
  std::string curPsect;
  uint32_t funcCounter = 0, swtextCounter = 0;

  // The function being written.
  SymbolRecord *curFunc = nullptr;
  uint16_t curLevelMask = 1;
  uint16_t passLevelMask = 1;  // the level the whole-program pass is compiling
  int incstack = 0;

  // Start-up code.
  uint32_t clear12 = 0, init12 = 0, clear14 = 0, init14 = 0, clear14e = 0;
  uint32_t init12A = 8, init12B = 18, init12Saving = 0;
  int init12Decision = 0;   // 0 undecided, 1 straight-line, 2 routine
  bool factsSet = false;
  bool linearObjects = false;
  uint32_t clearLinear = 0;  // labels of the linear objects' clearing loops
  // The lowest address of each BIGRAM psect, for uninitialised and for
  // initialised objects, as the object writer places them.
  std::vector<std::pair<std::string, uint32_t>> bigramBss, bigramData;

  // Feature list.
  int stackcallUsage = -1;  // -1 unknown, 0 off, 1 on
  bool eeReadSeen = false, eeReadInC = false, eeWriteSeen = false, eeWriteInC = false;

  // Entry and exit.
  uint32_t slot = 0;
  bool saveBtemp1 = false;  // generated code keeps a value in btemp+1
  uint32_t profA = 0, profB = 1;
  std::vector<uint32_t> savedRegs;  // the current interrupt function's saves, in order

  // Function-pointer tables.
  struct FpGroup {
    std::vector<SymbolRecord *> members;
    uint32_t serial = 0;
  };
  std::vector<FpGroup> fpGroups;
  bool fpGroupsMade = false;
  uint32_t fpLevels = 0, fpSerial = 0;

  // Interrupt functions by level, and the parsed __interrupt specifiers made
  // for functions that had none.
  std::map<uint32_t, std::vector<SymbolRecord *>> levelFuncs;
  std::vector<IntSpec *> madeSpecs;

  ProgramState() = default;
  ProgramState(const ProgramState &) = delete;
  ProgramState &operator=(const ProgramState &) = delete;
  ~ProgramState();
};

// ---- shared by the module's files ------------------------------------------------
VykArch vyk_arch(const CodeGen &cg);
const ArchTraits &vyk_traits(const CodeGen &cg);
uint32_t vyk_bitLength(uint64_t value);
// Page bits of a far call: bit length of (program words - 1) >> 11.
uint32_t vyk_pageBits(const CodeGen &cg);
// Writes the psect line of a static psect kind (instance for "%u" names).
void vyk_psect(CodeGen &cg, uint32_t kind, uint32_t instance = 0, bool force = false);
// Writes the psect line of a space's psect.
void vyk_spacePsect(CodeGen &cg, PsectDesc *psect);
void vyk_textPsect(CodeGen &cg, const SymbolRecord *func);
// Bank selection through the bank tracking: a bank number, or one of the
// request codes of codegen/vyk/escapes.h.
void vyk_selectBank(CodeGen &cg, int bank);
void vyk_forgetBank(CodeGen &cg);
// Every known-state fact forgotten but the group that merge points keep.
void vyk_forgetFacts(CodeGen &cg);
int vyk_localBank(const CodeGen &cg);
uint32_t vyk_newLabel(CodeGen &cg);
// The level prefix of the current function ("" or "i1").
const char *vyk_levelPrefix(CodeGen &cg);
const char *vyk_maskName(uint32_t mask);

bool vyk_isInterrupt(const SymbolRecord *func);
bool vyk_isReentrant(const SymbolRecord *func);
bool vyk_isMain(const SymbolRecord *func);
bool vyk_addressTaken(const SymbolRecord *func);
bool vyk_tableCall(const SymbolRecord *func);
bool vyk_namedByB(const CodeGen &cg, const SymbolRecord *func);
const char *vyk_autoAreaName(const SymbolRecord *func);
const char *vyk_paramAreaName(const SymbolRecord *func);

void emit_func_entry(CodeGen &cg, SymbolRecord *func, bool isr, int adjust);
uint32_t fptable_add(CodeGen &cg, SymbolRecord *func);
void fptable_writeAll(CodeGen &cg);
void emit_module_end(CodeGen &cg);

const char *int_flagsReg();
const char *int_flagInsn(uint32_t kind, uint32_t bit);
void int_levelFlagCode(CodeGen &cg, uint32_t mask, bool set);
void int_exitLevel(CodeGen &cg, const SymbolRecord *func);
void int_initLevels(CodeGen &cg);
bool int_needsFlagsByte(CodeGen &cg);

// s_track and s_flags bits read here.
enum : uint32_t {
  TR_UNUSED = 0x20,
  TR_ADDR = 0x100,
  TR_STACKBASED = 0x4000,
  TR_TABLECALL = 0x8000000,
  TR_STRLEVEL = 0x10000000,
  TR_ENTRYSTUB = 0x20000000,
};
enum : uint64_t { SF_PTRCALLED = 0x20, SF_MAIN = 0x40000 };
// Qualifier bits of a function's type.
enum : uint64_t {
  QF_INTERRUPT = 0x10,
  QF_FIQ = 0x200,
  QF_LOWPRI = 0x2000,
  QF_HIGHPRI = 0x4000,
};
// Register numbers.
enum : uint32_t {
  R_WREG = 1,
  R_FSR0L = 2,
  R_FSR0H = 3,
  R_BTEMP = 11,
  R_BTEMP1 = 12,
  R_BTEMP43 = 54,
  R_PCLATH = 56,
  R_STATUS = 57,
  R_FSR0 = 78,
};

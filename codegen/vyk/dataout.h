// The 12/14-bit target's psects and data output, and its pointer sizes and
// classes: the state both modules keep for a run (TargetState::dataout).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/model.h"

// Psect kinds of the static psect table.
enum : uint32_t {
  PSK_TEXT = 1, PSK_TEXT_INLINE = 2, PSK_TEXT_INLINE_KEEP = 3, PSK_MAINTEXT = 4, PSK_MAINTEXT_E = 5,
  PSK_ABSTEXT = 6, PSK_STRINGS = 7, PSK_INTENTRY = 8, PSK_INTENTRY_IE = 9, PSK_SWTEXT = 10, PSK_JMPTAB = 11,
  PSK_JMPTAB2 = 12, PSK_STRINGS_BASE = 13, PSK_ABSCONST = 14, PSK_SECCONST = 15, PSK_FUNCTAB = 16,
  PSK_STRINGTEXT = 17, PSK_STRINGTEXT_BASE = 18, PSK_STRINGTEXT_E = 19, PSK_ABSCONST_E = 20,
  PSK_CODECOV_HDR = 21, PSK_CODECOV = 22, PSK_COUNT = 23,
};

struct DataOutState {
  // The static psect table, made on first use (index = kind).
  std::vector<PsectDesc *> table;
  // The current psect, object and kind.
  PsectDesc *current = nullptr;
  SymbolRecord *object = nullptr;
  uint32_t kind = 0;
  // What the last psect line wrote.
  PsectDesc *lastPsect = nullptr;
  std::string lastDeclared, lastName;
  uint32_t funcCounter = 0, lastCounter = ~0u;
  bool pendingNewFunction = false;
  uint32_t swtextCount = 0, stringtextCount = 0;
  const char *absName = nullptr;   // the object that names an absolute psect
  SymbolRecord *jumpOwner = nullptr;
  std::unordered_map<std::string, std::string> declared;  // psect name -> flags
  bool strtabWritten = false;
  bool strtabNeeded = false, strtabRamAccess = false;  // set by the template escapes
  bool absConstInCode = false, constInSection = false;  // set by the object placement
  // BIGRAM objects' lowest addresses per psect.
  std::vector<std::pair<std::string, uint64_t>> minAddrInit, minAddrUninit;
  std::vector<VarSpace *> globSpaces;
  bool globBuilt = false;

  // Pointer pseudo-symbols.
  SymbolRecord *nullSym = nullptr, *romSym = nullptr, *defaultSym = nullptr;
  SymbolRecord *ramSym = nullptr, *ramByteSym = nullptr;
  std::map<std::pair<uint64_t, uint64_t>, SymbolRecord *> ramAt;  // (reach, address)
};

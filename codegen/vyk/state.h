// The 12/14-bit target's state for one run: made by target_new, held by
// the run's context (CodeGen::target) and reached by every module of the
// target.  Each module's own state is one member, defined in its header.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "codegen/model.h"
#include "codegen/vyk/escapes.h"
#include "codegen/vyk/placement.h"
#include "codegen/vyk/dataout.h"
#include "codegen/vyk/program.h"
#include "codegen/vyk/copies.h"
#include "codegen/vyk/reent.h"
#include "codegen/vyk/base2.h"
#include "codegen/vyk/wreg.h"

struct TargetState {
  static constexpr size_t kOperatorCount = 96;  // the core's OP_COUNT
  uint32_t btempBase = 0, btempSize = 0;
  bool btempUsed = false;
  RegisterSet excluded;         // register numbers selection must not use
  bool dropStackPointer = false;
  bool dropTemps = false;       // classes 89 to 93 cut at their first temporary
  bool noLtemp3 = false;
  uint32_t largestBank = 0;
  VarSpace *highestBank = nullptr;
  std::vector<VarSpace *> bigram, eeprom;
  uint32_t bankSelMask = 0;
  int32_t vemora = 0;
  bool vemoraGiven = false;
  uint32_t stringKind = 17;
  uint32_t switchStrategies = 0;
  bool reentrantSeen = false;
  // Run-time features the program uses, for the feature list.
  bool usesResetBits = false, usesEepromRead = false, usesEepromWrite = false;
  // Each operator's row of the mnemonic table plus one, found at its first
  // question (0: not looked up yet; 0xFF: no row).
  uint8_t mnemonicRows[kOperatorCount] = {};

  // The state of the target's later modules, one member each.
  EscapeState esc;  // template escapes and bank tracking
  PlacementState place;
  DataOutState dataout;
  ProgramState prog;  // start-up, functions, interrupts, switches
  CopyState copy;     // byte copies and copy loops
  ReentState reent;   // frames of reentrant functions on the software stack
  Base2State base2;   // checks of the baseline devices' program-memory reads
  WregState wreg;     // functions taking their first byte parameter in W
};

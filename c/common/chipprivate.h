// Helpers shared by the modules of the device database, not part of its
// interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/alert.h"

struct ChipInfo;

// A fatal message about device data.  It never returns, even when a
// replaced catalogue gives the number a milder kind.
[[noreturn]] void chip_fatalArgs(uint32_t number, const MsgArg *args, size_t nargs);
template <class... A> [[noreturn]] void chip_fatal(uint32_t number, const A &...a) {
  const MsgArg args[] = {MsgArg(a)..., MsgArg()};
  chip_fatalArgs(number, args, sizeof...(A));
}

// Frees and clears every device field of the record (those from c_procid
// on), as the reader does at each section header.
void chip_clearDevice(ChipInfo *ci);

struct SfrTable;
// Frees the interrupt records of the device (c_intsrcs, c_intstat, c_ivtbase,
// c_ivtenable) and sets them to none.
void chip_freeInterruptKeys(ChipInfo *ci);
// Frees SFR tables with every register and field they hold.
void chip_destroySfrTable(SfrTable *tab);

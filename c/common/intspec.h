// Interrupt specifiers: the argument list of `__interrupt`, which says at
// which priority level a handler runs, which interrupt sources (IRQs) it
// serves on a device with a vector table, whether it is the default handler
// and at which vector-table base address.
//
// The parser makes one IntSpec per `__interrupt`, feeds every token of the
// argument list to isp_parseToken in order and ends with isp_finish; the
// code generators read specifiers back from the intermediate code, merge the
// specifiers of a function's declarations and print them.  Before any
// specifier is parsed the program registers the device's interrupt sources
// (isp_addINTSRC) and its lowest vector-table base (isp_setDefaultBase).
//
// Grammar of the tokens (keywords compare exactly):
//   specifier := item*
//   item      := "low_priority" | "high_priority"
//              | "irq" "(" ( number | source-name | "default" )* ")"
//              | "base" "(" number* ")"
// Each keyword may also be spelled with a "__" prefix.
#pragma once

#include <cstdint>

#include "common/numset.h"

struct IntSpec {
  uint8_t isp_lowPriority;
  uint8_t isp_highPriority;
  uint8_t isp_default;
  NumSet *isp_irqs;       // IRQ numbers served
  NumSet *isp_baseAddrs;  // vector-table base addresses given
  uint32_t isp_unique;    // creation number
  uint32_t _state;        // parse state
  uint32_t isp_irqCount;  // IRQs accepted since the last irq keyword
  uint32_t isp_baseCount; // bases accepted since the last base keyword
};

// Parse states.
enum : uint32_t {
  ISP_STATE_START = 0,     // between items
  ISP_STATE_BASE = 1,      // after base: '(' must follow
  ISP_STATE_BASELIST = 2,  // numbers until ')'
  ISP_STATE_IRQ = 3,       // after irq: '(' must follow
  ISP_STATE_IRQLIST = 4,   // numbers, source names and default until ')'
  ISP_STATE_FINISHED = 5,
};

// Results of isp_parseToken and isp_finish.  0, 13 and 16 mean the token was
// accepted (13 and 16 after a warning); 2 means the caller must report the
// token itself; the others follow an error that has been reported.
enum : int {
  ISP_UPDATE_OK = 0,
  ISP_UPDATE_BAD_ARGS = 1,
  ISP_UPDATE_UNKNOWN_TOKEN = 2,
  ISP_UPDATE_UNKNOWN_IRQ_TOKEN = 3,
  ISP_UPDATE_UNKNOWN_IRQ = 4,
  ISP_UPDATE_DUP_LOW = 5,
  ISP_UPDATE_DUP_HIGH = 6,
  ISP_UPDATE_DUP_DEFAULT = 7,
  ISP_UPDATE_MISPLACED_KEYWORD = 8,
  ISP_UPDATE_MISPLACED_OPEN = 9,
  ISP_UPDATE_MISPLACED_CLOSE = 10,
  ISP_UPDATE_MISPLACED_NAME = 11,
  ISP_UPDATE_MISPLACED_NUMBER = 12,
  ISP_UPDATE_EMPTY_IRQS = 13,
  ISP_UPDATE_DUP_IRQ = 14,
  ISP_UPDATE_DUP_BASE = 15,
  ISP_UPDATE_EMPTY_BASES = 16,
  ISP_UPDATE_CONFLICT = 17,
  ISP_UPDATE_EXPECT_OPEN = 18,
  ISP_UPDATE_EXPECT_CLOSE = 19,
  ISP_UPDATE_BAD_BASE = 20,
};

// Difference bits of isp_compare.
enum : uint32_t {
  ISP_CMP_OK = 0,
  ISP_CMP_PRIORITY = 1,    // one is low and the other high priority
  ISP_CMP_DEFAULT = 2,     // the default flags differ
  ISP_CMP_IRQ = 4,         // the IRQ sets differ
  ISP_CMP_BASE = 8,        // the base sets differ
  ISP_CMP_IRQ_INTR = 16,   // the IRQ sets share a member
  ISP_CMP_BASE_INTR = 32,  // the base sets share a member
};

IntSpec *isp_new();
void isp_destroy(IntSpec *is);
int isp_parseToken(IntSpec *is, const char *tok);
int isp_finish(IntSpec *is);
bool isp_isEmpty(const IntSpec *is);
uint32_t isp_compare(const IntSpec *a, const IntSpec *b);
// Adds r to l: flags OR-ed, sets united.  The priorities must agree.
void isp_merge(IntSpec *l, const IntSpec *r);
IntSpec *isp_clone(const IntSpec *is);
// Clears the priority flags; the default flag stays.
void isp_reset(IntSpec *is);
// The specifier as text (interned), in the form the parser reads back.
const char *isp_sprint(const IntSpec *is);
// Traces the record when tracing is on.
void isp_dump(const IntSpec *is, const char *file, int line);

// ---- the device's interrupt sources ------------------------------------------
void isp_addINTSRC(uint32_t irq, const char *name);
bool isp_hasINTSRC(const char *name);
uint32_t isp_intsrcIRQ(const char *name);
void isp_setDefaultBase(uint32_t addr);
// Forgets every registered source and the default base (for a program that
// switches devices, and for the tests).
void isp_resetRegistry();

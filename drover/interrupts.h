// Interrupt vector options: what the code generator fills unused interrupt
// vectors with (--undefints), which vector table is selected at start-up
// (--runtime=ivt), and where the linker places each vector table psect.
// The two options are checked against the device once, after all options
// are read, and handed to the passes as option texts.
#pragma once

#include <cstdint>

struct ArgList;

// Undefined-interrupt actions.
enum : uint32_t {
  UNDEFINT_NONE = 0,
  UNDEFINT_IGNORE = 1,
  UNDEFINT_RESET = 2,
  UNDEFINT_SWBP = 4,
  UNDEFINT_SELFJMP = 8,
};

// After option processing: settles the action and the initial table.
void check_interrupt_options();
// The action settled (UNDEFINT_NONE before the check) and its name.
uint32_t undefints_action();
const char *undefints_name(uint32_t action);
// The initial vector-table address (0: the device's default table).
uint64_t ivt_initial_address();
// "--undefints=<action>" and "--ivtinit=<address|default|none>" for the
// code generator (made once).
const char *undefints_option();
const char *ivtinit_option();
// The placement of every vector table of the symbol file read last:
// "-pivt0x<A>=0<A>h" for each symbol "ivt0x<A>_base".
void ivt_psect_options(ArgList *args);
// Forgets the settled values (a new run).
void interrupts_reset();

// The runtime start-up module: the assembly source that drover writes before
// each of its two link steps (the prelink and the final link), assembles and
// links with the program.  It holds the reset vector, the jump to the user's
// powerup routine or to start, the optional oscillator calibration, the
// saving of the reset-status bits, the software stack pointer of enhanced
// mid-range devices, the declarations of the psects that the C runtime and
// the code generator fill, the configuration words (config.h) and the jump
// to the runtime's clear-and-initialise code.
//
// The writer reads the device record and the options from `opts`, the
// lengths of the psects "powerup" and "intentry" from the prelink's symbol
// file (sym_table.h), and what the device back end settled for the link
// (StartupLayout).  The bank-selection state and the interrupt flag are
// module state: they persist between the two modules of one run.
#pragma once

#include <cstdint>
#include <cstdio>

struct Vector;

// Link stages.
enum : int { STAGE_FINAL = 0, STAGE_PRELINK = 1 };

// What the rest of the driver settled before a link step.
struct StartupLayout {
  int memoryExcluded;           // --rom= or --ram= excluded memory
  int codeOffset;               // --codeoffset= moved the program
  uint64_t resetStatusAddress;  // where the reset-status bits are saved
  int stackBlock;               // a software-stack block was chosen
  uint32_t stackLo, stackHi;    // its bounds (inclusive)
  int reentrant;                // the feature list reported reentrant functions
  Vector *dataClasses;          // names of the data space's classes, in list order
  Vector *driverArgs;           // the driver's arguments (program name excluded)
};

// The whole module of a stage: header, body, runtime jump, configuration
// words (final link with --pragmaconfig=driver), data-class psects, end.
void write_startup_module(FILE *file, int stage, const StartupLayout &layout);

// The pieces the module is made of.
void write_startup_header(FILE *file, int stage, const StartupLayout &layout);
void write_startup_body(FILE *file, const StartupLayout &layout);
void select_bank(FILE *file, int bank, int force);
void save_reset_bits(FILE *file, const StartupLayout &layout);
// Divides a stack block of `total` bytes between main code (sizes[0]) and
// interrupt code (sizes[1]) as the stack size argument `spec` asks
// ("auto", a decimal size, or two of them joined by ':').  `interrupts`
// says whether the program has an interrupt function.
void split_stack_sizes(const char *spec, int total, int sizes[2], int interrupts);

// The interrupt flag: whether the program has interrupt code, as the module
// last found it (never set on baseline devices without interrupts).
int startup_interruptFlag();
// Forgets the bank-selection state and the interrupt flag (a new run).
void startup_reset();

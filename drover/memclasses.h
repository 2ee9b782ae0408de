// The memory of the selected 12/14-bit device as the linker sees it: memory
// spaces holding linker classes (CODE, STRING, ENTRY, BANKn, COMMON, RAM,
// BIGRAM, ABS1, SFRn, STACK, CONFIG, IDLOC, EEDATA), made from the device
// record when the device is chosen, edited by the range options and the
// reservations, completed after all options.  The device back end (driver.h)
// calls in here at its fixed moments; the pass command lines read the
// classes as option text.
#pragma once

#include <cstdint>

struct ChipInfo;
struct LinkerClass;
struct MemorySpace;

// Spaces by role (the same numbers as SPACE_CODE .. SPACE_IDLOC).
MemorySpace *driver_spaces();
MemorySpace *driver_space(int role);
// Makes the space of the role when it is missing.
MemorySpace *driver_makeSpace(int role);
LinkerClass *driver_class(int role, const char *name);

// The range hook of the device reader: keeps the debugger's memory ranges
// (QDX1RAM .. QDX3ROM) of the device being read.
void collect_debugger_range(ChipInfo *ci, int key, uint64_t lo, uint64_t hi);

// A fresh model: the program, data and EEPROM spaces without classes.
void mc_reset();
// The initial classes of the device.
void mc_setupDevice(const ChipInfo *ci);
// --rom= (program) and --ram= (data) additions and removals.
void mc_addRom(uint32_t lo, uint32_t hi);
void mc_addRam(uint32_t lo, uint32_t hi);
void mc_excludeRam(uint32_t lo, uint32_t hi);
// Program words taken out of every program-memory class.
void mc_reserveRom(uint32_t lo, uint32_t hi);
// The classes of a space lose their ranges; or get the first class's ranges
// of another space (added, or in place of their own).
void mc_clearSpace(int role);
void mc_takeSpace(int to, int from, int add);
// The class work after all options: common RAM, debugger memory, the
// configuration and ID spaces, the reset-status byte, the SFR classes.
void mc_finishSetup(const ChipInfo *ci);
// The psects the memory report names.
void register_psects();
// An absolute psect of an object: 1 when its memory was reserved.
int reserve_absolute_psect(const char *className, uint32_t address, uint32_t size);
// After the final link: the SFR classes and BIGRAM go, the stack space
// hides unless a software stack is used.
void drop_transient_classes();

// Module state read by the start-up module and the option builders.
extern int mc_memoryExcluded;       // --rom= or --ram= removed memory
extern uint32_t mc_configBase;      // 0: none
extern uint32_t mc_idlocBase;       // 0: none

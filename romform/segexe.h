// Segmented executables: the segment descriptor table patched into the
// image (-g, -A, -x), the "JR" segmented image (-A) and the x.out
// executable (-x).
#pragma once

#include <cstdint>

struct RunState;

struct ObjSymEntry;

void seg_symbol(RunState &run, const ObjSymEntry &e);
void seg_descriptors(RunState &run);
void jr_write(RunState &run);
// Writes the x.out headers and segment table; returns the file offset of
// image address 0.
int64_t xout_prepare(RunState &run);
void xout_finish(RunState &run);

// Segmented executables: the segment descriptor table patched into the
// image (-g, -A, -x), the "JR" segmented image (-A) and the x.out
// executable (-x).
#pragma once

#include <cstdint>

struct ObjSymEntry;

void seg_symbol(const ObjSymEntry &e);
void seg_descriptors();
void jr_write();
// Writes the x.out headers and segment table; returns the file offset of
// image address 0.
int64_t xout_prepare();
void xout_finish();
void segexe_reset();

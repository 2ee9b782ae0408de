// The COFF format of this device family ("Quorvane COFF"): identification,
// reading into the program model, writing from the program and debug
// models, and the dump.
#pragma once

#include <cstdint>
#include <cstdio>

struct MerrowContext;

// What reading or dumping a COFF file leaves for later operations: the
// optional header's processor identifier and word widths.
struct CoffState {
  uint32_t processorId = 0;
  uint32_t romWidth = 8;
  uint32_t ramWidth = 8;
};

bool qcoff_identify(MerrowContext &cx, FILE *in);
bool qcoff_read(MerrowContext &cx, FILE *in, const char *name);
bool qcoff_write(MerrowContext &cx, FILE *out, const char *name);
bool qcoff_dump(MerrowContext &cx, FILE *in);

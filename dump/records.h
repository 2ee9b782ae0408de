// The dumper's record printer: one record body in, its lines out, in the
// dumper's tab-separated layout.  The byte orders and the object version
// carry over from record to record (and from file to file).
#pragma once

#include <cstdint>
#include <cstdio>

#include "objfmt/objfile.h"

struct DumpState {
  FILE *out = stdout;
  bool verbose = false;  // -V: character column on TEXT data lines
  ByteOrder order;       // from the last IDENT record
  uint8_t major = 0, minor = 0;
  uint16_t recordNumber = 0;
};

// Prints the header line and the lines of one record.  Returns false when
// the record is fatally malformed (a TEXT record shorter than its name);
// the caller reports it.
bool dump_record(DumpState &st, const ObjRecord &rec);

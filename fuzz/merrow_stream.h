// Shared body of the harnesses that hand merrow's readers and dumpers a
// whole input as a file: standard output (the dumps) is discarded, the
// input is opened as a stream, and a fresh context at the most verbose
// listing level is given to `body`; a fatal message throws back here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "merrow/merrow.h"

template <class Body> int merrow_fuzzStream(const uint8_t *data, size_t size, Body body) {
  fuzz::setUpOnce(1u << 30);
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  if (size == 0) return 0;
  FILE *fp = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (fp == nullptr) return 0;
  auto *cx = new MerrowContext;
  cx->opt.opt_verbose = 3;
  try {
    body(*cx, fp);
  } catch (const fuzz::Exited &) {
  }
  std::fclose(fp);
  delete cx;
  return 0;
}

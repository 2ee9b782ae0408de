// The run state and its reset.
#include "romform/run.h"

#include "romform/image.h"
#include "romform/progimg.h"
#include "romform/segexe.h"

RunState g;

void romform_reset() {
  g = RunState{};
  g.out.name = &g.outName;
  g.sym.name = &g.symFile;
  image_reset();
  progimg_reset();
  segexe_reset();
}

ByteOrder romform_headerOrder() {
  if (!g.reverse) return g.order;
  ByteOrder r;
  for (int i = 0; i < 4; i++) r.order32[i] = g.order.order32[3 - i];
  r.order16[0] = g.order.order16[1];
  r.order16[1] = g.order.order16[0];
  return r;
}

// The run state and its reset.
#include "romform/run.h"

#include "romform/image.h"
#include "romform/progimg.h"
#include "romform/segexe.h"


// With -V both maps are turned end for end: order32 {0, 1, 2, 3} becomes {3, 2, 1, 0}.
ByteOrder romform_headerOrder(RunState &run) {
  if (!run.reverse) return run.order;
  ByteOrder r;
  for (int i = 0; i < 4; i++) r.order32[i] = run.order.order32[3 - i];
  r.order16[0] = run.order.order16[1];
  r.order16[1] = run.order.order16[0];
  return r;
}

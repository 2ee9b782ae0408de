// The optimiser driver.
#include "asm/optim.h"

#include "asm/target.h"

namespace {
// A pass that still changes something after this many rounds stops: every
// rule shortens the code, so this is never reached on real input.
constexpr int kMaxPasses = 64;
}  // namespace

void optimise_psects(AsmContext &ctx) {
  for (Symbol *p : ctx.codePsects) {
    const uint32_t optim = p->s_psect->optim;
    if ((optim & PO_GIVEN) && !(optim & (PO_JUMP | PO_PEEP))) continue;
    for (int pass = 0; pass < kMaxPasses && target_peephole(ctx, p); ++pass) {
    }
  }
}

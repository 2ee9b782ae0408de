// Delay loops: straight-line code of exactly the requested number of
// instruction cycles, up to three nested count-down loops plus fillers,
// between asmopt lines so that the assembler's optimiser leaves it alone.
#include <cinttypes>
#include <cstdio>

#include "codegen/rewrite/internal.h"
#include "common/alert.h"

using namespace rw;

namespace {

std::string fmt(const char *format, uint64_t v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, static_cast<unsigned long long>(v));
  return buf;
}

// Counts of 256 are written as 0: an 8-bit count-down counter treats 0 as 256.
uint64_t count8(int64_t v) { return static_cast<uint64_t>(v) & 0xff; }

}  // namespace

uint64_t delay_arg(CodeGen &cg, const TreeNode *arg, bool *ok) {
  (void)cg;
  if (ok) *ok = true;
  if (arg && isBinary(arg) && isConst(arg->t_right)) return static_cast<uint64_t>(arg->t_right->t_val);
  if (arg && (isUnary(arg) || isBinary(arg)) && isConst(arg->t_left)) return static_cast<uint64_t>(arg->t_left->t_val);
  if (arg && isConst(arg)) return static_cast<uint64_t>(arg->t_val);
  msg_once(1387);
  if (ok) *ok = false;
  return 0;
}

std::string delay_text(CodeGen &cg, uint64_t n, const DelayParams &p,
                       const std::function<std::string(const std::string &)> &expand) {
  (void)cg;
  if (n > kMaxDelay) {
    msg(1274, static_cast<unsigned long>(kMaxDelay));
    return "";
  }
  const char *fill1 = p.wdt ? "clrwdt" : "nop";
  const char *fill2 = p.wdt ? "clrwdt\n\tnop" : "nop2";
  std::string out = "\tasmopt push\n\tasmopt off\n";
  if (n <= 8) {
    for (uint64_t i = 0; i < n / 2; ++i) out += std::string("\t") + fill2 + "\t;2 cycle nop\n";
    if (n & 1) out += std::string("\t") + fill1 + "\n";
    return out + "\tasmopt pop\n";
  }
  const int64_t e = p.errataNop ? 1 : 0, c = e + (p.wdt ? 1 : 0);
  const int64_t b = p.bankCost;
  const int64_t N = static_cast<int64_t>(n);
  int L = 1;
  int64_t ci = c, K = 1, D2 = 0, D3 = 0;
  if (N <= 1792) {
    L = 1;
    ci = N <= 770 ? c : N <= 1279 ? 2 : 4;
    if (ci < c) ci = c;
    K = 1;
  } else if (N <= 197126) {
    L = 2;
    K = 769 + 256 * c;
    D2 = 770 + 256 * c;
  } else {
    L = 3;
    K = 197889 + 65792 * c;
    D2 = 770 + 256 * c;
    D3 = 197122 + 65536 * c;
  }
  int64_t r = 0;
  if (p.enhanced) r = N + 1 - 2 * L + (L == 1 ? K : K - b);
  else r = N - 2 * L - b + K;
  int64_t outer = 0, middle = 0, inner = 0, filler = 0;
  if (L == 3) {
    outer = r / D3;
    r %= D3;
  }
  if (L >= 2) {
    if (r < D2) {
      --outer;
      filler = 2;
    }
    middle = r / D2;
    r %= D2;
  }
  inner = r / (3 + ci);
  filler += r % (3 + ci);
  if (r < 3 + ci) {
    --middle;
    filler += 2;
    if (middle == 0) {
      --outer;
      filler += 2;
    }
  }
  const bool em = p.enhanced;
  if (L == 1) {
    out += fmt("\tmovlw\t%llu\n", count8(inner));
  } else if (L == 2) {
    out += fmt("\tmovlw\t%llu\n", count8(middle));
    out += expand(em ? "\tmovwf\t(XN),f\n" : "\tmovwf\t(XN+1),f\n");
    out += fmt("\tmovlw\t%llu\n", count8(inner));
  } else {
    out += fmt("\tmovlw\t%llu\n", count8(outer));
    out += expand(em ? "\tmovwf\t(XN+1),f\n" : "\tmovwf\t(XN+2),f\n");
    out += fmt("\tmovlw\t%llu\n", count8(middle));
    out += expand(em ? "\tmovwf\t(XN),f\n" : "\tmovwf\t(XN+1),f\n");
    out += fmt("\tmovlw\t%llu\n", count8(inner));
  }
  out += expand(em ? "uNN7:\n" : "\tmovwf\t(XN),f\nuNN7:\n");
  int64_t body = ci;
  if (e) {
    out += "\tnop\n";
    --body;
  }
  if (p.wdt && body > 0) {
    out += "\tclrwdt\n";
    --body;
  }
  for (; body >= 2; body -= 2) out += "\tnop2\n";
  if (body == 1) out += std::string("\t") + fill1 + "\n";
  static const char *const kCountDown[2][3] = {
      {"\tdecfsz\t(XN),f\n\tgoto\tuNN7\n",
       "\tdecfsz\t(XN),f\n\tgoto\tuNN7\n\tdecfsz\t(XN+1),f\n\tgoto\tuNN7\n",
       "\tdecfsz\t(XN),f\n\tgoto\tuNN7\n\tdecfsz\t(XN+1),f\n\tgoto\tuNN7\n\tdecfsz\t(XN+2),f\n\tgoto\tuNN7\n"},
      {"\tdecfsz\twreg\n\tgoto\tuNN7\n",
       "\tdecfsz\twreg\n\tgoto\tuNN7\n\tdecfsz\t(XN),f\n\tgoto\tuNN7\n",
       "\tdecfsz\twreg\n\tgoto\tuNN7\n\tdecfsz\t(XN),f\n\tgoto\tuNN7\n\tdecfsz\t(XN+1),f\n\tgoto\tuNN7\n"},
  };
  out += expand(kCountDown[em ? 1 : 0][L - 1]);
  for (; filler >= 2; filler -= 2) out += std::string("\t") + fill2 + "\n";
  if (filler == 1) out += std::string("\t") + fill1 + "\n";
  return out + "\tasmopt pop\n";
}

void gen_delay(CodeGen &cg, TreeNode *arg, const DelayParams &p,
               const std::function<std::string(const std::string &)> &expand) {
  if (cg.suppressOutput) return;
  bool ok = true;
  const uint64_t n = delay_arg(cg, arg, &ok);
  if (!ok) {
    asm_puts(cg, "\tasmopt push\n\tasmopt off\n\tasmopt pop\n");
    return;
  }
  asm_puts(cg, delay_text(cg, n, p, expand).c_str());
}

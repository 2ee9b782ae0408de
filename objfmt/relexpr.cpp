// Relocation expressions: decoding, building and evaluation of the postfix
// byte code.
#include "objfmt/relexpr.h"

int expr_arity(uint8_t code) {
  switch (code) {
    case EX_LOW: case EX_HIGH: case EX_NOT: case EX_NEG: case EX_ARM8R: case EX_ABS:
      return 1;
    case EX_ADD: case EX_SUB: case EX_MUL: case EX_DIV: case EX_SHL: case EX_SHR:
    case EX_AND: case EX_OR: case EX_XOR: case EX_BIT: case EX_MOD: case EX_RANGE:
    case EX_ASHR:
      return 2;
    case EX_END: case EX_CONST: case EX_PSECT: case EX_KEY: case EX_DEFINED: case EX_SYM:
    case EX_RELPSECT: case EX_RELSYM: case EX_SEGPSECT: case EX_SEGSYM:
      return 0;
    default:
      return -1;
  }
}

bool expr_hasName(uint8_t code) {
  switch (code) {
    case EX_PSECT: case EX_KEY: case EX_DEFINED: case EX_SYM: case EX_RELPSECT:
    case EX_RELSYM: case EX_SEGPSECT: case EX_SEGSYM:
      return true;
    default:
      return false;
  }
}

namespace {
// The scan of expr_decode, each item handed to `take`.
template <class Take>
ExprScan scanExpr(ObjCursor &c, bool allowUnknown, size_t maxItems, Take take) {
  size_t count = 0;
  for (;;) {
    if (c.atEnd()) return ExprScan::Truncated;
    ExprItem it;
    it.code = c.u8();
    if (it.code == EX_END) return ExprScan::Ok;
    if (it.code == EX_CONST) {
      it.value = c.u32();
      if (!c.ok()) return ExprScan::Truncated;
    } else if (expr_hasName(it.code)) {
      it.name = c.str();
      if (!c.ok()) return ExprScan::Truncated;
    } else if (expr_arity(it.code) < 0 && !allowUnknown) {
      return ExprScan::Unknown;
    }
    if (count >= maxItems) return ExprScan::TooLong;
    take(it);
    count++;
    if (it.code == EX_RANGE) return ExprScan::Ok;
  }
}
}  // namespace

ExprScan expr_decode(ObjCursor &c, std::vector<ExprItem> &items, bool allowUnknown,
                     size_t maxItems) {
  items.clear();
  return scanExpr(c, allowUnknown, maxItems, [&items](const ExprItem &it) { items.push_back(it); });
}

ExprScan expr_skip(ObjCursor &c, bool allowUnknown, size_t maxItems) {
  return scanExpr(c, allowUnknown, maxItems, [](const ExprItem &) {});
}

// ---- building ------------------------------------------------------------------
ExprBuilder &ExprBuilder::constant(uint32_t v) {
  uint8_t f[4];
  order_.put32(f, v);
  code_.push_back(EX_CONST);
  code_.insert(code_.end(), f, f + 4);
  return *this;
}

ExprBuilder &ExprBuilder::name(uint8_t code, std::string_view n) {
  code_.push_back(code);
  code_.insert(code_.end(), n.begin(), n.end());
  code_.push_back(0);
  return *this;
}

ExprBuilder &ExprBuilder::op(uint8_t code) {
  code_.push_back(code);
  return *this;
}

const std::vector<uint8_t> &ExprBuilder::end() {
  if (code_.empty() || code_.back() != EX_RANGE) code_.push_back(EX_END);
  return code_;
}

// ---- evaluation ------------------------------------------------------------------
uint32_t expr_arm8r(uint32_t v) {
  if (v < 256) return v;
  unsigned k = 0;
  while (!((v >> k) & 1)) k++;
  uint32_t m = v >> k;
  if (k % 2 == 0) {
    if (m > 0xFF) return 0xFFFF;
    return (((32 - k) / 2) << 8) | m;
  }
  if (m > 0x7F) return 0xFFFFFFFFu;
  return (((33 - k) / 2) << 8) | (m << 1);
}

namespace {
uint32_t signExtend(uint32_t v, unsigned bits) {
  if (bits == 0 || bits >= 32) return v;
  uint32_t mask = (1u << bits) - 1;
  v &= mask;
  if (v & (1u << (bits - 1))) v |= ~mask;
  return v;
}
uint32_t call(const std::function<uint32_t(std::string_view)> &f, std::string_view n) {
  return f ? f(n) : 0;
}

// The value stack of one evaluation: every item pushes at most one value,
// so it never holds more than the expression has items.  Those the
// assemblers write are a few items long and stay in the stack's own room;
// only a longer one takes room from the heap.
class ValueStack {
 public:
  explicit ValueStack(size_t capacity) {
    if (capacity > kOwn) {
      heap_.resize(capacity);
      data_ = heap_.data();
    }
  }
  ValueStack(const ValueStack &) = delete;
  ValueStack &operator=(const ValueStack &) = delete;
  size_t size() const { return n_; }
  uint32_t back() const { return data_[n_ - 1]; }
  void pop_back() { n_--; }
  void push_back(uint32_t v) { data_[n_++] = v; }
  uint32_t operator[](size_t i) const { return data_[i]; }

 private:
  static constexpr size_t kOwn = 32;
  uint32_t own_[kOwn];
  uint32_t *data_ = own_;
  size_t n_ = 0;
  std::vector<uint32_t> heap_;
};
}  // namespace

ExprEval expr_evaluate(const std::vector<ExprItem> &items, const ExprEnv &env, ExprResult &r) {
  r = ExprResult{};
  ValueStack st(items.size());
  for (const ExprItem &it : items) {
    int n = expr_arity(it.code);
    if (n < 0) {
      r.badCode = it.code;
      return ExprEval::Unknown;
    }
    if (it.code == EX_RANGE) {
      if (st.size() != 2) return ExprEval::BadRange;
      uint32_t limit = signExtend(st[1], env.rangeBits);
      uint32_t value = signExtend(st[0], env.rangeBits);
      r.isRangeCheck = true;
      r.rangeValue = value;
      r.rangeLimit = limit;
      r.value = value;
      return limit >= value ? ExprEval::Ok : ExprEval::RangeFailed;
    }
    if (st.size() < static_cast<size_t>(n)) return ExprEval::Underflow;
    uint32_t left = 0, right = 0, v = 0;
    if (n == 1) {
      left = st.back();
      st.pop_back();
    } else if (n == 2) {
      left = st.back();
      st.pop_back();
      right = st.back();
      st.pop_back();
    }
    switch (it.code) {
      case EX_KEY: r.key = it.name; continue;
      case EX_CONST: v = it.value; break;
      case EX_PSECT: v = call(env.psect, it.name); break;
      case EX_SYM: v = call(env.symbol, it.name); break;
      case EX_RELPSECT: v = call(env.psect, it.name) - env.fieldAddress; break;
      case EX_RELSYM: v = call(env.symbol, it.name) - env.fieldAddress; break;
      case EX_SEGPSECT: v = call(env.segPsect, it.name); break;
      case EX_SEGSYM: v = call(env.segSym, it.name); break;
      case EX_DEFINED: v = env.defined && env.defined(it.name) ? 1 : 0; break;
      case EX_LOW: v = left & 0xFF; break;
      case EX_HIGH: v = (left >> 8) & 0xFF; break;
      case EX_NOT: v = ~left; break;
      case EX_NEG: v = 0u - left; break;
      case EX_ARM8R: v = expr_arm8r(left); break;
      case EX_ABS: v = left; break;
      case EX_ADD: v = left + right; break;
      case EX_SUB: v = left - right; break;
      case EX_MUL: v = left * right; break;
      case EX_DIV:
        if (right == 0) return ExprEval::DivideByZero;
        v = left / right;
        break;
      case EX_MOD:
        if (right == 0) return ExprEval::DivideByZero;
        v = left % right;
        break;
      case EX_SHL: v = left << (right & 31); break;
      case EX_SHR: v = left >> (right & 31); break;
      case EX_ASHR: {
        unsigned s = right & 31;
        v = left >> s;
        if (s && (left & 0x80000000u)) v |= ~(0xFFFFFFFFu >> s);
        break;
      }
      case EX_AND: v = left & right; break;
      case EX_OR: v = left | right; break;
      case EX_XOR: v = left ^ right; break;
      case EX_BIT: v = (left >> (right & 31)) & ~(1u << ((right >> 16) & 31)); break;
      default: r.badCode = it.code; return ExprEval::Unknown;
    }
    st.push_back(v);
  }
  if (st.size() != 1) return ExprEval::Underflow;
  r.value = st[0];
  return ExprEval::Ok;
}

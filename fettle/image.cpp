// The memory image of fettle: 64-byte blocks for cells stored one at a time,
// address ranges for fills, and the store rule that decides which data a
// cell keeps when stores meet.
#include <cstring>

#include "common/alert.h"
#include "fettle/fettle.h"

namespace fettle {


namespace {

const char kLetters[] = "-FSARCT&X";
const char *const kNames[] = {
    "Unused memory",         "Filled ROM",           "Stored serial code",
    "Stored ASCII string",   "Reserved for checksum", "Stored checksum result",
    "Trailing code",         "Find & replace opcode", "Find & delete opcode",
};

}  // namespace

char kind_letter(uint8_t kind) {
  kind = kind_of(kind);
  if (kind < K_INPUT) return kLetters[kind];
  if (kind < K_INPUT + MAX_INPUTS) return (char)('1' + (kind - K_INPUT));
  return '?';
}

// Inputs carry their command-line argument as their name.  The legend rows
// stop at the first kind without a name, so only inputs actually given show.
const char *kind_name(const Run &run, uint8_t kind) {
  kind = kind_of(kind);
  if (kind < K_INPUT) return kNames[kind];
  size_t index = kind - K_INPUT;
  if (index < run.inputs.size()) return run.inputs[index].arg.c_str();
  return nullptr;
}

uint8_t apply_masks(const Run &run, uint32_t addr, uint8_t data) {
  for (const MaskSpec &m : run.masks)
    if (addr >= m.start && addr <= m.end) data &= m.m[addr % m.n];
  return data;
}

// ---- first layer -------------------------------------------------------------

Image::Image() {
  last_ = blocks_.emplace(0u, HexBlock{}).first;
}

HexBlock &Image::block(uint32_t base) {
  if (last_->first == base) return last_->second;
  if (last_->first < base) {
    // Inputs arrive mostly in ascending order: try the next block first.
    auto next = std::next(last_);
    if (next == blocks_.end() || next->first > base) {
      last_ = blocks_.emplace_hint(next, base, HexBlock{});
      return last_->second;
    }
    if (next->first == base) {
      last_ = next;
      return last_->second;
    }
  }
  auto it = blocks_.lower_bound(base);
  if (it == blocks_.end() || it->first != base) it = blocks_.emplace_hint(it, base, HexBlock{});
  last_ = it;
  return it->second;
}

const HexBlock *Image::dense(uint32_t base) const {
  auto it = blocks_.find(base);
  return it == blocks_.end() ? nullptr : &it->second;
}

void Image::store(const Run &run, uint8_t data, uint32_t addr, uint8_t kind) {
  HexBlock &b = block(addr & ~(BLOCK - 1));
  uint32_t i = addr & (BLOCK - 1);
  uint8_t oldAttr = b.attr[i], oldData = b.data[i];
  if ((oldAttr & FORCED) && (kind & FORCED) && oldData != data)
    msg(962, addr, kind_name(run, oldAttr), kind_name(run, kind));
  uint8_t k = kind_of(kind);
  if (oldAttr == 0 || (kind & FORCED) || k == K_REPLACE || k == K_DELETE || k == K_CHECKSUM) {
    b.attr[i] = kind;
    b.data[i] = data;
  } else if (k != K_FILL && !(oldAttr & FORCED) && oldData != data) {
    msg_fatal(944, addr, kind_name(run, oldAttr), kind_name(run, kind));
  }
}

uint32_t Image::lastBase() const {
  uint32_t last = blocks_.rbegin()->first;
  if (!fills_.empty()) {
    uint64_t end = fills_.rbegin()->second.end & ~(uint64_t)(BLOCK - 1);
    if (end > last) last = (uint32_t)end;
  }
  return last;
}

// ---- fill layer --------------------------------------------------------------

void Image::addFill(uint64_t start, uint64_t end, const FillGen *gen, uint64_t anchor,
                    uint64_t cntOff) {
  if (start > end) return;
  FillRun proto{0, gen, anchor, cntOff};
  uint64_t cursor = start;
  auto it = fills_.upper_bound(start);
  if (it != fills_.begin() && std::prev(it)->second.end >= start) --it;
  for (; it != fills_.end() && it->first <= end && cursor <= end; ++it) {
    if (it->first > cursor) {
      FillRun r = proto;
      r.end = it->first - 1;
      it = fills_.emplace_hint(it, cursor, r);
      ++it;
    }
    if (it->second.end + 1 > cursor) cursor = it->second.end + 1;
  }
  if (cursor <= end) {
    FillRun r = proto;
    r.end = end;
    fills_.emplace(cursor, r);
  }
}

uint8_t fill_byte(const FillGen &gen, const FillRun &fill, uint64_t addr) {
  uint32_t pos = (uint32_t)(addr % gen.len);
  if (!gen.hasInc) return gen.pattern[pos];
  uint64_t count = fill.cntOff + addr / gen.len - fill.anchor / gen.len;
  unsigned __int128 inc = (unsigned __int128)(__int128)gen.inc;  // sign-extended
  unsigned __int128 v = gen.base + inc * count;
  return (uint8_t)(v >> (8 * pos));
}

bool Image::nextBlock(uint64_t from, uint32_t &base) const {
  if (from > 0xFFFFFFFFull) return false;
  uint64_t best = UINT64_MAX;
  auto b = blocks_.lower_bound((uint32_t)from);
  if (b != blocks_.end()) best = b->first;
  auto f = fills_.upper_bound(from);
  if (f != fills_.begin() && std::prev(f)->second.end >= from) --f;
  if (f != fills_.end()) {
    uint64_t cand = f->first & ~(uint64_t)(BLOCK - 1);
    if (cand < from) cand = from;
    if (cand < best) best = cand;
  }
  if (best == UINT64_MAX) return false;
  base = (uint32_t)best;
  return true;
}

namespace {

bool masked(const Run &run, uint64_t from, uint64_t to) {
  for (const MaskSpec &m : run.masks)
    if (m.start <= to && m.end >= from) return true;
  return false;
}

// The fills from `f` on over the block at `base`, where `b` is its first
// layer (null when the block has none).  A one-byte pattern without mask
// over cells that hold nothing is set in one go.
void mergeFills(const Run &run, std::map<uint64_t, FillRun>::const_iterator f,
                std::map<uint64_t, FillRun>::const_iterator end, uint32_t base, const HexBlock *b,
                uint8_t data[BLOCK], uint8_t attr[BLOCK]) {
  if (b) {
    memcpy(data, b->data, BLOCK);
    memcpy(attr, b->attr, BLOCK);
  } else {
    memset(data, 0, BLOCK);
    memset(attr, 0, BLOCK);
  }
  uint64_t lo = base, hi = (uint64_t)base + BLOCK - 1;
  for (; f != end && f->first <= hi; ++f) {
    uint64_t from = f->first > lo ? f->first : lo;
    uint64_t to = f->second.end < hi ? f->second.end : hi;
    const FillGen &gen = *f->second.gen;
    if (!b && gen.len == 1 && !gen.hasInc && !masked(run, from, to)) {
      memset(data + (from - lo), gen.pattern[0], (size_t)(to - from + 1));
      memset(attr + (from - lo), K_FILL, (size_t)(to - from + 1));
      continue;
    }
    for (uint64_t a = from; a <= to; a++) {
      uint32_t i = (uint32_t)(a - lo);
      if (attr[i] != 0) continue;
      attr[i] = K_FILL;
      data[i] = apply_masks(run, (uint32_t)a, fill_byte(gen, f->second, a));
    }
  }
}

}  // namespace

void Image::view(const Run &run, uint32_t base, uint8_t data[BLOCK], uint8_t attr[BLOCK]) const {
  uint64_t lo = base;
  auto f = fills_.upper_bound(lo);
  if (f != fills_.begin() && std::prev(f)->second.end >= lo) --f;
  mergeFills(run, f, fills_.end(), base, dense(base), data, attr);
}

Image::Walker::Walker(const Run &run, uint64_t from)
    : run_(run), image_(run.image), at_(from) {
  block_ = image_.blocks_.lower_bound(from > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)from);
  fill_ = image_.fills_.upper_bound(from);
  if (fill_ != image_.fills_.begin() && std::prev(fill_)->second.end >= from) --fill_;
}

bool Image::Walker::next(uint32_t &base, uint8_t data[BLOCK], uint8_t attr[BLOCK]) {
  if (at_ > 0xFFFFFFFFull) return false;
  const auto &blocks = image_.blocks_;
  const auto &fills = image_.fills_;
  while (block_ != blocks.end() && block_->first < at_) ++block_;
  while (fill_ != fills.end() && fill_->second.end < at_) ++fill_;
  uint64_t best = UINT64_MAX;
  if (block_ != blocks.end()) best = block_->first;
  if (fill_ != fills.end()) {
    uint64_t cand = fill_->first & ~(uint64_t)(BLOCK - 1);
    if (cand < at_) cand = at_;
    if (cand < best) best = cand;
  }
  if (best == UINT64_MAX) return false;
  base = (uint32_t)best;
  const HexBlock *b = block_ != blocks.end() && block_->first == base ? &block_->second : nullptr;
  mergeFills(run_, fill_, fills.end(), base, b, data, attr);
  at_ = best + BLOCK;
  return true;
}

// ---- the store rule ------------------------------------------------------------

void store_byte(Run &run, uint8_t data, uint32_t addr, uint8_t kind) {
  data = apply_masks(run, addr, data);
  run.image.store(run, data, addr, kind);
  if (run.sizeFlag) {
    if (kind_of(kind) == K_DELETE)
      run.sizeTotal--;
    else
      run.sizeTotal++;
  }
}

}  // namespace fettle

// The memory image of fettle: 64-byte blocks for cells stored one at a time,
// address ranges for fills, and the store rule that decides which data a
// cell keeps when stores meet.
#include <cstring>

#include "common/alert.h"
#include "common/safealloc.h"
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
  last_ = pages_.emplace(0u, Page{}).first;
  block(0);
}

HexBlock &Image::block(uint32_t base) {
  uint32_t pageBase = base & ~(PAGE - 1);
  if (last_->first != pageBase) {
    // Inputs arrive mostly in ascending order: try the next page first.
    auto next = std::next(last_);
    if (last_->first < pageBase && (next == pages_.end() || next->first > pageBase))
      last_ = pages_.emplace_hint(next, pageBase, Page{});
    else if (last_->first < pageBase && next->first == pageBase)
      last_ = next;
    else
      last_ = pages_.try_emplace(pageBase).first;
  }
  uint32_t &slot = last_->second.slot[(base - pageBase) / BLOCK];
  if (!slot) {
    if (count_ % CHUNK == 0) {
      // calloc: a chunk this large is mapped fresh, so its pages cost
      // nothing until a block in them is used.
      chunks_.emplace_back(static_cast<HexBlock *>(safe_calloc(CHUNK * sizeof(HexBlock))));
    }
    slot = ++count_;
  }
  lastBlock_ = &at(slot);  // chunks never move
  lastBlockBase_ = base;
  return *lastBlock_;
}

void Image::mix(HexBlock &b) {
  std::array<uint8_t, BLOCK> &cells = mixed_.emplace_back();
  for (uint32_t j = 0; j < BLOCK; j++) cells[j] = (b.used >> j) & 1 ? b.attr : 0;
  b.mixed = (uint32_t)mixed_.size();
}

void Image::copyOut(const HexBlock &b, uint8_t data[BLOCK], uint8_t attr[BLOCK]) const {
  memcpy(data, b.data, BLOCK);
  if (b.mixed) {
    memcpy(attr, mixed_[b.mixed - 1].data(), BLOCK);
  } else if (b.used == ~(uint64_t)0) {
    memset(attr, b.attr, BLOCK);
  } else {
    for (uint32_t j = 0; j < BLOCK; j++) attr[j] = (b.used >> j) & 1 ? b.attr : 0;
  }
}

const HexBlock *Image::firstFrom(PageMap::const_iterator &p, uint64_t from, uint32_t &base) const {
  for (; p != pages_.end(); ++p) {
    uint64_t pageBase = p->first;
    if (pageBase + PAGE <= from) continue;
    uint32_t j = from > pageBase ? (uint32_t)((from - pageBase + BLOCK - 1) / BLOCK) : 0;
    for (; j < PAGE_BLOCKS; j++) {
      if (uint32_t slot = p->second.slot[j]) {
        base = (uint32_t)(pageBase + (uint64_t)j * BLOCK);
        return &at(slot);
      }
    }
  }
  return nullptr;
}

bool Image::cell(uint32_t addr, uint8_t &data, uint8_t &attr) const {
  auto p = pages_.find(addr & ~(PAGE - 1));
  if (p == pages_.end()) return false;
  uint32_t slot = p->second.slot[(addr & (PAGE - 1)) / BLOCK];
  if (!slot) return false;
  const HexBlock &b = at(slot);
  data = b.data[addr & (BLOCK - 1)];
  attr = attrOf(b, addr & (BLOCK - 1));
  return true;
}

bool Image::nextStored(uint64_t from, uint32_t &base, uint8_t data[BLOCK],
                       uint8_t attr[BLOCK]) const {
  if (from > 0xFFFFFFFFull) return false;
  PageMap::const_iterator p = pages_.lower_bound((uint32_t)from & ~(PAGE - 1));
  const HexBlock *b = firstFrom(p, from, base);
  if (!b) return false;
  copyOut(*b, data, attr);
  return true;
}

void Image::store(const Run &run, uint8_t data, uint32_t addr, uint8_t kind) {
  uint32_t base = addr & ~(BLOCK - 1);
  HexBlock &b = base == lastBlockBase_ ? *lastBlock_ : block(base);
  uint32_t i = addr & (BLOCK - 1);
  uint8_t oldAttr = attrOf(b, i), oldData = b.data[i];
  if ((oldAttr & FORCED) && (kind & FORCED) && oldData != data)
    msg(962, addr, kind_name(run, oldAttr), kind_name(run, kind));
  uint8_t k = kind_of(kind);
  if (oldAttr == 0 || (kind & FORCED) || k == K_REPLACE || k == K_DELETE || k == K_CHECKSUM) {
    setAttr(b, i, kind);
    b.data[i] = data;
  } else if (k != K_FILL && !(oldAttr & FORCED) && oldData != data) {
    msg_fatal(944, addr, kind_name(run, oldAttr), kind_name(run, kind));
  }
}

void Image::storeRun(const Run &run, const uint8_t *data, uint32_t addr, uint32_t n, uint8_t kind) {
  while (n) {
    const uint32_t base = addr & ~(BLOCK - 1), i = addr & (BLOCK - 1);
    const uint32_t k = n < BLOCK - i ? n : BLOCK - i;
    HexBlock &b = base == lastBlockBase_ ? *lastBlock_ : block(base);
    const uint64_t bits = (k == BLOCK ? ~(uint64_t)0 : ((uint64_t)1 << k) - 1) << i;
    if (!b.mixed && !(b.used & bits) && (b.used == 0 || b.attr == kind)) {
      // Every cell is unused, so the store rule takes each byte as it is.
      memcpy(b.data + i, data, k);
      b.used |= bits;
      b.attr = kind;
    } else {
      for (uint32_t j = 0; j < k; j++) store(run, data[j], addr + j, kind);
    }
    addr += k;
    data += k;
    n -= k;
  }
}

uint32_t Image::lastBase() const {
  auto page = pages_.rbegin();
  uint32_t j = PAGE_BLOCKS;
  while (j > 0 && !page->second.slot[j - 1]) j--;  // every page holds a block
  uint32_t last = page->first + (j - 1) * BLOCK;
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
  PageMap::const_iterator p = pages_.lower_bound((uint32_t)from & ~(PAGE - 1));
  uint32_t stored;
  if (firstFrom(p, from, stored)) best = stored;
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
// `data` and `attr` hold the first layer's cells on entry (zeros when
// `stored` is false, the block having none).
void mergeFills(const Run &run, std::map<uint64_t, FillRun>::const_iterator f,
                std::map<uint64_t, FillRun>::const_iterator end, uint32_t base, bool stored,
                uint8_t data[BLOCK], uint8_t attr[BLOCK]) {
  uint64_t lo = base, hi = (uint64_t)base + BLOCK - 1;
  for (; f != end && f->first <= hi; ++f) {
    uint64_t from = f->first > lo ? f->first : lo;
    uint64_t to = f->second.end < hi ? f->second.end : hi;
    const FillGen &gen = *f->second.gen;
    const uint32_t i0 = (uint32_t)(from - lo), n = (uint32_t)(to - from + 1);
    if (stored && !memchr(attr + i0, 0, n)) continue;  // every cell holds data
    if (!gen.hasInc && !masked(run, from, to)) {
      if (!stored && gen.len == 1) {
        memset(data + i0, gen.pattern[0], n);
        memset(attr + i0, K_FILL, n);
        continue;
      }
      // The pattern repeats unchanged: its bytes go into the empty cells.
      uint32_t pos = (uint32_t)(from % gen.len);
      for (uint32_t i = i0; i < i0 + n; i++) {
        if (attr[i] == 0) {
          attr[i] = K_FILL;
          data[i] = gen.pattern[pos];
        }
        if (++pos == gen.len) pos = 0;
      }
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
  uint32_t found;
  bool stored = nextStored(base, found, data, attr) && found == base;
  if (!stored) {
    memset(data, 0, BLOCK);
    memset(attr, 0, BLOCK);
  }
  mergeFills(run, f, fills_.end(), base, stored, data, attr);
}

Image::Walker::Walker(const Run &run, uint64_t from)
    : run_(run), image_(run.image), at_(from) {
  page_ = image_.pages_.lower_bound(from > 0xFFFFFFFFull ? 0xFFFFF000u
                                                         : (uint32_t)from & ~(PAGE - 1));
  fill_ = image_.fills_.upper_bound(from);
  if (fill_ != image_.fills_.begin() && std::prev(fill_)->second.end >= from) --fill_;
}

bool Image::Walker::next(uint32_t &base, uint8_t data[BLOCK], uint8_t attr[BLOCK]) {
  if (at_ > 0xFFFFFFFFull) return false;
  const auto &fills = image_.fills_;
  uint32_t stored = 0;
  const HexBlock *b = image_.firstFrom(page_, at_, stored);
  while (fill_ != fills.end() && fill_->second.end < at_) ++fill_;
  uint64_t best = UINT64_MAX;
  if (b) best = stored;
  if (fill_ != fills.end()) {
    uint64_t cand = fill_->first & ~(uint64_t)(BLOCK - 1);
    if (cand < at_) cand = at_;
    if (cand < best) best = cand;
  }
  if (best == UINT64_MAX) return false;
  base = (uint32_t)best;
  if (b && stored == base) {
    image_.copyOut(*b, data, attr);
  } else {
    b = nullptr;
    memset(data, 0, BLOCK);
    memset(attr, 0, BLOCK);
  }
  mergeFills(run_, fill_, fills.end(), base, b != nullptr, data, attr);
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

void store_run(Run &run, const uint8_t *data, uint32_t addr, uint32_t n, uint8_t kind) {
  if (n == 0) return;
  if (masked(run, addr, (uint64_t)addr + n - 1)) {
    for (uint32_t i = 0; i < n; i++) store_byte(run, data[i], addr + i, kind);
    return;
  }
  run.image.storeRun(run, data, addr, n, kind);
  if (run.sizeFlag) {
    if (kind_of(kind) == K_DELETE)
      run.sizeTotal -= n;
    else
      run.sizeTotal += n;
  }
}

}  // namespace fettle

// The sparse image, the fill pattern and the checksums.
#include "romform/image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "common/alert.h"
#include "romform/run.h"

namespace {

RunState::ImageStore &store(RunState &run) { return run.image; }

// Fill pattern F: every byte takes F's low byte; with bits above bit 7 the
// byte at position order16[1] of every 16-bit word holds bits 8-15; with
// bits above bit 15 the byte at position order32[3] of every 32-bit word
// holds bits 16-23.
void fillPage(RunState &run, ImagePage &p) {
  uint32_t f = run.fill;
  uint8_t pattern[4];
  for (int i = 0; i < 4; i++) pattern[i] = static_cast<uint8_t>(f);
  if (f > 0xFF) {
    unsigned hi = run.order.order16[1] & 1;
    pattern[hi] = pattern[hi + 2] = static_cast<uint8_t>(f >> 8);
  }
  if (f > 0xFFFF) pattern[run.order.order32[3] & 3] = static_cast<uint8_t>(f >> 16);
  // The pattern's four bytes, then the filled part copied after itself.
  std::memcpy(p.data, pattern, 4);
  for (uint32_t n = 4; n < PAGE_SIZE; n *= 2) std::memcpy(p.data + n, p.data, std::min(n, PAGE_SIZE - n));
}

}  // namespace

void image_release(RunState &run) {
  RunState::ImageStore &s = store(run);
  s.pages.clear();
  s.byNumber.clear();
  s.sorted.clear();
  s.current = nullptr;
}

ImagePage *image_find(RunState &run, uint32_t number) {
  RunState::ImageStore &s = store(run);
  if (s.current && s.current->number == number) return s.current;
  auto it = s.byNumber.find(number);
  return it == s.byNumber.end() ? nullptr : it->second;
}

ImagePage *image_page(RunState &run, uint32_t number) {
  RunState::ImageStore &s = store(run);
  if (ImagePage *p = image_find(run, number)) return s.current = p;
  if (s.pages.size() >= MAX_PAGES) msg_fatal(418);
  auto page = std::make_unique<ImagePage>();
  page->number = number;
  page->high = page->base();
  page->low = page->base() + PAGE_SIZE;
  fillPage(run, *page);
  std::fill(page->written, page->written + PAGE_SIZE, 0);
  ImagePage *p = page.get();
  s.pages.push_back(std::move(page));
  s.byNumber.emplace(number, p);
  return s.current = p;
}

void image_store(RunState &run, const uint8_t *bytes, uint32_t address, size_t count) {
  uint64_t a = address;
  // The image ends at 4 GB: data running past it have no address.
  if (a + count > 0x100000000ull) msg_fatal(418);
  while (count) {
    uint32_t number = static_cast<uint32_t>(a / PAGE_SIZE);
    uint32_t off = static_cast<uint32_t>(a % PAGE_SIZE);
    size_t n = std::min<size_t>(count, PAGE_SIZE - off);
    ImagePage *p = image_page(run, number);
    p->low = std::min<uint64_t>(p->low, a);
    p->high = std::max<uint64_t>(p->high, a + n);
    // Only bytes written before can conflict: most stores land on fresh ones.
    const void *seen = std::memchr(p->written + off, 1, n);
    for (size_t i = seen ? static_cast<size_t>(static_cast<const uint8_t *>(seen) - (p->written + off)) : n; i < n;
         i++) {
      if (p->written[off + i] && p->data[off + i] != bytes[i]) {
        msg(1343, static_cast<unsigned long>(a + i), static_cast<unsigned>(p->data[off + i]),
            static_cast<unsigned>(bytes[i]));
        break;
      }
    }
    std::copy(bytes, bytes + n, p->data + off);
    std::fill(p->written + off, p->written + off + n, 1);
    bytes += n;
    count -= n;
    a += n;
  }
}

void image_sort(RunState &run) {
  RunState::ImageStore &s = store(run);
  s.sorted.clear();
  for (auto &p : s.pages) s.sorted.push_back(p.get());
  std::sort(s.sorted.begin(), s.sorted.end(),
            [](const ImagePage *a, const ImagePage *b) { return a->number < b->number; });
}

const std::vector<ImagePage *> &image_sorted(RunState &run) { return store(run).sorted; }
size_t image_pageCount(RunState &run) { return store(run).pages.size(); }

// Gap bytes of a binary image, per address a: b = F >> (8 * order32[a mod 4]);
// when that is 0, b = F >> (8 * order16[a mod 2]); when that is 0 too, b = F.
uint8_t image_gapByte(RunState &run, uint64_t address) {
  uint32_t f = run.fill;
  uint32_t s32 = 8u * (run.order.order32[address & 3] & 3);
  uint32_t b = f >> s32;
  if (b == 0) b = f >> (8u * (run.order.order16[address & 1] & 1));
  if (b == 0) b = f;
  return static_cast<uint8_t>(b);
}

void image_checksums(RunState &run) {
  for (const ChecksumSpec &c : run.checks) {
    uint32_t sum = c.initial;
    if (c.first <= c.last) {
      uint64_t a = c.first, end = static_cast<uint64_t>(c.last) + 1;
      while (a < end) {
        uint32_t number = static_cast<uint32_t>(a / PAGE_SIZE);
        uint64_t pageEnd = std::min<uint64_t>(end, (static_cast<uint64_t>(number) + 1) * PAGE_SIZE);
        ImagePage *p = image_page(run, number);
        for (uint64_t i = a; i < pageEnd; i++) sum += p->data[i % PAGE_SIZE];
        a = pageEnd;
      }
    }
    unsigned width;
    const uint8_t *order;
    static const uint8_t one[1] = {0};
    switch (static_cast<uint16_t>(c.destLast - c.destFirst)) {
      case 3: width = 32; order = run.order.order32; break;
      case 1: width = 16; order = run.order.order16; sum &= 0xFFFF; break;
      case 0: width = 8; order = one; sum &= 0xFF; break;
      default: msg_fatal(430); return;
    }
    msg(940, static_cast<int>(width), static_cast<unsigned long>(sum),
        static_cast<unsigned long>(c.destFirst));
    for (unsigned k = 0; k < width / 8; k++) {
      uint8_t b = static_cast<uint8_t>(sum >> (8 * k));
      unsigned pos = order[k] & (width / 8 - 1);
      image_store(run, &b, static_cast<uint32_t>(c.destFirst + pos), 1);
    }
  }
}

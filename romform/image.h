// The image store: a sparse byte image addressed by 32-bit addresses, cut
// into pages of 1024 bytes.  Each page keeps its data bytes, one written
// flag per byte, and the extent [low, high) of the bytes written into it.
// New pages start with the fill pattern.  At most 4000 pages exist (about
// 4 MB of distinct pages); one more is fatal 418 "image too big".
//
// All pages stay in memory: 4000 pages of 2 KB are 8 MB, so no page is ever
// swapped out to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RunState;

constexpr uint32_t PAGE_SIZE = 1024;
constexpr unsigned MAX_PAGES = 4000;

struct ImagePage {
  uint32_t number = 0;
  uint64_t high = 0;  // exclusive end of the written bytes (initially the page base)
  uint64_t low = 0;   // lowest written address (initially base + 1024)
  uint8_t data[PAGE_SIZE];
  uint8_t written[PAGE_SIZE];
  uint64_t base() const { return static_cast<uint64_t>(number) * PAGE_SIZE; }
  bool hasData() const { return low < high; }
};

// Stores bytes at an address; a byte written before with another value is
// warned about once per page piece (1343) and replaced.
void image_store(RunState &run, const uint8_t *bytes, uint32_t address, size_t count);
// The page of that number, created (with the fill pattern) when missing.
ImagePage *image_page(RunState &run, uint32_t number);
// The page of that number or null.
ImagePage *image_find(RunState &run, uint32_t number);
// The pages ordered by number (valid after image_sort).
void image_sort(RunState &run);
const std::vector<ImagePage *> &image_sorted(RunState &run);
size_t image_pageCount(RunState &run);
void image_release(RunState &run);

// The byte written into a binary image for an address no page covers.
uint8_t image_gapByte(RunState &run, uint64_t address);

// Computes and places every checksum of g.checks.
void image_checksums(RunState &run);

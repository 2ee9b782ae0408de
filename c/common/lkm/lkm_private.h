// State shared by the two halves of the LKM module (the model in lkm.cpp,
// the map file in lkm_file.cpp); not part of its interface.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

struct SkipList;
struct Vector;

struct LkmState {
  bool initialised = false;
  SkipList *psects = nullptr;    // object file -> SkipList (psect name -> LkmPsect)
  SkipList *unused = nullptr;    // class -> LkmUnused
  SkipList *lines = nullptr;     // object file -> LkmLineList
  SkipList *symbols = nullptr;   // label -> LkmSymbol
  Vector *splits = nullptr;      // LkmSplit, in the order added
  SkipList *dabs = nullptr;      // name -> LkmDabs
  Vector *unnamedDabs = nullptr; // LkmDabs, in the order added
  SkipList *segments = nullptr;  // name -> LkmSegment
  SkipList *notes = nullptr;     // name -> LkmNote
  bool splitsChanged = false;
  uint32_t psectCount = 0;

  // The map file being read or written.
  FILE *lkm_fp = nullptr;
  const char *fileName = nullptr;
  uint32_t line = 0;
  // The current line and its blank-separated tokens (views into `text`,
  // a buffer that keeps its room from line to line).
  struct LineBuffer {
    char *data = nullptr;
    size_t room = 0;
    LineBuffer() = default;
    LineBuffer(const LineBuffer &) = delete;
    LineBuffer &operator=(const LineBuffer &) = delete;
    ~LineBuffer() { free(data); }
  } text;
  std::vector<std::string_view> lkm_currtoks;
};

LkmState &lkm_state();

// Message 1437 "LKM error: %s" with the text formatted from the module's own
// format; at the map file's line while one is open.
void lkm_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Storage of the run's records (nodes, symbols, psects, macros, values):
// records are made one at a time, never moved and never freed before the
// run ends.  They are cut from blocks that grow from 32 records to 1,024,
// so a record costs no allocation of its own.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

template <class T> class RecordPool {
 public:
  RecordPool() = default;
  RecordPool(const RecordPool &) = delete;
  RecordPool &operator=(const RecordPool &) = delete;
  ~RecordPool() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      size_t n = b + 1 == blocks_.size() ? used_ : blocks_[b].size;
      for (size_t i = 0; i < n; ++i) blocks_[b].items[i].~T();
      ::operator delete(static_cast<void *>(blocks_[b].items));
    }
  }

  // A new record at the end, made from the arguments; without any, by its
  // default constructor alone: every member of the run's records has its
  // default value written beside it, so they need not be zeroed first, as
  // value-initialisation would do before running that constructor.
  template <class... A> T &emplace_back(A &&...args) {
    if (next_ == end_) grow();
    void *at = static_cast<void *>(next_);
    T *p;
    if constexpr (sizeof...(A) == 0) p = ::new (at) T;
    else p = ::new (at) T(std::forward<A>(args)...);
    ++next_;
    ++used_;
    return *p;
  }
  T &push_back(const T &v) { return emplace_back(v); }
  T &back() { return next_[-1]; }

  // Calls f for every record, oldest first.
  template <class F> void forEach(F f) {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      size_t n = b + 1 == blocks_.size() ? used_ : blocks_[b].size;
      for (size_t i = 0; i < n; ++i) f(blocks_[b].items[i]);
    }
  }

 private:
  struct Block {
    T *items;
    size_t size;
  };
  std::vector<Block> blocks_;
  size_t used_ = 0;  // records made in the last block
  T *next_ = nullptr;  // where the next record goes in the last block
  T *end_ = nullptr;   // the end of the last block

  void grow() {
    size_t size = blocks_.empty() ? 32 : blocks_.back().size * 2;
    if (size > 1024) size = 1024;
    blocks_.push_back({static_cast<T *>(::operator new(size * sizeof(T))), size});
    used_ = 0;
    next_ = blocks_.back().items;
    end_ = next_ + size;
  }
};

// Texts kept until the run ends (macro bodies): each is copied into blocks
// of at least 4 KiB, so a text costs no allocation of its own.
class TextPool {
 public:
  // A copy of the text that lives as long as the pool.
  std::string_view keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > left_) {
      const size_t size = text.size() > kBlock ? text.size() : kBlock;
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      at_ = blocks_.back().get();
      left_ = size;
    }
    std::memcpy(at_, text.data(), text.size());
    std::string_view kept(at_, text.size());
    at_ += text.size();
    left_ -= text.size();
    return kept;
  }

 private:
  static constexpr size_t kBlock = 4096;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char *at_ = nullptr;
  size_t left_ = 0;
};

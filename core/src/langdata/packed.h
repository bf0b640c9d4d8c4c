// Views of the 4-byte entries of the language data. A packed entry is one
// little-endian u32: bits 0-7 a cost (or a weight in roman-key rows), bits
// 8-31 a word id. The views read in place and never copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/src/base/le_bytes.h"

namespace kiv::core {

using WordId = std::uint32_t;

// Word ids that rows can hold fit in 24 bits.
inline constexpr std::uint32_t kMaxRowWords = 1u << 24;

struct Packed {
  WordId word = 0;
  std::uint8_t cost = 0;

  static Packed unpack(std::uint32_t v) { return {v >> 8, std::uint8_t(v & 0xff)}; }
  std::uint32_t pack() const { return word << 8 | cost; }
  friend bool operator==(const Packed&, const Packed&) = default;
};

// A run of little-endian u32 values in a blob, each read as
// Decoder::unpack(value).
template <class Decoder>
class LeList {
 public:
  using T = decltype(Decoder::unpack(0u));

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T;
    iterator() = default;
    explicit iterator(const std::uint8_t* p) : p_(p) {}
    T operator*() const { return Decoder::unpack(load_u32_le(p_)); }
    iterator& operator++() { p_ += 4; return *this; }
    iterator operator++(int) { iterator old = *this; p_ += 4; return old; }
    friend bool operator==(const iterator&, const iterator&) = default;

   private:
    const std::uint8_t* p_ = nullptr;
  };

  LeList() = default;
  LeList(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(size) {}

  std::uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T operator[](std::uint32_t i) const { return Decoder::unpack(load_u32_le(data_ + 4 * std::size_t(i))); }
  iterator begin() const { return iterator(data_); }
  iterator end() const { return iterator(data_ + 4 * std::size_t(size_)); }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

struct PlainId {
  static WordId unpack(std::uint32_t v) { return v; }
};

// A list of word ids, as the fuzzy index stores them.
using WordIdList = LeList<PlainId>;

// A row of packed entries: a bigram or trigram row, or a roman-key row.
using PackedRow = LeList<Packed>;

}  // namespace kiv::core

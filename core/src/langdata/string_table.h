// A list of texts in a blob: count+1 little-endian u32 offsets, then the
// text bytes; entry i runs from offset[i] to offset[i+1] of the text, and
// the last offset is the text's length. The model's words and roman keys,
// the dictionary's names and words, and the fuzzy keys all use it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/src/base/le_bytes.h"
#include "core/src/base/result.h"

namespace kiv::core {

class StringTable {
 public:
  StringTable() = default;

  // Checks that the offsets and the text lie inside `blob`; `what` names the
  // table in the error. The offsets themselves are checked at each read.
  static Result<StringTable> view(Bytes blob, std::uint64_t start, std::uint32_t count,
                                  std::string_view what);

  std::uint32_t size() const { return count_; }
  // The first byte after the text.
  std::uint64_t end() const { return text_at_ + text_size_; }

  // Entry i; empty when i is past the end or its offsets are out of order or
  // out of the text.
  std::string_view entry(std::uint32_t i) const {
    if (i >= count_) return {};
    const std::uint32_t lo = load_u32_le(offsets_ + 4 * std::uint64_t(i));
    const std::uint32_t hi = load_u32_le(offsets_ + 4 * std::uint64_t(i) + 4);
    if (lo > hi || hi > text_size_) return {};
    return {reinterpret_cast<const char*>(text_) + lo, hi - lo};
  }
  // Offset i (0 to size()) into the text.
  std::uint32_t offset(std::uint32_t i) const { return load_u32_le(offsets_ + 4 * std::uint64_t(i)); }
  // Whether entry i's offsets are in order and inside the text.
  bool entry_in_bounds(std::uint32_t i) const;

 private:
  const std::uint8_t* offsets_ = nullptr;
  const std::uint8_t* text_ = nullptr;
  std::uint64_t text_at_ = 0;
  std::uint32_t text_size_ = 0;
  std::uint32_t count_ = 0;
};

// Entry i of the table of `count` texts at `start`, or empty when any part
// of it lies outside the blob.
std::string_view string_table_entry(Bytes blob, std::uint64_t start, std::uint32_t count,
                                    std::uint32_t i);

// Appends a table of `texts` to `out`. Fails when the text passes 4 GiB.
Status append_string_table(std::vector<std::uint8_t>& out,
                           const std::vector<std::string_view>& texts);

}  // namespace kiv::core

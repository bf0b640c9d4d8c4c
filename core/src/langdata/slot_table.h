// The open-addressing table shared by the word index and the fuzzy index:
// an 8-byte magic, a u32 entry count, a u32 slot count S (a power of two),
// then S slots of (u32 entry index + 1, 0 for empty; u32 check). An entry
// sits in the first free slot at or after its home slot, wrapping at the
// end; lookups probe from the home slot until an empty slot.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/src/base/le_bytes.h"
#include "core/src/base/result.h"
#include "core/src/langdata/word_hash.h"

namespace kiv::core {

class SlotTable {
 public:
  static constexpr std::uint64_t kHeaderSize = 16;

  SlotTable() = default;

  // Checks the magic, that S is a power of two no smaller than the entry
  // count, and that the slots lie inside the blob. `what` names the blob.
  static Result<SlotTable> view(Bytes blob, std::string_view magic, std::string_view what);

  std::uint32_t entry_count() const { return entries_; }
  std::uint32_t slot_count() const { return slots_; }
  std::uint64_t end() const { return kHeaderSize + 8 * std::uint64_t(slots_); }

  // The stored value of slot i (entry index + 1, or 0) and its check.
  std::uint32_t slot_value(std::uint32_t i) const { return load_u32_le(data_ + 8 * std::uint64_t(i)); }
  std::uint32_t slot_check(std::uint32_t i) const { return load_u32_le(data_ + 8 * std::uint64_t(i) + 4); }

  // The entry whose text is `key`: `text_of(index)` gives an entry's text,
  // and indexes at or past the entry count are skipped.
  template <class TextOf>
  std::optional<std::uint32_t> find(std::string_view key, TextOf&& text_of) const {
    if (slots_ == 0) return std::nullopt;
    const WordHash h = word_hash(key);
    std::uint32_t slot = h.home(slots_);
    for (std::uint32_t probes = 0; probes < slots_; ++probes) {
      const std::uint32_t value = slot_value(slot);
      if (value == 0) return std::nullopt;
      if (slot_check(slot) == h.check() && value - 1 < entries_ && text_of(value - 1) == key) {
        return value - 1;
      }
      slot = (slot + 1) & (slots_ - 1);
    }
    return std::nullopt;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint32_t entries_ = 0;
  std::uint32_t slots_ = 0;
};

// The slot count the builders choose for n entries: the smallest power of
// two that keeps the table at most half full (at least 16).
std::uint32_t slot_count_for(std::uint64_t n);

// Writes a table over `keys` (entry i has text keys[i]) with `magic` (8
// bytes) and slot_count_for(keys.size()) slots. When two keys have the
// same text, the later index takes the slot.
Result<std::vector<std::uint8_t>> write_slot_table(std::string_view magic,
                                                   const std::vector<std::string_view>& keys);

}  // namespace kiv::core

/*
 * Builds and opens the hash table that maps a text to its index. write_slot_table places each key
 * by linear probing from its home slot, the same path SlotTable::find walks, so the two must keep
 * the same hash, step and wrap. view checks the header against the blob and then reads slots in
 * place, so the blob must outlive the table.
 */
#include "core/src/langdata/slot_table.h"

#include <algorithm>
#include <bit>
#include <string>

namespace kiv::core {

Result<SlotTable> SlotTable::view(Bytes blob, std::string_view magic, std::string_view what) {
  const std::string name(what);
  if (blob.size() < kHeaderSize) {
    return Error::invalid(name + ": " + std::to_string(blob.size()) +
                 " bytes is shorter than its 16-byte header");
  }
  if (as_chars(blob.first(magic.size())) != magic) {
    return Error::invalid(name + ": the data does not start with the expected magic");
  }
  SlotTable t;
  t.entries_ = load_u32_le(blob.data() + 8);
  t.slots_ = load_u32_le(blob.data() + 12);
  // Probing wraps with a mask of S - 1, which needs a power of two; this also turns away a count
  // of 0.
  if (!std::has_single_bit(t.slots_)) {
    return Error::invalid(name + ": its slot count " + std::to_string(t.slots_) +
                 " is not a power of two");
  }
  if (t.slots_ < t.entries_) {
    return Error::invalid(name + ": its " + std::to_string(t.entries_) + " entries cannot fit in " +
                 std::to_string(t.slots_) + " slots");
  }
  if (t.end() > blob.size()) {
    return Error::invalid(name + ": its " + std::to_string(t.slots_) +
                 " slots run past the end of the data (" + std::to_string(blob.size()) +
                 " bytes)");
  }
  t.data_ = blob.data() + kHeaderSize;
  return t;
}

std::uint32_t slot_count_for(std::uint64_t n) {
  return std::uint32_t(std::bit_ceil(std::max<std::uint64_t>(2 * n, 16)));
}

Result<std::vector<std::uint8_t>> write_slot_table(std::string_view magic,
                                                   const std::vector<std::string_view>& keys) {
  // 2^30 keys take 2^31 slots, the largest power of two a u32 holds; one key more would round up
  // to 2^32.
  if (keys.size() > (std::uint64_t(1) << 30)) return Error::invalid("too many entries for a hash table");
  const std::uint32_t slots = slot_count_for(keys.size());
  std::vector<std::uint8_t> out;
  out.reserve(SlotTable::kHeaderSize + 8 * std::uint64_t(slots));
  out.insert(out.end(), magic.begin(), magic.end());
  out.resize(8, 0);
  append_u32_le(out, std::uint32_t(keys.size()));
  append_u32_le(out, slots);
  out.resize(SlotTable::kHeaderSize + 8 * std::uint64_t(slots), 0);
  // Taken after the last resize, since growing the vector could move the bytes.
  std::uint8_t* data = out.data() + SlotTable::kHeaderSize;
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    const WordHash h = word_hash(keys[i]);
    std::uint32_t slot = h.home(slots);
    for (;;) {
      std::uint8_t* s = data + 8 * std::uint64_t(slot);
      const std::uint32_t value = load_u32_le(s);
      // An equal key takes over the slot: for a, b, a the slot of a first holds 1, then 3. The
      // table is at most half full, so the probe ends.
      if (value == 0 || (load_u32_le(s + 4) == h.check() && keys[value - 1] == keys[i])) {
        store_u32_le(s, i + 1);
        store_u32_le(s + 4, h.check());
        break;
      }
      slot = (slot + 1) & (slots - 1);
    }
  }
  return out;
}

}  // namespace kiv::core

/*
 * Opens and writes lists of texts stored as offsets followed by bytes. view checks only where the
 * two parts lie, so entry and entry_in_bounds test an entry's own pair of offsets at each read.
 * The texts handed out point into the blob and must not outlive it.
 */
#include "core/src/langdata/string_table.h"

#include <limits>
#include <string>

namespace kiv::core {

Result<StringTable> StringTable::view(Bytes blob, std::uint64_t start, std::uint32_t count,
                                      std::string_view what) {
  // count + 1 offsets precede the text: 3 entries at start 100 take 16 bytes, so the text begins
  // at 116.
  const std::uint64_t text_at = start + 4 * std::uint64_t(count) + 4;
  if (text_at > blob.size()) {
    return Error::invalid(std::string(what) + ": the offsets of its " + std::to_string(count) +
                 " entries run past the end of the data");
  }
  StringTable t;
  t.offsets_ = blob.data() + start;
  t.text_ = blob.data() + text_at;
  t.text_at_ = text_at;
  // The last offset, just before the text, doubles as the text's length.
  t.text_size_ = load_u32_le(blob.data() + text_at - 4);
  t.count_ = count;
  if (t.end() > blob.size()) {
    return Error::invalid(std::string(what) + ": its text of " + std::to_string(t.text_size_) +
                 " bytes runs past the end of the data");
  }
  return t;
}

bool StringTable::entry_in_bounds(std::uint32_t i) const {
  if (i >= count_) return false;
  const std::uint32_t lo = load_u32_le(offsets_ + 4 * std::uint64_t(i));
  const std::uint32_t hi = load_u32_le(offsets_ + 4 * std::uint64_t(i) + 4);
  return lo <= hi && hi <= text_size_;
}

std::string_view string_table_entry(Bytes blob, std::uint64_t start, std::uint32_t count,
                                    std::uint32_t i) {
  auto table = StringTable::view(blob, start, count, "string table");
  return table ? table->entry(i) : std::string_view();
}

Status append_string_table(std::vector<std::uint8_t>& out,
                           const std::vector<std::string_view>& texts) {
  std::uint64_t offset = 0;
  for (std::string_view t : texts) {
    append_u32_le(out, std::uint32_t(offset));
    offset += t.size();
    // Tested before the next offset is narrowed to u32. On failure out keeps the offsets already
    // appended.
    if (offset > std::numeric_limits<std::uint32_t>::max()) {
      return Error::invalid("a string table's text passes 4 GiB");
    }
  }
  append_u32_le(out, std::uint32_t(offset));
  for (std::string_view t : texts) out.insert(out.end(), t.begin(), t.end());
  return {};
}

}  // namespace kiv::core

/*
 * Holds the clipboard as a list of blocks with at most one block per format number. The library's
 * side opens it, empties it and places blocks; place() turns a format name into a number and
 * passes it to set_bytes(). Those calls and text() need the clipboard open, while the
 * application's set_text(), paste_text() and save() work on the blocks directly.
 */
#include "tsf/src/sim/sim_clipboard.h"

#include <cstdio>

#include "core/src/base/file_io.h"
#include "core/src/base/le_bytes.h"
#include "core/src/base/utf.h"
#include "ui/src/dib.h"

namespace kiv::tsf::sim {

namespace {

// The caller checks that `bytes` holds 4 bytes at `at`.
uint32_t u32_le(const std::string& bytes, size_t at) {
  return core::load_u32_le(core::as_bytes(bytes).data() + at);
}

// The UTF-16LE text from `at` up to its NUL (or the end), as UTF-8.
std::string utf16le_text(const std::string& bytes, size_t at) {
  std::u16string units;
  // Takes two bytes at a time, low byte first, so 0x41 0x00 is "A". An odd last byte is left out,
  // and a start past the end gives an empty text.
  for (size_t i = at; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    if (unit == 0) break;
    units.push_back(unit);
  }
  return core::utf16_to_utf8(units);
}

// The first name of a CF_HDROP list.
std::string dropped_file(const std::string& bytes) {
  // The list starts with a 20-byte header whose first four bytes say where the names begin, so a
  // shorter block has no offset to read.
  if (bytes.size() < 20) return {};
  return std::filesystem::path(utf16le_text(bytes, u32_le(bytes, 0))).filename().string();
}

}  // namespace

bool SimClipboard::open() {
  if (refuse_open || open_) return false;
  open_ = true;
  return true;
}

core::Status SimClipboard::empty() {
  if (!open_) return core::Error::invalid("the clipboard is not open");
  blocks_.clear();
  return {};
}

std::optional<std::u16string> SimClipboard::text() {
  const Block* text = find(core::kCfUnicodeText);
  if (!open_ || !text) return std::nullopt;
  return core::utf16le_units(text->bytes);
}

core::Status SimClipboard::place(const core::ClipboardFormat& format, std::string_view bytes) {
  const uint32_t number = format.registered() ? register_format(format.name) : format.number;
  if (number == 0) return core::Error::invalid("the format " + format.label() + " cannot be registered");
  return set_bytes(number, bytes);
}

uint32_t SimClipboard::register_format(std::string_view name) {
  if (name.empty()) return 0;
  if (const auto it = registered_.find(name); it != registered_.end()) return it->second;
  // Names are not removed again, not even by empty(), so the map's size gives an unused number
  // each time: 0xC000, then 0xC001. Asking again for a known name returns its first number.
  const auto id = uint32_t(0xC000 + registered_.size());
  registered_.emplace(std::string(name), id);
  return id;
}

core::Status SimClipboard::set_bytes(uint32_t format, std::string_view bytes) {
  if (!open_) return core::Error::invalid("the clipboard is not open");
  if (format == 0) return core::Error::invalid("no format 0");
  std::string name;
  // Looks the name up backwards from the number; a format that was not registered keeps an empty
  // name.
  for (const auto& [n, id] : registered_) {
    if (id == format) name = n;
  }
  // A block under the same number is replaced, and the new one goes to the end of the list, so the
  // order is that of the latest placing.
  std::erase_if(blocks_, [&](const Block& b) { return b.format == format; });
  blocks_.push_back({format, std::move(name), std::string(bytes)});
  return {};
}

void SimClipboard::set_text(std::string_view utf8) {
  blocks_.clear();
  std::u16string units = core::utf8_to_utf16(utf8);
  // Unicode text on the clipboard ends with a NUL, which is also where utf16le_text() stops
  // reading.
  units.push_back(u'\0');
  blocks_.push_back({core::kCfUnicodeText, "", core::utf16le_bytes(units)});
}

const SimClipboard::Block* SimClipboard::find(uint32_t format) const {
  for (const Block& b : blocks_) {
    if (b.format == format) return &b;
  }
  return nullptr;
}

const SimClipboard::Block* SimClipboard::find(std::string_view name) const {
  for (const Block& b : blocks_) {
    // Formats without a registered name have an empty one, so a search for "" must not match them.
    if (!b.name.empty() && b.name == name) return &b;
  }
  return nullptr;
}

// Text wins over a picture. Otherwise the parts present are put together: a file and a bitmap give
// "<a.png 640×480>", a bitmap alone "<picture 640×480>", a file alone "<a.png>".
std::optional<std::string> SimClipboard::paste_text() const {
  if (const Block* text = find(core::kCfUnicodeText)) return utf16le_text(text->bytes, 0);
  const Block* files = find(core::kCfHdrop);
  const Block* dib = find(core::kCfDibV5);
  if (!files && !dib) return std::nullopt;
  std::string out = "<" + (files ? dropped_file(files->bytes) : std::string("picture"));
  if (dib && dib->bytes.size() >= ui::kDibV5HeaderSize) {
    out += " " + std::to_string(u32_le(dib->bytes, 4)) + "\u00d7" + std::to_string(u32_le(dib->bytes, 8));
  }
  return out + ">";
}

core::Status SimClipboard::save(const std::filesystem::path& dir) const {
  // The index keeps the files in block order and their names distinct: a third block named
  // "image/png" becomes "02-image-png.bin", as a slash would otherwise name a folder. The first
  // failed write ends the loop and leaves the earlier files in place.
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const Block& b = blocks_[i];
    std::string name = b.name.empty() ? std::to_string(b.format) : b.name;
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%02zu-", i);
    if (core::Status written = core::replace_file(dir / (prefix + name + ".bin"), b.bytes); !written.ok()) {
      return written;
    }
  }
  return {};
}

}  // namespace kiv::tsf::sim

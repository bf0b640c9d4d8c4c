// The companion page's files, carried inside the program: one Brotli stream
// per file, looked up by the exact path the page requests and decompressed
// afresh on every request. Nothing is read from disk.
//
// The table is built once from the page pack that the build embeds (the
// page build writes it: "KIVPAGE1", a little-endian u32 count, then per
// file a u32 path length, the path, a u32 stream length and the stream) and
// is read-only afterwards, so any thread may use it. The application
// context owns it for the life of the shell.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"

namespace kiv::app {

inline constexpr std::string_view kPagePackMagic = "KIVPAGE1";

class AssetTable {
 public:
  AssetTable() = default;

  // Reads a page pack. The streams stay in `pack`, which must outlive the
  // table (the embedded pack lives as long as the program). A pack that
  // breaks its format, or names a path twice or without its leading "/",
  // is refused.
  static core::Result<AssetTable> from_pack(std::span<const std::uint8_t> pack);

  // The served bytes of the file at exactly `path` (leading "/" included,
  // no case folding), or none: no such file, or a stream that does not
  // decompress.
  std::optional<std::string> get(std::string_view path) const;
  bool contains(std::string_view path) const { return entries_.contains(path); }
  std::vector<std::string> paths() const;
  // The Brotli stream of `path` as stored, or an empty span.
  std::span<const std::uint8_t> stored(std::string_view path) const;

  // The policy sources ('sha256-…') of the scripts the shell injects into
  // every page, in order, and of a page's own inline scripts (none for
  // "/index.html" or any other page).
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }
  void set_script_hashes(std::vector<std::string> hashes) { script_hashes_ = std::move(hashes); }
  std::vector<std::string> inline_hashes(std::string_view /*page*/) const { return {}; }

 private:
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> entries_;
  std::vector<std::string> script_hashes_;
};

// The whole Brotli stream decompressed, or none when it is not one whole
// valid stream. `size_hint` reserves the output up front.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream, size_t size_hint);

// A page pack of `files` (path, Brotli stream) in the format above; for
// tests and tools.
std::vector<std::uint8_t> write_page_pack(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace kiv::app

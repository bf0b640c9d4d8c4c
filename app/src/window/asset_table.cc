/*
 * Parses a page pack into a map from path to a view of its compressed stream, and decompresses a
 * stream when its path is asked for. from_pack checks the framing and the paths but not the Brotli
 * data, so a damaged stream shows up later, as a get() without a result. write_page_pack produces
 * the same layout that from_pack reads, and the two must change together.
 */
#include "app/src/window/asset_table.h"

#include <brotli/decode.h>

#include <memory>

#include "core/src/base/le_bytes.h"

namespace kiv::app {

namespace {

// Work buffers of the decoder's output, per request.
constexpr size_t kWorkBuffer = 4096;

// Lets unique_ptr free the decoder on each way out of brotli_decompress.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

}  // namespace

// Decodes in rounds of at most kWorkBuffer bytes, appending each round to the result. Since the
// whole stream is handed over at once, a decoder asking for more input means the stream was cut
// short.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream, size_t size_hint) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;
  std::string out;
  out.reserve(size_hint);
  size_t available_in = stream.size();
  const uint8_t* next_in = stream.data();
  uint8_t buffer[kWorkBuffer];
  for (;;) {
    size_t available_out = sizeof buffer;
    uint8_t* next_out = buffer;
    // The decoder moves next_in and available_in forward itself, so the next round resumes where
    // this one stopped; the output pointers are set anew each round.
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean it was not one stream.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // cut short
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

core::Result<AssetTable> AssetTable::from_pack(std::span<const std::uint8_t> pack) {
  auto broken = [](std::string what) { return core::Error::invalid("page pack: " + what); };
  // The 4 extra bytes are the entry count, which is why the result of the first take_u32 below can
  // be ignored.
  if (pack.size() < kPagePackMagic.size() + 4 || core::as_chars(pack.first(kPagePackMagic.size())) != kPagePackMagic) {
    return broken("no KIVPAGE1 header");
  }
  size_t at = kPagePackMagic.size();
  // Every length is checked against what is left before it is used.
  auto take_u32 = [&](uint32_t& v) {
    // `at` never passes the pack's size, so this subtraction cannot wrap, whereas adding an
    // untrusted length to `at` could where size_t has 32 bits.
    if (pack.size() - at < 4) return false;
    v = core::load_u32_le(pack.data() + at);
    at += 4;
    return true;
  };
  auto take_bytes = [&](uint32_t n, std::span<const std::uint8_t>& out) {
    if (pack.size() - at < n) return false;
    out = pack.subspan(at, n);
    at += n;
    return true;
  };
  uint32_t count = 0;
  (void)take_u32(count);
  AssetTable table;
  // Nothing is allocated from `count`. Each entry takes at least 8 bytes, so an inflated count
  // soon fails on an entry past the end.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t path_length = 0, stream_length = 0;
    std::span<const std::uint8_t> path, stream;
    if (!take_u32(path_length) || !take_bytes(path_length, path) || !take_u32(stream_length) ||
        !take_bytes(stream_length, stream)) {
      return broken("entry " + std::to_string(i) + " runs past the end");
    }
    std::string name(core::as_chars(path));
    if (!name.starts_with('/')) return broken("path without a leading /: " + name);
    // emplace keeps the first entry and reports false for a repeated path, which refuses the whole
    // pack.
    if (!table.entries_.emplace(name, stream).second) return broken("path given twice: " + name);
  }
  if (at != pack.size()) return broken("bytes after the last entry");
  return table;
}

std::optional<std::string> AssetTable::get(std::string_view path) const {
  const auto it = entries_.find(path);
  if (it == entries_.end()) return std::nullopt;
  // The compressed size is just a starting reservation; the string grows as the output needs.
  return brotli_decompress(it->second, it->second.size());
}

// An entry stored with an empty stream also gives an empty span; contains() tells the two apart.
std::span<const std::uint8_t> AssetTable::stored(std::string_view path) const {
  const auto it = entries_.find(path);
  return it == entries_.end() ? std::span<const std::uint8_t>() : it->second;
}

// Paths come in the map's sorted order, not the pack's.
std::vector<std::string> AssetTable::paths() const {
  std::vector<std::string> out;
  for (const auto& [path, stream] : entries_) out.push_back(path);
  return out;
}

// Paths and streams are written unchecked, so this can also build packs that from_pack refuses.
// One file "/a" with a 5-byte stream gives 8 + 4 + 4 + 2 + 4 + 5 = 27 bytes.
std::vector<std::uint8_t> write_page_pack(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::uint8_t> out(kPagePackMagic.begin(), kPagePackMagic.end());
  core::append_u32_le(out, static_cast<uint32_t>(files.size()));
  for (const auto& [path, stream] : files) {
    core::append_u32_le(out, static_cast<uint32_t>(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    core::append_u32_le(out, static_cast<uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
  }
  return out;
}

}  // namespace kiv::app

// For tests: a page pack of plain files, each Brotli-compressed as the page
// build does it.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/src/window/asset_table.h"

namespace kiv::app::testing {

inline std::string brotli(std::string_view text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                             reinterpret_cast<const uint8_t*>(text.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    return {};
  }
  out.resize(size);
  return out;
}

// `files` of (path, plain bytes).
inline std::vector<uint8_t> test_pack(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::pair<std::string, std::string>> streams;
  for (const auto& [path, bytes] : files) streams.emplace_back(path, brotli(bytes));
  return write_page_pack(streams);
}

}  // namespace kiv::app::testing

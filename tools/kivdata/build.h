// The language data builder: derives the model's costs, rows and weights
// from the plain-text inputs, writes the four blobs, and checks each one
// with the same full walk as `kivdata check` before handing it out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/src/base/result.h"
#include "tools/kivdata/inputs.h"

namespace kiv::data {

// Row limits of the built model.
inline constexpr std::size_t kBigramRowLimit = 32;
inline constexpr std::size_t kTrigramRowLimit = 12;
inline constexpr std::size_t kRomanRowLimit = 24;

struct Blobs {
  std::vector<std::uint8_t> model;        // KIVLM1
  std::vector<std::uint8_t> word_index;   // KIVWIDX2
  std::vector<std::uint8_t> dictionary;   // KIVDICT2
  std::vector<std::uint8_t> fuzzy_index;  // KIVFUZ2
};

// The file names of the blobs in an output folder.
inline constexpr const char* kModelFile = "kivlm1.bin";
inline constexpr const char* kWordIndexFile = "kivwidx2.bin";
inline constexpr const char* kDictionaryFile = "kivdict2.bin";
inline constexpr const char* kFuzzyIndexFile = "kivfuz2.bin";

kiv::core::Result<Blobs> build_blobs(const Inputs& inputs);

// Writes the four files into the folder, each replaced whole.
kiv::core::Status write_blobs(const Blobs& blobs, const std::filesystem::path& folder);

}  // namespace kiv::data

// The fixture language data set (core/data/fixture, a few hundred words)
// as built by the build, for tests that need language data whatever the
// built-in data is. Each blob is read once per process and kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/langdata/dictionary.h"
#include "core/src/langdata/model.h"

namespace kiv::core::testing::fixture {

// The path of a built fixture blob: "kivlm1.bin", "kivwidx2.bin",
// "kivdict2.bin" or "kivfuz2.bin".
std::filesystem::path blob_path(std::string_view file);
// Its bytes, kept for the life of the process.
const std::vector<std::uint8_t>& blob(std::string_view file);

// The fixture model with its word index and fuzzy index, as the built-in
// model is made.
Result<Model> model();
Result<Dictionary> dictionary();

}  // namespace kiv::core::testing::fixture

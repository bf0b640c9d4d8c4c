/*
 * Runs one test over a table of settings files and compares the suggestion count that is read with
 * the expected one. The count tells a file that was accepted from one that was dropped for the
 * defaults.
 */
#include "app/src/state/stored_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* text;  // null: no file
  uint64_t max_suggestions;
};

class StoredSettings : public ::testing::TestWithParam<Case> {};

TEST_P(StoredSettings, ReadsOrFallsBackToTheDefaultsAsAWhole) {
  const fs::path dir = core::testing::scratch_folder();
  // A null text leaves the folder without the file, while "" creates an empty one. Binary mode
  // keeps the bytes exact for the comparison below.
  if (GetParam().text) std::ofstream(dir / kSettingsFile, std::ios::binary) << GetParam().text;
  const core::Settings read = read_settings_file(*core::posix_file_store(), dir);
  EXPECT_EQ(read.max_suggestions, GetParam().max_suggestions);
  // 7 is the default count, so it marks the cases that must fall back. A new case that stores 7
  // itself would be held to the full default record too.
  if (GetParam().max_suggestions == 7) {
    EXPECT_EQ(read, core::default_settings());
  }
  // Reading never creates or changes the file.
  if (GetParam().text) {
    EXPECT_EQ(core::read_file_bytes(dir / kSettingsFile).value_or(""), GetParam().text);
  } else {
    EXPECT_FALSE(fs::exists(dir / kSettingsFile));
  }
}

// Most rejected files carry a good count of 5 and still expect 7, because one bad part drops the
// whole file. An unknown key is no such fault: its file keeps the 5.
INSTANTIATE_TEST_SUITE_P(
    Files, StoredSettings,
    ::testing::Values(Case{"missing", nullptr, 7}, Case{"empty", "", 7}, Case{"not_json", "{maxSuggestions", 7},
                      Case{"unknown_mode", R"({"maxSuggestions":5,"typingMode":"fast"})", 7},
                      Case{"key_twice", R"({"maxSuggestions":5,"maxSuggestions":6})", 7},
                      Case{"trailing", R"({"maxSuggestions":5} x)", 7},
                      Case{"not_utf8", "{\"appTheme\":\"\xff\",\"maxSuggestions\":5}", 7},
                      Case{"one_key", R"({"maxSuggestions":5})", 5},
                      Case{"unknown_key", R"({"maxSuggestions":5,"colour":"red"})", 5}),
    [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace
}  // namespace kiv::app

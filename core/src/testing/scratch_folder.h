// Scratch folders for tests: a fresh, empty folder for the running test,
// below KIV_TEST_TMP when set (each build has its own) or else the system's
// temporary folder, named after the test so that tests CTest runs in
// parallel never share one; and the small file helpers tests use on it.
// For GoogleTest executables; any thread of a test may use them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kiv::core::testing {

// Removed and made again empty: "<base>/<suite>.<test>".
std::filesystem::path scratch_folder();

// The whole file, or "" when it cannot be read.
std::string read(const std::filesystem::path& path);
// Creates the folders and writes the bytes.
void write(const std::filesystem::path& path, std::string_view text);
// Files beside `path` whose names start with its name and ".bad-".
int set_aside_count(const std::filesystem::path& path);
// The number of entries of a folder.
size_t entry_count(const std::filesystem::path& folder);

// A fixture holding the test's scratch folder in dir_, removed afterwards.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = scratch_folder(); }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;
};

}  // namespace kiv::core::testing

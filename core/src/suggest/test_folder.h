// A fresh scratch folder per test, removed afterwards, and small file helpers
// for the tests of this folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/src/base/test_temp_dir.h"

namespace kiv::core::testing {

inline std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}
// Files beside `path` whose names start with its name and ".bad-".
inline int set_aside_count(const std::filesystem::path& path) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
    if (e.path().filename().string().rfind(path.filename().string() + ".bad-", 0) == 0) ++n;
  }
  return n;
}

class TestFolder : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = fresh_test_dir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

}  // namespace kiv::core::testing

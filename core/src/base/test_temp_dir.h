// For tests only: a fresh, empty folder for the running test, below
// KIV_TEST_TMP when set (each build has its own) or else the system's
// temporary folder. Named after the test, so tests that CTest runs in
// parallel never share one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kiv::core {

inline std::filesystem::path fresh_test_dir() {
  const char* base = std::getenv("KIV_TEST_TMP");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir =
      std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
      (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace kiv::core

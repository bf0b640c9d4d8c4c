// Shared by the tests of this folder: an engine built from the fixture
// language data and the suggestion engine's small test documents, and a
// fresh user folder per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/src/langdata/fixture_data.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "core/src/suggest/engine.h"
#include "core/src/suggest/engine_data.h"

namespace kiv::core::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The fixture engine data; the documents are read once and kept.
inline const EngineData& fixture_engine_data() {
  static const EngineData data = [] {
    const std::filesystem::path dir =
        std::filesystem::path(KIV_SOURCE_DIR) / "core/src/suggest/testdata/engine";
    static const std::string search = read_file(dir / "regex.json");
    static const std::string autocorrect = read_file(dir / "autocorrect.json");
    static const std::string suffixes = read_file(dir / "suffix.json");
    static const std::string english = read_file(dir / "english-words.json");
    static const std::string fixes = read_file(dir / "spelling-fixes.txt");
    EngineData d;
    d.phonetic_rules = phonetic_rules_document();
    d.search_rules = search;
    d.autocorrect = autocorrect;
    d.suffixes = suffixes;
    d.english_words = english;
    d.spelling_fixes = fixes;
    auto dictionary = fixture::dictionary();
    if (dictionary.ok()) d.dictionary = *dictionary;
    d.model = [] { return fixture::model(); };
    return d;
  }();
  return data;
}

// An engine without files of its own.
inline std::shared_ptr<Engine> fixture_engine() {
  auto engine = Engine::create(std::nullopt, fixture_engine_data());
  EXPECT_TRUE(engine.ok());
  return engine.ok() ? std::move(engine).value() : nullptr;
}

class TestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("KIV_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("session-") + std::to_string(::getpid()) + "-" +
                       info->test_suite_name() + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
           name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

}  // namespace kiv::core::testing

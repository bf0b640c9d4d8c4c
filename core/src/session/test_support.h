// Shared by the tests of this folder: an engine built from the fixture
// language data and the suggestion engine's small test documents; the
// scratch folder of the suggestion engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/src/langdata/fixture_data.h"
#include "core/src/phonetic/phonetic_parser.h"
#include "core/src/suggest/engine.h"
#include "core/src/suggest/engine_data.h"
#include "core/src/suggest/test_folder.h"

namespace kiv::core::testing {

// The fixture engine data; the documents are read once and kept.
inline const EngineData& fixture_engine_data() {
  static const EngineData data = [] {
    const std::filesystem::path dir =
        std::filesystem::path(KIV_SOURCE_DIR) / "core/src/suggest/testdata/engine";
    static const std::string search = read(dir / "regex.json");
    static const std::string autocorrect = read(dir / "autocorrect.json");
    static const std::string suffixes = read(dir / "suffix.json");
    static const std::string english = read(dir / "english-words.json");
    static const std::string fixes = read(dir / "spelling-fixes.txt");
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

}  // namespace kiv::core::testing

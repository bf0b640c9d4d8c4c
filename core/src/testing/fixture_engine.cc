/*
 * Assembles the data an engine needs and builds engines from it. The rule and word documents come
 * first, from a cache that lives as long as the process; the fixture dictionary and a function
 * that makes the model are then laid over them. Failures are reported as test failures where they
 * occur, and the code goes on.
 */
#include "core/src/testing/fixture_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "core/src/phonetic/phonetic_parser.h"
#include "core/src/testing/fixture_data.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core::testing {
namespace {

// The document's text, read once and kept for the life of the process so
// that engines may hold views of it.
std::string_view document(const std::string& name) {
  static std::mutex mutex;
  // A map node keeps its address as others are added, so the views given out stay valid.
  static std::map<std::string, std::string> documents;
  const std::lock_guard lock(mutex);
  auto it = documents.find(name);
  if (it == documents.end()) {
    it = documents.emplace(name, read(std::filesystem::path(KIV_TESTING_DATA_DIR) / name)).first;
  }
  return it->second;
}

}  // namespace

EngineData fixture_documents() {
  EngineData data;
  data.phonetic_rules = phonetic_rules_document();
  data.search_rules = document("regex.json");
  data.autocorrect = document("autocorrect.json");
  data.suffixes = document("suffix.json");
  data.english_words = document("english-words.json");
  data.spelling_fixes = document("spelling-fixes.txt");
  return data;
}

EngineData fixture_engine_data() {
  EngineData data = fixture_documents();
  auto dictionary = fixture::dictionary();
  EXPECT_TRUE(dictionary.ok());
  // Reading the value of a failed result is avoided; the field then keeps its default and the test
  // has already failed.
  if (dictionary.ok()) data.dictionary = *dictionary;
  // The model is made when this function is called, not here, so a failure in it does not show at
  // this point.
  data.model = [] { return fixture::model(); };
  return data;
}

std::shared_ptr<Engine> make_engine(const EngineData& data,
                                    std::optional<std::filesystem::path> picks) {
  auto engine = Engine::create(std::move(picks), data);
  EXPECT_TRUE(engine.ok()) << engine.error().detail;
  return engine.ok() ? std::move(engine).value() : nullptr;
}

std::shared_ptr<Engine> fixture_engine() { return make_engine(fixture_engine_data()); }

}  // namespace kiv::core::testing

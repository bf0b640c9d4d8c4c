/*
 * Checks a suggestion engine built from fixture data: where its user files go, how creation fails,
 * how it runs without a model, and how English edits and spelling fixes behave. Most tests build
 * their engine through make_engine; the one for broken documents calls Engine::create, as it needs
 * the error. Tables of cases print their text or name on failure, so a failing row can be told
 * from the rest.
 */
#include "core/src/suggest/engine.h"

#include <gtest/gtest.h>

#include "core/src/testing/tiny_engine.h"

namespace kiv::core {
namespace {

using testing::fixture_engine_data;
using testing::make_engine;

class EngineFiles : public testing::ScratchFolder {};

TEST_F(EngineFiles, LearnedFileLiesBesideThePicksFile) {
  namespace fs = std::filesystem;
  // The learned path is the picks path with its file name replaced, so a bare name stays relative.
  // A root path has no file name to replace and gives no learned file, just as no picks path does.
  struct Case {
    std::optional<fs::path> picks;
    std::optional<fs::path> learned;
  } cases[] = {
      {dir_ / "selections.json", dir_ / "learned.json"},
      {fs::path("selections.json"), fs::path("learned.json")},
      {fs::path("/"), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto engine = make_engine(fixture_engine_data(), c.picks);
    EXPECT_EQ(engine->personal().path(), c.learned) << (c.picks ? c.picks->string() : "none");
    EXPECT_EQ(engine->memory().path(), c.picks);
  }
}

// The test does not make the user folder itself. Only the learned words are flushed; the pick must
// reach its file through commit alone.
TEST_F(EngineFiles, LearningWritesBothFilesInThePicksFolder) {
  auto engine = make_engine(fixture_engine_data(), dir_ / "user" / "selections.json");
  engine->commit("আমি", "ami");
  engine->learn_text({}, "আমি");
  engine->personal().flush();
  EXPECT_EQ(testing::read(dir_ / "user" / "selections.json"), R"({"ami":"আমি"})");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "user" / "learned.json"));
}

TEST(EngineCreate, ABrokenDocumentIsNamed) {
  struct Case {
    std::string_view EngineData::*document;
    const char* text;
    const char* name;
  } cases[] = {
      {&EngineData::phonetic_rules, "{}", "phonetic.json"},
      {&EngineData::search_rules, "[", "regex.json"},
      {&EngineData::autocorrect, R"({"a":1})", "autocorrect.json"},
      {&EngineData::suffixes, R"({"a":"b"} x)", "suffix.json"},
      {&EngineData::english_words, "{}", "english-words.json"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the other documents intact, so the reported name can come
    // only from the one replaced.
    EngineData data = fixture_engine_data();
    data.*c.document = c.text;
    auto engine = Engine::create(std::nullopt, data);
    ASSERT_FALSE(engine.ok()) << c.name;
    EXPECT_EQ(engine.error().detail, c.name);
  }
}

TEST(EngineCreate, RunsWithoutAModel) {
  EngineData data = fixture_engine_data();
  // Parsing empty bytes yields no model, and the engine must still be created.
  data.model = [] { return Model::parse({}); };
  auto engine = make_engine(data);
  EXPECT_EQ(engine->current_model(), nullptr);
  EXPECT_EQ(engine->rank_candidates("ami", {}, true), engine->first_candidates("ami"));
  EXPECT_TRUE(engine->predictions({"আমি"}, 3).empty());
}

TEST(EngineEnglish, EmptyEditsBringBackTheBuiltInWords) {
  auto engine = make_engine(fixture_engine_data());
  EnglishWord removal;
  removal.en = "school";
  removal.removed = true;
  engine->set_english_edits({removal});
  EXPECT_FALSE(engine->english_candidates("school"));
  // A removal hides the word from the candidates, but the shipped list still knows it.
  EXPECT_TRUE(engine->english_shipped("school"));
  engine->set_english_edits({});
  ASSERT_TRUE(engine->english_candidates("school"));
}

// A text with nothing to fix gives nullopt rather than itself, which is what lets callers use the
// result as a test for misspelling.
TEST(FixSpelling, WholeWordsStemsAndSuffixes) {
  auto engine = make_engine(fixture_engine_data());
  struct Case {
    const char* text;
    std::optional<std::string> fixed;
  } cases[] = {
      {"হাতী", "হাতি"},
      {"হাতি", std::nullopt},
      {"সরকারীটা", "সরকারিটা"},      // the rest is a Bangla suffix
      {"বাঙলাদেশ", "বাংলাদেশ"},      // the fixed word is in the dictionary
      {"বাঙলাকাশ", std::nullopt},    // ... and this one is not
      {"হাতী\u09DF", std::nullopt},  // a rest that begins with য় is left alone
      {"হা", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(engine->fix_spelling(c.text), c.fixed) << c.text;
}

}  // namespace
}  // namespace kiv::core

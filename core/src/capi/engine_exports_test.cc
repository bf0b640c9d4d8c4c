#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/src/base/utf.h"
#include "core/src/capi/kiv.h"
#include "core/src/testing/capi_strings.h"

namespace kiv::core::capi {
namespace {

using testing::take;

struct EngineCloser {
  void operator()(KivEngine* e) const { kiv_engine_free(e); }
};
using Engine = std::unique_ptr<KivEngine, EngineCloser>;

nlohmann::json suggestions(KivEngine* e, const char* roman, int32_t mode, uint32_t max = 9) {
  return nlohmann::json::parse(*take(kiv_engine_suggestions_json(e, roman, mode, max, 1, 1)));
}

TEST(CapiEngine, NewNeverFailsAndWithoutAPathKeepsEverythingInMemory) {
  for (const char* path : {static_cast<const char*>(nullptr), "", "\xFF\xFE"}) {
    Engine e(kiv_engine_new(path));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(take(kiv_engine_learned_json(e.get())), R"({"newWords":0,"words":0})");
    EXPECT_EQ(kiv_engine_memory_count(e.get()), 0);
    // Nothing is written, so there is nothing to report either.
    EXPECT_EQ(take(kiv_engine_learning_report_json(e.get(), "id", "linux", "1.0")),
              std::nullopt);
  }
}

TEST(CapiEngine, SuggestionsFollowTheirOptions) {
  Engine e(kiv_engine_new(nullptr));
  const auto dictionary = suggestions(e.get(), "bangla", 0);
  EXPECT_EQ(dictionary["roman"], "bangla");
  EXPECT_EQ(dictionary["phonetic"], *take(kiv_parse_phonetic("bangla")));
  ASSERT_GT(dictionary["candidates"].size(), 1u);
  EXPECT_EQ(suggestions(e.get(), "bangla", 2)["candidates"].size(), 1u);
  EXPECT_EQ(suggestions(e.get(), "bangla", 0, 1)["candidates"].size(), 1u);
  // Unknown typing modes are the dictionary mode.
  EXPECT_EQ(suggestions(e.get(), "bangla", 7), dictionary);

  const auto with_words = nlohmann::json::parse(*take(kiv_engine_suggestions_in_json(
      e.get(), "bangla", 0, 9, 1, 1, 1, R"(["আমি"])")));
  EXPECT_EQ(with_words["roman"], "bangla");
  const auto bad_words = nlohmann::json::parse(
      *take(kiv_engine_suggestions_in_json(e.get(), "bangla", 0, 9, 1, 1, 1, "[1]")));
  EXPECT_EQ(bad_words, dictionary);
}

TEST(CapiEngine, PicksAreRememberedAndCleared) {
  const auto dir = testing::scratch_folder();
  const std::string picks = (dir / "selections.json").string();
  Engine e(kiv_engine_new(picks.c_str()));
  const auto before = suggestions(e.get(), "bangla", 0);
  const std::string last = before["candidates"].back();
  kiv_engine_commit(e.get(), "bangla", last.c_str());
  EXPECT_EQ(kiv_engine_memory_count(e.get()), 1);
  const auto after = suggestions(e.get(), "bangla", 0);
  EXPECT_EQ(after["candidates"][after["selectedIndex"].get<size_t>()], last);
  kiv_engine_flush_learning(e.get());  // the picks are written off the caller's thread
  EXPECT_TRUE(std::filesystem::exists(picks));
  kiv_engine_memory_clear(e.get());
  EXPECT_EQ(kiv_engine_memory_count(e.get()), 0);
}

TEST(CapiEngine, EnglishWordsAndTheirEdits) {
  Engine e(kiv_engine_new(nullptr));
  EXPECT_EQ(take(kiv_engine_english_shipped_json(e.get(), "no-such-word-here")), "null");
  const auto rows = nlohmann::json::parse(*take(kiv_engine_english_rows_json(e.get())));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front()["status"], "shipped");
  const std::string en = rows.front()["en"];
  const std::string shipped = *take(kiv_engine_english_shipped_json(e.get(), en.c_str()));
  EXPECT_EQ(nlohmann::json::parse(shipped)["en"], en);
  EXPECT_EQ(shipped.find("status"), std::string::npos);

  const char* edits = R"([{"en":"zebra","bn":["জেব্রা"],"banglaFirst":false,"checked":true}])";
  EXPECT_EQ(take(kiv_engine_english_upsert_json(e.get(), edits, "{")),
            R"([{"en":"zebra","bn":["জেব্রা"],"banglaFirst":false,"checked":true}])");
  EXPECT_EQ(take(kiv_engine_english_upsert_json(e.get(), "nonsense", "]")), "[]");
  EXPECT_EQ(take(kiv_engine_english_upsert_json(e.get(), "nonsense",
                                                R"({"en":"qwzx","bn":["কিউ"]})")),
            R"([{"en":"qwzx","bn":["কিউ"],"banglaFirst":false,"checked":false}])");

  kiv_engine_set_english_edits_json(e.get(), R"([{"en":"qwzx","bn":["কিউ"]}])");
  const std::string after = *take(kiv_engine_english_rows_json(e.get()));
  EXPECT_NE(after.find(R"({"en":"qwzx","bn":["কিউ"],"banglaFirst":false,"checked":false,"status":"added"})"),
            std::string::npos);
  kiv_engine_set_english_edits_json(e.get(), "not json");
  EXPECT_EQ(take(kiv_engine_english_rows_json(e.get()))->find("qwzx"), std::string::npos);

  EXPECT_EQ(take(kiv_engine_bangla_meaning(e.get(), "", "[]")), "");
  EXPECT_EQ(take(kiv_engine_bangla_meaning(e.get(), nullptr, nullptr)), "");
}

TEST(CapiEngine, UserWordsComeFirst) {
  Engine e(kiv_engine_new(nullptr));
  kiv_engine_set_user_words_json(e.get(), R"({"qqqz":"ঝঞ্ঝাট"})");
  EXPECT_NE(take(kiv_engine_suggestions_json(e.get(), "qqqz", 0, 9, 1, 1))->find("ঝঞ্ঝাট"),
            std::string::npos);
  kiv_engine_set_user_words_json(e.get(), "[");
  EXPECT_EQ(take(kiv_engine_suggestions_json(e.get(), "qqqz", 0, 9, 1, 1))->find("ঝঞ্ঝাট"),
            std::string::npos);
}

TEST(CapiEngine, ModelFiles) {
  Engine e(kiv_engine_new(nullptr));
  const auto before = suggestions(e.get(), "bangla", 0);
  const auto dir = testing::scratch_folder();
  EXPECT_FALSE(kiv_engine_set_model_file(e.get(), (dir / "missing.bin").string().c_str()));
  std::ofstream(dir / "junk.bin") << "not a model";
  EXPECT_FALSE(kiv_engine_set_model_file(e.get(), (dir / "junk.bin").string().c_str()));
  EXPECT_EQ(suggestions(e.get(), "bangla", 0), before);
  EXPECT_TRUE(kiv_engine_set_model_file(e.get(), nullptr));
  EXPECT_EQ(suggestions(e.get(), "bangla", 0), before);
}

TEST(CapiEngine, LearningSeedReportAndSent) {
  const auto dir = testing::scratch_folder();
  Engine e(kiv_engine_new((dir / "selections.json").string().c_str()));
  EXPECT_FALSE(kiv_engine_is_seeded(e.get()));
  // The report keeps a random sample of the new words: twenty made-up words,
  // each seen three times, make an empty sample practically impossible.
  std::string line;
  for (char32_t letter = U'\u0995'; letter < U'\u0995' + 20; ++letter) {
    line += "ঝঞ্ঝাট";
    append_utf8(line, letter);
    line += ' ';
  }
  const std::string texts = nlohmann::json({line, line, line}).dump();
  kiv_engine_seed_json(e.get(), texts.c_str());
  EXPECT_TRUE(kiv_engine_is_seeded(e.get()));
  const auto learned = nlohmann::json::parse(*take(kiv_engine_learned_json(e.get())));
  EXPECT_GT(learned["words"].get<int>(), 0);

  auto report = take(kiv_engine_learning_report_json(e.get(), "install", "linux", "1.0"));
  ASSERT_TRUE(report.has_value());
  const auto parsed = nlohmann::json::parse(*report);
  EXPECT_EQ(report->rfind(R"({"installId":"install","platform":"linux","version":"1.0","week":)", 0),
            0u);
  ASSERT_TRUE(parsed["pairs"].is_array());

  // A report short of a key records nothing.
  kiv_engine_learning_sent(e.get(), R"({"installId":"i","platform":"p","version":"v","week":"w","words":[]})");
  EXPECT_FALSE(std::filesystem::exists(dir / "shared.json"));
  kiv_engine_learning_sent(e.get(), report->c_str());
  EXPECT_TRUE(std::filesystem::exists(dir / "shared.json"));
  EXPECT_EQ(take(kiv_engine_learning_report_json(e.get(), "install", "linux", "1.0")),
            std::nullopt);

  kiv_engine_clear_learning(e.get());
  EXPECT_EQ(take(kiv_engine_learned_json(e.get())), R"({"newWords":0,"words":0})");
  EXPECT_TRUE(kiv_engine_is_seeded(e.get()));
  kiv_engine_flush_learning(e.get());
  EXPECT_TRUE(std::filesystem::exists(dir / "learned.json"));
}

TEST(CapiEngine, NullHandleAnswers) {
  EXPECT_EQ(take(kiv_engine_suggestions_json(nullptr, "a", 0, 9, 1, 1)), std::nullopt);
  EXPECT_EQ(take(kiv_engine_suggestions_in_json(nullptr, "a", 0, 9, 1, 1, 1, "[]")), std::nullopt);
  EXPECT_EQ(take(kiv_engine_bangla_meaning(nullptr, "a", "[]")), std::nullopt);
  EXPECT_EQ(take(kiv_engine_english_rows_json(nullptr)), std::nullopt);
  EXPECT_EQ(take(kiv_engine_english_shipped_json(nullptr, "a")), std::nullopt);
  EXPECT_EQ(take(kiv_engine_english_upsert_json(nullptr, "[]", "{}")), std::nullopt);
  EXPECT_EQ(take(kiv_engine_learned_json(nullptr)), std::nullopt);
  EXPECT_EQ(take(kiv_engine_learning_report_json(nullptr, "a", "b", "c")), std::nullopt);
  EXPECT_TRUE(kiv_engine_is_seeded(nullptr));
  EXPECT_FALSE(kiv_engine_set_model_file(nullptr, nullptr));
  EXPECT_EQ(kiv_engine_memory_count(nullptr), 0);
  kiv_engine_commit(nullptr, "a", "b");
  kiv_engine_set_english_edits_json(nullptr, "[]");
  kiv_engine_set_user_words_json(nullptr, "{}");
  kiv_engine_seed_json(nullptr, "[]");
  kiv_engine_flush_learning(nullptr);
  kiv_engine_clear_learning(nullptr);
  kiv_engine_learning_sent(nullptr, "{}");
  kiv_engine_memory_clear(nullptr);
  kiv_engine_free(nullptr);
}

}  // namespace
}  // namespace kiv::core::capi

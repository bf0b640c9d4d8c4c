#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/src/capi/kiv.h"
#include "core/src/testing/capi_strings.h"

namespace kiv::core::capi {
namespace {

using testing::take;

struct HistoryCloser {
  void operator()(KivHistory* h) const { kiv_history_free(h); }
};
using History = std::unique_ptr<KivHistory, HistoryCloser>;

constexpr const char* kEntry =
    R"({"id":999,"started":10.5,"ended":20.0,"appId":"notepad.exe","appName":"Notepad","text":"আমি ভাত খাই"})";

TEST(CapiHistory, AddCountListAndDelete) {
  History h(kiv_history_open(""));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(kiv_history_count(h.get()), 0);
  EXPECT_EQ(take(kiv_history_entries_json(h.get(), nullptr, 10, 0)), "[]");

  // The given id is ignored: the store numbers its rows.
  const int64_t first = kiv_history_add_json(h.get(), kEntry);
  EXPECT_EQ(first, 1);
  const std::string entry_then_blanks = std::string(kEntry) + " \t\r\n";
  const int64_t second = kiv_history_add_json(h.get(), entry_then_blanks.c_str());
  EXPECT_EQ(second, 2);
  EXPECT_EQ(kiv_history_count(h.get()), 2);

  // Anything after the entry, or an entry short of a key, stores nothing.
  const std::string entry_then_comma = std::string(kEntry) + ",";
  EXPECT_EQ(kiv_history_add_json(h.get(), entry_then_comma.c_str()), 0);
  EXPECT_EQ(kiv_history_add_json(h.get(), R"({"started":1,"ended":2,"appId":"a","appName":"b"})"),
            0);
  EXPECT_EQ(kiv_history_add_json(h.get(), nullptr), 0);
  EXPECT_EQ(kiv_history_add_json(h.get(), "\xFF"), 0);
  EXPECT_EQ(kiv_history_count(h.get()), 2);

  EXPECT_EQ(take(kiv_history_entries_json(h.get(), "ভাত", 1, 1)),
            R"([{"id":1,"started":10.5,"ended":20.0,"appId":"notepad.exe","appName":"Notepad","text":"আমি ভাত খাই"}])");
  EXPECT_EQ(take(kiv_history_entries_json(h.get(), "\xFF", 10, 0))->find("\"id\":2"), 2u);

  kiv_history_delete(h.get(), first);
  EXPECT_EQ(kiv_history_count(h.get()), 1);
  kiv_history_delete_older_than(h.get(), 20.5);
  EXPECT_EQ(kiv_history_count(h.get()), 0);
  kiv_history_add_json(h.get(), kEntry);
  kiv_history_delete_all(h.get());
  EXPECT_EQ(kiv_history_count(h.get()), 0);
}

TEST(CapiHistory, OpensFilesAndRefusesWhatIsNoDatabase) {
  const auto dir = testing::scratch_folder();
  const std::string db = (dir / "nested" / "history.sqlite").string();
  {
    History h(kiv_history_open(db.c_str()));
    ASSERT_NE(h, nullptr);
    EXPECT_GT(kiv_history_add_json(h.get(), kEntry), 0);
  }
  History again(kiv_history_open(db.c_str()));
  EXPECT_EQ(kiv_history_count(again.get()), 1);

  const auto junk = dir / "junk.sqlite";
  std::ofstream(junk) << std::string(4096, 'x');
  EXPECT_EQ(kiv_history_open(junk.string().c_str()), nullptr);
}

TEST(CapiHistory, NullHandleAnswers) {
  EXPECT_EQ(take(kiv_history_entries_json(nullptr, "x", 5, 0)), "[]");
  EXPECT_EQ(kiv_history_add_json(nullptr, kEntry), 0);
  EXPECT_EQ(kiv_history_count(nullptr), 0);
  kiv_history_delete(nullptr, 1);
  kiv_history_delete_all(nullptr);
  kiv_history_delete_older_than(nullptr, 0);
  kiv_history_free(nullptr);
}

TEST(CapiRecorder, SwitchingApplicationsClosesTheEntry) {
  KivRecorder* r = kiv_recorder_new(60.0);
  EXPECT_EQ(take(kiv_recorder_typed(r, nullptr, "x", "X", 0.0)), std::nullopt);
  EXPECT_EQ(take(kiv_recorder_pending(r)), "");
  EXPECT_EQ(take(kiv_recorder_typed(r, "abc", "x", "X", 0.0)), std::nullopt);
  EXPECT_EQ(take(kiv_recorder_typed(r, "de", "y", "Y", 10.0)),
            R"({"id":0,"started":0.0,"ended":0.0,"appId":"x","appName":"X","text":"abc"})");
  kiv_recorder_delete_backward(r, "x", 11.0);  // not the open application's
  EXPECT_EQ(take(kiv_recorder_pending(r)), "de");
  kiv_recorder_delete_backward(r, "y", 11.0);
  EXPECT_EQ(take(kiv_recorder_pending(r)), "d");

  kiv_recorder_set_idle_limit(r, 5.0);
  EXPECT_EQ(take(kiv_recorder_typed(r, "f", "y", "Y", 100.0)),
            R"({"id":0,"started":10.0,"ended":11.0,"appId":"y","appName":"Y","text":"d"})");
  EXPECT_EQ(take(kiv_recorder_finish(r)),
            R"({"id":0,"started":100.0,"ended":100.0,"appId":"y","appName":"Y","text":"f"})");
  EXPECT_EQ(take(kiv_recorder_finish(r)), std::nullopt);

  // Blanks are pending as typed, but make no entry.
  take(kiv_recorder_typed(r, " ", "x", "X", 200.0));
  take(kiv_recorder_typed(r, " ", "x", "X", 200.5));
  EXPECT_EQ(take(kiv_recorder_pending(r)), "  ");
  EXPECT_EQ(take(kiv_recorder_finish(r)), std::nullopt);
  kiv_recorder_free(r);
}

TEST(CapiRecorder, NullHandleAnswers) {
  EXPECT_EQ(take(kiv_recorder_typed(nullptr, "a", "x", "X", 0)), std::nullopt);
  EXPECT_EQ(take(kiv_recorder_pending(nullptr)), std::nullopt);
  EXPECT_EQ(take(kiv_recorder_finish(nullptr)), std::nullopt);
  kiv_recorder_delete_backward(nullptr, "x", 0);
  kiv_recorder_set_idle_limit(nullptr, 1);
  kiv_recorder_free(nullptr);
}

}  // namespace
}  // namespace kiv::core::capi

/*
 * Checks how recent picks are ordered, cut, saved and recovered. The RecentExtras fixture works on
 * real files in a scratch folder, for limits, the written form and damaged files. The unreadable
 * case uses a fake file store, which can refuse access and later allow it again. Several cases
 * load the file a second time, to prove that the picks reached the disk and not just the store in
 * memory.
 */
#include "core/src/extras/recent_extras.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core/src/base/file_io.h"
#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::core {
namespace {

using testing::FakeFileStore;

namespace fs = std::filesystem;

class RecentExtras : public testing::ScratchFolder {
 protected:
  // Binary mode keeps the bytes exactly as given, which the damaged-file case compares later.
  void write(std::string_view text) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "recent-extras.json", std::ios::binary) << text;
  }
  std::string file() { return read_text_file(dir_ / "recent-extras.json").value_or(""); }
  std::vector<fs::path> set_aside_files() {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().starts_with("recent-extras.json.bad-")) found.push_back(e.path());
    }
    return found;
  }
};

TEST(RecentMoveFirst, KeepsOneCopyAtTheFrontWithinTheLimit) {
  std::vector<std::string> list{"a", "b", "a", "c"};
  recent_move_first(list, "c", 16);
  // Only copies of the picked text are removed, so the second "a" survives this move.
  EXPECT_EQ(list, (std::vector<std::string>{"c", "a", "b", "a"}));
  recent_move_first(list, "a", 16);
  // Now "a" is the pick, and both of its copies collapse into one.
  EXPECT_EQ(list, (std::vector<std::string>{"a", "c", "b"}));
  recent_move_first(list, "d", 2);
  // The limit of 2 leaves room for just one old entry behind "d".
  EXPECT_EQ(list, (std::vector<std::string>{"d", "a"}));
}

TEST_F(RecentExtras, PicksAreLimitedAndWrittenWhole) {
  RecentStore store = load_recent_extras(dir_);
  EXPECT_EQ(store.recent, Recent{});
  for (int i = 0; i < 17; ++i) recent_add_emoji(store, "e" + std::to_string(i));
  EXPECT_EQ(store.recent.emoji.size(), 16u);
  EXPECT_EQ(store.recent.emoji.front(), "e16");
  // Picks e0 to e16 are 17, one over the limit, so the oldest, e0, fell out.
  EXPECT_EQ(store.recent.emoji.back(), "e1");
  for (int i = 0; i < 13; ++i) recent_add_kaomoji(store, "k" + std::to_string(i));
  EXPECT_EQ(store.recent.kaomoji.size(), 12u);
  EXPECT_EQ(store.recent.kaomoji.back(), "k1");
  EXPECT_EQ(load_recent_extras(dir_).recent, store.recent);
  // rfind from position 0 tests the start of the text: the indented form with the newest pick
  // first.
  EXPECT_EQ(file().rfind("{\n  \"emoji\": [\n    \"e16\",", 0), 0u);
  EXPECT_NE(file().back(), '\n');
}

TEST_F(RecentExtras, AnOverlongFileLoadsWholeAndIsCutAtTheNextPick) {
  std::string text = R"({"emoji":[)";
  for (int i = 0; i < 20; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  // The delimiter j is needed because the text itself contains a parenthesis followed by a quote,
  // which would end a plain raw string.
  write(text + R"j(],"kaomoji":["(^_^)"]})j");
  RecentStore store = load_recent_extras(dir_);
  // Loading applies no limit; the pick below cuts 20 entries to 16.
  EXPECT_EQ(store.recent.emoji.size(), 20u);
  recent_add_emoji(store, "new");
  EXPECT_EQ(store.recent.emoji.size(), 16u);
  recent_add_kaomoji(store, "(T_T)");
  const Recent saved = load_recent_extras(dir_).recent;
  EXPECT_EQ(saved.emoji, store.recent.emoji);
  EXPECT_EQ(saved.kaomoji, (std::vector<std::string>{"(T_T)", "(^_^)"}));
}

TEST_F(RecentExtras, ADamagedFileIsSetAsideBeforeTheFirstSave) {
  // One is valid JSON with a number where an emoji string belongs, the other is not valid UTF-8.
  for (std::string_view damaged : {std::string_view("{\"emoji\":[1]}"), std::string_view("\xFF\xFE")}) {
    // Clears the file set aside in the previous round, so that the count of one holds in both.
    fs::remove_all(dir_);
    write(damaged);
    RecentStore store = load_recent_extras(dir_);
    EXPECT_EQ(store.recent, Recent{});
    EXPECT_TRUE(set_aside_files().empty());  // loading alone moves nothing
    recent_add_emoji(store, "😂");
    const auto aside = set_aside_files();
    ASSERT_EQ(aside.size(), 1u);
    // One byte more than expected, so a longer copy would show up in the comparison.
    std::string kept(damaged.size() + 1, '\0');
    std::ifstream in(aside[0], std::ios::binary);
    in.read(kept.data(), static_cast<std::streamsize>(kept.size()));
    kept.resize(static_cast<size_t>(in.gcount()));
    EXPECT_EQ(kept, damaged);
    EXPECT_EQ(load_recent_extras(dir_).recent.emoji, std::vector<std::string>{"😂"});
    recent_add_emoji(store, "🔥");
    // The second save finds a good file and sets nothing else aside.
    EXPECT_EQ(set_aside_files().size(), 1u);
  }
}

TEST(RecentExtrasFiles, AnUnreadableFileIsKeptAndItsListsFollowThePicks) {
  auto files = std::make_shared<FakeFileStore>();
  const fs::path path = "/u/Kiv/recent-extras.json";
  files->put(path, R"({"emoji":["🔥","😂"],"kaomoji":[]})");
  files->fail(path, ErrorCode::AccessDenied);
  RecentStore store = load_recent_extras("/u/Kiv", files);
  recent_add_emoji(store, "😂");
  // The pick stays in memory while the file keeps its old text.
  EXPECT_EQ(files->text(path), R"({"emoji":["🔥","😂"],"kaomoji":[]})");
  EXPECT_EQ(files->set_aside_count(), 0u);
  files->recover(path);
  recent_add_emoji(store, "👍");
  // In memory were 👍, 😂 and in the file 🔥, 😂. The picks go in front, the shared 😂 is kept once,
  // and 🔥 follows.
  EXPECT_EQ(store.recent.emoji, (std::vector<std::string>{"👍", "😂", "🔥"}));
  EXPECT_EQ(read_recent(files->text(path).value_or("")).value_or({}).emoji, store.recent.emoji);
}

TEST(RecentExtrasWithoutFolder, KeepsTheListsInMemory) {
  // A default store has no file, so saving returns at once.
  RecentStore store;
  recent_add_kaomoji(store, "(^_^)");
  EXPECT_EQ(store.recent.kaomoji, std::vector<std::string>{"(^_^)"});
}

TEST_F(RecentExtras, AFolderThatCannotBeCreatedIsSilent) {
  // Writing and removing a file leaves the scratch folder itself in place for the next step.
  write("");
  fs::remove(dir_ / "recent-extras.json");
  std::ofstream(dir_ / "plain-file") << "x";
  // A plain file stands where the parent folder should be, so "sub" cannot be created and the save
  // fails.
  RecentStore store = load_recent_extras(dir_ / "plain-file" / "sub");
  recent_add_emoji(store, "😂");
  EXPECT_EQ(store.recent.emoji, std::vector<std::string>{"😂"});
}

}  // namespace
}  // namespace kiv::core

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "core/src/platform/folder_lock.h"
#include "core/src/spell/spell_checker.h"
#include "core/src/testing/scratch_folder.h"
#include "core/src/testing/spell_engine.h"

namespace kiv::core {
namespace {

namespace fs = std::filesystem;
using testing::fixture_checker;
using Words = std::vector<std::string>;

class SpellWords : public testing::ScratchFolder {
 protected:
  using ScratchFolder::dir_;
  static void write(const fs::path& p, std::string_view text) { testing::write(p, text); }
  static std::string read(const fs::path& p) { return read_text_file(p).value_or(""); }
  static std::string read_file_bytes(const fs::path& p) { return testing::read(p); }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename() != kFolderLockFile) out.push_back(e.path().filename());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(SpellWords, FileForm) {
  const auto checker = fixture_checker();
  const fs::path path = dir_ / "sub" / "spelling-words.json";
  checker->load_words(path);  // missing: empty, path kept, nothing written
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(checker->add_word("খ").ok());
  EXPECT_TRUE(checker->add_word("ক").ok());
  EXPECT_EQ(read(path), "[\n  \"ক\",\n  \"খ\"\n]");
  EXPECT_TRUE(checker->remove_word("ক").ok());
  EXPECT_TRUE(checker->remove_word("খ").ok());
  EXPECT_EQ(read(path), "[]");
  EXPECT_TRUE(checker->add_word("").ok());
  EXPECT_EQ(read(path), "[\n  \"\"\n]");
  EXPECT_EQ(checker->user_words(), Words{""});
}

TEST_F(SpellWords, LoadNormalisesAndOnlyChangesWrite) {
  const auto checker = fixture_checker();
  const fs::path path = dir_ / "spelling-words.json";
  const std::string original = "[\"খ\", \"কায\u09BC\", \"কা\u09DF\", \"খ\"]";
  write(path, original);
  checker->load_words(path);
  EXPECT_EQ(checker->user_words(), (Words{"কা\u09DF", "খ"}));
  EXPECT_TRUE(checker->is_user_word("কা\u09DF"));
  EXPECT_TRUE(checker->add_word("কায\u09BC").ok());  // already there in another spelling
  EXPECT_TRUE(checker->remove_word("গ").ok());
  EXPECT_EQ(read(path), original);
  EXPECT_TRUE(checker->add_word("গ").ok());
  EXPECT_EQ(read(path), "[\n  \"কা\u09DF\",\n  \"খ\",\n  \"গ\"\n]");
}

TEST_F(SpellWords, MalformedFileIsSetAsideBeforeTheFirstSave) {
  for (const std::string_view bad : {"[\"ক\",", "[\"ক\", 1]", "{}", "[\"ক\"] x", "\xff\xfe"}) {
    SCOPED_TRACE(bad);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const auto checker = fixture_checker();
    const fs::path path = dir_ / "spelling-words.json";
    write(path, bad);
    checker->load_words(path);
    EXPECT_TRUE(checker->user_words().empty());
    EXPECT_EQ(read_file_bytes(path), bad);  // a load writes nothing
    EXPECT_TRUE(checker->add_word("খ").ok());
    EXPECT_EQ(read(path), "[\n  \"খ\"\n]");
    const auto left = files();
    ASSERT_EQ(left.size(), 2u);
    const fs::path aside = dir_ / (left[0] == "spelling-words.json" ? left[1] : left[0]);
    EXPECT_EQ(read_file_bytes(aside), bad);
  }
}

TEST_F(SpellWords, UnreadableFileIsNotOverwritten) {
  const auto checker = fixture_checker();
  const fs::path path = dir_ / "spelling-words.json";
  // A folder in the file's place cannot be read, as a file locked by
  // another program cannot.
  fs::create_directories(path / "inner");
  checker->load_words(path);
  const Status refused = checker->add_word("খ");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::AccessDenied);
  EXPECT_EQ(checker->user_words(), Words{"খ"});
  EXPECT_TRUE(fs::is_directory(path / "inner"));
  EXPECT_EQ(files(), std::vector<fs::path>{"spelling-words.json"});
  // Once the file reads again, the next change keeps its words and the new ones.
  fs::remove_all(path);
  write(path, "[\"ক\"]");
  EXPECT_TRUE(checker->add_word("গ").ok());
  EXPECT_EQ(checker->user_words(), (Words{"ক", "খ", "গ"}));
  EXPECT_EQ(read(path), "[\n  \"ক\",\n  \"খ\",\n  \"গ\"\n]");
}

// Another program (a second companion, a page of another window) changes
// the file meanwhile: a change here is made to what the file holds then,
// and a refresh takes the file in, keeping what is not saved yet.
TEST_F(SpellWords, ChangesAreMadeToTheFileAsItStandsThen) {
  const fs::path path = dir_ / "spelling-words.json";
  write(path, "[\"ক\"]");
  const auto checker = fixture_checker();
  checker->load_words(path);
  write(path, "[\"ক\", \"খ\"]");  // added elsewhere
  EXPECT_TRUE(checker->add_word("গ").ok());
  EXPECT_EQ(read(path), "[\n  \"ক\",\n  \"খ\",\n  \"গ\"\n]");
  EXPECT_EQ(checker->user_words(), (Words{"ক", "খ", "গ"}));
  write(path, "[\"খ\", \"গ\"]");  // ক removed elsewhere
  EXPECT_TRUE(checker->remove_word("গ").ok());
  EXPECT_EQ(read(path), "[\n  \"খ\"\n]");
  EXPECT_TRUE(checker->add_word("খ").ok());  // already in the file: not written
  EXPECT_EQ(read(path), "[\n  \"খ\"\n]");

  write(path, "[\"ঘ\"]");
  checker->refresh_words();
  EXPECT_EQ(checker->user_words(), Words{"ঘ"});
  // A damaged file is not taken as an empty list.
  write(path, "[\"ঘ\",");
  checker->refresh_words();
  EXPECT_EQ(checker->user_words(), Words{"ঘ"});
}

TEST_F(SpellWords, CheckersOfOneFileAddingAtOnceKeepEveryWord) {
  // Each checker stands for another program: they meet only at the file.
  const fs::path path = dir_ / "spelling-words.json";
  constexpr int kCheckers = 8;
  constexpr int kWords = 15;
  std::vector<std::unique_ptr<SpellChecker>> checkers;
  for (int i = 0; i < kCheckers; ++i) {
    checkers.push_back(fixture_checker());
    checkers.back()->load_words(path);
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < kCheckers; ++i) {
    threads.emplace_back([&, i] {
      for (int w = 0; w < kWords; ++w) EXPECT_TRUE(checkers[i]->add_word("শ" + std::to_string(i * kWords + w)).ok());
    });
  }
  for (std::thread& t : threads) t.join();
  checkers[0]->refresh_words();
  EXPECT_EQ(checkers[0]->user_words().size(), size_t{kCheckers * kWords});
}

TEST_F(SpellWords, EmptyPathWritesNothing) {
  const auto checker = fixture_checker();
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  checker->load_words("");
  EXPECT_TRUE(checker->add_word("ক").ok());
  EXPECT_TRUE(files().empty());
  fs::current_path(before);
  EXPECT_EQ(checker->user_words(), Words{"ক"});
}

}  // namespace
}  // namespace kiv::core

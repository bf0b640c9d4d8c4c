/*
 * Drives the session half of the C interface with keys against a scratch user folder, and checks
 * marked text, candidates, commits and the files left behind. A context is opened on a folder,
 * sessions are opened on the context, and keys build a word that ends by a space, a pick or an
 * explicit commit. The fixture points the environment at the scratch folder before a context is
 * opened, so the default folder lies there too. Returned strings pass through take, which copies
 * and releases them. The tests with FIFOs, links, modes and fork are built only off Windows.
 */
#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"
#include "core/src/capi/kiv.h"
#include "core/src/testing/capi_strings.h"

namespace kiv::core::capi {
namespace {

using testing::take;

// Key kinds as the session calls take them. A character key carries its code in the next argument;
// a space passes 0 there.
constexpr int32_t kChar = 0;
constexpr int32_t kSpace = 1;

class CapiSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::scratch_folder();
    // The default data folder and the registry mirror stay inside the test.
    os::set_environment_variable("APPDATA", path_to_utf8(dir_));
    os::set_environment_variable("XDG_CONFIG_HOME", path_to_utf8(dir_));
    folder_ = path_to_utf8(dir_ / "user");
    std::filesystem::create_directories(path_from_utf8(folder_));
  }
  // The stream is a temporary, so the file is closed and complete when the statement ends, before
  // a context can read it.
  void write_settings(const std::string& json) {
    std::ofstream(path_from_utf8(folder_) / "settings.json", std::ios::binary) << json;
  }
  // Sends one key per byte, so it suits ASCII only. The results are dropped; tests that care about
  // an answer call kiv_session_key themselves.
  void type(KivSession* s, const std::string& roman) {
    for (char ch : roman) kiv_session_key(s, kChar, uint32_t(ch), 0, "notepad.exe", "Notepad");
  }

  // folder_ is a subfolder of dir_, kept apart from the default folder, which a context without a
  // path creates as dir_/Kiv.
  std::filesystem::path dir_;
  std::string folder_;
};

TEST_F(CapiSession, TypingThroughASession) {
  KivContext* context = kiv_context_new(folder_.c_str());
  KivSession* s = kiv_session_new(context);
  EXPECT_EQ(take(kiv_session_marked_text(s)), "");
  EXPECT_EQ(take(kiv_session_candidates_json(s)), std::nullopt);
  EXPECT_TRUE(kiv_session_accepts(s, kChar, 'b', 0));
  // 0xD800 is a lone surrogate and no character. An idle session lets such a key and a space go
  // by, but once a word is open the same key is accepted, as checked after typing.
  EXPECT_FALSE(kiv_session_accepts(s, kChar, 0xD800, 0));
  EXPECT_FALSE(kiv_session_accepts(s, kSpace, 0, 0));

  type(s, "bangla");
  EXPECT_TRUE(kiv_session_accepts(s, kChar, 0xD800, 0));
  // The marked text is compared with the context's own conversion, not a literal, so the two paths
  // must agree.
  EXPECT_EQ(take(kiv_session_marked_text(s)), take(kiv_phonetic(context, "bangla")));
  const std::string list = *take(kiv_session_candidates_json(s));
  // Checked on the raw text because nlohmann::json sorts object keys, which would hide the order
  // in which they were written.
  EXPECT_EQ(list.rfind(R"({"candidates":[)", 0), 0u);
  const auto parsed = nlohmann::json::parse(list);
  EXPECT_EQ(parsed.size(), 4u);
  EXPECT_EQ(parsed["roman"], "bangla");
  EXPECT_EQ(parsed["selectedIndex"], 0);

  // An index past the list answers null and leaves the word open, so the pick after it still
  // works.
  EXPECT_EQ(take(kiv_session_choose(s, 1000, "notepad.exe", "Notepad")), std::nullopt);
  EXPECT_EQ(take(kiv_session_choose(s, 1, "notepad.exe", "Notepad")), parsed["candidates"][1]);
  // A pick hands its text back directly and leaves nothing to take.
  EXPECT_EQ(take(kiv_session_take_commit(s)), std::nullopt);

  // Only the last key's commit can be taken.
  type(s, "ami");
  // The space commits "ami" yet answers false, and the following 'k' discards that commit before
  // it was taken. A caller must therefore take the commit after each key. The 'k' also opens the
  // next word, which "i" completes.
  EXPECT_FALSE(kiv_session_key(s, kSpace, 0, 0, "notepad.exe", "Notepad"));
  EXPECT_TRUE(kiv_session_key(s, kChar, 'k', 0, "notepad.exe", "Notepad"));
  EXPECT_EQ(take(kiv_session_take_commit(s)), std::nullopt);
  type(s, "i");
  kiv_session_key(s, kSpace, 0, 0, "notepad.exe", "Notepad");
  EXPECT_EQ(take(kiv_session_take_commit(s)), "কি");
  EXPECT_EQ(take(kiv_session_take_commit(s)), std::nullopt);

  type(s, "tumi");
  EXPECT_EQ(take(kiv_session_commit(s, "notepad.exe", "Notepad")), "তুমি");
  // With no open word a commit answers null, not an empty string.
  EXPECT_EQ(take(kiv_session_commit(s, "notepad.exe", "Notepad")), std::nullopt);
  kiv_session_free(s);
  kiv_context_free(context);

  // The closed entry reached the history of the folder.
  KivHistory* h = kiv_history_open(path_to_utf8(path_from_utf8(folder_) / "history.sqlite").c_str());
  EXPECT_NE(take(kiv_history_entries_json(h, "", 10, 0))->find("তুমি"), std::string::npos);
  kiv_history_free(h);
}

TEST_F(CapiSession, SettingsAndModes) {
  write_settings(R"({"typingMode":"phoneticOnly","keyboardLayout":"phonetic"})");
  KivContext* context = kiv_context_new(folder_.c_str());
  const std::string settings = *take(kiv_context_settings_json(context));
  EXPECT_EQ(settings.rfind(R"({"typingMode":"phoneticOnly","maxSuggestions":)", 0), 0u);
  // The file names two settings but the answer has 32 members: those left out are filled in.
  EXPECT_EQ(nlohmann::json::parse(settings).size(), 32u);

  KivSession* s = kiv_session_new(context);
  type(s, "bangla");
  EXPECT_EQ(take(kiv_session_candidates_json(s)), std::nullopt);
  // Closes the word so that the next part starts with nothing marked; take releases the returned
  // text.
  take(kiv_session_commit(s, "notepad.exe", "Notepad"));

  // A single candidate that only repeats the marked text is no list.
  write_settings(R"({"typingMode":"dictionary","maxSuggestions":1})");
  // The text is released unread. What counts is that the settings are asked for after the file was
  // rewritten and before the next word.
  take(kiv_context_settings_json(context));
  type(s, "tumi");
  EXPECT_EQ(take(kiv_session_candidates_json(s)), std::nullopt);
  take(kiv_session_commit(s, "notepad.exe", "Notepad"));

  // A fixed layout from the settings: no candidate list.
  write_settings(R"({"keyboardLayout":"probhat"})");
  // Opened after the rewrite, while the first session is still open: two sessions share one
  // context here.
  KivSession* fixed = kiv_session_new(context);
  EXPECT_TRUE(kiv_session_key(fixed, kChar, 'k', 0, "notepad.exe", "Notepad"));
  EXPECT_FALSE(take(kiv_session_marked_text(fixed))->empty());
  EXPECT_EQ(take(kiv_session_candidates_json(fixed)), std::nullopt);
  kiv_session_free(fixed);
  kiv_session_free(s);
  kiv_context_tick(context, -1.0);
  kiv_context_free(context);
}

// Releasing the context handle does not end the context while a session uses it. The session goes
// on typing and committing, so a host may free the two in this order.
TEST_F(CapiSession, SessionsKeepTheirContextAlive) {
  KivContext* context = kiv_context_new(folder_.c_str());
  KivSession* s = kiv_session_new(context);
  type(s, "ami");
  kiv_session_key(s, kSpace, 0, 0, "notepad.exe", "Notepad");
  kiv_context_free(context);
  type(s, "tumi");
  EXPECT_EQ(take(kiv_session_commit(s, "notepad.exe", "Notepad")), "তুমি");
  kiv_session_free(s);
}

TEST_F(CapiSession, NoPathMeansTheDefaultFolder) {
  // Null, empty and a byte that is not UTF-8 are all treated as no path.
  for (const char* path : {static_cast<const char*>(nullptr), "", "\xFF"}) {
    KivContext* context = kiv_context_new(path);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(take(kiv_context_settings_json(context)), std::nullopt);
    kiv_context_free(context);
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Kiv" / "history.sqlite"));
}

#ifndef _WIN32
// Every file the engine reads or writes in the user folder.
constexpr const char* kUserFiles[] = {
    "settings.json", "user-dictionary.json", "english-words.json", "selections.json",
    "learned.json",  "stats.json",           "history.sqlite",     "spelling-words.json",
    "recent-extras.json", "shared.json"};

// A FIFO without a writer, or an endless device linked in, in place of each
// user file: the engine starts, types, picks and saves without waiting on
// any of them and replaces none.
TEST_F(CapiSession, SpecialFilesInPlaceOfUserFilesBlockNothing) {
  const std::filesystem::path folder = path_from_utf8(folder_);
  for (const bool fifo : {true, false}) {
    for (const char* name : kUserFiles) {
      // Clears what the previous round left. Removing a link takes away the link, never /dev/zero
      // itself.
      std::filesystem::remove(folder / name);
      if (fifo) {
        // Opening a FIFO for reading normally waits for a writer, and there is none here.
        ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
      } else {
        // /dev/zero has no end, so a read up to the end of the file would never return.
        std::filesystem::create_symlink("/dev/zero", folder / name);
      }
    }
    KivContext* context = kiv_context_new(folder_.c_str());
    KivSession* s = kiv_session_new(context);
    type(s, "ami");
    EXPECT_TRUE(take(kiv_session_choose(s, 0, "notepad.exe", "Notepad")).has_value());
    type(s, "tumi");
    EXPECT_EQ(take(kiv_session_commit(s, "notepad.exe", "Notepad")), "তুমি");
    kiv_session_free(s);
    kiv_context_free(context);
    // The engine and spell calls reach the user files by another way than a session, so they are
    // run over the same special files.
    KivEngine* engine = kiv_engine_new(path_to_utf8(folder / "selections.json").c_str());
    kiv_spell_load_words(engine, path_to_utf8(folder / "spelling-words.json").c_str());
    kiv_spell_add_word(engine, "কিভ");
    kiv_engine_free(engine);
    for (const char* name : kUserFiles) {
      // status follows links: an untouched link reports the character device behind it, while a
      // link replaced by a saved file would report a regular file.
      const auto type = std::filesystem::status(folder / name).type();
      EXPECT_EQ(type, fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::character)
          << name;
    }
  }
}

// Saving a pick must write through the link into the real file and keep its 0600 mode. Replacing
// the path by a new file would lose the link, and possibly the mode.
TEST_F(CapiSession, APickKeepsALinkedOrPrivateSelectionsFile) {
  const std::filesystem::path folder = path_from_utf8(folder_);
  const std::filesystem::path real = dir_ / "elsewhere" / "selections.json";
  std::filesystem::create_directories(real.parent_path());
  std::ofstream(real) << "{}";
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  std::filesystem::create_symlink(real, folder / "selections.json");
  KivContext* context = kiv_context_new(folder_.c_str());
  KivSession* s = kiv_session_new(context);
  type(s, "bangla");
  const std::optional<std::string> picked = take(kiv_session_choose(s, 1, "notepad.exe", "Notepad"));
  ASSERT_TRUE(picked.has_value());
  // Both handles are released before the file is read, so a save made as late as their release
  // still counts.
  kiv_session_free(s);
  kiv_context_free(context);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "selections.json"));
  EXPECT_NE(testing::read(real).find(*picked), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permission bits to compare.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(CapiSession, NoTemporaryFileOfADeadProcessOutlivesTheNextStart) {
  const pid_t child = ::fork();
  // _exit ends the child at once, without running the exit handlers or flushing the buffers it
  // copied from the test process.
  if (child == 0) ::_exit(0);
  // Until it is waited for, an ended child still holds its process number. Afterwards the number
  // in the file name below stands for a dead process.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::filesystem::path stale =
      path_from_utf8(folder_) / ("learned.json." + std::to_string(child) + ".4.tmp");
  std::ofstream(stale) << "{";
  // Opening the context is enough to clear the file; no session or key is needed.
  kiv_context_free(kiv_context_new(folder_.c_str()));
  EXPECT_FALSE(std::filesystem::exists(stale));
}
#endif

TEST(CapiSessionNull, NullHandleAnswers) {
  EXPECT_EQ(kiv_session_new(nullptr), nullptr);
  EXPECT_EQ(take(kiv_context_settings_json(nullptr)), std::nullopt);
  EXPECT_EQ(take(kiv_phonetic(nullptr, "ami")), std::nullopt);
  kiv_context_tick(nullptr, 0);
  kiv_context_free(nullptr);
  KivSession* s = nullptr;
  EXPECT_FALSE(kiv_session_key(s, 0, 'a', 0, "a", "b"));
  EXPECT_FALSE(kiv_session_accepts(s, 0, 'a', 0));
  // These pointers are compared directly and not passed to take: when the test holds there is
  // nothing to release.
  for (char* text : {kiv_session_candidates_json(s), kiv_session_choose(s, 0, "a", "b"),
                     kiv_session_commit(s, "a", "b"), kiv_session_marked_text(s),
                     kiv_session_take_commit(s)}) {
    EXPECT_EQ(text, nullptr);
  }
  kiv_session_free(s);
}

}  // namespace
}  // namespace kiv::core::capi

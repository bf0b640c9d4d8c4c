/*
 * Tests the state file and the rules for answering from it. The file tests write into scratch
 * folders and compare exact text, both of what is saved and of what is set aside. The rest work on
 * a state in memory and pass the time as a plain number, stepping across the limits of 300 seconds
 * and 100 ids.
 */
#include "app/src/announce/broadcast_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/src/base/file_io.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kNow = 1'700'000'000;
const core::WallTime kWallNow{std::chrono::seconds(kNow)};

// The values follow the order in which Broadcast declares its members. The dates lie on both sides
// of kNow, so the default is valid there.
Broadcast announcement(std::string id = "0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10") {
  return Broadcast{std::move(id), "Kiv 0.2.0 is here", "Faster.", "0.2.0", "2023-11-14T22:00:00Z",
                   "2023-11-20T00:00:00Z"};
}

std::string read(const fs::path& path) { return core::read_text_file(path).value(); }

void write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

TEST(BroadcastStateTest, FileRoundTripsCompactly) {
  const fs::path dir = core::testing::scratch_folder();
  BroadcastState state;
  state.cached = announcement();
  state.fetched_at = kNow;
  state.notified = {"a"};
  state.dismissed = {"b", "c"};
  // The folder "sub" does not exist yet; saving has to create it.
  ASSERT_TRUE(save_broadcast_state(dir / "sub", state).ok());
  // Compares the whole text, which fixes the order of the keys and the absence of spaces.
  EXPECT_EQ(read(dir / "sub" / "broadcasts.json"),
            "{\"cached\":" + broadcast_json(announcement()) +
                ",\"fetchedAt\":1700000000,\"notified\":[\"a\"],\"dismissed\":[\"b\",\"c\"]}");
  const BroadcastState back = load_broadcast_state(dir / "sub", kWallNow);
  EXPECT_EQ(back.cached, state.cached);
  EXPECT_EQ(back.fetched_at, kNow);
  EXPECT_EQ(back.dismissed, state.dismissed);
}

TEST(BroadcastStateTest, WhatDoesNotReadIsTheDefaultAndIsSetAside) {
  struct Case {
    std::string text;
    std::vector<std::string> dismissed;
    bool reads = false;
  };
  // The first three rows read, with missing keys or array places left at their defaults. In the
  // others one fault anywhere rejects the whole file, even where the dismissed list itself is
  // sound.
  const Case cases[] = {
      {"{\"dismissed\":[\"x\"]}", {"x"}, true},
      {"[null,0,[],[\"y\"]]", {"y"}, true},
      {"[null]", {}, true},
      {"{\"dismissed\":[\"\xff\"]}", {}},                  // not UTF-8
      {"{\"dismissed\":[\"x\"]", {}},                            // truncated
      {"{\"dismissed\":[\"x\"],\"dismissed\":[]}", {}},         // a key twice
      {"{\"fetchedAt\":1.5,\"dismissed\":[\"x\"]}", {}},       // a fraction
      {"{\"cached\":{\"id\":\"x\"},\"dismissed\":[\"x\"]}", {}},  // not a Broadcast
      {"{\"dismissed\":[1]}", {}},
      {"{\"dismissed\":[\"x\"]} {}", {}},
      {"[null,0,[],[],5]", {}},
  };
  for (const Case& c : cases) {
    const fs::path dir = core::testing::scratch_folder();
    write(dir / "broadcasts.json", c.text);
    const BroadcastState state = load_broadcast_state(dir, kWallNow);
    EXPECT_EQ(state.dismissed, c.dismissed) << c.text;
    if (c.reads) {
      // Loading a good file must not rewrite it, not even to add the missing keys.
      EXPECT_EQ(read(dir / "broadcasts.json"), c.text);
      continue;
    }
    // Kept beside it under its own name, so the next save loses nothing.
    EXPECT_FALSE(fs::exists(dir / "broadcasts.json")) << c.text;
    // The folder held one file at the start, so exactly one must be left, under its new name.
    std::vector<fs::path> aside;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u) << c.text;
    EXPECT_TRUE(aside[0].filename().string().starts_with("broadcasts.json.bad-")) << aside[0];
    // Read as bytes because the row with \xff is not UTF-8 and would be refused as text.
    EXPECT_EQ(core::read_file_bytes(aside[0]).value(), c.text);
    ASSERT_TRUE(save_broadcast_state(dir, state).ok());
    // The save created a new broadcasts.json and left the damaged copy as it was.
    EXPECT_EQ(core::read_file_bytes(aside[0]).value(), c.text);
  }
  // Nothing to keep: no file, or none that can be read.
  const fs::path dir = core::testing::scratch_folder();
  EXPECT_TRUE(load_broadcast_state(dir, kWallNow).dismissed.empty());
  // A folder under the file's name makes the read fail without there being damaged text, so it
  // must stay in place.
  fs::create_directory(dir / "broadcasts.json");
  EXPECT_TRUE(load_broadcast_state(dir, kWallNow).dismissed.empty());
  EXPECT_TRUE(fs::is_directory(dir / "broadcasts.json"));
}

// Fails at the last step of a save, when the temporary file is already complete.
core::Status refuse_rename(const fs::path&, const fs::path&) { return core::Error::io("refused"); }

TEST(BroadcastStateTest, FailedRenameLeavesTheOldFileAndTheNewTemporary) {
  const fs::path dir = core::testing::scratch_folder();
  BroadcastState old_state;
  old_state.dismissed = {"old"};
  ASSERT_TRUE(save_broadcast_state(dir, old_state).ok());
  BroadcastState new_state;
  new_state.dismissed = {"new"};
  EXPECT_FALSE(save_broadcast_state(dir, new_state, &refuse_rename).ok());
  // Loading looks only at broadcasts.json, so the newer temporary file has no effect.
  EXPECT_EQ(load_broadcast_state(dir, kWallNow).dismissed, std::vector<std::string>{"old"});
  EXPECT_EQ(read(dir / "broadcasts.tmp"), core::json::write_text(new_state));
  // The next save overwrites the leftover temporary file, and its rename moves it away.
  ASSERT_TRUE(save_broadcast_state(dir, new_state).ok());
  EXPECT_EQ(load_broadcast_state(dir, kWallNow).dismissed, std::vector<std::string>{"new"});
  EXPECT_FALSE(fs::exists(dir / "broadcasts.tmp"));
}

TEST(BroadcastStateTest, StoredAnnouncementIsAnsweredWhileFresh) {
  BroadcastState state;
  state.cached = announcement();
  state.fetched_at = kNow;
  EXPECT_TRUE(cached_broadcast(state, kNow).has_value());
  EXPECT_TRUE(cached_broadcast(state, kNow + 300).has_value());
  // The age limit is inclusive: 300 s still answers and 301 s does not.
  EXPECT_FALSE(cached_broadcast(state, kNow + 301).has_value());
  EXPECT_FALSE(cached_broadcast(state, kNow - 1).has_value());  // fetched in the future

  // Ids compare as bytes, so the same digits in capitals do not dismiss the announcement.
  state.dismissed = {"0B6F6D9E-3C55-4E8F-9A51-2F7C1D3E4A10"};  // another text of the same UUID
  EXPECT_TRUE(current_broadcast(state, kNow).has_value());
  state.dismissed.push_back(state.cached->id);
  EXPECT_FALSE(current_broadcast(state, kNow).has_value());
  // A dismissal counts only in current_broadcast; cached_broadcast, which the tray uses, still
  // answers.
  EXPECT_TRUE(cached_broadcast(state, kNow).has_value());

  state.cached->target_version = "0.1.9";  // judged again at every use
  EXPECT_FALSE(cached_broadcast(state, kNow).has_value());
}

TEST(BroadcastStateTest, RememberedIdsMoveToTheEndAndKeepTheNewestHundred) {
  std::vector<std::string> ids;
  remember_id(ids, "first");
  remember_id(ids, "second");
  remember_id(ids, "first");
  EXPECT_EQ(ids, (std::vector<std::string>{"second", "first"}));
  // Two ids and 99 more make 101, so "second", by then the oldest, drops out and "first" leads.
  for (int i = 0; i < 99; ++i) remember_id(ids, "other-" + std::to_string(i));
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(ids.front(), "first");
  // Again one too many: "first" goes and "other-0" becomes the oldest.
  remember_id(ids, "one more");
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(ids.front(), "other-0");
}

}  // namespace
}  // namespace kiv::app

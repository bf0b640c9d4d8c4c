/*
 * Checks how fonts.json is read and saved, on a fake file store that can hold broken text or
 * refuse access. The main concern is the file state: it is found at load and carried to the save,
 * which decides by it whether to write, set the old file aside or refuse.
 */
#include "app/src/fonts/font_state.h"

#include <gtest/gtest.h>

#include "core/src/testing/fake_file_store.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

const std::filesystem::path kPath = "/data/fonts.json";

// The cases that still read show what is tolerated: a repeated file name folds into the set, an
// unknown key is ignored and an absent key leaves its set empty. The damaged ones must give an
// empty record, with nothing kept from a partial parse.
TEST(FontState, ReadsTheObjectAndArrayFormsAndTreatsTheRestAsEmpty) {
  const FontRecord both{{"A.ttf", "B.ttf"}, {"Tiro Bangla"}};
  struct Case {
    const char* text;
    core::FileState state;
    FontRecord record;
  } cases[] = {
      {R"({"installedByKiv":["B.ttf","A.ttf","A.ttf"],"removedByUser":["Tiro Bangla"]})", core::FileState::Read, both},
      {R"([["A.ttf","B.ttf"],["Tiro Bangla"]])", core::FileState::Read, both},
      {R"({"removedByUser":["Tiro Bangla"],"other":1})", core::FileState::Read, {{}, {"Tiro Bangla"}}},
      {"{}", core::FileState::Read, {}},
      {"not json", core::FileState::Damaged, {}},
      {R"({"installedByKiv":[],"installedByKiv":[]})", core::FileState::Damaged, {}},
      {R"({"installedByKiv":"A.ttf"})", core::FileState::Damaged, {}},
      {R"({"installedByKiv":[1]})", core::FileState::Damaged, {}},
      {"{} x", core::FileState::Damaged, {}},
  };
  for (const Case& c : cases) {
    auto files = std::make_shared<core::testing::FakeFileStore>();
    files->put(kPath, c.text);
    const LoadedFontState loaded = load_font_state(core::UserFile(files, kPath));
    EXPECT_EQ(loaded.state, c.state) << c.text;
    EXPECT_EQ(loaded.value, c.record) << c.text;
  }
  auto none = std::make_shared<core::testing::FakeFileStore>();
  // A file that is not there has a state of its own, distinct from Damaged, as there is nothing to
  // set aside.
  EXPECT_EQ(load_font_state(core::UserFile(none, kPath)).state, core::FileState::Missing);
}

TEST(FontState, SavesPrettyAndSetsADamagedFileAside) {
  auto files = std::make_shared<core::testing::FakeFileStore>();
  const core::UserFile file(files, kPath);
  files->put(kPath, "{broken");
  LoadedFontState state = load_font_state(file);
  // Given out of order on purpose: the set sorts them, so a.ttf comes first in the saved text.
  state.value.installed_by_kiv = {"b.ttf", "a.ttf"};
  ASSERT_TRUE(save_font_state(file, state));
  EXPECT_EQ(files->set_aside_count(), 1u);
  EXPECT_EQ(files->text(kPath), "{\n  \"installedByKiv\": [\n    \"a.ttf\",\n    \"b.ttf\"\n  ],\n"
                                "  \"removedByUser\": []\n}");
  EXPECT_EQ(load_font_state(file).value, state.value);
}

TEST(FontState, AnUnreadableFileIsNeverReplaced) {
  auto files = std::make_shared<core::testing::FakeFileStore>();
  const core::UserFile file(files, kPath);
  files->put(kPath, R"({"removedByUser":["Kept"]})");
  // The text stays in the store while access fails, so the file exists but its content is unknown
  // to the loader.
  files->fail(kPath, core::ErrorCode::AccessDenied);
  LoadedFontState state = load_font_state(file);
  EXPECT_EQ(state.state, core::FileState::Unreadable);
  state.value.removed_by_user.insert("New");
  // The loaded record is empty here. Writing it with "New" added would wipe out "Kept", so the
  // save has to fail.
  EXPECT_FALSE(save_font_state(file, state));
  files->recover(kPath);
  EXPECT_EQ(load_font_state(file).value.removed_by_user, std::set<std::string>{"Kept"});
}

}  // namespace
}  // namespace kiv::app

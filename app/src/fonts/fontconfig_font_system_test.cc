/*
 * Checks the copying on real files in a scratch folder, and the cache refresh through a fake
 * runner that logs the commands instead of starting them.
 */
#include "app/src/fonts/fontconfig_font_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/testing/fake_system.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeToolRunner;

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class FontconfigFontSystemTest : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // Built here rather than as a plain member because the folder path comes from the scratch
    // folder, which the base SetUp prepares.
    fonts_.emplace(runner_, dir_ / "fonts");
  }
  FakeToolRunner runner_;
  std::optional<FontconfigFontSystem> fonts_;
};

TEST_F(FontconfigFontSystemTest, CopiesWholeOrNotAtAll) {
  core::testing::write(dir_ / "from" / "a.ttf", "font bytes");
  fs::create_directories(dir_ / "to");
  EXPECT_TRUE(fonts_->copy_font(dir_ / "from" / "a.ttf", dir_ / "to" / "a.ttf"));
  EXPECT_EQ(core::testing::read(dir_ / "to" / "a.ttf"), "font bytes");

  const core::Status missing = fonts_->copy_font(dir_ / "from" / "gone.ttf", dir_ / "to" / "gone.ttf");
  EXPECT_FALSE(missing);
  // The one entry is a.ttf from the first copy, so the failed copy left neither a target nor a
  // temporary file.
  EXPECT_EQ(core::testing::entry_count(dir_ / "to"), 1u) << "no temporary file is left behind";
}

TEST_F(FontconfigFontSystemTest, AddingUpdatesFontconfigsCacheOfItsFolderOnly) {
  fonts_->add_font(dir_ / "fonts" / "a.ttf");
  fonts_->add_font(dir_ / "elsewhere" / "b.ttf");
  fonts_->remove_font(dir_ / "fonts" / "a.ttf");
  fonts_->announce_change();
  // Of the four calls only the first starts a tool: b.ttf lies outside the folder, and removing
  // and announcing do nothing. The argument is the folder, not the font file.
  EXPECT_THAT(runner_.calls(), ElementsAre(std::vector<std::string>{"fc-cache", (dir_ / "fonts").string()}));
}

}  // namespace
}  // namespace kiv::app

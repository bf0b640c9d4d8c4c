#include "app/src/update/tray_notices.h"

#include <gtest/gtest.h>

#include "app/src/testing/fake_tray_icon.h"
#include "core/src/base/utf.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeTrayIcon;

namespace fs = std::filesystem;
using core::testing::read;
using core::testing::write;

std::string utf8(const std::u16string& units) { return core::utf16_to_utf8(units); }

TEST(FitToField, CutsBeforeTheCharacterThatWouldFillTheField) {
  EXPECT_EQ(fit_to_field("abc", 4), u"abc");
  EXPECT_EQ(fit_to_field("abcd", 4), u"abc");
  EXPECT_EQ(fit_to_field(std::string(300, 'x'), kBalloonTextField).size(), 255u);
  EXPECT_EQ(fit_to_field(std::string(300, 'x'), kBalloonTitleField).size(), 63u);
  EXPECT_EQ(fit_to_field(std::string(300, 'x'), kTipField).size(), 127u);
  // A pair that would end on the last unit is left out whole.
  EXPECT_EQ(fit_to_field("ab\U0001F600", 4), u"ab");
  EXPECT_EQ(fit_to_field("a\U0001F600", 4), u"a\U0001F600");
  EXPECT_EQ(fit_to_field("\xff" "a", 8), u"\uFFFDa");
}

class UpdateBalloonTest : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    folder_ = dir_ / "Updates";
  }

  // Whether a call showed a balloon, and the markers after it.
  bool shows(std::string_view version, bool ready, std::optional<std::string> notes = std::nullopt) {
    const size_t before = icon_.changes.size();
    show_update_balloon(icon_, folder_, version, notes, ready);
    return icon_.changes.size() > before;
  }
  std::string marker(std::string_view name) { return read(folder_ / name); }

  FakeTrayIcon icon_;
  fs::path folder_;
};

TEST_F(UpdateBalloonTest, TheTexts) {
  ASSERT_TRUE(shows("0.2.0", true, "Faster."));
  const TrayChange& ready = icon_.changes.back();
  EXPECT_EQ(utf8(*ready.tip), "Kiv Keyboard \u2014 Kiv 0.2.0 is ready");
  EXPECT_EQ(utf8(ready.balloon->title), "Kiv 0.2.0 is ready");
  EXPECT_EQ(utf8(ready.balloon->text), "Faster. Restart Kiv to update: it takes a few seconds.");

  ASSERT_TRUE(shows("0.3.0", false));
  EXPECT_EQ(utf8(*icon_.changes.back().tip), "Kiv Keyboard \u2014 Kiv 0.3.0 is available");
  EXPECT_EQ(utf8(icon_.changes.back().balloon->text), "Open Kiv to download the new version.");

  // Empty notes leave a leading space; long ones push the sentence out.
  ASSERT_TRUE(shows("0.4.0", true, ""));
  EXPECT_EQ(utf8(icon_.changes.back().balloon->text), " Restart Kiv to update: it takes a few seconds.");
  ASSERT_TRUE(shows("0.5.0", true, std::string(250, 'n')));
  EXPECT_EQ(utf8(icon_.changes.back().balloon->text), std::string(250, 'n') + " Rest");
}

TEST_F(UpdateBalloonTest, TheMarkerMatrix) {
  // The folder does not exist yet: the first accepted notice makes it.
  EXPECT_TRUE(shows("0.2.0", false));
  EXPECT_EQ(marker(kAvailableMarker), "0.2.0");
  EXPECT_FALSE(shows("0.2.0", false));
  EXPECT_TRUE(shows("0.2.0", true));  // available does not stop ready
  EXPECT_EQ(marker(kReadyMarker), "0.2.0");
  EXPECT_FALSE(shows("0.2.0", true));
  write(folder_ / kAvailableMarker, "0.1.10");
  EXPECT_FALSE(shows("0.2.0", false));  // announced as ready already

  EXPECT_TRUE(shows("0.3.0", false));  // an older available marker
  EXPECT_EQ(marker(kAvailableMarker), "0.3.0");

  write(folder_ / kReadyMarker, "0.4.0\n");  // a line feed does not match
  EXPECT_TRUE(shows("0.4.0", true));
  EXPECT_EQ(marker(kReadyMarker), "0.4.0");
  EXPECT_TRUE(core::testing::entry_count(folder_) == 2u);  // no temporary file left
}

TEST_F(UpdateBalloonTest, ARefusedBalloonLeavesNoMarker) {
  icon_.accepts = false;
  EXPECT_TRUE(shows("0.2.0", true));
  EXPECT_FALSE(fs::exists(folder_ / kReadyMarker));
  icon_.accepts = true;
  EXPECT_TRUE(shows("0.2.0", true));
}

TEST(BroadcastBalloon, BalloonOnlyAndFitted) {
  FakeTrayIcon icon;
  EXPECT_TRUE(show_broadcast_balloon(icon, std::string(70, 't'), "body"));
  ASSERT_EQ(icon.changes.size(), 1u);
  EXPECT_FALSE(icon.changes[0].tip);
  EXPECT_EQ(icon.changes[0].balloon->title.size(), 63u);
  EXPECT_EQ(utf8(icon.changes[0].balloon->text), "body");
  icon.accepts = false;
  EXPECT_FALSE(show_broadcast_balloon(icon, "t", "b"));
}

}  // namespace
}  // namespace kiv::app

// What the pop-ups are asked to show, and the key-down path's failures;
// the typing itself reads as the scripts in testdata/scripts.
#include "tsf/src/refresh.h"

#include <gtest/gtest.h>

#include "core/src/testing/scratch_folder.h"
#include "tsf/src/key_down.h"
#include "tsf/src/testing/fake_platform.h"
#include "tsf/src/virtual_keys.h"

namespace kiv::tsf {
namespace {

constexpr char kPersonalize[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Types and clicks through the fixture's service, then reads back what the fake pop-ups were last
// given.
class RefreshTest : public testing::ServiceFixture {
 protected:
  RefreshTest() : ServiceFixture(testing::Hooks::kTyping) {}

  // Takes lower-case letters only: a letter's virtual key is its upper-case ASCII code, so 'v'
  // becomes 'V'. A failed ASSERT ends this helper, not the test that called it.
  void type(std::string_view roman) {
    for (char c : roman) ASSERT_TRUE(press(static_cast<uint16_t>(c - 'a' + 'A')));
  }
  void settings(const std::string& json) {
    core::testing::write(dir_ / "settings.json", json);
  }
  const CandidateView& shown() {
    EXPECT_TRUE(fakes_.popups->candidates);
    return *fakes_.popups->candidates;
  }
  void click(const ui::ClickAction& action) { fakes_.popups->click(action); }
  // Stores the number as a four-byte DWORD (type 4), the shape system_apps_dark accepts.
  void set_apps_light(uint32_t value) {
    fakes_.registry->set(kPersonalize, "AppsUseLightTheme",
                         core::RegistryValue{4, std::string(reinterpret_cast<char*>(&value), 4)});
  }
};

TEST_F(RefreshTest, TheStripFollowsTheRomanTextAndKeepsAnOpenTab) {
  warm();
  type("valobasi");
  ASSERT_TRUE(shown().strip);
  EXPECT_EQ(shown().strip->key_text, "valobasi");
  EXPECT_FALSE(shown().strip->extras.emoji.empty());
  EXPECT_EQ(shown().strip->extras.stickers, std::vector<std::string>{"love"});

  // Must be written before the click, because opening the tab is what reads the recent lists.
  core::testing::write(dir_ / "recent-extras.json", R"({"emoji":["😀"],"kaomoji":[]})");
  click({ui::ClickAction::kExtrasTab, 3, 0});
  ASSERT_TRUE(fakes_.popups->panel_shown);
  EXPECT_EQ(fakes_.popups->panel->content.tab, 3);
  EXPECT_EQ(fakes_.popups->panel->recent.emoji, std::vector<std::string>{"😀"});

  // The same roman text keeps the panel open on its tab; the recent lists
  // are read once.
  core::testing::write(dir_ / "recent-extras.json", R"({"emoji":["🎉"],"kaomoji":[]})");
  // Had the lists been read again, the second file's emoji would appear below.
  refresh_ui(service_->service());
  ASSERT_TRUE(fakes_.popups->panel_shown);
  EXPECT_EQ(fakes_.popups->panel->recent.emoji, std::vector<std::string>{"😀"});

  // A new roman text computes new lists and closes the panel.
  ASSERT_TRUE(press('S'));
  EXPECT_EQ(shown().strip->key_text, "valobasis");
  EXPECT_EQ(shown().strip->tab, kPanelClosed);
  EXPECT_FALSE(fakes_.popups->panel_shown);
}

TEST_F(RefreshTest, WithoutRichSuggestionsThereIsNoStripAndNoPanel) {
  settings(R"({"richSuggestions":false})");
  warm();
  type("valobasi");
  EXPECT_FALSE(shown().strip);
  click({ui::ClickAction::kExtrasTab, 0, 0});
  EXPECT_FALSE(fakes_.popups->panel_shown);
  // Checks the state as well as the windows: neither the typing nor the click left lists or an
  // open tab in it.
  EXPECT_EQ(fields()->panel, PanelContent{});
}

TEST_F(RefreshTest, NextWordsShowTheLastWordsExtrasAndNoneAfterASentenceStart) {
  warm();
  type("ami");
  ASSERT_TRUE(press(vk::kSpace));
  EXPECT_EQ(shown().list.roman, kNextWordTitle);
  EXPECT_EQ(shown().list.selected_index, kNoSelection);
  // kMaxNextWords is an upper limit; the engine may have fewer predictions.
  EXPECT_LE(shown().list.candidates.size(), kMaxNextWords);
  // The strip now belongs to the committed word, no longer to the roman "ami" it was keyed by
  // while composing.
  EXPECT_EQ(shown().strip->extras.word, "আমি");

  {
    // This borrow has to end before show_suggestions, which borrows the state for writing itself.
    // With no text before the caret there is no last word, so the extras come out empty.
    auto state = fields();
    state->session->composer().set_text_before("");
  }
  show_suggestions(service_->service());
  ASSERT_TRUE(shown().strip);
  EXPECT_EQ(shown().strip->extras, core::ExtrasForWord{});
  EXPECT_EQ(shown().strip->tab, kPanelClosed);
}

TEST_F(RefreshTest, ThePanelsThemeIsTheSettingOrElseTheSystems) {
  struct Case {
    const char* theme;
    std::optional<uint32_t> apps_light;
    bool dark;
  };
  // "dark" and "light" win over the opposite system value. "system" follows the registry and is
  // light when the value is missing. "Dark" with a capital is not taken as "dark": it follows the
  // system, light for 1 and dark for 0.
  const Case cases[] = {
      {"dark", 1, true},      {"light", 0, false},    {"system", 0, true},
      {"system", 1, false},   {"system", {}, false},  {"Dark", 1, false},
      {"Dark", 0, true},
  };
  warm();
  for (const Case& c : cases) {
    // 99 in the trace marks a case without a registry value.
    SCOPED_TRACE(std::string(c.theme) + " " + std::to_string(c.apps_light.value_or(99)));
    if (c.apps_light) {
      set_apps_light(*c.apps_light);
    } else {
      // The case before left a value in the fake registry, so leaving it unset here would not be
      // enough.
      fakes_.registry->remove(kPersonalize, "AppsUseLightTheme");
    }
    settings(std::string(R"({"candidateTheme":")") + c.theme + R"("})");
    type("valobasi");
    click({ui::ClickAction::kExtrasTab, 0, 0});
    ASSERT_TRUE(fakes_.popups->panel_shown);
    EXPECT_EQ(fakes_.popups->panel->dark, c.dark);
    EXPECT_EQ(shown().theme, c.theme);
    // Both presses are needed, so that the next case starts without a word and its typing is not
    // appended to this one.
    ASSERT_TRUE(press(vk::kEscape));  // closes the panel
    ASSERT_TRUE(press(vk::kEscape));  // and the word
  }
}

TEST_F(RefreshTest, AKeyWhoseSessionFailsReturnsTheFailureUnwritten) {
  warm();
  // The document now refuses its lock, so the edit session for the key fails.
  manager_->document()->set_policy(sim::LockPolicy::kRefuseAll);
  fakes_.keyboard->keys = KeyboardSnapshot{};
  fakes_.keyboard->keys.press('A');
  // 7 is neither true nor false as the service would write it, so finding it afterwards proves
  // that eaten was left untouched.
  Bool eaten = 7;
  EXPECT_EQ(service_->OnKeyDown(manager_->document(), 'A', 0, &eaten), kEFail);
  EXPECT_EQ(eaten, 7);
  // The engine took the key all the same.
  EXPECT_TRUE(session().composer().composing());
  // Without a document, a composing session's key cannot be written.
  EXPECT_EQ(service_->OnKeyDown(nullptr, 'A', 0, &eaten), kEPointer);
  EXPECT_EQ(eaten, 7);
}

TEST_F(RefreshTest, DeactivationCommitsInTheBackgroundAndHidesAtOnce) {
  warm();
  type("bangla");
  // Forgets the calls made while typing, so the last call checked below comes from the
  // deactivation.
  fakes_.popups->clear();
  ASSERT_EQ(service_->Deactivate(), kSOk);
  EXPECT_EQ(manager_->document()->text(), "বাংলা");
  EXPECT_FALSE(manager_->document()->composition());
  // The last request asks for read-write access and nothing more, which is the background commit
  // of the test's name.
  EXPECT_EQ(manager_->document()->requests().back(), kEditReadWrite);
  // Only the last call counts: whatever hiding began earlier, deactivation ends with the immediate
  // one.
  EXPECT_EQ(fakes_.popups->calls.back(), "hide now");
  // The commit's statistics are on disk once it returns.
  EXPECT_NE(core::testing::read(dir_ / "stats.json").find("\"daily\""), std::string::npos);
}

}  // namespace
}  // namespace kiv::tsf

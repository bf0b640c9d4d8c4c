/*
 * Checks the steps after an update against a fake registry, tray and tool runner. The first group
 * feeds raw registry bytes to the decoder and the name search; the second writes a record and a
 * pending rename, runs finish_update() and looks at the boxes, the started programs and the count
 * of reopened windows. Answers must be queued before the run, because the question is asked and
 * answered within it.
 */
#include "app/src/modes/update_finish.h"

#include <gtest/gtest.h>

#include "app/src/testing/fake_registry.h"
#include "app/src/testing/fake_system.h"
#include "app/src/testing/fake_tray.h"
#include "app/src/update/install_request.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeRegistry;
using testing::FakeToolRunner;
using testing::FakeTrayHost;

namespace fs = std::filesystem;
using core::testing::write;

// REG_MULTI_SZ bytes of the UTF-16 units.
core::RegistryValue multi_sz(std::u16string_view units, uint32_t type = 7) {
  // Writes the low byte first, so u"k" becomes 6B 00. No terminator is added: callers pass the
  // NULs they want. The type can be replaced to store the same bytes under another kind of value.
  core::RegistryValue value{type, {}};
  for (char16_t unit : units) {
    value.data.push_back(static_cast<char>(unit & 0xFF));
    value.data.push_back(static_cast<char>(unit >> 8));
  }
  return value;
}

class PendingRenames : public ::testing::Test {
 protected:
  // The key is added even when there is no value, so the error under test is the missing value and
  // not a key that cannot be opened.
  core::Result<std::vector<std::string>> read(std::optional<core::RegistryValue> value) {
    registry_.add_key(Hive::kLocalMachine, std::string(kSessionManagerKey));
    if (value) registry_.put(Hive::kLocalMachine, std::string(kSessionManagerKey), "PendingFileRenameOperations", *value);
    core::Result<std::unique_ptr<RegKey>> key = registry_.open(Hive::kLocalMachine, kSessionManagerKey);
    EXPECT_TRUE(key.ok());
    return read_pending_renames(**key);
  }
  FakeRegistry registry_;
};

TEST_F(PendingRenames, EntriesAreSplitAtEveryNulAfterTrailingOnesGo) {
  using Entries = std::vector<std::string>;
  // The NULs are added one by one because a plain literal turned into a string would stop at the
  // first. The two at the end, closing the entry and the list, must leave no empty entries behind.
  const std::u16string pair = std::u16string(u"\\??\\C:\\x.new") + u'\0' + u"!\\??\\C:\\kiv_tsf.dll" + u'\0' + u'\0';
  EXPECT_EQ(*read(multi_sz(pair)), (Entries{"\\??\\C:\\x.new", "!\\??\\C:\\kiv_tsf.dll"}));
  const std::u16string empties = std::u16string(u"a") + u'\0' + u'\0' + u"b" + u'\0';
  EXPECT_EQ(*read(multi_sz(empties)), (Entries{"a", "", "b"}));
  // Both NULs are trimmed, and splitting the empty text still gives one empty entry.
  EXPECT_EQ(*read(multi_sz(std::u16string(2, u'\0'))), (Entries{""}));
  // A lone surrogate becomes U+FFFD; an odd last byte is dropped.
  core::RegistryValue odd = multi_sz(std::u16string(u"x") + char16_t(0xD800) + u"y");
  odd.data.push_back('z');
  // Three units and the extra byte make seven bytes, of which the last is left over. EF BF BD is
  // U+FFFD in UTF-8.
  EXPECT_EQ(*read(odd), (Entries{"x\xEF\xBF\xBDy"}));
}

TEST_F(PendingRenames, AMissingValueOrAnotherTypeIsAnError) {
  EXPECT_FALSE(read(std::nullopt).ok());
  // The text does name the library, so only the type can be the reason for the error.
  EXPECT_FALSE(read(multi_sz(u"kiv_tsf.dll", 1)).ok());  // REG_SZ
}

TEST(TextServiceReplacement, MatchesInAnyLetterCase) {
  EXPECT_TRUE(replaces_text_service({"", "\\??\\C:\\Program Files\\Kiv\\tsf-0.2.0\\KIV_TSF.DLL"}));
  EXPECT_TRUE(replaces_text_service({"Kiv_Tsf_x86.dll"}));
  // "kivtsf.dll" lacks the underscore, so a similar name is not enough.
  EXPECT_FALSE(replaces_text_service({"\\??\\C:\\Windows\\other.dll", "kivtsf.dll", ""}));
  EXPECT_FALSE(replaces_text_service({}));
}

// Holds the fakes and the count across calls of finish(), so a test that runs it twice sees the
// boxes and reopenings of both runs added up.
class FinishUpdate : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    folder_ = dir_ / "Updates";
  }
  // Adds the NUL that ends the entry and the one that ends the list. A test can call it again to
  // set the value for its next run.
  void pending(std::u16string_view file) {
    registry_.put(Hive::kLocalMachine, std::string(kSessionManagerKey), "PendingFileRenameOperations",
                  multi_sz(std::u16string(file) + u'\0' + u'\0'));
  }
  void finish() {
    SystemTools tools(fs::path("/win"), runner_);
    FinishParts parts{folder_, registry_, host_, tools, [this] { ++reopened_; }};
    finish_update(parts);
  }

  fs::path folder_;
  FakeRegistry registry_;
  FakeTrayHost host_;
  FakeToolRunner runner_;
  int reopened_ = 0;
};

TEST_F(FinishUpdate, WithoutARecordNothingHappens) {
  // A matching rename is waiting, so the silence can only come from the missing record.
  pending(u"C:\\kiv_tsf.dll");
  finish();
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(reopened_, 0);
}

TEST_F(FinishUpdate, YesRestartsThePcAndLeavesTheWindowClosed) {
  write(folder_ / kAfterUpdateFile, R"({"window":true,"request":"6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"})");
  pending(u"\\??\\C:\\Program Files\\Kiv\\tsf-0.2.0\\Kiv_TSF.dll");
  host_.answers.push_back(BoxAnswer::kYes);
  finish();

  EXPECT_FALSE(fs::exists(folder_ / kAfterUpdateFile));
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0], (BoxRequest{"Kiv 0.1.9 is installed.\n\nApps that were already open keep the old "
                                        "keyboard until you open them again. Restart your PC so every app uses "
                                        "the new one?\n\nWindows restarts 30 seconds after you click Yes: save "
                                        "your work first.",
                                        "Kiv Keyboard", BoxIcon::kInformation, BoxButtons::kYesNo, true}));
  ASSERT_EQ(runner_.starts().size(), 1u);
  // The program's path is built from the Windows folder given to SystemTools in finish().
  EXPECT_EQ(runner_.starts()[0].program, "/win/System32/shutdown");
  EXPECT_TRUE(runner_.starts()[0].hidden);
  EXPECT_EQ(runner_.starts()[0].args,
            (std::vector<std::string>{"/r", "/t", "30", "/c",
                                      "Kiv Keyboard is restarting your PC to finish its update. Save your work now."}));
  // The record says the window was open, yet it stays closed because a restart is on its way.
  EXPECT_EQ(reopened_, 0);
}

TEST_F(FinishUpdate, NoReopensTheWindowWhenItWasOpen) {
  // Both rounds ask the question, and with no answer queued it does not count as Yes. Only the
  // record's window flag then decides whether the window opens.
  for (const bool window : {true, false}) {
    write(folder_ / kAfterUpdateFile, after_update_json({window, "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b"}));
    pending(u"C:\\kiv_tsf.dll");
    reopened_ = 0;
    finish();
    EXPECT_EQ(reopened_, window ? 1 : 0);
    EXPECT_TRUE(runner_.starts().empty());
  }
  EXPECT_EQ(host_.boxes.size(), 2u);
}

TEST_F(FinishUpdate, WithoutAPendingLibraryTheWindowOpensWithoutAQuestion) {
  write(folder_ / kAfterUpdateFile, R"({"request":"x","window":true})");
  // A rename is waiting here too, but for a file of another name, so no restart is offered.
  pending(u"C:\\Windows\\Temp\\other.dll");
  finish();
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(reopened_, 1);

  // A value of another type counts as none.
  write(folder_ / kAfterUpdateFile, R"({"window":true})");
  // The name would match, but the type is that of a single text. The decoder's error is taken as
  // no restart pending, and the window opens a second time.
  registry_.put(Hive::kLocalMachine, std::string(kSessionManagerKey), "PendingFileRenameOperations",
                multi_sz(u"C:\\kiv_tsf.dll", 1));
  finish();
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(reopened_, 2);
}

TEST_F(FinishUpdate, AnInvalidRecordIsDeletedAndTheRestartTestStillRuns) {
  // Cut off in the middle of "true", so the record cannot be parsed. It must still be deleted, and
  // the question must still be asked.
  write(folder_ / kAfterUpdateFile, "{\"window\":tru");
  pending(u"C:\\kiv_tsf.dll");
  finish();
  EXPECT_FALSE(fs::exists(folder_ / kAfterUpdateFile));
  EXPECT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(reopened_, 0);  // "window" counts as false
}

}  // namespace
}  // namespace kiv::app

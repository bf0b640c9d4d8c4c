/*
 * Drives the adding of the keyboard, the choice of a version folder, the registration of the
 * libraries and the start-up thread against a fake registry, fake Windows tools and a fake input
 * API. The fixture's `system_` ties those fakes together, so a test arranges registry values,
 * files and tool answers, calls one function, then looks at its answer, the flags left behind and
 * the calls the fakes recorded. Folders and library files are real ones on disk, because the code
 * under test looks for them there.
 */
#include "app/src/system/keyboard_setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/testing/system_test.h"
#include "core/src/platform/file_store.h"
#include "core/src/platform/user_store.h"
#include "core/src/testing/fake_clock.h"

namespace kiv::app {
namespace {

using testing::FakeInputProfiles;
using testing::SystemTest;

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class KeyboardSetupTest : public SystemTest {
 protected:
  bool flag(const std::string& name) { return read_flag(system_, name); }
  // The file's presence is what makes `add_keyboard` start PowerShell. Its text does not matter
  // here, since the fake tool answers without running it.
  void script() { core::testing::write(install_ / "keyboard-list.ps1", "# adds the keyboard\n"); }
};

// A flag depends on the type of its value, not on the number held.
TEST_F(KeyboardSetupTest, FlagsCountAnyNumberAndAreSetToOne) {
  EXPECT_FALSE(flag("KeyboardAdded"));
  registry_.put_number(Hive::kCurrentUser, "Software\\Quorlen\\Kiv", "KeyboardAdded", 0);
  EXPECT_TRUE(flag("KeyboardAdded"));
  // The big-endian form is a 32-bit number too, so four zero bytes already count as set.
  registry_.put(Hive::kCurrentUser, "Software\\Quorlen\\Kiv", "AddedBangla",
                core::RegistryValue{kRegDwordBigEndian, std::string(4, '\0')});
  EXPECT_TRUE(flag("AddedBangla"));
  // Text is not a number, even when it spells one, so the flag reads as unset. `set_flag` then
  // replaces the text with the number 1.
  registry_.put_text(Hive::kCurrentUser, "Software\\Quorlen\\Kiv", "SharedKeyOpen", "1");
  EXPECT_FALSE(flag("SharedKeyOpen"));
  set_flag(system_, "SharedKeyOpen");
  EXPECT_EQ(registry_.get(Hive::kCurrentUser, "Software\\Quorlen\\Kiv", "SharedKeyOpen"), registry_dword(1));
}

TEST_F(KeyboardSetupTest, ModeOneRespectsAUserWhoRemovedTheKeyboard) {
  // The flag set while the list lacks the keyboard is how a removal by the user looks. The answer
  // is then false because it tells whether the keyboard is in the list, not whether something went
  // wrong.
  set_flag(system_, "KeyboardAdded");
  EXPECT_FALSE(add_keyboard(system_, true));
  EXPECT_THAT(profiles_.calls(), IsEmpty());
  EXPECT_THAT(windows_.calls(), IsEmpty());
  // Mode 0 adds it again.
  EXPECT_TRUE(add_keyboard(system_, false));
  EXPECT_THAT(profiles_.calls(), ElementsAre(std::string(kKeyboardEntry)));
  EXPECT_TRUE(keyboard_in_user_profile(system_));
}

// The list is looked at before anything is started, so even a script on disk is not run.
// KeyboardAdded is still written, which lets a later removal be recognised.
TEST_F(KeyboardSetupTest, AlreadyInTheListStartsNothingAndRemembers) {
  add_to_keyboard_list();
  script();
  EXPECT_TRUE(add_keyboard(system_, false));
  EXPECT_TRUE(flag("KeyboardAdded"));
  EXPECT_FALSE(flag("AddedBangla"));
  EXPECT_THAT(windows_.calls(), IsEmpty());
  EXPECT_THAT(profiles_.calls(), IsEmpty());
}

TEST_F(KeyboardSetupTest, WithoutBanglaTheFlagIsWrittenAndTheScriptThenTheInputApiAreTried) {
  script();
  EXPECT_TRUE(add_keyboard(system_, true));
  // The fixture starts without a bn-BD key in the user's profile, which is what this flag records.
  // It has to be judged before the adding, since the adding itself brings Bangla in.
  EXPECT_TRUE(flag("AddedBangla"));
  EXPECT_TRUE(flag("KeyboardAdded"));
  // The script ended with 0 but added nothing, so the input API was asked.
  EXPECT_THAT(calls_of("powershell"),
              ElementsAre(ElementsAre("powershell", "-NoProfile", "-ExecutionPolicy", "Bypass", "-File",
                                      (install_ / "keyboard-list.ps1").string())));
  EXPECT_THAT(profiles_.calls(), ElementsAre(std::string(kKeyboardEntry)));
}

TEST_F(KeyboardSetupTest, AFailedAddingAnswersFalseAndWritesNoAddedFlag) {
  // This input API records the request but changes no list, so the keyboard is still missing when
  // the list is read again.
  FakeInputProfiles nothing;
  SystemAccess stuck{registry_, tools_, nothing, admin_, system_.env, system_.program, install_, system_.display_name};
  // Bangla is present without the keyboard under it, which separates "had no Bangla" from "had no
  // keyboard".
  registry_.add_key(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\bn-BD");
  EXPECT_FALSE(add_keyboard(stuck, false));
  EXPECT_FALSE(flag("KeyboardAdded"));
  EXPECT_FALSE(flag("AddedBangla"));  // Bangla was there
  EXPECT_THAT(nothing.calls(), ElementsAre(std::string(kKeyboardEntry)));
  EXPECT_THAT(windows_.calls(), IsEmpty());  // no script beside the program
}

TEST(VersionFolders, NamesAndPlainVersions) {
  EXPECT_EQ(folder_version("tsf-0.1.9"), (std::vector<uint32_t>{0, 1, 9}));
  // The rest splits into "2" and "0-beta"; the second piece is not a number and counts as 0.
  EXPECT_EQ(folder_version("tsf-2.0-beta"), (std::vector<uint32_t>{2, 0}));
  // An empty rest is still one piece, and an empty piece counts as 0.
  EXPECT_EQ(folder_version("tsf-"), (std::vector<uint32_t>{0}));
  EXPECT_EQ(folder_version("tsf-old-0.2.0"), std::nullopt);
  // The prefix is matched with its case.
  EXPECT_EQ(folder_version("TSF-0.1"), std::nullopt);
  for (const char* plain : {"0.1.9", "10", "1.22.333"}) EXPECT_TRUE(is_plain_version(plain)) << plain;
  // Empty pieces, separators, spaces and digits outside ASCII are all refused, because the version
  // becomes part of a path.
  for (const char* odd : {"", "..\\x", "0..1", ".1", "1.", "0.1.9/../..", "0.1.9 ", "٠.١"}) {
    EXPECT_FALSE(is_plain_version(odd)) << odd;
  }
}

TEST_F(KeyboardSetupTest, TheVersionFolderIsTheInstalledOneOrTheGreatest) {
  // The names are chosen so that comparing text would go wrong: as text "0.1.9" sorts after
  // "0.1.10", as numbers 10 beats 9. The "old" folder would win with 0.2.0 if it counted.
  for (const char* folder : {"tsf-0.1.8", "tsf-0.1.10", "tsf-old-0.2.0", "tsf-0.1.9", "other"}) {
    fs::create_directories(install_ / folder);
  }
  EXPECT_EQ(choose_version_folder(install_, std::nullopt), install_ / "tsf-0.1.10");
  EXPECT_EQ(choose_version_folder(install_, "0.1.9"), install_ / "tsf-0.1.9");
  // No folder tsf-0.3.0 exists, so the greatest one present is taken instead.
  EXPECT_EQ(choose_version_folder(install_, "0.3.0"), install_ / "tsf-0.1.10");
  // A recorded version that could leave the install folder is not used.
  fs::create_directories(dir_ / "x");
  EXPECT_EQ(choose_version_folder(install_, "..\\x"), install_ / "tsf-0.1.10");
  EXPECT_EQ(choose_version_folder(install_, "/../../x"), install_ / "tsf-0.1.10");
  // The first three pieces are equal, and then the longer list of pieces ranks higher.
  fs::create_directories(install_ / "tsf-0.1.10.0");
  EXPECT_EQ(choose_version_folder(install_, std::nullopt), install_ / "tsf-0.1.10.0");
  // An install folder that does not exist gives none, just as one without version folders does.
  EXPECT_EQ(choose_version_folder(dir_ / "none", std::nullopt), std::nullopt);
  EXPECT_EQ(choose_version_folder(install_ / "other", std::nullopt), std::nullopt);
}

TEST_F(KeyboardSetupTest, RegistrationByArchitecture) {
  const std::string x86 = library("tsf-0.1.9/x86/kiv_tsf.dll");
  const std::string x64 = library("tsf-0.1.9/x64/kiv_tsf.dll");
  // The ARM64 library lies directly in the version folder, not in a folder named after the
  // architecture.
  const std::string arm = library("tsf-0.1.9/kiv_tsf.dll");
  // On 64-bit Windows the x86 library goes through the 32-bit regsvr32; on x86 itself the plain
  // one is used. An architecture without a library of its own, such as IA64, still gets the 32-bit
  // registration and succeeds.
  const struct {
    const char* arch;
    std::vector<std::vector<std::string>> regsvr32;
  } cases[] = {
      {"AMD64", {{"regsvr32-wow64", "/s", x86}, {"regsvr32", "/s", x64}}},
      {"x86", {{"regsvr32", "/s", x86}}},
      {"ARM64", {{"regsvr32-wow64", "/s", x86}, {"regsvr32", "/s", arm}}},
      {"IA64", {{"regsvr32-wow64", "/s", x86}}},
  };
  for (const auto& c : cases) {
    windows_.clear_calls();
    set_architecture(c.arch);
    EXPECT_TRUE(repair_keyboard_registration(system_)) << c.arch;
    std::vector<std::vector<std::string>> registered = calls_of("regsvr32");
    // The calls are fetched per tool, so their order across the two tools is lost. Putting the
    // 32-bit ones in front matches the way the table is written.
    for (auto& call : calls_of("regsvr32-wow64")) registered.insert(registered.begin(), call);
    EXPECT_EQ(registered, c.regsvr32) << c.arch;
  }
  // ARM64 writes its own library as the 64-bit view's server.
  EXPECT_EQ(read_registry_text(registry_, Hive::kLocalMachine, kInproc, "", RegistryView::k64), arm);
}

TEST_F(KeyboardSetupTest, AFailedOrMissingRegistrationAnswersFalse) {
  set_architecture("AMD64");
  EXPECT_FALSE(repair_keyboard_registration(system_));  // no version folder
  library("tsf-0.1.9/x86/kiv_tsf.dll");
  // The x86 library alone is not enough on AMD64: one missing library makes the whole answer
  // false.
  EXPECT_FALSE(repair_keyboard_registration(system_));  // no x64 library: regsvr32 not started for it
  EXPECT_THAT(calls_of("regsvr32"), IsEmpty());
  library("tsf-0.1.9/x64/kiv_tsf.dll");
  windows_.answer("regsvr32", 5);
  EXPECT_FALSE(repair_keyboard_registration(system_));
  windows_.answer("regsvr32", 0);
  EXPECT_TRUE(repair_keyboard_registration(system_));

  // ARM64: a refused machine key fails the registration.
  library("tsf-0.1.9/kiv_tsf.dll");
  set_architecture("ARM64");
  // On ARM64 the server's path is written to the registry directly, so a refused key has to count
  // like a failed regsvr32.
  registry_.refuse(Hive::kLocalMachine, kInproc);
  EXPECT_FALSE(repair_keyboard_registration(system_));
}

TEST_F(KeyboardSetupTest, TheTextInputServiceIsBroughtBack) {
  library("tsf-0.1.9/x86/kiv_tsf.dll");
  // x86 needs a single library, which keeps the registration succeeding while the service varies.
  set_architecture("x86");
  // Start type 4 is disabled, and state 1 is stopped, 4 running. A disabled service cannot be
  // started, so its start type is changed first; a running one is left alone.
  const struct {
    int start_type, state;
    std::vector<std::vector<std::string>> sc;
  } cases[] = {
      {2, 4, {}},
      {3, 1, {{"sc", "start", "TextInputManagementService"}}},
      {4, 1,
       {{"sc", "config", "TextInputManagementService", "start=", "demand"},
        {"sc", "start", "TextInputManagementService"}}},
  };
  for (const auto& c : cases) {
    windows_.service("TextInputManagementService", c.start_type, c.state);
    windows_.clear_calls();
    EXPECT_TRUE(repair_keyboard_registration(system_));
    std::vector<std::vector<std::string>> changes;
    for (auto& call : calls_of("sc")) {
      // "qc" and "query" merely read the service; what remains are the calls that change it.
      if (call[1] != "qc" && call[1] != "query") changes.push_back(call);
    }
    EXPECT_EQ(changes, c.sc) << c.start_type;
  }
}

TEST_F(KeyboardSetupTest, TheSetupThreadAddsOpensTheMirrorOnceAndMirrors) {
  const fs::path data = dir_ / "data";
  core::testing::write(data / "settings.json", "{}");
  core::testing::FakeWallClock clock{std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'000))};
  const std::shared_ptr<const core::FileStore> files = core::posix_file_store();

  // A failed PowerShell run leaves SharedKeyOpen unset, so the next start tries again, while the
  // keyboard is added all the same.
  windows_.answer("powershell -NoProfile", 1);
  keyboard_setup_thread(system_, data, *files, clock);
  EXPECT_TRUE(keyboard_in_user_profile(system_));
  EXPECT_FALSE(flag("SharedKeyOpen"));

  windows_.answer("powershell -NoProfile", 0);
  keyboard_setup_thread(system_, data, *files, clock);
  EXPECT_TRUE(flag("SharedKeyOpen"));
  keyboard_setup_thread(system_, data, *files, clock);
  // Three runs give two calls: the first failed, the second succeeded and set the flag, and the
  // third found it set.
  EXPECT_THAT(calls_of("powershell"),
              ElementsAre(ElementsAre("powershell", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", access_script()),
                          ElementsAre("powershell", "-NoProfile", "-ExecutionPolicy", "Bypass", "-Command", access_script())));
  EXPECT_EQ(access_script(),
            "$k = 'HKCU:\\Software\\Quorlen\\Kiv\\Shared'; $null = New-Item $k -Force -ErrorAction SilentlyContinue; "
            "$a = Get-Acl $k; $a.AddAccessRule((New-Object System.Security.AccessControl.RegistryAccessRule((New-Object "
            "System.Security.Principal.SecurityIdentifier 'S-1-15-2-1'), 'ReadKey', 'ContainerInherit', 'None', "
            "'Allow'))); Set-Acl $k $a");
  auto mirrored = registry_.registry().open_user_key(core::kSharedKeyPath);
  ASSERT_TRUE(mirrored.ok());
  EXPECT_EQ(core::registry_text(*(*mirrored)->value("settings.json")), "{}");
}

}  // namespace
}  // namespace kiv::app

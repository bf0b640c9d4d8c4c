/*
 * Checks the probes against a fake registry, environment and sc answers supplied by the fixture,
 * and finally against the files that the text service's own registration writes. Within a test,
 * each step adds to the state left by the steps before it, so the expectations depend on their
 * order. The sc parser is also tested directly on raw output.
 */
#include "app/src/system/probes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/registry/file_backed_registry.h"
#include "app/src/testing/system_test.h"
#include "tsf/src/linux/file_registration.h"
#include "tsf/src/registration.h"

namespace kiv::app {
namespace {

using testing::FakeRegistry;
using testing::SystemTest;
using ::testing::ElementsAre;

using ProbesTest = SystemTest;

TEST_F(ProbesTest, TheKeyboardListIsScannedUnderEveryLanguageWithFullUpperCasing) {
  EXPECT_FALSE(keyboard_in_user_profile(system_));
  registry_.add_key(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\bn-BD");
  registry_.put_number(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\en-US", "0409:00000409", 1);
  // One language key is empty and the other holds only a plain layout, so the scan passes through
  // both without a match.
  EXPECT_FALSE(keyboard_in_user_profile(system_));

  // Another language's entry, the class in lower case: still the keyboard.
  registry_.put_number(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\en-US",
                       "0409:{2cf33833-82fa-4121-a523-2caa8743490d}{db2363e2-0896-4ad3-996c-b59085697701}", 1);
  EXPECT_TRUE(keyboard_in_user_profile(system_));

  // A language key that refuses to open is skipped.
  registry_.refuse(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\en-US");
  // The only matching entry sits under the refused key, so the answer turns false although the
  // entry still exists.
  EXPECT_FALSE(keyboard_in_user_profile(system_));
  add_to_keyboard_list("as-IN");
  // The refused en-US key is still in the list, and it must not stop the scan from finding the
  // entry under as-IN.
  EXPECT_TRUE(keyboard_in_user_profile(system_));

  // Characters around the class do not matter, but a class that is cut short does not match.
  EXPECT_TRUE(names_text_service("x2cf33833-82fa-4121-a523-2caa8743490dx"));
  EXPECT_FALSE(names_text_service("2CF33833-82FA-4121-A523"));
}

TEST_F(ProbesTest, ArchitectureAndViews) {
  EXPECT_EQ(processor_architecture(system_), "");
  EXPECT_TRUE(is_64bit_windows(system_));  // unknown counts as 64-bit
  // The registry holds no architecture yet, so the environment's value decides.
  env_["PROCESSOR_ARCHITECTURE"] = "x86";
  EXPECT_FALSE(is_64bit_windows(system_));
  // The machine's own answer, always from the 64-bit view, wins.
  set_architecture("X86");
  // The environment still says "x86", so an upper-case answer can only have come from the
  // registry. The comparison with "x86" is exact, which is why "X86" counts as 64-bit.
  EXPECT_EQ(processor_architecture(system_), "X86");
  EXPECT_TRUE(is_64bit_windows(system_));
  set_architecture("x86");
  EXPECT_EQ(machine_view(system_), RegistryView::kNone);

  // 32-bit Windows reads the installation's keys without a view flag.
  set_installed("0.1.9", RegistryView::kNone);
  EXPECT_EQ(installed_version(system_), "0.1.9");
  EXPECT_FALSE(tip_registered(system_));
  const auto accesses = registry_.accesses();
  // tip_registered reads the architecture first and looks up its own key last, so the last access
  // shows which view that reading led to.
  EXPECT_EQ(accesses.back(), (FakeRegistry::Access{Hive::kLocalMachine, kTip, RegistryView::kNone}));
  EXPECT_EQ(accesses.front().view, RegistryView::k64);  // the architecture
}

TEST_F(ProbesTest, InstalledVersionAndServerPaths) {
  EXPECT_EQ(installed_version(system_), std::nullopt);
  registry_.add_key(Hive::kLocalMachine, kUninstall, RegistryView::k64);
  // The uninstall key alone is not enough: without a DisplayVersion value there is no version.
  EXPECT_EQ(installed_version(system_), std::nullopt);
  set_installed("0.2.0");
  EXPECT_EQ(installed_version(system_), "0.2.0");

  EXPECT_EQ(inproc_server_path(system_, RegistryView::k64), std::nullopt);
  // Only the 32-bit view gets a path, so the two lookups below prove that one view's registration
  // does not leak into the other.
  registry_.put_text(Hive::kLocalMachine, kInproc, "", "C:\\Kiv\\tsf-0.1.9\\x86\\kiv_tsf.dll", RegistryView::k32);
  EXPECT_EQ(inproc_server_path(system_, RegistryView::k32), "C:\\Kiv\\tsf-0.1.9\\x86\\kiv_tsf.dll");
  EXPECT_EQ(inproc_server_path(system_, RegistryView::k64), std::nullopt);
  // A number is no path.
  registry_.put_number(Hive::kLocalMachine, kInproc, "", 1, RegistryView::k64);
  EXPECT_EQ(inproc_server_path(system_, RegistryView::k64), std::nullopt);
}

TEST_F(ProbesTest, TextInputServiceFromScOutput) {
  EXPECT_EQ(probe_text_input_service(system_), std::nullopt);  // neither exists
  // The numbers are the start type and the state: 4 and 1 give disabled and not running, while 2
  // and 4 below give the reverse.
  windows_.service("TabletInputService", 4, 1);
  EXPECT_EQ(probe_text_input_service(system_), (TextInputServiceState{"TabletInputService", true, false}));
  windows_.service("TextInputManagementService", 2, 4);
  // Both services exist now, and the name listed first in kServiceNames wins.
  EXPECT_EQ(probe_text_input_service(system_), (TextInputServiceState{"TextInputManagementService", false, true}));
  windows_.clear_calls();
  (void)probe_text_input_service(system_);
  // The first name answered qc, so TabletInputService is not asked at all.
  EXPECT_THAT(windows_.calls(), ElementsAre(ElementsAre("sc", "qc", "TextInputManagementService"),
                                            ElementsAre("sc", "query", "TextInputManagementService")));

  // Without the tools nothing is found.
  SystemTools nowhere(std::nullopt, *runner_);
  EXPECT_EQ(probe_text_input_service(SystemAccess{registry_, nowhere, profiles_, admin_, system_.env,
                                                  system_.program, install_, system_.display_name}),
            std::nullopt);
}

// The cases fix the parser's edges. "2 : 4" is cut at the second colon and leaves 2; an empty
// value does not stop the search from reaching a later line; an invalid byte is harmless before
// the label, but after the colon it becomes the value's first character and hides the 4.
TEST(ScOutput, TheValueAfterTheFirstColon) {
  const struct {
    const char* output;
    bool disabled;
  } cases[] = {
      {"        START_TYPE         : 4   DISABLED\r\n", true},
      {"        START_TYPE         : 2   AUTO_START\r\n", false},
      {"        START_TYPE         :\r\n", false},
      {"        START_TYPE         :   \r\n        START_TYPE : 4\r\n", true},
      {"START_TYPE: 2 : 4\n", false},
      {"START_TYPE :\xff 4\n", false},
      {"\xff START_TYPE : 4\n", true},
      {"STATE : 4\n", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sc_field_is_4(c.output, "START_TYPE"), c.disabled) << c.output;
  // A 4 belonging to another field must not be taken for the one asked about.
  EXPECT_FALSE(sc_field_is_4("START_TYPE : 4\n", "STATE"));
}

// The probes read what the text service's own registration writes on the
// file-backed registry.
TEST_F(ProbesTest, TheTextServicesRegistrationIsWhatTheProbesSee) {
  const RegistryFolders folders = RegistryFolders::in(dir_ / "registry");
  FileBackedRegistry files(folders);
  auto classes = tsf::file_class_registry(folders.classes);
  auto profiles = tsf::file_keyboard_profiles(folders.machine);
  const std::string dll = library("tsf-0.1.9/x64/kiv_tsf.dll");
  ASSERT_EQ(tsf::register_server(*classes, *profiles, dll), tsf::kSOk);

  auto input = registry_input_profiles(files);
  // The registry and the keyboard list are swapped together, so what install_layout_or_tip writes
  // lands where the probes look.
  SystemAccess on_files{files, tools_, *input, admin_, system_.env, system_.program, install_, system_.display_name};
  EXPECT_TRUE(tip_registered(on_files));
  EXPECT_EQ(inproc_server_path(on_files, RegistryView::k64), dll);
  // Registering the service does not put it in the user's keyboard list; that takes the separate
  // install step below.
  EXPECT_FALSE(keyboard_in_user_profile(on_files));
  input->install_layout_or_tip(kKeyboardEntry);
  EXPECT_TRUE(keyboard_in_user_profile(on_files));
}

}  // namespace
}  // namespace kiv::app

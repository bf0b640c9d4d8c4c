/*
 * Checks registration from two sides. The fakes log each call and can fail at a chosen step, which
 * pins down the order and the exact texts; these tests enter through dll_register_server and
 * dll_unregister_server, so finding the library's path is covered too. Off Windows,
 * register_server and unregister_server also run on the file-backed stores, which are read back to
 * see what is there and what is left. The last test covers the search for the install folder.
 */
#include "tsf/src/registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/src/testing/scratch_folder.h"
#include "tsf/src/entry_points.h"
#include "tsf/src/linux/file_registration.h"
#include "tsf/src/testing/fake_platform.h"

namespace kiv::tsf {
namespace {

// Spelled out, not taken from class_key_path(), so a change of the identifier or of its formatting
// fails the tests.
const std::string kClass = "CLSID\\{2CF33833-82FA-4121-A523-2CAA8743490D}";
const std::string kTip = "{2CF33833-82FA-4121-A523-2CAA8743490D}";

// The complete log of a successful registration. "@" is a key's default value, and the "0 TRUE"
// after the library is the icon index and the enabled flag.
std::vector<std::string> registration_log(const std::string& library) {
  return {
      "create " + kClass,
      "set " + kClass + " @ = Kiv Keyboard - Quorlen",
      "create " + kClass + "\\InprocServer32",
      "set " + kClass + "\\InprocServer32 @ = " + library,
      "set " + kClass + "\\InprocServer32 ThreadingModel = Apartment",
      "profile manager",
      "RegisterProfile " + kTip + " 0x0845 {DB2363E2-0896-4AD3-996C-B59085697701} "
          "Kiv Keyboard - Quorlen | " + library + " 0 TRUE",
      "category manager",
      "RegisterCategory " + kTip + " {34745C63-B2F0-4784-8B67-5E12C8701A31}",
      "RegisterCategory " + kTip + " {49D2F9CF-1F5E-11D7-A6D3-00065B84435C}",
      "RegisterCategory " + kTip + " {13A016DF-560B-46CD-947A-4C3AF1E0E35D}",
  };
}

class RegistrationTest : public ::testing::Test {
 protected:
  RegistrationTest() : dir_(core::testing::scratch_folder()), fakes_(dir_) {}

  // Members are initialized in the order of declaration, so dir_ must stay above fakes_, which is
  // built from it.
  std::filesystem::path dir_;
  testing::TestModule fakes_;
};

TEST_F(RegistrationTest, RegistersTheClassTheProfileAndThreeCategoriesInOrder) {
  EXPECT_EQ(dll_register_server(*fakes_.module), kSOk);
  const std::string library = "/opt/kiv/tsf-1/x64/kiv_tsf.so";
  EXPECT_EQ(fakes_.log->lines, registration_log(library));
  // Again: the same values, overwritten.
  fakes_.log->lines.clear();
  EXPECT_EQ(dll_register_server(*fakes_.module), kSOk);
  EXPECT_EQ(fakes_.log->lines, registration_log(library));
}

TEST_F(RegistrationTest, TheFirstFailingStepEndsRegistrationWithItsResult) {
  // Win32 error 5 is access denied, 0x80070005 as an HRESULT.
  const HResult denied = hresult_from_win32(5);
  // Each text is the beginning of a log line, and together they reach the class, the profile and
  // the categories. The last one names the second category, so the first has been registered by
  // the time it fails.
  for (const std::string& step :
       {"create " + kClass, "set " + kClass + "\\InprocServer32 ThreadingModel",
        std::string("profile manager"), std::string("RegisterProfile"),
        "RegisterCategory " + kTip + " {49D2F9CF"}) {
    fakes_.log->lines.clear();
    fakes_.log->fail_at = step;
    fakes_.log->failure = denied;
    EXPECT_EQ(dll_register_server(*fakes_.module), denied) << step;
    // rfind from position 0 equals 0 only if the line starts with the step. As that is the last
    // line logged, nothing was tried after the failure.
    EXPECT_EQ(fakes_.log->lines.back().rfind(step, 0), 0u) << step;
  }
}

TEST_F(RegistrationTest, AnUnreadableLibraryPathRegistersNothing) {
  // Win32 error 122 says that a buffer is too small. The library's path is needed before the first
  // registry call, so the log stays empty.
  fakes_.file->failure = hresult_from_win32(122);
  EXPECT_EQ(dll_register_server(*fakes_.module), hresult_from_win32(122));
  EXPECT_TRUE(fakes_.log->lines.empty());
}

TEST_F(RegistrationTest, UnregistrationTriesEveryStepAndSucceeds) {
  // The text names no category, so it fits all three removals. Each of them is still logged, and
  // the profile and the class follow.
  fakes_.log->fail_at = "UnregisterCategory";
  EXPECT_EQ(dll_unregister_server(*fakes_.module), kSOk);
  EXPECT_EQ(fakes_.log->lines,
            (std::vector<std::string>{
                "category manager",
                "UnregisterCategory " + kTip + " {34745C63-B2F0-4784-8B67-5E12C8701A31}",
                "UnregisterCategory " + kTip + " {49D2F9CF-1F5E-11D7-A6D3-00065B84435C}",
                "UnregisterCategory " + kTip + " {13A016DF-560B-46CD-947A-4C3AF1E0E35D}",
                "profile manager",
                "UnregisterProfile " + kTip + " 0x0845 {DB2363E2-0896-4AD3-996C-B59085697701}",
                "delete " + kClass}));
  fakes_.log->lines.clear();
  fakes_.log->fail_at = "category manager";
  EXPECT_EQ(dll_unregister_server(*fakes_.module), kSOk);
  // The three category removals fall away with their manager. What remains is the failed request
  // for it, the profile manager, the profile's removal and the class's deletion.
  EXPECT_EQ(fakes_.log->lines.size(), 4u);
}

#ifndef _WIN32
// The file-backed registry is the Linux stand-in (on Windows its deepest
// category paths pass the 260 characters of a plain path, too).
TEST_F(RegistrationTest, TheFileStoresHoldWhatWasRegisteredUntilUnregistered) {
  // The class and the profile go to separate roots, as the two seams are separate stores.
  const RegistryRoots roots{dir_ / "HKCR", dir_ / "HKLM"};
  auto classes = file_class_registry(roots.classes);
  auto profiles = file_keyboard_profiles(roots.machine);
  // Far past the 1024 units of a fixed buffer: registered whole.
  const std::filesystem::path library = dir_ / std::string(1100, 'k') / "kiv_tsf.so";

  ASSERT_EQ(register_server(*classes, *profiles, library), kSOk);
  EXPECT_EQ(registered_library(roots.classes, kTextServiceClsid), library.string());
  const auto profile =
      registered_profile(roots.machine, kTextServiceClsid, kProfileLangId, kProfileGuid);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->description, "Kiv Keyboard - Quorlen");
  EXPECT_EQ(profile->icon_file, library.string());
  EXPECT_TRUE(profile->enabled);
  EXPECT_EQ(registered_categories(roots.machine, kTextServiceClsid).size(), 3u);

  EXPECT_EQ(unregister_server(*classes, *profiles), kSOk);
  EXPECT_FALSE(registered_library(roots.classes, kTextServiceClsid));
  EXPECT_FALSE(registered_profile(roots.machine, kTextServiceClsid, kProfileLangId, kProfileGuid));
  EXPECT_TRUE(registered_categories(roots.machine, kTextServiceClsid).empty());
  // Nothing registered at all, not even the roots.
  auto empty_classes = file_class_registry(dir_ / "none" / "HKCR");
  auto empty_profiles = file_keyboard_profiles(dir_ / "none" / "HKLM");
  EXPECT_EQ(unregister_server(*empty_classes, *empty_profiles), kSOk);
  auto rootless = file_class_registry(std::nullopt);
  EXPECT_EQ(unregister_server(*rootless, *empty_profiles), kSOk);
}

TEST_F(RegistrationTest, TheRegistryRootsLieBesideTheUserRoot) {
  // The lookup stands for the environment and knows one variable. Both roots are built below its
  // value, as kiv/registry/HKCR and kiv/registry/HKLM.
  const auto roots = registry_roots([&](std::string_view name) -> std::optional<std::string> {
    if (name == "XDG_CONFIG_HOME") return "/home/u/.config";
    return std::nullopt;
  });
  ASSERT_TRUE(roots);
  EXPECT_EQ(roots->classes, std::filesystem::path("/home/u/.config/kiv/registry/HKCR"));
  EXPECT_EQ(roots->machine, std::filesystem::path("/home/u/.config/kiv/registry/HKLM"));
  // With no variable set there is nothing to build on, and the answer is no roots.
  EXPECT_FALSE(registry_roots([](std::string_view) { return std::nullopt; }));
}
#endif

TEST(InstallDirTest, LooksBesideTheLibraryAndTwoFoldersUpNeverAtARoot) {
  const std::filesystem::path dir = core::testing::scratch_folder();
  // Counted from the library's own folder x64, one up is tsf-1, two up is kiv and three up is the
  // scratch folder.
  const std::filesystem::path library = dir / "kiv" / "tsf-1" / "x64" / "kiv_tsf.so";
  std::filesystem::create_directories(library.parent_path());
  EXPECT_FALSE(find_install_dir(library));
  std::filesystem::create_directories(dir / "art");  // three up: too far
  EXPECT_FALSE(find_install_dir(library));
  std::filesystem::create_directories(dir / "kiv" / "art");
  // Two folders up is still within reach, and the answer is the folder that holds "art", not "art"
  // itself.
  EXPECT_EQ(find_install_dir(library), dir / "kiv");
  std::filesystem::create_directories(dir / "kiv" / "tsf-1" / "x64" / "art");
  // Both kiv and x64 now hold an "art" folder; the one beside the library wins.
  EXPECT_EQ(find_install_dir(library), library.parent_path());
  // This library's own folder is the root, which is not accepted as an install folder.
  EXPECT_FALSE(find_install_dir("/kiv_tsf.so"));
}

}  // namespace
}  // namespace kiv::tsf

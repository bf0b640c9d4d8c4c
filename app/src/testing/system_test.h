// The tests' machine: a fake registry, the stand-in Windows folder with its
// logging tools run for real, the fake keyboard list (adding to the fake
// registry), the page host's scripted administrator runs, an install folder
// and an environment of the test's own, all in the test's scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "app/src/system/probes.h"
#include "app/src/testing/fake_registry.h"
#include "app/src/testing/fake_system.h"
#include "app/src/testing/stand_in_windows.h"
#include "app/src/window/scripted_admin.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app::testing {

// The fixture lays out a whole machine in memory and in one scratch folder, and hands it to the
// code under test as system_. Members are initialised in the order they are declared, so dir_ must
// stay ahead of install_ and windows_, which build their paths from it, and system_ must stay
// last, because it is given all the others.
class SystemTest : public ::testing::Test {
 protected:
  static constexpr const char* kUninstall =
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{76DD184B-88F3-4DDE-80DD-AC0096DA51C9}_is1";
  static constexpr const char* kEnvironment = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
  static constexpr const char* kInproc =
      "SOFTWARE\\Classes\\CLSID\\{2CF33833-82FA-4121-A523-2CAA8743490D}\\InprocServer32";
  static constexpr const char* kTip = "SOFTWARE\\Microsoft\\CTF\\TIP\\{2CF33833-82FA-4121-A523-2CAA8743490D}";
  static constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

  ~SystemTest() override {
    // The error_code overload reports a failure instead of throwing, since an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  void set_architecture(const std::string& arch) {
    registry_.put_text(Hive::kLocalMachine, kEnvironment, "PROCESSOR_ARCHITECTURE", arch, RegistryView::k64);
  }
  // The default view suits a 64-bit machine; healthy_machine passes kNone for "x86".
  void set_installed(const std::string& version, RegistryView view = RegistryView::k64) {
    registry_.put_text(Hive::kLocalMachine, kUninstall, "DisplayVersion", version, view);
  }
  // An existing library file below the install folder.
  std::string library(const std::string& relative) {
    // For example "tsf-0.1.9/x64/kiv_tsf.dll" becomes Kiv/tsf-0.1.9/x64/kiv_tsf.dll below the
    // scratch folder.
    const std::filesystem::path path = install_ / relative;
    core::testing::write(path, "library");
    return path.string();
  }
  void add_to_keyboard_list(const std::string& language = "bn-BD") {
    // The entry lies in the current user's hive, below the language's own key, so each language
    // needs its own call.
    registry_.put_number(Hive::kCurrentUser, std::string(kUserProfileKey) + "\\" + language,
                         std::string(kKeyboardEntry), 1);
  }
  // A machine on which everything is in place.
  void healthy_machine(const std::string& arch = "AMD64") {
    // Build 22631 with "Windows 10 Pro" is deliberate data: Windows 11, which starts at build
    // 22000, still carries a Windows 10 product name in the registry.
    registry_.put_number(Hive::kLocalMachine, kWindowsKey, "CurrentMajorVersionNumber", 10, RegistryView::k64);
    registry_.put_text(Hive::kLocalMachine, kWindowsKey, "CurrentBuild", "22631", RegistryView::k64);
    registry_.put_text(Hive::kLocalMachine, kWindowsKey, "ProductName", "Windows 10 Pro", RegistryView::k64);
    registry_.put_text(Hive::kLocalMachine, kWindowsKey, "DisplayVersion", "23H2", RegistryView::k64);
    set_architecture(arch);
    // A 32-bit Windows has no separate 64-bit registry view, so "x86" uses kNone here and for the
    // keys below.
    set_installed("0.1.9", arch == "x86" ? RegistryView::kNone : RegistryView::k64);
    const RegistryView view = arch == "x86" ? RegistryView::kNone : RegistryView::k64;
    registry_.add_key(Hive::kLocalMachine, kTip, view);
    // An empty value name writes the key's default value, where COM looks for the library's path.
    // library() creates the file as well, so the registered path exists.
    registry_.put_text(Hive::kLocalMachine, kInproc, "", library("tsf-0.1.9/x64/kiv_tsf.dll"), view);
    if (arch != "x86") {
      // On 64-bit Windows, 32-bit programs see their own view of this key, so they need a
      // registration that names a 32-bit library.
      registry_.put_text(Hive::kLocalMachine, kInproc, "", library("tsf-0.1.9/x86/kiv_tsf.dll"), RegistryView::k32);
    }
    add_to_keyboard_list();
    windows_.service("TextInputManagementService", 2, 4);
  }

  // The logged calls of one tool.
  std::vector<std::vector<std::string>> calls_of(const std::string& tool) const {
    std::vector<std::vector<std::string>> out;
    for (auto& call : windows_.calls()) {
      if (call.front() == tool) out.push_back(call);
    }
    return out;
  }

  std::filesystem::path dir_ = core::testing::scratch_folder();
  std::filesystem::path install_ = dir_ / "Kiv";
  std::map<std::string, std::string> env_;
  FakeRegistry registry_;
  StandInWindows windows_{dir_ / "Windows"};
  std::unique_ptr<ToolRunner> runner_ = system_tool_runner();
  SystemTools tools_{windows_.folder(), *runner_};
  FakeInputProfiles profiles_{&registry_};
  ScriptedAdminRunner admin_;
  std::optional<std::string> display_name_;
  SystemAccess system_{registry_,
                       tools_,
                       profiles_,
                       admin_,
                       [this](std::string_view name) -> std::optional<std::string> {
                         // find() leaves env_ unchanged, where operator[] would add the name. A
                         // variable set to "" is returned as an empty text, while one that was not
                         // set gives nullopt.
                         auto it = env_.find(std::string(name));
                         if (it == env_.end()) return std::nullopt;
                         return it->second;
                       },
                       [] { return core::Result<std::filesystem::path>(std::filesystem::path("/opt/kiv/kiv")); },
                       install_,
                       [this] { return display_name_; }};
};

}  // namespace kiv::app::testing

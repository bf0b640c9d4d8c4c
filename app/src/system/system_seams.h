// The smaller Windows seams of the installation work, each with its Linux
// stand-in (system_posix.cc) and its Windows adapter (win32/):
//   InputProfiles  adds a keyboard to the user's keyboard list;
//   AdminRunner    runs the program again as an administrator, waiting for
//                  it or not;
//   account_display_name: who the user is;
//   current_exe_path: which executable this is (the shell's
//                  running_program).
// Fakes for tests are in app/src/testing/fake_system.h. Any thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/registry/registry.h"
#include "app/src/shell/desktop.h"
#include "app/src/system/system_tools.h"
#include "core/src/base/result.h"

namespace kiv::app {

class InputProfiles {
 public:
  virtual ~InputProfiles() = default;
  // Windows' InstallLayoutOrTip with the entry ("0845:{class}{profile}")
  // and no flags; its outcome is not reported. Linux writes the entry as a
  // value of the language's key in the user's language profile, where the
  // probes look for it.
  virtual void install_layout_or_tip(std::string_view entry) = 0;
};

// Linux: on the registry the probes read.
std::unique_ptr<InputProfiles> registry_input_profiles(Registry& registry);
// Windows: "input.dll"; elsewhere the registry one.
std::unique_ptr<InputProfiles> system_input_profiles(Registry& registry);

// How an elevated run ended: declined (the user said no, or no
// administrator could be had), or the program's exit code.
struct AdminRun {
  bool started = false;
  int exit_code = 1;
};

class AdminRunner {
 public:
  virtual ~AdminRunner() = default;
  // Runs `program` with the one parameter as an administrator, hidden, and
  // waits for it without a time limit.
  virtual AdminRun run_as_admin(const std::filesystem::path& program, std::string_view parameter) = 0;
  // Starts `program` with `args` as an administrator, hidden, and does not
  // wait for it. False when the user declined or it could not be started.
  virtual bool start_as_admin(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;
};

// Windows: ShellExecuteExW with "runas". Linux: runs or starts the program
// directly through `runner` (there is no one to ask).
std::unique_ptr<AdminRunner> system_admin_runner(ToolRunner& runner);

// The account's full name (Windows' display name, the Linux account's
// full-name field); none when it cannot be had or is empty.
std::optional<std::string> account_display_name();

// The running executable's path; empty when the system cannot tell it.
inline std::filesystem::path current_exe_path() {
  core::Result<std::filesystem::path> program = running_program();
  return program ? std::move(*program) : std::filesystem::path();
}

}  // namespace kiv::app

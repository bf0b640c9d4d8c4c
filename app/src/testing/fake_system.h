// For tests: the keyboard list, the administrator runs and the tool runs
// as fakes that log what they were asked. The keyboard list can add the
// entry to a registry the way the Linux stand-in does; an administrator
// run or start is declined, or runs a given function in place of the
// elevated copy (a run answers its exit code); a tool answers with the run
// scripted for its name and may run a hook (to play the elevated step
// writing its result, say). Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/system/system_seams.h"

namespace kiv::app {

class FakeInputProfiles final : public InputProfiles {
 public:
  // With a registry the entry is added there; without one nothing changes.
  explicit FakeInputProfiles(Registry* registry = nullptr);
  void install_layout_or_tip(std::string_view entry) override;
  std::vector<std::string> calls() const;

 private:
  std::unique_ptr<InputProfiles> adder_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

class FakeAdminRunner final : public AdminRunner {
 public:
  // Without `elevated` every request is declined.
  explicit FakeAdminRunner(std::function<int()> elevated = {}) : elevated_(std::move(elevated)) {}
  void set_elevated(std::function<int()> elevated) {
    std::lock_guard lock(mutex_);
    elevated_ = std::move(elevated);
  }
  AdminRun run_as_admin(const std::filesystem::path& program, std::string_view parameter) override;
  bool start_as_admin(const std::filesystem::path& program, const std::vector<std::string>& args) override;
  // "program parameter" per run.
  std::vector<std::string> calls() const;
  // Each start as the program followed by its arguments.
  std::vector<std::vector<std::string>> starts() const;

 private:
  std::function<int()> elevated_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::vector<std::string>> starts_;
};

// Tools are told apart by their file name without the suffix ("schtasks");
// a start starts nothing, is logged and succeeds.
class FakeToolRunner final : public ToolRunner {
 public:
  // The run a tool gets; a tool without one is not started.
  void script(const std::string& tool, ToolRun run);
  // Runs after a started tool's run, with the call as calls() logs it.
  std::function<void(const std::vector<std::string>& argv)> on_run;

  ToolRun run(const std::filesystem::path& program, const std::vector<std::string>& args, bool capture) override;
  core::Status start(const std::filesystem::path& program, const std::vector<std::string>& args) override;
  core::Status start_hidden(const std::filesystem::path& program, const std::vector<std::string>& args) override;
  // Each run as the tool's name followed by its arguments.
  std::vector<std::vector<std::string>> calls() const;

  struct Start {
    std::string program;  // the whole path
    std::vector<std::string> args;
    bool hidden = false;
  };
  std::vector<Start> starts() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ToolRun, std::less<>> runs_;
  std::vector<std::vector<std::string>> calls_;
  std::vector<Start> starts_;
};

}  // namespace kiv::app

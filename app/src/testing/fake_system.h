// For tests: the keyboard list and the tool runs as fakes that log what
// they were asked. The keyboard list can add the entry to a registry the way
// the Linux stand-in does; a tool answers with the run scripted for its name
// and may run a hook (to play the elevated step writing its result, say).
// The administrator runs are the page host's ScriptedAdminRunner
// (app/src/window/scripted_admin.h). Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/system/system_seams.h"

namespace kiv::app::testing {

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

}  // namespace kiv::app::testing

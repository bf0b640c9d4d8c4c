// The page host's administrator runs, which tests use too: each run or
// start is logged and declined, or runs a given function in place of the
// elevated copy (a run answers its exit code). A stand-in of a program that
// no person sits at, not test support: kiv-page-host links it. Thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/src/system/system_seams.h"

namespace kiv::app {

class ScriptedAdminRunner final : public AdminRunner {
 public:
  // Without `elevated` every request is declined.
  explicit ScriptedAdminRunner(std::function<int()> elevated = {}) : elevated_(std::move(elevated)) {}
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

}  // namespace kiv::app

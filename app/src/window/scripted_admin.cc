/*
 * Answers requests for administrator rights without a person: each is logged, then declined if no
 * function is set, or answered by calling that function.
 */
#include "app/src/window/scripted_admin.h"

namespace kiv::app {

AdminRun ScriptedAdminRunner::run_as_admin(const std::filesystem::path& program, std::string_view parameter) {
  std::function<int()> elevated;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(program.string() + " " + std::string(parameter));
    // Copied under the lock and called after its release, so the function may itself use this
    // object.
    elevated = elevated_;
  }
  if (!elevated) return {};
  return {true, elevated()};
}

bool ScriptedAdminRunner::start_as_admin(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::function<int()> elevated;
  {
    std::lock_guard lock(mutex_);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    starts_.push_back(std::move(argv));
    elevated = elevated_;
  }
  // When granted, the function runs before this returns, and its exit code is dropped.
  if (!elevated) return false;
  (void)elevated();
  return true;
}

std::vector<std::string> ScriptedAdminRunner::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::vector<std::string>> ScriptedAdminRunner::starts() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

}  // namespace kiv::app

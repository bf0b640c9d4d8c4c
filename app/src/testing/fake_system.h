// For tests: the keyboard list and the administrator runs as fakes that
// log what they were asked. The keyboard list can add the entry to a
// registry the way the Linux stand-in does; an administrator run is
// declined, or runs a given function in place of the elevated copy and
// answers its exit code.
#pragma once

#include <functional>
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
  void set_elevated(std::function<int()> elevated) { elevated_ = std::move(elevated); }
  AdminRun run_as_admin(const std::filesystem::path& program, std::string_view parameter) override;
  // "program parameter" per request.
  std::vector<std::string> calls() const;

 private:
  std::function<int()> elevated_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace kiv::app

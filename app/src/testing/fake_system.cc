#include "app/src/testing/fake_system.h"

namespace kiv::app {

FakeInputProfiles::FakeInputProfiles(Registry* registry)
    : adder_(registry ? registry_input_profiles(*registry) : nullptr) {}

void FakeInputProfiles::install_layout_or_tip(std::string_view entry) {
  {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(entry);
  }
  if (adder_) adder_->install_layout_or_tip(entry);
}

std::vector<std::string> FakeInputProfiles::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

AdminRun FakeAdminRunner::run_as_admin(const std::filesystem::path& program, std::string_view parameter) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(program.string() + " " + std::string(parameter));
  }
  if (!elevated_) return {};
  return {true, elevated_()};
}

std::vector<std::string> FakeAdminRunner::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace kiv::app

// For tests: the keyboard list and the elevator as fakes that log what
// they were asked. The keyboard list can add the entry to a registry the
// way the Linux stand-in does; the elevator declines, or runs a given
// function in place of the elevated copy and answers its exit code.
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

class FakeElevator final : public Elevator {
 public:
  // Without `elevated` every request is declined.
  explicit FakeElevator(std::function<int()> elevated = {}) : elevated_(std::move(elevated)) {}
  void set_elevated(std::function<int()> elevated) { elevated_ = std::move(elevated); }
  Elevation run_elevated(const std::filesystem::path& program, std::string_view parameter) override;
  // "program parameter" per request.
  std::vector<std::string> calls() const;

 private:
  std::function<int()> elevated_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace kiv::app

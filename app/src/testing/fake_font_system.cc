/*
 * Logs each call in order, and copies real files unless the target's name is marked as refused.
 * One mutex guards both the log and the refused names.
 */
#include "app/src/testing/fake_font_system.h"

#include <algorithm>
#include <system_error>

namespace kiv::app::testing {

namespace fs = std::filesystem;

core::Status FakeFontSystem::copy_font(const fs::path& from, const fs::path& to) {
  // Logged before the refusal check, so refused copies show up in calls() too.
  log("copy " + to.filename().string());
  {
    // The lock ends before the copy, and log() above takes the same non-recursive mutex, so it
    // must not be called inside this block.
    std::lock_guard lock(mutex_);
    if (failing_.contains(to.filename().string())) return core::Error::io(to.string() + ": refused");
  }
  std::error_code ec;
  // Without copy options, an existing target is an error and is not overwritten.
  fs::copy_file(from, to, ec);
  if (ec) return core::Error::io(to.string() + ": " + ec.message());
  return {};
}

void FakeFontSystem::add_font(const fs::path& path) { log("add " + path.string()); }
void FakeFontSystem::remove_font(const fs::path& path) { log("remove " + path.string()); }
void FakeFontSystem::announce_change() { log("announce"); }

void FakeFontSystem::fail_copy(std::string file_name) {
  std::lock_guard lock(mutex_);
  failing_.insert(std::move(file_name));
}

std::vector<std::string> FakeFontSystem::calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

int FakeFontSystem::announcements() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), "announce"));
}

void FakeFontSystem::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void FakeFontSystem::log(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

}  // namespace kiv::app::testing

/*
 * Calls are recorded under the mutex, and readers wait for a count before copying the record out.
 * A wait that times out is not reported: the reader returns what has arrived, so a test has to
 * check the size. keep_install_id() wakes nobody, because its reader does not wait.
 */
#include "app/src/testing/recording_services.h"

#include <chrono>

namespace kiv::app::testing {

template <class Pred>
void RecordingServices::wait(Pred pred) {
  std::unique_lock lock(mutex_);
  // The predicate runs with the mutex held and before the first sleep, so earlier arrivals count.
  changed_.wait_for(lock, std::chrono::seconds(10), pred);
}

void RecordingServices::keep_install_id(const std::filesystem::path& data_folder) {
  std::lock_guard lock(mutex_);
  install_ids_.push_back(data_folder);
}

std::vector<std::filesystem::path> RecordingServices::kept_install_ids() {
  std::lock_guard lock(mutex_);
  return install_ids_;
}

void RecordingServices::send_usage_ping(const std::filesystem::path& data_folder) {
  {
    std::lock_guard lock(mutex_);
    pings_.push_back(data_folder);
  }
  changed_.notify_all();
}

void RecordingServices::complete_sign_in(Application&, const std::string& link) {
  {
    std::lock_guard lock(mutex_);
    sign_ins_.push_back(link);
  }
  changed_.notify_all();
}

void RecordingServices::install_fonts(Application&) {
  {
    std::lock_guard lock(mutex_);
    ++font_installs_;
  }
  changed_.notify_all();
}

std::vector<std::filesystem::path> RecordingServices::pings(size_t n) {
  wait([&] { return pings_.size() >= n; });
  // The mutex was free for a moment, but the list only grows, so the count still holds.
  std::lock_guard lock(mutex_);
  return pings_;
}

std::vector<std::string> RecordingServices::sign_ins(size_t n) {
  wait([&] { return sign_ins_.size() >= n; });
  std::lock_guard lock(mutex_);
  return sign_ins_;
}

int RecordingServices::font_installs(int n) {
  wait([&] { return font_installs_ >= n; });
  std::lock_guard lock(mutex_);
  return font_installs_;
}

}  // namespace kiv::app::testing

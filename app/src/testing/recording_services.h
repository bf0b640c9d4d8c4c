// For tests: window services that record the pings, sign-ins and font
// installs the window asks for. They run on the window's detached threads,
// so the waits are bounded (ten seconds) rather than timed.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/state/window_services.h"

namespace kiv::app::testing {

class RecordingServices final : public WindowServices {
 public:
  void keep_install_id(const std::filesystem::path& data_folder) override;
  void send_usage_ping(const std::filesystem::path& data_folder) override;
  void complete_sign_in(Application& app, const std::string& link) override;
  void install_fonts(Application& app) override;

  // The folders whose installation id was asked for, without waiting: the
  // window asks on its own thread.
  std::vector<std::filesystem::path> kept_install_ids();
  // Wait until at least `n` of each have arrived, then give them all.
  std::vector<std::filesystem::path> pings(size_t n);
  std::vector<std::string> sign_ins(size_t n);
  int font_installs(int n);

 private:
  template <class Pred>
  void wait(Pred pred);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::filesystem::path> install_ids_;
  std::vector<std::filesystem::path> pings_;
  std::vector<std::string> sign_ins_;
  int font_installs_ = 0;
};

}  // namespace kiv::app::testing

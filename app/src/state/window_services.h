// The work that the settings window hands to the program's online and font
// parts: the usage ping at start, the completion of a browser sign-in and
// the installation of the fonts that ship with the program. Each runs on a
// detached thread of its own that the window starts (setup_app,
// open_signed_in_link), so an implementation may block.
//
// Owned by the program's composition root; outlives the window's threads.
#pragma once

#include <filesystem>
#include <string>

namespace kiv::app {

class Application;

class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // Writes the installation id when none is on disk yet, so that a start
  // that ends at once still leaves one; quick, on the window's start-up
  // thread before any detached one. Nothing where there is no ping.
  virtual void keep_install_id(const std::filesystem::path&) {}
  // Sends the daily usage ping; blocks until it is answered or times out.
  virtual void send_usage_ping(const std::filesystem::path& data_folder) = 0;
  // Finishes a browser sign-in from its "kiv://signed-in" link and tells the
  // page through the event "account".
  virtual void complete_sign_in(Application& app, const std::string& link) = 0;
  // Installs the fonts that ship with the program for the user.
  virtual void install_fonts(Application& app) = 0;
};

// For a program built without its online and font parts: nothing is sent,
// no sign-in is finished and no font is installed.
class OfflineServices final : public WindowServices {
 public:
  void send_usage_ping(const std::filesystem::path&) override {}
  void complete_sign_in(Application&, const std::string&) override {}
  void install_fonts(Application&) override {}
};

}  // namespace kiv::app

// The settings window's online work on the real site: the usage ping at
// start and the completion of a browser sign-in, whose outcome reaches the
// page as the event "account" through the window shell. The font
// installation is passed on to `fonts`, which the font part provides.
//
// Owned by the program's composition root beside the Account it lends.
// Its methods run on the detached threads that the window starts.
#pragma once

#include "app/src/account/account.h"
#include "app/src/state/application.h"
#include "app/src/state/window_services.h"

namespace kiv::app {

class AccountServices final : public WindowServices {
 public:
  AccountServices(Account& account, WindowServices& fonts) : account_(account), fonts_(fonts) {}

  void keep_install_id(const std::filesystem::path& data_folder) override {
    account_.keep_install_id(data_folder);
  }
  void send_usage_ping(const std::filesystem::path& data_folder) override {
    account_.send_usage_ping(data_folder);
  }
  void complete_sign_in(Application& app, const std::string& link) override {
    (void)account_.complete_sign_in(link, app.shell());
  }
  void install_fonts(Application& app) override { fonts_.install_fonts(app); }

 private:
  Account& account_;
  WindowServices& fonts_;
};

}  // namespace kiv::app

// The account side of the companion program: the signed-in profile and its
// refresh from the site, the browser sign-in from its start to its
// completion, the event slot the page takes the outcome from, and the
// usage ping.
//
// Owned by the program's composition root and shared by the page commands
// (main thread and the blocking pool), the sign-in completion threads and
// the ping thread; it holds no state of its own but the event slot, so any
// number of threads may use it at once. Every web request blocks its
// thread; none runs on the window's event thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/src/account/profile.h"
#include "app/src/account/random_source.h"
#include "app/src/online/timeouts.h"
#include "app/src/online/web_client.h"
#include "app/src/shell/window_shell.h"
#include "core/src/base/result.h"
#include "core/src/platform/clock.h"
#include "core/src/platform/user_folder.h"

namespace kiv::app {

inline constexpr std::string_view kProfilePath = "/api/kiv/me";

class Account {
 public:
  // `env` gives KIV_SITE, read afresh for every request.
  Account(WebClient& web, const core::WallClock& clock, const Timeouts& timeouts, RandomSource& random,
          std::filesystem::path data_folder, core::EnvLookup env);

  const std::filesystem::path& data_folder() const { return data_folder_; }

  // The stored profile (account.json with a token), or none.
  std::optional<Profile> profile() const;
  // Asks the site for the profile with the stored token and stores what it
  // sends. A 401 signs out here and gives none; any other failure gives the
  // stored profile. No token: none, and nothing is sent.
  std::optional<Profile> refresh();
  // Removes the token and the profile; the site is not told.
  void sign_out();

  // A new pending record, then the start page in the user's browser through
  // the shell. kCouldNotStart, with nothing written, when the system's
  // random source fails; kNoBrowser when the browser cannot be opened.
  core::Status start_sign_in(bool signup, WindowShell& shell);

  // Finishes a sign-in from the "kiv://signed-in" link: the token exchange,
  // the stored account, the outcome into the slot and as the event
  // "account", then the usage ping, whatever happened. Blocks for up to the
  // exchange's and the ping's time-outs. Gives the outcome.
  AccountEvent complete_sign_in(const std::string& link, WindowShell& shell);

  AccountEventSlot& events() { return events_; }

  void send_usage_ping(const std::filesystem::path& folder);
  // install_id() for the folder, for its side effect: the id on disk.
  void keep_install_id(const std::filesystem::path& folder);

 private:
  std::variant<Profile, std::string_view> exchange(const std::string& code, const std::string& verifier);

  WebClient& web_;
  const core::WallClock& clock_;
  const Timeouts& timeouts_;
  RandomSource& random_;
  const std::filesystem::path data_folder_;
  const core::EnvLookup env_;
  AccountEventSlot events_;
};

}  // namespace kiv::app

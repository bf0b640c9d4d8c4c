// The Linux window shell: a loopback HTTP bridge between the companion
// program and its page in a browser window (libmicrohttpd, one thread per
// connection, on 127.0.0.1 at a port the system picks). It serves the
// asset table, delivers page commands to the dispatcher on the main thread,
// streams the program's events and performs the shell operations; who may
// reach it is decided by BridgeGate, what it answers by BridgeHandler, from
// each request's head before its body is read, and how long a connection
// may take and how many outsiders may be open by ConnectionBook, whose
// watchdog thread ends the connections it names.
//
// Threads: run() is the main thread's event loop (MainLoop). Connection
// threads hand each command call to it: a POST waits for its answer; the
// page's call socket (call_socket.h) reads on in its connection's thread
// while its calls run, and each answer is written from the thread that
// answers. So calls from the page run at once and answer in any order; a
// call may wait as long as its command does (restart_to_update waits up to
// two minutes). emit, post and exit are for any thread.
//
// Owned by the program's composition root, which starts the browser at
// launch_address() and calls end() when the browser has gone.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/src/account/random_source.h"
#include "app/src/shell/window_shell.h"
#include "app/src/window/asset_table.h"
#include "app/src/window/page_permissions.h"
#include "app/src/window/security_policy.h"
#include "app/src/window/shell_operations.h"
#include "app/src/window/window_settings.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

struct BridgeConfig {
  std::shared_ptr<const AssetTable> assets;
  std::string frame_origin;  // the maker's site, for the policy
  PagePermissions permissions;
  WindowSettings window;
  PackageInfo package;
  std::string identifier;
  ShellDesktop desktop;  // outlives the shell
  RandomSource* random = nullptr;  // for the launch key and the session; outlives the shell
  // Times the connections' deadlines; the system's when none.
  std::shared_ptr<const core::MonotonicClock> clock;
  std::optional<std::filesystem::path> resource_folder;
  std::optional<std::filesystem::path> downloads_folder;
  // Brings the browser window forward; false when there is none.
  std::function<bool()> raise;
  // Runs once, when the browser has exchanged the launch key.
  std::function<void()> launched;
};

class BridgeShell final : public HostShell {
 public:
  // Binds the port and starts serving; an error when it cannot.
  static core::Result<std::unique_ptr<BridgeShell>> start(BridgeConfig config);
  ~BridgeShell() override;

  // "http://127.0.0.1:PORT"
  const std::string& origin() const;
  // Where the browser goes first: exchanges the launch key for the session.
  std::string launch_address() const;
  bool launch_key_spent() const;
  // How many pages listen to the program's events now.
  size_t open_event_streams() const;
  // Called with each theme the page sets.
  void on_theme(std::function<void(const std::optional<std::string>&)> observer);

  // Ends the loop once every call under way has answered.
  void end();

  int run(const Deliver& deliver, const std::function<void()>& on_ready) override;
  void post(std::function<void()> work) override;
  void emit(std::string_view name, std::string_view payload) override;
  bool raise_main_window() override;
  std::optional<std::filesystem::path> resource_folder() override;
  core::Status open_with_default_handler(std::string_view address) override;
  std::optional<std::filesystem::path> downloads_folder() override;
  void exit(int code) override;

  struct State;

 private:
  explicit BridgeShell(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace kiv::app

// What the companion program needs of the window that shows its page: send
// the page an event, bring the main window to the front, name the folders it
// reads from, open an address with the system's default handler, and end
// the event loop.
//
// One shell per settings-window process, owned by the program's composition
// root and outliving every command and background thread. The shell
// delivers the page's command calls (command_call.h) on its main thread; the
// methods below say which threads may call them.
//
// Implementations: LineShell (JSON lines on standard input and output, the
// Linux stand-in), RecordingShell (tests), and the page host that serves the
// real page. A new operation is added here only when a command needs one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/src/shell/command_call.h"
#include "core/src/base/result.h"

namespace kiv::app {

class WindowShell {
 public:
  virtual ~WindowShell() = default;

  // Any thread. Sends the page the event `name` with `payload`, one compact
  // JSON value. A failure to deliver is dropped.
  virtual void emit(std::string_view name, std::string_view payload) = 0;

  // Main thread. Restores the main window from the minimised state, shows it
  // and gives it the keyboard focus, in that order; a failing step does not
  // stop the next. False when there is no main window.
  virtual bool raise_main_window() = 0;

  // Any thread. The program's resource folder (the folder that holds the
  // running executable), or none when the system cannot tell it.
  virtual std::optional<std::filesystem::path> resource_folder() = 0;

  // Any thread. Opens an address or a file path with the system's default
  // handler; the error text when the handler could not be started.
  virtual core::Status open_with_default_handler(std::string_view address) = 0;

  // Any thread. The user's Downloads folder, or none.
  virtual std::optional<std::filesystem::path> downloads_folder() = 0;

  // Any thread. Ends the event loop; the process then exits with `code`.
  virtual void exit(int code) = 0;
};

// A shell as the program's start-up drives it: its event loop and the
// queue of work for its main thread.
class HostShell : public WindowShell {
 public:
  // Takes over a call and answers it, or gives false for a name it does not
  // know (the shell then answers its own not-found error).
  using Deliver = std::function<bool(CommandCall&)>;

  // Main thread. Runs `on_ready` inside the loop before anything else, then
  // delivers page calls and posted work until the loop ends; gives the exit
  // status.
  virtual int run(const Deliver& deliver, const std::function<void()>& on_ready) = 0;
  // Any thread: work for the main thread, run in order with the page calls.
  virtual void post(std::function<void()> work) = 0;
};

}  // namespace kiv::app

// The settings window's stand-in without a page: whoever speaks JSON lines
// on the program's standard input and output is the page.
//
//   request, one per line  {"id":1,"cmd":"history","args":{"query":"","limit":50}}
//   a raw call             {"id":2,"cmd":"save_png","body":"<base64>","headers":{"path":"..."}}
//   answer                 {"id":1,"ok":VALUE}  or  {"id":1,"error":"TEXT"}
//   event                  {"event":"navigate","payload":VALUE}
//
// "id" is any JSON value and comes back as it was sent; "args" may be left
// out when a command takes none. Answers are written as commands finish,
// not in the order of the requests.
//
// Threads: run() is the event loop, on the main thread. It delivers the
// requests and the work that other threads post, one at a time, in the
// order they arrive. A reader thread reads the input; answers and events are
// written from any thread, one whole line at a time. At the end of the input
// the loop waits until every delivered call has answered, then run()
// returns 0; exit() ends it at once with its code.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/src/shell/command_call.h"
#include "app/src/shell/window_shell.h"

namespace kiv::app {

class LineShell final : public HostShell {
 public:
  // What the shell answers for the desktop operations.
  struct Desktop {
    std::optional<std::filesystem::path> resource_folder;
    std::optional<std::filesystem::path> downloads_folder;
    std::function<core::Status(std::string_view)> open;
  };

  // `in` is read by a thread of the shell's own until it ends; that thread
  // shares the stream, since a read cannot be interrupted. `out` is shared
  // with the answers that come after the loop has ended.
  LineShell(std::shared_ptr<std::istream> in, std::shared_ptr<std::ostream> out, Desktop desktop);
  ~LineShell() override;

  int run(const Deliver& deliver, const std::function<void()>& on_ready) override;
  void post(std::function<void()> work) override;

  void emit(std::string_view name, std::string_view payload) override;
  // The channel is the main window: it always exists and has nothing to
  // raise.
  bool raise_main_window() override { return true; }
  std::optional<std::filesystem::path> resource_folder() override { return desktop_.resource_folder; }
  core::Status open_with_default_handler(std::string_view address) override;
  std::optional<std::filesystem::path> downloads_folder() override { return desktop_.downloads_folder; }
  void exit(int code) override;

 private:
  struct Loop;

  void handle_line(const std::string& line);

  std::shared_ptr<Loop> loop_;  // shared with the reader thread and the responders
  std::shared_ptr<std::istream> in_;
  Desktop desktop_;
  const Deliver* deliver_ = nullptr;  // during run()
};

// The process's standard input and output, for a LineShell.
std::shared_ptr<std::istream> standard_input();
std::shared_ptr<std::ostream> standard_output();

}  // namespace kiv::app

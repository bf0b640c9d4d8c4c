// For tests: a window shell that records what the program does with its
// window (events, raises, opened addresses, exits) and hands out command
// calls whose answers it records, so a test can drive the dispatcher in the
// process. Any thread may answer; answer() waits for late ones.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/src/shell/command_call.h"
#include "app/src/shell/window_shell.h"

namespace kiv::app::testing {

class RecordingShell final : public WindowShell {
 public:
  struct Event {
    std::string name;
    std::string payload;
    bool operator==(const Event&) const = default;
  };

  // A call of `name` with JSON arguments (an object as text), answered
  // under the next id; `id` receives it.
  CommandCall call(std::string name, std::string_view args_json, int* id);
  CommandCall raw_call(std::string name, RawBody body, int* id);
  // The answer of call `id`, waiting up to ten seconds for one that comes
  // from another thread; none when it never came.
  std::optional<Answer> answer(int id);
  // How many times call `id` was answered (a responder answers once).
  int answer_count(int id);

  void emit(std::string_view name, std::string_view payload) override;
  bool raise_main_window() override;
  std::optional<std::filesystem::path> resource_folder() override { return resource_folder_; }
  core::Status open_with_default_handler(std::string_view address) override;
  std::optional<std::filesystem::path> downloads_folder() override { return downloads_folder_; }
  void exit(int code) override;

  // What the shell reports.
  void set_has_main_window(bool has) { has_main_window_ = has; }
  void set_resource_folder(std::optional<std::filesystem::path> folder) { resource_folder_ = std::move(folder); }
  void set_downloads_folder(std::optional<std::filesystem::path> folder) { downloads_folder_ = std::move(folder); }

  // What the program did.
  std::vector<Event> events();
  int raises();
  std::vector<std::string> opened();
  std::vector<int> exits();

 private:
  Responder responder_for(int id);

  std::mutex mutex_;
  std::condition_variable answered_;
  int next_id_ = 1;
  std::map<int, std::vector<Answer>> answers_;
  std::vector<Event> events_;
  int raises_ = 0;
  std::vector<std::string> opened_;
  std::vector<int> exits_;
  bool has_main_window_ = true;
  std::optional<std::filesystem::path> resource_folder_;
  std::optional<std::filesystem::path> downloads_folder_;
};

}  // namespace kiv::app::testing

/*
 * Numbers each command call and gives it a responder that files the answer under that number,
 * where answer() waits for it. The program's requests to its window are only noted, in lists that
 * are copied out under the same mutex.
 */
#include "app/src/testing/recording_shell.h"

#include <chrono>

namespace kiv::app::testing {

Responder RecordingShell::responder_for(int id) {
  // Holds a plain `this`, so the shell must outlive its responders. The mutex is locked when an
  // answer comes, not here, which lets call() make a responder while holding it.
  return Responder([this, id](Answer answer) {
    {
      std::lock_guard lock(mutex_);
      answers_[id].push_back(std::move(answer));
    }
    answered_.notify_all();
  });
}

CommandCall RecordingShell::call(std::string name, std::string_view args_json, int* id) {
  // Arguments that do not parse become a default Value, with no error to the test.
  core::Result<core::json::Value> args = core::json::parse(args_json);
  std::lock_guard lock(mutex_);
  *id = next_id_++;
  return CommandCall{std::move(name), args ? std::move(*args) : core::json::Value{}, responder_for(*id)};
}

CommandCall RecordingShell::raw_call(std::string name, RawBody body, int* id) {
  std::lock_guard lock(mutex_);
  *id = next_id_++;
  return CommandCall{std::move(name), std::move(body), responder_for(*id)};
}

std::optional<Answer> RecordingShell::answer(int id) {
  std::unique_lock lock(mutex_);
  // An answer that is already in returns at once.
  const bool arrived = answered_.wait_for(lock, std::chrono::seconds(10), [&] {
    auto it = answers_.find(id);
    return it != answers_.end() && !it->second.empty();
  });
  if (!arrived) return std::nullopt;
  // The first answer is copied and stays, so asking again gives the same one; further answers show
  // only in answer_count().
  return answers_[id].front();
}

// Does not wait, so an answer still on its way from another thread is not counted.
int RecordingShell::answer_count(int id) {
  std::lock_guard lock(mutex_);
  auto it = answers_.find(id);
  return it == answers_.end() ? 0 : static_cast<int>(it->second.size());
}

void RecordingShell::emit(std::string_view name, std::string_view payload) {
  std::lock_guard lock(mutex_);
  events_.push_back({std::string(name), std::string(payload)});
}

bool RecordingShell::raise_main_window() {
  std::lock_guard lock(mutex_);
  if (!has_main_window_) return false;
  ++raises_;
  return true;
}

core::Status RecordingShell::open_with_default_handler(std::string_view address) {
  std::lock_guard lock(mutex_);
  opened_.emplace_back(address);
  return {};
}

void RecordingShell::exit(int code) {
  std::lock_guard lock(mutex_);
  // The process goes on running after this.
  exits_.push_back(code);
}

std::vector<RecordingShell::Event> RecordingShell::events() {
  std::lock_guard lock(mutex_);
  return events_;
}

int RecordingShell::raises() {
  std::lock_guard lock(mutex_);
  return raises_;
}

std::vector<std::string> RecordingShell::opened() {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::vector<int> RecordingShell::exits() {
  std::lock_guard lock(mutex_);
  return exits_;
}

}  // namespace kiv::app::testing

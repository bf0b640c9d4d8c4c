/*
 * Test doubles that record what they are asked and answer from public fields a test sets
 * beforehand. Timer procedures run when fire_all is called, launches become lines of text, and
 * spawn turns the front script into a worker that writes to the client's shared log.
 */
#include "tsf/src/testing/fake_seams.h"

namespace kiv::tsf::testing {

TimerId FakeTimers::set_timer(std::chrono::milliseconds every, TimerProc proc) {
  if (fail) return 0;
  intervals.push_back(every);
  live[next] = proc;
  return next++;
}

void FakeTimers::kill_timer(TimerId id) {
  killed.push_back(id);
  live.erase(id);
}

void FakeTimers::fire_all() {
  // Walks a copy because a procedure may set or kill timers. The count check skips one killed
  // earlier in the same round, and one set meanwhile waits for the next.
  const std::map<TimerId, TimerProc> now = live;
  for (const auto& [id, proc] : now) {
    if (live.count(id) != 0) proc(id);
  }
}

bool RecordingLauncher::start(const std::filesystem::path& program,
                              const std::vector<std::string>& args) {
  std::string line = program.string();
  for (const std::string& arg : args) line += " " + arg;
  started.push_back(std::move(line));
  return true;
}

core::Result<dictation::Config> FakeDictationClient::load_config() {
  if (config_error) return core::Error::invalid(*config_error);
  return config;
}

core::Result<std::unique_ptr<dictation::DictationWorker>> FakeDictationClient::spawn(
    const std::filesystem::path& program) {
  // Recorded before the error check, so failed spawns are listed too.
  spawned.push_back(program);
  if (spawn_error) return core::Error::io(*spawn_error);
  if (make_worker) return make_worker();
  std::vector<std::vector<dictation::Event>> batches;
  if (!scripts.empty()) {
    batches = std::move(scripts.front());
    scripts.erase(scripts.begin());
  }
  return std::unique_ptr<dictation::DictationWorker>(
      std::make_unique<dictation::testing::ScriptedWorker>(std::move(batches), log));
}

}  // namespace kiv::tsf::testing

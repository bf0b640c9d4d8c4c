// Fakes of the seams dictation uses, for the tests of this folder: thread
// timers the test fires, a launcher that records what it would start, and
// a dictation client of scripted workers. Used on the test's thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dictation/src/testing/scripted_worker.h"
#include "tsf/src/platform.h"

namespace kiv::tsf::testing {

// Timers that fire when the test says; `fail` makes set_timer answer 0.
class FakeTimers final : public ThreadTimers {
 public:
  TimerId set_timer(std::chrono::milliseconds every, TimerProc proc) override;
  void kill_timer(TimerId id) override;
  // Runs the procedure of every live timer once.
  void fire_all();

  bool fail = false;
  std::map<TimerId, TimerProc> live;
  std::vector<TimerId> killed;
  std::vector<std::chrono::milliseconds> intervals;
  TimerId next = 41;
};

class RecordingLauncher final : public ProcessLauncher {
 public:
  bool start(const std::filesystem::path& program, const std::vector<std::string>& args) override;
  // "program arg arg".
  std::vector<std::string> started;
};

// Settings and workers as the test sets them; every spawn hands out the
// next scripted worker (or fails with `spawn_error`).
class FakeDictationClient final : public DictationClient {
 public:
  core::Result<dictation::Config> load_config() override;
  std::filesystem::path models_folder() override { return models; }
  core::Result<std::unique_ptr<dictation::DictationWorker>> spawn(
      const std::filesystem::path& program) override;

  std::optional<std::string> config_error;
  dictation::Config config;
  std::filesystem::path models;
  std::optional<std::string> spawn_error;
  std::vector<std::vector<std::vector<dictation::Event>>> scripts;
  std::shared_ptr<dictation::testing::ScriptedWorkerLog> log = std::make_shared<dictation::testing::ScriptedWorkerLog>();
  // Makes the workers instead of the scripts when set.
  std::function<std::unique_ptr<dictation::DictationWorker>()> make_worker;
  std::vector<std::filesystem::path> spawned;
};

}  // namespace kiv::tsf::testing

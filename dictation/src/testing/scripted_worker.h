// A DictationWorker for tests of its owner (the text service): each poll
// answers the next batch of a script of events, and what the owner did
// (polls, stops, the release) is kept in a log that outlives the worker,
// since the owner destroys it. One thread, like the real one.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "dictation/src/worker.h"

namespace kiv::dictation::testing {

struct ScriptedWorkerLog {
  int polls = 0;
  int stops = 0;
  bool released = false;
  bool polled_after_release = false;
};

class ScriptedWorker final : public DictationWorker {
 public:
  // `batches[i]` is what the poll number i answers; later polls are empty.
  explicit ScriptedWorker(std::vector<std::vector<Event>> batches,
                          std::shared_ptr<ScriptedWorkerLog> log = nullptr);
  ~ScriptedWorker() override { release(); }

  std::vector<Event> poll_events() override;
  void send_stop() override;
  void release() override;

  const std::shared_ptr<ScriptedWorkerLog>& log() const { return log_; }

 private:
  std::deque<std::vector<Event>> batches_;
  std::shared_ptr<ScriptedWorkerLog> log_;
};

}  // namespace kiv::dictation::testing

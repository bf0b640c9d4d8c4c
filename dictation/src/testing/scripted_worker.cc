/*
 * Replays a fixed script of event batches, one for each poll, and notes in a shared log what the
 * caller did. Release drops the batches not yet played; after it a poll answers nothing and is
 * flagged, and a stop is no longer counted.
 */
#include "dictation/src/testing/scripted_worker.h"

namespace kiv::dictation::testing {

ScriptedWorker::ScriptedWorker(std::vector<std::vector<Event>> batches,
                               std::shared_ptr<ScriptedWorkerLog> log)
    : batches_(std::make_move_iterator(batches.begin()), std::make_move_iterator(batches.end())),
      log_(log ? std::move(log) : std::make_shared<ScriptedWorkerLog>()) {}

std::vector<Event> ScriptedWorker::poll_events() {
  // Counted before the release check, so polls includes those made after it.
  ++log_->polls;
  if (log_->released) {
    log_->polled_after_release = true;
    return {};
  }
  if (batches_.empty()) return {};
  std::vector<Event> batch = std::move(batches_.front());
  batches_.pop_front();
  return batch;
}

void ScriptedWorker::send_stop() {
  if (!log_->released) ++log_->stops;
}

void ScriptedWorker::release() {
  log_->released = true;
  batches_.clear();
}

}  // namespace kiv::dictation::testing

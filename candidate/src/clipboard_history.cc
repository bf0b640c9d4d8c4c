/*
 * Reads the clipboard history on a thread of its own and publishes the outcome under a mutex.
 * start_read marks a first read as loading and hands read to the thread starter; read makes a
 * source, walks it with read_clipboard_texts and passes the outcome to finish, which replaces
 * state and texts together. The callback runs after that, so a snapshot taken in answer to it sees
 * a finished read.
 */
#include "candidate/src/clipboard_history.h"

#include <utility>

#include "candidate/src/detached_thread.h"
#include "core/src/base/utf.h"

namespace kiv::candidate {

CallState wait_for_call(const core::MonotonicClock& clock, core::MonotonicTime deadline,
                        const std::function<CallState()>& poll) {
  for (;;) {
    const CallState state = poll();
    // The state is tested before the clock: a call that ends right at the deadline still reports
    // its result, and a deadline already past still gets one poll.
    if (state != CallState::kRunning || clock.now() >= deadline) return state;
    clock.sleep_for(kClipboardPollStep);
  }
}

namespace {

bool blank(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (!core::is_unicode_whitespace(core::decode_utf8(text, pos))) return false;
  }
  return true;
}


}  // namespace

std::optional<std::vector<std::string>> read_clipboard_texts(ClipboardHistorySource& source) {
  if (source.open() != ClipboardHistorySource::Open::kOpen) return std::nullopt;
  std::vector<std::string> texts;
  const size_t count = source.item_count();
  // The size is tested before the fetch, so the source is not asked for anything after the 20th
  // kept text.
  for (size_t i = 0; i < count && texts.size() < kClipboardTexts; ++i) {
    ClipboardHistorySource::Item item = source.item(i);
    using Kind = ClipboardHistorySource::Item::Kind;
    if (item.kind == Kind::kFailed) return std::nullopt;
    if (item.kind == Kind::kText && !blank(item.text)) texts.push_back(std::move(item.text));
  }
  return texts;
}

ClipboardHistory::ClipboardHistory(MakeClipboardSource make_source, StartThread start_thread)
    : make_source_(std::move(make_source)), start_thread_(std::move(start_thread)) {
  if (!start_thread_) start_thread_ = start_detached_thread;
}

void ClipboardHistory::start_read(std::function<void()> done) {
  {
    std::lock_guard lock(mutex_);
    // Later reads leave the old list or the unavailable state in view until they finish.
    if (state_ == State::kNotLoaded) state_ = State::kLoading;
  }
  std::weak_ptr<ClipboardHistory> weak = weak_from_this();
  std::shared_ptr<ClipboardHistory> self = weak.lock();
  const bool started = start_thread_([self, this, done = std::move(done)] { read(done); });
  if (started) return;
  // No reader will come: the tab would say it is looking forever.
  std::lock_guard lock(mutex_);
  // Only a record still loading changes: a list from an earlier read stays when a later thread
  // cannot start.
  if (state_ == State::kLoading) state_ = State::kUnavailable;
}

void ClipboardHistory::read(const std::function<void()>& done) {
  std::optional<std::vector<std::string>> texts;
  try {
    // An empty factory or a null source leaves `texts` empty, which finish records as unavailable.
    if (make_source_) {
      if (std::unique_ptr<ClipboardHistorySource> source = make_source_()) {
        texts = read_clipboard_texts(*source);
      }
    }
  } catch (...) {
    texts.reset();
  }
  finish(std::move(texts));
  try {
    if (done) done();
  } catch (...) {
    // Nothing leaves the reader thread.
  }
}

void ClipboardHistory::finish(std::optional<std::vector<std::string>> texts) {
  std::lock_guard lock(mutex_);
  if (texts) {
    state_ = State::kList;
    texts_ = std::move(*texts);
  } else {
    state_ = State::kUnavailable;
    texts_.clear();
  }
}

ClipboardSnapshot ClipboardHistory::snapshot() const {
  std::lock_guard lock(mutex_);
  switch (state_) {
    case State::kNotLoaded:
    case State::kLoading:
      return {};
    case State::kUnavailable:
      return {ClipboardSnapshot::State::kUnavailable, {}};
    case State::kList:
      return {ClipboardSnapshot::State::kList, texts_};
  }
  return {};
}

}  // namespace kiv::candidate

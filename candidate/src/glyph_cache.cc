/*
 * Each (key, size) goes from pending_ through a render done with the mutex free into cache_, and
 * leaves when a window takes it or newer results push it out. A request that finds running_ false
 * starts a renderer thread, which works from the front of the list and ends once it finds the list
 * empty. Failures take the same path as entries without pixels, so a waiting window still gets an
 * answer. Methods ending in _locked expect mutex_ to be held, and the waiters they return are told
 * after it is released.
 */
#include "candidate/src/glyph_cache.h"

#include <algorithm>
#include <set>
#include <utility>

#include "candidate/src/detached_thread.h"
#include "core/src/extras/extras_table.h"

namespace kiv::candidate {

namespace {

size_t pixel_bytes(const ui::FrameList& frames) {
  size_t n = 0;
  if (frames) {
    for (const ui::ImageFrame& f : *frames) n += f.pixels.size();
  }
  return n;
}


}  // namespace

ThreadedGlyphSource::ThreadedGlyphSource(GlyphSourceConfig config) : config_(std::move(config)) {
  if (!config_.start_thread) config_.start_thread = start_detached_thread;
  if (!config_.stopwatch) config_.stopwatch = core::system_monotonic_clock();
}

// Hands the frames over and drops the entry, so a second take finds nothing until the key is
// rendered again. No value means not ready; a value with null or empty frames means the render
// failed.
std::optional<ui::GlyphResult> ThreadedGlyphSource::take(std::string_view key, std::uint32_t size) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(cache_.begin(), cache_.end(), [&](const Entry& e) {
    return e.size == size && e.key == key;
  });
  if (it == cache_.end()) return std::nullopt;
  ui::GlyphResult result{std::move(it->frames)};
  bytes_ -= it->bytes;
  cache_.erase(it);
  return result;
}

void ThreadedGlyphSource::request(std::string_view key, std::uint32_t size, ui::Waiter waiter) {
  std::vector<ui::Waiter> failed;
  {
    std::lock_guard lock(mutex_);
    failed = request_locked(key, size, waiter);
  }
  // Told outside the lock, because a notify that called take or request on this thread would lock
  // mutex_ twice.
  tell(failed);
}

void ThreadedGlyphSource::warm_up(std::uint32_t size) {
  std::vector<ui::Waiter> failed;
  {
    std::lock_guard lock(mutex_);
    for (std::string_view emoji : core::extras::popular_emoji()) {
      std::vector<ui::Waiter> w = request_locked(std::string(ui::kGlyphPrefix) + std::string(emoji),
                                                 size, ui::kNoWaiter);
      failed.insert(failed.end(), w.begin(), w.end());
    }
  }
  tell(failed);
}

std::vector<ui::Waiter> ThreadedGlyphSource::request_locked(std::string_view key, std::uint32_t size,
                                                            ui::Waiter waiter) {
  const auto same = [&](const auto& e) { return e.size == size && e.key == key; };
  // A stored failure counts as cached too, so it is not queued again until it is taken or pushed
  // out.
  if (std::any_of(cache_.begin(), cache_.end(), same)) return {};
  const auto it = std::find_if(pending_.begin(), pending_.end(), same);
  if (it != pending_.end()) {
    if (std::find(it->waiters.begin(), it->waiters.end(), waiter) == it->waiters.end()) {
      it->waiters.push_back(waiter);
    }
  } else {
    pending_.push_back({std::string(key), size, {waiter}});
  }
  // The renderer clears running_ under the same lock in which it finds the list empty, so a new
  // request is either seen by it or starts another thread.
  if (running_) return {};
  return start_renderer_locked();
}

std::vector<ui::Waiter> ThreadedGlyphSource::start_renderer_locked() {
  running_ = true;
  // Held before the thread exists, so its release cannot come first.
  if (config_.hold_module) config_.hold_module();
  if (config_.start_thread([this] { run_renderer(); })) return {};
  // No renderer will come: nothing may stay waiting for one.
  running_ = false;
  if (config_.release_module) config_.release_module();
  return fail_pending_locked();
}

std::vector<ui::Waiter> ThreadedGlyphSource::fail_pending_locked() {
  std::vector<ui::Waiter> waiters;
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (Pending& p : pending) {
    for (ui::Waiter w : p.waiters) {
      if (w != ui::kNoWaiter && std::find(waiters.begin(), waiters.end(), w) == waiters.end()) {
        waiters.push_back(w);
      }
    }
    // Null frames of 0 bytes stand for the failure.
    store_locked({std::move(p.key), p.size, nullptr, 0});
  }
  return waiters;
}

void ThreadedGlyphSource::store_locked(Entry entry) {
  const auto same = [&](const Entry& e) { return e.size == entry.size && e.key == entry.key; };
  // One entry per (key, size): the old one's bytes come off first, keeping bytes_ the sum over
  // cache_.
  if (const auto it = std::find_if(cache_.begin(), cache_.end(), same); it != cache_.end()) {
    bytes_ -= it->bytes;
    cache_.erase(it);
  }
  bytes_ += entry.bytes;
  cache_.push_back(std::move(entry));
  // The newest entry stays even when it alone is over the limit: its window
  // takes it at the next paint instead of asking for it again.
  while (bytes_ > config_.cache_limit && cache_.size() > 1) {
    // With a limit of 8 MiB, a third entry of 3 MiB makes 9, so the oldest goes and 6 remain.
    bytes_ -= cache_.front().bytes;
    cache_.pop_front();
  }
}

void ThreadedGlyphSource::tell(const std::vector<ui::Waiter>& waiters) {
  if (!config_.notify) return;
  for (ui::Waiter w : waiters) config_.notify(w);
}

void ThreadedGlyphSource::run_renderer() {
  std::unique_ptr<ui::GlyphRenderer> renderer;
  try {
    if (config_.make_renderer) renderer = config_.make_renderer();
    render_loop(renderer.get(), *config_.stopwatch);
  } catch (...) {
    // Nothing leaves the thread. Whatever is still pending cannot be
    // rendered now; a later request starts a new renderer.
    std::vector<ui::Waiter> failed;
    bool was_running = false;
    {
      std::lock_guard lock(mutex_);
      was_running = running_;
      running_ = false;
      failed = fail_pending_locked();
    }
    try {
      tell(failed);
    } catch (...) {
    }
    if (was_running && config_.release_module) config_.release_module();
  }
}

void ThreadedGlyphSource::render_loop(ui::GlyphRenderer* renderer, const core::MonotonicClock& stopwatch) {
  std::vector<ui::Waiter> notify;  // no duplicates
  core::MonotonicTime since = stopwatch.now();
  for (;;) {
    std::string key;
    std::uint32_t size = 0;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        running_ = false;
        break;
      }
      // Copied, not removed: while it renders, requests for the same key and size still find it
      // and add their waiters.
      key = pending_.front().key;
      size = pending_.front().size;
    }
    std::vector<ui::ImageFrame> frames;
    if (renderer) {
      try {
        frames = renderer->render(key, size);
      } catch (...) {
        frames.clear();
      }
    }
    auto list = std::make_shared<const std::vector<ui::ImageFrame>>(std::move(frames));
    std::set<ui::Waiter> still_waiting;
    {
      std::lock_guard lock(mutex_);
      // Searched afresh, since requests made during the render may have reallocated pending_.
      const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
        return p.size == size && p.key == key;
      });
      if (it != pending_.end()) {
        for (ui::Waiter w : it->waiters) {
          if (w != ui::kNoWaiter && std::find(notify.begin(), notify.end(), w) == notify.end()) {
            notify.push_back(w);
          }
        }
        pending_.erase(it);
      }
      // Counted before the list is moved into the entry.
      const size_t bytes = pixel_bytes(list);
      // Stored under the same lock that removed the request, so no caller finds the key in neither
      // place and queues it twice.
      store_locked({std::move(key), size, std::move(list), bytes});
      for (const Pending& p : pending_) still_waiting.insert(p.waiters.begin(), p.waiters.end());
    }
    const core::MonotonicTime now = stopwatch.now();
    // At 0.06 s a render, the third result comes at 0.18 s and everyone collected so far is told,
    // even those with more pending.
    if (std::chrono::duration<double>(now - since).count() >= kNoticeSeconds) {
      tell(notify);
      notify.clear();
      since = now;
    } else {
      std::vector<ui::Waiter> done, keep;
      // If A waits for two emoji and B for one of them, B is told after that one and A is kept for
      // the next round.
      for (ui::Waiter w : notify) (still_waiting.count(w) ? keep : done).push_back(w);
      tell(done);
      notify = std::move(keep);
    }
  }
  tell(notify);
  if (config_.release_module) config_.release_module();
}

// Turns false shortly before the renderer thread itself has finished.
bool ThreadedGlyphSource::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

// Includes the request being rendered now.
size_t ThreadedGlyphSource::pending_count() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

size_t ThreadedGlyphSource::cached_bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

size_t ThreadedGlyphSource::cached_count() const {
  std::lock_guard lock(mutex_);
  return cache_.size();
}

// Also true for a stored failure; unlike take, it leaves the entry in place.
bool ThreadedGlyphSource::cached(std::string_view key, std::uint32_t size) const {
  std::lock_guard lock(mutex_);
  return std::any_of(cache_.begin(), cache_.end(),
                     [&](const Entry& e) { return e.size == size && e.key == key; });
}

}  // namespace kiv::candidate

// The process's colour-emoji renderer: requests for (key, pixel size) from
// the pop-up windows of every UI thread queue here, one background thread
// at a time renders them outside the lock, and the finished frames wait in
// an 8 MiB cache (oldest first) until a window takes them. Windows are told
// by a notice through their window system, batched: a window hears at once
// when nothing more it asked for is pending, else at most every 0.15 s.
//
// Threads: the UI threads call take, request and warm_up; the renderer
// thread runs run_renderer. One mutex guards the pending list, the cache
// and the running flag; rendering and notices happen outside it. Owned by
// the library's composition root for the life of the process (a renderer
// thread holds a module unit while it runs, so the library stays loaded).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/platform/clock.h"
#include "ui/src/glyph_source.h"

namespace kiv::candidate {

inline constexpr size_t kGlyphCacheLimit = 8u << 20;  // pixel bytes
inline constexpr double kNoticeSeconds = 0.15;

struct GlyphSourceConfig {
  // A renderer for one renderer thread, made on it (pango and the system's
  // drawing factories are the thread's own).
  std::function<std::unique_ptr<ui::GlyphRenderer>()> make_renderer;
  // Tells a window that results it waits for are ready; any thread.
  std::function<void(ui::Waiter)> notify;
  // Starts `body` on a new detached thread; false when none could start.
  // Empty: std::thread.
  std::function<bool(std::function<void()>)> start_thread;
  // The renderer threads' stopwatch; none: the system's monotonic clock.
  std::shared_ptr<const core::MonotonicClock> stopwatch;
  // A module unit while a renderer runs.
  std::function<void()> hold_module, release_module;
  size_t cache_limit = kGlyphCacheLimit;
};

class ThreadedGlyphSource final : public ui::GlyphSource {
 public:
  explicit ThreadedGlyphSource(GlyphSourceConfig config);

  std::optional<ui::GlyphResult> take(std::string_view key, std::uint32_t size) override;
  // Dropped when the cache holds (key, size); joins a pending request
  // (adding the waiter once), else queues one; starts a renderer when none
  // runs.
  void request(std::string_view key, std::uint32_t size, ui::Waiter waiter) override;
  // The 64 popular emoji at `size` pixels, nobody waiting.
  void warm_up(std::uint32_t size);

  // The body of a renderer thread.
  void run_renderer();

  bool running() const;
  size_t pending_count() const;
  size_t cached_bytes() const;
  size_t cached_count() const;
  bool cached(std::string_view key, std::uint32_t size) const;

 private:
  struct Pending {
    std::string key;
    std::uint32_t size;
    std::vector<ui::Waiter> waiters;
  };
  struct Entry {
    std::string key;
    std::uint32_t size;
    ui::FrameList frames;
    size_t bytes;
  };
  // With the mutex held; gives the waiters to tell when the renderer could
  // not start.
  std::vector<ui::Waiter> request_locked(std::string_view key, std::uint32_t size,
                                         ui::Waiter waiter);
  std::vector<ui::Waiter> start_renderer_locked();
  void store_locked(Entry entry);
  // Every pending request as failed, with its waiters.
  std::vector<ui::Waiter> fail_pending_locked();
  void tell(const std::vector<ui::Waiter>& waiters);
  void render_loop(ui::GlyphRenderer* renderer, const core::MonotonicClock& stopwatch);

  GlyphSourceConfig config_;
  mutable std::mutex mutex_;
  std::vector<Pending> pending_;  // in arrival order
  std::deque<Entry> cache_;       // oldest first
  size_t bytes_ = 0;
  bool running_ = false;
};

}  // namespace kiv::candidate

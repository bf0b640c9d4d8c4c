#include "candidate/src/glyph_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <thread>

#include "core/src/testing/fake_clock.h"

namespace kiv::candidate {
namespace {

using ui::ImageFrame;

// Renders w x w pixels for a key of size w, counting renders; optionally
// blocks each render until the test lets it go.
class FakeRenderer final : public ui::GlyphRenderer {
 public:
  struct Shared {
    std::mutex mutex;
    std::condition_variable cv;
    std::map<std::string, int> renders;
    bool block = false;
    int entered = 0, released = 0;
    core::testing::FakeMonotonicClock* clock = nullptr;
    double step = 0;  // seconds each render takes on the stopwatch
    bool throw_on_bad = false;
  };
  explicit FakeRenderer(Shared& s) : s_(s) {}
  std::vector<ImageFrame> render(std::string_view key, std::uint32_t size) override {
    std::unique_lock lock(s_.mutex);
    ++s_.renders[std::string(key) + "@" + std::to_string(size)];
    ++s_.entered;
    s_.cv.notify_all();
    if (s_.block) s_.cv.wait(lock, [&] { return s_.released >= s_.entered; });
    if (s_.clock) s_.clock->advance_seconds(s_.step);
    if (s_.throw_on_bad && key == "bad") throw std::runtime_error("bad");
    if (key == "none") return {};
    return {ImageFrame{size, size, std::vector<std::uint8_t>(size_t(size) * size * 4, 1)}};
  }

 private:
  Shared& s_;
};

class GlyphCacheTest : public ::testing::Test {
 protected:
  GlyphSourceConfig config() {
    GlyphSourceConfig c;
    c.make_renderer = [this] { return std::make_unique<FakeRenderer>(shared_); };
    c.notify = [this](ui::Waiter w) { notices_.push_back(w); };
    // The renderer runs when the test says, on the test's thread.
    c.start_thread = [this](std::function<void()> body) {
      if (refuse_thread_) return false;
      bodies_.push_back(std::move(body));
      return true;
    };
    c.stopwatch = clock_;
    c.hold_module = [this] { ++holds_; };
    c.release_module = [this] { --holds_; };
    return c;
  }
  void run_renderers() {
    auto bodies = std::move(bodies_);
    bodies_.clear();
    for (auto& body : bodies) body();
  }

  FakeRenderer::Shared shared_;
  // The renderer thread's stopwatch, advanced by the renders.
  std::shared_ptr<core::testing::FakeMonotonicClock> clock_ = std::make_shared<core::testing::FakeMonotonicClock>();
  std::vector<std::function<void()>> bodies_;
  std::vector<ui::Waiter> notices_;
  bool refuse_thread_ = false;
  std::atomic<int> holds_ = 0;
};

TEST_F(GlyphCacheTest, TwoWindowsOneRenderingANoticeEach) {
  ThreadedGlyphSource glyphs(config());
  glyphs.request("glyph:😀", 24, 1);
  glyphs.request("glyph:😀", 24, 2);
  glyphs.request("glyph:😀", 24, 2);
  EXPECT_TRUE(glyphs.running());
  EXPECT_EQ(holds_, 1);
  ASSERT_EQ(bodies_.size(), 1u);  // one renderer
  run_renderers();
  EXPECT_EQ(shared_.renders["glyph:😀@24"], 1);
  EXPECT_EQ(notices_, (std::vector<ui::Waiter>{1, 2}));
  EXPECT_FALSE(glyphs.running());
  EXPECT_EQ(holds_, 0);

  // Cached: asking again starts nothing; taking it empties the cache.
  glyphs.request("glyph:😀", 24, 1);
  EXPECT_TRUE(bodies_.empty());
  const auto taken = glyphs.take("glyph:😀", 24);
  ASSERT_TRUE(taken);
  ASSERT_FALSE(taken->failed());
  EXPECT_EQ((*taken->frames)[0].width, 24u);
  EXPECT_FALSE(glyphs.take("glyph:😀", 24));
  EXPECT_EQ(glyphs.cached_bytes(), 0u);
}

TEST_F(GlyphCacheTest, TwoSizesTwoRenderingsAndAFailureIsKept) {
  ThreadedGlyphSource glyphs(config());
  glyphs.request("glyph:😀", 24, 1);
  glyphs.request("glyph:😀", 48, 1);
  glyphs.request("none", 24, 1);
  run_renderers();
  EXPECT_EQ(shared_.renders.size(), 3u);
  EXPECT_EQ(glyphs.cached_count(), 3u);
  // A failure is an entry with no frames: asked for again, it renders
  // nothing until it is taken.
  glyphs.request("none", 24, 1);
  EXPECT_TRUE(bodies_.empty());
  EXPECT_TRUE(glyphs.take("none", 24)->failed());
}

TEST_F(GlyphCacheTest, PastTheLimitTheOldestGoButTheNewestStays) {
  GlyphSourceConfig c = config();
  c.cache_limit = 100 * 100 * 4 * 2;  // two 100-pixel squares
  ThreadedGlyphSource glyphs(std::move(c));
  for (const char* key : {"a", "b", "c"}) glyphs.request(key, 100, 0);
  run_renderers();
  EXPECT_FALSE(glyphs.cached("a", 100));
  EXPECT_TRUE(glyphs.cached("b", 100));
  EXPECT_TRUE(glyphs.cached("c", 100));
  // One entry bigger than the whole limit is kept until it is taken.
  glyphs.request("big", 300, 7);
  run_renderers();
  EXPECT_EQ(glyphs.cached_count(), 1u);
  EXPECT_TRUE(glyphs.cached("big", 300));
  EXPECT_FALSE(glyphs.take("big", 300)->failed());
  // An evicted glyph is rendered again when asked for.
  glyphs.request("a", 100, 0);
  run_renderers();
  EXPECT_EQ(shared_.renders["a@100"], 2);
}

TEST_F(GlyphCacheTest, ARendererThatCannotStartFailsThePendingRequests) {
  refuse_thread_ = true;
  ThreadedGlyphSource glyphs(config());
  glyphs.request("glyph:😀", 24, 5);
  EXPECT_FALSE(glyphs.running());
  EXPECT_EQ(glyphs.pending_count(), 0u);
  EXPECT_EQ(holds_, 0);
  EXPECT_EQ(notices_, (std::vector<ui::Waiter>{5}));
  EXPECT_TRUE(glyphs.take("glyph:😀", 24)->failed());
  // Once threads start again, the next request renders.
  refuse_thread_ = false;
  glyphs.request("glyph:😀", 24, 5);
  run_renderers();
  EXPECT_FALSE(glyphs.take("glyph:😀", 24)->failed());
}

TEST_F(GlyphCacheTest, ARenderThatThrowsFailsOnlyItsEntry) {
  shared_.throw_on_bad = true;
  ThreadedGlyphSource glyphs(config());
  glyphs.request("bad", 24, 1);
  glyphs.request("good", 24, 1);
  run_renderers();
  EXPECT_TRUE(glyphs.take("bad", 24)->failed());
  EXPECT_FALSE(glyphs.take("good", 24)->failed());
  EXPECT_FALSE(glyphs.running());
  EXPECT_EQ(holds_, 0);
}

TEST_F(GlyphCacheTest, NoticesAtOnceWhenDoneElseEveryBatch) {
  shared_.clock = clock_.get();
  shared_.step = 0.1;
  ThreadedGlyphSource glyphs(config());
  // Window 1 waits for a, b and c; window 2 only for a.
  glyphs.request("a", 10, 1);
  glyphs.request("a", 10, 2);
  glyphs.request("b", 10, 1);
  glyphs.request("c", 10, 1);
  run_renderers();
  // After a (0.1 s): 2 waits for nothing more and hears at once, 1 waits.
  // After b (0.2 s): the batch time passed: 1 hears. After c: 1 again.
  EXPECT_EQ(notices_, (std::vector<ui::Waiter>{2, 1, 1}));
}

TEST_F(GlyphCacheTest, WarmUpAsksForThePopularEmojiWithoutWaiters) {
  ThreadedGlyphSource glyphs(config());
  glyphs.warm_up(24);
  EXPECT_EQ(glyphs.pending_count(), 64u);
  ASSERT_EQ(bodies_.size(), 1u);
  run_renderers();
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(glyphs.cached("glyph:😂", 24));
  EXPECT_TRUE(glyphs.cached("glyph:🕌", 24));
}

TEST_F(GlyphCacheTest, ARequestWhileRenderingJoinsTheRunningRenderer) {
  shared_.block = true;
  GlyphSourceConfig c = config();
  c.start_thread = [](std::function<void()> body) {
    std::thread(std::move(body)).detach();
    return true;
  };
  std::mutex m;
  std::condition_variable cv;
  std::vector<ui::Waiter> told;
  c.notify = [&](ui::Waiter w) {
    std::lock_guard lock(m);
    told.push_back(w);
    cv.notify_all();
  };
  ThreadedGlyphSource glyphs(std::move(c));
  glyphs.request("a", 10, 1);
  {
    std::unique_lock lock(shared_.mutex);
    shared_.cv.wait(lock, [&] { return shared_.entered == 1; });
  }
  // While "a" renders it stays pending: a second waiter joins it, and "b"
  // queues behind it on the same renderer.
  glyphs.request("a", 10, 2);
  glyphs.request("b", 10, 2);
  {
    std::lock_guard lock(shared_.mutex);
    shared_.released = 2;
    shared_.cv.notify_all();
  }
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return told.size() >= 2; });
  }
  // The renderer lets its module unit go as it ends.
  while (holds_ != 0) std::this_thread::yield();
  EXPECT_FALSE(glyphs.running());
  EXPECT_EQ(shared_.renders["a@10"], 1);
  EXPECT_EQ(shared_.renders["b@10"], 1);
  EXPECT_TRUE(glyphs.cached("b", 10));
  EXPECT_EQ(holds_, 0);
}

}  // namespace
}  // namespace kiv::candidate

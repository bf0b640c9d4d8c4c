/*
 * Tests the feed in two settings. One uses a scripted client and fake locks, so a test sets each
 * reply, the time and the busy locks by hand and can read the order of locking. The other sends
 * real requests to a fake site, for the size limits, the time limit and two feeds competing for
 * one folder. In both the clock starts at kNow, and results are checked in broadcasts.json as well
 * as in the answers.
 */
#include "app/src/announce/broadcast_feed.h"

#include <gtest/gtest.h>

#include <memory>

#include <condition_variable>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/src/online/web_client.h"
#ifndef _WIN32
#include "app/src/online/flock_named_locks.h"
#endif
#include "app/src/online/trust.h"
#include "app/src/testing/fake_named_locks.h"
#include "app/src/testing/fake_site/fake_site.h"
#include "app/src/testing/fake_web_client.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeNamedLocks;
using testing::FakeWebClient;

namespace fs = std::filesystem;
namespace chr = std::chrono;
using json = nlohmann::json;

// This is 2023-11-14T22:13:20Z, the server time in feed_body. The announcement below began 800 s
// earlier and ends more than five days later, so it stays valid throughout the scripted tests.
constexpr int64_t kNow = 1'700'000'000;
constexpr const char* kId = "0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10";  // the fake site's

chr::system_clock::time_point wall(int64_t seconds) { return chr::system_clock::time_point(chr::seconds(seconds)); }

core::EnvLookup site_env(std::string base) {
  // The function owns its copy of the address, because the feed keeps it and calls it at later
  // requests.
  return [base = std::move(base)](std::string_view name) -> std::optional<std::string> {
    if (name == "KIV_SITE") return base;
    return std::nullopt;
  };
}

// The argument is raw JSON, so a test can pass "null", a whole announcement or an object with keys
// missing.
std::string feed_body(const std::string& broadcast) {
  return "{\"protocol\":1,\"serverTime\":\"2023-11-14T22:13:20Z\",\"platform\":\"windows\",\"broadcast\":" +
         broadcast + "}";
}

// Only the id varies. An id such as "nope" still reads as a Broadcast and fails later in
// broadcast_is_valid, which is how the tests get a usable reply with an invalid announcement.
std::string announcement(const std::string& id = kId) {
  return "{\"id\":\"" + id +
         "\",\"title\":\"Kiv 0.2.0 is here\",\"body\":\"Faster.\",\"targetVersion\":\"0.2.0\","
         "\"publishedAt\":\"2023-11-14T22:00:00Z\",\"expiresAt\":\"2023-11-20T00:00:00Z\"}";
}

// The feed on a scripted client and fake locks.
class BroadcastFeedTest : public ::testing::Test {
 protected:
  // Feeds made here share the client, locks and clock; only the folder differs.
  BroadcastFeed feed_for(const fs::path& folder) {
    return BroadcastFeed(web_, locks_, clock_.wall, timeouts_, folder, site_env("https://site.example"));
  }

  fs::path dir_ = core::testing::scratch_folder();
  FakeWebClient web_;
  FakeNamedLocks locks_;
  core::testing::FakeClocks clock_{wall(kNow)};
  Timeouts timeouts_;
  // Declared last because it is built from the members above and keeps references to several of
  // them.
  BroadcastFeed feed_ = feed_for(dir_);
};

TEST_F(BroadcastFeedTest, UsableReplyIsStoredAndAnswered) {
  web_.script_reply(feed_body(announcement()));
  const std::optional<Broadcast> answer = feed_.fetch();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->id, kId);
  const std::vector<WebRequest> sent = web_.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, "https://site.example/api/kiv/broadcasts?platform=windows");
  EXPECT_EQ(sent[0].body_limit, 65536u);
  // The request for announcements carries no authorization.
  EXPECT_FALSE(sent[0].authorization);
  EXPECT_EQ(load_broadcast_state(dir_, clock_.wall.now()).fetched_at, kNow);
  // The fetch lock is tried without waiting and is the outer one. The state lock may wait 2000 ms,
  // is taken once the reply is in, and is released first.
  EXPECT_EQ(locks_.log(), (std::vector<std::string>{"acquire BroadcastFetch 0", "acquire BroadcastState 2000",
                                                     "release BroadcastState", "release BroadcastFetch"}));
}

TEST_F(BroadcastFeedTest, WhatEachReplyDoesToTheStoredState) {
  struct Case {
    const char* name;
    std::function<void(FakeWebClient&)> script;
    bool clears;  // a usable reply without a valid announcement
  };
  // Rows with true are usable replies without a valid announcement: they empty the stored one and
  // renew its time. Rows with false are failures and must leave the file as the first fetch wrote
  // it.
  const Case cases[] = {
      {"null", [](FakeWebClient& w) { w.script_reply(feed_body("null")); }, true},
      {"missing",
       [](FakeWebClient& w) {
         w.script_reply("{\"protocol\":1,\"serverTime\":\"2023-11-14T22:13:20Z\",\"platform\":\"windows\"}");
       },
       true},
      {"invalid announcement", [](FakeWebClient& w) { w.script_reply(feed_body(announcement("nope"))); }, true},
      {"500", [](FakeWebClient& w) { w.script_status(500); }, false},
      {"offline", [](FakeWebClient& w) { w.script_transport_failure(); }, false},
      {"bad JSON", [](FakeWebClient& w) { w.script_reply("{"); }, false},
      {"key missing", [](FakeWebClient& w) { w.script_reply(feed_body("{\"id\":\"x\"}")); }, false},
      {"protocol 2",
       [](FakeWebClient& w) {
         // This reads as a Feed without error; it is feed_is_valid that refuses the protocol.
         w.script_reply("{\"protocol\":2,\"serverTime\":\"2023-11-14T22:13:20Z\",\"platform\":\"windows\"}");
       },
       false},
  };
  for (const Case& c : cases) {
    // A folder for each case keeps one case's stored state out of the next. The clock is shared,
    // so it is set back to kNow.
    const fs::path folder = dir_ / c.name;
    BroadcastFeed feed = feed_for(folder);
    clock_.wall.set(wall(kNow));
    web_.script_reply(feed_body(announcement()));
    ASSERT_TRUE(feed.fetch()) << c.name;
    // Ten seconds on, so fetched_at shows which of the two replies was stored last.
    clock_.wall.set(wall(kNow + 10));
    c.script(web_);
    const std::optional<Broadcast> answer = feed.fetch();
    const BroadcastState state = load_broadcast_state(folder, clock_.wall.now());
    // After a failure the answer comes from the announcement stored ten seconds before.
    EXPECT_EQ(answer.has_value(), !c.clears) << c.name;
    EXPECT_EQ(state.cached.has_value(), !c.clears) << c.name;
    EXPECT_EQ(state.fetched_at, c.clears ? kNow + 10 : kNow) << c.name;
    if (!c.clears) {
      // A failing site: the stored announcement lasts 300 s after the last usable reply.
      clock_.wall.set(wall(kNow + 300));
      web_.script_transport_failure();
      EXPECT_TRUE(feed.fetch()) << c.name;
      // The failed fetches in between did not renew fetched_at, so its age is now 301 s and the
      // announcement is no longer given.
      clock_.wall.set(wall(kNow + 301));
      web_.script_transport_failure();
      EXPECT_FALSE(feed.fetch()) << c.name;
    }
  }
}

TEST_F(BroadcastFeedTest, AnotherFetchRunningAnswersFromTheFileWithoutARequest) {
  web_.script_reply(feed_body(announcement()));
  ASSERT_TRUE(feed_.fetch());
  // From here fetch cannot get the fetch lock and only reads the file, so the dismissal below
  // shows at once in its answer.
  locks_.set_busy("BroadcastFetch");
  EXPECT_TRUE(feed_.fetch());
  feed_.dismiss(kId);
  EXPECT_FALSE(feed_.fetch());
  // The one request is that of the first fetch.
  EXPECT_EQ(web_.requests().size(), 1u);
  EXPECT_EQ(locks_.log().back(), "release BroadcastState");

  locks_.set_busy("BroadcastState");
  // Without the state lock the answer is none, although the file still holds a fresh announcement.
  EXPECT_FALSE(feed_for(dir_).tray_pending());
  feed_.dismiss("lost");  // nothing is recorded without the lock
  locks_.clear("BroadcastState");
  EXPECT_EQ(load_broadcast_state(dir_, clock_.wall.now()).dismissed, std::vector<std::string>{kId});
}

TEST_F(BroadcastFeedTest, StateLockTakenTooLateDropsTheReply) {
  // The request is still sent, since the state lock is wanted only afterwards. Its reply is then
  // dropped without touching the file.
  locks_.set_busy("BroadcastState");
  web_.script_reply(feed_body(announcement()));
  EXPECT_FALSE(feed_.fetch());
  EXPECT_FALSE(fs::exists(broadcasts_path(dir_)));
  // The early return must give back the fetch lock too, or no later fetch could run.
  EXPECT_TRUE(locks_.held().empty());
}

TEST_F(BroadcastFeedTest, AHundredLaterDismissalsBringTheFirstBack) {
  web_.script_reply(feed_body(announcement()));
  ASSERT_TRUE(feed_.fetch());
  feed_.dismiss(kId);
  // Dismissing twice leaves one entry, as remember_id removes the old one before adding.
  feed_.dismiss(kId);
  EXPECT_EQ(load_broadcast_state(dir_, clock_.wall.now()).dismissed.size(), 1u);
  web_.script_reply(feed_body(announcement()));
  // A new reply replaces the announcement and its time but keeps the dismissed ids, so the same id
  // stays hidden.
  EXPECT_FALSE(feed_.fetch());
  // The hundred new ids bring the list to 101, and kId, the oldest, drops out. The announcement is
  // then no longer known as dismissed.
  for (int i = 0; i < 100; ++i) feed_.dismiss("other-" + std::to_string(i));
  web_.script_reply(feed_body(announcement()));
  EXPECT_TRUE(feed_.fetch());
}

TEST_F(BroadcastFeedTest, TrayNoticeOncePerAnnouncementAndOnlyWhenShown) {
  web_.script_reply(feed_body(announcement()));
  ASSERT_TRUE(feed_.fetch());
  feed_.dismiss(kId);  // the window's dismissals do not apply to the tray
  const std::optional<Broadcast> pending = feed_.tray_pending();
  ASSERT_TRUE(pending);
  int shown = 0;
  // show ran but reported failure, so the id is not recorded and the next call may show the notice
  // again.
  EXPECT_FALSE(feed_.notify_tray(*pending, [&](const Broadcast&) { return ++shown, false; }));
  EXPECT_TRUE(load_broadcast_state(dir_, clock_.wall.now()).notified.empty());
  EXPECT_TRUE(feed_.notify_tray(*pending, [&](const Broadcast&) { return ++shown, true; }));
  // The id is recorded by now, so this is refused before show runs; that is why shown stays at 2.
  EXPECT_FALSE(feed_.notify_tray(*pending, [&](const Broadcast&) { return ++shown, true; }));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(load_broadcast_state(dir_, clock_.wall.now()).notified, std::vector<std::string>{kId});

  Broadcast other = *pending;
  other.id = "1b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10";
  // A valid id that is not the stored one is refused, as when a newer reply has replaced the
  // pending announcement.
  EXPECT_FALSE(feed_.notify_tray(other, [](const Broadcast&) { return true; }));
  clock_.wall.set(wall(kNow + 301));
  EXPECT_FALSE(feed_.tray_pending());
}

// A client that holds its first request until told to go on.
class HeldWebClient final : public WebClient {
 public:
  explicit HeldWebClient(WebClient& inner) : inner_(inner) {}
  WebOutcome send(const WebRequest& request, BodySink& sink) override {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    // released_ stays true once set, so later requests pass straight through.
    changed_.wait(lock, [&] { return released_; });
    // Unlocked before the real request, so the other methods do not block while it runs.
    lock.unlock();
    return inner_.send(request, sink);
  }
  void wait_for_first() {
    std::unique_lock lock(mutex_);
    // The count is tested as well as the signal, so this returns even if send was entered before
    // the wait began.
    changed_.wait(lock, [&] { return entered_ > 0; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  WebClient& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  bool released_ = false;
};

class BroadcastSiteTest : public testing::FakeSiteTest {
 protected:
  // The site gets the same time as the feed's clock.
  void set_mode(const std::string& mode) { site().set_modes(json{{"broadcasts", {{"mode", mode}, {"now", kNow}}}}); }
  int broadcast_requests() {
    int n = 0;
    // The comparison adds 1 or 0, so requests to other paths are not counted.
    for (const json& r : site().requests()) n += r["target"].get<std::string>().starts_with("/api/kiv/broadcasts");
    return n;
  }

  fs::path dir_ = core::testing::scratch_folder();
  // The site's own certificate joins the built-in ones so that the client accepts its https
  // address.
  std::unique_ptr<WebClient> client_owner_ = system_web_client(std::string(builtin_trust_pem()) + site().certificate_pem(), chr::seconds(5));
  WebClient& client_ = *client_owner_;
  core::testing::FakeClocks clock_{wall(kNow)};
  Timeouts timeouts_ = Timeouts{}.scaled(0.05);  // 500 ms for the request
  FakeNamedLocks locks_;
  BroadcastFeed feed_{client_, locks_, clock_.wall, timeouts_, dir_, site_env(site().https_base())};
};

TEST_F(BroadcastSiteTest, RepliesOfTheSite) {
  struct Case {
    const char* mode;
    bool answered;
    bool stored;  // the reply was usable
  };
  // Three outcomes: answered and stored; stored but not answered, for a usable reply whose
  // announcement is absent or invalid; and neither, for a refused reply. A body of 65536 bytes is
  // just within the limit and 65537 just past it.
  const Case cases[] = {
      {"valid", true, true},          {"expired", false, true},         {"future", false, true},
      {"long-title", false, true},    {"null", false, true},            {"size-65536", true, true},
      {"protocol-2", false, false},   {"platform-Windows", false, false}, {"no-platform", false, false},
      {"key-missing", false, false},  {"size-65537", false, false},     {"gzip-65537", false, false},
      {"500", false, false},          {"slow", false, false},
  };
  for (const Case& c : cases) {
    // Removed first, so that finding the file afterwards proves this reply was stored.
    fs::remove(broadcasts_path(dir_));
    set_mode(c.mode);
    EXPECT_EQ(feed_.fetch().has_value(), c.answered) << c.mode;
    EXPECT_EQ(fs::exists(broadcasts_path(dir_)), c.stored) << c.mode;
  }
}

TEST_F(BroadcastSiteTest, TwoProcessesPollingAtOnceMakeOneRequest) {
  set_mode("valid");
  // Real locks, two of them on one data folder, as two processes would
  // have: file locks in a folder of the test's own on Linux, the system's
  // named mutexes on Windows.
#ifdef _WIN32
  const core::EnvLookup no_env = [](std::string_view) { return std::optional<std::string>(); };
  const std::unique_ptr<NamedLocks> first_owner = system_named_locks(no_env, dir_, clock_.monotonic);
  const std::unique_ptr<NamedLocks> second_owner = system_named_locks(no_env, dir_, clock_.monotonic);
  NamedLocks& first_locks = *first_owner;
  NamedLocks& second_locks = *second_owner;
#else
  const fs::path locks_dir = core::testing::scratch_folder();
  FlockNamedLocks first_locks({locks_dir / "local", locks_dir / "global"}, dir_, clock_.monotonic);
  FlockNamedLocks second_locks({locks_dir / "local", locks_dir / "global"}, dir_, clock_.monotonic);
#endif
  // Only the first feed goes through the held client; the second would reach the site directly if
  // it sent a request.
  HeldWebClient held(client_);
  BroadcastFeed first(held, first_locks, clock_.wall, timeouts_, dir_, site_env(site().https_base()));
  BroadcastFeed second(client_, second_locks, clock_.wall, timeouts_, dir_, site_env(site().https_base()));

  std::future<std::optional<Broadcast>> fetching = std::async(std::launch::async, [&] { return first.fetch(); });
  // Once the first request has reached the client, its feed already holds the fetch lock. Without
  // this wait the second feed could take the lock first and send a request itself.
  held.wait_for_first();
  EXPECT_FALSE(second.fetch());  // nothing stored yet, and no request of its own
  held.release();
  // Getting the result waits for the first fetch to end, so both its locks are free again.
  EXPECT_TRUE(fetching.get());
  EXPECT_EQ(broadcast_requests(), 1);
  // The fetch lock is free now, so the second feed sends its own request and the count rises to 2.
  EXPECT_TRUE(second.fetch());
  EXPECT_EQ(broadcast_requests(), 2);
}

}  // namespace
}  // namespace kiv::app

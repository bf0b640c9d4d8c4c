/*
 * Feeds send_by_hops with scripted transfer results and then looks at the outcome and at the
 * recorded hops, which show what would have gone out at each step. No network is used, and time
 * moves only when a test or a scripted transfer advances the fake clock, so time limits can be
 * checked to the millisecond. StallWatch is tested alone, straight against such a clock.
 */
#include "app/src/online/hops.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/src/testing/fake_clock.h"

namespace kiv::app {
namespace {

using Kind = WebOutcome::Kind;

// Parses "scheme://host:port/..." simply; answers transfers from a script
// and records the hops it was asked to make.
class ScriptedHops final : public HopTransport {
 public:
  // Without a clock the transfers take no time.
  explicit ScriptedHops(core::testing::FakeMonotonicClock* clock = nullptr) : clock_(clock) {}

  std::optional<UrlParts> parse(const std::string& address) override {
    const size_t colon = address.find("://");
    if (colon == std::string::npos) return std::nullopt;
    const size_t host_end = address.find_first_of(":/", colon + 3);
    UrlParts parts{address.substr(0, colon), address.substr(colon + 3, host_end - colon - 3),
                   parse_default_port};
    if (host_end != std::string::npos && address[host_end] == ':') {
      parts.port = static_cast<uint16_t>(std::stoi(address.substr(host_end + 1)));
    }
    return parts;
  }

  std::optional<std::string> resolve(const std::string&, const std::string& location) override {
    // The scripts name their targets in full, so the base is not needed.
    return location;
  }

  HopResult transfer(const Hop& hop, BodySink& sink) override {
    // Recorded as a copy, because send_by_hops goes on changing its one Hop after this call.
    hops.push_back(hop);
    if (clock_ != nullptr) clock_->advance(std::chrono::milliseconds(400));
    // An exhausted script answers with a default result, which is a kTransport failure, so one
    // transfer too many does not pass for a reply.
    HopResult next = script.empty() ? HopResult{} : script.front();
    if (!script.empty()) script.pop_front();
    // For a kDone result, detail carries the body. A sink that refuses it turns the result into
    // kBodyFailed, as the transport contract asks.
    if (next.kind == HopResult::Kind::kDone && !sink.write(next.detail)) {
      return {HopResult::Kind::kBodyFailed, next.status, {}, "refused"};
    }
    return next;
  }

  std::deque<HopResult> script;
  std::vector<Hop> hops;
  uint16_t parse_default_port = 0;  // for an address that names no port

 private:
  core::testing::FakeMonotonicClock* clock_;
};

HopResult redirect(int status, std::string to) {
  return {HopResult::Kind::kRedirect, status, std::move(to), {}};
}
HopResult done(std::string body) { return {HopResult::Kind::kDone, 200, {}, std::move(body)}; }

// Fills in each field that a redirect may have to drop, so the tests can see which ones survive.
WebRequest post(std::string address) {
  WebRequest r;
  r.method = WebMethod::kPost;
  r.address = std::move(address);
  r.authorization = "Bearer secret";
  r.content_type = "application/json";
  r.body = "{}";
  return r;
}

TEST(HopsTest, RedirectKeepsOrDropsThePostByStatus) {
  struct Case {
    int status;
    bool stays_post;
  };
  for (const Case c : {Case{301, false}, Case{302, false}, Case{303, false}, Case{307, true},
                       Case{308, true}}) {
    ScriptedHops hops;
    hops.script = {redirect(c.status, "https://a.example/next"), done("{}")};
    core::testing::FakeMonotonicClock clock;
    StringSink sink;
    EXPECT_EQ(send_by_hops(post("https://a.example/first"), hops, sink, clock).kind, Kind::kReply);
    ASSERT_EQ(hops.hops.size(), 2u);
    const Hop& second = hops.hops[1];
    EXPECT_EQ(second.method == WebMethod::kPost, c.stays_post) << c.status;
    EXPECT_EQ(second.body.has_value(), c.stays_post) << c.status;
    EXPECT_EQ(second.content_type.has_value(), c.stays_post) << c.status;
    // Both addresses share an origin, so the header stays even where the POST turns into a GET and
    // loses its body.
    EXPECT_EQ(second.authorization, "Bearer secret") << c.status;
  }
}

TEST(HopsTest, AuthorizationNeverFollowsToAnotherOrigin) {
  ScriptedHops hops;
  // The first redirect changes nothing but the port, which is enough to leave the origin; the
  // second returns to the first address's origin.
  hops.script = {redirect(307, "https://a.example:8443/x"), redirect(307, "https://a.example/y"),
                 done("{}")};
  core::testing::FakeMonotonicClock clock;
  StringSink sink;
  WebRequest get = post("https://a.example/first");
  // It has to be a GET: a POST would be refused at the 307 to another port, and the later hops
  // would never be seen.
  get.method = WebMethod::kGet;
  get.body.reset();
  EXPECT_EQ(send_by_hops(get, hops, sink, clock).kind, Kind::kReply);
  ASSERT_EQ(hops.hops.size(), 3u);
  EXPECT_TRUE(hops.hops[0].authorization.has_value());
  EXPECT_FALSE(hops.hops[1].authorization.has_value());
  EXPECT_FALSE(hops.hops[2].authorization.has_value());  // not even back home
}

TEST(HopsTest, APostsBodyIsSentAgainOnlyToItsOwnOrigin) {
  struct Case {
    const char* name;
    std::deque<HopResult> script;
    Kind kind;
    // Transfers really made; a refused redirect adds none, so a POST sent away at once counts 1.
    size_t hops;
  };
  const Case cases[] = {
      {"307 home", {redirect(307, "https://a.example/next"), done("{}")}, Kind::kReply, 2},
      {"308 home", {redirect(308, "https://a.example:443/next"), done("{}")}, Kind::kReply, 2},
      {"307 to another port", {redirect(307, "https://a.example:8443/x"), done("{}")}, Kind::kTransportFailure, 1},
      {"308 to another host", {redirect(308, "https://b.example/x"), done("{}")}, Kind::kTransportFailure, 1},
      {"home, then away",
       {redirect(307, "https://a.example/2"), redirect(307, "https://b.example/3"), done("{}")},
       Kind::kTransportFailure, 2},
      {"302 away becomes a GET", {redirect(302, "https://b.example/x"), done("{}")}, Kind::kReply, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHops hops;
    hops.script = c.script;
    // Gives addresses without a port 443, so that the "308 home" case, which spells out :443,
    // stays on its origin.
    hops.parse_default_port = 443;
    core::testing::FakeMonotonicClock clock;
    StringSink sink;
    EXPECT_EQ(send_by_hops(post("https://a.example/first"), hops, sink, clock).kind, c.kind);
    EXPECT_EQ(hops.hops.size(), c.hops);
    // The 302 case does reach b.example, so the check is on the body and not on the host alone.
    for (const Hop& hop : hops.hops) {
      EXPECT_FALSE(hop.body && hop.address.find("b.example") != std::string::npos) << hop.address;
    }
  }
}

TEST(HopsTest, StallWatchCountsFromTheLastBytes) {
  using std::chrono::milliseconds;
  core::testing::FakeMonotonicClock clock;
  StallWatch watch(clock, milliseconds(30000));
  clock.advance(milliseconds(29999));
  EXPECT_FALSE(watch.stalled());
  // 30000 - 29999 leaves 1 ms, far below the cap.
  EXPECT_EQ(watch.next_wait(milliseconds(600000)), milliseconds(1));
  watch.arrived();
  clock.advance(milliseconds(20000));
  EXPECT_FALSE(watch.stalled());
  // Counted from arrived(), 20000 ms have passed and 10000 are left. A cap of 4000 is smaller and
  // wins in the next check.
  EXPECT_EQ(watch.next_wait(milliseconds(600000)), milliseconds(10000));
  EXPECT_EQ(watch.next_wait(milliseconds(4000)), milliseconds(4000));
  clock.advance(milliseconds(10000));
  // 20000 + 10000 ms is exactly the limit, and reaching it already counts as a stall.
  EXPECT_TRUE(watch.stalled());
  EXPECT_EQ(watch.detail(), "nothing came from the site for 30 s");

  StallWatch unlimited(clock, std::nullopt);
  clock.advance(std::chrono::hours(1));
  EXPECT_FALSE(unlimited.stalled());
  EXPECT_EQ(unlimited.next_wait(milliseconds(5000)), milliseconds(5000));
}

TEST(HopsTest, RefusedHopIsNeverMade) {
  // The last text has no "://" and fails to parse; the others parse and are turned down by
  // refuse_hop. The 302 makes the POST a GET first, so the rule about resending a body is not what
  // stops them.
  for (const char* to : {"file:///etc/passwd", "ftp://127.0.0.1/x", "http://kiv.invalid/",
                         "not an address"}) {
    ScriptedHops hops;
    hops.script = {redirect(302, to), done("{}")};
    core::testing::FakeMonotonicClock clock;
    StringSink sink;
    const WebOutcome out = send_by_hops(post("https://a.example/first"), hops, sink, clock);
    EXPECT_EQ(out.kind, Kind::kTransportFailure) << to;
    // The one transfer is the first address; the scripted reply behind the redirect is never asked
    // for.
    EXPECT_EQ(hops.hops.size(), 1u) << to;
  }
}

TEST(HopsTest, TimeOutCoversEveryHop) {
  core::testing::FakeMonotonicClock clock;
  ScriptedHops hops(&clock);  // each transfer takes 400 ms
  // The hops start with 1000, 600 and 200 ms left. After the third transfer the balance is -200
  // ms, so the fourth address is never contacted, although the script has a reply for it.
  hops.script = {redirect(302, "https://a.example/2"), redirect(302, "https://a.example/3"),
                 redirect(302, "https://a.example/4"), done("{}")};
  WebRequest request = post("https://a.example/1");
  request.timeout = std::chrono::milliseconds(1000);
  StringSink sink;
  const WebOutcome out = send_by_hops(request, hops, sink, clock);
  EXPECT_EQ(out.kind, Kind::kTransportFailure);
  ASSERT_EQ(hops.hops.size(), 3u);
  EXPECT_EQ(hops.hops[0].remaining.count(), 1000);
  EXPECT_EQ(hops.hops[2].remaining.count(), 200);
}

TEST(HopsTest, BodyLimitCountsDecodedBytes) {
  // The limit is inclusive: with 10 allowed, 10 bytes pass and 11 do not. The refused write comes
  // back as kBodyFailed, which send_by_hops reports as an unusable reply and not as a transport
  // failure.
  for (const auto& [size, kind] : {std::pair{size_t{10}, Kind::kReply},
                                   std::pair{size_t{11}, Kind::kUnusableReply}}) {
    ScriptedHops hops;
    hops.script = {done(std::string(size, 'x'))};
    WebRequest request = post("https://a.example/1");
    request.body_limit = 10;
    core::testing::FakeMonotonicClock clock;
    StringSink sink;
    EXPECT_EQ(send_by_hops(request, hops, sink, clock).kind, kind) << size;
  }
}

}  // namespace
}  // namespace kiv::app

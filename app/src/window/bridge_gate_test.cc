/*
 * Checks the gate as plain calls, with fixed secrets and port 4321 so that the expected texts can
 * be written out. The first test runs a table of requests through one gate, the second spends the
 * launch key, and the third covers the cookie and secret helpers by themselves. Each test builds
 * what it needs, so they share only the constants below.
 */
#include "app/src/window/bridge_gate.h"

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

constexpr std::string_view kHost = "127.0.0.1:4321";
constexpr std::string_view kOrigin = "http://127.0.0.1:4321";
// Another cookie stands first, so the session is found only if the lookup gets past it and past
// the space after ';'.
constexpr std::string_view kCookie = "theme=x; kiv-4321=SESSION";

// One request and the verdict expected for it. `route` is compared only when the request is
// admitted, so a refused row can leave it at its default.
struct Case {
  const char* what;
  GateRequest request;
  int status;
  Route route = Route::kAsset;
};

TEST(BridgeGateTest, OnlyTheWindowsOwnPageGetsThrough) {
  // All rows share this gate, which is why none of them may be a launch with the right key: it
  // would change the state that the last check of this test reads.
  BridgeGate gate(4321, "KEY", "SESSION");
  const std::vector<Case> cases = {
      {"the page", {"GET", "/", kHost, {}, kCookie, {}}, 200},
      {"a script", {"GET", "/assets/index-A.js", kHost, kOrigin, kCookie, {}}, 200},
      {"the event stream", {"GET", "/events", kHost, {}, kCookie, {}}, 200, Route::kEvents},
      {"a command", {"POST", "/ipc/about", kHost, kOrigin, kCookie, {}}, 200, Route::kCommand},
      {"a shell operation", {"POST", "/shell/window.set_theme", kHost, kOrigin, kCookie, {}}, 200, Route::kShell},
      {"the call socket", {"GET", "/calls", kHost, kOrigin, kCookie, {}}, 200, Route::kSocket},
      {"the call socket without an origin", {"GET", "/calls", kHost, {}, kCookie, {}}, 403},
      {"the call socket from another site", {"GET", "/calls", kHost, "https://evil.example", kCookie, {}}, 403},
      {"the call socket without the cookie", {"GET", "/calls", kHost, kOrigin, {}, {}}, 403},
      {"the call socket by POST", {"POST", "/calls", kHost, kOrigin, kCookie, {}}, 405},
      {"no cookie", {"GET", "/", kHost, {}, {}, {}}, 403},
      {"another cookie", {"POST", "/ipc/about", kHost, kOrigin, "kiv-4321=SESSIOM", {}}, 403},
      {"another port's cookie", {"GET", "/", kHost, {}, "kiv-4322=SESSION", {}}, 403},
      {"another host", {"GET", "/", "localhost:4321", {}, kCookie, {}}, 403},
      {"a rebound name", {"POST", "/ipc/about", "evil.example:4321", kOrigin, kCookie, {}}, 403},
      {"no host", {"GET", "/", {}, {}, kCookie, {}}, 403},
      {"a call from another site", {"POST", "/ipc/save_png", kHost, "https://kiv.quorlen.example", kCookie, {}}, 403},
      {"a call from an opaque frame", {"POST", "/ipc/about", kHost, "null", kCookie, {}}, 403},
      {"a call without an origin", {"POST", "/ipc/about", kHost, {}, kCookie, {}}, 403},
      {"a page read from another site", {"GET", "/", kHost, "https://evil.example", kCookie, {}}, 403},
      {"a command by GET", {"GET", "/ipc/about", kHost, kOrigin, kCookie, {}}, 405, Route::kCommand},
      {"a page by POST", {"POST", "/", kHost, kOrigin, kCookie, {}}, 405},
      {"a launch with the wrong key", {"GET", "/__launch", kHost, {}, {}, "KEZ"}, 403},
      {"a launch without a key", {"GET", "/__launch", kHost, {}, {}, {}}, 403},
  };
  for (const Case& c : cases) {
    const GateVerdict verdict = gate.check(c.request);
    EXPECT_EQ(verdict.status, c.status) << c.what;
    if (verdict.admitted()) {
      EXPECT_EQ(verdict.route, c.route) << c.what;
    } else {
      // A refusal must say why, since this text becomes the body of the answer.
      EXPECT_FALSE(verdict.reason.empty()) << c.what;
    }
  }
  // The table has a launch with the key "KEZ" and one with no key. Both are refused, and neither
  // may use up the real key.
  EXPECT_FALSE(gate.key_spent());
}

TEST(BridgeGateTest, TheLaunchKeyIsExchangedOnce) {
  BridgeGate gate(4321, "KEY", "SESSION");
  EXPECT_EQ(gate.launch_address(), "http://127.0.0.1:4321/__launch?key=KEY");
  EXPECT_EQ(gate.session_cookie(), "kiv-4321=SESSION; Path=/; HttpOnly; SameSite=Strict");
  // Neither a cookie nor an Origin is given: the key alone has to be enough for the first visit.
  const GateRequest launch{"GET", "/__launch", kHost, {}, {}, "KEY"};
  const GateVerdict first = gate.check(launch);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.route, Route::kLaunch);
  EXPECT_TRUE(gate.key_spent());
  // The very same request fails now, so the refusal can come only from the key having been spent.
  EXPECT_EQ(gate.check(launch).status, 403);
}

TEST(BridgeGateTest, CookieValues) {
  EXPECT_EQ(cookie_value("a=1; b=2", "b"), "2");
  EXPECT_EQ(cookie_value("a=1;b=2", "b"), "2");
  // A cookie with an empty value is found and gives "", which differs from none. "ab" must not
  // pass for "b", as names are compared whole.
  EXPECT_EQ(cookie_value("ab=1; b=", "b"), "");
  EXPECT_EQ(cookie_value("ab=1", "b"), std::nullopt);
  EXPECT_EQ(cookie_value("", "b"), std::nullopt);
  EXPECT_TRUE(same_secret("abc", "abc"));
  EXPECT_FALSE(same_secret("abc", "abd"));
  EXPECT_FALSE(same_secret("abc", "ab"));
  SystemRandom random;
  const std::optional<std::string> a = random_secret(random), b = random_secret(random);
  ASSERT_TRUE(a && b);
  // 32 bytes are 256 bits. At 6 bits a character that takes 42 full characters and one more for
  // the last 4 bits, with no padding.
  EXPECT_EQ(a->size(), 43u);
  EXPECT_NE(*a, *b);
  // A source that fails must give no secret at all, not one made of the zeroed buffer.
  struct Broken final : RandomSource {
    bool fill(std::span<uint8_t>) override { return false; }
  } broken;
  EXPECT_EQ(random_secret(broken), std::nullopt);
}

}  // namespace
}  // namespace kiv::app

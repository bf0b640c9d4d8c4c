/*
 * Decides from a request's head whether it may go on and on which route. check() compares Host
 * first, then works out the session and compares Origin, and only then looks at the path: the
 * launch exchange needs no session, the other paths do. The constructor derives the host, origin
 * and cookie name from the port once, and requests are held to those exact texts. After that only
 * key_spent_ changes, and mutex_ guards it.
 */
#include "app/src/window/bridge_gate.h"

#include <array>

#include "app/src/online/digest.h"
#include "app/src/window/call_socket.h"

namespace kiv::app {

std::optional<std::string> random_secret(RandomSource& random) {
  std::array<uint8_t, 32> bytes{};
  if (!random.fill(bytes)) return std::nullopt;
  return base64url(bytes);
}

// Gathers the XOR of each byte pair in diff and has no early exit, so one differing bit anywhere
// leaves it nonzero: "abc" against "abd" ends with 0x63 ^ 0x64 = 0x07.
bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The first pair with the exact name wins, and the result is a view into `header`, which must
// outlive it.
std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    // The last pair has no ';' after it. npos + 1 wraps to 0, so without this case the same header
    // would be scanned again without end.
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) return pair.substr(equals + 1);
  }
  return std::nullopt;
}

// origin_ is built from host_, which works because host_ is declared first in the class.
BridgeGate::BridgeGate(uint16_t port, std::string launch_key, std::string session)
    : host_("127.0.0.1:" + std::to_string(port)),
      origin_("http://" + host_),
      launch_key_(std::move(launch_key)),
      session_(std::move(session)),
      // Cookies are kept per host, not per port: the port in the name keeps
      // two windows' sessions apart.
      cookie_name_("kiv-" + std::to_string(port)) {}

std::string BridgeGate::launch_address() const { return origin_ + "/__launch?key=" + launch_key_; }

std::string BridgeGate::session_cookie() const {
  return cookie_name_ + "=" + session_ + "; Path=/; HttpOnly; SameSite=Strict";
}

bool BridgeGate::key_spent() {
  std::lock_guard lock(mutex_);
  return key_spent_;
}

bool BridgeGate::has_session(std::optional<std::string_view> cookie_header) const {
  if (!cookie_header) return false;
  const std::optional<std::string_view> value = cookie_value(*cookie_header, cookie_name_);
  return value && same_secret(*value, session_);
}

GateVerdict BridgeGate::check(const GateRequest& request) {
  auto refuse = [](std::string reason) { return GateVerdict{403, Route::kAsset, std::move(reason)}; };
  if (!request.host || *request.host != host_) return refuse("This address isn't Kiv's window.");
  // Worked out before the Origin test so that later refusals can still report in_session; a wrong
  // Host leaves it false.
  const bool session = has_session(request.cookie);
  auto verdict = [session](int status, Route route, std::string reason) {
    return GateVerdict{status, route, std::move(reason), session};
  };
  if (request.origin && *request.origin != origin_) {
    return verdict(403, Route::kAsset, "Only Kiv's own page may call Kiv.");
  }

  const std::string_view path = request.path;
  const bool get = request.method == "GET" || request.method == "HEAD";
  if (path == "/__launch") {
    if (!get) return verdict(405, Route::kLaunch, "Open this address in the browser.");
    // The lock covers both the test and the setting of key_spent_: of two launches arriving
    // together with the right key, one gets through. A wrong or absent key returns before the key
    // is spent.
    std::lock_guard lock(mutex_);
    if (key_spent_ || !request.key || !same_secret(*request.key, launch_key_)) {
      return verdict(403, Route::kLaunch, "This Kiv window has already been opened. Open Kiv again to get a new one.");
    }
    key_spent_ = true;
    return GateVerdict{200, Route::kLaunch, {}, true};
  }
  if (!session) return refuse("Open Kiv to use its window.");

  Route route = Route::kAsset;
  if (path.starts_with("/ipc/")) route = Route::kCommand;
  else if (path.starts_with("/shell/")) route = Route::kShell;
  else if (path == "/events") route = Route::kEvents;
  else if (path == kCallSocketPath) route = Route::kSocket;

  if (route == Route::kSocket) {
    if (request.method != "GET") return verdict(405, route, "The call socket is opened with GET.");
    // An Origin that is present already matched above, so only its absence is left to refuse. Page
    // loads and the event stream may come without one.
    if (!request.origin) return verdict(403, route, "Only Kiv's own page may call Kiv.");
  } else if (route == Route::kCommand || route == Route::kShell) {
    if (request.method != "POST") return verdict(405, route, "Calls are sent with POST.");
    // A call must say where it comes from; the bridge's own page always does.
    if (!request.origin) return verdict(403, route, "Only Kiv's own page may call Kiv.");
  } else if (!get) {
    return verdict(405, route, "This address only answers GET.");
  }
  return verdict(200, route, {});
}

}  // namespace kiv::app

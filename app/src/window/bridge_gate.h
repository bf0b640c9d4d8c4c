// Who may reach the loopback bridge. The bridge listens on 127.0.0.1, where
// every local user and every page the user's browsers show could try it;
// only the window's own page may get through:
//   - every request must name the bridge itself in Host ("127.0.0.1:PORT"),
//     which keeps out pages that rebind a name of their own to loopback;
//   - the per-launch key is handed to the browser once and exchanged, at
//     "/__launch?key=…", for a session cookie (HttpOnly, SameSite=Strict);
//     the key is spent by the first exchange;
//   - every other request needs that cookie, and calls (POST /ipc, POST
//     /shell, the call socket's GET /calls) also need the bridge's own
//     Origin, so neither another site,
//     nor a frame of one (the avatar frame), nor another user gets one;
//   - anything else is refused with 403 and runs nothing.
//
// Plain decisions over the request's method, path and headers; the secrets
// come in from the caller. Thread-safe: the launch key is spent under a
// lock, everything else is read-only.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/account/random_source.h"

namespace kiv::app {

// 32 bytes of `random` as unpadded base64url, or none when it fails.
std::optional<std::string> random_secret(RandomSource& random);

struct GateRequest {
  std::string_view method;
  std::string_view path;                  // without the query
  std::optional<std::string_view> host;   // the Host header
  std::optional<std::string_view> origin; // the Origin header
  std::optional<std::string_view> cookie; // the Cookie header
  std::optional<std::string_view> key;    // the "key" query argument
};

// kSocket: the page's call socket (call_socket.h).
enum class Route { kLaunch, kAsset, kCommand, kShell, kEvents, kSocket };

struct GateVerdict {
  int status = 200;  // 200 to go on; 403, 404 or 405 to answer at once
  Route route = Route::kAsset;
  std::string reason;  // why a request was stopped, in plain words
  // It carried the session cookie (or spent the launch key): it comes
  // from the window's own browser, whatever else was wrong with it.
  bool in_session = false;
  bool admitted() const { return status == 200; }
};

class BridgeGate {
 public:
  BridgeGate(uint16_t port, std::string launch_key, std::string session);

  // "http://127.0.0.1:PORT"
  const std::string& origin() const { return origin_; }
  // The address the browser opens first.
  std::string launch_address() const;
  // The Set-Cookie value the exchange answers.
  std::string session_cookie() const;
  const std::string& cookie_name() const { return cookie_name_; }

  // Decides a request; a launch request that is admitted spends the key.
  GateVerdict check(const GateRequest& request);

  bool key_spent();

 private:
  bool has_session(std::optional<std::string_view> cookie_header) const;

  const std::string host_;
  const std::string origin_;
  const std::string launch_key_;
  const std::string session_;
  const std::string cookie_name_;
  std::mutex mutex_;
  bool key_spent_ = false;  // under mutex_
};

// The value of cookie `name` in a Cookie header ("a=1; b=2"), or none.
std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name);

// Compares secrets in time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace kiv::app

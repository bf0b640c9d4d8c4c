// The web client of the Linux build, over libcurl with OpenSSL.
//
// Each request gets fresh easy handles (one per hop), so nothing carries
// over from one request to the next. Redirects are followed here rather than
// by libcurl, so that every hop passes the address policy before it
// connects and the Authorization header stays with its origin. No proxy is
// used, whatever the environment says; https is checked against the roots
// given to the constructor only.
//
// Thread-safe: any number of threads may send at once. The composition root
// owns the one instance.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/src/online/web_client.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

class CurlWebClient final : public WebClient {
 public:
  // `trust_pem`: the roots, normally builtin_trust_pem(). `connect_cap`
  // bounds connecting alone within each request's own time-out. `clock`
  // measures the time-outs between hops and the stall limit (libcurl's
  // own time-outs run on the system's clock).
  CurlWebClient(std::string trust_pem, std::chrono::milliseconds connect_cap,
                std::shared_ptr<const core::MonotonicClock> clock = core::system_monotonic_clock());
  ~CurlWebClient() override;
  CurlWebClient(const CurlWebClient&) = delete;
  CurlWebClient& operator=(const CurlWebClient&) = delete;

  WebOutcome send(const WebRequest& request, BodySink& sink) override;

 private:
  // The roots parsed once, since parsing the whole bundle takes tens of
  // milliseconds; every connection's TLS context shares them.
  struct Roots;
  std::unique_ptr<Roots> roots_;
  std::chrono::milliseconds connect_cap_;
  std::shared_ptr<const core::MonotonicClock> clock_;
};

}  // namespace kiv::app

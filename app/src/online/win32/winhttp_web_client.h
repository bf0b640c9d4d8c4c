// The web client of the Windows build, over WinHTTP (that build has no
// libcurl). It keeps the rules of the Linux client: hops checked by the
// address policy before they connect, redirects followed here (WinHTTP's own
// following is off), a fresh session per hop with no proxy, whatever the
// system is set to, gzip decoded, and https checked against the roots given
// to the constructor only, never the Windows certificate store: WinHTTP's
// own check of the chain is told to accept any root, and the server's chain
// is checked against an engine whose only roots are ours before the request
// goes out.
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

class WinHttpWebClient final : public WebClient {
 public:
  // `trust_pem`: the roots, normally builtin_trust_pem(). `clock`
  // measures the time-outs between hops and the stall limit (WinHTTP's own
  // time-outs run on the system's clock).
  WinHttpWebClient(std::string_view trust_pem, std::chrono::milliseconds connect_cap,
                   std::shared_ptr<const core::MonotonicClock> clock = core::system_monotonic_clock());
  ~WinHttpWebClient() override;
  WinHttpWebClient(const WinHttpWebClient&) = delete;
  WinHttpWebClient& operator=(const WinHttpWebClient&) = delete;

  WebOutcome send(const WebRequest& request, BodySink& sink) override;

 private:
  struct Trust;
  std::unique_ptr<Trust> trust_;
  std::chrono::milliseconds connect_cap_;
  std::shared_ptr<const core::MonotonicClock> clock_;
};

}  // namespace kiv::app

// One request as a chain of hops: the part of sending that both HTTP
// adapters share. It checks every address against the address policy before
// the adapter connects, keeps the whole time-out over all hops, follows at
// most kMaxRedirects redirects (a 303, or a 301/302 after a POST, goes on as
// a GET without body; a redirect that would send a POST's body again, a 307
// or 308, is refused unless it stays on the first address's origin), drops
// the Authorization header for good once a hop leaves the first address's
// origin, counts the body against its limit and sorts what happened into
// the four outcomes. The adapter only parses addresses with the parser its
// connection uses and makes single transfers, which a StallWatch of this
// file ends when nothing arrives for the request's stall limit.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/src/online/address_policy.h"
#include "app/src/online/web_client.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

// What one transfer sends.
struct Hop {
  WebMethod method = WebMethod::kGet;
  std::string address;
  std::optional<std::string> authorization{};
  std::optional<std::string> content_type{};
  std::optional<std::string> body{};
  std::chrono::milliseconds remaining{0};  // of the whole request's time-out
  std::optional<std::chrono::milliseconds> stall_limit{};
  bool identity_encoding = false;
};

// Watches one transfer for bytes from the site: the adapter tells it of
// every piece that arrives (head or body) and asks it whenever it waits.
// Lives on the transfer's thread for that transfer.
class StallWatch {
 public:
  // Without a limit the watch never finds a stall.
  StallWatch(const core::MonotonicClock& clock, std::optional<std::chrono::milliseconds> limit);
  void arrived();
  // Whether nothing has arrived for the whole limit.
  bool stalled() const;
  // How long the next wait for bytes may last: `cap`, or less when the
  // limit runs out first (at least 1 ms).
  std::chrono::milliseconds next_wait(std::chrono::milliseconds cap) const;
  // "nothing came from the site for 30 s"
  std::string detail() const;

 private:
  const core::MonotonicClock& clock_;
  std::optional<std::chrono::milliseconds> limit_;
  core::MonotonicTime last_;
};

struct HopResult {
  enum class Kind {
    kDone,         // a final head below 400 and its whole body
    kErrorStatus,  // a head of 400 or above; the body is left unread
    kRedirect,     // a 3xx head with a Location; the body is left unread
    kBodyFailed,   // the final head arrived, its body did not (the sink
                   // refused, the connection broke, the time ran out)
    kTransport,    // no final head
  };
  Kind kind = Kind::kTransport;
  int status = 0;
  std::string location;  // for kRedirect, as sent
  std::string detail;
};

class HopTransport {
 public:
  virtual ~HopTransport() = default;
  // The address as the connection would read it; none when it does not parse.
  virtual std::optional<UrlParts> parse(const std::string& address) = 0;
  // A Location value made absolute against the address that sent it.
  virtual std::optional<std::string> resolve(const std::string& base,
                                             const std::string& location) = 0;
  virtual HopResult transfer(const Hop& hop, BodySink& sink) = 0;
};

WebOutcome send_by_hops(const WebRequest& request, HopTransport& transport, BodySink& sink,
                        const core::MonotonicClock& clock);

}  // namespace kiv::app

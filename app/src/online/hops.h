// One request as a chain of hops: the part of sending that both HTTP
// adapters share. It checks every address against the address policy before
// the adapter connects, keeps the whole time-out over all hops, follows at
// most kMaxRedirects redirects (a 303, or a 301/302 after a POST, goes on as
// a GET without body), drops the Authorization header for good once a hop
// leaves the first address's origin, counts the body against its limit and
// sorts what happened into the four outcomes. The adapter only parses
// addresses with the parser its connection uses and makes single transfers.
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

/*
 * Drives a request through a loop: each pass parses the current address, vets it, works out the
 * time left, makes one transfer, and then returns an outcome or prepares the next address. A
 * single Hop is carried through the passes and changed in place, so what a redirect strips from it
 * stays stripped. StallWatch is independent of the loop and holds the state of one transfer,
 * comparing the clock with the time of the last arrival.
 */
#include "app/src/online/hops.h"

#include <algorithm>

namespace kiv::app {
namespace {

using Kind = WebOutcome::Kind;

WebOutcome outcome(Kind kind, int status, std::string detail) {
  return WebOutcome{kind, status, std::move(detail)};
}

bool becomes_get(int status, WebMethod method) {
  return status == 303 || ((status == 301 || status == 302) && method == WebMethod::kPost);
}

}  // namespace

// The count starts at construction, so a site that never sends a byte stalls as well.
StallWatch::StallWatch(const core::MonotonicClock& clock, std::optional<std::chrono::milliseconds> limit)
    : clock_(clock), limit_(limit), last_(clock.now()) {}

void StallWatch::arrived() { last_ = clock_.now(); }

bool StallWatch::stalled() const { return limit_ && clock_.now() - last_ >= *limit_; }

std::chrono::milliseconds StallWatch::next_wait(std::chrono::milliseconds cap) const {
  if (!limit_) return cap;
  // The cast cuts toward zero, so 0.4 ms left becomes 0, and a limit already passed gives a
  // negative number; the clamp lifts both to 1 ms.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*limit_ - (clock_.now() - last_));
  // std::clamp needs an upper bound no lower than the lower one, hence the max for a cap of 0.
  return std::clamp(left, std::chrono::milliseconds(1), std::max(cap, std::chrono::milliseconds(1)));
}

std::string StallWatch::detail() const {
  const auto limit = limit_.value_or(std::chrono::milliseconds(0));
  return "nothing came from the site for " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
}

WebOutcome send_by_hops(const WebRequest& request, HopTransport& transport, BodySink& sink,
                        const core::MonotonicClock& clock) {
  // Wrapped once, outside the loop. The wrapper also remembers whether the limit was passed, which
  // the kBodyFailed case needs to choose its message.
  LimitedSink limited(sink, request.body_limit);
  const auto deadline = clock.now() + request.timeout;
  Hop hop{request.method, request.address, request.authorization, request.content_type,
          request.body, {}, request.stall_limit, request.identity_encoding};
  std::optional<UrlParts> origin;
  for (int redirects = 0;; ++redirects) {
    const std::optional<UrlParts> url = transport.parse(hop.address);
    if (!url) return outcome(Kind::kTransportFailure, 0, "the address is not a web address");
    if (std::string why = refuse_hop(*url); !why.empty()) {
      return outcome(Kind::kTransportFailure, 0, std::move(why));
    }
    // Later hops are compared with the first address, not with the one before.
    if (!origin) origin = *url;
    else if (!same_origin(*origin, *url)) hop.authorization.reset();

    hop.remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
    // Checked before the transfer, so the adapter is never handed a time of zero or less.
    if (hop.remaining.count() <= 0) {
      return outcome(Kind::kTransportFailure, 0, "the time ran out before the site answered");
    }
    HopResult result = transport.transfer(hop, limited);
    switch (result.kind) {
      case HopResult::Kind::kDone:
        return outcome(Kind::kReply, result.status, {});
      case HopResult::Kind::kErrorStatus:
        return outcome(Kind::kErrorStatus, result.status, {});
      case HopResult::Kind::kBodyFailed:
        return outcome(Kind::kUnusableReply, result.status,
                       limited.over_limit() ? "the reply is longer than allowed"
                                            : std::move(result.detail));
      case HopResult::Kind::kTransport:
        return outcome(Kind::kTransportFailure, 0, std::move(result.detail));
      case HopResult::Kind::kRedirect:
        break;
    }
    // The counter holds the redirects already followed, so kMaxRedirects + 1 transfers are
    // possible, and the last of them must not redirect again.
    if (redirects == kMaxRedirects) {
      return outcome(Kind::kTransportFailure, 0, "the site redirected too many times");
    }
    // Resolved while hop.address still names the sender, because a Location may be relative.
    std::optional<std::string> next = transport.resolve(hop.address, result.location);
    if (!next) return outcome(Kind::kTransportFailure, 0, "the site redirected to a bad address");
    // The change lasts: a POST turned into a GET by a 302 stays a GET through a later 307.
    // Authorization is left alone here, as the origin check at the top of the next pass decides on
    // it.
    if (becomes_get(result.status, hop.method)) {
      hop.method = WebMethod::kGet;
      hop.body.reset();
      hop.content_type.reset();
    } else if (hop.method == WebMethod::kPost) {
      // A 307 or 308 sends the body again: a sign-in code and its verifier,
      // or a ping, go to no origin but the one they were written for.
      const std::optional<UrlParts> to = transport.parse(*next);
      // An address that does not parse counts as foreign, so the body is held back in that case
      // too.
      if (!to || !same_origin(*origin, *to)) {
        return outcome(Kind::kTransportFailure, 0, "the site sent a request with a body on to another site");
      }
    }
    hop.address = std::move(*next);
  }
}

}  // namespace kiv::app

#include "app/src/online/hops.h"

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

WebOutcome send_by_hops(const WebRequest& request, HopTransport& transport, BodySink& sink,
                        const core::MonotonicClock& clock) {
  LimitedSink limited(sink, request.body_limit);
  const auto deadline = clock.now() + request.timeout;
  Hop hop{request.method, request.address, request.authorization, request.content_type,
          request.body};
  std::optional<UrlParts> origin;
  for (int redirects = 0;; ++redirects) {
    const std::optional<UrlParts> url = transport.parse(hop.address);
    if (!url) return outcome(Kind::kTransportFailure, 0, "the address is not a web address");
    if (std::string why = refuse_hop(*url); !why.empty()) {
      return outcome(Kind::kTransportFailure, 0, std::move(why));
    }
    if (!origin) origin = *url;
    else if (!same_origin(*origin, *url)) hop.authorization.reset();

    hop.remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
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
    if (redirects == kMaxRedirects) {
      return outcome(Kind::kTransportFailure, 0, "the site redirected too many times");
    }
    std::optional<std::string> next = transport.resolve(hop.address, result.location);
    if (!next) return outcome(Kind::kTransportFailure, 0, "the site redirected to a bad address");
    if (becomes_get(result.status, hop.method)) {
      hop.method = WebMethod::kGet;
      hop.body.reset();
      hop.content_type.reset();
    }
    hop.address = std::move(*next);
  }
}

}  // namespace kiv::app

/*
 * Scripted outcomes queue up in order, and send() takes one from the front for each request under
 * the mutex that also guards the request log. That lock is released before the body goes to the
 * sink, so a sink that calls back into this client does not deadlock.
 */
#include "app/src/testing/fake_web_client.h"

namespace kiv::app::testing {

using Kind = WebOutcome::Kind;

void FakeWebClient::script(Scripted next) {
  std::lock_guard lock(mutex_);
  script_.push_back(std::move(next));
}

void FakeWebClient::script_reply(std::string body, int status) {
  script({Kind::kReply, status, std::move(body)});
}

void FakeWebClient::script_status(int status) { script({Kind::kErrorStatus, status, {}}); }

void FakeWebClient::script_transport_failure() { script({Kind::kTransportFailure, 0, {}}); }

WebOutcome FakeWebClient::send(const WebRequest& request, BodySink& sink) {
  Scripted next{Kind::kTransportFailure, 0, {}};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (!script_.empty()) {
      next = std::move(script_.front());
      script_.pop_front();
    }
  }
  // Only a reply reaches the sink; a body scripted with another kind is dropped.
  if (next.kind != Kind::kReply) return WebOutcome{next.kind, next.status, "scripted"};
  LimitedSink limited(sink, request.body_limit);
  if (!limited.write(next.body)) {
    return WebOutcome{Kind::kUnusableReply, next.status, "the reply is longer than allowed"};
  }
  return WebOutcome{Kind::kReply, next.status, {}};
}

std::vector<WebRequest> FakeWebClient::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace kiv::app::testing

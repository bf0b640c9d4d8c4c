// A web client for the tests of the online services' callers: it answers
// each request with the next scripted outcome (a transport failure once the
// script runs out) and records every request it was sent. A scripted body
// passes through the request's byte limit like a real one. Thread-safe.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/src/online/web_client.h"

namespace kiv::app::testing {

class FakeWebClient final : public WebClient {
 public:
  struct Scripted {
    WebOutcome::Kind kind = WebOutcome::Kind::kReply;
    int status = 200;
    std::string body;
  };

  void script(Scripted next);
  void script_reply(std::string body, int status = 200);
  void script_status(int status);
  void script_transport_failure();

  WebOutcome send(const WebRequest& request, BodySink& sink) override;

  std::vector<WebRequest> requests() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Scripted> script_;
  std::vector<WebRequest> requests_;
};

}  // namespace kiv::app::testing

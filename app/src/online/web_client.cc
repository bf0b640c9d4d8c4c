/*
 * Holds what the HTTP clients share: sinks for the body, and helpers that send one request and
 * collect its reply.
 */
#include "app/src/online/web_client.h"

#include <nlohmann/json.hpp>

#include "core/src/base/json.h"

namespace kiv::app {

bool StringSink::write(std::string_view bytes) {
  text_.append(bytes);
  return true;
}

bool LimitedSink::write(std::string_view bytes) {
  // `total_` stays at or below `limit_`, so the subtraction cannot wrap. A piece that would pass
  // the limit is refused whole, with none of it handed on.
  if (bytes.size() > limit_ - total_) {
    over_limit_ = true;
    return false;
  }
  total_ += bytes.size();
  return inner_.write(bytes);
}

WebReply fetch(WebClient& client, const WebRequest& request) {
  StringSink sink;
  WebReply reply;
  reply.outcome = client.send(request, sink);
  // What arrived before a failure is dropped, so a broken-off body does not reach the caller.
  if (reply.outcome.is_reply()) reply.body = std::move(sink.text());
  return reply;
}

std::string json_body(const nlohmann::json& value) {
  return core::json::write(value, core::json::Form::Compact);
}

WebReply post_json(WebClient& client, WebRequest request, const nlohmann::json& value) {
  request.method = WebMethod::kPost;
  request.body = json_body(value);
  // Overrides the method and body, but respects a content type already set.
  if (!request.content_type) request.content_type = "application/json";
  return fetch(client, request);
}

std::string_view method_name(WebMethod method) {
  return method == WebMethod::kPost ? "POST" : "GET";
}

}  // namespace kiv::app

// Requests to the maker's site: what a request carries, the four outcomes
// every caller sorts by, and the seam the HTTP implementations fill.
//
// A request is made once and blocks its thread until it has an outcome; the
// time-out covers the whole exchange, redirects and body included. Nothing
// is retried, cached or logged, and no outcome text holds an address, a
// header or a body, so a token or a sign-in code never reaches one.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/src/base/json_fields.h"
#include "core/src/base/result.h"
#include "core/src/platform/clock.h"

namespace kiv::app {

// Replies read into memory stop here: past it a reply is unusable.
inline constexpr uint64_t kJsonReplyLimit = 1 << 20;
inline constexpr int kMaxRedirects = 5;

enum class WebMethod { kGet, kPost };

struct WebRequest {
  WebMethod method = WebMethod::kGet;
  std::string address;
  std::chrono::milliseconds timeout{10000};
  std::optional<std::string> authorization{};  // the whole value, "Bearer ..."
  std::optional<std::string> content_type{};
  std::optional<std::string> body{};
  // Decoded bytes of the reply's body that may arrive; one more makes the
  // reply unusable.
  uint64_t body_limit = kJsonReplyLimit;
  // No byte from the site for this long ends the request as the time-out
  // would (a transport failure before the head, an unusable reply after
  // it); none: the time-out alone bounds it.
  std::optional<std::chrono::milliseconds> stall_limit{};
  // Asks for the body as stored ("Accept-Encoding: identity") and decodes
  // nothing, so the body limit counts the bytes as they come (the
  // installer, which is hashed as sent); otherwise gzip is asked for and
  // decoded.
  bool identity_encoding = false;
};

struct WebOutcome {
  enum class Kind {
    kReply,             // a status below 400; its body went to the sink whole
    kErrorStatus,       // 400 or above; the body is never read
    kTransportFailure,  // no answer: bad address, refused scheme, no route, TLS,
                        // too many redirects, time-out before the head
    kUnusableReply,     // a reply whose body broke off, ran out of time or
                        // was too long, or that the caller cannot read
  };
  Kind kind = Kind::kTransportFailure;
  int status = 0;      // the status of a reply or an error status
  std::string detail;  // plain words on what went wrong, for tests and bugs

  bool is_reply() const { return kind == Kind::kReply; }
};

// Takes a reply's decoded body piece by piece. Returning false stops the
// transfer and makes the reply unusable.
class BodySink {
 public:
  virtual ~BodySink() = default;
  virtual bool write(std::string_view bytes) = 0;
};

// Keeps the body in memory.
class StringSink final : public BodySink {
 public:
  bool write(std::string_view bytes) override;
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// The HTTP seam. Implementations share no state between requests, so one
// object serves any number of threads at once.
class WebClient {
 public:
  virtual ~WebClient() = default;
  virtual WebOutcome send(const WebRequest& request, BodySink& sink) = 0;
};

// Passes at most `limit` bytes on to `inner`; the byte past the limit is
// refused. Every implementation counts through it, so all agree.
class LimitedSink final : public BodySink {
 public:
  LimitedSink(BodySink& inner, uint64_t limit) : inner_(inner), limit_(limit) {}
  bool write(std::string_view bytes) override;
  bool over_limit() const { return over_limit_; }

 private:
  BodySink& inner_;
  uint64_t limit_;
  uint64_t total_ = 0;
  bool over_limit_ = false;
};

// An outcome with the body of a reply held in memory.
struct WebReply {
  WebOutcome outcome;
  std::string body;  // only for a reply
};

// Sends the request and keeps the reply's body.
WebReply fetch(WebClient& client, const WebRequest& request);

// The value as the request's body: compact, every object's keys in
// code-point order; Content-Type "application/json" unless one is set.
WebReply post_json(WebClient& client, WebRequest request, const nlohmann::json& value);
std::string json_body(const nlohmann::json& value);

// Reads a reply's body as one T by its field table: white space around it,
// nothing else; unknown keys skipped, a key given twice refused. Anything
// but a reply, or a body that does not read, is an error.
template <class T>
core::Result<T> read_reply(const WebReply& reply) {
  if (!reply.outcome.is_reply()) return core::Error::invalid("the site gave no reply");
  return core::json::read_text<T>(reply.body);
}

std::string_view method_name(WebMethod method);

// This platform's client: libcurl over OpenSSL on Linux
// (curl_web_client.cc), WinHTTP on Windows (win32/winhttp_web_client.cc).
// `trust_pem` names the roots replies are checked against; `connect_cap`
// bounds making a connection; `clock` measures the time-outs between hops
// and the stall limit (a test's clock in tests).
std::unique_ptr<WebClient> system_web_client(
    std::string_view trust_pem, std::chrono::milliseconds connect_cap,
    std::shared_ptr<const core::MonotonicClock> clock = core::system_monotonic_clock());

}  // namespace kiv::app

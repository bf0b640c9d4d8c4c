/*
 * Turns each hop of a web request into one blocking libcurl transfer and sorts its end into
 * finished, redirected, error status, broken body or no usable head. send() makes a CurlHops on
 * its stack and passes it to send_by_hops, so calls share only the root store, the connect cap and
 * the clock. Within transfer(), the callbacks work on one Transfer record: on_header leaves a
 * verdict there, on_body feeds the sink and on_progress asks the stall watch whether to give up.
 * The verdict is read before libcurl's result code, because callbacks also end transfers on
 * purpose.
 */
#include "app/src/online/curl_web_client.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/src/online/hops.h"
#include "core/src/base/utf.h"

namespace kiv::app {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Copies one part out of text that libcurl allocated and curl_free has to release. A part the
// address lacks gives nullopt, just as a failure does.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

// What the callbacks of one transfer see and decide.
struct Transfer {
  CURL* easy = nullptr;
  BodySink* sink = nullptr;
  StallWatch* watch = nullptr;
  std::string location;
  // Stays at kTransport until a final head is complete, so a connection that dies earlier counts
  // as one without a reply.
  HopResult::Kind head = HopResult::Kind::kTransport;  // the head's verdict so far
  int status = 0;
  bool sink_refused = false;
};

// `prefix` has to be lower case already, since only the text is lowered.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         core::ascii_lowercase(text.substr(0, prefix.size())) == prefix;
}

std::string_view trim_header_value(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.remove_suffix(1);
  return v;
}

// Called per header line. At the blank line that ends a head the status is
// judged: an error status or a redirect stops the transfer there, so its
// body is never waited for.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  t.watch->arrived();
  const std::string_view line(data, size * count);
  if (starts_with_ci(line, "http/")) {
    // A status line starts a new head, so a Location from an interim head cannot be taken for the
    // final one's.
    t.location.clear();
  } else if (starts_with_ci(line, "location:")) {
    // Skips the nine characters of "location:", so "Location: /next" leaves "/next".
    t.location = std::string(trim_header_value(line.substr(9)));
  } else if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return line.size();  // an interim head; the real one follows
    t.status = static_cast<int>(code);
    if (code >= 400) {
      t.head = HopResult::Kind::kErrorStatus;
      // A count other than the line's length makes libcurl stop with a write error; transfer()
      // expects that and goes by the verdict.
      return 0;
    }
    // A 3xx that names no Location falls through to kDone, so a 304 counts as a finished reply.
    if (code >= 300 && !t.location.empty()) {
      t.head = HopResult::Kind::kRedirect;
      return 0;
    }
    t.head = HopResult::Kind::kDone;
  }
  return line.size();
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  t.watch->arrived();
  if (!t.sink->write(std::string_view(data, size * count))) {
    // Tells this stop apart from other failures after the head, since libcurl itself reports only
    // a failed write.
    t.sink_refused = true;
    return 0;
  }
  return size * count;
}

// Called often while bytes flow and about once a second while none do;
// non-zero ends the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->watch->stalled() ? 1 : 0;
}

// Gives a connection's TLS context the client's roots in place of anything
// libcurl would load; the context takes its own reference to the store.
CURLcode use_roots(CURL*, void* ssl_ctx, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

class CurlHops final : public HopTransport {
 public:
  CurlHops(X509_STORE* roots, std::chrono::milliseconds connect_cap, const core::MonotonicClock& clock)
      : roots_(roots), connect_cap_(connect_cap), clock_(clock) {}

  std::optional<UrlParts> parse(const std::string& address) override {
    UrlHandle url(curl_url());
    // The address is used exactly as built: "//" and "." segments stay.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_PATH_AS_IS) !=
                    CURLUE_OK) {
      return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = core::ascii_lowercase(url_part(url.get(), CURLUPART_SCHEME).value_or(""));
    parts.host = core::ascii_lowercase(url_part(url.get(), CURLUPART_HOST).value_or(""));
    // An https address without a port gives 443 here, so it shares its origin with one that spells
    // the port out.
    const std::string port = url_part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("0");
    parts.port = static_cast<uint16_t>(std::strtoul(port.c_str(), nullptr, 10));
    return parts;
  }

  std::optional<std::string> resolve(const std::string& base,
                                     const std::string& location) override {
    UrlHandle url(curl_url());
    // Setting a second URL on a handle that holds one resolves it against the first: with a base
    // path of "/a/c", "b" gives "/a/b" and "/b" gives "/b", while an absolute address replaces the
    // base.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) {
      return std::nullopt;
    }
    return url_part(url.get(), CURLUPART_URL);
  }

  // Blocks until the hop ends. What libcurl gets by pointer is a local, a member or part of `hop`,
  // and so outlives curl_easy_perform.
  HopResult transfer(const Hop& hop, BodySink& sink) override {
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    UrlHandle url(curl_url());
    if (!easy || !url ||
        curl_url_set(url.get(), CURLUPART_URL, hop.address.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
      return {HopResult::Kind::kTransport, 0, {}, "the request could not be set up"};
    }
    CURL* c = easy.get();
    StallWatch watch(clock_, hop.stall_limit);
    Transfer t;
    t.easy = c;
    t.sink = &sink;
    t.watch = &watch;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto add_header = [&](const std::string& line) {
      // release() is needed because the append returns the head of the same list; reset() would
      // otherwise free the list it is about to own.
      headers.reset(curl_slist_append(headers.release(), line.c_str()));
    };
    if (hop.authorization) add_header("Authorization: " + *hop.authorization);
    // Without a type of our own libcurl would name a form for a POST body.
    add_header("Content-Type:" + (hop.content_type ? " " + *hop.content_type : std::string()));
    add_header("Expect:");  // no waiting for "100 Continue" before the body
    if (hop.identity_encoding) add_header("Accept-Encoding: identity");

    const long remaining = static_cast<long>(hop.remaining.count());
    // With a cap of 10000 ms and 3000 ms left, connecting gets 3000. libcurl takes a zero total
    // time-out as no limit, so the caller has to pass a positive remaining time.
    const long connect = std::min<long>(remaining, static_cast<long>(connect_cap_.count()));

    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // Time-outs must not rest on signals, as several threads may be in transfers at once.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // none, and none from the environment
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    if (hop.identity_encoding) {
      // Whatever the site claims, the bytes reach the sink as they came.
      curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    } else {
      // libcurl sends the matching request header and unpacks the reply, so the sink gets plain
      // bytes.
      curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip");
    }
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, remaining);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connect);
    // Null turns off libcurl's default bundle, leaving the store that use_roots installs as the
    // source of trust.
    curl_easy_setopt(c, CURLOPT_CAINFO, static_cast<char*>(nullptr));
    curl_easy_setopt(c, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, use_roots);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, roots_);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    if (hop.method == WebMethod::kPost) {
      // CURLOPT_POSTFIELDS keeps the pointer without copying, so a POST without a body borrows the
      // empty_ member. The explicit size lets a body contain NUL characters.
      const std::string& body = hop.body ? *hop.body : empty_;
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(c);
    // A non-zero return from on_progress gives this code; short returns from the other two
    // callbacks give a write error.
    const bool stalled = code == CURLE_ABORTED_BY_CALLBACK;
    // For an error status or a redirect, `code` is the write error that on_header caused, so it is
    // ignored. After kDone it decides whether the body came in whole.
    switch (t.head) {
      case HopResult::Kind::kErrorStatus:
        return {HopResult::Kind::kErrorStatus, t.status, {}, {}};
      case HopResult::Kind::kRedirect:
        return {HopResult::Kind::kRedirect, t.status, t.location, {}};
      case HopResult::Kind::kDone:
        if (code == CURLE_OK) return {HopResult::Kind::kDone, t.status, {}, {}};
        return {HopResult::Kind::kBodyFailed, t.status, {},
                t.sink_refused ? "the reply was refused"
                : stalled      ? watch.detail()
                               : curl_easy_strerror(code)};
      default:
        return {HopResult::Kind::kTransport, 0, {},
                code == CURLE_OK ? "the reply had no head"
                : stalled        ? watch.detail()
                                 : curl_easy_strerror(code)};
    }
  }

 private:
  // Borrowed from the client's Roots, which outlives this object because send() keeps it on the
  // stack.
  X509_STORE* roots_;
  std::chrono::milliseconds connect_cap_;
  const core::MonotonicClock& clock_;
  const std::string empty_;
};

}  // namespace

// Only read once built, which OpenSSL allows from any number of threads.
struct CurlWebClient::Roots {
  X509_STORE* store = X509_STORE_new();
  ~Roots() { X509_STORE_free(store); }
};

CurlWebClient::CurlWebClient(std::string trust_pem, std::chrono::milliseconds connect_cap,
                             std::shared_ptr<const core::MonotonicClock> clock)
    : roots_(std::make_unique<Roots>()), connect_cap_(connect_cap), clock_(std::move(clock)) {
  // Reference-counted and thread-safe in the libcurl the build requires.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Certificates that do not parse are skipped, as libcurl skips them.
  BIO* pem = BIO_new_mem_buf(trust_pem.data(), static_cast<int>(trust_pem.size()));
  if (pem == nullptr || roots_->store == nullptr) std::abort();
  while (X509* root = PEM_read_bio_X509(pem, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(roots_->store, root);
    // The store holds its own reference, so the reader's is dropped here.
    X509_free(root);
  }
  BIO_free(pem);
}

// Balances the constructor's curl_global_init, so the client's transfers have to be over by now.
CurlWebClient::~CurlWebClient() { curl_global_cleanup(); }

WebOutcome CurlWebClient::send(const WebRequest& request, BodySink& sink) {
  CurlHops hops(roots_->store, connect_cap_, *clock_);
  return send_by_hops(request, hops, sink, *clock_);
}

std::unique_ptr<WebClient> system_web_client(std::string_view trust_pem, std::chrono::milliseconds connect_cap,
                                             std::shared_ptr<const core::MonotonicClock> clock) {
  return std::make_unique<CurlWebClient>(std::string(trust_pem), connect_cap, std::move(clock));
}

}  // namespace kiv::app

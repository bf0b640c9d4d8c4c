/*
 * Carries out web requests over WinHTTP, one hop at a time, with its own check of the server's
 * certificate. send makes a WinHttpHops for each call and lets send_by_hops drive it. For https,
 * transfer registers on_status, which asks Trust about the certificate before the request goes
 * out; a refusal closes the request handle and is reported back through a context on transfer's
 * stack. Trust is built in the constructor and only read afterwards, so concurrent sends can share
 * it, while session, connection and request handles belong to a single hop.
 */
#include "app/src/online/win32/winhttp_web_client.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>
#include <shlwapi.h>
// clang-format on

#include <algorithm>
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/src/online/hops.h"
#include "core/src/base/win32/wide.h"

namespace kiv::app {
namespace {

using std::chrono::milliseconds;

// Closes its WinHTTP handle at the end of the scope. In transfer the handles go in reverse order
// of declaration: request, connection, session. h is open to change because transfer must clear it
// when the callback has closed the handle already.
struct InternetHandle {
  HINTERNET h = nullptr;
  explicit InternetHandle(HINTERNET handle) : h(handle) {}
  ~InternetHandle() {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
};

// WinHTTP takes a time-out of 0 as no limit, and its setters take signed ints, so the result stays
// within 1 and 0x7FFFFFFF: 0 or -5 ms becomes 1, not an endless wait.
DWORD clamp_ms(milliseconds ms) {
  return static_cast<DWORD>(std::clamp<int64_t>(ms.count(), 1, 0x7FFFFFFF));
}

}  // namespace

// The built-in roots and a chain engine that trusts them alone.
struct WinHttpWebClient::Trust {
  HCERTSTORE roots = nullptr;
  // Stays null when the store or the engine could not be made; accepts then refuses every
  // certificate.
  HCERTCHAINENGINE engine = nullptr;

  explicit Trust(std::string_view pem) {
    roots = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
    static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
    // The search resumes just past the last BEGIN marker, so a block that does not decode is
    // skipped and the ones after it are still read.
    for (size_t at = pem.find(kBegin); at != std::string_view::npos && roots != nullptr;
         at = pem.find(kBegin, at + kBegin.size())) {
      const size_t end = pem.find(kEnd, at);
      // A BEGIN without an END stops the scan; the roots added so far stay.
      if (end == std::string_view::npos) break;
      const std::string block(pem.substr(at, end + kEnd.size() - at));
      DWORD size = 0;
      // With no output buffer this call only reports the size of the decoded certificate; the
      // second call fills a buffer of that size.
      if (!CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
        continue;
      }
      std::vector<BYTE> der(size);
      if (CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                               CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) {
        // The store keeps its own copy, so der may go at the end of the round. A root listed twice
        // replaces itself.
        CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
      }
    }
    if (roots == nullptr) return;
    CERT_CHAIN_ENGINE_CONFIG config{};
    // The size of the configuration that first had the exclusive root
    // (Windows 7's): the later flags field is not used, and a system that
    // knows only this size (wine 8) refuses the whole one.
    config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);
    config.hExclusiveRoot = roots;
    if (!CertCreateCertificateChainEngine(&config, &engine)) engine = nullptr;
  }

  // The engine refers to the store, so it is freed first.
  ~Trust() {
    if (engine != nullptr) CertFreeCertificateChainEngine(engine);
    if (roots != nullptr) CertCloseStore(roots, 0);
  }

  // Whether the chain's root is one of ours. The exclusive root should
  // make it so already; a chain engine that ignores it (wine's) builds to
  // the machine's roots instead.
  bool ends_at_our_root(PCCERT_CHAIN_CONTEXT chain) const {
    if (chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) return false;
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    // A chain runs from the server's certificate to its root: with server, intermediate and root,
    // cElement is 3 and index 2 is the root. The test above keeps this index from wrapping on an
    // empty chain.
    PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
    // Looks for this very certificate, not just one with the same name. A match comes back as a
    // context that has to be freed.
    PCCERT_CONTEXT ours =
        CertFindCertificateInStore(roots, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root, nullptr);
    if (ours == nullptr) return false;
    CertFreeCertificateContext(ours);
    return true;
  }

  // Whether the server's certificate chains to one of our roots and names
  // `host`.
  bool accepts(PCCERT_CONTEXT server, const std::wstring& host) const {
    if (engine == nullptr || server == nullptr) return false;
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof(para);
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The server certificate's own store holds the intermediates sent along with it; without them
    // the chain might not reach our roots.
    if (!CertGetCertificateChain(engine, server, nullptr, server->hCertStore, &para, 0, nullptr,
                                 &chain)) {
      return false;
    }
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof(ssl);
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    // A true return only says that the policy check could run. The verdict is in dwError: a
    // certificate for another host gives true with a nonzero dwError. The root check needs the
    // chain, so it comes before the chain is freed.
    const bool ok = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy,
                                                     &status) &&
                    status.dwError == 0 && ends_at_our_root(chain);
    CertFreeCertificateChain(chain);
    return ok;
  }
};

namespace {

// What the status callback of one https request needs.
struct CallbackContext {
  // A function with an untyped pointer, because Trust is private to WinHttpWebClient and cannot be
  // named here. The lambda in send casts the pointer back.
  bool (*accepts)(const void* trust, PCCERT_CONTEXT server, const std::wstring& host) = nullptr;
  const void* trust = nullptr;
  std::wstring host;
  // Set by the callback and read by transfer once the send returns, to tell a refused certificate
  // from a send that failed for another reason.
  std::atomic<bool> refused{false};
};

// Runs just before the request goes out on a connection whose TLS handshake
// is done: the place to refuse a server before it sees a header or a body.
void CALLBACK on_status(HINTERNET request, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  // The flag this callback is registered with also reports that a request has been sent, which is
  // too late to refuse anything.
  if (status != WINHTTP_CALLBACK_STATUS_SENDING_REQUEST || context == 0) return;
  auto* ctx = reinterpret_cast<CallbackContext*>(context);
  PCCERT_CONTEXT server = nullptr;
  DWORD size = sizeof(server);
  // A certificate that cannot be fetched counts as refused. One that is fetched belongs to this
  // function and is freed below.
  const bool have = WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size);
  const bool ok = have && ctx->accepts(ctx->trust, server, ctx->host);
  if (server != nullptr) CertFreeCertificateContext(server);
  if (!ok) {
    // Set before the handle is closed, so that transfer finds it when the aborted send returns.
    ctx->refused = true;
    WinHttpCloseHandle(request);  // aborts the send; nothing goes out
  }
}

// Lives for one send call. It borrows the trust, the clock and the accept function, which must
// outlive it.
class WinHttpHops final : public HopTransport {
 public:
  WinHttpHops(const void* trust, bool (*accepts)(const void*, PCCERT_CONTEXT, const std::wstring&),
              milliseconds connect_cap, const core::MonotonicClock& clock)
      : trust_(trust), accepts_(accepts), connect_cap_(connect_cap), clock_(clock) {}

  // Uses the same crack as transfer, so for a given address the scheme, host and port returned
  // here are the ones transfer connects to.
  std::optional<UrlParts> parse(const std::string& address) override {
    Cracked c;
    if (!crack(address, c)) return std::nullopt;
    return c.parts;
  }

  std::optional<std::string> resolve(const std::string& base,
                                     const std::string& location) override {
    const std::wstring b = core::wide(base);
    const std::wstring l = core::wide(location);
    std::vector<wchar_t> out(4096);
    DWORD size = static_cast<DWORD>(out.size());
    HRESULT hr = UrlCombineW(b.c_str(), l.c_str(), out.data(), &size, 0);
    // The buffer was too small, and size now holds the length needed, so one retry is enough. On
    // success size leaves out the terminator, which is why it can serve as the length of the
    // result.
    if (hr == E_POINTER) {
      out.resize(size + 1);
      size = static_cast<DWORD>(out.size());
      hr = UrlCombineW(b.c_str(), l.c_str(), out.data(), &size, 0);
    }
    if (FAILED(hr)) return std::nullopt;
    return core::from_wide(std::wstring_view(out.data(), size));
  }

  // Runs one request and its reply. Failures before a status is known are kTransport, later ones
  // kBodyFailed with the status code. A status of 400 or more, or a redirect, returns without
  // reading the body, so the sink sees bytes only from a reply that is being delivered.
  HopResult transfer(const Hop& hop, BodySink& sink) override {
    // Fixed before any work, so that the time spent on connecting and waiting for the head is
    // taken from the body's share.
    const auto deadline = clock_.now() + hop.remaining;
    StallWatch watch(clock_, hop.stall_limit);
    Cracked url;
    if (!crack(hop.address, url)) return failed("the address is not a web address");
    const bool secure = url.parts.scheme == "https";

    InternetHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
    if (session.h == nullptr) return failed("the request could not be set up");
    // The four time-outs below are for resolving, connecting, sending and receiving. With 30 s
    // remaining and a connect cap of 10 s, connecting gets 10 s, resolving and sending up to 30 s
    // each.
    const DWORD all = clamp_ms(hop.remaining);
    // Waiting for the head is a wait for bytes too: the stall limit bounds it.
    WinHttpSetTimeouts(session.h, static_cast<int>(all),
                       static_cast<int>(clamp_ms(std::min(hop.remaining, connect_cap_))),
                       static_cast<int>(all), static_cast<int>(clamp_ms(watch.next_wait(hop.remaining))));
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session.h, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof(redirects));

    InternetHandle connection(WinHttpConnect(session.h, url.host.c_str(), url.parts.port, 0));
    if (connection.h == nullptr) return failed("the site could not be reached");
    // The path and query go out as written. Without the two escape flags WinHTTP would encode
    // characters in them itself, and the server could see a different address.
    const DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                        (secure ? WINHTTP_FLAG_SECURE : 0);
    InternetHandle request(WinHttpOpenRequest(
        connection.h, hop.method == WebMethod::kPost ? L"POST" : L"GET", url.object.c_str(),
        nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (request.h == nullptr) return failed("the request could not be set up");
    // The head must come within the hop's time too: WinHTTP's own wait for
    // it is a separate time-out, 90 seconds unless set.
    DWORD head = all;
    WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head, sizeof(head));
    // One connection per hop, closed after it: every hop's certificate is
    // checked on a connection of its own.
    DWORD no_keep_alive = WINHTTP_DISABLE_KEEP_ALIVE;
    WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &no_keep_alive,
                     sizeof(no_keep_alive));
    // With this option WinHTTP asks for gzip and decodes it. It stays off for identity encoding,
    // where the caller wants the bytes as the server holds them.
    if (!hop.identity_encoding) {
      DWORD decompression = WINHTTP_DECOMPRESSION_FLAG_GZIP;
      WinHttpSetOption(request.h, WINHTTP_OPTION_DECOMPRESSION, &decompression, sizeof(decompression));
    }

    // The callback reaches this object by address while the request is being sent, so it has to
    // stay in place until WinHttpSendRequest returns.
    CallbackContext ctx;
    ctx.accepts = accepts_;
    ctx.trust = trust_;
    ctx.host = url.host;
    if (secure) {
      // Any root passes WinHTTP's own check; ours follows in on_status.
      DWORD security = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      WinHttpSetOption(request.h, WINHTTP_OPTION_SECURITY_FLAGS, &security, sizeof(security));
      DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&ctx);
      WinHttpSetOption(request.h, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context));
      WinHttpSetStatusCallback(request.h, on_status, WINHTTP_CALLBACK_FLAG_SEND_REQUEST, 0);
    }

    std::wstring headers;
    if (hop.authorization) headers += L"Authorization: " + core::wide(*hop.authorization) + L"\r\n";
    if (hop.content_type) headers += L"Content-Type: " + core::wide(*hop.content_type) + L"\r\n";
    if (hop.identity_encoding) headers += L"Accept-Encoding: identity\r\n";
    const std::string body = hop.body.value_or(std::string());
    // The total length equals the length of the data passed here, so the whole body goes out in
    // this call and no separate write follows.
    const BOOL sent = WinHttpSendRequest(
        request.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
        static_cast<DWORD>(headers.size()),
        body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()),
        static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0);
    // Must come before the test of sent: a refusal also fails the send, and would otherwise be
    // reported as a site that could not be reached. Clearing the handle keeps InternetHandle from
    // closing it a second time.
    if (ctx.refused) {
      request.h = nullptr;  // already closed by the callback
      return failed("the site's certificate is not trusted");
    }
    // If the send failed, the receive is not tried, and GetLastError still tells of the send.
    if (!sent || !WinHttpReceiveResponse(request.h, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_WINHTTP_TIMEOUT) return failed(watch.stalled() ? watch.detail() : std::string("the time ran out"));
      return {HopResult::Kind::kTransport, 0, {},
              "the site could not be reached (WinHTTP error " + std::to_string(error) + ")"};
    }
    watch.arrived();

    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      return failed("the reply had no status");
    }
    const int code = static_cast<int>(status);
    if (code >= 400) return {HopResult::Kind::kErrorStatus, code, {}, {}};
    // A 3xx without a Location, such as a 304, falls through and is read like an ordinary reply.
    if (code >= 300) {
      if (std::optional<std::wstring> location = query_text(request.h, WINHTTP_QUERY_LOCATION)) {
        return {HopResult::Kind::kRedirect, code, core::from_wide(*location), {}};
      }
    }

    // A body sent as it stands says its length; one that ends short broke
    // off (wine's WinHTTP reports the end of such a body as a whole one).
    std::optional<uint64_t> length;
    // The length of an encoded body counts its compressed bytes: 300 on the wire may decode to
    // 1000, so it could not be compared with what is received here.
    if (!query_text(request.h, WINHTTP_QUERY_CONTENT_ENCODING)) {
      if (std::optional<std::wstring> text = query_text(request.h, WINHTTP_QUERY_CONTENT_LENGTH)) {
        // Text that is not a number reads as 0, which received cannot fall short of, so the check
        // at the end of the body then has no effect.
        length = std::wcstoull(text->c_str(), nullptr, 10);
      }
    }
    uint64_t received = 0;
    std::vector<char> buffer(64 * 1024);
    while (true) {
      // Worked out anew in each round, so a server that sends a few bytes at a time cannot stretch
      // the hop past its deadline.
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - clock_.now());
      if (left.count() <= 0) return {HopResult::Kind::kBodyFailed, code, {}, "the time ran out"};
      DWORD receive = clamp_ms(watch.next_wait(left));
      WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_TIMEOUT, &receive, sizeof(receive));
      // A synchronous read waits until it fills what it is asked for, so
      // it asks for what has arrived: a body that stalls keeps every byte
      // before the stall (a download resumes after them).
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request.h, &available)) {
        const bool timed_out = GetLastError() == ERROR_WINHTTP_TIMEOUT;
        if (timed_out && watch.stalled()) return {HopResult::Kind::kBodyFailed, code, {}, watch.detail()};
        return {HopResult::Kind::kBodyFailed, code, {}, timed_out ? "the time ran out" : "the reply broke off"};
      }
      DWORD read = 0;
      // At most one buffer is taken per round: of 100000 bytes available, 65536 are read now and
      // the rest in later rounds. With 0 available the read is skipped and read stays 0.
      if (available > 0 &&
          !WinHttpReadData(request.h, buffer.data(),
                           std::min(available, static_cast<DWORD>(buffer.size())), &read)) {
        return {HopResult::Kind::kBodyFailed, code, {}, "the reply broke off"};
      }
      // Nothing read means the end of the body. With a length of 1000 and 700 received it broke
      // off; with no known length the end is taken as it comes.
      if (read == 0) {
        if (length && received < *length) {
          return {HopResult::Kind::kBodyFailed, code, {}, "the reply broke off"};
        }
        return {HopResult::Kind::kDone, code, {}, {}};
      }
      received += read;
      watch.arrived();
      // The sink can stop the transfer by returning false. Bytes it took earlier are not
      // withdrawn.
      if (!sink.write(std::string_view(buffer.data(), read))) {
        return {HopResult::Kind::kBodyFailed, code, {}, "the reply was refused"};
      }
    }
  }

 private:
  // parts holds the lowercased form for checks and comparisons; host and object keep the spelling
  // of the address and are what WinHTTP is given.
  struct Cracked {
    UrlParts parts;
    std::wstring host;
    std::wstring object;  // path and query, as written
  };

  static HopResult failed(std::string detail) { return {HopResult::Kind::kTransport, 0, {}, std::move(detail)}; }

  static bool crack(const std::string& address, Cracked& out) {
    const std::wstring text = core::wide(address);
    URL_COMPONENTS c{};
    c.dwStructSize = sizeof(c);
    // A length of -1 with a null pointer asks WinHttpCrackUrl to point into text instead of
    // copying. The pieces have no terminators, so each is copied by its length while text is
    // alive.
    c.dwSchemeLength = static_cast<DWORD>(-1);
    c.dwHostNameLength = static_cast<DWORD>(-1);
    c.dwUrlPathLength = static_cast<DWORD>(-1);
    c.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (text.empty() || !WinHttpCrackUrl(text.c_str(), static_cast<DWORD>(text.size()), 0, &c)) {
      return false;
    }
    out.parts.scheme = core::ascii_lowercase(core::from_wide({c.lpszScheme, c.dwSchemeLength}));
    out.host.assign(c.lpszHostName, c.dwHostNameLength);
    out.parts.host = core::ascii_lowercase(core::from_wide(out.host));
    // When the address names no port, this is the scheme's default, such as 443 for https.
    out.parts.port = c.nPort;
    out.object.assign(c.lpszUrlPath, c.dwUrlPathLength);
    out.object.append(c.lpszExtraInfo, c.dwExtraInfoLength);
    if (out.object.empty()) out.object = L"/";
    return true;
  }

  // Returns a header's text, or nothing when the reply does not have it. The first call passes no
  // buffer and is expected to fail: too small a buffer means the header exists, any other error
  // that it cannot be had.
  static std::optional<std::wstring> query_text(HINTERNET request, DWORD what) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    // Sizes are in bytes, and this first one includes the terminator: for "gzip" it is 10, so 5
    // characters are reserved. The second call sets it to 8, and the resize below cuts the text to
    // 4.
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    return text;
  }

  const void* trust_;
  bool (*accepts_)(const void*, PCCERT_CONTEXT, const std::wstring&);
  milliseconds connect_cap_;
  const core::MonotonicClock& clock_;
};

}  // namespace

WinHttpWebClient::WinHttpWebClient(std::string_view trust_pem, milliseconds connect_cap,
                                   std::shared_ptr<const core::MonotonicClock> clock)
    : trust_(std::make_unique<Trust>(trust_pem)), connect_cap_(connect_cap), clock_(std::move(clock)) {}

// Defined here because destroying trust_ needs the full definition of Trust, which the header only
// declares.
WinHttpWebClient::~WinHttpWebClient() = default;

WebOutcome WinHttpWebClient::send(const WebRequest& request, BodySink& sink) {
  const core::MonotonicClock& clock = *clock_;
  // A new transport for each call, so concurrent sends have only the trust, the connect cap and
  // the clock in common. The lambda captures nothing, which lets it convert to the plain function
  // pointer WinHttpHops takes.
  WinHttpHops hops(
      trust_.get(),
      [](const void* trust, PCCERT_CONTEXT server, const std::wstring& host) {
        return static_cast<const Trust*>(trust)->accepts(server, host);
      },
      connect_cap_, clock);
  return send_by_hops(request, hops, sink, clock);
}

std::unique_ptr<WebClient> system_web_client(std::string_view trust_pem, std::chrono::milliseconds connect_cap,
                                             std::shared_ptr<const core::MonotonicClock> clock) {
  return std::make_unique<WinHttpWebClient>(trust_pem, connect_cap, std::move(clock));
}

}  // namespace kiv::app

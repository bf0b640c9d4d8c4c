// The Windows side of the fake site: the site cmake/wine/with-fake-site.sh
// started beside this test program (KIV_FAKE_SITE, its line of ports, and
// KIV_FAKE_SITE_AUTHORITY, the test authority's certificate), asked
// through WinHTTP. The site ends with the harness, not here.
#include "app/src/testing/fake_site/fake_site.h"

// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <optional>
#include <string>
#include <vector>

#include "core/src/base/file_io.h"
#include "core/src/base/os.h"
#include "core/src/base/win32/wide.h"

namespace kiv::app::testing {
namespace {

// Owns one WinHTTP handle and closes it on every return path. In exchange() the locals are
// destroyed in reverse order: request, connection, session.
struct Handle {
  HINTERNET h = nullptr;
  explicit Handle(HINTERNET handle) : h(handle) {}
  ~Handle() {
    if (h != nullptr) WinHttpCloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

// What one request brought back. `answered` turns true only after the whole body was read, so a
// transfer that broke off may carry a status and part of a body while `answered` is still false.
struct Exchange {
  bool answered = false;
  DWORD status = 0;
  std::string body;
  std::string location;
};

// One plain http request on loopback, redirects not followed, no proxy.
Exchange exchange(int port, const std::string& method, const std::string& target,
                  const std::string& body) {
  Exchange out;
  Handle session(WinHttpOpen(L"", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (session.h == nullptr) return out;
  // Ten seconds each for resolving, connecting, sending and receiving, so a silent site fails the
  // test instead of hanging it.
  WinHttpSetTimeouts(session.h, 10000, 10000, 10000, 10000);
  // WinHTTP follows redirects by default, which would hide the Location header that location_of()
  // is after. Set on the session, the policy holds for the request opened from it.
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(session.h, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never));
  Handle connection(WinHttpConnect(session.h, L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0));
  if (connection.h == nullptr) return out;
  const std::wstring wide_method = core::wide(method);
  const std::wstring wide_target = core::wide(target);
  // The escape flags keep WinHTTP from rewriting the target, so the site gets the path and query
  // as the test wrote them. Without the secure flag this is plain http.
  Handle request(WinHttpOpenRequest(connection.h, wide_method.c_str(), wide_target.c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                    WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
  if (request.h == nullptr) return out;
  // Each question on a connection of its own, as libcurl's are, so that
  // the site's count of connections means the same on both systems.
  DWORD no_keep_alive = WINHTTP_DISABLE_KEEP_ALIVE;
  WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &no_keep_alive,
                   sizeof(no_keep_alive));
  if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                          body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()),
                          static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0) ||
      !WinHttpReceiveResponse(request.h, nullptr)) {
    return out;
  }
  DWORD size = sizeof(out.status);
  // The number flag makes WinHTTP write the status as a DWORD straight into `out.status` instead
  // of as text.
  WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &out.status, &size, WINHTTP_NO_HEADER_INDEX);
  // The first query passes no buffer and only learns the size in bytes. An answer without the
  // header fails with another error, and the location stays "".
  DWORD location_size = 0;
  WinHttpQueryHeaders(request.h, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                      WINHTTP_NO_OUTPUT_BUFFER, &location_size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && location_size > 0) {
    std::wstring location(location_size / sizeof(wchar_t), L'\0');
    if (WinHttpQueryHeaders(request.h, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                            location.data(), &location_size, WINHTTP_NO_HEADER_INDEX)) {
      // The first size counts the terminating null and the second does not. For "/a" the buffer
      // starts with 6 bytes, or 3 characters, and is cut to 4 bytes, or 2 characters.
      location.resize(location_size / sizeof(wchar_t));
      out.location = core::from_wide(location);
    }
  }
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
    // A failed read returns with `answered` still false, whereas a successful read of 0 bytes
    // marks the end of the body.
    if (!WinHttpReadData(request.h, buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
      return out;
    }
    if (read == 0) break;
    out.body.append(buffer.data(), read);
  }
  out.answered = true;
  return out;
}

}  // namespace

std::unique_ptr<FakeSite> FakeSite::start(const std::filesystem::path&) {
  // Both variables must be set: the first holds the ports as JSON text, the second the path of the
  // certificate file.
  const std::optional<std::string> line = core::os::environment_variable("KIV_FAKE_SITE");
  const std::optional<std::string> authority = core::os::environment_variable("KIV_FAKE_SITE_AUTHORITY");
  if (!line || !authority) {
    ADD_FAILURE() << "no fake site: under wine cmake/wine/with-fake-site.sh starts one beside the "
                     "test program (KIV_WINE_FAKE_SITE_TESTS in cmake/windows.cmake)";
    return nullptr;
  }
  // With exceptions off, a malformed line gives a discarded value and ends in the failure below
  // rather than a throw.
  const nlohmann::json parsed = nlohmann::json::parse(*line, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("http") || !parsed.contains("https")) {
    ADD_FAILURE() << "the fake site's line does not read: \"" << *line << "\"";
    return nullptr;
  }
  const core::Result<std::string> pem = core::read_text_file(*authority);
  if (!pem) {
    ADD_FAILURE() << "the test authority's certificate does not read: " << *authority;
    return nullptr;
  }
  std::unique_ptr<FakeSite> site(new FakeSite());
  site->http_port_ = parsed["http"].get<int>();
  site->https_port_ = parsed["https"].get<int>();
  site->certificate_pem_ = *pem;
  return site;
}

// Nothing to stop: on this side `pid_` and `stdin_fd_` keep their -1.
FakeSite::~FakeSite() = default;

nlohmann::json FakeSite::control(const std::string& method, const std::string& target,
                                 const std::string& body) const {
  const Exchange answer = exchange(http_port_, method, target, body);
  // These checks do not end the call. After a failure the parse gives a discarded value unless the
  // body is JSON after all.
  EXPECT_TRUE(answer.answered) << "fake site control " << target;
  EXPECT_EQ(answer.status, 200u) << "fake site control " << target << ": " << answer.body;
  return nlohmann::json::parse(answer.body, nullptr, false);
}

std::string FakeSite::location_of(const std::string& address) const {
  const std::string prefix = http_base();
  // exchange() takes a port and a target rather than a whole address, so the base has to match and
  // is cut off.
  if (address.compare(0, prefix.size(), prefix) != 0) {
    ADD_FAILURE() << "location_of asks the fake site's http port only: " << address;
    return {};
  }
  std::string target = address.substr(prefix.size());
  // A request line needs a path, so the bare base address asks for "/"; with "/a?b=1" after the
  // base, that part is the target.
  if (target.empty()) target = "/";
  const Exchange answer = exchange(http_port_, "GET", target, {});
  EXPECT_TRUE(answer.answered) << "fake site " << address;
  return answer.location;
}

}  // namespace kiv::app::testing

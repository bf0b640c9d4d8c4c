// This platform's web client (libcurl on Linux, WinHTTP on Windows) against
// the fake site: outcomes, limits, time-outs, redirects and the roots it
// trusts.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "app/src/online/site.h"
#include "app/src/online/trust.h"
#include "app/src/online/web_client.h"
#include "core/src/base/os.h"
#include "app/src/testing/fake_site/fake_site.h"

namespace kiv::app {

// The smallest record to read a reply as: one required flag. A body that is a bare JSON string
// does not read as it, which the size rows of the outcome table rely on.
struct Probe {
  bool ok = false;
};

}  // namespace kiv::app

// The field table that read_reply<Probe> works from. A specialization must stand in a namespace
// enclosing its template, so kiv::app is closed before it and opened again after; it must also
// come before the first use.
template <>
struct kiv::core::json::RecordTable<kiv::app::Probe> {
  static constexpr std::string_view kName = "Probe";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::Probe>> fields() {
    static const FieldDef<kiv::app::Probe> k[] = {field<&kiv::app::Probe::ok>("ok", kRequired)};
    return k;
  }
};

namespace kiv::app {
namespace {

using Kind = WebOutcome::Kind;
using json = nlohmann::json;
using std::chrono::milliseconds;

class SystemWebClientTest : public testing::FakeSiteTest {
 protected:
  // Built on first use and then kept for the rest of the test. The fake site's certificate is
  // appended to the built-in roots, so its https address is accepted too. The 30 s connect cap is
  // longer than the time-outs used here, so it does not decide an outcome.
  WebClient& client() {
    if (!client_) {
      client_ = system_web_client(std::string(builtin_trust_pem()) + site().certificate_pem(),
                                  milliseconds(30000));
    }
    return *client_;
  }

  // Goes over plain http; `target` is appended as it stands and so starts with its own slash.
  WebReply get(const std::string& target, milliseconds timeout = milliseconds(5000)) {
    return fetch(client(), WebRequest{.address = site().http_base() + target, .timeout = timeout});
  }

  std::unique_ptr<WebClient> client_;
};

// A JSON string of exactly `size` bytes, quotes included: 10 gives eight letters between two
// quotes. `size` must be at least 2, as the subtraction is unsigned.
std::string json_text_of_size(size_t size) { return "\"" + std::string(size - 2, 'x') + "\""; }

// Runs one request per row and compares the kind and status of its outcome, plus, where the row
// asks, whether the body reads as a Probe.
TEST_F(SystemWebClientTest, OutcomeTable) {
  struct Case {
    const char* name;
    json scenario;
    Kind kind;
    int status = 200;
    int reads = -1;  // whether the body reads as a record; -1: not asked
    milliseconds timeout{5000};
  };
  // What separates the failures is whether the head arrived. A head delayed 4 s against a 1 s
  // time-out is a transport failure with status 0, while a body that stalls after 4 bytes is an
  // unusable reply that keeps its 200. "early end" announces 40 bytes for a body of 11. The body
  // of exactly 1 MiB is a good reply that merely does not read as a record; one byte more makes it
  // unusable.
  const Case cases[] = {
      {"json", {{"body", R"({"ok":true})"}}, Kind::kReply, 200, 1},
      {"json in white space", {{"body", " \r\n{\"ok\":true}\n\t "}}, Kind::kReply, 200, 1},
      {"trailing text", {{"body", R"({"ok":true} {})"}}, Kind::kReply, 200, 0},
      {"empty body", {{"body", ""}}, Kind::kReply, 200, 0},
      {"early end", {{"body", R"({"ok":true})"}, {"contentLength", 40}}, Kind::kUnusableReply},
      {"404 stalled", {{"status", 404}, {"body", "{}"}, {"stallAfter", 0}}, Kind::kErrorStatus, 404},
      {"500 stalled", {{"status", 500}, {"body", "{}"}, {"stallAfter", 1}}, Kind::kErrorStatus, 500},
      {"slow head", {{"body", "{}"}, {"delayMs", 4000}}, Kind::kTransportFailure, 0, -1,
       milliseconds(1000)},
      {"stall mid-body", {{"body", R"({"ok":true})"}, {"stallAfter", 4}}, Kind::kUnusableReply, 200,
       -1, milliseconds(1000)},
      {"5 redirects", {{"body", R"({"ok":true})"}, {"redirects", 5}}, Kind::kReply, 200, 1},
      {"6 redirects", {{"body", R"({"ok":true})"}, {"redirects", 6}}, Kind::kTransportFailure, 0},
      {"json as html",
       {{"body", R"({"ok":true})"}, {"headers", {{"Content-Type", "text/html"}}}},
       Kind::kReply, 200, 1},
      {"1 MiB", {{"body", json_text_of_size(kJsonReplyLimit)}}, Kind::kReply, 200, 0},
      {"1 MiB + 1", {{"body", json_text_of_size(kJsonReplyLimit + 1)}}, Kind::kUnusableReply},
      {"304 without a location", {{"status", 304}}, Kind::kReply, 304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json scenario = c.scenario;
    // The path is added here because the rows leave it out; it must match the target requested
    // below.
    scenario["path"] = "/x";
    site().set_scenario(scenario);
    const WebReply reply = get("/x", c.timeout);
    // The detail is printed on a mismatch, as the kind alone does not tell what went wrong.
    EXPECT_EQ(reply.outcome.kind, c.kind) << reply.outcome.detail;
    EXPECT_EQ(reply.outcome.status, c.status);
    // Rows with -1 skip this; for the others, 1 expects a readable record and 0 expects an error.
    if (c.reads >= 0) {
      EXPECT_EQ(read_reply<Probe>(reply).ok(), c.reads == 1);
    }
  }
}

TEST_F(SystemWebClientTest, GzipBodyIsDecodedAndBoundedDecoded) {
  // The spaces around the object show that decoding hands back the stored text unchanged, and that
  // reading it as a record still tolerates them.
  site().set_scenario({{"path", "/x"}, {"body", "  {\"ok\":true}  "}, {"gzip", true}});
  const WebReply reply = get("/x");
  EXPECT_EQ(reply.body, "  {\"ok\":true}  ");
  EXPECT_TRUE(read_reply<Probe>(reply).ok());
  EXPECT_EQ(site().requests()[0]["headers"]["accept-encoding"], "gzip");
  // The limit holds for the inflated body, however small the sent one.
  site().set_scenario(
      {{"path", "/x"}, {"body", json_text_of_size(kJsonReplyLimit + 1)}, {"gzip", true}});
  // The body is one repeated letter and compresses to far less than the limit, so a client that
  // counted the sent bytes would wrongly accept it.
  EXPECT_EQ(get("/x").outcome.kind, Kind::kUnusableReply);
}

TEST_F(SystemWebClientTest, IdentityAsksForTheBytesAsStoredAndDecodesNothing) {
  // A site that compresses anyway gets its bytes back as it sent them.
  site().set_scenario({{"path", "/x"}, {"body", std::string(4096, 'a')}, {"gzip", true}});
  // The time-out and body limit keep their defaults; only the encoding differs from an ordinary
  // request.
  WebRequest request{.address = site().http_base() + "/x", .identity_encoding = true};
  const WebReply reply = fetch(client(), request);
  EXPECT_EQ(reply.outcome.kind, Kind::kReply);
  // 4096 equal letters shrink under gzip, so a shorter body that opens with the magic bytes was
  // not inflated on the way.
  EXPECT_LT(reply.body.size(), 4096u);
  EXPECT_EQ(reply.body.substr(0, 2), "\x1f\x8b");  // gzip's magic
  EXPECT_EQ(site().requests()[0]["headers"]["accept-encoding"], "identity");
}

// The site sends the head and then stalls before the first body byte. A client that waited for the
// body would use up the 20 s time-out, so finishing within 10 s shows that it answered from the
// head alone, with room for a slow machine.
TEST_F(SystemWebClientTest, ErrorStatusAnswersWithoutWaitingForTheBody) {
  site().set_scenario({{"path", "/x"}, {"status", 404}, {"body", "{}"}, {"stallAfter", 0}});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(get("/x", milliseconds(20000)).outcome.kind, Kind::kErrorStatus);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(10000));
}

TEST_F(SystemWebClientTest, RefusedRedirectsMakeNoConnection) {
  // The first two targets have schemes other than http and https. The third has an ordinary
  // scheme, but names under .invalid are reserved never to resolve, so it fails as well.
  for (const char* to : {"file:///etc/passwd", "ftp://127.0.0.1:21/x", "http://kiv.invalid/"}) {
    SCOPED_TRACE(to);
    // Clears the connection count of the round before, so the total below belongs to this target
    // alone.
    site().reset();
    site().set_scenario({{"path", "/x"}, {"redirectTo", to}});
    EXPECT_EQ(get("/x").outcome.kind, Kind::kTransportFailure);
    EXPECT_EQ(site().connections(), 3);  // the scenario, the request and this question
  }
  // The same on the first address: nothing is even tried.
  site().reset();
  // Dropping the four letters of "http" leaves "://" with the host and port, so the ftp address
  // points at the live site. An attempt to connect would therefore show in the count.
  std::string ftp = "ftp" + site().http_base().substr(4) + "/x";
  EXPECT_EQ(fetch(client(), WebRequest{.address = ftp}).outcome.kind, Kind::kTransportFailure);
  // The one connection is the question itself.
  EXPECT_EQ(site().connections(), 1);
}

TEST_F(SystemWebClientTest, HttpsTrustsOnlyTheRootsItWasGiven) {
  site().set_scenario({{"path", "/x"}, {"body", R"({"ok":true})"}});
  const WebRequest request{.address = site().https_base() + "/x"};
  // Under wine the site's authority is in the system's root store: the
  // client trusts its own roots all the same.
  const std::unique_ptr<WebClient> builtin_only =
      system_web_client(std::string(builtin_trust_pem()), milliseconds(30000));
  // The same request goes to both clients, so the roots they were given are the only difference
  // between this failure and the reply that follows.
  EXPECT_EQ(fetch(*builtin_only, request).outcome.kind, Kind::kTransportFailure);
  const WebReply trusted = fetch(client(), request);
  EXPECT_EQ(trusted.outcome.kind, Kind::kReply) << trusted.outcome.detail;
  EXPECT_EQ(trusted.body, R"({"ok":true})");
  // A trusted certificate for another name is refused.
  const std::string port = site().https_base().substr(site().https_base().rfind(':'));
  EXPECT_EQ(fetch(client(), WebRequest{.address = "https://localhost" + port + "/x"}).outcome.kind,
            Kind::kTransportFailure);
}

// Covers two ways for the handshake to fail, an unknown root and a wrong host name, and checks
// that the authorization value does not leave the client in either.
TEST_F(SystemWebClientTest, RefusedServerSeesNoRequest) {
  site().set_scenario({{"path", "/x"}, {"body", R"({"ok":true})"}});
  const std::unique_ptr<WebClient> builtin_only =
      system_web_client(std::string(builtin_trust_pem()), milliseconds(30000));
  // The last colon is the one before the port, and it stays in the text, so the port can be put
  // straight behind another host name.
  const std::string port = site().https_base().substr(site().https_base().rfind(':'));
  for (const std::string& address : {site().https_base() + "/x", "https://localhost" + port + "/x"}) {
    // The localhost address goes to the client that trusts the site's certificate, so only the
    // name can be the reason for its refusal. The other address has the right name and goes to the
    // client without that root.
    WebClient& refusing = address.find("localhost") == std::string::npos ? *builtin_only : client();
    EXPECT_EQ(fetch(refusing, WebRequest{.address = address, .authorization = "Bearer secret"})
                  .outcome.kind,
              Kind::kTransportFailure);
  }
  // The handshake comes before any HTTP bytes, so a refused server has no request to record.
  EXPECT_EQ(site().requests().size(), 0u);
}

// Follows one redirect within the http origin and one from http to https. Both have to end in a
// reply, so the header is dropped without the redirect itself being refused.
TEST_F(SystemWebClientTest, AuthorizationStaysWithItsOrigin) {
  site().set_scenario({{"path", "/same"}, {"redirects", 1}});
  site().set_scenario({{"path", "/cross"}, {"redirectTo", site().https_base() + "/landing"}});
  site().set_scenario({{"path", "/landing"}});
  for (const char* target : {"/same", "/cross"}) {
    WebRequest request{.address = site().http_base() + target, .authorization = "Bearer t0k"};
    EXPECT_EQ(fetch(client(), request).outcome.kind, Kind::kReply);
  }
  const json requests = site().requests();
  // Two targets with two hops each make four requests: 0 and 1 belong to "/same", 2 and 3 to
  // "/cross". This is an ASSERT because the lines below index into the list.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1]["headers"]["authorization"], "Bearer t0k");  // same origin
  EXPECT_EQ(requests[3]["scheme"], "https");
  EXPECT_FALSE(requests[3]["headers"].contains("authorization"));
}

TEST_F(SystemWebClientTest, SiteBaseIsJoinedAsItStands) {
  // The scenario sits at the path with two slashes, which is what a base ending in "/" and a path
  // starting with "/" give when joined.
  site().set_scenario({{"path", "//api/kiv/token"}, {"body", "{}"}});
  const std::string slash = site().http_base() + "/";
  auto env = [&](const std::string& value) {
    // Copies the value, because the lookup is called after the reference it was made from may have
    // ended, as with the temporary made for "" below.
    return [value](std::string_view name) -> std::optional<std::string> {
      if (name == "KIV_SITE") return value;
      return std::nullopt;
    };
  };
  const WebReply joined =
      fetch(client(), WebRequest{.address = site_address(env(slash), "/api/kiv/token")});
  EXPECT_EQ(joined.outcome.kind, Kind::kReply);
  ASSERT_EQ(site().requests().size(), 1u);
  EXPECT_EQ(site().requests()[0]["target"], "//api/kiv/token");

  site().reset();
  const WebReply empty =
      fetch(client(), WebRequest{.address = site_address(env(""), "/api/kiv/token")});
  // With an empty base the address is just "/api/kiv/token", which has no scheme or host to
  // connect to.
  EXPECT_EQ(empty.outcome.kind, Kind::kTransportFailure);
  EXPECT_EQ(site().connections(), 1);  // only this question
}

TEST_F(SystemWebClientTest, ProxyVariablesChangeNothing) {
  const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                         "ALL_PROXY"};
  // Set before get() builds the client, so a client that read the variables at construction would
  // be caught as well as one that read them for every request. The address is a loopback port
  // unrelated to the fake site.
  for (const char* name : names) core::os::set_environment_variable(name, "http://127.0.0.1:9");
  site().set_scenario({{"path", "/x"}, {"body", "{}"}});
  const WebReply reply = get("/x");
  // Taken back before the checks, since the environment belongs to the whole process and later
  // tests run in it.
  for (const char* name : names) core::os::set_environment_variable(name, std::nullopt);
  EXPECT_EQ(reply.outcome.kind, Kind::kReply) << reply.outcome.detail;
}

TEST_F(SystemWebClientTest, PostJsonArrivesSortedWithNoHeadersOfOurOwn) {
  site().set_scenario({{"path", "/api/kiv/token"}, {"method", "POST"}, {"body", "{}"}});
  // The keys go in with "verifier" first, yet the body expected below has "code" first: the order
  // sent is the sorted one, not that of insertion.
  json body = json::object();
  body["verifier"] = "v";
  body["code"] = "a b!";
  const WebReply reply = post_json(
      client(), WebRequest{.address = site().http_base() + "/api/kiv/token"}, body);
  EXPECT_EQ(reply.outcome.kind, Kind::kReply);
  const json sent = site().requests()[0];
  EXPECT_EQ(sent["method"], "POST");
  EXPECT_EQ(sent["body"], R"({"code":"a b!","verifier":"v"})");
  EXPECT_EQ(sent["headers"]["content-type"], "application/json");
  EXPECT_FALSE(sent["headers"].contains("user-agent"));
  EXPECT_FALSE(sent["headers"].contains("authorization"));
  // libcurl can add an Expect header to a POST on its own, which would make the exchange wait for
  // an interim answer.
  EXPECT_FALSE(sent["headers"].contains("expect"));
}

}  // namespace
}  // namespace kiv::app

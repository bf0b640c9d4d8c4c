/*
 * Tests sending and reading JSON over the web client without a network, using a fake client that
 * is scripted with replies and keeps the requests passed to it. One test checks what post_json
 * puts on the wire, one which replies read_reply turns into a record, and one the fake's own order
 * and body limit. The record's field table is a specialisation in kiv::core, so it stands between
 * the two kiv::app blocks, ahead of the first read_reply that needs it.
 */
#include "app/src/online/web_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/src/testing/fake_web_client.h"

namespace kiv::app {

using testing::FakeWebClient;

struct TokenReply {
  std::string token;
  int64_t at = 0;
};

}  // namespace kiv::app

template <>
struct kiv::core::json::RecordTable<kiv::app::TokenReply> {
  static constexpr std::string_view kName = "TokenReply";
  static constexpr bool kStrictArray = true;
  static std::span<const FieldDef<kiv::app::TokenReply>> fields() {
    static const FieldDef<kiv::app::TokenReply> k[] = {
        field<&kiv::app::TokenReply::token>("token", kRequired),
        field<&kiv::app::TokenReply::at>("at"),
    };
    return k;
  }
};

namespace kiv::app {
namespace {

TEST(WebClientTest, PostJsonSortsKeysAndNamesTheType) {
  FakeWebClient client;
  client.script_reply("{}");
  nlohmann::json body = nlohmann::json::object();
  body["verifier"] = "v\u00e9";
  body["code"] = "a b!";
  body["nested"] = {{"z", 1}, {"a", 2}};
  WebRequest request{.address = "https://a.example/api/kiv/token"};
  EXPECT_TRUE(post_json(client, request, body).outcome.is_reply());

  // The same request now brings a content type of its own, which must win over the default
  // application/json.
  request.content_type = "text/plain";
  client.script_reply("{}");
  EXPECT_TRUE(post_json(client, request, body).outcome.is_reply());

  const std::vector<WebRequest> sent = client.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, WebMethod::kPost);
  EXPECT_EQ(sent[0].body, "{\"code\":\"a b!\",\"nested\":{\"a\":2,\"z\":1},\"verifier\":\"v\u00e9\"}");
  EXPECT_EQ(sent[0].content_type, "application/json");
  EXPECT_EQ(sent[1].content_type, "text/plain");
}

TEST(WebClientTest, ReadReplyByFieldTable) {
  struct Case {
    std::string body;
    bool reads;
  };
  // Outer whitespace, an unknown key and the array form in field order are accepted. Trailing
  // text, a cut-off or empty body, a repeated key, a missing required token and a token of the
  // wrong type are not.
  const Case cases[] = {
      {R"({"token":"t","at":5})", true},
      {" \n\t{\"token\":\"t\",\"extra\":[1,2]}\r\n ", true},
      {R"(["t",5])", true},
      {R"({"token":"t"} x)", false},
      {R"({"token":"t")", false},
      {"", false},
      {R"({"token":"t","token":"u"})", false},
      {R"({"at":5})", false},
      {R"({"token":5})", false},
  };
  for (const Case& c : cases) {
    WebReply reply{WebOutcome{WebOutcome::Kind::kReply, 200, {}}, c.body};
    core::Result<TokenReply> read = read_reply<TokenReply>(reply);
    EXPECT_EQ(read.ok(), c.reads) << c.body;
    if (read) {
      EXPECT_EQ(read->token, "t");
    }
  }
  // This body would read well, but the error status alone must make the read fail.
  WebReply error{WebOutcome{WebOutcome::Kind::kErrorStatus, 404, {}}, R"({"token":"t"})"};
  EXPECT_FALSE(read_reply<TokenReply>(error).ok());
}

TEST(WebClientTest, FakeClientAnswersInOrderAndKeepsTheLimit) {
  FakeWebClient client;
  client.script_status(401);
  client.script_reply(std::string(11, 'x'));
  WebRequest request{.address = "https://a.example/x", .body_limit = 10};
  EXPECT_EQ(fetch(client, request).outcome.kind, WebOutcome::Kind::kErrorStatus);
  EXPECT_EQ(fetch(client, request).outcome.kind, WebOutcome::Kind::kUnusableReply);
  // The script held two answers, so the third fetch fails as a transport would, and is still
  // recorded.
  EXPECT_EQ(fetch(client, request).outcome.kind, WebOutcome::Kind::kTransportFailure);
  EXPECT_EQ(client.requests().size(), 3u);
}

}  // namespace
}  // namespace kiv::app

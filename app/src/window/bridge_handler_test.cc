/*
 * Drives the handler by plain calls, with a small page pack, a scripted desktop and a command
 * function that records what it is asked to run. Most tests send whole requests through get() and
 * post(), which add the headers of the window's own page. The tests about heads call judge()
 * directly, so a body cannot play a part. calls_ is the evidence throughout: a refused request
 * must leave nothing in it.
 */
#include "app/src/window/bridge_handler.h"

#include <gtest/gtest.h>

#include "app/src/testing/page_pack.h"
#include "app/src/window/internals_script.h"
#include "app/src/window/scripted_desktop.h"

namespace kiv::app {
namespace {

using testing::test_pack;

// Members are built in the order they are declared, and the later ones use the earlier: the assets
// come from pack_, and handler_ keeps references to the gate, assets, permissions, operations and
// events. Keep handler_ after them.
class BridgeHandlerTest : public ::testing::Test {
 protected:
  BridgeHandlerTest()
      : pack_(test_pack({{"/index.html", "<html><head><title>Kiv</title></head><body></body></html>"},
                         {"/assets/index-A1.js", "export {};"}})),
        assets_(with_injected_hashes(AssetTable::from_pack(pack_).value())),
        gate_(4321, "KEY", "SESSION"),
        operations_(permissions_, WindowSettings{}, PackageInfo{}, "com.quorlen.kiv",
                    ShellDesktop{&desktop_, &desktop_, &desktop_}),
        handler_(gate_, assets_, SecurityPolicy{gate_.origin(), "https://kiv.quorlen.example"}, permissions_,
                 operations_, events_, [this](std::string name, Arguments args) -> std::optional<Answer> {
                   // Recorded before the name is looked at, so calls that fail or are unknown
                   // count too.
                   calls_.emplace_back(name, std::move(args));
                   // Two names are special: "nothing" plays a command that does not exist and
                   // "fails" one that answers with an error. Any other name succeeds with the same
                   // JSON.
                   if (name == "nothing") return std::nullopt;
                   if (name == "fails") return Answer::failure("Image size doesn't match");
                   return Answer::success(R"({"version":"0.1.9"})");
                 }) {}

  // The hashes must be in the table before the handler is made, because its constructor fixes the
  // page policy from them.
  static AssetTable with_injected_hashes(AssetTable table) {
    table.set_script_hashes(injected_script_hashes());
    return table;
  }

  // Sends the session cookie but no Origin, which is enough for pages and the event stream but not
  // for calls.
  HttpResponse get(std::string path) {
    return handler_.handle({"GET", std::move(path), {}, {{"host", "127.0.0.1:4321"}, {"cookie", "kiv-4321=SESSION"}}, {}});
  }
  // `extra` replaces the default JSON content type instead of adding to it, so a test that passes
  // its own headers must name the type itself if it matters.
  HttpResponse post(std::string path, std::string body,
                    std::vector<std::pair<std::string, std::string>> extra = {{"content-type", "application/json"}}) {
    std::vector<std::pair<std::string, std::string>> headers = {
        {"host", "127.0.0.1:4321"}, {"cookie", "kiv-4321=SESSION"}, {"origin", "http://127.0.0.1:4321"}};
    headers.insert(headers.end(), extra.begin(), extra.end());
    return handler_.handle({"POST", std::move(path), {}, std::move(headers), std::move(body)});
  }

  std::vector<uint8_t> pack_;
  AssetTable assets_;
  BridgeGate gate_;
  PagePermissions permissions_;
  ScriptedDesktop desktop_;
  EventHub events_;
  ShellOperations operations_;
  BridgeHandler handler_;
  std::vector<std::pair<std::string, Arguments>> calls_;
};

TEST_F(BridgeHandlerTest, PagesCarryTheInternalsScriptAndThePolicyThatAdmitsIt) {
  // All four paths must give the same page: the root, a path with no file, a missing script and
  // the page's name in other letter case.
  for (const char* path : {"/", "/settings", "/assets/missing.js", "/INDEX.HTML"}) {
    const HttpResponse page = get(path);
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_EQ(page.body, inject_internals("<html><head><title>Kiv</title></head><body></body></html>")) << path;
    EXPECT_EQ(page.header("X-Frame-Options"), "DENY");
    // The test page has no script of its own, so the internals script's hash is the only one
    // expected in the policy.
    EXPECT_EQ(page.header("Content-Security-Policy"),
              "default-src 'self' ipc: http://127.0.0.1:4321 " + script_hash_source(internals_script()) +
                  "; img-src 'self' data: blob: https:; frame-src https://kiv.quorlen.example; style-src 'self' "
                  "'unsafe-inline'; font-src 'self' data:");
  }
  const HttpResponse script = get("/assets/index-A1.js");
  EXPECT_EQ(script.body, "export {};");
  EXPECT_EQ(script.header("Content-Type"), "text/javascript; charset=utf-8");
  // A script file gets no policy, but the common headers still apply to it.
  EXPECT_EQ(script.header("Content-Security-Policy"), std::nullopt);
  EXPECT_EQ(script.header("X-Frame-Options"), "DENY");
}

TEST_F(BridgeHandlerTest, TheLaunchSetsTheStrictCookieOnce) {
  int launched = 0;
  handler_.on_launch([&] { ++launched; });
  // Carries only the key and Host, like a browser that has never opened this window and has no
  // cookie.
  const HttpRequest launch{"GET", "/__launch", "KEY", {{"host", "127.0.0.1:4321"}}, {}};
  const HttpResponse first = handler_.handle(launch);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.header("Set-Cookie"), "kiv-4321=SESSION; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_NE(first.body.find("url=/"), std::string::npos);
  // The key was spent by the first request, so this one must bring no cookie and must not run the
  // hook again; the count stays at 1.
  const HttpResponse again = handler_.handle(launch);
  EXPECT_EQ(again.status, 403);
  EXPECT_EQ(again.header("Set-Cookie"), std::nullopt);
  EXPECT_EQ(launched, 1);
}

TEST_F(BridgeHandlerTest, CommandsGetTheirArgumentsAndAnswerWithTheirValueOrText) {
  const HttpResponse ok = post("/ipc/about", "");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.header("Content-Type"), "application/json");
  EXPECT_EQ(ok.body, R"({"version":"0.1.9"})");
  EXPECT_EQ(post("/ipc/history", R"({"query":"","limit":50})").status, 200);
  const HttpResponse failed = post("/ipc/fails", "{}");
  EXPECT_EQ(failed.status, 400);
  EXPECT_EQ(failed.body, "Image size doesn't match");
  const HttpResponse unknown = post("/ipc/nothing", "{}");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body, "command `nothing` not found");
  // Still 200, because the recording function succeeds whatever its arguments are. What matters is
  // the value it received, which is checked below.
  EXPECT_EQ(post("/ipc/about", "{not json").status, 200);
  // The length is given because the text starts with a zero byte and would otherwise end there.
  // "cookie2" is not among the raw headers and must be dropped on the way.
  EXPECT_EQ(post("/ipc/copy_image", std::string("\x00\xff\x01", 3),
                 {{"content-type", "application/octet-stream"}, {"width", "1"}, {"height", "3"}, {"cookie2", "x"}})
                .status,
            200);

  // Every post above reached the command function, the failing and the unknown one included. The
  // indexes below follow that order: 1 is history, 4 the broken JSON and 5 the picture.
  ASSERT_EQ(calls_.size(), 6u);
  const auto& history = std::get<core::json::Value>(calls_[1].second);
  EXPECT_EQ(history.find("limit")->magnitude, 50u);
  // A body that is no JSON reaches the command as no object.
  EXPECT_FALSE(std::get<core::json::Value>(calls_[4].second).is_object());
  const auto& raw = std::get<RawBody>(calls_[5].second);
  EXPECT_EQ(raw.bytes, std::string("\x00\xff\x01", 3));
  EXPECT_EQ(raw.headers, (std::vector<std::pair<std::string, std::string>>{{"width", "1"}, {"height", "3"}}));
}

TEST_F(BridgeHandlerTest, NothingRunsForARefusedRequest) {
  // Stopped for its foreign Origin, before the missing cookie is considered.
  HttpRequest framed{"POST", "/ipc/about", {}, {{"host", "127.0.0.1:4321"}, {"origin", "https://kiv.quorlen.example"}}, "x"};
  EXPECT_EQ(handler_.handle(framed).status, 403);
  // The Origin is right here, so the refusal comes from the missing cookie alone.
  HttpRequest no_cookie{"POST", "/ipc/about", {}, {{"host", "127.0.0.1:4321"}, {"origin", "http://127.0.0.1:4321"}}, {}};
  EXPECT_EQ(handler_.handle(no_cookie).status, 403);
  // "localhost" can name the same machine, but the gate compares the text of Host and accepts only
  // the numeric form. Refusals carry the common headers too.
  HttpRequest other_host{"GET", "/", {}, {{"host", "localhost:4321"}, {"cookie", "kiv-4321=SESSION"}}, {}};
  const HttpResponse refused = handler_.handle(other_host);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.header("X-Frame-Options"), "DENY");
  EXPECT_TRUE(calls_.empty());

  // This request passes the gate and is then refused by the shell operations, so the 403 here
  // comes from serve(), not from judge().
  const HttpResponse title = post("/shell/window.set_title", R"({"title":"x"})");
  EXPECT_EQ(title.status, 403);
  const HttpResponse theme = post("/shell/window.set_theme", R"({"theme":"dark"})");
  EXPECT_EQ(theme.status, 200);
  // The operation has nothing to return, so its JSON answer is null.
  EXPECT_EQ(theme.body, "null");
  EXPECT_EQ(operations_.theme(), "dark");
}

// What judge() makes of heads alone (no body has been read): answered at
// once, or let through on a route, and whether the head is in the session.
TEST_F(BridgeHandlerTest, EveryRequestIsJudgedFromItsHead) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const Headers page = {{"host", "127.0.0.1:4321"}, {"cookie", "kiv-4321=SESSION"}, {"origin", "http://127.0.0.1:4321"}};
  // Has the right Host and Origin but no cookie, so the gate sees no session.
  const Headers outsider = {{"host", "127.0.0.1:4321"}, {"origin", "http://127.0.0.1:4321"}};
  auto with = [](Headers headers, Headers more) {
    headers.insert(headers.end(), more.begin(), more.end());
    return headers;
  };
  // The bodies are empty and the lengths exist only as headers, as when a head has arrived and
  // nothing after it. 67108864 is 64 << 20, the largest length a call may announce, and the next
  // number is the first to be refused.
  const struct {
    const char* what;
    HttpRequest head;
    int status;  // 0: let through
    bool in_session;
  } cases[] = {
      {"a call", {"POST", "/ipc/about", {}, with(page, {{"content-length", "2"}}), {}}, 0, true},
      {"a call's largest body", {"POST", "/ipc/copy_image", {}, with(page, {{"content-length", "67108864"}}), {}}, 0, true},
      {"a body past the limit", {"POST", "/ipc/copy_image", {}, with(page, {{"content-length", "67108865"}}), {}}, 413, true},
      {"a chunked call", {"POST", "/ipc/about", {}, with(page, {{"transfer-encoding", "chunked"}}), {}}, 0, true},
      {"a page with a body", {"GET", "/", {}, with(page, {{"content-length", "5"}}), {}}, 400, true},
      {"a call without the session", {"POST", "/ipc/about", {}, with(outsider, {{"content-length", "67108864"}}), {}}, 403, false},
      {"a launch with a body", {"GET", "/__launch", "KEY", with(outsider, {{"content-length", "67108864"}}), {}}, 400, false},
      {"a chunked launch", {"GET", "/__launch", "KEY", with(outsider, {{"transfer-encoding", "chunked"}}), {}}, 400, false},
      {"a launch by POST", {"POST", "/__launch", "KEY", outsider, {}}, 405, false},
  };
  for (const auto& c : cases) {
    HeadVerdict verdict = handler_.judge(c.head);
    // The outsider's call announces a length that is allowed, so its 403 comes from the gate. The
    // launches with a body get 400 before the gate is asked, and so are not in the session.
    EXPECT_EQ(verdict.answer ? verdict.answer->status : 0, c.status) << c.what;
    EXPECT_EQ(verdict.in_session, c.in_session) << c.what;
    if (verdict.answer) {
      EXPECT_EQ(verdict.answer->header("X-Frame-Options"), "DENY") << c.what;
    }
  }
  EXPECT_TRUE(calls_.empty());
  // None of them spent the key: the launch still opens the window, from its
  // head, into the session.
  EXPECT_FALSE(gate_.key_spent());
  // A length of "0" means no body, so this launch is let through to the key. in_session comes out
  // true without a cookie, because spending the key counts as well.
  HeadVerdict launch = handler_.judge({"GET", "/__launch", "KEY", {{"host", "127.0.0.1:4321"}, {"content-length", "0"}}, {}});
  ASSERT_TRUE(launch.answer);
  EXPECT_EQ(launch.answer->status, 200);
  EXPECT_TRUE(launch.in_session);
  EXPECT_TRUE(gate_.key_spent());
}

TEST_F(BridgeHandlerTest, APictureIsSavedOnlyWhereTheSaveDialogChoseOnce) {
  // Only judges the head, and that is enough to use up the chosen path when it is admitted. The
  // command never runs, so calls_ stays empty to the end of the test.
  auto save = [&](std::string path) {
    return handler_.judge({"POST", "/ipc/save_png", {}, {{"host", "127.0.0.1:4321"}, {"cookie", "kiv-4321=SESSION"},
        {"origin", "http://127.0.0.1:4321"}, {"content-type", "application/octet-stream"}, {"path", std::move(path)}}, {}});
  };
  // Queues what the desktop will answer and then opens the dialog through the handler, as the page
  // would. The path in the request is only a suggestion; the queued answer is what becomes the
  // save target.
  auto dialog = [&](core::json::Value answer) {
    desktop_.queue_answer("save", std::move(answer));
    return post("/shell/dialog.save", R"({"defaultPath":"/home/ami/card.png"})");
  };
  // Builds the JSON string that stands for a chosen path. A default value, used further down,
  // stands for a cancelled dialog.
  auto text = [](std::string s) {
    core::json::Value v;
    v.type = core::json::Type::String;
    v.string = std::move(s);
    return v;
  };
  // Without a dialog nothing is admitted; the body is never read.
  HeadVerdict none = save("%2Fhome%2Fami%2F.bashrc");
  // Checked before the answer is read: with no answer the lines below would dereference an empty
  // optional.
  ASSERT_TRUE(none.answer);
  EXPECT_EQ(none.answer->status, 403);
  EXPECT_EQ(none.answer->body, "Choose where to save the picture in Kiv's save dialog first.");

  EXPECT_EQ(dialog(text("/home/ami/ছবি ও নকশা/card 1.png")).status, 200);
  // Another path, or none, leaves the choice for its own save.
  EXPECT_TRUE(save("%2Fhome%2Fami%2F.bashrc").answer);
  EXPECT_TRUE(handler_.judge({"POST", "/ipc/save_png", {}, {{"host", "127.0.0.1:4321"}, {"cookie", "kiv-4321=SESSION"},
      {"origin", "http://127.0.0.1:4321"}}, {}}).answer);
  // The path as the page sends it, percent-encoded, is admitted once.
  const std::string encoded = "%2Fhome%2Fami%2F%E0%A6%9B%E0%A6%AC%E0%A6%BF%20%E0%A6%93%20%E0%A6%A8%E0%A6%95%E0%A6%B6%E0%A6%BE%2Fcard%201.png";
  // The header holds the UTF-8 bytes of the dialog's path percent-encoded, spaces as %20, and has
  // to be decoded before it can match the choice.
  HeadVerdict first = save(encoded);
  EXPECT_FALSE(first.answer);
  EXPECT_EQ(first.route, Route::kCommand);
  // The identical head is refused the second time, since the first one took the choice.
  EXPECT_TRUE(save(encoded).answer);
  // A cancelled dialog takes the last choice away.
  EXPECT_EQ(dialog(text("/home/ami/card.png")).status, 200);
  // Cancelling is still a successful operation and answers 200, but the path chosen just before it
  // must no longer be accepted.
  EXPECT_EQ(dialog(core::json::Value()).status, 200);
  EXPECT_TRUE(save("%2Fhome%2Fami%2Fcard.png").answer);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(BridgeHandlerTest, TheEventStreamGetsTheProgramsEvents) {
  // The stream has to be open before the event is emitted, so that there is a reader to receive
  // it.
  const HttpResponse stream = get("/events");
  EXPECT_EQ(stream.status, 200);
  EXPECT_EQ(stream.header("Content-Type"), "text/event-stream");
  ASSERT_TRUE(stream.events);
  events_.emit("navigate", R"({"page":"fonts","tab":null,"share":null,"text":null})");
  std::string text;
  // A wait of 0 ms suffices because emit() has already put the text in the stream; the test needs
  // no second thread.
  EXPECT_EQ(stream.events->next(std::chrono::milliseconds(0), text), EventHub::Stream::Next::kText);
  // The event's name and its data stand on separate lines, and the blank line after them ends the
  // event, without which a browser would go on waiting.
  EXPECT_EQ(text, "event: navigate\ndata: {\"page\":\"fonts\",\"tab\":null,\"share\":null,\"text\":null}\n\n");
}

}  // namespace
}  // namespace kiv::app

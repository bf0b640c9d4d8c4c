#include "app/src/window/bridge_shell.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <set>
#include <thread>

#include "app/src/testing/page_pack.h"
#include "app/src/window/masked_frame_testing.h"
#include "app/src/window/scripted_desktop.h"
#include "core/src/testing/fake_clock.h"

namespace kiv::app {
namespace {

using testing::test_pack;

struct Reply {
  long status = 0;
  std::string headers;
  std::string body;
};

size_t append(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One request over a real socket. `stop_at`: the body is read only until it
// holds that text (an event stream never ends by itself).
Reply fetch(const std::string& url, const std::vector<std::string>& headers, const std::string* body = nullptr,
            std::string stop_at = {}) {
  Reply reply;
  CURL* curl = curl_easy_init();
  curl_slist* list = nullptr;
  for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
  struct Sink {
    std::string* body;
    std::string stop_at;
  } sink{&reply.body, stop_at};
  auto write = +[](char* data, size_t size, size_t count, void* cls) -> size_t {
    auto* s = static_cast<Sink*>(cls);
    s->body->append(data, size * count);
    if (!s->stop_at.empty() && s->body->find(s->stop_at) != std::string::npos) return 0;
    return size * count;
  };
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &append);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

// A raw connection to the bridge that sends what a test says, for the
// clients that no browser would be.
class RawClient {
 public:
  explicit RawClient(const std::string& origin) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(origin.substr(origin.rfind(':') + 1))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Every wait for the bridge is bounded, so a test fails rather than hangs.
    timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  void send(std::string_view text) { (void)::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // Exactly `n` bytes, or fewer once the connection has ended or the time
  // limit has run out.
  std::string receive(size_t n) {
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n) {
      const ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    out.resize(got);
    return out;
  }
  // An answer's head, up to its blank line.
  std::string receive_head() {
    std::string head;
    while (!head.ends_with("\r\n\r\n")) {
      const std::string byte = receive(1);
      if (byte.empty()) break;
      head += byte;
    }
    return head;
  }
  // One frame from the bridge: its opcode and payload (none at the end).
  std::optional<std::pair<int, std::string>> receive_frame() {
    const std::string head = receive(2);
    if (head.size() < 2) return std::nullopt;
    uint64_t length = static_cast<uint8_t>(head[1]) & 0x7F;
    if (length >= 126) {
      const std::string extra = receive(length == 126 ? 2 : 8);
      length = 0;
      for (char c : extra) length = (length << 8) | static_cast<uint8_t>(c);
    }
    return std::pair{static_cast<uint8_t>(head[0]) & 0x0F, receive(length)};
  }
  // True once the bridge has ended the connection: the read finds its end
  // (or its reset) rather than running into the time limit.
  bool ended() {
    char byte;
    for (;;) {
      const ssize_t n = ::recv(fd_, &byte, 1, 0);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class BridgeShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pack_ = test_pack({{"/index.html", "<html><head></head><body>Kiv</body></html>"}});
    BridgeConfig config;
    config.assets = std::make_shared<const AssetTable>(AssetTable::from_pack(pack_).value());
    config.frame_origin = "https://kiv.quorlen.example";
    config.desktop = ShellDesktop{&desktop_, &desktop_, &desktop_};
    config.launched = [this] { launched_ = true; };
    config.random = &random_;
    config.clock = clock_;
    core::Result<std::unique_ptr<BridgeShell>> shell = BridgeShell::start(std::move(config));
    ASSERT_TRUE(shell.ok());
    shell_ = std::move(*shell);
    // `slow` answers only when the test says so.
    deliver_ = [this](CommandCall& call) {
      if (call.name == "about") call.responder.answer(Answer::success(R"({"version":"0.1.9"})"));
      else if (call.name == "slow") slow_.set_value(std::move(call.responder));
      else if (call.name == "long") call.responder.answer(Answer::success('"' + std::string(8u << 20, 'x') + '"'));
      else return false;
      return true;
    };
    loop_ = std::async(std::launch::async, [this] { return shell_->run(deliver_, [this] { ready_ = true; }); });
    const Reply launch = fetch(shell_->launch_address(), {});
    ASSERT_EQ(launch.status, 200);
    const size_t at = launch.headers.find("Set-Cookie: ");
    ASSERT_NE(at, std::string::npos);
    const std::string cookie = launch.headers.substr(at + 12, launch.headers.find(';', at) - at - 12);
    page_ = {"Cookie: " + cookie, "Origin: " + shell_->origin()};
  }

  void TearDown() override {
    if (shell_) shell_->exit(0);
    if (loop_.valid()) loop_.wait();
  }

  std::vector<uint8_t> pack_;
  ScriptedDesktop desktop_;
  SystemRandom random_;
  std::shared_ptr<core::testing::FakeMonotonicClock> clock_ = std::make_shared<core::testing::FakeMonotonicClock>();
  std::unique_ptr<BridgeShell> shell_;
  HostShell::Deliver deliver_;
  std::promise<Responder> slow_;
  std::future<int> loop_;
  bool ready_ = false;
  bool launched_ = false;
  std::vector<std::string> page_;
};

TEST_F(BridgeShellTest, ServesThePageAndItsCallsOverLoopback) {
  EXPECT_TRUE(shell_->origin().starts_with("http://127.0.0.1:"));
  EXPECT_TRUE(shell_->launch_key_spent());
  EXPECT_TRUE(launched_);
  const Reply page = fetch(shell_->origin() + "/", page_);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("__KIV_INTERNALS__"), std::string::npos);
  EXPECT_NE(page.headers.find("X-Frame-Options: DENY"), std::string::npos);

  const std::string no_args;
  const Reply about = fetch(shell_->origin() + "/ipc/about", page_, &no_args);
  EXPECT_EQ(about.status, 200);
  EXPECT_EQ(about.body, R"({"version":"0.1.9"})");
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/nope", page_, &no_args).body, "command `nope` not found");

  // Another Host, no cookie, another origin: refused before anything runs.
  std::vector<std::string> other_host = page_;
  other_host.push_back("Host: localhost");
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/about", other_host, &no_args).status, 403);
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/about", {"Origin: " + shell_->origin()}, &no_args).status, 403);
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/about", {page_[0], "Origin: https://kiv.quorlen.example"}, &no_args).status,
            403);
  EXPECT_EQ(fetch(shell_->launch_address(), {}).status, 403);
  // A large body without the cookie is refused before it is read.
  const std::string big(8u << 20, 'x');
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/save_png", {"Origin: " + shell_->origin()}, &big).status, 403);
  EXPECT_TRUE(ready_);
}

TEST_F(BridgeShellTest, ACrowdOfConnectionsWithoutTheSessionCannotKeepThePageOut) {
  // More idle connections than the server takes at all: near its limit each
  // new one ends the oldest outsider, so the page's own call still gets
  // through.
  std::vector<std::unique_ptr<RawClient>> crowd;
  for (int i = 0; i < 160; ++i) {
    crowd.push_back(std::make_unique<RawClient>(shell_->origin()));
    ASSERT_TRUE(crowd.back()->connected()) << i;
  }
  const std::string no_args;
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/about", page_, &no_args).status, 200);
  EXPECT_TRUE(crowd.front()->ended());
  EXPECT_TRUE(crowd[60]->ended());
  // A second on, a new connection ends those that said nothing in theirs.
  clock_->advance(std::chrono::seconds(1));
  RawClient late(shell_->origin());
  ASSERT_TRUE(late.connected());
  EXPECT_TRUE(crowd[100]->ended());
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/about", page_, &no_args).status, 200);
}

TEST_F(BridgeShellTest, AHeadThatTricklesInIsEndedAtItsDeadlineAndAWaitingCallIsNot) {
  const std::string no_args;
  std::future<Reply> waiting =
      std::async(std::launch::async, [&] { return fetch(shell_->origin() + "/ipc/slow", page_, &no_args); });
  Responder held = slow_.get_future().get();
  RawClient trickle(shell_->origin());
  trickle.send("GET / HTTP/1.1\r\nHost: ");
  // The server takes connections in the order they came: once a later one
  // is answered, the trickle's is in the book, its deadline running.
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/about", page_, &no_args).status, 200);
  // The server's own idle limit restarts with every byte; the deadline of
  // the head does not. The call under way has none.
  clock_->advance(std::chrono::seconds(2));
  trickle.send("127.0.0.1");
  clock_->advance(std::chrono::seconds(300));
  EXPECT_TRUE(trickle.ended());
  held.answer(Answer::success("null"));
  EXPECT_EQ(waiting.get().status, 200);
}

TEST_F(BridgeShellTest, CallsRunAtOnceAndAWaitingOneEndsWithTheWindow) {
  const std::string no_args;
  std::future<Reply> waiting =
      std::async(std::launch::async, [&] { return fetch(shell_->origin() + "/ipc/slow", page_, &no_args); });
  Responder held = slow_.get_future().get();
  // While `slow` waits, other calls are answered.
  EXPECT_EQ(fetch(shell_->origin() + "/ipc/about", page_, &no_args).status, 200);
  shell_->exit(0);
  EXPECT_EQ(loop_.get(), 0);
  const Reply closed = waiting.get();
  EXPECT_EQ(closed.status, 400);
  EXPECT_EQ(closed.body, "Kiv is closing its window.");
  held.answer(Answer::success("null"));  // too late: nobody waits
}

TEST_F(BridgeShellTest, EventsReachAnOpenStream) {
  std::future<Reply> stream = std::async(std::launch::async, [&] {
    return fetch(shell_->origin() + "/events", {page_[0]}, nullptr, "event: navigate\ndata: {\"page\":\"fonts\"}\n\n");
  });
  // The stream is open once the bridge counts it; emit until it has it.
  for (int i = 0; i < 200 && stream.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready; ++i) {
    shell_->emit("navigate", R"({"page":"fonts"})");
  }
  const Reply events = stream.get();
  EXPECT_EQ(events.status, 200);
  EXPECT_NE(events.headers.find("text/event-stream"), std::string::npos);
  EXPECT_NE(events.body.find("event: navigate\ndata: {\"page\":\"fonts\"}\n\n"), std::string::npos);
}

// The call socket's handshake with these headers; the answer's head.
std::string open_socket(RawClient& client, const std::vector<std::string>& headers) {
  std::string request = "GET /calls HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  for (const std::string& h : headers) request += h + "\r\n";
  client.send(request + "\r\n");
  return client.receive_head();
}

TEST_F(BridgeShellTest, TheCallSocketCarriesCallsAnsweredInAnyOrder) {
  const std::string host = "Host: " + shell_->origin().substr(7);
  {
    // The same gate as a call's: no cookie, or another origin, no socket.
    RawClient stranger(shell_->origin());
    EXPECT_TRUE(open_socket(stranger, {host, page_[1]}).starts_with("HTTP/1.1 403"));
    RawClient elsewhere(shell_->origin());
    EXPECT_TRUE(open_socket(elsewhere, {host, page_[0], "Origin: https://evil.example"}).starts_with("HTTP/1.1 403"));
  }
  RawClient page(shell_->origin());
  const std::string head = open_socket(page, {host, page_[0], page_[1]});
  ASSERT_TRUE(head.starts_with("HTTP/1.1 101")) << head;
  EXPECT_NE(head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="), std::string::npos) << head;

  // The held call answers last; the raw one is refused without running.
  page.send(testing::masked_frame(0x81, R"({"id":1,"command":"slow"})") +
            testing::masked_frame(0x81, R"({"id":2,"command":"about"})") +
            testing::masked_frame(0x81, R"({"id":3,"command":"nope","args":{}})") +
            testing::masked_frame(0x81, R"({"id":4,"command":"save_png"})"));
  Responder held = slow_.get_future().get();
  std::set<std::string> first;
  for (int i = 0; i < 3; ++i) {
    const auto frame = page.receive_frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->first, 1);
    first.insert(frame->second);
  }
  EXPECT_EQ(first, (std::set<std::string>{R"({"id":2,"value":{"version":"0.1.9"}})",
                                          R"({"id":3,"error":"command `nope` not found"})",
                                          R"({"id":4,"error":"This command's bytes go by POST /ipc."})"}));
  held.answer(Answer::success("[1,2]"));
  EXPECT_EQ(page.receive_frame()->second, R"({"id":1,"value":[1,2]})");

  // An answer longer than the socket takes at once comes whole, and the
  // one after it waits its turn.
  page.send(testing::masked_frame(0x81, R"({"id":5,"command":"long"})") +
            testing::masked_frame(0x81, R"({"id":6,"command":"about"})"));
  const auto long_answer = page.receive_frame();
  ASSERT_TRUE(long_answer);
  EXPECT_EQ(long_answer->second.size(), (8u << 20) + 19);
  EXPECT_TRUE(long_answer->second.starts_with(R"({"id":5,"value":"xxx)"));
  EXPECT_EQ(page.receive_frame()->second, R"({"id":6,"value":{"version":"0.1.9"}})");

  // A ping is answered; a call that is no call closes the socket.
  page.send(testing::masked_frame(0x89, "hi"));
  EXPECT_EQ(page.receive_frame(), (std::pair<int, std::string>{10, "hi"}));
  page.send(testing::masked_frame(0x81, "[]"));
  EXPECT_EQ(page.receive_frame(), (std::pair<int, std::string>{8, std::string("\x03\xEF", 2)}));
  EXPECT_TRUE(page.ended());
}

TEST_F(BridgeShellTest, AnOpenCallSocketEndsWithTheShell) {
  RawClient page(shell_->origin());
  ASSERT_TRUE(open_socket(page, {"Host: " + shell_->origin().substr(7), page_[0], page_[1]}).starts_with("HTTP/1.1 101"));
  page.send(testing::masked_frame(0x81, R"({"id":1,"command":"slow"})"));
  Responder held = slow_.get_future().get();
  shell_->exit(0);
  EXPECT_EQ(loop_.get(), 0);
  shell_.reset();
  EXPECT_TRUE(page.ended());
  held.answer(Answer::success("null"));  // too late: the socket has gone
}

TEST_F(BridgeShellTest, TheLoopEndsWhenTheBrowserHasGoneAndNothingIsUnderWay) {
  shell_->end();
  EXPECT_EQ(loop_.get(), 0);
}

}  // namespace
}  // namespace kiv::app

/*
 * Drives a LineShell over in-memory streams with a small fake dispatcher and checks the JSON lines
 * that come out. run_shell feeds the whole input, runs the loop to its end and returns the output
 * once the shell and the dispatcher's threads are gone. The tests cover plain and raw calls,
 * malformed lines, late and dropped answers, events and the exit code.
 */
#include "app/src/shell/line_shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace kiv::app {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// A final newline gives no empty last entry, so the size is the number of lines written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A dispatcher stand-in: "echo" answers its arguments, "raw" the size and
// headers of its body, "fail" an error, "later" from another thread,
// "drop" releases the call unanswered; every other name is unknown.
class FakeCommands {
 public:
  // Waits for the late answers, so that no thread still writes when run_shell reads the output.
  ~FakeCommands() {
    for (auto& t : threads_) t.join();
  }

  // For an unknown name it returns false with the responder still in the call, which the shell
  // needs to answer not-found.
  bool deliver(CommandCall& call) {
    if (call.name == "echo") {
      call.responder.answer(Answer::success(core::json::write(std::get<core::json::Value>(call.args))));
    } else if (call.name == "raw") {
      const RawBody& raw = std::get<RawBody>(call.args);
      const std::string* width = raw.header("width");
      // The bytes go into the JSON unescaped, so a test body must decode to plain characters. "-"
      // stands for a missing width.
      call.responder.answer(Answer::success("[\"" + raw.bytes + "\",\"" + (width ? *width : "-") + "\"]"));
    } else if (call.name == "fail") {
      call.responder.answer(Answer::failure("It broke \"here\""));
    } else if (call.name == "later") {
      // The responder moves into the thread, and the lambda is mutable because answer() empties
      // it.
      threads_.emplace_back([r = std::move(call.responder)]() mutable {
        std::this_thread::yield();
        r.answer(Answer::success("\"late\""));
      });
    } else if (call.name == "drop") {
      // Destroyed at the end of this branch, where its destructor sends kDroppedAnswer.
      Responder dropped = std::move(call.responder);
    } else {
      return false;
    }
    return true;
  }

 private:
  std::vector<std::thread> threads_;
};

std::string run_shell(const std::string& input, int* status = nullptr,
                      const std::function<void(LineShell&)>& on_ready = nullptr) {
  auto in = std::make_shared<std::istringstream>(input);
  auto out = std::make_shared<std::ostringstream>();
  int code = 0;
  {
    // Declared before the shell and so destroyed after it: the threads of "later" are joined when
    // the shell is already gone, which works because their responders share the loop state.
    FakeCommands commands;
    LineShell shell(in, out, {});
    code = shell.run([&](CommandCall& call) { return commands.deliver(call); },
                     [&] { if (on_ready) on_ready(shell); });
  }
  if (status) *status = code;
  return out->str();
}

// Five input lines give four answers, as the blank one is skipped. These commands answer at once
// on the loop's thread, so the order is fixed. "Echo" is unknown because the fake compares names
// exactly.
TEST(LineShell, AnswersEachRequestByItsId) {
  int status = -1;
  const std::string out = run_shell(
      "{\"id\":1,\"cmd\":\"echo\",\"args\":{\"limit\":50}}\n"
      "\n"
      "{\"id\":\"two\",\"cmd\":\"echo\"}\n"
      "{\"id\":3,\"cmd\":\"fail\"}\n"
      "{\"id\":4,\"cmd\":\"Echo\"}\n",
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(lines_of(out), ElementsAre(R"({"id":1,"ok":{"limit":50}})", R"({"id":"two","ok":{}})",
                                         R"({"id":3,"error":"It broke \"here\""})",
                                         R"({"id":4,"error":"command `Echo` not found"})"));
}

// "aGk=" decodes to "hi". An empty body is still a raw call, with zero bytes, while "a*==" is not
// base64 and is refused before any command sees it.
TEST(LineShell, RawCallsCarryDecodedBodyAndHeaders) {
  const std::string out = run_shell(
      "{\"id\":1,\"cmd\":\"raw\",\"body\":\"aGk=\",\"headers\":{\"width\":\"2\"}}\n"
      "{\"id\":2,\"cmd\":\"raw\",\"body\":\"\"}\n"
      "{\"id\":3,\"cmd\":\"raw\",\"body\":\"a*==\"}\n");
  const auto lines = lines_of(out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], R"({"id":1,"ok":["hi","2"]})");
  EXPECT_EQ(lines[1], R"({"id":2,"ok":["","-"]})");
  EXPECT_THAT(lines[2], ::testing::StartsWith(R"({"id":3,"error":"Not a command request: \"body\")"));
}

// The first two lines yield no id and get null. The third is an object, so its id 7 comes back
// although its cmd is a number.
TEST(LineShell, MalformedLinesGetAnErrorAndTheLoopGoesOn) {
  const std::string out = run_shell(
      "not json\n"
      "[1]\n"
      "{\"id\":7,\"cmd\":5}\n"
      "{\"id\":8,\"cmd\":\"echo\"}\n");
  const auto lines = lines_of(out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[0], ::testing::StartsWith(R"({"id":null,"error":"Not a command request: )"));
  EXPECT_THAT(lines[1], ::testing::StartsWith(R"({"id":null,"error":)"));
  EXPECT_THAT(lines[2], ::testing::StartsWith(R"({"id":7,"error":)"));
  EXPECT_EQ(lines[3], R"({"id":8,"ok":{}})");
}

// Compared without regard to order, since call 1 answers from its own thread and may write before
// or after call 2.
TEST(LineShell, EndOfInputWaitsForLateAnswersAndDroppedCallsAnswer) {
  const std::string out = run_shell(
      "{\"id\":1,\"cmd\":\"later\"}\n"
      "{\"id\":2,\"cmd\":\"drop\"}\n");
  EXPECT_THAT(lines_of(out), UnorderedElementsAre(R"({"id":1,"ok":"late"})",
                                                  R"({"id":2,"error":")" + std::string(kDroppedAnswer) + "\"}"));
}

// The input is empty, yet queued work runs before the loop may return 0, so the event is written.
// The second piece sets the exit code, which the loop checks before it takes the third, so "never"
// does not appear.
TEST(LineShell, EventsPostedWorkAndExit) {
  int status = -1;
  const std::string out = run_shell("", &status, [](LineShell& shell) {
    shell.post([&shell] { shell.emit("navigate", R"({"page":"fonts"})"); });
    shell.post([&shell] { shell.exit(3); });
    shell.post([&shell] { shell.emit("never", "null"); });
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(out, "{\"event\":\"navigate\",\"payload\":{\"page\":\"fonts\"}}\n");
}

}  // namespace
}  // namespace kiv::app

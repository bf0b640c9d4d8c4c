/*
 * Checks how arguments are read from a call: by key, with errors that name the key and the
 * command, and with null allowed only for optional ones. Calls are made by the recording shell and
 * wrapped in a CommandContext, as a command body would receive them; no command is run.
 */
#include "app/src/commands/args.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/src/testing/recording_shell.h"

namespace kiv::app {
namespace {

using testing::RecordingShell;
using ::testing::HasSubstr;

class ArgsTest : public ::testing::Test {
 protected:
  // Reads argument `key` of a call of `command` with these arguments.
  template <class T>
  core::Result<T> read(std::string_view command, std::string_view args, std::string_view key) {
    int id = 0;
    CommandCall call = shell_.call(std::string(command), args, &id);
    CommandContext ctx(call, app_);
    return read_arg<T>(ctx, key);
  }

  RecordingShell shell_;
  Application app_{shell_, {"kiv"}};
};

TEST_F(ArgsTest, ReadsByKeyAndIgnoresOtherKeys) {
  auto limit = read<uint64_t>("history", R"({"query":"","limit":50,"extra":true})", "limit");
  ASSERT_TRUE(limit.ok());
  EXPECT_EQ(*limit, 50u);
  auto text = read<std::string>("phonetic", R"({"text":"ami","more":1})", "text");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "ami");
}

TEST_F(ArgsTest, MissingOrMistypedNamesKeyAndCommand) {
  struct Case {
    const char* args;
    const char* detail;
  };
  // The null case has its key, so it reaches the number reader and fails on its type; only the
  // case without limit is reported as missing. "[50]" fails earlier, before any key is looked up.
  for (const Case& c : {Case{R"({"limit":"50"})", "invalid type: string \"50\", expected u64"},
                        Case{R"({"limit":-1})", "expected u64"}, Case{R"({"limit":2.5})", "expected u64"},
                        Case{R"({"limit":null})", "expected u64"}, Case{R"({"query":""})", "missing"},
                        Case{"[50]", "not a JSON object"}}) {
    auto limit = read<uint64_t>("history", c.args, "limit");
    ASSERT_FALSE(limit.ok()) << c.args;
    EXPECT_THAT(limit.error().detail, HasSubstr("`limit`")) << c.args;
    EXPECT_THAT(limit.error().detail, HasSubstr("`history`")) << c.args;
    EXPECT_THAT(limit.error().detail, HasSubstr(c.detail)) << c.args;
  }
  // The whole message is compared once, to pin down the wording around the parts checked above.
  auto text = read<std::string>("phonetic", R"({"roman":"ami"})", "text");
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().detail, "invalid args `text` for command `phonetic`: missing required key text");
}

TEST_F(ArgsTest, OptionalArgumentsMayBeMissingOrNull) {
  for (const char* args : {R"({"id":"small"})", R"({"id":"small","path":null})"}) {
    int id = 0;
    CommandCall call = shell_.call("dictation_install", args, &id);
    CommandContext ctx(call, app_);
    auto path = read_optional_arg<std::string>(ctx, "path");
    ASSERT_TRUE(path.ok()) << args;
    // The read succeeds and holds an empty optional, the same for a missing key and for null.
    EXPECT_EQ(*path, std::nullopt);
  }
  int id = 0;
  CommandCall call = shell_.call("dictation_install", R"({"path":5})", &id);
  CommandContext ctx(call, app_);
  // Optional covers absence only: a value of the wrong type is still an error.
  EXPECT_FALSE(read_optional_arg<std::string>(ctx, "path").ok());
}

TEST_F(ArgsTest, RawCallsHaveABodyAndNoJsonArguments) {
  int id = 0;
  CommandCall call = shell_.raw_call("save_png", RawBody{"\x89PNG", {{"path", "%2Ftmp%2Fa.png"}}}, &id);
  CommandContext ctx(call, app_);
  ASSERT_NE(raw_body(ctx), nullptr);
  // The header comes back still percent-encoded; decoding is left to the command.
  EXPECT_EQ(*raw_body(ctx)->header("path"), "%2Ftmp%2Fa.png");
  EXPECT_EQ(raw_body(ctx)->header("width"), nullptr);
  // A header is not an argument, so the same name can't be read as one from a raw call.
  EXPECT_FALSE(read_arg<std::string>(ctx, "path").ok());
}

}  // namespace
}  // namespace kiv::app

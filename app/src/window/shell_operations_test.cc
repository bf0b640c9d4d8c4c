/*
 * Drives the shell operations through run() as the page would, with real permissions and a
 * scripted desktop in place of dialogs, notifications and the browser. Each test looks at two
 * sides: the answer the page gets, and the records that show what reached the desktop. A refused
 * call and a failed one are told apart by `refused`, which is set only when the permissions said
 * no.
 */
#include "app/src/window/shell_operations.h"

#include <gtest/gtest.h>

#include "app/src/window/scripted_desktop.h"

namespace kiv::app {
namespace {

class ShellOperationsTest : public ::testing::Test {
 protected:
  // One scripted desktop plays all three parts, so its records hold dialogs, notifications and
  // opened addresses in a single order. The operations keep a reference to the permissions and
  // pointers to the desktop, so they must stay declared after both.
  ShellOperationsTest()
      : operations_(permissions_, WindowSettings{}, PackageInfo{.version = "0.1.9"}, "com.quorlen.kiv",
                    ShellDesktop{&desktop_, &desktop_, &desktop_}) {}

  ShellAnswer run(std::string_view op, std::string_view args = "{}", ShellCaller caller = {"main", true}) {
    return operations_.run(op, args, caller);
  }

  PagePermissions permissions_;
  ScriptedDesktop desktop_;
  ShellOperations operations_;
};

TEST_F(ShellOperationsTest, ThemeIsSetAndReadBack) {
  std::vector<std::optional<std::string>> seen;
  operations_.on_theme = [&](const std::optional<std::string>& theme) { seen.push_back(theme); };
  EXPECT_EQ(run("window.theme").answer, Answer::success("null"));
  EXPECT_EQ(run("window.set_theme", R"({"theme":"dark"})").answer, Answer::success("null"));
  EXPECT_EQ(run("window.theme").answer, Answer::success("\"dark\""));
  EXPECT_EQ(run("window.set_theme", R"({"theme":null})").answer, Answer::success("null"));
  // The callback sees null as well as a named theme, while reading the theme calls nothing.
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"dark", std::nullopt}));
  // The operation is admitted and only its argument is wrong, so it fails without being refused,
  // and the theme stays as it was.
  const ShellAnswer bad = run("window.set_theme", R"({"theme":"blue"})");
  EXPECT_FALSE(bad.refused);
  EXPECT_FALSE(bad.answer.ok);
  EXPECT_EQ(operations_.theme(), std::nullopt);
  EXPECT_EQ(run("window.title").answer, Answer::success("\"Kiv\""));
  EXPECT_EQ(run("app.version").answer, Answer::success("\"0.1.9\""));
}

TEST_F(ShellOperationsTest, RefusedOperationsRunNothing) {
  // The list mixes operations that are refused by name with opener.open_url, which is admitted
  // elsewhere in these tests and is refused here for its address.
  for (auto [op, args] : std::vector<std::pair<const char*, const char*>>{
           {"window.set_title", R"({"title":"Evil"})"},
           {"window.close", "{}"},
           {"opener.open_url", R"({"url":"file:///etc/passwd"})"},
           {"opener.open_url", R"({"url":"ms-settings:display"})"},
           {"opener.reveal_item_in_dir", R"({"path":"/home"})"},
           {"opener.open_path", R"({"path":"/bin/sh"})"},
       }) {
    const ShellAnswer answer = run(op, args);
    EXPECT_TRUE(answer.refused) << op;
    EXPECT_FALSE(answer.answer.ok) << op;
  }
  // The same call succeeds with the default caller; only the second field of the caller differs.
  EXPECT_TRUE(run("window.set_theme", R"({"theme":"dark"})", {"main", false}).refused);
  EXPECT_EQ(operations_.theme(), std::nullopt);
  EXPECT_TRUE(desktop_.records().empty());
}

TEST_F(ShellOperationsTest, AddressesInScopeReachTheOpener) {
  EXPECT_EQ(run("opener.open_url", R"({"url":"https://kiv.quorlen.example/home"})").answer, Answer::success("null"));
  EXPECT_EQ(run("opener.open_url", R"({"url":"ms-settings:notifications"})").answer, Answer::success("null"));
  EXPECT_EQ(desktop_.records(), (std::vector<std::string>{R"({"opened":"https://kiv.quorlen.example/home"})",
                                                          R"({"opened":"ms-settings:notifications"})"}));
  // The address is in scope, so this failure comes from the opener, and its text reaches the page
  // unchanged.
  desktop_.set_open_failure("No browser here.");
  EXPECT_EQ(run("opener.open_url", R"({"url":"https://x.example"})").answer, Answer::failure("No browser here."));
}

TEST_F(ShellOperationsTest, DialogsAnswerWhatThePersonChose) {
  desktop_.queue_answer("save", core::json::parse(R"("/home/u/Kiv insights.png")").value());
  const ShellAnswer saved = run("dialog.save", R"({"defaultPath":"/home/u/Downloads/a.png",
      "filters":[{"name":"PNG image","extensions":["png"]}]})");
  EXPECT_EQ(saved.answer, Answer::success(R"("/home/u/Kiv insights.png")"));
  // Nothing is queued for "open", so the scripted desktop cancels, and the page gets a success
  // with null rather than an error.
  EXPECT_EQ(run("dialog.open", R"({"filters":[{"name":"Programs","extensions":["exe"]}]})").answer,
            Answer::success("null"));
  desktop_.queue_answer("message", core::json::parse("true").value());
  EXPECT_EQ(run("dialog.message", R"({"title":"Delete","message":"Sure?","kind":"warning","okLabel":"Delete",
      "cancelLabel":"Cancel"})").answer, Answer::success("true"));
  // Again an empty queue: the box counts as cancelled and answers false. The missing title and
  // kind take their defaults.
  EXPECT_EQ(run("dialog.message", R"({"message":"Sure?","cancelLabel":"Cancel"})").answer, Answer::success("false"));
  EXPECT_FALSE(run("dialog.message", R"({"title":"no message"})").answer.ok);
  EXPECT_FALSE(run("dialog.save", R"({"filters":"png"})").answer.ok);
  // Valid JSON that is not an object passes the permission check and then fails before any dialog
  // is shown.
  EXPECT_FALSE(run("dialog.save", "[1]").answer.ok);
  const std::vector<std::string> records = desktop_.records();
  // One save, one open and two message boxes. The three calls with bad arguments were turned down
  // before they reached the desktop, so they left no record.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], R"({"dialog":"save","title":null,"defaultPath":"/home/u/Downloads/a.png",)"
                        R"("filters":[{"name":"PNG image","extensions":["png"]}]})");
}

TEST_F(ShellOperationsTest, Notifications) {
  EXPECT_EQ(run("notification.is_permission_granted").answer, Answer::success("true"));
  desktop_.set_permission(false);
  EXPECT_EQ(run("notification.request_permission").answer, Answer::success("\"denied\""));
  // The notification is passed on although the permission was just denied: notify doesn't ask for
  // it, so a page has to check first.
  EXPECT_EQ(run("notification.notify", R"({"title":"Kiv 0.2.0 is here","body":"Open Kiv."})").answer,
            Answer::success("null"));
  EXPECT_EQ(desktop_.records().back(), R"({"notified":"Kiv 0.2.0 is here","body":"Open Kiv."})");
  // Admitted, but not something this window has.
  const ShellAnswer channels = run("notification.list_channels");
  EXPECT_FALSE(channels.refused);
  EXPECT_FALSE(channels.answer.ok);
}

}  // namespace
}  // namespace kiv::app

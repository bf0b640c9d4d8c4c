/*
 * Checks the command table's names and classes, then drives a real Dispatcher over a recording
 * shell and a two-thread runtime. The fixture attaches small probe bodies to real table names, so
 * the table's own classes decide which thread each one runs on. Bodies report through their reply
 * text or the globals below, and the tests read the answers back from the shell by call id.
 */
#include "app/src/commands/dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "app/src/state/app_state.h"
#include "app/src/testing/recording_shell.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::RecordingShell;
using ::testing::HasSubstr;

// The three classes add up to the title's number: 40 + 13 + 6 = 59. Adding, removing or reclassing
// a command means changing these counts.
TEST(CommandTable, FiftyNineNamesInThreeClasses) {
  std::set<std::string_view> names;
  int counts[3] = {0, 0, 0};
  for (const Command& c : command_table()) {
    names.insert(c.name);
    ++counts[static_cast<int>(c.runs)];
    EXPECT_GE(c.name.size(), kShortestName) << c.name;
    EXPECT_LE(c.name.size(), kLongestName) << c.name;
    // The pointer difference is the entry's position in the table. find_command must give that
    // same position, since the dispatcher uses it to index the bodies.
    EXPECT_EQ(find_command(c.name), static_cast<size_t>(&c - command_table().data()));
  }
  // A name listed twice would leave the set smaller than the table.
  EXPECT_EQ(names.size(), kCommandCount);
  EXPECT_EQ(counts[static_cast<int>(Runs::kImmediate)], 40);
  EXPECT_EQ(counts[static_cast<int>(Runs::kTask)], 13);
  EXPECT_EQ(counts[static_cast<int>(Runs::kPoolTask)], 6);
}

TEST(CommandTable, MatchesExactNamesOnly) {
  EXPECT_TRUE(find_command("about"));
  EXPECT_TRUE(find_command("open_keyboard_settings"));
  for (const char* name : {"abou", "open_keyboard_settingsx", "About", "get-settings", "get_settings ",
                           " get_settings", "get_setting", "GET_SETTINGS", ""}) {
    EXPECT_FALSE(find_command(name)) << name;
  }
  // The explicit length keeps the NUL after the seven letters in the view; built from the bare
  // literal, the view would end before it and ask for a different name.
  EXPECT_FALSE(find_command(std::string_view("history\0", 8)));
}

// Bodies for the dispatcher's own tests, attached to real table names.
std::atomic<int> g_immediate_thread_checks{0};
// Written in the fixture's constructor, before any call is dispatched, then only read by the
// bodies.
std::thread::id g_caller;
// Points at a promise local to the test, which must set it before dispatching either of the two
// bodies that use it.
std::promise<void>* g_release_first = nullptr;

Reply echo_name(CommandContext& ctx) {
  if (std::this_thread::get_id() == g_caller) ++g_immediate_thread_checks;
  return "\"" + ctx.name() + "\"";
}
Reply on_other_thread(CommandContext&) {
  return std::this_thread::get_id() == g_caller ? std::string("\"caller\"") : std::string("\"worker\"");
}
// Blocks its thread until release_first runs. It also works if the release comes first, because
// the promise keeps its value, but a promise gives out its future once, so each test needs a fresh
// one.
Reply wait_for_release(CommandContext&) {
  g_release_first->get_future().wait();
  return std::string("\"first\"");
}
Reply release_first(CommandContext&) {
  g_release_first->set_value();
  return std::string("\"second\"");
}
Reply throws(CommandContext&) { throw std::runtime_error("the disk fell off"); }
// An int is no std::exception, so this reaches the catch-all handler, which has no text to add.
Reply throws_something_else(CommandContext&) { throw 7; }
Reply uses_state(CommandContext& ctx) {
  core::Result<AppState*> state = ctx.state();
  if (!state) return state.take_error();
  return std::string("true");
}

// dispatcher_ is declared last and so destroyed first, before the application and the runtime it
// refers to.
class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    g_caller = std::this_thread::get_id();
    bodies_.set("about", &echo_name);
    bodies_.set("pc_check", &on_other_thread);
    bodies_.set("dictation_info", &on_other_thread);
    bodies_.set("spell_check", &wait_for_release);
    bodies_.set("spell_suggest", &release_first);
    bodies_.set("summary", &throws);
    bodies_.set("check_update", &throws_something_else);
    bodies_.set("history_count", &uses_state);
  }

  // Dispatches a call and gives its id; -1 when the name was unknown.
  int call(const std::string& name, std::string_view args = "{}") {
    int id = 0;
    CommandCall c = shell_.call(name, args, &id);
    if (!dispatcher().dispatch(c)) {
      EXPECT_FALSE(c.responder.answered());
      // Plays the shell's part for an unknown name: the dispatcher left the call with this helper,
      // which has to answer it.
      c.responder.answer(Answer::failure("not found"));
      return -1;
    }
    return id;
  }

  // Built on first use with a copy of bodies_, so a body set after the first call would not reach
  // it.
  Dispatcher& dispatcher() {
    if (!dispatcher_) dispatcher_.emplace(app_, bodies_, runtime_);
    return *dispatcher_;
  }

  RecordingShell shell_;
  Application app_{shell_, {"kiv"}};
  TaskRuntime runtime_{2};
  CommandBodies bodies_;
  std::optional<Dispatcher> dispatcher_;
};

TEST_F(DispatcherTest, UnknownNamesAreLeftUnanswered) {
  EXPECT_EQ(call("About"), -1);
  EXPECT_EQ(call("nope"), -1);
}

TEST_F(DispatcherTest, ImmediatesAnswerBeforeDispatchReturns) {
  // The counter is shared by the whole process, so the test compares against its value before the
  // call.
  const int before = g_immediate_thread_checks;
  const int id = call("about");
  EXPECT_EQ(shell_.answer_count(id), 1);
  EXPECT_EQ(shell_.answer(id), Answer::success("\"about\""));
  EXPECT_EQ(g_immediate_thread_checks, before + 1);
}

TEST_F(DispatcherTest, TasksAndPoolTasksRunOnRuntimeThreads) {
  EXPECT_EQ(shell_.answer(call("pc_check")), Answer::success("\"worker\""));
  EXPECT_EQ(shell_.answer(call("dictation_info")), Answer::success("\"worker\""));
}

// The first call can't end until the second has run, so this passes only if the two overlap and
// each answers on its own. Run one after the other in order, they would wait forever.
TEST_F(DispatcherTest, TasksAnswerAsTheyFinish) {
  std::promise<void> release;
  g_release_first = &release;
  const int first = call("spell_check");
  const int second = call("spell_suggest");
  EXPECT_EQ(shell_.answer(second), Answer::success("\"second\""));
  EXPECT_EQ(shell_.answer(first), Answer::success("\"first\""));
  EXPECT_EQ(shell_.answer_count(first), 1);
}

TEST_F(DispatcherTest, FaultsBecomeInternalErrors) {
  EXPECT_EQ(shell_.answer(call("summary")),
            Answer::failure("Kiv ran into an internal error: the disk fell off"));
  EXPECT_EQ(shell_.answer(call("check_update")), Answer::failure("Kiv ran into an internal error."));
}

TEST_F(DispatcherTest, NamesWithoutABodyAndMissingStateAnswerErrors) {
  // No body was set for this name in the fixture, so the answer comes from what CommandBodies
  // holds by default.
  EXPECT_FALSE(bodies_.built("pc_repair"));
  EXPECT_EQ(shell_.answer(call("pc_repair")),
            Answer::failure("Kiv can't do `pc_repair` yet: that part of the program isn't built in."));
  const std::optional<Answer> no_state = shell_.answer(call("history_count"));
  ASSERT_TRUE(no_state);
  EXPECT_FALSE(no_state->ok);
  EXPECT_THAT(no_state->value, HasSubstr("`state`"));
  EXPECT_THAT(no_state->value, HasSubstr("`history_count`"));
  // The dispatcher already exists here; it refers to the application, so the next call sees the
  // new state without a rebuild.
  ASSERT_TRUE(app_.manage(std::make_unique<AppState>(core::testing::scratch_folder(), "/fonts", nullptr, AppServices{})));
  EXPECT_EQ(shell_.answer(call("history_count")), Answer::success("true"));
}

TEST(CommandBodies, EveryBuiltFamilyUsesTableNames) {
  // all_command_bodies aborts on a name outside the table.
  const CommandBodies bodies = all_command_bodies();
  for (const char* name : {"launch_options", "get_settings", "save_settings"}) EXPECT_TRUE(bodies.built(name));
}

}  // namespace
}  // namespace kiv::app

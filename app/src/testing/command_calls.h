// For the command families' tests: the dispatcher over a state of a scratch
// data folder, with an in-memory history, the fixture engine, a fixed clock
// and a recording registry, driven call by call as the page drives it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/src/commands/dispatcher.h"
#include "app/src/state/app_state.h"
#include "app/src/testing/fake_registry.h"
#include "app/src/testing/recording_shell.h"
#include "core/src/testing/fake_clock.h"
#include "core/src/testing/fixture_engine.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app::testing {

// One call as the page makes it, answered through the dispatcher; the name
// is told when the dispatcher knows no such command.
inline Answer dispatch_call(RecordingShell& shell, Dispatcher& dispatcher, const std::string& name,
                            std::string_view args = "{}") {
  int id = 0;
  CommandCall c = shell.call(name, args, &id);
  EXPECT_TRUE(dispatcher.dispatch(c)) << name;
  return shell.answer(id).value_or(Answer::failure("no answer"));
}

// 2023-11-14 22:13:20.5 UTC.
inline constexpr int64_t kNowMillis = 1'700'000'000'500;

class CommandsTest : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    auto store = core::HistoryStore::open(std::nullopt);
    ASSERT_TRUE(store.ok());
    history_ = store->get();
    AppServices services;
    services.registry = &registry_;
    services.files = files_;
    services.wall_clock = &clock_;
    services.make_engine = [] { return core::testing::fixture_engine(); };
    ASSERT_TRUE(app_.manage(std::make_unique<AppState>(dir_, dir_ / "fonts", std::move(*store), std::move(services))));
  }

  AppState& state() { return *app_.state(); }

  Answer call(const std::string& name, std::string_view args = "{}") {
    return dispatch_call(shell_, dispatcher_, name, args);
  }
  Answer raw_call(const std::string& name, RawBody body) {
    int id = 0;
    CommandCall c = shell_.raw_call(name, std::move(body), &id);
    EXPECT_TRUE(dispatcher_.dispatch(c)) << name;
    return shell_.answer(id).value_or(Answer::failure("no answer"));
  }
  // The answer's JSON value, or the error text marked as such.
  std::string value(const std::string& name, std::string_view args = "{}") {
    const Answer answer = call(name, args);
    return answer.ok ? answer.value : "error: " + answer.value;
  }

  std::shared_ptr<const core::FileStore> files_ = core::posix_file_store();
  core::testing::FakeWallClock clock_{std::chrono::system_clock::time_point(std::chrono::milliseconds(kNowMillis))};
  RecordingShell shell_;
  FakeRegistry registry_;
  Application app_{shell_, {"kiv"}};
  TaskRuntime runtime_{2};
  Dispatcher dispatcher_{app_, all_command_bodies(), runtime_};
  core::HistoryStore* history_ = nullptr;
};

}  // namespace kiv::app::testing

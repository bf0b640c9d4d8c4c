/*
 * Runs whole settings windows over in-memory streams: the shell is a LineShell that reads page
 * calls as JSON lines from one stream and writes the answers to another. The fixture's startup()
 * supplies a working configuration, and the failure test replaces one part at a time to reach the
 * exits with status 101. run_with_stack is tested apart, by asking for the thread's attributes on
 * glibc and by using the stack elsewhere.
 */
#include "app/src/startup/settings_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/src/shell/line_shell.h"
#include "app/src/testing/recording_services.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::RecordingServices;

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class SettingsWindowTest : public ::testing::Test {
 protected:
  WindowStartup startup(std::shared_ptr<std::istream> in, std::shared_ptr<std::ostringstream> out) {
    WindowStartup s;
    s.args = {"kiv"};
    // The lambda shares ownership of both streams, so it stays usable after startup() has
    // returned.
    s.build_shell = [in, out](const AppContext&) -> core::Result<std::unique_ptr<HostShell>> {
      std::unique_ptr<HostShell> shell = std::make_unique<LineShell>(in, out, LineShell::Desktop{});
      return shell;
    };
    s.setup_inputs = [this] {
      SetupInputs inputs;
      // A scratch folder keeps the history database that the set-up opens out of the user's own
      // data.
      inputs.data_folder = dir_;
      return inputs;
    };
    s.services = &services_;
    s.runtime = &runtime_;
    s.errors = &errors_;
    return s;
  }

  fs::path dir_ = core::testing::scratch_folder();
  RecordingServices services_;
  TaskRuntime runtime_{2};
  std::ostringstream errors_;
};

TEST_F(SettingsWindowTest, RunsTheSetUpAndAnswersThePage) {
  auto in = std::make_shared<std::istringstream>(
      "{\"id\":1,\"cmd\":\"get_settings\"}\n{\"id\":2,\"cmd\":\"launch_options\"}\n");
  auto out = std::make_shared<std::ostringstream>();
  SettingsWindow window(startup(in, out));
  EXPECT_EQ(window.run(), 0);
  // The data folder starts without a settings file, so the first answer is the defaults. The
  // command line is just "kiv", which leaves each launch option null.
  EXPECT_EQ(out->str(), "{\"id\":1,\"ok\":" +
                           core::write_settings(core::default_settings(), core::json::Form::Compact) +
                           "}\n{\"id\":2,\"ok\":{\"page\":null,\"tab\":null,\"share\":null,\"text\":null}}\n");
  EXPECT_EQ(services_.pings(1), std::vector<fs::path>{dir_});
  EXPECT_EQ(services_.font_installs(1), 1);
  EXPECT_TRUE(errors_.str().empty());
}

TEST_F(SettingsWindowTest, StartUpFailuresEndWithStatus101) {
  auto in = std::make_shared<std::istringstream>();
  auto out = std::make_shared<std::ostringstream>();
  {
    WindowStartup s = startup(in, out);
    s.create_context = []() -> core::Result<AppContext> { return core::Error::invalid("no page assets"); };
    // The window is a temporary, so its destructor runs within this statement, with the shell,
    // application and dispatcher still empty.
    EXPECT_EQ(SettingsWindow(std::move(s)).run(), 101);
    EXPECT_THAT(errors_.str(), HasSubstr("application context failed during its creation: no page assets"));
  }
  {
    WindowStartup s = startup(in, out);
    s.create_context = []() -> core::Result<AppContext> { throw std::runtime_error("a fault"); };
    EXPECT_EQ(SettingsWindow(std::move(s)).run(), 101);
    // errors_ keeps the text of the earlier blocks, so each block looks for words that only its
    // own failure writes.
    EXPECT_THAT(errors_.str(), HasSubstr("failed during its creation: a fault"));
  }
#ifndef _WIN32
  // (On Windows the threads' library hands the system a 32-bit size, so no
  // size is refused there.)
  {
    WindowStartup s = startup(in, out);
    // The size may be refused when it is set or when the thread is created; run_with_stack gives
    // false for both. The message is a fixed text and says 8MiB whatever size was asked for.
    s.context_stack_size = SIZE_MAX / 2;  // no system gives a thread this stack
    EXPECT_EQ(SettingsWindow(std::move(s)).run(), 101);
    EXPECT_THAT(errors_.str(), HasSubstr("unable to create thread with 8MiB stack\n"));
  }
#endif
  {
    WindowStartup s = startup(in, out);
    s.build_shell = [](const AppContext&) -> core::Result<std::unique_ptr<HostShell>> {
      return core::Error::io("no display");
    };
    EXPECT_EQ(SettingsWindow(std::move(s)).run(), 101);
    EXPECT_THAT(errors_.str(), HasSubstr("error while running Kiv: no display\n"));
  }
  EXPECT_TRUE(out->str().empty());
}

#ifdef __GLIBC__
TEST(RunWithStack, TheThreadHasTheStackItAskedFor) {
  size_t size = 0;
  ASSERT_TRUE(run_with_stack(kContextStackSize, [&] {
    pthread_attr_t attr;
    // A failed ASSERT_EQ leaves only the lambda, not the test; size then stays 0 and the
    // comparison after the run fails.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }));
  // At least, not exactly: the system may round the size up.
  EXPECT_GE(size, kContextStackSize);
}
#else
// Touches three quarters of the stack asked for: far more than a thread's
// own (1 MiB on Windows), so the test program dies if the size was not
// given.
[[gnu::noinline]] char use_stack() {
  // 8 MiB / 4 * 3 is 6 MiB. volatile keeps the accesses at both ends, without which the array
  // could be dropped altogether.
  volatile char block[kContextStackSize / 4 * 3];
  block[0] = 1;
  block[sizeof(block) - 1] = 2;
  return static_cast<char>(block[0] + block[sizeof(block) - 1]);
}

TEST(RunWithStack, TheThreadHasTheStackItAskedFor) {
  char used = 0;
  ASSERT_TRUE(run_with_stack(kContextStackSize, [&] { used = use_stack(); }));
  // 1 + 2 from the two ends of the block; reading it here also relies on the thread having ended
  // before run_with_stack returned.
  EXPECT_EQ(used, 3);
}
#endif

}  // namespace
}  // namespace kiv::app

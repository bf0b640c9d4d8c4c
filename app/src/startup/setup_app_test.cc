/*
 * Checks the set-up in three layers: the choice of fonts folder, the state built from a data
 * folder, and the complete hook. The folders and history databases are real ones in scratch space,
 * while the shell and services record the calls they receive.
 */
#include "app/src/startup/setup_app.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/src/testing/recording_services.h"
#include "app/src/testing/recording_shell.h"
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::RecordingServices;
using testing::RecordingShell;

namespace fs = std::filesystem;

TEST(FontsFolder, TheResourceFoldersFontsOrTheBuiltInPath) {
  const fs::path dir = core::testing::scratch_folder();
  RecordingShell shell;
  EXPECT_EQ(find_fonts_folder(shell, "/fallback"), "/fallback");  // no resource folder
  shell.set_resource_folder(dir);
  EXPECT_EQ(find_fonts_folder(shell, "/fallback"), "/fallback");  // no fonts in it
  // A plain file called "fonts" exists but is not a directory, so the fallback still applies.
  std::ofstream(dir / "fonts") << "a file, not a folder";
  EXPECT_EQ(find_fonts_folder(shell, "/fallback"), "/fallback");
  fs::remove(dir / "fonts");
  fs::create_directory(dir / "fonts");
  EXPECT_EQ(find_fonts_folder(shell, "/fallback"), dir / "fonts");
  // Only the last part is compared, because the rest depends on the project folder given at build
  // time.
  EXPECT_EQ(built_in_fonts_folder().filename(), "Fonts");
}

TEST(MakeAppState, AHistoryThatCannotBeOpenedIsAbsent) {
  const fs::path dir = core::testing::scratch_folder();
  RecordingShell shell;
  SetupInputs inputs;
  inputs.data_folder = dir;
  // inputs is passed by value, so make_app_state moves from a copy and the same object can be used
  // again below.
  EXPECT_NE(make_app_state(shell, inputs)->history_store(), nullptr);
  EXPECT_TRUE(fs::exists(dir / "history.sqlite"));

  const fs::path broken = core::testing::scratch_folder() / "broken";
  fs::create_directories(broken / "history.sqlite");  // a folder where the database should be
  inputs.data_folder = broken;
  std::unique_ptr<AppState> state = make_app_state(shell, inputs);
  EXPECT_EQ(state->history_store(), nullptr);
  EXPECT_EQ(state->data_folder(), broken);
}

TEST(SetupApp, BuildsRegistersPrunesAndStartsItsThreads) {
  const fs::path dir = core::testing::scratch_folder();
  // With one day of retention, pruning drops the entry at 1.0 to 2.0 and keeps the one at 1e10, so
  // the count falls from 2 to 1.
  std::ofstream(dir / "settings.json") << R"({"historyRetentionDays":1})";
  {
    auto store = core::HistoryStore::open(dir / "history.sqlite");
    ASSERT_TRUE(store.ok());
    (*store)->add(core::HistoryEntry{0, 1.0, 2.0, "a", "A", "long ago"});
    (*store)->add(core::HistoryEntry{0, 1e10, 1e10 + 1, "a", "A", "in the future"});
  }
  RecordingShell shell;
  RecordingServices services;
  Application app(shell, {"kiv", "kiv://signed-in?code=c&state=s"});
  SetupInputs inputs;
  inputs.data_folder = dir;
  setup_app(app, services, inputs);
  // keep_install_id is called on this thread, so its record is complete once setup_app returns;
  // the ping, the sign-in and the fonts run on threads of their own.
  EXPECT_EQ(services.kept_install_ids(), std::vector<fs::path>{dir});

  ASSERT_NE(app.state(), nullptr);
  EXPECT_EQ(app.state()->data_folder(), dir);
  ASSERT_NE(app.state()->history_store(), nullptr);
  EXPECT_EQ(app.state()->history_store()->count(), 1);
  EXPECT_EQ(services.pings(1), std::vector<fs::path>{dir});
  EXPECT_EQ(services.sign_ins(1), std::vector<std::string>{"kiv://signed-in?code=c&state=s"});
  EXPECT_EQ(services.font_installs(1), 1);
  EXPECT_EQ(shell.raises(), 1);  // the sign-in brings the window forward
}

}  // namespace
}  // namespace kiv::app

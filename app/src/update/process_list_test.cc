/*
 * Checks the running-program question at three depths: the line count on fixed listings, the
 * tasklist arguments through a scripted runner, and the /proc reader on a scratch folder laid out
 * like /proc. The last part is built only off Windows.
 */
#include "app/src/update/process_list.h"

#include <gtest/gtest.h>

#include "app/src/testing/fake_process_list.h"
#include "app/src/testing/fake_system.h"
#ifndef _WIN32
#include "app/src/update/posix_processes.h"
#endif
#include "core/src/testing/scratch_folder.h"

namespace kiv::app {
namespace {

using testing::FakeProcessList;
using testing::FakeToolRunner;

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

TEST(AppIsRunning, CountsLinesNamingTheProgram) {
  struct Case {
    std::optional<std::string> listing;
    bool running;
  };
  // Two lines are the threshold, as the caller is one of them. Letter case does not matter, the
  // last line needs no line feed, and a name given twice in one line counts once.
  const Case cases[] = {
      {std::nullopt, false},
      {"INFO: No tasks are running which match the specified criteria.\r\n", false},
      {"\"kiv.exe\",\"100\",\"Console\",\"1\",\"9,000 K\"\r\n", false},
      {"\"kiv.exe\",\"100\"\r\n\"KIV.EXE\",\"200\"\r\n", true},
      {"\"Kiv.exe\",\"100\"\n\"kiv.exe\",\"200\"", true},
      {"\"kiv.exe\",\"100\" \"kiv.exe\",\"200\"", false},  // one line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing.value_or("(none)"));
    FakeProcessList list;
    list.listing = c.listing;
    EXPECT_EQ(app_is_running(list), c.running);
  }
}

TEST(AppIsRunning, AsksTasklistForTheImage) {
  FakeToolRunner runner;
  runner.script("tasklist", {true, 1, "\"kiv.exe\",\"1\"\n\"kiv.exe\",\"2\"\n"});
  SystemTools tools(fs::path("/win"), runner);
  TasklistProcessList list(tools);
  EXPECT_TRUE(app_is_running(list));  // the exit code does not count
  EXPECT_EQ(runner.calls(), (std::vector<Argv>{{"tasklist", "/FI", "IMAGENAME eq kiv.exe", "/FO", "CSV", "/NH"}}));
  // Nothing is scripted here, so the tool does not start and the list is none, not an empty text.
  FakeToolRunner none;
  SystemTools none_tools(fs::path("/win"), none);
  TasklistProcessList unstartable(none_tools);
  EXPECT_FALSE(unstartable.kiv_processes());
  // With no folder given to SystemTools the list is none too, even though this runner has an
  // answer scripted.
  SystemTools nowhere(std::nullopt, runner);
  EXPECT_FALSE(TasklistProcessList(nowhere).kiv_processes());
}

#ifndef _WIN32
class ProcProcessListTest : public core::testing::ScratchFolder {};

TEST_F(ProcProcessListTest, TheProcessListReadsProc) {
  // Only 12 and 14 count: 13 has a longer name, self is not a number, and 15 has no comm file.
  core::testing::write(dir_ / "12" / "comm", "kiv\n");
  core::testing::write(dir_ / "13" / "comm", "kiv-app\n");
  core::testing::write(dir_ / "14" / "comm", "kiv\n");
  core::testing::write(dir_ / "self" / "comm", "kiv\n");
  fs::create_directories(dir_ / "15");  // gone before its name was read
  ProcProcessList list(dir_);
  const std::optional<std::string> listing = list.kiv_processes();
  ASSERT_TRUE(listing);
  EXPECT_EQ(count_kiv_lines(*listing), 2u);
  EXPECT_NE(listing->find("\"kiv.exe\",\"12\"\n"), std::string::npos);
  EXPECT_FALSE(ProcProcessList(dir_ / "none").kiv_processes());
  // The real /proc gives a listing even when no kiv runs, since an empty text is still an answer.
  EXPECT_TRUE(ProcProcessList().kiv_processes());
  EXPECT_FALSE(current_exe_path().empty());
}
#endif

}  // namespace
}  // namespace kiv::app

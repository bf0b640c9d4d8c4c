/*
 * Runs the catalog and model-job calls through the system launcher against a fake worker program.
 * Most tests steer that program with a ScopedScript, whose lines say what it prints and how it
 * ends. The catalog test gives no script and lets it answer from a home folder named in the
 * environment. Environment variables must be set before the call that starts the worker and are
 * cleared after it, since they belong to the whole test process.
 */
#include "dictation/src/worker_runs.h"

#include <gtest/gtest.h>

#include "core/src/base/file_io.h"
#include "core/src/base/json.h"
#include "core/src/base/os.h"
#include "core/src/testing/scratch_folder.h"
#include "dictation/src/config_file.h"
#include "dictation/src/testing/fake_worker.h"

namespace kiv::dictation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScopedScript;

class WorkerRuns : public core::testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    launcher_ = make_system_launcher();
  }
  std::unique_ptr<WorkerLauncher> launcher_;
};

TEST_F(WorkerRuns, TheCatalogListsTheInstalledModels) {
  const fs::path home = dir_ / "home";
  // The file is empty, so its name alone is enough for the catalog to list the model as "turbo".
  core::testing::write(home / "models" / "ggml-large-v3-turbo-q5_0.bin", "");
  Config config;
  config.model = "turbo";
  // Set before save_config as well as before the run, so that the test writes its config to the
  // same home the worker reads.
  core::os::set_environment_variable("KIV_DICTATION_HOME", core::path_to_utf8(home));
  ASSERT_TRUE(save_config(config, core::process_environment()).ok());
  auto catalog = run_catalog(*launcher_, testing::fake_worker(), 10s);
  // Cleared ahead of the checks on the catalog, because a failed ASSERT returns at once and would
  // leave the variable set for later tests.
  core::os::set_environment_variable("KIV_DICTATION_HOME", std::nullopt);
  ASSERT_TRUE(catalog.ok()) << catalog.error().detail;
  auto value = core::json::parse(*catalog);
  ASSERT_TRUE(value.ok()) << *catalog;
  auto shown = read_config(*value->find("config"));
  ASSERT_TRUE(shown.ok());
  EXPECT_EQ(*shown, config);
  ASSERT_EQ(value->find("installed")->items.size(), 1u);
  EXPECT_EQ(value->find("installed")->items[0].string, "turbo");
  EXPECT_EQ(value->find("models")->items.size(), 5u);
}

TEST_F(WorkerRuns, TheCatalogIsTheOutputWhateverTheExitCode) {
  // The error line must not show up in the answer, and exit code 1 must not turn it into an error.
  ScopedScript script(dir_ / "script.txt", {"stderr noise", "emit {\"a\": 1}", "exit 1"});
  auto catalog = run_catalog(*launcher_, testing::fake_worker(), 10s);
  ASSERT_TRUE(catalog.ok()) << catalog.error().detail;
  EXPECT_EQ(*catalog, "{\"a\": 1}\n");
}

TEST_F(WorkerRuns, AHungCatalogIsEnded) {
  ScopedScript script(dir_ / "script.txt", {"spawn-grandchild " + (dir_ / "pid").string(), "sleep 100000"});
  // A limit of zero makes the timeout certain without slowing the test, as the script sleeps far
  // longer.
  auto catalog = run_catalog(*launcher_, testing::fake_worker(), 0ms);
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.error().detail, "Dictation worker unavailable: it did not answer in time");
  EXPECT_TRUE(testing::no_children());
}

TEST_F(WorkerRuns, MissingWorker) {
  auto catalog = run_catalog(*launcher_, dir_ / "kiv-dictation", 10s);
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.error().detail, "Dictation worker unavailable: " + testing::missing_program_text());
  // The same missing program gives the bare system text here, without the prefix that the catalog
  // call puts before it.
  auto job = run_model_job(*launcher_, dir_ / "kiv-dictation", {"download", "small"},
                           [](const Event&) {});
  ASSERT_FALSE(job.ok());
  EXPECT_EQ(job.error().detail, testing::missing_program_text());
}

TEST_F(WorkerRuns, AModelJobPassesEventsOnAndAnswersTheExitCode) {
  core::os::set_environment_variable("FAKE_DICTATION_LOG", core::path_to_utf8(dir_ / "starts.jsonl"));
  // The junk line is dropped, while both errors are passed on: the first one does not end the
  // reading. Exit code 1 is still a successful answer with the value 1.
  ScopedScript script(dir_ / "script.txt",
                      {"emit {\"type\":\"status\",\"message\":\"50%\"}", "emit junk",
                       "emit {\"type\":\"error\",\"message\":\"A\"}",
                       "emit {\"type\":\"error\",\"message\":\"B\"}", "exit 1"});
  std::vector<Event> events;
  auto job = run_model_job(*launcher_, testing::fake_worker(), {"import", "turbo", "/x y/m.bin"},
                           [&](const Event& e) { events.push_back(e); });
  core::os::set_environment_variable("FAKE_DICTATION_LOG", std::nullopt);
  ASSERT_TRUE(job.ok()) << job.error().detail;
  EXPECT_EQ(*job, 1);
  EXPECT_EQ(events, (std::vector<Event>{StatusEvent{"50%"}, ErrorEvent{"A"}, ErrorEvent{"B"}}));
  auto start = core::json::parse(core::read_text_file(dir_ / "starts.jsonl").value_or(""));
  ASSERT_TRUE(start.ok());
  const auto& argv = start->find("argv")->items;
  // The four are the program, "import", "turbo" and the path, whose space must not split it in
  // two.
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[3].string, "/x y/m.bin");
  EXPECT_TRUE(testing::no_children());
}

}  // namespace
}  // namespace kiv::dictation

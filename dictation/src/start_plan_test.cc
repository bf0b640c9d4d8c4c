/*
 * Checks the start decision against an in-memory set of paths, so no test needs real files. Each
 * case lists the files that count as present, passes the set's lookup as the existence check, and
 * looks at which plan comes back and with what reason or paths.
 */
#include "dictation/src/start_plan.h"

#include <gtest/gtest.h>

#include <set>

namespace kiv::dictation {
namespace {

namespace fs = std::filesystem;

struct Files {
  std::set<fs::path> present;
  // The returned function keeps a pointer to this object, so the Files must outlive it; the tests
  // hold theirs in a named local. Paths match only as listed, with no look at the disk.
  PathExists exists() const {
    return [this](const fs::path& p) { return present.count(p) > 0; };
  }
};

const fs::path kModels = "/home/u/dictation/models";
const fs::path kInstall = "/opt/kiv";

OpenCompanion::Reason reason_of(const StartPlan& plan) {
  // A failed EXPECT does not stop here; for a StartWorker plan the std::get below then throws,
  // which also fails the test.
  EXPECT_TRUE(std::holds_alternative<OpenCompanion>(plan));
  return std::get<OpenCompanion>(plan).reason;
}

TEST(StartPlan, StartsWhenSettingsModelAndWorkerAreThere) {
  Files files{{kModels / "ggml-large-v3.bin", kInstall / kWorkerFile}};
  const StartPlan plan = plan_dictation_start(default_config(), kModels, kInstall, files.exists());
  ASSERT_TRUE(std::holds_alternative<StartWorker>(plan));
  EXPECT_EQ(std::get<StartWorker>(plan).worker, kInstall / kWorkerFile);
  EXPECT_EQ(std::get<StartWorker>(plan).model_file, kModels / "ggml-large-v3.bin");
}

TEST(StartPlan, OpensTheCompanionWhenDictationIsNotSetUp) {
  // Model and worker are both present, so only the unreadable settings can be the reason.
  Files all{{kModels / "ggml-small-q5_1.bin", kInstall / kWorkerFile}};
  const core::Result<Config> unreadable = core::Error::invalid("Choose a supported speech model");
  StartPlan plan = plan_dictation_start(unreadable, kModels, kInstall, all.exists());
  EXPECT_EQ(reason_of(plan), OpenCompanion::Reason::kSettings);
  const OpenCompanion& open = std::get<OpenCompanion>(plan);
  EXPECT_EQ(open.program, kInstall / kCompanionFile);
  EXPECT_EQ(open.args, (std::vector<std::string>{"--page", "dictation"}));

  Files no_model{{kInstall / kWorkerFile}};
  EXPECT_EQ(reason_of(plan_dictation_start(default_config(), kModels, kInstall, no_model.exists())),
            OpenCompanion::Reason::kNoModel);
  // The small model's file is present but does not satisfy settings that name "turbo".
  Config turbo;
  turbo.model = "turbo";
  EXPECT_EQ(reason_of(plan_dictation_start(turbo, kModels, kInstall, all.exists())),
            OpenCompanion::Reason::kNoModel);

  Files no_worker{{kModels / "ggml-small-q5_1.bin"}};
  EXPECT_EQ(reason_of(plan_dictation_start(default_config(), kModels, kInstall, no_worker.exists())),
            OpenCompanion::Reason::kNoWorker);
}

TEST(StartPlan, NoInstallFolderOrARootOneMeansNothingToStart) {
  for (const std::optional<fs::path>& install :
       {std::optional<fs::path>(), std::optional<fs::path>(""), std::optional<fs::path>("/")}) {
    // A worker at "/" is listed on purpose: without the root rule the "/" case would find it and
    // start it. The empty folder would miss it anyway, so there the check that program is nullopt
    // is what shows the rule at work.
    Files files{{kModels / "ggml-small-q5_1.bin", fs::path("/") / kWorkerFile}};
    StartPlan plan = plan_dictation_start(default_config(), kModels, install, files.exists());
    EXPECT_EQ(reason_of(plan), OpenCompanion::Reason::kNoWorker);
    EXPECT_EQ(std::get<OpenCompanion>(plan).program, std::nullopt);
  }
}

}  // namespace
}  // namespace kiv::dictation
